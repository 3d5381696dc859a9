// The random-event scheduler, its script pools and the quest script list.

#include "simulation/world/RandomEventManager.h"

#include "ScriptlessScripts.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;
using Quill::QuillBase::QuillRandom;

// One ten-minute tick in days, the unit the rate test below uses for a whole day: 144 ticks of ten
// minutes make 24 hours.
constexpr double kTick = 1.0 / 144.0;

// Members are built in declaration order, so loaders exists before ScriptWorld() builds the world,
// and scheduler is a reference into that world's manager.
struct SchedulerTest : ::testing::Test {
  ScriptlessLoaders loaders;
  std::unique_ptr<GameWorld> world = ScriptWorld();
  RandomEventManager& scheduler = world->mRandomEventManager;

  // One pool of scriptless events with a chance that always fires.
  RandomEventScriptPool& onlyPool(std::int32_t kind, int scripts = 1, float chance = 1e6f) {
    // Replacing the whole database empties every other pool, so only the kind asked for can start
    // an event.
    world->mRandomEventScripts = RandomEventDatabase{};
    for (int i = 0; i < scripts; ++i) {
      // Each script gets a distinct path and a weight of 1.
      world->mRandomEventScripts.addScript("scripts/e" + std::to_string(i) + ".lua", kind, 1.0f,
                                           GameWorld::RandomEventScriptLoader);
    }
    RandomEventScriptPool& pool = world->mRandomEventScripts.pool(kind);
    // The default of 1e6 per day makes even a single tick fire: 1e6 × 1/144 ≈ 6944, far above any
    // draw below 1.
    pool.mProbability = chance;
    return pool;
  }
  // The newest event in the player's list, or null when the list is empty.
  const ScriptlessEvent* started() const {
    const auto& events = world->mPlayer.getRandomEvents();
    return events.empty() ? nullptr : static_cast<const ScriptlessEvent*>(events.back().get());
  }
};

// For each environment, the tick draws from the matching pool and starts a running event whose
// context holds the world and the current system.
TEST_F(SchedulerTest, TheTickChecksThePoolOfThePlayersEnvironment) {
  struct Case {
    std::uint32_t environment;
    std::int32_t pool;
  };
  const std::vector<Case> cases = {{TaskEnvironments::SpaceFlight, RandomEventTypes::DuringFlight},
                                   {TaskEnvironments::SpaceStation, RandomEventTypes::AtSpaceStation},
                                   {TaskEnvironments::SpaceFight, RandomEventTypes::InSpaceFight}};
  // now rises by one tick before each call, so every tick sees a positive time since the previous
  // one.
  double now = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pool);
    onlyPool(c.pool);
    world->mPlayer.setTaskEnvironment(c.environment);
    // Clearing before each tick makes started() report only what this tick began.
    world->mPlayer.clearQuestsAndEvents();
    scheduler.onTenMinutes(now += kTick);
    ASSERT_NE(started(), nullptr);
    EXPECT_EQ(started()->mEventType, c.pool);
    EXPECT_EQ(started()->mEventState, RandomEvent::State::Running);
    // calls records the script functions the scriptless event ran; starting an event ends with
    // KickOffScript.
    EXPECT_EQ(started()->calls.back(), "KickOffScript");
    EXPECT_EQ(started()->mContext.world, world.get());
    EXPECT_EQ(started()->mContext.startSolarSystem, world->mCurrentSolarSystem);
    // Another environment's pool stays undrawn.
    onlyPool(c.pool == RandomEventTypes::DuringFlight ? RandomEventTypes::AtSpaceStation : RandomEventTypes::DuringFlight);
    world->mPlayer.clearQuestsAndEvents();
    scheduler.onTenMinutes(now += kTick);
    EXPECT_EQ(started(), nullptr);
  }
}

// The pool's own generator advances only when the pool has at least one script and a chance above
// zero; a chance as small as 1e-9 still costs a draw, although at one tick it will almost surely
// not fire.
TEST_F(SchedulerTest, ThePoolsGeneratorIsDrawnOnlyWithScriptsAndAChance) {
  struct Case {
    const char* name;
    int scripts;
    float chance;
    bool drawn;
  };
  const std::vector<Case> cases = {
      {"empty pool", 0, 1.0f, false}, {"no chance", 1, 0.0f, false}, {"negative", 1, -1.0f, false}, {"both", 1, 1e-9f, true}};
  world->mPlayer.setTaskEnvironment(TaskEnvironments::SpaceFlight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RandomEventScriptPool& pool = onlyPool(RandomEventTypes::DuringFlight, c.scripts, c.chance);
    // A copy of the generator before the tick: if the tick drew from the pool, the two sequences
    // are one step apart and their next values differ.
    QuillRandom untouched = pool.mRandom;
    // Each tick comes one kTick after the previous one, whatever the earlier cases did.
    scheduler.onTenMinutes(scheduler.getLastTickTime() + kTick);
    EXPECT_EQ(pool.mRandom.nextUInt() != untouched.nextUInt(), c.drawn);
  }
}

TEST_F(SchedulerTest, TheChanceIsARatePerDayForTicksAndMeasuredFromTheLastTick) {
  // r < dt x p: with p = 1 per day, a tick after a whole day always fires, one after no time never.
  world->mPlayer.setTaskEnvironment(TaskEnvironments::SpaceFlight);
  onlyPool(RandomEventTypes::DuringFlight, 1, 1.0f);
  // No time since the last tick gives dt × p = 0, and no draw falls below that.
  scheduler.onTenMinutes(scheduler.getLastTickTime());
  EXPECT_EQ(started(), nullptr);
  // A day later dt × p = 1, and the event fires.
  scheduler.onTenMinutes(scheduler.getLastTickTime() + 1.0);
  EXPECT_NE(started(), nullptr);
  // A save carries the last tick time and the scheduler's generator state, so a loaded manager
  // continues the same sequence.
  OrvantaPB::RandomEventManager saved;
  scheduler.save(saved);
  RandomEventManager loaded;
  loaded.load(saved);
  EXPECT_EQ(loaded.getLastTickTime(), scheduler.getLastTickTime());
  EXPECT_EQ(loaded.random().nextUInt(), scheduler.random().nextUInt());
}

// When every script's requirements are invalid, the scheduler stops after ten created candidates
// and starts nothing, and its own generator has then advanced by twenty values.
TEST_F(SchedulerTest, TenTriesWithoutValidRequirementsStartNothingAndDrawTwentyValues) {
  world->mPlayer.setTaskEnvironment(TaskEnvironments::SpaceFlight);
  onlyPool(RandomEventTypes::DuringFlight, 3);
  // This predicate answers true for any argument, so every candidate fails; created is reset so
  // that the count covers this tick only.
  Rules().invalid = [](std::uint32_t) { return true; };
  Rules().created = 0;
  // A copy of the scheduler's generator before the tick, advanced by hand to the position expected
  // afterwards.
  QuillRandom expected = scheduler.random();
  scheduler.onTenMinutes(scheduler.getLastTickTime() + kTick);
  EXPECT_EQ(started(), nullptr);
  EXPECT_EQ(Rules().created, 10);
  for (int i = 0; i < 20; ++i) expected.nextUInt();
  EXPECT_EQ(scheduler.random().nextUInt(), expected.nextUInt());
}

// Leaving orbit starts an event only when there is a target planet; orbit events record the
// indices of the start and target planets.
TEST_F(SchedulerTest, TheOrbitOccasionsCarryTheirPlanetsAndNeedATarget) {
  PlanetaryObject* a = world->mActiveSolarSystem.getPlanet(1);
  PlanetaryObject* b = world->mActiveSolarSystem.getPlanet(2);
  ASSERT_TRUE(a && b);
  onlyPool(RandomEventTypes::LeftOrbit);
  // Without a target nothing starts, even though the pool always fires.
  scheduler.onLeftOrbit(a, nullptr);
  EXPECT_EQ(started(), nullptr) << "no planned trajectory";
  scheduler.onLeftOrbit(a, b);
  ASSERT_NE(started(), nullptr);
  EXPECT_EQ(started()->mContext.startPlanet, a->getIndex());
  EXPECT_EQ(started()->mContext.targetPlanet, b->getIndex());
  EXPECT_EQ(started()->mContext.targetSolarSystem, world->mCurrentSolarSystem);

  // The LeftOrbit event stays in the player's list, so started() now shows the arrival event
  // appended after it.
  onlyPool(RandomEventTypes::ArrivedInOrbit);
  scheduler.onArrivedInOrbit(b);
  EXPECT_EQ(started()->mEventType, RandomEventTypes::ArrivedInOrbit);
  EXPECT_EQ(started()->mContext.startPlanet, b->getIndex());
}

// connectSignals ties the manager to the clock's ten-minute signal, as the emit that starts an
// event shows, and hooks its two orbit callbacks to the player ship's orbit signals.
TEST_F(SchedulerTest, ConnectedToTheClockAndTheShipsOrbits) {
  world->mPlayer.setTaskEnvironment(TaskEnvironments::SpaceFlight);
  onlyPool(RandomEventTypes::DuringFlight);
  scheduler.connectSignals();
  world->mClock.mTenMinutesSignal.emit(scheduler.getLastTickTime() + kTick);
  EXPECT_NE(started(), nullptr);
  EXPECT_TRUE(world->mPlayerShip.mOrbitLeftSignal.isConnected(scheduler.mLeftOrbitCallback));
  EXPECT_TRUE(world->mPlayerShip.mOrbitEnteredSignal.isConnected(scheduler.mArrivedInOrbitCallback));
}

// Filling with an empty argument loads the standard pools: only LeftOrbit and DuringFlight have
// scripts, and every other kind keeps an empty list and a chance of 0.01.
TEST(RandomEventPools, TheStandardFill) {
  RandomEventDatabase pools;
  pools.fillScriptPools({});
  auto weights = [&pools](std::int32_t kind) {
    float sum = 0.0f;
    for (const auto& entry : pools.pool(kind).mScripts) sum += entry.weight;
    return sum;
  };
  EXPECT_EQ(pools.pool(RandomEventTypes::LeftOrbit).mScripts.size(), 7u);
  EXPECT_EQ(pools.pool(RandomEventTypes::DuringFlight).mScripts.size(), 18u);
  // Weights are not all 1: the seven LeftOrbit scripts sum to 4.6, the eighteen DuringFlight ones
  // to 14.
  EXPECT_FLOAT_EQ(weights(RandomEventTypes::LeftOrbit), 4.6f);
  EXPECT_FLOAT_EQ(weights(RandomEventTypes::DuringFlight), 14.0f);
  EXPECT_FLOAT_EQ(pools.pool(RandomEventTypes::LeftOrbit).mProbability, 0.05f);
  EXPECT_FLOAT_EQ(pools.pool(RandomEventTypes::DuringFlight).mProbability, 0.02f);
  for (std::int32_t kind = 0; kind < RandomEventTypes::RandomEventTypeCount; ++kind) {
    if (kind == RandomEventTypes::LeftOrbit || kind == RandomEventTypes::DuringFlight) continue;
    EXPECT_TRUE(pools.pool(kind).mScripts.empty());
    EXPECT_FLOAT_EQ(pools.pool(kind).mProbability, 0.01f);
  }
  // Index 17 is the last of DuringFlight's 18 scripts, and an entry's index field equals its
  // position.
  const RandomEventScriptEntry* last = pools.getScriptEntry(RandomEventTypes::DuringFlight, 17);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->scriptPath, "scripts/randomEvents/DuringFlight/EscapePod.lua");
  EXPECT_EQ(last->index, 17);
  EXPECT_EQ(pools.getScriptEntry(RandomEventTypes::LeftOrbit, 3)->scriptPath,
            "scripts/randomEvents/LeftOrbit/KryspianTurtlefleas.lua");
}

// Lookups with a kind outside the pools, a negative index or an index past a pool's scripts return
// null; DuringFlight takes two more scripts to reach 20, and a 21st script or a kind of 20 is
// refused.
TEST(RandomEventPools, UnknownKindsAndIndicesNameNoEntryAndAFullPoolTakesNoMore) {
  RandomEventDatabase pools;
  pools.fillScriptPools({});
  const std::vector<std::pair<std::int32_t, std::int32_t>> unknown = {{-1, 0}, {20, 0}, {9999, 0}, {4, 7}, {4, -1}, {1, 0}};
  for (const auto& [kind, index] : unknown) EXPECT_EQ(pools.getScriptEntry(kind, index), nullptr) << kind << "/" << index;
  // The 18 standard scripts plus these two fill DuringFlight's 20 places.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(pools.addScript("x.lua", RandomEventTypes::DuringFlight, 1.0f, {}));
  EXPECT_FALSE(pools.addScript("x.lua", RandomEventTypes::DuringFlight, 1.0f, {})) << "a 21st script";
  EXPECT_FALSE(pools.addScript("x.lua", 20, 1.0f, {}));
}

// The message holds one event list per kind, 20 in all, and loading restores each pool's generator
// state.
TEST(RandomEventPools, OnlyTheTwentyGeneratorsAreSaved) {
  RandomEventDatabase pools;
  pools.fillScriptPools({});
  pools.pool(RandomEventTypes::LeftOrbit).mRandom.seed(5);
  OrvantaPB::RandomEventDatabase message;
  pools.save(message);
  EXPECT_EQ(message.event_lists_size(), 20);
  RandomEventDatabase loaded;
  loaded.load(message);
  EXPECT_EQ(loaded.pool(RandomEventTypes::LeftOrbit).mRandom.nextUInt(), QuillRandom(5).nextUInt());
  // A pool that was never seeded behaves like QuillRandom(42) after the round trip.
  EXPECT_EQ(loaded.pool(RandomEventTypes::CargoChanged).mRandom.nextUInt(), QuillRandom(42).nextUInt());
}

// The regular quests form a 63-entry list; findById also reaches special ids outside it.
TEST(QuestScriptList, EntriesAndLookUpByPath) {
  QuestScriptDatabase list;
  list.fill({});
  EXPECT_EQ(list.regular().size(), 63u);
  EXPECT_EQ(list.regular()[23].scriptPath, "scripts/quests/passengers/gamescom3014.lua");
  EXPECT_EQ(list.regular()[62].scriptPath, "scripts/quests/deliveries/thinkersdelights.lua");
  EXPECT_EQ(list.findById(110005)->scriptPath, "scripts/quests/campaign/campaign6.lua");
  EXPECT_EQ(list.findById(77777)->scriptPath, "scripts/quests/campaign/campaign.lua");
  EXPECT_EQ(list.findById(99999)->scriptPath, "scripts/quests/epic/eq_dangerfreaks.lua");
  EXPECT_EQ(list.findById(63), nullptr);
  EXPECT_EQ(list.findById(110006), nullptr);
  struct Case {
    const char* text;
    std::int32_t id;  // -1: none
  };
  // The texts are path fragments rather than full paths; eq_dangerfreaks is not found this way
  // although findById reaches it, and "campaign" yields 110000 rather than the 77777 that findById
  // maps to campaign.lua.
  const std::vector<Case> cases = {
      {"campaign", 110000}, {"eq_dangerfreaks", -1}, {"multipassenger", 39}, {"blackflu", 0}, {"nothing", -1}};
  for (const Case& c : cases) {
    const QuestScriptEntry* entry = list.findByPath(c.text);
    // A missing entry is mapped to -1, so one comparison covers both outcomes.
    EXPECT_EQ(entry ? entry->id : -1, c.id) << c.text;
  }
}

}  // namespace
}  // namespace OrvantaTest
