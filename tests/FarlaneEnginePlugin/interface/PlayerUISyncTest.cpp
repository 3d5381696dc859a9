// The player's figures in the interface: money, the finance page with its graph, tables and
// lenders, the overview page and the cargo figures, on a started game.
#include "interface/PlayerUISync.h"

#include "FarlaneEnginePlugin/interface/ScreenWorld.h"

#include "framework/TransactionType.h"
#include "simulation/world/Player.h"

#include <cmath>

using namespace Quill::Farlane;
using Quill::FarlaneBase::TransactionType;
using Quill::QuillBase::GameState;

namespace {

constexpr const char* Graph = "_root.guiManager.updateClipboardFinances_graph";
constexpr const char* Tables = "_root.guiManager.updateClipboardFinances_data";
constexpr const char* Credits = "_root.guiManager.updateClipboardCredits";
constexpr const char* Overview = "_root.guiManager.clipboard_initOverview";

// Three ammunition types of 10, 5 and 2 units a pack, and pilots of 0.2, 0.4, 0.6 and 0.8.
struct Pages : PlayerPageSources {
  float bestPilotSkill(std::int32_t shift) const override { return 0.2f * static_cast<float>(shift + 1); }
  bool ammunition(std::int32_t type, AmmunitionDefinitionView& out) const override {
    if (type < 0 || type > 2) return false;
    const std::int32_t perPack[] = {10, 5, 2};
    out = AmmunitionDefinitionView{type, 100 + type, perPack[type], 7};
    return true;
  }
};

class PlayerScreen : public OrvantaTest::ScreenWorld {
protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    sync = std::make_unique<PlayerUISync>(movie.get(), PlayerUISyncLinks{world.get(), &states, &pages});
    movie->ClearInvokes();
  }
  void TearDown() override {
    sync.reset();
    ScreenWorld::TearDown();
  }
  void openFinancePage() {
    states.setState(GameState::Clipboard);
    states.setState(GameState::ClipboardFinance);
    call("Clipboard_SetActiveScreen", {VScaleformValue(2)});
  }
  // The pairs of a point or grid array.
  static std::vector<std::pair<float, float>> pairs(const VScaleformValue& array) {
    std::vector<std::pair<float, float>> out;
    for (unsigned i = 0; i + 1 < array.GetArraySize(); i += 2)
      out.emplace_back(array.GetArrayElement(i).GetNumber(), array.GetArrayElement(i + 1).GetNumber());
    return out;
  }
  Quill::FarlaneBase::Player& player() { return world->mPlayer; }
  // The start ship has no hold: a cargo room of 6 units joins it.
  void addCargoHold() {
    const auto* cargo = world->mShipCatalogue.getCurrentRoomType(0);
    ASSERT_NE(cargo, nullptr);
    ASSERT_TRUE(world->mPlayerShip.interior().canPlaceRoom(2, cargo->mPlacementFlag, 1, cargo->mWidth, nullptr));
    world->mPlayerShip.interior().addRoom(2, 1, *cargo, true);
    world->mPlayerShip.recalculateShipValues();
    ASSERT_GE(player().getFreeCargoSpace(), 3);
  }

  Pages pages;
  std::unique_ptr<PlayerUISync> sync;
};

TEST_F(PlayerScreen, GraphWindowFollowsZoomAndScrollAndNeverStartsBeforeTheGame) {
  world->mClock.setGameTime(0.0);
  openFinancePage();
  auto graph = invokes(Graph);
  ASSERT_EQ(graph.size(), 1u);
  ASSERT_EQ(graph[0].size(), 5u);
  // At game time 0 the 20-day window is [0, 20] and only its first point exists.
  EXPECT_EQ(graph[0][0].GetArraySize(), 10u);
  EXPECT_EQ(graph[0][1].GetArraySize(), 10u);
  for (unsigned series = 2; series < 5; ++series) EXPECT_EQ(graph[0][series].GetArraySize(), 2u) << series;
  EXPECT_FLOAT_EQ(invokes(Tables)[0][0].GetArrayElement(1).GetNumber(), 20.0f);
  EXPECT_EQ(invokes(Credits).size(), 1u);

  // A scroll while the game is younger than the window changes nothing of it.
  world->mClock.setGameTime(30.0);
  struct Step {
    const char* call;
    VScaleformValue argument;
    int zoomAfter;
    float windowStart;  // first time-grid line lies one step past it
  } steps[] = {
      {"ClipboardGraphScrolled", VScaleformValue(1.0f), 1, 11.0f},  // ends at now + 1 = 31
      {"ClipboardGraphScrolled", VScaleformValue(0.0f), 1, 0.0f},
      {"ClipboardZoomButton", VScaleformValue(0), 0, 0.0f},
      {"ClipboardZoomButton", VScaleformValue(0), 0, 0.0f},  // at the limit: unchanged, still drawn
      {"ClipboardZoomButton", VScaleformValue(1), 1, 0.0f},
      {"ClipboardZoomButton", VScaleformValue(7), 1, 0.0f},
  };
  for (const Step& step : steps) {
    movie->ClearInvokes();
    call(step.call, {step.argument});
    SCOPED_TRACE(std::string(step.call) + " " + step.argument.ToText());
    EXPECT_EQ(sync->getZoomIndex(), step.zoomAfter);
    ASSERT_EQ(invokes(Graph).size(), 1u);
    const float window = static_cast<float>(PlayerUISync::GraphWindows[static_cast<std::size_t>(step.zoomAfter)]);
    const auto timeGrid = pairs(invokes(Graph)[0][0]);
    const float timeStep = PlayerUISync::GridStep(window * 0.2f);
    EXPECT_FLOAT_EQ(timeGrid[0].first, step.windowStart - std::fmod(step.windowStart, timeStep) + timeStep);
    EXPECT_FLOAT_EQ(timeGrid[0].second, (timeGrid[0].first - step.windowStart) / window);
    EXPECT_EQ(invokes(Graph)[0][2].GetArraySize(), 2u * 20u);
  }
  for (unsigned zoom = 0; zoom < 6; ++zoom) call("ClipboardZoomButton", {VScaleformValue(1)});
  EXPECT_EQ(sync->getZoomIndex(), 4);

  // Calls without a readable argument are no position or button at all.
  movie->ClearInvokes();
  call("ClipboardGraphScrolled");
  call("ClipboardGraphScrolled", {VScaleformValue(1)});
  call("ClipboardZoomButton", {VScaleformValue(0.0f)});
  call("ClipboardFinancesButton", {VScaleformValue("2")});
  EXPECT_TRUE(invokes(Graph).empty());
  EXPECT_EQ(sync->getZoomIndex(), 4);
}

TEST_F(PlayerScreen, PointsAndTablesComeFromTheFinanceLog) {
  const float start = player().getMoney();
  world->mClock.setGameTime(2.0);
  player().addMoney(500.0f, TransactionType::Trade);
  world->mClock.setGameTime(3.0);
  player().addMoney(-200.0f, TransactionType::Crew);
  world->mClock.setGameTime(4.0);
  states.setState(GameState::Clipboard);
  states.setState(GameState::ClipboardFinance);
  call("ClipboardZoomButton", {VScaleformValue(0)});  // 5 days: the window [0, 5], points 0.263 days apart

  const auto graph = invokes(Graph).back();
  const float maximum = start + 500.0f;
  const float step = 5.0f * 0.05263158f;
  const auto balance = pairs(graph[2]);
  std::size_t points = 0;
  while (points < 20 && static_cast<float>(points) * step <= 5.0f) ++points;
  ASSERT_EQ(balance.size(), points);
  // All values are positive, so the value axis starts at 0.
  EXPECT_FLOAT_EQ(pairs(graph[1])[0].first, 0.0f);
  EXPECT_FLOAT_EQ(balance[0].second, start / maximum);
  EXPECT_FLOAT_EQ(balance.back().second, (start + 300.0f) / maximum);
  EXPECT_FLOAT_EQ(balance[1].first, step / 5.0f);
  const auto income = pairs(graph[3]);
  const int incomePoint = static_cast<int>(2.0f / step);  // the interval holding day 2
  EXPECT_FLOAT_EQ(income[static_cast<std::size_t>(incomePoint)].second, 500.0f / maximum);
  EXPECT_FLOAT_EQ(pairs(graph[4])[static_cast<std::size_t>(3.0f / step)].second, 200.0f / maximum);

  const auto tables = invokes(Tables).back();
  ASSERT_EQ(tables[0].GetArraySize(), 16u);
  EXPECT_EQ(std::string(tables[0].GetArrayElement(0).GetString()), text(3569));
  EXPECT_EQ(std::string(tables[1].GetArrayElement(0).GetString()), text(3570));
  EXPECT_EQ(std::string(tables[0].GetArrayElement(2).GetString()), text(3571));  // type 0's name
  EXPECT_FLOAT_EQ(tables[0].GetArrayElement(3).GetNumber(), 500.0f);               // trade income
  EXPECT_FLOAT_EQ(tables[1].GetArrayElement(2 + 2 * 3 + 1).GetNumber(), -200.0f);  // crew expenses
  EXPECT_FLOAT_EQ(tables[1].GetArrayElement(15).GetNumber(), 0.0f);                // loans: none
}

TEST(GridSteps, AreTheFirstQuarterMultipleOfADecadeReachingTheRange) {
  const struct {
    float least, step;
  } cases[] = {{0.0f, 0.25f}, {0.3f, 0.5f}, {1.0f, 1.0f}, {1.01f, 2.5f}, {4.0f, 5.0f}, {8.0f, 10.0f},
               {11.0f, 25.0f}, {76.0f, 100.0f}, {4000.0f, 5000.0f}, {12000.0f, 25000.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(PlayerUISync::GridStep(c.least), c.step) << c.least;
}

TEST_F(PlayerScreen, LendersListTheirOffersAndTheButtonsTakeAndRepayLoans) {
  states.setState(GameState::Clipboard);
  const float before = player().getMoney();
  call("ClipboardCredit_Borrow", {VScaleformValue(0)});
  EXPECT_FLOAT_EQ(player().getMoney(), before + 5000.0f);
  // The money change brings the money figure and, with the clipboard open, the list.
  ASSERT_FALSE(invokes("_root.guiManager.setPlayerMoney").empty());
  ASSERT_FALSE(invokes(Credits).empty());
  const VScaleformValue offers = invokes(Credits).back()[0];
  ASSERT_EQ(offers.GetArraySize(), 5u);
  const VScaleformValue first = offers.GetArrayElement(0);
  ASSERT_EQ(first.GetArraySize(), 9u);
  EXPECT_EQ(first.GetArrayElement(0), VScaleformValue(0));
  EXPECT_EQ(first.GetArrayElement(1), VScaleformValue(true));
  EXPECT_EQ(first.GetArrayElement(2), VScaleformValue(false));
  EXPECT_EQ(std::string(first.GetArrayElement(4).GetString()), "Cheap-O-Cash Bros.");
  EXPECT_EQ(first.GetArrayElement(5), VScaleformValue(5000.0f));
  EXPECT_EQ(first.GetArrayElement(6), VScaleformValue(5500.0f));
  EXPECT_EQ(first.GetArrayElement(7), VScaleformValue(25));  // running: whole days left, an int
  const VScaleformValue second = offers.GetArrayElement(1);
  EXPECT_EQ(second.GetArrayElement(1), VScaleformValue(false));
  EXPECT_EQ(second.GetArrayElement(7), VScaleformValue(50.0f));  // free: its duration, a number
  EXPECT_EQ(second.GetArrayElement(8), VScaleformValue(50000.0f));

  // Borrowing again, or from a lender that is not there, changes nothing.
  for (int index : {0, -1, 5, 9999}) call("ClipboardCredit_Borrow", {VScaleformValue(index)});
  EXPECT_FLOAT_EQ(player().getMoney(), before + 5000.0f);

  // Repaying is charged without a test of the balance.
  player().addMoney(-player().getMoney() - 100.0f, TransactionType::Trade);
  call("ClipboardCredit_Repay", {VScaleformValue(0)});
  EXPECT_FLOAT_EQ(player().getMoney(), -5600.0f);
  EXPECT_FALSE(player().hasLoan(0));
  call("ClipboardCredit_Repay", {VScaleformValue(0)});
  EXPECT_FLOAT_EQ(player().getMoney(), -5600.0f);
}

TEST_F(PlayerScreen, ClosingTheLastDueLoanPopupRepaysItWhicheverButton) {
  world->mPopupQueue.release();  // the game is ready: popups open
  player().takeLoan(world->mEconomyTables.loanOffer(0));
  player().takeLoan(world->mEconomyTables.loanOffer(1));
  auto& popups = world->mPopupQueue;
  sync->onLoanDue(0);
  const std::int32_t firstId = sync->getLoanPopupId();
  sync->onLoanDue(1);
  EXPECT_NE(sync->getLoanPopupId(), firstId);
  EXPECT_EQ(sync->getDueLoanOffer(), 1);
  const float before = player().getMoney();
  // Only the last popup is remembered: closing the first repays nothing.
  popups.closePopup(0);
  EXPECT_TRUE(player().hasLoan(0));
  EXPECT_TRUE(player().hasLoan(1));
  popups.closePopup(1);
  EXPECT_FALSE(player().hasLoan(1));
  EXPECT_FLOAT_EQ(player().getMoney(), before - 12500.0f);
  EXPECT_EQ(sync->getLoanPopupId(), PlayerUISync::NoPopup);
  EXPECT_EQ(sync->getDueLoanOffer(), 9999);
}

TEST_F(PlayerScreen, OverviewListsShipGoodsAndAmmunitionInItsOrder) {
  states.setState(GameState::Clipboard);
  states.setState(GameState::ClipboardOverview);
  call("Clipboard_SetActiveScreen", {VScaleformValue(5)});
  ASSERT_EQ(invokes(Overview).size(), 1u);
  auto page = invokes(Overview)[0];
  ASSERT_EQ(page.size(), 3u);
  const VScaleformValue& sections = page[0];
  ASSERT_EQ(sections.GetArraySize(), 7u);
  EXPECT_EQ(std::string(sections.GetArrayElement(0).GetArrayElement(2).GetString()), world->mPlayerShip.getShipName());
  const VScaleformValue piloting = sections.GetArrayElement(2);
  ASSERT_EQ(piloting.GetArraySize(), 10u);
  EXPECT_FLOAT_EQ(piloting.GetArrayElement(8).GetNumber(), 0.5f);  // the mean of the four shifts
  // A new ship is clean and undamaged.
  EXPECT_EQ(std::string(sections.GetArrayElement(5).GetArrayElement(2).GetString()), "100%");
  EXPECT_EQ(std::string(sections.GetArrayElement(6).GetArrayElement(2).GetString()), "100%");
  // An empty hold: only the header.
  EXPECT_EQ(page[1].GetArraySize(), 1u);
  const VScaleformValue& ammunition = page[2];
  ASSERT_EQ(ammunition.GetArraySize(), 4u);
  EXPECT_EQ(ammunition.GetArrayElement(0).GetArraySize(), 5u);
  const int labels[] = {3589, 3590, 3591};  // types 1, 0, 2
  for (unsigned row = 1; row < 4; ++row) {
    ASSERT_EQ(ammunition.GetArrayElement(row).GetArraySize(), 6u);
    EXPECT_EQ(std::string(ammunition.GetArrayElement(row).GetArrayElement(1).GetString()), text(labels[row - 1]));
  }

  // Dumping goods from the clipboard: a lot of two units, a dump of more than it holds dumps
  // nothing but the page is sent again; then the whole lot goes.
  addCargoHold();
  ASSERT_TRUE(player().addCargo(0, 2, 10.0f, false));
  movie->ClearInvokes();
  call("ClipboardCargoDumped", {VScaleformValue(0), VScaleformValue(3)});
  EXPECT_EQ(player().findCargo(0)->amount, 2);
  ASSERT_EQ(invokes(Overview).size(), 1u);
  ASSERT_EQ(invokes(Overview)[0][1].GetArraySize(), 2u);
  const VScaleformValue lot = invokes(Overview)[0][1].GetArrayElement(1);
  EXPECT_EQ(lot.GetArrayElement(0), VScaleformValue(4));
  EXPECT_EQ(lot.GetArrayElement(4), VScaleformValue(10.0f));
  EXPECT_EQ(lot.GetArrayElement(5), VScaleformValue(2));
  call("ClipboardCargoDumped", {VScaleformValue(0), VScaleformValue(2)});
  EXPECT_EQ(player().findCargo(0), nullptr);
  call("ClipboardCargoDumped", {VScaleformValue(0), VScaleformValue(2), VScaleformValue(1)});  // count tested
  EXPECT_EQ(invokes(Overview).size(), 2u);
}

TEST_F(PlayerScreen, AmmunitionStockCountsPacksOnBoardAgainstWhatFits) {
  auto& ship = world->mPlayerShip;
  ship.setAmmunition(1, 0);
  ship.setAmmunition(0, 0);
  ship.setAmmunition(2, 0);
  ship.setAmmunition(1, 12);  // 2 packs of 5, 2 units over
  sync->sendOverview();
  const VScaleformValue ammunition = invokes(Overview).back()[2];
  const std::int32_t capacity = ship.getAmmunitionCapacity();
  const std::int32_t onBoard = (ship.getStoredAmmunition(1) + 12) / 5;
  const std::int32_t maximum = onBoard + (ship.getFreeAmmunitionCapacity(1) + capacity - 12) / 5;
  const VScaleformValue row = ammunition.GetArrayElement(1);
  EXPECT_EQ(std::string(row.GetArrayElement(3).GetString()), std::to_string(onBoard) + " / " + std::to_string(maximum));
  EXPECT_FLOAT_EQ(row.GetArrayElement(4).GetNumber(),
                  maximum > 0 ? static_cast<float>(onBoard) / static_cast<float>(maximum) : 0.0f);
}

TEST_F(PlayerScreen, CargoFiguresListHeldGoodsWithoutGaps) {
  addCargoHold();
  ASSERT_TRUE(player().addCargo(3, 2, 5.0f, false));
  ASSERT_TRUE(player().addCargo(1, 1, 8.0f, false));
  const auto cargo = invokes("_root.guiManager.setPlayerCargo");
  ASSERT_FALSE(cargo.empty());
  const auto& last = cargo.back();
  ASSERT_EQ(last.size(), 5u);
  EXPECT_EQ(last[0].GetArrayElement(0), VScaleformValue(3));
  EXPECT_EQ(last[0].GetArrayElement(1), VScaleformValue(static_cast<int>(world->mPlayerShip.getCargoCapacity())));
  EXPECT_EQ(last[1].GetArrayElement(3), VScaleformValue(2));
  EXPECT_EQ(last[1].GetArrayElement(0), VScaleformValue(0));
  EXPECT_EQ(last[3].ToText(), "[1, 2]");  // in goods order
  EXPECT_EQ(last[4].ToText(), "[1, 3]");
}

}  // namespace
