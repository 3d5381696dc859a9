#pragma once
// The title screen as far as the system manager drives it: who starts a game, which slot
// "continue" means, the movie the menu draws into and the list of the six save slots.

#include "host/GameMode.h"
#include "interface/CrossSaveUISync.h"
#include "online/SaveSlotInfo.h"

#include "framework/Signal.h"

#include "Platform/engine/SmartPtr.h"
#include "Platform/movie/Scaleform.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

class VFmodEvent;
class VisBaseEntity_cl;
class VisObject3D_cl;

namespace Quill::Farlane {

class SoundManager;

class MainMenu {
public:
  static constexpr int SlotCount = 6;
  static constexpr int OccupiedSlotTextId = 3259;  // ship name, whole days played
  static constexpr int EmptySlotTextId = 3260;

  static constexpr float NoTimer = 100000000.0f;
  // The intro: the menu shows at 23 s, the camera reaches the menu view at 26.67 s; a click, key
  // or touch skips both, but not within the first second.
  static constexpr float IntroDuration = 26.666666f;
  static constexpr float MenuRevealTime = 23.0f;
  static constexpr float SkipDelay = 1.0f;
  static constexpr unsigned SkipKey = 156;
  static constexpr float StartDelay = 0.5f;
  // The loading screen shows for the last part of the start delay.
  static constexpr float LoadingScreenLead = 0.1f;
  static constexpr std::uint32_t CampaignSeed = 0x556afe71;
  static constexpr int DeleteTitleTextId = 3255;
  static constexpr int DeleteQuestionTextId = 3256;  // slot from 1, ship name, whole days played
  static constexpr int DeleteConfirmTextId = 3257;
  static constexpr int DeleteCancelTextId = 3258;
  static constexpr int LoadErrorTitleTextId = 3261;
  static constexpr int OutdatedSaveTextId = 3262;
  static constexpr int CouldNotLoadTextId = 90010;
  static constexpr int DamagedSlotTextId = 90011;
  static constexpr int NoSaveTextId = 90012;
  static constexpr int OldCampaignSaveTextId = 90013;
  static constexpr int DeleteDamagedQuestionTextId = 90014;  // slot from 1
  static constexpr const char* StaticScenePrefab = "prefabs/mainmenu/mainmenu_static.vprefab";
  static constexpr const char* IntroScenePrefab = "prefabs/mainmenu/mainmenu_anim.vprefab";
  static constexpr const char* CameraEndKey = "cam_endpos";
  static constexpr const char* IntroSoundEvent = "gui/intro";
  static constexpr float NearClipPlane = 0.2f;
  static constexpr float FarClipPlane = 3500.0f;
  static constexpr float FieldOfView = 60.0f;

  struct Button {
    enum Enum { OwnPopup = 3, Quit = 4, Continue = 5, CrossSave = 6 };
  };
  struct PopupState {
    enum Enum { None = 0, MoviePopup = 1, DeleteConfirmation = 2, LoadError = 3, OldCampaignSave = 5 };
  };

  MainMenu();
  ~MainMenu();
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;

  // The menu draws into the movie from now on; the intro flag says whether this is the program's
  // first menu (after a game it is not).
  void loadScene(VScaleformMovieInstance* movie, bool playIntro);
  // Ends the intro at once: the camera is at the menu view and the intro may no longer be skipped.
  void finishIntro();
  bool isIntroRunning() const { return mIntroRunning; }
  float getIntroTimer() const { return mIntroTimer; }
  float getMenuStartTimer() const { return mMenuStartTimer; }
  void unloadScene();
  // "_root.guiManager.mainmenuSetSlotData" with, per slot, its line and whether a save is there.
  void sendSlotData();
  void update(float dt);
  void onInterfaceCall(VOnExternalInterfaceCall& call);
  // False (after a popup saying why) when the slot's save cannot or should not be loaded as it is.
  bool checkSlotLoadable(int slot);
  // The game refused the chosen slot's save: the load-error popup comes when the menu is back.
  void reportLoadFailureWhenShown() { mLoadFailurePending = true; }

  GameMode::Enum getGameMode() const { return mGameMode; }
  float getStartTimer() const { return mStartTimer; }
  int getPopupState() const { return mPopupState; }

  VScaleformMovieInstance* getMovie() const { return mMovie.get(); }
  bool isSceneLoaded() const { return mSceneLoaded; }
  bool isIntroRequested() const { return mIntroRequested; }
  VisBaseEntity_cl* getStaticScene() const { return mStaticScene; }
  VisBaseEntity_cl* getIntroScene() const { return mIntroScene; }
  VisBaseEntity_cl* getCameraEntity() const { return mCameraEntity; }
  VFmodEvent* getIntroSound() const { return mIntroSound; }

  // Called with (game mode, slot) when the player's start is due.
  QuillBase::Delegate<void (*)(GameMode::Enum, int)> mStartGameDelegate;
  // Shows or hides the loading screen just before the start.
  QuillBase::Delegate<void (*)(bool)> mLoadingScreenDelegate;
  // The menu's music and the intro's pause of it; none in a menu without sound.
  SoundManager* mSound = nullptr;
  // Slot of the last choice; the system manager sets the last played one at start-up.
  int mChosenSlot = -1;

  CrossSaveUISync& crossSave() { return mCrossSave; }

private:
  void startLoad();
  void playMenuMusic();
  // A click, a key or a touch this frame.
  static bool SkipRequested();
  void onStartDue();
  void showPopup(const char* title, const char* message, std::initializer_list<const char*> buttons);
  void showDeleteConfirmation(int slot);
  void showLoadError(const char* message);
  // The summary of a slot, read once a visit of the menu: a long game's slot takes a while to read,
  // and nothing but the menu's own deletion and a cloud synchronisation changes the slots meanwhile
  // (a file whose size changed is read again all the same).
  SaveSlotInfo slotInfo(int slot);
  // A slot's file is there but names no ship and no day: it could not be read whole.
  static bool isDamaged(const SaveSlotInfo& info);
  void forgetSlotInfos();
  void onCrossSaveFinished();
  // The scene's entities, the camera entity and the intro's sound go; the camera lets go.
  void unloadSceneObjects();
  void removeIntroScene();
  // The scene went with its objects: only the pointers are left to forget.
  void onSceneUnloaded();
  void stopIntroSound();
  static VisObject3D_cl* FindByKey(VisObject3D_cl* root, const char* key);

  VScaleformMovieInstancePtr mMovie;
  GameMode::Enum mGameMode = GameMode::LoadGame;
  float mStartTimer = NoTimer;
  bool mStartOnMovieLoaded = false;
  bool mLoadFailurePending = false;
  int mPopupState = PopupState::None;
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallCallback{0};
  QuillBase::Callback<void (*)(float)> mFrameCallback{0};
  QuillBase::Callback<void (*)(void)> mStartCallback{0};
  QuillBase::Callback<void (*)(void)> mSceneUnloadedCallback{0};
  bool mSceneLoaded = false;
  bool mIntroRequested = false;
  float mIntroTimer = NoTimer;
  float mMenuStartTimer = NoTimer;
  bool mIntroRunning = false;
  float mInputDelay = SkipDelay;
  VisBaseEntity_cl* mStaticScene = nullptr;
  VisBaseEntity_cl* mIntroScene = nullptr;
  VisBaseEntity_cl* mCameraEntity = nullptr;
  VFmodEvent* mIntroSound = nullptr;  // one reference held while the intro plays
  // The cross-save dialog (button 6); a finished synchronisation refreshes the slot list.
  CrossSaveUISync mCrossSave;
  QuillBase::Callback<void (*)()> mCrossSaveFinishedCallback{0};
  struct KeptSlotInfo {
    SaveSlotInfo info;
    std::int32_t fileSize = 0;  // 0 without a file
  };
  std::array<std::optional<KeptSlotInfo>, SlotCount> mSlotInfos;
};

}  // namespace Quill::Farlane
