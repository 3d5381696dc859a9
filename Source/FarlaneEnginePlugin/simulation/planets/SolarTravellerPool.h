#pragma once
// The world's 100 NPC travellers, made once with the world and chained into a free list. The
// economy and the pirates take theirs when the world is built; quest scripts take the rest while
// they run and hand them back.

#include "framework/Signal.h"
#include "simulation/planets/SolarTraveller.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quill::FarlaneBase {

class PlanetaryObject;

// What an NPC ship asks of its world: the clock and the active system. NPC ships carry no player
// cargo, no medic and name themselves without an achievement.
struct NpcShipWorld {
  QuillBase::Delegate<double (*)()> gameTime;
  const PlanetaryObject* systemCentre = nullptr;
  QuillBase::Delegate<MovingSolarObject* (*)(std::uint32_t)> findTraveller;
};

class NpcShipHost final : public ShipHost {
public:
  explicit NpcShipHost(const NpcShipWorld& world) : mWorld(world) {}
  double getGameTime() const override { return mWorld.gameTime(); }
  void raiseAchievementEvent(std::int32_t) override {}
  float getCargoValue() const override { return 0.0f; }
  bool hasMedicOnBoard() const override { return false; }
  const PlanetaryObject* getSystemCentre() const override { return mWorld.systemCentre; }
  MovingSolarObject* findSolarTraveller(std::uint32_t id, std::int32_t) override { return mWorld.findTraveller(id); }

private:
  NpcShipWorld mWorld;
};

class SolarTravellerPool {
public:
  static constexpr std::size_t Size = 100;

  SolarTravellerPool(const RoomServices& services, const SpaceShipCatalogue* catalogue, const NpcShipWorld& world);
  SolarTravellerPool(const SolarTravellerPool&) = delete;
  SolarTravellerPool& operator=(const SolarTravellerPool&) = delete;

  // Traders and pirates keep theirs for the whole game; quests borrow theirs for the system.
  enum class Holding { ForTheGame, ForTheSystem };

  // The next free traveller, taken off the list; null with a log line when all are taken.
  SolarTraveller* acquire(Holding holding = Holding::ForTheSystem);
  // Deactivates a taken traveller and puts it back first on the free list; anything else is
  // refused with a log line.
  void release(SolarTraveller* traveller);
  // Leaving a system: every traveller borrowed for it goes back to the free list.
  void clearSystemTravellers();
  // The traveller whose contact seed is `id`: an active one first, else the first in pool order;
  // null when none. A traveller left idle keeps its old captain, whose seed a new one may draw.
  SolarTraveller* findBySeed(std::uint32_t id, std::int32_t kind = -1);
  // `seed`, unless it names nobody (0) or another active traveller than `claimant` carries it: then
  // the first free draw of a generator seeded with it, so the caller's own draws stay as they were.
  // A ship is known by its seed; two that share one would be taken for each other.
  std::uint32_t unclaimedSeed(std::uint32_t seed, const SolarTraveller* claimant) const;

  std::size_t takenCount() const { return mTaken; }
  std::size_t freeCount() const { return Size - mTaken; }
  SolarTraveller& at(std::size_t index) { return *mTravellers[index]; }
  const SolarTraveller& at(std::size_t index) const { return *mTravellers[index]; }
  bool isFree(const SolarTraveller* traveller) const;

private:
  NpcShipHost mHost;
  std::array<std::unique_ptr<SolarTraveller>, Size> mTravellers;
  std::array<bool, Size> mBorrowed{};
  SolarTraveller* mFirstFree = nullptr;
  std::size_t mTaken = 0;
};

}  // namespace Quill::FarlaneBase
