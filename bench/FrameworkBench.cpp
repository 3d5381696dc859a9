#include "framework/LocaDatabase.h"
#include "framework/QuillRandom.h"
#include "framework/Statistics.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quill::QuillBase;
using namespace Quill::FarlaneBase;

// Per draw, as a caller that draws in a loop sees it (one draw's state feeds the next).
void BM_QuillRandomNextUInt(benchmark::State& state) {
  QuillRandom random(42);
  for (auto _ : state) benchmark::DoNotOptimize(random.nextUInt());
}
BENCHMARK(BM_QuillRandomNextUInt);

// 1,000 draws per iteration without a compiler barrier between them; time per draw = time / 1,000.
void BM_QuillRandomNextUInt1000(benchmark::State& state) {
  QuillRandom random(42);
  for (auto _ : state) {
    std::uint32_t mix = 0;
    for (int i = 0; i < 1000; ++i) mix ^= random.nextUInt();
    benchmark::DoNotOptimize(mix);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_QuillRandomNextUInt1000);

constexpr int TextCount = 6000;

// A localisation image shaped like the generated one: five languages, a few thousand texts.
std::vector<std::uint8_t> LocaImage() {
  QuillSQLiteDatabase db;
  db.createEmptyDatabaseToMemory();
  sqlite3_exec(db.db,
               "CREATE TABLE loca_language (id INTEGER PRIMARY KEY, code TEXT, name TEXT);"
               "CREATE TABLE loca_stringidentifier (id INTEGER PRIMARY KEY, identifier TEXT UNIQUE);"
               "CREATE TABLE loca_localizedstring (language_id INTEGER NOT NULL, stringIdentifier_id INTEGER NOT NULL,"
               " localizedString TEXT NOT NULL, PRIMARY KEY (language_id, stringIdentifier_id)) WITHOUT ROWID;"
               "INSERT INTO loca_language VALUES (1,'de','Deutsch'),(2,'en','English'),(3,'ru','R'),(4,'fr','F'),(5,'es','E');"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = db.prepareStatement("INSERT INTO loca_localizedstring VALUES (?, ?, ?)");
  for (int id = 1; id <= TextCount; ++id) {
    const std::string text = "Text number " + std::to_string(id) + " with a sentence of ordinary length for a tip.";
    for (int language = 1; language <= 5; ++language) {
      sqlite3_bind_int(insert, 1, language);
      sqlite3_bind_int(insert, 2, id);
      sqlite3_bind_text(insert, 3, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db.db, "COMMIT;", nullptr, nullptr, nullptr);
  return {db.imageData(), db.imageData() + db.imageSize()};
}

// One iteration = 100,000 look-ups by id; the per-look-up time is the iteration time / 100,000.
void BM_Loca100000LookUpsById(benchmark::State& state) {
  const auto image = LocaImage();
  LocaDatabase loca(image.data(), static_cast<std::uint32_t>(image.size()));
  loca.setLanguage(Language::English);
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) benchmark::DoNotOptimize(loca.getLocalizedString(1 + (i * 7919) % TextCount));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Loca100000LookUpsById)->Unit(benchmark::kMillisecond);

struct BenchWorld {
  double time = 0.0;
  float money = 20000.0f;
  double gameTime() { return time; }
  float currentMoney() { return money; }
  StatisticsContext context() {
    StatisticsContext c;
    c.gameTime = Delegate<double (*)()>::bind<&BenchWorld::gameTime>(this);
    c.money = Delegate<float (*)()>::bind<&BenchWorld::currentMoney>(this);
    return c;
  }
};

void fill(Statistics& log, BenchWorld& world, int rows) {
  for (int i = 0; i < rows; ++i) {
    world.time = i * 0.01;
    log.addTransaction((i % 3 == 0 ? -1.0f : 1.0f) * static_cast<float>(10 + i % 97), i % 7);
  }
}

// One iteration = a fresh log and 10,000 inserts.
void BM_Finance10000Inserts(benchmark::State& state) {
  for (auto _ : state) {
    BenchWorld world;
    Statistics log;
    log.open(world.context());
    fill(log, world, 10000);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Finance10000Inserts)->Unit(benchmark::kMillisecond);

// The finance screen's refresh over 10,000 rows: income and expenses of each type and in total.
void BM_FinanceSumsOver10000Rows(benchmark::State& state) {
  BenchWorld world;
  Statistics log;
  log.open(world.context());
  fill(log, world, 10000);
  for (auto _ : state) {
    float total = 0.0f;
    for (int type = 0; type <= 6; ++type) total += log.getIncome(0, 100, type) + log.getExpenses(0, 100, type);
    total += log.getIncome(0, 100, TransactionType::AllTypes) + log.getExpenses(0, 100, TransactionType::AllTypes);
    total += log.getBalanceUntil(50);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_FinanceSumsOver10000Rows)->Unit(benchmark::kMicrosecond);

// The running maximum and minimum: one ordered pass over the rows each (grows with the row count, not its square).
void BM_FinanceRunningExtremes(benchmark::State& state) {
  BenchWorld world;
  Statistics log;
  log.open(world.context());
  fill(log, world, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(log.getMaximumBalance());
    benchmark::DoNotOptimize(log.getMinimumBalance());
  }
}
BENCHMARK(BM_FinanceRunningExtremes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The saved image of a log of `rows` rows.
std::string FilledImage(BenchWorld& world, int rows) {
  Statistics log;
  log.open(world.context());
  fill(log, world, rows);
  return std::string(reinterpret_cast<const char*>(log.imageData()), log.imageSize());
}

// The first finance page after a load asks for the whole game's extremes: they come with the load
// now. Only the two queries after each (untimed) load are timed.
void BM_FinanceExtremesAfterLoad(benchmark::State& state) {
  BenchWorld world;
  const std::string image = FilledImage(world, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto loaded = std::make_unique<Statistics>();
    loaded->attach(world.context());
    if (!loaded->loadImage(image.data(), image.size())) state.SkipWithError("the image did not load");
    state.ResumeTiming();
    benchmark::DoNotOptimize(loaded->getMaximumBalance());
    benchmark::DoNotOptimize(loaded->getMinimumBalance());
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FinanceExtremesAfterLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A saved log's load as a continue does it: its image checked and taken up into a fresh log.
void BM_FinanceLogLoad(benchmark::State& state) {
  BenchWorld world;
  const std::string image = FilledImage(world, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Statistics loaded;
    loaded.attach(world.context());
    if (!loaded.loadImage(image.data(), image.size())) state.SkipWithError("the image did not load");
    benchmark::DoNotOptimize(loaded.imageSize());
  }
  state.counters["image_bytes"] = static_cast<double>(image.size());
}
BENCHMARK(BM_FinanceLogLoad)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
