#include "Platform/engine/ScriptManager.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/LogFold.h"
#include "Platform/engine/ScriptPatternCost.h"
#include "Platform/engine/Vision.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {
const char* const kProxies = "orvanta.proxies";
const char* const kLoaded = "orvanta.loaded";
// Compiled main chunks of script files, by path.
const char* const kCompiledFiles = "orvanta.files";
const char* const kEnvMeta = "orvanta.envmeta";
// The manager, for the game's module as it registers.
const char* const kManager = "orvanta.manager";
// The shared globals every environment reads through to, and the metatables of the library
// shadows.
const char* const kBase = "orvanta.base";
// The key under which an environment keeps the modules it required (scripts cannot make it).
char kModulesKey = 0;
const char* const kShadowMetas = "orvanta.shadowmetas";
// Module tables, each run once per state, by name; the metatables of their shadows.
const char* const kModules = "orvanta.modules";
const char* const kModuleMetas = "orvanta.modulemetas";
// Nested matcher calls one pattern may cause (each is a C stack frame of the library's).
const int kMaxPatternDepth = 200;
// Instructions between two checks of the budget and the memory cap.
const int kHookStep = 1000;
// One instruction can copy and compare a text as long as the state holds: above this much memory
// in use the checks come more often, in proportion, down to every kMinHookStep instructions.
const size_t kFineHookMemory = 4u << 20;
const int kMinHookStep = 16;
// Bytes a full collection walks that count as one instruction (it walks about three bytes in the
// time an instruction takes).
const size_t kCollectedBytesPerInstruction = 4;
// Instructions one slot moved by table.insert or table.remove counts as (a read and a write of the
// table, each dearer than an instruction).
const size_t kInstructionsPerMove = 8;
// Bytes the state allocates during a host call that count as one instruction (allocating and
// filling a byte costs about a sixteenth of one).
const size_t kBytesPerInstruction = 16;
// Instructions a byte of text compiled counts as (about twice what compiling it costs).
const size_t kCompileInstructionsPerByte = 4;

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time of the calling thread as a host call starting at wall time `now` takes it for
// its start. Reading the clock is a system call that costs more than a short call itself, so a
// reading serves the calls that start within kCpuReadingServesSeconds of it on the same thread:
// each of them counts at most that much of the thread's time before it as its own.
const double kCpuReadingServesSeconds = 0.001;
double threadCpuSecondsSince(double now) {
  thread_local double readAt = -std::numeric_limits<double>::infinity();
  thread_local double seconds = 0.0;
  if (now - readAt >= kCpuReadingServesSeconds) {
    seconds = threadCpuSeconds();
    readAt = now;
  }
  return seconds;
}

// Hash slots an environment starts with.
const int kEnvironmentSlots = 16;

// Never destroyed: a manager that is a static of its own may end after every other static.
std::vector<IVScriptManager*>& liveManagers() {
  static auto* managers = new std::vector<IVScriptManager*>;
  return *managers;
}

// "file:line" of the innermost script function running, empty when none.
void whereNow(lua_State* L, char* out, size_t size) {
  lua_Debug ar;
  out[0] = 0;
  for (int level = 0; lua_getstack(L, level, &ar); ++level) {
    if (!lua_getinfo(L, "Sl", &ar)) break;
    if (ar.currentline > 0) {
      std::snprintf(out, size, "%s:%d", ar.short_src, ar.currentline);
      return;
    }
  }
}

bool isBinaryChunk(const char* data, size_t size) { return size > 0 && data[0] == LUA_SIGNATURE[0]; }

bool readDataFile(const char* path, std::string& out) {
  IVFileInStream* in = Vision::File.Open(path);
  if (!in) return false;
  out.resize(in->GetSize());
  size_t got = out.empty() ? 0 : in->Read(out.data(), out.size());
  in->Close();
  out.resize(got);
  return true;
}

// A library table as one environment sees it: an empty table that reads through to the shared
// one and keeps its own writes. A module's setter of a variable (".set" in the shared table's
// metatable) still answers writes of that variable. Upvalue 1 is the shared table.
int shadowNewIndex(lua_State* L) {
  if (lua_getmetatable(L, lua_upvalueindex(1))) {
    lua_getfield(L, -1, ".set");
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
      }
    }
  }
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

// The metatable of a library shadow (on top) for the shared table at index.
void fillLibraryShadowMeta(lua_State* L, int index) {
  lua_pushvalue(L, index);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, index);
  lua_pushcclosure(L, shadowNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
}

// Pushes a new shadow of the table at index; its metatable is made once per shared table (kept in
// the registry table metas) by fill, and locked.
void pushShadow(lua_State* L, int index, const char* metas, void (*fill)(lua_State*, int) = fillLibraryShadowMeta) {
  if (index < 0) index = lua_gettop(L) + 1 + index;
  lua_newtable(L);
  lua_getfield(L, LUA_REGISTRYINDEX, metas);
  lua_pushvalue(L, index);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    fill(L, index);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pushvalue(L, index);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_remove(L, -2);
  lua_setmetatable(L, -2);
}

// A module's table (or a table in it) as one requiring script sees it: an empty table that reads
// through to the shared one, reads its tables as shadows of their own, and keeps its own writes.
// Upvalue 1 of the reader is the shared table.
int moduleShadowIndex(lua_State* L);
void fillModuleShadowMeta(lua_State* L, int index) {
  lua_pushvalue(L, index);
  lua_pushcclosure(L, moduleShadowIndex, 1);
  lua_setfield(L, -2, "__index");
}

int moduleShadowIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(1));
  if (!lua_istable(L, -1)) return 1;
  pushShadow(L, -1, kModuleMetas, fillModuleShadowMeta);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}

// Scripts can no longer read or replace the metatable of the value on top (getmetatable answers
// false, setmetatable refuses); the engine reaches it raw as before.
void lockMetatableOf(lua_State* L, int index) {
  if (!lua_getmetatable(L, index)) return;
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

void lockTable(lua_State* L, int index) {
  lua_pushboolean(L, 0);
  lua_setfield(L, index < 0 ? index - 1 : index, "__metatable");
}

// The environment of the innermost script function running; false when none runs.
bool pushCallerEnvironment(lua_State* L) {
  lua_Debug ar;
  for (int level = 1; lua_getstack(L, level, &ar); ++level) {
    if (!lua_getinfo(L, "Sf", &ar)) break;
    // A frame a tail call replaced has no function left to ask.
    if (std::strcmp(ar.what, "C") != 0 && lua_isfunction(L, -1)) {
      lua_getfenv(L, -1);
      lua_remove(L, -2);
      if (lua_istable(L, -1)) return true;
    }
    lua_pop(L, 1);
  }
  return false;
}

// Calls upvalue 1 (the library's function, or the script's a guard wraps) with the arguments as they
// are now; its results.
int callLibraryFunction(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// What a string function's work is known by before it runs: nothing (its results count after
// it), the length of its first argument (the case and order changes), or all the texts it is given
// (string.format).
enum class TextWork { AfterTheCall, FirstArgument, EveryArgument };

TextWork textWorkOf(const char* name) {
  for (const char* same : {"upper", "lower", "reverse"})
    if (std::strcmp(name, same) == 0) return TextWork::FirstArgument;
  if (std::strcmp(name, "format") == 0) return TextWork::EveryArgument;
  return TextWork::AfterTheCall;
}

IVScriptManager* gOverride = nullptr;
bool gOverridden = false;
IVScriptManager* gRegistering = nullptr;
}  // namespace

VCallback IVScriptManager::OnRegisterScriptFunctions;

// ---------------------------------------------------------------------------------------------
// Instances

IVScriptInstance::IVScriptInstance(IVScriptManager* manager, std::string path, int envRef)
    : mManager(manager), mPath(std::move(path)), mEnvRef(envRef) {
  mManager->mInstances.push_back(this);
}

IVScriptInstance::~IVScriptInstance() {
  DisposeObject();
  if (mManager) std::erase(mManager->mInstances, this);
}

void IVScriptInstance::PushEnvironment(lua_State* L) const {
  if (mEnvRef < 0 || !mManager) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, mEnvRef);
}

bool IVScriptInstance::HasFunction(const char* name) {
  if (IsDisposed() || !mManager || !name) return false;
  lua_State* L = mManager->mState;
  if (!mManager->pushFunction(*this, name)) return false;
  bool found = lua_isfunction(L, -1);
  lua_pop(L, 1);
  return found;
}

bool IVScriptInstance::HasFailed(const char* name) const {
  return name && std::find(mFailedFunctions.begin(), mFailedFunctions.end(), name) != mFailedFunctions.end();
}

bool IVScriptInstance::ExecuteFunctionArg(const char* name, const char* format, ...) {
  if (IsDisposed() || !mManager || !name || HasFailed(name)) return false;
  lua_State* L = mManager->mState;
  if (!mManager->pushFunction(*this, name)) return false;
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  va_list args;
  va_start(args, format);
  int count = 0;
  for (const char* f = format ? format : ""; *f; ++f, ++count) {
    switch (*f) {
      case 't': {
        VTypedObject* object = va_arg(args, VTypedObject*);
        if (!mManager->hostProtected([object](lua_State* L) { return LUA_PushObjectProxy(L, object), 1; }, 0, 1)) {
          va_end(args);
          lua_pop(L, count + 1);
          mManager->noteRefused((mPath + ":" + name).c_str());
          return false;
        }
        break;
      }
      case 'i': lua_pushinteger(L, va_arg(args, int)); break;
      case 'f': lua_pushnumber(L, va_arg(args, double)); break;
      default:
        va_end(args);
        lua_pop(L, count + 1);
        hkvLog::Error("Script call %s:%s: unknown argument format '%c'", mPath.c_str(), name, *f);
        return false;
    }
  }
  va_end(args);
  std::string what = mPath + ":" + name;
  if (mManager->ProtectedCall(count, what.c_str())) return true;
  // Called again on the next update it would only fail again, or burn the whole budget again.
  mFailedFunctions.emplace_back(name);
  hkvLog::Error("Script function %s is not called again", what.c_str());
  return false;
}

void IVScriptInstance::DisposeObject() {
  if (mEnvRef >= 0 && mManager && mManager->mState) luaL_unref(mManager->mState, LUA_REGISTRYINDEX, mEnvRef);
  mEnvRef = -1;
}

// ---------------------------------------------------------------------------------------------
// Manager

namespace {
std::atomic<double> gDefaultTimeLimitSeconds{1.0};
}
double VScriptLimits::DefaultTimeLimitSeconds() { return gDefaultTimeLimitSeconds.load(std::memory_order_relaxed); }
void VScriptLimits::SetDefaultTimeLimitSeconds(double seconds) {
  gDefaultTimeLimitSeconds.store(seconds, std::memory_order_relaxed);
}

IVScriptManager::IVScriptManager(VScriptLimits limits) : mLimits(limits) {
  liveManagers().push_back(this);
  openState();
}

IVScriptManager::~IVScriptManager() {
  closeState();
  for (IVScriptInstance* instance : mInstances) instance->mManager = nullptr;
  std::erase(liveManagers(), this);
  if (gOverride == this) gOverride = nullptr;
}

void IVScriptManager::ResetState() {
  closeState();
  openState();
}

void IVScriptManager::HoldCollectorForFrame() {
  if (!mState || mCollectorHeld || mCyclesOwed > 0) return;
  lua_gc(mState, LUA_GCSTOP, 0);
  mCollectorHeld = true;
  mHeldFrom = mMemoryInUse;
}

void IVScriptManager::releaseHeldCollector() {
  mCollectorHeld = false;
  mCyclesOwed = 2;
  lua_gc(mState, LUA_GCRESTART, 0);
}

void IVScriptManager::StepCollectors() {
  for (IVScriptManager* manager : liveManagers()) {
    if (!manager->mState) continue;
    if (manager->mCollectorHeld) manager->releaseHeldCollector();
    // A step of twice the collector's usual size (what two kilobytes allocated pay) a frame: the
    // two owed cycle ends come about as soon as one usual-size cycle would.
    if (manager->mCyclesOwed > 0 && manager->collect(LUA_GCSTEP, 2) > 0) --manager->mCyclesOwed;
  }
}

int IVScriptManager::collect(int what, int data) {
  int result = -1;
  // A step may shrink the string table, a new allocation, and runs the finalisers of bound objects.
  if (!hostProtected([what, data, &result](lua_State* L) { return result = lua_gc(L, what, data), 0; }, 0, 0))
    noteRefused("collector step");
  return result;
}

void IVScriptManager::closeState() {
  mCollectorHeld = false;
  mScriptStoppedCollector = false;
  mCyclesOwed = 0;
  mFailedLoads.clear();
  mRunningFiles.clear();
  for (IVScriptInstance* instance : mInstances) instance->mEnvRef = -1;
  if (mState) lua_close(mState);
  mState = nullptr;
  std::lock_guard<std::mutex> lock(mProxiedMutex);
  mProxied.clear();
}

void* IVScriptManager::allocate(void* ud, void* ptr, size_t oldSize, size_t newSize) {
  auto* self = static_cast<IVScriptManager*>(ud);
  if (newSize == 0) {
    std::free(ptr);
    self->mMemoryInUse -= oldSize;
    return nullptr;
  }
  size_t before = ptr ? oldSize : 0;
  if (newSize > before && self->mMemoryInUse - before + newSize > self->mLimits.memoryHardCap) {
    if (self->mState && self->mHostDepth > 0) whereNow(self->mState, self->mRefusedAt, sizeof self->mRefusedAt);
    return nullptr;
  }
  void* grown = std::realloc(ptr, newSize);
  if (!grown) return nullptr;
  self->mMemoryInUse = self->mMemoryInUse - before + newSize;
  if (self->mHostDepth > 0 && newSize > before) {
    // Building long texts is work the instruction count does not see.
    self->mInstructionsLeft -= static_cast<long long>((newSize - before + kBytesPerInstruction - 1) / kBytesPerInstruction);
    if (self->mInstructionsLeft < 0 && self->mState) self->noteAbort(self->mState, "instruction budget exceeded");
  }
  return grown;
}

void IVScriptManager::noteAbort(lua_State* L, const char* why) {
  if (mAbortReason.empty()) mAbortReason = why;
  // Check at every instruction from now on, so that a pcall in the script cannot swallow it.
  lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
}

IVScriptManager* IVScriptManager::fromState(lua_State* L) {
  void* manager = nullptr;
  return lua_getallocf(L, &manager) == allocate ? static_cast<IVScriptManager*>(manager) : nullptr;
}

long long IVScriptManager::budgetUnits(size_t units) const {
  return static_cast<long long>(std::min<size_t>(units, static_cast<size_t>(mLimits.instructionBudget) + 1));
}

bool IVScriptManager::spend(lua_State* L, size_t units) {
  if (mAbortReason.empty()) {
    mInstructionsLeft -= budgetUnits(units);
    if (mInstructionsLeft < 0) noteAbort(L, "instruction budget exceeded");
    else if (mMemoryInUse > mLimits.memorySoftCap) noteAbort(L, "memory cap exceeded");
    else checkTimeAndQuit(L);
  }
  return mAbortReason.empty();
}

bool IVScriptManager::ChargeHostWork(lua_State* L, size_t units) {
  IVScriptManager* self = fromState(L);
  if (!self || self->mHostDepth == 0) return true;
  if (!self->mAbortReason.empty()) return false;
  self->mInstructionsLeft -= self->budgetUnits(units);
  if (self->mInstructionsLeft >= 0) return true;
  self->noteAbort(L, "instruction budget exceeded");
  return false;
}

void IVScriptManager::chargeLibraryWork(lua_State* L, size_t units) {
  IVScriptManager* self = fromState(L);
  if (!self || self->mHostDepth == 0) return;
  if (self->mAbortReason.empty()) {
    // A comparison or a callback costs about as much as an instruction: memory, time and the quit
    // request are looked at as often as the hook looks at them between instructions.
    const size_t sinceLook = self->mWorkSinceLook + units;
    if (sinceLook < static_cast<size_t>(kHookStep) && self->mInstructionsLeft >= 0 &&
        units <= static_cast<size_t>(self->mInstructionsLeft)) {
      self->mInstructionsLeft -= static_cast<long long>(units);
      self->mWorkSinceLook = sinceLook;
      return;
    }
    self->mWorkSinceLook = 0;
    if (self->spend(L, units)) return;
  }
  char where[256];
  whereNow(L, where, sizeof where);
  lua_pushfstring(L, "%s%sscript stopped: %s", where, where[0] ? ": " : "", self->mAbortReason.c_str());
  lua_error(L);
}

void IVScriptManager::countHook(lua_State* L, lua_Debug* ar) {
  IVScriptManager* self = fromState(L);
  if (self && self->mCollectorHeld && self->mMemoryInUse > self->mHeldFrom + HeldGarbageLimit) {
    self->releaseHeldCollector();
  }
  if (!self || self->mHostDepth == 0 || self->spend(L, static_cast<size_t>(lua_gethookcount(L)))) return;
  lua_getinfo(L, "Sl", ar);
  lua_pushfstring(L, "%s:%d: script stopped: %s", ar->short_src, ar->currentline, self->mAbortReason.c_str());
  lua_error(L);
}

void IVScriptManager::checkTimeAndQuit(lua_State* L) {
  if (VAppWin::IsQuitRequested()) {
    noteAbort(L, "the game is quitting");
    return;
  }
  // Only the processor time the call's own thread used counts: a thread that waits for a core did
  // no work. The processor clock costs a system call, so it is asked only when the wall clock shows
  // the call could have used its time (a thread's processor time never runs ahead of the wall clock).
  const double now = wallSeconds();
  if (now >= mNextTimeCheck) {
    const double used = threadCpuSeconds() - mCpuAtStart;
    if (used >= mLimits.timeLimitSeconds) {
      noteAbort(L, "time limit exceeded");
      return;
    }
    mNextTimeCheck = now + (mLimits.timeLimitSeconds - used);
  }
  const int step = mMemoryInUse <= kFineHookMemory
                       ? kHookStep
                       : std::max(kMinHookStep, static_cast<int>(kHookStep * static_cast<double>(kFineHookMemory) /
                                                                 static_cast<double>(mMemoryInUse)));
  if (step != lua_gethookcount(L)) lua_sethook(L, countHook, LUA_MASKCOUNT, step);
}

void IVScriptManager::beginHostCall() {
  if (mHostDepth++ > 0) return;
  mInstructionsLeft = mLimits.instructionBudget;
  const double now = wallSeconds();
  mCpuAtStart = threadCpuSecondsSince(now);
  mWorkSinceLook = 0;
  mNextTimeCheck = now + mLimits.timeLimitSeconds;
  mAbortReason.clear();
  mRefusedAt[0] = 0;
  lua_sethook(mState, countHook, LUA_MASKCOUNT, kHookStep);
}

void IVScriptManager::endHostCall() {
  if (--mHostDepth > 0) return;
  if (mScriptStoppedCollector) {
    mScriptStoppedCollector = false;
    if (!mCollectorHeld) lua_gc(mState, LUA_GCRESTART, 0);
  }
  if (!mAbortReason.empty()) {
    mAbortReason.clear();
    collect(LUA_GCCOLLECT, 0);
  }
  lua_sethook(mState, countHook, LUA_MASKCOUNT, kHookStep);
}

int IVScriptManager::errorHandler(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  luaL_addstring(&b, message ? message : "(error object is not a string)");
  luaL_addstring(&b, "\nstack traceback:");
  lua_Debug ar;
  for (int level = 1; lua_getstack(L, level, &ar) && level < 24; ++level) {
    lua_getinfo(L, "Snl", &ar);
    char line[320];
    char unnamed[96];
    std::snprintf(unnamed, sizeof unnamed, "function <%s:%d>", ar.short_src, ar.linedefined);
    const char* name = ar.name ? ar.name : (std::strcmp(ar.what, "main") == 0 ? "main chunk" : unnamed);
    if (ar.currentline > 0)
      std::snprintf(line, sizeof line, "\n\t%s:%d: in %s", ar.short_src, ar.currentline, name);
    else
      std::snprintf(line, sizeof line, "\n\t[%s]: in %s", ar.what, ar.name ? ar.name : "?");
    luaL_addstring(&b, line);
  }
  luaL_pushresult(&b);
  return 1;
}

// Lua ends the process after this: an error outside a protected call cannot return to the game.
int IVScriptManager::panicked(lua_State* L) {
  hkvLog::Error("Script state: an error outside a protected call ends the game: %s",
                lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?");
  return 0;
}

int IVScriptManager::hostCall(lua_State* L) {
  using Invoke = int (*)(const void*, lua_State*);
  const auto* invoke = static_cast<const Invoke*>(lua_touserdata(L, -2));
  const void* work = lua_touserdata(L, -1);
  lua_pop(L, 2);
  return (*invoke)(work, L);
}

bool IVScriptManager::runHostWork(int (*invoke)(const void*, lua_State*), const void* work, int nargs, int nresults) {
  lua_State* L = mState;
  // The kept function, the invoker and the work: none of them allocates to push.
  lua_rawgeti(L, LUA_REGISTRYINDEX, mHostCallRef);
  lua_insert(L, -(nargs + 1));
  lua_pushlightuserdata(L, &invoke);
  lua_pushlightuserdata(L, const_cast<void*>(work));
  const int status = lua_pcall(L, nargs + 2, nresults, 0);
  if (status == 0) return true;
  if (status == LUA_ERRMEM) mLastError = "memory cap exceeded (not enough memory)";
  else mLastError = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)";
  lua_pop(L, 1);
  return false;
}

template <class Work> bool IVScriptManager::hostProtected(const Work& work, int nargs, int nresults) {
  const auto invoke = [](const void* w, lua_State* L) { return (*static_cast<const Work*>(w))(L); };
  return runHostWork(invoke, &work, nargs, nresults);
}

void IVScriptManager::noteRefused(const char* what) const {
  hkvLogFolded(hkvLog::Level::Error, "Script %s refused: %s", what, mLastError.c_str());
}

bool IVScriptManager::pushFunction(const IVScriptInstance& instance, const char* name) {
  instance.PushEnvironment(mState);
  // The name may be a new text, and the environment's reader may make a library's shadow.
  if (hostProtected([name](lua_State* L) { return lua_getfield(L, 1, name), 1; }, 1, 1)) return true;
  noteRefused((instance.GetPath() + ":" + name).c_str());
  return false;
}

bool IVScriptManager::ProtectedCall(int nargs, const char* what) {
  lua_State* L = mState;
  int base = lua_gettop(L) - nargs;
  lua_rawgeti(L, LUA_REGISTRYINDEX, mErrorHandlerRef);
  lua_insert(L, base);
  beginHostCall();
  int status = lua_pcall(L, nargs, 0, base);
  std::string message;
  if (status == LUA_ERRMEM)
    message = std::string(mRefusedAt[0] ? mRefusedAt : "?") + ": script stopped: memory cap exceeded (not enough memory)";
  else if (status != 0)
    message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
  if (status != 0) lua_pop(L, 1);
  lua_remove(L, base);
  endHostCall();
  if (status == 0) return true;
  mLastError = message;
  hkvLog::Error("Script error in %s: %s", what, message.c_str());
  return false;
}

bool IVScriptManager::chargeCompile(lua_State* L, size_t size) {
  return ChargeHostWork(L, size > static_cast<size_t>(-1) / kCompileInstructionsPerByte ? static_cast<size_t>(-1)
                                                                                         : size * kCompileInstructionsPerByte);
}

bool IVScriptManager::loadText(const char* data, size_t size, const char* chunkName) {
  if (isBinaryChunk(data, size)) {
    lua_pushfstring(mState, "%s: binary chunks are not loaded", chunkName);
    return false;
  }
  if (!chargeCompile(mState, size)) {
    lua_pushfstring(mState, "%s: script stopped: instruction budget exceeded (compiling %d bytes)", chunkName,
                    static_cast<int>(std::min<size_t>(size, 2'000'000'000)));
    return false;
  }
  return luaL_loadbuffer(mState, data, size, chunkName) == 0;
}

// The log keeps the first two kilobytes of a line: the line is built no longer (texts of many
// megabytes, thousands of them, would be copied for nothing), in a buffer an error raised by a
// __tostring may leave.
int IVScriptManager::luaPrint(lua_State* L) {
  char line[2048];
  size_t used = 0;
  const int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    if (!text) {
      text = "?";
      size = 1;
    }
    if (i > 1 && used < sizeof line - 1) line[used++] = '\t';
    const size_t piece = std::min(size, sizeof line - 1 - used);
    std::memcpy(line + used, text, piece);
    used += piece;
    lua_pop(L, 1);
  }
  line[used] = 0;
  // A script may print the same line in a loop: a million of them filled the log.
  hkvLogFolded(hkvLog::Level::Info, "[script] %s", line);
  return 0;
}

int IVScriptManager::luaLoadString(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* chunkName = luaL_optstring(L, 2, text);
  if (isBinaryChunk(text, size)) {
    lua_pushnil(L);
    lua_pushstring(L, "binary chunks are not loaded");
    return 2;
  }
  // Refused uncompiled; the script's next instruction stops it, as a runaway loop.
  if (!chargeCompile(L, size)) {
    lua_pushnil(L);
    lua_pushstring(L, "script stopped: instruction budget exceeded");
    return 2;
  }
  if (luaL_loadbuffer(L, text, size, chunkName) != 0) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  // The chunk runs among the globals of the script that loaded it, never the shared ones.
  if (!pushCallerEnvironment(L)) fromState(L)->PushNewEnvironment(L);
  lua_setfenv(L, -2);
  return 1;
}

// xpcall with the message handler run after the failed call has unwound: Lua would run it at
// the error with hooks off when the error came from the budget's hook, and a looping handler
// would never be stopped. Scripts have no debug library, so the handler sees the same message.
int IVScriptManager::luaXpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_pushvalue(L, 1);
  if (lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
    lua_pushboolean(L, 1);
    lua_replace(L, 1);
    lua_remove(L, 2);
    return lua_gettop(L);
  }
  lua_pushvalue(L, 2);
  lua_insert(L, -2);
  if (lua_pcall(L, 1, 1, 0) != 0) {
    lua_pop(L, 1);
    lua_pushstring(L, "error in error handling");
  }
  lua_pushboolean(L, 0);
  lua_insert(L, -2);
  return 2;
}

int IVScriptManager::luaLoad(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const char* chunkName = luaL_optstring(L, 2, "=(load)");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (;;) {
    // The reader may be a C function, whose calls no hook sees (collectgarbage, read forever).
    chargeLibraryWork(L, 1);
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
    if (lua_objlen(L, -1) == 0) {
      lua_pop(L, 1);
      break;
    }
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  lua_pushcfunction(L, luaLoadString);
  lua_insert(L, -2);
  lua_pushstring(L, chunkName);
  lua_call(L, 2, 2);
  return 2;
}

int IVScriptManager::luaRequire(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  // A NUL would end the name early: "mod\0junk" must not load "mod".
  bool valid = name[0] != 0 && name[0] != '.' && std::strlen(name) == length;
  for (const char* c = name; *c && valid; ++c)
    valid = std::isalnum(static_cast<unsigned char>(*c)) || *c == '_' || (*c == '.' && c[1] != '.' && c[1] != 0);
  if (!valid) return luaL_error(L, "module name '%s' is not allowed", name);
  IVScriptManager* self = fromState(L);
  // Each environment keeps the modules it required, so they go with it in one collection. A
  // module that is a table runs once per state: every script reads it through a shadow of its
  // own, so that one script's writes reach no other (its functions must keep no state between
  // calls; the game's library modules keep none). Any other value is the script's own.
  if (!pushCallerEnvironment(L)) self->PushNewEnvironment(L);
  lua_pushlightuserdata(L, &kModulesKey);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, &kModulesKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  const int modules = lua_gettop(L);
  lua_getfield(L, modules, name);
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, kModules);
  lua_getfield(L, -1, name);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    runModule(L, self, name);
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, -1);
      lua_setfield(L, modules + 1, name);
    }
  }
  if (lua_istable(L, -1)) pushShadow(L, -1, kModuleMetas, fillModuleShadowMeta);
  lua_pushvalue(L, -1);
  lua_setfield(L, modules, name);
  return 1;
}

// Runs the module in a new environment of its own and pushes its value; the compiled chunk is kept.
void IVScriptManager::runModule(lua_State* L, IVScriptManager* self, const char* name) {
  lua_getfield(L, LUA_REGISTRYINDEX, kLoaded);
  lua_getfield(L, -1, name);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    // The texts are gone before an error unwinds past this frame (it skips destructors).
    bool loaded = false;
    {
      std::string path = std::string("scripts/") + name + ".lua";
      std::replace(path.begin() + 8, path.end() - 4, '.', '/');
      std::string text;
      if (readDataFile(path.c_str(), text)) {
        loaded = self->loadText(text.data(), text.size(), ("@" + path).c_str());
      } else {
        luaL_where(L, 1);
        lua_pushfstring(L, "module '%s' not found under scripts/", name);
        lua_concat(L, 2);
      }
    }
    if (!loaded) lua_error(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, name);
  }
  lua_remove(L, -2);
  self->PushNewEnvironment(L);
  lua_setfenv(L, -2);
  lua_pushstring(L, name);
  lua_call(L, 1, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushboolean(L, 1);
  }
}

// A global the environment has not got yet: the shared value, a library table as a shadow of
// its own made on first use.
int IVScriptManager::environmentIndex(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kBase);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) return 1;
  pushShadow(L, -1, kShadowMetas);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}

void IVScriptManager::PushNewEnvironment(lua_State* L) {
  // Room for what a quest's environment ends up holding (its handlers, _G, the libraries it
  // reads): grown a key at a time it was rebuilt five times for every offer drawn.
  lua_createtable(L, 0, kEnvironmentSlots);
  lua_getfield(L, LUA_REGISTRYINDEX, kEnvMeta);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "_G");
}

// The pattern functions weigh their worst case first and pay for it: the weighing itself, whatever
// it answers, and the search it lets through, with the replacement text gsub copies at every
// match, so that neither a search repeated under the budget nor a refused one weighed again and
// again (in a pcall) runs past the budget, the time limit or a quit. Upvalue 1 is the library's
// function, upvalue 2 how it walks the subject (PatternSearch), upvalue 3 whether argument 4 can
// ask for plain text.
int IVScriptManager::guardedPattern(lua_State* L) {
  IVScriptManager* self = fromState(L);
  const auto search = static_cast<PatternSearch>(lua_tointeger(L, lua_upvalueindex(2)));
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
    if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER) {
      size_t subjectSize = 0, patternSize = 0;
      const char* subject = lua_tolstring(L, 1, &subjectSize);
      const char* pattern = lua_tolstring(L, 2, &patternSize);
      const auto left = [self] {
        return static_cast<double>(self && self->mHostDepth > 0 ? self->mInstructionsLeft
                                                                : self ? self->mLimits.instructionBudget : 0);
      };
      const bool plainAsked = lua_toboolean(L, lua_upvalueindex(3)) && lua_toboolean(L, 4);
      ScriptPatternCost cost;
      if (plainAsked || (lua_toboolean(L, lua_upvalueindex(3)) && IsPlainPattern(pattern, patternSize))) {
        cost = WeighPlainSearch(subject, subjectSize, pattern, patternSize);
      } else {
        // A quick bound settles most searches; where it is far above what they can cost, they are
        // followed step by step, so that what is paid is near what they cost.
        cost = BoundPattern(subject, subjectSize, pattern, patternSize, search, left(), kMaxPatternDepth);
        if (cost.depth <= kMaxPatternDepth && cost.steps > cost.walk) {
          const double bounding = cost.weighing;
          cost = WeighPattern(subject, subjectSize, pattern, patternSize, search, left() - bounding, kMaxPatternDepth);
          cost.weighing += bounding;
        }
      }
      if (search == PatternSearch::Replace && (lua_type(L, 3) == LUA_TSTRING || lua_type(L, 3) == LUA_TNUMBER)) {
        // gsub reads its replacement text through at every match, and builds what it refers to.
        double matches = cost.matches >= 0 ? static_cast<double>(cost.matches) : static_cast<double>(subjectSize) + 1;
        if (lua_type(L, 4) == LUA_TNUMBER && lua_tonumber(L, 4) < matches) matches = std::max(0.0, lua_tonumber(L, 4));
        size_t replacementSize = 0;
        const char* replacement = lua_tolstring(L, 3, &replacementSize);
        const ScriptPatternCost replacing =
            WeighReplacement(pattern, patternSize, replacement, replacementSize, subjectSize, matches);
        cost.steps += replacing.steps;
        cost.weighing += replacing.weighing;
      }
      chargeLibraryWork(L, static_cast<size_t>(std::min(cost.weighing, 1e18)));
      if (cost.depth > kMaxPatternDepth) return luaL_error(L, "pattern too complex (more than %d items)", kMaxPatternDepth);
      if (cost.steps > left())
        return luaL_error(L, "pattern too costly for a subject of %d characters", static_cast<int>(subjectSize));
      chargeLibraryWork(L, static_cast<size_t>(cost.steps));
    }
  }
  // A replacement function (or a table's __index) runs once a match inside the library's loop,
  // where no hook sees it: each run is counted and can stop the call.
  if (search == PatternSearch::Replace && (lua_isfunction(L, 3) || lua_istable(L, 3))) {
    lua_pushvalue(L, 3);
    lua_pushboolean(L, lua_istable(L, 3));
    lua_pushcclosure(L, countedCallback, 2);
    lua_replace(L, 3);
  }
  return callLibraryFunction(L);
}

// string.rep: the library repeats even an empty text count times inside one C call, and builds a
// long one piece by piece, copying each piece again as the pieces merge (seconds for a text near
// the memory cap). Here it is built in one buffer, once the text is known to fit, and its bytes
// count before it is built.
int IVScriptManager::guardedRep(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const lua_Number count = luaL_checknumber(L, 2);
  if (size == 0 || !(count >= 1)) {
    lua_pushliteral(L, "");
    return 1;
  }
  IVScriptManager* self = fromState(L);
  const double total = static_cast<double>(size) * std::floor(count);
  const double room = self ? static_cast<double>(self->mLimits.memorySoftCap) - static_cast<double>(self->mMemoryInUse)
                           : static_cast<double>(std::numeric_limits<int>::max());
  // The buffer and the text are held at once.
  if (2 * total > room) {
    if (self && self->mHostDepth > 0) self->noteAbort(L, "memory cap exceeded");
    return luaL_error(L, "script stopped: memory cap exceeded (string.rep of %d characters)",
                      static_cast<int>(std::min(total, 2e9)));
  }
  const auto length = static_cast<size_t>(total);
  chargeLibraryWork(L, length);
  auto* buffer = static_cast<char*>(lua_newuserdata(L, length));
  std::memcpy(buffer, text, size);
  for (size_t done = size; done < length;) {
    const size_t piece = std::min(done, length - done);
    std::memcpy(buffer + done, buffer, piece);
    done += piece;
  }
  lua_pushlstring(L, buffer, length);
  return 1;
}

// A library function whose results are texts: their bytes count against the budget, one
// instruction a byte, also when the state already held the same text and so allocated nothing.
// Where the work can be known from the arguments (upvalue 2, a TextWork), it is counted before the
// call starts, so that a call past the budget never starts; the rest of the results, after it (a
// call past the budget then returns, and the script's next instruction stops it). Upvalue 1 is the
// library's function.
int IVScriptManager::chargedResults(lua_State* L) {
  size_t before = 0;
  switch (static_cast<TextWork>(lua_tointeger(L, lua_upvalueindex(2)))) {
    case TextWork::AfterTheCall: break;
    case TextWork::FirstArgument:
      if (lua_isstring(L, 1)) before = lua_objlen(L, 1);
      break;
    case TextWork::EveryArgument:
      for (int i = 1; i <= lua_gettop(L); ++i)
        if (lua_type(L, i) == LUA_TSTRING) before += lua_objlen(L, i);
      break;
  }
  chargeLibraryWork(L, before);
  callLibraryFunction(L);
  size_t bytes = 0;
  for (int i = 1; i <= lua_gettop(L); ++i)
    if (lua_type(L, i) == LUA_TSTRING) bytes += lua_objlen(L, i);
  if (bytes > before) ChargeHostWork(L, bytes - before);
  return lua_gettop(L);
}

// table.concat makes a text of every number in its range inside one C call, and a number's text
// costs far more than its few bytes: the range is read first (as far as the library will read it)
// and its numbers paid for before the call starts; the text it returns counts after it, as
// chargedResults counts it (same upvalues).
int IVScriptManager::guardedConcat(lua_State* L) {
  if (lua_istable(L, 1) && (lua_isnoneornil(L, 3) || lua_isnumber(L, 3)) &&
      (lua_isnoneornil(L, 4) || lua_isnumber(L, 4))) {
    // As the library takes them: ints.
    const int first = lua_isnumber(L, 3) ? static_cast<int>(lua_tointeger(L, 3)) : 1;
    const int last = lua_isnumber(L, 4) ? static_cast<int>(lua_tointeger(L, 4)) : static_cast<int>(lua_objlen(L, 1));
    size_t read = 0, numbers = 0;
    for (long long i = first; i <= static_cast<long long>(last); ++i, ++read) {
      lua_rawgeti(L, 1, static_cast<int>(i));
      const int type = lua_type(L, -1);
      lua_pop(L, 1);
      // The library stops at the first value that is no text.
      if (type != LUA_TNUMBER && type != LUA_TSTRING) break;
      if (type == LUA_TNUMBER) ++numbers;
    }
    chargeLibraryWork(L, read + static_cast<size_t>(std::min(static_cast<double>(numbers) * kNumberTextSteps, 1e18)));
  }
  return chargedResults(L);
}

// table.insert and table.remove move every slot from the position to the end of the list, inside
// one C call: the moves count before it starts. The library takes the position as an int and would
// move from the end down to a position far below the list (two thousand million slots for
// -2^31); a position no int holds is refused.
int IVScriptManager::guardedInsert(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  size_t moves = 0;
  if (lua_gettop(L) == 3) {
    const lua_Number position = luaL_checknumber(L, 2);
    if (!(position >= std::numeric_limits<int>::min() && position <= std::numeric_limits<int>::max()))
      return luaL_argerror(L, 2, "position out of range");
    const long long end = static_cast<long long>(lua_objlen(L, 1)) + 1;
    const auto at = static_cast<long long>(position);
    if (at < end) moves = static_cast<size_t>(end - at);
  }
  chargeLibraryWork(L, moves * kInstructionsPerMove);
  return callLibraryFunction(L);
}

int IVScriptManager::guardedRemove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const auto size = static_cast<long long>(lua_objlen(L, 1));
  long long at = size;
  if (!lua_isnoneornil(L, 2)) {
    const lua_Number position = luaL_checknumber(L, 2);
    // Outside the list, as any such position: nothing to remove.
    if (!(position >= std::numeric_limits<int>::min() && position <= std::numeric_limits<int>::max())) return 0;
    at = static_cast<long long>(position);
  }
  chargeLibraryWork(L, at >= 1 && at <= size ? static_cast<size_t>(size - at) * kInstructionsPerMove : 0);
  return callLibraryFunction(L);
}

// table.sort compares inside one C call, n log n times or, on an unlucky order, n squared times,
// each comparison as long as the texts compared: each is counted (with the bytes it may compare)
// and can stop the call. The library is handed a comparison of its own that does what it would do.
int IVScriptManager::guardedSort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  chargeLibraryWork(L, 0);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, countedLess, 1);
  lua_call(L, 2, 0);
  return 0;
}

// Upvalue 1: the script's comparison, or nil for the `<` the library uses without one.
int IVScriptManager::countedLess(lua_State* L) {
  size_t units = 1;
  if (lua_type(L, 1) == LUA_TSTRING && lua_type(L, 2) == LUA_TSTRING)
    units += std::min(lua_objlen(L, 1), lua_objlen(L, 2)) / kBytesPerInstruction;
  chargeLibraryWork(L, units);
  if (lua_isnil(L, lua_upvalueindex(1))) {
    lua_pushboolean(L, lua_lessthan(L, 1, 2));
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// What a library loop calls once a step (a replacement of string.gsub, the function of
// table.foreach): counted, so that a loop of C functions, which runs no instruction, can be
// stopped. Upvalue 1 is the script's function or table, upvalue 2 true for a table, whose value at
// the first argument is the result.
int IVScriptManager::countedCallback(lua_State* L) {
  chargeLibraryWork(L, 1);
  if (lua_toboolean(L, lua_upvalueindex(2))) {
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_gettable(L, 1);
    return 1;
  }
  return callLibraryFunction(L);
}

// table.foreach and table.foreachi call their function once an element inside one C call.
int IVScriptManager::guardedIteration(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  lua_pushboolean(L, 0);
  lua_pushcclosure(L, countedCallback, 2);
  return callLibraryFunction(L);
}

// table.maxn walks the whole table inside one C call: a step a key.
int IVScriptManager::guardedMaxn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_Number largest = 0;
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pop(L, 1);
    chargeLibraryWork(L, 1);
    if (lua_type(L, -1) == LUA_TNUMBER) largest = std::max(largest, lua_tonumber(L, -1));
  }
  lua_pushnumber(L, largest);
  return 1;
}

// collectgarbage: a full cycle (or a step, up to one) walks all the state holds, counted before it
// starts; the collector's pace belongs to the game (a pause or step size of 0 would make every later
// allocation of every script a full cycle), and a script's stop lasts until its host call ends.
int IVScriptManager::guardedCollect(lua_State* L) {
  static const char* const options[] = {"stop", "restart", "collect", "count", "step", "setpause", "setstepmul", nullptr};
  const char* option = options[luaL_checkoption(L, 1, "collect", options)];
  IVScriptManager* self = fromState(L);
  if (!self) return callLibraryFunction(L);
  if (std::strcmp(option, "setpause") == 0 || std::strcmp(option, "setstepmul") == 0)
    return luaL_error(L, "collectgarbage('%s') is not allowed in scripts", option);
  const bool held = self->mCollectorHeld || self->mScriptStoppedCollector;
  if (std::strcmp(option, "stop") == 0 || std::strcmp(option, "restart") == 0) {
    const bool stop = std::strcmp(option, "stop") == 0;
    if (stop && !held && self->mHostDepth > 0) {
      lua_gc(L, LUA_GCSTOP, 0);
      self->mScriptStoppedCollector = true;
    } else if (!stop && self->mScriptStoppedCollector) {
      self->mScriptStoppedCollector = false;
      if (!self->mCollectorHeld) lua_gc(L, LUA_GCRESTART, 0);
    }
    lua_pushinteger(L, 0);
    return 1;
  }
  if (std::strcmp(option, "count") != 0) chargeLibraryWork(L, self->mMemoryInUse / kCollectedBytesPerInstruction);
  const int results = callLibraryFunction(L);
  // A full cycle sets the collector going again.
  if (held) lua_gc(L, LUA_GCSTOP, 0);
  return results;
}

// unpack: the library counts the range in an int, which a range of 2^31 elements or more
// overflows, and then pushes past the end of the stack. Such a range is refused as the library
// refuses any range longer than the stack takes. (Every other library function that takes a range,
// a count or a width from a script clamps it to its text, stops at the table's first gap, or
// refuses it itself.)
int IVScriptManager::guardedUnpack(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const long long first = luaL_optint(L, 2, 1);
  const long long last = lua_isnoneornil(L, 3) ? static_cast<long long>(lua_objlen(L, 1)) : luaL_checkint(L, 3);
  if (first <= last && last - first + 1 > std::numeric_limits<int>::max())
    return luaL_error(L, "too many results to unpack");
  return callLibraryFunction(L);
}

void IVScriptManager::wrapLibraryFunction(lua_State* L, const char* name, lua_CFunction guard) {
  lua_getfield(L, -1, name);
  lua_pushcclosure(L, guard, 1);
  lua_setfield(L, -2, name);
}

void IVScriptManager::installSandbox() {
  lua_State* L = mState;
  for (lua_CFunction open : {luaopen_base, luaopen_table, luaopen_string, luaopen_math}) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  for (const char* name : {"dofile", "loadfile", "setfenv", "getfenv", "module", "newproxy", "gcinfo"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  lua_getglobal(L, "string");
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);
  lua_register(L, "print", luaPrint);
  lua_register(L, "loadstring", luaLoadString);
  lua_register(L, "load", luaLoad);
  lua_register(L, "require", luaRequire);
  lua_register(L, "xpcall", luaXpcall);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kLoaded);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kCompiledFiles);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kProxies);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kShadowMetas);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kModules);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kModuleMetas);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_setfield(L, LUA_REGISTRYINDEX, kBase);
  lua_newtable(L);
  lua_pushcfunction(L, environmentIndex);
  lua_setfield(L, -2, "__index");
  lockTable(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kEnvMeta);
  lua_pushlightuserdata(L, this);
  lua_setfield(L, LUA_REGISTRYINDEX, kManager);
}

void IVScriptManager::sealSandbox() {
  lua_State* L = mState;
  lua_pushliteral(L, "");
  lockMetatableOf(L, -1);
  lua_pop(L, 1);
  // The module tables the registration put among the globals, and the bound classes.
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    if (lua_istable(L, -1)) lockMetatableOf(L, -1);
    lua_pop(L, 1);
  }
  lua_getfield(L, LUA_REGISTRYINDEX, "SWIG");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      if (lua_istable(L, -1)) lockTable(L, -1);
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  struct Guard {
    const char* name;
    PatternSearch search;
    bool plain;
  };
  lua_getglobal(L, "string");
  for (const Guard& g : {Guard{"find", PatternSearch::First, true}, Guard{"match", PatternSearch::First, false},
                         Guard{"gmatch", PatternSearch::Each, false}, Guard{"gsub", PatternSearch::Replace, false}}) {
    lua_getfield(L, -1, g.name);
    lua_pushinteger(L, static_cast<lua_Integer>(g.search));
    lua_pushboolean(L, g.plain);
    lua_pushcclosure(L, guardedPattern, 3);
    lua_setfield(L, -2, g.name);
  }
  wrapLibraryFunction(L, "rep", guardedRep);
  // The old name of gmatch is the library's gmatch itself.
  lua_getfield(L, -1, "gmatch");
  lua_setfield(L, -2, "gfind");
  // Every other string function, guarded or not, and the table library's join pay for the texts
  // they make.
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_isfunction(L, -1)) {
      if (lua_tocfunction(L, -1) != guardedRep) {
        lua_pushinteger(L, static_cast<lua_Integer>(textWorkOf(lua_tostring(L, -2))));
        lua_pushcclosure(L, chargedResults, 2);
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
      } else {
        lua_pop(L, 1);
      }
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  lua_getglobal(L, "table");
  lua_getfield(L, -1, "concat");
  lua_pushinteger(L, static_cast<lua_Integer>(TextWork::AfterTheCall));
  lua_pushcclosure(L, guardedConcat, 2);
  lua_setfield(L, -2, "concat");
  wrapLibraryFunction(L, "insert", guardedInsert);
  wrapLibraryFunction(L, "remove", guardedRemove);
  wrapLibraryFunction(L, "sort", guardedSort);
  wrapLibraryFunction(L, "foreach", guardedIteration);
  wrapLibraryFunction(L, "foreachi", guardedIteration);
  lua_pushcfunction(L, guardedMaxn);
  lua_setfield(L, -2, "maxn");
  lua_pop(L, 1);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  wrapLibraryFunction(L, "collectgarbage", guardedCollect);
  wrapLibraryFunction(L, "unpack", guardedUnpack);
  lua_pop(L, 1);
}

void IVScriptManager::openState() {
  mMemoryInUse = 0;
  mState = lua_newstate(allocate, this);
  if (!mState) {
    hkvLog::Error("Script manager: the Lua state could not be created");
    return;
  }
  lua_atpanic(mState, panicked);
  lua_pushcfunction(mState, hostCall);
  mHostCallRef = luaL_ref(mState, LUA_REGISTRYINDEX);
  lua_pushcfunction(mState, errorHandler);
  mErrorHandlerRef = luaL_ref(mState, LUA_REGISTRYINDEX);
  // A reference let go writes the head of the free list, slot 0 of the registry: made now, letting
  // go (from destructors, outside any protected call) never allocates.
  lua_pushinteger(mState, 0);
  lua_rawseti(mState, LUA_REGISTRYINDEX, 0);
  installSandbox();
  // A new collection cycle as soon as one ends: with the default pause the state grows to twice
  // its live size between cycles, and that garbage, spread through the heap, raised the peak
  // memory of a long game by most of a megabyte. Each step also does four times the default work,
  // so that a cycle ends before the boards' offers have made much new garbage: the state's peak
  // over a long game falls from about 1.2 MB to 0.8 MB (0.7 MB live), for the same CPU.
  lua_gc(mState, LUA_GCSETPAUSE, 100);
  lua_gc(mState, LUA_GCSETSTEPMUL, 800);
  lua_sethook(mState, countHook, LUA_MASKCOUNT, kHookStep);
  IVScriptManager* previous = gRegistering;
  gRegistering = this;
  IVisCallbackDataObject_cl data(&OnRegisterScriptFunctions);
  OnRegisterScriptFunctions.TriggerCallbacks(&data);
  gRegistering = previous;
  sealSandbox();
}

bool IVScriptManager::pushFileChunk(const char* path, bool keep) {
  lua_State* L = mState;
  // The same name may be another file in another layout.
  const bool newLayout = mCompiledLayout != VisFile_cl::GetLayoutGeneration();
  const auto keptChunk = [newLayout, path](lua_State* L) {
    if (newLayout) {
      lua_newtable(L);
      lua_setfield(L, LUA_REGISTRYINDEX, kCompiledFiles);
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kCompiledFiles);
    lua_getfield(L, -1, path);
    return 1;
  };
  if (!hostProtected(keptChunk, 0, 1)) {
    noteRefused(path);
    return false;
  }
  mCompiledLayout = VisFile_cl::GetLayoutGeneration();
  if (!lua_isnil(L, -1) && keep) return true;
  lua_pop(L, 1);
  std::string text;
  if (!readDataFile(path, text)) {
    hkvLog::Error("Script %s not found among the data files", path);
    return false;
  }
  const std::string chunkName = std::string("@") + path;
  if (!compile(text.c_str(), chunkName.c_str())) {
    mFailedLoads.emplace_back(path);
    hkvLog::Error("Script %s is not loaded again", path);
    return false;
  }
  const auto keepChunk = [path](lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kCompiledFiles);
    lua_pushvalue(L, 1);
    lua_setfield(L, -2, path);
    return 0;
  };
  if (keep) {
    lua_pushvalue(L, -1);
    // Refused, the chunk still runs; the next instance compiles the file again.
    if (!hostProtected(keepChunk, 1, 0)) noteRefused(path);
  }
  return true;
}

bool IVScriptManager::PrepareScriptFile(const char* path) {
  if (!path || !mState) return false;
  if (std::find(mFailedLoads.begin(), mFailedLoads.end(), path) != mFailedLoads.end()) return false;
  if (!pushFileChunk(path, true)) return false;
  lua_pop(mState, 1);
  return true;
}

IVScriptInstance* IVScriptManager::CreateScriptInstanceFromFile(const char* path) {
  // A file that failed is not read, compiled and run again on every try of its caller.
  if (path && std::find(mFailedLoads.begin(), mFailedLoads.end(), path) != mFailedLoads.end()) return nullptr;
  if (!path || !mState) {
    hkvLog::Error("Script %s not found among the data files", path ? path : "(null)");
    return nullptr;
  }
  lua_State* L = mState;
  // A file is read and compiled once; each instance runs the kept chunk in a new environment.
  // While its chunk runs (it asked for another instance of its own file) the kept one cannot
  // change environment under it: that instance compiles a chunk of its own.
  const bool running = std::find(mRunningFiles.begin(), mRunningFiles.end(), path) != mRunningFiles.end();
  if (!pushFileChunk(path, !running)) return nullptr;
  // The kept chunk lets go of the instance's environment after the run, so that the environment
  // goes with its instance.
  lua_pushvalue(L, -1);
  lua_insert(L, -2);
  mRunningFiles.emplace_back(path);
  // A full heap refuses this instance, not the file.
  bool refused = false;
  IVScriptInstance* instance = runInNewEnvironment(path, &refused);
  mRunningFiles.erase(std::find(mRunningFiles.begin(), mRunningFiles.end(), path));
  lua_getfield(L, LUA_REGISTRYINDEX, kCompiledFiles);
  lua_setfenv(L, -2);
  lua_pop(L, 1);
  if (!instance && !refused) {
    mFailedLoads.emplace_back(path);
    hkvLog::Error("Script %s is not loaded again", path);
  }
  return instance;
}

IVScriptInstance* IVScriptManager::CreateScriptInstanceFromString(const char* source, const char* chunkName) {
  if (!mState || !source) return nullptr;
  if (!compile(source, chunkName)) return nullptr;
  return runInNewEnvironment(chunkName[0] == '@' ? chunkName + 1 : chunkName);
}

bool IVScriptManager::compile(const char* source, const char* chunkName) {
  const size_t size = std::strlen(source);
  // Its error message is a new text too.
  const auto load = [this, source, size, chunkName](lua_State* L) {
    if (!loadText(source, size, chunkName)) lua_error(L);
    return 1;
  };
  beginHostCall();
  const bool loaded = hostProtected(load, 0, 1);
  endHostCall();
  if (loaded) return true;
  hkvLog::Error("Script %s could not be compiled: %s", chunkName[0] == '@' ? chunkName + 1 : chunkName,
                mLastError.c_str());
  return false;
}

IVScriptInstance* IVScriptManager::runInNewEnvironment(const char* shown, bool* refused) {
  lua_State* L = mState;
  int envRef = LUA_NOREF;
  const auto giveEnvironment = [this, &envRef](lua_State* L) {
    PushNewEnvironment(L);
    lua_pushvalue(L, -1);
    envRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, 1);
    return 0;
  };
  lua_pushvalue(L, -1);
  if (!hostProtected(giveEnvironment, 1, 0)) {
    lua_pop(L, 1);
    noteRefused(shown);
    if (refused) *refused = true;
    return nullptr;
  }
  if (!ProtectedCall(0, shown)) {
    luaL_unref(L, LUA_REGISTRYINDEX, envRef);
    return nullptr;
  }
  return new IVScriptInstance(this, shown, envRef);
}

void IVScriptManager::LinkScriptType(const VType* engineType, void* scriptType, const char* className) {
  mLinks.try_emplace(engineType, Link{scriptType, className ? className : ""});
}

void* IVScriptManager::GetLinkedScriptType(const VType* engineType) const {
  auto it = mLinks.find(engineType);
  return it == mLinks.end() ? nullptr : it->second.scriptType;
}

void IVScriptManager::PushObjectProxy(lua_State* L, VTypedObject* object) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, LUA_REGISTRYINDEX, kProxies);
  lua_pushlightuserdata(L, object);
  lua_rawget(L, -2);
  if (!lua_isnil(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  // The nearest class of the object that has a script type.
  auto it = mLinks.end();
  const VType* t = object->GetTypeId();
  for (int depth = 0; t && depth < 64 && it == mLinks.end(); ++depth) {
    it = mLinks.find(t);
    const char* base = t->GetBaseClassName();
    const VType* next = base && *base && t->GetModule() ? t->GetModule()->FindType(base) : nullptr;
    t = next ? next : (base && *base ? Vision::GetEngineModule().FindType(base) : nullptr);
  }
  auto* record = static_cast<VScriptProxyRecord*>(lua_newuserdata(L, sizeof(VScriptProxyRecord)));
  *record = {it == mLinks.end() ? nullptr : it->second.scriptType, 0, object};
  {
    std::lock_guard<std::mutex> lock(mProxiedMutex);
    mProxied.insert(object);
  }
  if (it != mLinks.end()) {
    lua_getfield(L, LUA_REGISTRYINDEX, "SWIG");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, it->second.className.c_str());
      if (lua_istable(L, -1)) lua_setmetatable(L, -3);
      else lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pushlightuserdata(L, object);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void IVScriptManager::onObjectDied(VTypedObject* object) {
  {
    std::lock_guard<std::mutex> lock(mProxiedMutex);
    if (mProxied.erase(object) == 0) return;
  }
  if (!mState) return;
  lua_getfield(mState, LUA_REGISTRYINDEX, kProxies);
  lua_pushlightuserdata(mState, object);
  lua_rawget(mState, -2);
  auto* record = static_cast<VScriptProxyRecord*>(lua_touserdata(mState, -1));
  lua_pop(mState, 1);
  // Clearing a key the table holds never allocates; a new key could.
  if (record) {
    record->object = nullptr;
    lua_pushlightuserdata(mState, object);
    lua_pushnil(mState);
    lua_rawset(mState, -3);
  }
  lua_pop(mState, 1);
}

void IVScriptManager::NotifyObjectDied(VTypedObject* object) {
  for (IVScriptManager* manager : liveManagers()) manager->onObjectDied(object);
}

namespace Vision {
IVScriptManager* GetScriptManager() {
  if (gRegistering) return gRegistering;
  if (gOverridden) return gOverride;
  static std::unique_ptr<IVScriptManager> sDefault;
  if (!sDefault) sDefault = std::make_unique<IVScriptManager>();
  return sDefault.get();
}
void SetScriptManager(IVScriptManager* manager) {
  gOverride = manager;
  gOverridden = true;
}
}  // namespace Vision

void LUA_PushObjectProxy(lua_State* L, VTypedObject* object, VTypedObject*) {
  for (IVScriptManager* manager : liveManagers()) {
    if (manager->GetMasterState() == L) {
      manager->PushObjectProxy(L, object);
      return;
    }
  }
  lua_pushnil(L);
}
