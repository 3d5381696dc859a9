/*
 * Implements the interior owner for the player. Most queries are passed straight to the player or
 * the ship. moveCrew moves employed crew out of a room being replaced and into its successor. The
 * helpers scan a room's activity and task slots to match activities by identity or by activity
 * type. For each member, moveCrew first checks the member's current task. If that task does not
 * belong to the old room, it checks the need system's current activity and then its target
 * activity.
 */
#include "simulation/world/PlayerInteriorOwner.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Task.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"

namespace Quill::FarlaneBase {

namespace {

// True when the activity sits directly in one of the room's activity slots, or is the activity of
// a task in one of its task slots; a null activity never matches.
bool isActivityOf(const Room& room, const CharacterActivity* activity) {
  if (!activity) return false;
  for (int slot = 0; slot < Room::ActivitySlots; ++slot)
    if (room.activity(slot) == activity) return true;
  for (int slot = 0; slot < Room::TaskSlots; ++slot)
    if (room.task(slot) && room.task(slot)->mActivity.get() == activity) return true;
  return false;
}

// Scans every slot without stopping, so when several activities share the type the one in the
// highest slot wins; null when none matches.
CharacterActivity* lastActivityOfType(const Room& room, std::int32_t type) {
  CharacterActivity* found = nullptr;
  for (int slot = 0; slot < Room::ActivitySlots; ++slot)
    if (room.activity(slot) && room.activity(slot)->mActivityId == type) found = room.activity(slot);
  return found;
}

// Returns the first task slot whose task has an activity of that type; tasks without an activity
// are skipped.
Task* taskOfActivityType(const Room& room, std::int32_t type) {
  for (int slot = 0; slot < Room::TaskSlots; ++slot) {
    Task* task = room.task(slot);
    if (task && task->mActivity && task->mActivity->mActivityId == type) return task;
  }
  return nullptr;
}

// The old activity lets the member go; the new one becomes where it heads.
void moveTo(NeedSystem& needs, CharacterActivity* activity) {
  needs.setCurrentActivity(nullptr);
  needs.setTargetActivity(activity);
}

}  // namespace

bool PlayerInteriorOwner::inSpaceFight() const {
  return mPlayer.getTaskEnvironmentKind() == TaskEnvironments::SpaceFight;
}

float PlayerInteriorOwner::supplyShare(ShipSupply::Enum supply) const { return mShip.supplyShare(supply); }

std::int32_t PlayerInteriorOwner::crewSlotOf(const SocialMember* member) const {
  return mPlayer.crewSlotOfSocialMember(member);
}

SocialPair* PlayerInteriorOwner::socialPairOf(std::int32_t firstSlot, std::int32_t secondSlot) {
  return mPlayer.socialPairOf(firstSlot, secondSlot);
}

// State None clears every passenger's seat and raises the state signal with false;
// reseatPassengers then restores AtStation or Travelling from the ship's movement, keeping needs.
void PlayerInteriorOwner::unseatPassengers() { mPlayer.setPassengerState(Player::PassengerStates::None); }

void PlayerInteriorOwner::reseatPassengers() { mPlayer.reseatPassengers(); }

void PlayerInteriorOwner::moveCrew(Room& oldRoom, Room& newRoom) {
  // Only slots holding an employed CrewMember are moved; empty slots and other member kinds are
  // skipped.
  for (std::int32_t slot = 0; slot < Player::CrewSlotCount; ++slot) {
    auto* member = dynamic_cast<CrewMember*>(mPlayer.getCrewMember(slot));
    if (!member || !member->isEmployed()) continue;
    NeedSystem& needs = member->needSystem();
    // A task owned by the old room passes to the new room's first task of the same activity type;
    // with no match the member gets a null task and heads to no activity. A task without an
    // activity looks up NoId.
    if (Task* task = member->currentTask(); task && task->mOwnerContext.mRoom == &oldRoom) {
      const std::int32_t type = task->mActivity ? task->mActivity->mActivityId : NoId;
      Task* successor = taskOfActivityType(newRoom, type);
      member->setCurrentTask(successor);
      moveTo(needs, successor ? successor->mActivity.get() : nullptr);
      continue;
    }
    // Without such a task, the current activity is tried before the target one; a member with
    // neither in the old room is left as it is.
    const CharacterActivity* old = isActivityOf(oldRoom, needs.currentActivity()) ? needs.currentActivity()
                                   : isActivityOf(oldRoom, needs.targetActivity()) ? needs.targetActivity()
                                                                                   : nullptr;
    // Matched by the old activity's type; when the new room has none, the member is released and
    // its target becomes null.
    if (old) moveTo(needs, lastActivityOfType(newRoom, old->mActivityId));
  }
}

}  // namespace Quill::FarlaneBase
