// The merchant screen: the market sent to the movie while trading, purchases and sales carried out
// for the movie, and the refreshes that keep the list current.
#include "interface/EconomyUISync.h"

#include "host/Game.h"
#include "host/VisionSignals.h"

#include "simulation/planets/TradingStation.h"

#include "FarlaneEnginePlugin/simulation/world/PlayerAboard.h"
#include "support/ShippedTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::FarlaneBase::GoodDefinition;
using Quill::FarlaneBase::TradingStation;
using Quill::FarlaneBase::TransactionType;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateMachine;

namespace {

// The eight column functions, in the order the sync calls them. A full push is these eight
// followed by one completion call.
constexpr const char* kFunctions[] = {
    "_root.guiManager.setMerchantData_RealArray",       "_root.guiManager.setMerchantData_PlanetStock",
    "_root.guiManager.setMerchantData_PlanetStockMax",  "_root.guiManager.setMerchantData_PlanetStockTypes",
    "_root.guiManager.setMerchantData_Prices",          "_root.guiManager.setMerchantData_StockTraits",
    "_root.guiManager.setMerchantData_PlanetTradeIndices", "_root.guiManager.setMerchantData_goodIconIndex"};
// The completion sent when the screen opens; kRefreshed ends every later refresh.
constexpr const char* kOpened = "_root.guiManager.setMerchantData_Complete";
constexpr const char* kRefreshed = "_root.guiManager.updateMerchantData_Complete";
// The only call sent in answer to a price query: the good and its average price.
constexpr const char* kPriceAnswer = "_root.guiManager.updateMerchantData_changePrice";

// Three goods (named Art, Artificial DNA and Beer in the shipped texts): good 0 half stocked,
// good 1 sold out, good 2 stocked as a producer good. The player's ship has one cargo hold of 6
// units, and the player has money.
class MerchantScreen : public OrvantaTest::PlayerAboard {
protected:
  void SetUp() override {
    Quill::QuillBase::defineGameStates(states);
    // The goods' names are read from the shipped texts by their text ids.
    ASSERT_TRUE(OrvantaTest::installShippedTexts()) << "build/Data/locadb missing";

    goods[0].nameTextId = 13;
    goods[0].iconNumber = 15;
    goods[1].nameTextId = 14;
    goods[1].iconNumber = 251;
    goods[2].nameTextId = 15;
    goods[2].iconNumber = 136;
    // The second argument is each good's maximum stock: the StockMax column is expected to send 20
    // and 10 for goods 0 and 2.
    station.addMarketEntry(100.0f, 20, 1.0f);
    station.addMarketEntry(200.0f, 20, 1.0f);
    station.addMarketEntry(50.0f, 10, 1.0f);
    // A fractional stock of 10.5. A purchase truncates it before trading, so buying 4 leaves 6.
    station.setStock(0, 10.5f);
    // Good 1 keeps no stock, so it is sold out and is listed only while the player carries it.
    station.setStockType(2, Quill::FarlaneBase::StockType::Producer);
    station.setStock(2, 5.0f);
    build(Quill::FarlaneBase::TempRooms::Cargo);
    // One cargo room gives 6 units of space, which the refused-trade cases rely on.
    ASSERT_EQ(ship.getCargoCapacity(), 6.0f);
    player.addMoney(10000.0f, TransactionType::Trade);

    links.player = &player;
    // The link reads orbited each time it is called, so a test can set it to null and the sync
    // sees no station.
    links.orbitedStation = decltype(links.orbitedStation)(
        [](void* self) { return static_cast<MerchantScreen*>(self)->orbited; }, this);
    links.goods = goods;
    links.daySignal = &daySignal;
    // Each achievement event is recorded with its value in events.
    links.achievementEventWithValue = decltype(links.achievementEventWithValue)(
        [](void* self, std::int32_t event, std::int32_t value) {
          static_cast<MerchantScreen*>(self)->events.push_back({event, value});
        },
        this);
    // Built before the Trade state is set, so nothing is sent until a test opens the screen.
    sync = std::make_unique<EconomyUISync>(movie.get(), &states, links);
  }
  // The sync is destroyed before the text database.
  void TearDown() override {
    sync.reset();
    UISync::DestroyUISync(UISyncType::LocaDatabase);
  }

  void setTrade(bool on) {
    // The sync reacts only after commit(), so the full push is already recorded when setTrade
    // returns.
    if (on) states.setState(GameState::Trade);
    else states.clearState(GameState::Trade);
    states.commit();
  }
  void open() {
    setTrade(true);
    // Cleared so that a test sees only the calls that follow opening.
    movie->ClearInvokes();
  }
  void call(const char* name, std::vector<VScaleformValue> args) {
    // An empty argument list is passed as a null pointer with a count of zero.
    movie->ExternalCall(name, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  void traded(int good, int amount) { call("playerTraded", {VScaleformValue(good), VScaleformValue(amount)}); }
  std::vector<std::string> paths() const {
    std::vector<std::string> found;
    for (const auto& r : movie->GetInvokes()) found.push_back(r.path);
    return found;
  }
  // The last array sent to the function.
  VScaleformValue lastArray(const char* path) const {
    // Only calls with exactly one argument count. If there are none, the default value comes back,
    // and its size is read as 0.
    VScaleformValue array;
    for (const auto& r : movie->GetInvokes()) {
      if (r.path == path && r.args.size() == 1) array = r.args[0];
    }
    return array;
  }
  std::vector<int> listedGoods() const {
    // The goods listed are the indices in the first column.
    const VScaleformValue array = lastArray(kFunctions[0]);
    std::vector<int> list;
    for (unsigned i = 0; i < array.GetArraySize(); ++i) list.push_back(array.GetArrayElement(i).GetInt());
    return list;
  }
  int cargoOf(int good) const {
    const auto* lot = player.findCargo(good);
    // 0 when the player carries no lot of the good.
    return lot ? lot->amount : 0;
  }
  std::vector<std::string> fullPush(const char* completion) const {
    // All eight columns in order, then the given completion call.
    std::vector<std::string> expected(std::begin(kFunctions), std::end(kFunctions));
    expected.push_back(completion);
    return expected;
  }

  VScaleformMovieInstancePtr movie{new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720)};
  VisionSignals bridge;
  GameStateMachine states;
  std::array<GoodDefinition, 3> goods{};
  TradingStation station;
  // Points at the fixture's station by default; tests set it to null to leave orbit.
  TradingStation* orbited = &station;
  Quill::QuillBase::Signal<void (*)(double)> daySignal;
  EconomyUISyncLinks links;
  std::vector<std::pair<std::int32_t, std::int32_t>> events;
  std::unique_ptr<EconomyUISync> sync;
};

TEST_F(MerchantScreen, OpeningSendsTheMarketInColumnsOfTheListedGoods) {
  const float price0 = station.entry(0).price;
  const float price2 = station.entry(2).price;
  // Opening sends every column, then the opening completion.
  setTrade(true);
  EXPECT_EQ(paths(), fullPush(kOpened));
  EXPECT_EQ(listedGoods(), (std::vector<int>{0, 2}));  // good 1 is sold out and not carried

  struct Column {
    const char* path;
    std::vector<VScaleformValue> values;
  };
  // One value per listed good, for goods 0 and 2. Stocks are numbers (10.5 and 5), maximum stocks
  // are ints, and names are strings.
  const std::vector<Column> columns = {
      {kFunctions[1], {VScaleformValue(10.5f), VScaleformValue(5.0f)}},
      {kFunctions[2], {VScaleformValue(20), VScaleformValue(10)}},
      {kFunctions[3], {VScaleformValue("Art"), VScaleformValue("Beer")}},
      {kFunctions[4], {VScaleformValue(price0), VScaleformValue(price2)}},
      {kFunctions[5], {VScaleformValue(station.entry(0).stockType), VScaleformValue(station.entry(2).stockType)}},
      {kFunctions[6], {VScaleformValue(0), VScaleformValue(2)}},
      {kFunctions[7], {VScaleformValue(15), VScaleformValue(136)}},
  };
  for (const Column& column : columns) {
    const VScaleformValue array = lastArray(column.path);
    ASSERT_EQ(array.GetArraySize(), column.values.size()) << column.path;
    for (unsigned i = 0; i < column.values.size(); ++i) {
      const VScaleformValue element = array.GetArrayElement(i);
      const VScaleformValue& want = column.values[i];
      // The kind of the expected value decides the check: strings are compared as text, numbers
      // within float tolerance, and anything else as an int.
      if (want.IsString()) {
        EXPECT_STREQ(element.GetString(), want.GetString()) << column.path << " " << i;
      } else if (want.IsNumber()) {
        EXPECT_TRUE(element.IsNumber()) << column.path << " " << i;
        EXPECT_FLOAT_EQ(element.GetNumber(), want.GetNumber()) << column.path << " " << i;
      } else {
        EXPECT_TRUE(element.IsInt()) << column.path << " " << i;
        EXPECT_EQ(element.GetInt(), want.GetInt()) << column.path << " " << i;
      }
    }
  }
}

TEST_F(MerchantScreen, OpensOnlyWithAStationAndAMovie) {
  orbited = nullptr;
  // With no station, opening sends nothing, and a purchase (-1) adds no cargo.
  setTrade(true);
  EXPECT_TRUE(paths().empty());
  traded(0, -1);
  EXPECT_EQ(cargoOf(0), 0);
  EXPECT_TRUE(paths().empty());
  setTrade(false);

  // A sync with no movie never opens a station, even while trade is on and a station is orbited.
  EconomyUISync blind(nullptr, &states, links);
  orbited = &station;
  setTrade(true);
  EXPECT_EQ(blind.getOpenStation(), nullptr);
  // Both syncs follow the same state machine; only the one with a movie opens the station.
  EXPECT_EQ(sync->getOpenStation(), &station);
}

TEST_F(MerchantScreen, BuyingPaysTakesStockAndRefreshes) {
  open();
  // Read before trading, because the trade changes the stock that the average price depends on.
  const float unitPrice = station.getAveragePrice(0, -4);
  // A negative amount buys: -4 buys 4 units.
  traded(0, -4);
  EXPECT_EQ(cargoOf(0), 4);
  EXPECT_FLOAT_EQ(player.getMoney(), 10000.0f - 4.0f * unitPrice);
  // 10.5 is truncated to 10, and the 4 units bought leave 6.
  EXPECT_EQ(station.getStock(0), 6.0f);  // truncated before the trade
  EXPECT_EQ(paths(), fullPush(kRefreshed));
  EXPECT_FLOAT_EQ(lastArray(kFunctions[1]).GetArrayElement(0).GetNumber(), 6.0f);
  // Exactly one trade event, with value 0.
  EXPECT_EQ(events, (std::vector<std::pair<std::int32_t, std::int32_t>>{{EconomyUISync::GoodsTradedEvent, 0}}));
}

TEST_F(MerchantScreen, SellingCreditsRaisesStockAndListsACarriedSoldOutGood) {
  // Carrying 3 units of good 1 puts it on the list even though the station stocks none.
  player.addCargo(1, 3, 150.0f, true);
  setTrade(true);
  EXPECT_EQ(listedGoods(), (std::vector<int>{0, 1, 2}));
  movie->ClearInvokes();
  // A positive amount sells; the price is read before the stock rises.
  const float unitPrice = station.getAveragePrice(1, 3);
  traded(1, 3);
  EXPECT_FLOAT_EQ(player.getMoney(), 10000.0f + 3.0f * unitPrice);
  EXPECT_EQ(player.findCargo(1), nullptr) << "a lot sold out is removed";
  // The station's stock goes from 0 to 3.
  EXPECT_EQ(station.getStock(1), 3.0f);
  EXPECT_EQ(paths(), fullPush(kRefreshed));
  EXPECT_EQ(listedGoods(), (std::vector<int>{0, 1, 2})) << "still stocked by the station";
  EXPECT_TRUE(events.empty()) << "sales raise no achievement event";
}

TEST_F(MerchantScreen, RefusedTradesChangeAndSendNothing) {
  // 2 of the 6 cargo units are taken, so 4 are free.
  player.addCargo(2, 2, 40.0f, true);  // 4 units of space left
  struct Case {
    const char* label;
    std::vector<VScaleformValue> args;
    float money;
  };
  // Each case fails one check, and the state must be unchanged afterwards. Buying 5 needs more
  // than the 4 free units. Selling 3 of good 2 is more than the 2 carried. With money 1.0, buying
  // 2 units cannot be paid. Good 3 and good -1 are not on the station's market. The smallest int,
  // a number instead of an int, and a missing amount are all refused.
  const std::vector<Case> cases = {
      {"buying beyond the free space", {VScaleformValue(0), VScaleformValue(-5)}, 10000.0f},
      {"selling more than carried", {VScaleformValue(2), VScaleformValue(3)}, 10000.0f},
      {"selling what is not carried", {VScaleformValue(0), VScaleformValue(1)}, 10000.0f},
      {"buying beyond the money", {VScaleformValue(0), VScaleformValue(-2)}, 1.0f},
      {"a good the station does not trade", {VScaleformValue(3), VScaleformValue(-1)}, 10000.0f},
      {"a negative good", {VScaleformValue(-1), VScaleformValue(-1)}, 10000.0f},
      {"the smallest int", {VScaleformValue(2), VScaleformValue(-2147483647 - 1)}, 10000.0f},
      {"an amount as a number", {VScaleformValue(0), VScaleformValue(-1.0f)}, 10000.0f},
      {"one argument", {VScaleformValue(0)}, 10000.0f},
  };
  open();
  for (const Case& c : cases) {
    // Adding the difference sets the money to exactly c.money.
    player.addMoney(c.money - player.getMoney(), TransactionType::Trade);
    movie->ClearInvokes();
    call("playerTraded", c.args);
    EXPECT_TRUE(paths().empty()) << c.label;
    EXPECT_FLOAT_EQ(player.getMoney(), c.money) << c.label;
    EXPECT_EQ(cargoOf(0), 0) << c.label;
    EXPECT_EQ(cargoOf(2), 2) << c.label;
    EXPECT_EQ(station.getStock(0), 10.5f) << c.label;
    EXPECT_EQ(station.getStock(2), 5.0f) << c.label;
  }
  EXPECT_TRUE(events.empty());

  // Exactly affordable is allowed.
  player.addMoney(station.getAveragePrice(0, -2) * 2.0f - player.getMoney(), TransactionType::Trade);
  traded(0, -2);
  EXPECT_EQ(cargoOf(0), 2);
}

TEST_F(MerchantScreen, AZeroTradeOnlyRefreshes) {
  open();
  // An amount of 0 trades nothing but still refreshes the list.
  traded(0, 0);
  EXPECT_EQ(paths(), fullPush(kRefreshed));
  EXPECT_EQ(station.getStock(0), 10.5f);
  EXPECT_FLOAT_EQ(player.getMoney(), 10000.0f);
}

TEST_F(MerchantScreen, PriceQueriesAnswerWithoutChangingTheGame) {
  open();
  // 0 asks for the listed price, -3 for a purchase of three, and 4 for a sale of four.
  for (int amount : {0, -3, 4}) {
    movie->ClearInvokes();
    call("merchantTransactionUpdated", {VScaleformValue(0), VScaleformValue(amount)});
    ASSERT_EQ(paths(), std::vector<std::string>{kPriceAnswer}) << amount;
    const auto& args = movie->GetInvokes().back().args;
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0].GetInt(), 0);
    EXPECT_FLOAT_EQ(args[1].GetNumber(), station.getAveragePrice(0, amount)) << amount;
  }
  // At amount 0, the average price equals the entry's listed price.
  EXPECT_FLOAT_EQ(station.getAveragePrice(0, 0), station.entry(0).price);
  EXPECT_EQ(station.getStock(0), 10.5f);

  movie->ClearInvokes();
  // Good 7 is not on the market, so no price is sent.
  call("merchantTransactionUpdated", {VScaleformValue(7), VScaleformValue(1)});
  EXPECT_TRUE(paths().empty()) << "no price for a good the station does not trade";
}

TEST_F(MerchantScreen, RefreshesOnTheDayAndClipboardActionsOnlyWhileOpen) {
  // Before the screen opens, neither the day signal nor the clipboard actions send anything.
  daySignal.emit(1.0);
  call("ClipboardCredit_Borrow", {});
  EXPECT_TRUE(paths().empty());

  open();
  daySignal.emit(2.0);
  EXPECT_EQ(paths(), fullPush(kRefreshed));
  // While the screen is open, each of these clipboard actions refreshes the whole list.
  for (const char* name : {"ClipboardCredit_Borrow", "ClipboardCredit_Repay", "ClipboardCargoDumped"}) {
    movie->ClearInvokes();
    call(name, {VScaleformValue(3)});
    EXPECT_EQ(paths(), fullPush(kRefreshed)) << name;
  }

  // After trade ends, the day signal, trades and price queries are all ignored, and the open
  // station is cleared.
  setTrade(false);
  movie->ClearInvokes();
  daySignal.emit(3.0);
  traded(0, -1);
  call("merchantTransactionUpdated", {VScaleformValue(0), VScaleformValue(1)});
  EXPECT_TRUE(paths().empty());
  EXPECT_EQ(cargoOf(0), 0);
  EXPECT_EQ(sync->getOpenStation(), nullptr);
}

TEST_F(MerchantScreen, TheRegistryMakesItFromTheGameLinks) {
  // The registry's game links are saved here and restored at the end, so tests that run later see
  // the original links.
  UISyncGameLinks saved = UISync::mRegistry.game;
  UISync::mRegistry.game.states = &states;
  UISync::CreateUISync(movie.get(), UISyncType::Economy);
  // Without economy links, the registry makes no economy sync.
  EXPECT_EQ(UISync::mRegistry[UISyncType::Economy], nullptr) << "no player to trade with";

  UISync::mRegistry.game.economy = &links;
  UISync::CreateUISync(movie.get(), UISyncType::Economy);
  auto* made = UISync::mRegistry.get<EconomyUISync>(UISyncType::Economy);
  ASSERT_NE(made, nullptr);
  sync.reset();  // one merchant at a time
  setTrade(true);
  EXPECT_EQ(made->getOpenStation(), &station);
  // Destroyed before the saved links are restored.
  UISync::DestroyUISync(UISyncType::Economy);
  UISync::mRegistry.game = saved;
}

}  // namespace
