#pragma once
// A running game as the launcher starts it, for tests that drive the real world through the game
// manager: the engine's frame loop on a fixed step, remote storage in a fresh home, the player
// profile, the game's data folder, the shipped English texts and sound project, the game's script
// module in a script manager of the test's own, and the menu's movie. Everything the test set up
// goes at its end, the game manager first. A text, sound event, model sequence or prefab the game
// asked for and did not find fails the test with its name (mMissing).

#include "control/GameManager.h"
#include "control/GameWorldSession.h"
#include "host/UISync.h"
#include "host/VisionSignals.h"

#include "online/PlayerProfileImpl.h"
#include "scripting/QuillModule.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/ProfileGenerator.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "support/KeptSearchPaths.h"
#include "support/KeptWorldBindings.h"
#include "support/ShippedSound.h"
#include "support/ShippedTexts.h"
#include "support/TestHome.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/Threads.h"
#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace OrvantaTest {

// Keeps every worker thread of the engine busy, so that a task scheduled meanwhile (the solar
// system generation) stays queued until release(). Frames that wait for such a task must not run
// while the workers are held.
class HeldWorkers {
public:
  HeldWorkers() {
    VThreadManager* threads = Vision::GetThreadManager();
    mTasks.resize(static_cast<std::size_t>(threads->GetWorkerCount()));
    for (auto& task : mTasks) {
      task = std::make_unique<Blocker>(*this);
      threads->ScheduleTask(task.get(), 1000);
    }
    // Every worker has taken its blocker before the test queues anything.
    for (auto& task : mTasks)
      while (task->GetState() != TASKSTATE_INPROGRESS) std::this_thread::yield();
  }
  ~HeldWorkers() { release(); }
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

  void release() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      if (mReleased) return;
      mReleased = true;
    }
    mOpen.notify_all();
    for (auto& task : mTasks) Vision::GetThreadManager()->WaitForTask(task.get());
  }

private:
  struct Blocker : VThreadedTask {
    explicit Blocker(HeldWorkers& owner) : owner(owner) {}
    void Run(VManagedThread*) override {
      std::unique_lock<std::mutex> lock(owner.mMutex);
      owner.mOpen.wait(lock, [this] { return owner.mReleased; });
    }
    HeldWorkers& owner;
  };
  std::vector<std::unique_ptr<Blocker>> mTasks;
  std::mutex mMutex;
  std::condition_variable mOpen;
  bool mReleased = false;
};

class RunningGame : public ::testing::Test {
protected:
  using GameManager = Quill::Farlane::GameManager;
  using GameMode = Quill::Farlane::GameMode;

  void SetUp() override {
    // The game keeps one real-time timer for the whole run as the engine's UI timer; a test that
    // swapped the UI timer and left another one behind stops every later game's clock.
    // An engine shut down by an earlier launcher run in this process dropped it; installing it again
    // is what the next program start would do.
    if (GameManager::mRealtimeTimer) {
      IVTimer* installed = Vision::GetUITimer();
      Vision::SetUITimer(nullptr);
      if (installed == Vision::GetUITimer()) installed = GameManager::mRealtimeTimer;
      Vision::SetUITimer(installed);
      ASSERT_EQ(installed, GameManager::mRealtimeTimer) << "an earlier test left its UI timer installed";
    }
    ASSERT_TRUE(SteamAPI_Init());
    // The launcher's engine has its screen before the game starts: the cameras pick cells and
    // planets by screen position, and the touch input scales its pinch by the screen's size.
    mVideoWasUp = Vision::Video.IsInitialized();
    Vision::Video.Init();
    VEngineClock::SetFixedStep(Step);
    mMovie = new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720);
    hkvLog::SetListener([this](hkvLog::Level, const std::string& text) { mLog.push_back(text); });
    Vision::GetTimer()->Freeze(false);
    Quill::Farlane::PlayerProfileImpl::CreatePlayerProfile();
    mWorldBindings.emplace();
    mPaths.emplace();
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    ASSERT_TRUE(installShippedTexts());
    // As the sound manager loads it at program start (a test may have loaded it already).
    if (!VFmodManager::GlobalManager().IsEventProjectLoaded(ShippedSoundProject::Path)) mSound.emplace();
    mMissing.emplace();
    // The module registers on the state a manager makes: the helper comes first.
    QuillLUACallbackHelper::Create();
    mScripts = std::make_unique<IVScriptManager>();
    mPreviousScripts = Vision::GetScriptManager();
    Vision::SetScriptManager(mScripts.get());
  }
  void TearDown() override {
    GameManager::DestroyGameManager();
    // The game binds the worlds' texts and script loaders for every world it makes and leaves them
    // bound for the next; a world a later test makes without the game must not find them.
    mWorldBindings.reset();
    // What the game's presentation left in the scene goes with the scene, as at the return to the menu.
    Vision::Game.RemoveAllObjects();
    if (mMissing) {
      EXPECT_EQ(mMissing->report(), "") << "the game asked for data that is not shipped";
    }
    mMissing.reset();
    mSound.reset();
    Vision::SetScriptManager(mPreviousScripts);
    mScripts.reset();
    QuillLUACallbackHelper::Destroy();
    Quill::Farlane::UISync::DestroyUISync(Quill::Farlane::UISyncType::LocaDatabase);
    mPaths.reset();
    Quill::Farlane::PlayerProfileImpl::DestroyPlayerProfile();
    hkvLog::SetListener(nullptr);
    Vision::GetTimer()->Freeze(false);
    Vision::GetTimer()->SetTimeScale(1.0f);
    Vision::GetTimer()->EnableTimeScaling(false);
    VEngineClock::SetFixedStep(0.0);
    if (!mVideoWasUp) Vision::Video.DeInit();
    SteamAPI_Shutdown();
  }

  // The game starts at the manager's second frame.
  GameManager& create(GameMode::Enum mode = GameMode::NewGame, int slot = 0) {
    GameManager::CreateGameManager(mMovie.get(), mode, slot);
    return GameManager::GlobalManager();
  }
  // Frames, each after the generation (if one runs) has finished: the tests do not race it.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      if (mAnswerPopups) answerPopups();
      if (GameManager* manager = GameManager::Find())
        Vision::GetThreadManager()->WaitForTask(
            const_cast<Quill::Farlane::SolarSystemGenerationTask*>(&manager->getGenerationTask()));
      VisionRunFrame();
    }
  }
  // Frames until the generation has run and the manager took it up.
  void untilGenerated(GameManager& manager) {
    for (int i = 0; i < 1000 && (manager.getLoadPhase() == 2 || manager.getLoadPhase() == 3 || i < 2); ++i) frames(1);
  }
  // One frame, then the background work it started (prefab snapshots) runs to its end: the next
  // frame takes it up however busy the machine is.
  void frameAndWait() {
    frames(1);
    Vision::GetThreadManager()->WaitForAllThreads();
  }
  // Frames until done() holds.
  bool framesUntil(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) frameAndWait();
    return done();
  }
  // Frames until the game is ready (its screens up), which may wait for the ship's background loads.
  void untilReady(GameManager& manager) {
    for (int i = 0; i < 3000 && manager.getLoadPhase() != 7; ++i) frameAndWait();
  }
  // A game of the mode in the slot, generated, its movie loaded, ready.
  GameManager& running(GameMode::Enum mode = GameMode::NewGame, int slot = 0) {
    GameManager& manager = create(mode, slot);
    untilGenerated(manager);
    mMovie->ExternalCall("guiLoaded_main");
    untilReady(manager);
    return manager;
  }
  // The world of the running game.
  Quill::FarlaneBase::GameWorld& world() {
    auto* session = dynamic_cast<Quill::Farlane::GameWorldSession*>(GameManager::GlobalManager().getWorld());
    if (!session) throw std::logic_error("no game world is running");
    return session->world();
  }
  // A crew member of the generator's making, employed by the player; its skills all of one kind.
  Quill::FarlaneBase::CrewMember* hireCrewMember(std::int32_t skill, std::uint32_t seed = 79) {
    Quill::FarlaneBase::GameWorld& game = world();
    Quill::FarlaneBase::GenerationRequest request;
    request.mSeed = seed;
    request.mLevel = request.mHighestLevel = 3;
    request.mLowestLevel = 1;
    for (auto& each : request.mSkills) each = skill;
    request.mRequestFlag = 1;
    Quill::FarlaneBase::CharacterProfile profile;
    game.generationTarget().profileSource->generateProfile(request, profile, &game.mActivityCatalogue,
                                                           &game.mTaskCatalogue);
    return dynamic_cast<Quill::FarlaneBase::CrewMember*>(game.mPlayer.employCrewMember(profile));
  }
  // Answers the running game's open popups with their first button, as a player would: while one
  // is open the clock stands still.
  void answerPopups() {
    GameManager* manager = GameManager::Find();
    auto* session = manager ? dynamic_cast<Quill::Farlane::GameWorldSession*>(manager->getWorld()) : nullptr;
    if (!session || !manager->isWorldAvailable()) return;
    const VScaleformValue first(0);
    for (int i = 0; i < 20 && session->world().mPopupQueue.isPopupOpen(); ++i)
      mMovie->ExternalCall("PopupButtonClicked", &first, 1);
  }
  // A room of the first current room type that `wanted` accepts, put by the interior on the first
  // cell that takes it, as the yard places rooms; null when none fits.
  Quill::FarlaneBase::Room* installRoom(const std::function<bool(const Quill::FarlaneBase::RoomType&)>& wanted) {
    Quill::FarlaneBase::GameWorld& game = world();
    Quill::FarlaneBase::ShipInterior& interior = game.mPlayerShip.interior();
    for (int kind = 0; kind < Quill::FarlaneBase::SpaceShipCatalogue::RoomKindCount; ++kind) {
      const Quill::FarlaneBase::RoomType* type = game.mShipCatalogue.getCurrentRoomType(kind);
      if (!type || !wanted(*type)) continue;
      for (std::int32_t row = 0; row < interior.rows(); ++row)
        for (std::int32_t column = 0; column < interior.columns(); ++column)
          if (interior.canPlaceRoom(column, type->mPlacementFlag, row, type->mWidth, nullptr))
            return interior.addRoom(column, row, *type, true);
    }
    return nullptr;
  }
  bool logged(const std::string& text) const {
    for (const auto& line : mLog)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::string slotFile(int slot) const {
    return SteamRemoteStorage()->GetFolder() + "saveslot" + std::to_string(slot) + ".sav";
  }

  static constexpr double Step = 0.2;
  // Each popup is answered before the next frame, as a player would (the campaign's first message
  // and a flight's random events would stop the clock); tests of popups turn it off.
  bool mAnswerPopups = true;
  TestHome mHome;
  Quill::Farlane::VisionSignals mBridge;
  VScaleformMovieInstancePtr mMovie;
  std::vector<std::string> mLog;
  std::unique_ptr<IVScriptManager> mScripts;
  std::optional<MissingTexts> mMissing;
  std::optional<ShippedSoundProject> mSound;  // empty when a test's own sound manager loads it

private:
  std::optional<KeptSearchPaths> mPaths;
  std::optional<KeptWorldBindings> mWorldBindings;
  IVScriptManager* mPreviousScripts = nullptr;
  bool mVideoWasUp = false;
};

}  // namespace OrvantaTest
