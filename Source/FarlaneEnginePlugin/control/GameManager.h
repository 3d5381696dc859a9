#pragma once
// Runs one game: from the main menu's start or load to the return to the main menu. It owns the
// world, the scene objects, the game's screens, the game states, the music and the generation
// task; it leads the game through its load phases, sets the speed of game time for each
// situation and writes the save slot.
//
// Load phases: 1 loading screen (waiting for the start and then for the ready flags), 2 new
// world generating, 3 loaded world generating, 4 departure animation, 5 hyper tunnel, 6 arrival
// animation, 7 running.

#include "host/GameMode.h"
#include "host/GameNotificationGroup.h"
#include "host/GamePresentation.h"
#include "host/GameSession.h"
#include "host/MusicManager.h"
#include "control/SolarSystemGenerationTask.h"
#include "interface/EventNotifiers.h"
#include "interface/EconomyUISync.h"
#include "interface/GameTimeUISync.h"
#include "interface/PopupManager.h"
#include "interface/TutorialTipbox.h"
#include "interface/SpaceFightUISync.h"
#include "interface/SolarSystemUISync.h"
#include "interface/CrewUISync.h"
#include "interface/PlayerShipUISync.h"
#include "interface/EmplomentUISync.h"
#include "interface/PlayerUISync.h"
#include "presentation/AsyncPrefabLoader.h"
#include "presentation/SpaceFight.h"

#include "framework/GameState.h"
#include "framework/Signal.h"

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/SmartPtr.h"
#include "Platform/engine/Timer.h"
#include "Platform/movie/Scaleform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quill::Farlane {

class GameManager : public IVisCallbackHandler_cl, public GameSpeedControl {
public:
  static constexpr std::uint32_t CampaignSeed = 0x556afe71;
  static constexpr std::uint32_t EpicQuestSeed = 13541846;
  // Set only by tests, for a free game the same every run: its galaxy is otherwise drawn from the clock.
  static std::optional<std::uint32_t> FreeGameSeed;
  static constexpr float FlyingFactor = 1.0f;
  static constexpr float DockedFactor = 0.02f;
  static constexpr float DockedAtStartFactor = 0.01f;
  static constexpr float SpaceFightFactor = 0.5f;
  static constexpr float HyperTunnelFactor = 10.0f;
  static constexpr double HyperTunnelDays = 2.0;
  static constexpr float TimerFrameLimit = 0.2f;
  static constexpr float RealtimeTimerFirstLimit = 0.1f;
  static constexpr unsigned int DumpKey = 110;
  static constexpr const char* DumpFileName = "solarsystem.txt";

  struct ReadyFlag {
    enum Enum { MovieLoaded = 1, Started = 2, PresentationReady = 4, All = 7 };
  };

  // ---- the singleton ----
  // Nothing when one exists.
  static void CreateGameManager(VScaleformMovieInstance* movie, GameMode::Enum mode, int slot);
  static void DestroyGameManager();
  static GameManager& GlobalManager();
  static bool GameManagerAvailable();
  static GameManager* Find();
  // Saves the running game unless it is in a space fight or the hyper tunnel.
  static void TryToSaveContinueFile();
  // The frame time the world runs on; created with the first game, never destroyed.
  static VDefaultTimer* mRealtimeTimer;
  // Builds the scene objects of a game; null while the presentation is not part of the build.
  static GamePresentationMaker PresentationMaker;

  ~GameManager() override;

  // ---- every frame ----
  void update(float frameTime);
  void onInterfaceCall(VOnExternalInterfaceCall& call);
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // ---- game speed ----
  void pauseGame(bool showPauseMenu);
  void resumeGame();
  void setTimeSpeed(int speedUpMode, bool notifyMovie);
  void onShipDocked(DockPlace::Enum place);
  void onShipFlying();
  void onSpaceFightStarted();
  void onSpaceFightEnded();

  // GameSpeedControl (the time bar).
  float getSituationFactor() const override { return mSituationFactor; }
  bool isPaused() const override { return mPaused; }
  void setTimeFactor(float factor, bool speedUp) override;

  // ---- travel to another solar system ----
  // Asked for while the arrival in a system still plays, the departure follows its end.
  void departToSolarSystem(const FarlaneBase::SolarSystemRecord& settings,
                           const FarlaneBase::SolarSystemCoordinate& destination);
  bool isDeparturePending() const { return mPendingDeparture.has_value(); }

  // ---- saving and the end ----
  // False in a space fight or the hyper tunnel.
  bool isSaveAllowed() const;
  void writeSaveSlot(const std::uint8_t* bytes, std::size_t size);
  void shutdown();

  // ---- load phases ----
  void startGame();
  // The slot's save does not load: nothing is played or written, and the player is sent back.
  void refuseSave(const std::string& reason);
  void onSolarSystemGenerated();
  void onGameReady();
  void createUISyncs();
  void destroyUISyncs();

  // True when a world exists and no generation runs in it (only then may the main thread touch it).
  bool isWorldAvailable() const;
  GameSession* getWorld() const { return mWorld.get(); }
  QuillBase::GameStateMachine& getStateMachine() { return mStateMachine; }
  GameNotificationGroup& getNotificationGroup() { return mNotificationGroup; }
  GamePresentation& getPresentation() { return mPresentation; }
  PopupManager& getPopupManager() { return *mPopupManager; }
  AsyncPrefabLoader& getPrefabLoader() { return mPrefabLoader; }
  int getLoadPhase() const { return mLoadPhase; }
  // The load phase of a game whose save was refused: nothing runs.
  static constexpr int RefusedPhase = 0;
  int getReadyFlags() const { return mReadyFlags; }
  int getSpeedUpMode() const { return mSpeedUpMode; }
  float getTimeFactor() const { return mTimeFactor; }
  GameMode::Enum getGameMode() const { return mGameMode; }
  int getSaveSlot() const { return mSaveSlot; }
  double getArrivalTime() const { return mArrivalTime; }
  const FarlaneBase::SolarSystemCoordinate& getDestination() const { return mDestination; }
  const SolarSystemGenerationTask& getGenerationTask() const { return mGenerationTask; }
  // Writes the world report into the file; false when there is no world or no file.
  bool writeWorldReport(const char* fileName);
  // The required links of the game's screens and popups that are empty ("Owner.link"); logged
  // as errors when the game becomes ready.
  std::vector<std::string> missingLinks() const;

  QuillBase::Signal<void (*)(void)> mStatesChangedSignal;

private:
  GameManager();
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  void applySpeed(bool notifyMovie);
  // The fight dialogue's pause: no pause menu.
  void pauseForDialogue() { pauseGame(false); }
  void returnToMainMenu();
  void startFightScene(FarlaneBase::SpaceShip* enemy) {
    if (mFightScene) mFightScene->startFight(enemy);
  }
  void endFightScene() {
    if (mFightScene) mFightScene->endFight();
  }
  void setFightCameraZoom(float zoom);
  // The navigation screen's started flight, drawn on the player ship.
  void showPlayerTrajectory(const FarlaneBase::Trajectory* trajectory, bool highlighted);
  void syncWorldClock();
  // The player ship's current trajectory, for the time bar; null without a world.
  FarlaneBase::Trajectory* playerTrajectory();
  PopupManager::WorldLinks popupLinks() const;
  void showTimeSpeed();
  bool isGenerating() const;
  void updateTravel();
  void connectWorld();
  void disconnectWorld();

  std::unique_ptr<GameSession> mWorld;
  GamePresentation mPresentation;
  PresentationServices mPresentationServices;
  VScaleformMovieInstancePtr mMovie;
  FarlaneBase::SolarSystemCoordinate mDestination;
  GameNotificationGroup mNotificationGroup;
  // The notification feeds of the group: they ask it to re-check the player after each post.
  CrewEventNotifier mCrewEventNotifier;
  ShipEventNotifier mShipEventNotifier;
  TutorialTipbox mTutorialTipbox;
  std::unique_ptr<PopupManager> mPopupManager;
  AsyncPrefabLoader mPrefabLoader;
  QuillBase::GameStateMachine mStateMachine;
  GameTimeUISyncLinks mTimeLinks;
  EconomyUISyncLinks mEconomyLinks;
  SpaceFightUISyncLinks mFightLinks;
  SolarSystemUISyncLinks mSolarSystemLinks;
  CrewUISyncLinks mCrewLinks;
  PlayerShipUISyncLinks mShipScreenLinks;
  // The job market's applicant portraits, built by the crew's construction kit.
  std::unique_ptr<KitPortraitBuilder> mApplicantPortraits;
  // What the clipboard pages read of the crew's pilots and of the weapon table.
  std::unique_ptr<WorldPlayerPageSources> mPlayerPages;
  // The fight's scene lives as long as the game's screens; the player ship's view joins it with
  // the player ship's presentation.
  std::unique_ptr<SpaceFight> mFightScene;

  QuillBase::Callback<void (*)(float)> mUpdateCallback{0};
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mInterfaceCallCallback{0};
  QuillBase::Callback<void (*)(DockPlace::Enum)> mDockedCallback{0};
  QuillBase::Callback<void (*)()> mUndockedCallback{0};
  QuillBase::Callback<void (*)()> mFightStartedCallback{0};
  QuillBase::Callback<void (*)()> mFightEndedCallback{0};
  QuillBase::Callback<void (*)(const std::uint8_t*, std::size_t)> mSaveBytesCallback{0};

  MusicManager mMusicManager;
  int mLoadPhase = 1;
  int mReadyFlags = 0;
  int mSpeedUpMode = 0;
  float mTimeFactor;
  float mSituationFactor = FlyingFactor;
  bool mPaused = false;
  GameMode::Enum mGameMode = GameMode::NewGame;
  int mSaveSlot = -1;
  bool mStartPending = false;
  bool mStartArmed = false;
  bool mDumpKeyWasDown = false;
  bool mClockSyncPending = false;
  SolarSystemGenerationTask mGenerationTask;
  double mArrivalTime = 0.0;
  // A departure asked for while the arrival still plays: it leaves as soon as the arrival is over.
  struct PendingDeparture {
    FarlaneBase::SolarSystemRecord settings;
    FarlaneBase::SolarSystemCoordinate destination;
  };
  std::optional<PendingDeparture> mPendingDeparture;
};

}  // namespace Quill::Farlane
