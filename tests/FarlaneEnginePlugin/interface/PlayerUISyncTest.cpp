// The player's figures in the interface: money, the finance page with its graph, tables and
// lenders, the overview page and the cargo figures, on a started game.
#include "interface/PlayerUISync.h"

#include "FarlaneEnginePlugin/interface/ScreenWorld.h"

#include "framework/TransactionType.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"

#include <cmath>

using namespace Quill::Farlane;
using Quill::FarlaneBase::TransactionType;
using Quill::QuillBase::GameState;

namespace {

// Paths of the movie functions the sync invokes. invokes() returns one argument list per recorded
// call, so size() counts calls and [n][k] is argument k of call n.
constexpr const char* Graph = "_root.guiManager.updateClipboardFinances_graph";
constexpr const char* Tables = "_root.guiManager.updateClipboardFinances_data";
constexpr const char* Credits = "_root.guiManager.updateClipboardCredits";
constexpr const char* Overview = "_root.guiManager.clipboard_initOverview";

// Three ammunition types of 10, 5 and 2 units a pack, and pilots of 0.2, 0.4, 0.6 and 0.8.
struct Pages : PlayerPageSources {
  // Shifts 0 to 3 give 0.2, 0.4, 0.6 and 0.8, so the overview's mean piloting skill is 0.5.
  float bestPilotSkill(std::int32_t shift) const override { return 0.2f * static_cast<float>(shift + 1); }
  bool ammunition(std::int32_t type, AmmunitionDefinitionView& out) const override {
    // Only types 0 to 2 exist. Any other type returns false and leaves out as it was.
    if (type < 0 || type > 2) return false;
    const std::int32_t perPack[] = {10, 5, 2};
    // The second field is 100 + type, so type 1 reads 101, as the ammunition loot test expects for
    // its text id. Type 1 packs hold 5 units, which is why the tests divide by 5.
    out = AmmunitionDefinitionView{type, 100 + type, perPack[type], 7};
    return true;
  }
};

// Builds a PlayerUISync over the screen world's movie and world, with the fixture's game states
// and page sources, before each test.
class PlayerScreen : public OrvantaTest::ScreenWorld {
protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    // A fatal failure in the base setup leaves no world to link, so the sync is not built.
    if (HasFatalFailure()) return;
    // The links are given raw pointers to the world, the states and the pages. The base SetUp must
    // therefore run first.
    sync = std::make_unique<PlayerUISync>(movie.get(), PlayerUISyncLinks{world.get(), &states, &pages});
    // Calls sent while the sync is built are dropped, so each test counts only the invokes its own
    // steps cause.
    movie->ClearInvokes();
  }
  void TearDown() override {
    // The sync holds the movie and world pointers it was given, so it goes before the base
    // teardown releases them.
    sync.reset();
    ScreenWorld::TearDown();
  }
  // Enters the clipboard and then its finance state, and then selects screen 2. The first test
  // expects exactly one graph invoke from this sequence.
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
    // Room type 0 is placed at column 2, row 1.
    const auto* cargo = world->mShipCatalogue.getCurrentRoomType(0);
    ASSERT_NE(cargo, nullptr);
    ASSERT_TRUE(world->mPlayerShip.interior().canPlaceRoom(2, cargo->mPlacementFlag, 1, cargo->mWidth, nullptr));
    world->mPlayerShip.interior().addRoom(2, 1, *cargo, true);
    // The ship's values are recalculated so that the new room counts toward cargo space before the
    // free space is checked.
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
  // Series 2 to 4 are the balance, income and expense lines. Each holds one (x, y) pair here.
  for (unsigned series = 2; series < 5; ++series) EXPECT_EQ(graph[0][series].GetArraySize(), 2u) << series;
  EXPECT_FLOAT_EQ(invokes(Tables)[0][0].GetArrayElement(1).GetNumber(), 20.0f);
  // Opening the finance page also sends the lenders' list once.
  EXPECT_EQ(invokes(Credits).size(), 1u);

  // A scroll while the game is younger than the window changes nothing of it.
  world->mClock.setGameTime(30.0);
  // Each step gives the handler, its argument, the zoom index expected afterwards and the window
  // start expected from it. Zoom buttons other than 0 and 1 leave the index as it is, but the
  // graph is still sent.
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
    // The zoom index picks the window length in days. Index 1 is the 20-day window that the scroll
    // row's comment reaches: 31 - 20 = 11.
    const float window = static_cast<float>(PlayerUISync::GraphWindows[static_cast<std::size_t>(step.zoomAfter)]);
    const auto timeGrid = pairs(invokes(Graph)[0][0]);
    // The time grid uses GridStep of a fifth of the window. With window 20 and start 11:
    // GridStep(4) = 5, and 11 - fmod(11, 5) + 5 = 15, so the first line lies at 15. Its x position
    // is (15 - 11) / 20 = 0.2.
    const float timeStep = PlayerUISync::GridStep(window * 0.2f);
    EXPECT_FLOAT_EQ(timeGrid[0].first, step.windowStart - std::fmod(step.windowStart, timeStep) + timeStep);
    EXPECT_FLOAT_EQ(timeGrid[0].second, (timeGrid[0].first - step.windowStart) / window);
    // At game time 30 every window is already past, so all 20 balance points exist, making 40
    // numbers.
    EXPECT_EQ(invokes(Graph)[0][2].GetArraySize(), 2u * 20u);
  }
  // Six zoom-ins from index 1 stop at 4, so zooming in does not go past index 4.
  for (unsigned zoom = 0; zoom < 6; ++zoom) call("ClipboardZoomButton", {VScaleformValue(1)});
  EXPECT_EQ(sync->getZoomIndex(), 4);

  // Calls without a readable argument are no position or button at all.
  movie->ClearInvokes();
  // No argument at all.
  call("ClipboardGraphScrolled");
  // An integer where a number position is read.
  call("ClipboardGraphScrolled", {VScaleformValue(1)});
  // A float where an integer button is read.
  call("ClipboardZoomButton", {VScaleformValue(0.0f)});
  // A string where the finance button index is read.
  call("ClipboardFinancesButton", {VScaleformValue("2")});
  EXPECT_TRUE(invokes(Graph).empty());
  EXPECT_EQ(sync->getZoomIndex(), 4);
}

TEST_F(PlayerScreen, PointsAndTablesComeFromTheFinanceLog) {
  const float start = player().getMoney();
  // A gain of 500 on day 2, a cost of 200 on day 3, and the graph read on day 4.
  world->mClock.setGameTime(2.0);
  player().addMoney(500.0f, TransactionType::Trade);
  world->mClock.setGameTime(3.0);
  player().addMoney(-200.0f, TransactionType::Crew);
  world->mClock.setGameTime(4.0);
  states.setState(GameState::Clipboard);
  states.setState(GameState::ClipboardFinance);
  // Zooming out from the default index 1 reaches index 0.
  call("ClipboardZoomButton", {VScaleformValue(0)});  // 5 days: the window [0, 5], points 0.263 days apart

  const auto graph = invokes(Graph).back();
  // The highest balance reached is the scale, so every value is divided by it.
  const float maximum = start + 500.0f;
  // The points sit 1/19 of the window apart: 5 × 0.05263158 ≈ 0.263 days.
  const float step = 5.0f * 0.05263158f;
  const auto balance = pairs(graph[2]);
  std::size_t points = 0;
  while (points < 20 && static_cast<float>(points) * step <= 5.0f) ++points;
  ASSERT_EQ(balance.size(), points);
  // All values are positive, so the value axis starts at 0.
  EXPECT_FLOAT_EQ(pairs(graph[1])[0].first, 0.0f);
  // The first point is the starting balance, and the last is the balance after both changes: start
  // + 500 - 200.
  EXPECT_FLOAT_EQ(balance[0].second, start / maximum);
  EXPECT_FLOAT_EQ(balance.back().second, (start + 300.0f) / maximum);
  // x is the time divided by the window length, so the second point sits at 0.263 / 5.
  EXPECT_FLOAT_EQ(balance[1].first, step / 5.0f);
  const auto income = pairs(graph[3]);
  // Each income point holds the money gained in its interval. 2 / 0.263 ≈ 7.6 falls to interval 7.
  const int incomePoint = static_cast<int>(2.0f / step);  // the interval holding day 2
  EXPECT_FLOAT_EQ(income[static_cast<std::size_t>(incomePoint)].second, 500.0f / maximum);
  // The crew cost of day 3 lies in interval 11 (3 / 0.263 ≈ 11.4) and is drawn as a positive 200.
  EXPECT_FLOAT_EQ(pairs(graph[4])[static_cast<std::size_t>(3.0f / step)].second, 200.0f / maximum);

  const auto tables = invokes(Tables).back();
  // Each table holds two leading elements and then seven name-value pairs. Type k's value is
  // element 2 + 2k + 1, so element 9 is the fourth type's value and element 15 the seventh's.
  ASSERT_EQ(tables[0].GetArraySize(), 16u);
  EXPECT_EQ(std::string(tables[0].GetArrayElement(0).GetString()), text(3569));
  EXPECT_EQ(std::string(tables[1].GetArrayElement(0).GetString()), text(3570));
  EXPECT_EQ(std::string(tables[0].GetArrayElement(2).GetString()), text(3571));  // type 0's name
  EXPECT_FLOAT_EQ(tables[0].GetArrayElement(3).GetNumber(), 500.0f);               // trade income
  EXPECT_FLOAT_EQ(tables[1].GetArrayElement(2 + 2 * 3 + 1).GetNumber(), -200.0f);  // crew expenses
  EXPECT_FLOAT_EQ(tables[1].GetArrayElement(15).GetNumber(), 0.0f);                // loans: none
}

// The step is the least of 1, 2.5, 5 and 10 times a power of ten that reaches the argument. For
// example, 11 passes 10 and gives 25, and 0.3 gives 0.5.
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
  // Offer 0 lends 5000 and is paid out at once.
  call("ClipboardCredit_Borrow", {VScaleformValue(0)});
  EXPECT_FLOAT_EQ(player().getMoney(), before + 5000.0f);
  // The money change brings the money figure and, with the clipboard open, the list.
  ASSERT_FALSE(invokes("_root.guiManager.setPlayerMoney").empty());
  ASSERT_FALSE(invokes(Credits).empty());
  const VScaleformValue offers = invokes(Credits).back()[0];
  // There are five lenders, each a row of nine fields. A taken offer flags field 1.
  ASSERT_EQ(offers.GetArraySize(), 5u);
  const VScaleformValue first = offers.GetArrayElement(0);
  ASSERT_EQ(first.GetArraySize(), 9u);
  EXPECT_EQ(first.GetArrayElement(0), VScaleformValue(0));
  EXPECT_EQ(first.GetArrayElement(1), VScaleformValue(true));
  EXPECT_EQ(first.GetArrayElement(2), VScaleformValue(false));
  EXPECT_EQ(std::string(first.GetArrayElement(4).GetString()), "Cheap-O-Cash Bros.");
  EXPECT_EQ(first.GetArrayElement(5), VScaleformValue(5000.0f));
  EXPECT_EQ(first.GetArrayElement(6), VScaleformValue(5500.0f));
  // The field's type differs by state: a running loan sends an integer, and an offer still free
  // sends a float.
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
  // The 5500 owed on offer 0 is taken in full: -100 - 5500 = -5600.
  EXPECT_FLOAT_EQ(player().getMoney(), -5600.0f);
  EXPECT_FALSE(player().hasLoan(0));
  // The loan is gone, so a second repay charges nothing.
  call("ClipboardCredit_Repay", {VScaleformValue(0)});
  EXPECT_FLOAT_EQ(player().getMoney(), -5600.0f);
}

TEST_F(PlayerScreen, ClosingTheLastDueLoanPopupRepaysItWhicheverButton) {
  // Until the queue is released, no popup opens.
  world->mPopupQueue.release();  // the game is ready: popups open
  player().takeLoan(world->mEconomyTables.loanOffer(0));
  player().takeLoan(world->mEconomyTables.loanOffer(1));
  auto& popups = world->mPopupQueue;
  sync->onLoanDue(0);
  const std::int32_t firstId = sync->getLoanPopupId();
  // A second due loan replaces the remembered popup id and offer. The first popup stays queued but
  // is no longer tracked.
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
  // Offer 1 is repaid in full, 12500, when its popup closes.
  EXPECT_FLOAT_EQ(player().getMoney(), before - 12500.0f);
  EXPECT_EQ(sync->getLoanPopupId(), PlayerUISync::NoPopup);
  // With no due loan, the sync reports NoPopup and offer 9999.
  EXPECT_EQ(sync->getDueLoanOffer(), 9999);
}

TEST_F(PlayerScreen, OverviewListsShipGoodsAndAmmunitionInItsOrder) {
  states.setState(GameState::Clipboard);
  states.setState(GameState::ClipboardOverview);
  // Screen 5 is the overview. It sends three arrays: the ship sections, the cargo list and the
  // ammunition table.
  call("Clipboard_SetActiveScreen", {VScaleformValue(5)});
  ASSERT_EQ(invokes(Overview).size(), 1u);
  auto page = invokes(Overview)[0];
  ASSERT_EQ(page.size(), 3u);
  const VScaleformValue& sections = page[0];
  ASSERT_EQ(sections.GetArraySize(), 7u);
  EXPECT_EQ(std::string(sections.GetArrayElement(0).GetArrayElement(2).GetString()), world->mPlayerShip.getShipName());
  const VScaleformValue piloting = sections.GetArrayElement(2);
  ASSERT_EQ(piloting.GetArraySize(), 10u);
  // (0.2 + 0.4 + 0.6 + 0.8) / 4 = 0.5.
  EXPECT_FLOAT_EQ(piloting.GetArrayElement(8).GetNumber(), 0.5f);  // the mean of the four shifts
  // A new ship is clean and undamaged.
  EXPECT_EQ(std::string(sections.GetArrayElement(5).GetArrayElement(2).GetString()), "100%");
  EXPECT_EQ(std::string(sections.GetArrayElement(6).GetArrayElement(2).GetString()), "100%");
  // An empty hold: only the header.
  EXPECT_EQ(page[1].GetArraySize(), 1u);
  const VScaleformValue& ammunition = page[2];
  // The ammunition table is one header of five fields and then a six-field row for each of the
  // three types.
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
  // Dumping 3 units from a lot of 2 is refused as a whole, yet the overview is sent again.
  call("ClipboardCargoDumped", {VScaleformValue(0), VScaleformValue(3)});
  EXPECT_EQ(player().findCargo(0)->amount, 2);
  ASSERT_EQ(invokes(Overview).size(), 1u);
  ASSERT_EQ(invokes(Overview)[0][1].GetArraySize(), 2u);
  const VScaleformValue lot = invokes(Overview)[0][1].GetArrayElement(1);
  EXPECT_EQ(lot.GetArrayElement(0), VScaleformValue(4));
  // Field 4 is the lot's price and field 5 its unit count.
  EXPECT_EQ(lot.GetArrayElement(4), VScaleformValue(10.0f));
  EXPECT_EQ(lot.GetArrayElement(5), VScaleformValue(2));
  call("ClipboardCargoDumped", {VScaleformValue(0), VScaleformValue(2)});
  EXPECT_EQ(player().findCargo(0), nullptr);
  // A call with three arguments dumps nothing and sends no page. The count stays at the two
  // overviews from the refused dump and the full dump.
  call("ClipboardCargoDumped", {VScaleformValue(0), VScaleformValue(2), VScaleformValue(1)});  // count tested
  EXPECT_EQ(invokes(Overview).size(), 2u);
}

TEST_F(PlayerScreen, AmmunitionStockCountsPacksOnBoardAgainstWhatFits) {
  auto& ship = world->mPlayerShip;
  // Each type is emptied before type 1 is set, so only type 1's figures change.
  ship.setAmmunition(1, 0);
  ship.setAmmunition(0, 0);
  ship.setAmmunition(2, 0);
  ship.setAmmunition(1, 12);  // 2 packs of 5, 2 units over
  sync->sendOverview();
  const VScaleformValue ammunition = invokes(Overview).back()[2];
  const std::int32_t capacity = ship.getAmmunitionCapacity();
  // Packs on board count stored units plus the 12 loaded, divided by 5 with the remainder dropped.
  // With nothing stored, 12 / 5 gives 2 packs.
  const std::int32_t onBoard = (ship.getStoredAmmunition(1) + 12) / 5;
  // What fits adds the packs that the free room of type 1 and the capacity left over could still
  // take.
  const std::int32_t maximum = onBoard + (ship.getFreeAmmunitionCapacity(1) + capacity - 12) / 5;
  const VScaleformValue row = ammunition.GetArrayElement(1);
  EXPECT_EQ(std::string(row.GetArrayElement(3).GetString()), std::to_string(onBoard) + " / " + std::to_string(maximum));
  // The bar is packs on board over what fits. A maximum of 0 shows 0 rather than dividing by zero.
  EXPECT_FLOAT_EQ(row.GetArrayElement(4).GetNumber(),
                  maximum > 0 ? static_cast<float>(onBoard) / static_cast<float>(maximum) : 0.0f);
}

TEST_F(PlayerScreen, CargoFiguresListHeldGoodsWithoutGaps) {
  addCargoHold();
  // Good 3 then good 1 are added, the reverse of goods order.
  ASSERT_TRUE(player().addCargo(3, 2, 5.0f, false));
  ASSERT_TRUE(player().addCargo(1, 1, 8.0f, false));
  const auto cargo = invokes("_root.guiManager.setPlayerCargo");
  ASSERT_FALSE(cargo.empty());
  const auto& last = cargo.back();
  ASSERT_EQ(last.size(), 5u);
  // The first argument is used space against capacity. 2 + 1 = 3 units are held.
  EXPECT_EQ(last[0].GetArrayElement(0), VScaleformValue(3));
  EXPECT_EQ(last[0].GetArrayElement(1), VScaleformValue(static_cast<int>(world->mPlayerShip.getCargoCapacity())));
  // The second argument is indexed by good: good 3 holds 2, and good 0 holds none.
  EXPECT_EQ(last[1].GetArrayElement(3), VScaleformValue(2));
  EXPECT_EQ(last[1].GetArrayElement(0), VScaleformValue(0));
  // Only held goods are listed, in goods order. The amounts are 1 of good 1 and 2 of good 3, and
  // the next array holds their ids.
  EXPECT_EQ(last[3].ToText(), "[1, 2]");  // in goods order
  EXPECT_EQ(last[4].ToText(), "[1, 3]");
}

// ---- loot ----

using Quill::FarlaneBase::LootRecord;

// The full screen data is sent once when the screen opens. The update carries the rows after each
// move.
constexpr const char* LootData = "_root.guiManager.setData_LootData";
constexpr const char* LootUpdate = "_root.guiManager.updateData_LootData";

// A loot screen on the start ship with a 6-unit hold; the game's pause and resume and the loot's
// finished callback are counted.
class LootScreen : public PlayerScreen {
protected:
  // Replaces the sync built by PlayerScreen with one whose links carry the pause and resume
  // delegates. The hold is added first, so every loot test starts with a 6-unit hold. Popups are
  // released so that questions open.
  void SetUp() override {
    PlayerScreen::SetUp();
    if (HasFatalFailure()) return;
    addCargoHold();
    PlayerUISyncLinks links{world.get(), &states, &pages};
    links.pauseGame = decltype(links.pauseGame)::bind<&LootScreen::onPause>(this);
    links.resumeGame = decltype(links.resumeGame)::bind<&LootScreen::onResume>(this);
    sync = std::make_unique<PlayerUISync>(movie.get(), links);
    world->mPopupQueue.release();
    movie->ClearInvokes();
  }
  void onPause() { ++pauses; }
  void onResume() { ++resumes; }
  void onFinished() { ++finished; }
  // Builds a LootRecord whose finished callback counts its calls in finished.
  LootRecord record(std::int32_t kind, float money, std::vector<Quill::FarlaneBase::LootGoods> goods,
                    std::vector<Quill::FarlaneBase::LootAmmunition> ammunition = {}) {
    LootRecord loot;
    loot.kind = kind;
    loot.money = money;
    loot.goods = std::move(goods);
    loot.ammunition = std::move(ammunition);
    loot.finished = LootRecord::FinishedCallback::bind<&LootScreen::onFinished>(this);
    return loot;
  }
  // The record lives only for the emit, so the sync's handler reads it within the call.
  void raise(LootRecord loot) { world->mSpacefightArena.mLootSignal.emit(&loot); }
  // A good without a lot counts as 0 units held.
  std::int32_t held(std::int32_t good) const {
    const auto* lot = world->mPlayer.findCargo(good);
    return lot ? lot->amount : 0;
  }
  // The open question's popup, closed with the button.
  void answer(std::int32_t button) {
    ASSERT_NE(sync->getLootPopupId(), PlayerUISync::NoPopup);
    auto& popups = world->mPopupQueue;
    while (popups.isPopupOpen() && popups.getOpenPopupId() != sync->getLootPopupId()) popups.closePopup(0);
    ASSERT_EQ(popups.getOpenPopupId(), sync->getLootPopupId());
    popups.closePopup(button);
  }
  // Returns the queued popup with the sync's loot popup id, or null if none is queued.
  const Quill::FarlaneBase::Popup* lootPopup() const {
    for (const auto& popup : world->mPopupQueue.getPopups())
      if (popup.id == sync->getLootPopupId()) return &popup;
    return nullptr;
  }

  int pauses = 0;
  int resumes = 0;
  int finished = 0;
};

// Each row is a kind with money and units of good 2. It gives whether a popup asks, whether the
// screen opens, how often finished fires, and what is loaded at once. Kind 0 opens the screen only
// when the goods exceed the 6 free units.
TEST_F(LootScreen, EachKindLoadsAtOnceAsksOrOnlyTellsAsItShould) {
  const struct {
    const char* name;
    std::int32_t kind;
    float money;
    std::int32_t goods;  // units of good 2
    bool popup;
    bool screen;
    int finished;
    std::int32_t loaded;  // of good 2, before any answer
  } cases[] = {
      {"money only", 0, 500.0f, 0, false, false, 1, 0},
      {"fits", 1, 0.0f, 4, false, false, 1, 4},
      {"more than the hold", 0, 0.0f, 9, false, true, 0, 0},
      {"asks even when it fits", 2, 250.0f, 4, true, false, 0, 0},
      {"only tells", 3, 250.0f, 4, true, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the counters, the Loot state and the hold, so each case starts the same.
    finished = 0;
    movie->ClearInvokes();
    states.clearState(GameState::Loot);
    const float money = player().getMoney();
    // Good 2 is dumped so that the hold is empty again.
    player().dumpCargo(2, held(2));
    std::vector<Quill::FarlaneBase::LootGoods> goods;
    if (c.goods > 0) goods.push_back({2, c.goods});
    raise(record(c.kind, c.money, goods));
    EXPECT_EQ(sync->getLootPopupId() != PlayerUISync::NoPopup, c.popup);
    EXPECT_EQ(invokes(LootData).size(), c.screen ? 1u : 0u);
    EXPECT_EQ(states.isSet(GameState::Loot), c.screen);
    EXPECT_EQ(finished, c.finished);
    EXPECT_EQ(held(2), c.loaded);
    // Money comes with the looting itself, not with the question.
    EXPECT_FLOAT_EQ(player().getMoney(), money + (c.popup ? 0.0f : c.money));
    if (c.popup) {
      const auto* popup = lootPopup();
      ASSERT_NE(popup, nullptr);
      EXPECT_EQ(popup->kind, PlayerUISync::LootPopupKind);
      EXPECT_EQ(popup->text, c.kind == 2 ? text(PlayerUISync::LootQuestionText) : "");
      // The popup carries the money as a whole number and the units of goods.
      EXPECT_EQ(popup->values, (std::vector<std::int32_t>{static_cast<std::int32_t>(c.money), c.goods}));
      answer(0);
      EXPECT_EQ(sync->getLootPopupId(), PlayerUISync::NoPopup);
      // The question leads to the screen (with the money); a mere notice takes nothing.
      EXPECT_EQ(invokes(LootData).size(), c.kind == 2 ? 1u : 0u);
      EXPECT_FLOAT_EQ(player().getMoney(), money + (c.kind == 2 ? c.money : 0.0f));
      EXPECT_EQ(finished, 0);
    }
    // Ends any screen left open before the next case.
    call("loot_finish");
  }
}

TEST_F(LootScreen, TheScreenListsTheLootThenWhatTheShipCarriesEachOnce) {
  ASSERT_TRUE(player().addCargo(2, 1, 10.0f, false));
  // Good 5 is on board but not in the loot, so it follows the loot rows with 0 to take.
  ASSERT_TRUE(player().addCargo(5, 2, 10.0f, false));
  raise(record(2, 0.0f, {{2, 3}, {4, 1}}));
  answer(0);
  const auto& rows = sync->getLootItems();
  // 6 units of hold less the 3 held.
  const std::int32_t free = player().getFreeCargoSpace();
  ASSERT_GE(rows.size(), 3u);
  // Ammunition the ship carries comes between the loot and the ship's other goods.
  std::vector<std::pair<std::int32_t, std::int32_t>> goods;
  for (const LootItem& row : rows)
    if (row.kind == LootItem::Kind::Goods) goods.emplace_back(row.id, row.loot);
  // Good 2 appears once, as a loot row that also shows the 1 unit on board.
  EXPECT_EQ(goods, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 3}, {4, 1}, {5, 0}}));
  EXPECT_EQ(rows[0].onBoard, 1);
  EXPECT_EQ(rows[0].freeSpace, free);
  EXPECT_EQ(rows[0].textId, world->mEconomyTables.goods()[2].nameTextId);
  const auto data = invokes(LootData);
  ASSERT_EQ(data.size(), 1u);
  ASSERT_EQ(data[0].size(), 6u);
  // Argument 2 holds the rows' texts, and argument 3 one entry per row.
  EXPECT_EQ(data[0][2].GetArrayElement(0), VScaleformValue(text(rows[0].textId).c_str()));
  EXPECT_EQ(data[0][3].GetArraySize(), rows.size());
  // Opening the loot screen pauses the game once.
  EXPECT_EQ(pauses, 1);
}

// Row 0: 5 units of good 2 in the loot, the 6-unit hold empty; row 1: 2 units of good 4.
TEST_F(LootScreen, AMoveTheHoldTheLootOrTheShipDoesNotAllowLeavesTheRowAsItWas) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> moves;  // (row, amount) in order
    // Free space is the hold's space, so both rows show the same figure.
    std::int32_t loot, onBoard, free;        // row 0 afterwards
    std::int32_t otherFree;                  // row 1's free space
    std::size_t updates;
  } cases[] = {
      {"take some", {{0, 3}}, 2, 3, 3, 3, 1},
      {"more than the loot", {{0, 6}}, 5, 0, 6, 6, 1},
      {"more than the hold", {{1, 2}, {0, 5}}, 5, 0, 4, 4, 2},
      {"put some back", {{0, 4}, {0, -3}}, 4, 1, 5, 5, 2},
      {"put back more than on board", {{0, 2}, {0, -3}}, 3, 2, 4, 4, 2},
      {"a row that is not there", {{2, 1}, {-1, 1}}, 5, 0, 6, 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player().dumpCargo(2, held(2));
    player().dumpCargo(4, held(4));
    raise(record(2, 0.0f, {{2, 5}, {4, 2}}));
    answer(0);
    // Each (row, amount) is sent as two integer arguments, in order.
    for (const auto& [row, amount] : c.moves) call("loot_looted", {VScaleformValue(row), VScaleformValue(amount)});
    const auto& rows = sync->getLootItems();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].loot, c.loot);
    EXPECT_EQ(rows[0].onBoard, c.onBoard);
    EXPECT_EQ(rows[0].freeSpace, c.free);
    EXPECT_EQ(rows[1].freeSpace, c.otherFree);
    EXPECT_EQ(held(2), c.onBoard);
    // Every move answers with the rows as they are, so the movie shows a refused one undone.
    const auto update = invokes(LootUpdate);
    // Each move on an existing row sends one update, refused or not. Rows 2 and -1 send none.
    ASSERT_EQ(update.size(), c.updates);
    if (!update.empty()) { EXPECT_EQ(update.back()[0].GetArrayElement(0), VScaleformValue(c.loot)); }
    movie->ClearInvokes();
    // Finishing clears the rows, so the next case opens a new screen.
    call("loot_finish");
  }
}

TEST_F(LootScreen, TakeAllTakesWhatFitsAndFinishingEndsTheScreenOnce) {
  // 4 + 5 = 9 units exceed the 6-unit hold, so kind 0 opens the screen.
  raise(record(0, 0.0f, {{2, 4}, {4, 5}}));
  ASSERT_TRUE(states.isSet(GameState::Loot));
  // Takes row by row while the hold has room: all 4 of good 2, then 2 of good 4. This leaves 3 in
  // the loot.
  call("loot_cargo");
  const auto& rows = sync->getLootItems();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(held(2), 4);
  EXPECT_EQ(held(4), 2);  // the hold had room for two more
  EXPECT_EQ(rows[1].loot, 3);
  EXPECT_EQ(rows[0].freeSpace, 0);
  EXPECT_EQ(rows[1].freeSpace, 0);
  ASSERT_EQ(invokes(LootUpdate).size(), 1u);
  // The update lists each row's remaining loot.
  EXPECT_EQ(invokes(LootUpdate)[0][0].ToText(), "[0, 3]");

  // Finishing leaves Loot for the ship view, resumes the game, and fires the record's callback
  // once.
  call("loot_finish");
  EXPECT_FALSE(states.isSet(GameState::Loot));
  EXPECT_TRUE(states.isSet(GameState::ShipView));
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(sync->getLootItems().empty());
  // With no screen open, a second finish fires nothing.
  call("loot_finish");
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(resumes, 1);
}

TEST_F(LootScreen, AmmunitionCountsPacksAndTakesOnlyWhatTheMagazineHolds) {
  auto& ship = world->mPlayerShip;
  // A small ammunition store joins the ship.
  const auto* store = world->mShipCatalogue.getCurrentRoomType(Quill::FarlaneBase::TempRooms::AmmunitionSmall);
  ASSERT_NE(store, nullptr);
  bool placed = false;
  // The store goes into the first free place found, scanning columns 0 to 7 and rows 0 to 3.
  for (std::int32_t x = 0; x < 8 && !placed; ++x)
    for (std::int32_t y = 0; y < 4 && !placed; ++y)
      if (ship.interior().canPlaceRoom(x, store->mPlacementFlag, y, store->mWidth, nullptr)) {
        ship.interior().addRoom(x, y, *store, true);
        placed = true;
      }
  ASSERT_TRUE(placed);
  // The store's capacity counts only after the recalculation.
  ship.recalculateShipValues();
  for (std::int32_t type = 0; type < 3; ++type) ship.setAmmunition(type, 0);
  // Packs of type 1 hold 5 units. The room free for type 1 plus the capacity, divided by 5, gives
  // the packs that fit.
  const std::int32_t freePacks = (ship.getAmmunitionCapacity() + ship.getFreeAmmunitionCapacity(1)) / 5;
  ASSERT_GT(freePacks, 0) << "the start ship carries ammunition";
  // Three packs more than fit, so some are left over.
  raise(record(0, 0.0f, {}, {{1, freePacks + 3}}));
  ASSERT_EQ(sync->getLootItems().size(), 1u);
  const LootItem row = sync->getLootItems()[0];
  EXPECT_EQ(row.kind, LootItem::Kind::Ammunition);
  // The row's text comes from the ammunition view, 100 + type.
  EXPECT_EQ(row.textId, 101);
  EXPECT_EQ(row.freeSpace, freePacks);
  // Takes packs until the magazine is full, leaving the 3 extra in the loot.
  call("loot_ammo");
  EXPECT_EQ(sync->getLootItems()[0].loot, 3);
  EXPECT_EQ(sync->getLootItems()[0].onBoard, freePacks);
  EXPECT_EQ((ship.getAmmunition(1) + ship.getStoredAmmunition(1)) / 5, freePacks);
  call("loot_looted", {VScaleformValue(0), VScaleformValue(1)});  // the magazine is full
  EXPECT_EQ(sync->getLootItems()[0].loot, 3);
  // Putting back 2 packs frees room for 2.
  call("loot_looted", {VScaleformValue(0), VScaleformValue(-2)});
  EXPECT_EQ(sync->getLootItems()[0].loot, 5);
  EXPECT_EQ(sync->getLootItems()[0].onBoard, freePacks - 2);
  EXPECT_EQ(sync->getLootItems()[0].freeSpace, 2);
}

}  // namespace
