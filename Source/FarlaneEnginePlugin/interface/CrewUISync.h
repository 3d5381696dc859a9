#pragma once
// The crew in the interface: the crew bar (an entry per member with live portrait, morale, needs,
// state and the shift bar of planned tasks), the selected member, and the clipboard's member,
// relations and task pages with the promotion and firing dialogues.

#include "host/UISync.h"

#include "framework/GameState.h"
#include "framework/MissingLinks.h"
#include "framework/Signal.h"
#include "simulation/world/TooltipRegistry.h"

#include "Platform/engine/Render.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {
class CrewMember;
class GameWorld;
class PlayerCrewMember;
struct Popup;
struct TaskDefinition;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

struct BuiltCharacter;
class CharacterEntityConstructionKit;
class CrewBarPortrait;
class CrewCharacterManager;
class GameStateCamera;
class PlayerShip;

// What of a running game the crew screens use. The presentation's objects may be missing: no
// portraits, photos, figure clicks, highlights or framing then.
struct CrewUISyncLinks {
  FarlaneBase::GameWorld* world = nullptr;
  QuillBase::GameStateMachine* states = nullptr;
  CharacterEntityConstructionKit* kit = nullptr;
  CrewCharacterManager* figures = nullptr;
  PlayerShip* ship = nullptr;
  GameStateCamera* camera = nullptr;
  // The game manager's pause without the pause menu, and its resume.
  QuillBase::Delegate<void (*)(bool)> pauseGame;
  QuillBase::Delegate<void (*)()> resumeGame;

  // The scene's links (kit, figures, ship, camera) may be absent in a build without the
  // presentation; a running game binds them all.
  void requireLinks(QuillBase::MissingLinks& missing) const {
    missing.require("CrewUISyncLinks", "pauseGame", pauseGame);
    missing.require("CrewUISyncLinks", "resumeGame", resumeGame);
    if (!missing.withScene) return;
    missing.require("CrewUISyncLinks", "kit", kit);
    missing.require("CrewUISyncLinks", "figures", figures);
    missing.require("CrewUISyncLinks", "ship", ship);
    missing.require("CrewUISyncLinks", "camera", camera);
  }
};

class CrewUISync : public UISync {
public:
  static constexpr int SlotCount = 8;
  static constexpr std::int32_t NoFire = 999999;
  static constexpr float RefreshSeconds = 0.35f;
  static constexpr std::size_t TooltipBytes = 512;
  static constexpr int ShiftCount = 4;
  static constexpr int MaxLevel = 10;
  // Shift bar icons.
  static constexpr std::int32_t StationIcon = 77;
  static constexpr std::int32_t FreeTimeIcon = 78;
  static constexpr std::int32_t SocializingIcon = 315;
  static constexpr std::int32_t PromotionIcon = 47;
  static constexpr std::int32_t SpecialLabel = 194;
  static constexpr std::int32_t NoTaskText = 671;
  static constexpr std::int32_t SickNotificationText = 3294;
  static constexpr std::int32_t FireMessageText = 3295;
  static constexpr std::int32_t FireTitleText = 3296;
  static constexpr std::int32_t MoraleTooltipText = 3297;

  struct StateLook {
    std::int32_t icon;
    std::int32_t textId;
  };
  // By CrewState: Normal, Sick, OnStrike, OnFire, Dead.
  static constexpr StateLook StateLooks[5] = {{-1, 0}, {49, 3281}, {48, 3282}, {45, 3283}, {49, 3284}};

  CrewUISync(VScaleformMovieInstance* movie, const CrewUISyncLinks& links);
  ~CrewUISync() override;

  // The registry's creator: needs the game's world and states; the presentation comes from
  // UISyncRegistry::game.crew when there is one.
  static UISync* Create(VScaleformMovieInstance* movie);

  // ---- the crew bar ----
  void fillCrewBar();
  std::int32_t firstFreeBarPosition() const;
  void addMemberToBar(std::int32_t slot, std::int32_t position);
  void updateMember(std::int32_t slot);
  void updateAllMembers();
  // The bar marks the member, then as "selectMemberPressed".
  void selectMember(std::int32_t slot);
  void selectFromBarPosition(std::int32_t position);
  void needStateChanged(std::int32_t slot, std::int32_t icon, std::int32_t level);
  // One member's shift bar with a task plan (ints; other elements are free time).
  void updateShiftBar(std::int32_t slot, const std::vector<VScaleformValue>& tasks);
  // Every employed member's bar; environment 9999: each member's own.
  void updateShiftBars(std::int32_t environment);
  void onFrame(float seconds);
  void onCharacterBuilt(BuiltCharacter* record);
  void provideTooltip(FarlaneBase::TooltipKey id, std::string* title, std::string* text);

  // ---- the clipboard pages ----
  void showMemberPage(std::int32_t slot);
  void refreshMemberPage(std::int32_t slot);
  void showRelationsPage(std::int32_t slot);
  void updateTaskManager(std::int32_t slot);
  void askFireConfirmation(std::int32_t slot);
  void showPromotion(std::int32_t slot);

  void onMovieCall(VOnExternalInterfaceCall& call);

  std::int32_t getSelected() const { return mSelected; }
  std::int32_t getShownMember() const { return mShownMember; }
  std::int32_t getPendingPromotion() const { return mPendingPromotion; }
  std::int32_t getPendingFireSlot() const { return mPendingFireSlot; }
  std::int32_t getPendingFirePopup() const { return mPendingFirePopup; }
  std::int32_t getTooltipProviderId() const { return mTooltipProviderId; }
  std::int64_t getAwaitedPhoto() const { return mAwaitedPhoto; }
  bool isRefreshPending() const { return mRefreshPending; }
  const CrewBarPortrait* portrait(int slot) const { return mPortraits[static_cast<std::size_t>(slot)].get(); }
  const VScaleformImageResource& getPassPhoto() const { return mPassPhoto; }

private:
  FarlaneBase::CrewMember* member(std::int32_t slot) const;  // employed members only
  std::int32_t slotOf(const FarlaneBase::CrewMember* crewMember) const;
  bool stateSet(QuillBase::GameState::Enum state) const;
  // The member becomes the selected one: its bar entry, its figure and the open crew page follow.
  void applySelection(std::int32_t slot);
  VScaleformValue memberStatus(const FarlaneBase::CrewMember& crewMember) const;
  VScaleformValue specialPairs(const FarlaneBase::CrewMember& crewMember) const;
  float levelProgress(const FarlaneBase::CrewMember& crewMember) const;
  bool isSocializing(const FarlaneBase::CrewMember& crewMember) const;
  bool canDoTask(const FarlaneBase::CrewMember& crewMember, std::int32_t environment,
                 const FarlaneBase::TaskDefinition& definition) const;
  void sendShiftBar(std::int32_t slot, std::int32_t environment, const std::vector<std::uint32_t>& plan);
  void requestPassPhoto(std::int32_t slot);
  // The kit builds the member's figure, portrait and photo; the answer is onCharacterBuilt.
  void constructFigure(FarlaneBase::CrewMember& crewMember);
  void setBarLoadingState(std::int32_t slot, bool shown);
  void registerTooltips();
  void onTaskManagerArrayUpdate(std::int32_t slot, std::int32_t environment, const VScaleformValue& tasks);
  void endPromotion(const VOnExternalInterfaceCall& call);
  void frameCameraOn(std::int32_t slot);

  // Signal handlers.
  void onTenMinutes(double);
  void onHired(std::int32_t slot, FarlaneBase::PlayerCrewMember*);
  void onDied(std::int32_t slot, FarlaneBase::PlayerCrewMember*);
  void onFired(std::int32_t slot, FarlaneBase::PlayerCrewMember* crewMember);
  void onNeedLevel(std::int32_t slot, std::uint32_t needId, std::uint32_t level);
  void onPromotable(FarlaneBase::PlayerCrewMember* crewMember);
  void onEnvironmentChanged(std::int32_t environment) { updateShiftBars(environment); }
  void onPopupClosed(const FarlaneBase::Popup* popup, std::int32_t button);
  void onActivityChanged(FarlaneBase::CrewMember* crewMember);
  void onFellSick(FarlaneBase::CrewMember* crewMember);
  void onCrewStateChanged(FarlaneBase::CrewMember* crewMember, std::uint32_t oldState, std::uint32_t newState);
  void onMemberClicked(FarlaneBase::PlayerCrewMember* crewMember);

  CrewUISyncLinks mLinks;
  std::array<std::unique_ptr<CrewBarPortrait>, SlotCount> mPortraits;
  float mCountdown = RefreshSeconds;
  bool mRefreshPending = true;
  std::int32_t mPendingFireSlot = NoFire;
  std::int32_t mPendingFirePopup = NoFire;
  std::int32_t mTaskManagerTab = 0;

  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{MovieCallPriority};
  QuillBase::Callback<void (*)(double)> mTenMinutesCallback{0};
  QuillBase::Callback<void (*)(float)> mFrameCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mHiredCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mDiedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mFiredCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, std::uint32_t, std::uint32_t)> mNeedLevelCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlayerCrewMember*)> mPromotableCallback{0};
  QuillBase::Callback<void (*)(std::int32_t)> mEnvironmentCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Popup*, std::int32_t)> mPopupClosedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::CrewMember*)> mActivityCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::CrewMember*)> mSickCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::CrewMember*, std::uint32_t, std::uint32_t)> mStateCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlayerCrewMember*)> mClickedCallback{0};
  QuillBase::Callback<void (*)(BuiltCharacter*)> mBuiltCallback{0};
  FarlaneBase::TooltipRequestCallback mTooltipCallback{0};

  std::int32_t mSelected = 0;
  std::int32_t mShownMember = -1;
  std::int64_t mAwaitedPhoto = -1;
  VScaleformImageResource mPassPhoto;
  VTextureObjectPtr mPhotoTexture;  // the photo the pass photo image shows
  std::int32_t mPendingPromotion = -1;
  FarlaneBase::TooltipKey mTooltipProviderId = 0;
};

}  // namespace Quill::Farlane
