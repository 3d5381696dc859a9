/*
 * Holds the goal number for each achievement and the rules that decide when to report progress or
 * an unlock. AchievementGoalTable is built once with every id and its goal. AchievementChecks
 * keeps a reference to that table and a copy of the profile hooks, which hold all stored progress,
 * unique-value sets and unlocked flags. Callers pass in snapshots of crew slots, rooms or cargo,
 * or query delegates. Each check then asks the hooks whether the id is already unlocked and adds
 * progress, adds a unique value, resets or unlocks. The only state kept here is the list of goods
 * emptied at the current station, used by ShoppingFrenzy.
 */
#include "simulation/crew/AchievementGoals.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

// clang-format off
const char* const AchievementApiNames[AchievementId::NumberOfAchievements] = {
  /*  0 */ "Alienated", "LeagueOfAces", "FamilyReunion", "Lanparty", "Burn",
  /*  5 */ "TheBrawler", "RestInPieces", "FatalSlaps", "MrNiceguy", "Dreadnaught",
  /* 10 */ "Overkill", "WowThisIsHuge", "TheHomerun", "CallACab", "MassesOnTheMove",
  /* 15 */ "Stampede", "TolvenarsDelight", "CallMeNobody", "MyMetalFriends", "BadTaste",
  /* 20 */ "ATrueZeltonaut", "Slacker", "ShoppingFrenzy", "WasteTheWaste", "EventHorizon",
  /* 25 */ "TheVoidIsTheLimit", "OutForAStroll", "Lightspeed", "PerfectHarmony", "UncleScroogesFortune",
  /* 30 */ "BreakingWorse",
};
// clang-format on

AchievementGoalTable::AchievementGoalTable() {
  // Every record starts as {Invalid, 0}, so ids not given a goal below keep a goal of 0.
  for (AchievementGoal& g : mGoals) g = AchievementGoal{AchievementId::Invalid, 0};
  fillGoalTable();
}

void AchievementGoalTable::fillGoalTable() {
  // Storing the index as the id keeps mGoals[id].mAchievementId equal to id, which is the index
  // goal() reads.
  for (int id = 0; id < Count; ++id) mGoals[id].mAchievementId = id;
  using Id = AchievementId;
  // clang-format off
  mGoals[Id::FamilyReunion].mGoal        = 2;       // later crew members sharing one's family name
  mGoals[Id::Lanparty].mGoal             = 4;       // crew with GamerMod
  mGoals[Id::Burn].mGoal                 = 5;       // crew on fire
  mGoals[Id::TheBrawler].mGoal           = 15;
  mGoals[Id::RestInPieces].mGoal         = 75;
  mGoals[Id::FatalSlaps].mGoal           = 10;
  mGoals[Id::MrNiceguy].mGoal            = 50;
  mGoals[Id::Overkill].mGoal             = 50;      // seconds, upper bound
  mGoals[Id::WowThisIsHuge].mGoal        = 100000;
  mGoals[Id::TheHomerun].mGoal           = 50;
  mGoals[Id::CallACab].mGoal             = 50;
  mGoals[Id::MassesOnTheMove].mGoal      = 100;
  mGoals[Id::Stampede].mGoal             = 25;
  mGoals[Id::MyMetalFriends].mGoal       = 8;
  mGoals[Id::ShoppingFrenzy].mGoal       = 5;
  mGoals[Id::EventHorizon].mGoal         = 10;
  mGoals[Id::TheVoidIsTheLimit].mGoal    = 50;
  mGoals[Id::PerfectHarmony].mGoal       = 10;      // written, but the check never reads it
  mGoals[Id::UncleScroogesFortune].mGoal = 250000;
  mGoals[Id::BreakingWorse].mGoal        = 100;
  // clang-format on
}

void AchievementChecks::unlock(std::int32_t id) {
  // The isUnlocked check keeps the profile from receiving a second unlock for the same id.
  if (!unlocked(id)) mHooks.unlock(id);
}

void AchievementChecks::addProgress(std::int32_t id, std::int32_t amount) {
  if (unlocked(id)) return;
  // The hook returns the new running total, so the unlock fires on the call that reaches the goal,
  // for TheBrawler the 15th counted fight.
  if (mHooks.addProgress(id, amount) >= goal(id)) mHooks.unlock(id);
}

void AchievementChecks::uniqueValueTowards(std::int32_t id, std::int32_t value, std::int32_t target) {
  if (unlocked(id)) return;
  // The hook returns the size of the stored set, so a repeated value does not move the count
  // closer to target.
  if (mHooks.addUniqueValue(id, value) >= target) mHooks.unlock(id);
}

// Takes the target from the table; OutForAStroll calls uniqueValueTowards directly with a target
// known only at run time.
void AchievementChecks::addUniqueValue(std::int32_t id, std::int32_t value) { uniqueValueTowards(id, value, goal(id)); }

void AchievementChecks::resetProgress(std::int32_t id) {
  if (!unlocked(id)) mHooks.resetProgress(id);
}

void AchievementChecks::checkAtLeast(std::int32_t id, std::int32_t count) {
  if (unlocked(id)) return;
  // With Lanparty's goal of 4, a count of 4 or more unlocks.
  if (count >= goal(id)) mHooks.unlock(id);
}

void AchievementChecks::checkAlienated(const AchievementCrewSlot (&slots)[AchievementCrewSlots]) {
  if (unlocked(AchievementId::Alienated)) return;
  // Any empty slot or non-alien member stops the check, so all eight slots must hold active alien
  // crew.
  for (const AchievementCrewSlot& s : slots)
    if (!s.active || s.race != TempRace::AlienRace) return;
  mHooks.unlock(AchievementId::Alienated);
}

void AchievementChecks::checkLeagueOfAces(const AchievementCrewSlot (&slots)[AchievementCrewSlots]) {
  if (unlocked(AchievementId::LeagueOfAces)) return;
  for (const AchievementCrewSlot& s : slots)
    if (!s.active || s.level != 10 || s.crewState == CrewState::Dead) return;
  mHooks.unlock(AchievementId::LeagueOfAces);
}

std::string_view AchievementChecks::familyName(std::string_view name) {
  // The family name is everything after the first space or tab: "Ann Lee" gives "Lee", "Ann Mae
  // Lee" gives "Mae Lee", and a name with neither is its own family name.
  const std::size_t gap = name.find_first_of(" \t");
  return gap == std::string_view::npos ? name : name.substr(gap + 1);
}

bool AchievementChecks::familyReunion(const std::vector<std::string>& employedNames, std::int32_t goal) {
  for (std::size_t i = 0; i < employedNames.size(); ++i) {
    const std::string_view family = familyName(employedNames[i]);
    std::int32_t later = 0;
    for (std::size_t j = i + 1; j < employedNames.size(); ++j) {
      // Only names after i are counted, so a goal of 2 needs three crew sharing a family name: the
      // first plus two later ones. The search returns as soon as any family reaches the goal.
      if (familyName(employedNames[j]) == family && ++later >= goal) return true;
    }
  }
  return false;
}

void AchievementChecks::checkFamilyReunion(const std::vector<std::string>& employedNames) {
  if (unlocked(AchievementId::FamilyReunion)) return;
  if (familyReunion(employedNames, goal(AchievementId::FamilyReunion))) mHooks.unlock(AchievementId::FamilyReunion);
}

void AchievementChecks::checkLanparty(const AchievementCrewSlot (&slots)[AchievementCrewSlots]) {
  std::int32_t gamers = 0;
  for (const AchievementCrewSlot& s : slots)
    if (s.active && s.hasGamerMod) ++gamers;
  checkAtLeast(AchievementId::Lanparty, gamers);
}

void AchievementChecks::checkBurn(const AchievementCrewSlot (&slots)[AchievementCrewSlots]) {
  std::int32_t burning = 0;
  for (const AchievementCrewSlot& s : slots)
    if (s.active && s.crewState == CrewState::OnFire) ++burning;
  checkAtLeast(AchievementId::Burn, burning);
}

int AchievementChecks::levelTier(std::int32_t level) {
  // Levels up to 3 give tier 1, levels 4 to 6 give tier 2, and levels 7 and above give tier 3.
  if (level >= 7) return 3;
  if (level >= 4) return 2;
  return 1;
}

bool AchievementChecks::perfectHarmony(const AchievementCrewSlot (&slots)[AchievementCrewSlots]) {
  // Eight living crew members: a dead one still in its slot breaks the harmony.
  for (const AchievementCrewSlot& s : slots)
    if (!s.active || s.crewState == CrewState::Dead) return false;
  // Slot 0 is the reference: every other member must share at least one trait with it, not with
  // each other.
  const AchievementCrewSlot& first = slots[0];
  const int firstTier = levelTier(first.level);
  for (int i = 1; i < AchievementCrewSlots; ++i) {
    const AchievementCrewSlot& s = slots[i];
    const int tier = levelTier(s.level);
    const bool diet = s.diet == first.diet;
    // A diet match always counts; hobbies count only when both members are tier 2 or higher, and
    // beliefs only when both are tier 3. Example: a first member at level 5 and another at level 8
    // with the same hobby match, but sharing only a belief they would not, because the first is
    // tier 2.
    const bool hobby = firstTier >= 2 && tier >= 2 && s.hobby == first.hobby;
    const bool belief = firstTier == 3 && tier == 3 && s.belief == first.belief;
    if (!diet && !hobby && !belief) return false;
  }
  return true;
}

void AchievementChecks::checkPerfectHarmony(const AchievementCrewSlot (&slots)[AchievementCrewSlots]) {
  // The goal of 10 is in the table but this check has never compared with it.
  if (unlocked(AchievementId::PerfectHarmony)) return;
  if (perfectHarmony(slots)) mHooks.unlock(AchievementId::PerfectHarmony);
}

void AchievementChecks::checkDreadnaught(const AchievementShipRooms& ship,
                                         const AchievementCrewSlot (&slots)[AchievementCrewSlots]) {
  if (unlocked(AchievementId::Dreadnaught)) return;
  // The ship must be model 10 with at least 2 torpedo bays, 4 turrets and 2 cannons before any
  // crew is looked at.
  if (ship.model != 10 || ship.torpedoBays < 2 || ship.turrets < 4 || ship.cannons < 2) return;
  bool anyGunner = false;
  for (const AchievementCrewSlot& s : slots) {
    // Crew without the turret skill are ignored. Every active member who has it must be at 1.0 or
    // more, and at least one must have it.
    if (!s.active || s.turretSkill < 0.0f) continue;
    // Skills are raised in float steps that may overshoot 1.0 slightly, so compare with a floor.
    if (s.turretSkill < 1.0f) return;
    anyGunner = true;
  }
  if (anyGunner) mHooks.unlock(AchievementId::Dreadnaught);
}

void AchievementChecks::checkLightspeed(std::int32_t shipModel, const AchievementCrewSlot (&slots)[AchievementCrewSlots]) {
  if (unlocked(AchievementId::Lightspeed) || shipModel != 7) return;
  int pilots = 0;
  for (const AchievementCrewSlot& s : slots)
    if (s.active && s.pilotingSkill >= 1.0f) ++pilots;
  // Needs ship model 7 plus at least two active crew with piloting skill of 1.0 or more.
  if (pilots >= 2) mHooks.unlock(AchievementId::Lightspeed);
}

void AchievementChecks::checkOverkill(float fightTime) {
  if (unlocked(AchievementId::Overkill)) return;
  // The accepted range is (0, 50] seconds, so a fight time of 0 or below never unlocks; the
  // diplomacy path relies on this by passing -1.
  if (fightTime > 0.0f && fightTime <= static_cast<float>(goal(AchievementId::Overkill)))
    mHooks.unlock(AchievementId::Overkill);
}

void AchievementChecks::onEnemyShipDestroyed(bool rammed, float fightTime) {
  // Destroyed ships and diplomatic settlements both count toward TheBrawler (15) and RestInPieces
  // (75); only rammed kills also add to FatalSlaps.
  addProgress(AchievementId::TheBrawler, 1);
  addProgress(AchievementId::RestInPieces, 1);
  if (rammed) addProgress(AchievementId::FatalSlaps, 1);
  checkOverkill(fightTime);
}

void AchievementChecks::onSettledByDiplomacy() {
  addProgress(AchievementId::TheBrawler, 1);
  addProgress(AchievementId::RestInPieces, 1);
  addProgress(AchievementId::MrNiceguy, 1);
  checkOverkill(-1.0f);
}

void AchievementChecks::onQuestSucceeded(std::int32_t passengers) {
  // onQuestFailed resets this total, so the 50 are counted since the last failed quest.
  addProgress(AchievementId::TheHomerun, 1);
  // The passenger count goes to both CallACab (50) and MassesOnTheMove (100), so one quest with 60
  // passengers completes the first and adds 60 toward the second.
  addProgress(AchievementId::CallACab, passengers);
  addProgress(AchievementId::MassesOnTheMove, passengers);
}

void AchievementChecks::checkTolvenarsDelight(const std::vector<bool>& materialsResearched) {
  // The empty case is skipped because std::all_of returns true for an empty range.
  if (unlocked(AchievementId::TolvenarsDelight) || materialsResearched.empty()) return;
  if (std::all_of(materialsResearched.begin(), materialsResearched.end(), [](bool r) { return r; }))
    mHooks.unlock(AchievementId::TolvenarsDelight);
}

void AchievementChecks::checkCallMeNobody(const std::string& newShipName) {
  // unlock() already guards against repeats, so this can be called on every rename.
  if (newShipName.empty()) unlock(AchievementId::CallMeNobody);
}

std::int32_t AchievementChecks::robotsOnBoard(const AchievementRobotRooms& rooms) {
  std::int32_t robots = rooms.robobayClean + rooms.robobayRepair;
  // Kitchens and medic rooms count as robots only when their room type is at level 2 or 3.
  // Example: 2 cleaning bays, 1 repair bay, 3 kitchens at level 2 and 2 medic rooms at level 1
  // give 6.
  auto robotLevel = [](std::int32_t level) { return level == 2 || level == 3; };
  if (rooms.kitchens > 0 && robotLevel(rooms.kitchenTypeLevel)) robots += rooms.kitchens;
  if (rooms.medics > 0 && robotLevel(rooms.medicTypeLevel)) robots += rooms.medics;
  return robots;
}

void AchievementChecks::checkMyMetalFriends(const AchievementRobotRooms& rooms) {
  checkAtLeast(AchievementId::MyMetalFriends, robotsOnBoard(rooms));
}

bool AchievementChecks::isStrongColour(std::uint32_t rgb) {
  // Unpacks 0xRRGGBB into channel values from 0 to 255.
  const float r = static_cast<float>((rgb >> 16) & 0xffu);
  const float g = static_cast<float>((rgb >> 8) & 0xffu);
  const float b = static_cast<float>(rgb & 0xffu);
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float delta = max - min;
  const float saturation = max > 0.0f ? delta / max : 0.0f;
  float hue = 0.0f;
  if (delta > 0.0f) {
    if (max == r) hue = 60.0f * std::fmod((g - b) / delta, 6.0f);
    else if (max == g) hue = 60.0f * ((b - r) / delta + 2.0f);
    else hue = 60.0f * ((r - g) / delta + 4.0f);
    // fmod keeps the sign of its argument, so red hues where blue exceeds green come out negative
    // and are wrapped into 0 to 360.
    if (hue < 0.0f) hue += 360.0f;
  }
  const bool purple = hue > 250.0f && hue < 315.0f;
  const bool green = hue > 70.0f && hue < 150.0f;
  // Needs saturation above 0.7, a brightest channel above 200, and a purple or green hue. Example:
  // 0x00FF00 gives saturation 1, max 255 and hue 120, so it counts; 0x9900FF gives hue 276, which
  // is purple.
  return saturation > 0.7f && max > 200.0f && (purple || green);
}

void AchievementChecks::checkBadTaste(const std::uint32_t (&colours)[3]) {
  if (unlocked(AchievementId::BadTaste)) return;
  for (std::uint32_t c : colours) {
    if (isStrongColour(c)) {
      mHooks.unlock(AchievementId::BadTaste);
      return;
    }
  }
}

void AchievementChecks::checkSlacker(std::int32_t boughtModel) {
  if (boughtModel == 10) unlock(AchievementId::Slacker);
}

void AchievementChecks::checkWasteTheWaste(std::int32_t good, bool producer, float stockAfterTrade) {
  constexpr std::int32_t Waste = 31;
  // Unlocks only on a trade of good 31 at a producer that leaves the stock at or below 0.
  if (good == Waste && producer && stockAfterTrade <= 0.0f) unlock(AchievementId::WasteTheWaste);
}

void AchievementChecks::onGoodsTraded(std::int32_t good, bool producer, const StockRatioQuery& stockRatio) {
  // A trade counts only at a producer and only when it left the good's stock ratio at zero or
  // below.
  if (unlocked(AchievementId::ShoppingFrenzy) || !producer || stockRatio(good) > 0.0f) return;
  // Goods restocked since they were emptied take their step back first.
  for (auto it = mEmptiedGoods.begin(); it != mEmptiedGoods.end();) {
    if (stockRatio(*it) > 0.0f) {
      it = mEmptiedGoods.erase(it);
      // Each listed good that has stock again is removed and takes back one step, keeping the
      // progress equal to the list size.
      addProgress(AchievementId::ShoppingFrenzy, -1);
    } else {
      ++it;
    }
  }
  mEmptiedGoods.push_back(good);
  // Reaching 5 listed goods at one station unlocks ShoppingFrenzy.
  addProgress(AchievementId::ShoppingFrenzy, 1);
}

void AchievementChecks::clearEmptiedGoods() {
  // The list and the progress are cleared together, so the count starts over at each station.
  mEmptiedGoods.clear();
  resetProgress(AchievementId::ShoppingFrenzy);
}

void AchievementChecks::onSolarSystemEntered(std::int32_t sectorX, std::int32_t sectorY) {
  // Sector (3, 7) becomes 3007. Because it is added as a unique value, re-entering a system does
  // not count again.
  const std::int32_t sector = sectorX * 1000 + sectorY;
  addUniqueValue(AchievementId::EventHorizon, sector);
  addUniqueValue(AchievementId::TheVoidIsTheLimit, sector);
}

void AchievementChecks::checkOutForAStroll(bool inStartSystem, bool hasOrbitedPlanet, std::int32_t planetIndex,
                                           std::int32_t sunChildren) {
  if (!inStartSystem || !hasOrbitedPlanet) return;
  // The target is the sun's child count rather than a table goal, so the player must orbit that
  // many distinct planet indexes of the start system.
  uniqueValueTowards(AchievementId::OutForAStroll, planetIndex, sunChildren);
}

double AchievementChecks::moneySum(double gameTime, const TransactionSumQuery& sums) {
  // Trade, Missions, Loot and RandomEvents.
  constexpr std::int32_t Types[] = {0, 2, 4, 5};
  // The window is the 20 days ending at gameTime + 1, clamped at day 0: gameTime 30 gives [11,
  // 31), and gameTime 5 gives [0, 6).
  const double from = std::max(0.0, gameTime + 1.0 - 20.0);
  const double to = gameTime + 1.0;
  double positive = 0.0;
  double negative = 0.0;
  for (std::int32_t type : Types) {
    positive += sums(type, true, from, to);
    negative += sums(type, false, from, to);
  }
  // Subtracting the (negative) spending adds it: money spent counts towards the fortune too.
  return positive - negative;
}

void AchievementChecks::checkMoneySum(double gameTime, const TransactionSumQuery& sums) {
  if (unlocked(AchievementId::UncleScroogesFortune)) return;
  // Unlocks once the windowed sum reaches 250000.
  if (static_cast<double>(goal(AchievementId::UncleScroogesFortune)) <= moneySum(gameTime, sums))
    mHooks.unlock(AchievementId::UncleScroogesFortune);
}

std::int32_t AchievementChecks::contrabandUnits(const std::vector<AchievementCargo>& cargo, const GoodPredicate& illegal,
                                                std::int32_t questGoodUnits) {
  // The quest good's units start the total, and each cargo packet whose good the predicate reports
  // as illegal adds its units.
  std::int32_t units = questGoodUnits;
  for (const AchievementCargo& packet : cargo)
    if (illegal(packet.good)) units += packet.units;
  return units;
}

void AchievementChecks::onSmuggleFinished(bool hasOrbitedPlanet, const std::vector<AchievementCargo>& cargo,
                                          const GoodPredicate& illegal, std::int32_t questGoodUnits) {
  // A smuggling run counts only after orbiting a planet; its units add toward BreakingWorse's 100.
  if (!hasOrbitedPlanet) return;
  addProgress(AchievementId::BreakingWorse, contrabandUnits(cargo, illegal, questGoodUnits));
}

}  // namespace Quill::FarlaneBase
