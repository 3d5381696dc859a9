// The planets' bulletin boards: drawing offers, refreshing, duplicates, acceptance, research and
// the save, with quests whose script is C++.

#include "simulation/world/BulletinBoard.h"
#include "simulation/world/Player.h"
#include "simulation/world/ResearchProject.h"

#include "ScriptlessScripts.h"
#include "simulation/planets/Planet.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;

// The world's first planet with a board.
PlanetaryObject* BoardPlanet(GameWorld& world) {
  // Returns the first planet whose board is initialised, or nullptr when there is none.
  for (PlanetaryObject* planet : world.getPlanetaryObjects()) {
    if (planet->getBulletinBoard().isInitialised()) return planet;
  }
  return nullptr;
}

// Lists every slot up to the offer count as (script id, name); an empty slot appears as (-1,
// "<empty slot>"), so a hole inside the counted range shows up in comparisons instead of being
// dereferenced.
std::vector<std::pair<std::int32_t, std::string>> Offers(const BulletinBoard& board) {
  std::vector<std::pair<std::int32_t, std::string>> offers;
  for (std::int32_t i = 0; i < board.getOfferCount(); ++i) {
    const Quest* offer = board.getOffer(i);
    if (!offer) {
      offers.emplace_back(-1, "<empty slot>");
      continue;
    }
    offers.emplace_back(offer->mQuestScriptId, offer->getName());
  }
  return offers;
}

// Members initialise in declaration order, so the loaders exist first, then the world, and then
// the planet that is looked up in that world.
struct BoardTest : ::testing::Test {
  ScriptlessLoaders loaders;
  std::unique_ptr<GameWorld> world = ScriptWorld();
  PlanetaryObject* planet = BoardPlanet(*world);
};

// Cataport planets have no board; every other board targets 3 to 8 offers, has all of them filled
// and Offered, and started them from its own planet.
TEST_F(BoardTest, EveryPlanetWithoutCataportHasAnInitialisedBoardOfThreeToEightOffers) {
  int boards = 0;
  for (PlanetaryObject* body : world->getPlanetaryObjects()) {
    const BulletinBoard& board = body->getBulletinBoard();
    EXPECT_EQ(board.isInitialised(), !body->isCataport());
    if (!board.isInitialised()) continue;
    ++boards;
    EXPECT_GE(board.getTargetCount(), 3);
    EXPECT_LE(board.getTargetCount(), 8);
    EXPECT_EQ(board.getOfferCount(), board.getTargetCount());
    for (std::int32_t i = 0; i < board.getOfferCount(); ++i) {
      ASSERT_NE(board.getOffer(i), nullptr);
      EXPECT_EQ(board.getOffer(i)->mState, Quest::State::Offered);
      EXPECT_EQ(board.getOffer(i)->mContext.startPlanet, body->getIndex());
    }
  }
  EXPECT_GT(boards, 0);
}

TEST_F(BoardTest, AnOfferIsTheFirstValidDrawAndTheSameSeedDrawsTheSameQuest) {
  BulletinBoard board;
  // A target of 0 leaves the board without offers, so this test fills the slots one at a time with
  // createOffer.
  board.init(world.get(), 7, nullptr, planet, 0);
  // Seeds below 1000 fail their requirements: the board keeps drawing from the same seed, so
  // the answer depends only on the seed.
  Rules().invalid = [](std::uint32_t seed) { return seed < 1000; };
  // Seed 5 is below 1000, so every draw from it is invalid and the slot stays empty.
  EXPECT_FALSE(board.createOffer(5, 0));
  EXPECT_EQ(board.getOffer(0), nullptr);
  ASSERT_TRUE(board.createOffer(123456, 0));
  ASSERT_TRUE(board.createOffer(123456, 1));
  // Two slots drawn from seed 123456 get the same script, which shows that the result depends on
  // the seed alone.
  EXPECT_EQ(board.getOffer(0)->mQuestScriptId, board.getOffer(1)->mQuestScriptId);
  EXPECT_EQ(board.getOffer(0)->mSeed, 123456u);
  EXPECT_EQ(board.getOffer(0)->getName(), "123456") << "the base values ran";
  // Every entry unloadable: 100 attempts, then false.
  Rules().unloadable = [](std::int32_t) { return true; };
  EXPECT_FALSE(board.createOffer(123456, 2));
}

TEST_F(BoardTest, RefreshesFromDayFiveEveryFourToSixDaysWithinTwoOfTheTarget) {
  const std::vector<std::int32_t> targets = {1, 2, 5, 8, 9};
  for (std::int32_t target : targets) {
    SCOPED_TRACE(target);
    BulletinBoard board;
    board.init(world.get(), 99 + target, nullptr, planet, target);
    // Day 5.0 is the first refresh time and is not yet passed, so nothing moves until later
    // updates.
    board.update(5.0);
    EXPECT_EQ(board.getNextRefreshTime(), 5.0) << "day 5.0 itself is not after the refresh time";
    double previous = 5.0;
    std::set<std::int32_t> counts;
    // Steps in half days up to day 400; each time the refresh time moves, the step must be 4 to 6
    // days, and the offer count at that refresh is recorded.
    for (double day = 5.5; day < 400.0; day += 0.5) {
      board.update(day);
      if (board.getNextRefreshTime() == previous) continue;
      EXPECT_GE(board.getNextRefreshTime() - previous, 4.0);
      EXPECT_LE(board.getNextRefreshTime() - previous, 6.0);
      previous = board.getNextRefreshTime();
      counts.insert(board.getOfferCount());
    }
    // Counts range within two of the target and are clamped to 1..10: target 1 bottoms out at
    // max(1, -1) = 1, and target 9 tops out at min(10, 11) = 10; the target itself never changes.
    EXPECT_EQ(*counts.begin(), std::max(1, target - 2));
    EXPECT_EQ(*counts.rbegin(), std::min(10, target + 2));
    EXPECT_EQ(board.getTargetCount(), target);
  }
}

TEST_F(BoardTest, DuplicatesOfOneScriptAndTitleAreReplacedOthersStay) {
  struct Case {
    const char* name;
    std::function<std::string(std::uint32_t)> title;
  };
  // Seed % 40 makes titles collide often, so the board must keep replacing repeats of one script
  // and title until all six pairs differ.
  const std::vector<Case> cases = {
      {"titles by seed: no pair alike", [](std::uint32_t seed) { return std::to_string(seed); }},
      {"two titles: replaced until unique", [](std::uint32_t seed) { return std::to_string(seed % 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rules().title = c.title;
    BulletinBoard board;
    board.init(world.get(), 11, nullptr, planet, 6);
    const auto offers = Offers(board);
    EXPECT_EQ(offers.size(), 6u);
    // A set of the pairs as large as the list means no (script id, title) pair repeats.
    EXPECT_EQ(std::set(offers.begin(), offers.end()).size(), offers.size());
  }
}

// Every offer is titled alike and only the scripts the case allows load: replacements that repeat
// an offer again, or cannot be drawn at all, still leave each mission once and no hole among the
// counted offers. The first script's id is 0, which must not end the comparison.
TEST_F(BoardTest, ABoardNeverListsAMissionTwice) {
  using Listed = std::vector<std::pair<std::int32_t, std::string>>;
  struct Case {
    const char* name;
    std::function<bool(std::int32_t)> unloadable;
    int validDraws;
    Listed expected;
  };
  const std::vector<Case> cases = {
      {"one script, replacements repeat it", [](std::int32_t id) { return id != 1; }, 1000, {{1, "same"}}},
      {"one script, replacements fail", [](std::int32_t id) { return id != 1; }, 4, {{1, "same"}}},
      {"the script of id 0 first", [](std::int32_t id) { return id > 1; }, 1000, {{0, "same"}, {1, "same"}}},
  };
  Rules().title = [](std::uint32_t) { return "same"; };
  // The database is rebuilt with exactly three regular scripts, so only these ids can be drawn;
  // the expectations name ids 0 and 1.
  world->mQuestScripts = QuestScriptDatabase{};
  for (const char* path : {"scripts/a.lua", "scripts/b.lua", "scripts/c.lua"})
    world->mQuestScripts.addRegularScript(path, GameWorld::QuestScriptLoader);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int draws = 0;
    Rules().unloadable = c.unloadable;
    // Every requirement check counts a draw, and after validDraws checks every further draw is
    // invalid; with 4, the board runs out of valid draws while it is still replacing repeats.
    Rules().invalid = [&draws, &c](std::uint32_t) { return ++draws > c.validDraws; };
    BulletinBoard board;
    int changes = 0;
    // The counter is passed as the callback's context pointer, and each emission of mChangedSignal
    // increments it.
    Quill::QuillBase::Callback<void (*)(Quest* const*, std::int32_t)> listener(
        {[](void* count, Quest* const*, std::int32_t) { ++*static_cast<int*>(count); }, &changes});
    listener.connect(board.mChangedSignal);
    board.init(world.get(), 3, nullptr, planet, 4);
    Listed offers = Offers(board);
    std::sort(offers.begin(), offers.end());
    EXPECT_EQ(offers, c.expected);
    // Reading one past the counted offers gives nullptr.
    EXPECT_EQ(board.getOffer(board.getOfferCount()), nullptr);
    // Init must have announced its offers at least once.
    EXPECT_GE(changes, 1);
  }
}

TEST_F(BoardTest, ASavedBoardThatListsAMissionTwiceLoadsItOnce) {
  BulletinBoard& board = planet->getBulletinBoard();
  OrvantaPB::BulletinBoard message;
  board.save(message);
  ASSERT_GE(message.offer_seeds_size(), 2);
  // Copies seed 0 into slot 1, so the save lists the first mission twice; the load should drop the
  // second entry and keep the others in order.
  message.set_offer_seeds(1, message.offer_seeds(0));
  BulletinBoard loaded;
  // These init arguments differ from the original board's; the saved target, refresh time and
  // generator replace them on load, as the save test checks.
  loaded.init(world.get(), 1, nullptr, planet, 3);
  loaded.load(message);
  auto expected = Offers(board);
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(Offers(loaded), expected);
}

TEST_F(BoardTest, AcceptingAnOfferMovesTheLaterOnesUpAndHandsTheQuestOver) {
  BulletinBoard board;
  board.init(world.get(), 5, nullptr, planet, 5);
  std::vector<const Quest*> before;
  for (std::int32_t i = 0; i < 5; ++i) before.push_back(board.getOffer(i));
  // The test takes ownership of offer 2 before removeOffer(2, false); offers 3 and 4 then move up
  // to slots 2 and 3, and the old last slot reads nullptr.
  std::unique_ptr<Quest> accepted(board.getOffer(2));
  board.removeOffer(2, false);
  EXPECT_EQ(board.getOfferCount(), 4);
  EXPECT_EQ(board.getOffer(2), before[3]);
  EXPECT_EQ(board.getOffer(3), before[4]);
  EXPECT_EQ(board.getOffer(4), nullptr);
  world->mPlayer.addQuest(std::move(accepted));
  EXPECT_EQ(world->mPlayer.getQuests().size(), 1u);
  // Handing the quest to the player turns its state to Accepted.
  EXPECT_EQ(static_cast<const Quest&>(*world->mPlayer.getQuests()[0]).mState, Quest::State::Accepted);
}

TEST_F(BoardTest, ARingResearchedInThisSystemRedrawsEveryBoardASectorDoesNot) {
  BulletinBoard& board = planet->getBulletinBoard();
  const auto before = Offers(board);
  // Sector research in this system and ring research in another system leave the offers as they
  // were; only ring research in the current system redraws every board, keeping the count.
  ResearchProject sector;
  sector.type = ResearchType::GalaxySector;
  sector.coordinate = world->mCurrentSolarSystem;
  world->mResearchFinishedSignal.emit(&sector);
  EXPECT_EQ(Offers(board), before);
  ResearchProject elsewhere;
  elsewhere.type = ResearchType::SolarSystemRing;
  elsewhere.coordinate = {1, 0, 0};
  world->mResearchFinishedSignal.emit(&elsewhere);
  EXPECT_EQ(Offers(board), before);
  ResearchProject ring = elsewhere;
  ring.coordinate = world->mCurrentSolarSystem;
  world->mResearchFinishedSignal.emit(&ring);
  EXPECT_EQ(Offers(board).size(), before.size());
  EXPECT_NE(Offers(board), before) << "drawn again with new seeds";
}

TEST_F(BoardTest, SavingAndLoadingReproducesTheOffersInOrder) {
  BulletinBoard& board = planet->getBulletinBoard();
  // Day 5.5 is past the first refresh, so the save holds a moved refresh time and a used generator
  // rather than the initial ones.
  board.update(5.5);
  OrvantaPB::BulletinBoard message;
  board.save(message);
  ASSERT_EQ(message.offer_seeds_size(), board.getOfferCount());

  BulletinBoard loaded;
  loaded.init(world.get(), 1, nullptr, planet, 3);
  loaded.load(message);
  EXPECT_EQ(Offers(loaded), Offers(board));
  for (std::int32_t i = 0; i < board.getOfferCount(); ++i) EXPECT_EQ(loaded.getOffer(i)->mSeed, board.getOffer(i)->mSeed);
  EXPECT_EQ(loaded.getTargetCount(), board.getTargetCount());
  EXPECT_EQ(loaded.getNextRefreshTime(), board.getNextRefreshTime());
  // Both generators give the same next value, so later refreshes on the loaded board draw the same
  // offers.
  EXPECT_EQ(loaded.random().nextUInt(), board.random().nextUInt());
}

TEST_F(BoardTest, OldSavesKeepTheTargetWithinThreeToEight) {
  struct Case {
    std::int32_t version;
    std::uint32_t saved;
    std::int32_t loaded;
  };
  // With version 18, the saved target is clamped into 3..8 (9 becomes 8 and 2 becomes 3); version
  // 17 keeps 5, and versions 19 and 20 keep 9 and 2 as saved.
  const std::vector<Case> cases = {{18, 9, 8}, {18, 2, 3}, {17, 5, 5}, {19, 9, 9}, {20, 2, 2}};
  const std::int32_t current = GameWorld::WorldGenerationVersion;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    OrvantaPB::BulletinBoard message;
    message.set_target_offer_count(c.saved);
    message.set_next_refresh_time(12.0);
    // Creates the empty random sub-message so that the message has one set.
    message.mutable_random();
    GameWorld::WorldGenerationVersion = c.version;
    BulletinBoard board;
    board.load(message);
    EXPECT_EQ(board.getTargetCount(), c.loaded);
  }
  // Restores the global version so that later tests see the current generation.
  GameWorld::WorldGenerationVersion = current;
}

TEST_F(BoardTest, ThePlanetSavesItsBoardAndALoadedWorldShowsTheSameOffers) {
  OrvantaPB::Planet saved;
  planet->save(saved);
  ASSERT_TRUE(saved.has_bulletin_board());
  const auto before = Offers(planet->getBulletinBoard());
  // Emptying the board first shows that the offers come back from the planet's own saved
  // sub-message.
  planet->getBulletinBoard().clearOffers();
  planet->load(saved);
  EXPECT_EQ(Offers(planet->getBulletinBoard()), before);
}

}  // namespace
}  // namespace OrvantaTest
