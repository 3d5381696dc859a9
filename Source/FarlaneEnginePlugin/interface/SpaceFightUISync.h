#pragma once
// The fight screen: mirrors a running space fight into the interface movie (hull and system
// panels, the crew's command buttons, the intercom), turns the movie's calls into crew commands
// and the diplomacy dialogue, and closes the fight: loot, result popups, the game-over popup, and
// the way back to flight.

#include "host/UISync.h"
#include "host/IntercomSounds.h"

#include "framework/GameState.h"
#include "framework/MissingLinks.h"
#include "framework/Signal.h"
#include "simulation/spacefight/LootRecord.h"
#include "simulation/spacefight/SpaceFightDiplomacy.h"
#include "simulation/spacefight/SpacefightArena.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {
class CrewMember;
class ActivateShieldTask;
class GameWorld;
class ManTurretTask;
class PilotTask;
class SpaceShip;
class Task;
struct Popup;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

// What of a running game the fight screen uses; filled by the game's owner.
struct SpaceFightUISyncLinks {
  FarlaneBase::GameWorld* world = nullptr;
  // The game manager's pause without the pause menu, and its resume.
  QuillBase::Delegate<void (*)()> pauseGame;
  QuillBase::Delegate<void (*)()> resumeGame;
  QuillBase::Delegate<void (*)()> returnToMainMenu;
  // The fight's scene (3D side); may be empty in a build without it.
  QuillBase::Delegate<void (*)(FarlaneBase::SpaceShip*)> startScene;
  QuillBase::Delegate<void (*)()> endScene;
  // The fight view's camera zoom at the start of a fight; may be empty.
  QuillBase::Delegate<void (*)(float)> setFightZoom;
  // The intercom's rings and the music's pause; null plays nothing.
  IntercomSounds* sounds = nullptr;

  // The scene's, the zoom's and the sounds' links may be absent.
  void requireLinks(QuillBase::MissingLinks& missing) const {
    missing.require("SpaceFightUISyncLinks", "world", world);
    missing.require("SpaceFightUISyncLinks", "pauseGame", pauseGame);
    missing.require("SpaceFightUISyncLinks", "resumeGame", resumeGame);
    missing.require("SpaceFightUISyncLinks", "returnToMainMenu", returnToMainMenu);
  }
};

class SpaceFightUISync : public UISync, public QuillBase::GameStateHolder {
public:
  struct Outcome {
    enum Enum : std::int32_t { AcceptedDemand = 0, DeclinedDemand = 1, Deal = 2, NoDeal = 3, None = -1 };
  };
  static constexpr float HailSeconds = 10.0f;
  static constexpr float RingSeconds = 3.5f;
  static constexpr float PopupSeconds = 4.0f;
  static constexpr std::int32_t MaxCommandSlots = 8;
  static constexpr std::int32_t GameOverPopupKind = 5;
  static constexpr int TooltipCount = 12;
  static constexpr float FightZoom = 0.5f;

  SpaceFightUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine* states,
                   const SpaceFightUISyncLinks& links);
  ~SpaceFightUISync() override;

  // The registry's creator: needs the game's states and UISyncRegistry::game.spaceFight.
  static UISync* Create(VScaleformMovieInstance* movie);

  int onStateChanged(int value) override;
  void onFrame(float dt);
  void onInterfaceCall(VOnExternalInterfaceCall& call);
  void onSpaceFightStarted();
  void onSpaceFightFinished(std::int32_t result);
  void onCrewTaskChanged(FarlaneBase::Task* task, FarlaneBase::CrewMember* crewMember);
  void onHail();
  void onTurretTaskState(FarlaneBase::ManTurretTask* task, std::int32_t state);
  void onShieldTaskState(FarlaneBase::ActivateShieldTask* task, std::int32_t state);
  void onPilotTaskState(FarlaneBase::PilotTask* task, std::int32_t state);
  void onTooltipRequest(std::int32_t key, std::string* title, std::string* body);
  void updateCommandButtonStats();
  void closeFight();

  // The dialogue.
  void openDiplomacy();
  void concludeDeal();
  // The pick list (1 the player's, 2 the enemy's) that `call` opens; 0 when it opens none: no
  // dialogue on screen, or no list named.
  std::int32_t picklistOpenedBy(const VOnExternalInterfaceCall& call) const;

  std::int32_t shown() const { return mShown; }
  std::int32_t result() const { return mResult; }
  std::int32_t diplomacyOutcome() const { return mDiplomacyOutcome; }
  const FarlaneBase::DiplomacyOffer& offer() const { return mOffer; }
  bool intercomOpen() const { return mIntercomOpen; }
  bool phoneRinging() const { return mPhoneRinging; }
  bool diplomacyPossible() const { return mDiplomacyPossible; }
  const std::string& enemyName() const { return mEnemyName; }
  std::int32_t portraitPicture() const { return mPortraitPicture; }
  std::int32_t portraitVariant() const { return mPortraitVariant; }
  std::int32_t gameOverPopup() const { return mGameOverPopup; }
  // The tooltip keys of the player's (0) and the enemy's (1) panel.
  std::int32_t tooltipKey(int ship, int index) const { return mTooltipKeys[ship][index]; }

private:
  FarlaneBase::SpaceShip* enemyShip() const;
  FarlaneBase::Task* slotTask(std::int32_t slot) const;
  // The player's crew slot of a crew member, -1 for none.
  std::int32_t slotOf(const FarlaneBase::CrewMember* crewMember) const;
  void initTooltips();
  void fillTooltip(int ship, int index, std::string& title, std::string& body) const;
  void initHud();
  void loadEnemyContact();
  void startFight();
  void resetPhone();
  // Both rings stop and the music plays again.
  void hangUp();
  void ring(IntercomSounds::Line line);
  void setFightPopup(bool show);
  void setCommandButtonState(std::int32_t slot, std::int32_t state, float value);
  void updateSystems();
  void say(const std::string& line, std::int32_t label, std::int32_t secondLabel);
  void fillList();
  void sendPicklist(std::int32_t list);
  void makeOffer(const VScaleformValue& give, const VScaleformValue& want);
  // Puts an offer on the table; a decision on the one it replaces no longer holds.
  void table(FarlaneBase::DiplomacyOffer offer, bool demand);
  // The enemy's demand on the table and in the dialogue's lists.
  void tableTheDemand();
  // Each side has what the offer takes from it: the player the goods and money given, the enemy
  // the goods in its hold and the money up to its offer cap.
  bool bothSidesHold(const FarlaneBase::DiplomacyOffer& offer) const;
  void showDecision();
  void raiseLoot(FarlaneBase::LootRecord::FinishedCallback finished);
  void onPopupClosed(const FarlaneBase::Popup* popup, std::int32_t button);
  void onPlayerHullChanged(float hull);
  void onEnemyHullChanged(float hull);
  void setGameState(QuillBase::GameState::Enum state, bool on);
  // The diplomacy dialogue is on screen.
  bool dialogueOpen() const;
  VScaleformValue goodsGroups(bool given) const;
  // One four-value group {key, name, price, amount} of the offer lists and the pick lists.
  static void appendGroup(VScaleformValue& groups, std::int32_t key, const std::string& name, std::int32_t price,
                          std::int32_t amount);
  void appendGoodGroup(VScaleformValue& groups, std::int32_t good, std::int32_t amount) const;

  SpaceFightUISyncLinks mLinks;
  QuillBase::GameStateMachine* mStates;
  std::int32_t mShown = 0;
  FarlaneBase::DiplomacyOffer mOffer;
  bool mIntercomOpen = false;
  bool mPhoneRinging = false;
  bool mDealLoot = false;  // a deal is deciding the fight; its loot closes it
  bool mDemandOnTable = false;  // mOffer is the enemy's demand, not the player's offer
  float mHailTimer = 0.0f;
  float mRingTimer = 0.0f;
  float mPopupTimer = 0.0f;
  std::int32_t mResult = FarlaneBase::SpaceFightResult::InvalidSpaceFightResult;
  std::int32_t mDiplomacyOutcome = Outcome::None;
  std::string mEnemyName;
  std::int32_t mPortraitPicture = 0;
  std::int32_t mPortraitVariant = 0;
  bool mDiplomacyPossible = false;
  std::int32_t mGameOverPopup = -1;
  // The system values last shown, per ship (player, enemy) and system id.
  float mShownSystems[2][3] = {{-1.0f, -1.0f, -1.0f}, {-1.0f, -1.0f, -1.0f}};
  FarlaneBase::LootRecord mLoot;
  std::int32_t mTooltipKeys[2][TooltipCount] = {};

  QuillBase::Callback<void (*)(float)> mFrameCallback{0};
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mInterfaceCallback{MovieCallPriority};
  QuillBase::Callback<void (*)(FarlaneBase::Task*, FarlaneBase::CrewMember*)> mCrewTaskCallback{0};
  QuillBase::Callback<void (*)()> mFightStartedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t)> mFightFinishedCallback{0};
  QuillBase::Callback<void (*)()> mHailCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Popup*, std::int32_t)> mPopupClosedCallback{0};
  QuillBase::Callback<void (*)(float)> mPlayerHullCallback{0};
  QuillBase::Callback<void (*)(float)> mEnemyHullCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::ManTurretTask*, std::int32_t)> mTurretStateCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::ActivateShieldTask*, std::int32_t)> mShieldStateCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PilotTask*, std::int32_t)> mPilotStateCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, std::string*, std::string*)> mTooltipCallback{0};
};

}  // namespace Quill::Farlane
