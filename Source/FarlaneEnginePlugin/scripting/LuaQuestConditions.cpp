// The quest's conditional event: conditions the script adds, the checks that keep one bit per kind
// up to date as the game changes, and the trigger that calls "ConditionalEvent" once all hold.

#include "framework/QuillLog.h"
#include "scripting/LuaQuest.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchProject.h"

#include <algorithm>
#include <bit>

namespace Quill::FarlaneBase {

namespace {

// The trigger fires only when exactly this many bits of mConditionMask are set at once, so every
// kind's bit must hold, including kinds the script never added a condition for.
constexpr int kConditionKinds = 13;

// A good the player carries no packet of counts as 0, so any condition asking for a positive
// amount of it fails.
std::int32_t heldAmount(const Player& player, std::int32_t good) {
  const CargoPacket* packet = player.findCargo(good);
  return packet ? packet->amount : 0;
}

// Adds a condition's count to its sum; false, the sum unchanged, where the sum would leave int32.
bool addToSum(std::int32_t& sum, std::int32_t count) {
  // The GCC/Clang builtin reports overflow instead of wrapping: with a sum of 2147483000 and a
  // count of 1000 it returns true, and the stored sum stays 2147483000.
  std::int32_t total = 0;
  if (__builtin_add_overflow(sum, count, &total)) return false;
  sum = total;
  return true;
}

}  // namespace

// An unknown requirement id is ignored entirely, so the event is not even activated. Otherwise the
// AtPlanet bit is rebuilt from this newest requirement alone: set only if the player orbits its
// planet right now.
void LuaQuest::addEventConditionPlayerOnPlanet(std::int32_t planetRequirementId) {
  const PlanetRequirement* requirement = findPlanetRequirement(planetRequirementId);
  if (!requirement) return;
  mConditionalEventActive = true;
  mConditionMask &= ~static_cast<std::uint32_t>(Condition::AtPlanet);
  mPlanetConditions.push_back(planetRequirementId);
  if (isPlayerAtRequiredPlanet(*requirement)) mConditionMask |= Condition::AtPlanet;
}

// A new good can only clear the Goods bit, never set it. With the bit set and 7 of good 3 held,
// adding (3, 10) clears it; a missing world clears it too.
void LuaQuest::addEventConditionGood(std::int32_t good, std::int32_t amount) {
  mConditionalEventActive = true;
  mGoodConditions.push_back({good, amount});
  const bool holds = mContext.world && (mConditionMask & Condition::Goods) &&
                     heldAmount(mContext.world->mPlayer, good) >= amount;
  if (!holds) mConditionMask &= ~static_cast<std::uint32_t>(Condition::Goods);
}

// Free-cargo counts accumulate: adding 20 then 30 requires 50 free units, and the bit is
// recomputed against that total. A rejected count leaves the event inactive if it was not active
// before.
bool LuaQuest::addEventConditionFreeCargo(std::int32_t amount) {
  if (!addToSum(mRequiredFreeCargo, amount)) return false;
  mConditionalEventActive = true;
  if (freeCargoSpace() >= mRequiredFreeCargo) mConditionMask |= Condition::FreeCargo;
  else mConditionMask &= ~static_cast<std::uint32_t>(Condition::FreeCargo);
  return true;
}

// Same accumulation as free cargo, compared with the passengers on board; with no world, 0 are
// counted on board.
bool LuaQuest::addEventConditionPassengersLoaded(std::int32_t count) {
  if (!addToSum(mRequiredPassengersLoaded, count)) return false;
  mConditionalEventActive = true;
  const std::int32_t onBoard = mContext.world ? mContext.world->mPlayer.getNumberOfPassengers() : 0;
  if (onBoard >= mRequiredPassengersLoaded) mConditionMask |= Condition::PassengersLoaded;
  else mConditionMask &= ~static_cast<std::uint32_t>(Condition::PassengersLoaded);
  return true;
}

// Accumulated seat requirement, compared with the ship's free passenger seats.
bool LuaQuest::addEventConditionFreePassengerSeats(std::int32_t count) {
  if (!addToSum(mRequiredFreeSeats, count)) return false;
  mConditionalEventActive = true;
  if (freePassengerSeats() >= mRequiredFreeSeats) mConditionMask |= Condition::FreeSeats;
  else mConditionMask &= ~static_cast<std::uint32_t>(Condition::FreeSeats);
  return true;
}

// The full activity check reruns over every listed activity, so a suspended quest defers it like
// any other check.
void LuaQuest::addEventConditionActivityOnBoard(std::int32_t activity) {
  mConditionalEventActive = true;
  mActivityConditions.push_back(activity);
  checkActivityConditions();
}

// Reruns the task check over all listed tasks, deferring it while suspended.
void LuaQuest::addEventConditionTaskOnBoard(std::int32_t task) {
  mConditionalEventActive = true;
  mTaskConditions.push_back(task);
  checkTaskConditions();
}

// Reruns the skill check over all listed skills, deferring it while suspended.
void LuaQuest::addEventConditionSkillOnBoard(std::int32_t skill) {
  mConditionalEventActive = true;
  mSkillConditions.push_back(skill);
  checkSkillConditions();
}

void LuaQuest::addEventConditionRingResearched(std::int32_t ring) {
  mConditionalEventActive = true;
  // The ring is bound to the system the player is in when it is added, so later checks look for
  // that system's ring research even after the player travels.
  mRingConditions.push_back({ring, mContext.world ? mContext.world->mCurrentSolarSystem : SolarSystemCoordinate{}});
  checkRingConditions();
}

// Only the first smuggle condition clears the bit. Later ones keep whatever state it has, and
// nothing in this file sets it again.
void LuaQuest::addEventConditionSmuggleToTargetSucceeded(std::int32_t planetRequirementId) {
  mConditionalEventActive = true;
  if (mSmuggleConditions.empty()) mConditionMask &= ~static_cast<std::uint32_t>(Condition::Smuggle);
  mSmuggleConditions.push_back(planetRequirementId);
}

// The first arrival condition clears the bit. The bit is set at once when the player already
// stands in this requirement's system, and once set, later additions leave it set.
void LuaQuest::addEventConditionPlayerArrivedAtSolarSys(std::int32_t solarSystemRequirementId) {
  mConditionalEventActive = true;
  if (mSolarSystemConditions.empty()) mConditionMask &= ~static_cast<std::uint32_t>(Condition::SolarSystem);
  mSolarSystemConditions.push_back(solarSystemRequirementId);
  const SolarSystemRequirement* requirement = findSolarSystemRequirement(solarSystemRequirementId);
  if (!(mConditionMask & Condition::SolarSystem) && requirement && mContext.world &&
      requirement->solarSystem == mContext.world->mCurrentSolarSystem) {
    mConditionMask |= Condition::SolarSystem;
  }
}

// Only the first condition clears the bit. It is set again only when
// checkResearchedSystemConditions runs, which happens on sector research finishing or on a pending
// recheck.
void LuaQuest::addEventConditionSolarSystemResearched(std::int32_t solarSystemRequirementId) {
  mConditionalEventActive = true;
  if (mResearchedSystemConditions.empty()) mConditionMask &= ~static_cast<std::uint32_t>(Condition::ResearchedSystem);
  mResearchedSystemConditions.push_back(solarSystemRequirementId);
}

// mInConditionalEvent keeps a nested trigger from re-entering the script while "ConditionalEvent"
// runs, for example when the script adds conditions or changes cargo. The event also fires only
// for an accepted quest.
void LuaQuest::checkAndTriggerConditionalEvent() {
  if (mInConditionalEvent || mState != State::Accepted || std::popcount(mConditionMask) != kConditionKinds) return;
  if (!canCallScriptFunction("ConditionalEvent")) return;
  mInConditionalEvent = true;
  callScript("ConditionalEvent");
  mInConditionalEvent = false;
}

// Both the current system and the orbited planet's index must match; a player in flight between
// planets orbits nothing and fails.
bool LuaQuest::isPlayerAtRequiredPlanet(const PlanetRequirement& requirement) const {
  if (!mContext.world || !(requirement.solarSystem == mContext.world->mCurrentSolarSystem)) return false;
  const PlanetaryObject* orbited = mContext.world->mPlayerShip.getOrbitedPlanet();
  return orbited && orbited->getIndex() == requirement.planetIndex;
}

namespace {

// The shared opening of every check: while the quest is suspended the check waits (its flag set,
// its bits cleared); otherwise its bits are set and the check clears them where a condition fails.
bool beginCheck(LuaQuest& quest, bool& pending, std::uint32_t bits) {
  // A suspended quest cannot meet a condition: clearing the bits blocks the trigger, and the
  // pending flag makes recheckPendingConditions redo this check on resume.
  if (quest.isSuspended()) {
    pending = true;
    quest.mConditionMask &= ~bits;
    return false;
  }
  quest.mConditionMask |= bits;
  return true;
}

}  // namespace

void LuaQuest::checkGoodsConditions() {
  // Goods and FreeCargo share one check because both depend on the cargo hold.
  if (!beginCheck(*this, mPendingGoodsCheck, Condition::Goods | Condition::FreeCargo) || !mContext.world) return;
  const Player& player = mContext.world->mPlayer;
  // A single good held in too small an amount clears the Goods bit for all goods.
  for (const GoodCondition& condition : mGoodConditions) {
    if (heldAmount(player, condition.good) < condition.amount) {
      mConditionMask &= ~static_cast<std::uint32_t>(Condition::Goods);
      break;
    }
  }
  // Compared with the accumulated sum of every free-cargo condition.
  if (freeCargoSpace() < mRequiredFreeCargo) mConditionMask &= ~static_cast<std::uint32_t>(Condition::FreeCargo);
}

void LuaQuest::checkActivityConditions() {
  if (!beginCheck(*this, mPendingActivityCheck, Condition::Activity) || !mContext.world) return;
  // Every listed activity must be present among the interior's flight activities.
  const TaskEnvironment& activities = mContext.world->mPlayerShip.interior().mFlightActivities;
  for (std::int32_t activity : mActivityConditions) {
    if (!activities.hasActivity(activity)) {
      mConditionMask &= ~static_cast<std::uint32_t>(Condition::Activity);
      return;
    }
  }
}

void LuaQuest::checkTaskConditions() {
  if (!beginCheck(*this, mPendingTaskCheck, Condition::Task) || !mContext.world) return;
  const ShipInterior& interior = mContext.world->mPlayerShip.interior();
  for (std::int32_t task : mTaskConditions) {
    // A task counts as present if either the flight or the fight task set has it.
    if (!interior.mFlightTasks.hasTask(task) && !interior.mFightTasks.hasTask(task)) {
      mConditionMask &= ~static_cast<std::uint32_t>(Condition::Task);
      return;
    }
  }
}

void LuaQuest::checkSkillConditions() {
  if (!beginCheck(*this, mPendingSkillCheck, Condition::Skill) || !mContext.world) return;
  const Player& player = mContext.world->mPlayer;
  // A skill is on board when any employed crew member who is not dead has a value for it; the
  // value itself is ignored.
  auto onBoard = [&player](std::int32_t skill) {
    for (std::int32_t slot = 0; slot < Player::CrewSlotCount; ++slot) {
      const PlayerCrewMember* member = player.getCrewMember(slot);
      float value = 0.0f;
      if (member && member->isEmployed() && member->getCrewState() != CrewState::Dead &&
          member->findSkillValue(skill, value)) {
        return true;
      }
    }
    return false;
  };
  for (std::int32_t skill : mSkillConditions) {
    if (!onBoard(skill)) {
      mConditionMask &= ~static_cast<std::uint32_t>(Condition::Skill);
      return;
    }
  }
}

void LuaQuest::checkRingConditions() {
  if (!beginCheck(*this, mPendingRingCheck, Condition::Ring) || !mContext.world) return;
  Research& research = mContext.world->research();
  for (const RingCondition& condition : mRingConditions) {
    // The project is looked up by ring and by the system recorded when the condition was added.
    // The index is bounds-checked before the project is read, and the project must be finished.
    const int index = research.findProject(ResearchType::SolarSystemRing, condition.ring, condition.system.sectorX,
                                           condition.system.sectorY, condition.system.systemIndex);
    const auto& projects = research.projects(ResearchType::SolarSystemRing);
    if (index < 0 || static_cast<std::size_t>(index) >= projects.size() ||
        !projects[static_cast<std::size_t>(index)].isFinished()) {
      mConditionMask &= ~static_cast<std::uint32_t>(Condition::Ring);
      return;
    }
  }
}

void LuaQuest::checkResearchedSystemConditions() {
  if (!beginCheck(*this, mPendingSolarSystemCheck, Condition::ResearchedSystem) || !mContext.world) return;
  Research& research = mContext.world->research();
  for (std::int32_t id : mResearchedSystemConditions) {
    const SolarSystemRequirement* requirement = findSolarSystemRequirement(id);
    // Requirement ids that no longer resolve are skipped and do not block the condition.
    if (!requirement) continue;
    const ResearchProject* project =
        research.findSectorProject(requirement->solarSystem.sectorX, requirement->solarSystem.sectorY);
    if (!project || !project->isFinished()) {
      mConditionMask &= ~static_cast<std::uint32_t>(Condition::ResearchedSystem);
      return;
    }
  }
}

void LuaQuest::checkSeatsCondition() {
  if (!beginCheck(*this, mPendingSeatsCheck, Condition::FreeSeats)) return;
  if (freePassengerSeats() < mRequiredFreeSeats) mConditionMask &= ~static_cast<std::uint32_t>(Condition::FreeSeats);
}

// Returns true only when the quest is not suspended and enough passengers are on board.
bool LuaQuest::checkPassengersCondition() {
  if (!beginCheck(*this, mPendingPassengerCheck, Condition::PassengersLoaded)) return false;
  const std::int32_t onBoard = mContext.world ? mContext.world->mPlayer.getNumberOfPassengers() : 0;
  if (onBoard < mRequiredPassengersLoaded) {
    mConditionMask &= ~static_cast<std::uint32_t>(Condition::PassengersLoaded);
    return false;
  }
  return true;
}

void LuaQuest::recheckPendingConditions() {
  // Each flag is cleared before its check runs, so a check that finds the quest still suspended
  // sets it again rather than losing it.
  auto take = [](bool& flag) {
    const bool was = flag;
    flag = false;
    return was;
  };
  // A real-timed event deferred during suspension is replayed first, ahead of the condition
  // checks.
  if (take(mPendingRealTimedEvent)) realTimedEvent();
  if (take(mPendingActivityCheck)) checkActivityConditions();
  if (take(mPendingTaskCheck)) checkTaskConditions();
  if (take(mPendingSkillCheck)) checkSkillConditions();
  if (take(mPendingGoodsCheck)) checkGoodsConditions();
  if (take(mPendingRingCheck)) checkRingConditions();
  if (take(mPendingSolarSystemCheck)) checkResearchedSystemConditions();
  if (take(mPendingSeatsCheck)) checkSeatsCondition();
  // Whichever branch runs, the trigger is tried exactly once after all deferred checks.
  if (take(mPendingPassengerCheck) && checkPassengersCondition()) {
    checkAndTriggerConditionalEvent();
    return;
  }
  checkAndTriggerConditionalEvent();
}

void LuaQuest::onCargoChanged(const Player::CargoList*) {
  // Only this handler also requires an accepted quest; the others rely on the trigger's own state
  // check.
  if (!mConditionalEventActive || mState != State::Accepted) return;
  checkGoodsConditions();
  checkAndTriggerConditionalEvent();
}

void LuaQuest::onPassengersChanged(Passenger*) {
  if (!mConditionalEventActive) return;
  checkSeatsCondition();
  checkPassengersCondition();
  checkAndTriggerConditionalEvent();
}

// A room change, or a sold room via onInteriorChanged with null, can change cargo space, seats,
// activities and tasks, so all four checks rerun.
void LuaQuest::onRoomChanged(Room*) {
  if (!mConditionalEventActive) return;
  checkGoodsConditions();
  checkSeatsCondition();
  checkActivityConditions();
  checkTaskConditions();
  checkAndTriggerConditionalEvent();
}

// An upgrade swaps one room for another, so only the activity and task checks rerun.
void LuaQuest::onRoomUpgraded(Room*, Room*) {
  if (!mConditionalEventActive) return;
  checkActivityConditions();
  checkTaskConditions();
  checkAndTriggerConditionalEvent();
}

void LuaQuest::onCrewChanged(std::int32_t, PlayerCrewMember*) {
  if (!mConditionalEventActive) return;
  checkSkillConditions();
  checkAndTriggerConditionalEvent();
}

void LuaQuest::onResearchFinished(const ResearchProject* project) {
  // Only ring and sector research can affect a condition; other project types return without
  // trying the trigger.
  if (!mConditionalEventActive || !project) return;
  if (project->type == ResearchType::SolarSystemRing) {
    checkRingConditions();
  } else if (project->type == ResearchType::GalaxySector) {
    checkResearchedSystemConditions();
  } else {
    return;
  }
  checkAndTriggerConditionalEvent();
}

}  // namespace Quill::FarlaneBase
