#pragma once
// The engine's script manager on Lua 5.1: one sandboxed state, script instances loaded by path
// through the data file system, calls by name, and the proxies that stand for typed engine
// objects inside scripts.
//
// Each script instance, each module it requires and each chunk it loads runs in an environment
// of its own: each library table it sees is its own shadow of the shared one, made when first
// used, which reads through and keeps the script's writes, so what one script writes (even into
// `string` or `Quill`) no other script sees. A shadow lists only what the script wrote (pairs
// over a library finds nothing else). The shared metatables (strings, bound classes, the module)
// are locked against scripts.
//
// Every host call and chunk load runs under an instruction budget and the state under a memory
// cap; a runaway script is stopped with an error naming its file and line (also when it sits
// inside pcall or xpcall, also inside a message handler) and the caller carries on. The string
// functions that run long inside one C call (pattern matching, repetition) first weigh their
// worst case against what is left of the budget, and pay for the weighing and the work let through. Work one instruction does on long texts counts
// too: the bytes the state allocates, the texts the string functions return and the chunks a
// script compiles. No library call runs unbounded where no instruction runs: what it will do is
// counted before it starts (slots table.insert and table.remove move, the numbers table.concat
// makes texts of, a full collection), and a library loop (table.sort's comparisons, load's reader,
// gsub's replacements, table.foreach, table.maxn) counts each step and is stopped inside the call.
// What no count sees (a long text the state already holds, built again) is stopped by a limit on
// the processor time the call's own thread used, and every script is stopped once the game is
// asked to quit, between instructions and inside those loops, so that no script holds a frame for
// long. A function that failed (or was stopped) is not called again on that instance, and a file
// that failed to load is not loaded again until the state is reset.

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/RefCounter.h"
#include "Platform/engine/SceneObjects.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

extern "C" {
#include <lua.h>
}

class IVScriptManager;

// What a proxy userdata holds: the script type record, the owned flag and the native pointer.
struct VScriptProxyRecord {
  void* type;
  int32_t own;
  void* object;
};

class IVScriptInstance : public VRefCounter {
public:
  IVScriptInstance(IVScriptManager* manager, std::string path, int envRef);
  ~IVScriptInstance() override;

  const std::string& GetPath() const { return mPath; }
  bool HasFunction(const char* name);
  // Calls a function of the script by name. format: 't' a typed object (VTypedObject*), 'i' an
  // int, 'f' a double. False when the function is missing or failed (the failure is logged).
  bool ExecuteFunctionArg(const char* name, const char* format, ...);
  // Drops the script's environment; later calls do nothing.
  void DisposeObject();
  // Whether a call of this function failed before: it is not called again.
  bool HasFailed(const char* name) const;
  bool IsDisposed() const { return mEnvRef < 0; }
  // Pushes the instance's environment table (nil once disposed).
  void PushEnvironment(lua_State* L) const;

private:
  friend class IVScriptManager;
  IVScriptManager* mManager;
  std::string mPath;
  int mEnvRef;
  std::vector<std::string> mFailedFunctions;
};

struct VScriptLimits {
  // Lua instructions one outermost host call (or chunk load) may run.
  long long instructionBudget = 50'000'000;
  // Processor time (of the calling thread) one outermost host call may take, whatever it counts.
  double timeLimitSeconds = DefaultTimeLimitSeconds();
  // Bytes the state may hold; past the soft cap the running script is stopped at its next
  // instructions, the hard cap refuses the allocation.
  size_t memorySoftCap = 64u << 20;
  size_t memoryHardCap = 80u << 20;

  // The time limit limits start with: one second in the game. A program whose scripts are not
  // timed by it (a test program under the sanitizers' cost) sets another before it makes a manager.
  static double DefaultTimeLimitSeconds();
  static void SetDefaultTimeLimitSeconds(double seconds);
};

class IVScriptManager {
public:
  static VCallback OnRegisterScriptFunctions;

  explicit IVScriptManager(VScriptLimits limits = {});
  ~IVScriptManager();
  IVScriptManager(const IVScriptManager&) = delete;
  IVScriptManager& operator=(const IVScriptManager&) = delete;

  lua_State* GetMasterState() const { return mState; }
  // Closes the state and opens a fresh one (raising OnRegisterScriptFunctions again); earlier
  // instances become dead.
  void ResetState();

  // Loads and runs a script file of the data folder in an environment of its own; null when the
  // file is missing, is a binary chunk, does not compile or its main chunk fails (logged). A file
  // is read and compiled once while the state lives; every instance runs its main chunk afresh.
  IVScriptInstance* CreateScriptInstanceFromFile(const char* path);
  // Reads and compiles a script file of the data folder and keeps it for the instances to come,
  // without running it: so that its first instance costs only its run. False when it is missing
  // or does not compile (logged; it is then not loaded again).
  bool PrepareScriptFile(const char* path);
  // Same as CreateScriptInstanceFromFile for text already in memory; chunkName names it in messages.
  IVScriptInstance* CreateScriptInstanceFromString(const char* source, const char* chunkName);

  // The rest of this frame is a burst of scripts (every board's refresh on one day tick). The
  // collector, which otherwise works as the scripts allocate, waits until StepCollectors in a
  // later frame, which then finishes its cycle a step a frame. A burst whose garbage grows past
  // HeldGarbageLimit lets it work again at once; while the cycle of the last burst is unfinished,
  // a new burst does not hold it, so held garbage never piles up.
  void HoldCollectorForFrame();
  bool IsCollectorHeld() const { return mCollectorHeld; }
  // Whether the cycles that take a held burst's garbage are still to finish.
  bool IsCollectorOwed() const { return mCyclesOwed > 0; }
  static constexpr size_t HeldGarbageLimit = 16u << 20;
  // Once a frame, where no other thread runs scripts (a worker may run a solar system's quests):
  // ends the holds of every manager and takes one step of each owed cycle.
  static void StepCollectors();

  void SetLimits(const VScriptLimits& limits) { mLimits = limits; }
  const VScriptLimits& GetLimits() const { return mLimits; }
  size_t GetMemoryInUse() const { return mMemoryInUse; }

  // Work a bound function does for a script outside the state (texts copied into the game) counts
  // against the running host call's instruction budget, one instruction a byte. False once the
  // budget is spent: the script is then stopped, also past a pcall, like a runaway loop.
  static bool ChargeHostWork(lua_State* L, size_t units);

  // Runs the function below nargs arguments on the stack under the budget; on failure logs file,
  // line and traceback and returns false; results are dropped.
  bool ProtectedCall(int nargs, const char* what);

  // Pushes a new sandbox environment: the shared globals seen through shadows made on first use,
  // `_G` itself. A compiled chunk run again for another instance takes a new one by setfenv.
  void PushNewEnvironment(lua_State* L);

  // Engine type link: the script type record and class name that proxies of objects of this
  // engine class carry. The first link of a type stays.
  void LinkScriptType(const VType* engineType, void* scriptType, const char* className);
  void* GetLinkedScriptType(const VType* engineType) const;

  // Proxies: one per object and state, cleared when the object dies.
  void PushObjectProxy(lua_State* L, VTypedObject* object);
  // Clears the proxies of a dying object in every live manager.
  static void NotifyObjectDied(VTypedObject* object);

  // Text of the last error a host call or load reported (for the console and tests).
  const std::string& GetLastError() const { return mLastError; }

private:
  friend class IVScriptInstance;
  struct Link {
    void* scriptType;
    std::string className;
  };
  static void* allocate(void* ud, void* ptr, size_t oldSize, size_t newSize);
  // The manager of a state (or of one of its threads); null for a state no manager made.
  static IVScriptManager* fromState(lua_State* L);
  static void countHook(lua_State* L, lua_Debug* ar);
  // Lets a held collector work again, owing the held burst its two cycle ends.
  void releaseHeldCollector();
  static int errorHandler(lua_State* L);
  static int luaPrint(lua_State* L);
  static int luaRequire(lua_State* L);
  static void runModule(lua_State* L, IVScriptManager* self, const char* name);
  static int luaLoadString(lua_State* L);
  static int luaLoad(lua_State* L);
  static int luaXpcall(lua_State* L);
  static int environmentIndex(lua_State* L);
  static int guardedPattern(lua_State* L);
  static int guardedRep(lua_State* L);
  static int chargedResults(lua_State* L);
  static int guardedConcat(lua_State* L);
  static int guardedInsert(lua_State* L);
  static int guardedRemove(lua_State* L);
  static int guardedSort(lua_State* L);
  static int countedLess(lua_State* L);
  static int countedCallback(lua_State* L);
  static int guardedIteration(lua_State* L);
  static int guardedMaxn(lua_State* L);
  static int guardedCollect(lua_State* L);
  static int guardedUnpack(lua_State* L);
  // Wraps the function name of the library table on top in a closure of guard (upvalue 1: the
  // library's function).
  static void wrapLibraryFunction(lua_State* L, const char* name, lua_CFunction guard);
  // Counts compiling size bytes of text against the running call's budget; false once it is spent.
  static bool chargeCompile(lua_State* L, size_t size);
  // Stops the running call at its next instructions when it has run past its time or the game quits.
  void checkTimeAndQuit(lua_State* L);
  // Counts units of work against the running host call and looks at its memory, time and the quit
  // request; false once the call is to stop (it is then stopped at its next instructions).
  bool spend(lua_State* L, size_t units);
  // Units of work as the budget counts them: no more than spend it all.
  long long budgetUnits(size_t units) const;
  // The same inside a library call, whose own loop no hook sees: once the call is to stop, raises
  // the stop in the script there and then.
  static void chargeLibraryWork(lua_State* L, size_t units);
  // Locks the metatables scripts can reach and wraps the string functions; after registration.
  void sealSandbox();
  void onObjectDied(VTypedObject* object);
  void openState();
  void closeState();
  void installSandbox();
  // Compiles text refusing binary chunks; pushes the function or an error message.
  bool loadText(const char* data, size_t size, const char* chunkName);
  bool loadFile(const char* path, std::string& chunkName);
  // Pushes the file's compiled main chunk: the kept one, else read and compiled (and kept when
  // keep is set); false, with the failure logged and noted, when it cannot be.
  bool pushFileChunk(const char* path, bool keep);
  // Compiles the text and pushes its function; false, with the error logged and kept, when it does not compile.
  bool compile(const char* source, const char* chunkName);
  // Runs the function on the stack in a new environment: the instance, or null when it fails
  // (refused set when a full heap refused the environment before the function ran).
  IVScriptInstance* runInNewEnvironment(const char* shown, bool* refused = nullptr);
  // Runs work(L) in protected mode on the nargs values on top, leaving its nresults results; false,
  // the values gone and the error in mLastError, when it failed. Host work that allocates (a table,
  // a text, a registry slot, a collector step) is refused under a full heap, where outside a
  // protected call Lua would end the game. Work keeps nothing that needs destroying while it calls
  // Lua: an error leaves it by longjmp.
  template <class Work> bool hostProtected(const Work& work, int nargs, int nresults);
  bool runHostWork(int (*invoke)(const void*, lua_State*), const void* work, int nargs, int nresults);
  static int hostCall(lua_State* L);
  static int panicked(lua_State* L);
  // Logs host work for what (a file, a file's function) refused, folded: it may come every frame.
  void noteRefused(const char* what) const;
  // Pushes the value of the instance's global name (its function); false, logged, when refused.
  bool pushFunction(const IVScriptInstance& instance, const char* name);
  // lua_gc in protected mode: its result, or -1 when the collector's work was refused.
  int collect(int what, int data);
  void noteAbort(lua_State* L, const char* why);
  void beginHostCall();
  void endHostCall();

  lua_State* mState = nullptr;
  // Registry references of hostCall and errorHandler: pushing a C function anew allocates.
  int mHostCallRef = 0;
  int mErrorHandlerRef = 0;
  VScriptLimits mLimits;
  size_t mMemoryInUse = 0;
  long long mInstructionsLeft = 0;
  // The processor time of the calling thread when the outermost host call began (as the thread's
  // latest reading gives it), and the wall time of the next look at the processor clock.
  double mCpuAtStart = 0.0;
  double mNextTimeCheck = 0.0;
  // Work counted inside library calls since their last look at memory, time and the quit request.
  size_t mWorkSinceLook = 0;
  int mHostDepth = 0;
  // Set once a runaway is detected: every further hook raises until the host call ends.
  std::string mAbortReason;
  bool mCollectorHeld = false;
  // A script stopped the collector: it runs again when the outermost host call ends.
  bool mScriptStoppedCollector = false;
  // Cycle ends still owed to a held burst, a step a frame. The cycle under way when the collector
  // stopped may be sweeping, and a sweep spares what was made after its marking: only the next
  // whole cycle is sure to take the burst's garbage, so two ends are owed.
  int mCyclesOwed = 0;
  size_t mHeldFrom = 0;
  std::string mLastError;
  // Files whose load failed since the state was opened.
  std::vector<std::string> mFailedLoads;
  // Files whose main chunk is running now.
  std::vector<std::string> mRunningFiles;
  // The file layout the compiled files were read under.
  unsigned mCompiledLayout = 0;
  std::map<const VType*, Link> mLinks;
  std::vector<IVScriptInstance*> mInstances;
  // Objects that have a proxy in the state. Engine objects end on any thread, also while a worker
  // runs scripts (the solar system's quests): only the end of one a script can see touches the state.
  std::mutex mProxiedMutex;
  std::unordered_set<const VTypedObject*> mProxied;
  // Where the hard memory cap refused an allocation ("file:line"), for the error line.
  char mRefusedAt[256] = {};
};

namespace Vision {
// The engine's script manager; made on first use. SetScriptManager(nullptr) leaves the engine
// without one until another is set.
IVScriptManager* GetScriptManager();
void SetScriptManager(IVScriptManager* manager);
}  // namespace Vision

// Pushes the script value of a typed object (nil for none): the same proxy every time.
void LUA_PushObjectProxy(lua_State* L, VTypedObject* object, VTypedObject* owner = nullptr);
