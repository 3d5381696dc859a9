#pragma once
// The finance log: every change of the player's money as a row (game time, amount, reason) in an
// in-memory SQL database, with the sums the finance screen and the achievements ask for. Saved as
// the bytes of its database image.
//
// Each row also keeps the running totals up to itself in (game time, row) order: the balance, the
// income and the expenses of all reasons and of its own reason. A sum over a period is then the
// difference of two indexed look-ups, so the finance page costs the same for a long game's log as
// for a short one. The whole game's highest and lowest balance are kept as they grow.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "framework/QuillSQLiteDatabase.h"
#include "framework/Signal.h"
#include "framework/TransactionType.h"

namespace Quill::QuillBase {
class LocaDatabase;
}

namespace Quill::FarlaneBase {

// What the log needs of its world: the clock, the player's money and the player's money signal.
struct StatisticsContext {
  Quill::QuillBase::Delegate<double (*)()> gameTime;  // current game time in days
  Quill::QuillBase::Delegate<float (*)()> money;      // the player's current money
  Quill::QuillBase::Signal<void (*)(float, int)>* moneyChangedSignal = nullptr;
};

class Statistics {
public:
  using MoneySignal = Quill::QuillBase::Signal<void (*)(float, int)>;

  // Text ids of the reasons' names; OtherTypeNameId for any other value.
  static constexpr int TypeNameIds[7] = {3571, 3572, 3574, 3573, 3575, 3576, 3577};
  static constexpr int OtherTypeNameId = 3578;
  // The whole game, for the running maximum and minimum.
  static constexpr double WholeGameFrom = 0.0;
  static constexpr double WholeGameTo = 99999.0;
  // Rows a log may hold, loaded or played. A long game writes some tens of thousands; with the
  // running totals (about 90 bytes a row) the log must fit a save record whatever the game does.
  // Beyond it the oldest quarter is folded (foldOldestRows).
  static constexpr std::int64_t MaxRows = 200000;

  Statistics();
  ~Statistics();
  Statistics(const Statistics&) = delete;
  Statistics& operator=(const Statistics&) = delete;

  // New game (or a save without a log): a fresh database with the opening row of the current money.
  void open(const StatisticsContext& context);
  // Loaded game: connects to the player without a database; loadImage follows.
  void attach(const StatisticsContext& context);
  // Reads the rows of a saved image into a fresh log of the game's own schema. The image is
  // untrusted: it is opened with triggers and views off, and anything but the log's table and its
  // indexes, a value that is no finite number or a read that runs too long refuses it (`reason`
  // says why) and leaves no log open.
  bool loadImage(const void* image, std::size_t size, std::string* reason = nullptr);
  void prepareStatements();

  void onMoneyChanged(float amount, int reason);
  // The step result; SQLITE_MISUSE when there is no insert statement.
  int addTransaction(float amount, int reason);

  float getIncome(double from, double to, int type);
  float getExpenses(double from, double to, int type);
  float querySumForType(int type, double from, double to, sqlite3_stmt* statement);
  float querySum(double from, double to, sqlite3_stmt* statement);
  float getBalanceUntil(double time);
  float getMaximumBalance();
  float getMinimumBalance();

  static int TypeNameId(int type);
  // Empty without a localisation database.
  static const char* getTypeName(int type, Quill::QuillBase::LocaDatabase* loca);

  bool isOpen() const { return database.isOpen(); }
  const std::uint8_t* imageData() const { return database.imageData(); }
  std::uint32_t imageSize() const { return database.imageSize(); }

  // Into the save record Statistics (bytes field database_image) when a database is open.
  template <class Record> void save(Record& record) const {
    if (database.isOpen() && database.imageData())
      record.set_database_image(reinterpret_cast<const char*>(database.imageData()), database.imageSize());
  }
  // From the save record: the saved log when it has one, else a new log as for a new game.
  template <class Record> bool load(const StatisticsContext& context, const Record& record, std::string* reason = nullptr) {
    if (!record.has_database_image()) {
      open(context);
      return true;
    }
    attach(context);
    const auto& image = record.database_image();
    return loadImage(image.data(), image.size(), reason);
  }

  StatisticsContext context;
  Quill::QuillBase::QuillSQLiteDatabase database;
  sqlite3_stmt* insertStatement = nullptr;
  // The log's queries, each prepared when it is first asked for (most logs never run most of
  // them); null when it cannot be prepared. The plain per-row forms of the sums (any period): the
  // getters answer from the running totals.
  enum class Query {
    Rows,
    IncomeOfType,
    ExpensesOfType,
    Income,
    Expenses,
    BalanceUntil,
    Maximum,
    Minimum,
    TotalsUntil,
    TotalsBefore,
    TypeTotalsUntil,
    TypeTotalsBefore,
    Count
  };
  sqlite3_stmt* statement(Query query);
  sqlite3_stmt* rowsStatement() { return statement(Query::Rows); }
  sqlite3_stmt* incomeOfTypeStatement() { return statement(Query::IncomeOfType); }
  sqlite3_stmt* expensesOfTypeStatement() { return statement(Query::ExpensesOfType); }
  sqlite3_stmt* incomeStatement() { return statement(Query::Income); }
  sqlite3_stmt* expensesStatement() { return statement(Query::Expenses); }
  sqlite3_stmt* balanceUntilStatement() { return statement(Query::BalanceUntil); }
  sqlite3_stmt* maximumStatement() { return statement(Query::Maximum); }
  sqlite3_stmt* minimumStatement() { return statement(Query::Minimum); }
  Quill::QuillBase::Callback<void (*)(float, int)> mMoneyChangedCallback;

private:
  struct Totals {
    double income = 0.0;
    double expenses = 0.0;
  };

  // Highest and lowest of the balances folded in.
  struct Extremes {
    void fold(double balance);
    bool any = false;
    double maximum = 0.0;
    double minimum = 0.0;
  };

  void connectTo(const StatisticsContext& newContext);
  void finalizeStatements();
  float stepSum(sqlite3_stmt* statement);
  // Adds the running-total columns to a log saved without them and fills every row's totals.
  bool rebuildRunningTotals();
  // The oldest quarter of the rows becomes one income and one expense row per reason, dated at the
  // last of them: the balance and every sum over a period after that date stay as they were.
  void foldOldestRows();
  // A saved image of the log's own schema whose rows and running totals check out becomes the log's
  // database as it is (Adopted); any other readable log is copied row by row (Copy).
  enum class Adoption { Adopted, Copy, Refused };
  bool readImage(const void* image, std::size_t size, std::string& reason);
  Adoption adoptRows(Quill::QuillBase::QuillSQLiteDatabase& saved, std::string& reason);
  bool copyRows(Quill::QuillBase::QuillSQLiteDatabase& saved, std::string& reason);
  // `schemaKnown`: the database holds the log's table and indexes exactly (an adopted image).
  void prepareOwnStatements(bool schemaKnown = false);
  void readTail();
  void recomputeExtremes();
  // The running totals of the last row with a game time at most (or, `strict`, below) `time`;
  // type AllTypes for all reasons. False when there is none.
  bool totalsUntil(double time, bool strict, int type, Totals& totals, double* balance);
  float periodSum(double from, double to, int type, bool income);
  int insertRow(double time, double amount, int reason);

  std::array<sqlite3_stmt*, static_cast<std::size_t>(Query::Count)> mQueries{};

  // The log's tail: where the next row's totals continue from.
  bool mHasRows = false;
  std::int64_t mRowCount = 0;
  double mLastTime = 0.0;
  double mBalance = 0.0;
  Totals mTotals;
  std::map<int, Totals> mTypeTotals;
  // The extremes of the balances of the times before mLastTime (the last time's balance may still
  // change); valid only while mExtremesKnown.
  bool mExtremesKnown = false;
  Extremes mEarlier;
};

}  // namespace Quill::FarlaneBase
