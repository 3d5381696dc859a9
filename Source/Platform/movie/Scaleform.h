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
#include <string>
#include <vector>

class VScaleformValue {
public:
  enum class Type { Undefined, Bool, Int, Number, String, Array };

  VScaleformValue() = default;
  VScaleformValue(bool v) { SetBool(v); }
  VScaleformValue(int v) { SetInt(v); }
  VScaleformValue(float v) { SetNumber(v); }
  VScaleformValue(const char* v) { SetString(v); }

  Type GetType() const { return mType; }
  bool IsUndefined() const { return mType == Type::Undefined; }
  bool IsBool() const { return mType == Type::Bool; }
  bool IsInt() const { return mType == Type::Int; }
  bool IsNumber() const { return mType == Type::Number; }
  bool IsString() const { return mType == Type::String; }
  bool IsArray() const { return mType == Type::Array; }

  // Reading another kind answers false, 0, 0.0 or "".
  bool GetBool() const { return mType == Type::Bool && mBool; }
  int GetInt() const { return mType == Type::Int ? mInt : 0; }
  float GetNumber() const { return mType == Type::Number ? mNumber : 0.0f; }
  const char* GetString() const { return mType == Type::String ? mText.c_str() : ""; }

  void SetUndefined();
  void SetBool(bool v);
  void SetInt(int v);
  void SetNumber(float v);
  void SetString(const char* v);  // the text is copied

  // Movie code makes arrays through VScaleformMovieInstance::createScaleformArray; scripts here.
  void SetEmptyArray();
  // Arrays: elements never set stay undefined; an element may itself be an array.
  void SetArraySize(unsigned int size);
  unsigned int GetArraySize() const { return mType == Type::Array ? static_cast<unsigned>(mElements.size()) : 0; }
  void SetArrayElement(unsigned int index, const VScaleformValue& value);
  VScaleformValue GetArrayElement(unsigned int index) const;

  bool operator==(const VScaleformValue& other) const;

  // Text form used by scripts and the record:
  //   true false 12 -3 1.5 "text with \" \\ \n \t" [1, "a", [true]] undefined
  std::string ToText() const;
  // Parses a blank-separated list of values; false with a message on error.
  static bool ParseList(const std::string& text, std::vector<VScaleformValue>& out, std::string& error);

private:
  Type mType = Type::Undefined;
  bool mBool = false;
  int mInt = 0;
  float mNumber = 0.0f;
  std::string mText;
  std::vector<VScaleformValue> mElements;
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

  // The movie calls the game: raises the external-interface callback (and records the call).
  void ExternalCall(const char* method, const VScaleformValue* args = nullptr, unsigned int count = 0);

  const std::string& GetFileName() const { return mFileName; }
  // The most recent invokes, oldest first: at least the last InvokeHistoryLimit / 2 of them.
  const std::vector<InvokeRecord>& GetInvokes() const { return mInvokes; }
  void ClearInvokes() { mInvokes.clear(); }
  static constexpr std::size_t InvokeHistoryLimit = 4096;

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

private:
  std::vector<VScaleformMovieInstancePtr> mMovies;
  bool mMultithreadedAdvance = true;
  bool mAbsoluteCursor = false;
  bool mHandleCursorInput = true;
  float mCursorX = 0.0f, mCursorY = 0.0f, mCursorWheel = 0.0f;
  bool mCursorPrimary = false, mCursorSecondary = false;
  std::FILE* mRecordFile = nullptr;
};
