/*
 * Tests a money log that records each change of the player's money, with its game time and reason,
 * in an SQLite database. The log answers income, expense, balance and extreme queries and is saved
 * and restored as a database image in a save record. A fake world hands the log its game time,
 * current money and money-changed signal through a StatisticsContext; once the log is opened or
 * loaded with that context, each addMoney call becomes a row. Rows reads the raw rows back, and
 * CorrelatedExtreme computes running extremes with a plain nested query to check the log's own
 * answers. Later tests feed the log images that are built by hand or edited after saving, to check
 * what a load accepts, refuses or sums again.
 */
#include "framework/LocaDatabase.h"
#include "framework/Statistics.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using Quill::QuillBase::Delegate;
using Quill::QuillBase::Signal;

// The slice of world and player the log listens to.
struct FakeWorld {
  // Game time that the log reads through the bound delegate; tests set it before addMoney so the
  // new row carries that time.
  double time = 0.0;
  // A newly opened log writes this value as its opening StartCapital row at time 0, as the first
  // test expects with 20000.
  float money = 20000.0f;
  Signal<void (*)(float, int)> moneyChanged;

  double gameTime() { return time; }
  float currentMoney() { return money; }
  void addMoney(float amount, int reason) {
    // Money changes before the signal fires, so a listener that reads currentMoney during the emit
    // already sees the amount applied.
    money += amount;
    moneyChanged.emit(amount, reason);
  }
  // The delegates are bound to this object, so the FakeWorld must outlive every log that was given
  // this context.
  StatisticsContext context() {
    StatisticsContext c;
    c.gameTime = Delegate<double (*)()>::bind<&FakeWorld::gameTime>(this);
    c.money = Delegate<float (*)()>::bind<&FakeWorld::currentMoney>(this);
    // The log subscribes to this signal; DestroyedLogStopsListening counts one subscriber per open
    // log.
    c.moneyChangedSignal = &moneyChanged;
    return c;
  }
};

// Stands in for the save record Statistics (optional bytes field database_image).
struct StatisticsRecord {
  std::string image;
  // Keeps a record that never got an image apart from one given an empty image: has_database_image
  // stays false until set_database_image is called, even with size 0.
  bool present = false;
  // Offers the same accessor names that save and load also call on the generated
  // OrvantaPB::Statistics message, so both record kinds work with the log.
  void set_database_image(const char* data, std::size_t size) {
    image.assign(data, size);
    present = true;
  }
  bool has_database_image() const { return present; }
  const std::string& database_image() const { return image; }
};

using Row = std::tuple<double, double, int>;

// Returns (GameTime, Amount, Type) for the rows in [from, to], using the log's own statement,
// whose parameters 1 and 2 are the lower and upper time bound.
std::vector<Row> Rows(Statistics& log, double from, double to) {
  std::vector<Row> rows;
  sqlite3_stmt* s = log.rowsStatement();
  // Resetting first drops any step left over from earlier use; resetting again afterwards keeps
  // the shared statement from holding an open read.
  sqlite3_reset(s);
  sqlite3_bind_double(s, 1, from);
  sqlite3_bind_double(s, 2, to);
  while (sqlite3_step(s) == SQLITE_ROW)
    rows.emplace_back(sqlite3_column_double(s, 0), sqlite3_column_double(s, 1), sqlite3_column_int(s, 2));
  sqlite3_reset(s);
  return rows;
}

// Each test gets a fresh world and a log opened on it. The world is declared first, so it is
// destroyed after the log and the signal still exists while the log unsubscribes.
class FinanceLog : public ::testing::Test {
protected:
  FinanceLog() { log.open(world.context()); }
  // Sets the game time and then adds money, so the log's row is stamped with the given day.
  void at(double day, float amount, int reason) {
    world.time = day;
    world.addMoney(amount, reason);
  }
  FakeWorld world;
  Statistics log;
};

TEST_F(FinanceLog, NewGameStartsWithTheStartCapitalRow) {
  // Before any change the log holds only the opening row: time 0, the world's 20000 and the
  // StartCapital type.
  EXPECT_EQ(Rows(log, 0, 99999), std::vector<Row>{Row(0.0, 20000.0, TransactionType::StartCapital)});
  at(1.5, -250.0f, TransactionType::Crew);
  // The new row comes last because its time, 1.5, is later than the opening row's 0.
  EXPECT_EQ(Rows(log, 0, 99999).back(), Row(1.5, -250.0, TransactionType::Crew));
}

// Balance trace: opening 20000; day 5 gives +500 and -200, so 20300; day 12 gives +300 and -50, so
// 20550. A from of 1 leaves out the opening row, so income over all types up to 10 is 500, not
// 20500. Expenses are negative sums, and both ends of a period count, so 5..12 includes both trade
// incomes (500 + 300).
TEST_F(FinanceLog, SumsByTypeAndPeriod) {
  at(5.0, 500.0f, TransactionType::Trade);
  at(5.0, -200.0f, TransactionType::Ship);
  at(12.0, 300.0f, TransactionType::Trade);
  at(12.0, -50.0f, TransactionType::Trade);
  const struct {
    const char* what;
    float actual, expected;
  } cases[] = {
      {"income all 0..10", log.getIncome(1, 10, TransactionType::AllTypes), 500.0f},
      {"expenses all 0..10", log.getExpenses(1, 10, TransactionType::AllTypes), -200.0f},
      {"expenses trade 0..10", log.getExpenses(1, 10, TransactionType::Trade), 0.0f},
      {"income trade 0..20", log.getIncome(1, 20, TransactionType::Trade), 800.0f},
      {"expenses trade 0..20", log.getExpenses(1, 20, TransactionType::Trade), -50.0f},
      {"income ship 0..20", log.getIncome(1, 20, TransactionType::Ship), 0.0f},
      {"ends included", log.getIncome(5, 12, TransactionType::Trade), 800.0f},
      {"empty period", log.getIncome(6, 11, TransactionType::AllTypes), 0.0f},
      {"start capital counts as income", log.getIncome(0, 0, TransactionType::AllTypes), 20000.0f},
      {"balance until day 5", log.getBalanceUntil(5), 20300.0f},
      {"balance until day 4", log.getBalanceUntil(4), 20000.0f},
      {"highest running balance", log.getMaximumBalance(), 20550.0f},
      {"lowest running balance", log.getMinimumBalance(), 20000.0f},
  };
  // EXPECT_FLOAT_EQ allows a few units in the last place, and the streamed label names the case
  // that failed.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.actual, c.expected) << c.what;
  // The achievement tracker's direct form.
  EXPECT_FLOAT_EQ(log.querySumForType(TransactionType::Trade, 0, 20, log.incomeOfTypeStatement()), 800.0f);
}

TEST_F(FinanceLog, ImageRoundTripIntoAFreshLogKeepsEveryRowAndAddsNoOpeningRow) {
  // The loaded world starts with 12345 instead, so an opening row built from the current money
  // would show up as an extra row in the comparison below.
  at(3.0, 1200.0f, TransactionType::Missions);
  at(4.0, -75.5f, TransactionType::Loans);
  StatisticsRecord record;
  log.save(record);
  ASSERT_TRUE(record.has_database_image());
  // The saved bytes are exactly the image the log reports, with no added framing.
  EXPECT_EQ(record.image.size(), log.imageSize());
  const auto before = Rows(log, 0, 99999);

  FakeWorld loadedWorld;
  loadedWorld.money = 12345.0f;
  Statistics loaded;
  ASSERT_TRUE(loaded.load(loadedWorld.context(), record));
  EXPECT_EQ(Rows(loaded, 0, 99999), before);
  EXPECT_FLOAT_EQ(loaded.getIncome(0, 10, TransactionType::Missions), 1200.0f);

  // A row added to the loaded log must appear only there; the original log keeps its count.
  loadedWorld.time = 6.0;
  loadedWorld.addMoney(10.0f, TransactionType::Loot);
  EXPECT_EQ(Rows(loaded, 0, 99999).size(), before.size() + 1);
  EXPECT_EQ(Rows(log, 0, 99999).size(), before.size());  // the two logs do not share data
}

// However long a game runs, its log stays one that a save holds and its load takes: past the
// rows a log may hold, the oldest fold into a row per reason and direction, and the balance, the
// extremes and every sum after the folded rows stay as they were.
TEST_F(FinanceLog, ALogPastTheRowsItMayHoldFoldsItsOldestAndStillLoads) {
  // Only rows after day 1500 are summed into lateIncome, to check sums that lie wholly after the
  // folded rows.
  constexpr double Late = 1500.0;
  double balance = 20000.0;
  double income[4] = {};
  double expenses[4] = {};
  double lateIncome = 0.0;
  // Adds MaxRows rows after the opening row, at days i/100 from 0.01 up, so more rows are written
  // than the log may hold and its oldest must fold. Every third amount is -2 and the others are
  // +5, and the type cycles through 0 to 3.
  for (std::int64_t i = 1; i <= Statistics::MaxRows; ++i) {
    const double day = static_cast<double>(i) / 100.0;
    const float amount = i % 3 == 0 ? -2.0f : 5.0f;
    const int type = static_cast<int>(i % 4);
    at(day, amount, type);
    balance += amount;
    (amount > 0 ? income : expenses)[type] += amount;
    if (day >= Late && amount > 0) lateIncome += amount;
  }
  const auto rows = Rows(log, 0, Statistics::WholeGameTo).size();
  EXPECT_LE(rows, static_cast<std::size_t>(Statistics::MaxRows));
  EXPECT_FLOAT_EQ(log.getBalanceUntil(Statistics::WholeGameTo), static_cast<float>(balance));
  for (int type = 0; type < 4; ++type) {
    EXPECT_FLOAT_EQ(log.getIncome(0, Statistics::WholeGameTo, type), static_cast<float>(income[type])) << type;
    EXPECT_FLOAT_EQ(log.getExpenses(0, Statistics::WholeGameTo, type), static_cast<float>(expenses[type])) << type;
  }
  EXPECT_FLOAT_EQ(log.getIncome(Late, Statistics::WholeGameTo, TransactionType::AllTypes), static_cast<float>(lateIncome));
  // The last rows must be two +5 steps for the running balance to peak at the final balance. The
  // low is the opening 20000 because each group of three (+5, +5, -2) nets +8 and starts upward,
  // so the balance never falls below it.
  EXPECT_FLOAT_EQ(log.getMaximumBalance(), static_cast<float>(balance));
  EXPECT_FLOAT_EQ(log.getMinimumBalance(), 20000.0f);

  StatisticsRecord record;
  log.save(record);
  FakeWorld loadedWorld;
  Statistics loaded;
  std::string reason;
  // The reason is printed only if the load fails.
  ASSERT_TRUE(loaded.load(loadedWorld.context(), record, &reason)) << reason;
  // Loading keeps the folded row count as it is: the folded rows are neither folded again nor
  // expanded.
  EXPECT_EQ(Rows(loaded, 0, Statistics::WholeGameTo).size(), rows);
  EXPECT_FLOAT_EQ(loaded.getBalanceUntil(Statistics::WholeGameTo), static_cast<float>(balance));
}

// The running extremes in the plain correlated form: every row against every other one.
float CorrelatedExtreme(Statistics& log, const char* function, double from, double to) {
  // For each row t1, sums every row t2 whose time is at or before t1's time, so rows that share a
  // time all see the balance after the last of them. The bare GameTime in BETWEEN resolves to t2,
  // the inner table, so the period limits which rows are summed. A t1 row with nothing summed
  // yields NULL, which MAX and MIN skip.
  const std::string sql = std::string("SELECT ") + function +
                          "(accumulated) FROM (SELECT (SELECT SUM(t2.Amount) FROM Transactions t2 WHERE t2.GameTime <= "
                          "t1.GameTime AND (GameTime BETWEEN ? AND ?)) accumulated FROM Transactions t1)";
  // Prepared on the log's own connection and run through querySum with the period, like the log's
  // statements. The test owns it, so it finalizes it.
  sqlite3_stmt* s = log.database.prepareStatement(sql.c_str());
  const float result = log.querySum(from, to, s);
  sqlite3_finalize(s);
  return result;
}

TEST_F(FinanceLog, RunningExtremesAgreeWithTheRowByRowDefinition) {
  // Times (i * 37 % 23) * 0.5 visit the 23 values 0 to 11 in half steps, because 37 and 23 share
  // no factor. The 60 rows therefore fall on 23 times, with up to three rows per time.
  const float amounts[] = {-25000.0f, 300.0f, 300.0f, -10.0f, 4000.0f, -4500.0f, 12.5f, -1.0f, 800.0f, -799.0f};
  for (int i = 0; i < 60; ++i) at((i * 37 % 23) * 0.5, amounts[i % 10], i % 7);  // shuffled times, many ties
  const struct {
    double from, to;
  } periods[] = {{0.0, 99999.0}, {2.0, 6.5}, {3.0, 3.0}, {50.0, 60.0}};
  for (const auto& p : periods) {
    EXPECT_FLOAT_EQ(log.querySum(p.from, p.to, log.maximumStatement()), CorrelatedExtreme(log, "MAX", p.from, p.to))
        << p.from << ".." << p.to;
    EXPECT_FLOAT_EQ(log.querySum(p.from, p.to, log.minimumStatement()), CorrelatedExtreme(log, "MIN", p.from, p.to))
        << p.from << ".." << p.to;
  }
  EXPECT_FLOAT_EQ(log.getMaximumBalance(), CorrelatedExtreme(log, "MAX", 0.0, 99999.0));
  // Time 0 carries the opening 20000 plus rows i = 0, 23 and 46, which are -25000, -10 and 12.5,
  // so the balance after time 0 is -4997.5.
  EXPECT_LT(log.getMinimumBalance(), 0.0f);
}

// The kept running totals answer what the plain per-row sums answer, also after rows dated
// before the last one (which shift every later row's totals).
TEST_F(FinanceLog, RunningTotalsAgreeWithThePlainSums) {
  const float amounts[] = {-2500.0f, 300.0f, 300.0f, -10.0f, 4000.0f, -4500.0f, 12.5f, -1.0f, 800.0f, -799.0f};
  // The first pass lies in time order from 0 to 19.5. The second adds rows dated 0 to 11, before
  // the last row, which shifts later totals. The third continues in order from day 20.
  for (int i = 0; i < 40; ++i) at(i * 0.5, amounts[i % 10], i % 7);
  for (int i = 0; i < 20; ++i) at((i * 37 % 23) * 0.5, amounts[(i + 3) % 10], i % 7);  // out of order, ties
  for (int i = 0; i < 10; ++i) at(20.0 + i, amounts[i], i % 7);  // in order again after the rebuild
  const struct {
    double from, to;
  } periods[] = {{0.0, 99999.0}, {2.0, 6.5}, {3.0, 3.0}, {0.0, 0.0}, {11.5, 24.0}, {50.0, 60.0}, {7.0, 2.0}};
  for (const auto& p : periods) {
    // Includes AllTypes and StartCapital next to ordinary reasons, each checked against the plain
    // statements below.
    for (int type : {0, 3, 6, int(TransactionType::AllTypes), int(TransactionType::StartCapital)}) {
      const bool all = type == TransactionType::AllTypes;
      const float plainIncome = all ? log.querySum(p.from, p.to, log.incomeStatement())
                                    : log.querySumForType(type, p.from, p.to, log.incomeOfTypeStatement());
      const float plainExpenses = all ? log.querySum(p.from, p.to, log.expensesStatement())
                                      : log.querySumForType(type, p.from, p.to, log.expensesOfTypeStatement());
      // Allows a cent of difference between the two ways of summing the same float amounts.
      EXPECT_NEAR(log.getIncome(p.from, p.to, type), plainIncome, 0.01f) << p.from << ".." << p.to << " type " << type;
      EXPECT_NEAR(log.getExpenses(p.from, p.to, type), plainExpenses, 0.01f) << p.from << ".." << p.to << " type " << type;
    }
    // The plain balance up to a time is all income plus all (negative) expenses from time 0.
    const float plainBalance = log.querySum(0.0, p.to, log.incomeStatement()) + log.querySum(0.0, p.to, log.expensesStatement());
    EXPECT_NEAR(log.getBalanceUntil(p.to), plainBalance, 0.01f) << p.to;
  }
  EXPECT_FLOAT_EQ(log.getMaximumBalance(), CorrelatedExtreme(log, "MAX", 0.0, 99999.0));
  EXPECT_FLOAT_EQ(log.getMinimumBalance(), CorrelatedExtreme(log, "MIN", 0.0, 99999.0));
}

// Rows of one game time: only the balance after the last of them is a balance the game had.
TEST_F(FinanceLog, ExtremesCountTheBalanceAfterAllRowsOfATime) {
  // Within time 1 the balance passes 70000 and then returns to 20000, so the high stays 20000.
  at(1.0, 50000.0f, TransactionType::Trade);
  at(1.0, -50000.0f, TransactionType::Ship);
  EXPECT_FLOAT_EQ(log.getMaximumBalance(), 20000.0f);
  // Within time 2 the balance passes -10000 and then returns, so the low stays 20000.
  at(2.0, -30000.0f, TransactionType::Crew);
  at(2.0, 30000.0f, TransactionType::Loans);
  EXPECT_FLOAT_EQ(log.getMinimumBalance(), 20000.0f);
  // One row alone at time 3 does give a new balance, 19999, which becomes the low.
  at(3.0, -1.0f, TransactionType::Crew);
  EXPECT_FLOAT_EQ(log.getMinimumBalance(), 19999.0f);
  EXPECT_FLOAT_EQ(log.getMaximumBalance(), 20000.0f);
}

// A loaded log knows its extremes from the rows it read: they match the row-by-row definition
// right after the load and follow the rows added later, for logs in time order (with ties whose
// passing balances are no balance of the game) and for logs with rows dated back.
TEST_F(FinanceLog, ExtremesAfterALoadMatchTheRowsAndFollowLaterRows) {
  struct Case {
    const char* name;
    std::vector<std::tuple<double, float>> rows;  // game time, amount
  };
  const Case cases[] = {
      {"in order", {{1.0, 500.0f}, {2.0, 90000.0f}, {2.0, -90000.0f}, {3.0, -25000.0f}, {4.0, 7000.0f}, {4.0, 1.5f}}},
      {"dated back", {{5.0, -3000.0f}, {2.0, 8000.0f}, {2.0, -100.0f}, {6.0, 40.0f}}},
      {"one time", {{0.0, -500.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWorld source;
    Statistics written;
    written.open(source.context());
    // Every row uses the Trade type; these cases only vary times and amounts.
    for (const auto& [time, amount] : c.rows) {
      source.time = time;
      source.addMoney(amount, TransactionType::Trade);
    }
    StatisticsRecord record;
    written.save(record);

    FakeWorld loadedWorld;
    Statistics loaded;
    ASSERT_TRUE(loaded.load(loadedWorld.context(), record));
    EXPECT_FLOAT_EQ(loaded.getMaximumBalance(), CorrelatedExtreme(loaded, "MAX", 0.0, 99999.0));
    EXPECT_FLOAT_EQ(loaded.getMinimumBalance(), CorrelatedExtreme(loaded, "MIN", 0.0, 99999.0));
    // The loaded log's extremes must also equal those the writing log kept while its rows arrived.
    EXPECT_FLOAT_EQ(loaded.getMaximumBalance(), written.getMaximumBalance());
    EXPECT_FLOAT_EQ(loaded.getMinimumBalance(), written.getMinimumBalance());

    // A new low, a new high, then back in between.
    loadedWorld.time = 10.0;
    // For the in-order case: 2501.5 - 100000 gives -97498.5, a new low; +300000 gives 202501.5, a
    // new high; -150000 lands between at 52501.5.
    loadedWorld.addMoney(-100000.0f, TransactionType::Ship);
    loadedWorld.time = 11.0;
    loadedWorld.addMoney(300000.0f, TransactionType::Missions);
    loadedWorld.time = 12.0;
    loadedWorld.addMoney(-150000.0f, TransactionType::Ship);
    EXPECT_FLOAT_EQ(loaded.getMaximumBalance(), CorrelatedExtreme(loaded, "MAX", 0.0, 99999.0));
    EXPECT_FLOAT_EQ(loaded.getMinimumBalance(), CorrelatedExtreme(loaded, "MIN", 0.0, 99999.0));
  }
}

// A log saved before the running totals existed: three columns, no indexes.
TEST(Statistics, LogSavedWithoutRunningTotalsIsUpgradedOnLoad) {
  Quill::QuillBase::QuillSQLiteDatabase old;
  ASSERT_TRUE(old.createEmptyDatabaseToMemory());
  // Three columns, and the time 1 row is inserted after the time 2 rows, so the stored order is
  // not the time order.
  const char* sql =
      "CREATE TABLE Transactions (GameTime FLOAT, Amount FLOAT, Type TINYINT);"
      "INSERT INTO Transactions VALUES (0, 1000, 126), (2, -300, 3), (2, 700, 0), (1, 50, 0);";
  ASSERT_EQ(sqlite3_exec(old.db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  StatisticsRecord record;
  record.set_database_image(reinterpret_cast<const char*>(old.imageData()), old.imageSize());

  FakeWorld world;
  Statistics log;
  ASSERT_TRUE(log.load(world.context(), record));
  // Up to 1.5 only the 1000 and 50 rows count. The rows typed 0, 50 at time 1 and 700 at time 2,
  // give the 750 of Trade income, and the balance after time 2 is 1050 - 300 + 700 = 1450.
  EXPECT_FLOAT_EQ(log.getBalanceUntil(1.5), 1050.0f);
  EXPECT_FLOAT_EQ(log.getIncome(1, 2, TransactionType::Trade), 750.0f);
  EXPECT_FLOAT_EQ(log.getExpenses(0, 5, TransactionType::AllTypes), -300.0f);
  EXPECT_FLOAT_EQ(log.getMaximumBalance(), 1450.0f);
  world.time = 3.0;
  world.addMoney(-2000.0f, TransactionType::Ship);
  // 1450 - 2000 = -550, which is also the new low.
  EXPECT_FLOAT_EQ(log.getBalanceUntil(3.0), -550.0f);
  EXPECT_FLOAT_EQ(log.getMinimumBalance(), -550.0f);
}

// Walks every statement prepared on the log's connection, whoever prepared it.
int PreparedStatementCount(Statistics& log) {
  int count = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(log.database.db, nullptr); s; s = sqlite3_next_stmt(log.database.db, s)) ++count;
  return count;
}

TEST_F(FinanceLog, PreparingAgainReplacesTheStatementsInsteadOfAddingTo) {
  // Queries are prepared when first asked for: ask for all of them after each preparation.
  const auto askEveryQuery = [this] {
    for (int q = 0; q < static_cast<int>(Statistics::Query::Count); ++q)
      EXPECT_NE(log.statement(static_cast<Statistics::Query>(q)), nullptr) << "query " << q;
  };
  askEveryQuery();
  const int prepared = PreparedStatementCount(log);
  log.prepareStatements();
  askEveryQuery();
  log.prepareStatements();
  askEveryQuery();
  // After two more preparations the count is the same, so the earlier statements were finalized
  // and not left beside the new ones.
  EXPECT_EQ(PreparedStatementCount(log), prepared);
  at(1.0, 10.0f, TransactionType::Trade);
  // The replaced statements still insert and read: 20000 + 10.
  EXPECT_FLOAT_EQ(log.getBalanceUntil(1.0), 20010.0f);
}

TEST_F(FinanceLog, ApplyingTheSameImageAgainKeepsTheOpenLog) {
  at(1.0, 10.0f, TransactionType::Trade);
  StatisticsRecord record;
  log.save(record);
  // The database name identifies which database the log has open, so comparing it shows whether a
  // load reopened the log.
  const std::string database = log.database.name;
  ASSERT_TRUE(log.load(world.context(), record));
  EXPECT_EQ(log.database.name, database);  // not reopened
  // The opening row and the day 1 row.
  EXPECT_EQ(Rows(log, 0, 99999).size(), 2u);

  at(2.0, 5.0f, TransactionType::Trade);  // now the log differs from the image: it is reopened
  const std::size_t filesBefore = Quill::QuillBase::MemoryFileSystem::fileCount();
  ASSERT_TRUE(log.load(world.context(), record));
  // After the day 2 row the log no longer matches the image, so the load opens a new database.
  // That database holds the image's two rows, and its balance leaves out the day 2 five.
  EXPECT_NE(log.database.name, database);
  EXPECT_EQ(Rows(log, 0, 99999).size(), 2u);
  EXPECT_FLOAT_EQ(log.getBalanceUntil(5.0), 20010.0f);
  // The replaced database was closed, not left behind.
  EXPECT_LE(Quill::QuillBase::MemoryFileSystem::fileCount(), filesBefore);
}

TEST(Statistics, LoadWithoutImageStartsANewLog) {
  FakeWorld world;
  world.money = 500.0f;
  Statistics log;
  StatisticsRecord empty;
  // A record without an image still loads successfully, starting a new log whose opening row is
  // the world's current 500.
  ASSERT_TRUE(log.load(world.context(), empty));
  EXPECT_EQ(Rows(log, 0, 99999), std::vector<Row>{Row(0.0, 500.0, TransactionType::StartCapital)});
}

TEST(Statistics, WithoutADatabaseEverythingIsZeroAndNothingIsSaved) {
  FakeWorld world;
  Statistics log;
  // attach only listens, with no database behind it, so writes return SQLITE_MISUSE, every query
  // gives 0 and save sets no image.
  log.attach(world.context());
  world.addMoney(100.0f, TransactionType::Trade);  // heard, but nowhere to write
  EXPECT_EQ(log.addTransaction(5.0f, TransactionType::Trade), SQLITE_MISUSE);
  EXPECT_EQ(log.getIncome(0, 10, TransactionType::AllTypes), 0.0f);
  EXPECT_EQ(log.getExpenses(0, 10, TransactionType::Trade), 0.0f);
  EXPECT_EQ(log.getBalanceUntil(10), 0.0f);
  EXPECT_EQ(log.getMaximumBalance(), 0.0f);
  StatisticsRecord record;
  log.save(record);
  EXPECT_FALSE(record.has_database_image());
}

TEST(Statistics, CorruptSavedImageLeavesAnEmptyLog) {
  FakeWorld world;
  Statistics log;
  StatisticsRecord record;
  // 4096 bytes of one repeated letter are not an SQLite database, so the load fails and queries
  // give 0.
  record.set_database_image(std::string(4096, 'q').data(), 4096);
  EXPECT_FALSE(log.load(world.context(), record));
  EXPECT_EQ(log.getIncome(0, 10, TransactionType::AllTypes), 0.0f);
}

TEST(Statistics, DestroyedLogStopsListening) {
  FakeWorld world;
  {
    Statistics log;
    log.open(world.context());
    // The signal's size counts its subscribers: one while the log lives and none after it is
    // destroyed, so the last addMoney reaches no listener.
    EXPECT_EQ(world.moneyChanged.size(), 1u);
  }
  EXPECT_EQ(world.moneyChanged.size(), 0u);
  world.addMoney(1.0f, TransactionType::Trade);
}

TEST(Statistics, TypeNamesComeFromTheirTextIds) {
  const struct {
    int type, id;
  } cases[] = {{0, 3571}, {1, 3572}, {2, 3574}, {3, 3573}, {4, 3575}, {5, 3576}, {6, 3577}, {7, 3578}, {126, 3578}, {-1, 3578}};
  for (const auto& c : cases) EXPECT_EQ(Statistics::TypeNameId(c.type), c.id) << c.type;

  // Reads the whole localization database from the data directory given at build time; an empty
  // read means the file was not found.
  std::ifstream in(ORVANTA_DATA_DIR "/locadb", std::ios::binary);
  const std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(image.empty());
  Quill::QuillBase::LocaDatabase loca(image.data(), static_cast<std::uint32_t>(image.size()));
  loca.setLanguage(Quill::QuillBase::Language::English);
  EXPECT_STREQ(Statistics::getTypeName(2, &loca), "Missions");
  EXPECT_STREQ(Statistics::getTypeName(7, &loca), "Other");
  // Without a localization database the name is an empty string, not null.
  EXPECT_STREQ(Statistics::getTypeName(0, nullptr), "");
}

}  // namespace

#include "framework/QuillRandom.h"
#include "orvanta.pb.h"

namespace {

TEST(SaveRecords, FinanceLogThroughTheSaveMessageBytes) {
  FakeWorld world;
  Statistics log;
  log.open(world.context());
  world.time = 2.0;
  world.addMoney(-42.0f, TransactionType::Crew);

  OrvantaPB::Statistics saved;
  log.save(saved);
  ASSERT_TRUE(saved.has_database_image());
  const std::string bytes = saved.SerializeAsString();

  OrvantaPB::Statistics parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  Statistics loaded;
  ASSERT_TRUE(loaded.load(world.context(), parsed));
  EXPECT_EQ(Rows(loaded, 0, 99999), Rows(log, 0, 99999));
}

TEST(SaveRecords, RandomGeneratorThroughTheSaveMessageBytes) {
  // Seeded and then advanced five draws, so the restored generator must continue from the saved
  // state, not restart from the seed.
  Quill::QuillBase::QuillRandom original(42);
  for (int i = 0; i < 5; ++i) original.nextUInt();
  OrvantaPB::QuillRandom saved;
  original.save(saved);
  OrvantaPB::QuillRandom parsed;
  ASSERT_TRUE(parsed.ParseFromString(saved.SerializeAsString()));
  Quill::QuillBase::QuillRandom restored;
  restored.load(parsed);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(restored.nextUInt(), original.nextUInt());
}

}  // namespace

namespace {

// ---- saved images from elsewhere ----

// The image of a database made by the SQL, as a save would carry it.
std::string ImageOf(const char* sql) {
  Quill::QuillBase::QuillSQLiteDatabase made;
  if (!made.createEmptyDatabaseToMemory()) return {};
  char* error = nullptr;
  if (sqlite3_exec(made.db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  return std::string(reinterpret_cast<const char*>(made.imageData()), made.imageSize());
}

// The three-column form of the log table, with no running totals.
constexpr const char* LogTable = "CREATE TABLE Transactions (GameTime FLOAT, Amount FLOAT, Type TINYINT);";

TEST(Statistics, AnImageThatIsMoreThanTheLogIsRefusedWithItsReason) {
  const std::string table = LogTable;
  const std::string row = "INSERT INTO Transactions VALUES (0, 1000, 126);";
  const struct Case {
    const char* name;
    std::string sql;
    const char* reason;
  } cases[] = {
      {"a trigger on every money change", table + row +
           "CREATE TRIGGER grow AFTER INSERT ON Transactions BEGIN INSERT INTO Transactions SELECT * FROM Transactions; END;",
       "holds a trigger \"grow\""},
      {"a view that never ends", table + row +
           "CREATE VIEW forever AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n;",
       "holds a view \"forever\""},
      {"a table of its own", table + row + "CREATE TABLE extra (x);", "holds a table \"extra\""},
      {"computed columns",
       "CREATE TABLE Transactions (GameTime FLOAT, Amount FLOAT AS (GameTime * 2), Type TINYINT);"
       "INSERT INTO Transactions (GameTime, Type) VALUES (1, 0);",
       "does not have the log's columns"},
      {"no row id", "CREATE TABLE Transactions (GameTime FLOAT PRIMARY KEY, Amount FLOAT, Type TINYINT) WITHOUT ROWID;",
       "holds a table \"Transactions\""},
      {"a column missing", "CREATE TABLE Transactions (GameTime FLOAT, Amount FLOAT);", "does not have the log's columns"},
      {"no log table", "CREATE TABLE Other (x);", "holds a table \"Other\""},
      {"an endless game time", table + "INSERT INTO Transactions VALUES (1e300, 5, 0);", "has an impossible row 1"},
      {"an infinite amount", table + row + "INSERT INTO Transactions VALUES (1, 1e999, 0);", "has an impossible row 2"},
      {"a text for an amount", table + "INSERT INTO Transactions VALUES (1, 'lots', 0);", "has an impossible row 1"},
      {"no amount", table + "INSERT INTO Transactions VALUES (1, NULL, 0);", "has an impossible row 1"},
      {"a reason beyond every reason", table + "INSERT INTO Transactions VALUES (1, 5, 1e12);", "has an impossible row 1"},
      // Its copy with the running totals would no longer fit the game's next save.
      {"a row more than a log may hold",
       table + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i <= " +
           std::to_string(Statistics::MaxRows) + ") INSERT INTO Transactions SELECT i / 100.0, 1, 0 FROM n;",
       "has more than 200000 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatisticsRecord record;
    const std::string image = ImageOf(c.sql.c_str());
    record.set_database_image(image.data(), image.size());
    FakeWorld world;
    Statistics log;
    std::string reason;
    EXPECT_FALSE(log.load(world.context(), record, &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_FALSE(log.isOpen());
    world.addMoney(5.0f, TransactionType::Trade);
  }
  StatisticsRecord garbage;
  // 21 is the length of the text, so the whole string becomes the image.
  garbage.set_database_image("not a database at all", 21);
  FakeWorld world;
  Statistics log;
  std::string reason;
  EXPECT_FALSE(log.load(world.context(), garbage, &reason));
  EXPECT_FALSE(reason.empty());
}

// An image of the log's own form is taken as it is only when its last running totals (the whole
// log's and each reason's) are the sums of its rows: totals changed after the save, or rows whose
// order is not their time order, are summed again.
TEST(Statistics, AnImageWhoseRunningTotalsAreNotItsRowsOwnHasThemSummedAgain) {
  // The change edits running-total columns of the saved image. Rowid 1 is the opening row, so
  // rowid 4 is the last of three added rows, and rowid 3 is the -800 row, the last of its type.
  const struct Case {
    const char* name;
    std::vector<Row> rows;  // after the opening row of 20,000
    const char* change;     // SQL run on the saved image; empty for none
  } cases[] = {
      {"as saved", {{1, 500, 0}, {2, -800, 1}, {2, 300, 0}}, ""},
      {"the last balance changed", {{1, 500, 0}, {2, -800, 1}, {2, 300, 0}},
       "UPDATE Transactions SET Balance = 1e9 WHERE rowid = 4"},
      {"the last expenses changed", {{1, 500, 0}, {2, -800, 1}, {2, 300, 0}},
       "UPDATE Transactions SET Expenses = 0 WHERE rowid = 4"},
      {"a reason's last income changed", {{1, 500, 0}, {2, -800, 1}, {2, 300, 0}},
       "UPDATE Transactions SET TypeIncome = 0 WHERE rowid = 4"},
      {"another reason's last expenses changed", {{1, 500, 0}, {2, -800, 1}, {2, 300, 0}},
       "UPDATE Transactions SET TypeExpenses = 0 WHERE rowid = 3"},
      {"a total that is text", {{1, 500, 0}, {2, -800, 1}}, "UPDATE Transactions SET Expenses = 'lots' WHERE rowid = 3"},
      {"a row written after a later one", {{3, 500, 0}, {1, -800, 1}, {2, 300, 0}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWorld world;
    Statistics played;
    played.open(world.context());
    for (const auto& [time, amount, reason] : c.rows) {
      world.time = time;
      world.addMoney(static_cast<float>(amount), reason);
    }
    // Copies the live image straight from the played log, without a save record.
    std::string image(reinterpret_cast<const char*>(played.imageData()), played.imageSize());
    if (*c.change) {
      Quill::QuillBase::QuillSQLiteDatabase changed;
      // Opens a copy of the image so the change can be applied without touching the played log.
      ASSERT_TRUE(changed.createEmptyDatabaseToMemory(image.data(), image.size()));
      ASSERT_EQ(sqlite3_exec(changed.db, c.change, nullptr, nullptr, nullptr), SQLITE_OK);
      image.assign(reinterpret_cast<const char*>(changed.imageData()), changed.imageSize());
    }
    StatisticsRecord record;
    record.set_database_image(image.data(), image.size());
    FakeWorld loadedWorld;
    Statistics loaded;
    ASSERT_TRUE(loaded.load(loadedWorld.context(), record));
    // Exact equality: a log whose totals were summed again must answer exactly like the log that
    // played.
    for (double time : {0.0, 1.0, 1.5, 2.0, 3.0}) EXPECT_EQ(loaded.getBalanceUntil(time), played.getBalanceUntil(time)) << time;
    for (int type : {0, 1, static_cast<int>(TransactionType::AllTypes)}) {
      EXPECT_EQ(loaded.getIncome(0.5, 3, type), played.getIncome(0.5, 3, type)) << type;
      EXPECT_EQ(loaded.getExpenses(0.5, 3, type), played.getExpenses(0.5, 3, type)) << type;
    }
    EXPECT_EQ(loaded.getMaximumBalance(), played.getMaximumBalance());
    EXPECT_EQ(loaded.getMinimumBalance(), played.getMinimumBalance());
    // And it goes on from the right balance.
    world.time = loadedWorld.time = 4.0;
    world.addMoney(-100.0f, TransactionType::Crew);
    loadedWorld.addMoney(-100.0f, TransactionType::Crew);
    EXPECT_EQ(loaded.getBalanceUntil(4), played.getBalanceUntil(4));
    EXPECT_EQ(loaded.getExpenses(0, 4, TransactionType::Crew), played.getExpenses(0, 4, TransactionType::Crew));
  }
}

// The log goes on in a database of the game's own making: what the image defined besides its rows is
// not kept and not written back by the next save.
TEST(Statistics, ALoadedLogKeepsOnlyTheRowsOfItsImage) {
  const std::string sql = std::string(LogTable) +
                          "CREATE INDEX TransactionsByTime ON Transactions (GameTime);"
                          "INSERT INTO Transactions VALUES (0, 1000, 126), (2, -300, 3);";
  StatisticsRecord record;
  const std::string image = ImageOf(sql.c_str());
  record.set_database_image(image.data(), image.size());
  FakeWorld world;
  Statistics log;
  ASSERT_TRUE(log.load(world.context(), record));
  EXPECT_EQ(Rows(log, 0, 10), (std::vector<Row>{{0, 1000, 126}, {2, -300, 3}}));
  // Sorted by name, not by the joined text, which is why the table comes before its indexes.
  sqlite3_stmt* schema = log.database.prepareStatement("SELECT type || ' ' || name FROM sqlite_master ORDER BY name");
  std::vector<std::string> entries;
  while (sqlite3_step(schema) == SQLITE_ROW) entries.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)));
  sqlite3_finalize(schema);
  // The index with the image's name is in the list because the log creates an index with that name
  // itself.
  EXPECT_EQ(entries, (std::vector<std::string>{"table Transactions", "index TransactionsByTime", "index TransactionsByTypeAndTime"}));
}

}  // namespace

namespace {

// SQLite keeps its schema as text. An image of the log's own form whose schema entries are stored
// otherwise reads as the log's, yet only its rows are taken: the log goes on in a schema of its own
// making, every entry of it a table or an index, as text. An entry whose type only begins as a
// table's is no table of the log.
TEST(Statistics, AnImageWhoseSchemaIsNotStoredAsSQLiteWritesItKeepsOnlyItsRows) {
  // Each case edits the schema of a copied image; a null refusal means the load must succeed, and
  // otherwise the reason must contain the given text.
  const struct Case {
    const char* name;
    const char* change;
    const char* refusal;  // null: loaded
  } cases[] = {
      {"the table's type a blob", "UPDATE sqlite_master SET type = CAST(type AS BLOB) WHERE name = 'Transactions'",
       nullptr},
      {"an index's table name a blob",
       "UPDATE sqlite_master SET tbl_name = CAST(tbl_name AS BLOB) WHERE name = 'TransactionsByTime'", nullptr},
      {"the table's statement a blob", "UPDATE sqlite_master SET sql = CAST(sql AS BLOB) WHERE name = 'Transactions'",
       nullptr},
      {"a type with more after the table's",
       "UPDATE sqlite_master SET type = 'table' || char(0) || 'x' WHERE name = 'Transactions'", "holds a table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWorld world;
    Statistics played;
    played.open(world.context());
    world.time = 1.5;
    world.addMoney(-300.0f, TransactionType::Crew);
    Quill::QuillBase::QuillSQLiteDatabase changed;
    // A copy of the played log's live image, a Crew row at 1.5 after the opening row.
    ASSERT_TRUE(changed.createEmptyDatabaseToMemory(played.imageData(), played.imageSize()));
    // Without writable_schema, SQLite refuses UPDATEs on sqlite_master.
    ASSERT_EQ(sqlite3_exec(changed.db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(changed.db, c.change, nullptr, nullptr, nullptr), SQLITE_OK);
    StatisticsRecord record;
    record.set_database_image(reinterpret_cast<const char*>(changed.imageData()), changed.imageSize());
    FakeWorld loadedWorld;
    Statistics loaded;
    std::string reason;
    // Loading must not throw on any case; the result picks which checks follow.
    const bool read = loaded.load(loadedWorld.context(), record, &reason);
    if (c.refusal) {
      EXPECT_FALSE(read);
      EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
      continue;
    }
    ASSERT_TRUE(read) << reason;
    EXPECT_EQ(Rows(loaded, 0, 10), Rows(played, 0, 10));
    // Counts every schema entry that is neither a table nor an index, or that has any of its four
    // fields stored as something other than text; a log that rebuilt its own schema has none.
    sqlite3_stmt* schema = loaded.database.prepareStatement(
        "SELECT COUNT(*) FROM sqlite_master WHERE type NOT IN ('table', 'index') OR typeof(type) <> 'text' OR "
        "typeof(name) <> 'text' OR typeof(tbl_name) <> 'text' OR typeof(sql) <> 'text'");
    ASSERT_NE(schema, nullptr);
    ASSERT_EQ(sqlite3_step(schema), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(schema, 0), 0);
    sqlite3_finalize(schema);
  }
}

}  // namespace
