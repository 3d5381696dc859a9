#pragma once
// Turns game events into the player profile's achievements. The tracker keeps only the goal
// table and the goods emptied at the present station; progress, value sets and unlocked flags
// live in the profile and outlast a game, so nothing here is saved.

#include "simulation/crew/AchievementGoals.h"
#include "simulation/world/SolarSystemCoordinate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

struct AchievementEvent {
  enum Enum : std::int32_t {
    CrewMemberHired = 0, CrewMemberPromoted = 1, CrewMemberElated = 2, RoomsBought = 4, ScriptFinished = 7,
    ResearchFinished = 9, ShipNamed = 10, ShipCustomized = 11, SolarSystemEntered = 14, ArrivedAtPlanet = 15,
    MoneyChanged = 16, SmuggleFinished = 17,
  };
};

struct AchievementValueEvent {
  enum Enum : std::int32_t { QuestMoney = 0, DepartedWithPassengers = 3, ShipBought = 7, GoodsTraded = 8 };
};

// What the checks read of the running world; the world implements it.
class AchievementWorld {
public:
  virtual void fillCrewSlots(AchievementCrewSlot (&slots)[AchievementCrewSlots]) const = 0;
  // Names of the employed crew in hiring order.
  virtual std::vector<std::string> employedCrewNames() const = 0;
  virtual AchievementShipRooms shipRooms() const = 0;
  virtual AchievementRobotRooms robotRooms() const = 0;
  virtual std::string shipName() const = 0;
  virtual void shipColours(std::uint32_t (&colours)[3]) const = 0;
  // One entry per research material.
  virtual std::vector<bool> materialsResearched() const = 0;
  virtual SolarSystemCoordinate currentSolarSystem() const = 0;
  // The orbited planet's index among the sun's children; NoId when the ship is not in orbit.
  virtual std::int32_t orbitedPlanetIndex() const = 0;
  virtual std::int32_t planetaryObjectCount() const = 0;
  virtual double gameTime() const = 0;
  virtual double transactionSum(std::int32_t type, bool positive, double from, double to) const = 0;
  virtual std::vector<AchievementCargo> cargo() const = 0;
  virtual std::int32_t questGoodUnits() const = 0;
  // The orbited planet's market; false and 1.0 without one.
  virtual bool isProducerGood(std::int32_t good) const = 0;
  virtual bool isIllegalGood(std::int32_t good) const = 0;
  virtual float stockRatio(std::int32_t good) const = 0;

protected:
  ~AchievementWorld() = default;
};

class AchievementTracker {
public:
  static constexpr std::int32_t RaiderLvl3 = 10;
  static constexpr std::int32_t CruiserLvl3 = 7;
  static constexpr std::int32_t FinishedCampaignReward = 1;
  static constexpr std::int32_t EnemyDestroyedOutcome = 3;

  AchievementTracker(const AchievementWorld& world, const AchievementProfileHooks& hooks);
  AchievementTracker(const AchievementTracker&) = delete;
  AchievementTracker& operator=(const AchievementTracker&) = delete;

  // Codes without a rule are ignored.
  void onEvent(std::int32_t code);
  void onEventWithValue(std::int32_t code, std::int32_t value);

  void onFightWon();
  void onEnemyRammed();
  void onDiplomaticWin();
  // Unlocks Overkill for 0 < seconds <= its goal; the fight screen passes -1 (never).
  void onEnemyDestroyedAfter(float seconds);
  // The arena's report of a removed enemy ship; only outcome 3 counts.
  void onEnemyShipDestroyed(std::int32_t outcome, bool diplomatic, bool rammed, float fightTime);
  void onQuestSucceeded();
  void addQuestPassengers(std::int32_t passengers);
  void unlockReward(std::int32_t reward);

  const AchievementGoalTable& goals() const { return mGoals; }
  const std::vector<std::int32_t>& soldOutGoods() const { return mChecks.emptiedGoods(); }

private:
  void checkCrew(std::int32_t code);
  void checkShipCrew();
  void checkOutForAStroll();
  double transactionSum(std::int32_t type, bool positive, double from, double to) {
    return mWorld.transactionSum(type, positive, from, to);
  }
  float stockRatio(std::int32_t good) { return mWorld.stockRatio(good); }
  bool isIllegal(std::int32_t good) { return mWorld.isIllegalGood(good); }

  const AchievementWorld& mWorld;
  AchievementGoalTable mGoals;
  AchievementChecks mChecks;
};

}  // namespace Quill::FarlaneBase
