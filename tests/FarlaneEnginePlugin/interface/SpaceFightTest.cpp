// A space fight in the running world: a pirate from a seed, fought to its end from a script of
// the calls a player sends, with the fight screen, the loot and the way back to flight.

#include "interface/SpaceFightUISync.h"
#include "presentation/AsyncPrefabLoader.h"
#include "presentation/GameStateCamera.h"
#include "presentation/SpaceFight.h"

#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/spacefight/RandomPirateContact.h"
#include "simulation/world/DescriptionSource.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"

#include "host/Game.h"
#include "host/VisionSignals.h"
#include "framework/LocaDatabase.h"
#include "framework/TextFormatter.h"

#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "support/FullFleetWorld.h"
#include "support/ShippedTexts.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OrvantaTest {
namespace {

using namespace Quill::FarlaneBase;
using Quill::Farlane::SpaceFightUISync;
using Quill::Farlane::SpaceFightUISyncLinks;
using Quill::QuillBase::Callback;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateMachine;

// A fixed world seed keeps the galaxy and the starting system the same in every run, so only the
// pirate seed changes from one scenario to the next.
constexpr std::uint32_t WorldSeed = 13541846u;
// Each step advances the world by 1/30 s, so 30 frames make one second. Frame counts below are
// written as 30 * seconds; for example, 30 * 60 = 1800 frames is one minute.
constexpr float FrameSeconds = 1.0f / 30.0f;
constexpr float FightClockSpeed = 250.0f;

// Only the seed is set; every other galaxy setting keeps its default.
GalaxySettings Settings(std::uint32_t seed) {
  GalaxySettings settings;
  settings.mSeed = seed;
  return settings;
}

// What a fight leaves behind, frame-stamped where it happened.
struct FightLog {
  // Stays invalid until onResult records the first decided result.
  std::int32_t result = SpaceFightResult::InvalidSpaceFightResult;
  // -1 means no result yet. RunScenario's loop and the reload test both stop once this turns
  // non-negative.
  int resultFrame = -1;
  // Counts projectiles fired by either side; enemy shots are also counted apart in
  // WorldFight::enemyShots.
  int shots = 0;
  int playerHits = 0;
  // Only counts after startPirateFight has connected to the pirate ship's hit signal.
  int enemyHits = 0;
  // Both hulls are filled in by run() after its frames, not as hits land.
  float playerHull = 0.0f;
  float enemyHull = 0.0f;
  // The defaulted equality compares every field exactly, floats included, so two runs only match
  // when their hulls are identical to the bit.
  bool operator==(const FightLog&) const = default;
};

// Formats the whole log on one line for failure messages; snprintf cuts anything past the
// 200-character buffer.
std::string Describe(const FightLog& log) {
  char text[200];
  std::snprintf(text, sizeof text, "result %d at frame %d, shots %d, hits %d/%d, hulls %.3f/%.3f", log.result,
                log.resultFrame, log.shots, log.playerHits, log.enemyHits, log.playerHull, log.enemyHull);
  return text;
}

// Owns one running world, its fight screen and the game-state machine, and records the world's
// fight signals into a FightLog. It is always held in a unique_ptr, because the screen links and
// signal callbacks carry its address.
class WorldFight {
public:
  // The movie is created in the initialiser so the screen can take its pointer. The same pirate
  // seed feeds both the contact draws and the diplomacy lines, so two WorldFights built with one
  // seed draw the same pirate and the same dialogue.
  explicit WorldFight(std::uint32_t pirateSeed) : movie(new VScaleformMovieInstance("main.swf", 1280, 720)) {
    Quill::QuillBase::defineGameStates(states);
    world = GameWorld::CreateNew(Settings(WorldSeed));
    EXPECT_TRUE(world->generateCurrentSolarSystem());
    world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(TempShips::EntryShip), false);
    world->installShipModelRooms(TempShips::EntryShip);
    addCargoRoom();
    world->startNewGame(WorldStartMode::NewGame);
    // The game manager's normal speed in a fight.
    world->mClock.mSpeed = FightClockSpeed;
    world->mRandomPirateContact.seedDraws(pirateSeed);
    world->mSpaceFightDiplomacy.seedLines(pirateSeed);

    links.world = world.get();
    // Each link is a capture-free lambda plus `this` as its context pointer. The screen reaches
    // this object only through that address, which toggles paused as the dialogue opens and
    // closes.
    links.pauseGame = decltype(links.pauseGame)([](void* self) { static_cast<WorldFight*>(self)->paused = true; }, this);
    links.resumeGame =
        decltype(links.resumeGame)([](void* self) { static_cast<WorldFight*>(self)->paused = false; }, this);
    links.returnToMainMenu =
        decltype(links.returnToMainMenu)([](void* self) { ++static_cast<WorldFight*>(self)->menuReturns; }, this);
    // All links are filled in before the screen is built from them.
    screen = std::make_unique<SpaceFightUISync>(movie.get(), &states, links);

    // Each Callback is bound to a member function of this object and connected to a world signal.
    // The pirate's hit callback waits for startPirateFight, because the pirate ship does not exist
    // yet here.
    shotCallback.bind<&WorldFight::onShot>(this);
    world->mSpacefightArena.mProjectileFiredSignal.connect(shotCallback);
    resultCallback.bind<&WorldFight::onResult>(this);
    world->mSpacefightArena.mSpaceFightFinishedSignal.connect(resultCallback);
    hitCallback.bind<&WorldFight::onHit>(this);
    world->mPlayerShip.mProjectileHitSignal.connect(hitCallback);
    lootCallback.bind<&WorldFight::onLoot>(this);
    world->mSpacefightArena.mLootSignal.connect(lootCallback);
  }
  // Resets the screen before any other member goes, including the script and the callbacks, which
  // are declared after it and would otherwise be destroyed first.
  ~WorldFight() { screen.reset(); }

  // Room in the hold for what the fight brings.
  void addCargoRoom() {
    // Scans row by row, then column by column, and places a single cargo room at the first spot
    // canPlaceRoom accepts. If the catalogue has no cargo type, or no spot fits, the ship keeps no
    // extra hold.
    const RoomType* cargo = world->mShipCatalogue.getCurrentRoomType(TempRooms::Cargo);
    ShipInterior& interior = world->mPlayerShip.interior();
    for (std::int32_t row = 0; row < interior.rows(); ++row)
      for (std::int32_t column = 0; column < interior.columns(); ++column)
        if (cargo && interior.canPlaceRoom(column, cargo->mPlacementFlag, row, cargo->mWidth, nullptr)) {
          interior.addRoom(column, row, *cargo, true);
          return;
        }
  }
  // Every fired projectile counts as a shot; only those from the Enemy side also count toward
  // enemyShots, which the reload test compares with the pirate's first loads.
  void onShot(const ProjectileDefinition*, std::int32_t side) {
    ++log.shots;
    if (side == ShipCategory::Enemy) ++enemyShots;
  }
  void onResult(std::int32_t result) {
    // Only the first result is kept, so resultFrame marks the step in which the fight was decided.
    // A result emitted during step N records N, because frame is only advanced after the update.
    if (log.resultFrame < 0) {
      log.result = result;
      log.resultFrame = frame;
    }
  }
  // Keeps a pointer only; the record belongs to the world, and a later loot signal replaces the
  // earlier pointer.
  void onLoot(LootRecord* record) { loot = record; }
  void onHit(const Projectile*, hkvVec2) { ++log.playerHits; }
  void onEnemyHit(const Projectile*, hkvVec2) { ++log.enemyHits; }
  // The pirate's ship exists once the fight has begun.
  void startPirateFight() {
    // The hit callback must be connected after the spawn, since it attaches to the newly created
    // pirate ship.
    world->spawnPirateShip();
    enemyHitCallback.bind<&WorldFight::onEnemyHit>(this);
    world->mPirateShip->mProjectileHitSignal.connect(enemyHitCallback);
  }
  // What the pilot's command does: the player's ship asks for a manoeuvre.
  void manoeuvre(std::int32_t type) { world->mPlayerShip.mFightCommandSignal.emit(type); }

  // One frame as the game runs it: the world's update while the game is not paused, then the
  // state commit.
  void step() {
    // A scripted action runs before the update of its own frame. While paused, the world does not
    // update, but the states still commit and frame still advances, so scripted calls keep firing
    // during a dialogue; PayTheDemand's calls at frames 200 to 203 rely on this.
    if (auto it = script.find(frame); it != script.end()) it->second();
    if (!paused) world->update(FrameSeconds);
    states.commit();
    ++frame;
  }
  // run(0) steps nothing and only refreshes the hull snapshot. The enemy hull keeps its last value
  // once the pirate ship is gone.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) step();
    log.playerHull = world->mPlayerShip.getHull();
    if (world->mPirateShip) log.enemyHull = world->mPirateShip->getHull();
  }
  void call(const char* name, std::vector<VScaleformValue> args = {}) {
    // An empty argument list is passed as a null pointer with a count of 0.
    movie->ExternalCall(name, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }

  Quill::Farlane::VisionSignals bridge;
  GameStateMachine states;
  VScaleformMovieInstancePtr movie;
  std::unique_ptr<GameWorld> world;
  SpaceFightUISyncLinks links;
  std::unique_ptr<SpaceFightUISync> screen;
  // Maps a frame number to one action. A second action for the same frame overwrites the first.
  std::map<int, std::function<void()>> script;
  FightLog log;
  // Set by onLoot; not owned here.
  LootRecord* loot = nullptr;
  bool paused = false;
  // Counts how often the screen asked to return to the main menu; the shot-down scenario expects
  // exactly one.
  int menuReturns = 0;
  // Set by PayTheDemand to the whole amount offered, so the money check can subtract it.
  int paid = 0;
  int frame = 0;
  int enemyShots = 0;
  // The callbacks are members so they live as long as their signal connections do.
  Callback<void (*)(const ProjectileDefinition*, std::int32_t)> shotCallback;
  Callback<void (*)(std::int32_t)> resultCallback;
  Callback<void (*)(LootRecord*)> lootCallback;
  Callback<void (*)(const Projectile*, hkvVec2)> hitCallback;
  Callback<void (*)(const Projectile*, hkvVec2)> enemyHitCallback;
};

// What the loot screen does when the player takes everything: money, then the goods, then the
// record's callback.
void TakeAll(GameWorld& world, LootRecord& record) {
  // A zero money amount adds no transaction. The record's finished() is called last, after money
  // and goods have reached the player.
  if (record.money != 0.0f) world.mPlayer.addMoney(record.money, TransactionType::Loot);
  for (const LootGoods& goods : record.goods) world.mPlayer.addCargo(goods.good, goods.amount, 0.0f, true);
  record.finished();
}

// Fetches the installed shipped text for an id, so expected titles and bodies come from the same
// texts the screen uses.
std::string UISyncText(int id) { return OrvantaTest::shippedText(id); }

// Returns the amount of the first cargo packet holding the good, or 0 if the player carries none.
std::int32_t CargoOf(const Player& player, std::int32_t good) {
  for (const CargoPacket& packet : player.getCargo())
    if (packet.good == good) return packet.amount;
  return 0;
}

// Sums the damage of every room on the ship; the test uses it only to check whether there is any
// damage at all.
float RoomDamage(const SpaceShip& ship) {
  float damage = 0.0f;
  for (const auto& room : ship.interior().rooms()) damage += room->damage();
  return damage;
}

struct Scenario {
  const char* name;
  // Seeds both the pirate contact draws and the diplomacy lines.
  std::uint32_t pirateSeed;
  // Frame-stamped player calls.
  std::function<void(WorldFight&)> script;
  // An upper bound only: RunScenario stops earlier at a result, loot or a game-over popup.
  int frames;
  // The result the fight is expected to end with, in both runs.
  std::int32_t result;
};

// A manoeuvre asked for every `period` frames from frame 30 on.
std::function<void(WorldFight&)> Every(int period, std::int32_t manoeuvre, int until) {
  // Fills the script at frames 30, 30 + period, … below until. For example, Every(300, Flee, 60)
  // schedules only frame 30, since 330 is past 60. Each entry captures the fight by reference,
  // which holds because the script lives inside that fight.
  return [=](WorldFight& fight) {
    for (int frame = 30; frame < until; frame += period)
      fight.script[frame] = [&fight, manoeuvre] { fight.manoeuvre(manoeuvre); };
  };
}

// An unarmed player cannot outlast the pirate's guns; a hull that a script made invincible rams the
// pirate apart while the hits still wreck its rooms. The captain of seed 1 never flees a losing
// fight, so the ram catches it.
std::function<void(WorldFight&)> RamInvincibly() {
  return [](WorldFight& fight) {
    // Applied when the script is installed, so the hull is invincible before the first step.
    // Every(150, …, 54000) then schedules a ram at frames 30, 180, …, 53880, which is 360
    // requests.
    fight.world->mPlayerShip.setInvincible(true);
    Every(150, ManouverType::RamManouver, 30 * 1800)(fight);
  };
}

// The player calls the pirate, hears its demand and offers that much money of its own.
std::function<void(WorldFight&)> PayTheDemand() {
  return [](WorldFight& fight) {
    // The hail at frame 60 gives the 3.5 s ring (105 frames) time to end before frame 200.
    fight.script[60] = [&fight] { fight.call("CallingShip"); };
    // The call rings 3.5 s, then the dialogue opens and the game pauses.
    fight.script[200] = [&fight] { fight.call("diplomacy_respond"); };
    fight.script[201] = [&fight] {
      // The offer's money is negative on the player's giving side (giving 50 and wanting 20 reads
      // as -30 below). Negating it and rounding up gives whole money of at least the demand; for
      // example, -312.4 becomes 313.
      fight.paid = static_cast<int>(std::ceil(-fight.screen->offer().money));
      VScaleformValue give, want;
      // Key 0 of the give array is money, so [0, paid] offers exactly paid. An empty want array is
      // still sent, because an offer needs both arrays.
      give.SetEmptyArray();
      give.SetArraySize(2);
      give.SetArrayElement(0, VScaleformValue(0));
      give.SetArrayElement(1, VScaleformValue(fight.paid));
      want.SetEmptyArray();
      fight.call("diplomacy_makeOffer", {give, want});
    };
    fight.script[202] = [&fight] { fight.call("diplomacy_showDecision"); };
    fight.script[203] = [&fight] { fight.call("diplomacy_close"); };
  };
}

// The ships start with their full hulls.
const Scenario Scenarios[] = {
    {"flee", 7, Every(300, ManouverType::FleeManouver, 60), 30 * 60, SpaceFightResult::PlayerFled},
    {"ram", 1, RamInvincibly(), 30 * 1800, SpaceFightResult::EnemyShipDestroyed},
    {"shot down", 7, [](WorldFight&) {}, 30 * 600, SpaceFightResult::PlayerShipDestroyed},
    {"pay", 7, PayTheDemand(), 30 * 30, SpaceFightResult::PlayerLostByDiplomacy},
};

class WorldFightScript : public ::testing::TestWithParam<Scenario> {
protected:
  // Removes the loca database sync after each scenario, so the next one installs its texts afresh.
  void TearDown() override { Quill::Farlane::UISync::DestroyUISync(Quill::Farlane::UISyncType::LocaDatabase); }
};

FightLog RunScenario(const Scenario& scenario, std::unique_ptr<WorldFight>& fight) {
  // Each call builds a fresh world, so the two runs of a scenario share no state. The fight is
  // handed back through the reference, so the test can inspect the world afterwards.
  fight = std::make_unique<WorldFight>(scenario.pirateSeed);
  // Releases the popup queue before the fight begins.
  fight->world->mPopupQueue.release();
  // This 1000 reappears in the pay scenario's expected money, added to the starting capital.
  fight->world->mPlayer.addMoney(1000.0f, TransactionType::Loot);
  fight->startPirateFight();
  scenario.script(*fight);
  // Stops at the frame cap, the first decided result, any loot record, or a game-over popup (a
  // negative id means none is open).
  while (fight->frame < scenario.frames && fight->log.resultFrame < 0 && !fight->loot &&
         fight->screen->gameOverPopup() < 0)
    fight->run(1);
  // Refreshes the hull snapshot even if the loop ran no frames.
  fight->run(0);
  return fight->log;
}

TEST_P(WorldFightScript, SameSeedsGiveTheSameFightAndItsOutcomeReachesTheShip) {
  ASSERT_TRUE(installShippedTexts());
  const Scenario& scenario = GetParam();
  std::unique_ptr<WorldFight> first, second;
  const FightLog log = RunScenario(scenario, first);
  // The first run's world stays alive beside the second. The checks below use the second, whose
  // log must equal the first to the bit.
  EXPECT_EQ(log, RunScenario(scenario, second)) << Describe(log);
  WorldFight& fight = *second;
  GameWorld& world = *fight.world;
  const float maxHull = world.mPlayerShip.getMaxHull();
  SCOPED_TRACE(Describe(log));

  // A deal decides the fight as it is struck, as the fight's own results do; taking its loot
  // closes the fight.
  const bool deal = scenario.result == SpaceFightResult::PlayerWonByDiplomacy ||
                    scenario.result == SpaceFightResult::PlayerLostByDiplomacy;
  if (deal) {
    ASSERT_NE(fight.loot, nullptr);
    EXPECT_EQ(fight.loot->kind, scenario.result);
    EXPECT_GE(log.resultFrame, 0) << "decided before the loot is taken";
    TakeAll(world, *fight.loot);
  }
  EXPECT_EQ(fight.log.result, scenario.result);

  // Hits and rams are what took the hull and damaged rooms.
  if (world.mPlayerShip.isInvincible() || log.playerHits == 0) {
    EXPECT_EQ(world.mPlayerShip.getHull(), maxHull);
  } else {
    EXPECT_LT(world.mPlayerShip.getHull(), maxHull);
  }
  // Room damage must appear exactly when the player took hits.
  EXPECT_EQ(RoomDamage(world.mPlayerShip) > 0.0f, log.playerHits > 0);

  switch (scenario.result) {
    case SpaceFightResult::EnemyShipDestroyed: {
      ASSERT_NE(fight.loot, nullptr);
      EXPECT_EQ(fight.loot->kind, LootRecord::Kind::Ask);
      // The opponent's cargo is copied before TakeAll, so the amounts can be compared after the
      // hold changes.
      const std::vector<GoodAmount> cargo = world.mSpaceFightOpponent.mCargo;
      ASSERT_EQ(fight.loot->goods.size(), cargo.size());
      // The hits wrecked the hold; mended, it takes everything it has room for, in the loot's order.
      for (const auto& room : world.mPlayerShip.interior().rooms()) room->repair(1.0f, true);
      std::int32_t free = world.mPlayer.getFreeCargoSpace();
      ASSERT_GT(free, 0);
      TakeAll(world, *fight.loot);
      // Goods are taken greedily in the loot's order. For example, with 10 free and lines of 6, 5
      // and 3: 6 fits (4 left), 5 is refused, 3 fits (1 left).
      for (const GoodAmount& line : cargo) {
        const bool fits = line.amount <= free;
        if (fits) free -= line.amount;
        EXPECT_EQ(CargoOf(world.mPlayer, line.good), fits ? line.amount : 0);
      }
      break;
    }
    case SpaceFightResult::PlayerShipDestroyed: {
      EXPECT_EQ(world.mPlayerShip.getHull(), 0.0f);
      ASSERT_GE(fight.screen->gameOverPopup(), 0);
      EXPECT_EQ(world.mPopupQueue.getOpenPopupId(), fight.screen->gameOverPopup());
      // Closing the game-over popup must trigger exactly one return to the main menu.
      world.mPopupQueue.closePopup(0);
      EXPECT_EQ(fight.menuReturns, 1);
      // The game is over, so the back-to-flight checks below do not apply.
      return;  // the game ends here
    }
    case SpaceFightResult::PlayerLostByDiplomacy:
      // Expected money is the 1000 added in RunScenario, plus the starting capital, minus what
      // PayTheDemand offered.
      EXPECT_FLOAT_EQ(world.mPlayer.getMoney(), 1000.0f + GameWorld::StartCapital - static_cast<float>(fight.paid));
      break;
    default: break;
  }
  // Back in flight: the crew's places, no fight state, and the arena idle after the next update
  // with the pirate's ship gone.
  EXPECT_EQ(world.mPlayer.getCurrentTaskEnvironment(), world.mPlayerShip.flightEnvironment());
  EXPECT_FALSE(fight.states.isSet(GameState::SpaceFight));
  fight.run(1);
  EXPECT_FALSE(world.mSpacefightArena.hasFight());
  EXPECT_EQ(world.mPirateShip, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Results, WorldFightScript, ::testing::ValuesIn(Scenarios),
                         [](const auto& info) {
                           // Test parameter names may not contain spaces, so "shot down" becomes
                           // "shot_down".
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });


// ---- the fight screen's own rules, on a running pirate fight ----

class FightScreen : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(installShippedTexts());
    // Pirate seed 7, run for 30 frames (one second), so every test starts on a fight already in
    // progress.
    fight = std::make_unique<WorldFight>(7);
    fight->world->mPopupQueue.release();
    fight->startPirateFight();
    fight->run(30);
  }
  void TearDown() override {
    // The fight is destroyed before the loca sync it may still use.
    fight.reset();
    Quill::Farlane::UISync::DestroyUISync(Quill::Farlane::UISyncType::LocaDatabase);
  }
  SpaceFightOpponent& encounter() { return fight->world->mSpaceFightOpponent; }
  void openDialogue() {
    fight->call("CallingShip");
    // 120 frames (4 s) outlast the call's ringing, so the dialogue is open and the game paused
    // before the test goes on.
    fight->run(120);
    ASSERT_TRUE(fight->states.isSet(GameState::Diplomacy));
    ASSERT_TRUE(fight->paused);
  }
  // Builds a flat integer array, which the offer calls read as key and amount pairs.
  static VScaleformValue Pairs(std::vector<int> values) {
    VScaleformValue array;
    array.SetEmptyArray();
    array.SetArraySize(static_cast<unsigned>(values.size()));
    for (unsigned i = 0; i < values.size(); ++i) array.SetArrayElement(i, VScaleformValue(values[i]));
    return array;
  }
  std::vector<VScaleformValue> lastInvoke(const char* path) {
    // Searches the movie's invokes from the newest backwards and returns the arguments of the last
    // one sent to the path, or an empty list if the path was never invoked.
    const auto& invokes = fight->movie->GetInvokes();
    for (auto it = invokes.rbegin(); it != invokes.rend(); ++it)
      if (it->path == path) return it->args;
    return {};
  }
  std::unique_ptr<WorldFight> fight;
};

TEST_F(FightScreen, EachResultClosesWithItsPopup) {
  struct Case {
    std::int32_t result;
    int title;  // 0: no popup
  };
  // A title of 0 means the result must add no popup; the others must add one popup with that
  // shipped title.
  for (const Case c : {Case{SpaceFightResult::PlayerWonByDiplomacy, 0}, Case{SpaceFightResult::PlayerLostByDiplomacy, 3614},
                       Case{SpaceFightResult::PlayerFled, 3617}, Case{SpaceFightResult::EnemyFled, 3618},
                       Case{SpaceFightResult::TooBigDistance, 3621},
                       Case{SpaceFightResult::ArrivedAtSpaceStation, 3622}}) {
    // A fresh fight for each case, since deciding a result ends the one before.
    SetUp();
    const std::size_t popups = fight->world->mPopupQueue.getPopups().size();
    // Forces the result directly, without the fight reaching it.
    fight->world->mSpacefightArena.decide(c.result);
    const auto& queue = fight->world->mPopupQueue.getPopups();
    if (c.title == 0) {
      EXPECT_EQ(queue.size(), popups) << c.result;
    } else {
      ASSERT_EQ(queue.size(), popups + 1) << c.result;
      EXPECT_EQ(queue.back().title, UISyncText(c.title)) << c.result;
    }
    EXPECT_FALSE(fight->states.isSet(GameState::SpaceFight));
    // A decided fight stays stopped whatever resumes the game.
    fight->world->mSpacefightArena.resume();
    EXPECT_FALSE(fight->world->mSpacefightArena.isRunning());
    fight->run(1);
    EXPECT_FALSE(fight->world->mSpacefightArena.hasFight());
    EXPECT_EQ(fight->world->mSpacefightArena.mEnemyFightShip, nullptr) << "the pirate's ship is gone";
  }
}

TEST_F(FightScreen, AnUnansweredHailHangsUpAfterTenSeconds) {
  // Emits the pirate's hail straight from the diplomacy signal, and the screen must report the
  // intercom open.
  fight->world->mSpaceFightDiplomacy.mHailSignal.emit();
  EXPECT_TRUE(fight->screen->intercomOpen());
  EXPECT_EQ(lastInvoke("_root.guiManager.spacefight_SetPhoneState")[0].GetInt(), 2);
  // Ten seconds is 300 frames: still open after 299, closed after 301.
  fight->run(299);
  EXPECT_TRUE(fight->screen->intercomOpen());
  fight->run(2);
  EXPECT_FALSE(fight->screen->intercomOpen());
  EXPECT_EQ(lastInvoke("_root.guiManager.spacefight_SetPhoneState")[0].GetInt(), 0);
}

TEST_F(FightScreen, OffersReadOnlyKnownGoodsAndNeedTwoArrays) {
  openDialogue();
  // A single array is no offer, so money and goods stay empty.
  fight->call("diplomacy_makeOffer", {Pairs({0, 50, 1, 2})});
  EXPECT_EQ(fight->screen->offer().money, 0.0f);
  EXPECT_TRUE(fight->screen->offer().goods.empty());
  // Key 0 is money, key k good k - 1; a key past the goods table is dropped.
  fight->call("diplomacy_makeOffer", {Pairs({0, 50, 3, 2}), Pairs({0, 20, 999, 4, 5, 1})});
  EXPECT_EQ(fight->screen->offer().money, -30.0f);
  const std::vector<GoodAmount> expected{{2, -2}, {4, 1}};
  EXPECT_EQ(fight->screen->offer().goods, expected);
}

// The movie may send any number: each amount is held where its negation and the money's sum
// still mean what was offered, instead of wrapping into the other side of the deal.
TEST_F(FightScreen, OfferedAmountsBeyondTheIntRangeKeepTheirSide) {
  const auto numbers = [](std::vector<float> values) {
    VScaleformValue array;
    array.SetEmptyArray();
    array.SetArraySize(static_cast<unsigned>(values.size()));
    for (unsigned i = 0; i < values.size(); ++i) array.SetArrayElement(i, VScaleformValue(values[i]));
    return array;
  };
  constexpr int Lowest = std::numeric_limits<int>::min();
  constexpr int Highest = std::numeric_limits<int>::max();
  struct Case {
    const char* what;
    VScaleformValue give, want;
    float money;
    std::vector<GoodAmount> goods;
  };
  // From these expectations, money is limited to ±2e9 (3e9 given reads −2e9, and twice the highest
  // int wanted reads 2e9), and NaN counts as nothing. A good's amount is limited to ±the highest
  // int before its sign flips, so the lowest int given becomes the highest int.
  const Case cases[] = {
      {"three billion given", numbers({0.0f, 3.0e9f}), Pairs({}), -2.0e9f, {}},
      {"no number wanted", Pairs({}), numbers({0.0f, std::nanf("")}), 0.0f, {}},
      {"the highest int wanted twice", Pairs({}), Pairs({0, Highest, 0, Highest}), 2.0e9f, {}},
      {"the lowest int of a good given", Pairs({3, Lowest}), Pairs({}), 0.0f, {{2, Highest}}},
      {"the lowest int of a good wanted", Pairs({}), Pairs({3, Lowest}), 0.0f, {{2, -Highest}}},
  };
  openDialogue();
  for (const Case& c : cases) {
    fight->call("diplomacy_makeOffer", {c.give, c.want});
    EXPECT_EQ(fight->screen->offer().money, c.money) << c.what;
    EXPECT_EQ(fight->screen->offer().goods, c.goods) << c.what;
  }
}

TEST_F(FightScreen, GoodsThePlayerDoesNotCarryAreNoDeal) {
  openDialogue();
  // The minimum offer is set far above anything offered. The outcome must still turn from NoDeal
  // to Deal once the player actually carries the offered goods.
  encounter().dialogueValue(SpaceFightOpponent::MinOffer) = 1.0e9f;
  // Key 3 gives 2 of good 2, which the player does not carry yet.
  fight->call("diplomacy_makeOffer", {Pairs({3, 2}), Pairs({})});
  fight->call("diplomacy_showDecision");
  EXPECT_EQ(fight->screen->diplomacyOutcome(), SpaceFightUISync::Outcome::NoDeal);
  // The player now carries the two units of good 2 that were offered.
  fight->world->mPlayer.addCargo(2, 2, 0.0f, true);
  fight->call("diplomacy_showDecision");
  EXPECT_EQ(fight->screen->diplomacyOutcome(), SpaceFightUISync::Outcome::Deal);
}

TEST_F(FightScreen, ClosingAfterDecliningTheDemandFightsOnWithNothingTaken) {
  openDialogue();
  const float money = fight->world->mPlayer.getMoney();
  // After declining and closing, nothing may change hands: the money stays, no loot appears, the
  // game resumes and the fight runs on outside the dialogue.
  fight->call("diplomacy_respond");
  fight->call("diplomacy_decline");
  fight->call("diplomacy_close");
  EXPECT_EQ(fight->world->mPlayer.getMoney(), money);
  EXPECT_EQ(fight->loot, nullptr);
  EXPECT_FALSE(fight->paused);
  EXPECT_TRUE(fight->world->mSpacefightArena.isRunning());
  EXPECT_FALSE(fight->states.isSet(GameState::Diplomacy));
}

TEST_F(FightScreen, AWinningPlayerIsPaidForLeavingTheEnemyAlone) {
  openDialogue();
  // These opponent values are set so that asking 500 money is accepted as a deal.
  encounter().dialogueValue(SpaceFightOpponent::Balance) = 1.0f;
  encounter().dialogueValue(SpaceFightOpponent::OfferCap) = 800.0f;
  encounter().dialogueValue(SpaceFightOpponent::MinOffer) = 800.0f;
  const float money = fight->world->mPlayer.getMoney();
  // An empty give array and a want of money 500: the pirate pays the player.
  fight->call("diplomacy_makeOffer", {Pairs({}), Pairs({0, 500})});
  fight->call("diplomacy_showDecision");
  ASSERT_EQ(fight->screen->diplomacyOutcome(), SpaceFightUISync::Outcome::Deal);
  // Closing after a deal must produce loot whose kind is PlayerWonByDiplomacy; taking it adds the
  // 500.
  fight->call("diplomacy_close");
  ASSERT_NE(fight->loot, nullptr);
  EXPECT_EQ(fight->loot->kind, SpaceFightResult::PlayerWonByDiplomacy);
  TakeAll(*fight->world, *fight->loot);
  EXPECT_EQ(fight->log.result, SpaceFightResult::PlayerWonByDiplomacy);
  EXPECT_EQ(fight->world->mPlayer.getMoney(), money + 500.0f);
}


// ---- the fight's scene on the same fight ----

TEST_F(FightScreen, TheSceneShowsTrailsOnlyInTheFightViewAndEndsCleanly) {
  Quill::Farlane::AsyncPrefabLoader loader;
  // The scene is built on the same state machine and world, so committing states drives its
  // trails.
  Quill::Farlane::SpaceFight scene(&fight->states, *fight->world, loader, nullptr);
  scene.startFight(fight->world->mPirateShip.get());
  fight->states.commit();
  EXPECT_TRUE(scene.mEnemyTrail.mEnabled);
  // Entering any of these views must hide the player's trail, and leaving it must show the trail
  // again.
  for (GameState::Enum view : {GameState::ShipView, GameState::HeroView, GameState::SolarView}) {
    fight->states.setState(view);
    fight->states.commit();
    EXPECT_FALSE(scene.mPlayerTrail.mEnabled) << view;
    fight->states.clearState(view);
    fight->states.commit();
    EXPECT_TRUE(scene.mPlayerTrail.mEnabled) << view;
  }
  // The camera anchor keeps to the middle of the two ships.
  scene.onFightStarted(&fight->world->mClock.mSpaceFightStepSignal);
  fight->run(30);
  const hkvVec2 middle =
      (fight->world->mPlayerShip.getPosition(0.0f) + fight->world->mPirateShip->getPosition(0.0f)) * 0.5f;
  EXPECT_NEAR(scene.mCameraAnchor->GetPosition().x, middle.x, 1.0f);
  EXPECT_NEAR(scene.mCameraAnchor->GetPosition().y, middle.y, 1.0f);
  // Ending the fight must clear the ship visual's ship and disable the enemy trail.
  scene.endFight();
  EXPECT_EQ(scene.mShipVisual.mShip, nullptr);
  EXPECT_FALSE(scene.mEnemyTrail.mEnabled);
}

TEST_F(FightScreen, AShieldDisruptingHitOnTheEnemyBringsALateLastingEffect) {
  Quill::Farlane::AsyncPrefabLoader loader;
  Quill::Farlane::SpaceFight scene(&fight->states, *fight->world, loader, nullptr);
  scene.startFight(fight->world->mPirateShip.get());
  Projectile shot;
  // A disrupting shot at full blast radius must choose the final cannon effect and queue one late
  // effect at the hit point.
  shot.mShieldDisruption = 2.0f;
  shot.mBlastRadius = Quill::Farlane::SpaceFight::FullBlastRadius;
  EXPECT_STREQ(Quill::Farlane::SpaceFight::projectileEffect(shot), "particles/cannon_final.xml");
  fight->world->mPirateShip->mProjectileHitSignal.emit(&shot, hkvVec2(3.0f, 4.0f));
  ASSERT_EQ(scene.mEnemyShipEffects.size(), 1u);
  EXPECT_EQ(scene.mEnemyShipEffects[0].position.x, 3.0f);
  // After 0.4 s the late effect has not started; by 0.8 s it has. After 26 more steps of 0.2 s
  // (6.0 s in all) it is gone.
  scene.update(0.4f);
  EXPECT_FALSE(scene.mEnemyShipEffects[0].started);
  scene.update(0.2f);
  scene.update(0.2f);
  EXPECT_TRUE(scene.mEnemyShipEffects[0].started);
  for (int i = 0; i < 26; ++i) scene.update(0.2f);
  EXPECT_TRUE(scene.mEnemyShipEffects.empty());
  // Without disruption: the plain effects, and no late one.
  shot.mShieldDisruption = 0.0f;
  EXPECT_STREQ(Quill::Farlane::SpaceFight::projectileEffect(shot), "particles/cannon_A.xml");
  shot.mBlastRadius = 10.0f;
  EXPECT_STREQ(Quill::Farlane::SpaceFight::projectileEffect(shot), "particles/cannon_base.xml");
  fight->world->mPirateShip->mProjectileHitSignal.emit(&shot, hkvVec2(3.0f, 4.0f));
  EXPECT_TRUE(scene.mEnemyShipEffects.empty());
  scene.endFight();
}

// ---- the enemy's crew, the crew buttons and the tooltips ----

TEST_F(FightScreen, TheEnemyReloadsFromItsStoresAndFiresPastItsFirstLoads) {
  SpaceShip& enemy = *fight->world->mPirateShip;
  // Sums the shots per load of every armed room on the pirate, which is what its stations can fire
  // before any reload.
  int firstLoads = 0;
  for (const auto& room : enemy.interior().rooms())
    if (room->mWeapon.present()) firstLoads += room->mWeapon.mShotsPerLoad;
  // Total ammunition across the indexes 0, 1 and 2.
  const auto stock = [&enemy] { return enemy.getAmmunition(0) + enemy.getAmmunition(1) + enemy.getAmmunition(2); };
  const std::int32_t startStock = stock();
  ASSERT_GT(startStock, 0);
  while (fight->frame < 30 * 300 && fight->enemyShots <= firstLoads && fight->log.resultFrame < 0) fight->run(30);
  EXPECT_GT(fight->enemyShots, firstLoads) << "the stations stopped after their first loads";
  EXPECT_LT(stock(), startStock) << "the reloads come out of the ship's stock";
}

TEST_F(FightScreen, StationStatesSetTheCrewButtonOfTheirWorker) {
  // The crew member at index 2 must exist and be a CrewMember.
  auto* member = dynamic_cast<CrewMember*>(fight->world->mPlayer.getCrewMember(2));
  ASSERT_NE(member, nullptr);
  ManTurretTask turret;
  ActivateShieldTask shield;
  PilotTask pilot;
  for (Task* task : std::initializer_list<Task*>{&turret, &shield, &pilot}) {
    task->mWorker = member;
    // The priority value 4.0 is the value some states must send, shown by the 4.0 in their cases.
    task->mPriorityValue = 4.0f;
  }
  enum Station { Turret, Shield, Pilot };
  struct Case {
    Station station;
    std::int32_t state;
    int button;  // -1: nothing sent
    float value;
  };
  // Each case pairs a station's state with the button index the screen must send, or -1 when
  // nothing may be invoked. Some states share a button; for example, turret states 3, 4 and 5 all
  // send 3.
  const Case cases[] = {
      {Turret, 0, 0, 0.0f}, {Turret, 1, 1, 0.0f}, {Turret, 2, 2, 0.0f}, {Turret, 3, 3, 0.0f},
      {Turret, 4, 3, 0.0f}, {Turret, 5, 3, 0.0f}, {Turret, 6, 6, 0.0f}, {Turret, 7, 4, 0.0f},
      {Turret, 8, 8, 4.0f}, {Turret, 9, -1, 0.0f}, {Shield, 0, 0, 0.0f}, {Shield, 1, 1, 0.0f},
      {Shield, 2, 2, 0.0f}, {Shield, 3, -1, 0.0f}, {Shield, 4, 6, 0.0f}, {Shield, 5, 7, 0.0f},
      {Shield, 6, 8, 4.0f}, {Pilot, TaskState::Suspended, 8, 4.0f}, {Pilot, TaskState::Working, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "station " << c.station << " state " << c.state);
    const std::size_t sent = fight->movie->GetInvokes().size();
    if (c.station == Turret) ManTurretTask::sStateSignal.emit(&turret, c.state);
    else if (c.station == Shield) ActivateShieldTask::sStateSignal.emit(&shield, c.state);
    else PilotTask::sPilotSignal.emit(&pilot, c.state);
    if (c.button < 0) {
      EXPECT_EQ(fight->movie->GetInvokes().size(), sent);
      continue;
    }
    // Each button invoke carries three arguments: the number 2, the button index, and the value.
    const std::vector<VScaleformValue> args = lastInvoke("_root.guiManager.setCommandButtonState");
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0].GetInt(), 2);
    EXPECT_EQ(args[1].GetInt(), c.button);
    EXPECT_FLOAT_EQ(static_cast<float>(args[2].GetNumber()), c.value);
  }
  // A station nobody of the player's crew works belongs to the enemy: no button.
  turret.mWorker = nullptr;
  const std::size_t sent = fight->movie->GetInvokes().size();
  ManTurretTask::sStateSignal.emit(&turret, 1);
  EXPECT_EQ(fight->movie->GetInvokes().size(), sent);
}

TEST_F(FightScreen, EachShipsPanelTooltipsDescribeThatShip) {
  GameWorld& world = *fight->world;
  SpaceShip& player = world.mPlayerShip;
  SpaceShip& enemy = *world.mPirateShip;
  // Lowering the pirate's hull by 250 makes its hull text differ from the player's.
  enemy.changeHull(-250.0f);
  // Twelve keys per panel, all different, announced to the movie.
  const std::vector<VScaleformValue> announced = lastInvoke("_root.guiManager.spacefight_InitTooltips");
  ASSERT_EQ(announced.size(), 2u);
  std::set<std::int32_t> keys;
  for (int ship = 0; ship < 2; ++ship)
    for (int index = 0; index < SpaceFightUISync::TooltipCount; ++index) {
      keys.insert(fight->screen->tooltipKey(ship, index));
      EXPECT_EQ(announced[ship].GetArrayElement(static_cast<unsigned>(index)).GetInt(),
                fight->screen->tooltipKey(ship, index));
    }
  // Two ships times twelve tooltips, with no key repeated.
  EXPECT_EQ(keys.size(), 24u);

  const auto ask = [&world](std::int32_t key) {
    std::string title, body;
    world.mDescriptionSource.request(key, &title, &body);
    return std::make_pair(title, body);
  };
  // Hull points as English writes them: "2,000.0".
  using Quill::QuillBase::Language;
  // Hull points are formatted with one decimal and English number grouping, as the tooltip body
  // writes them.
  const auto points = [](float value) {
    return Quill::QuillBase::formatDecimal(value, 1, Language::Numbers(Language::English));
  };
  const std::string hull[2] = {
      UISyncText(3566) + ": " + points(player.getHull()) + " / " + points(player.getMaxHull()),
      UISyncText(3566) + ": " + points(enemy.getHull()) + " / " + points(enemy.getMaxHull())};
  const std::string noHackers = UISyncText(3646) + " 0 <BR>" + UISyncText(3647) + " 0.00";
  struct Case {
    int ship, index, title;
    std::string body;
  };
  // Each case names a ship, a tooltip index, the shipped title id and the exact body the
  // description source must return.
  const Case cases[] = {
      {0, 0, 3632, hull[0]},          {1, 0, 3632, hull[1]},
      {0, 1, 3633, UISyncText(3634)}, {1, 2, 3635, UISyncText(3636)},
      {0, 3, 3637, noHackers},        {1, 8, 3642, noHackers},
      {0, 9, 3643, "Condition: 1.00 <BR>Recovery: 1.0 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ship " << c.ship << " tooltip " << c.index);
    const auto [title, body] = ask(fight->screen->tooltipKey(c.ship, c.index));
    EXPECT_EQ(title, UISyncText(c.title));
    EXPECT_EQ(body, c.body);
  }
  // A request another provider answered already is left alone.
  std::string title = "taken", body;
  world.mDescriptionSource.request(fight->screen->tooltipKey(0, 0), &title, &body);
  EXPECT_EQ(title, "taken");
  EXPECT_TRUE(body.empty());
}

TEST_F(FightScreen, TheFightViewFollowsTheSceneAnchor) {
  Quill::Farlane::AsyncPrefabLoader loader;
  Quill::Farlane::SpaceFight scene(&fight->states, *fight->world, loader, nullptr);
  Quill::Farlane::GameStateCamera camera(fight->states, nullptr, nullptr, nullptr);
  // The scene chains to the camera's previous anchor source and becomes the camera's source
  // itself, so views it does not own can pass on to the earlier source.
  scene.chainAnchorSource(camera.anchorSource());
  camera.setAnchorSource(&scene);
  // Switching from the solar view to the fight view must select the fight preset, anchored to the
  // scene's camera anchor.
  fight->states.setExclusiveState(GameState::SolarView, Quill::QuillBase::GameStateGroup::View);
  fight->states.commit();
  fight->states.setExclusiveState(GameState::SpaceFightView, Quill::QuillBase::GameStateGroup::View);
  fight->states.commit();
  EXPECT_EQ(camera.currentPresetId(), Quill::Farlane::GameStateCamera::FightViewId);
  EXPECT_EQ(camera.record(Quill::Farlane::GameStateCamera::FightViewId).mAnchor, scene.mCameraAnchor);
  // Views the fight does not own go to the source before it; there is none here.
  EXPECT_EQ(scene.cameraAnchor(Quill::Farlane::GameStateCamera::StationViewId), nullptr);
}

TEST_F(FightScreen, TheAimDisplayShowsTheReachAndScatterOfTheAimedWeapon) {
  Room* turret = nullptr;
  // Takes the last lead-aimed weapon room on the pirate ship; the test needs at least one.
  for (const auto& room : fight->world->mPirateShip->interior().rooms())
    if (room->mWeapon.present() && room->mWeapon.mAimingMode == AimingMode::LeadAimed) turret = room.get();
  ASSERT_NE(turret, nullptr);
  const ProjectileDefinition& shot = turret->mWeapon.mProjectile;
  Quill::Farlane::AsyncPrefabLoader loader;
  Quill::Farlane::SpaceFight scene(&fight->states, *fight->world, loader, nullptr);
  struct Case {
    float aim;
    float arc;
  };
  // A turret bullet: 100 units a second for 4 s; scatter 0.3 at no aim, 0.05 at full aim.
  for (const Case c : {Case{0.0f, 0.3f}, Case{1.0f, 0.05f}, Case{0.5f, 0.175f}}) {
    SCOPED_TRACE(c.aim);
    turret->mAimValue = c.aim;
    const Quill::Farlane::SpaceFight::AimShape shape = Quill::Farlane::SpaceFight::aimShapeOf(*turret);
    EXPECT_FLOAT_EQ(shape.range, shot.mLaunchSpeed * shot.mLifetime);
    EXPECT_NEAR(shape.arc, c.arc, 1e-6f);
    scene.rebuildAimMeshes(shape.arc, shape.range);
    for (int ring = 0; ring < Quill::Farlane::SpaceFight::AimRingCount; ++ring) {
      const auto& points = scene.mAimRings[static_cast<std::size_t>(ring)].points();
      ASSERT_FALSE(points.empty());
      // The rings sit at thirds of the range, with alpha 0x80, 0x80 − 40 and 0x80 − 80.
      EXPECT_NEAR(std::hypot(points[0].x, points[0].y), shape.range / 3.0f * static_cast<float>(ring + 1), 0.01f);
      EXPECT_EQ(points[0].colour >> 24, 0x80u - 40u * static_cast<unsigned>(ring));
    }
    // Five degrees plus 175 per unit of scatter, one segment per nine degrees, two at least.
    const float sweep = c.arc * 175.0f + 5.0f;
    const std::size_t segments = std::max<std::size_t>(2, static_cast<std::size_t>(sweep / 9.0f));
    EXPECT_EQ(scene.mAimWedge.points().size(), segments + 1);
  }
  // Nobody selected in the crew bar: nothing is aimed.
  EXPECT_EQ(scene.aimedRoom(), nullptr);
}

// ---- a fight asked for by the economy ----

TEST(FightRequests, AMetTraderIsFoughtAndNoFlightToItIsResumedAfterwards) {
  // Builds a world in which the economy's traders are in play.
  auto world = FullFleetWorld();

  // The player flies to a trader's ship and reaches it.
  SolarTraveller* trader = nullptr;
  std::int32_t slot = -1;
  // Takes the first trader whose state is not Inactive, and remembers its slot.
  for (std::size_t i = 0; i < EconomySimulation::TraderCount && !trader; ++i)
    if (world->mEconomy.trader(i).state() != Trader::State::Inactive) {
      trader = static_cast<SolarTraveller*>(world->mEconomy.trader(i).traveller());
      slot = static_cast<std::int32_t>(i);
    }
  ASSERT_NE(trader, nullptr);
  Trajectory flight = world->mPlayerShip.calculateTrajectoryToPlanet(&trader->ship(), 1.0f, 0.0f);
  // The flight targets the trader's ship through its random seed as the traveller id. Finishing
  // the trajectory at once stands for arriving at the ship.
  flight.mTargetTravellerId = trader->getRandomSeed();
  world->mPlayer.startFlight(false, flight);
  world->mPlayer.onTrajectoryFinished(nullptr);

  // Reaching the trader must select it in the economy, start a fight against its ship and make it
  // the opponent's contact.
  EXPECT_EQ(world->mEconomy.selectedTrader(), slot);
  ASSERT_TRUE(world->mSpacefightArena.isRunning());
  EXPECT_EQ(world->mSpacefightArena.mEnemyFightShip, static_cast<FightShip*>(&trader->ship()));
  EXPECT_EQ(world->mSpaceFightOpponent.mContact, static_cast<ContactInfo*>(trader));
  // The trader was the destination, so the flight saved before the fight keeps no target to
  // resume.
  EXPECT_EQ(world->mFlightBeforeFight.mTarget, nullptr) << "the trader was the destination";
  EXPECT_EQ(world->mFlightBeforeFight.mTargetTravellerId, 0u);

  // A second request while the fight is on changes nothing.
  SolarTraveller* other = static_cast<SolarTraveller*>(world->mPirates.pirate(0).traveller());
  // A pirate engagement while the trader fight runs must leave the enemy ship unchanged.
  world->mPirates.mPirateEngagedSignal.emit(other);
  EXPECT_EQ(world->mSpacefightArena.mEnemyFightShip, static_cast<FightShip*>(&trader->ship()));
}
}  // namespace
}  // namespace OrvantaTest
