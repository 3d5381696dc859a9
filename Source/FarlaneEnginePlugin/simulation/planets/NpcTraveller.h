#pragma once
// What traders and pirates ask of the NPC ship that carries them: the captain shown to the
// player, the loot, the flights, the orbit signals and the ship's save record. The solar
// traveller implements it; traders and pirates reach nothing else of their ship.

#include "framework/NoneValue.h"
#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/CrewTypes.h"

#include <cstdint>
#include <span>
#include <string>

namespace OrvantaPB {
class SpaceShip;
}

namespace Quill::FarlaneBase {

class PlanetaryObject;
class Trajectory;
struct ShipModel;
struct TaskOwnerContext;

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

class NpcTraveller {
public:
  using OrbitSignal = QuillBase::Signal<void (*)(PlanetaryObject*)>;
  using TrajectorySignal = QuillBase::Signal<void (*)(Trajectory*)>;  // the ship's, as it ends
  using TimeSignal = QuillBase::Signal<void (*)(double)>;
  static constexpr std::size_t MaxLoot = 10;

  virtual ~NpcTraveller() = default;

  virtual void setCaptain(const TravellerCaptain& captain) = 0;
  // Clears the loot, then takes the entries in order, at most ten.
  virtual void setLoot(std::span<const LootEntry> loot) = 0;
  virtual void setIntercepting(bool intercepting) = 0;

  virtual void initShip(const ShipModel& model, const TaskOwnerContext& owner) = 0;
  // Moves with the clock from now on and is announced to the maps.
  virtual void activate(TimeSignal& gameTime) = 0;
  // Leaves the system: disconnected, loot and non-fixed rooms gone, listeners of both ship
  // signals disconnected.
  virtual void deactivate() = 0;

  // Starts in linear motion at `from` as it stood `offset` days ago (offset <= 0) and flies to
  // `to` on a course that began then; when the course is shorter than -offset it starts now.
  virtual void placeOnCourse(PlanetaryObject* from, PlanetaryObject* to, float speedFactor, double offset) = 0;
  virtual void travelToPlanet(PlanetaryObject* planet, float speedFactor) = 0;
  // The planet the ship orbits, null in flight.
  virtual PlanetaryObject* orbitedPlanet() = 0;
  // Days left on the current course, 0 when it has none.
  virtual double remainingFlightTime() = 0;

  virtual OrbitSignal& orbitEnteredSignal() = 0;
  virtual TrajectorySignal& trajectoryEndSignal() = 0;

  virtual void saveShip(OrvantaPB::SpaceShip& message) const = 0;
  virtual void loadShip(const OrvantaPB::SpaceShip& message) = 0;
};

}  // namespace Quill::FarlaneBase
