// The ship screen on a started world: the ship yard's offers and purchases, room placement and
// room service, the room info panel, the refresh clock and the customs scan.
#include "interface/PlayerShipUISync.h"

#include "FarlaneEnginePlugin/interface/ScreenWorld.h"
#include "support/LogCapture.h"
#include "support/ShippedTexts.h"

#include "framework/TransactionType.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::FarlaneBase::Room;
using Quill::FarlaneBase::RoomType;
using Quill::FarlaneBase::Shipyard;
using Quill::FarlaneBase::StockType;
using Quill::FarlaneBase::TempRooms;
using Quill::FarlaneBase::TransactionType;
using Quill::QuillBase::GameState;

namespace {

// The six init sends in the order one dock must produce them; the dock test keeps every sent path
// containing "InitData_" and compares it to this list, so a send added, dropped or reordered fails
// it.
constexpr const char* kFullSend[] = {"_root.guiManager.InitData_Items",       "_root.guiManager.InitData_infoOKButtonText",
                                     "_root.guiManager.InitData_buttonTexts", "_root.guiManager.InitData_shipyardStats",
                                     "_root.guiManager.InitData_shipStats",   "_root.guiManager.InitData_Complete"};

// A started world docked at a trading planet with a filled yard, and a PlayerShipUISync built over
// the test movie. Tests act as the screen through call(...) and check what the sync invoked on the
// movie, what it changed in the world and which game states it set.
class ShipScreen : public OrvantaTest::ScreenWorld {
protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    // Dock at the first planet with a trading station and give it a yard of five room kinds and
    // two ship models.
    for (PlanetaryObject* body : world->getPlanetaryObjects())
      if (body->tradingStation() && !body->isCataport() && !planet) planet = body;
    // A fatal failure in SetUp skips the test body, so no test runs against a null planet.
    ASSERT_NE(planet, nullptr);
    planet->createShipyard();
    // Five room offers, three ammunition types and two ship models make the ten items the dock
    // test counts.
    for (int kind : kRoomKinds) planet->getShipyard()->addRoomTypeOffer(world->mShipCatalogue.getCurrentRoomType(kind), 1.0f);
    // Model 0 is the ship the player starts with (tests expect mId 0), so one of the two offers is
    // the current model.
    for (int model : {0, 2}) planet->getShipyard()->addShipModelOffer(world->mShipCatalogue.getShipModel(model), 1.0f);
    // The ship docks before the sync exists; ClearInvokes below drops what was sent so far, so the
    // log then holds only what the sync's constructor sends.
    world->mPlayerShip.enterOrbit(planet);
    links.world = world.get();
    links.states = &states;
    // The links take a captureless function plus a context pointer; the fixture is passed as the
    // context so the lambda can count pauses and resumes.
    links.pauseGame = decltype(links.pauseGame)([](void* self, bool) { ++static_cast<ShipScreen*>(self)->pauses; }, this);
    links.resumeGame = decltype(links.resumeGame)([](void* self) { ++static_cast<ShipScreen*>(self)->resumes; }, this);
    movie->ClearInvokes();
    // Built last, once the links are complete, because the constructor already sends (the
    // in-flight test sees the hull sent at construction).
    sync = std::make_unique<PlayerShipUISync>(movie.get(), links);
  }
  void TearDown() override {
    // The sync goes first, while the world and movie it points into still exist.
    sync.reset();
    ScreenWorld::TearDown();
  }
  // All states are set before one commit, so they take effect together.
  void open(std::initializer_list<GameState::Enum> set) {
    for (GameState::Enum state : set) states.setState(state);
    states.commit();
  }
  float money() const { return world->mPlayer.getMoney(); }
  Quill::FarlaneBase::SpaceShip& ship() { return world->mPlayerShip; }
  // Scans rows, then columns, and adds the room at the first cell where its type fits; nullptr
  // when no cell fits, which the tests assert against.
  Room* placeRoom(int kind) {
    const RoomType& type = *world->mShipCatalogue.getCurrentRoomType(kind);
    auto& interior = ship().interior();
    for (int row = 0; row < interior.rows(); ++row)
      for (int column = 0; column < interior.columns(); ++column)
        if (interior.canPlaceRoom(column, type.mPlacementFlag, row, type.mWidth, nullptr))
          return interior.addRoom(column, row, type, true);
    return nullptr;
  }
  static int element(const VScaleformValue& array, unsigned index) { return array.GetArrayElement(index).GetInt(); }

  // Their order is the order of the room items and their ids in the dock test.
  static constexpr int kRoomKinds[] = {TempRooms::Cabin, TempRooms::Kitchen, TempRooms::ToiletRoom, TempRooms::Cargo,
                                       TempRooms::Medic};
  PlanetaryObject* planet = nullptr;
  PlayerShipUISyncLinks links;
  int pauses = 0;
  int resumes = 0;
  std::unique_ptr<PlayerShipUISync> sync;
};

// ---- offers ----

TEST_F(ShipScreen, DockingAtTheYardSendsItsWholeCatalogueInOrderWithIdsByOffset) {
  // SetUp has docked already; clearing and docking again leaves exactly one dock's sends in the
  // log.
  movie->ClearInvokes();
  ship().enterOrbit(planet);
  std::vector<std::string> sent;
  for (const std::string& path : paths())
    if (path.find("InitData_") != std::string::npos) sent.push_back(path);
  EXPECT_EQ(sent, std::vector<std::string>(std::begin(kFullSend), std::end(kFullSend)));

  const VScaleformValue items = invokes("_root.guiManager.InitData_Items").at(0).at(0);
  // Five rooms, three ammunition types, two ships.
  ASSERT_EQ(items.GetArraySize(), 5u + 3u + 2u);
  std::vector<int> ids;
  // Element 0 of each item is its id.
  for (unsigned k = 0; k < items.GetArraySize(); ++k) ids.push_back(element(items.GetArrayElement(k), 0));
  // Rooms by kind; ammunition after the highest offered kind (20), not after the five offers,
  // where type 2 would share the medic bay's id 7; ships after the ammunition.
  EXPECT_EQ(ids, (std::vector<int>{TempRooms::Cabin, TempRooms::Kitchen, TempRooms::ToiletRoom, TempRooms::Cargo,
                                   TempRooms::Medic, 21, 22, 23, 24 + 0, 24 + 2}));
  // Every item has 12 elements; the info blocks of room, ammunition and ship differ in length.
  for (unsigned k : {0u, 5u, 8u}) EXPECT_EQ(items.GetArrayElement(k).GetArraySize(), 12u);
  // Element 11 is the info block: 11 entries for a room, 18 for ammunition, 22 for a ship.
  EXPECT_EQ(items.GetArrayElement(0).GetArrayElement(11).GetArraySize(), 11u);
  EXPECT_EQ(items.GetArrayElement(5).GetArrayElement(11).GetArraySize(), 18u);
  EXPECT_EQ(items.GetArrayElement(8).GetArrayElement(11).GetArraySize(), 22u);
  // The current model is marked and valued as the ship it is.
  EXPECT_TRUE(items.GetArrayElement(8).GetArrayElement(11).GetArrayElement(0).GetBool());
  EXPECT_FLOAT_EQ(items.GetArrayElement(8).GetArrayElement(4).GetNumber(), ship().getShipValue());
  // The button texts go as one array of 13.
  EXPECT_EQ(invokes("_root.guiManager.InitData_buttonTexts").at(0).at(0).GetArraySize(), 13u);
  // Ammunition ids start one above the highest offered kind (20 + 1 = 21); ship ids start after
  // the three ammunition types at 24, so model 2 is item 26.
  EXPECT_EQ(sync->ammunitionOffset(), 21);
  EXPECT_EQ(sync->shipOffset(), 24);
}

TEST_F(ShipScreen, ConstructionInFlightSendsTheHullButNoYard) {
  // Out of orbit before a second sync is built, so its constructor sees no yard.
  ship().leaveOrbit();
  movie->ClearInvokes();
  PlayerShipUISync flying(movie.get(), links);
  // One hull send from the constructor and no item list.
  EXPECT_EQ(invokes("_root.guiManager.setPlayerHull").size(), 1u);
  EXPECT_TRUE(invokes("_root.guiManager.InitData_Items").empty());
}

TEST_F(ShipScreen, AmmunitionIsBoughtByItemIdUpToTheRoomAboardAndRefusedOutsideTheOffers) {
  ShipyardAmmunition turret;
  // Fills the pack size and pack price of ammunition type 1, which the expected amounts below use.
  ASSERT_TRUE(sync->ammunition(1, turret));
  ASSERT_NE(placeRoom(TempRooms::AmmunitionSmall), nullptr);
  world->mPlayer.addMoney(100000.0f, TransactionType::Trade);
  // Packs that fit: loaded capacity plus free capacity for type 1, in whole packs; with 100 units
  // and 10 per pack, room is 10.
  const int room = (ship().getAmmunitionCapacity() + ship().getFreeAmmunitionCapacity(1)) / turret.unitsPerPack;
  ASSERT_GT(room, 2);
  // Marks a case whose delivery is worked out at run time as the packs still free.
  const int rest = -1;
  // Id 22 is 21 + 1, type 1. Zero and negative counts deliver nothing; 20 is a room's id and 24 a
  // ship's, both refused as ammunition. The cases run in order on the same ship, so the final
  // 1-pack buy meets a full store.
  const struct {
    int id, packs, delivered;
  } cases[] = {{22, 2, 2}, {22, 0, 0}, {22, -3, 0}, {20, 1, 0}, {24, 1, 0},
               // the medic bay's item: once ammunition type 2's id as well
               {TempRooms::Medic, 1, 0},
               // a count no store holds is cut to the room left, and only that is charged
               {22, 2000000000, rest}, {22, 1, 0}};
  ASSERT_EQ(sync->ammunitionOffset(), 21);
  for (const auto& c : cases) {
    // Loaded plus stored, so a delivery counts wherever it goes.
    const int before = ship().getAmmunition(1) + ship().getStoredAmmunition(1);
    // For the huge count: room 10 with 2 packs aboard expects 10 - 2 = 8 delivered.
    const int delivered = c.delivered == rest ? room - before / turret.unitsPerPack : c.delivered;
    const float cash = money();
    // SCOPED_TRACE after the call still labels the expectations below it.
    call("BoughtAmmo", {VScaleformValue(c.id), VScaleformValue(c.packs)});
    SCOPED_TRACE(testing::Message() << "BoughtAmmo(" << c.id << ", " << c.packs << ")");
    EXPECT_EQ(ship().getAmmunition(1) + ship().getStoredAmmunition(1), before + delivered * turret.unitsPerPack);
    // The charge is delivered packs times the pack price, zero for every refused case.
    EXPECT_FLOAT_EQ(cash - money(), static_cast<float>(delivered * turret.pricePerPack));
  }
}

TEST_F(ShipScreen, AShipPurchaseWithCargoOrHeldSpaceIsRefusedWithTheReasonsJoined) {
  auto text = [](int id) { return OrvantaTest::shippedText(id); };
  const struct {
    bool cargo, blocked;
    std::string message;
  } cases[] = {{true, false, text(3526) + " " + text(3527)},
               {false, true, text(3526) + " " + text(3529)},
               {true, true, text(3526) + " " + text(3527) + " " + text(3533) + " " + text(3529)}};
  // A cargo room so one unit of good 0 has somewhere to go.
  ASSERT_NE(placeRoom(TempRooms::Cargo), nullptr);
  for (const auto& c : cases) {
    // Good 0 is emptied first so each case starts from no cargo; with none aboard the amount
    // removed is 0.
    world->mPlayer.removeCargo(0, world->mPlayer.findCargo(0) ? world->mPlayer.findCargo(0)->amount : 0, 0.0f);
    if (c.cargo) world->mPlayer.addCargo(0, 1, 0.0f, true);
    world->mPlayer.setBlockedCargoSpace(c.blocked ? 1 : 0);
    const std::size_t before = world->mPopupQueue.getPopups().size();
    const float cash = money();
    // Item 26 is model 2.
    call("BoughtShip", {VScaleformValue(24 + 2)});
    ASSERT_EQ(world->mPopupQueue.getPopups().size(), before + 1);
    EXPECT_EQ(world->mPopupQueue.getPopups().back().text, c.message);
    // Refused: model, money and the popup count change only by the one message.
    EXPECT_EQ(ship().getShipModel().mId, 0);
    EXPECT_EQ(money(), cash);
  }
}

TEST_F(ShipScreen, AShipIsBoughtOnlyFromTheOffersAndWhenMoneyAndTheSaleCoverIt) {
  // What model 2 costs and what the current ship sells for.
  const float price = world->mPlayer.getShipModelValue(*world->mShipCatalogue.getShipModel(2));
  const float sale = ship().getShipValue();
  // addMoney adds the difference, leaving money at price - sale - 1, one short even with the sale
  // counted.
  world->mPlayer.addMoney(price - sale - money() - 1.0f, TransactionType::Trade);  // one short
  call("BoughtShip", {VScaleformValue(24 + 2)});
  EXPECT_EQ(ship().getShipModel().mId, 0);
  // Model 5 has no offer at this yard, so its id is refused whatever the money.
  call("BoughtShip", {VScaleformValue(24 + 5)});  // not offered here
  EXPECT_EQ(ship().getShipModel().mId, 0);

  // Now money plus sale covers the price exactly; afterwards the money is about zero within float
  // rounding.
  world->mPlayer.addMoney(1.0f, TransactionType::Trade);
  movie->ClearInvokes();
  call("BoughtShip", {VScaleformValue(24 + 2)});
  EXPECT_EQ(ship().getShipModel().mId, 2);
  EXPECT_NEAR(money(), 0.0f, 0.5f);
  // After the purchase both ship items are sent again.
  EXPECT_EQ(invokes("_root.guiManager.UpdateData_Item").size(), 2u);  // the two ship offers
}

TEST_F(ShipScreen, TheCurrentModelIsStillSoldAndBoughtAgain) {
  // An extra cabin aboard shows that the rebought ship comes without it.
  Room* extra = placeRoom(TempRooms::Cabin);
  ASSERT_NE(extra, nullptr);
  const std::size_t rooms = ship().interior().rooms().size();
  world->mPlayer.addMoney(1.0e6f, TransactionType::Trade);
  const float cash = money();
  call("BoughtShip", {VScaleformValue(24 + 0)});
  EXPECT_EQ(ship().getShipModel().mId, 0);
  EXPECT_LT(ship().interior().rooms().size(), rooms);  // the extra cabin went with the old ship
  EXPECT_NE(money(), cash);
}

TEST_F(ShipScreen, CustomisingNamesPaintsAndDressesTheShipOrWarnsOnAWrongCall) {
  OrvantaTest::LogCapture log;
  // Four arguments: the call is rejected with the logged warning and the name stays.
  call("CustomizedShip", {VScaleformValue("Swift"), VScaleformValue(1u), VScaleformValue(2u), VScaleformValue(3u)});
  EXPECT_TRUE(log.contains("CustomizedShip: falsche parameter anzahl oder falsche parameter typen"));
  EXPECT_NE(ship().getShipName(), "Swift");

  // Name, three colours as unsigned ints and the uniform as an int: all five are applied.
  call("CustomizedShip", {VScaleformValue("Swift"), VScaleformValue(0x112233u), VScaleformValue(0x445566u),
                          VScaleformValue(0x778899u), VScaleformValue(4)});
  EXPECT_EQ(ship().getShipName(), "Swift");
  EXPECT_EQ(ship().getColours(), (std::array<std::uint32_t, 3>{0x112233u, 0x445566u, 0x778899u}));
  EXPECT_EQ(world->mPlayer.getUniformColour(), 4);
}

// ---- room placement ----

TEST_F(ShipScreen, DroppedRoomsArePaidTogetherAndADropBeyondTheRestOfTheMoneyFails) {
  // EditRooms opens room placement; the pick then sets the states the configurator needs, which
  // the commit applies.
  open({GameState::ShipView, GameState::ShipYard, GameState::EditRooms});
  call("PickedRoom", {VScaleformValue(TempRooms::Cabin)});
  states.commit();
  RoomConfigurator& rooms = sync->roomConfigurator();
  ASSERT_EQ(rooms.stateValue(), RoomConfigurator::Mode::Shop);
  const float price = rooms.shopRoomType().mPrice;
  // Money set to one and a half room prices.
  world->mPlayer.addMoney(1.5f * price - money(), TransactionType::Trade);  // one room and a half

  std::vector<Room*> bought;
  using RoomDelegate = Quill::QuillBase::Delegate<void (*)(Room*)>;
  // Collects each room the interior signals as bought; the captureless lambda gets the vector
  // through the context pointer.
  Quill::QuillBase::Callback<void (*)(Room*)> boughtCallback(
      RoomDelegate([](void* list, Room* room) { static_cast<std::vector<Room*>*>(list)->push_back(room); }, &bought));
  ship().interior().mRoomBoughtSignal.connect(boughtCallback);
  // Index of the first free-cell icon, or -1 when there is none.
  auto freeCell = [&] {
    for (std::size_t k = 0; k < rooms.icons().size(); ++k)
      if (rooms.icons()[k].kind == RoomConfigurator::IconKind::FreeCell) return static_cast<int>(k);
    return -1;
  };
  movie->ClearInvokes();
  // The first drop places one room and sends the running total, one price.
  call("roomIconUp", {VScaleformValue(freeCell())});
  ASSERT_EQ(rooms.placedRooms().size(), 1u);
  EXPECT_FLOAT_EQ(invokes("_root.guiManager.OnUpdate_PlaceRoom").at(0).at(0).GetNumber(), price);
  // A second room would bring the total to two prices against one and a half, so it fails with
  // PlaceRoomFailed and nothing is placed.
  call("roomIconUp", {VScaleformValue(freeCell())});  // half a room's money is left
  EXPECT_EQ(rooms.placedRooms().size(), 1u);
  EXPECT_EQ(invokes("PlaceRoomFailed").size(), 1u);
  // Drops only raise the running total; the money is untouched until the purchase.
  EXPECT_FLOAT_EQ(money(), 1.5f * price);  // nothing paid before the purchase

  Room* placed = rooms.placedRooms().front();
  // The purchase charges the running total once, signals each placed room and resets the total.
  call("BoughtRooms");
  EXPECT_FLOAT_EQ(money(), 0.5f * price);
  EXPECT_EQ(bought, std::vector<Room*>{placed});
  EXPECT_FLOAT_EQ(rooms.runningTotal(), 0.0f);
  // The commit applies the state change the purchase made, which leaves BuyRooms.
  states.commit();
  EXPECT_FALSE(states.isSet(GameState::BuyRooms));
}

TEST_F(ShipScreen, CancelledOrAbandonedPlacementsTakeTheRoomsAwayUnpaid) {
  world->mPlayer.addMoney(1.0e6f, TransactionType::Trade);
  const float cash = money();
  const std::size_t installed = ship().interior().rooms().size();
  RoomConfigurator& rooms = sync->roomConfigurator();
  // Opens the yard, picks cabins and drops two on free cells; the break moves on to the next drop
  // after one placement.
  auto dropTwo = [&] {
    open({GameState::ShipView, GameState::ShipYard});
    call("PickedRoom", {VScaleformValue(TempRooms::Cabin)});
    states.commit();
    for (int n = 0; n < 2; ++n)
      for (std::size_t k = 0; k < rooms.icons().size(); ++k)
        if (rooms.icons()[k].kind == RoomConfigurator::IconKind::FreeCell) {
          call("roomIconUp", {VScaleformValue(static_cast<int>(k))});
          break;
        }
    ASSERT_EQ(rooms.placedRooms().size(), 2u);
  };
  dropTwo();
  // Cancelling removes both placed rooms and zeroes the total.
  call("CancelPlaceRooms");
  EXPECT_EQ(ship().interior().rooms().size(), installed);
  EXPECT_FLOAT_EQ(rooms.runningTotal(), 0.0f);

  dropTwo();
  // Leaving the yard with rooms still placed also removes them, and nothing is charged.
  states.clearState(GameState::ShipYard);  // back to the ship view without buying
  states.clearState(GameState::BuyRooms);
  states.commit();
  EXPECT_EQ(ship().interior().rooms().size(), installed);
  EXPECT_EQ(money(), cash);
}

TEST_F(ShipScreen, RoomIconCallsWithWrongArgumentsWarn) {
  OrvantaTest::LogCapture log;
  // A float where an int is expected and two arguments where one is expected each log one warning.
  call("roomIconUp", {VScaleformValue(1.5f)});
  call("roomIconDown", {VScaleformValue(1), VScaleformValue(2)});
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"shipyardRoomIconUp: falsche parameter anzahl oder parameter ist kein int!",
                                                   "shipyardRoomIconDown: falsche parameter anzahl oder parameter ist kein int!"}));
}

// ---- room service ----

TEST_F(ShipScreen, SellingARoomCreditsItsValueUnlessItIsFixedToTheHull) {
  open({GameState::ShipView, GameState::ShipYard, GameState::EditRooms});
  Room* cabin = placeRoom(TempRooms::Cabin);
  ASSERT_NE(cabin, nullptr);
  int sold = 0;
  using PlainDelegate = Quill::QuillBase::Delegate<void (*)()>;
  // Counts the interior's sold signals through the context pointer.
  Quill::QuillBase::Callback<void (*)()> soldCallback(PlainDelegate([](void* n) { ++*static_cast<int*>(n); }, &sold));
  ship().interior().mRoomSoldSignal.connect(soldCallback);

  Room* fixed = nullptr;
  // The last fixed room in the interior's list is the one tried.
  for (const auto& room : ship().interior().rooms())
    if (room->mFixed) fixed = room.get();
  ASSERT_NE(fixed, nullptr);
  // Selecting the fixed room, then selling, gives a refusal popup titled with text 3524 and no
  // sold signal.
  sync->onRoomSelected(fixed);
  const std::size_t before = world->mPopupQueue.getPopups().size();
  call("SoldRoom");
  ASSERT_EQ(world->mPopupQueue.getPopups().size(), before + 1);
  EXPECT_EQ(world->mPopupQueue.getPopups().back().title, OrvantaTest::shippedText(3524));
  EXPECT_EQ(sold, 0);

  const float value = cabin->getValue();
  const float cash = money();
  // The cabin sells: its value is credited, the selection cleared and the sale sent once.
  sync->onRoomSelected(cabin);
  movie->ClearInvokes();
  call("SoldRoom");
  EXPECT_FLOAT_EQ(money() - cash, value);
  EXPECT_EQ(sold, 1);
  EXPECT_EQ(sync->selectedRoom(), nullptr);
  EXPECT_EQ(invokes("_root.guiManager.OnUpdate_SoldRoom").size(), 1u);
}

TEST_F(ShipScreen, HullRepairTakesOnlyFractionsOfTheHullAtTheYardsFactor) {
  // The yard doubles repair prices; the hull is cut to 20 percent.
  planet->getShipyard()->mPriceFactor = 2.0f;
  ship().changeHull(-ship().getMaxHull() * 0.8f);
  // Negative, zero and above-one fractions change neither hull nor money.
  for (float fraction : {-0.5f, 0.0f, 1.5f}) {
    const float hull = ship().getHull();
    const float cash = money();
    call("RepairedShip", {VScaleformValue(fraction)});
    EXPECT_EQ(ship().getHull(), hull) << fraction;
    EXPECT_EQ(money(), cash) << fraction;
  }
  // Expected cost: the factor times the base cost of half the hull.
  const float cost = 2.0f * ship().getHullRepairCost(0.5f);
  const float cash = money();
  movie->ClearInvokes();
  call("RepairedShip", {VScaleformValue(0.5f)});
  EXPECT_FLOAT_EQ(cash - money(), cost);
  // 20 percent left plus the repaired 50 makes 70 percent.
  EXPECT_NEAR(ship().getHull(), ship().getMaxHull() * 0.7f, 0.01f);
  EXPECT_EQ(invokes("_root.guiManager.RepairedShip").size(), 1u);
}

TEST_F(ShipScreen, TheRefreshRunsOnceASecondAndSendsPricesThatMovedMoreThanOne) {
  open({GameState::ShipView, GameState::ShipYard, GameState::EditRooms});
  // Wear on every room so repair and clean prices move.
  for (const auto& room : ship().interior().rooms()) room->applyWear(0.5f, 0.5f);
  movie->ClearInvokes();
  for (int tick = 1; tick <= 3; ++tick) {
    // Ticks of 0.4 s reach 0.4, 0.8 and 1.2 s; only the third passes one second, so the price goes
    // once.
    sync->onRealTimeTick(0.4f);
    EXPECT_EQ(invokes("_root.guiManager.update_RepairAllRooms_Price").size(), tick < 3 ? 0u : 1u) << tick;
  }
  EXPECT_FLOAT_EQ(sync->refreshTimer(), 1.0f);
  movie->ClearInvokes();
  // A full second passes but no price moved by more than one since the last send, so nothing goes.
  sync->onRealTimeTick(1.0f);  // nothing moved: nothing sent
  EXPECT_TRUE(invokes("_root.guiManager.update_CleanAllRooms_Price").empty());
}

// ---- room info ----

class RoomInfo : public ShipScreen {
protected:
  // In flight in the ship view with a new cabin; the log is cleared before the selection, so the
  // info init is the only send.
  void SetUp() override {
    ShipScreen::SetUp();
    ship().leaveOrbit();
    open({GameState::ShipView});
    room = placeRoom(TempRooms::Cabin);
    ASSERT_NE(room, nullptr);
    movie->ClearInvokes();
    sync->onRoomSelected(room);
  }
  Room* room = nullptr;
};

TEST_F(RoomInfo, SelectingARoomShowsTenRowsOnceAndTheConditionWhenItMovesAPercent) {
  const auto init = invokes("_root.guiManager.roomInfo_InitData");
  ASSERT_EQ(init.size(), 1u);
  ASSERT_EQ(init[0][0].GetArraySize(), 10u);
  // Row 0, element 1 holds the room's name.
  EXPECT_EQ(init[0][0].GetArrayElement(0).GetArrayElement(1).GetString(), std::string(room->mName));
  EXPECT_TRUE(sync->isRoomInfoVisible());
  sync->onRoomSelected(room);  // the same room again
  EXPECT_EQ(invokes("_root.guiManager.roomInfo_InitData").size(), 1u);

  // Repairing by damage minus 0.300 leaves damage 0.300; deselecting and reselecting makes that
  // the last condition sent.
  room->repair(room->damage() - 0.300f, false);
  sync->onRoomSelected(nullptr);
  sync->onRoomSelected(room);
  const struct {
    float damage;
    std::size_t updates;
  } steps[] = {{0.305f, 0u}, {0.311f, 2u}};
  for (const auto& step : steps) {
    movie->ClearInvokes();
    room->repair(room->damage() - step.damage, false);
    sync->refreshRoomInfo();
    const auto updates = invokes("_root.guiManager.roomInfo_UpdateData");
    ASSERT_EQ(updates.size(), step.updates) << step.damage;
    if (step.updates) {
      EXPECT_EQ(updates[0][0].GetInt(), 2);
      EXPECT_NEAR(updates[0][1].GetNumber(), 1.0f - step.damage, 1e-5f);
      EXPECT_EQ(updates[1][0].GetInt(), 3);
    }
  }
}

TEST_F(RoomInfo, CheckboxesSwitchTheRoomOrWarn) {
  OrvantaTest::LogCapture log;
  const std::string countWarning = "RoomInfoCheckbox: falsche parameter anzahl oder falsche parameter typen";
  const std::string valueWarning = "RoomInfoCheckbox: param 2 enthält nicht erlaubten wert nur 0 und 1 erlaubt";
  const std::string indexWarning = "RoomInfoCheckbox: unsupported Index";
  const struct {
    std::vector<VScaleformValue> args;
    std::string warning;
  } cases[] = {{{VScaleformValue(5)}, countWarning},
               {{VScaleformValue(5), VScaleformValue(true)}, countWarning},
               {{VScaleformValue(5), VScaleformValue(2)}, valueWarning},
               {{VScaleformValue(7), VScaleformValue(1)}, indexWarning},
               {{VScaleformValue(8), VScaleformValue(1)}, ""},
               {{VScaleformValue(9), VScaleformValue(1)}, ""},
               {{VScaleformValue(5), VScaleformValue(1)}, ""}};
  for (const auto& c : cases) {
    // The log is cleared each round so each case's warnings are checked alone.
    log.lines.clear();
    call("roomInfo_Checkbox", c.args);
    EXPECT_EQ(log.texts(), c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
  }
  // After all cases the flags hold exactly the two closure bits.
  EXPECT_EQ(room->mOptionFlags, Room::ClosedToCrew | Room::ClosedToPassengers);
}

TEST_F(RoomInfo, APassengerCabinKeepsItsSecondSwitchSilently) {
  Room* cabin = placeRoom(TempRooms::PassengerCabin);
  ASSERT_NE(cabin, nullptr);
  movie->ClearInvokes();
  sync->onRoomSelected(cabin);
  const auto rows = invokes("_root.guiManager.roomInfo_InitData").at(0).at(0);
  // Element 2 of row 9 is -1 for this cabin.
  EXPECT_EQ(rows.GetArrayElement(9).GetArrayElement(2).GetInt(), -1);  // shown disabled
  OrvantaTest::LogCapture log;
  // The second switch is ignored with no warning and leaves the passenger bit clear.
  call("roomInfo_Checkbox", {VScaleformValue(9), VScaleformValue(1)});
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(cabin->mOptionFlags & Room::ClosedToPassengers, 0);
}

TEST_F(RoomInfo, LeavingTheShipViewHidesThePanelAndClearsTheSocialSlots) {
  sync->setSocialSlot(0, 3);
  // A member sits in one slot only: moving member 3 to slot 1 empties slot 0.
  sync->setSocialSlot(1, 3);  // the same member moves to the other slot
  EXPECT_EQ(sync->socialSlot(0), -1);
  EXPECT_EQ(sync->socialSlot(1), 3);
  // Setting ShipYard leaves the ship view: the panel hides and the slots are cleared.
  states.setState(GameState::ShipYard);
  states.commit();
  EXPECT_FALSE(sync->isRoomInfoVisible());
  EXPECT_EQ(sync->socialSlot(1), -1);
  EXPECT_FALSE(invokes("_root.guiManager.roomInfo_SetVisibility").back().at(0).GetBool());
}

TEST_F(RoomInfo, TheSelectModePausesWithoutTheMenuAndResumesOnAChoice) {
  // Adding a slot enters the select mode and pauses the game once through the links.
  call("roomInfo_addSocialSlot", {VScaleformValue(0)});
  states.commit();
  EXPECT_TRUE(states.isSet(GameState::SetSocialize));
  EXPECT_EQ(pauses, 1);
  // A choice fills the slot, ends the mode and resumes once; the select bar is shown, then hidden.
  call("selectMemberPressed", {VScaleformValue(2)});
  states.commit();
  EXPECT_FALSE(states.isSet(GameState::SetSocialize));
  EXPECT_EQ(sync->socialSlot(0), 2);
  EXPECT_EQ(resumes, 1);
  const auto bar = invokes("_root.guiManager.crewBar_showSelectBar");
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_TRUE(bar[0][0].GetBool());
  EXPECT_FALSE(bar[1][0].GetBool());
  // Outside the mode a press leaves the slots as they are.
  call("selectMemberPressed", {VScaleformValue(4)});  // outside select mode
  EXPECT_EQ(sync->socialSlot(0), 2);
}

// ---- customs ----

class Customs : public ShipScreen {
protected:
  void SetUp() override {
    ShipScreen::SetUp();
    station = planet->tradingStation();
    ASSERT_NE(station, nullptr);
    // Enough money that bribes are never refused for lack of it.
    world->mPlayer.addMoney(1.0e6f, TransactionType::Trade);
  }
  // Docks again with the log cleared and returns the first base-values send, empty when docking
  // starts no scan.
  std::vector<VScaleformValue> baseValues() {
    movie->ClearInvokes();
    ship().enterOrbit(planet);
    const auto sent = invokes("_root.guiManager.smuggle_setBaseValues");
    return sent.empty() ? std::vector<VScaleformValue>{} : sent.front();
  }
  Quill::FarlaneBase::TradingStation* station = nullptr;
};

TEST_F(Customs, IllegalLotsCountAtTheStationsAveragePrice) {
  station->setStockType(0, StockType::Illegal);
  station->setStockType(1, StockType::Illegal);
  ASSERT_NE(placeRoom(TempRooms::Cargo), nullptr);
  ASSERT_TRUE(world->mPlayer.addCargo(0, 3, 1.0f, true));
  ASSERT_TRUE(world->mPlayer.addCargo(1, 2, 1.0f, true));
  // Each illegal lot counts at the station's average price for its amount.
  const float value = station->getAveragePrice(0, 3) * 3.0f + station->getAveragePrice(1, 2) * 2.0f;
  const auto values = baseValues();
  ASSERT_EQ(values.size(), 9u);
  // The lot count is 3 + 2 = 5 units.
  EXPECT_EQ(values[0].GetInt(), 5);
  // The three bribe options are 10, 20 and 30 percent of that value, within one percent.
  for (int option = 0; option < 3; ++option)
    EXPECT_NEAR(values[3 + option].GetNumber(), 0.1f * static_cast<float>(option + 1) * value, 0.01f * value);
  // The scan starts last, and the commit applies the Smuggle state it set.
  EXPECT_EQ(paths().back(), "_root.guiManager.smuggle_start");
  states.commit();
  EXPECT_TRUE(states.isSet(GameState::Smuggle));
}

TEST_F(Customs, QuestGoodsAloneGiveTheirBribesFineAndDays) {
  // No illegal cargo: every base value comes from this quest good alone.
  world->mPlayer.mQuestGoods.push_back({1, "crate", 2, 300.0f, 50.0f, 5.0f});
  const auto values = baseValues();
  ASSERT_EQ(values.size(), 9u);
  EXPECT_EQ(values[0].GetInt(), 2);
  EXPECT_EQ(values[1].GetInt(), 50);
  EXPECT_EQ(values[2].GetInt(), 20);
  // The bribes rise in equal steps: 60, 120, 180.
  EXPECT_FLOAT_EQ(values[3].GetNumber(), 60.0f);
  EXPECT_FLOAT_EQ(values[4].GetNumber(), 120.0f);
  EXPECT_FLOAT_EQ(values[5].GetNumber(), 180.0f);
  EXPECT_FLOAT_EQ(values[6].GetNumber(), 0.2f);
  EXPECT_FLOAT_EQ(values[8].GetNumber(), 0.8f);
}

TEST_F(Customs, LegalCargoBringsNoScan) {
  // A producer's good is legal here, so ten units bring no scan and no Smuggle state.
  station->setStockType(0, StockType::Producer);
  ASSERT_NE(placeRoom(TempRooms::Cargo), nullptr);
  world->mPlayer.addCargo(0, 10, 1.0f, true);
  EXPECT_TRUE(baseValues().empty());
  states.commit();
  EXPECT_FALSE(states.isSet(GameState::Smuggle));
}

TEST_F(Customs, BribesOutsideTheOptionsOrTheMoneyAreIgnored) {
  world->mPlayer.mQuestGoods.push_back({1, "crate", 2, 300.0f, 50.0f, 5.0f});
  baseValues();
  // Money set to 50, below the cheapest bribe.
  world->mPlayer.addMoney(50.0f - money(), TransactionType::Trade);  // below the cheapest bribe of 60
  movie->ClearInvokes();
  // Options -1 and 3 are out of range and 0 is unaffordable; the two-argument call is ignored too.
  for (int option : {-1, 3, 0}) call("smuggle_bribe", {VScaleformValue(option)});
  call("smuggle_bribe", {VScaleformValue(0), VScaleformValue(1)});
  EXPECT_TRUE(invokes("_root.guiManager.smuggle_setScanResult").empty());
  EXPECT_FLOAT_EQ(money(), 50.0f);
}

TEST_F(Customs, BeingCaughtChargesASecondFineDrawBansAndThrowsTheShipOut) {
  world->mPlayer.mQuestGoods.push_back({1, "crate", 2, 300.0f, 50.0f, 5.0f});
  baseValues();
  // Without hackers the ship passes at most one scan in three: scan until caught.
  for (int n = 0; n < 200 && !planet->mCustomsScan.isCaught(); ++n) call("smuggle_getScanChance");
  ASSERT_TRUE(planet->mCustomsScan.isCaught());
  const float cash = money();
  // Finishing the scan once caught charges the fine, sets the ban and moves the ship out of orbit
  // to the solar view.
  call("smuggle_finish");
  states.commit();
  // Fifty is the cost checked here.
  EXPECT_FLOAT_EQ(cash - money(), 50.0f);  // no illegal cargo: the fine is the quest's share
  EXPECT_DOUBLE_EQ(planet->getRemainingBan(), 20.0);
  EXPECT_EQ(ship().getMovementState(), 2);
  EXPECT_EQ(ship().getOrbitedPlanet(), nullptr);
  EXPECT_TRUE(states.isSet(GameState::SolarView));
  EXPECT_FALSE(states.isSet(GameState::Smuggle));
}

// ---- shipped texts ----

// Every text the ship screen looks up is in the shipped database: the yard's offer of every room
// kind and ship model, the room info panel, the customs scan's effects, the four refusals of a room
// sale and the refused trade-in.
TEST_F(ShipScreen, EveryTextItLooksUpIsShipped) {
  using Quill::FarlaneBase::SpaceShipCatalogue;
  // Collects every text id looked up but absent from the shipped database.
  OrvantaTest::MissingTexts missing;
  Shipyard& yard = *planet->getShipyard();
  // Offers every room kind the catalogue has a current type for.
  for (int kind = 0; kind < SpaceShipCatalogue::RoomKindCount; ++kind)
    if (const RoomType* type = world->mShipCatalogue.getCurrentRoomType(kind)) yard.addRoomTypeOffer(type, 1.0f);
  // Every model but the small pirate ship, which no yard sells and which has no description.
  for (int model = 0; model < SpaceShipCatalogue::ShipModelCount; ++model)
    if (model != Quill::FarlaneBase::TempShips::PirateShipSmall)
      yard.addShipModelOffer(world->mShipCatalogue.getShipModel(model), 1.0f);

  // In flight, selecting a room sends the info panel's texts.
  ship().leaveOrbit();
  open({GameState::ShipView});
  Room* cargo = placeRoom(TempRooms::Cargo);
  ASSERT_NE(cargo, nullptr);
  sync->onRoomSelected(cargo);
  ASSERT_EQ(invokes("_root.guiManager.roomInfo_InitData").size(), 1u);
  sync->onRoomSelected(nullptr);

  // Docking with quest goods and the scan jammer: the whole offer, then the scan with every effect.
  world->mPlayer.mQuestGoods.push_back({1, "crate", 2, 300.0f, 50.0f, 5.0f});
  // With this research set the scan also sends its effects.
  ship().setResearchFlag(PlayerShipUISync::CustomsResearch, true);
  movie->ClearInvokes();
  // One dock sends the whole offer and the scan with every effect.
  ship().enterOrbit(planet);
  ASSERT_EQ(invokes("_root.guiManager.InitData_Items").size(), 1u);
  ASSERT_EQ(invokes("_root.guiManager.smuggle_setEffects").size(), 1u);
  // The scan ends before the yard opens.
  call("smuggle_finish");

  // A full hold, magazine and passenger deck, and a room fixed to the hull: each sale is refused.
  open({GameState::ShipYard, GameState::EditRooms});
  Room* magazine = placeRoom(TempRooms::AmmunitionSmall);
  Room* seats = placeRoom(TempRooms::PassengerCabin);
  ASSERT_NE(magazine, nullptr);
  ASSERT_NE(seats, nullptr);
  // Hold, magazine and passenger seats filled so each of those rooms refuses its sale.
  ASSERT_TRUE(world->mPlayer.addCargo(0, static_cast<int>(ship().getCargoCapacity()), 1.0f, true));
  ship().setAmmunition(0, ship().getAmmunitionCapacity());
  ASSERT_TRUE(world->mPlayer.addPassengers(ship().getPassengerSeats(), 1));
  Room* fixed = nullptr;
  for (const auto& room : ship().interior().rooms())
    if (room->mFixed) fixed = room.get();
  ASSERT_NE(fixed, nullptr);
  const std::size_t before = world->mPopupQueue.getPopups().size();
  // Four refusals: three full rooms and the fixed one.
  for (Room* room : {cargo, magazine, seats, fixed}) {
    sync->onRoomSelected(room);
    call("SoldRoom");
  }
  // Held cargo space refuses the trade-in, the fifth popup.
  world->mPlayer.setBlockedCargoSpace(1);
  world->mPlayer.addMoney(1.0e7f, TransactionType::Trade);
  call("BoughtShip", {VScaleformValue(sync->shipOffset() + 2)});
  // Four refused sales plus the refused trade-in.
  EXPECT_EQ(world->mPopupQueue.getPopups().size(), before + 5);

  // Lists missing ids in the failure message.
  std::ostringstream ids;
  for (int id : missing.ids) ids << id << ' ';
  EXPECT_TRUE(missing.ids.empty()) << "missing text ids: " << ids.str();
}

}  // namespace
