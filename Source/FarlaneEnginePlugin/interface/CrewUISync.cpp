/*
 * Keeps a Scaleform movie's crew bar, clipboard crew and relations pages, task manager and
 * promotion and fire popups in step with the player's crew. The constructor binds member callbacks
 * to world, player, clock, need, crew, popup and figure signals, and the destructor disconnects
 * them all. Simulation events push updates into the movie through invokeMovie and
 * invokeMovieMethod, and onMovieCall routes the movie's calls back into selection, plan edits,
 * promotion and firing. State shared across calls includes the selected slot, the slot whose pass
 * photo is shown or awaited, a pending promotion, a pending fire popup, the task manager tab and
 * one portrait per slot. Portraits and pass photos arrive asynchronously: constructFigure asks the
 * kit for a character, and onCharacterBuilt finishes the job when the kit signals.
 */
#include "interface/CrewUISync.h"

#include "host/Game.h"

#include "framework/QuillLog.h"
#include "framework/QuillRandom.h"
#include "framework/TextFormatter.h"
#include "framework/TransactionType.h"
#include "presentation/CharacterComponent.h"
#include "presentation/CharacterEntityConstructionKit.h"
#include "presentation/CrewBarPortrait.h"
#include "presentation/CrewCharacterManager.h"
#include "presentation/GameStateCamera.h"
#include "interface/TraitPairs.h"
#include "presentation/PlayerShip.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Modificator.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/Task.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/DescriptionSource.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/RenderContexts.h"
#include "Platform/engine/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace Quill::Farlane {

using FarlaneBase::CrewMember;
using FarlaneBase::TaskCatalogue;
using FarlaneBase::TaskEnvironments;
using QuillBase::GameState;

namespace {

// Marks a shift with no task: shift bar plans hold it where the movie sent a non-integer or
// negative value, and sendShiftBar shows FreeTimeIcon for it.
constexpr std::uint32_t FreeTime = static_cast<std::uint32_t>(QuillBase::None);
// The needs whose tooltips the bar shows, in its order.
constexpr std::int32_t TooltipNeeds[] = {
    FarlaneBase::TempNeeds::NeedForHealth,     FarlaneBase::TempNeeds::NeedForSleep,
    FarlaneBase::TempNeeds::NeedForFood,       FarlaneBase::TempNeeds::NeedForToilet,
    FarlaneBase::TempNeeds::NeedForHygiene,    FarlaneBase::TempNeeds::NeedForFitness,
    FarlaneBase::TempNeeds::NeedForEntertainment, FarlaneBase::TempNeeds::NeedForSocialInteraction};
// Level popups: title, then the message by gender 0, 1 and any other.
constexpr std::int32_t TopLevelTexts[] = {3285, 3287, 3286, 3288};
// Same layout as TopLevelTexts, used when the member lacks the experience for the next level.
constexpr std::int32_t NotYetTexts[] = {3289, 3291, 3290, 3292};
// The fire popup lists the Yes text first, so onPopupClosed treats button 0 as confirmation.
constexpr std::int32_t YesText = 3257;
constexpr std::int32_t NoText = 3258;
// Caps the relation values refreshMemberPage sends; its fixed array holds two leading values plus
// these seven.
constexpr std::int32_t MaxRelations = 7;

// Turns a text id into a movie string through UISync::OptionalText.
VScaleformValue textValue(std::int32_t id) { return VScaleformValue(std::string(UISync::OptionalText(id)).c_str()); }
VScaleformValue textValue(const std::string& text) { return VScaleformValue(text.c_str()); }

// Direction of change for the movie: 0.4 then 0.5 gives 1, 0.5 then 0.4 gives -1, equal values
// give 0.
std::int32_t trend(float previous, float current) { return previous < current ? 1 : previous > current ? -1 : 0; }

// Upper bounds are inclusive: 0.2 gives 0, 0.21 gives 1, 0.5 gives 2, and anything above 0.8,
// including values over 1, gives 4.
std::int32_t relationshipLevel(float value) {
  return value <= 0.2f ? 0 : value <= 0.4f ? 1 : value <= 0.6f ? 2 : value <= 0.8f ? 3 : 4;
}

}  // namespace

// Every callback is bound before any is connected, so a signal fired while later connections are
// made still reaches a bound handler.
CrewUISync::CrewUISync(VScaleformMovieInstance* movie, const CrewUISyncLinks& links)
    : UISync(movie), mLinks(links) {
  FarlaneBase::GameWorld& world = *mLinks.world;
  FarlaneBase::Player& player = world.mPlayer;
  mMovieCallback.bind<&CrewUISync::onMovieCall>(this);
  mTenMinutesCallback.bind<&CrewUISync::onTenMinutes>(this);
  mFrameCallback.bind<&CrewUISync::onFrame>(this);
  mHiredCallback.bind<&CrewUISync::onHired>(this);
  mDiedCallback.bind<&CrewUISync::onDied>(this);
  mFiredCallback.bind<&CrewUISync::onFired>(this);
  mNeedLevelCallback.bind<&CrewUISync::onNeedLevel>(this);
  mPromotableCallback.bind<&CrewUISync::onPromotable>(this);
  mEnvironmentCallback.bind<&CrewUISync::onEnvironmentChanged>(this);
  mPopupClosedCallback.bind<&CrewUISync::onPopupClosed>(this);
  mActivityCallback.bind<&CrewUISync::onActivityChanged>(this);
  mSickCallback.bind<&CrewUISync::onFellSick>(this);
  mStateCallback.bind<&CrewUISync::onCrewStateChanged>(this);
  mClickedCallback.bind<&CrewUISync::onMemberClicked>(this);
  mBuiltCallback.bind<&CrewUISync::onCharacterBuilt>(this);
  mTooltipCallback.bind<&CrewUISync::provideTooltip>(this);

  Game::ScaleformSignal.connect(mMovieCallback);
  world.mClock.mTenMinutesSignal.connect(mTenMinutesCallback);
  world.mClock.mLateRealTimeSignal.connect(mFrameCallback);
  player.mCrewMemberHiredSignal.connect(mHiredCallback);
  player.mCrewMemberDiedSignal.connect(mDiedCallback);
  player.mCrewMemberFiredSignal.connect(mFiredCallback);
  player.mCrewNeedLevelSignal.connect(mNeedLevelCallback);
  player.mCrewMemberPromotableSignal.connect(mPromotableCallback);
  player.mTaskEnvironmentChangedSignal.connect(mEnvironmentCallback);
  world.mPopupQueue.mPopupClosedSignal.connect(mPopupClosedCallback);
  FarlaneBase::NeedSystem::ActivityChangedSignal.connect(mActivityCallback);
  CrewMember::BecameSickSignal.connect(mSickCallback);
  CrewMember::CrewStateChangedSignal.connect(mStateCallback);
  // Figures and the construction kit are optional links; without them member clicks and built
  // characters are never handled.
  if (mLinks.figures) mLinks.figures->mCrewMemberClickedSignal.connect(mClickedCallback);
  if (mLinks.kit) mLinks.kit->mCharacterBuiltSignal.connect(mBuiltCallback);

  mCountdown = RefreshSeconds;
  mPassPhoto.loadImageResource("scaleform/clipboard.swf", "passphoto");
  // Tooltips are registered before the bar is filled so the movie has the provider id when it
  // first asks; the bar must be filled before selectFromBarPosition, which looks members up by
  // their stored bar positions.
  registerTooltips();
  fillCrewBar();
  selectFromBarPosition(mSelected);
}

CrewUISync::~CrewUISync() {
  // Portraits are dropped before the callbacks are disconnected and before the movie pointer is
  // cleared.
  for (auto& portrait : mPortraits) portrait.reset();
  mMovieCallback.disconnectAll();
  mTenMinutesCallback.disconnectAll();
  mFrameCallback.disconnectAll();
  mHiredCallback.disconnectAll();
  mDiedCallback.disconnectAll();
  mFiredCallback.disconnectAll();
  mNeedLevelCallback.disconnectAll();
  mPromotableCallback.disconnectAll();
  mEnvironmentCallback.disconnectAll();
  mPopupClosedCallback.disconnectAll();
  mActivityCallback.disconnectAll();
  mSickCallback.disconnectAll();
  mStateCallback.disconnectAll();
  mClickedCallback.disconnectAll();
  mBuiltCallback.disconnectAll();
  mTooltipCallback.disconnectAll();
  mPassPhoto.release();
  mMovie = nullptr;
}

// Returns nullptr when the registry lacks a world or game states, and also when allocation fails
// because of the nothrow new.
UISync* CrewUISync::Create(VScaleformMovieInstance* movie) {
  const UISyncGameLinks& game = mRegistry.game;
  if (!game.world || !game.states) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "CrewUISync: no world or game states");
    return nullptr;
  }
  // Optional crew links are copied when present, then world and states always come from the game
  // links.
  CrewUISyncLinks links = game.crew ? *game.crew : CrewUISyncLinks();
  links.world = game.world;
  links.states = game.states;
  return new (std::nothrow) CrewUISync(movie, links);
}

// ---- look-ups ----

CrewMember* CrewUISync::member(std::int32_t slot) const {
  // Only employed members count; out-of-range slots, missing members and non-CrewMember entries
  // all give nullptr.
  if (slot < 0 || slot >= SlotCount) return nullptr;
  auto* crewMember = dynamic_cast<CrewMember*>(mLinks.world->mPlayer.getCrewMember(slot));
  return crewMember && crewMember->isEmployed() ? crewMember : nullptr;
}

std::int32_t CrewUISync::slotOf(const CrewMember* crewMember) const {
  // A linear scan over employed members; null or unknown members give -1.
  for (std::int32_t slot = 0; slot < SlotCount; ++slot)
    if (crewMember && member(slot) == crewMember) return slot;
  return -1;
}

// False when no game states object is linked.
bool CrewUISync::stateSet(GameState::Enum state) const { return mLinks.states && mLinks.states->isSet(state); }

// Level plus the fraction of the way to the next level: level 3 with thresholds 100 and 200 and
// 150 experience gives 3.5. The fraction is capped at 0.999, so 250 experience still gives 3.999,
// and a zero or negative span gives exactly the level.
float CrewUISync::levelProgress(const CrewMember& crewMember) const {
  const float span = crewMember.nextLevelExperience() - crewMember.currentLevelExperience();
  const float progress =
      span > 0.0f ? (crewMember.experience() - crewMember.currentLevelExperience()) / span : 0.0f;
  return static_cast<float>(crewMember.level()) + std::min(0.999f, progress);
}

// ---- the crew bar ----

void CrewUISync::fillCrewBar() {
  for (std::int32_t slot = 0; slot < SlotCount; ++slot) {
    CrewMember* crewMember = member(slot);
    if (!crewMember) continue;
    // A stored position of -1 means the member has no saved bar position yet, so the slot index is
    // used.
    std::int32_t position = crewMember->mCrewBarSlot;
    if (position == -1) position = slot;
    // Of two members saved on one position, the later one moves to the lowest free position.
    bool taken = false;
    // Earlier slots already had their positions written by addMemberToBar, so the check compares
    // against final positions. Slots 0 and 1 both saved at 2: slot 0 keeps 2 and slot 1 takes the
    // first free position, usually 0.
    for (std::int32_t other = 0; other < slot && !taken; ++other) {
      const CrewMember* each = member(other);
      taken = each && each->mCrewBarSlot == position;
    }
    if (taken) position = firstFreeBarPosition();
    addMemberToBar(slot, position);
    updateMember(slot);
    // Sends the member's shift bar, the same work the need system's activity signal triggers.
    onActivityChanged(crewMember);
  }
  // The summary of all members is sent once, after every member is on the bar.
  updateAllMembers();
}

// Checks every member the player holds, employed or not, so a stale stored position still blocks
// that position; returns -1 when all SlotCount positions are held.
std::int32_t CrewUISync::firstFreeBarPosition() const {
  for (std::int32_t position = 0; position < SlotCount; ++position) {
    bool held = false;
    for (std::int32_t slot = 0; slot < SlotCount && !held; ++slot) {
      auto* each = dynamic_cast<CrewMember*>(mLinks.world->mPlayer.getCrewMember(slot));
      held = each && each->mCrewBarSlot == position;
    }
    if (!held) return position;
  }
  return -1;
}

void CrewUISync::setBarLoadingState(std::int32_t slot, bool shown) {
  invokeMovie("_root.guiManager.crewBar_setLoadingState", slot, shown);
}

// A member who already has a portrait shows it at once; otherwise the loading state is cleared and
// a figure is requested, and onCharacterBuilt sets it back to true when the portrait exists.
void CrewUISync::addMemberToBar(std::int32_t slot, std::int32_t position) {
  CrewMember* crewMember = member(slot);
  if (!crewMember) return;
  invokeMovie("_root.guiManager.crewBarAddMember", slot, position, crewMember->getName().c_str());
  if (mPortraits[static_cast<std::size_t>(slot)]) {
    setBarLoadingState(slot, true);
  } else {
    setBarLoadingState(slot, false);
    constructFigure(*crewMember);
  }
  // The position is stored after the movie call so firstFreeBarPosition and selectFromBarPosition
  // see the new placement.
  crewMember->mCrewBarSlot = position;
}

VScaleformValue CrewUISync::memberStatus(const CrewMember& crewMember) const {
  const FarlaneBase::ActivityCatalogue& activities = mLinks.world->mActivityCatalogue;
  const FarlaneBase::NeedSystem& needs = crewMember.needSystem();
  const std::int32_t count = std::max(0, needs.activeNeedCount());
  const float morale = crewMember.morale();
  const std::int32_t moraleTrend = crewMember.getMoraleTendency();
  VScaleformValue status = createArray();
  // The movie reads three places per need; the six leading values and the shown needs' three each
  // are written in order and grow the array past that where they need to, so a member with hidden
  // needs ends in undefined places.
  status.SetArraySize(3 + 3 * static_cast<unsigned>(count));
  // The first place is always 0; morale and its tendency follow.
  status.SetArrayElement(0, VScaleformValue(0));
  status.SetArrayElement(1, VScaleformValue(morale));
  status.SetArrayElement(2, VScaleformValue(static_cast<float>(moraleTrend)));
  // Places 3 to 5 describe the most urgent need. Its value is inverted and its trend negated, so a
  // fill of 0.3 falling to 0.2 is sent as 0.8 with trend 1.
  const FarlaneBase::Need* urgent = needs.sortedNeed(0);
  if (urgent) {
    status.SetArrayElement(3, VScaleformValue(activities.need(static_cast<std::int32_t>(urgent->needId())).mIconId));
    status.SetArrayElement(4, VScaleformValue(1.0f - urgent->mValue));
    status.SetArrayElement(5, VScaleformValue(-trend(urgent->mPreviousValue, urgent->mValue)));
  }
  unsigned next = 6;
  for (std::int32_t i = 0; i < count; ++i) {
    const FarlaneBase::Need* need = needs.need(i);
    // Hidden needs are skipped without leaving gaps, so the shown needs sit next to each other
    // from place 6.
    if (!need || !need->mDefinition.mShown) continue;
    status.SetArrayElement(next++, VScaleformValue(need->mDefinition.mIconId));
    status.SetArrayElement(next++, VScaleformValue(need->mValue));
    status.SetArrayElement(next++, VScaleformValue(trend(need->mPreviousValue, need->mValue)));
  }
  return status;
}

void CrewUISync::updateMember(std::int32_t slot) {
  CrewMember* crewMember = member(slot);
  if (!crewMember || !mMovie) return;
  // The movie receives the slot, the member's bar position and the status array from memberStatus.
  const VScaleformValue args[] = {VScaleformValue(slot), VScaleformValue(crewMember->mCrewBarSlot),
                                  memberStatus(*crewMember)};
  invokeMovieMethod("_root.guiManager.crewBarUpdateMember", args, 3);
}

void CrewUISync::updateAllMembers() {
  if (!mMovie) return;
  VScaleformValue all = createArray();
  unsigned next = 0;
  for (std::int32_t slot = 0; slot < SlotCount; ++slot) {
    CrewMember* crewMember = member(slot);
    if (!crewMember) continue;
    const FarlaneBase::Need* urgent = crewMember->needSystem().sortedNeed(0);
    const FarlaneBase::Task* task = crewMember->currentTask();
    all.SetArrayElement(next++, VScaleformValue(slot));
    all.SetArrayElement(next++, VScaleformValue(crewMember->morale()));
    all.SetArrayElement(next++, VScaleformValue(urgent ? 1.0f - urgent->mValue : 1.0f));
    all.SetArrayElement(next++, textValue(task ? task->mNameTextId : NoTaskText));
  }
  invokeMovieMethod("_root.guiManager.crewBarUpdateAllMembers", &all);
}

// Tells the movie to select the slot and then applies the selection here; applySelection alone is
// used when the movie itself already made the selection.
void CrewUISync::selectMember(std::int32_t slot) {
  if (slot < 0 || slot >= SlotCount) return;
  invokeMovie("_root.guiManager.crewBarSelectMember", slot);
  applySelection(slot);
}

void CrewUISync::applySelection(std::int32_t slot) {
  mSelected = slot;
  // While socializing is being set, the bar entry and ship highlight are left alone and only the
  // open clipboard page follows the selection.
  if (!stateSet(GameState::SetSocialize)) {
    updateMember(slot);
    if (mLinks.ship) mLinks.ship->highlightCharacter(slot);
  }
  if (stateSet(GameState::ClipboardTasks)) {
    updateTaskManager(slot);
  } else if (stateSet(GameState::ClipboardCrew)) {
    showMemberPage(slot);
    showRelationsPage(slot);
  }
}

void CrewUISync::selectFromBarPosition(std::int32_t position) {
  for (int step = 0; step < SlotCount; ++step) {
    // Positions are tried from the given one onward and wrap around; the double modulo keeps
    // negative positions in range, so -1 with 8 slots becomes 7.
    const std::int32_t wanted = ((position + step) % SlotCount + SlotCount) % SlotCount;
    for (std::int32_t slot = 0; slot < SlotCount; ++slot) {
      CrewMember* crewMember = member(slot);
      if (crewMember && crewMember->mCrewBarSlot == wanted) {
        selectMember(slot);
        return;
      }
    }
  }
  if (!mMovie) return;
  // With no employed member at any position, the crew page is cleared with four empty arrays.
  VScaleformValue empty[4] = {createArray(), createArray(), createArray(), createArray()};
  invokeInitClipboardCrew(mMovie, empty);
}

void CrewUISync::needStateChanged(std::int32_t slot, std::int32_t icon, std::int32_t level) {
  if (!mMovie) return;
  VScaleformValue values = createArray();
  values.SetArraySize(3);
  values.SetArrayElement(0, VScaleformValue(slot));
  values.SetArrayElement(1, VScaleformValue(icon));
  values.SetArrayElement(2, VScaleformValue(level));
  invokeMovieMethod("_root.guiManager.needStateChanged", &values);
}

// A member is socializing when any room of the player ship has a social pair that includes them.
bool CrewUISync::isSocializing(const CrewMember& crewMember) const {
  const FarlaneBase::SocialMember* self = &crewMember;
  for (const auto& room : mLinks.world->mPlayerShip.interior().rooms()) {
    const FarlaneBase::SocialPair* pair = room->socialPair();
    if (pair && (pair->mFirst == self || pair->mSecond == self)) return true;
  }
  return false;
}

void CrewUISync::sendShiftBar(std::int32_t slot, std::int32_t environment, const std::vector<std::uint32_t>& plan) {
  CrewMember* crewMember = member(slot);
  if (!crewMember || !mMovie) return;
  const TaskCatalogue& catalogue = mLinks.world->mTaskCatalogue;
  VScaleformValue icons = createArray();
  std::int32_t shown = environment;
  // At a station the bar shows a single station icon instead of the plan.
  if (environment == TaskEnvironments::SpaceStation) {
    icons.SetArraySize(1);
    icons.SetArrayElement(0, VScaleformValue(StationIcon));
  } else if (isSocializing(*crewMember)) {
    shown = TaskEnvironments::SpaceStation;
    icons.SetArraySize(1);
    icons.SetArrayElement(0, VScaleformValue(SocializingIcon));
  } else {
    icons.SetArraySize(static_cast<unsigned>(plan.size()));
    for (unsigned i = 0; i < plan.size(); ++i) {
      const std::uint32_t task = plan[i];
      // Free time and ids past the catalogue both show FreeTimeIcon, so the icon array always has
      // one entry per plan entry.
      const bool known = task != FreeTime && task < static_cast<std::uint32_t>(TaskCatalogue::TaskCount);
      icons.SetArrayElement(
          i, VScaleformValue(known ? catalogue.task(static_cast<std::int32_t>(task)).mIconNumber : FreeTimeIcon));
    }
  }
  const VScaleformValue args[] = {VScaleformValue(slot), VScaleformValue(shown), icons};
  invokeMovieMethod("_root.guiManager.updateCrewBarShiftBar", args, 3);
}

// Converts movie values into a plan and shows it for the environment the member is in now, not the
// one the values were edited for.
void CrewUISync::updateShiftBar(std::int32_t slot, const std::vector<VScaleformValue>& tasks) {
  CrewMember* crewMember = member(slot);
  if (!crewMember) return;
  std::vector<std::uint32_t> plan;
  plan.reserve(tasks.size());
  for (const VScaleformValue& task : tasks)
    plan.push_back(task.IsInt() && task.GetInt() >= 0 ? static_cast<std::uint32_t>(task.GetInt()) : FreeTime);
  sendShiftBar(slot, static_cast<std::int32_t>(crewMember->taskEnvironment()), plan);
}

void CrewUISync::updateShiftBars(std::int32_t environment) {
  for (std::int32_t slot = 0; slot < SlotCount; ++slot) {
    CrewMember* crewMember = member(slot);
    if (!crewMember) continue;
    // None asks for each member's own environment; any other value forces that environment for
    // every member.
    const std::int32_t e = environment == QuillBase::None ? static_cast<std::int32_t>(crewMember->taskEnvironment())
                                                          : environment;
    std::vector<std::uint32_t> plan;
    // An environment outside the member's plans leaves the plan empty, so no plan icons are sent.
    if (e >= 0 && e < CrewMember::EnvironmentCount) plan = crewMember->taskPlan(e).mTaskTypes;
    // In a fight only the first planned task is shown.
    if (e == TaskEnvironments::SpaceFight && plan.size() > 1) plan.resize(1);
    sendShiftBar(slot, e, plan);
  }
}

// Called by the need system's activity signal and by fillCrewBar; members not on the bar are
// ignored.
void CrewUISync::onActivityChanged(CrewMember* crewMember) {
  const std::int32_t slot = slotOf(crewMember);
  if (slot < 0) return;
  const std::int32_t e = static_cast<std::int32_t>(crewMember->taskEnvironment());
  std::vector<std::uint32_t> plan = crewMember->taskPlan(e).mTaskTypes;
  if (e == TaskEnvironments::SpaceFight && plan.size() > 1) plan.resize(1);
  sendShiftBar(slot, e, plan);
}

void CrewUISync::onFrame(float seconds) {
  // The countdown keeps falling even when nothing is pending, so a refresh requested after a quiet
  // stretch happens on the next frame, and further ones wait RefreshSeconds.
  mCountdown -= seconds;
  if (!mRefreshPending || mCountdown > 0.0f) return;
  updateMember(mSelected);
  updateAllMembers();
  mCountdown = RefreshSeconds;
  mRefreshPending = false;
}

// Marks the bar for the next frame refresh and redraws the crew page at once only while the
// clipboard shows the crew screen.
void CrewUISync::onTenMinutes(double) {
  mRefreshPending = true;
  if (stateSet(GameState::Clipboard) && stateSet(GameState::ClipboardCrew)) refreshMemberPage(mSelected);
}

void CrewUISync::onHired(std::int32_t slot, FarlaneBase::PlayerCrewMember*) {
  // Forgets the shown pass photo so the next page request rebuilds it even for the same slot.
  mShownMember = -1;
  addMemberToBar(slot, firstFreeBarPosition());
  updateMember(slot);
  updateAllMembers();
  updateShiftBars(QuillBase::None);
}

void CrewUISync::onDied(std::int32_t slot, FarlaneBase::PlayerCrewMember*) {
  invokeMovie("_root.guiManager.crewBarMemberDied", slot);
  if (stateSet(GameState::ClipboardCrew)) {
    showMemberPage(mSelected);
    showRelationsPage(mSelected);
  }
}

void CrewUISync::onFired(std::int32_t slot, FarlaneBase::PlayerCrewMember* crewMember) {
  // The portrait is dropped first so a later hire into this slot builds a new one.
  if (slot >= 0 && slot < SlotCount) mPortraits[static_cast<std::size_t>(slot)].reset();
  invokeMovie("_root.guiManager.crewBarRemoveMember", slot);
  auto* fired = dynamic_cast<CrewMember*>(crewMember);
  // The fired member's stored bar position is read before it is cleared to -1, which frees that
  // position for firstFreeBarPosition; when the cast fails the slot stands in.
  const std::int32_t position = fired ? fired->mCrewBarSlot : slot;
  if (fired) fired->mCrewBarSlot = -1;
  selectFromBarPosition(position);
  // The pages show the slot numbered like the removed bar position.
  showMemberPage(position);
  showRelationsPage(position);
}

void CrewUISync::onNeedLevel(std::int32_t slot, std::uint32_t needId, std::uint32_t level) {
  // Need ids past the catalogue are ignored.
  if (needId >= static_cast<std::uint32_t>(FarlaneBase::ActivityCatalogue::NeedCount)) return;
  const std::int32_t icon = mLinks.world->mActivityCatalogue.need(static_cast<std::int32_t>(needId)).mIconId;
  needStateChanged(slot, icon, static_cast<std::int32_t>(level));
}

void CrewUISync::onPromotable(FarlaneBase::PlayerCrewMember* crewMember) {
  const std::int32_t slot = slotOf(dynamic_cast<CrewMember*>(crewMember));
  // Level 3 marks the member as promotable; endPromotion later sends level 0 with the same icon to
  // clear the mark.
  if (slot >= 0) needStateChanged(slot, PromotionIcon, 3);
}

void CrewUISync::onCrewStateChanged(CrewMember* crewMember, std::uint32_t, std::uint32_t newState) {
  // States past the StateLooks table get icon -1 and text id 0.
  const StateLook look = newState < std::size(StateLooks) ? StateLooks[newState] : StateLook{-1, 0};
  invokeMovie("_root.guiManager.crewBarSetMemberState", slotOf(crewMember), look.icon, textValue(look.textId));
}

void CrewUISync::onFellSick(CrewMember* crewMember) {
  // Only members on this bar get a sickness notification.
  if (!crewMember || slotOf(crewMember) < 0) return;
  // The text is data: its placeholder is filled, never read as a format.
  mLinks.world->mPopupQueue.postNotification(
      QuillBase::formatText(LocalizedText(SickNotificationText), {crewMember->getName()}),
      FarlaneBase::PopupQueue::NotificationKindWithPopup);
}

void CrewUISync::onMemberClicked(FarlaneBase::PlayerCrewMember* crewMember) {
  const std::int32_t slot = slotOf(dynamic_cast<CrewMember*>(crewMember));
  if (slot >= 0) selectMember(slot);
}

void CrewUISync::onCharacterBuilt(BuiltCharacter* record) {
  if (!record || record->mId == static_cast<std::uint32_t>(QuillBase::None) || !record->mPassPhoto) return;
  // The pass photo is finished only when the built id matches the one requestPassPhoto is waiting
  // for; mAwaitedPhoto then goes back to -1.
  if (static_cast<std::int64_t>(record->mId) == mAwaitedPhoto) {
    // The photo is shown through a texture of the renderable target's name and size.
    const VisRenderableTexture_cl& photo = *record->mPassPhoto.get();
    mPhotoTexture = new VTextureObject(photo.GetName(), photo.GetTextureWidth(), photo.GetTextureHeight());
    mPassPhoto.assignTexture(mPhotoTexture.get(), mMovie);
    invokeMovie("_root.guiManager.clipboard_setLoadingState", true);
    mAwaitedPhoto = -1;
  }
  // The same build may also supply a bar portrait for the member whose presented identity matches.
  VisBaseEntity_cl* body = record->mPortrait[AppearancePart::Body];
  for (std::int32_t slot = 0; slot < SlotCount; ++slot) {
    CrewMember* crewMember = member(slot);
    if (!crewMember || crewMember->presentedIdentity().mId != record->mId) continue;
    // A slot that already has a portrait, or a build without a body, gets no new portrait; the
    // search stops at the first matching member either way.
    if (mPortraits[static_cast<std::size_t>(slot)] || !body) return;
    char imageName[32];
    std::snprintf(imageName, sizeof imageName, "portraitSlot_%i", static_cast<int>(slot));
    // The body is moved to the origin and the preview camera is attached to it before the portrait
    // takes the slot's image name.
    body->SetPosition(hkvVec3(0.0f, 0.0f, 0.0f));
    auto portrait = std::make_unique<CrewBarPortrait>(mMovie, body, imageName);
    if (ModelPreviewComponent* preview = portrait->component()) {
      if (VisRenderContext_cl* context = preview->GetRenderContext())
        context->GetCamera()->AttachToEntity(body, hkvVec3(0.0f, 0.0f, 0.0f));
      preview->setCameraTransform(Game::PortraitCamPosition, Game::PortraitCamOrientation);
    }
    mPortraits[static_cast<std::size_t>(slot)] = std::move(portrait);
    setBarLoadingState(slot, true);
    return;
  }
}

void CrewUISync::registerTooltips() {
  FarlaneBase::DescriptionSource& tooltips = mLinks.world->mDescriptionSource;
  tooltips.mRequestSignal.connect(mTooltipCallback);
  // Draws a new key from the shared counter, so each instance answers tooltip requests only for
  // its own id.
  mTooltipProviderId = ++tooltips.mKeyCounter;
  if (!mMovie) return;
  VScaleformValue values = createArray();
  // One id place plus one tooltip key for each of the eight needs in TooltipNeeds: nine elements.
  values.SetArraySize(1 + static_cast<unsigned>(std::size(TooltipNeeds)));
  values.SetArrayElement(0, VScaleformValue(mTooltipProviderId));
  unsigned next = 1;
  for (std::int32_t need : TooltipNeeds)
    values.SetArrayElement(next++, VScaleformValue(mLinks.world->mActivityCatalogue.need(need).mTooltipKey));
  invokeMovieMethod("_root.guiManager.crewBar_setTooltips", &values);
}

void CrewUISync::provideTooltip(FarlaneBase::TooltipKey id, std::string* title, std::string* text) {
  // Answers only its own id, and only when both strings are still empty, so text already filled by
  // another provider is kept.
  if (!title || !text || !title->empty() || !text->empty() || id != mTooltipProviderId) return;
  const CrewMember* crewMember = member(mSelected);
  if (!crewMember) return;
  // The body is bounded; an entry that does not fit whole is left out with all after it.
  std::string body;
  float sum = 0.0f;
  bool full = false;
  for (const FarlaneBase::MoodModifier* effect : crewMember->moraleEffects()) {
    if (!effect) continue;
    // Every effect counts toward the title's sum, including those that are zero, undescribed or
    // left out of a full body.
    const float value = effect->value() * effect->factor();
    sum += value;
    if (value == 0.0f || effect->mDescription.empty() || full) continue;
    std::string entry = (body.empty() ? std::string() : std::string("<BR>")) +
                        Labelled(effect->mDescription, QuillBase::formatDecimal(value, 2, Numbers()));
    // With a bound of 100 bytes, a 90-byte body and a 15-byte entry give 105, which is more than
    // 99, so the body stops growing.
    if (body.size() + entry.size() > TooltipBytes - 1) {
      full = true;
      continue;
    }
    body += entry;
  }
  *title = Labelled(LocalizedText(MoraleTooltipText), QuillBase::formatDecimal(sum, 2, Numbers()));
  *text = body;
}

// ---- the clipboard pages ----

VScaleformValue CrewUISync::specialPairs(const CrewMember& crewMember) const {
  // Fills an array with trait pairs from the member's identity and level; showRelationsPage reads
  // six of its elements.
  VScaleformValue pairs = createArray();
  setTraitPairs(pairs, mLinks.world->mTaskCatalogue, crewMember.identity(), crewMember.level());
  return pairs;
}

void CrewUISync::requestPassPhoto(std::int32_t slot) {
  CrewMember* crewMember = member(slot);
  // Does nothing when the slot's photo is already shown or requested; otherwise the clipboard
  // shows its loading state until onCharacterBuilt finishes the photo.
  if (!crewMember || slot == mShownMember) return;
  mShownMember = slot;
  invokeMovie("_root.guiManager.clipboard_setLoadingState", false);
  mAwaitedPhoto = crewMember->presentedIdentity().mId;
  constructFigure(*crewMember);
}

void CrewUISync::constructFigure(CrewMember& crewMember) {
  // Without a construction kit no figure, portrait or photo is ever built.
  if (!mLinks.kit) return;
  const std::int32_t gender = mLinks.kit->constructCharacter(crewMember.presentedIdentity());
  // The kit's gender is stored only when it built a figure and the member has no presented gender
  // yet, so a recorded gender is never overwritten.
  if (gender != CharacterEntityConstructionKit::NoFigure &&
      crewMember.presentedFigureGender() == static_cast<std::int32_t>(QuillBase::None))
    crewMember.setPresentedFigureGender(gender);
}

void CrewUISync::showMemberPage(std::int32_t slot) {
  CrewMember* crewMember = member(slot);
  if (!crewMember || !mMovie) return;
  const FarlaneBase::GameWorld& world = *mLinks.world;
  const TaskCatalogue& catalogue = world.mTaskCatalogue;
  const FarlaneBase::CharacterIdentity& identity = crewMember->identity();
  const std::uint32_t state = crewMember->getCrewState();
  // States past the StateLooks table get icon -1 and text id 0, as in onCrewStateChanged.
  const StateLook look = state < std::size(StateLooks) ? StateLooks[state] : StateLook{-1, 0};

  VScaleformValue details = createArray();
  // The movie reads thirteen fixed places: slot, name, race, gender, religion, level progress,
  // promotable flag, morale, wage, state icon and text, status text and quote.
  details.SetArraySize(13);
  details.SetArrayElement(0, VScaleformValue(slot));
  details.SetArrayElement(1, textValue(crewMember->getName()));
  details.SetArrayElement(2, textValue(identity.mRace.mText));
  details.SetArrayElement(3, textValue(identity.mGender.mText));
  details.SetArrayElement(4, textValue(identity.mReligion.mText));
  details.SetArrayElement(5, VScaleformValue(levelProgress(*crewMember)));
  // True once experience reaches the next level's threshold, the same test showPromotion uses.
  details.SetArrayElement(6, VScaleformValue(crewMember->experience() >= crewMember->nextLevelExperience()));
  details.SetArrayElement(7, VScaleformValue(crewMember->morale()));
  details.SetArrayElement(8, VScaleformValue(crewMember->getWage()));
  details.SetArrayElement(9, VScaleformValue(look.icon));
  details.SetArrayElement(10, textValue(look.textId));
  const std::int32_t* moraleTexts = world.mActivityCatalogue.mMoraleTexts;
  details.SetArrayElement(11, textValue(crewMember->getStatusText(moraleTexts, FarlaneBase::GameWorld::LocalizedText)));
  details.SetArrayElement(12, textValue(identity.mQuoteTextId));

  VScaleformValue skills = createArray();
  skills.SetArraySize(3 * static_cast<unsigned>(std::max(0, crewMember->skillCount())));
  unsigned next = 0;
  for (int i = 0; i < CrewMember::SkillSlots; ++i) {
    const CrewMember::SkillSlot& skill = crewMember->skill(i);
    // Skills at level zero or below, and ids past the catalogue, are left out; shown levels are
    // scaled by five, so 0.6 becomes 3.0.
    if (!(skill.mLevel > 0.0f) || skill.mSkillId >= static_cast<std::uint32_t>(TaskCatalogue::SkillCount)) continue;
    const FarlaneBase::SkillDefinition& definition = catalogue.skill(static_cast<std::int32_t>(skill.mSkillId));
    skills.SetArrayElement(next++, textValue(definition.mNameTextId));
    skills.SetArrayElement(next++, VScaleformValue(skill.mLevel * 5.0f));
    skills.SetArrayElement(next++, VScaleformValue(static_cast<unsigned>(definition.mTooltipKey)));
  }

  VScaleformValue specials = createArray();
  specials.SetArraySize(2 * static_cast<unsigned>(crewMember->specials().size()));
  next = 0;
  for (const auto& special : crewMember->specials()) {
    // Null specials are skipped, so their places at the end of the array stay unset.
    if (!special) continue;
    specials.SetArrayElement(next++, textValue(special->mNameTextId));
    specials.SetArrayElement(next++, VScaleformValue(static_cast<unsigned>(special->mTooltipKey)));
  }

  VScaleformValue args[4] = {details, skills, specials, specialPairs(*crewMember)};
  invokeInitClipboardCrew(mMovie, args);
  // The photo is requested after the page is sent, so the page appears before the photo is built.
  requestPassPhoto(slot);
}

void CrewUISync::refreshMemberPage(std::int32_t slot) {
  CrewMember* crewMember = member(slot);
  if (!crewMember || !mMovie) return;
  const FarlaneBase::Player& player = mLinks.world->mPlayer;
  // Morale and level progress come first, then relation values; places with no living partner are
  // sent default-constructed.
  VScaleformValue values[9];
  values[0] = VScaleformValue(crewMember->morale());
  values[1] = VScaleformValue(levelProgress(*crewMember));
  int next = 2;
  // A dead member sends no relation values.
  if (crewMember->getCrewState() != FarlaneBase::CrewState::Dead) {
    for (std::int32_t other : player.getEmployedSlots()) {
      const CrewMember* partner = member(other);
      if (!partner || partner == crewMember || partner->getCrewState() == FarlaneBase::CrewState::Dead) continue;
      // Stops after seven partners, the most the array can hold.
      if (next >= 2 + MaxRelations) break;
      const FarlaneBase::CrewRelationship* relationship = player.findRelationship(crewMember, partner);
      // A partner with no recorded relationship is sent as 0.
      values[next++] = VScaleformValue(relationship ? relationship->mValue : 0.0f);
    }
  }
  invokeMovieMethod("_root.guiManager.updateClipboardCrew", values, 9);
}

void CrewUISync::showRelationsPage(std::int32_t slot) {
  CrewMember* crewMember = member(slot);
  if (!crewMember || !mMovie) return;
  const FarlaneBase::GameWorld& world = *mLinks.world;
  const FarlaneBase::Player& player = world.mPlayer;
  const TaskCatalogue& catalogue = world.mTaskCatalogue;
  VScaleformValue relations = createArray();
  if (crewMember->getCrewState() != FarlaneBase::CrewState::Dead) {
    // Sized for nine values per living member, while only partners with a relationship are
    // written.
    relations.SetArraySize(9 * static_cast<unsigned>(std::max(0, player.getNumberOfLivingCrewMembers())));
    QuillBase::QuillRandom random;
    // The seed mixes the member's appearance seed with the whole part of game time, so the chosen
    // texts stay the same while that number is unchanged and change when it advances.
    random.seed(crewMember->presentedIdentity().mAppearanceSeed +
                static_cast<std::uint32_t>(static_cast<std::int64_t>(world.getGameTime())));
    unsigned next = 0;
    for (std::int32_t other : player.getEmployedSlots()) {
      CrewMember* partner = member(other);
      if (!partner || partner == crewMember || partner->getCrewState() == FarlaneBase::CrewState::Dead) continue;
      const FarlaneBase::CrewRelationship* relationship = player.findRelationship(crewMember, partner);
      if (!relationship) continue;
      const std::int32_t level = relationshipLevel(relationship->mValue);
      const FarlaneBase::RelationTextGroup& group = catalogue.relationGroup(level);
      // The partner's presented figure gender picks which text list is used.
      const std::int32_t* list = partner->presentedFigureGender() == 0 ? group.mFirstTexts : group.mSecondTexts;
      int length = 0;
      while (length < FarlaneBase::RelationTextGroup::TextCount && list[length] != 0) ++length;
      std::string text;
      if (length > 0) text = LocalizedText(list[random.nextIntBetween(0, static_cast<std::uint32_t>(length - 1))]);
      relations.SetArrayElement(next++, textValue(partner->getName()));
      relations.SetArrayElement(next++, textValue(text));
      relations.SetArrayElement(next++, VScaleformValue(relationship->mValue));
      const VScaleformValue pairs = specialPairs(*partner);
      // The six pair values are reordered: even places first, then odd places, so the movie gets
      // two groups of three.
      for (unsigned k = 0; k < 3; ++k) relations.SetArrayElement(next++, pairs.GetArrayElement(2 * k));
      for (unsigned k = 0; k < 3; ++k) relations.SetArrayElement(next++, pairs.GetArrayElement(2 * k + 1));
    }
  }
  invokeMovieMethod("_root.guiManager.initClipboardRelations", &relations);
}

bool CrewUISync::canDoTask(const CrewMember& crewMember, std::int32_t environment,
                           const FarlaneBase::TaskDefinition& definition) const {
  // Only flight and fight have task registries; every other environment gives false.
  if (environment != TaskEnvironments::SpaceFlight && environment != TaskEnvironments::SpaceFight) return false;
  if (!crewMember.hasSkill(static_cast<std::uint32_t>(definition.mRequiredSkill), definition.mMinimumSkillLevel))
    return false;
  const FarlaneBase::ShipInterior& interior = mLinks.world->mPlayerShip.interior();
  const FarlaneBase::ShipTaskRegistry& registry =
      environment == TaskEnvironments::SpaceFlight ? interior.mFlightTasks : interior.mFightTasks;
  return registry.hasTask(definition.mTaskId);
}

void CrewUISync::updateTaskManager(std::int32_t slot) {
  CrewMember* crewMember = member(slot);
  if (!crewMember || !mMovie) return;
  const TaskCatalogue& catalogue = mLinks.world->mTaskCatalogue;
  const std::int32_t tab = mTaskManagerTab;
  // The tab number picks one bit of a task's environment flags: tab 0 tests 1, tab 1 tests 2.
  const std::int32_t tabFlag = 1 << tab;
  // The member's value of a skill, x 5; false when it has no entry of that skill.
  auto skillValue = [crewMember](std::int32_t skillId, int& value) {
    for (int i = 0; i < CrewMember::SkillSlots; ++i) {
      const CrewMember::SkillSlot& skill = crewMember->skill(i);
      if (skill.mSkillId == static_cast<std::uint32_t>(skillId) && skillId != QuillBase::None) {
        // The level times five is truncated: 0.75 becomes 3.
        value = static_cast<int>(skill.mLevel * 5.0f);
        return true;
      }
    }
    return false;
  };
  VScaleformValue tasks = createArray();
  unsigned next = 0;
  for (std::int32_t index = 0; index < TaskCatalogue::TaskCount; ++index) {
    const FarlaneBase::TaskDefinition& definition = catalogue.task(index);
    int value = 0;
    // Only tasks of the current tab whose required skill the member has are listed, each with five
    // values.
    if (!(definition.mEnvironmentFlags & tabFlag) || !skillValue(definition.mRequiredSkill, value)) continue;
    tasks.SetArrayElement(next++, VScaleformValue(definition.mTaskId));
    tasks.SetArrayElement(next++, textValue(definition.mNameTextId));
    tasks.SetArrayElement(next++, VScaleformValue(definition.mIconNumber));
    tasks.SetArrayElement(next++, VScaleformValue(value));
    tasks.SetArrayElement(next++, VScaleformValue(canDoTask(*crewMember, tab, definition)));
  }
  const std::vector<std::uint32_t>& plan = crewMember->taskPlan(tab).mTaskTypes;
  VScaleformValue entries = createArray();
  entries.SetArraySize(5 * static_cast<unsigned>(plan.size()));
  next = 0;
  for (std::uint32_t task : plan) {
    // A plan entry outside the catalogue, such as free time, keeps its place as five nulls.
    if (task >= static_cast<std::uint32_t>(TaskCatalogue::TaskCount)) {
      VScaleformValue none;
      none.SetNull();
      for (int i = 0; i < 5; ++i) entries.SetArrayElement(next++, none);
      continue;
    }
    const FarlaneBase::TaskDefinition& definition = catalogue.task(static_cast<std::int32_t>(task));
    int value = 0;
    VScaleformValue skill;
    if (skillValue(definition.mRequiredSkill, value))
      skill = VScaleformValue(value);
    else
      skill.SetNull();
    entries.SetArrayElement(next++, VScaleformValue(static_cast<int>(task)));
    entries.SetArrayElement(next++, textValue(definition.mNameTextId));
    entries.SetArrayElement(next++, VScaleformValue(definition.mIconNumber));
    entries.SetArrayElement(next++, skill);
    entries.SetArrayElement(next++, VScaleformValue(canDoTask(*crewMember, tab, definition)));
  }
  const VScaleformValue args[] = {VScaleformValue(slot), VScaleformValue(tab),
                                  VScaleformValue(static_cast<int>(plan.size())), tasks, entries};
  invokeMovieMethod("_root.guiManager.updateTaskManager", args, 5);
  // The task manager shows the member's pass photo as well, requested after the data is sent.
  requestPassPhoto(slot);
}

void CrewUISync::onTaskManagerArrayUpdate(std::int32_t slot, std::int32_t environment, const VScaleformValue& tasks) {
  CrewMember* crewMember = member(slot);
  // Invalid slots and environments change nothing.
  if (!crewMember || environment < 0 || environment >= CrewMember::EnvironmentCount) return;
  // A plan names one task (0-12) or free time per shift; any other array changes nothing.
  if (tasks.GetArraySize() != static_cast<unsigned>(ShiftCount)) return;
  std::vector<std::uint32_t> plan;
  std::vector<VScaleformValue> values;
  for (unsigned i = 0; i < tasks.GetArraySize(); ++i) {
    const VScaleformValue value = tasks.GetArrayElement(i);
    // Any non-integer or out-of-range entry rejects the whole array before the plan is touched.
    if (!value.IsInt()) return;
    const int task = value.GetInt();
    if (task != QuillBase::None && (task < 0 || task >= TaskCatalogue::TaskCount)) return;
    plan.push_back(static_cast<std::uint32_t>(task));
    values.push_back(value);
  }
  crewMember->setShiftPlan(static_cast<TaskEnvironments::Enum>(environment), plan);
  // The values are passed on to the shift bar only when the edited environment is the one the
  // member is in now.
  if (static_cast<std::uint32_t>(environment) != crewMember->taskEnvironment()) values.clear();
  updateShiftBar(slot, values);
}

void CrewUISync::showPromotion(std::int32_t slot) {
  CrewMember* crewMember = member(slot);
  if (!crewMember || !mMovie) return;
  const TaskCatalogue& catalogue = mLinks.world->mTaskCatalogue;
  const std::int32_t gender = crewMember->getGender();
  auto message = [&](const std::int32_t (&texts)[4]) {
    VScaleformValue buttons = createArray();
    buttons.SetArraySize(1);
    buttons.SetArrayElement(0, VScaleformValue("OK"));
    // Gender 0 picks the second id, 1 the third, and any other value the fourth.
    const std::int32_t textId = gender == 0 ? texts[1] : gender == 1 ? texts[2] : texts[3];
    VScaleformValue popup = createArray();
    popup.SetArraySize(4);
    popup.SetArrayElement(0, VScaleformValue(0));
    popup.SetArrayElement(1, textValue(texts[0]));
    popup.SetArrayElement(2, textValue(QuillBase::formatText(LocalizedText(textId), {crewMember->getName()})));
    popup.SetArrayElement(3, buttons);
    invokeMovieMethod("_root.guiManager.showPopup", &popup);
  };
  // A member at MaxLevel gets the top-level message; one below the next threshold gets the not-yet
  // message; neither changes pending state.
  if (crewMember->level() >= MaxLevel) {
    message(TopLevelTexts);
    return;
  }
  if (crewMember->experience() < crewMember->nextLevelExperience()) {
    message(NotYetTexts);
    return;
  }
  // Recorded so the movie's button call is routed to endPromotion for this slot.
  mPendingPromotion = slot;
  VScaleformValue skills = createArray();
  // Twelve places, four per skill entry: id, name, level times five and a zero; unknown skill ids
  // get id -1 and an empty name.
  skills.SetArraySize(12);
  for (int i = 0; i < CrewMember::SkillSlots; ++i) {
    const CrewMember::SkillSlot& skill = crewMember->skill(i);
    const bool known = skill.mSkillId < static_cast<std::uint32_t>(TaskCatalogue::SkillCount);
    const FarlaneBase::SkillDefinition* definition =
        known ? &catalogue.skill(static_cast<std::int32_t>(skill.mSkillId)) : nullptr;
    skills.SetArrayElement(4 * i, VScaleformValue(definition ? definition->mSkillId : -1));
    skills.SetArrayElement(4 * i + 1, definition ? textValue(definition->mNameTextId) : VScaleformValue(""));
    skills.SetArrayElement(4 * i + 2, VScaleformValue(skill.mLevel * 5.0f));
    skills.SetArrayElement(4 * i + 3, VScaleformValue(0));
  }
  VScaleformValue special = createArray();
  const std::int32_t level = crewMember->level();
  // The special offered is the one the identity lists for the current level; levels outside the
  // promotion slots offer none.
  const std::uint32_t specialId = level >= 0 && level < FarlaneBase::CharacterIdentity::PromotionSlotCount
                                      ? crewMember->identity().mPromotionSpecials[level]
                                      : FarlaneBase::NoSpecial;
  // Without a known special the array is sent empty.
  if (specialId < static_cast<std::uint32_t>(TaskCatalogue::SpecialCount)) {
    special.SetArraySize(3);
    special.SetArrayElement(0, VScaleformValue(SpecialLabel));
    special.SetArrayElement(1, textValue(catalogue.special(static_cast<std::int32_t>(specialId)).mNameTextId));
    special.SetArrayElement(2, VScaleformValue(0));
  }
  const VScaleformValue args[] = {textValue(crewMember->getName()),
                                  VScaleformValue(level + 1),
                                  VScaleformValue(static_cast<int>(crewMember->levelWage())),
                                  VScaleformValue(static_cast<int>(crewMember->price())),
                                  skills,
                                  special};
  invokeMovieMethod("_root.guiManager.showPopup_Promotion", args, 6);
  // The game is paused while the promotion popup is open; endPromotion resumes it.
  if (mLinks.pauseGame) mLinks.pauseGame(false);
}

void CrewUISync::endPromotion(const VOnExternalInterfaceCall& call) {
  const std::int32_t pending = mPendingPromotion;
  int confirmed = 0;
  int choice = 0;
  // Only a call with exactly two integer arguments whose first is 1 confirms; anything else is
  // treated as cancelled.
  if (call.m_iArgCount == 2 && IntArgument(call, 0, confirmed) && confirmed == 1 && IntArgument(call, 1, choice)) {
    CrewMember* crewMember = member(pending);
    FarlaneBase::Player& player = mLinks.world->mPlayer;
    const float cost = crewMember ? crewMember->price() : 0.0f;
    // A choice that names no skill entry buys nothing.
    const bool skillChosen =
        crewMember && choice >= 0 && choice < CrewMember::SkillSlots &&
        crewMember->skill(choice).mSkillId != static_cast<std::uint32_t>(QuillBase::None);
    // The price is charged only after levelUp succeeds, and only if the player can afford it and
    // the member is below MaxLevel.
    if (skillChosen && player.getMoney() >= cost && crewMember->level() < MaxLevel &&
        crewMember->levelUp(choice)) {
      player.addMoney(-cost, FarlaneBase::TransactionType::Crew);
      showMemberPage(pending);
      showRelationsPage(mSelected);
      // Level 0 clears the promotable mark set by onPromotable.
      needStateChanged(pending, PromotionIcon, 0);
    }
  }
  // Runs whether or not the promotion went through, so every promotion popup ends with the game
  // resumed and nothing pending.
  if (mLinks.resumeGame) mLinks.resumeGame();
  mPendingPromotion = -1;
}

void CrewUISync::askFireConfirmation(std::int32_t slot) {
  CrewMember* crewMember = member(slot);
  if (!crewMember) return;
  mPendingFireSlot = slot;
  // The popup id is stored so onPopupClosed can tell this popup from others closed through the
  // same queue.
  mPendingFirePopup = mLinks.world->mPopupQueue.addPopup(
      0, LocalizedText(FireTitleText), QuillBase::formatText(LocalizedText(FireMessageText), {crewMember->getName()}),
      {LocalizedText(YesText), LocalizedText(NoText)}, "");
}

void CrewUISync::onPopupClosed(const FarlaneBase::Popup* popup, std::int32_t button) {
  if (!popup || popup->id != mPendingFirePopup || mPendingFirePopup == NoFire) return;
  // Only the first button, Yes, fires the member.
  if (button != 0) return;
  const std::int32_t slot = mPendingFireSlot;
  mPendingFireSlot = NoFire;
  mPendingFirePopup = NoFire;
  // The slot is checked again because the member may have left while the popup was open.
  if (member(slot)) mLinks.world->mPlayer.fireCrewMemberInSlot(slot);
}

void CrewUISync::frameCameraOn(std::int32_t slot) {
  // Does nothing unless the player ship is flying; the view switches to the ship view even when
  // the camera cannot then be focused.
  if (!stateSet(GameState::PlayerShipFlying)) return;
  if (mLinks.states) mLinks.states->setExclusiveState(GameState::ShipView, QuillBase::GameStateGroup::View);
  if (!mLinks.figures || !mLinks.camera) return;
  CharacterComponent* figure = mLinks.figures->figure(slot);
  VisBaseEntity_cl* anchor = figure ? figure->shipHead() : nullptr;
  if (!anchor) return;
  const hkvVec3 position = anchor->GetPosition();
  // A head still at the origin is treated as not yet placed, so the camera is not moved.
  if (position.x == 0.0f && position.y == 0.0f && position.z == 0.0f) return;
  mLinks.camera->focusShipViewOn(position);
}

// ---- movie calls ----

void CrewUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  int slot = 0;
  int value = 0;
  // Every slot taken from the movie is checked against SlotCount before use.
  auto validSlot = [&slot] { return slot >= 0 && slot < SlotCount; };
  if (IsCall(call, "selectMemberPressed")) {
    // The movie has already selected the entry itself, so only applySelection runs.
    if (IntArgument(call, 0, slot) && validSlot()) applySelection(slot);
  } else if (IsCall(call, "CrewBar_NewMemberPositions")) {
    if (call.m_iArgCount != 1 || !call.m_pArgs[0].IsArray()) return;
    const VScaleformValue& positions = call.m_pArgs[0];
    // Element i holds the bar position of slot i; extra elements beyond SlotCount are ignored and
    // non-integer elements leave that slot unchanged.
    const unsigned count = std::min(positions.GetArraySize(), static_cast<unsigned>(SlotCount));
    for (unsigned i = 0; i < count; ++i) {
      const VScaleformValue position = positions.GetArrayElement(i);
      auto* each = dynamic_cast<CrewMember*>(mLinks.world->mPlayer.getCrewMember(static_cast<std::int32_t>(i)));
      if (position.IsInt() && each) each->mCrewBarSlot = position.GetInt();
    }
  } else if (IsCall(call, "frameCameraOnMember")) {
    if (IntArgument(call, 0, slot) && validSlot()) frameCameraOn(slot);
  } else if (IsCall(call, "fireMemberPressed") || IsCall(call, "ClipboardCrewFire")) {
    if (IntArgument(call, 0, slot) && validSlot()) askFireConfirmation(slot);
  } else if (IsCall(call, "taskManagerArrayUpdate")) {
    if (call.m_iArgCount < 3 || !IntArgument(call, 0, slot) || !IntArgument(call, 1, value) ||
        !call.m_pArgs[2].IsArray() || !validSlot())
      return;
    onTaskManagerArrayUpdate(slot, value, call.m_pArgs[2]);
  } else if (IsCall(call, "ClipboardCrewPromote")) {
    if (IntArgument(call, 0, slot) && validSlot()) showPromotion(slot);
  } else if (IsCall(call, "Clipboard_SetActiveScreen")) {
    // Pages are redrawn only while the clipboard is open, for the selected member.
    if (!stateSet(GameState::Clipboard)) return;
    if (stateSet(GameState::ClipboardCrew)) {
      showMemberPage(mSelected);
      showRelationsPage(mSelected);
    } else if (stateSet(GameState::ClipboardTasks)) {
      showMemberPage(mSelected);
      updateTaskManager(mSelected);
    }
  } else if (IsCall(call, "TaskManagerTabSwitch")) {
    // Only tabs 0 and 1 are accepted.
    if (!IntArgument(call, 0, value) || (value != 0 && value != 1)) return;
    mTaskManagerTab = value;
    updateTaskManager(mSelected);
  } else if (IsCall(call, "PopupButtonClicked")) {
    // Popup buttons matter here only while a promotion is pending; the fire popup is handled
    // through the popup queue instead.
    if (mPendingPromotion != -1) endPromotion(call);
  }
}

}  // namespace Quill::Farlane
