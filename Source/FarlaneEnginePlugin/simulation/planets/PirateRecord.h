#pragma once
// One pirate of the active system: its captain, temperament and loot, all regenerated from one
// seed, and the small state machine that carries it between planets and onto the player's
// course. The pirate manager decides where it goes and when it hunts; only the seed, the state,
// the next planet, the ship and a chase's reference are saved.

#include "framework/Signal.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/planets/TravellerTypes.h"

#include <array>
#include <cstdint>

namespace OrvantaPB {
class Pirate;
}

namespace Quill::FarlaneBase {

class ActiveSolarSystem;
class SolarTraveller;
class PlanetaryObject;
struct ShipModel;

class Pirate {
public:
  struct State {
    enum Enum : std::int32_t { Free = 0, Travelling = 1, InOrbit = 2, Intercepting = 3, Engaged = 4 };
  };
  static constexpr double NoInterception = -888.0;
  static constexpr float SpeedFactor = 0.3f;
  static constexpr double MaxStartOffset = -10.0;  // days into the first trip at most
  static constexpr std::size_t LootTableSize = 16;
  // Sixteen equal shares of a draw: the goods pirates carry, the common ones more than once.
  static const std::array<std::int32_t, LootTableSize> LootTable;

  Pirate();
  Pirate(const Pirate&) = delete;
  Pirate& operator=(const Pirate&) = delete;

  // Assigned once from the world's traveller pool; not owned.
  void setTraveller(SolarTraveller* traveller) { mTraveller = traveller; }
  SolarTraveller* traveller() const { return mTraveller; }

  // Captain (pirate name generators), boldness and temperament from the seed.
  void generatePirateContact(std::uint32_t seed);
  // The contact, then 2 to 5 different goods of the loot table, 1 to 5 units each.
  void generatePirate(std::uint32_t seed);
  // A new pirate already up to ten days into a trip from `start` to `target`.
  void spawnPirate(const TaskOwnerContext& context, const ShipModel& model, PlanetaryObject* start,
                   PlanetaryObject* target, TravellerTimeSignal& gameTime, std::uint32_t seed);
  void travelToNextPlanet();
  void onArrivedInOrbit(PlanetaryObject* planet);
  void onTrajectoryEnded(Trajectory* trajectory);

  void save(OrvantaPB::Pirate& message) const;
  // The next planet is looked up in `system`; an index outside its planet list loads as none.
  void load(const OrvantaPB::Pirate& message, const ActiveSolarSystem& system);

  std::uint32_t seed() const { return mSeed; }
  float boldness() const { return mBoldness; }
  std::int32_t state() const { return mState; }
  void setState(std::int32_t state) { mState = state; }
  PlanetaryObject* nextPlanet() const { return mNextPlanet; }
  void setNextPlanet(PlanetaryObject* planet) { mNextPlanet = planet; }
  double interceptionStart() const { return mInterceptionStart; }
  void setInterceptionStart(double gameTime) { mInterceptionStart = gameTime; }
  const TaskOwnerContext& context() const { return mContext; }
  void setOwnerContext(const TaskOwnerContext& context) { mContext = context; }
  const TravellerCaptain& captain() const { return mCaptain; }
  const std::array<LootEntry, MaxTravellerLoot>& loot() const { return mLoot; }
  std::size_t lootCount() const { return mLootCount; }

  // Raised when an interception course ends; the pirate manager listens.
  QuillBase::Signal<void (*)(Pirate*)> mInterceptionSignal;

private:
  void connectShipSignals();

  SolarTraveller* mTraveller = nullptr;
  TaskOwnerContext mContext;
  std::uint32_t mSeed = 0;
  float mBoldness = 0.0f;
  std::int32_t mState = State::Free;
  PlanetaryObject* mNextPlanet = nullptr;
  double mInterceptionStart = NoInterception;
  TravellerCaptain mCaptain;  // what the traveller was given
  std::array<LootEntry, MaxTravellerLoot> mLoot{};
  std::size_t mLootCount = 0;
  QuillBase::Callback<void (*)(PlanetaryObject*)> mArrivalCallback;
  QuillBase::Callback<void (*)(Trajectory*)> mTrajectoryEndCallback;
};

}  // namespace Quill::FarlaneBase
