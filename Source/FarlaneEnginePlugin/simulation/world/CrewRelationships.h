#pragma once
// How every two living crew members get along: a value that drifts by their compatibility while
// the ship flies and that, once very low or very high, costs or gives both of them morale. The
// records are also the pairs that socialize in the ship's social rooms.

#include "framework/Signal.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/NeedEffect.h"
#include "simulation/ships/Room.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace OrvantaPB {
class Player;
}

namespace Quill::FarlaneBase {

class PlayerCrewMember;

// What compatibility compares of a crew member: its level and its diet, hobby and belief.
struct RelationshipProfile {
  std::int32_t mLevel = 1;
  std::uint32_t mTraits[3] = {NoSpecial, NoSpecial, NoSpecial};
  SocialMember* mSocial = nullptr;  // the same crew member as the rooms see it
};
using RelationshipProfileLookup = Quill::QuillBase::Delegate<RelationshipProfile (*)(PlayerCrewMember*)>;

struct CrewRelationship : SocialPair {
  PlayerCrewMember* mFirstCrew = nullptr;
  PlayerCrewMember* mSecondCrew = nullptr;
  float mValue = 0.5f;
  float mCompatibility = 0.0f;  // change of the value per day of flight
  float mRate = 0.0f;           // replaces the compatibility when set
  MoodModifier mFirstModifier;   // held by the first member, names the second
  MoodModifier mSecondModifier;  // held by the second member, names the first
};

class CrewRelationships {
public:
  using Slots = std::array<PlayerCrewMember*, 8>;
  static constexpr float MatchBonus = 0.046041667f;
  static constexpr float MismatchPenalty = 0.027083332f;
  static constexpr float MoralePerDay = 0.05f;
  static constexpr float StrainedBelow = 0.1f;
  static constexpr float CloseAbove = 0.8f;
  static constexpr std::int32_t ModifierText = 3678;
  static constexpr std::uint32_t NoSlot = 4294967295u;

  CrewRelationships(RelationshipProfileLookup profiles, TextLookup texts) : mProfiles(profiles), mTexts(texts) {}
  CrewRelationships(const CrewRelationships&) = delete;
  CrewRelationships& operator=(const CrewRelationships&) = delete;

  // A record for every pair of occupied slots whose members are both alive and have none yet.
  void createMissing(const Slots& slots);
  // Ends every record of the member; each side's modifier leaves its holder.
  void remove(PlayerCrewMember* member);
  CrewRelationship* find(const PlayerCrewMember* a, const PlayerCrewMember* b) const;
  float compatibility(PlayerCrewMember* a, PlayerCrewMember* b) const;
  // The traits counted grow with the lower of the two levels: diet, then hobby from level 4,
  // belief from level 7.
  static float compatibilityOf(const RelationshipProfile& a, const RelationshipProfile& b);
  // After a promotion: the member's records follow its new level.
  void updateCompatibility(PlayerCrewMember* member, const Slots& slots);
  // Values move only while the ship is away from orbit.
  void update(float days, bool inOrbit);

  void save(OrvantaPB::Player& message, const Slots& slots) const;
  // After createMissing: the saved values of the pairs that still exist.
  void loadValues(const OrvantaPB::Player& message, const Slots& slots);

  const std::vector<std::unique_ptr<CrewRelationship>>& records() const { return mRecords; }

private:
  static bool alive(const PlayerCrewMember* member);
  std::string modifierName(const PlayerCrewMember* other) const;

  RelationshipProfileLookup mProfiles;
  TextLookup mTexts;
  std::vector<std::unique_ptr<CrewRelationship>> mRecords;  // creation order; rooms point into them
};

}  // namespace Quill::FarlaneBase
