#pragma once
// What the achievement checks read of the running world: the player's crew, ship, cargo and
// research, the orbited planet's market and the finance log.

#include "simulation/world/AchievementTracker.h"

namespace Quill::FarlaneBase {

class GameWorld;
class TradingStation;

class WorldAchievements final : public AchievementWorld {
public:
  explicit WorldAchievements(GameWorld& world) : mWorld(world) {}
  WorldAchievements(const WorldAchievements&) = delete;
  WorldAchievements& operator=(const WorldAchievements&) = delete;

  // The profile's achievement entries as they are bound when a check runs.
  static AchievementProfileHooks ProfileHooks();

  void fillCrewSlots(AchievementCrewSlot (&slots)[AchievementCrewSlots]) const override;
  std::vector<std::string> employedCrewNames() const override;
  AchievementShipRooms shipRooms() const override;
  AchievementRobotRooms robotRooms() const override;
  std::string shipName() const override;
  void shipColours(std::uint32_t (&colours)[3]) const override;
  std::vector<bool> materialsResearched() const override;
  SolarSystemCoordinate currentSolarSystem() const override;
  std::int32_t orbitedPlanetIndex() const override;
  std::int32_t planetaryObjectCount() const override;
  double gameTime() const override;
  double transactionSum(std::int32_t type, bool positive, double from, double to) const override;
  std::vector<AchievementCargo> cargo() const override;
  std::int32_t questGoodUnits() const override;
  bool isProducerGood(std::int32_t good) const override;
  bool isIllegalGood(std::int32_t good) const override;
  float stockRatio(std::int32_t good) const override;

private:
  // The orbited planet's market entry of the good; null without one.
  const struct MarketEntry* marketEntry(std::int32_t good) const;

  GameWorld& mWorld;
};

}  // namespace Quill::FarlaneBase
