/*
 * Runs the main menu scene. It spawns the static scene and a camera entity, may play a timed and
 * skippable intro, answers the menu movie's calls about save slots and popups, and after a delay
 * hands the chosen mode and slot to the start-game delegate. loadScene must come first: it sets
 * the movie, forgets cached slot summaries and connects the per-frame update and the movie-call
 * handler, and unloadScene disconnects them again. Each frame, update counts down the intro,
 * menu-reveal, input and start timers, and a start that falls due runs from a one-time
 * end-of-frame signal. Slot summaries are cached per slot and keyed by the save file's size.
 * mPopupState records which popup the next button click answers.
 */
#include "interface/MainMenu.h"

#include "host/Game.h"
#include "host/SoundManager.h"
#include "host/UISync.h"
#include "framework/TextFormatter.h"
#include "online/PlayerProfileImpl.h"

#include "Platform/engine/App.h"
#include "Platform/engine/Input.h"
#include "Platform/engine/Vision.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Render.h"
#include "Platform/engine/Renderer.h"
#include "Platform/engine/SceneObjects.h"
#include "Platform/sound/Fmod.h"
#include "Platform/storefront/Storefront.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace Quill::Farlane {

namespace {
// Used where a non-integer first argument makes the handler return without acting.
bool TestedIntArgument(const VOnExternalInterfaceCall& call, int& value) { return UISync::IntArgument(call, 0, value); }

// Arguments the menu does not test are read as integers whatever they hold.
int UntestedIntArgument(const VOnExternalInterfaceCall& call, unsigned index) {
  // An index past the argument count gives 0; an index within it is read with GetInt whatever the
  // value's type.
  return index < call.m_iArgCount ? call.m_pArgs[index].GetInt() : 0;
}
}  // namespace

MainMenu::MainMenu() {
  mMovieCallCallback.bind<&MainMenu::onInterfaceCall>(this);
  mFrameCallback.bind<&MainMenu::update>(this);
  mStartCallback.bind<&MainMenu::onStartDue>(this);
  mSceneUnloadedCallback.bind<&MainMenu::onSceneUnloaded>(this);
  // Connected for the object's whole lifetime, not per load, so pointers to objects the engine
  // unloads are dropped even when no menu scene is loaded.
  Game::AfterSceneUnloadedSignal.connect(mSceneUnloadedCallback);
  mCrossSaveFinishedCallback.bind<&MainMenu::onCrossSaveFinished>(this);
  mCrossSaveFinishedCallback.connect(mCrossSave.mFinishedSignal);
}

MainMenu::~MainMenu() { unloadScene(); }

void MainMenu::loadScene(VScaleformMovieInstance* movie, bool playIntro) {
  mMovie = movie;
  mSceneLoaded = true;
  // A new visit: the game that ran since may have saved into any slot.
  forgetSlotInfos();
  mIntroRequested = playIntro;
  // A second load replaces the scene of the first.
  unloadSceneObjects();
  mStaticScene = Game::spawnPrefab(StaticScenePrefab, hkvVec3(), hkvVec3(), nullptr);
  if (!mStaticScene) hkvLog::Warning("The menu scene %s could not be spawned", StaticScenePrefab);
  // The camera entity takes the camera-end object's position and orientation. Without that object
  // it stands at the origin with its orientation unset.
  VisObject3D_cl* end = FindByKey(mStaticScene, CameraEndKey);
  mCameraEntity = Vision::Game.CreateEntity("VisBaseEntity_cl", end ? end->GetPosition() : hkvVec3());
  if (mCameraEntity && end) mCameraEntity->SetOrientation(end->GetOrientation());
  if (playIntro) {
    // The running music is paused for the intro; playMenuMusic starts the menu music later.
    if (mSound)
      if (FMOD::MusicSystem* music = mSound->getMusicSystem()) music->setPaused(true);
    mIntroSound = VFmodManager::GlobalManager().CreateEvent(Game::FMOD_PROJECT_PATH, IntroSoundEvent, VFMOD_FLAG_NODISPOSE);
    // AddRef keeps the event alive while it plays; stopIntroSound releases it.
    if (mIntroSound) mIntroSound->AddRef();
    mIntroScene = Game::spawnPrefab(IntroScenePrefab, hkvVec3(), hkvVec3(), nullptr);
    // The movie's own report is not the reveal while the intro plays: its timer (or a skip) is.
    mIntroTimer = IntroDuration;
    mMenuStartTimer = MenuRevealTime;
    mIntroRunning = true;
    mStartOnMovieLoaded = false;
  } else {
    finishIntro();
    playMenuMusic();
    // Without an intro, the menu is revealed when the movie reports guiLoaded_base.
    mStartOnMovieLoaded = true;
  }
  if (VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext()) {
    context->SetClipPlanes(NearClipPlane, FarClipPlane);
    context->SetFOV(FieldOfView, 0.0f);
  }
  // A start still pending from an earlier visit does not carry over into this one.
  mStartTimer = NoTimer;
  mMovieCallCallback.connect(Game::ScaleformSignal);
  mFrameCallback.connect(Game::UpdateSceneBeginSignal);
  mCrossSave.init(movie);
}

void MainMenu::unloadScene() {
  mCrossSave.unload();
  mMovieCallCallback.disconnectAll();
  mFrameCallback.disconnectAll();
  unloadSceneObjects();
  mMovie = VScaleformMovieInstancePtr();
  mSceneLoaded = false;
}

void MainMenu::unloadSceneObjects() {
  removeIntroScene();
  stopIntroSound();
  if (mStaticScene) mStaticScene->Remove();
  mStaticScene = nullptr;
  if (mCameraEntity) {
    VisContextCamera_cl* camera = Vision::Camera.GetMainCamera();
    // The main camera is detached first if it rides this entity, so it is not left attached to a
    // removed entity.
    if (camera && camera->GetParentEntity() == mCameraEntity) camera->AttachToEntity(nullptr, hkvVec3());
    mCameraEntity->Remove();
  }
  mCameraEntity = nullptr;
}

void MainMenu::onSceneUnloaded() {
  VisContextCamera_cl* camera = Vision::Camera.GetMainCamera();
  if (camera && mCameraEntity && camera->GetParentEntity() == mCameraEntity) camera->AttachToEntity(nullptr, hkvVec3());
  // These objects are only forgotten here, not removed, so a later unloadSceneObjects finds
  // nothing to remove.
  mStaticScene = nullptr;
  mIntroScene = nullptr;
  mCameraEntity = nullptr;
}

void MainMenu::removeIntroScene() {
  if (mIntroScene) mIntroScene->Remove();
  mIntroScene = nullptr;
}

void MainMenu::stopIntroSound() {
  if (!mIntroSound) return;
  // The event is stopped and released only while the FMOD manager still holds it; either way the
  // pointer is dropped.
  if (VFmodManager::GlobalManager().Holds(mIntroSound)) {
    mIntroSound->Stop();
    mIntroSound->Release();
  }
  mIntroSound = nullptr;
}

// Depth-first: the root is tested first, then each child's subtree in order. The first match wins,
// and a null root or no match gives null.
VisObject3D_cl* MainMenu::FindByKey(VisObject3D_cl* root, const char* key) {
  if (!root) return nullptr;
  if (std::strcmp(root->GetObjectKey(), key) == 0) return root;
  for (int i = 0; i < root->GetNumChildren(); ++i)
    if (VisObject3D_cl* found = FindByKey(root->GetChild(i), key)) return found;
  return nullptr;
}

void MainMenu::finishIntro() {
  removeIntroScene();
  stopIntroSound();
  // The main camera moves to the menu's camera entity, so the end of the intro shows the menu
  // view.
  if (VisContextCamera_cl* camera = Vision::Camera.GetMainCamera(); camera && mCameraEntity)
    camera->AttachToEntity(mCameraEntity, hkvVec3());
  mIntroTimer = NoTimer;
  mMenuStartTimer = NoTimer;
  mIntroRunning = false;
}

void MainMenu::playMenuMusic() {
  if (mSound) mSound->playMusic("menu");
}

bool MainMenu::SkipRequested() {
  // A press of mouse button 0, the skip key or any active touch point counts as a skip.
  if (VInputManager::GetMouse().IsButtonPressed(0) || Vision::Key.IsPressed(SkipKey)) return true;
  const VMultiTouchInput& touch = VInputManager::GetMultiTouchInput();
  for (int point = 0; point < VMultiTouchInput::MaxTouchPoints; ++point)
    if (touch.IsActiveTouch(point)) return true;
  return false;
}

void MainMenu::update(float dt) {
  mIntroTimer -= dt;
  // When the intro timer runs out, the intro scene and sound go and the camera takes the menu
  // view.
  if (mIntroTimer < 0.0f) finishIntro();
  mMenuStartTimer -= dt;
  // The timed reveal starts the menu music and sends mainmenuStart(true). The skip and no-intro
  // paths send false instead.
  if (mMenuStartTimer < 0.0f) {
    playMenuMusic();
    mMenuStartTimer = NoTimer;
    invokeMovie(mMovie.get(), "_root.guiManager.mainmenuStart", {VScaleformValue(true)});
  }
  mInputDelay -= dt;
  // A skip counts only while the intro runs and after mInputDelay has run out; it reveals the menu
  // at once.
  if (mIntroRunning && mInputDelay < 0.0f && SkipRequested()) {
    finishIntro();
    playMenuMusic();
    invokeMovie(mMovie.get(), "_root.guiManager.mainmenuStart", {VScaleformValue(false)});
  }
  mStartTimer -= dt;
  // On each frame the start countdown is below LoadingScreenLead, the loading screen is requested,
  // before the start itself falls due at 0.
  if (mStartTimer < LoadingScreenLead) {
    mLoadingScreenDelegate(true);
  }
  if (mStartTimer < 0.0f) {
    mStartTimer = NoTimer;
    // The start runs outside every handler of this frame.
    mStartCallback.connect(Game::UpdateSceneEndOneTimeSignal);
  }
}

// Passes the mode and slot set by the last start call.
void MainMenu::onStartDue() { mStartGameDelegate(mGameMode, mChosenSlot); }

void MainMenu::startLoad() {
  mGameMode = GameMode::LoadGame;
  // The load begins after StartDelay, and the movie closes its menu in the meantime.
  mStartTimer = StartDelay;
  invokeMovie(mMovie.get(), "_root.guiManager.mainmenuCloseMenu");
}

void MainMenu::onInterfaceCall(VOnExternalInterfaceCall& call) {
  int value = 0;
  if (UISync::IsCall(call, "MainMenuButtonPressed")) {
    // Every button and slot call needs an integer first argument, or it is ignored.
    if (!TestedIntArgument(call, value)) return;
    switch (value) {
      // The movie shows its own popup here, so the click that follows only closes it.
      case Button::OwnPopup:
        mPopupState = PopupState::MoviePopup;
        break;
      case Button::Quit:
        VAppWin::RequestQuit();
        break;
      case Button::Continue:
        // Continue loads mChosenSlot, the slot last chosen in this menu. checkSlotLoadable may
        // open a popup instead of loading.
        if (checkSlotLoadable(mChosenSlot)) startLoad();
        break;
      case Button::CrossSave:
        mCrossSave.show();
        break;
      default:
        break;
    }
  } else if (UISync::IsCall(call, "MainMenu_GameSlotNew")) {
    if (!TestedIntArgument(call, value)) return;
    // The second argument indexes these modes: 0 is a new game, 1 a campaign, 2 an epic quest. Any
    // other value, such as 3 or -1, logs a warning and leaves the slot and mode unchanged.
    static constexpr GameMode::Enum modes[] = {GameMode::NewGame, GameMode::NewCampaignGame, GameMode::NewEpicQuestGame};
    const int choice = UntestedIntArgument(call, 1);
    if (choice < 0 || choice >= static_cast<int>(std::size(modes))) {
      hkvLog::Warning("MainMenu_GameSlotNew: unknown start mode %d", choice);
      return;
    }
    mChosenSlot = value;
    mGameMode = modes[choice];
    // A new game starts after StartDelay with no loadability check.
    mStartTimer = StartDelay;
  } else if (UISync::IsCall(call, "MainMenu_GameSlotLoad")) {
    if (!TestedIntArgument(call, value)) return;
    mChosenSlot = value;
    if (checkSlotLoadable(value)) startLoad();
  } else if (UISync::IsCall(call, "MainMenu_GameSlotDelete")) {
    if (!TestedIntArgument(call, value)) return;
    mChosenSlot = value;
    // Deletion happens only when the confirmation popup's first button is clicked.
    showDeleteConfirmation(value);
  } else if (UISync::IsCall(call, "PopupButtonClicked")) {
    // A click that arrives with no popup recorded is ignored.
    if (mPopupState == PopupState::None) return;
    const int button = UntestedIntArgument(call, 0);
    // Button 0 is the first label: the delete confirmation, or "Continue anyway" for an old
    // campaign save.
    if (mPopupState == PopupState::DeleteConfirmation && button == 0) {
      if (PlayerProfileImpl* profile = PlayerProfileImpl::Get()) profile->deleteSaveSlot(mChosenSlot);
      // Only that slot's cached summary is dropped, so sendSlotData reads it again.
      if (mChosenSlot >= 0 && mChosenSlot < SlotCount) mSlotInfos[static_cast<std::size_t>(mChosenSlot)].reset();
      sendSlotData();
    } else if (mPopupState == PopupState::OldCampaignSave && button == 0) {
      startLoad();
    }
    // Any other state or button, such as Cancel or OK, only closes the popup.
    invokeMovie(mMovie.get(), "_root.guiManager.setPopupVisibility", {VScaleformValue(false)});
    mPopupState = PopupState::None;
  } else if (UISync::IsCall(call, "guiLoaded_base")) {
    // Sent once, and only for a visit without an intro.
    if (mStartOnMovieLoaded) {
      invokeMovie(mMovie.get(), "_root.guiManager.mainmenuStart", {VScaleformValue(false)});
      mStartOnMovieLoaded = false;
    }
    // A load failure that is waiting is shown once the movie reports that it has loaded.
    if (mLoadFailurePending) {
      mLoadFailurePending = false;
      showLoadError(UISync::LocalizedText(CouldNotLoadTextId));
    }
  }
}

SaveSlotInfo MainMenu::slotInfo(int slot) {
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  if (!profile) return SaveSlotInfo{};
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  // Out-of-range slots, or a missing Steam remote storage, bypass the cache and read the profile
  // every time.
  if (slot < 0 || slot >= SlotCount || !storage) return profile->getSaveSlotInfo(slot);
  // A file of another size than the one read is another save, whoever wrote it.
  const std::int32_t size = storage->GetFileSize(PlayerProfileImpl::SlotFileName(slot).c_str());
  std::optional<KeptSlotInfo>& kept = mSlotInfos[static_cast<std::size_t>(slot)];
  // The cached entry is used only for the same file size: one cached at 2048 bytes is read again
  // when the file reports 2050.
  if (!kept || kept->fileSize != size) kept = KeptSlotInfo{profile->getSaveSlotInfo(slot), size};
  return kept->info;
}

void MainMenu::forgetSlotInfos() {
  for (std::optional<KeptSlotInfo>& kept : mSlotInfos) kept.reset();
}

void MainMenu::onCrossSaveFinished() {
  // The synchronisation may have downloaded, moved or deleted slots.
  forgetSlotInfos();
  sendSlotData();
}

bool MainMenu::checkSlotLoadable(int slot) {
  const SaveSlotInfo info = slotInfo(slot);
  if (info.status != SaveSlotStatus::Loadable) {
    int message = 0;
    // Unreadable and Newer share the could-not-load text; a non-loadable status not named here
    // shows an empty message.
    if (info.status == SaveSlotStatus::Unreadable || info.status == SaveSlotStatus::Newer) message = CouldNotLoadTextId;
    else if (info.status == SaveSlotStatus::Outdated) message = OutdatedSaveTextId;
    else if (info.status == SaveSlotStatus::Empty) message = NoSaveTextId;
    showLoadError(message == 0 ? "" : UISync::LocalizedText(message));
    return false;
  }
  // A campaign save whose world seed differs from CampaignSeed asks first. Its "Continue anyway"
  // button then starts the load through PopupButtonClicked, so false is returned for now.
  if (info.campaign != 0 && info.worldSeed != CampaignSeed) {
    showPopup("old campaign savegame", UISync::LocalizedText(OldCampaignSaveTextId), {"Continue anyway", "Cancel"});
    mPopupState = PopupState::OldCampaignSave;
    return false;
  }
  return true;
}

void MainMenu::showLoadError(const char* message) {
  showPopup(UISync::LocalizedText(LoadErrorTitleTextId), message, {"OK"});
  // In the LoadError state, the OK click only closes the popup.
  mPopupState = PopupState::LoadError;
}

bool MainMenu::isDamaged(const SaveSlotInfo& info) {
  // Empty also counts as damaged here, because its summary has no ship or day to show.
  return info.status == SaveSlotStatus::Unreadable || info.status == SaveSlotStatus::Empty;
}

void MainMenu::showDeleteConfirmation(int slot) {
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  // Missing storage counts the same as a missing file.
  if (!storage || !storage->FileExists(PlayerProfileImpl::SlotFileName(slot).c_str())) {
    // Nothing to delete: say so instead of asking about a ship and a day that are not there.
    showPopup(UISync::LocalizedText(DeleteTitleTextId), UISync::LocalizedText(NoSaveTextId), {"OK"});
    mPopupState = PopupState::LoadError;
    return;
  }
  const SaveSlotInfo info = slotInfo(slot);
  char question[256];
  // The question is formatted into the fixed 256-byte buffer, with its size passed along.
  if (isDamaged(info)) {
    // Slots are shown 1-based, so slot 0 is asked about as 1.
    QuillBase::formatTextInto(question, sizeof question, UISync::LocalizedText(DeleteDamagedQuestionTextId),
                              {slot + 1}, UISync::Numbers());
  } else {
    QuillBase::formatTextInto(question, sizeof question, UISync::LocalizedText(DeleteQuestionTextId),
                              {slot + 1, info.shipName, static_cast<int>(std::floor(info.playTime))},
                              UISync::Numbers());
  }
  // The state is set before the popup shows, so the click can be matched to it.
  mPopupState = PopupState::DeleteConfirmation;
  showPopup(UISync::LocalizedText(DeleteTitleTextId), question,
            {UISync::LocalizedText(DeleteConfirmTextId), UISync::LocalizedText(DeleteCancelTextId)});
}

void MainMenu::showPopup(const char* title, const char* message, std::initializer_list<const char*> buttons) {
  VScaleformMovieInstance* movie = mMovie.get();
  if (!movie) return;
  VScaleformValue popup;
  movie->createScaleformArray(popup);
  // Builds the array the movie's showPopup takes: 0, title, message, then a nested array of the
  // button labels.
  popup.SetArraySize(4);
  popup.SetArrayElement(0, VScaleformValue(0));
  popup.SetArrayElement(1, VScaleformValue(title));
  popup.SetArrayElement(2, VScaleformValue(message));
  VScaleformValue labels;
  movie->createScaleformArray(labels);
  labels.SetArraySize(static_cast<unsigned>(buttons.size()));
  unsigned index = 0;
  for (const char* label : buttons) labels.SetArrayElement(index++, VScaleformValue(label));
  popup.SetArrayElement(3, labels);
  movie->Invoke("_root.guiManager.showPopup", &popup, 1);
}

void MainMenu::sendSlotData() {
  VScaleformMovieInstance* movie = mMovie.get();
  if (!movie) return;
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  VScaleformValue slots;
  movie->createScaleformArray(slots);
  // There are two elements per slot: the text at 2*slot and the occupied flag at 2*slot+1. Slot 3,
  // for example, fills elements 6 and 7.
  slots.SetArraySize(2 * SlotCount);
  for (int slot = 0; slot < SlotCount; ++slot) {
    char fileName[32];
    // The slot's save file name, for example saveslot0.sav for slot 0.
    std::snprintf(fileName, sizeof(fileName), "saveslot%i.sav", slot);
    // A slot with a file counts as taken whatever state its save is in.
    const bool occupied = storage && storage->FileExists(fileName);
    char line[128];
    if (occupied) {
      // An occupied slot reads its summary through the size-keyed cache.
      const SaveSlotInfo info = slotInfo(slot);
      // A save that cannot be read has no ship or day to show; "day 0" would hide the damage.
      if (isDamaged(info)) {
        QuillBase::formatTextInto(line, sizeof line, UISync::LocalizedText(DamagedSlotTextId), {});
      } else {
        QuillBase::formatTextInto(line, sizeof line, UISync::LocalizedText(OccupiedSlotTextId),
                                  {info.shipName, static_cast<int>(std::floor(info.playTime))}, UISync::Numbers());
      }
    } else {
      QuillBase::formatTextInto(line, sizeof line, UISync::LocalizedText(EmptySlotTextId), {});
    }
    slots.SetArrayElement(static_cast<unsigned>(2 * slot), VScaleformValue(line));
    slots.SetArrayElement(static_cast<unsigned>(2 * slot + 1), VScaleformValue(occupied));
  }
  // The whole array is sent as a single argument.
  movie->Invoke("_root.guiManager.mainmenuSetSlotData", &slots, 1);
}

}  // namespace Quill::Farlane
