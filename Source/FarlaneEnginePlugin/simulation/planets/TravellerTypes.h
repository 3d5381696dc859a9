#pragma once
// What a solar traveller shares with the traders, pirates and quests that fly it: the captain
// shown to the player, its lines, the loot entries and the signals of its flights.

#include "framework/NoneValue.h"
#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/CrewTypes.h"

#include <cstdint>
#include <cstddef>
#include <string>

namespace Quill::FarlaneBase {

class PlanetaryObject;
class Trajectory;

struct LootEntry {
  std::int32_t good = QuillBase::None;  // TempTradingGood
  std::int32_t amount = 0;
};

// Returns a captain's line for an index; the traveller passes its seed plus the asked index.
using QuoteSource = QuillBase::Delegate<std::string (*)(std::uint32_t)>;

struct ContactKind {
  enum Enum : std::int32_t { Pirate = 0, Trader = 1, QuestTraveller = 2 };
};

struct TravellerCaptain {
  std::string name;
  std::int32_t gender = TempGender::InvalidGender;
  std::int32_t race = TempRace::InvalidRace;
  std::uint32_t seed = 0;
  std::int32_t contactKind = ContactKind::QuestTraveller;
  std::int32_t aiType = 0;  // EnemyAIType
  QuoteSource quotes;
};

// What traders and pirates share after their own draws: the lines, the contact, and last the
// temperament (EnemyAIType), drawn from the captain's generator.
inline void completeCaptain(TravellerCaptain& captain, QuillBase::QuillRandom& random, QuoteSource quotes,
                            std::uint32_t seed, std::int32_t contactKind) {
  constexpr std::uint32_t EnemyAITypeCount = 4;
  captain.quotes = quotes;
  captain.seed = seed;
  captain.contactKind = contactKind;
  captain.aiType = static_cast<std::int32_t>(random.nextUInt() % EnemyAITypeCount);
}

// What traders and pirates listen to on their ship, and the clock that moves it.
using TravellerOrbitSignal = QuillBase::Signal<void (*)(PlanetaryObject*)>;
using TravellerTrajectorySignal = QuillBase::Signal<void (*)(Trajectory*)>;  // the ship's, as it ends
using TravellerTimeSignal = QuillBase::Signal<void (*)(double)>;
// A traveller carries at most this many loot entries.
inline constexpr std::size_t MaxTravellerLoot = 10;

}  // namespace Quill::FarlaneBase
