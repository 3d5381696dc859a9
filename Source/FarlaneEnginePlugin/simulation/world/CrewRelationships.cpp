/*
 * Keeps one record for each pair of living crew members taken from the eight slots. Each record
 * owns two mood modifiers, one added to each member and naming the other. remove takes the
 * modifiers back from their holders before the record goes. update drifts each value while the
 * ship flies and sets both modifiers' factors from the result. save writes each pair as two slot
 * indices, and loadValues matches them back onto the records that createMissing has already made.
 */
#include "simulation/world/CrewRelationships.h"

#include "orvanta.pb.h"
#include "simulation/world/PlayerCrewMember.h"

#include <algorithm>
#include <string>

namespace Quill::FarlaneBase {

namespace {

// Levels below 4 give band 1, levels 4 to 6 give band 2, and levels 7 and up give band 3; the band
// is how many traits are compared.
int levelBand(std::int32_t level) {
  if (level < 4) return 1;
  if (level < 7) return 2;
  return 3;
}

// The first slot holding the member; a null member or one in no slot gives NoSlot.
std::uint32_t slotOf(const CrewRelationships::Slots& slots, const PlayerCrewMember* member) {
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (member && slots[i] == member) return static_cast<std::uint32_t>(i);
  return CrewRelationships::NoSlot;
}

}  // namespace

bool CrewRelationships::alive(const PlayerCrewMember* member) {
  return member && member->isEmployed() && member->getCrewState() != CrewState::Dead;
}

std::string CrewRelationships::modifierName(const PlayerCrewMember* other) const {
  // A lookup with no text leaves only a space before the name.
  const char* text = mTexts(ModifierText);
  return std::string(text ? text : "") + " " + other->getName();
}

float CrewRelationships::compatibilityOf(const RelationshipProfile& a, const RelationshipProfile& b) {
  // Levels 5 and 9 give bands 2 and 3, so two traits are compared. A matching diet and a different
  // hobby give 0.046041667 - 0.027083332 = 0.018958335 per day.
  const int shared = std::min(levelBand(a.mLevel), levelBand(b.mLevel));
  float result = 0.0f;
  for (int k = 0; k < shared; ++k) result += a.mTraits[k] == b.mTraits[k] ? MatchBonus : -MismatchPenalty;
  return result;
}

float CrewRelationships::compatibility(PlayerCrewMember* a, PlayerCrewMember* b) const {
  return compatibilityOf(mProfiles(a), mProfiles(b));
}

// Pairs match in either order; this is a linear search over all records.
CrewRelationship* CrewRelationships::find(const PlayerCrewMember* a, const PlayerCrewMember* b) const {
  for (const auto& r : mRecords)
    if ((r->mFirstCrew == a && r->mSecondCrew == b) || (r->mFirstCrew == b && r->mSecondCrew == a)) return r.get();
  return nullptr;
}

void CrewRelationships::createMissing(const Slots& slots) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Starting j after i visits each unordered pair once, and the find check keeps repeated calls
    // from doubling a pair.
    for (std::size_t j = i + 1; j < slots.size(); ++j) {
      PlayerCrewMember* first = slots[i];
      PlayerCrewMember* second = slots[j];
      if (!alive(first) || !alive(second) || find(first, second)) continue;
      auto record = std::make_unique<CrewRelationship>();
      record->mFirstCrew = first;
      record->mSecondCrew = second;
      record->mFirst = mProfiles(first).mSocial;
      record->mSecond = mProfiles(second).mSocial;
      record->mCompatibility = compatibility(first, second);
      record->mFirstModifier = MoodModifier{MoralePerDay, 0.0f, modifierName(second)};
      record->mSecondModifier = MoodModifier{MoralePerDay, 0.0f, modifierName(first)};
      // The members hold the modifiers' addresses. Each record lives behind its own unique_ptr, so
      // these addresses stay put when mRecords grows.
      first->addMoraleEffect(&record->mFirstModifier);
      second->addMoraleEffect(&record->mSecondModifier);
      mRecords.push_back(std::move(record));
    }
  }
}

void CrewRelationships::remove(PlayerCrewMember* member) {
  std::erase_if(mRecords, [member](const std::unique_ptr<CrewRelationship>& r) {
    if (r->mFirstCrew != member && r->mSecondCrew != member) return false;
    // Both modifiers leave their holders before erase_if destroys the record that owns them.
    r->mFirstCrew->removeMoodModifier(&r->mFirstModifier);
    r->mSecondCrew->removeMoodModifier(&r->mSecondModifier);
    return true;
  });
}

void CrewRelationships::updateCompatibility(PlayerCrewMember* member, const Slots& slots) {
  for (PlayerCrewMember* other : slots) {
    if (other == member || !alive(other)) continue;
    // Recomputed in the record's stored order, so the value is the same whichever member was
    // promoted.
    if (CrewRelationship* r = find(member, other)) r->mCompatibility = compatibility(r->mFirstCrew, r->mSecondCrew);
  }
}

void CrewRelationships::update(float days, bool inOrbit) {
  for (const auto& r : mRecords) {
    float factor = 0.0f;
    if (!inOrbit) {
      // A set rate replaces the compatibility. At compatibility 0.018958335 and value 0.5, two
      // days give 0.537916670; the clamp keeps the value within 0 to 1.
      const float change = days * (r->mRate != 0.0f ? r->mRate : r->mCompatibility);
      r->mValue = std::clamp(r->mValue + change, 0.0f, 1.0f);
      // Below 0.1 the factor is -1 and above 0.8 it is +1; in between, and at any time in orbit,
      // it is 0.
      if (r->mValue < StrainedBelow) factor = -1.0f;
      else if (r->mValue > CloseAbove) factor = 1.0f;
    }
    r->mFirstModifier.setFactor(factor);
    r->mSecondModifier.setFactor(factor);
  }
}

void CrewRelationships::save(OrvantaPB::Player& message, const Slots& slots) const {
  for (const auto& r : mRecords) {
    OrvantaPB::CrewmemberRelationship* entry = message.add_relationships();
    // A member in no slot is saved as NoSlot, which loadValues skips because it is past the slot
    // count.
    entry->set_first_slot(slotOf(slots, r->mFirstCrew));
    entry->set_second_slot(slotOf(slots, r->mSecondCrew));
    entry->set_value(r->mValue);
  }
}

void CrewRelationships::loadValues(const OrvantaPB::Player& message, const Slots& slots) {
  for (const OrvantaPB::CrewmemberRelationship& entry : message.relationships()) {
    // Out-of-range indices, empty slots and pairs with no record are skipped; a loaded value is
    // clamped to 0 to 1 like a flown one.
    if (entry.first_slot() >= slots.size() || entry.second_slot() >= slots.size()) continue;
    const PlayerCrewMember* first = slots[entry.first_slot()];
    const PlayerCrewMember* second = slots[entry.second_slot()];
    if (!first || !second) continue;
    for (const auto& r : mRecords) {
      const bool pair = (r->mFirstCrew == first && r->mSecondCrew == second) ||
                        (r->mFirstCrew == second && r->mSecondCrew == first);
      if (pair) r->mValue = std::clamp(entry.value(), 0.0f, 1.0f);
    }
  }
}

}  // namespace Quill::FarlaneBase
