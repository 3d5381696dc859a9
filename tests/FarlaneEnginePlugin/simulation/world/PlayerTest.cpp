/*
 * Checks the Player's money, cargo packets, signals, finance records and save/load inside a ship
 * with six cargo holds and one ammunition store. Payments are never refused, so money can fall
 * below zero, while cargo operations either succeed in full or return false and change nothing.
 * Cargo is kept as one packet per good with an amount and the total paid. Buying merges into a
 * packet, while selling and dumping take units back out at the packet's average price. SignalLog
 * records the changed, money and cargo signals in one list, so their relative order can be
 * checked.
 */
#include "PlayerAboard.h"

#include "framework/Statistics.h"
#include "orvanta.pb.h"
#include "support/LocaTexts.h"

#include <string>
#include <vector>

namespace {

using namespace OrvantaTest;
using Quill::FarlaneBase::TempTradingGood;

// Records the order of the player's money and cargo signals.
struct SignalLog {
  // Each callback is bound to its member before being connected, and all three write into the same
  // lines vector, which keeps their relative order.
  explicit SignalLog(Player& player) {
    changed.bind<&SignalLog::onChanged>(this);
    money.bind<&SignalLog::onMoney>(this);
    cargo.bind<&SignalLog::onCargo>(this);
    changed.connect(player.mChangedSignal);
    money.connect(player.mMoneyChangedSignal);
    cargo.connect(player.mCargoChangedSignal);
  }
  void onChanged() { lines.push_back("changed"); }
  void onMoney(float amount, int reason) {
    // Amounts are cut to int; buying 3 units at 10 logs "money -30 0", with the reason as its
    // number.
    lines.push_back("money " + std::to_string(static_cast<int>(amount)) + " " + std::to_string(reason));
  }
  // Logs the number of packets, not units: two goods give "cargo 2".
  void onCargo(const Player::CargoList* list) { lines.push_back("cargo " + std::to_string(list->size())); }

  std::vector<std::string> lines;
  Quill::QuillBase::Callback<void (*)()> changed;
  Quill::QuillBase::Callback<void (*)(float, int)> money;
  Quill::QuillBase::Callback<void (*)(const Player::CargoList*)> cargo;
};

// The player's ship with six cargo holds (36 units) and an ammunition store.
struct PlayerInItsShip : PlayerAboard {
  // Runs before each test; hold() then reads 6 * 6 = 36, as asserted further down.
  void SetUp() override {
    build(TempRooms::Cargo, Holds);
    build(TempRooms::AmmunitionSmall);
  }
  static constexpr int Holds = 6;
  // Capacity cut to whole units.
  std::int32_t hold() const { return static_cast<std::int32_t>(ship.getCargoCapacity()); }
};

TEST_F(PlayerInItsShip, NewPlayerHoldsOnlyItsInitialMoney) {
  // The third constructor argument is the starting money; the fixture's player gets none.
  Player rich(ship, world(), 250.0f);
  EXPECT_EQ(rich.getMoney(), 250.0f);
  EXPECT_EQ(player.getMoney(), 0.0f);
  EXPECT_TRUE(player.getCargo().empty());
  // Both values are 2 for a new player; the load test below checks that the kind survives.
  EXPECT_EQ(player.getTaskEnvironmentKind(), 2);
  EXPECT_EQ(player.getPassengerState(), 2);
  EXPECT_EQ(player.context().mPlayer, &player);
}

TEST_F(PlayerInItsShip, PaymentsAreNeverRefusedAndMoneyMayGoNegative) {
  player.addMoney(100.0f, TransactionType::StartCapital);
  // Adds 3 * 10 = 30 rounds of type 1 and costs 3 * 50 = 150, taking 100 down to -50.
  player.buyAmmo(3, 1, 10, 50);
  EXPECT_EQ(player.getMoney(), -50.0f);
  EXPECT_EQ(ship.getAmmunition(1), 30);
  EXPECT_TRUE(player.addCargo(Beer, 2, 100.0f, false));
  // Two units at 100 each take another 200 off.
  EXPECT_EQ(player.getMoney(), -250.0f);
  // Every change of money is an achievement event.
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{16, -1}, {16, -1}, {16, -1}}));
}

TEST_F(PlayerInItsShip, MoneyReachesTheFinanceLogWithItsReason) {
  double now = 3.0;
  Statistics log;
  StatisticsContext context;
  // The time delegate reads now through its void* context; all five transactions happen at time 3,
  // inside the 0 to 10 window queried below.
  context.gameTime = decltype(context.gameTime)([](void* t) { return *static_cast<double*>(t); }, &now);
  context.money = decltype(context.money)::bind<&Player::getMoney>(&player);
  context.moneyChangedSignal = &player.mMoneyChangedSignal;
  log.open(context);

  player.addMoney(1000.0f, TransactionType::StartCapital);
  ASSERT_TRUE(player.addCargo(Beer, 4, 25.0f, false));
  ASSERT_TRUE(player.removeCargo(Beer, 1, 40.0f));
  player.buyAmmo(2, 0, 5, 30);
  // A free packet moves no money, so nothing is added to the log.
  ASSERT_TRUE(player.addCargo(Wine, 1, 500.0f, true));

  // Four beer at 25 cost 100, one sold at 40 earns 40, and 2 * 30 of ammunition counts as a ship
  // expense.
  EXPECT_FLOAT_EQ(log.getExpenses(0.0, 10.0, TransactionType::Trade), -100.0f);
  EXPECT_FLOAT_EQ(log.getIncome(0.0, 10.0, TransactionType::Trade), 40.0f);
  EXPECT_FLOAT_EQ(log.getExpenses(0.0, 10.0, TransactionType::Ship), -60.0f);
  EXPECT_FLOAT_EQ(log.getIncome(0.0, 10.0, TransactionType::StartCapital), 1000.0f);
  // 1000 - 100 + 40 - 60 = 880, the player's money.
  EXPECT_FLOAT_EQ(log.getBalanceUntil(10.0), player.getMoney());
}

TEST_F(PlayerInItsShip, BuyingRaisesChangedMoneyAndCargoInOrder) {
  SignalLog log(player);
  ASSERT_TRUE(player.addCargo(Beer, 3, 10.0f, false));
  // Order on a first purchase: changed, then the money change, then the cargo list with one
  // packet.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"changed", "money -30 0", "cargo 1"}));
  EXPECT_EQ(player.getMoney(), -30.0f);

  log.lines.clear();
  ASSERT_TRUE(player.addCargo(Beer, 2, 20.0f, false));
  // A merge raises the changed signal a second time.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"changed", "money -40 0", "changed", "cargo 1"}));
  ASSERT_EQ(player.getCargo().size(), 1u);
  EXPECT_EQ(player.getCargo()[0].amount, 5);
  // 3 * 10 + 2 * 20 = 70 paid for 5 units, an average of 14.
  EXPECT_FLOAT_EQ(player.getCargo()[0].totalPrice, 70.0f);
  EXPECT_FLOAT_EQ(player.getCargo()[0].averagePrice(), 14.0f);

  log.lines.clear();
  ASSERT_TRUE(player.addCargo(Wine, 1, 8.0f, true));
  // A free packet raises only the cargo signal, with no money change.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"cargo 2"}));
  ASSERT_TRUE(player.addCargo(Wine, 1, 8.0f, true));
  // lines is not cleared, so the first entry remains; merging the second free unit adds changed
  // before cargo.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"cargo 2", "changed", "cargo 2"}));
}

TEST_F(PlayerInItsShip, FreePacketsCarryTheirValueWithoutPayment) {
  ASSERT_TRUE(player.addCargo(Wine, 4, 12.5f, true));
  EXPECT_EQ(player.getMoney(), 0.0f);
  // 4 * 12.5 = 50 is recorded as value though nothing was paid; a good not carried is worth 0.
  EXPECT_FLOAT_EQ(player.getCargoValue(Wine), 50.0f);
  EXPECT_EQ(player.getCargoValue(Beer), 0.0f);
}

TEST_F(PlayerInItsShip, SellingTakesTheAveragePricePaidOffThePacket) {
  ASSERT_TRUE(player.addCargo(Beer, 3, 10.0f, false));
  ASSERT_TRUE(player.addCargo(Wine, 1, 5.0f, false));
  ASSERT_TRUE(player.addCargo(Beer, 2, 20.0f, false));
  const float before = player.getMoney();

  // The average is 70 / 5 = 14, so selling 2 takes 28 off the total, leaving 42 for 3 units, while
  // the player receives 2 * 15.
  ASSERT_TRUE(player.removeCargo(Beer, 2, 15.0f));
  EXPECT_EQ(player.getMoney(), before + 30.0f);
  EXPECT_EQ(player.findCargo(Beer)->amount, 3);
  EXPECT_FLOAT_EQ(player.findCargo(Beer)->totalPrice, 42.0f);

  // Selling the last 3 removes the emptied packet and brings the income to 30 + 45 = 75.
  ASSERT_TRUE(player.removeCargo(Beer, 3, 15.0f));
  ASSERT_EQ(player.getCargo().size(), 1u);
  EXPECT_EQ(player.getCargo()[0].good, Wine);
  EXPECT_EQ(player.getMoney(), before + 75.0f);

  // Dumping discards units without payment.
  ASSERT_TRUE(player.dumpCargo(Wine, 1));
  EXPECT_TRUE(player.getCargo().empty());
  EXPECT_EQ(player.getMoney(), before + 75.0f);
}

TEST_F(PlayerInItsShip, RefusedCargoOperationsChangeNothing) {
  // With 36 units of space, beer is 32.
  const std::int32_t beer = hold() - 4;  // leaves room for four
  ASSERT_TRUE(player.addCargo(Beer, beer, 10.0f, false));
  SignalLog log(player);
  // A braced list evaluates its elements left to right, so the operations run in the listed order,
  // all after the log is connected.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"more than the free space", player.addCargo(Wine, 5, 1.0f, false)},
      {"sell more than the packet", player.removeCargo(Beer, beer + 1, 1.0f)},
      {"sell a good not carried", player.removeCargo(Wine, 1, 1.0f)},
      {"dump more than the packet", player.dumpCargo(Beer, beer + 1)},
      {"dump a good not carried", player.dumpCargo(Wine, 1)},
      {"add no units", player.addCargo(Wine, 0, 1.0f, false)},
      {"add negative units", player.addCargo(Beer, -3, 10.0f, false)},
      {"sell negative units", player.removeCargo(Beer, -3, 10.0f)},
      {"dump no units", player.dumpCargo(Beer, 0)},
  };
  for (const auto& [what, result] : cases) EXPECT_FALSE(result) << what;
  // No refused operation raises any signal.
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(player.getMoney(), -10.0f * static_cast<float>(beer));
  ASSERT_EQ(player.getCargo().size(), 1u);
  EXPECT_EQ(player.getCargo()[0].amount, beer);
  // The four free units still take wine, so none of the refusals used space.
  EXPECT_TRUE(player.addCargo(Wine, 4, 1.0f, false));
}

TEST_F(PlayerInItsShip, CargoAndBlockedSpaceShareTheHolds) {
  ASSERT_EQ(hold(), 6 * Holds);
  player.setBlockedCargoSpace(10);
  ASSERT_TRUE(player.addCargo(Beer, 12, 1.0f, false));
  ASSERT_TRUE(player.addCargo(Wine, 8, 1.0f, false));
  // Blocked space counts as used: 10 + 12 + 8 = 30.
  EXPECT_EQ(player.getFreeCargoSpace(), hold() - 30);
  EXPECT_EQ(player.getUsedCargoSpace(), 30);
  // Filling exactly to capacity succeeds; one more unit is refused.
  EXPECT_TRUE(player.addCargo(Beer, hold() - 30, 1.0f, false));
  EXPECT_FALSE(player.addCargo(Beer, 1, 1.0f, false));
}

TEST_F(PlayerInItsShip, CargoLotsFollowTheHold) {
  ASSERT_TRUE(player.addCargo(Wine, 2, 1.0f, false));
  ASSERT_TRUE(player.addCargo(Beer, 5, 1.0f, false));
  // Lots come in the order the goods were added.
  const auto lots = player.getCargoLots();
  ASSERT_EQ(lots.size(), 2u);
  EXPECT_EQ(lots[0].good, Wine);
  EXPECT_EQ(lots[1].amount, 5);
}

TEST_F(PlayerInItsShip, SaveAndLoadKeepMoneyCargoAndDraws) {
  player.addMoney(1234.5f, TransactionType::StartCapital);
  ASSERT_TRUE(player.addCargo(Wine, 3, 7.0f, false));
  ASSERT_TRUE(player.addCargo(Beer, 2, 4.5f, true));
  player.setBlockedCargoSpace(6);
  player.setUniformColour(7);
  player.setLastUniqueScriptId(41);
  // One draw advances the generator before saving, so the comparison at the end checks its current
  // state.
  player.random().nextUInt();

  OrvantaPB::Player message;
  player.save(message);
  std::string bytes;
  // Round-tripping through bytes checks what survives serialization, not just the in-memory
  // message.
  ASSERT_TRUE(message.SerializePartialToString(&bytes));
  OrvantaPB::Player parsed;
  ASSERT_TRUE(parsed.ParsePartialFromString(bytes));

  RoomTest::RoomWorld otherRooms;
  // Loaded into a player on a different ship, so nothing comes from the original ship.
  Player loaded(*otherRooms.ship, world());
  ASSERT_TRUE(loaded.load(parsed).ok());
  EXPECT_EQ(loaded.getMoney(), player.getMoney());
  ASSERT_EQ(loaded.getCargo().size(), 2u);
  EXPECT_EQ(loaded.getCargo()[0].good, Wine);
  EXPECT_EQ(loaded.getCargo()[0].amount, 3);
  EXPECT_FLOAT_EQ(loaded.getCargo()[0].totalPrice, 21.0f);
  // The free beer keeps its value, 2 * 4.5 = 9.
  EXPECT_FLOAT_EQ(loaded.getCargoValue(Beer), 9.0f);
  EXPECT_EQ(loaded.getBlockedCargoSpace(), 6);
  EXPECT_EQ(loaded.getUniformColour(), 7);
  EXPECT_EQ(loaded.getLastUniqueScriptId(), 41u);
  EXPECT_EQ(loaded.getTaskEnvironmentKind(), 2);
  // Equal next draws show the generator state was restored.
  EXPECT_EQ(loaded.random().nextUInt(), player.random().nextUInt());
}

TEST_F(PlayerInItsShip, LoadSkipsEmptyPacketsAndKeepsColourWhenAbsent) {
  OrvantaPB::Player message;
  player.save(message);
  // The fixture's player has no cargo, so the message holds only the two packets added here.
  message.clear_uniform_colour();
  auto* empty = message.add_cargo();
  empty->set_good(Beer);
  empty->set_amount(0);
  empty->set_total_price(0.0f);
  auto* wine = message.add_cargo();
  wine->set_good(Wine);
  wine->set_amount(2);
  wine->set_total_price(3.0f);

  player.setUniformColour(4);
  ASSERT_TRUE(player.load(message).ok());
  // The zero-amount beer packet is dropped and only the wine remains.
  ASSERT_EQ(player.getCargo().size(), 1u);
  EXPECT_EQ(player.getCargo()[0].good, Wine);
  // An absent colour field leaves the colour set before loading.
  EXPECT_EQ(player.getUniformColour(), 4);
}

TEST(PlayerTexts, CapacityPopupTextsHaveEnglishText) {
  const std::vector<int> ids = {Player::CargoLostTitleText,      Player::CargoLostText,
                                Player::CargoLostButtonText,     Player::AmmunitionLostTitleText,
                                Player::AmmunitionLostText,      Player::AmmunitionLostButtonText};
  // The helper returns the ids lacking English text, so an empty list means all six have one.
  EXPECT_EQ(idsWithoutEnglishText(ids), std::vector<int>{});
}

}  // namespace
