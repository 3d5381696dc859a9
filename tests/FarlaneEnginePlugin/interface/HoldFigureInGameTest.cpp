// The hold figure of the top bar in a running campaign: after every movie call and every frame the
// last "used of capacity" the game sent is what the ship holds, through holds bought, goods bought,
// sold and dumped, a delivery's space blocked on accepting it and freed when it is cancelled, and
// goods taken from a loot.
#include "support/RunningGame.h"

#include "control/GameWorldSession.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/LootRecord.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/Quest.h"

#include <optional>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;

namespace {

constexpr const char* Cargo = "_root.guiManager.setPlayerCargo";

class HoldFigure : public OrvantaTest::RunningGame {
protected:
  struct Figure {
    int used;
    int capacity;
  };

  void SetUp() override {
    RunningGame::SetUp();
    manager = &running(GameMode::NewCampaignGame, 6);
    ASSERT_EQ(manager->getLoadPhase(), 7);
    game = &world();
    takeShown();
    ASSERT_TRUE(shown) << "the figure is sent when the screens are made";
  }

  // The last figure sent since the previous look, kept until a newer one comes.
  void takeShown() {
    for (const auto& record : mMovie->GetInvokes())
      if (record.path == Cargo)
        shown = Figure{record.args[0].GetArrayElement(0).GetInt(), record.args[0].GetArrayElement(1).GetInt()};
    mMovie->ClearInvokes();
  }
  Figure held() const {
    return {game->mPlayer.getUsedCargoSpace(), static_cast<int>(game->mPlayerShip.getCargoCapacity())};
  }
  // The screen must agree with the hold at once, not a step later.
  void expectInStep(const std::string& step) {
    takeShown();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->used, held().used) << step;
    EXPECT_EQ(shown->capacity, held().capacity) << step;
  }
  void call(const std::string& step, const char* method, std::vector<VScaleformValue> args = {}) {
    mMovie->ExternalCall(method, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
    expectInStep(step + " (" + method + ")");
  }
  void framesInStep(const std::string& step, int count) {
    for (int i = 0; i < count; ++i) {
      frames(1);
      expectInStep(step + ", frame " + std::to_string(i));
    }
  }
  void state(GameState::Enum which, bool on) {
    auto& states = manager->getStateMachine();
    if (on) states.setState(which);
    else states.clearState(which);
    states.commit();
  }

  std::optional<Figure> shown;
  GameManager* manager = nullptr;
  Quill::FarlaneBase::GameWorld* game = nullptr;
};

TEST_F(HoldFigure, TheFigureFollowsEveryChangeOfTheHoldAtOnce) {
  // Two holds, placed as the yard places them.
  for (int hold = 0; hold < 2; ++hold) {
    ASSERT_NE(installRoom([](const Quill::FarlaneBase::RoomType& type) { return type.mStats.mCargoCapacity > 0; }),
              nullptr);
    expectInStep("hold " + std::to_string(hold) + " built");
  }
  framesInStep("holds built", 5);
  ASSERT_EQ(held().capacity, 12) << "two holds of six";

  // Goods from the merchant of the start planet: the first good it has in stock.
  auto* planet = game->mPlayerShip.getOrbitedPlanet();
  ASSERT_NE(planet, nullptr);
  Quill::FarlaneBase::TradingStation* station = planet->tradingStation();
  ASSERT_NE(station, nullptr);
  int good = -1;
  for (int i = 0; i < station->entryCount() && good < 0; ++i)
    if (station->getStock(i) >= 5.0f) good = i;
  ASSERT_GE(good, 0);
  state(GameState::Trade, true);
  call("bought", "playerTraded", {VScaleformValue(good), VScaleformValue(-5)});
  ASSERT_EQ(held().used, 5);
  framesInStep("after buying", 3);

  // A delivery blocks its space when accepted.
  state(GameState::Trade, false);
  // The board offers a delivery of six units, as the console's quest command has it.
  auto* session = dynamic_cast<GameWorldSession*>(manager->getWorld());
  ASSERT_TRUE(session && session->spawnQuest("scripts/quests/deliveries/overhauldue.lua", 1));
  state(GameState::BulletinBoard, true);
  call("accepted", "MissionAccepted", {VScaleformValue(0)});
  framesInStep("after accepting", 3);
  ASSERT_EQ(held().used, 11) << "five goods and the delivery's six";
  state(GameState::BulletinBoard, false);

  // Selling and dumping.
  state(GameState::Trade, true);
  call("sold", "playerTraded", {VScaleformValue(good), VScaleformValue(3)});
  state(GameState::Trade, false);
  call("dumped", "ClipboardCargoDumped", {VScaleformValue(good), VScaleformValue(1)});
  framesInStep("after selling and dumping", 3);
  ASSERT_EQ(held().used, 7);

  // Cancelling the delivery frees its space once the cancel dialogue is answered.
  std::int32_t id = -1;
  for (const auto& owned : game->mPlayer.getQuests())
    if (auto* quest = dynamic_cast<const Quill::FarlaneBase::Quest*>(owned.get()); quest && quest->getBlockedCargo() > 0)
      id = quest->getUniqueLuaScriptID();
  ASSERT_GE(id, 0);
  call("cancelled", "CanceledMission", {VScaleformValue(static_cast<int>(id))});
  framesInStep("after cancelling", 5);
  EXPECT_EQ(held().used, 1);

  // A won fight's loot, asked for and then taken from the loot screen.
  Quill::FarlaneBase::LootRecord loot;
  loot.goods.push_back({good, 3});
  loot.kind = Quill::FarlaneBase::LootRecord::Kind::Ask;
  game->mSpacefightArena.mLootSignal.emit(&loot);
  framesInStep("loot offered", 2);
  ASSERT_TRUE(manager->getStateMachine().isSet(GameState::Loot)) << "the loot screen is open";
  call("loot taken", "loot_cargo");
  call("looting ends", "loot_finish");
  framesInStep("after looting", 3);
  EXPECT_EQ(held().used, 4);
}

}  // namespace
