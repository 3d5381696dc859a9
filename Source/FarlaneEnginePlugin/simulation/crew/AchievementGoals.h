#pragma once
// The achievement goal table (the number each achievement's check compares with) and the check
// rules that use it. The rules work on small views of the world that the achievement tracker
// fills in, and report through the player profile's hooks, which keep progress across games.

#include "framework/Signal.h"
#include "simulation/crew/CrewTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quill::FarlaneBase {

struct AchievementId {
  enum Enum : std::int32_t {
    Alienated, LeagueOfAces, FamilyReunion, Lanparty, Burn, TheBrawler, RestInPieces, FatalSlaps,
    MrNiceguy, Dreadnaught, Overkill, WowThisIsHuge, TheHomerun, CallACab, MassesOnTheMove, Stampede,
    TolvenarsDelight, CallMeNobody, MyMetalFriends, BadTaste, ATrueZeltonaut, Slacker, ShoppingFrenzy,
    WasteTheWaste, EventHorizon, TheVoidIsTheLimit, OutForAStroll, Lightspeed, PerfectHarmony,
    UncleScroogesFortune, BreakingWorse,
    NumberOfAchievements,
    Invalid = 32,  // no valid id: marks a record not yet filled
  };
};

// The names the platform's achievement service knows, by id.
extern const char* const AchievementApiNames[AchievementId::NumberOfAchievements];

struct AchievementGoal {
  std::int32_t mAchievementId = AchievementId::Invalid;
  std::int32_t mGoal = 0;  // 0 where the check compares with nothing
};

class AchievementGoalTable {
public:
  static constexpr int Count = AchievementId::NumberOfAchievements;

  // Every record {Invalid, 0}, then filled.
  AchievementGoalTable();
  // Writes all ids and the 20 goals other than 0; the other goals stay 0.
  void fillGoalTable();

  const AchievementGoal& operator[](std::int32_t id) const { return mGoals[id]; }

  AchievementGoal mGoals[Count];
};

// The player profile's achievement operations, bound by the profile.
struct AchievementProfileHooks {
  Quill::QuillBase::Delegate<bool (*)(std::int32_t)> isUnlocked;
  Quill::QuillBase::Delegate<void (*)(std::int32_t)> unlock;
  Quill::QuillBase::Delegate<std::int32_t (*)(std::int32_t, std::int32_t)> addProgress;     // -> new total
  Quill::QuillBase::Delegate<std::int32_t (*)(std::int32_t, std::int32_t)> addUniqueValue;  // -> set size
  Quill::QuillBase::Delegate<void (*)(std::int32_t)> resetProgress;
};

// What the crew checks read of one of the eight crew slots.
struct AchievementCrewSlot {
  bool active = false;  // the slot holds an active crew member
  std::int32_t race = TempRace::InvalidRace;
  std::int32_t level = 1;
  std::uint32_t crewState = CrewState::Normal;
  bool hasGamerMod = false;
  float turretSkill = -1.0f;    // level of ManTurretSkill, < 0 without it
  float pilotingSkill = -1.0f;  // level of PilotingSkill, < 0 without it
  std::uint32_t diet = NoSpecial;
  std::uint32_t hobby = NoSpecial;
  std::uint32_t belief = NoSpecial;
};

constexpr int AchievementCrewSlots = 8;

// Rooms that carry robots (id 18), destroyed ones included.
struct AchievementRobotRooms {
  std::int32_t robobayClean = 0;
  std::int32_t robobayRepair = 0;
  std::int32_t kitchens = 0;
  std::int32_t kitchenTypeLevel = 0;  // level of the current kitchen room type
  std::int32_t medics = 0;
  std::int32_t medicTypeLevel = 0;
};

struct AchievementShipRooms {
  std::int32_t model = NoId;
  std::int32_t torpedoBays = 0;
  std::int32_t turrets = 0;
  std::int32_t cannons = 0;
};

struct AchievementCargo {
  std::int32_t good = NoId;
  std::int32_t units = 0;
};

// Sum of the positive (or negative) amounts of one transaction type in [from, to).
using TransactionSumQuery = Quill::QuillBase::Delegate<double (*)(std::int32_t, bool, double, double)>;
// A market entry's stock / maximum stock at the present station, and whether it is a producer.
using StockRatioQuery = Quill::QuillBase::Delegate<float (*)(std::int32_t)>;
using GoodPredicate = Quill::QuillBase::Delegate<bool (*)(std::int32_t)>;

class AchievementChecks {
public:
  AchievementChecks(const AchievementGoalTable& goals, const AchievementProfileHooks& hooks)
      : mGoals(goals), mHooks(hooks) {}

  // Common rules. Each does nothing once the achievement is unlocked.
  void unlock(std::int32_t id);
  void addProgress(std::int32_t id, std::int32_t amount);
  void addUniqueValue(std::int32_t id, std::int32_t value);
  void resetProgress(std::int32_t id);
  // Direct comparison count >= goal.
  void checkAtLeast(std::int32_t id, std::int32_t count);

  // Crew events (hired, promoted, elated).
  void checkAlienated(const AchievementCrewSlot (&slots)[AchievementCrewSlots]);
  void checkLeagueOfAces(const AchievementCrewSlot (&slots)[AchievementCrewSlots]);
  void checkFamilyReunion(const std::vector<std::string>& employedNames);
  void checkLanparty(const AchievementCrewSlot (&slots)[AchievementCrewSlots]);
  void checkBurn(const AchievementCrewSlot (&slots)[AchievementCrewSlots]);
  void checkPerfectHarmony(const AchievementCrewSlot (&slots)[AchievementCrewSlots]);
  void checkDreadnaught(const AchievementShipRooms& ship, const AchievementCrewSlot (&slots)[AchievementCrewSlots]);
  void checkLightspeed(std::int32_t shipModel, const AchievementCrewSlot (&slots)[AchievementCrewSlots]);

  // Fights.
  void onEnemyShipDestroyed(bool rammed, float fightTime);
  void onSettledByDiplomacy();
  void checkOverkill(float fightTime);

  // Quests.
  void onQuestSucceeded(std::int32_t passengers);
  void onQuestFailed() { resetProgress(AchievementId::TheHomerun); }
  void checkQuestMoney(std::int32_t amount) { checkAtLeast(AchievementId::WowThisIsHuge, amount); }

  // Ship and research.
  void checkStampede(std::int32_t passengersOnBoard) { checkAtLeast(AchievementId::Stampede, passengersOnBoard); }
  void checkTolvenarsDelight(const std::vector<bool>& materialsResearched);
  void checkCallMeNobody(const std::string& newShipName);
  void checkMyMetalFriends(const AchievementRobotRooms& rooms);
  void checkBadTaste(const std::uint32_t (&colours)[3]);
  void checkSlacker(std::int32_t boughtModel);
  void onCampaignFinished() { unlock(AchievementId::ATrueZeltonaut); }

  // Trade and travel.
  void onGoodsTraded(std::int32_t good, bool producer, const StockRatioQuery& stockRatio);
  void checkWasteTheWaste(std::int32_t good, bool producer, float stockAfterTrade);
  void clearEmptiedGoods();  // docking at or leaving a planet
  void onSolarSystemEntered(std::int32_t sectorX, std::int32_t sectorY);
  void checkOutForAStroll(bool inStartSystem, bool hasOrbitedPlanet, std::int32_t planetIndex, std::int32_t sunChildren);
  void checkMoneySum(double gameTime, const TransactionSumQuery& sums);
  void onSmuggleFinished(bool hasOrbitedPlanet, const std::vector<AchievementCargo>& cargo, const GoodPredicate& illegal,
                         std::int32_t questGoodUnits);

  const std::vector<std::int32_t>& emptiedGoods() const { return mEmptiedGoods; }

  // The pure parts of the rules.
  static std::string_view familyName(std::string_view name);
  static bool familyReunion(const std::vector<std::string>& employedNames, std::int32_t goal);
  static std::int32_t robotsOnBoard(const AchievementRobotRooms& rooms);
  static bool isStrongColour(std::uint32_t rgb);
  static int levelTier(std::int32_t level);
  static bool perfectHarmony(const AchievementCrewSlot (&slots)[AchievementCrewSlots]);
  // Total of the absolute amounts of trade, missions, loot and random events in the last 20 days.
  static double moneySum(double gameTime, const TransactionSumQuery& sums);
  static std::int32_t contrabandUnits(const std::vector<AchievementCargo>& cargo, const GoodPredicate& illegal,
                                      std::int32_t questGoodUnits);

private:
  bool unlocked(std::int32_t id) const { return mHooks.isUnlocked(id); }
  std::int32_t goal(std::int32_t id) const { return mGoals[id].mGoal; }
  void uniqueValueTowards(std::int32_t id, std::int32_t value, std::int32_t target);

  const AchievementGoalTable& mGoals;
  AchievementProfileHooks mHooks;
  std::vector<std::int32_t> mEmptiedGoods;  // goods emptied at the present station (id 22)
};

}  // namespace Quill::FarlaneBase
