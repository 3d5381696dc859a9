/*
 * Models movies driven by the game. It covers tagged values passed to and from a movie, a text
 * form those values print to and parse back from, per-movie variables and invoke history, image
 * slots, and one process-wide manager. The manager keeps the loaded movies in a list, tracks a
 * cursor, and can write each invoke, variable write, pause change, image assignment and external
 * call as one JSON line to a record file. Movie instances and image slots report through
 * GlobalManager().RecordCall. External calls also reach listeners of OnExternalInterfaceCallback,
 * carrying the movie, method and arguments.
 */
#include "Platform/movie/Scaleform.h"

#include "Platform/engine/Render.h"
#include "Platform/engine/Vision.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

// This is the callback that external calls trigger, each time with a VOnExternalInterfaceCall
// describing the call.
VCallback VOnExternalInterfaceCall::OnExternalInterfaceCallback;

// ---- values ----

void VScaleformValue::SetUndefined() { *this = VScaleformValue(); }
// Each setter first resets the value to undefined, so no text, elements or movie left over from an
// earlier type survive.
void VScaleformValue::SetBool(bool v) {
  SetUndefined();
  mType = Type::Bool;
  mBool = v;
}
void VScaleformValue::SetInt(int v) {
  SetUndefined();
  mType = Type::Int;
  mInt = v;
}
void VScaleformValue::SetUInt(unsigned int v) {
  SetUndefined();
  mType = Type::UInt;
  mUInt = v;
}
void VScaleformValue::SetNull() {
  SetUndefined();
  mType = Type::Null;
}
// A display object keeps its path in mText and its movie. Member access and invoke extend the path
// with ".name", so "root.menu" and "title" give "root.menu.title".
VScaleformValue VScaleformValue::DisplayObject(VScaleformMovieInstance* movie, const std::string& path) {
  VScaleformValue clip;
  clip.mType = Type::DisplayObject;
  clip.mText = path;
  clip.mMovie = movie;
  return clip;
}
VScaleformVariable VScaleformValue::GetMemberVariable(const char* name) const {
  // Any value that is not a display object with a movie yields a variable with no movie, which
  // reads as undefined.
  if (mType != Type::DisplayObject || !mMovie) return VScaleformVariable();
  return VScaleformVariable(mMovie, mText + "." + (name ? name : ""));
}
VScaleformValue VScaleformValue::Invoke(const char* name, const VScaleformValue* args, unsigned int count) const {
  if (mType != Type::DisplayObject || !mMovie) return VScaleformValue();
  // This goes through the movie's Invoke, so the call is recorded and answered like a direct
  // invoke.
  return mMovie->Invoke((mText + "." + (name ? name : "")).c_str(), args, count);
}
void VScaleformValue::SetNumber(float v) {
  SetUndefined();
  mType = Type::Number;
  mNumber = v;
}
void VScaleformValue::SetString(const char* v) {
  SetUndefined();
  mType = Type::String;
  mText = v ? v : "";
}
void VScaleformValue::SetEmptyArray() {
  SetUndefined();
  mType = Type::Array;
}
void VScaleformValue::SetArraySize(unsigned int size) {
  // Only arrays resize. Growing fills the new slots with undefined values.
  if (mType == Type::Array) mElements.resize(size);
}
void VScaleformValue::SetArrayElement(unsigned int index, const VScaleformValue& value) {
  if (mType != Type::Array) return;
  // Writing past the end grows the array: with size 2, index 5 leaves slots 2 to 4 undefined.
  if (index >= mElements.size()) mElements.resize(index + 1);
  mElements[index] = value;
}
VScaleformValue VScaleformValue::GetArrayElement(unsigned int index) const {
  // A non-array or an index out of range gives undefined rather than failing.
  return mType == Type::Array && index < mElements.size() ? mElements[index] : VScaleformValue();
}

bool VScaleformValue::operator==(const VScaleformValue& o) const {
  // The types must match, so Int 1 and UInt 1 are unequal. Arrays compare element by element,
  // recursively.
  if (mType != o.mType) return false;
  switch (mType) {
    case Type::Undefined: return true;
    case Type::Bool: return mBool == o.mBool;
    case Type::Int: return mInt == o.mInt;
    case Type::UInt: return mUInt == o.mUInt;
    case Type::Null: return true;
    case Type::DisplayObject: return mText == o.mText && mMovie == o.mMovie;
    case Type::Number: return mNumber == o.mNumber;
    case Type::String: return mText == o.mText;
    case Type::Array: return mElements == o.mElements;
  }
  return false;
}

namespace {

std::string numberText(float v) {
  std::ostringstream out;
  // Nine significant digits are enough to read any float back to the same value.
  out.precision(9);
  out << v;
  std::string s = out.str();
  // Keeps a float recognisable as one when read back.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

// The parser reads from one position in the text, and keeps the first error message with its
// 1-based column.
struct ValueParser {
  const std::string& text;
  size_t pos = 0;
  std::string error;

  // Commas count as blanks only inside arrays. At the top level a comma reaches parseValue as an
  // empty word and fails with "unexpected character".
  void skipBlanks(bool commas) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || (commas && text[pos] == ','))) ++pos;
  }
  bool fail(const std::string& why) {
    if (error.empty()) error = why + " at column " + std::to_string(pos + 1);
    return false;
  }
  bool parseValue(VScaleformValue& out, int depth) {
    // The depth limit bounds recursion, so "[[[...]]]" nested more than 32 deep fails instead of
    // recursing further.
    if (depth > 32) return fail("arrays nested too deeply");
    if (pos >= text.size()) return fail("value expected");
    char c = text[pos];
    if (c == '"') return parseString(out);
    if (c == '[') {
      ++pos;
      std::vector<VScaleformValue> elements;
      // Elements may be separated by commas, blanks or nothing at all: "[1 2,3]" and "[1,,2,3]"
      // both hold three ints.
      for (;;) {
        skipBlanks(true);
        if (pos >= text.size()) return fail("missing ]");
        if (text[pos] == ']') {
          ++pos;
          break;
        }
        VScaleformValue element;
        if (!parseValue(element, depth + 1)) return false;
        elements.push_back(element);
      }
      out = arrayOf(elements);
      return true;
    }
    // A bare word ends at a blank, comma, bracket or quote; that delimiter is left for the caller.
    size_t end = text.find_first_of(" \t,[]\"", pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    if (word.empty()) return fail("unexpected character");
    if (word == "true" || word == "false") {
      out.SetBool(word == "true");
    } else if (word == "undefined") {
      out.SetUndefined();
    } else if (word == "null") {
      out.SetNull();
    } else if (word.size() > 1 && word.back() == 'u' && word.find_first_not_of("0123456789") == word.size() - 1) {
      errno = 0;
      const unsigned long long v = std::strtoull(word.c_str(), nullptr, 10);
      // Values above 4294967295 are rejected, including ones strtoull reports as out of range.
      if (errno == ERANGE || v > UINT32_MAX) return fail("unsigned integer out of range \"" + word + "\"");
      out.SetUInt(static_cast<unsigned>(v));
    } else {
      char* stop = nullptr;
      errno = 0;
      // Any ".", "e" or "E" makes the word a float: "1e3" is the Number 1000, while "5" is an Int.
      bool isFloat = word.find_first_of(".eE") != std::string::npos;
      if (isFloat) {
        float v = std::strtof(word.c_str(), &stop);
        // strtof must consume the whole word and give a finite result, so "1.5x" fails, and so
        // does "1e39", which overflows.
        if (*stop != '\0' || !std::isfinite(v)) return fail("bad number \"" + word + "\"");
        out.SetNumber(v);
      } else {
        long v = std::strtol(word.c_str(), &stop, 10);
        if (*stop != '\0') return fail("unknown value \"" + word + "\"");
        // The explicit 32-bit range check matters where long is wider: "3000000000" fails here.
        if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return fail("integer out of range \"" + word + "\"");
        out.SetInt(static_cast<int>(v));
      }
    }
    pos = end;
    return true;
  }
  bool parseString(VScaleformValue& out) {
    std::string s;
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
      char c = text[pos++];
      if (c == '\\') {
        // A backslash at the very end stops the loop, and the check below then reports
        // unterminated text.
        if (pos >= text.size()) break;
        char e = text[pos++];
        if (e == 'n') s += '\n';
        else if (e == 't') s += '\t';
        else if (e == '"' || e == '\\') s += e;
        else return fail(std::string("unknown escape \\") + e);
      } else {
        s += c;
      }
    }
    if (pos >= text.size()) return fail("unterminated text");
    ++pos;
    out.SetString(s.c_str());
    return true;
  }
  static VScaleformValue arrayOf(const std::vector<VScaleformValue>& elements) {
    VScaleformValue array;
    array.SetEmptyArray();
    array.SetArraySize(static_cast<unsigned>(elements.size()));
    for (unsigned i = 0; i < elements.size(); ++i) array.SetArrayElement(i, elements[i]);
    return array;
  }
};

// Each value becomes a one-key object naming its type, such as {"int":3} or {"clip":"root.menu"}.
// Arrays convert recursively under "array".
nlohmann::json toJson(const VScaleformValue& v) {
  using T = VScaleformValue::Type;
  switch (v.GetType()) {
    case T::Undefined: return {{"undefined", nullptr}};
    case T::Bool: return {{"bool", v.GetBool()}};
    case T::Int: return {{"int", v.GetInt()}};
    case T::UInt: return {{"uint", v.GetUInt()}};
    case T::Null: return {{"null", nullptr}};
    case T::DisplayObject: return {{"clip", v.GetDisplayPath()}};
    case T::Number: return {{"float", v.GetNumber()}};
    case T::String: return {{"text", v.GetString()}};
    case T::Array: {
      nlohmann::json items = nlohmann::json::array();
      for (unsigned i = 0; i < v.GetArraySize(); ++i) items.push_back(toJson(v.GetArrayElement(i)));
      return {{"array", items}};
    }
  }
  return nullptr;
}

}  // namespace

// Prints the form ParseList reads back, for example UInt 7 as "7u" and a string with a quote as
// "a\"b". The exception is display objects: their "<path>" form parses as an unknown value.
std::string VScaleformValue::ToText() const {
  switch (mType) {
    case Type::Undefined: return "undefined";
    case Type::Bool: return mBool ? "true" : "false";
    case Type::Int: return std::to_string(mInt);
    case Type::UInt: return std::to_string(mUInt) + "u";
    case Type::Null: return "null";
    case Type::DisplayObject: return "<" + mText + ">";
    case Type::Number: return numberText(mNumber);
    case Type::String: {
      std::string s = "\"";
      for (char c : mText) {
        if (c == '"' || c == '\\') s += '\\', s += c;
        else if (c == '\n') s += "\\n";
        else if (c == '\t') s += "\\t";
        else s += c;
      }
      return s + "\"";
    }
    case Type::Array: {
      std::string s = "[";
      for (size_t i = 0; i < mElements.size(); ++i) s += (i ? ", " : "") + mElements[i].ToText();
      return s + "]";
    }
  }
  return "undefined";
}

// out is cleared first. On failure it keeps the values parsed before the error and error gets the
// message; on success error is left unchanged.
bool VScaleformValue::ParseList(const std::string& text, std::vector<VScaleformValue>& out, std::string& error) {
  ValueParser parser{text, 0, {}};
  out.clear();
  for (;;) {
    parser.skipBlanks(false);
    // Empty or blank-only text yields an empty list and true.
    if (parser.pos >= text.size()) return true;
    VScaleformValue value;
    if (!parser.parseValue(value, 0)) {
      error = parser.error;
      return false;
    }
    out.push_back(value);
  }
}

// ---- movie instances ----

VScaleformMovieInstance::VScaleformMovieInstance(std::string fileName, int width, int height)
    : mFileName(std::move(fileName)), mWidth(width), mHeight(height) {}

VScaleformValue VScaleformMovieInstance::Invoke(const char* path, const VScaleformValue* args, unsigned int count) {
  // The record keeps the current frame, the path and a copy of the arguments.
  InvokeRecord rec{Vision::GetFrameCount(), path ? path : "", {}};
  if (args) rec.args.assign(args, args + count);
  // The call is recorded before any answer runs. A null args pointer is recorded with a count of
  // 0.
  VScaleformManager::GlobalManager().RecordCall("invoke", mFileName, rec.path.c_str(), args, args ? count : 0);
  // The oldest half goes at once, so a long run keeps flat memory at an amortised constant cost.
  if (mInvokes.size() >= InvokeHistoryLimit)
    mInvokes.erase(mInvokes.begin(), mInvokes.begin() + static_cast<std::ptrdiff_t>(InvokeHistoryLimit / 2));
  mInvokes.push_back(std::move(rec));
  // Answers are found by the exact path. No entry, or an empty function, gives undefined.
  auto answer = mAnswers.find(path ? path : "");
  if (answer == mAnswers.end() || !answer->second) return {};
  return answer->second(args, args ? count : 0);
}

void VScaleformMovieInstance::SetFunctionAnswer(const std::string& path, FunctionAnswer answer) {
  // Passing an empty function removes the answer for that path.
  if (answer) mAnswers[path] = std::move(answer);
  else mAnswers.erase(path);
}

VScaleformValue VScaleformMovieInstance::GetVariable(const char* path) const {
  const auto it = mVariables.find(path ? path : "");
  return it == mVariables.end() ? VScaleformValue() : it->second;
}

void VScaleformMovieInstance::SetVariable(const char* path, const VScaleformValue& value) {
  // Unlike WriteVariable, this stores the value without recording it.
  mVariables[path ? path : ""] = value;
}

void VScaleformMovieInstance::WriteVariable(const std::string& path, const VScaleformValue& value) {
  mVariables[path] = value;
  // VScaleformVariable::UpdateActionScript reaches the movie through here, so the variable writes
  // it makes are recorded.
  VScaleformManager::GlobalManager().RecordCall("variable", mFileName, path.c_str(), &value, 1);
}

void VScaleformMovieInstance::SetPaused(bool paused) {
  mPaused = paused;
  const VScaleformValue value(paused);
  VScaleformManager::GlobalManager().RecordCall("paused", mFileName, "", &value, 1);
}

// This reads the value stored in the movie, not the pending one that UpdateActionScript would
// write.
VScaleformValue VScaleformVariable::GetValue() const { return mMovie ? mMovie->GetVariable(mPath.c_str()) : VScaleformValue(); }

void VScaleformVariable::UpdateActionScript() {
  if (mMovie) mMovie->WriteVariable(mPath, mPending);
}

// ---- image slots ----

void VScaleformImageResource::loadImageResource(const char* subMovie, const char* imageName) {
  mSubMovie = subMovie ? subMovie : "";
  mImageName = imageName ? imageName : "";
  // A new slot forgets any texture assigned earlier.
  mTexture.clear();
}

bool VScaleformImageResource::assignTexture(VTextureObject* texture, VScaleformMovieInstance* movie) {
  if (!IsLoaded() || !texture) return false;
  // The record uses the image name as its path, and the sub-movie and texture filename as its two
  // arguments.
  mTexture = texture->GetFilename();
  const VScaleformValue args[] = {VScaleformValue(mSubMovie.c_str()), VScaleformValue(mTexture.c_str())};
  VScaleformManager::GlobalManager().RecordCall("image", movie ? movie->GetFileName() : std::string(), mImageName.c_str(),
                                                args, 2);
  return true;
}

void VScaleformImageResource::release() {
  mSubMovie.clear();
  mImageName.clear();
  mTexture.clear();
}

void VScaleformMovieInstance::SetSize(int width, int height) {
  mWidth = width;
  mHeight = height;
}

void VScaleformMovieInstance::ExternalCall(const char* method, const VScaleformValue* args, unsigned int count) {
  // A null argument pointer forces the count to 0, so neither the recorder nor the listeners read
  // through it.
  if (!args) count = 0;
  VScaleformManager::GlobalManager().RecordCall("call", mFileName, method, args, count);
  // The call object lives on the stack, so listeners may use the pointer only while
  // TriggerCallbacks is running.
  VOnExternalInterfaceCall call(this, method ? method : "", args, count);
  VOnExternalInterfaceCall::OnExternalInterfaceCallback.TriggerCallbacks(&call);
}

// ---- manager ----

VScaleformManager& VScaleformManager::GlobalManager() {
  // This is a function-local static, built on first use and shared by every caller.
  static VScaleformManager manager;
  return manager;
}

VScaleformMovieInstance* VScaleformManager::LoadMovie(const char* fileName, int, int, int width, int height) {
  // The file must exist through Vision::File. If it does not, a warning is logged and null is
  // returned. The two int arguments before the size are not read.
  if (!fileName || !Vision::File.Exists(fileName)) {
    hkvLog::Warning("Movie %s not found", fileName ? fileName : "(null)");
    return nullptr;
  }
  auto* movie = new VScaleformMovieInstance(fileName, width, height);
  mMovies.emplace_back(movie);
  hkvLog::Info("Movie loaded: %s", fileName);
  return movie;
}

void VScaleformManager::UnloadMovie(VScaleformMovieInstance* movie) {
  // Entries are removed by pointer identity; a pointer that is not in the list changes nothing.
  mMovies.erase(std::remove_if(mMovies.begin(), mMovies.end(),
                               [movie](const VScaleformMovieInstancePtr& p) { return p.get() == movie; }),
                mMovies.end());
}

void VScaleformManager::UnloadAllMovies() { mMovies.clear(); }

void VScaleformManager::SetCursorPos(float x, float y, float wheelDelta, bool primaryDown, bool secondaryDown) {
  // While the manager handles cursor input itself, pushed positions are ignored and GetCursorPos
  // reads the mouse instead.
  if (mHandleCursorInput) return;
  if (mAbsoluteCursor) {
    mCursorX = x;
    mCursorY = y;
  } else {
    // In relative mode the values are deltas: at (10,10), pushing (2,-3) gives (12,7). The wheel
    // and buttons are replaced on each call.
    mCursorX += x;
    mCursorY += y;
  }
  mCursorWheel = wheelDelta;
  mCursorPrimary = primaryDown;
  mCursorSecondary = secondaryDown;
}

void VScaleformManager::GetCursorPos(float& x, float& y) const {
  if (mHandleCursorInput) {
    x = VInputManager::GetMouse().GetX();
    y = VInputManager::GetMouse().GetY();
    return;
  }
  x = mCursorX;
  y = mCursorY;
}

void VScaleformManager::ResetCursor() {
  // A reset returns to relative mode with the manager handling cursor input itself, which makes
  // SetCursorPos a no-op until that is turned off.
  mAbsoluteCursor = false;
  mHandleCursorInput = true;
  mCursorX = mCursorY = mCursorWheel = 0.0f;
  mCursorPrimary = mCursorSecondary = false;
}

std::vector<VScaleformMovieInstance*> VScaleformManager::GetMovies() const {
  std::vector<VScaleformMovieInstance*> result;
  for (const auto& p : mMovies) result.push_back(p.get());
  return result;
}

void VScaleformManager::ExternalCall(const char* method, const std::vector<VScaleformValue>& args) {
  const VScaleformValue* data = args.empty() ? nullptr : args.data();
  unsigned count = static_cast<unsigned>(args.size());
  // The call goes to the most recently loaded movie still in the list. With no movies, it is
  // recorded with an empty movie name and listeners get a null movie.
  if (!mMovies.empty()) {
    mMovies.back()->ExternalCall(method, data, count);
    return;
  }
  RecordCall("call", "", method, data, count);
  VOnExternalInterfaceCall call(nullptr, method ? method : "", data, count);
  VOnExternalInterfaceCall::OnExternalInterfaceCallback.TriggerCallbacks(&call);
}

bool VScaleformManager::SetRecordFile(const std::string& path) {
  // Any open record file is closed first; an empty path just stops recording and returns true.
  if (mRecordFile) std::fclose(mRecordFile);
  mRecordFile = nullptr;
  if (path.empty()) return true;
  // Mode "w" truncates, so each new record file starts empty.
  mRecordFile = std::fopen(path.c_str(), "w");
  return mRecordFile != nullptr;
}

void VScaleformManager::RecordCall(const char* kind, const std::string& movie, const char* name,
                               const VScaleformValue* args, unsigned int count) {
  if (!mRecordFile) return;
  nlohmann::json line;
  line["frame"] = Vision::GetFrameCount();
  line["kind"] = kind;
  line["movie"] = movie;
  // Calls store the name under "method", and every other kind stores it under "path".
  line[std::string(kind) == "call" ? "method" : "path"] = name ? name : "";
  nlohmann::json values = nlohmann::json::array();
  // Masking is keyed by the call's name. Argument indices in its set are written as
  // {"masked":null}, so a set holding 1 hides the second argument.
  const auto masked = mMaskedArguments.find(name ? name : "");
  for (unsigned i = 0; args && i < count; ++i) {
    if (masked != mMaskedArguments.end() && masked->second.count(i)) values.push_back({{"masked", nullptr}});
    else values.push_back(toJson(args[i]));
  }
  line["args"] = values;
  // The line is compact, and invalid UTF-8 in any string is replaced with U+FFFD instead of
  // throwing.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::fwrite(text.data(), 1, text.size(), mRecordFile);
  // Each line is flushed so the record survives a crash.
  std::fflush(mRecordFile);
}
