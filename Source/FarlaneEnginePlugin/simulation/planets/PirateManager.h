#pragma once
// The pirates of the active solar system: up to sixteen ships roaming between the middle and
// outer planets. Every game hour each roaming pirate looks for the player's ship in open space;
// when the player is worth the risk and a short course reaches it, the pirate gives chase. The
// pirate that reaches the player (or that the player reaches) is announced for the fight, and
// after the fight it is mended, given a new captain and sent off again.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/PirateRoaming.h"

#include <array>
#include <cstdint>

namespace OrvantaPB {
class PirateManager;
}

namespace Quill::FarlaneBase {

class ActiveSolarSystem;
class ContactInfo;
class SolarTraveller;
class SolarTravellerPool;
class SpaceShip;
class SpaceShipCatalogue;
class Trajectory;

// What the pirates read of their world: the system they roam, the ship catalogue they are
// outfitted from, and the player they hunt.
struct PirateWorld {
  ActiveSolarSystem* system = nullptr;
  const SpaceShipCatalogue* catalogue = nullptr;
  SpaceShip* playerShip = nullptr;
  QuillBase::Delegate<std::int32_t (*)()> passengerCount;
  // Total paid for the cargo the player carries.
  QuillBase::Delegate<float (*)()> cargoPaid;
};

class PirateManager {
public:
  static constexpr std::size_t PirateCount = 16;
  static constexpr std::uint32_t Seed = 42;
  static constexpr float PursuitSpeedFactor = 0.3f;
  static constexpr float ReplanSpeedFactor = 1.0f;
  static constexpr float MaxPursuitDays = 10.0f;
  static constexpr std::int32_t NoneSelected = -1;

  using EngagedSignal = QuillBase::Signal<void (*)(SolarTraveller*)>;
  using DefeatedSignal = QuillBase::Signal<void (*)(Pirate*)>;
  using HourSignal = QuillBase::Signal<void (*)(double)>;

  PirateManager();
  ~PirateManager();
  PirateManager(const PirateManager&) = delete;
  PirateManager& operator=(const PirateManager&) = delete;

  // Once, at world construction: one traveller of the pool per pirate, kept for the game.
  void assignTravellers(SolarTravellerPool& pool);
  void setWorld(const PirateWorld& world) { mWorld = world; }

  // Entering a system or after a load: the context, the planet weights from the system's rings,
  // the hour and the ships' clock.
  void initialize(HourSignal& hourSignal, TravellerTimeSignal& timeSignal, const TaskOwnerContext& context);
  // `count` pirates already under way between drawn planets, outfitted for `shipModel`.
  void spawnPirates(std::int32_t count, std::int32_t shipModel);
  // Hourly: destinations for idle pirates, pursuits started, followed or given up.
  void update(double gameTime);
  // The pirate takes `course` towards the player; `reference` is the player's course duration.
  void interceptPlayer(Pirate& pirate, double reference, const Trajectory& course);
  void onPirateReachedPlayer(Pirate* pirate);
  // The player's ship reached a traveller: when it is a pirate's, that pirate is engaged.
  void onEncounter(SolarTraveller* traveller);
  // A fight ended with a SpaceFightResult against `opponent`: a pirate of this manager when it is
  // one's traveller. An engaged pirate that was not the opponent (its fight never began) breaks off.
  void onSpaceFightFinished(std::int32_t result, const ContactInfo* opponent);
  // Leaving the system: every ship deactivated, every slot free.
  void reset();

  void save(OrvantaPB::PirateManager& message) const;
  // Pirate i of the message into slot i, active on the clock; the rest stay free. One saved engaged
  // is sent off as after its fight.
  void load(const OrvantaPB::PirateManager& message);

  Pirate& pirate(std::size_t slot) { return mPirates[slot]; }
  const Pirate& pirate(std::size_t slot) const { return mPirates[slot]; }
  std::int32_t selectedPirate() const { return mSelected; }
  const PirateDestinations& destinations() const { return mDestinations; }

  EngagedSignal mPirateEngagedSignal;
  DefeatedSignal mPirateDefeatedSignal;
  // Connected by the world to the player's traveller-reached signal.
  QuillBase::Callback<void (*)(SolarTraveller*)> mEncounterCallback;

private:
  PlanetaryObject* planetAt(int index) const;
  int planetIndexOf(const PlanetaryObject* planet) const;
  // Draws a destination other than `current`; none when there is nowhere else to go.
  PlanetaryObject* drawDestination(PlanetaryObject* current);
  void giveUpPursuit(Pirate& pirate);
  // After its fight: mended, a new captain, in orbit at a drawn planet and bound for another.
  void sendOffAfterFight(std::size_t slot);
  void engage(std::size_t slot);
  bool tryPursuit(Pirate& pirate, double gameTime, float speedFactor);
  // `seed` for the pirate of `slot`, or another when a ship of the system already carries it.
  std::uint32_t unclaimedSeed(std::size_t slot, std::uint32_t seed) const;
  SolarTraveller& travellerOf(std::size_t slot) { return *mTravellers[slot]; }

  PirateWorld mWorld;
  TaskOwnerContext mContext;
  std::array<Pirate, PirateCount> mPirates;
  std::array<SolarTraveller*, PirateCount> mTravellers{};
  const SolarTravellerPool* mPool = nullptr;
  std::int32_t mSelected = NoneSelected;
  TravellerTimeSignal* mTimeSignal = nullptr;
  QuillBase::QuillRandom mRandom;
  PirateDestinations mDestinations;
  QuillBase::Callback<void (*)(double)> mHourCallback;
  QuillBase::Callback<void (*)(Pirate*)> mArrivalCallback;
};

}  // namespace Quill::FarlaneBase
