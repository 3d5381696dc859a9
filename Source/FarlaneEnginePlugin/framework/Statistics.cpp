#include "framework/Statistics.h"

#include <sqlite3.h>

#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace Quill::FarlaneBase {

using Quill::QuillBase::LogLevel;
using Quill::QuillBase::quillLog;

namespace {
// The log's own schema: each statement that makes it, and the form SQLite keeps of it (without
// "IF NOT EXISTS"), which an image of the log's own making holds exactly.
struct SchemaEntry {
  std::string_view kind;  // "CREATE TABLE " or "CREATE INDEX "
  std::string_view body;
  std::string statement() const { return std::string(kind).append("IF NOT EXISTS ").append(body); }
  bool keptAs(const std::string& sql) const {
    return sql.size() == kind.size() + body.size() && sql.starts_with(kind) && sql.ends_with(body);
  }
};
constexpr SchemaEntry LogSchema[] = {
    {"CREATE TABLE ",
     "Transactions (GameTime FLOAT, Amount FLOAT, Type TINYINT, Balance FLOAT, Income FLOAT, Expenses FLOAT, "
     "TypeIncome FLOAT, TypeExpenses FLOAT)"},
    {"CREATE INDEX ", "TransactionsByTime ON Transactions (GameTime)"},
    {"CREATE INDEX ", "TransactionsByTypeAndTime ON Transactions (Type, GameTime)"},
};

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

bool Statistics::loadImage(const void* image, std::size_t size, std::string* reason) {
  // Applying the same save again (a reload of the slot just written) keeps the open log: its
  // database is that image already, and reopening it costs far more than comparing the bytes.
  if (insertStatement && image && size == imageSize() && size > 0 && std::memcmp(image, imageData(), size) == 0)
    return true;
  finalizeStatements();
  database.close();
  std::string why;
  if (!readImage(image, size, why)) {
    finalizeStatements();
    database.close();
    quillLog(LogLevel::Warning, "The saved finance log is refused: %s", why.c_str());
    if (reason) *reason = "the finance log " + why;
    return false;
  }
  return true;
}

namespace {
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

bool Statistics::rebuildRunningTotals() {
  if (!execute(database, RebuildRunningTotalsSql)) {
    quillLog(LogLevel::Warning, "The finance log's running totals could not be rebuilt");
    return false;
  }
  return true;
}

namespace {
// A saved log is at most a few hundred thousand rows; a read that needs more steps than this is a
// hostile image (a recursive view, a huge expression) and is stopped.
constexpr int ProgressInterval = 1000;
constexpr int ProgressBudget = 200000;  // intervals, about 200 million virtual machine steps
constexpr int ImageValueLimit = 4096;   // bytes of one value or statement in the image
// Amounts and times beyond these are no money and no game time of this game.
constexpr double AmountLimit = 1.0e12;

int stopAfterBudget(void* counter) { return ++*static_cast<int*>(counter) > ProgressBudget ? 1 : 0; }

bool isNumber(sqlite3_stmt* statement, int column) {
  const int type = sqlite3_column_type(statement, column);
  return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// A row of a log: game time, amount and reason, the statement's first three columns.
struct LogRow {
  double time = 0.0;
  double amount = 0.0;
  std::int64_t reason = 0;
};

// The row the statement stands on; false when it can be no row of a log. The types are asked
// before the values, whose reading may convert them.
bool readRow(sqlite3_stmt* rows, LogRow& row) {
  if (!isNumber(rows, 0) || !isNumber(rows, 1) || sqlite3_column_type(rows, 2) != SQLITE_INTEGER) return false;
  row.time = sqlite3_column_double(rows, 0);
  row.amount = sqlite3_column_double(rows, 1);
  row.reason = sqlite3_column_int64(rows, 2);
  return std::isfinite(row.time) && std::isfinite(row.amount) && row.time >= Statistics::WholeGameFrom &&
         row.time <= Statistics::WholeGameTo && std::fabs(row.amount) <= AmountLimit && row.reason >= INT32_MIN &&
         row.reason <= INT32_MAX;
}

// Whether the statement's row holds exactly these totals.
bool holds(sqlite3_stmt* statement, std::initializer_list<double> totals) {
  if (sqlite3_step(statement) != SQLITE_ROW) return false;
  int column = 0;
  for (double total : totals) {
    if (!isNumber(statement, column) || sqlite3_column_double(statement, column) != total) return false;
    ++column;
  }
  return true;
}

// The reason a read of the image's rows ended early.
std::string readFailure(int rc) {
  return rc == SQLITE_INTERRUPT ? "takes too long to read" : "is damaged (" + std::string(sqlite3_errstr(rc)) + ")";
}

// What an untrusted image may do while it is read: nothing it defines runs, sizes and steps are
// bounded and nothing is written. Lifted again when the image becomes the log's own database.
class ImageRestrictions {
public:
  explicit ImageRestrictions(sqlite3* db) : mDb(db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &mTriggers);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, -1, &mViews);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &mTrustedSchema);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &mDefensive);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    mLength = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, ImageValueLimit);
    mSqlLength = sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, ImageValueLimit);
    sqlite3_progress_handler(db, ProgressInterval, &stopAfterBudget, &mTicks);
    sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
  }
  void lift() {
    sqlite3_exec(mDb, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
    sqlite3_progress_handler(mDb, 0, nullptr, nullptr);
    sqlite3_limit(mDb, SQLITE_LIMIT_LENGTH, mLength);
    sqlite3_limit(mDb, SQLITE_LIMIT_SQL_LENGTH, mSqlLength);
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_DEFENSIVE, mDefensive, nullptr);
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_ENABLE_TRIGGER, mTriggers, nullptr);
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_ENABLE_VIEW, mViews, nullptr);
    sqlite3_db_config(mDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, mTrustedSchema, nullptr);
  }

private:
  sqlite3* mDb;
  int mTicks = 0;
  int mDefensive = 0, mTriggers = 1, mViews = 1, mTrustedSchema = 1;
  int mLength = 0, mSqlLength = 0;
};
}  // namespace

bool Statistics::readImage(const void* image, std::size_t size, std::string& reason) {
  // The log is the main thread's alone (the connection may become the log's own database).
  Quill::QuillBase::QuillSQLiteDatabase saved;
  if (!image || size == 0 || !saved.createEmptyDatabaseToMemory(image, size, true)) {
    reason = "is no database";
    return false;
  }
  ImageRestrictions restrictions(saved.db);

  // The schema: the log's table (an ordinary one, with a row id) and indexes on it, nothing else.
  sqlite3_stmt* schema = saved.prepareStatement("SELECT type, name, tbl_name, sql FROM sqlite_master");
  if (!schema) {
    reason = "is no readable database";
    return false;
  }
  bool hasTable = false;
  // Entries that are exactly the game's own: the table with the running totals and its two indexes.
  int ownEntries = 0;
  int entries = 0;
  int rc;
  while ((rc = sqlite3_step(schema)) == SQLITE_ROW) {
    // SQLite keeps its schema as text: an entry stored otherwise reads as the log's, yet is none of
    // its making, and an image holding one is copied rather than taken as it is. The types are
    // asked before the values, whose reading converts them.
    bool asWritten = true;
    for (int column = 0; column < 4; ++column)
      asWritten = asWritten && sqlite3_column_type(schema, column) == SQLITE_TEXT;
    const auto text = [schema](int column) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(schema, column));
      return value ? std::string(value, static_cast<std::size_t>(sqlite3_column_bytes(schema, column))) : std::string();
    };
    const std::string type = text(0), name = text(1), table = text(2), sql = text(3);
    const bool logTable = type == "table" && name == "Transactions" && sql.rfind("CREATE TABLE", 0) == 0 &&
                          sql.find("WITHOUT") == std::string::npos;
    if (logTable) hasTable = true;
    else if (!(type == "index" && table == "Transactions")) {
      reason = "holds a " + type + " \"" + name + "\" that is not the log's";
      break;
    }
    ++entries;
    for (const SchemaEntry& own : LogSchema)
      if (asWritten && own.keptAs(sql)) ++ownEntries;
  }
  sqlite3_finalize(schema);
  if (!reason.empty()) return false;
  if (rc != SQLITE_DONE || !hasTable) {
    reason = rc != SQLITE_DONE ? "is no readable database" : "has no Transactions table";
    return false;
  }
  if (entries == static_cast<int>(std::size(LogSchema)) && ownEntries == entries) {
    const Adoption adoption = adoptRows(saved, reason);
    if (adoption == Adoption::Refused) return false;
    if (adoption == Adoption::Adopted) {
      restrictions.lift();
      database.swap(saved);
      // The image was opened without a journal; the log's own databases keep one.
      sqlite3_exec(database.db, "PRAGMA journal_mode = PERSIST;", nullptr, nullptr, nullptr);
      prepareOwnStatements(true);
      return insertStatement != nullptr;
    }
  }
  return copyRows(saved, reason);
}

Statistics::Adoption Statistics::adoptRows(Quill::QuillBase::QuillSQLiteDatabase& saved, std::string& reason) {
  sqlite3_stmt* rows = saved.prepareStatement("SELECT GameTime, Amount, Type FROM Transactions ORDER BY rowid");
  if (!rows) return Adoption::Copy;
  // The rows are checked as a copy checks them, and summed in the order the log writes them. A log
  // whose rows are out of time order, or whose last totals (the whole log's and each reason's) are
  // not the sums of its rows, is copied and its totals summed again, as one saved before the totals
  // existed. The totals of the rows before are the log's own as it was saved.
  std::int64_t count = 0;
  Extremes earlier;
  double lastTime = 0.0;
  double balance = 0.0;
  Totals totals;
  std::map<int, Totals> typeTotals;
  Adoption result = Adoption::Adopted;
  LogRow row;
  int rc;
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    if (++count > MaxRows) {
      reason = "has more than " + std::to_string(MaxRows) + " rows";
      result = Adoption::Refused;
      break;
    }
    if (!readRow(rows, row)) {
      reason = "has an impossible row " + std::to_string(count);
      result = Adoption::Refused;
      break;
    }
    if (count > 1 && row.time < lastTime) {
      result = Adoption::Copy;
      break;
    }
    if (count > 1 && row.time > lastTime) earlier.fold(balance);
    lastTime = row.time;
    balance += row.amount;
    const double income = row.amount > 0.0 ? row.amount : 0.0;
    const double expense = row.amount < 0.0 ? row.amount : 0.0;
    totals.income += income;
    totals.expenses += expense;
    Totals& own = typeTotals[static_cast<int>(row.reason)];
    own.income += income;
    own.expenses += expense;
  }
  sqlite3_finalize(rows);
  if (result != Adoption::Adopted) return result;
  if (rc != SQLITE_DONE) {
    reason = readFailure(rc);
    return Adoption::Refused;
  }
  if (count > 0) {
    sqlite3_stmt* last =
        saved.prepareStatement("SELECT Balance, Income, Expenses FROM Transactions ORDER BY rowid DESC LIMIT 1");
    bool agree = last && holds(last, {balance, totals.income, totals.expenses});
    sqlite3_finalize(last);
    // The rows being in time order, a reason's last row by time is its last one (found by the index).
    sqlite3_stmt* lastOfType = saved.prepareStatement(
        "SELECT TypeIncome, TypeExpenses FROM Transactions WHERE Type = ?1 ORDER BY GameTime DESC, rowid DESC LIMIT 1");
    for (auto it = typeTotals.begin(); agree && lastOfType && it != typeTotals.end(); ++it) {
      sqlite3_reset(lastOfType);
      sqlite3_bind_int64(lastOfType, 1, it->first);
      agree = holds(lastOfType, {it->second.income, it->second.expenses});
    }
    sqlite3_finalize(lastOfType);
    if (!agree || !lastOfType) return Adoption::Copy;
  }
  mHasRows = count > 0;
  mRowCount = count;
  mLastTime = lastTime;
  mBalance = balance;
  mTotals = totals;
  mTypeTotals = std::move(typeTotals);
  mExtremesKnown = mHasRows;
  mEarlier = mHasRows ? earlier : Extremes();
  return Adoption::Adopted;
}

bool Statistics::copyRows(Quill::QuillBase::QuillSQLiteDatabase& saved, std::string& reason) {
  // Computed columns would run the image's expressions on every read.
  sqlite3_stmt* columns = saved.prepareStatement("SELECT COUNT(*) FROM pragma_table_xinfo('Transactions') WHERE hidden <> 0");
  const bool plainColumns = columns && sqlite3_step(columns) == SQLITE_ROW && sqlite3_column_int(columns, 0) == 0;
  sqlite3_finalize(columns);
  sqlite3_stmt* rows = plainColumns ? saved.prepareStatement("SELECT GameTime, Amount, Type FROM Transactions ORDER BY rowid") : nullptr;
  if (!rows) {
    reason = "does not have the log's columns";
    return false;
  }

  database.createEmptyDatabaseToMemory();
  prepareOwnStatements();
  sqlite3_stmt* insert = database.prepareStatement("INSERT INTO Transactions (GameTime, Amount, Type) VALUES (?,?,?)");
  execute(database, "BEGIN");
  std::int64_t row = 0;
  // The whole game's extremes come with the copy while the rows arrive in time order (as the log
  // writes them), so the first finance page after a load need not compute them over every row.
  Extremes earlier;
  bool inOrder = true;
  double lastTime = 0.0;
  double balance = 0.0;
  int rc = SQLITE_DONE;
  while (insert && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
    if (++row > MaxRows) {
      reason = "has more than " + std::to_string(MaxRows) + " rows";
      break;
    }
    LogRow values;
    if (!readRow(rows, values)) {
      reason = "has an impossible row " + std::to_string(row);
      break;
    }
    if (row > 1 && values.time < lastTime) inOrder = false;
    if (row > 1 && values.time > lastTime) earlier.fold(balance);
    lastTime = values.time;
    balance += values.amount;
    sqlite3_reset(insert);
    sqlite3_bind_double(insert, 1, values.time);
    sqlite3_bind_double(insert, 2, values.amount);
    sqlite3_bind_int64(insert, 3, values.reason);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      reason = "could not be copied";
      break;
    }
  }
  sqlite3_finalize(rows);
  sqlite3_finalize(insert);
  if (reason.empty() && rc != SQLITE_DONE) reason = readFailure(rc);
  if (!insert && reason.empty()) reason = "could not be copied";
  if (!reason.empty() || !execute(database, "COMMIT") || !rebuildRunningTotals()) {
    if (reason.empty()) reason = "could not be copied";
    return false;
  }
  readTail();
  if (inOrder && mHasRows) {
    mExtremesKnown = true;
    mEarlier = earlier;
  }
  return insertStatement != nullptr;
}

void Statistics::prepareStatements() {
  prepareOwnStatements();
  readTail();
}

void Statistics::prepareOwnStatements(bool schemaKnown) {
  // Statements of an earlier preparation would otherwise stay with the connection for good.
  finalizeStatements();
  if (!schemaKnown)
    for (const SchemaEntry& own : LogSchema) execute(database, own.statement().c_str());
  insertStatement = database.prepareStatement(
      "INSERT INTO Transactions (GameTime, Amount, Type, Balance, Income, Expenses, TypeIncome, TypeExpenses) "
      "VALUES(?,?,?,?,?,?,?,?);");
}

sqlite3_stmt* Statistics::statement(Query query) {
  static constexpr const char* Sql[] = {
      "SELECT GameTime, Amount, Type FROM Transactions WHERE GameTime BETWEEN ? AND ?",
      "SELECT SUM(Amount) FROM Transactions WHERE (GameTime BETWEEN ? AND ?) AND Type = ? AND Amount > 0",
      "SELECT SUM(Amount) FROM Transactions WHERE (GameTime BETWEEN ? AND ?) AND Type = ? AND Amount < 0",
      "SELECT SUM(Amount) FROM Transactions WHERE (GameTime BETWEEN ? AND ?) AND Amount > 0",
      "SELECT SUM(Amount) FROM Transactions WHERE (GameTime BETWEEN ? AND ?) AND Amount < 0",
      "SELECT SUM(Amount) FROM Transactions WHERE GameTime <= ?",
      RunningMaximumSql,
      RunningMinimumSql,
      "SELECT Income, Expenses, Balance FROM Transactions WHERE GameTime <= ?1 ORDER BY GameTime DESC, rowid DESC LIMIT 1",
      "SELECT Income, Expenses, Balance FROM Transactions WHERE GameTime < ?1 ORDER BY GameTime DESC, rowid DESC LIMIT 1",
      "SELECT TypeIncome, TypeExpenses FROM Transactions WHERE Type = ?2 AND GameTime <= ?1 "
      "ORDER BY GameTime DESC, rowid DESC LIMIT 1",
      "SELECT TypeIncome, TypeExpenses FROM Transactions WHERE Type = ?2 AND GameTime < ?1 "
      "ORDER BY GameTime DESC, rowid DESC LIMIT 1",
  };
  static_assert(std::size(Sql) == static_cast<std::size_t>(Query::Count));
  // Only a log whose own statements are in place has its table.
  if (!insertStatement) return nullptr;
  sqlite3_stmt*& prepared = mQueries[static_cast<std::size_t>(query)];
  if (!prepared) prepared = database.prepareStatement(Sql[static_cast<std::size_t>(query)]);
  return prepared;
}

void Statistics::finalizeStatements() {
  sqlite3_finalize(insertStatement);
  insertStatement = nullptr;
  for (sqlite3_stmt*& query : mQueries) {
    sqlite3_finalize(query);
    query = nullptr;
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
  mRowCount = 0;
  if (!mHasRows) return;
  sqlite3_stmt* count = database.prepareStatement("SELECT COUNT(*) FROM Transactions");
  if (count && sqlite3_step(count) == SQLITE_ROW) mRowCount = sqlite3_column_int64(count, 0);
  sqlite3_finalize(count);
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
    mEarlier.fold(mBalance);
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
    ++mRowCount;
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
  if (mRowCount > MaxRows) foldOldestRows();
  return rc;
}

void Statistics::foldOldestRows() {
  // The whole game's extremes are taken while the rows still show them, and kept across the fold.
  if (!mExtremesKnown) recomputeExtremes();
  const std::string oldest =
      "SELECT rowid FROM Transactions ORDER BY GameTime, rowid LIMIT " + std::to_string(MaxRows / 4);
  const std::string sums = "SELECT (SELECT MAX(GameTime) FROM Transactions WHERE rowid IN (" + oldest +
                           ")), SUM(Amount), Type FROM Transactions WHERE rowid IN (" + oldest + ") AND Amount ";
  const bool folded =
      execute(database, "BEGIN") &&
      execute(database, ("INSERT INTO Transactions (GameTime, Amount, Type) " + sums + "> 0 GROUP BY Type UNION ALL " +
                         sums + "< 0 GROUP BY Type")
                            .c_str()) &&
      execute(database, ("DELETE FROM Transactions WHERE rowid IN (" + oldest + ")").c_str()) &&
      execute(database, "COMMIT");
  if (!folded) {
    execute(database, "ROLLBACK");
    quillLog(LogLevel::Warning, "The finance log's oldest rows could not be folded");
    return;
  }
  const bool extremesKnown = mExtremesKnown;
  const Extremes earlier = mEarlier;
  rebuildRunningTotals();
  readTail();
  mExtremesKnown = extremesKnown;
  mEarlier = earlier;
}

bool Statistics::totalsUntil(double time, bool strict, int type, Totals& totals, double* balance) {
  const bool allTypes = type == TransactionType::AllTypes;
  sqlite3_stmt* statement = this->statement(allTypes ? (strict ? Query::TotalsBefore : Query::TotalsUntil)
                                                   : (strict ? Query::TypeTotalsBefore : Query::TypeTotalsUntil));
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

void Statistics::Extremes::fold(double balance) {
  maximum = any ? std::max(maximum, balance) : balance;
  minimum = any ? std::min(minimum, balance) : balance;
  any = true;
}

void Statistics::recomputeExtremes() {
  mExtremesKnown = true;
  mEarlier = Extremes();
  if (!mHasRows) return;
  sqlite3_stmt* statement = database.prepareStatement(
      "SELECT MAX(accumulated), MIN(accumulated), COUNT(accumulated) FROM (SELECT GameTime, SUM(Amount) OVER "
      "(ORDER BY GameTime RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) accumulated FROM Transactions) "
      "WHERE GameTime < ?1");
  if (!statement) return;
  sqlite3_bind_double(statement, 1, mLastTime);
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int64(statement, 2) > 0) {
    mEarlier.any = true;
    mEarlier.maximum = sqlite3_column_double(statement, 0);
    mEarlier.minimum = sqlite3_column_double(statement, 1);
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
  return static_cast<float>(mEarlier.any ? std::max(mEarlier.maximum, mBalance) : mBalance);
}

float Statistics::getMinimumBalance() {
  if (!mHasRows) return 0.0f;
  if (!mExtremesKnown) recomputeExtremes();
  return static_cast<float>(mEarlier.any ? std::min(mEarlier.minimum, mBalance) : mBalance);
}

int Statistics::TypeNameId(int type) { return type >= 0 && type <= 6 ? TypeNameIds[type] : OtherTypeNameId; }

const char* Statistics::getTypeName(int type, Quill::QuillBase::LocaDatabase* loca) {
  return loca ? loca->getLocalizedString(TypeNameId(type)) : "";
}

}  // namespace Quill::FarlaneBase
