/*
 * Connects the space-fight simulation to a Scaleform movie. It listens to world, crew, task and
 * hull signals and pushes HUD values, command-button states, tooltips and dialogue lines into the
 * movie through invokeMovie, and it answers the movie's external-interface calls. The constructor
 * binds and connects every callback. A fight then runs through onSpaceFightStarted, per-frame
 * onFrame updates, an optional intercom and diplomacy exchange, and ends in onSpaceFightFinished
 * or concludeDeal; most endings reach closeFight, either directly or as the loot's finished
 * callback. Shared state across these paths includes mShown (the value from onStateChanged), the
 * intercom flags and timers, the tabled offer with its outcome, and mResult.
 */
#include "interface/SpaceFightUISync.h"

#include "host/Game.h"

#include "framework/QuillLog.h"
#include "framework/TextFormatter.h"
#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Task.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/AchievementTracker.h"
#include "simulation/world/ContactInfo.h"
#include "simulation/world/DescriptionSource.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <new>

namespace Quill::Farlane {

using FarlaneBase::GoodAmount;
using FarlaneBase::SpaceFightEncounter;
using FarlaneBase::SpaceFightResult;
using QuillBase::GameState;
using QuillBase::GameStateBits;

namespace {

// Indexed as [ship][panel]. Row 0 is the player and row 1 the enemy, and each column matches the
// PanelSystems order below, so updateSystems can pick the call from the same two loop indices it
// uses for the ship and its combat system.
constexpr const char* SystemCalls[2][3] = {
    {"_root.guiManager.spacefight_SetPlayer_System1Values", "_root.guiManager.spacefight_SetPlayer_System2Values",
     "_root.guiManager.spacefight_SetPlayer_System3Values"},
    {"_root.guiManager.spacefight_SetEnemy_System1Values", "_root.guiManager.spacefight_SetEnemy_System2Values",
     "_root.guiManager.spacefight_SetEnemy_System3Values"}};
// Panel order: weapons, shields, navigation.
constexpr std::int32_t PanelSystems[3] = {FarlaneBase::TargetSystem::WeaponSystems,
                                          FarlaneBase::TargetSystem::ShieldSystems,
                                          FarlaneBase::TargetSystem::NavigationSystems};

// Ties a fight result to the title and body text ids of the popup that closeFight posts when the
// fight ends with that result.
struct ResultPopup {
  // result is compared with mResult; title and text are passed to the localizer.
  std::int32_t result, title, text;
};
// clang-format off
// result, title text, text
constexpr ResultPopup ResultPopups[] = {
    {SpaceFightResult::PlayerLostByDiplomacy, 3614, 3615},
    {SpaceFightResult::PlayerFled,            3617, 3616},
    {SpaceFightResult::EnemyFled,             3618, 3619},
    {SpaceFightResult::TooBigDistance,        3621, 3620},
    {SpaceFightResult::ArrivedAtSpaceStation, 3622, 3623},
};
// clang-format on

// An offer's amounts are negated, summed and shown as ints: whatever number the movie sends is
// held to what the int range can take after a negation, and money to what its list can show.
constexpr std::int32_t MostOffered = std::numeric_limits<std::int32_t>::max();
// Limits the summed money of an offer before it is stored as a float, so a list of many large
// amounts cannot grow without bound.
constexpr double MostOfferedMoney = 2.0e9;

// Reads one number the movie sent as a key or an amount. Ints are only floored, while other
// numbers map NaN to 0, are clamped to plus or minus MostOffered, and are then truncated toward
// zero. For example, 3.9 gives 3 and -1e12 gives -2147483647.
std::int32_t offeredAmount(const VScaleformValue& value) {
  // INT32_MIN is raised to -INT32_MAX, so multiplying by the sign -1 in makeOffer stays inside the
  // int range.
  if (value.IsInt()) return std::max(value.GetInt(), -MostOffered);
  const double number = value.GetNumber();
  if (std::isnan(number)) return 0;
  // The cast truncates toward zero, so -0.5 gives 0, and an amount of 0 adds nothing to the money.
  return static_cast<std::int32_t>(std::clamp(number, -static_cast<double>(MostOffered), static_cast<double>(MostOffered)));
}

// Gives the icon index sent as the second element of initCommandButton. Both pilot tasks share one
// icon, the gun, torpedo and cannon tasks share another, and any task type not listed gives -1.
std::int32_t commandIcon(std::int32_t taskType) {
  using FarlaneBase::TempTask;
  switch (taskType) {
    case TempTask::PilotShipTask:
    case TempTask::PilotShipSpaceFightTask: return 1;
    case TempTask::ManGunTurretTask:
    case TempTask::ManTorpedoTurretTask:
    case TempTask::ManCannonTask: return 2;
    case TempTask::HackingTask: return 4;
    case TempTask::ActivateShieldTask: return 3;
    case TempTask::LearningTask: return 0;
    default: return -1;
  }
}

// Marks the turret, cannon and shield tasks. onCrewTaskChanged gives these button state 6 when the
// task is neither blocked, suspended nor prioritised. Pilot tasks are not stations.
bool isStation(std::int32_t taskType) {
  using FarlaneBase::TempTask;
  return taskType == TempTask::ManGunTurretTask || taskType == TempTask::ManTorpedoTurretTask ||
         taskType == TempTask::ManCannonTask || taskType == TempTask::ActivateShieldTask;
}

// All text ids below are resolved through the UISync localizer at the moment they are sent.
std::string text(std::int32_t id) { return UISync::LocalizedText(id); }

// A command entry's flags in order: busy, offered, blocked.
bool busy(const FarlaneBase::TaskCommand& command) { return command.mFlagA; }
// busy reads the first flag and blocked the third. Both crew-command handlers check them before a
// command runs.
bool blocked(const FarlaneBase::TaskCommand& command) { return command.mFlagC; }

}  // namespace

// The rules, bindings and connections set up here live for the object's lifetime. Only the hull
// callbacks are connected per fight, in startFight, and disconnected in closeFight.
SpaceFightUISync::SpaceFightUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine* states,
                                   const SpaceFightUISyncLinks& links)
    : UISync(movie), QuillBase::GameStateHolder(states), mLinks(links), mStates(states) {
  // Registers the value reported for a plain fight. onStateChanged stores it in mShown, and 1 is
  // the only value that shows the command buttons and drives the per-frame HUD updates.
  addRule(GameStateBits::Of({GameState::SpaceFight}), 1, false);
  // A fight with the dialogue open reports 2. This hides the command buttons and stops HUD updates
  // while the game is paused for talking.
  addRule(GameStateBits::Of({GameState::SpaceFight, GameState::Diplomacy}), 2, false);
  // The clipboard over a fight also reports 2, for the same effect as the dialogue.
  addRule(GameStateBits::Of({GameState::SpaceFight, GameState::Clipboard}), 2, false);
  // Each delegate is bound to this before any signal below can fire into it.
  mFrameCallback.bind<&SpaceFightUISync::onFrame>(this);
  mInterfaceCallback.bind<&SpaceFightUISync::onInterfaceCall>(this);
  mCrewTaskCallback.bind<&SpaceFightUISync::onCrewTaskChanged>(this);
  mFightStartedCallback.bind<&SpaceFightUISync::onSpaceFightStarted>(this);
  mFightFinishedCallback.bind<&SpaceFightUISync::onSpaceFightFinished>(this);
  mHailCallback.bind<&SpaceFightUISync::onHail>(this);
  mPopupClosedCallback.bind<&SpaceFightUISync::onPopupClosed>(this);
  mPlayerHullCallback.bind<&SpaceFightUISync::onPlayerHullChanged>(this);
  mEnemyHullCallback.bind<&SpaceFightUISync::onEnemyHullChanged>(this);
  mTurretStateCallback.bind<&SpaceFightUISync::onTurretTaskState>(this);
  mShieldStateCallback.bind<&SpaceFightUISync::onShieldTaskState>(this);
  mPilotStateCallback.bind<&SpaceFightUISync::onPilotTaskState>(this);
  mTooltipCallback.bind<&SpaceFightUISync::onTooltipRequest>(this);
  // Movie calls and crew task changes are connected regardless of the world. Their handlers check
  // mLinks.world themselves.
  Game::ScaleformSignal.connect(mInterfaceCallback);
  FarlaneBase::CrewMember::TaskChangedSignal.connect(mCrewTaskCallback);
  // Without a world, the frame, fight start, fight end and hail signals are never connected, so no
  // fight flow reaches this instance.
  if (FarlaneBase::GameWorld* world = mLinks.world) {
    world->mClock.mRealTimeSignal.connect(mFrameCallback);
    world->mSpaceFightStartedSignal.connect(mFightStartedCallback);
    world->mSpacefightArena.mSpaceFightFinishedSignal.connect(mFightFinishedCallback);
    world->mSpaceFightDiplomacy.mHailSignal.connect(mHailCallback);
  }
  // These are static signals shared by every task of each class. The handlers keep only tasks
  // whose worker sits in one of the player's command slots.
  FarlaneBase::ManTurretTask::sStateSignal.connect(mTurretStateCallback);
  FarlaneBase::ActivateShieldTask::sStateSignal.connect(mShieldStateCallback);
  FarlaneBase::PilotTask::sPilotSignal.connect(mPilotStateCallback);
  // Reserves the tooltip keys and sends them to the movie. This needs the world's description
  // source.
  initTooltips();
}

// Pairs with ring: an incoming or outgoing call paused the music, and hangUp stops the intercom
// sound and resumes it.
SpaceFightUISync::~SpaceFightUISync() {
  // A game left while the intercom rings: the sound manager outlives it.
  if (mIntercomOpen || mPhoneRinging) hangUp();
}

// Factory used through the registry. It needs the game-state machine, the space-fight links and
// their world, and returns nullptr with a warning when any is missing. The nothrow new also gives
// nullptr when allocation fails.
UISync* SpaceFightUISync::Create(VScaleformMovieInstance* movie) {
  const UISyncGameLinks& game = mRegistry.game;
  if (!game.states || !game.spaceFight || !game.spaceFight->world) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "SpaceFightUISync: no game states or world to fight in");
    return nullptr;
  }
  return new (std::nothrow) SpaceFightUISync(movie, game.states, *game.spaceFight);
}

// Sends showCommandButtons only when the value changes, with true for 1 alone. For example, going
// from 1 to 2 when the dialogue opens hides the buttons once. The value is returned unchanged.
int SpaceFightUISync::onStateChanged(int value) {
  if (value != mShown) {
    invokeMovie("_root.guiManager.showCommandButtons", value == 1);
    mShown = value;
  }
  return value;
}

// A missing state machine makes every state change a no-op.
void SpaceFightUISync::setGameState(GameState::Enum state, bool on) {
  if (!mStates) return;
  if (on) mStates->setState(state);
  else mStates->clearState(state);
}

// Returns null when there is no world, no enemy, or the arena's enemy is not a SpaceShip.
FarlaneBase::SpaceShip* SpaceFightUISync::enemyShip() const {
  if (!mLinks.world) return nullptr;
  return dynamic_cast<FarlaneBase::SpaceShip*>(mLinks.world->mSpacefightArena.mEnemyFightShip);
}

// A linear search over the first MaxCommandSlots crew positions. A null member or a member not
// found gives -1, which every station and crew handler treats as "ignore".
std::int32_t SpaceFightUISync::slotOf(const FarlaneBase::CrewMember* crewMember) const {
  if (!mLinks.world || !crewMember) return -1;
  for (std::int32_t n = 0; n < MaxCommandSlots; ++n)
    if (static_cast<const FarlaneBase::CrewMember*>(mLinks.world->mPlayer.getCrewMember(n)) == crewMember) return n;
  return -1;
}

// The slot is range-checked because it can come straight from the movie. Only an employed crew
// member's current task is returned.
FarlaneBase::Task* SpaceFightUISync::slotTask(std::int32_t slot) const {
  if (!mLinks.world || slot < 0 || slot >= MaxCommandSlots) return nullptr;
  auto* member = dynamic_cast<FarlaneBase::CrewMember*>(mLinks.world->mPlayer.getCrewMember(slot));
  return member && member->isEmployed() ? member->currentTask() : nullptr;
}

// ---- every frame ----

void SpaceFightUISync::onFrame(float dt) {
  // HUD values are pushed only while the plain fight view is up (value 1). They are not pushed
  // under the dialogue or the clipboard.
  if (mShown == 1) {
    updateSystems();
    updateCommandButtonStats();
  }
  // An incoming hail left unanswered for HailSeconds closes the intercom and resets the phone
  // without opening any dialogue.
  if (mIntercomOpen) {
    mHailTimer -= dt;
    if (mHailTimer <= 0.0f) {
      mIntercomOpen = false;
      mPhoneRinging = false;
      resetPhone();
    }
  }
  // An outgoing call counts as answered when its ring time runs out. The dialogue opens and the
  // phone returns to state 0.
  if (mPhoneRinging) {
    mRingTimer -= dt;
    if (mRingTimer <= 0.0f) {
      mPhoneRinging = false;
      hangUp();
      openDiplomacy();
      invokeMovie("_root.guiManager.spacefight_SetPhoneState", 0);
    }
  }
  // Counts down the popup shown by setFightPopup(true) and hides it when the timer runs out. A
  // timer of 0 means no popup is pending.
  if (mPopupTimer > 0.0f) {
    mPopupTimer -= dt;
    if (mPopupTimer <= 0.0f) setFightPopup(false);
  }
}

// Both ships are needed. The hacking totals are recomputed only when either ship reports a change
// to its hackers; then each panel whose totals changed, or whose value differs from the last one
// sent, is pushed to the movie.
void SpaceFightUISync::updateSystems() {
  FarlaneBase::SpaceShip* ships[2] = {mLinks.world ? &mLinks.world->mPlayerShip : nullptr, enemyShip()};
  if (!ships[0] || !ships[1]) return;
  // This recompute runs once per change because both change flags are cleared at the end of the
  // method.
  if (ships[0]->hackersChanged() || ships[1]->hackersChanged()) {
    // Each hacker's share is its skill divided by the larger ship total. For example, player
    // hackers of skill 2 and 3 (total 5) against one enemy hacker of skill 4 give total 5. A
    // player defender of skill 3 on weapons adds 0.6 defence, and the enemy attacker adds 0.8
    // attack to the player's targeted system.
    float totals[2] = {0.0f, 0.0f};
    for (int s = 0; s < 2; ++s)
      for (const FarlaneBase::ShipHacker& hacker : ships[s]->hackers()) totals[s] += hacker.mSkill;
    const float total = std::max(totals[0], totals[1]);
    // All three panels of both ships are zeroed and flagged, so a panel that lost its last hacker
    // is still resent with totals of 0.
    for (FarlaneBase::SpaceShip* ship : ships)
      for (std::int32_t id : PanelSystems) {
        FarlaneBase::ShipCombatSystem& block = ship->combatSystem(id);
        block.mDefenceTotal = 0.0f;
        block.mAttackTotal = 0.0f;
        block.mTotalsChanged = 1;
      }
    // When neither ship has any hacker skill, the loop does not run, which avoids a division by
    // zero and leaves every total at 0.
    for (int s = 0; s < 2 && total > 0.0f; ++s)
      for (const FarlaneBase::ShipHacker& hacker : ships[s]->hackers()) {
        // Only target ids 0 to 2 are applied. Any other id is skipped.
        if (hacker.mTargetSystem < 0 || hacker.mTargetSystem > 2) continue;
        // Defence counts on the hacker's own ship. Any other mode counts as attack on the same
        // system of the opposing ship.
        if (hacker.mMode == FarlaneBase::HackingMode::Defend)
          ships[s]->combatSystem(hacker.mTargetSystem).mDefenceTotal += hacker.mSkill / total;
        else
          ships[1 - s]->combatSystem(hacker.mTargetSystem).mAttackTotal += hacker.mSkill / total;
      }
  }
  for (int s = 0; s < 2; ++s)
    for (int panel = 0; panel < 3; ++panel) {
      FarlaneBase::ShipCombatSystem& block = ships[s]->combatSystem(PanelSystems[panel]);
      float& shown = mShownSystems[s][panel];
      // A panel is skipped when its totals are unchanged and its value equals the last one sent.
      if (!block.mTotalsChanged && block.mValue == shown) continue;
      // States 0 to 2 and state -1 each have a state text. Any other state sends an empty string.
      static constexpr std::int32_t StateTexts[] = {3611, 3610, 3612};
      const std::string stateText = block.mState >= 0 && block.mState <= 2 ? text(StateTexts[block.mState])
                                    : block.mState == -1                   ? text(3613)
                                                                           : std::string();
      // The trend compares the new value with the last one sent. For example, 0.5 followed by 0.4
      // gives -1. After initHud sets every shown value to -1, a first value of 0 or more gives 1.
      const int trend = block.mValue == shown ? 0 : (block.mValue < shown ? -1 : 1);
      shown = block.mValue;
      invokeMovie(SystemCalls[s][panel], stateText.c_str(), block.mState, block.mValue, trend, block.mDefenceTotal,
                  block.mAttackTotal);
      // The flag is cleared only after the panel is sent, so changed totals reach the movie even
      // when the value itself did not move.
      block.mTotalsChanged = 0;
    }
  // Clearing the flags after the push keeps the next frame from recomputing unless the hackers
  // change again.
  ships[0]->clearHackersChanged();
  ships[1]->clearHackersChanged();
}

// ---- the start ----

void SpaceFightUISync::onSpaceFightStarted() {
  // loadEnemyContact must run before startFight, because the resetPhone in startFight picks phone
  // state 0 or 4 from the mDiplomacyPossible value that loadEnemyContact sets.
  initHud();
  loadEnemyContact();
  setFightPopup(true);
  startFight();
  invokeMovie("_root.guiManager.showCommandButtons", true);
}

// Does nothing without both ships. The hull is sent as a fraction of the maximum.
void SpaceFightUISync::initHud() {
  FarlaneBase::SpaceShip* enemy = enemyShip();
  if (!mLinks.world || !enemy) return;
  const FarlaneBase::SpaceShip& player = mLinks.world->mPlayerShip;
  // A ship with no maximum hull shows 0 rather than dividing by zero.
  const auto fraction = [](const FarlaneBase::SpaceShip& ship) {
    return ship.getMaxHull() > 0.0f ? ship.getHull() / ship.getMaxHull() : 0.0f;
  };
  invokeMovie("_root.guiManager.spacefight_InitPlayer", player.getShipModel().mTextKey, player.getMaxHull(),
              fraction(player));
  invokeMovie("_root.guiManager.spacefight_InitEnemy", enemy->getShipModel().mTextKey, enemy->getMaxHull(),
              fraction(*enemy));
  invokeMovie("_root.guiManager.spacefight_SetPlayer_HullValue", fraction(player));
  invokeMovie("_root.guiManager.spacefight_SetEnemy_HullValue", fraction(*enemy));
  // Setting every shown value to -1 makes the first updateSystems of the fight send every panel
  // whose value is not -1.
  for (auto& ship : mShownSystems)
    for (float& value : ship) value = -1.0f;
}

// Without a contact, only mDiplomacyPossible changes; the name and portrait keep their values from
// the last fight.
void SpaceFightUISync::loadEnemyContact() {
  const FarlaneBase::ContactInfo* contact = mLinks.world ? mLinks.world->mSpaceFightOpponent.mContact : nullptr;
  if (!contact) {
    mDiplomacyPossible = false;
    return;
  }
  mEnemyName = contact->getName();
  const std::uint32_t seed = contact->getRandomSeed();
  // The seed modulo 13, plus 1, gives a variant from 1 to 13. For example, seed 100 gives 9 + 1 =
  // 10.
  mPortraitVariant = static_cast<std::int32_t>(seed % 13u + 1u);
  // Races 3, 4 and 5 each get one fixed picture. Every other race picks its picture from the seed
  // according to gender.
  switch (contact->getRace()) {
    case 3: mPortraitPicture = 101; break;
    case 4: mPortraitPicture = 102; break;
    case 5: mPortraitPicture = 103; break;
    default:
      // Gender 0 gives 21 to 60, gender 1 gives 22 to 50, and any other value gives 1 to 20. For
      // example, seed 100 with gender 0 gives 100 % 40 + 21 = 41.
      switch (contact->getGender()) {
        case 0: mPortraitPicture = static_cast<std::int32_t>(seed % 40u + 21u); break;
        case 1: mPortraitPicture = static_cast<std::int32_t>(seed % 29u + 22u); break;
        default: mPortraitPicture = static_cast<std::int32_t>(seed % 20u + 1u); break;
      }
  }
  // This flag gates onHail and decides which phone state resetPhone shows.
  mDiplomacyPossible = contact->isDiplomacyPossible();
}

// Sets the fight state, makes the fight view the only view in its group, and starts the scene even
// when there is no enemy ship. The steps after the world check need the world.
void SpaceFightUISync::startFight() {
  // hangUp runs first, so a call left from before the fight cannot keep the music paused.
  resetPhone();
  setGameState(GameState::SpaceFight, true);
  if (mStates) mStates->setExclusiveState(GameState::SpaceFightView, QuillBase::GameStateGroup::View);
  FarlaneBase::SpaceShip* enemy = enemyShip();
  // The enemy may be null here. Each hull callback resolves its own ship again when it fires.
  mLinks.startScene(enemy);
  if (!mLinks.world) return;
  mLinks.world->mPlayer.setTaskEnvironment(FarlaneBase::TaskEnvironments::SpaceFight);
  mLinks.setFightZoom(FightZoom);
  // The hull callbacks are connected for each fight and disconnected in closeFight with
  // disconnectAll.
  if (enemy) enemy->mHullSignal.connect(mEnemyHullCallback);
  mLinks.world->mPlayerShip.mHullSignal.connect(mPlayerHullCallback);
}

// Sends the player's hull as a fraction, or 0 without a world or a maximum. For example, 30 of 120
// gives 0.25.
void SpaceFightUISync::onPlayerHullChanged(float hull) {
  const float maximum = mLinks.world ? mLinks.world->mPlayerShip.getMaxHull() : 0.0f;
  invokeMovie("_root.guiManager.spacefight_SetPlayer_HullValue", maximum > 0.0f ? hull / maximum : 0.0f);
}

// The enemy ship is looked up on each call, so a missing enemy gives 0 instead of a stale maximum.
void SpaceFightUISync::onEnemyHullChanged(float hull) {
  FarlaneBase::SpaceShip* enemy = enemyShip();
  const float maximum = enemy ? enemy->getMaxHull() : 0.0f;
  invokeMovie("_root.guiManager.spacefight_SetEnemy_HullValue", maximum > 0.0f ? hull / maximum : 0.0f);
}

// Hiding also clears the timer, so onFrame stops counting.
void SpaceFightUISync::setFightPopup(bool show) {
  if (!show) {
    mPopupTimer = 0.0f;
    invokeMovie("_root.guiManager.setPopupVisibility", 0);
    return;
  }
  // Showing the popup first closes the clipboard in the movie, the clipboard state and its page
  // group, so the popup is not covered by a clipboard page.
  mPopupTimer = PopupSeconds;
  invokeMovie("_root.guiManager.hideClipboard", 0);
  setGameState(GameState::Clipboard, false);
  if (mStates) mStates->clearGroup(QuillBase::GameStateGroup::ClipboardPage);
  // The popup is a two-element array: a number and a localized line.
  VScaleformValue popup = createArray();
  popup.SetArraySize(2);
  popup.SetArrayElement(0, VScaleformValue(2));
  popup.SetArrayElement(1, VScaleformValue(text(3631).c_str()));
  invokeMovie("_root.guiManager.showPopup", popup);
}

// ---- crew commands ----

void SpaceFightUISync::setCommandButtonState(std::int32_t slot, std::int32_t state, float value) {
  invokeMovie("_root.guiManager.setCommandButtonState", slot, state, value);
}

// Rebuilds one command button when a crew member's task changes. The change is ignored while the
// value in mShown is 0, without a world, or when the member holds no command slot.
void SpaceFightUISync::onCrewTaskChanged(FarlaneBase::Task* task, FarlaneBase::CrewMember* crewMember) {
  // mShown is 0 only after a state change to 0 has arrived.
  if (mShown == 0 || !mLinks.world) return;
  const std::int32_t slot = slotOf(crewMember);
  if (slot < 0) return;
  std::int32_t count = 0;
  if (task)
    for (const FarlaneBase::TaskCommand& command : task->mCommands)
      if (command.mIconId != FarlaneBase::NoId) ++count;
  // Sized by the commands it carries, so no entry is left undefined.
  VScaleformValue entries = createArray();
  // The size is 2 plus one pair per command with an icon. For example, three commands with one
  // NoId among them give 2 + 4 = 6. The counting loop and the filling loop must skip the same NoId
  // entries.
  entries.SetArraySize(static_cast<unsigned>(2 + 2 * count));
  entries.SetArrayElement(0, VScaleformValue(slot));
  // No task sends icon -1 and no command pairs, which clears the button.
  entries.SetArrayElement(1, VScaleformValue(task ? commandIcon(task->mTaskType) : -1));
  unsigned index = 2;
  if (task)
    for (const FarlaneBase::TaskCommand& command : task->mCommands) {
      if (command.mIconId == FarlaneBase::NoId) continue;
      entries.SetArrayElement(index++, VScaleformValue(command.mIconId));
      entries.SetArrayElement(index++, VScaleformValue(command.mLabel.c_str()));
    }
  invokeMovie("_root.guiManager.initCommandButton", entries);
  // The order of precedence is blocked (5), then suspended or a positive priority (8), then a
  // station (6), and otherwise 0. No task gives 0.
  std::int32_t state = 0;
  if (task) {
    if (task->state() == FarlaneBase::TaskState::Blocked) state = 5;
    else if (task->state() == FarlaneBase::TaskState::Suspended || task->getPriority() > 0.0f) state = 8;
    else if (isStation(task->mTaskType)) state = 6;
  }
  setCommandButtonState(slot, state, 0.0f);
}

// The station signals: one button state per station state, with the station's cool-down.
void SpaceFightUISync::onTurretTaskState(FarlaneBase::ManTurretTask* task, std::int32_t state) {
  using FarlaneBase::TurretState;
  // A null task, or a worker outside the command slots, is ignored.
  const std::int32_t slot = task ? slotOf(task->mWorker) : -1;
  if (slot < 0) return;
  std::int32_t button = -1;
  switch (state) {
    case TurretState::Ready: button = 0; break;
    case TurretState::Firing: button = 1; break;
    case TurretState::Reloading: button = 2; break;
    case TurretState::GoingToFetch:
    case TurretState::Fetching:
    case TurretState::CarryingBack: button = 3; break;
    case TurretState::Resuming: button = 6; break;
    case TurretState::NoAmmunition: button = 4; break;
    case TurretState::OutOfOrder: button = 8; break;
    default: return;  // no station state beyond these
  }
  // The out-of-order state carries the task's priority. Every other state carries the cool-down.
  setCommandButtonState(slot, button, button == 8 ? task->getPriority() : task->coolDown());
}

// Works like the turret handler; an unlisted state sends nothing.
void SpaceFightUISync::onShieldTaskState(FarlaneBase::ActivateShieldTask* task, std::int32_t state) {
  using FarlaneBase::ShieldStationState;
  const std::int32_t slot = task ? slotOf(task->mWorker) : -1;
  if (slot < 0) return;
  std::int32_t button = -1;
  switch (state) {
    case ShieldStationState::Ready: button = 0; break;
    case ShieldStationState::ShieldUp: button = 1; break;
    case ShieldStationState::Recharging: button = 2; break;
    case 4: button = 6; break;
    case ShieldStationState::Disrupted: button = 7; break;
    case ShieldStationState::OutOfOrder: button = 8; break;
    default: return;
  }
  // The out-of-order state carries the priority. Every other state carries the task's shownValue.
  setCommandButtonState(slot, button, button == 8 ? task->getPriority() : task->shownValue());
}

// Pilots have only two button states: suspended, which shows state 8 with the priority, and
// anything else, which shows state 0.
void SpaceFightUISync::onPilotTaskState(FarlaneBase::PilotTask* task, std::int32_t state) {
  const std::int32_t slot = task ? slotOf(task->mWorker) : -1;
  if (slot < 0) return;
  if (state == FarlaneBase::TaskState::Suspended) setCommandButtonState(slot, 8, task->getPriority());
  else setCommandButtonState(slot, 0, 0.0f);
}

// The aim and the magazine of every station whose first command is busy (a weapon being worked).
void SpaceFightUISync::updateCommandButtonStats() {
  // Uses the player's crew count, capped at MaxCommandSlots, so the same slots as slotTask are
  // used.
  if (!mLinks.world) return;
  const FarlaneBase::Player& player = mLinks.world->mPlayer;
  const FarlaneBase::ShipInterior& interior = mLinks.world->mPlayerShip.interior();
  const std::int32_t employed = player.getNumberOfCrewMembers();
  for (std::int32_t slot = 0; slot < employed && slot < MaxCommandSlots; ++slot) {
    const FarlaneBase::Task* task = slotTask(slot);
    // Only a task whose first command exists and is busy gets stats.
    if (!task || task->mCommands[0].mIconId == FarlaneBase::NoId || !busy(task->mCommands[0])) continue;
    const FarlaneBase::Room* room = task->mOwnerContext.mRoom;
    // The room must still be the one the interior has at its column and row. Otherwise it is
    // skipped.
    if (!room || interior.getRoomAt(room->mColumn, room->mRow) != room) continue;
    // The magazine in shots: how full it is, and the stored units per shot of a load.
    const std::int32_t shots = room->mWeapon.mShotsPerLoad;
    const std::int32_t stored = room->mWeapon.mStoredAmmunition;
    const std::int32_t perShot = room->mWeapon.mProjectile.mAmmunitionPerShot;
    VScaleformValue stats = createArray();
    stats.SetArraySize(3);
    stats.SetArrayElement(0, VScaleformValue(room->mAimValue));
    // The fill is stored divided by (shots times units per shot), and the count is stored divided
    // by shots in integer division. For example, 30 stored, 5 shots and 2 per shot give 3.0 and 6.
    // A zero divisor gives 0.
    stats.SetArrayElement(1, VScaleformValue(shots > 0 && perShot > 0
                                                 ? static_cast<float>(stored) / static_cast<float>(shots * perShot)
                                                 : 0.0f));
    stats.SetArrayElement(2, VScaleformValue(shots > 0 ? stored / shots : 0));
    invokeMovie("_root.guiManager.updateCommandButtonStats", slot, stats);
  }
}

// ---- tooltips ----

void SpaceFightUISync::initTooltips() {
  if (!mLinks.world) return;
  FarlaneBase::DescriptionSource& source = mLinks.world->mDescriptionSource;
  source.mRequestSignal.connect(mTooltipCallback);
  VScaleformValue keys[2] = {createArray(), createArray()};
  for (int ship = 0; ship < 2; ++ship) {
    keys[ship].SetArraySize(TooltipCount);
    for (int index = 0; index < TooltipCount; ++index) {
      // The keys are stored so onTooltipRequest can map a key back to a ship and a tooltip index.
      mTooltipKeys[ship][index] = ++source.mKeyCounter;
      keys[ship].SetArrayElement(static_cast<unsigned>(index), VScaleformValue(mTooltipKeys[ship][index]));
    }
  }
  invokeMovie("_root.guiManager.spacefight_InitTooltips", keys[0], keys[1]);
}

// The request is answered only when both output strings exist and are still empty, so a text
// another handler already wrote is left alone. The first key that matches wins.
void SpaceFightUISync::onTooltipRequest(std::int32_t key, std::string* title, std::string* body) {
  if (!title || !body || !title->empty() || !body->empty()) return;
  for (int ship = 0; ship < 2; ++ship)
    for (int index = 0; index < TooltipCount; ++index)
      if (mTooltipKeys[ship][index] == key) {
        fillTooltip(ship, index, *title, *body);
        return;
      }
}

// Ship 0 is the player and ship 1 the enemy. Without the asked ship nothing is written; the other
// ship may be null, and the hackers helper handles that.
void SpaceFightUISync::fillTooltip(int ship, int index, std::string& title, std::string& body) const {
  using FarlaneBase::HackingMode;
  using FarlaneBase::TargetSystem;
  FarlaneBase::SpaceShip* ships[2] = {mLinks.world ? &mLinks.world->mPlayerShip : nullptr, enemyShip()};
  const FarlaneBase::SpaceShip* own = ships[ship];
  const FarlaneBase::SpaceShip* other = ships[1 - ship];
  if (!own) return;
  // One title per tooltip index. The array length must stay equal to TooltipCount.
  static constexpr std::int32_t Titles[TooltipCount] = {3632, 3633, 3635, 3637, 3638, 3639,
                                                         3640, 3641, 3642, 3643, 3644, 3645};
  // Counts the hackers on the target ship's list with the given mode and system, and sums their
  // skill. The strength is shown with two decimals, for example "2 ... 5.50".
  const auto hackers = [](const FarlaneBase::SpaceShip* target, std::int32_t system, std::int32_t mode) {
    std::int32_t count = 0;
    float strength = 0.0f;
    if (target)
      for (const FarlaneBase::ShipHacker& hacker : target->hackers())
        if (hacker.mMode == mode && hacker.mTargetSystem == system) {
          ++count;
          strength += hacker.mSkill;
        }
    return QuillBase::formatText("%s %i <BR>%s %.2f", {text(3646), count, text(3647), strength}, Numbers());
  };
  // Formats the system's value and timer through a localized format string.
  const auto condition = [own](std::int32_t system) {
    const FarlaneBase::ShipCombatSystem& block = own->combatSystem(system);
    return QuillBase::formatText(text(3648).c_str(), {block.mValue, block.mTimer}, Numbers());
  };
  title = text(Titles[index]);
  // Index 0 is the hull, 1 and 2 are fixed texts, and 3 to 5 are the own ship's defenders. Indices
  // 6 to 8 read attackers from the other ship's list, because an attacker is stored on its own
  // ship but acts on the opponent. 9 and up show system conditions.
  switch (index) {
    case 0:
      body = Labelled(text(3566), QuillBase::formatText("%.1f / %.1f", {own->getHull(), own->getMaxHull()}, Numbers()));
      break;
    case 1: body = text(3634); break;
    case 2: body = text(3636); break;
    case 3: body = hackers(own, TargetSystem::WeaponSystems, HackingMode::Defend); break;
    case 4: body = hackers(own, TargetSystem::NavigationSystems, HackingMode::Defend); break;
    case 5: body = hackers(own, TargetSystem::ShieldSystems, HackingMode::Defend); break;
    case 6: body = hackers(other, TargetSystem::WeaponSystems, HackingMode::Attack); break;
    case 7: body = hackers(other, TargetSystem::NavigationSystems, HackingMode::Attack); break;
    case 8: body = hackers(other, TargetSystem::ShieldSystems, HackingMode::Attack); break;
    case 9: body = condition(TargetSystem::WeaponSystems); break;
    case 10: body = condition(TargetSystem::NavigationSystems); break;
    // Index 11, and any index past it, shows the shield condition.
    default: body = condition(TargetSystem::ShieldSystems); break;
  }
}

// ---- the intercom ----

void SpaceFightUISync::onHail() {
  // Hails are ignored when this contact allows no diplomacy. Otherwise the intercom opens for
  // HailSeconds and the phone shows state 2.
  if (!mDiplomacyPossible) return;
  ring(IntercomSounds::Line::Incoming);
  mHailTimer = HailSeconds;
  mIntercomOpen = true;
  invokeMovie("_root.guiManager.spacefight_SetPhoneState", 2);
}

// Every ring pauses the music, and the matching hangUp resumes it. Without a sound link both do
// nothing.
void SpaceFightUISync::ring(IntercomSounds::Line line) {
  if (!mLinks.sounds) return;
  mLinks.sounds->playIntercom(line);
  mLinks.sounds->pauseMusic();
}

void SpaceFightUISync::hangUp() {
  if (!mLinks.sounds) return;
  mLinks.sounds->stopIntercom();
  mLinks.sounds->resumeMusic();
}

// Hangs up and shows phone state 0 when diplomacy is possible, or 4 when it is not.
void SpaceFightUISync::resetPhone() {
  hangUp();
  invokeMovie("_root.guiManager.spacefight_SetPhoneState", mDiplomacyPossible ? 0 : 4);
}

// ---- movie calls ----

void SpaceFightUISync::onInterfaceCall(VOnExternalInterfaceCall& call) {
  // Reads an int argument and accepts it only within low to high, inclusive. On any failure the
  // output is left as it was and false is returned.
  const auto intArgument = [&call](unsigned index, std::int32_t low, std::int32_t high, std::int32_t& value) {
    int read = 0;
    if (!IntArgument(call, index, read) || read < low || read > high) return false;
    value = read;
    return true;
  };
  // The catch-all branch for diplomacy_ calls with no open dialogue comes before every specific
  // diplomacy_ branch, so those branches run only while the Diplomacy state is set.
  std::int32_t slot = 0, command = 0;
  // Both indices are range-checked before mCommands is indexed, because they come from the movie.
  if (IsCall(call, "crewCommandFired")) {
    if (!intArgument(0, 0, MaxCommandSlots - 1, slot) ||
        !intArgument(1, 0, FarlaneBase::Task::CommandCount - 1, command))
      return;
    FarlaneBase::Task* task = slotTask(slot);
    if (!task) return;
    const FarlaneBase::TaskCommand& entry = task->mCommands[command];
    // Gives the button immediate feedback when the command is neither busy nor blocked: state 2
    // with the command's value when that value is positive, otherwise 0. The command then runs in
    // every case.
    if (!busy(entry) && !blocked(entry)) setCommandButtonState(slot, entry.mValue > 0.0f ? 2 : 0, entry.mValue);
    task->executeCommand(command);
  } else if (IsCall(call, "crewbar_switchedCommand")) {
    if (!intArgument(0, 0, MaxCommandSlots - 1, slot) ||
        !intArgument(1, 0, FarlaneBase::Task::CommandCount - 1, command))
      return;
    FarlaneBase::Task* task = slotTask(slot);
    // Unlike a fired command, a switched command runs only when it is neither busy nor blocked.
    if (task && !busy(task->mCommands[command]) && !blocked(task->mCommands[command])) task->executeCommand(command);
  } else if (IsCall(call, "CallingShip")) {
    // Only from the fight's screen: a ring that ends opens the dialogue and pauses the game.
    if (mShown != 1 || mPhoneRinging || mIntercomOpen) return;
    // onFrame opens the dialogue once this timer runs out.
    mPhoneRinging = true;
    mRingTimer = RingSeconds;
    ring(IntercomSounds::Line::Outgoing);
  } else if (IsCall(call, "CallAnswered")) {
    // Only an incoming hail that is still open can be answered. Answering opens the dialogue at
    // once.
    if (!mIntercomOpen) return;
    mIntercomOpen = false;
    resetPhone();
    openDiplomacy();
  } else if (call.m_sMethodName.starts_with("diplomacy_") && !dialogueOpen()) {
    // A dialogue call that comes with no dialogue on screen (no fight, or the fight's HUD only) is
    // no word to the enemy: nothing is said, offered or paid.
    return;
  } else if (IsCall(call, "diplomacy_respond")) {
    // Each branch below checks the world, because the dialogue helpers reach into it without
    // checking.
    if (!mLinks.world) return;
    FarlaneBase::SpaceFightDiplomacy& diplomacy = mLinks.world->mSpaceFightDiplomacy;
    say(diplomacy.getResponseText(), 993, 994);
    tableTheDemand();
  } else if (IsCall(call, "diplomacy_accept")) {
    // table resets the outcome to None, so the demand must be tabled before the outcome is set on
    // the next line.
    if (!mLinks.world) return;
    // What is accepted is the enemy's demand, heard or not: unheard, or replaced by the player's own
    // offer, it is put on the table as hearing it puts it there.
    if (!mDemandOnTable) tableTheDemand();
    mDiplomacyOutcome = Outcome::AcceptedDemand;
    say(mLinks.world->mSpaceFightDiplomacy.getAcceptText(), 999, -1);
  } else if (IsCall(call, "diplomacy_decline")) {
    if (!mLinks.world) return;
    // A declined demand leaves the tabled offer as it is. On closing, diplomacy_close resumes the
    // fight.
    mDiplomacyOutcome = Outcome::DeclinedDemand;
    say(mLinks.world->mSpaceFightDiplomacy.getDeclineText(), 998, -1);
  } else if (IsCall(call, "diplomacy_makeOffer")) {
    // Needs exactly two arguments, the give list and the want list. Tabling the new offer resets
    // the outcome to None.
    if (!mLinks.world || call.m_iArgCount != 2) return;
    say(mLinks.world->mSpaceFightDiplomacy.getOfferText(), -1, -1);
    makeOffer(call.m_pArgs[0], call.m_pArgs[1]);
  } else if (IsCall(call, "diplomacy_showDecision")) {
    // Judges whatever is on the table and sets the outcome to Deal or NoDeal.
    showDecision();
  } else if (IsCall(call, "diplomacy_openPicklist")) {
    // A list id other than 1 or 2 gives 0, and nothing is sent.
    if (const std::int32_t list = picklistOpenedBy(call)) sendPicklist(list);
  } else if (IsCall(call, "diplomacy_usedPicklist")) {
    if (mLinks.world) say(mLinks.world->mSpaceFightDiplomacy.getPicklistText(), 997, 996);
  } else if (IsCall(call, "diplomacy_close")) {
    // A refused offer or a declined demand: the fight goes on and nothing changes hands.
    if (mDiplomacyOutcome == Outcome::NoDeal || mDiplomacyOutcome == Outcome::DeclinedDemand ||
        mDiplomacyOutcome == Outcome::None) {
      // These three outcomes end the talk with the fight resumed, and nothing is exchanged.
      setGameState(GameState::Diplomacy, false);
      mLinks.resumeGame();
      if (mLinks.world) mLinks.world->mSpacefightArena.resume();
    } else {
      // Deal and AcceptedDemand both go through concludeDeal, which checks again that both sides
      // hold what the offer moves.
      concludeDeal();
    }
  }
}

// ---- the dialogue ----

void SpaceFightUISync::say(const std::string& line, std::int32_t label, std::int32_t secondLabel) {
  // A negative label shows "..." as the first reply. A negative second label sends an undefined
  // value in place of a second reply.
  const std::string first = label < 0 ? std::string("...") : text(label);
  if (secondLabel < 0) {
    invokeMovie("_root.guiManager.diplomacy_say", line.c_str(), first.c_str(), VScaleformValue());
  } else {
    const std::string second = text(secondLabel);
    invokeMovie("_root.guiManager.diplomacy_say", line.c_str(), first.c_str(), second.c_str());
  }
}

// Returns false without a state machine.
bool SpaceFightUISync::dialogueOpen() const { return mStates && mStates->isSet(GameState::Diplomacy); }

// Repeats the call-name and dialogue checks, so the method works for any call. It returns 1 or 2,
// or 0 for anything else.
std::int32_t SpaceFightUISync::picklistOpenedBy(const VOnExternalInterfaceCall& call) const {
  int list = 0;
  if (!IsCall(call, "diplomacy_openPicklist") || !dialogueOpen() || !IntArgument(call, 0, list)) return 0;
  return list == 1 || list == 2 ? list : 0;
}

// Sets the Diplomacy state and pauses both the game and the arena. The matching resume happens in
// diplomacy_close or concludeDeal.
void SpaceFightUISync::openDiplomacy() {
  if (!mLinks.world) return;
  setGameState(GameState::Diplomacy, true);
  mLinks.pauseGame();
  mLinks.world->mSpacefightArena.pause();
  // Clears the table: the offer is empty, no demand is on it, and the outcome is None.
  table({}, false);
  FarlaneBase::SpaceFightDiplomacy& diplomacy = mLinks.world->mSpaceFightDiplomacy;
  say(diplomacy.getGreetingText(diplomacy.encounter()), 992, -1);
  // Eight elements: the enemy name, the portrait picture and variant, then five localized texts.
  VScaleformValue data = createArray();
  data.SetArraySize(8);
  data.SetArrayElement(0, VScaleformValue(mEnemyName.c_str()));
  data.SetArrayElement(1, VScaleformValue(mPortraitPicture));
  data.SetArrayElement(2, VScaleformValue(mPortraitVariant));
  data.SetArrayElement(3, VScaleformValue(text(3624).c_str()));
  data.SetArrayElement(4, VScaleformValue(text(3625).c_str()));
  data.SetArrayElement(5, VScaleformValue(text(FarlaneBase::PopupQueue::OkButtonText).c_str()));
  data.SetArrayElement(6, VScaleformValue(text(3310).c_str()));
  data.SetArrayElement(7, VScaleformValue(text(3626).c_str()));
  invokeMovie("_root.guiManager.diplomacy_initData", data);
}

// Each list holds pairs of key and amount, and a trailing odd element is ignored. Key 0 is money,
// and key k is good k - 1. Given amounts are negated and wanted ones kept. For example, give
// [0,100, 3,5] and want [2,1] give money -100 and goods {2,-5} and {1,1}. Callers check the world.
void SpaceFightUISync::makeOffer(const VScaleformValue& give, const VScaleformValue& want) {
  if (!give.IsArray() || !want.IsArray()) return;
  const FarlaneBase::SpaceFightDiplomacy& diplomacy = mLinks.world->mSpaceFightDiplomacy;
  FarlaneBase::DiplomacyOffer offer;
  double money = 0.0;
  const auto read = [&](const VScaleformValue& pairs, int sign) {
    // Two lines that name the same good stay separate. bothSidesHold sums them.
    for (unsigned i = 0; i + 1 < pairs.GetArraySize(); i += 2) {
      const std::int32_t k = offeredAmount(pairs.GetArrayElement(i));
      const std::int32_t n = offeredAmount(pairs.GetArrayElement(i + 1));
      // Money is summed in double, so many int-sized amounts cannot overflow before the clamp.
      if (k == 0) {
        money += sign * static_cast<double>(n);
      } else if (diplomacy.goodDefinition(k - 1)) {  // keys outside the goods table are ignored
        // n is never below -INT32_MAX, so sign * n fits in an int.
        offer.goods.push_back({k - 1, sign * n});
      }
    }
  };
  read(give, -1);
  read(want, 1);
  // The sum is clamped to plus or minus 2e9 before it becomes a float.
  offer.money = static_cast<float>(std::clamp(money, -MostOfferedMoney, MostOfferedMoney));
  table(std::move(offer), false);
}

// The outcome is reset with every new offer, so an accept or a deal can never apply to an offer
// other than the one on the table.
void SpaceFightUISync::table(FarlaneBase::DiplomacyOffer offer, bool demand) {
  // Whatever was agreed was agreed to the offer it replaces.
  mOffer = std::move(offer);
  mDemandOnTable = demand;
  mDiplomacyOutcome = Outcome::None;
}

// Tables the encounter's demand and shows it in both lists. Callers check the world.
void SpaceFightUISync::tableTheDemand() {
  FarlaneBase::SpaceFightDiplomacy& diplomacy = mLinks.world->mSpaceFightDiplomacy;
  table(diplomacy.makeDemand(diplomacy.encounter()), true);
  fillList();
}

// Negative money is paid by the player and needs that much cash. Positive money is paid by the
// enemy and is capped by its OfferCap value.
bool SpaceFightUISync::bothSidesHold(const FarlaneBase::DiplomacyOffer& offer) const {
  const FarlaneBase::Player& player = mLinks.world->mPlayer;
  const SpaceFightEncounter& encounter = mLinks.world->mSpaceFightOpponent;
  // The enemy's purse is the most money it will hand over, as its list shows it.
  if (offer.money < 0.0f && player.getMoney() < -offer.money) return false;
  // Negative good amounts are given by the player and positive ones by the enemy. Each good's
  // total is summed in 64 bits across every line that names it, so two lines of -3 and -2 need 5
  // held.
  if (offer.money > 0.0f && encounter.dialogueValue(SpaceFightEncounter::OfferCap) < offer.money) return false;
  // Each good's total, however many lines name it, from the hold of the side that gives it.
  std::map<std::int32_t, std::int64_t> given, wanted;
  // Lines with amount 0 fall into wanted with 0 added, which always holds.
  for (const GoodAmount& line : offer.goods) {
    if (line.amount < 0)
      given[line.good] -= line.amount;
    else
      wanted[line.good] += line.amount;
  }
  // The player's holding is summed over every cargo packet of that good.
  for (const auto& [good, amount] : given) {
    std::int64_t held = 0;
    for (const FarlaneBase::CargoPacket& packet : player.getCargo())
      if (packet.good == good) held += packet.amount;
    if (held < amount) return false;
  }
  for (const auto& [good, amount] : wanted) {
    std::int64_t carried = 0;
    for (const GoodAmount& line : encounter.mCargo)
      if (line.good == good) carried += line.amount;
    if (carried < amount) return false;
  }
  return true;
}

// Compares the tabled offer with the encounter's MinOffer value.
void SpaceFightUISync::showDecision() {
  if (!mLinks.world) return;
  FarlaneBase::SpaceFightDiplomacy& diplomacy = mLinks.world->mSpaceFightDiplomacy;
  const SpaceFightEncounter& encounter = diplomacy.encounter();
  const float value = diplomacy.getGoodsValue(mOffer.goods);
  // A deal needs both sides to hold their part and goods value plus money no higher than MinOffer.
  // For example, a value of 50 and money of -80 give -30, which passes against a MinOffer of 0.
  if (bothSidesHold(mOffer) && value + mOffer.money <= encounter.dialogueValue(SpaceFightEncounter::MinOffer)) {
    mDiplomacyOutcome = Outcome::Deal;
    say(diplomacy.getDealText(), 999, -1);
  } else {
    mDiplomacyOutcome = Outcome::NoDeal;
    say(diplomacy.getNoDealText(), 998, -1);
  }
}

// Groups are flat runs of four elements: key, name, price and amount. The array grows by four for
// each group.
void SpaceFightUISync::appendGroup(VScaleformValue& groups, std::int32_t key, const std::string& name,
                                   std::int32_t price, std::int32_t amount) {
  const unsigned index = groups.GetArraySize();
  groups.SetArraySize(index + 4);
  groups.SetArrayElement(index, VScaleformValue(key));
  groups.SetArrayElement(index + 1, VScaleformValue(name.c_str()));
  groups.SetArrayElement(index + 2, VScaleformValue(price));
  groups.SetArrayElement(index + 3, VScaleformValue(amount));
}

// The key is good + 1, which matches the k - 1 that makeOffer reads back. A good with no
// definition gets an empty name and price 0.
void SpaceFightUISync::appendGoodGroup(VScaleformValue& groups, std::int32_t good, std::int32_t amount) const {
  const FarlaneBase::GoodDefinition* definition = mLinks.world->mSpaceFightDiplomacy.goodDefinition(good);
  appendGroup(groups, good + 1, definition ? text(definition->nameTextId) : std::string(),
              definition ? static_cast<std::int32_t>(definition->basePrice) : 0, amount);
}

// given = true picks the player's side (negative amounts), and false picks the enemy's side.
// Amounts are sent as absolute values, and the money row with key 0 comes first. Money of exactly
// 0 counts as not given, so it shows as 0 in list 2.
VScaleformValue SpaceFightUISync::goodsGroups(bool given) const {
  VScaleformValue groups = createArray();
  if ((mOffer.money < 0.0f) == given)
    appendGroup(groups, 0, text(3627), 0, static_cast<std::int32_t>(std::fabs(mOffer.money)));
  for (const GoodAmount& line : mOffer.goods)
    if ((line.amount < 0) == given) appendGoodGroup(groups, line.good, std::abs(line.amount));
  return groups;
}

// List 1 is what the player gives, and list 2 is what the enemy gives.
void SpaceFightUISync::fillList() {
  invokeMovie("_root.guiManager.diplomacy_fillList", 1, goodsGroups(true));
  invokeMovie("_root.guiManager.diplomacy_fillList", 2, goodsGroups(false));
}

// List 1 offers the player's cash, floored at 0, and the player's cargo. Any other list offers the
// enemy's OfferCap money and its cargo. The keys follow the same encoding makeOffer reads.
void SpaceFightUISync::sendPicklist(std::int32_t list) {
  if (!mLinks.world) return;
  VScaleformValue groups = createArray();
  if (list == 1) {
    const FarlaneBase::Player& player = mLinks.world->mPlayer;
    appendGroup(groups, 0, text(3627), 0, static_cast<std::int32_t>(std::max(player.getMoney(), 0.0f)));
    for (const FarlaneBase::CargoPacket& packet : player.getCargo()) appendGoodGroup(groups, packet.good, packet.amount);
  } else {
    const SpaceFightEncounter& encounter = mLinks.world->mSpaceFightOpponent;
    appendGroup(groups, 0, text(3627), 0,
                static_cast<std::int32_t>(encounter.dialogueValue(SpaceFightEncounter::OfferCap)));
    for (const GoodAmount& line : encounter.mCargo) appendGoodGroup(groups, line.good, line.amount);
  }
  invokeMovie("_root.guiManager.diplomacy_initPicklist", groups);
}

// Carries out an accepted demand or a deal, decides the fight and raises the loot.
void SpaceFightUISync::concludeDeal() {
  if (!mLinks.world) return;
  FarlaneBase::Player& player = mLinks.world->mPlayer;
  const FarlaneBase::SpaceFightDiplomacy& diplomacy = mLinks.world->mSpaceFightDiplomacy;
  // What a side cannot hand over is no deal, as an accepted demand the player cannot pay: the
  // fight goes on.
  if (!bothSidesHold(mOffer)) {
    mDiplomacyOutcome = Outcome::NoDeal;
    setGameState(GameState::Diplomacy, false);
    mLinks.resumeGame();
    mLinks.world->mSpacefightArena.resume();
    return;
  }
  // The worth is each amount times the good's base price, so given goods count negative. For
  // example, giving 10 units at price 20 for 150 money gives -200 + 150 = -50, and the player
  // loses by diplomacy.
  double worth = 0.0;
  std::int64_t lootCount = 0;
  FarlaneBase::LootRecord record;
  for (const GoodAmount& line : mOffer.goods) {
    // Given cargo leaves the hold now. Wanted goods go only into the loot record.
    worth += static_cast<double>(line.amount) * diplomacy.basePrice(line.good);
    if (line.amount < 0) {
      player.dumpCargo(line.good, -line.amount);
    } else if (line.amount > 0) {
      record.goods.push_back({line.good, line.amount});
      lootCount += line.amount;
    }
  }
  // Any total of 0 or less, including an even swap, counts as a loss.
  mResult =
      worth + mOffer.money <= 0.0 ? SpaceFightResult::PlayerLostByDiplomacy : SpaceFightResult::PlayerWonByDiplomacy;
  // A fight won by talking counts as won, with no fight time.
  if (mResult == SpaceFightResult::PlayerWonByDiplomacy)
    mLinks.world->mAchievementTracker.onEnemyShipDestroyed(FarlaneBase::SpacefightArena::EnemyDestroyedEvent, true,
                                                           false, -1.0f);
  setGameState(GameState::Diplomacy, false);
  record.money = mOffer.money;
  record.kind = mResult;
  // The game resumes here only when the hold can take every looted unit. Otherwise it stays
  // paused.
  if (player.getFreeCargoSpace() >= lootCount) mLinks.resumeGame();
  // The deal decides the fight at once, as a destroyed ship does: the scripts hear the result in
  // the same moment the money changes hands, so a quit at the loot screen cannot part the two.
  // The fight closes when the looting ends.
  mDealLoot = true;
  // mDealLoot is set only around decide. If decide emits the finished signal, onSpaceFightFinished
  // takes its deal branch and leaves closing the fight to the loot callback.
  mLinks.world->mSpacefightArena.decide(mResult);
  mDealLoot = false;
  // The record replaces mLoot only after decide returns, so it is what the loot signal carries.
  mLoot = std::move(record);
  raiseLoot(FarlaneBase::LootRecord::FinishedCallback::bind<&SpaceFightUISync::closeFight>(this));
}

// Listeners get a pointer to the mLoot member, which stays valid while this object lives. The
// finished callback they call is stored in the record.
void SpaceFightUISync::raiseLoot(FarlaneBase::LootRecord::FinishedCallback finished) {
  mLoot.finished = finished;
  mLinks.world->mSpacefightArena.mLootSignal.emit(&mLoot);
}

// ---- the end ----

void SpaceFightUISync::onSpaceFightFinished(std::int32_t result) {
  // The result is kept for closeFight, which passes it to the economy and pirate managers.
  mResult = result;
  // Nobody answers the intercom of a decided fight, and no ring may open a dialogue after it.
  mIntercomOpen = false;
  mPhoneRinging = false;
  hangUp();
  // A destroyed enemy gives up all its cargo and no money. Zeroing its OfferCap also empties its
  // money in any later picklist.
  if (result == SpaceFightResult::EnemyShipDestroyed && mLinks.world) {
    SpaceFightEncounter& encounter = mLinks.world->mSpaceFightOpponent;
    encounter.dialogueValue(SpaceFightEncounter::OfferCap) = 0.0f;
    mLoot = FarlaneBase::LootRecord();
    for (const GoodAmount& line : encounter.mCargo) mLoot.goods.push_back({line.good, line.amount});
    mLoot.money = 0.0f;
    mLoot.kind = result;
    raiseLoot(FarlaneBase::LootRecord::FinishedCallback::bind<&SpaceFightUISync::closeFight>(this));
  } else if (mDealLoot) {
    // The deal's loot follows and closes the fight.
  } else if (result == SpaceFightResult::PlayerShipDestroyed && mLinks.world) {
    // Losing the ship shows a game-over popup. Closing that popup returns to the main menu, and
    // closeFight does not run.
    mLinks.world->mPopupQueue.mPopupClosedSignal.connect(mPopupClosedCallback);
    mGameOverPopup = mLinks.world->mPopupQueue.addPopup(GameOverPopupKind, text(3629), text(3630), {text(3628)}, "");
  } else {
    closeFight();
  }
  // The buttons are hidden on every ending, including the ones that wait for loot or a popup.
  invokeMovie("_root.guiManager.showCommandButtons", false);
}

// Only the game-over popup this instance queued leads back to the menu.
void SpaceFightUISync::onPopupClosed(const FarlaneBase::Popup* popup, std::int32_t) {
  if (popup && popup->id == mGameOverPopup) mLinks.returnToMainMenu();
}

// Clears the fight and dialogue states, makes the solar view the only view, hides the buttons and
// ends the scene even without a world. The world steps follow the check.
void SpaceFightUISync::closeFight() {
  setGameState(GameState::SpaceFight, false);
  setGameState(GameState::Diplomacy, false);
  if (mStates) mStates->setExclusiveState(GameState::SolarView, QuillBase::GameStateGroup::View);
  invokeMovie("_root.guiManager.showCommandButtons", false);
  // Dropping the hull callbacks keeps the next fight's startFight from connecting them a second
  // time.
  mPlayerHullCallback.disconnectAll();
  mEnemyHullCallback.disconnectAll();
  mLinks.endScene();
  if (!mLinks.world) return;
  mLinks.world->mSpacefightArena.endFight();
  // Each tells the ship it fought, if it was one of theirs.
  const FarlaneBase::ContactInfo* opponent = mLinks.world->mSpaceFightOpponent.mContact;
  // Both managers get the same result and the opponent's contact, which may be null.
  mLinks.world->mEconomy.onSpaceFightFinished(mResult, opponent);
  mLinks.world->mPirates.onSpaceFightFinished(mResult, opponent);
  mLinks.world->mPlayer.setTaskEnvironment(FarlaneBase::TaskEnvironments::SpaceFlight);
  mIntercomOpen = false;
  mPhoneRinging = false;
  // Only results listed in ResultPopups post a popup, so a diplomacy win or a destroyed enemy
  // posts none.
  for (const ResultPopup& popup : ResultPopups)
    if (popup.result == mResult) {
      const std::string title = text(popup.title), body = text(popup.text),
                        ok = text(FarlaneBase::PopupQueue::OkButtonText);
      mLinks.world->mPopupQueue.postPopup("", title.c_str(), body.c_str(), ok.c_str(), nullptr, nullptr, nullptr);
    }
}

}  // namespace Quill::Farlane
