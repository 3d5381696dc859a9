#include "framework/Statistics.h"

#include <sqlite3.h>

#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"

namespace Quill::FarlaneBase {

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
  if (database.isOpen()) {
    finalizeStatements();
    database.close();
  }
}

void Statistics::connectTo(const StatisticsContext& newContext) {
  context = newContext;
  if (context.moneyChangedSignal) mMoneyChangedCallback.connect(*context.moneyChangedSignal);
}

void Statistics::open(const StatisticsContext& newContext) {
  connectTo(newContext);
  database.createEmptyDatabaseToMemory();
  prepareStatements();
  if (!insertStatement) return;
  sqlite3_reset(insertStatement);
  sqlite3_bind_double(insertStatement, 1, 0.0);
  sqlite3_bind_double(insertStatement, 2, static_cast<double>(context.money()));
  sqlite3_bind_int64(insertStatement, 3, TransactionType::StartCapital);
  sqlite3_step(insertStatement);
}

void Statistics::attach(const StatisticsContext& newContext) { connectTo(newContext); }

bool Statistics::loadImage(const void* image, std::size_t size) {
  if (!database.createEmptyDatabaseToMemory(image, size)) return false;
  prepareStatements();
  return insertStatement != nullptr;
}

void Statistics::prepareStatements() {
  if (sqlite3_stmt* create =
          database.prepareStatement("CREATE TABLE IF NOT EXISTS Transactions (GameTime FLOAT, Amount FLOAT, Type TINYINT);")) {
    sqlite3_step(create);
    sqlite3_finalize(create);
  }
  insertStatement = database.prepareStatement("INSERT INTO Transactions (GameTime, Amount, Type) VALUES(?,?,?);");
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
}

void Statistics::finalizeStatements() {
  for (sqlite3_stmt** s : {&insertStatement, &rowsStatement, &incomeOfTypeStatement, &expensesOfTypeStatement,
                           &incomeStatement, &expensesStatement, &balanceUntilStatement, &maximumStatement,
                           &minimumStatement}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
}

void Statistics::onMoneyChanged(float amount, int reason) { addTransaction(amount, reason); }

int Statistics::addTransaction(float amount, int reason) {
  if (!insertStatement) return SQLITE_MISUSE;
  sqlite3_reset(insertStatement);
  sqlite3_bind_double(insertStatement, 1, context.gameTime());
  sqlite3_bind_double(insertStatement, 2, static_cast<double>(amount));
  sqlite3_bind_int64(insertStatement, 3, reason);
  return sqlite3_step(insertStatement);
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

float Statistics::getIncome(double from, double to, int type) {
  return type == TransactionType::AllTypes ? querySum(from, to, incomeStatement)
                                           : querySumForType(type, from, to, incomeOfTypeStatement);
}

float Statistics::getExpenses(double from, double to, int type) {
  return type == TransactionType::AllTypes ? querySum(from, to, expensesStatement)
                                           : querySumForType(type, from, to, expensesOfTypeStatement);
}

float Statistics::getBalanceUntil(double time) {
  if (!balanceUntilStatement || sqlite3_reset(balanceUntilStatement) != SQLITE_OK) return 0.0f;
  if (sqlite3_bind_double(balanceUntilStatement, 1, time) != SQLITE_OK) return 0.0f;
  return stepSum(balanceUntilStatement);
}

float Statistics::getMaximumBalance() { return querySum(WholeGameFrom, WholeGameTo, maximumStatement); }

float Statistics::getMinimumBalance() { return querySum(WholeGameFrom, WholeGameTo, minimumStatement); }

int Statistics::TypeNameId(int type) { return type >= 0 && type <= 6 ? TypeNameIds[type] : OtherTypeNameId; }

const char* Statistics::getTypeName(int type, Quill::QuillBase::LocaDatabase* loca) {
  return loca ? loca->getLocalizedString(TypeNameId(type)) : "";
}

}  // namespace Quill::FarlaneBase
