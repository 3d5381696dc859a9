#pragma once
// A headless run's script: external-interface calls and console commands, each at a frame.
//   # comment
//   <frame> call <method> [values]
//   <frame> console <command line>
//   <frame> input <device event>      (see VInputEvent: mouse-move 640 360, mouse-down, touch-down 0 10 20 ...)
// Frames count from 1; an entry runs at the start of its frame, before the game's update.

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/Input.h"
#include "Platform/movie/Scaleform.h"

#include <string>
#include <vector>

namespace Quill::Farlane {

struct ScriptEntry {
  enum class Kind { Call, Console, Input };
  unsigned int frame = 0;
  Kind kind = Kind::Call;
  std::string name;                    // method name, or the console command line
  std::vector<VScaleformValue> args;   // call arguments
  VInputEvent input;                   // input event
  int line = 0;
};

// Entries sorted by frame (file order among equals). False with "<source>:<line>: <reason>".
bool parseScript(const std::string& text, const std::string& sourceName, std::vector<ScriptEntry>& entries,
                 std::string& error);

// Runs the entries due at each frame, ahead of every other update-scene listener.
class HeadlessScriptRunner : public IVisCallbackHandler_cl {
public:
  explicit HeadlessScriptRunner(std::vector<ScriptEntry> entries);
  ~HeadlessScriptRunner() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  int64_t GetCallbackSortingKey(VCallback*) override { return -1000; }
  unsigned int lastFrame() const { return mEntries.empty() ? 0 : mEntries.back().frame; }

private:
  std::vector<ScriptEntry> mEntries;
  size_t mNext = 0;
};

}  // namespace Quill::Farlane
