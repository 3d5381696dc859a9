// The player's crew relationships and the script operations that pick crew members at random.

#include "framework/WeightedRandomPicker.h"
#include "orvanta.pb.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/world/Player.h"

#include <algorithm>

namespace Quill::FarlaneBase {

CrewRelationship* Player::getRelationship(std::int32_t slotA, std::int32_t slotB) const {
  const PlayerCrewMember* a = getCrewMember(slotA);
  const PlayerCrewMember* b = getCrewMember(slotB);
  return a && b ? mRelationships.find(a, b) : nullptr;
}

void Player::loadRelationships(const OrvantaPB::Player& message) {
  mRelationships.createMissing(mCrew);
  mRelationships.loadValues(message, mCrew);
}

std::int32_t Player::crewSlotOfSocialMember(const SocialMember* member) const {
  if (!member) return -1;
  for (std::int32_t slot = 0; slot < CrewSlotCount; ++slot) {
    PlayerCrewMember* crew = mCrew[static_cast<std::size_t>(slot)];
    if (crew && mWorld.relationshipProfiles(crew).mSocial == member) return slot;
  }
  return -1;
}

std::int32_t Player::fireCrew(std::int32_t count) {
  if (mEmployedSlots.empty()) return 0;
  std::int32_t fired = 0;
  auto p = static_cast<std::size_t>(mRandom.nextUInt() % mEmployedSlots.size());
  count = std::min(count, static_cast<std::int32_t>(mEmployedSlots.size()));
  std::size_t steps = 0;
  while (count > 0) {
    fireCrewMemberInSlot(mEmployedSlots[p]);
    ++fired;
    --count;
    const std::size_t length = mEmployedSlots.size();
    // The list closed up over the fired entry: wrap at its new end, not the old one.
    if (++p >= length) p = 0;
    if (++steps >= length) break;
  }

  // The rest by random picks among the living; each pick draws once, and one draw more ends it.
  const std::vector<std::int32_t> entries = mEmployedSlots;
  QuillBase::WeightedRandomPicker<CrewSlotCount> picker(0);
  for (std::int32_t slot : entries) {
    const PlayerCrewMember* member = getCrewMember(slot);
    picker.addWeight(member && member->getCrewState() != CrewState::Dead ? 1.0f : 0.0f);
  }
  int index = picker.pick(static_cast<float>(mRandom.nextFloat()));
  for (std::int32_t changed = 0; changed < count; ++changed) {
    if (picker.dirty) picker.updateSums();
    if (!(picker.total > 0.0f) || index < 0) break;
    fireCrewMemberInSlot(entries[static_cast<std::size_t>(index)]);
    ++fired;
    picker.setWeight(index, 0.0f);
    index = picker.pick(static_cast<float>(mRandom.nextFloat()));
  }
  return fired;
}

}  // namespace Quill::FarlaneBase
