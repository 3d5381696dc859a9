// A long game's finance log through the slot: saved by the running game, continued through the game
// manager, its rows and every answer of the finance screen as they were; and a slot saved before the
// log kept its running totals still continues, and is written in today's form by its next save.
#include "control/GameManager.h"

#include "support/RunningGame.h"

#include "framework/QuillSQLiteDatabase.h"
#include "framework/Statistics.h"
#include "framework/TransactionType.h"
#include "orvanta.pb.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::Statistics;
using Quill::FarlaneBase::TransactionType;

namespace {

constexpr int Slot = 3;

// Every answer the finance screen and the achievements take from the log, and its rows.
struct FinanceAnswers {
  std::vector<float> sums;
  std::vector<std::tuple<double, double, int>> rows;
  bool operator==(const FinanceAnswers&) const = default;
};

FinanceAnswers AnswersOf(Statistics& log) {
  FinanceAnswers answers;
  const double periods[][2] = {{0, 1}, {0, 50}, {10.5, 20.25}, {49, 49}, {30, 10}, {0, Statistics::WholeGameTo}};
  const int types[] = {0, 1, 2, 3, 4, 5, 6, TransactionType::StartCapital, TransactionType::AllTypes};
  for (const auto& period : periods)
    for (int type : types) {
      answers.sums.push_back(log.getIncome(period[0], period[1], type));
      answers.sums.push_back(log.getExpenses(period[0], period[1], type));
    }
  for (double time : {0.0, 0.5, 7.25, 33.0, 1000.0}) answers.sums.push_back(log.getBalanceUntil(time));
  answers.sums.push_back(log.getMaximumBalance());
  answers.sums.push_back(log.getMinimumBalance());
  sqlite3_stmt* rows = log.rowsStatement;
  sqlite3_reset(rows);
  sqlite3_bind_double(rows, 1, Statistics::WholeGameFrom);
  sqlite3_bind_double(rows, 2, Statistics::WholeGameTo);
  while (sqlite3_step(rows) == SQLITE_ROW)
    answers.rows.emplace_back(sqlite3_column_double(rows, 0), sqlite3_column_double(rows, 1), sqlite3_column_int(rows, 2));
  sqlite3_reset(rows);
  return answers;
}

class LongGameContinueTest : public OrvantaTest::RunningGame {
protected:
  // A new game in the slot, changed, saved and closed.
  void saveChangedGame(const std::function<void(GameWorld&)>& change) {
    std::filesystem::remove(slotFile(Slot));
    GameManager& manager = create(GameMode::NewGame, Slot);
    untilGenerated(manager);
    change(world());
    GameManager::TryToSaveContinueFile();
    GameManager::DestroyGameManager();
    ASSERT_TRUE(std::filesystem::exists(slotFile(Slot)));
  }
  // The slot continued up to the running game.
  GameWorld& continued() {
    running(GameMode::LoadGame, Slot);
    return world();
  }
  OrvantaPB::Game savedGame() {
    OrvantaPB::Game game;
    EXPECT_TRUE(game.ParseFromString(OrvantaTest::readFile(slotFile(Slot))));
    return game;
  }
};

// Thousands of money changes over fifty days: several to a game time, every reason, the balance
// falling for the first half and rising after, so the lowest balance lies inside the log.
void PlayLongGame(GameWorld& world, FinanceAnswers& answers) {
  constexpr int Changes = 20000;
  for (int i = 0; i < Changes; ++i) {
    world.mClock.setGameTime(1.0 + (i / 3) * 0.0075);
    const float size = static_cast<float>(40 + (i * 37) % 900);
    const bool income = i < Changes / 2 ? i % 3 == 0 : i % 3 != 0;
    world.mPlayer.addMoney(income ? size : -size, static_cast<TransactionType::Enum>(i % 7));
  }
  answers = AnswersOf(world.mStatistics);
}

TEST_F(LongGameContinueTest, ALongGamesFinanceLogContinuesWithItsRowsAndEveryAnswer) {
  FinanceAnswers saved;
  saveChangedGame([&](GameWorld& world) { PlayLongGame(world, saved); });
  ASSERT_EQ(saved.rows.size(), 20001u);
  const std::string savedImage = savedGame().statistics().database_image();

  GameWorld& game = continued();
  EXPECT_EQ(AnswersOf(game.mStatistics), saved);
  // Saved again without play, the log is the one that was continued, byte for byte.
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(savedGame().statistics().database_image(), savedImage);

  // The log goes on from its last row: a new lowest balance, and the totals carried on.
  const double end = game.getGameTime();
  const float balance = game.mStatistics.getBalanceUntil(end);
  const float lowest = game.mStatistics.getMinimumBalance();
  const float expenses = game.mStatistics.getExpenses(0, end + 1, TransactionType::Ship);
  game.mPlayer.addMoney(-(balance - lowest) - 5000.0f, TransactionType::Ship);
  EXPECT_FLOAT_EQ(game.mStatistics.getBalanceUntil(end + 1), lowest - 5000.0f);
  EXPECT_FLOAT_EQ(game.mStatistics.getMinimumBalance(), lowest - 5000.0f);
  EXPECT_FLOAT_EQ(game.mStatistics.getExpenses(0, end + 1, TransactionType::Ship), expenses - (balance - lowest) - 5000.0f);
}

// A slot written before the log kept its running totals: three columns, no indexes, one row dated
// before the one written ahead of it.
TEST_F(LongGameContinueTest, ASlotSavedBeforeTheRunningTotalsContinuesAndIsSavedInTodaysForm) {
  saveChangedGame([](GameWorld&) {});
  OrvantaPB::Game old = savedGame();
  {
    Quill::QuillBase::QuillSQLiteDatabase log;
    ASSERT_TRUE(log.createEmptyDatabaseToMemory());
    ASSERT_EQ(sqlite3_exec(log.db,
                           "CREATE TABLE Transactions (GameTime FLOAT, Amount FLOAT, Type TINYINT);"
                           "INSERT INTO Transactions VALUES (0, 20000, 126), (1.5, -300, 3), (2, 700, 0), (2, -50, 1), "
                           "(1, 50, 0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    old.mutable_statistics()->set_database_image(log.imageData(), log.imageSize());
  }
  OrvantaTest::writeFile(slotFile(Slot), old.SerializeAsString());

  // Balances by day: 20000 at 0, 20050 at 1, 19750 at 1.5, 20400 at 2.
  const auto expectOldRows = [](Statistics& log) {
    EXPECT_FLOAT_EQ(log.getBalanceUntil(1.9), 19750.0f);
    EXPECT_FLOAT_EQ(log.getIncome(0, 5, TransactionType::Trade), 750.0f);
    EXPECT_FLOAT_EQ(log.getExpenses(0, 5, TransactionType::AllTypes), -350.0f);
    EXPECT_FLOAT_EQ(log.getIncome(1.2, 2, TransactionType::AllTypes), 700.0f);
    EXPECT_FLOAT_EQ(log.getMaximumBalance(), 20400.0f);
    EXPECT_FLOAT_EQ(log.getMinimumBalance(), 19750.0f);
  };
  {
    SCOPED_TRACE("continued from the old slot");
    expectOldRows(continued().mStatistics);
  }
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();

  Quill::QuillBase::QuillSQLiteDatabase written;
  const std::string image = savedGame().statistics().database_image();
  ASSERT_TRUE(written.createEmptyDatabaseToMemory(image.data(), image.size()));
  sqlite3_stmt* columns = written.prepareStatement("SELECT COUNT(*) FROM pragma_table_info('Transactions') WHERE name = 'Balance'");
  ASSERT_NE(columns, nullptr);
  ASSERT_EQ(sqlite3_step(columns), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(columns, 0), 1) << "the next save keeps the running totals with the rows";
  sqlite3_finalize(columns);
  {
    SCOPED_TRACE("continued from its next save");
    expectOldRows(continued().mStatistics);
  }
}

}  // namespace
