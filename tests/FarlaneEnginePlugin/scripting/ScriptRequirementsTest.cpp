// What scripts pick while stating their requirements, called as a quest script calls them, on a
// started world: planets of the active system, solar systems around the start, the cataport,
// crew and rooms; and the queries and bans on what was picked.

#include "ScriptWorld.h"

#include "scripting/LuaQuest.h"
#include "scripting/QuillModule.h"
#include "orvanta.pb.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "support/LogCapture.h"
#include "support/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace Quill::FarlaneBase;
using OrvantaTest::ScriptHost;

// Fixture shared by every test. Each test gets a freshly started world, a script host and a quest.
// The callback helper is created before the host and destroyed only after both the quest and the
// host have been reset, so it outlives everything that was built on top of it.
struct Requirements : ::testing::Test {
  std::unique_ptr<GameWorld> world = OrvantaTest::StartedScriptWorld();
  std::unique_ptr<LuaQuest> quest;
  std::unique_ptr<ScriptHost> host;

  void SetUp() override {
    QuillLUACallbackHelper::Create();
    host = std::make_unique<ScriptHost>();
    quest = fresh();
  }
  void TearDown() override {
    quest.reset();
    host.reset();
    QuillLUACallbackHelper::Destroy();
  }
  // A quest offered at the system's fourth planet, seeded like a board's offer.
  std::unique_ptr<LuaQuest> fresh(std::uint32_t seed = 7) {
    auto q = std::make_unique<LuaQuest>();
    q->mContext.world = world.get();
    q->mContext.startSolarSystem = world->mCurrentSolarSystem;
    q->mContext.startPlanet = 3;
    q->mRandom.seed(seed);
    return q;
  }
  // Runs `body` as a script function with the quest as self; `result` as text, or the error.
  std::string run(const std::string& body) {
    // Wraps the body as Run(self) and passes the quest as the table argument. A load or call
    // failure returns the manager's last error text in place of the result. A body that never sets
    // the global result returns whatever that global already holds.
    if (!host->load("function Run(self)\n" + body + "\nend\n")) return host->manager.GetLastError();
    if (!host->script->ExecuteFunctionArg("Run", "t", static_cast<VTypedObject*>(quest.get())))
      return host->manager.GetLastError();
    return host->global("result");
  }
  // std::stoi throws if the text does not start with a number, so a script error surfacing as text
  // fails the test loudly instead of reading as an id.
  std::int32_t number(const std::string& expression) { return std::stoi(run("result = " + expression)); }
  PlanetaryObject* planet(std::int32_t requirement) {
    // Returns null for an unknown requirement id. Otherwise it maps the requirement's planet index
    // into the active system.
    const PlanetRequirement* r = quest->findPlanetRequirement(requirement);
    return r ? world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(r->planetIndex)) : nullptr;
  }
  // Marks every ring researched and raises the start ring level to 2, so random picks may land on
  // any ring. RingWindows skips this and relies on ring 1 being unresearched in the started world.
  void openRings() {
    for (bool& researched : world->mActiveSolarSystem.mRingResearched) researched = true;
    quest->mContext.startRingLevel = 2;
  }
};

TEST_F(Requirements, RandomPlanetsAreDistinctAndNeverTheStartOrTheCataport) {
  openRings();
  std::set<const PlanetaryObject*> picked;
  PlanetaryObject* start = world->mActiveSolarSystem.getPlanet(3);
  for (int i = 0; i < 5; ++i) {
    std::int32_t id = number("self:requireRandomPlanet()");
    // Planet requirement ids come from a counter that starts at 0 on a fresh quest, so the i-th
    // pick must be i.
    ASSERT_EQ(id, i) << "ids count up from 0";
    PlanetaryObject* p = planet(id);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, start);
    EXPECT_FALSE(p->isCataport());
    // set::insert reports false on a duplicate, which catches a planet handed out twice.
    EXPECT_TRUE(picked.insert(p).second) << "picked twice";
  }
  EXPECT_TRUE(quest->areRequirementsValid());
  EXPECT_EQ(number("self:requireCataport()"), 5) << "the cataport takes the next number of the same sequence";
  EXPECT_EQ(number("self:requireCataport()"), 5) << "and keeps it";
  EXPECT_TRUE(planet(5)->isCataport());
  // The pick after the cataport continues the sequence at 6, and it must not hand back the
  // cataport already held by requirement 5.
  EXPECT_EQ(number("self:requireRandomPlanet(-1, -1, -1, -1, true, true)"), 6);
  EXPECT_FALSE(planet(6)->isCataport()) << "the cataport is required already";
}

TEST_F(Requirements, RingWindows) {
  const ActiveSolarSystem& system = world->mActiveSolarSystem;
  ASSERT_FALSE(system.mRingResearched[1]);
  struct Case {
    const char* call;
    bool valid;
    std::int32_t lowestRing, highestRing;
  };
  // The middle ring is not researched, and the quest started with only the inner ring open.
  for (Case c : {Case{"self:requireRandomPlanet(2, 1, -1, -1, false, true)", true, 0, 2},
                 Case{"self:requireRandomPlanet(1, 2, -1, -1, false, true)", true, 1, 2},
                 Case{"self:requireRandomPlanet(-5, 7)", true, 0, 0},
                 Case{"self:requireRandomPlanet(1, 2)", false, 0, 0}}) {
    // Each case starts from a fresh quest. The first draw from seed 7 is recorded, then the
    // generator is reseeded so the call under test starts from that same state.
    quest = fresh();
    std::uint32_t first = quest->mRandom.nextUInt();
    quest->mRandom.seed(7);
    std::int32_t id = number(c.call);
    EXPECT_EQ(quest->areRequirementsValid(), c.valid) << c.call;
    if (!c.valid) {
      EXPECT_EQ(id, -1);
      // If the refused call had drawn a number, the next draw would differ from the recorded first
      // one.
      EXPECT_EQ(quest->mRandom.nextUInt(), first) << "refused before drawing";
      continue;
    }
    ASSERT_GE(id, 0) << c.call;
    // The first case passes its bounds reversed as (2, 1) and still expects rings 0 to 2. The
    // third passes out-of-range bounds (-5, 7) and, with only the inner ring open, expects ring 0
    // alone.
    EXPECT_GE(planet(id)->mRingIndex, c.lowestRing) << c.call;
    EXPECT_LE(planet(id)->mRingIndex, c.highestRing) << c.call;
  }
}

TEST_F(Requirements, TheStartPlanetsTraitsAndRing) {
  PlanetaryObject* start = world->mActiveSolarSystem.getPlanet(3);
  // The cases below need at least one trait on the start planet so that a trait index it really
  // has can be named.
  ASSERT_GT(start->getTraitCount(), 0u);
  std::string has = std::to_string(start->getTrait(0)->traitIndex);
  struct Case {
    std::string call;
    bool valid;
  };
  for (const Case& c : {Case{"self:requireTraitOnStartPlanet(" + has + ")", true},
                        Case{"self:requireTraitIsNotOnStartPlanet(" + has + ")", true},
                        Case{"self:requireTraitOnStartPlanet(9998)", false},
                        Case{"self:requireTraitIsNotOnStartPlanet(9998)", false},
                        Case{"self:requireStartPlanetIsNotOnRing(" + std::to_string(start->mRingIndex) + ")", false},
                        Case{"self:requireStartPlanetIsNotOnRing(" + std::to_string((start->mRingIndex + 1) % 3) + ")", true}}) {
    quest = fresh();
    run(c.call);
    EXPECT_EQ(quest->areRequirementsValid(), c.valid) << c.call;
  }
  quest = fresh();
  // Without a start planet, the ring requirement fails whatever ring is named.
  quest->mContext.startPlanet = LuaBaseContext::NoPlanet;
  run("self:requireStartPlanetIsNotOnRing(2)");
  EXPECT_FALSE(quest->areRequirementsValid()) << "no start planet";
}

TEST_F(Requirements, SolarSystemsAroundTheStart) {
  // Arguments (-1, 0, 0) pick the start system itself, so its sector coordinates must match
  // mCurrentSolarSystem.
  std::int32_t id = number("self:requireSolarSystem(-1, 0, 0)");
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(quest->isInterSolar());
  const SolarSystemCoordinate& start = world->mCurrentSolarSystem;
  EXPECT_EQ(number("self:getSectorCordX(0)"), start.sectorX);
  EXPECT_EQ(number("self:getSectorCordY(0)"), start.sectorY);
  EXPECT_NE(run("result = self:getSolarSystemName(0)"), "RequirementIDNotFound!");
  EXPECT_EQ(number("self:requireSolarSystem()"), 1) << "a sequence of its own";

  quest = fresh();
  // An impossible request returns -1 and invalidates the quest, yet it still marks the quest
  // inter-solar.
  EXPECT_EQ(number("self:requireSolarSystem(99)"), -1);
  EXPECT_FALSE(quest->areRequirementsValid());
  EXPECT_TRUE(quest->isInterSolar()) << "inter-solar whatever the outcome";
  // Queries on an unknown system requirement fall back to fixed answers: 9999 for a coordinate,
  // the not-found text for the name, and false for both checks.
  EXPECT_EQ(number("self:getSectorCordX(3)"), 9999);
  EXPECT_EQ(run("result = self:getSolarSystemName(3)"), "RequirementIDNotFound!");
  EXPECT_EQ(run("result = self:hasSolarSystemResearched(3)"), "false");
  EXPECT_EQ(run("result = self:isCurrentSolarSystem(3)"), "false");
}

TEST_F(Requirements, CrewAndRooms) {
  // The started world has no crew. The call still returns id 0, but the quest becomes invalid.
  EXPECT_EQ(number("self:requireRandomCrewMember()"), 0);
  EXPECT_FALSE(quest->areRequirementsValid()) << "nobody to pick";
  quest = fresh();
  run("self:requireCrewMemberCount(-1)");
  EXPECT_FALSE(quest->areRequirementsValid()) << "-1 compares as the largest count";
  quest = fresh();
  run("self:requireCrewMemberCount(0)");
  EXPECT_TRUE(quest->areRequirementsValid());

  ShipInterior& interior = world->mPlayerShip.interior();
  quest = fresh();
  // A room requirement records the picked room in the context's affected rooms, and that is the
  // only entry there.
  std::int32_t id = number("self:requireRoomOnShip(false, Quill.Cabin, Quill.PassengerCabin)");
  ASSERT_GE(id, 0);
  EXPECT_EQ(quest->mContext.affectedRooms, std::vector<std::int32_t>{id});
  // Damages every passenger cabin by 1.0 so the following picks see it as destroyed.
  for (const auto& room : interior.rooms())
    if (room->mKind == TempRooms::PassengerCabin) interior.increaseRoomDamage(room->mUniqueId, 1.0f, false);
  quest = fresh();
  EXPECT_EQ(number("self:requireRoomOnShip(false, Quill.PassengerCabin)"), -1) << "only a destroyed one";
  EXPECT_FALSE(quest->areRequirementsValid());
  quest = fresh();
  // Allowing destroyed rooms gives back the same id as the first pick.
  EXPECT_EQ(number("self:requireRoomOnShip(true, Quill.PassengerCabin)"), id);
  EXPECT_TRUE(quest->areRequirementsValid());
}

TEST_F(Requirements, BansReachTheRequiredPlanet) {
  openRings();
  std::int32_t id = number("self:requireRandomPlanet()");
  PlanetaryObject* target = planet(id);
  run("self:bannPlayerFromPlanet(" + std::to_string(id) + ")");
  // A ban with no day count is stored as 9999 days.
  EXPECT_EQ(target->getRemainingBan(), 9999.0) << "for good";
  // A second ban replaces the remaining days instead of adding to them.
  run("self:bannPlayerFromPlanet(" + std::to_string(id) + ", 2.5)");
  EXPECT_EQ(target->getRemainingBan(), 2.5);
  EXPECT_EQ(std::stod(run("result = self:getPlanetBanDays(" + std::to_string(id) + ")")), 2.5)
      << "the script reads the ban back";
  struct Counter {
    int n = 0;
    void hit() { ++n; }
  } lifted;
  // Counts emissions of the planet's ban-ended signal, so that lifting the ban can be checked to
  // fire it exactly once.
  Quill::QuillBase::Callback<void (*)()> listener;
  listener.bind<&Counter::hit>(&lifted);
  listener.connect(target->mBanEndedSignal);
  run("self:removeBannFromPlanet(" + std::to_string(id) + ")");
  EXPECT_EQ(target->getRemainingBan(), 0.0);
  EXPECT_EQ(lifted.n, 1);
  // number() parses the result as an integer, so a lifted ban reads as 0.
  EXPECT_EQ(number("self:getPlanetBanDays(" + std::to_string(id) + ")"), 0.0);
  EXPECT_EQ(number("self:getPlanetBanDays(77)"), 0.0) << "an unknown requirement bans nothing";
  // Neither a ban nor a lift through unknown requirement 77 reaches a planet, so the signal count
  // stays at 1.
  run("self:bannPlayerFromPlanet(77, 3) self:removeBannFromPlanet(77)");
  EXPECT_EQ(lifted.n, 1) << "an unknown requirement does nothing";
}

// A planet is named in the system it was picked in; away from it, only a name read there is known.
TEST_F(Requirements, NamesInTheSystemTheyWerePickedInAndKeepsTheNameAway) {
  openRings();
  const std::int32_t id = number("self:requireRandomPlanet()");
  const std::int32_t unread = number("self:requireRandomPlanet()");
  const auto name = [this](std::int32_t requirement) {
    return run("result = self:getPlanetName(" + std::to_string(requirement) + ")");
  };
  const std::string named = planet(id)->getName();
  EXPECT_EQ(name(id), named);
  EXPECT_EQ(name(42), "RequirementIDNotFound!");
  // Shifts every requirement's system index by one, so every requirement now looks as if it was
  // picked in another system than the active one.
  for (auto& requirement : quest->mPlanetRequirements) requirement.solarSystem.systemIndex += 1;
  // The name of requirement id was read in its own system before the shift, so it is still known.
  // The name of requirement unread never was.
  EXPECT_EQ(name(id), named) << "read in its system";
  EXPECT_EQ(name(unread), "RequirementIDNotFound!") << "never read in its system";
}

}  // namespace

namespace {

using OrvantaTest::LogCapture;

// Travellers a quest never got: every operation logs the id and changes nothing; removing one is
// no error.
TEST_F(Requirements, TravellerOperationsOnUnknownIdsAreLoggedAndIgnored) {
  // Captures log lines for the rest of the test, so silence and repeated messages can both be
  // checked.
  LogCapture log;
  run("self:removeSolarTraveller(4)");
  EXPECT_TRUE(log.texts().empty()) << "removing an unknown traveller is silent";
  EXPECT_EQ(number("self:getSolarTraveller(-1)"), -1);
  EXPECT_EQ(run("result = self:getSolarTravellerName(4)"), "Error name not found");
  run("self:solarTravellerSetName(4, 'x') self:solarTravellerAddLoot(4, 1, 2) self:solarTravellerSetToOrbit(4, 0)");
  EXPECT_TRUE(log.contains(
      "LuaQuest getSolarTraveller: es wurden kein solartraveller mit dem index -1 gefunden wahrscheinlich wurde dieser "
      "schon besiegt."));
  std::vector<std::string> lines = log.texts();
  // Four calls with id 4 log this line: the name query, the rename, the loot and the orbit call.
  // The removal logs nothing.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LuaQuest error: solarTravellerID 4 nicht gefunden!!!"), 4);
  EXPECT_TRUE(quest->mSolarTravellers.empty());
}

TEST_F(Requirements, ABanThroughAnIndexNamingNoPlanetDoesNothing) {
  // Adds requirement 0 whose planet index names no planet of the active system.
  quest->mPlanetRequirements.push_back({0, 99, world->mCurrentSolarSystem});
  run("self:bannPlayerFromPlanet(0, 5) self:removeBannFromPlanet(0)");
  for (std::size_t i = 0; i < world->mActiveSolarSystem.getPlanetCount(); ++i)
    EXPECT_EQ(world->mActiveSolarSystem.getPlanet(i)->getRemainingBan(), 0.0);
}

// Quest travellers are the world's pool travellers: set up from the template and the factors, back
// in the pool when removed, none when the pool is empty.
TEST_F(Requirements, QuestTravellersAreBorrowedFromTheWorldsPool) {
  SolarTravellerPool& pool = world->mTravellerPool;
  // Free count before spawning, so that each of the three spawns can be checked to take exactly
  // one traveller from the pool.
  const std::size_t free = pool.freeCount();
  struct Case {
    std::int32_t shipTemplate;
    std::int32_t combatLevel;
  };
  // The two late encounters fly upgraded combat rooms.
  const Case cases[] = {{TempShips::PirateShipSmall, 0}, {TempShips::FenrizeAISecondEncounter, 1}, {TempShips::PunkkoreAI, 3}};
  std::vector<std::int32_t> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shipTemplate);
    const std::int32_t id = number("self:spawnSolarTraveller(" + std::to_string(c.shipTemplate) + ", 1, 1, 1, 1, 1)");
    ASSERT_GE(id, 0);
    ids.push_back(id);
    SolarTraveller& traveller = *quest->mSolarTravellers.back()->traveller;
    EXPECT_FALSE(pool.isFree(&traveller));
    EXPECT_TRUE(traveller.isActive());
    EXPECT_EQ(traveller.contactKind(), ContactKind::QuestTraveller);
    EXPECT_EQ(traveller.shipTemplate(), c.shipTemplate);
    EXPECT_EQ(traveller.ship().getShipModel().mId, c.shipTemplate);
    int combatRooms = 0;
    for (const auto& room : traveller.ship().interior().rooms()) {
      const bool combat = room->mKind == TempRooms::Turret || room->mKind == TempRooms::Cannon ||
                          room->mKind == TempRooms::TorpedoBay || room->mKind == TempRooms::HackingRoom ||
                          room->mKind == TempRooms::ShieldRoom;
      if (!combat) continue;
      ++combatRooms;
      // Each combat room's level must match the catalogue's room type at that case's combat level,
      // for example level 3 for the third case.
      EXPECT_EQ(room->mLevel, world->mShipCatalogue.getRoomType(room->mKind, c.combatLevel)->mLevel);
    }
    EXPECT_GT(combatRooms, 0);
  }
  EXPECT_EQ(ids, (std::vector<std::int32_t>{ids[0], ids[0] + 1, ids[0] + 2})) << "consecutive ids";
  EXPECT_EQ(pool.freeCount(), free - 3);

  SolarTraveller* first = quest->mSolarTravellers.front()->traveller;
  run("self:removeSolarTraveller(" + std::to_string(ids[0]) + ")");
  EXPECT_TRUE(pool.isFree(first));
  EXPECT_FALSE(first->isActive());
  // With the first traveller removed, index 0 of the quest's list now holds the second spawn.
  EXPECT_EQ(number("self:getSolarTraveller(0)"), ids[1]);

  // Drains the pool completely, so the next spawn has nothing to borrow.
  while (pool.acquire()) {
  }
  LogCapture log;
  EXPECT_EQ(number("self:spawnSolarTraveller(3, 0.5, 0.5, 0.5, 0.5, 0.5)"), -1) << "nothing left to borrow";
  EXPECT_TRUE(log.contains("LuaQuest error: no free solar traveller for ship template 3"));
  run("self:removeAllSolarTravelers()");
  // The pool was drained to zero while the quest still held the second and third travellers.
  // Removing all of them therefore frees exactly 2.
  EXPECT_EQ(pool.freeCount(), 2u);
}

// A saved quest's traveller comes back with its captain, its loot and its refusal to talk.
TEST_F(Requirements, AQuestTravellerIsSavedAndRestoredWithTheQuest) {
  const std::int32_t id = number("self:spawnSolarTraveller(3, 0.5, 0.5, 0.5, 0.5, 0.5)");
  run("self:solarTravellerSetName(" + std::to_string(id) + ", 'Vex') self:solarTravellerSetRandomSeed(" +
      std::to_string(id) + ", 77) self:solarTravellerAddLoot(" + std::to_string(id) + ", 4, 9) self:solarTravellerSetNoDiplomacy(" +
      std::to_string(id) + ")");
  OrvantaPB::Quest message;
  quest->save(message);
  ASSERT_EQ(message.quest_solar_traveller_size(), 1);
  EXPECT_TRUE(message.quest_solar_traveller(0).IsInitialized());

  std::unique_ptr<LuaQuest> loaded = fresh();
  loaded->loadSolarTravellers(message);
  ASSERT_EQ(loaded->mSolarTravellers.size(), 1u);
  const SolarTraveller& back = *loaded->mSolarTravellers[0]->traveller;
  // The loaded quest builds its own traveller object from the message; it is not the saved quest's
  // object.
  EXPECT_NE(&back, quest->mSolarTravellers[0]->traveller);
  EXPECT_EQ(back.getName(), "Vex");
  EXPECT_EQ(back.getRandomSeed(), 77u);
  ASSERT_EQ(back.lootCount(), 1);
  EXPECT_EQ(back.loot()[0].good, 4);
  EXPECT_EQ(back.loot()[0].amount, 9);
  EXPECT_FALSE(back.isDiplomacyPossible());
  // Only the no-diplomacy flag was set by the script, yet the restored traveller also blocks
  // fleeing.
  EXPECT_TRUE(back.isFleeBlocked());
  EXPECT_EQ(back.contactKind(), ContactKind::QuestTraveller);
}

// A fight decided by rounds arms the enemy with as many stores as the script says, and a load
// brings the ship back so.
TEST_F(Requirements, AQuestTravellerKeepsTheAmmunitionStoresTheScriptLeavesIt) {
  auto stores = [](const SolarTraveller& traveller) {
    return std::count_if(traveller.ship().interior().rooms().begin(), traveller.ship().interior().rooms().end(),
                         [](const auto& room) { return room->mKind == TempRooms::AmmunitionSmall; });
  };
  const std::int32_t id = number("self:spawnSolarTraveller(3, 0.6, 0, 0, 0, 0)");
  const SolarTraveller& traveller = *quest->mSolarTravellers.back()->traveller;
  const std::int32_t generated = static_cast<std::int32_t>(stores(traveller));
  ASSERT_GT(generated, 1) << "a generated ship carries several stores";
  // Integer share of the ammunition capacity per store. For example, 3 stores and a capacity of 90
  // give 30 per store.
  const std::int32_t perStore = traveller.ship().getAmmunitionCapacity() / generated;
  run("self:solarTravellerKeepAmmunitionStores(" + std::to_string(id) + ", 1)");
  // Keeping 1 store removes the others and lowers the capacity to a single store's share.
  EXPECT_EQ(stores(traveller), 1);
  EXPECT_EQ(traveller.ship().getAmmunitionCapacity(), perStore);

  OrvantaPB::Quest message;
  quest->save(message);
  std::unique_ptr<LuaQuest> loaded = fresh();
  loaded->loadSolarTravellers(message);
  ASSERT_EQ(loaded->mSolarTravellers.size(), 1u);
  EXPECT_EQ(stores(*loaded->mSolarTravellers[0]->traveller), 1);
}

}  // namespace
