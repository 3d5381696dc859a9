// The world of one game: construction, the galaxy cache, saving and loading.

#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GalaxyCache.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/HexDirections.h"
#include "simulation/world/Player.h"
#include "simulation/world/RandomEventManager.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchProject.h"
#include "simulation/world/ResearchTables.h"
#include "simulation/world/TimeKeeper.h"
#include "framework/Statistics.h"
#include "framework/TransactionType.h"

#include "orvanta.pb.h"
#include "simulation/crew/ProfileGenerator.h"
#include "support/ComparableSave.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;
using Quill::QuillBase::Callback;

// A fixed seed for every world here, so galaxy, scheduler and economy draws repeat. A world loaded
// with seed 0 in its settings takes its seed from the save instead.
constexpr std::uint32_t EpicSeed = 13541846u;

// The settings the game manager makes for a new game: one rule for the start system.
GalaxySettings NewGameSettings(std::uint32_t seed) {
  // Pins one rule to system 0 of sector (0, 0). The older-save cases check that its type 5 is kept
  // for generation version 16 and dropped to 0 for version 14 or no version.
  GalaxySettings settings;
  settings.mSeed = seed;
  GalaxyGenerationRule rule;
  rule.sectorX = 0;
  rule.sectorY = 0;
  rule.systemIndex = 0;
  rule.type = 5;
  rule.traitPresets[3] = {29, 11, -1, -1, -1};
  settings.mRules.push_back(rule);
  return settings;
}

// Catches what one save raises.
struct SaveCatcher {
  // Connects to the world's save signal; the catcher must live until the save it is meant to catch
  // has been raised.
  explicit SaveCatcher(GameWorld& world) {
    listener.bind<&SaveCatcher::store>(this);
    listener.connect(world.mGameSavedSignal);
  }
  void store(const std::uint8_t* data, std::size_t size) {
    bytes.assign(data, data + size);
    // Counting the raises lets a test tell a save that raised nothing, as while the world is busy,
    // from one that raised bytes.
    ++raised;
  }
  Callback<void (*)(const std::uint8_t*, std::size_t)> listener;
  std::vector<std::uint8_t> bytes;
  int raised = 0;
};

// A new free game as the game manager starts it: the entry ship with its rooms, then the start.
std::unique_ptr<GameWorld> StartedGame(std::uint32_t seed = EpicSeed) {
  // Order matters here. The system is generated and the ship bought and furnished before
  // startNewGame, which ends the busy state so that the started world can save.
  auto world = GameWorld::CreateNew(NewGameSettings(seed));
  EXPECT_TRUE(world->generateCurrentSolarSystem());
  world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(0), false);
  world->installShipModelRooms(0);
  world->startNewGame(WorldStartMode::NewGame);
  return world;
}

// Empty when the world raised no save, which is how the tests see a refusal.
std::vector<std::uint8_t> Save(GameWorld& world) {
  SaveCatcher catcher(world);
  world.save();
  return catcher.bytes;
}

// The game manager's order: Load parses and keeps the save, the current system is generated
// because applying needs it, applySave fills the world, and only then is the kept save released.
// The default settings carry seed 0, so the loaded seed must come from the save.
std::unique_ptr<GameWorld> LoadAndApply(const std::vector<std::uint8_t>& bytes,
                                        GalaxySettings settings = NewGameSettings(0)) {
  std::string error;
  auto world = GameWorld::Load(bytes.data(), bytes.size(), settings, &error);
  if (!world) {
    ADD_FAILURE() << "load refused: " << error;
    return nullptr;
  }
  EXPECT_TRUE(world->generateCurrentSolarSystem());
  if (!world->applySave(&error)) ADD_FAILURE() << "apply refused: " << error;
  world->releaseKeptSave();
  return world;
}

OrvantaPB::Game Parsed(const std::vector<std::uint8_t>& bytes) {
  OrvantaPB::Game game;
  // A failed parse is reported as a test failure, yet the partly parsed message is still returned.
  EXPECT_TRUE(game.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  return game;
}

std::vector<std::uint8_t> Serialised(const OrvantaPB::Game& game) {
  // The partial form skips protobuf's required-field check, so edited messages with cleared
  // fields, such as a missing player, can still be written for the load to refuse.
  std::string s = game.SerializePartialAsString();
  return {s.begin(), s.end()};
}

using SectorImage = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::string>;

// Records each cached sector as its coordinates, state, system count and first system name (empty
// when it has none), in cache order, so comparing two images compares both contents and order.
std::vector<SectorImage> CacheImage(const GameWorld& world) {
  std::vector<SectorImage> image;
  for (const GalaxySector& s : world.mGalaxyCache)
    image.emplace_back(s.x, s.y, s.state, s.count, s.count > 0 ? s.systems[0].name : std::string());
  return image;
}

// -1 marks a sector that is not in the cache, apart from every research state.
std::int32_t StateOf(const GameWorld& world, std::int32_t x, std::int32_t y) {
  const GalaxySector* sector = world.mGalaxyCache.find(x, y);
  return sector ? sector->state : -1;
}

// Construction and destruction.

TEST(GameWorldConstruction, StartsUnseededBusyAndSavesNothing) {
  GameWorld world;
  SaveCatcher catcher(world);
  EXPECT_EQ(world.mCurrentSolarSystem, SolarSystemCoordinate{});
  // A world that was neither started nor applied is busy, and a busy world saves nothing: save
  // returns 0 and the signal is never raised.
  EXPECT_TRUE(world.isBusy());
  EXPECT_TRUE(world.mGalaxyCache.empty());
  EXPECT_TRUE(world.getPlanetaryObjects().empty());
  EXPECT_EQ(world.getGameTime(), 0.0);
  EXPECT_EQ(world.mPirateShip, nullptr);
  EXPECT_FALSE(world.mPirateShipUnlocked);
  EXPECT_EQ(world.keptSave(), nullptr);
  EXPECT_EQ(world.save(), 0);
  EXPECT_EQ(catcher.raised, 0);
}

// The constructor fills the catalogues and makes one room project per research material.
TEST(GameWorldConstruction, TablesAreFilledAndTheRoomResearchExists) {
  GameWorld world;
  EXPECT_TRUE(world.mActivityCatalogue.filled());
  EXPECT_NE(world.mShipCatalogue.getShipModel(0), nullptr);
  EXPECT_EQ(world.mPlayerResearch.projects(ResearchType::Rooms).size(),
            static_cast<std::size_t>(ResearchTables::MaterialCount));
}

TEST(GameWorldConstruction, UpdateAdvancesTheClockAndTheHourReachesTheSystem) {
  GameWorld world;
  // The constructor wires the update signal to the clock and the clock's hour to the active
  // system, so a single update of 60 moves the game time.
  ASSERT_TRUE(world.mUpdateSignal.isConnected(world.mClock.mUpdateCallback));
  EXPECT_TRUE(world.mClock.mHourSignal.isConnected(world.mActiveSolarSystem.mHourCallback));
  world.update(60.0f);
  EXPECT_GT(world.getGameTime(), 0.0);
}

// The listeners outlive the world, and none is still connected once it is destroyed, so the
// world's signals let go of their listeners when it dies.
TEST(GameWorldConstruction, DestroyingAnUnseededWorldLeavesNoListenerOnItsSignals) {
  Callback<void (*)(double)> hourListener;
  Callback<void (*)(float)> updateListener;
  Callback<void (*)(std::int32_t, std::int32_t, std::int32_t)> systemListener;
  {
    GameWorld world;
    hourListener.connect(world.mClock.mHourSignal);
    updateListener.connect(world.mUpdateSignal);
    systemListener.connect(world.mSolarSystemChangedSignal);
  }
  EXPECT_EQ(hourListener.connectionCount(), 0u);
  EXPECT_EQ(updateListener.connectionCount(), 0u);
  EXPECT_EQ(systemListener.connectionCount(), 0u);
}

// The world saves on docking and on leaving orbit, and it does so only after the ordinary
// listeners of each signal have run.
TEST(GameWorldWiring, DockingAndUndockingAutosaveAfterEveryOrdinaryListener) {
  auto world = StartedGame();
  // A planet made directly under the sun, so the ship has somewhere to dock.
  PlanetaryObject* planet = world->mActiveSolarSystem.mSun.createChild(5.0f, 30.0f, 0.0f, "Inner", "", 1, 0, 1);
  std::vector<std::string> order;
  SaveCatcher catcher(*world);
  struct Listener {
    std::vector<std::string>* order;
    int* saves;
    void docked(PlanetaryObject*) { order->push_back("docked listener, saves so far " + std::to_string(*saves)); }
    void undocked(PlanetaryObject*, PlanetaryObject*) {
      order->push_back("undocked listener, saves so far " + std::to_string(*saves));
    }
  } listener{&order, &catcher.raised};
  // Connected after the world's autosave, yet called before it.
  Callback<void (*)(PlanetaryObject*)> docked(0);
  docked.bind<&Listener::docked>(&listener);
  docked.connect(world->mPlayerShip.mOrbitEnteredSignal);
  Callback<void (*)(PlanetaryObject*, PlanetaryObject*)> undocked(0);
  undocked.bind<&Listener::undocked>(&listener);
  undocked.connect(world->mPlayerShip.mOrbitLeftSignal);

  world->mPlayerShip.enterOrbit(planet);
  // Each orbit change raises exactly one save.
  EXPECT_EQ(catcher.raised, 1);
  world->mPlayerShip.leaveOrbit();
  EXPECT_EQ(catcher.raised, 2);
  // The docked listener ran before the first save, and the undocked listener ran between the first
  // save and the second.
  EXPECT_EQ(order, (std::vector<std::string>{"docked listener, saves so far 0", "undocked listener, saves so far 1"}));
  world->mActiveSolarSystem.clear();
}

TEST(GameWorldWiring, TheClockDrivesThePlayerAndTheShip) {
  GameWorld world;
  // The clock also drives the ship's time and the interior's daily ageing. The hour signal has two
  // listeners, and the shift signal and the research-finished signal have one each.
  EXPECT_TRUE(world.mClock.mGameTimeSignal.isConnected(world.mPlayerShip.mTimeCallback));
  EXPECT_TRUE(world.mClock.mDaySignal.isConnected(world.mPlayerShip.interior().mAgeingCallback));
  EXPECT_EQ(world.mClock.mHourSignal.size(), 2u);
  EXPECT_EQ(world.mClock.mShiftChangedSignal.size(), 1u);
  EXPECT_EQ(world.mPlayerResearch.mProjectFinishedSignal.size(), 1u);
}

// Creation paths.

TEST(GameWorldCreation, SameSeedGivesTheSameGalaxyAndScheduler) {
  // The same seed gives identical caches and identical first scheduler draws; the next seed gives
  // a different cache.
  auto first = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  auto second = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  EXPECT_EQ(CacheImage(*first), CacheImage(*second));
  EXPECT_EQ(first->mRandomEventManager.random().nextUInt(), second->mRandomEventManager.random().nextUInt());
  EXPECT_EQ(first->mGameSeed, EpicSeed);
  EXPECT_EQ(first->mGalaxySettings.mRules.size(), 1u);
  // The generation version is shared by all worlds: loads set it, and creating a new world must
  // put it back to the current one.
  EXPECT_EQ(GameWorld::WorldGenerationVersion, GameWorld::CurrentGenerationVersion);
  auto other = GameWorld::CreateNew(NewGameSettings(EpicSeed + 1));
  EXPECT_NE(CacheImage(*first), CacheImage(*other));
}

// A new game caches 19 sectors: the researched start, its six discovered neighbours and the twelve
// sectors of the next ring, which are generated as not available.
TEST(GameWorldCreation, NewGameResearchesTheStartSectorAndDiscoversItsNeighbours) {
  auto world = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  EXPECT_EQ(world->mCurrentSolarSystem, (SolarSystemCoordinate{0, 0, 0}));
  EXPECT_TRUE(world->isBusy());
  EXPECT_EQ(StateOf(*world, 0, 0), ResearchState::Researched);
  std::set<std::pair<int, int>> ring1;
  for (const SectorCoordinate& n : HexDirections::Neighbours(0, 0)) {
    EXPECT_EQ(StateOf(*world, n.x, n.y), ResearchState::Discovered) << n.x << "," << n.y;
    ring1.insert({n.x, n.y});
  }
  // Every other cached sector is a neighbour of the ring, generated but not available.
  std::size_t outer = 0;
  for (const GalaxySector& s : world->mGalaxyCache) {
    // Skips the start and the first ring, so only the outer ring is counted.
    if ((s.x == 0 && s.y == 0) || ring1.count({s.x, s.y})) continue;
    EXPECT_EQ(s.state, ResearchState::NotAvailable);
    ++outer;
  }
  EXPECT_EQ(outer, 12u);
  // The start sector's project is finished; its neighbours' are open.
  const ResearchProject* start = world->mPlayerResearch.findSectorProject(0, 0);
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->isFinished());
  const SectorCoordinate n = HexDirections::Neighbours(0, 0)[0];
  ASSERT_NE(world->mPlayerResearch.findSectorProject(n.x, n.y), nullptr);
  EXPECT_FALSE(world->mPlayerResearch.findSectorProject(n.x, n.y)->isFinished());
  EXPECT_EQ(world->mPlayerResearch.countRingProjects(0, 0, 0), 3);
}

TEST(GameWorldCreation, GenerationTestWorldHasNoSeedNoSectorAndStandsAtTheStart) {
  // This world skips galaxy generation and keeps seed 0, yet its scheduler still starts from
  // EpicSeed.
  auto world = GameWorld::CreateForGenerationTest(WorldStartMode::NewEpicQuestGame);
  EXPECT_EQ(world->mCurrentSolarSystem, (SolarSystemCoordinate{0, 0, 0}));
  EXPECT_TRUE(world->mGalaxyCache.empty());
  EXPECT_EQ(world->mGameSeed, 0u);
  // The scheduler's first two values seeded the DuringFlight and LeftOrbit pools.
  Quill::QuillBase::QuillRandom expected(EpicSeed);
  EXPECT_EQ(world->mRandomEventScripts.pool(RandomEventTypes::DuringFlight).mRandom.nextUInt(),
            Quill::QuillBase::QuillRandom(expected.nextUInt()).nextUInt());
  expected.nextUInt();
  EXPECT_EQ(world->mRandomEventManager.random().nextUInt(), expected.nextUInt());
  // The economy's goods are filled from the tables even without a galaxy.
  EXPECT_EQ(world->mEconomy.goods().size(), world->mEconomyTables.goods().size());
}

// The galaxy cache.

TEST(GalaxyCacheReveal, StateZeroDoesNothingAndResearchedNeighboursStay) {
  auto world = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  const auto before = CacheImage(*world);
  // Revealing with NotAvailable changes nothing and returns null.
  EXPECT_EQ(world->revealNeighbourSectors(0, 0, ResearchState::NotAvailable), nullptr);
  EXPECT_EQ(CacheImage(*world), before);
  // Research every neighbour of (0, 0), then reveal around (0, 0) again: nothing changes.
  for (const SectorCoordinate& n : HexDirections::Neighbours(0, 0))
    world->setSolarSystemState(*world->mGalaxyCache.find(n.x, n.y), ResearchState::Researched);
  const auto researched = CacheImage(*world);
  // A reveal does not lower neighbours that are already researched.
  world->revealNeighbourSectors(0, 0, ResearchState::Researched);
  EXPECT_EQ(CacheImage(*world), researched);
}

TEST(GalaxyCacheReveal, StatesNeverGoDownAndResearchDiscoversUnavailableNeighbours) {
  auto world = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  GalaxySector& start = *world->mGalaxyCache.find(0, 0);
  // Asking for a lower state leaves the sector where it was: states only rise.
  world->setSolarSystemState(start, ResearchState::NotAvailable);
  EXPECT_EQ(start.state, ResearchState::Researched);

  // (2, 0) is generated as not available by the new game; researching it discovers (3, 0).
  ASSERT_EQ(StateOf(*world, 2, 0), ResearchState::NotAvailable);
  ResearchProject project;
  project.type = ResearchType::GalaxySector;
  project.coordinate = {2, 0, SolarSystemCoordinate::None};
  // Researching (2, 0) marks it researched and lifts each neighbour to at least Discovered;
  // neighbours that already held a higher state keep it.
  world->applySectorResearch(project);
  EXPECT_EQ(StateOf(*world, 2, 0), ResearchState::Researched);
  for (const SectorCoordinate& n : HexDirections::Neighbours(2, 0))
    EXPECT_GE(StateOf(*world, n.x, n.y), ResearchState::Discovered) << n.x << "," << n.y;
  // A sector far away is generated researched with its neighbourhood.
  project.coordinate = {-7, 9, SolarSystemCoordinate::None};
  // A sector outside the cache is generated on the spot and researched at once.
  world->applySectorResearch(project);
  EXPECT_EQ(StateOf(*world, -7, 9), ResearchState::Researched);
}

TEST(GalaxyCacheReveal, SystemNamesGenerateTheirSectorOnce) {
  auto world = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  const std::size_t before = world->mGalaxyCache.size();
  // Asking for a name in an uncached sector generates that sector once, as not available, and
  // returns a pointer into the cache.
  const SolarSystemRecord* record = world->getSolarSystemName(20, -3, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->name.empty());
  EXPECT_EQ(world->mGalaxyCache.size(), before + 1);
  EXPECT_EQ(StateOf(*world, 20, -3), ResearchState::NotAvailable);
  // A second request returns the same record without generating anything.
  EXPECT_EQ(world->getSolarSystemName(20, -3, 0), record);
  // An index of MaxSystems is past the last system, so it gives null and does not grow the cache.
  EXPECT_EQ(world->getSolarSystemName(20, -3, GalaxySector::MaxSystems), nullptr);
  EXPECT_EQ(world->mGalaxyCache.size(), before + 1);
}

// Sector and cube coordinates.

TEST(HexCoordinates, SectorToCubeAndBackIsTheIdentity) {
  // Covers an 11 by 11 grid around the origin: every cube coordinate sums to zero and maps back
  // unchanged.
  for (std::int32_t x = -5; x <= 5; ++x) {
    for (std::int32_t y = -5; y <= 5; ++y) {
      const CubeCoordinate cube = HexDirections::ToCube({x, y});
      EXPECT_EQ(cube.q + cube.r + cube.s, 0);
      EXPECT_EQ(HexDirections::ToSector(cube), (SectorCoordinate{x, y}));
    }
  }
}

TEST(HexCoordinates, CubeDirectionsLandOnTheSectorNeighbours) {
  // Centres in even and odd columns test both column layouts, and sets compare the neighbours
  // regardless of order.
  const HexDirections directions;
  // Even and odd columns, on both sides of the origin.
  for (const SectorCoordinate centre : {SectorCoordinate{0, 0}, SectorCoordinate{1, 0}, SectorCoordinate{-1, 2},
                                        SectorCoordinate{-4, -3}, SectorCoordinate{7, -1}}) {
    const auto expected = HexDirections::Neighbours(centre.x, centre.y);
    std::set<std::pair<int, int>> wanted;
    for (const SectorCoordinate& n : expected) wanted.insert({n.x, n.y});
    std::set<std::pair<int, int>> reached;
    for (int d = 0; d < HexDirections::DirectionCount; ++d) {
      const SectorCoordinate n = HexDirections::ToSector(HexDirections::ToCube(centre) + directions.direction(d));
      reached.insert({n.x, n.y});
    }
    EXPECT_EQ(reached, wanted) << centre.x << "," << centre.y;
  }
}

TEST(HexCoordinates, RingsHaveSixTimesTheirRadiusDistinctPositions) {
  const HexDirections directions;
  const CubeCoordinate centre = HexDirections::ToCube({3, -2});
  for (std::int32_t radius : {0, 1, 2, 4}) {
    std::vector<CubeCoordinate> ring;
    // Radius 0 gives the centre alone. Radius r gives 6r distinct cells, each at cube distance
    // (|dq| + |dr| + |ds|) / 2 = r, for example 24 cells for radius 4.
    directions.getRing(ring, centre, radius);
    EXPECT_EQ(ring.size(), radius == 0 ? 1u : static_cast<std::size_t>(6 * radius));
    std::set<std::tuple<int, int, int>> distinct;
    for (const CubeCoordinate& c : ring) {
      const int distance = (std::abs(c.q - centre.q) + std::abs(c.r - centre.r) + std::abs(c.s - centre.s)) / 2;
      EXPECT_EQ(distance, radius);
      distinct.insert({c.q, c.r, c.s});
    }
    EXPECT_EQ(distinct.size(), ring.size());
  }
}

TEST(HexCoordinates, CollectedRingsGenerateMissingSectorsAsUnavailable) {
  auto world = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  std::vector<GalaxySector*> sectors;
  // Rings 0 to 2 around (10, 10) give 1 + 6 + 12 = 19 sectors with the centre first; being far
  // from the start, all are generated as not available.
  world->collectSectorsInRings(sectors, 10, 10, 0, 2);
  ASSERT_EQ(sectors.size(), 19u);
  EXPECT_EQ(sectors[0]->x, 10);
  EXPECT_EQ(sectors[0]->y, 10);
  for (const GalaxySector* s : sectors) EXPECT_EQ(s->state, ResearchState::NotAvailable);
  std::vector<GalaxySector*> again;
  world->collectSectorsInRings(again, 10, 10, 1, 1);
  // Asking for ring 1 alone returns the same six pointers in the same order, so these sectors are
  // found in the cache rather than made again.
  EXPECT_EQ(again, std::vector<GalaxySector*>(sectors.begin() + 1, sectors.begin() + 7));
}

// Solar systems and research.

TEST(GameWorldSystems, GenerationFillsTheCurrentSystemAndLeavingEmptiesIt) {
  auto world = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  // Generation fills the bodies, planets, stations and ring planet counts. Leaving clears all of
  // them and leaves the ship drifting.
  ASSERT_TRUE(world->generateCurrentSolarSystem());
  const std::size_t bodies = world->getPlanetaryObjects().size();
  EXPECT_GT(bodies, 0u);
  EXPECT_GT(world->mActiveSolarSystem.getPlanetCount(), 0u);
  EXPECT_GT(world->mEconomy.stationCount(), 0u);
  EXPECT_NE(world->mActiveSolarSystem.mRingPlanetCounts[0], ActiveSolarSystem::NoCount);

  world->leaveSolarSystem();
  EXPECT_TRUE(world->getPlanetaryObjects().empty());
  EXPECT_EQ(world->mActiveSolarSystem.getPlanetCount(), 0u);
  EXPECT_EQ(world->mEconomy.stationCount(), 0u);
  EXPECT_EQ(world->mActiveSolarSystem.mRingPlanetCounts[2], ActiveSolarSystem::NoCount);
  EXPECT_EQ(world->mPlayerShip.getMovementState(), SpaceShip::MovementState::Drift);

  // Generating the same system again gives the same bodies.
  ASSERT_TRUE(world->generateCurrentSolarSystem());
  // Generating the same system again yields the same number of bodies.
  EXPECT_EQ(world->getPlanetaryObjects().size(), bodies);
}

TEST(GameWorldSystems, ArrivalAppliesTheSystemsFinishedRingResearchAndTellsTheListeners) {
  // Moving to a system raises the changed signal once with its coordinate, and copies that
  // system's finished ring projects into the active system.
  auto world = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  std::vector<std::tuple<int, int, int>> changes;
  struct Recorder {
    std::vector<std::tuple<int, int, int>>* changes;
    void record(std::int32_t x, std::int32_t y, std::int32_t i) { changes->emplace_back(x, y, i); }
  } recorder{&changes};
  Callback<void (*)(std::int32_t, std::int32_t, std::int32_t)> listener;
  listener.bind<&Recorder::record>(&recorder);
  listener.connect(world->mSolarSystemChangedSignal);
  ASSERT_TRUE(world->generateCurrentSolarSystem());
  // Ring 0 of (0, 0, 0) finished, ring 1 open, ring 2 finished.
  ResearchProject ring;
  ring.type = ResearchType::SolarSystemRing;
  ring.coordinate = {0, 0, 0};
  // Rings 0 and 2 are finished and ring 1 is left open.
  for (int r : {0, 2}) {
    ring.key = r;
    world->mPlayerResearch.finishProject(ring);
  }
  world->setCurrentSolarSystem(0, 0, 0);
  EXPECT_EQ(changes, (std::vector<std::tuple<int, int, int>>{{0, 0, 0}}));
  EXPECT_TRUE(world->mActiveSolarSystem.mRingResearched[0]);
  EXPECT_FALSE(world->mActiveSolarSystem.mRingResearched[1]);
  EXPECT_TRUE(world->mActiveSolarSystem.mRingResearched[2]);
}

TEST(GameWorldSystems, FinishedResearchReachesGalaxyShipAndListenersByType) {
  // Finished projects are handled by type. A sector project researches its sector and is
  // announced, a ring project marks a ring of the active system, and ship research does neither.
  auto world = StartedGame();
  std::vector<int> finished;
  struct Recorder {
    std::vector<int>* finished;
    void record(const ResearchProject* p) { finished->push_back(p->type); }
  } recorder{&finished};
  Callback<void (*)(const ResearchProject*)> listener;
  listener.bind<&Recorder::record>(&recorder);
  listener.connect(world->mResearchFinishedSignal);

  // A sector project the player holds: the sector becomes researched, the listeners hear it.
  const SectorCoordinate n = HexDirections::Neighbours(0, 0)[2];
  ResearchProject sector = *world->mPlayerResearch.findSectorProject(n.x, n.y);
  world->onResearchProjectFinished(sector);
  EXPECT_EQ(StateOf(*world, n.x, n.y), ResearchState::Researched);
  // A ring project the player does not hold: the ring is marked, nobody hears of it.
  ResearchProject ring;
  ring.type = ResearchType::SolarSystemRing;
  ring.key = 1;
  ring.coordinate = {40, 40, 0};
  // The ring is marked on the active system even though the coordinate names a different one.
  world->onResearchProjectFinished(ring);
  EXPECT_TRUE(world->mActiveSolarSystem.mRingResearched[1]);
  // Ship research raises nothing.
  ResearchProject ship;
  ship.type = ResearchType::Ships;
  world->onResearchProjectFinished(ship);
  // Of these three projects, only the sector project reached the listeners.
  EXPECT_EQ(finished, std::vector<int>{ResearchType::GalaxySector});

  // A room material that completes a technology on its own: the technology is unlocked (its
  // effects on the ship are the running game's test).
  GameWorld probe;
  std::vector<const ResearchTechnology*> expected;
  ResearchProject material;
  for (const ResearchProject& candidate : probe.mPlayerResearch.projects(ResearchType::Rooms)) {
    // Appends the technologies this material completes; the loop stops at the first material that
    // completes any.
    probe.mResearchTables.markMaterialResearched(candidate.key, expected);
    if (!expected.empty()) {
      material = candidate;
      break;
    }
  }
  ASSERT_FALSE(expected.empty());
  // Finishing that material in the tested world announces a Rooms project and unlocks the same
  // technologies there.
  world->onResearchProjectFinished(material);
  EXPECT_EQ(finished.back(), ResearchType::Rooms);
  for (const ResearchTechnology* technology : expected) {
    EXPECT_TRUE(world->mResearchTables.isResearched(technology->key)) << technology->name;
  }
}

TEST(GameWorldSystems, NewGameStartsWithTheCapitalAsTheLogsFirstRowAndTheEntryShipsRooms) {
  // A started game is no longer busy and holds the start capital, and its open log shows that
  // capital as its only income so far.
  auto world = StartedGame();
  EXPECT_FALSE(world->isBusy());
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), GameWorld::StartCapital);
  EXPECT_TRUE(world->mStatistics.isOpen());
  EXPECT_FLOAT_EQ(world->mStatistics.getIncome(0.0, 99999.0, 125), GameWorld::StartCapital);
  int installed = 0;
  // Counts the non-empty start room slots of model 0; the ship must hold exactly that many rooms.
  for (int slot = 0; slot < SpaceShipCatalogue::StartRoomSlots; ++slot)
    if (!world->mShipCatalogue.startRoom(0, slot).empty()) ++installed;
  EXPECT_GT(installed, 0);
  EXPECT_EQ(world->mPlayerShip.interior().rooms().size(), static_cast<std::size_t>(installed));
  EXPECT_TRUE(world->mPlayer.getQuests().empty());
}

// While docked at a shipyard, the offer signal is raised on each unlock. Still, every shipyard
// with a trading station ends up with a single pirate offer, and shipyards without a station get
// none.
TEST(GameWorldSystems, PirateShipRewardIsOfferedOnceAtEveryShipyardWithAStation) {
  auto world = StartedGame();
  PlanetaryObject* yardPlanet = nullptr;
  for (PlanetaryObject* body : world->getPlanetaryObjects())
    if (body->getShipyard() && body->tradingStation()) yardPlanet = yardPlanet ? yardPlanet : body;
  ASSERT_NE(yardPlanet, nullptr) << "the start system has no shipyard to offer at";
  world->mPlayerShip.enterOrbit(yardPlanet);
  int announced = 0;
  // A Callback built from a plain function and a context pointer; the function counts through the
  // int it is given.
  Callback<void (*)(PlanetaryObject*)> listener({[](void* c, PlanetaryObject*) { ++*static_cast<int*>(c); }, &announced});
  listener.connect(world->mPlayerShip.mShipyardOfferSignal);

  world->unlockReward(GameReward::UnlockPirateShipI);
  world->unlockReward(GameReward::UnlockPirateShipI);
  EXPECT_TRUE(world->mPirateShipUnlocked);
  EXPECT_EQ(announced, 2);
  const ShipModel* pirate = world->mShipCatalogue.getShipModel(GameWorld::PirateShipModel);
  for (PlanetaryObject* body : world->getPlanetaryObjects()) {
    if (!body->getShipyard()) continue;
    const auto& offers = body->getShipyard()->shipOffers();
    const auto count = std::count_if(offers.begin(), offers.end(), [&](const auto& o) { return o.shipModel == pirate; });
    EXPECT_EQ(count, body->tradingStation() ? 1 : 0) << body->getName();
  }
  // A different reward raises no further shipyard offer.
  world->unlockReward(GameReward::FinishedCampaign);
  EXPECT_EQ(announced, 2);
}

// Saving and loading.

TEST(GameWorldSave, RefusedWhileBusyThenWritesEveryFieldAfterTheStart) {
  // Before startNewGame the world is busy and saves nothing; after it, the save is written.
  auto world = GameWorld::CreateNew(NewGameSettings(EpicSeed));
  EXPECT_TRUE(Save(*world).empty());
  world->startNewGame(WorldStartMode::NewGame);
  const std::vector<std::uint8_t> bytes = Save(*world);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], 0x09);  // field 1, 64-bit: the game time comes first
  const OrvantaPB::Game game = Parsed(bytes);
  EXPECT_EQ(game.save_version(), 20u);
  EXPECT_EQ(game.world_generation_version(), 20u);
  EXPECT_EQ(game.game_seed(), EpicSeed);
  EXPECT_TRUE(game.has_game_id());
  EXPECT_TRUE(game.has_statistics());
  // The reserved scheduler fields are written as 0.
  EXPECT_EQ(game.random_event_manager().reserved_2(), 0.0f);
  EXPECT_EQ(game.random_event_manager().reserved_4(), 0.0f);
  EXPECT_FLOAT_EQ(game.player().money(), GameWorld::StartCapital);
}

// Saves a world whose money, pirate flag, clock and scheduler have moved, loads it back, and
// checks the fields, the log, the research and the random streams.
TEST(GameWorldSave, RoundTripKeepsTheWorldsFields) {
  auto world = StartedGame();
  world->update(30.0f);
  ASSERT_GT(world->mActiveSolarSystem.getPlanetCount(), 0u);
  world->mPirateShipUnlocked = true;
  world->mPlayer.addMoney(-1234.5f, TransactionType::Trade);
  // One draw moves the scheduler off its seeded start, so matching draws after the load show that
  // its state was saved rather than seeded afresh.
  world->mRandomEventManager.random().nextUInt();
  const std::vector<std::uint8_t> bytes = Save(*world);

  auto loaded = LoadAndApply(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->isBusy());
  EXPECT_EQ(loaded->getGameTime(), world->getGameTime());
  EXPECT_EQ(loaded->mGameSeed, world->mGameSeed);
  EXPECT_EQ(loaded->mGameId, world->mGameId);
  EXPECT_EQ(loaded->mCurrentSolarSystem, world->mCurrentSolarSystem);
  EXPECT_TRUE(loaded->mPirateShipUnlocked);
  EXPECT_FLOAT_EQ(loaded->mPlayer.getMoney(), world->mPlayer.getMoney());
  // The log came back whole: the same rows, no second opening row.
  EXPECT_FLOAT_EQ(loaded->mStatistics.getIncome(0.0, 99999.0, 125), world->mStatistics.getIncome(0.0, 99999.0, 125));
  EXPECT_FLOAT_EQ(loaded->mStatistics.getExpenses(0.0, 99999.0, 125),
                  world->mStatistics.getExpenses(0.0, 99999.0, 125));
  // The galaxy is regenerated from the seed, and the research put the start sector back.
  EXPECT_EQ(StateOf(*loaded, 0, 0), ResearchState::Researched);
  // Saving the loaded world again gives the same bytes; then both draw alike.
  const std::vector<std::uint8_t> again = Save(*loaded);
  // A second save of the loaded world matches the first when both are compared through
  // ComparableSave.
  EXPECT_EQ(ComparableSave(again.data(), again.size()), ComparableSave(bytes.data(), bytes.size()));
  // Both worlds then draw the same next values from the scheduler and from the economy.
  EXPECT_EQ(loaded->mRandomEventManager.random().nextUInt(), world->mRandomEventManager.random().nextUInt());
  EXPECT_EQ(loaded->mEconomy.random().nextUInt(), world->mEconomy.random().nextUInt());
}

// Load alone leaves the world busy and the save kept. Only applySave makes the world savable, and
// releasing afterwards drops the kept copy.
TEST(GameWorldSave, LoadedWorldIsBusyUntilTheSaveIsApplied) {
  auto world = StartedGame();
  const std::vector<std::uint8_t> bytes = Save(*world);
  auto loaded = GameWorld::Load(bytes.data(), bytes.size(), NewGameSettings(0));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->keptSave(), nullptr);
  EXPECT_TRUE(Save(*loaded).empty());
  ASSERT_TRUE(loaded->applySave());
  loaded->releaseKeptSave();
  EXPECT_EQ(loaded->keptSave(), nullptr);
  EXPECT_FALSE(Save(*loaded).empty());
}

// What older or partial saves bring, field by field.
struct OlderSave {
  // The case's name, the change made to a parsed save, and the check run on the world loaded from
  // it.
  const char* name;
  void (*edit)(OrvantaPB::Game&);
  void (*check)(const GameWorld& loaded, const GalaxySettings& settingsAfterLoad);
};

// Each case edits a fresh copy of one save, writes it, then loads and applies it with seed-0
// settings before running its check.
TEST(GameWorldSave, OlderAndPartialSavesLoadWithTheirFallbacks) {
  auto world = StartedGame();
  world->mPlayer.addMoney(500.0f, TransactionType::Trade);
  const OrvantaPB::Game original = Parsed(Save(*world));
  const std::uint32_t savedId = original.game_id();
  // The checks are plain function pointers, so the captureless lambdas reach the saved id through
  // this static instead of a capture.
  static std::uint32_t sSavedId;
  sSavedId = savedId;

  const OlderSave cases[] = {
      {"no generation version: rules of version 0",
       [](OrvantaPB::Game& g) { g.clear_world_generation_version(); },
       [](const GameWorld& w, const GalaxySettings& s) {
         // Load sets the shared version from the save, and uses 0 when the field is missing.
         EXPECT_EQ(GameWorld::WorldGenerationVersion, 0);
         EXPECT_EQ(s.mRules.back().type, 0);
         EXPECT_EQ(w.mGalaxySettings.mRules.back().type, 0);
       }},
      {"generation version 14 drops the rule's type",
       [](OrvantaPB::Game& g) { g.set_world_generation_version(14); },
       [](const GameWorld& w, const GalaxySettings&) {
         // Version 14 loads the start rule with its type dropped to 0; version 16 keeps the 5 set
         // by NewGameSettings.
         EXPECT_EQ(GameWorld::WorldGenerationVersion, 14);
         EXPECT_EQ(w.mGalaxySettings.mRules.back().type, 0);
       }},
      {"generation version 16 keeps the rule's type",
       [](OrvantaPB::Game& g) { g.set_world_generation_version(16); },
       [](const GameWorld& w, const GalaxySettings&) {
         EXPECT_EQ(GameWorld::WorldGenerationVersion, 16);
         EXPECT_EQ(w.mGalaxySettings.mRules.back().type, 5);
       }},
      {"no game id keeps the fresh one", [](OrvantaPB::Game& g) { g.clear_game_id(); },
       [](const GameWorld& w, const GalaxySettings&) { EXPECT_NE(w.mGameId, 0u); }},
      {"game id 0 stays 0", [](OrvantaPB::Game& g) { g.set_game_id(0); },
       [](const GameWorld& w, const GalaxySettings&) { EXPECT_EQ(w.mGameId, 0u); }},
      {"saved game id", [](OrvantaPB::Game&) {},
       [](const GameWorld& w, const GalaxySettings&) { EXPECT_EQ(w.mGameId, sSavedId); }},
      {"version 5 grants the pirate ship", [](OrvantaPB::Game& g) { g.set_save_version(5); },
       [](const GameWorld& w, const GalaxySettings&) {
         // A save of version 5 unlocks the pirate ship without the flag; version 6 does not.
         EXPECT_TRUE(w.mPirateShipUnlocked);
         EXPECT_EQ(GameWorld::LoadedSaveVersion, 5);
       }},
      {"version 6 without the flag does not", [](OrvantaPB::Game& g) { g.set_save_version(6); },
       [](const GameWorld& w, const GalaxySettings&) { EXPECT_FALSE(w.mPirateShipUnlocked); }},
      {"no statistics: a new log opening with the loaded money", [](OrvantaPB::Game& g) { g.clear_statistics(); },
       [](const GameWorld& w, const GalaxySettings&) {
         // The log is read through a non-const reference, as getIncome is called on it here.
         auto& log = const_cast<Statistics&>(w.mStatistics);
         EXPECT_TRUE(log.isOpen());
         // The new log opens with the loaded money, which includes the 500 added before saving.
         EXPECT_FLOAT_EQ(log.getIncome(0.0, 99999.0, 125), w.mPlayer.getMoney());
       }},
      {"statistics without an image: no log database",
       [](OrvantaPB::Game& g) { g.mutable_statistics()->clear_database_image(); },
       [](const GameWorld& w, const GalaxySettings&) { EXPECT_FALSE(w.mStatistics.isOpen()); }},
      {"reserved scheduler values are ignored",
       [](OrvantaPB::Game& g) {
         g.mutable_random_event_manager()->set_reserved_2(7.0f);
         g.mutable_random_event_manager()->set_reserved_4(-3.0f);
       },
       [](const GameWorld& w, const GalaxySettings&) {
         OrvantaPB::Game again;
         w.writeSave(again);
         // The reserved values read from the save are not written back: the next save holds 0 in
         // both.
         EXPECT_EQ(again.random_event_manager().reserved_2(), 0.0f);
         EXPECT_EQ(again.random_event_manager().reserved_4(), 0.0f);
       }},
  };
  for (const OlderSave& c : cases) {
    SCOPED_TRACE(c.name);
    OrvantaPB::Game game = original;
    c.edit(game);
    GalaxySettings settings = NewGameSettings(0);
    const std::vector<std::uint8_t> bytes = Serialised(game);
    std::string error;
    auto loaded = GameWorld::Load(bytes.data(), bytes.size(), settings, &error);
    ASSERT_NE(loaded, nullptr) << error;
    ASSERT_TRUE(loaded->applySave(&error)) << error;
    c.check(*loaded, loaded->mGalaxySettings);
  }
}

// Each unreadable save is refused by Load itself, always with a non-empty reason.
TEST(GameWorldSave, BadSavesAreRefusedWithAReason) {
  auto world = StartedGame();
  const std::vector<std::uint8_t> good = Save(*world);
  const OrvantaPB::Game original = Parsed(good);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // The first half of a good save.
  cases.push_back({"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)});
  cases.push_back({"random bytes", {0xff, 0x13, 0x00, 0x42, 0x99, 0x07}});
  {
    OrvantaPB::Game g = original;
    g.clear_player();
    cases.push_back({"missing player", Serialised(g)});
  }
  // Coordinates the galaxy cannot hold: system indices 5 and -1 in sector (0, 0), sectors one past
  // GalaxyRadius on either axis, and far values of 9999.
  for (auto [x, y, i] : {std::tuple{0, 0, 5}, std::tuple{0, 0, -1}, std::tuple{GameWorld::GalaxyRadius + 1, 0, 0},
                         std::tuple{0, -GameWorld::GalaxyRadius - 1, 0}, std::tuple{9999, 0, 0}, std::tuple{0, 0, 9999}}) {
    OrvantaPB::Game g = original;
    auto* c = g.mutable_active_solar_system()->mutable_coordinate();
    c->set_sector_x(x);
    c->set_sector_y(y);
    c->set_system_index(i);
    cases.push_back({"coordinate outside the galaxy", Serialised(g)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(GameWorld::Load(c.bytes.data(), c.bytes.size(), NewGameSettings(0), &error), nullptr);
    EXPECT_FALSE(error.empty());
  }

  // A save that parses but names a ship model the catalogue lacks is refused when applied; the
  // world stays busy and writes nothing.
  OrvantaPB::Game g = original;
  // A model id equal to ShipModelCount, one past the last model; Load accepts it and applySave
  // refuses it.
  g.mutable_player()->mutable_ship()->set_model_id(SpaceShipCatalogue::ShipModelCount);
  const std::vector<std::uint8_t> bytes = Serialised(g);
  std::string error;
  auto loaded = GameWorld::Load(bytes.data(), bytes.size(), NewGameSettings(0), &error);
  ASSERT_NE(loaded, nullptr) << error;
  ASSERT_TRUE(loaded->generateCurrentSolarSystem());
  EXPECT_FALSE(loaded->applySave(&error));
  EXPECT_FALSE(error.empty());
  // The refused apply leaves the world busy, so it still saves nothing.
  EXPECT_TRUE(loaded->isBusy());
  EXPECT_TRUE(Save(*loaded).empty());
}

// One more phase of a ship's flight, of the given days.
void FlightPhase(OrvantaPB::SpaceShip& ship, float days) {
  // Appends one phase of zero acceleration that lasts the given number of days.
  OrvantaPB::ManouverPhase* phase = ship.mutable_trajectory()->add_phases();
  phase->mutable_acceleration()->set_x(0.0f);
  phase->mutable_acceleration()->set_y(0.0f);
  phase->set_duration(days);
}

// A trader of the player's ship added to the save, on a route from the first planet to itself.
OrvantaPB::Trader& AddedTrader(OrvantaPB::Game& g) {
  // The trader gets a copy of the player's ship, which the unedited save loads, and routes from
  // planet 0 to itself with good 0 and no amount. Each case thus differs from a loadable trader
  // only in the field it edits.
  OrvantaPB::Trader* trader = g.mutable_economy_simulation()->add_traders();
  *trader->mutable_ship() = g.player().ship();
  trader->set_state(0);
  trader->set_name_seed(3);
  for (OrvantaPB::TradeRoute* route : {trader->mutable_next_route(), trader->mutable_current_route()}) {
    route->set_start_planet(0);
    route->set_target_planet(0);
    route->set_good(0);
    route->set_amount(0.0f);
  }
  return *trader;
}

// The crew member's walk, made standing where the save had none.
OrvantaPB::MovementPath* WalkOf(OrvantaPB::CrewMember& member) {
  OrvantaPB::MovementPath* path = member.mutable_movement_path();
  // Fills in the walk only when the saved path has no segment rate, so a saved walk is kept as it
  // is.
  if (!path->has_segment_rate()) {
    path->set_walk_speed(1.0f);
    path->set_lift_speed(1.0f);
    path->set_segment_index(0);
    path->set_segment_progress(0.0f);
    path->set_segment_rate(1.0f);
  }
  return path;
}

// A passenger with the first crew member's needs and walk.
OrvantaPB::Passenger& AddedPassenger(OrvantaPB::Game& g) {
  // Works on a copy of the first crew member, so WalkOf fills the copy's walk and the crew member
  // in the save stays untouched.
  OrvantaPB::CrewMember member = g.player().crew_members(0).crew_member();
  OrvantaPB::PlayersPassenger* entry = g.mutable_player()->add_passengers();
  entry->set_index(0);
  OrvantaPB::Passenger* passenger = entry->mutable_passenger();
  *passenger->mutable_need_system() = member.need_system();
  *passenger->mutable_movement_path() = *WalkOf(member);
  passenger->set_boarding_time(0.0);
  passenger->set_passenger_type(0);
  passenger->set_gender(0);
  passenger->set_seed(7);
  passenger->set_unused_flag(false);
  // A mood of 0.5, which the passenger cases replace with NaN or infinities.
  passenger->set_mood(0.5f);
  return *passenger;
}

// A started game whose player employed one generated crew member.
std::unique_ptr<GameWorld> StartedGameWithACrewMember() {
  // The crew member comes from the job boards' generator: seed 79, level 3, within levels 1 to 3.
  auto world = StartedGame();
  GenerationRequest request;
  request.mSeed = 79;
  request.mLevel = request.mHighestLevel = 3;
  request.mLowestLevel = 1;
  request.mRequestFlag = 1;
  CharacterProfile profile;
  world->generationTarget().profileSource->generateProfile(request, profile, &world->mActivityCatalogue,
                                                           &world->mTaskCatalogue);
  world->mPlayer.employCrewMember(profile);
  return world;
}

// A save with a hundred crew members in slots 0-99: those of the ship's slots come aboard, the
// rest are named in the log rather than dropped unseen.
TEST(GameWorldSave, CrewBeyondTheShipsSlotsIsNamedInTheLog) {
  // Copies the one saved member into slots 0 to 99 with unique ids from 1000 upward. The saved
  // relationships are cleared, so only the crew list changes.
  auto world = StartedGameWithACrewMember();
  ASSERT_EQ(world->mPlayer.getNumberOfCrewMembers(), 1);
  OrvantaPB::Game g = Parsed(Save(*world));
  const OrvantaPB::PlayersCrewMember first = g.player().crew_members(0);
  g.mutable_player()->clear_crew_members();
  g.mutable_player()->clear_relationships();
  for (std::uint32_t slot = 0; slot < 100; ++slot) {
    OrvantaPB::PlayersCrewMember* crew = g.mutable_player()->add_crew_members();
    *crew = first;
    crew->set_slot(slot);
    crew->set_unique_id(1000 + slot);
  }
  OrvantaTest::LogCapture log;
  const std::vector<std::uint8_t> bytes = Serialised(g);
  std::string error;
  auto loaded = GameWorld::Load(bytes.data(), bytes.size(), NewGameSettings(0), &error);
  ASSERT_NE(loaded, nullptr) << error;
  ASSERT_TRUE(loaded->generateCurrentSolarSystem());
  ASSERT_TRUE(loaded->applySave(&error)) << error;
  EXPECT_EQ(loaded->mPlayer.getNumberOfCrewMembers(), Player::CrewSlotCount);
  // The ship holds slots 0 to 7, so 8 members load and the other 100 - 8 = 92 are named in the
  // log.
  EXPECT_TRUE(log.contains("crew: 92 of 100 saved crew members are in no slot 0-7; not loaded"));
}

// Saves that parse but hold what no game reaches: refused at the load, before anything is applied,
// each with the reason the log shows.
TEST(GameWorldSave, SavesThatLieAreRefusedWithTheirReason) {
  // Each lying save must be refused with its reason, either by Load or, failing that, by
  // applySave.
  auto world = StartedGameWithACrewMember();
  ASSERT_EQ(world->mPlayer.getNumberOfCrewMembers(), 1);
  const OrvantaPB::Game original = Parsed(Save(*world));
  // The room cases need two rooms, and the station and bulletin cases need planets.
  ASSERT_GT(original.player().ship().rooms_size(), 1);
  ASSERT_GT(original.active_solar_system().planets_size(), 0);
  // Captured by value into the lambdas that set them.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  using Edit = std::function<void(OrvantaPB::Game&)>;
  const struct Case {
    const char* name;
    Edit edit;
    const char* reason;
  } cases[] = {
      {"endless game time", [](OrvantaPB::Game& g) { g.set_game_time(1e300); }, "game time 1e+300 is out of range"},
      {"game time no number", [](OrvantaPB::Game& g) { g.set_game_time(std::nan("")); }, "game time is not a number"},
      {"negative game time", [](OrvantaPB::Game& g) { g.set_game_time(-2.0); }, "game time is negative"},
      {"money no number", [nan](OrvantaPB::Game& g) { g.mutable_player()->set_money(nan); }, "player: money is not a number"},
      {"a hold of two billion units",
       [](OrvantaPB::Game& g) {
         OrvantaPB::CargoPacket* packet = g.mutable_player()->add_cargo();
         packet->set_good(3);
         // 2147483647 units, the largest 32-bit signed value.
         packet->set_amount(2147483647u);
         packet->set_total_price(100.0f);
       },
       "player: cargo units"},
      {"a skill no number",
       [nan](OrvantaPB::Game& g) {
         // A second crew entry in the next slot without a unique id, so its NaN skill is the only
         // thing wrong with it.
         OrvantaPB::PlayersCrewMember* crew = g.mutable_player()->add_crew_members();
         *crew = g.player().crew_members(0);
         crew->set_slot(crew->slot() + 1);
         crew->clear_unique_id();
         crew->mutable_crew_member()->mutable_skills(0)->set_value(nan);
       },
       "crew: skill is not a number"},
      {"a crew member twice",
       [](OrvantaPB::Game& g) { *g.mutable_player()->add_crew_members() = g.player().crew_members(0); },
       "crew: slot"},
      {"a stock of 4294967295",
       [](OrvantaPB::Game& g) {
         // Sets the first stock of the first planet whose station holds any stock, then returns;
         // the failure below flags a save with no such station.
         for (OrvantaPB::Planet& planet : *g.mutable_active_solar_system()->mutable_planets())
           if (planet.has_trading_station() && planet.trading_station().stock_size() > 0)
             return planet.mutable_trading_station()->set_stock(0, 4294967295u);
         ADD_FAILURE() << "no trading station";
       },
       "trading station: stock 4294967295"},
      {"a trajectory no number",
       [nan](OrvantaPB::Game& g) {
         g.mutable_player()->mutable_ship()->mutable_trajectory()->mutable_start_position()->set_radius(nan);
       },
       "ship: trajectory start position is not a number"},
      {"a room id twice",
       [](OrvantaPB::Game& g) {
         auto* rooms = g.mutable_player()->mutable_ship()->mutable_rooms();
         // The first two rooms both carry id 77.
         rooms->Mutable(0)->set_room_id(77);
         rooms->Mutable(1)->set_room_id(77);
       },
       "ship: room id 77 appears twice"},
      {"a room on another",
       [](OrvantaPB::Game& g) {
         // A copy of room 0 with its id cleared sits on the same cells as room 0.
         OrvantaPB::Room* copy = g.mutable_player()->mutable_ship()->add_rooms();
         *copy = g.player().ship().rooms(0);
         copy->clear_room_id();
       },
       "overlaps another room"},
      {"a quest twice",
       [](OrvantaPB::Game& g) {
         for (int i = 0; i < 2; ++i) {
           OrvantaPB::Quest* quest = g.mutable_player()->add_quests();
           // The seven int setters are called through member pointers with 1, so both quests come
           // out alike, down to unique script id 41.
           for (auto set : {&OrvantaPB::Quest::set_script_id, &OrvantaPB::Quest::set_seed, &OrvantaPB::Quest::set_lua_step,
                            &OrvantaPB::Quest::set_state, &OrvantaPB::Quest::set_required_cargo,
                            &OrvantaPB::Quest::set_required_passengers, &OrvantaPB::Quest::set_added_passengers})
             (quest->*set)(1);
           quest->set_deadline(9.0);
           quest->set_custom_double_1(0.0);
           quest->set_custom_double_2(0.0);
           quest->set_custom_double_3(0.0);
           quest->set_custom_int_1(0);
           quest->set_custom_int_2(0);
           quest->set_custom_int_3(0);
           *quest->mutable_random() = g.player().random();
           *quest->mutable_solar_system_coordinate() = g.active_solar_system().coordinate();
           quest->set_inter_solar(false);
           quest->set_unique_script_id(41);
         }
       },
       "quest: script id 41 appears twice"},
      // What a load evaluates, draws or converts to integers, of every ship of the save.
      {"a flight of fifteen million days",
       [](OrvantaPB::Game& g) { FlightPhase(*g.mutable_player()->mutable_ship(), 15.0e6f); },
       "ship: trajectory phase duration 1.5e+07 is out of range"},
      {"a flight of three thousand phases",
       [](OrvantaPB::Game& g) {
         // 3000 phases of 0.01 days make only 30 days, so the number of phases is what is refused,
         // not the length.
         for (int i = 0; i < 3000; ++i) FlightPhase(*g.mutable_player()->mutable_ship(), 0.01f);
       },
       "ship: trajectory phases 3000 is out of range"},
      {"a flight of a thousand days in ten phases",
       [](OrvantaPB::Game& g) {
         // Ten phases of 101 days: each phase passes, but their total of 1010 days is refused.
         for (int i = 0; i < 10; ++i) FlightPhase(*g.mutable_player()->mutable_ship(), 101.0f);
       },
       "ship: trajectory duration 1010 is out of range"},
      {"a trader's flight of fifteen million days",
       [](OrvantaPB::Game& g) { FlightPhase(*AddedTrader(g).mutable_ship(), 15.0e6f); },
       "trader ship: trajectory phase duration"},
      {"a trader at no number",
       [nan](OrvantaPB::Game& g) { AddedTrader(g).mutable_ship()->mutable_polar_position()->set_angle(nan); },
       "trader ship: position is not a number"},
      {"a trader fought to a result no fight has", [](OrvantaPB::Game& g) { AddedTrader(g).set_fight_result(8); },
       "trader: fight result 8 is out of range"},
      {"a trader carrying a good no market has",
       [](OrvantaPB::Game& g) {
         OrvantaPB::CargoPacket* packet = AddedTrader(g).add_cargo();
         packet->set_good(5000);
         packet->set_amount(3);
         packet->set_total_price(0.0f);
       },
       "trader: cargo good 5000 is out of range"},
      {"a trader bound to trade a good no market has",
       [](OrvantaPB::Game& g) { AddedTrader(g).mutable_next_route()->set_good(37); },
       "trader: route good 37 is out of range"},
      {"a pirate's flight of fifteen million days",
       [](OrvantaPB::Game& g) {
         // Gives the pirate manager a random state, copied from the player's when the save has
         // none, before adding a pirate on a copy of the player's ship.
         if (!g.pirate_manager().has_random()) *g.mutable_pirate_manager()->mutable_random() = g.player().random();
         OrvantaPB::Pirate* pirate = g.mutable_pirate_manager()->add_pirates();
         *pirate->mutable_ship() = g.player().ship();
         pirate->set_state(0);
         pirate->set_seed(5);
         FlightPhase(*pirate->mutable_ship(), 15.0e6f);
       },
       "pirate ship: trajectory phase duration"},
      {"a speed of 3e38",
       [](OrvantaPB::Game& g) { g.mutable_player()->mutable_ship()->mutable_polar_velocity()->set_radius(3.0e38f); },
       "ship: velocity 3e+38 is out of range"},
      {"ammunition of 2^31",
       [](OrvantaPB::Game& g) {
         OrvantaPB::SpaceShip* ship = g.mutable_player()->mutable_ship();
         while (ship->ammunition_size() < 3) ship->add_ammunition(0);
         // Pads the ammunition to three entries and puts 2^31 in the second.
         ship->set_ammunition(1, 2147483648u);
       },
       "ship: ammunition 2147483648 is out of range"},
      {"a bulletin target of INT_MAX + 2",
       [](OrvantaPB::Game& g) {
         // Edits the first planet with a bulletin board, setting its target to 2147483649, two
         // past the largest 32-bit signed value.
         for (OrvantaPB::Planet& planet : *g.mutable_active_solar_system()->mutable_planets())
           if (planet.has_bulletin_board()) return planet.mutable_bulletin_board()->set_target_offer_count(2147483649u);
         ADD_FAILURE() << "no bulletin board";
       },
       "bulletin board: target 2147483649 is out of range"},
      {"a skill of 3e38",
       [](OrvantaPB::Game& g) {
         g.mutable_player()->mutable_crew_members(0)->mutable_crew_member()->mutable_skills(0)->set_value(3.0e38f);
       },
       "crew: skill 3e+38 is out of range"},
      {"a need rate of 3e38",
       [](OrvantaPB::Game& g) {
         OrvantaPB::NeedSystem* needs = g.mutable_player()->mutable_crew_members(0)->mutable_crew_member()->mutable_need_system();
         // Stops the case here if the crew member has no needs to edit.
         ASSERT_GT(needs->needs_size(), 0);
         needs->mutable_needs(0)->set_rate_factor(3.0e38f);
       },
       "crew: need rate 3e+38 is out of range"},
      {"a walk far off the ship",
       [](OrvantaPB::Game& g) {
         OrvantaPB::MovementPath* path = WalkOf(*g.mutable_player()->mutable_crew_members(0)->mutable_crew_member());
         path->mutable_position()->set_x(3.0e38f);
         path->mutable_position()->set_y(0.0f);
         path->mutable_position()->set_z(0.0f);
       },
       "crew: walk 3e+38 is out of range"},
      {"a walk through a cell four billion columns away",
       [](OrvantaPB::Game& g) {
         // A path node 4000000000 columns along.
         OrvantaPB::PathNode* node = WalkOf(*g.mutable_player()->mutable_crew_members(0)->mutable_crew_member())->add_nodes();
         node->set_column(4000000000u);
         node->set_row(0);
       },
       "crew: walk column 4000000000 is out of range"},
      {"a customs step no scan takes", [](OrvantaPB::Game& g) { g.set_customs_step(4); },
       "customs step 4 is out of range"},
      {"more ended scripts' messages than may wait",
       [](OrvantaPB::Game& g) {
         // 65 waiting messages are refused.
         for (int i = 0; i < 65; ++i) g.add_ended_script_messages()->set_text("Your reward: 2200 cr.");
       },
       "script messages 65 is out of range"},
      {"a message of five buttons",
       [](OrvantaPB::Game& g) {
         OrvantaPB::ScriptMessage* message = g.add_ended_script_messages();
         // One message with five buttons.
         for (int i = 0; i < 5; ++i) message->add_buttons("OK");
       },
       "script message: buttons 5 is out of range"},
      {"a passenger's mood no number", [nan](OrvantaPB::Game& g) { AddedPassenger(g).set_mood(nan); },
       "passenger: mood is not a number"},
      {"a passenger's mood of infinity", [inf](OrvantaPB::Game& g) { AddedPassenger(g).set_mood(inf); },
       "passenger: mood is +infinity"},
      {"a passenger's mood of minus infinity", [inf](OrvantaPB::Game& g) { AddedPassenger(g).set_mood(-inf); },
       "passenger: mood is -infinity"},
      {"money of minus infinity", [inf](OrvantaPB::Game& g) { g.mutable_player()->set_money(-inf); },
       "player: money is -infinity"},
  };
  // Every case edits its own copy of the same save.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvantaPB::Game game = original;
    c.edit(game);
    const std::vector<std::uint8_t> bytes = Serialised(game);
    // Refused at the load, or at the latest when the saved system is there to apply it in.
    std::string error;
    auto loaded = GameWorld::Load(bytes.data(), bytes.size(), NewGameSettings(0), &error);
    // A save that passes Load must then fail applySave once the system it names has been
    // generated.
    if (loaded) {
      ASSERT_TRUE(loaded->generateCurrentSolarSystem());
      EXPECT_FALSE(loaded->applySave(&error));
    }
    // The reason is matched as a substring, so short prefixes such as "crew: slot" are enough.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace OrvantaTest
