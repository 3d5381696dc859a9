/*
 * Checks how buying and selling ships and losing rooms change a player's money, cargo, ammunition
 * and quests. Each test places rooms in the fixture's ship and loads cargo, rounds or blocked
 * space through the Player. It then destroys a room with repair(-1.0f, true) and inspects what the
 * Player shed, the signals it raised and the popups left in the fixture's queue. RecordingQuest
 * objects hold blocked space and count their failures in an int owned by the test, so several
 * quests can share one counter.
 */
#include "PlayerAboard.h"

#include "support/ShipRooms.h"
#include "support/SignalRecorder.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace OrvantaTest;
using Quill::FarlaneBase::TempTradingGood;

// Quests holding hold space, in the order the player took them. The scripted quests' own failing is
// tested in the running game; these only hold space and count their failures.
class RecordingQuest : public PlayerQuest {
public:
  // failures points at a counter owned by the test body, so it must outlive the quest; passing the
  // same pointer to several quests sums their failures.
  RecordingQuest(std::uint32_t id, std::int32_t blocked, std::int32_t passengers, int* failures)
      : id(id), blocked(blocked), passengers(passengers), failures(failures) {}
  std::uint32_t getQuestId() const override { return id; }
  void setQuestState(std::int32_t s) override { state = s; }
  std::int32_t getBlockedCargo() const override { return blocked; }
  std::int32_t getPassengerCount() const override { return passengers; }
  // A failed quest gives up what it reserved.
  void questFailed() override {
    // The counter is shared, so tests read the total failures of every quest made with it; the
    // zeroed counts below are what the tests check as released space.
    ++*failures;
    blocked = 0;
    passengers = 0;
  }

  std::uint32_t id;
  std::int32_t blocked;
  std::int32_t passengers;
  int* failures;
  std::int32_t state = 0;
};

// Adds nothing to PlayerAboard; the tests use its ship, catalogue, rooms, popups and events
// members directly.
struct PlayersShip : PlayerAboard {};

// The expected value is the model price plus the current price of each room type in its start
// slots, skipping slots marked CatalogueNone; a price of 1000 with start rooms costing 50 and 80
// should give 1130.
TEST_F(PlayersShip, ModelValueAddsTheCurrentPriceOfEveryPreinstalledRoom) {
  Player buyer(ship, world());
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
    // The entry ship must have at least one start room, so at least one model is checked beyond
    // its bare price.
    if (model.mId == TempShips::EntryShip) {
      EXPECT_GT(rooms, 0);
    }
  }
}

TEST_F(PlayersShip, ChangingShipsSellsTheOldAndPaysForTheNew) {
  Player buyer(ship, world(), 200000.0f);
  const ShipModel& model = *catalogue.getShipModel(TempShips::CargoFreighterLvl1);
  ASSERT_NE(placeRoom(ship.interior(), rooms.type(TempRooms::Cargo)), nullptr);
  // Rounds of 3, 4 and 5 for types 0 to 2, together with the cargo room, must lift the ship value
  // above the bare model price, as the next assertion requires.
  for (std::int32_t type = 0; type < 3; ++type) ship.setAmmunition(type, 3 + type);
  const float oldValue = ship.getShipValue();
  ASSERT_GT(oldValue, ship.getShipModel().mPrice) << "the room and the rounds count";

  // Selling removes the placed rooms along with the ship.
  buyer.sellShip();
  EXPECT_TRUE(ship.interior().rooms().empty()) << "sold with the ship";
  buyer.buyShip(model, true);

  // The sale credits the old ship value and the purchase with true debits the full model value,
  // rooms included; buyShip with false in the next test charges nothing.
  EXPECT_FLOAT_EQ(buyer.getMoney(), 200000.0f + oldValue - buyer.getShipModelValue(model));
  // Rounds do not carry over to the new ship.
  for (std::int32_t type = 0; type < 3; ++type) EXPECT_EQ(ship.getAmmunition(type), 0) << type;
  EXPECT_EQ(ship.getShipModel().mId, TempShips::CargoFreighterLvl1);
  // Rooms built into the new ship belong to the buyer.
  Room* cargo = placeRoom(ship.interior(), rooms.type(TempRooms::Cargo));
  ASSERT_NE(cargo, nullptr);
  EXPECT_EQ(cargo->ownerContext().mPlayer, &buyer);
  EXPECT_EQ(cargo->ownerContext().mShip, &ship);
  // The purchase is the last recorded event, tagged with the bought model's id.
  EXPECT_EQ(events.back(), std::make_pair(Player::ShipBoughtEvent, static_cast<int>(TempShips::CargoFreighterLvl1)));
}

TEST_F(PlayersShip, TheFirstShipIsFree) {
  Player buyer(ship, world());
  // With false nothing is charged, money stays at 0, and the only event recorded is the purchase.
  buyer.buyShip(*catalogue.getShipModel(TempShips::EntryShip), false);
  EXPECT_EQ(buyer.getMoney(), 0.0f);
  EXPECT_EQ(ship.getShipModel().mId, TempShips::EntryShip);
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{Player::ShipBoughtEvent, TempShips::EntryShip}}));
}

TEST_F(PlayersShip, ADestroyedCargoRoomDropsSingleUnitsAndPostsOnePopup) {
  Player owner(ship, world());
  std::vector<Room*> holds;
  for (int i = 0; i < 4; ++i) holds.push_back(placeRoom(ship.interior(), rooms.type(TempRooms::Cargo)));
  ASSERT_EQ(std::count(holds.begin(), holds.end(), nullptr), 0);
  // Beer takes two holds and wine one plus two units, so 3 * perHold + 2 units are carried; with
  // perHold = 6 that is 12 + 8 = 20, and once a hold is lost only 18 fit, so 2 units must go.
  const float perHold = ship.getCargoCapacity() / 4.0f;
  // Both packets fit in all four holds whenever perHold is at least 2; the assertion keeps a
  // margin above that.
  ASSERT_GE(perHold, 6.0f);
  const std::int32_t beer = static_cast<std::int32_t>(2.0f * perHold), wine = static_cast<std::int32_t>(perHold) + 2;
  ASSERT_TRUE(owner.addCargo(Beer, beer, 10.0f, false));
  ASSERT_TRUE(owner.addCargo(Wine, wine, 5.0f, false));
  int cargoSignals = 0;
  // The delegate carries a pointer to cargoSignals as its void* context and the lambda increments
  // through it, so the lambda needs no capture.
  Quill::QuillBase::Callback<void (*)(const Player::CargoList*)> onCargo(
      Quill::QuillBase::Delegate<void (*)(const Player::CargoList*)>([](void* n, const Player::CargoList*) { ++*static_cast<int*>(n); }, &cargoSignals));
  onCargo.connect(owner.mCargoChangedSignal);

  holds[0]->repair(-1.0f, true);  // hit to pieces: its space is gone
  ASSERT_TRUE(holds[0]->destroyed());

  const std::int32_t left = static_cast<std::int32_t>(ship.getCargoCapacity());
  // The loss must leave less space than the cargo carried, or nothing would be shed.
  ASSERT_LT(left, beer + wine);
  EXPECT_EQ(owner.getUsedCargoSpace(), left);
  // Only the sum is fixed; which good gives up units is left open.
  EXPECT_EQ(owner.findCargo(Beer)->amount + owner.findCargo(Wine)->amount, left);
  // The paid totals stay as they were.
  EXPECT_FLOAT_EQ(owner.getCargoValue(Beer), 10.0f * static_cast<float>(beer));
  EXPECT_FLOAT_EQ(owner.getCargoValue(Wine), 5.0f * static_cast<float>(wine));
  // One cargo signal for the whole loss, however many units went.
  EXPECT_EQ(cargoSignals, 1);
  // Exactly one popup and one notification for the lost hold.
  ASSERT_EQ(popups.getPopups().size(), 1u);
  EXPECT_EQ(popups.getPopups().front().title, "text 3673");
  EXPECT_EQ(popups.getPopups().front().text, "text 3672");
  EXPECT_EQ(popups.getPopups().front().buttons, std::vector<std::string>{"text 5065"});
  EXPECT_EQ(popups.getNotifications().size(), 1u);
}

TEST_F(PlayersShip, ADestroyedRoomWithinTheLimitsChangesNothingAndPostsNothing) {
  Player owner(ship, world());
  Room* spare = placeRoom(ship.interior(), rooms.type(TempRooms::Cargo));
  Room* hold = placeRoom(ship.interior(), rooms.type(TempRooms::Cargo));
  ASSERT_TRUE(spare && hold && placeRoom(ship.interior(), rooms.type(TempRooms::AmmunitionSmall)));
  // Half the capacity of both holds is what the remaining hold keeps, so losing spare leaves the
  // cargo exactly within the limit.
  const std::int32_t units = static_cast<std::int32_t>(ship.getCargoCapacity() / 2.0f);
  ASSERT_TRUE(owner.addCargo(Beer, units, 1.0f, false));
  // The ammunition store is not touched, so these rounds must stay as they are after the hold is
  // lost.
  const std::int32_t rounds = ship.getAmmunitionCapacity() / 3;
  ASSERT_GT(rounds, 0);
  for (std::int32_t type = 0; type < 3; ++type) ship.setAmmunition(type, rounds);
  spare->repair(-1.0f, true);
  EXPECT_EQ(owner.findCargo(Beer)->amount, units);
  for (std::int32_t type = 0; type < 3; ++type) EXPECT_EQ(ship.getAmmunition(type), rounds) << type;
  // No popup when nothing has to be shed.
  EXPECT_TRUE(popups.getPopups().empty());
}

TEST_F(PlayersShip, LostSpaceFailsQuestsButNeverTheCampaign) {
  Player owner(ship, world());
  Room* first = placeRoom(ship.interior(), rooms.type(TempRooms::Cargo));
  Room* second = placeRoom(ship.interior(), rooms.type(TempRooms::Cargo));
  ASSERT_TRUE(first && second);
  ASSERT_GE(ship.getCargoCapacity() / 2.0f, 4.0f) << "one hold keeps more than the campaign's units";
  int failures = 0;
  owner.addQuest(std::make_unique<RecordingQuest>(12, 3, 0, &failures));
  owner.addQuest(std::make_unique<RecordingQuest>(PlayerQuest::CampaignQuestId, 4, 0, &failures));
  // 7 matches the 3 units of quest 12 plus the campaign's 4.
  owner.setBlockedCargoSpace(7);

  first->repair(-1.0f, true);  // short of space: the first quest holding some fails
  auto& other = static_cast<RecordingQuest&>(*owner.getQuests()[0]);
  auto& campaign = static_cast<RecordingQuest&>(*owner.getQuests()[1]);
  // Quest 12, first in order, fails and releases its 3 units, leaving 4 blocked, within the one
  // hold left.
  EXPECT_EQ(other.blocked, 0);
  EXPECT_EQ(failures, 1);
  second->repair(-1.0f, true);  // no space left: the campaign's units count as freed
  // With no hold left the campaign still keeps its 4 units and is never failed, while the second
  // loss still posts its own popup.
  EXPECT_EQ(campaign.blocked, 4);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(popups.getPopups().size(), 2u) << "one for each hold lost";
}

TEST_F(PlayersShip, ACampaignHoldingSpaceFirstIsCountedUntilTheHoldFits) {
  Player owner(ship, world());
  Room* lost = placeRoom(ship.interior(), rooms.type(TempRooms::Cargo));
  ASSERT_TRUE(lost && placeRoom(ship.interior(), rooms.type(TempRooms::Cargo)));
  int failures = 0;
  owner.addQuest(std::make_unique<RecordingQuest>(PlayerQuest::CampaignQuestId, 4, 0, &failures));
  owner.addQuest(std::make_unique<RecordingQuest>(12, 3, 0, &failures));
  owner.setBlockedCargoSpace(7);
  // The space over what one hold keeps; a hold of 6 gives 7 - 6 = 1, which the campaign's 4 units
  // cover.
  const std::int32_t shortfall = 7 - static_cast<std::int32_t>(ship.getCargoCapacity() / 2.0f);
  ASSERT_TRUE(shortfall > 0 && shortfall <= 4) << "the campaign's units cover the shortfall";
  lost->repair(-1.0f, true);
  // Each pass takes the first quest with blocked space again; the campaign keeps its units.
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(popups.getPopups().size(), 1u);
}

TEST_F(PlayersShip, ExcessThatNoQuestHoldsStaysAndTheLoopEnds) {
  Player owner(ship, world());
  Room* hold = placeRoom(ship.interior(), rooms.type(TempRooms::Cargo));
  ASSERT_NE(hold, nullptr);
  owner.setBlockedCargoSpace(5);  // reserved by random events
  hold->repair(-1.0f, true);
  // The excess stays recorded and free space goes below zero; the test returning at all shows the
  // shedding stops when no quest can release space.
  EXPECT_EQ(owner.getFreeCargoSpace(), static_cast<std::int32_t>(ship.getCargoCapacity()) - 5);
  EXPECT_LT(owner.getFreeCargoSpace(), 0);
  EXPECT_EQ(popups.getPopups().size(), 1u);
}

TEST_F(PlayersShip, AmmunitionOverALostStoresCapacityIsShedInBatches) {
  PlayerWorld w = world();
  // Each of the three weapon types gets 7; the checks below treat 7 as the number of rounds shed
  // in one batch.
  w.weaponAmmunition = {{{0, 7}, {1, 7}, {2, 7}}};
  Player gunner(ship, w);
  std::vector<Room*> stores;
  for (int i = 0; i < 2; ++i) stores.push_back(placeRoom(ship.interior(), rooms.type(TempRooms::AmmunitionSmall)));
  ASSERT_EQ(std::count(stores.begin(), stores.end(), nullptr), 0);
  const std::int32_t full = ship.getAmmunitionCapacity();
  // Each type starts at a third of the full capacity, so full - full % 3 rounds are carried.
  for (std::int32_t type = 0; type < 3; ++type) ship.setAmmunition(type, full / 3);
  SignalRecorder<> changes(ship.mAmmunitionSignal);

  stores[0]->repair(-1.0f, true);

  const std::int32_t capacity = ship.getAmmunitionCapacity();
  // With full 30 and capacity 15, 15 + 7 < 30 holds: more than one batch over.
  ASSERT_LT(capacity + 7, full - full % 3) << "more than a batch over";
  const int left = ship.getAmmunition(0) + ship.getAmmunition(1) + ship.getAmmunition(2);
  EXPECT_LE(left, capacity);
  // Batches are whole, so the rounds left can sit up to 6 below the capacity but never above it.
  EXPECT_GT(left, capacity - 7);  // the last batch taken crossed the limit
  // Each batch raises the ammunition signal at least once; with the numbers above that is at least
  // (30 - 15) / 7 = 2 signals.
  EXPECT_GE(changes.count(), static_cast<std::size_t>((full - full % 3 - capacity) / 7));
  // One popup for the lost store, however many batches were taken.
  ASSERT_EQ(popups.getPopups().size(), 1u);
  EXPECT_EQ(popups.getPopups().front().title, "text 3676");
  EXPECT_EQ(popups.getPopups().front().buttons, std::vector<std::string>{"text 3677"});
}

}  // namespace
