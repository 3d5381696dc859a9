/*
 * Keeps each module's type records in a singly linked list: a record links itself in when it is
 * constructed and unlinks itself when it is destroyed. Every link or unlink bumps a global
 * generation, and GetBaseType redoes its cached name lookup whenever that generation has moved.
 * The action manager finds a command's type by searching its registered modules in order, parses
 * the rest of the line into a VArgList, runs one fresh action instance and deletes it. Print keeps
 * up to the last 256 console lines and echoes each one to stdout and to the log.
 */
#include "Platform/engine/Module.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/SceneObjects.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Counts the types linked and unlinked: a base type found before a change may have gone.
std::atomic<unsigned> gTypeGeneration{1};
}  // namespace

VType::VType(VModule* module, const char* className, const char* baseClassName)
    : mModule(module), mClassName(className), mBaseClassName(baseClassName) {
  if (mModule) mModule->linkType(this);
}

VType::~VType() {
  if (mModule) mModule->unlinkType(this);
}

VActionType::VActionType(VModule* module, const char* className, const char* command, const char* help,
                         Creator creator)
    : VType(module, className, "VAction"), mCommand(command), mHelp(help), mCreator(creator) {}

VActionType::~VActionType() {
  if (GetModule()) GetModule()->UnregisterScriptAction(this);
}

// The generation is read before the cache is compared. A change that lands during the lookup
// leaves the stored generation older than the new one, so the next call looks again. Example: the
// cache holds generation 5 and the global is 5, so the cached base is returned; a type is then
// linked, the global becomes 6, and the name is resolved again.
const VType* VType::GetBaseType() const {
  const unsigned generation = gTypeGeneration.load(std::memory_order_acquire);
  if (mBaseGeneration.load(std::memory_order_acquire) == generation) return mBase.load(std::memory_order_relaxed);
  const VType* base = nullptr;
  if (mBaseClassName && *mBaseClassName) {
    base = mModule ? mModule->FindType(mBaseClassName) : nullptr;
    if (!base) base = Vision::GetEngineModule().FindType(mBaseClassName);
  }
  // The base is stored before the generation, and the generation is stored with release. A reader
  // whose acquire load sees the matching generation therefore also sees this base.
  mBase.store(base, std::memory_order_relaxed);
  mBaseGeneration.store(generation, std::memory_order_release);
  return base;
}

void VModule::linkType(VType* type) {
  // The generation is bumped before the list changes, so no cached base survives the change.
  gTypeGeneration.fetch_add(1, std::memory_order_acq_rel);
  // New types go at the tail, which is why GetTypes answers in registration order and why FindType
  // returns the first record registered under a duplicate name.
  VType** tail = &mFirstType;
  while (*tail) tail = &(*tail)->mNext;
  *tail = type;
}

void VModule::unlinkType(VType* type) {
  gTypeGeneration.fetch_add(1, std::memory_order_acq_rel);
  for (VType** p = &mFirstType; *p; p = &(*p)->mNext) {
    if (*p == type) {
      *p = type->mNext;
      // The unlinked record is detached from the rest of the chain. A type not in the list leaves
      // the list unchanged, although the generation was still bumped.
      type->mNext = nullptr;
      return;
    }
  }
}

std::vector<const VType*> VModule::GetTypes() const {
  std::vector<const VType*> result;
  for (const VType* t = mFirstType; t; t = t->GetNext()) result.push_back(t);
  return result;
}

const VType* VModule::FindType(const char* className) const {
  for (const VType* t = mFirstType; t; t = t->GetNext())
    if (std::strcmp(t->GetClassName(), className) == 0) return t;
  return nullptr;
}

void VModule::RegisterScriptAction(VActionType* type) {
  if (type && std::find(mActions.begin(), mActions.end(), type) == mActions.end()) mActions.push_back(type);
}

void VModule::UnregisterScriptAction(VActionType* type) {
  mActions.erase(std::remove(mActions.begin(), mActions.end(), type), mActions.end());
}

std::vector<VActionType*> VModule::GetScriptActions() const { return mActions; }

// ---- arguments ----

namespace {
// The whole text must be consumed. "12" is an int; "1.5" and "1e3" fail here but pass isFloatText;
// "12abc" fails both and stays a String.
bool isIntText(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtol(s.c_str(), &end, 10);
  return *end == '\0';
}
bool isFloatText(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return *end == '\0';
}
}  // namespace

void VArgList::Add(const std::string& text, bool quoted) {
  Kind kind = Kind::String;
  // Quoted text is always a String, so "5" in quotes does not read as a number.
  if (!quoted) {
    if (isIntText(text)) kind = Kind::Int;
    else if (isFloatText(text)) kind = Kind::Float;
  }
  mArgs.push_back({text, kind});
}

VArgList VArgList::Parse(const std::string& arguments) {
  VArgList list;
  size_t i = 0;
  while (i < arguments.size()) {
    while (i < arguments.size() && (arguments[i] == ' ' || arguments[i] == '\t')) ++i;
    if (i >= arguments.size()) break;
    // With no closing quote, the string runs to the end of the line. Example: a "b c" 3 gives a
    // (String), b c (String) and 3 (Int), and an empty pair of quotes gives an empty string
    // argument.
    if (arguments[i] == '"') {
      size_t close = arguments.find('"', i + 1);
      if (close == std::string::npos) close = arguments.size();
      list.Add(arguments.substr(i + 1, close - i - 1), true);
      // Steps past the closing quote. When the quote was missing, this index lies past the end and
      // the loop ends.
      i = close + 1;
    } else {
      size_t end = arguments.find_first_of(" \t", i);
      if (end == std::string::npos) end = arguments.size();
      list.Add(arguments.substr(i, end - i));
      i = end;
    }
  }
  return list;
}

const VArgList::Arg* VArgList::at(int index) const {
  // Arguments are numbered from 1, so index 0 or any index above the count gives null.
  if (index < 1 || index > GetArgCount()) return nullptr;
  return &mArgs[static_cast<size_t>(index - 1)];
}

bool VArgList::IsInt(int index) const {
  const Arg* a = at(index);
  return a && a->kind == Kind::Int;
}
bool VArgList::IsFloat(int index) const {
  const Arg* a = at(index);
  return a && (a->kind == Kind::Float || a->kind == Kind::Int);
}
// Any present argument counts as a string, numbers included.
bool VArgList::IsString(int index) const { return at(index) != nullptr; }

int VArgList::GetInt(int index) const {
  const Arg* a = at(index);
  return a && a->kind == Kind::Int ? static_cast<int>(std::strtol(a->text.c_str(), nullptr, 10)) : 0;
}
float VArgList::GetFloat(int index) const {
  const Arg* a = at(index);
  return a && a->kind != Kind::String ? static_cast<float>(std::strtod(a->text.c_str(), nullptr)) : 0.0f;
}
const char* VArgList::GetString(int index) const {
  const Arg* a = at(index);
  return a ? a->text.c_str() : "";
}

// ---- action manager ----

void VActionManager::RegisterModule(VModule* module) {
  if (module && std::find(mModules.begin(), mModules.end(), module) == mModules.end()) mModules.push_back(module);
}

void VActionManager::UnregisterModule(VModule* module) {
  mModules.erase(std::remove(mModules.begin(), mModules.end(), module), mModules.end());
}

const VActionType* VActionManager::FindAction(const std::string& command) const {
  for (VModule* m : mModules)
    for (VActionType* t : m->GetScriptActions())
      if (command == t->GetCommand()) return t;
  return nullptr;
}

int VActionManager::Execute(const std::string& commandLine) {
  size_t start = commandLine.find_first_not_of(" \t");
  // A blank line runs nothing and prints nothing.
  if (start == std::string::npos) return 0;
  size_t end = commandLine.find_first_of(" \t", start);
  // The command is the first blank-separated word. Everything after it, leading blank included,
  // goes to VArgList::Parse.
  std::string command = commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const VActionType* type = FindAction(command);
  if (!type) {
    Print("Unknown command: %s", command.c_str());
    return 0;
  }
  VArgList args = VArgList::Parse(end == std::string::npos ? std::string() : commandLine.substr(end));
  // Each run gets its own instance, which is deleted right after Do. A creator that returns null
  // makes the command answer 0.
  VAction* action = type->CreateInstance();
  int result = action ? action->Do(args) : 0;
  delete action;
  return result;
}

void VActionManager::Print(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  // Longer output is truncated to the buffer, so it keeps at most 2047 characters.
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The console keeps its recent lines only.
  if (mLines.size() >= 256) mLines.erase(mLines.begin());
  mLines.emplace_back(buffer);
  std::printf("%s\n", buffer);
  std::fflush(stdout);
  hkvLog::Info("Console: %s", buffer);
}
