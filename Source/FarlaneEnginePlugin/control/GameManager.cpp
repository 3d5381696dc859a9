/*
 * Runs one game session from load to teardown as a singleton: CreateGameManager builds it, and
 * update, called on every scene-begin signal, advances a numbered load phase. The second update
 * starts or loads the world and schedules the threaded solar-system generation (phases 2 and 3);
 * when that finishes, the world is wired to the presentation and to signals. Phase 1 then waits
 * for the movie and prefabs before onGameReady builds the UI screens and enters phase 7, the
 * running game. Travel to another system reuses the generation task through phases 4 to 6, while
 * speed, pause and the state machine are kept in step with the engine timers and the world clock.
 */
#include "control/GameManager.h"

#include "host/Game.h"
#include "control/GameWorldSession.h"
#include "control/SystemManager.h"
#include "host/OptionsUISync.h"
#include "host/UISync.h"

#include "framework/ByteBuffer.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/DescriptionSource.h"
#include "simulation/world/GameWorld.h"
#include "online/PlayerProfileImpl.h"
#include "presentation/CrewPresentation.h"
#include "presentation/GalaxyMap.h"
#include "presentation/GameStateCamera.h"
#include "presentation/PlayerShip.h"
#include "presentation/SpacePresentation.h"
#include "presentation/SpaceStationManager.h"
#include "presentation/PresentationRandom.h"
#include "presentation/SolarMap.h"
#include "presentation/TakingDumpActivityProxy.h"
#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/world/TimeKeeper.h"
#include "simulation/world/TipQueue.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"

#include <cstdarg>
#include <utility>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace Quill::Farlane {

using QuillBase::GameState;
using QuillBase::GameStateGroup;

namespace {

// The single instance; it is null before the first CreateGameManager and after DestroyGameManager,
// and GlobalManager dereferences it without a check.
GameManager* gGameManager = nullptr;

// Seconds since the epoch cut to their low 32 bits, so the seed changes each second and wraps
// instead of overflowing.
std::uint32_t clockSeed() { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr))); }

// The order the game's screens are made and destroyed in.
constexpr UISyncType::Enum GameScreens[] = {UISyncType::GameState,  UISyncType::GameTime,   UISyncType::SolarSystem,
                                            UISyncType::Player,     UISyncType::PlayerShip, UISyncType::Economy,
                                            UISyncType::Crew,       UISyncType::Emploment,  UISyncType::BulletinBoard,
                                            UISyncType::SpaceFight, UISyncType::Research};

// Checked against its arguments at every call: the formats are this file's own.
__attribute__((format(printf, 1, 2))) std::string formatLine(const char* format, ...) {
  // vsnprintf stops at 255 characters plus the terminator, so an over-long trait name yields a cut
  // line that has lost its trailing newline.
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

}  // namespace

// Shared by every game: the first CreateGameManager makes it and installs it as the UI timer, and
// this file never deletes it.
VDefaultTimer* GameManager::mRealtimeTimer = nullptr;
// Optional builder of the scene views; when null, onSolarSystemGenerated builds no presentation
// and missingLinks stops requiring the scene's links.
GamePresentationMaker GameManager::PresentationMaker = nullptr;
// When set, a free new game takes this seed instead of the clock; epic-quest and campaign games
// ignore it.
std::optional<std::uint32_t> GameManager::FreeGameSeed;

// ---- the singleton ----

void GameManager::CreateGameManager(VScaleformMovieInstance* movie, GameMode::Enum mode, int slot) {
  // A second call while a manager exists changes nothing, and its mode, slot and movie are
  // dropped.
  if (gGameManager) return;
  auto* manager = new GameManager();
  manager->mGameMode = mode;
  manager->mSaveSlot = slot;
  // The start takes two updates: the first arms it and the second calls startGame.
  manager->mStartPending = true;
  manager->mStartArmed = false;
  manager->mStateMachine.setState(GameState::LoadingScreen);
  manager->mLoadPhase = 1;
  manager->mMovie = movie;
  manager->mNotificationGroup.setMovie(movie);
  manager->mPopupManager->setMovie(movie);
  gGameManager = manager;
  if (!mRealtimeTimer) {
    // RealtimeTimerFirstLimit caps the frame difference until applySpeed later sets
    // TimerFrameLimit on this timer.
    mRealtimeTimer = new VDefaultTimer(true);
    mRealtimeTimer->Init();
    mRealtimeTimer->SetMaxTimeDifference(RealtimeTimerFirstLimit);
    Vision::SetUITimer(mRealtimeTimer);
  }
}

void GameManager::DestroyGameManager() {
  if (!gGameManager) return;
  // shutdown runs here and again in the destructor, so every step in it must bear running a second
  // time on an already emptied manager.
  gGameManager->shutdown();
  delete gGameManager;
  gGameManager = nullptr;
}

// Callers must check GameManagerAvailable or use Find first, because no manager means a null
// dereference here.
GameManager& GameManager::GlobalManager() { return *gGameManager; }
bool GameManager::GameManagerAvailable() { return gGameManager != nullptr; }
GameManager* GameManager::Find() { return gGameManager; }

void GameManager::TryToSaveContinueFile() {
  // Skipped while the generation worker owns the world, during a space fight and inside the hyper
  // tunnel.
  if (gGameManager && gGameManager->isWorldAvailable() && gGameManager->isSaveAllowed()) gGameManager->mWorld->save();
}

GameManager::GameManager() : mNotificationGroup(&mStateMachine), mMusicManager(&mStateMachine) {
  mTimeFactor = Game::NormalGameTimeFactor;
  // Each new manager reseeds the shared presentation random from the clock.
  gPresentationRandom.seed(clockSeed());
  const InputManager* input = SystemManager::Find() ? &SystemManager::Get().getInputManager() : nullptr;
  mPopupManager = std::make_unique<PopupManager>(nullptr, &mStateMachine, input);
  // The popup manager pauses and resumes the game only through these hooks into this manager.
  mPopupManager->mPauseGameHook = decltype(mPopupManager->mPauseGameHook)::bind<&GameManager::pauseGame>(this);
  mPopupManager->mResumeGameHook = decltype(mPopupManager->mResumeGameHook)::bind<&GameManager::resumeGame>(this);

  mUpdateCallback.bind<&GameManager::update>(this);
  mInterfaceCallCallback.bind<&GameManager::onInterfaceCall>(this);
  mDockedCallback.bind<&GameManager::onShipDocked>(this);
  mUndockedCallback.bind<&GameManager::onShipFlying>(this);
  mFightStartedCallback.bind<&GameManager::onSpaceFightStarted>(this);
  mFightEndedCallback.bind<&GameManager::onSpaceFightEnded>(this);
  mSaveBytesCallback.bind<&GameManager::writeSaveSlot>(this);
  // From this point update runs at the start of every scene update, even before a game has
  // started.
  mUpdateCallback.connect(Game::UpdateSceneBeginSignal);
  mInterfaceCallCallback.connect(Game::ScaleformSignal);
  QuillBase::defineGameStates(mStateMachine);
  // Leaving the scene while a game runs is a moment to keep it.
  Vision::Callbacks.OnAfterSceneUnloaded.RegisterCallback(this);
}

GameManager::~GameManager() {
  shutdown();
  Vision::Callbacks.OnAfterSceneUnloaded.DeregisterCallback(this);
  mUpdateCallback.disconnectAll();
  mInterfaceCallCallback.disconnectAll();
  mPopupManager.reset();
  mPresentation = GamePresentation();
  // The engine's timer outlives the game: a game left from the pause menu must not hand the next
  // one a frozen or sped-up clock (its departure would wait for a frozen animation).
  if (VDefaultTimer* timer = Vision::GetTimer()) {
    timer->Freeze(false);
    timer->SetTimeScale(1.0f);
    timer->EnableTimeScaling(false);
  }
  // The world copied the toilet activity's maker when it was built; the next game sets it again.
  FarlaneBase::TakingDumpActivityFactory = FarlaneBase::ActivityFactory();
}

void GameManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vision::Callbacks.OnAfterSceneUnloaded) return;
  TryToSaveContinueFile();
}

// ---- every frame ----

void GameManager::update(float) {
  // Before this update may hand the world to the generation worker, whose quests run scripts.
  if (!isGenerating()) IVScriptManager::StepCollectors();
  // Marks the frame in which startGame ran, so the switch below does not collect that frame's
  // generation.
  bool startedNow = false;
  if (mStartPending) {
    if (mStartArmed) {
      startGame();
      startedNow = true;
      // Started is set even when startGame gave up; onGameReady then returns early because there
      // is no world.
      mReadyFlags |= ReadyFlag::Started;
      onGameReady();
      mStartPending = false;
    }
    mStartArmed = true;
  }
  mPrefabLoader.update();
  // Requested state changes take effect once per frame here, and listeners are told only when
  // something actually changed.
  mStateMachine.commit();
  if (mStateMachine.changed) mStatesChangedSignal.emit();

  // Phase 1 waits for readiness, 2 and 3 wait for the generation, 4 to 6 are travel between
  // systems and 7 runs the world; any other phase does nothing here.
  switch (mLoadPhase) {
    case 1: {
      const int both = ReadyFlag::MovieLoaded | ReadyFlag::Started;
      // Example: after generation, with the movie loaded and two prefabs still loading, this waits
      // until mLoading reaches 0 before marking the presentation ready.
      if ((mReadyFlags & both) == both && mPrefabLoader.mLoading == 0) {
        mReadyFlags |= ReadyFlag::PresentationReady;
        onGameReady();
      }
      break;
    }
    case 2:
    case 3:
      // A generation scheduled in this update is taken up from the next one, however far the
      // workers got meanwhile: the frame the game comes up on does not depend on the machine's load.
      if (!startedNow && mGenerationTask.GetState() == TASKSTATE_FINISHED) onSolarSystemGenerated();
      break;
    case 4:
    case 5:
    case 6: updateTravel(); break;
    case 7:
      // The world steps by the realtime timer's frame difference, or by 0 without that timer, and
      // a paused game does not step at all.
      if (!mPaused && mWorld) mWorld->update(mRealtimeTimer ? mRealtimeTimer->GetTimeDifference() : 0.0f);
      break;
    default: break;
  }

  // Edge detection: the report is written once, on the frame the key goes down, and not again
  // while the key is held.
  const bool dumpKeyDown = Vision::Key.IsPressed(DumpKey);
  if (dumpKeyDown && !mDumpKeyWasDown && isWorldAvailable()) writeWorldReport(DumpFileName);
  mDumpKeyWasDown = dumpKeyDown;
}

void GameManager::onInterfaceCall(VOnExternalInterfaceCall& call) {
  // The same button toggles: it pauses and shows the menu, or resumes when the menu is already up.
  if (UISync::IsCall(call, "PauseMenuButtonPressed")) {
    if (!mStateMachine.isSet(GameState::PauseMenu))
      pauseGame(true);
    else
      resumeGame();
  } else if (UISync::IsCall(call, "guiLoaded_main")) {
    // Whichever of movie load, start and presentation readiness comes last triggers the setup in
    // onGameReady, so their order does not matter.
    mReadyFlags |= ReadyFlag::MovieLoaded;
    onGameReady();
  } else if (UISync::IsCall(call, "PauseMainButtonPressed")) {
    // The button stays at -1 when the argument cannot be read, so only a value of 0 actually read
    // resumes the game.
    int button = -1;
    // The main-menu value belongs to the system manager.
    if (UISync::IntArgument(call, 0, button) && button == 0) resumeGame();
  }
}

// ---- load phases ----

bool GameManager::isGenerating() const {
  const VThreadedTaskState state = mGenerationTask.GetState();
  // A queued task may start at any moment, so it counts as running.
  return state == TASKSTATE_PENDING || state == TASKSTATE_INPROGRESS;
}

// The world may be used on this thread only when it exists and no generation task holds it.
bool GameManager::isWorldAvailable() const { return mWorld && !isGenerating(); }

void GameManager::startGame() {
  // The same clock value seeds a loaded world and a new world alike.
  const std::uint32_t timeSeed = clockSeed();
  // The activity catalogue copies the toilet activity's maker while the world is built.
  FarlaneBase::TakingDumpActivityFactory = TakingDumpActivityProxy::Factory();
  // A load request with slot -1 falls through to building a new world below.
  if (mGameMode == GameMode::LoadGame && mSaveSlot != -1) {
    // A slot that does not load is the player's game all the same: no new game takes its place
    // (the next autosave would overwrite it), the player is told and goes back to the menu.
    QuillBase::ByteBuffer bytes;
    PlayerProfileImpl* profile = PlayerProfileImpl::Get();
    if (!profile) {
      refuseSave("it cannot be read without a player profile");
    } else if (!profile->readSaveSlot(mSaveSlot, bytes)) {
      refuseSave("it could not be read");
    } else {
      // Phase 3 tells onSolarSystemGenerated to apply the kept save instead of starting a new
      // game.
      mWorld = GameWorldSessionFactory::Load(bytes.data, static_cast<int>(bytes.size), timeSeed);
      if (mWorld)
        mLoadPhase = 3;
      else
        refuseSave("it is not a loadable game");
    }
    bytes.reset();
    // Every refusal leaves no world, so startGame stops here before scheduling a generation.
    if (!mWorld) return;
  }
  if (!mWorld) {
    // Example: with FreeGameSeed set to 42, a free game uses seed 42, while an epic-quest game
    // still uses EpicQuestSeed.
    std::uint32_t seed = FreeGameSeed.value_or(timeSeed);
    if (mGameMode == GameMode::NewEpicQuestGame)
      seed = EpicQuestSeed;
    else if (mGameMode == GameMode::NewCampaignGame)
      seed = CampaignSeed;
    mWorld = GameWorldSessionFactory::CreateNew(seed);
    if (!mWorld) {
      hkvLog::Error("Cannot start a game: the world could not be created");
      return;
    }
    // Phase 2 marks a new game, which is started once its system has been generated.
    mLoadPhase = 2;
  }
  // Without a system manager the world keeps its own tutorial setting.
  if (SystemManager* system = SystemManager::Find())
    mWorld->setTutorialsEnabled(system->getOptions().mTutorialsEnabled);

  // From schedule on, the task works on this world with the start system's index and settings, and
  // isWorldAvailable reports false until the task is done.
  mGenerationTask.mWorld = mWorld.get();
  mGenerationTask.mFailureCallback = nullptr;
  mGenerationTask.mSystemIndex = mWorld->currentCoordinate().systemIndex;
  if (!mWorld->systemSettings(GameSession::CurrentSystem, mGenerationTask.mSettings))
    hkvLog::Warning("The start coordinate has no solar system record; generating from default settings");
  mGenerationTask.schedule();
  for (unsigned key : {0x4cu, 0x50u, 0x53u, 0x4bu}) Vision::Key.SetSingleHit(key, 1);
}

void GameManager::connectWorld() {
  // Each connection made here has its inverse in disconnectWorld, so a new signal added here needs
  // a matching disconnect there.
  mSaveBytesCallback.connect(mWorld->savedSignal());
  mFightEndedCallback.connect(mWorld->fightEndedSignal());
  mFightStartedCallback.connect(mWorld->fightStartedSignal());
  mDockedCallback.connect(mWorld->dockedSignal());
  mUndockedCallback.connect(mWorld->undockedSignal());
  if (FarlaneBase::GameWorld* world = mWorld->gameWorld()) {
    // Music follows the ship's orbit signals directly, without passing through this manager.
    world->mPlayerShip.mOrbitEnteredSignal.connect(mMusicManager.mDockedCallback);
    world->mPlayerShip.mOrbitLeftSignal.connect(mMusicManager.mUndockedCallback);
  }
}

void GameManager::disconnectWorld() {
  mSaveBytesCallback.disconnectAll();
  mFightEndedCallback.disconnectAll();
  mFightStartedCallback.disconnectAll();
  mDockedCallback.disconnectAll();
  mUndockedCallback.disconnectAll();
  mMusicManager.mDockedCallback.disconnectAll();
  mMusicManager.mUndockedCallback.disconnectAll();
  mNotificationGroup.disconnect();
  mCrewEventNotifier.disconnect();
  mShipEventNotifier.disconnect();
  mTutorialTipbox.disconnect();
  if (mPopupManager) mPopupManager->disconnectFromWorld();
}

void GameManager::onSolarSystemGenerated() {
  // Only the start-up generation ends here; travel generations are collected by updateTravel
  // instead.
  if (mLoadPhase != 2 && mLoadPhase != 3) return;
  hkvLog::Info("SolarSystemGenerationTask finished!");
  std::string refusal;
  // Phase 2 starts the new game; phase 3 replays the loaded save onto the generated system, which
  // can refuse it and fill refusal.
  if (mLoadPhase == 2) {
    mWorld->startNewGame(mGameMode);
  } else if (!mWorld->applyKeptSave(&refusal)) {
    // The half-built world goes: it is neither played nor saved.
    mGenerationTask.mWorld = nullptr;
    mWorld.reset();
    refuseSave(refusal);
    return;
  }

  // The services are kept as a member so that missingLinks can check them once the maker has
  // filled mPresentation.
  if (PresentationMaker) {
    mPresentationServices = PresentationServices();
    mPresentationServices.states = &mStateMachine;
    mPresentationServices.loader = &mPrefabLoader;
    if (SystemManager* system = SystemManager::Find()) mPresentationServices.input = &system->getInputManager();
    PresentationMaker(*mWorld, mPresentation, mPresentationServices);
  }
  connectWorld();
  if (mPresentation.galaxyMap) mPresentation.galaxyMap->generate();

  mStateMachine.clearState(GameState::MainMenu);
  mStateMachine.setState(GameState::ShipView);

  for (IVTimer* timer :
       {static_cast<IVTimer*>(mRealtimeTimer), static_cast<IVTimer*>(Vision::GetTimer()), Vision::GetUITimer()})
    if (timer) timer->Init();

  if (mPresentation.solarMap) {
    mPresentation.solarMap->createPlanets();
    mPresentation.solarMap->createBackground(mWorld->currentSystemSeed());
  }
  if (mPresentation.travellerMarkers) mPresentation.travellerMarkers->connectSignals();
  if (mPresentation.crewFigures) mPresentation.crewFigures->buildCrewFigures();
  if (mPresentation.atmosphere) mPresentation.atmosphere->initSounds();

  // Movement states 1, 2 and 4 start in flight and 0 starts at the orbited place; any other value
  // leaves the ship states and mSituationFactor untouched.
  const std::int32_t movement = mWorld->shipMovementState();
  if (movement == 1 || movement == 2 || movement == 4) {
    mStateMachine.setExclusiveState(GameState::PlayerShipFlying, GameStateGroup::Ship);
    mStateMachine.setExclusiveState(GameState::ShipView, GameStateGroup::View);
    mSituationFactor = FlyingFactor;
  } else if (movement == 0) {
    const DockPlace::Enum place = mWorld->orbitedPlace();
    if (place == DockPlace::TradingStation) {
      mStateMachine.setExclusiveState(GameState::PlayerShipDocked, GameStateGroup::Ship);
      mStateMachine.setExclusiveState(GameState::ShipView, GameStateGroup::View);
      mSituationFactor = DockedAtStartFactor;
    } else if (place == DockPlace::Cataport) {
      mStateMachine.setState(GameState::CataportView);
      mStateMachine.setExclusiveState(GameState::PlayerShipDockedAtCataport, GameStateGroup::Ship);
      mStateMachine.setExclusiveState(GameState::CataportView, GameStateGroup::View);
      mSituationFactor = DockedAtStartFactor;
    }
  }
  mTimeFactor = mSituationFactor * Game::NormalGameTimeFactor;
  mSpeedUpMode = 0;
  // applySpeed(false) does nothing while paused and does not notify the movie, so showTimeSpeed
  // reports normal speed separately.
  applySpeed(false);
  showTimeSpeed();
  // Back to phase 1, where update waits for the movie and prefabs before calling onGameReady.
  mLoadPhase = 1;
}

void GameManager::onGameReady() {
  // Runs once per readiness round: it needs every ready flag and a world, and it clears the flags
  // at its end, so a repeated movie-loaded call alone cannot run it again.
  if (mReadyFlags != ReadyFlag::All || !mWorld) return;
  createUISyncs();
  mNotificationGroup.setMovie(mMovie.get());
  mNotificationGroup.connect(mWorld.get(), mPresentation.playerShip.get());
  if (FarlaneBase::GameWorld* world = mWorld->gameWorld()) {
    // The crew and ship notifiers both recheck flight requirements through the notification group.
    const OwnerRecheck recheck = OwnerRecheck::bind<&GameNotificationGroup::checkFlightRequirements>(&mNotificationGroup);
    mCrewEventNotifier.connect(world->mPlayer, world->mPopupQueue, recheck);
    mShipEventNotifier.connect(world->mPlayerShip.interior(), world->mPopupQueue, recheck);
    SystemManager* system = SystemManager::Find();
    mTutorialTipbox.init(mMovie.get(), *world, system ? &system->getOptions() : nullptr,
                         system ? &system->getStorageFolder() : nullptr);
    if (system) mTutorialTipbox.connectInput(system->getInputManager());
    if (auto* galaxy = dynamic_cast<GalaxyMap*>(mPresentation.galaxyMap.get()))
      mTutorialTipbox.connectGalaxyMap(galaxy->mSystemSelectedSignal);
  }
  // A world that starts in movement state 0 shows its orbited station and places the ship model
  // there with the thrusters off.
  if (mWorld->shipMovementState() == 0) {
    if (mPresentation.stations) mPresentation.stations->showOrbitedStation();
    if (mPresentation.playerShip) {
      mPresentation.playerShip->dockAtSpaceStation();
      mPresentation.playerShip->updateThrusterEffects(false);
    }
  }
  mWorld->showStartGuide();
  if (mPopupManager) mPopupManager->connectToWorld(popupLinks());
  // The options screen of the pause menu switches the world's tutorials too.
  if (auto* options = UISync::mRegistry.get<OptionsUISync>(UISyncType::Options))
    if (FarlaneBase::GameWorld* world = mWorld->gameWorld()) options->setRunningGame(&world->mTipQueue.mEnabled);
  // An empty link is only logged, and the game starts regardless.
  for (const std::string& link : missingLinks()) hkvLog::Error("The running game left the link %s empty", link.c_str());
  mStateMachine.clearState(GameState::LoadingScreen);
  // Phase 7: from here update steps the world on every frame that is not paused.
  mLoadPhase = 7;
  if (SystemManager* system = SystemManager::Find()) system->setLoadingScreenVisibility(false);
  if (mPresentation.playerShip) mPresentation.playerShip->refreshProps();
  mReadyFlags = 0;
}

void GameManager::createUISyncs() {
  // Each links struct is reset before filling, so nothing from an earlier world is left in these
  // screens.
  mTimeLinks = GameTimeUISyncLinks();
  mTimeLinks.clock = mWorld ? mWorld->clock() : nullptr;
  mTimeLinks.speed = this;
  mTimeLinks.engineTimer = Vision::GetTimer();
  mTimeLinks.realtimeTimer = mRealtimeTimer;
  mTimeLinks.gameMovie = mMovie.get();
  if (FarlaneBase::GameWorld* world = mWorld ? mWorld->gameWorld() : nullptr) {
    FarlaneBase::SpaceShip& ship = world->mPlayerShip;
    mTimeLinks.movementStateSignal = &ship.mMovementStateSignal;
    mTimeLinks.movementState = decltype(mTimeLinks.movementState)::bind<&FarlaneBase::SpaceShip::getMovementState>(&ship);
    mTimeLinks.trajectory = decltype(mTimeLinks.trajectory)::bind<&GameManager::playerTrajectory>(this);
    mTimeLinks.trajectorySignal = &world->mPlayer.mTrajectoryChangedSignal;
  }
  // The registry's game links point into members of this manager, so the screens made below must
  // go before it; destroyUISyncs removes them and clears the registry.
  UISyncGameLinks& links = UISync::mRegistry.game;
  links.states = &mStateMachine;
  links.statesChangedSignal = &mStatesChangedSignal;
  links.gameTime = &mTimeLinks;
  mEconomyLinks = EconomyUISyncLinks();
  if (FarlaneBase::GameWorld* world = mWorld ? mWorld->gameWorld() : nullptr) {
    mEconomyLinks.player = &world->mPlayer;
    mEconomyLinks.orbitedStation =
        decltype(mEconomyLinks.orbitedStation)::bind<&FarlaneBase::GameWorld::orbitedTradingStation>(world);
    mEconomyLinks.goods = world->mEconomyTables.goods();
    mEconomyLinks.daySignal = &world->mClock.mDaySignal;
    mEconomyLinks.achievementEventWithValue =
        decltype(mEconomyLinks.achievementEventWithValue)::bind<&FarlaneBase::GameWorld::raiseAchievementEventWithValue>(
            world);
    links.economy = &mEconomyLinks;
  }
  links.world = mWorld ? mWorld->gameWorld() : nullptr;
  mFightLinks = SpaceFightUISyncLinks();
  mFightLinks.world = mWorld ? mWorld->gameWorld() : nullptr;
  mFightLinks.pauseGame = decltype(mFightLinks.pauseGame)::bind<&GameManager::pauseForDialogue>(this);
  mFightLinks.resumeGame = decltype(mFightLinks.resumeGame)::bind<&GameManager::resumeGame>(this);
  mFightLinks.returnToMainMenu = decltype(mFightLinks.returnToMainMenu)::bind<&GameManager::returnToMainMenu>(this);
  if (mFightLinks.world) {
    // The fight scene exists only when there is a world, and it gets the ship view only if that
    // view is a FightPlayerShipView, otherwise null.
    mFightScene = std::make_unique<SpaceFight>(&mStateMachine, *mFightLinks.world, mPrefabLoader,
                                               dynamic_cast<FightPlayerShipView*>(mPresentation.playerShip.get()));
    // The fight view follows the scene's anchor; the other views keep the camera's earlier source.
    if (auto* camera = dynamic_cast<GameStateCamera*>(mPresentation.camera.get())) {
      mFightScene->chainAnchorSource(camera->anchorSource());
      camera->setAnchorSource(mFightScene.get());
    }
  }
  mFightLinks.startScene = decltype(mFightLinks.startScene)::bind<&GameManager::startFightScene>(this);
  mFightLinks.endScene = decltype(mFightLinks.endScene)::bind<&GameManager::endFightScene>(this);
  mFightLinks.setFightZoom = decltype(mFightLinks.setFightZoom)::bind<&GameManager::setFightCameraZoom>(this);
  mFightLinks.sounds = gSoundManager;
  links.spaceFight = &mFightLinks;
  mSolarSystemLinks = SolarSystemUISyncLinks();
  mSolarSystemLinks.world = links.world;
  mSolarSystemLinks.states = &mStateMachine;
  mSolarSystemLinks.input = SystemManager::Find() ? &SystemManager::Get().getInputManager() : nullptr;
  if (auto* camera = dynamic_cast<GameStateCamera*>(mPresentation.camera.get())) {
    mSolarSystemLinks.cameraPresetTransition = &camera->mPresetTransitionSignal;
    mSolarSystemLinks.cameraZoomChanged = &camera->mZoomChangedSignal;
  }
  mSolarSystemLinks.departToSolarSystem =
      decltype(mSolarSystemLinks.departToSolarSystem)::bind<&GameManager::departToSolarSystem>(this);
  mSolarSystemLinks.showTrajectory =
      decltype(mSolarSystemLinks.showTrajectory)::bind<&GameManager::showPlayerTrajectory>(this);
  // A click in the solar view reaches the navigation screen through the markers' picks.
  if (auto* markers = dynamic_cast<TravellerMarkers*>(mPresentation.travellerMarkers.get())) {
    NavigationPicks& picks = mSolarSystemLinks.picks;
    picks.planetOf = decltype(picks.planetOf)::bind<&TravellerMarkers::planetOf>(markers);
    picks.travellerOf = decltype(picks.travellerOf)::bind<&TravellerMarkers::travellerOf>(markers);
    picks.markerOf = decltype(picks.markerOf)::bind<&TravellerMarkers::markerOf>(markers);
    picks.setMarkerHovered = decltype(picks.setMarkerHovered)::bind<&TravellerMarkers::setMarkerHovered>(markers);
  }
  if (auto* galaxy = dynamic_cast<GalaxyMap*>(mPresentation.galaxyMap.get()))
    mSolarSystemLinks.galaxySystemSelected = &galaxy->mSystemSelectedSignal;
  if (auto* solarMap = dynamic_cast<SolarMap*>(mPresentation.solarMap.get()))
    mSolarSystemLinks.removeResearchedRingBands =
        decltype(mSolarSystemLinks.removeResearchedRingBands)::bind<&SolarMap::removeResearchedRingBands>(solarMap);
  links.solarSystem = &mSolarSystemLinks;
  mCrewLinks = CrewUISyncLinks();
  if (auto* crew = dynamic_cast<CrewPresentation*>(mPresentation.crewFigures.get())) {
    mCrewLinks.kit = &crew->kit();
    mCrewLinks.figures = crew->manager();
  }
  mCrewLinks.ship = dynamic_cast<PlayerShip*>(mPresentation.playerShip.get());
  mCrewLinks.camera = dynamic_cast<GameStateCamera*>(mPresentation.camera.get());
  mCrewLinks.pauseGame = decltype(mCrewLinks.pauseGame)::bind<&GameManager::pauseGame>(this);
  mCrewLinks.resumeGame = decltype(mCrewLinks.resumeGame)::bind<&GameManager::resumeGame>(this);
  links.crew = &mCrewLinks;
  mShipScreenLinks = PlayerShipUISyncLinks();
  mShipScreenLinks.world = mWorld ? mWorld->gameWorld() : nullptr;
  mShipScreenLinks.states = &mStateMachine;
  mShipScreenLinks.shipScene = dynamic_cast<PlayerShip*>(mPresentation.playerShip.get());
  if (SystemManager* system = SystemManager::Find()) mShipScreenLinks.input = &system->getInputManager();
  if (auto* crew = dynamic_cast<CrewPresentation*>(mPresentation.crewFigures.get())) {
    mShipScreenLinks.kit = &crew->kit();
    mShipScreenLinks.crewFigures = crew->manager();
  }
  mShipScreenLinks.pauseGame = decltype(mShipScreenLinks.pauseGame)::bind<&GameManager::pauseGame>(this);
  mShipScreenLinks.resumeGame = decltype(mShipScreenLinks.resumeGame)::bind<&GameManager::resumeGame>(this);
  if (auto* stations = dynamic_cast<SpaceStationManager*>(mPresentation.stations.get()))
    mShipScreenLinks.customsOfficer =
        decltype(mShipScreenLinks.customsOfficer)::bind<&SpaceStationManager::customsOfficer>(stations);
  links.playerShip = &mShipScreenLinks;
  // The portrait builder and player pages are rebuilt for each world; without a crew presentation
  // or a world the registry receives null.
  mApplicantPortraits.reset();
  if (auto* crew = dynamic_cast<CrewPresentation*>(mPresentation.crewFigures.get()))
    mApplicantPortraits = std::make_unique<KitPortraitBuilder>(crew->kit());
  links.portraits = mApplicantPortraits.get();
  mPlayerPages.reset();
  if (links.world) mPlayerPages = std::make_unique<WorldPlayerPageSources>(*links.world);
  links.playerPages = mPlayerPages.get();
  // Screens are created in GameScreens order, only after every link they read has been set.
  for (UISyncType::Enum type : GameScreens) UISync::CreateUISync(mMovie.get(), type);
}

void GameManager::showPlayerTrajectory(const FarlaneBase::Trajectory* trajectory, bool highlighted) {
  if (auto* ship = dynamic_cast<PlayerShip*>(mPresentation.playerShip.get())) ship->showTrajectory(trajectory, highlighted);
}

void GameManager::returnToMainMenu() {
  // The return is only scheduled here; the system manager carries it out later.
  if (SystemManager* system = SystemManager::Find()) system->scheduleReturnToMainMenu();
}

void GameManager::setFightCameraZoom(float zoom) {
  // Only the stored zoom in the fight view's camera record is changed.
  if (auto* camera = dynamic_cast<GameStateCamera*>(mPresentation.camera.get()))
    camera->record(GameStateCamera::FightViewId).mZoom = zoom;
}

FarlaneBase::Trajectory* GameManager::playerTrajectory() {
  // Null while generating, so screens never read a trajectory that the worker may be changing.
  FarlaneBase::GameWorld* world = isWorldAvailable() ? mWorld->gameWorld() : nullptr;
  return world ? &world->mPlayerShip.getTrajectory() : nullptr;
}

PopupManager::WorldLinks GameManager::popupLinks() const {
  // Without a game world both tooltip links stay null.
  PopupManager::WorldLinks links{mWorld ? mWorld->popups() : nullptr, nullptr, nullptr};
  if (FarlaneBase::GameWorld* world = mWorld ? mWorld->gameWorld() : nullptr) {
    links.tooltipRequests = &world->mDescriptionSource.mRequestSignal;
    links.tooltipSetting = &world->mDescriptionSource.mTooltipSetting;
  }
  return links;
}

std::vector<std::string> GameManager::missingLinks() const {
  QuillBase::MissingLinks missing;
  // A build without the presentation leaves the scene's links empty on purpose.
  missing.withScene = PresentationMaker != nullptr;
  missing.withSystem = SystemManager::Find() != nullptr;
  // The services are checked only when a maker exists to fill them.
  if (missing.withScene) mPresentationServices.requireLinks(missing);
  mPresentation.requireLinks(missing);
  UISync::mRegistry.game.requireLinks(missing);
  mTimeLinks.requireLinks(missing);
  mEconomyLinks.requireLinks(missing);
  mFightLinks.requireLinks(missing);
  mSolarSystemLinks.requireLinks(missing);
  mCrewLinks.requireLinks(missing);
  mShipScreenLinks.requireLinks(missing);
  popupLinks().requireLinks(missing);
  // The pause and resume hooks bound in the constructor are required as well.
  missing.require("PopupManager", "mPauseGameHook", mPopupManager && mPopupManager->mPauseGameHook);
  missing.require("PopupManager", "mResumeGameHook", mPopupManager && mPopupManager->mResumeGameHook);
  return missing.names;
}

void GameManager::destroyUISyncs() {
  // Screens go first, while the links they hold still point at live objects.
  for (UISyncType::Enum type : GameScreens) UISync::DestroyUISync(type);
  // The camera outlives the scene: it goes back to the source it had before.
  if (auto* camera = dynamic_cast<GameStateCamera*>(mPresentation.camera.get()))
    if (mFightScene && camera->anchorSource() == mFightScene.get())
      camera->setAnchorSource(mFightScene->nextAnchorSource());
  mFightScene.reset();
  // Clearing the registry keeps any later screen from reading this game's members.
  UISync::mRegistry.game = UISyncGameLinks();
  // The screens that read them are gone.
  mApplicantPortraits.reset();
  mPlayerPages.reset();
}

// ---- travel to another solar system ----

void GameManager::departToSolarSystem(const FarlaneBase::SolarSystemRecord& settings,
                                      const FarlaneBase::SolarSystemCoordinate& destination) {
  // The player sees the cataport and its button as soon as the ship is through: pressing it while
  // the arrival plays must not be lost.
  if (isWorldAvailable() && mLoadPhase == 6) {
    // Only the latest press is kept, so a second one during the arrival replaces the first.
    mPendingDeparture = PendingDeparture{settings, destination};
    return;
  }
  // Outside phase 7, whether during start-up, generation, departure or the tunnel, a departure is
  // dropped with a warning.
  if (!isWorldAvailable() || mLoadPhase != 7) {
    hkvLog::Warning("A departure needs a running game; refused");
    return;
  }
  // The task is prepared here but scheduled only in updateTravel, once the departure animation has
  // ended.
  mDestination = destination;
  mGenerationTask.mWorld = mWorld.get();
  mGenerationTask.mSettings = settings;
  mGenerationTask.mSystemIndex = destination.systemIndex;
  mLoadPhase = 4;
  if (mPresentation.playerShip) mPresentation.playerShip->playDockingAnimation("departure");
  if (mPresentation.camera) mPresentation.camera->setTravelling(true);
  mStateMachine.clearGroup(GameStateGroup::View);
  mStateMachine.setState(GameState::CataportView);
  mWorld->beginDeparture(destination);
}

void GameManager::updateTravel() {
  // Each travel step uses the realtime timer's frame difference, or 0 without that timer.
  const float frameTime = mRealtimeTimer ? mRealtimeTimer->GetTimeDifference() : 0.0f;
  PlayerShipPresenter* ship = mPresentation.playerShip.get();
  // With no ship view every animation counts as finished, so travel still progresses without a
  // presentation.
  const bool animationDone = !ship || ship->isDockingAnimationFinished();
  if (mLoadPhase == 4) {
    // The departure plays on even while paused.
    mWorld->update(frameTime);
    if (!animationDone) return;
    // The map lets go of the system's bodies before the world leaves it; the markers after.
    if (mPresentation.solarMap) mPresentation.solarMap->clear();
    mWorld->enterHyperTunnel();
    if (mPresentation.travellerMarkers) mPresentation.travellerMarkers->clear();
    if (mPresentation.stations) mPresentation.stations->clearStations();
    // Example: at game time 10 with HyperTunnelDays of 3, the ship arrives once the world's clock
    // reaches 13.
    mArrivalTime = mWorld->getGameTime() + HyperTunnelDays;
    mStateMachine.setExclusiveState(GameState::PlayerShipHyperTunnel, GameStateGroup::Ship);
    mStateMachine.clearGroup(GameStateGroup::View);
    if (ship) ship->enterHyperTube();
    mSituationFactor = HyperTunnelFactor;
    mTimeFactor = HyperTunnelFactor * Game::NormalGameTimeFactor;
    mSpeedUpMode = 0;
    // The tunnel's speed reaches the clock before the worker owns the world.
    applySpeed(false);
    showTimeSpeed();
    // From here until the task finishes, the world belongs to the worker.
    mGenerationTask.schedule();
    mLoadPhase = 5;
  } else if (mLoadPhase == 5) {
    // The tunnel waits for the generation to end before the clock moves on, whatever the game
    // time.
    if (isGenerating()) return;
    // A speed change that came in during generation reaches the world here.
    if (mClockSyncPending) syncWorldClock();
    if (mWorld->getGameTime() < mArrivalTime) {
      mWorld->update(frameTime);
      return;
    }
    if (ship) ship->leaveHyperTube();
    // Arrival happens on the first frame the clock reaches the arrival time.
    mWorld->arriveInSolarSystem(mDestination);
    if (mPresentation.solarMap) {
      mPresentation.solarMap->createPlanets();
      mPresentation.solarMap->createBackground(mWorld->currentSystemSeed());
    }
    if (mPresentation.travellerMarkers) mPresentation.travellerMarkers->connectSignals();
    if (ship) ship->playDockingAnimation("arrival");
    mLoadPhase = 6;
  } else if (mLoadPhase == 6) {
    if (!animationDone) return;
    // Phase 7 is set before the queued departure runs, because departToSolarSystem refuses any
    // other phase.
    mLoadPhase = 7;
    if (mPresentation.camera) mPresentation.camera->setTravelling(false);
    if (mPendingDeparture) {
      // The queued departure is moved out and cleared before the call, so the new departure starts
      // with nothing queued.
      const PendingDeparture departure = std::move(*mPendingDeparture);
      mPendingDeparture.reset();
      departToSolarSystem(departure.settings, departure.destination);
    }
  }
}

// ---- game speed ----

void GameManager::showTimeSpeed() {
  // The movie receives 1.0 in speed-up mode and 0.0 otherwise.
  invokeMovie(mMovie.get(), "_root.guiManager.setDisplayTimeSpeed", {VScaleformValue(mSpeedUpMode == 1 ? 1.0f : 0.0f)});
}

void GameManager::applySpeed(bool notifyMovie) {
  // While paused, the timers stay as pauseGame left them, and resumeGame sets their scale itself.
  if (mPaused) return;
  syncWorldClock();
  // Example: speed-up mode gives a scale of SpeedUpFactor and turns scaling on; mode 0 gives 1.0
  // and turns scaling off.
  const float scale = mSpeedUpMode == 1 ? Game::SpeedUpFactor : 1.0f;
  if (VDefaultTimer* timer = Vision::GetTimer()) {
    timer->SetTimeScale(scale);
    timer->EnableTimeScaling(scale != 1.0f);
    timer->SetMaxTimeDifference(TimerFrameLimit);
  }
  if (mRealtimeTimer) mRealtimeTimer->SetMaxTimeDifference(TimerFrameLimit);
  if (notifyMovie) showTimeSpeed();
}

void GameManager::syncWorldClock() {
  // A world being generated is not touched; the speed reaches it when the generation is over.
  mClockSyncPending = !isWorldAvailable();
  if (mClockSyncPending) return;
  // A paused world gets clock speed 0 and stops running; otherwise its clock runs at mTimeFactor.
  mWorld->setClockSpeed(mPaused ? 0.0f : mTimeFactor);
  mWorld->setRunning(!mPaused);
}

void GameManager::setTimeSpeed(int speedUpMode, bool notifyMovie) {
  // Speed-up ignores the situation and uses NormalGameTimeFactor times SpeedUpFactor whether
  // docked or flying; mode 0 goes back to the situation's factor.
  if (speedUpMode == 1) {
    mTimeFactor = Game::NormalGameTimeFactor * Game::SpeedUpFactor;
    mSpeedUpMode = 1;
  } else {
    mTimeFactor = mSituationFactor * Game::NormalGameTimeFactor;
    mSpeedUpMode = 0;
  }
  applySpeed(notifyMovie);
}

void GameManager::setTimeFactor(float factor, bool speedUp) {
  // Only records the values; nothing reaches the timers or the world until applySpeed or
  // syncWorldClock runs.
  mTimeFactor = factor;
  mSpeedUpMode = speedUp ? 1 : 0;
}

void GameManager::onShipDocked(DockPlace::Enum place) {
  // Docking at any other place sets no ship state but still switches to the docked speed.
  if (place == DockPlace::TradingStation)
    mStateMachine.setExclusiveState(GameState::PlayerShipDocked, GameStateGroup::Ship);
  else if (place == DockPlace::Cataport)
    mStateMachine.setExclusiveState(GameState::PlayerShipDockedAtCataport, GameStateGroup::Ship);
  mSituationFactor = DockedFactor;
  mTimeFactor = DockedFactor * Game::NormalGameTimeFactor;
  mSpeedUpMode = 0;
  // Every dock ends speed-up and tells the movie about the change.
  applySpeed(true);
}

void GameManager::onShipFlying() {
  mStateMachine.setExclusiveState(GameState::PlayerShipFlying, GameStateGroup::Ship);
  mStatesChangedSignal.emit();
  mSituationFactor = FlyingFactor;
  mTimeFactor = Game::NormalGameTimeFactor;
  mSpeedUpMode = 0;
  applySpeed(true);
  if (mPresentation.crewFigures) mPresentation.crewFigures->releaseCachedCharacters(true);
}

void GameManager::onSpaceFightStarted() {
  mSituationFactor = SpaceFightFactor;
  // Through setTimeSpeed mode 0, the clock runs at SpaceFightFactor times NormalGameTimeFactor
  // with speed-up off.
  setTimeSpeed(0, true);
}

void GameManager::onSpaceFightEnded() {
  mStateMachine.clearState(GameState::SpaceFight);
  mStateMachine.clearState(GameState::Intercom);
  mSituationFactor = FlyingFactor;
  mTimeFactor = Game::NormalGameTimeFactor;
  mSpeedUpMode = 0;
  applySpeed(true);
}

void GameManager::pauseGame(bool showPauseMenu) {
  // Freezing the engine timer stops scene time; the world clock is stopped separately through
  // syncWorldClock, or left pending during a generation.
  if (VDefaultTimer* timer = Vision::GetTimer()) timer->Freeze(true);
  mPaused = true;
  syncWorldClock();
  // With false the game pauses without setting the pause menu state.
  if (showPauseMenu) mStateMachine.setState(GameState::PauseMenu);
}

void GameManager::resumeGame() {
  mPaused = false;
  syncWorldClock();
  if (VDefaultTimer* timer = Vision::GetTimer()) {
    timer->Freeze(false);
    // The scale of the speed mode, as applySpeed sets it: the factor's quotient by the situation
    // would give 1600 for a speed-up while docked.
    const float scale = mSpeedUpMode == 1 ? Game::SpeedUpFactor : 1.0f;
    timer->SetTimeScale(scale);
    timer->EnableTimeScaling(std::fabs(scale - 1.0f) > 0.001f);
  }
  // The menu state is cleared whether or not a menu was shown.
  mStateMachine.clearState(GameState::PauseMenu);
}

// ---- saving and the end ----

bool GameManager::isSaveAllowed() const {
  // A fight or the hyper tunnel blocks every save made through TryToSaveContinueFile, including
  // the one on scene unload.
  return !mStateMachine.isSet(GameState::SpaceFight) && !mStateMachine.isSet(GameState::PlayerShipHyperTunnel);
}

void GameManager::writeSaveSlot(const std::uint8_t* bytes, std::size_t size) {
  // With no slot (a new game, or a refused save) or with empty data, nothing is written and
  // nothing is reported.
  if (mSaveSlot == -1 || size == 0 || !bytes) return;
  char fileName[260];
  // Example: slot 2 writes the file saveslot2.sav.
  std::snprintf(fileName, sizeof fileName, "saveslot%i.sav", mSaveSlot);
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  if (!storage) {
    hkvLog::Error("Could not save the game into %s: remote storage is not available", fileName);
  } else if (size > static_cast<std::size_t>(INT32_MAX) ||
             !storage->FileWrite(fileName, bytes, static_cast<std::int32_t>(size))) {
    // The file write takes a 32-bit size, so larger data is refused before the call.
    hkvLog::Error("Could not save the game into %s (%zu bytes); the previous save is kept", fileName, size);
  } else {
    // Success is the only path that skips the world's report.
    return;
  }
  // The log alone would let the player quit and lose the session without knowing.
  if (mWorld) mWorld->reportSaveNotWritten();
}

void GameManager::refuseSave(const std::string& reason) {
  hkvLog::Warning("Save slot %d is refused (%s); its file is kept and no game starts", mSaveSlot, reason.c_str());
  // Clearing the slot turns every later writeSaveSlot into a no-op, so the unreadable file is
  // never overwritten.
  mSaveSlot = -1;
  mLoadPhase = RefusedPhase;
  if (SystemManager* system = SystemManager::Find()) system->returnAfterRefusedSave();
}

void GameManager::shutdown() {
  // The worker must be done with the world before it goes, and before anything here touches the
  // script state the generation's quests run on (every engine object's end does).
  if (isGenerating()) Vision::GetThreadManager()->WaitForTask(&mGenerationTask);
  // The options screen holds a pointer into the world's tip queue, and that pointer must be
  // dropped before the world goes.
  if (auto* options = UISync::mRegistry.get<OptionsUISync>(UISyncType::Options)) options->setRunningGame(nullptr);
  // Screens go before the world and the views they link to.
  destroyUISyncs();
  mPresentation.travellerMarkers.reset();
  mPresentation.solarMap.reset();
  mPresentation.galaxyMap.reset();
  disconnectWorld();
  // The task's world pointer is cleared together with the world, so the task never keeps a pointer
  // to a destroyed world.
  mGenerationTask.mWorld = nullptr;
  mWorld.reset();
  mPresentation.camera.reset();
  mPresentation.stations.reset();
  mPresentation.crewFigures.reset();
  mPresentation.fightScene.reset();
}

// ---- developer dump ----

bool GameManager::writeWorldReport(const char* fileName) {
  // No report is written while a generation holds the world or when there is no world.
  if (!isWorldAvailable()) return false;
  WorldReport report;
  mWorld->gatherReport(report);
  IVFileOutStream* out = Vision::File.Create(fileName);
  if (!out) return false;
  // The whole report is formatted before the file is written.
  const std::string text = report.format();
  out->Write(text.data(), text.size());
  out->Close();
  return true;
}

std::string WorldReport::format() const {
  std::string text = formatLine("Gametime: %f\n", gameTime);
  text += formatLine("Planets: Ring 1: %d Ring 2: %d Ring 3: %d\n\n", ringPlanets[0], ringPlanets[1], ringPlanets[2]);
  for (const std::string& block : planetBlocks) text += block;
  text += "\n------------ TraitOverview ------------\n";
  for (const Trait& trait : traits)
    text += formatLine("%25s%d (%d requirements not met!)\n", trait.name.c_str(), trait.count, trait.older);
  text += "\n------------ GoodOverview ------------\n";
  for (const Good& good : goods)
    text += formatLine("%-20sTotal Stock: %6.0f  P: %d  C: %d  I: %d\n", good.name.c_str(), good.stock, good.produced,
                       good.consumed, good.ignored);
  text += "\n----------- TraderOverview -----------\n";
  for (std::size_t i = 0; i < traders.size(); ++i) {
    text += formatLine("---- Trader %d ----\n", static_cast<int>(i));
    // An inactive trader keeps its numbered header but shows INACTIVE! in place of its block.
    text += traders[i].active ? traders[i].block : std::string("  INACTIVE!\n");
  }
  return text;
}

}  // namespace Quill::Farlane
