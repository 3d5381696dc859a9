#include "HeadlessScript.h"

#include "CommandLine.h"

#include "Platform/engine/ResourceSnapshot.h"
#include "Platform/engine/Vision.h"

#include <algorithm>

namespace Quill::Farlane {

namespace {

// What a script error shows of the input: short, and with control and non-ASCII bytes escaped, so
// a binary file or a huge word cannot flood or garble the terminal.
std::string excerpt(const std::string& text, std::size_t limit = 32, bool quoted = true) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == limit) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (quoted && (c == '\\' || c == '"')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

bool parseScript(const std::string& text, const std::string& sourceName, std::vector<ScriptEntry>& entries,
                 std::string& error) {
  entries.clear();
  size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    ++lineNo;
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const std::string& why) {
      error = sourceName + ":" + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (line.find('\0') != std::string::npos) return fail("the line holds a NUL byte");
    size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos || line[pos] == '#') continue;
    auto nextWord = [&]() {
      size_t b = line.find_first_not_of(" \t", pos);
      if (b == std::string::npos) {
        pos = line.size();
        return std::string();
      }
      size_t e = line.find_first_of(" \t", b);
      if (e == std::string::npos) e = line.size();
      pos = e;
      return line.substr(b, e - b);
    };
    ScriptEntry entry;
    entry.line = lineNo;
    std::string frameText = nextWord();
    int frame = 0;
    if (!parsePositiveInt(frameText, frame))
      return fail("expected a frame number of at least 1, found \"" + excerpt(frameText) + "\"");
    entry.frame = static_cast<unsigned>(frame);
    std::string kind = nextWord();
    size_t restStart = line.find_first_not_of(" \t", pos);
    std::string rest = restStart == std::string::npos ? std::string() : line.substr(restStart);
    if (kind == "call") {
      pos = restStart == std::string::npos ? line.size() : restStart;
      entry.kind = ScriptEntry::Kind::Call;
      entry.name = nextWord();
      if (entry.name.empty()) return fail("call without a method name");
      size_t argsStart = line.find_first_not_of(" \t", pos);
      std::string argsText = argsStart == std::string::npos ? std::string() : line.substr(argsStart);
      std::string why;
      if (!VScaleformValue::ParseList(argsText, entry.args, why)) return fail("bad call arguments: " + excerpt(why, 160, false));
    } else if (kind == "console") {
      entry.kind = ScriptEntry::Kind::Console;
      if (rest.empty()) return fail("console without a command");
      entry.name = rest;
    } else if (kind == "input") {
      entry.kind = ScriptEntry::Kind::Input;
      std::string why;
      if (!VInputEvent::Parse(rest, entry.input, why)) return fail("bad input: " + excerpt(why, 160, false));
      entry.name = rest;
    } else {
      return fail("expected \"call\", \"console\" or \"input\" after the frame, found \"" + excerpt(kind) + "\"");
    }
    entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ScriptEntry& a, const ScriptEntry& b) { return a.frame < b.frame; });
  return true;
}

HeadlessScriptRunner::HeadlessScriptRunner(std::vector<ScriptEntry> entries) : mEntries(std::move(entries)) {
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
}

HeadlessScriptRunner::~HeadlessScriptRunner() { Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this); }

void HeadlessScriptRunner::OnHandleCallback(IVisCallbackDataObject_cl*) {
  // With a fixed step a scripted run is reproducible: work on the worker threads (a solar system
  // being generated) is done before the frame begins, so it ends at the same frame every run.
  const bool fixedStep = VEngineClock::GetFixedStep() > 0.0;
  if (fixedStep) Vision::GetThreadManager()->WaitForAllThreads();
  const unsigned int frame = Vision::GetFrameCount();
  const size_t first = mNext;
  while (mNext < mEntries.size() && mEntries[mNext].frame <= frame) {
    const ScriptEntry& e = mEntries[mNext++];
    if (e.kind == ScriptEntry::Kind::Call) {
      VScaleformManager::GlobalManager().ExternalCall(e.name.c_str(), e.args);
    } else if (e.kind == ScriptEntry::Kind::Input) {
      VInputManager::Apply(e.input);
    } else {
      Vision::GetActionManager()->Execute(e.name);
    }
  }
  // The script runs before the game's update of the same frame, which serves the background loads
  // that have finished (a hired member's figure parts). A load a scripted call started would race
  // that update: with a fixed step it is finished first, so it is served in this frame every run.
  if (fixedStep && mNext != first) {
    if (!Vision::GetSceneManager()->WaitForScheduledSnapshots(10.0))
      hkvLog::Warning("Resource loads started by the script still running after 10 s");
    Vision::GetThreadManager()->WaitForAllThreads();
  }
}

}  // namespace Quill::Farlane
