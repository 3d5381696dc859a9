// Continuing and saving a long game: a new game run through the game manager as the launcher runs
// it, its finance log filled to the argument's count of rows, saved into its slot; each iteration
// then continues that slot from the game manager's creation to the running game. The counters give
// the longest frame of a continue (wall and main-thread CPU time), the menu's read of the slot's
// summary and the save's own CPU time: what a player feels as a stall.
#include "ShippedData.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include "control/GameManager.h"
#include "control/GameWorldSession.h"
#include "host/VisionSignals.h"
#include "online/PlayerProfileImpl.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace Quill::Farlane;
using Clock = std::chrono::steady_clock;

constexpr int Slot = 0;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The calling thread's CPU time: on a shared machine a frame's wall time is mostly the other load.
double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

struct FrameCosts {
  double longestWall = 0.0;  // milliseconds
  double longestCpu = 0.0;
  bool ready = false;
};

// A storage folder of its own with the storefront and the player profile on it, for one benchmark.
class BenchHome {
public:
  BenchHome() {
    if (const char* home = std::getenv("ORVANTA_HOME")) mPrevious = home;
    char pattern[] = "/tmp/orvanta-bench-XXXXXX";
    if (const char* made = mkdtemp(pattern)) mPath = std::string(made) + "/";
    setenv("ORVANTA_HOME", mPath.c_str(), 1);
    mStarted = SteamAPI_Init();
    PlayerProfileImpl::CreatePlayerProfile();
  }
  ~BenchHome() {
    PlayerProfileImpl::DestroyPlayerProfile();
    if (mStarted) SteamAPI_Shutdown();
    if (mPrevious) setenv("ORVANTA_HOME", mPrevious->c_str(), 1);
    else unsetenv("ORVANTA_HOME");
    std::error_code ec;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
  }
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;
  bool ready() const { return mStarted && !mPath.empty() && PlayerProfileImpl::Get(); }

private:
  std::optional<std::string> mPrevious;
  std::string mPath;
  bool mStarted = false;
};

// Frames until the game runs, as the launcher's loop runs them: the workers go on between frames.
FrameCosts runUntilReady(GameManager& manager) {
  FrameCosts costs;
  bool movieLoaded = false;
  for (int i = 0; i < 3000 && manager.getLoadPhase() != 7; ++i) {
    if (!movieLoaded && manager.getWorld() && manager.getLoadPhase() == 1) {
      VOnExternalInterfaceCall loaded(nullptr, "guiLoaded_main", nullptr, 0);
      manager.onInterfaceCall(loaded);
      movieLoaded = true;
    }
    const Clock::time_point start = Clock::now();
    const double cpu = threadMilliseconds();
    VisionRunFrame();
    costs.longestCpu = std::max(costs.longestCpu, threadMilliseconds() - cpu);
    costs.longestWall = std::max(costs.longestWall, millisecondsSince(start));
    Vision::GetThreadManager()->WaitForAllThreads();
  }
  costs.ready = manager.getLoadPhase() == 7;
  return costs;
}

Quill::FarlaneBase::GameWorld* worldOf(GameManager& manager) {
  auto* session = dynamic_cast<GameWorldSession*>(manager.getWorld());
  return session ? &session->world() : nullptr;
}

// A new game in the slot whose finance log holds `rows` rows more than its start, saved. The save's
// CPU time in milliseconds, negative when it failed.
double saveLongGame(int rows) {
  GameManager::CreateGameManager(nullptr, GameMode::NewGame, Slot);
  GameManager& manager = GameManager::GlobalManager();
  Quill::FarlaneBase::GameWorld* world = runUntilReady(manager).ready ? worldOf(manager) : nullptr;
  double cost = -1.0;
  if (world) {
    // Income and expenses of the seven reasons, a hundred a game day, the money kept level.
    const double start = world->getGameTime();
    for (int i = 0; i < rows; ++i) {
      world->mClock.setGameTime(start + i / 100.0);
      const float amount = static_cast<float>(50 + i % 700) * (i % 2 ? -1.0f : 1.0f);
      world->mPlayer.addMoney(amount, static_cast<Quill::FarlaneBase::TransactionType::Enum>(i % 7));
    }
    const double begin = threadMilliseconds();
    GameManager::TryToSaveContinueFile();
    cost = threadMilliseconds() - begin;
  }
  GameManager::DestroyGameManager();
  return cost;
}

void continueSavedGame(benchmark::State& state) {
  const OrvantaBench::ShippedData shipped;
  hkvLog::SetListener([](hkvLog::Level, const std::string&) {});
  VEngineClock::SetFixedStep(1.0 / 60.0);
  VEngineClock::Reset();
  {
    const BenchHome home;
    VisionSignals bridge;
    const double saveCost = home.ready() ? saveLongGame(static_cast<int>(state.range(0))) : -1.0;
    ISteamRemoteStorage* storage = SteamRemoteStorage();
    const double slotBytes = storage ? storage->GetFileSize("saveslot0.sav") : 0.0;
    if (saveCost < 0.0 || slotBytes <= 0.0) state.SkipWithError("the long game could not be saved");
    // Each iteration as a player continues: the menu reads the slot's summary, then the game loads.
    // The first continue of the process finds its large buffers in fresh memory, the later ones in
    // memory the earlier ones gave back; they are counted apart.
    FrameCosts first, later;
    double menuRead = 0.0;
    bool firstDone = false;
    for (auto _ : state) {
      if (saveCost < 0.0) break;
      const double readStart = threadMilliseconds();
      const SaveSlotInfo info = PlayerProfileImpl::Get()->getSaveSlotInfo(Slot);
      menuRead = std::max(menuRead, threadMilliseconds() - readStart);
      GameManager::CreateGameManager(nullptr, GameMode::LoadGame, Slot);
      const FrameCosts costs = runUntilReady(GameManager::GlobalManager());
      GameManager::DestroyGameManager();
      if (!costs.ready || info.status != SaveSlotStatus::Loadable) {
        state.SkipWithError("the saved game did not continue");
        break;
      }
      FrameCosts& kept = firstDone ? later : first;
      kept.longestWall = std::max(kept.longestWall, costs.longestWall);
      kept.longestCpu = std::max(kept.longestCpu, costs.longestCpu);
      firstDone = true;
    }
    state.counters["first_longest_frame_ms"] = first.longestWall;
    state.counters["first_longest_frame_cpu_ms"] = first.longestCpu;
    state.counters["longest_frame_ms"] = later.longestWall;
    state.counters["longest_frame_cpu_ms"] = later.longestCpu;
    state.counters["menu_read_cpu_ms"] = menuRead;
    state.counters["save_ms"] = saveCost;
    state.counters["slot_bytes"] = slotBytes;
  }
  Vision::Game.RemoveAllObjects();
  VEngineClock::SetFixedStep(0.0);
  hkvLog::SetListener(nullptr);
}

void BM_ContinueSavedGame(benchmark::State& state) { continueSavedGame(state); }

}  // namespace

BENCHMARK(BM_ContinueSavedGame)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
