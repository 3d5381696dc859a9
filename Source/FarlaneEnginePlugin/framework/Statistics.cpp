#include "framework/Statistics.h"

#include <sqlite3.h>

#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"

#include <algorithm>
#include <cstring>

namespace Quill::FarlaneBase {

using Quill::QuillBase::LogLevel;
using Quill::QuillBase::quillLog;

namespace {
// The running balance after each row: the sum of the period's amounts up to that row's game time
// (rows of the same time included). Computed in one ordered pass; the per-row correlated
// sub-query form answers the same but compares every row with every other one (seconds for a long
// game's log, on every refresh of the finance page).
constexpr const char* RunningMaximumSql =
    "SELECT MAX(accumulated) FROM (SELECT SUM(CASE WHEN GameTime BETWEEN ?1 AND ?2 THEN Amount END) "
    "OVER (ORDER BY GameTime RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) accumulated FROM Transactions)";
constexpr const char* RunningMinimumSql =
    "SELECT MIN(accumulated) FROM (SELECT SUM(CASE WHEN GameTime BETWEEN ?1 AND ?2 THEN Amount END) "
    "OVER (ORDER BY GameTime RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) accumulated FROM Transactions)";
}  // namespace

Statistics::Statistics() { mMoneyChangedCallback.bind<&Statistics::onMoneyChanged>(this); }

Statistics::~Statistics() {
  finalizeStatements();
  database.close();
}

void Statistics::connectTo(const StatisticsContext& newContext) {
  context = newContext;
  if (context.moneyChangedSignal) mMoneyChangedCallback.connect(*context.moneyChangedSignal);
}

void Statistics::open(const StatisticsContext& newContext) {
  connectTo(newContext);
  // A connection with prepared statements cannot close, so they go first.
  finalizeStatements();
  database.close();
  database.createEmptyDatabaseToMemory();
  prepareStatements();
  insertRow(0.0, static_cast<double>(context.money()), TransactionType::StartCapital);
}

void Statistics::attach(const StatisticsContext& newContext) { connectTo(newContext); }

bool Statistics::loadImage(const void* image, std::size_t size) {
  // Applying the same save again (a reload of the slot just written) keeps the open log: its
  // database is that image already, and reopening it costs far more than comparing the bytes.
  if (insertStatement && image && size == imageSize() && size > 0 && std::memcmp(image, imageData(), size) == 0)
    return true;
  finalizeStatements();
  database.close();
  if (!database.createEmptyDatabaseToMemory(image, size)) return false;
  prepareStatements();
  return insertStatement != nullptr;
}

namespace {
constexpr const char* RunningColumns[] = {"Balance", "Income", "Expenses", "TypeIncome", "TypeExpenses"};
// The totals of every row in (game time, row) order, each reason's totals within that reason.
constexpr const char* RebuildRunningTotalsSql =
    "UPDATE Transactions SET Balance = r.b, Income = r.i, Expenses = r.e, TypeIncome = r.ti, TypeExpenses = r.te "
    "FROM (SELECT rowid AS id, SUM(Amount) OVER w AS b, "
    "SUM(CASE WHEN Amount > 0 THEN Amount ELSE 0 END) OVER w AS i, "
    "SUM(CASE WHEN Amount < 0 THEN Amount ELSE 0 END) OVER w AS e, "
    "SUM(CASE WHEN Amount > 0 THEN Amount ELSE 0 END) OVER t AS ti, "
    "SUM(CASE WHEN Amount < 0 THEN Amount ELSE 0 END) OVER t AS te FROM Transactions "
    "WINDOW w AS (ORDER BY GameTime, rowid ROWS UNBOUNDED PRECEDING), "
    "t AS (PARTITION BY Type ORDER BY GameTime, rowid ROWS UNBOUNDED PRECEDING)) AS r "
    "WHERE Transactions.rowid = r.id";

bool execute(Quill::QuillBase::QuillSQLiteDatabase& database, const char* sql) {
  sqlite3_stmt* statement = database.prepareStatement(sql);
  if (!statement) return false;
  const int rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}
}  // namespace

bool Statistics::upgradeSchema() {
  if (sqlite3_stmt* probe =
          database.prepareStatement("SELECT Balance, Income, Expenses, TypeIncome, TypeExpenses FROM Transactions LIMIT 0")) {
    sqlite3_finalize(probe);
    return true;
  }
  // A log saved before the running totals were kept.
  for (const char* column : RunningColumns) {
    const std::string sql = std::string("ALTER TABLE Transactions ADD COLUMN ") + column + " FLOAT";
    if (!execute(database, sql.c_str())) return false;
  }
  return rebuildRunningTotals();
}

bool Statistics::rebuildRunningTotals() {
  if (!execute(database, RebuildRunningTotalsSql)) {
    quillLog(LogLevel::Warning, "The finance log's running totals could not be rebuilt");
    return false;
  }
  return true;
}

void Statistics::prepareStatements() {
  // Statements of an earlier preparation would otherwise stay with the connection for good.
  finalizeStatements();
  execute(database,
          "CREATE TABLE IF NOT EXISTS Transactions (GameTime FLOAT, Amount FLOAT, Type TINYINT, Balance FLOAT, "
          "Income FLOAT, Expenses FLOAT, TypeIncome FLOAT, TypeExpenses FLOAT);");
  if (!upgradeSchema()) return;
  execute(database, "CREATE INDEX IF NOT EXISTS TransactionsByTime ON Transactions (GameTime)");
  execute(database, "CREATE INDEX IF NOT EXISTS TransactionsByTypeAndTime ON Transactions (Type, GameTime)");
  insertStatement = database.prepareStatement(
      "INSERT INTO Transactions (GameTime, Amount, Type, Balance, Income, Expenses, TypeIncome, TypeExpenses) "
      "VALUES(?,?,?,?,?,?,?,?);");
  rowsStatement = database.prepareStatement("SELECT GameTime, Amount, Type FROM Transactions WHERE GameTime BETWEEN ? AND ?");
  incomeOfTypeStatement = database.prepareStatement(
      "SELECT SUM(Amount) FROM Transactions WHERE (GameTime BETWEEN ? AND ?) AND Type = ? AND Amount > 0");
  expensesOfTypeStatement = database.prepareStatement(
      "SELECT SUM(Amount) FROM Transactions WHERE (GameTime BETWEEN ? AND ?) AND Type = ? AND Amount < 0");
  incomeStatement =
      database.prepareStatement("SELECT SUM(Amount) FROM Transactions WHERE (GameTime BETWEEN ? AND ?) AND Amount > 0");
  expensesStatement =
      database.prepareStatement("SELECT SUM(Amount) FROM Transactions WHERE (GameTime BETWEEN ? AND ?) AND Amount < 0");
  balanceUntilStatement = database.prepareStatement("SELECT SUM(Amount) FROM Transactions WHERE GameTime <= ?");
  maximumStatement = database.prepareStatement(RunningMaximumSql);
  minimumStatement = database.prepareStatement(RunningMinimumSql);
  totalsUntilStatement = database.prepareStatement(
      "SELECT Income, Expenses, Balance FROM Transactions WHERE GameTime <= ?1 ORDER BY GameTime DESC, rowid DESC LIMIT 1");
  totalsBeforeStatement = database.prepareStatement(
      "SELECT Income, Expenses, Balance FROM Transactions WHERE GameTime < ?1 ORDER BY GameTime DESC, rowid DESC LIMIT 1");
  typeTotalsUntilStatement = database.prepareStatement(
      "SELECT TypeIncome, TypeExpenses FROM Transactions WHERE Type = ?2 AND GameTime <= ?1 "
      "ORDER BY GameTime DESC, rowid DESC LIMIT 1");
  typeTotalsBeforeStatement = database.prepareStatement(
      "SELECT TypeIncome, TypeExpenses FROM Transactions WHERE Type = ?2 AND GameTime < ?1 "
      "ORDER BY GameTime DESC, rowid DESC LIMIT 1");
  readTail();
}

void Statistics::finalizeStatements() {
  for (sqlite3_stmt** s : {&insertStatement, &rowsStatement, &incomeOfTypeStatement, &expensesOfTypeStatement,
                           &incomeStatement, &expensesStatement, &balanceUntilStatement, &maximumStatement,
                           &minimumStatement, &totalsUntilStatement, &totalsBeforeStatement, &typeTotalsUntilStatement,
                           &typeTotalsBeforeStatement}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
}

void Statistics::readTail() {
  mHasRows = false;
  mLastTime = 0.0;
  mBalance = 0.0;
  mTotals = Totals();
  mTypeTotals.clear();
  mExtremesKnown = false;
  sqlite3_stmt* last =
      database.prepareStatement("SELECT GameTime, Balance, Income, Expenses FROM Transactions ORDER BY GameTime DESC, "
                                "rowid DESC LIMIT 1");
  if (last && sqlite3_step(last) == SQLITE_ROW) {
    mHasRows = true;
    mLastTime = sqlite3_column_double(last, 0);
    mBalance = sqlite3_column_double(last, 1);
    mTotals = Totals{sqlite3_column_double(last, 2), sqlite3_column_double(last, 3)};
  }
  sqlite3_finalize(last);
  if (!mHasRows) return;
  sqlite3_stmt* types = database.prepareStatement("SELECT DISTINCT Type FROM Transactions");
  while (types && sqlite3_step(types) == SQLITE_ROW) {
    const int type = sqlite3_column_int(types, 0);
    Totals totals;
    if (totalsUntil(mLastTime, false, type, totals, nullptr)) mTypeTotals[type] = totals;
  }
  sqlite3_finalize(types);
}

void Statistics::onMoneyChanged(float amount, int reason) { addTransaction(amount, reason); }

int Statistics::addTransaction(float amount, int reason) {
  return insertRow(context.gameTime(), static_cast<double>(amount), reason);
}

int Statistics::insertRow(double time, double amount, int reason) {
  if (!insertStatement) return SQLITE_MISUSE;
  const bool inOrder = !mHasRows || time >= mLastTime;
  if (inOrder && mHasRows && time > mLastTime && mExtremesKnown) {
    // The balance of the previous time is final now.
    mEarlierMaximum = mHasEarlierBalance ? std::max(mEarlierMaximum, mBalance) : mBalance;
    mEarlierMinimum = mHasEarlierBalance ? std::min(mEarlierMinimum, mBalance) : mBalance;
    mHasEarlierBalance = true;
  }
  const double income = amount > 0.0 ? amount : 0.0;
  const double expense = amount < 0.0 ? amount : 0.0;
  Totals& own = mTypeTotals[reason];
  sqlite3_reset(insertStatement);
  sqlite3_bind_double(insertStatement, 1, time);
  sqlite3_bind_double(insertStatement, 2, amount);
  sqlite3_bind_int64(insertStatement, 3, reason);
  sqlite3_bind_double(insertStatement, 4, mBalance + amount);
  sqlite3_bind_double(insertStatement, 5, mTotals.income + income);
  sqlite3_bind_double(insertStatement, 6, mTotals.expenses + expense);
  sqlite3_bind_double(insertStatement, 7, own.income + income);
  sqlite3_bind_double(insertStatement, 8, own.expenses + expense);
  const int rc = sqlite3_step(insertStatement);
  sqlite3_reset(insertStatement);
  if (rc != SQLITE_DONE) {
    mTypeTotals.erase(reason);
    readTail();
    return rc;
  }
  if (inOrder) {
    mHasRows = true;
    mLastTime = time;
    mBalance += amount;
    mTotals.income += income;
    mTotals.expenses += expense;
    own.income += income;
    own.expenses += expense;
  } else {
    // A row dated before the last one shifts the totals of every later row.
    rebuildRunningTotals();
    readTail();
  }
  return rc;
}

bool Statistics::totalsUntil(double time, bool strict, int type, Totals& totals, double* balance) {
  const bool allTypes = type == TransactionType::AllTypes;
  sqlite3_stmt* statement = allTypes ? (strict ? totalsBeforeStatement : totalsUntilStatement)
                                     : (strict ? typeTotalsBeforeStatement : typeTotalsUntilStatement);
  if (!statement || sqlite3_reset(statement) != SQLITE_OK) return false;
  sqlite3_bind_double(statement, 1, time);
  if (!allTypes) sqlite3_bind_int64(statement, 2, type);
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  if (found) {
    totals = Totals{sqlite3_column_double(statement, 0), sqlite3_column_double(statement, 1)};
    if (balance && allTypes) *balance = sqlite3_column_double(statement, 2);
  }
  sqlite3_reset(statement);
  return found;
}

float Statistics::periodSum(double from, double to, int type, bool income) {
  if (!(from <= to)) return 0.0f;
  Totals until;
  Totals before;
  if (!totalsUntil(to, false, type, until, nullptr)) return 0.0f;
  totalsUntil(from, true, type, before, nullptr);
  return static_cast<float>(income ? until.income - before.income : until.expenses - before.expenses);
}

void Statistics::recomputeExtremes() {
  mExtremesKnown = true;
  mHasEarlierBalance = false;
  mEarlierMaximum = mEarlierMinimum = 0.0;
  if (!mHasRows) return;
  sqlite3_stmt* statement = database.prepareStatement(
      "SELECT MAX(accumulated), MIN(accumulated), COUNT(accumulated) FROM (SELECT GameTime, SUM(Amount) OVER "
      "(ORDER BY GameTime RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) accumulated FROM Transactions) "
      "WHERE GameTime < ?1");
  if (!statement) return;
  sqlite3_bind_double(statement, 1, mLastTime);
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int64(statement, 2) > 0) {
    mHasEarlierBalance = true;
    mEarlierMaximum = sqlite3_column_double(statement, 0);
    mEarlierMinimum = sqlite3_column_double(statement, 1);
  }
  sqlite3_finalize(statement);
}

float Statistics::stepSum(sqlite3_stmt* statement) {
  // An empty sum is NULL, which reads as 0. The reset ends the read at once rather than at the next use.
  const float sum = sqlite3_step(statement) == SQLITE_ROW ? static_cast<float>(sqlite3_column_double(statement, 0)) : 0.0f;
  sqlite3_reset(statement);
  return sum;
}

float Statistics::querySumForType(int type, double from, double to, sqlite3_stmt* statement) {
  if (!statement || sqlite3_reset(statement) != SQLITE_OK) return 0.0f;
  if (sqlite3_bind_double(statement, 1, from) != SQLITE_OK || sqlite3_bind_double(statement, 2, to) != SQLITE_OK ||
      sqlite3_bind_int64(statement, 3, type) != SQLITE_OK)
    return 0.0f;
  return stepSum(statement);
}

float Statistics::querySum(double from, double to, sqlite3_stmt* statement) {
  if (!statement || sqlite3_reset(statement) != SQLITE_OK) return 0.0f;
  if (sqlite3_bind_double(statement, 1, from) != SQLITE_OK || sqlite3_bind_double(statement, 2, to) != SQLITE_OK)
    return 0.0f;
  return stepSum(statement);
}

float Statistics::getIncome(double from, double to, int type) { return periodSum(from, to, type, true); }

float Statistics::getExpenses(double from, double to, int type) { return periodSum(from, to, type, false); }

float Statistics::getBalanceUntil(double time) {
  Totals totals;
  double balance = 0.0;
  return totalsUntil(time, false, TransactionType::AllTypes, totals, &balance) ? static_cast<float>(balance) : 0.0f;
}

// The whole game: the log's times all lie in [WholeGameFrom, WholeGameTo].
float Statistics::getMaximumBalance() {
  if (!mHasRows) return 0.0f;
  if (!mExtremesKnown) recomputeExtremes();
  return static_cast<float>(mHasEarlierBalance ? std::max(mEarlierMaximum, mBalance) : mBalance);
}

float Statistics::getMinimumBalance() {
  if (!mHasRows) return 0.0f;
  if (!mExtremesKnown) recomputeExtremes();
  return static_cast<float>(mHasEarlierBalance ? std::min(mEarlierMinimum, mBalance) : mBalance);
}

int Statistics::TypeNameId(int type) { return type >= 0 && type <= 6 ? TypeNameIds[type] : OtherTypeNameId; }

const char* Statistics::getTypeName(int type, Quill::QuillBase::LocaDatabase* loca) {
  return loca ? loca->getLocalizedString(TypeNameId(type)) : "";
}

}  // namespace Quill::FarlaneBase
