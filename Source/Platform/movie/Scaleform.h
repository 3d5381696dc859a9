#pragma once
// Interface movie stand-in. A movie instance keeps the most recent Invokes (function path, typed
// values, frame) in a bounded history, since the running screens call it every frame; the full
// record of a run goes to the manager's record file when one is set. External-interface calls of the movie are raised as the engine callback
// VOnExternalInterfaceCall::OnExternalInterfaceCallback.

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/SmartPtr.h"
#include "Platform/engine/VString.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class VScaleformMovieInstance;
class VScaleformVariable;

class VScaleformValue {
public:
  enum class Type { Undefined, Bool, Int, UInt, Number, String, Array, Null, DisplayObject };

  VScaleformValue() = default;
  VScaleformValue(bool v) { SetBool(v); }
  VScaleformValue(int v) { SetInt(v); }
  VScaleformValue(unsigned int v) { SetUInt(v); }
  VScaleformValue(float v) { SetNumber(v); }
  VScaleformValue(const char* v) { SetString(v); }

  Type GetType() const { return mType; }
  bool IsUndefined() const { return mType == Type::Undefined; }
  bool IsBool() const { return mType == Type::Bool; }
  bool IsInt() const { return mType == Type::Int; }
  bool IsUInt() const { return mType == Type::UInt; }
  bool IsNull() const { return mType == Type::Null; }
  // A clip of the movie (an element of a label list, say): its members are movie variables.
  bool IsDisplayObject() const { return mType == Type::DisplayObject; }
  bool IsNumber() const { return mType == Type::Number; }
  bool IsString() const { return mType == Type::String; }
  bool IsArray() const { return mType == Type::Array; }

  // Reading another kind answers false, 0, 0.0 or "".
  bool GetBool() const { return mType == Type::Bool && mBool; }
  int GetInt() const { return mType == Type::Int ? mInt : 0; }
  unsigned int GetUInt() const { return mType == Type::UInt ? mUInt : 0u; }
  float GetNumber() const { return mType == Type::Number ? mNumber : 0.0f; }
  const char* GetString() const { return mType == Type::String ? mText.c_str() : ""; }

  void SetUndefined();
  void SetBool(bool v);
  void SetInt(int v);
  void SetUInt(unsigned int v);
  void SetNull();
  void SetNumber(float v);
  void SetString(const char* v);  // the text is copied
  // A text field's text (the movie shows it as typed text, not as a string value).
  void SetText(const char* v) { SetString(v); }

  // The clip at `path` of the movie (tests and the movie stand-in make these).
  static VScaleformValue DisplayObject(VScaleformMovieInstance* movie, const std::string& path);
  const std::string& GetDisplayPath() const { return mText; }
  // A member variable of the clip; an unbound variable for any other value.
  VScaleformVariable GetMemberVariable(const char* name) const;
  // Calls a function of the clip (recorded as an invoke of "clip path.name"); undefined for
  // another value.
  VScaleformValue Invoke(const char* name, const VScaleformValue* args = nullptr, unsigned int count = 0) const;

  // Movie code makes arrays through VScaleformMovieInstance::createScaleformArray; scripts here.
  void SetEmptyArray();
  // Arrays: elements never set stay undefined; an element may itself be an array.
  void SetArraySize(unsigned int size);
  unsigned int GetArraySize() const { return mType == Type::Array ? static_cast<unsigned>(mElements.size()) : 0; }
  void SetArrayElement(unsigned int index, const VScaleformValue& value);
  VScaleformValue GetArrayElement(unsigned int index) const;

  bool operator==(const VScaleformValue& other) const;

  // Text form used by scripts and the record:
  //   true false 12 -3 7u 1.5 "text with \" \\ \n \t" [1, "a", [true]] undefined null
  // (a clip reads <clip path>)
  std::string ToText() const;
  // Parses a blank-separated list of values; false with a message on error.
  static bool ParseList(const std::string& text, std::vector<VScaleformValue>& out, std::string& error);

private:
  Type mType = Type::Undefined;
  bool mBool = false;
  int mInt = 0;
  unsigned int mUInt = 0;
  float mNumber = 0.0f;
  std::string mText;  // a string, or a clip's path
  std::vector<VScaleformValue> mElements;
  VScaleformMovieInstance* mMovie = nullptr;  // a clip's movie
};

// A movie variable bound by path. Reading takes the movie's current value; a write is the three
// steps WaitForAdvanceFinished, a change of InternalGetValue(), UpdateActionScript, and reaches
// the movie (and the record) at the last step.
class VScaleformVariable {
public:
  VScaleformVariable() = default;
  VScaleformVariable(VScaleformMovieInstance* movie, std::string path) : mMovie(movie), mPath(std::move(path)) {}

  bool IsValid() const { return mMovie != nullptr; }
  const std::string& GetPath() const { return mPath; }
  VScaleformValue GetValue() const;
  void WaitForAdvanceFinished() {}
  VScaleformValue& InternalGetValue() { return mPending; }
  void UpdateActionScript();

private:
  VScaleformMovieInstance* mMovie = nullptr;
  std::string mPath;
  VScaleformValue mPending;
};

class VScaleformMovieInstance;

// The call record of one external-interface call.
class VOnExternalInterfaceCall : public IVisCallbackDataObject_cl {
public:
  static VCallback OnExternalInterfaceCallback;

  VOnExternalInterfaceCall(VScaleformMovieInstance* movie, const char* method, const VScaleformValue* args,
                           unsigned int count)
      : IVisCallbackDataObject_cl(&OnExternalInterfaceCallback),
        m_pInstance(movie), m_sMethodName(method), m_pArgs(args), m_iArgCount(count) {}

  VScaleformMovieInstance* m_pInstance;
  VString m_sMethodName;
  const VScaleformValue* m_pArgs;
  unsigned int m_iArgCount;
};

class VScaleformMovieInstance {
public:
  struct InvokeRecord {
    unsigned int frame;
    std::string path;
    std::vector<VScaleformValue> args;
  };

  explicit VScaleformMovieInstance(std::string fileName, int width, int height);

  void AddRef() { ++mRefs; }
  void Release() {
    if (--mRefs == 0) delete this;
  }
  int GetRefCount() const { return mRefs; }

  // Calls a movie function: recorded with the current frame; answers undefined (no movie runs)
  // or what SetFunctionAnswer gave for the path.
  VScaleformValue Invoke(const char* path, const VScaleformValue* args = nullptr, unsigned int count = 0);
  void SetSize(int width, int height);
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  void createScaleformArray(VScaleformValue& value) const { value.SetEmptyArray(); }
  // Movie variables by path ("_root.guiManager.texts"): an unset one reads undefined. Values are
  // copies; write a changed value back with SetVariable.
  VScaleformValue GetVariable(const char* path) const;
  void SetVariable(const char* path, const VScaleformValue& value);
  // The variable bound to the path (kept by callers to write it every frame).
  VScaleformVariable GetVariableBinding(const char* path) { return VScaleformVariable(this, path ? path : ""); }
  // A write through a bound variable: stored and recorded.
  void WriteVariable(const std::string& path, const VScaleformValue& value);

  // Stops (true) or resumes the movie's playback.
  void SetPaused(bool paused);
  bool IsPaused() const { return mPaused; }

  // The movie calls the game: raises the external-interface callback (and records the call).
  void ExternalCall(const char* method, const VScaleformValue* args = nullptr, unsigned int count = 0);

  const std::string& GetFileName() const { return mFileName; }
  // The most recent invokes, oldest first: at least the last InvokeHistoryLimit / 2 of them.
  const std::vector<InvokeRecord>& GetInvokes() const { return mInvokes; }
  void ClearInvokes() { mInvokes.clear(); }
  // Enough for any one screen's sending; every kept record is heap churn in a long game.
  static constexpr std::size_t InvokeHistoryLimit = 256;

  // No movie code runs here, so a function answers undefined unless a test gives it an answer.
  using FunctionAnswer = std::function<VScaleformValue(const VScaleformValue* args, unsigned int count)>;
  void SetFunctionAnswer(const std::string& path, FunctionAnswer answer);

private:
  ~VScaleformMovieInstance() = default;
  std::map<std::string, FunctionAnswer> mAnswers;
  std::string mFileName;
  int mWidth;
  int mHeight;
  int mRefs = 0;
  std::vector<InvokeRecord> mInvokes;
  std::map<std::string, VScaleformValue> mVariables;
  bool mPaused = false;
};

class VTextureObject;

// A named image of a sub-movie whose picture the game replaces by an engine texture (portraits,
// pass photos). Each assignment is recorded as an image line.
class VScaleformImageResource {
public:
  void loadImageResource(const char* subMovie, const char* imageName);
  bool IsLoaded() const { return !mImageName.empty(); }
  // False, with nothing recorded, before loadImageResource or without a texture.
  bool assignTexture(VTextureObject* texture, VScaleformMovieInstance* movie);
  const std::string& GetSubMovie() const { return mSubMovie; }
  const std::string& GetImageName() const { return mImageName; }
  const std::string& GetAssignedTexture() const { return mTexture; }
  void release();

private:
  std::string mSubMovie;
  std::string mImageName;
  std::string mTexture;
};

using VScaleformMovieInstancePtr = VSmartPtr<VScaleformMovieInstance>;

class VScaleformManager {
public:
  static VScaleformManager& GlobalManager();

  // Null when the file is not among the data files.
  VScaleformMovieInstance* LoadMovie(const char* fileName, int x = 0, int y = 0, int width = 0, int height = 0);
  void UnloadMovie(VScaleformMovieInstance* movie);
  void UnloadAllMovies();
  void EnableMultithreadedAdvance(bool enabled) { mMultithreadedAdvance = enabled; }

  // The movies' cursor. With absolute positioning SetCursorPos places it, otherwise it moves it
  // by the values given. While the manager handles cursor input itself it follows the engine's
  // mouse and SetCursorPos is ignored.
  void SetAbsoluteCursorPositioning(bool on) { mAbsoluteCursor = on; }
  bool IsAbsoluteCursorPositioning() const { return mAbsoluteCursor; }
  void SetHandleCursorInput(bool on) { mHandleCursorInput = on; }
  bool GetHandleCursorInput() const { return mHandleCursorInput; }
  void SetCursorPos(float x, float y, float wheelDelta, bool primaryDown, bool secondaryDown);
  void GetCursorPos(float& x, float& y) const;
  float GetCursorWheelDelta() const { return mCursorWheel; }
  bool IsCursorPrimaryDown() const { return mCursorPrimary; }
  bool IsCursorSecondaryDown() const { return mCursorSecondary; }
  // Cursor settings and state back to a fresh manager's (tests).
  void ResetCursor();
  bool IsMultithreadedAdvanceEnabled() const { return mMultithreadedAdvance; }
  std::vector<VScaleformMovieInstance*> GetMovies() const;

  // An external call that does not come from a particular movie (scripts, standard input):
  // attributed to the most recently loaded movie, or to none.
  void ExternalCall(const char* method, const std::vector<VScaleformValue>& args);

  // Appends every invoke and external call as one JSON line to the file; empty path stops it.
  // Movie instances report through RecordCall.
  bool SetRecordFile(const std::string& path);
  void RecordCall(const char* kind, const std::string& movie, const char* name, const VScaleformValue* args,
              unsigned int count);
  bool IsRecording() const { return mRecordFile != nullptr; }
  // The argument at `index` of every call or invoke named `name` is written as masked: what the
  // player types as a password, or is shown of it, stays out of the record.
  void MaskInRecord(const std::string& name, unsigned int index) { mMaskedArguments[name].insert(index); }

private:
  std::vector<VScaleformMovieInstancePtr> mMovies;
  bool mMultithreadedAdvance = true;
  bool mAbsoluteCursor = false;
  bool mHandleCursorInput = true;
  float mCursorX = 0.0f, mCursorY = 0.0f, mCursorWheel = 0.0f;
  bool mCursorPrimary = false, mCursorSecondary = false;
  std::FILE* mRecordFile = nullptr;
  std::map<std::string, std::set<unsigned int>> mMaskedArguments;
};
