// A space fight in the running world: a pirate from a seed, fought to its end from a script of
// the calls a player sends, with the fight screen, the loot and the way back to flight.

#include "interface/SpaceFightUISync.h"
#include "presentation/AsyncPrefabLoader.h"
#include "presentation/SpaceFight.h"

#include "host/Game.h"
#include "host/VisionSignals.h"

#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "support/ShippedTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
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

constexpr std::uint32_t WorldSeed = 13541846u;
constexpr float FrameSeconds = 1.0f / 30.0f;
constexpr float FightClockSpeed = 250.0f;

GalaxySettings Settings(std::uint32_t seed) {
  GalaxySettings settings;
  settings.mSeed = seed;
  return settings;
}

// What a fight leaves behind, frame-stamped where it happened.
struct FightLog {
  std::int32_t result = SpaceFightResult::InvalidSpaceFightResult;
  int resultFrame = -1;
  int shots = 0;
  int playerHits = 0;
  int enemyHits = 0;
  float playerHull = 0.0f;
  float enemyHull = 0.0f;
  bool operator==(const FightLog&) const = default;
};

std::string Describe(const FightLog& log) {
  char text[200];
  std::snprintf(text, sizeof text, "result %d at frame %d, shots %d, hits %d/%d, hulls %.3f/%.3f", log.result,
                log.resultFrame, log.shots, log.playerHits, log.enemyHits, log.playerHull, log.enemyHull);
  return text;
}

class WorldFight {
public:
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
    links.pauseGame = decltype(links.pauseGame)([](void* self) { static_cast<WorldFight*>(self)->paused = true; }, this);
    links.resumeGame =
        decltype(links.resumeGame)([](void* self) { static_cast<WorldFight*>(self)->paused = false; }, this);
    links.returnToMainMenu =
        decltype(links.returnToMainMenu)([](void* self) { ++static_cast<WorldFight*>(self)->menuReturns; }, this);
    screen = std::make_unique<SpaceFightUISync>(movie, &states, links);

    shotCallback.bind<&WorldFight::onShot>(this);
    world->mSpacefightArena.mProjectileFiredSignal.connect(shotCallback);
    resultCallback.bind<&WorldFight::onResult>(this);
    world->mSpacefightArena.mSpaceFightFinishedSignal.connect(resultCallback);
    hitCallback.bind<&WorldFight::onHit>(this);
    world->mPlayerShip.mProjectileHitSignal.connect(hitCallback);
    lootCallback.bind<&WorldFight::onLoot>(this);
    world->mSpacefightArena.mLootSignal.connect(lootCallback);
  }
  ~WorldFight() {
    screen.reset();
    movie->Release();
  }

  // Room in the hold for what the fight brings.
  void addCargoRoom() {
    const RoomType* cargo = world->mShipCatalogue.getCurrentRoomType(TempRooms::Cargo);
    ShipInterior& interior = world->mPlayerShip.interior();
    for (std::int32_t row = 0; row < interior.rows(); ++row)
      for (std::int32_t column = 0; column < interior.columns(); ++column)
        if (cargo && interior.canPlaceRoom(column, cargo->mPlacementFlag, row, cargo->mWidth, nullptr)) {
          interior.addRoom(column, row, *cargo, true);
          return;
        }
  }
  void onShot(const ProjectileDefinition*, std::int32_t) { ++log.shots; }
  void onResult(std::int32_t result) {
    if (log.resultFrame < 0) {
      log.result = result;
      log.resultFrame = frame;
    }
  }
  void onLoot(LootRecord* record) { loot = record; }
  void onHit(const Projectile*, hkvVec2) { ++log.playerHits; }
  void onEnemyHit(const Projectile*, hkvVec2) { ++log.enemyHits; }
  // The pirate's ship exists once the fight has begun.
  void startPirateFight() {
    world->spawnPirateShip();
    enemyHitCallback.bind<&WorldFight::onEnemyHit>(this);
    world->mPirateShip->mProjectileHitSignal.connect(enemyHitCallback);
  }
  // What the pilot's command does: the player's ship asks for a manoeuvre.
  void manoeuvre(std::int32_t type) { world->mPlayerShip.mFightCommandSignal.emit(type); }

  // One frame as the game runs it: the world's update while the game is not paused, then the
  // state commit.
  void step() {
    if (auto it = script.find(frame); it != script.end()) it->second();
    if (!paused) world->update(FrameSeconds);
    states.commit();
    ++frame;
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) step();
    log.playerHull = world->mPlayerShip.getHull();
    if (world->mPirateShip) log.enemyHull = world->mPirateShip->getHull();
  }
  void call(const char* name, std::vector<VScaleformValue> args = {}) {
    movie->ExternalCall(name, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }

  Quill::Farlane::VisionSignals bridge;
  GameStateMachine states;
  VScaleformMovieInstance* movie;
  std::unique_ptr<GameWorld> world;
  SpaceFightUISyncLinks links;
  std::unique_ptr<SpaceFightUISync> screen;
  std::map<int, std::function<void()>> script;
  FightLog log;
  LootRecord* loot = nullptr;
  bool paused = false;
  int menuReturns = 0;
  int paid = 0;
  int frame = 0;
  Callback<void (*)(const ProjectileDefinition*, std::int32_t)> shotCallback;
  Callback<void (*)(std::int32_t)> resultCallback;
  Callback<void (*)(LootRecord*)> lootCallback;
  Callback<void (*)(const Projectile*, hkvVec2)> hitCallback;
  Callback<void (*)(const Projectile*, hkvVec2)> enemyHitCallback;
};

// What the loot screen does when the player takes everything: money, then the goods, then the
// record's callback.
void TakeAll(GameWorld& world, LootRecord& record) {
  if (record.money != 0.0f) world.mPlayer.addMoney(record.money, TransactionType::Loot);
  for (const LootGoods& goods : record.goods) world.mPlayer.addCargo(goods.good, goods.amount, 0.0f, true);
  record.finished();
}

std::string UISyncText(int id) { return Quill::Farlane::UISync::LocalizedText(id); }

std::int32_t CargoOf(const Player& player, std::int32_t good) {
  for (const CargoPacket& packet : player.getCargo())
    if (packet.good == good) return packet.amount;
  return 0;
}

float RoomDamage(const SpaceShip& ship) {
  float damage = 0.0f;
  for (const auto& room : ship.interior().rooms()) damage += room->damage();
  return damage;
}

struct Scenario {
  const char* name;
  std::uint32_t pirateSeed;
  // Frame-stamped player calls.
  std::function<void(WorldFight&)> script;
  // Hull points the ship starts the fight with (0: as built), to keep the fight short.
  float playerHull;
  float enemyHull;
  int frames;
  std::int32_t result;
};

// A manoeuvre asked for every `period` frames from frame 30 on.
std::function<void(WorldFight&)> Every(int period, std::int32_t manoeuvre, int until) {
  return [=](WorldFight& fight) {
    for (int frame = 30; frame < until; frame += period)
      fight.script[frame] = [&fight, manoeuvre] { fight.manoeuvre(manoeuvre); };
  };
}

// The player calls the pirate, hears its demand and offers that much money of its own.
std::function<void(WorldFight&)> PayTheDemand() {
  return [](WorldFight& fight) {
    fight.script[60] = [&fight] { fight.call("CallingShip"); };
    // The call rings 3.5 s, then the dialogue opens and the game pauses.
    fight.script[200] = [&fight] { fight.call("diplomacy_respond"); };
    fight.script[201] = [&fight] {
      fight.paid = static_cast<int>(std::ceil(-fight.screen->offer().money));
      VScaleformValue give, want;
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

const Scenario Scenarios[] = {
    {"flee", 7, Every(300, ManouverType::FleeManouver, 60), 0, 0, 30 * 60, SpaceFightResult::PlayerFled},
    {"ram", 7, Every(150, ManouverType::RamManouver, 30 * 600), 0, 100, 30 * 600, SpaceFightResult::EnemyShipDestroyed},
    {"rammed", 7, Every(150, ManouverType::RamManouver, 30 * 600), 100, 0, 30 * 600,
     SpaceFightResult::PlayerShipDestroyed},
    {"pay", 7, PayTheDemand(), 0, 0, 30 * 30, SpaceFightResult::PlayerLostByDiplomacy},
};

class WorldFightScript : public ::testing::TestWithParam<Scenario> {};

FightLog RunScenario(const Scenario& scenario, std::unique_ptr<WorldFight>& fight) {
  fight = std::make_unique<WorldFight>(scenario.pirateSeed);
  fight->world->mPopupQueue.release();
  fight->world->mPlayer.addMoney(1000.0f, TransactionType::Loot);
  fight->startPirateFight();
  GameWorld& world = *fight->world;
  if (scenario.playerHull > 0) world.mPlayerShip.changeHull(scenario.playerHull - world.mPlayerShip.getHull());
  if (scenario.enemyHull > 0) world.mPirateShip->changeHull(scenario.enemyHull - world.mPirateShip->getHull());
  scenario.script(*fight);
  while (fight->frame < scenario.frames && fight->log.resultFrame < 0 && !fight->loot &&
         fight->screen->gameOverPopup() < 0)
    fight->run(1);
  fight->run(0);
  return fight->log;
}

TEST_P(WorldFightScript, SameSeedsGiveTheSameFightAndItsOutcomeReachesTheShip) {
  ASSERT_TRUE(installShippedTexts());
  const Scenario& scenario = GetParam();
  std::unique_ptr<WorldFight> first, second;
  const FightLog log = RunScenario(scenario, first);
  EXPECT_EQ(log, RunScenario(scenario, second)) << Describe(log);
  WorldFight& fight = *second;
  GameWorld& world = *fight.world;
  const float maxHull = world.mPlayerShip.getMaxHull();
  SCOPED_TRACE(Describe(log));

  // A deal is decided once the loot is taken; the fight's own results at once.
  if (fight.loot && log.resultFrame < 0) {
    EXPECT_EQ(fight.loot->kind, scenario.result);
    TakeAll(world, *fight.loot);
  }
  EXPECT_EQ(fight.log.result, scenario.result);

  // Hits and rams are what took the hull and damaged rooms.
  const float startHull = scenario.playerHull > 0 ? scenario.playerHull : maxHull;
  const bool rammed = scenario.name == std::string("ram") || scenario.name == std::string("rammed") ||
                      scenario.name == std::string("chase");
  if (log.playerHits == 0 && !rammed) {
    EXPECT_EQ(world.mPlayerShip.getHull(), startHull);
  } else {
    EXPECT_LT(world.mPlayerShip.getHull(), startHull);
    EXPECT_GT(RoomDamage(world.mPlayerShip), 0.0f);
  }

  switch (scenario.result) {
    case SpaceFightResult::EnemyShipDestroyed: {
      ASSERT_NE(fight.loot, nullptr);
      EXPECT_EQ(fight.loot->kind, LootRecord::Kind::Ask);
      const std::vector<GoodAmount> cargo = world.mSpaceFightOpponent.mCargo;
      ASSERT_EQ(fight.loot->goods.size(), cargo.size());
      // Everything the hold has room for, in the loot's order.
      std::int32_t free = world.mPlayer.getFreeCargoSpace();
      ASSERT_GT(free, 0);
      TakeAll(world, *fight.loot);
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
      world.mPopupQueue.closePopup(0);
      EXPECT_EQ(fight.menuReturns, 1);
      return;  // the game ends here
    }
    case SpaceFightResult::PlayerLostByDiplomacy:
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
                         [](const auto& info) { return std::string(info.param.name); });


// ---- the fight screen's own rules, on a running pirate fight ----

class FightScreen : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(installShippedTexts());
    fight = std::make_unique<WorldFight>(7);
    fight->world->mPopupQueue.release();
    fight->startPirateFight();
    fight->run(30);
  }
  SpaceFightOpponent& encounter() { return fight->world->mSpaceFightOpponent; }
  void openDialogue() {
    fight->call("CallingShip");
    fight->run(120);
    ASSERT_TRUE(fight->states.isSet(GameState::Diplomacy));
    ASSERT_TRUE(fight->paused);
  }
  static VScaleformValue Pairs(std::vector<int> values) {
    VScaleformValue array;
    array.SetEmptyArray();
    array.SetArraySize(static_cast<unsigned>(values.size()));
    for (unsigned i = 0; i < values.size(); ++i) array.SetArrayElement(i, VScaleformValue(values[i]));
    return array;
  }
  std::vector<VScaleformValue> lastInvoke(const char* path) {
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
  for (const Case c : {Case{SpaceFightResult::PlayerWonByDiplomacy, 0}, Case{SpaceFightResult::PlayerLostByDiplomacy, 3614},
                       Case{SpaceFightResult::PlayerFled, 3617}, Case{SpaceFightResult::EnemyFled, 3618},
                       Case{SpaceFightResult::TooBigDistance, 3621},
                       Case{SpaceFightResult::ArrivedAtSpaceStation, 3622}}) {
    SetUp();
    const std::size_t popups = fight->world->mPopupQueue.getPopups().size();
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
  }
}

TEST_F(FightScreen, AnUnansweredHailHangsUpAfterTenSeconds) {
  fight->world->mSpaceFightDiplomacy.mHailSignal.emit();
  EXPECT_TRUE(fight->screen->intercomOpen());
  EXPECT_EQ(lastInvoke("_root.guiManager.spacefight_SetPhoneState")[0].GetInt(), 2);
  fight->run(299);
  EXPECT_TRUE(fight->screen->intercomOpen());
  fight->run(2);
  EXPECT_FALSE(fight->screen->intercomOpen());
  EXPECT_EQ(lastInvoke("_root.guiManager.spacefight_SetPhoneState")[0].GetInt(), 0);
}

TEST_F(FightScreen, OffersReadOnlyKnownGoodsAndNeedTwoArrays) {
  openDialogue();
  fight->call("diplomacy_makeOffer", {Pairs({0, 50, 1, 2})});
  EXPECT_EQ(fight->screen->offer().money, 0.0f);
  EXPECT_TRUE(fight->screen->offer().goods.empty());
  // Key 0 is money, key k good k - 1; a key past the goods table is dropped.
  fight->call("diplomacy_makeOffer", {Pairs({0, 50, 3, 2}), Pairs({0, 20, 999, 4, 5, 1})});
  EXPECT_EQ(fight->screen->offer().money, -30.0f);
  const std::vector<GoodAmount> expected{{2, -2}, {4, 1}};
  EXPECT_EQ(fight->screen->offer().goods, expected);
}

TEST_F(FightScreen, GoodsThePlayerDoesNotCarryAreNoDeal) {
  openDialogue();
  encounter().dialogueValue(SpaceFightOpponent::MinOffer) = 1.0e9f;
  fight->call("diplomacy_makeOffer", {Pairs({3, 2}), Pairs({})});
  fight->call("diplomacy_showDecision");
  EXPECT_EQ(fight->screen->diplomacyOutcome(), SpaceFightUISync::Outcome::NoDeal);
  fight->world->mPlayer.addCargo(2, 2, 0.0f, true);
  fight->call("diplomacy_showDecision");
  EXPECT_EQ(fight->screen->diplomacyOutcome(), SpaceFightUISync::Outcome::Deal);
}

TEST_F(FightScreen, ClosingAfterDecliningTheDemandFightsOnWithNothingTaken) {
  openDialogue();
  const float money = fight->world->mPlayer.getMoney();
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
  encounter().dialogueValue(SpaceFightOpponent::Balance) = 1.0f;
  encounter().dialogueValue(SpaceFightOpponent::OfferCap) = 800.0f;
  encounter().dialogueValue(SpaceFightOpponent::MinOffer) = 800.0f;
  const float money = fight->world->mPlayer.getMoney();
  fight->call("diplomacy_makeOffer", {Pairs({}), Pairs({0, 500})});
  fight->call("diplomacy_showDecision");
  ASSERT_EQ(fight->screen->diplomacyOutcome(), SpaceFightUISync::Outcome::Deal);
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
  Quill::Farlane::SpaceFight scene(&fight->states, *fight->world, loader, nullptr);
  scene.startFight(fight->world->mPirateShip.get());
  fight->states.commit();
  EXPECT_TRUE(scene.mEnemyTrail.mEnabled);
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
  scene.endFight();
  EXPECT_EQ(scene.mShipVisual.mShip, nullptr);
  EXPECT_FALSE(scene.mEnemyTrail.mEnabled);
}

TEST_F(FightScreen, AShieldDisruptingHitOnTheEnemyBringsALateLastingEffect) {
  Quill::Farlane::AsyncPrefabLoader loader;
  Quill::Farlane::SpaceFight scene(&fight->states, *fight->world, loader, nullptr);
  scene.startFight(fight->world->mPirateShip.get());
  Projectile shot;
  shot.mShieldDisruption = 2.0f;
  shot.mBlastRadius = Quill::Farlane::SpaceFight::FullBlastRadius;
  EXPECT_STREQ(Quill::Farlane::SpaceFight::projectileEffect(shot), "particles/cannon_final.xml");
  fight->world->mPirateShip->mProjectileHitSignal.emit(&shot, hkvVec2(3.0f, 4.0f));
  ASSERT_EQ(scene.mEnemyShipEffects.size(), 1u);
  EXPECT_EQ(scene.mEnemyShipEffects[0].position.x, 3.0f);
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
}  // namespace
}  // namespace OrvantaTest
