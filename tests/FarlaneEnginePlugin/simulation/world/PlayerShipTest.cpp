#include "PlayerFixture.h"

#include "../ships/RoomFixture.h"
#include "support/ShipRooms.h"

#include <memory>
#include <vector>

namespace {

using namespace OrvantaTest;
using Quill::FarlaneBase::TempTradingGood;

constexpr std::int32_t Beer = TempTradingGood::Beer;
constexpr std::int32_t Wine = TempTradingGood::Wine;

// The yard's side of the player: the real catalogues and the player's real ship.
struct ShipyardFixture : PlayerFixture {
  PlayerWorld worldWithCatalogue() {
    PlayerWorld w = world();
    w.catalogue = &rooms.ships;
    return w;
  }

  RoomTest::RoomWorld rooms;
  SpaceShipCatalogue& catalogue = rooms.ships;
  SpaceShip& realShip = *rooms.ship;
};

TEST_F(ShipyardFixture, ModelValueAddsTheCurrentPriceOfEveryPreinstalledRoom) {
  Player buyer(realShip, worldWithCatalogue());
  for (const ShipModel& model : catalogue.shipModels()) {
    float expected = model.mPrice;
    int rooms = 0;
    for (int slot = 0; slot < SpaceShipCatalogue::StartRoomSlots; ++slot) {
      const StartRoomPlacement& room = catalogue.startRoom(model.mId, slot);
      if (room.mKind == CatalogueNone) continue;
      expected += catalogue.getCurrentRoomType(room.mKind)->mPrice;
      ++rooms;
    }
    EXPECT_FLOAT_EQ(buyer.getShipModelValue(model), expected) << model.mId;
    if (model.mId == TempShips::EntryShip) {
      EXPECT_GT(rooms, 0);
    }
  }
}

TEST_F(ShipyardFixture, ChangingShipsSellsTheOldAndPaysForTheNew) {
  Player buyer(realShip, worldWithCatalogue(), 200000.0f);
  const ShipModel& model = *catalogue.getShipModel(TempShips::CargoFreighterLvl1);
  ASSERT_NE(placeRoom(realShip.interior(), rooms.type(TempRooms::Cargo)), nullptr);
  for (std::int32_t type = 0; type < 3; ++type) realShip.setAmmunition(type, 3 + type);
  const float oldValue = realShip.getShipValue();
  ASSERT_GT(oldValue, realShip.getShipModel().mPrice) << "the room and the rounds count";

  buyer.sellShip();
  EXPECT_TRUE(realShip.interior().rooms().empty()) << "sold with the ship";
  buyer.buyShip(model, true);

  EXPECT_FLOAT_EQ(buyer.getMoney(), 200000.0f + oldValue - buyer.getShipModelValue(model));
  for (std::int32_t type = 0; type < 3; ++type) EXPECT_EQ(realShip.getAmmunition(type), 0) << type;
  EXPECT_EQ(realShip.getShipModel().mId, TempShips::CargoFreighterLvl1);
  // Rooms built into the new ship belong to the buyer.
  Room* cargo = placeRoom(realShip.interior(), rooms.type(TempRooms::Cargo));
  ASSERT_NE(cargo, nullptr);
  EXPECT_EQ(cargo->ownerContext().mPlayer, &buyer);
  EXPECT_EQ(cargo->ownerContext().mShip, &realShip);
  EXPECT_EQ(events.back(), std::make_pair(Player::ShipBoughtEvent, static_cast<int>(TempShips::CargoFreighterLvl1)));
}

TEST_F(ShipyardFixture, TheFirstShipIsFree) {
  Player buyer(realShip, worldWithCatalogue());
  buyer.buyShip(*catalogue.getShipModel(TempShips::EntryShip), false);
  EXPECT_EQ(buyer.getMoney(), 0.0f);
  EXPECT_EQ(realShip.getShipModel().mId, TempShips::EntryShip);
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{Player::ShipBoughtEvent, TempShips::EntryShip}}));
}

TEST_F(PlayerFixture, LostCargoRoomDropsSingleUnitsAndPostsOnePopup) {
  ship.cargoCapacity = 20.0f;
  ASSERT_TRUE(player.addCargo(Beer, 12, 10.0f, false));
  ASSERT_TRUE(player.addCargo(Wine, 8, 5.0f, false));
  int cargoSignals = 0;
  Quill::QuillBase::Callback<void (*)(const Player::CargoList*)> onCargo(
      Quill::QuillBase::Delegate<void (*)(const Player::CargoList*)>([](void* n, const Player::CargoList*) { ++*static_cast<int*>(n); }, &cargoSignals));
  onCargo.connect(player.mCargoChangedSignal);

  ship.cargoCapacity = 17.9f;
  ship.relay.emit(0);

  EXPECT_EQ(player.getUsedCargoSpace(), 17);
  EXPECT_EQ(player.findCargo(Beer)->amount + player.findCargo(Wine)->amount, 17);
  // The paid totals stay as they were.
  EXPECT_FLOAT_EQ(player.getCargoValue(Beer), 120.0f);
  EXPECT_FLOAT_EQ(player.getCargoValue(Wine), 40.0f);
  EXPECT_EQ(cargoSignals, 1);
  ASSERT_EQ(popups.getPopups().size(), 1u);
  EXPECT_EQ(popups.getPopups().front().title, "text 3673");
  EXPECT_EQ(popups.getPopups().front().text, "text 3672");
  EXPECT_EQ(popups.getPopups().front().buttons, std::vector<std::string>{"text 5065"});
  EXPECT_EQ(popups.getNotifications().size(), 1u);
}

TEST_F(PlayerFixture, CapacityWithinLimitsChangesNothingAndPostsNothing) {
  ship.cargoCapacity = 10.0f;
  ship.ammunitionCapacity = 10;
  ship.ammunition = {4, 3, 3};
  ASSERT_TRUE(player.addCargo(Beer, 10, 1.0f, false));
  ship.relay.emit(0);
  EXPECT_EQ(player.findCargo(Beer)->amount, 10);
  EXPECT_EQ(ship.ammunition, (std::array<std::int32_t, 3>{4, 3, 3}));
  EXPECT_TRUE(popups.getPopups().empty());
}

TEST_F(PlayerFixture, LostSpaceFailsQuestsButNeverTheCampaign) {
  int failures = 0;
  player.addQuest(std::make_unique<RecordingQuest>(12, 3, 0, &failures));
  player.addQuest(std::make_unique<RecordingQuest>(PlayerQuest::CampaignQuestId, 4, 0, &failures));
  player.setBlockedCargoSpace(7);

  ship.cargoCapacity = 2.0f;  // free -5: the first quest fails, then the campaign's 4 units count as freed
  ship.relay.emit(0);

  auto& other = static_cast<RecordingQuest&>(*player.getQuests()[0]);
  auto& campaign = static_cast<RecordingQuest&>(*player.getQuests()[1]);
  EXPECT_EQ(other.blocked, 0);
  EXPECT_EQ(campaign.blocked, 4);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(popups.getPopups().size(), 1u);
}

TEST_F(PlayerFixture, ACampaignHoldingSpaceFirstIsCountedUntilTheHoldFits) {
  int failures = 0;
  player.addQuest(std::make_unique<RecordingQuest>(PlayerQuest::CampaignQuestId, 4, 0, &failures));
  player.addQuest(std::make_unique<RecordingQuest>(12, 3, 0, &failures));
  player.setBlockedCargoSpace(7);
  ship.cargoCapacity = 2.0f;
  ship.relay.emit(0);
  // Each pass takes the first quest with blocked space again; the campaign keeps its units.
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(popups.getPopups().size(), 1u);
}

TEST_F(PlayerFixture, ExcessThatNoQuestHoldsStaysAndTheLoopEnds) {
  player.setBlockedCargoSpace(5);  // reserved by random events
  ship.cargoCapacity = 3.0f;
  ship.relay.emit(0);
  EXPECT_EQ(player.getFreeCargoSpace(), -2);
  EXPECT_EQ(popups.getPopups().size(), 1u);
}

TEST_F(PlayerFixture, AmmunitionOverCapacityIsShedInBatches) {
  RecordingShip armed;
  armed.ammunitionCapacity = 30;
  armed.ammunition = {20, 20, 20};
  PlayerWorld w = world();
  w.weaponAmmunition = {{{0, 7}, {1, 7}, {2, 7}}};
  Player gunner(armed, w);

  armed.ammunitionCapacity = 10;
  armed.relay.emit(0);

  const int left = armed.ammunition[0] + armed.ammunition[1] + armed.ammunition[2];
  EXPECT_LE(left, 10);
  EXPECT_GT(left, 10 - 7);  // the last batch taken crossed the limit
  EXPECT_GE(armed.ammunitionSignals, 8);
  ASSERT_EQ(popups.getPopups().size(), 1u);
  EXPECT_EQ(popups.getPopups().front().title, "text 3676");
  EXPECT_EQ(popups.getPopups().front().buttons, std::vector<std::string>{"text 3677"});
}

TEST_F(PlayerFixture, AcceptingAQuestSetsItsStateAndTellsListeners) {
  int failures = 0;
  const Player::QuestList* told = nullptr;
  Quill::QuillBase::Callback<void (*)(const Player::QuestList*)> onQuests(Quill::QuillBase::Delegate<void (*)(const Player::QuestList*)>(
      [](void* out, const Player::QuestList* list) { *static_cast<const Player::QuestList**>(out) = list; }, &told));
  onQuests.connect(player.mQuestsChangedSignal);
  player.addQuest(std::make_unique<RecordingQuest>(3, 0, 0, &failures));
  EXPECT_EQ(told, &player.getQuests());
  EXPECT_EQ(static_cast<RecordingQuest&>(*player.getQuests()[0]).state, 1);
}

}  // namespace
