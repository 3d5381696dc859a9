/*
 * Checks that SQLite's default file system keeps databases in memory, and how QuillSQLiteDatabase
 * names, fills, reads and closes the memory files it opens. Most tests go through
 * QuillSQLiteDatabase, whose db, file and name members are read directly. RawFile skips SQLite and
 * calls the file system's xOpen and io methods itself, to check reads, writes, locks and sizes
 * byte by byte. The file system is one per process and holds every database the process keeps
 * open. Expected names are therefore worked out with freeNameFrom, and setNameCounter sets which
 * name is tried next.
 */
#include "framework/QuillSQLiteDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Quill::QuillBase::MemoryFileSystem;
using Quill::QuillBase::QuillSQLiteDatabase;

// Runs SQL on the wrapper's raw connection with no row callback or error text; true only for
// SQLITE_OK.
bool exec(QuillSQLiteDatabase& db, const char* sql) { return sqlite3_exec(db.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Yields the table's row count, or -1 when preparing fails or the first step gives no row; once
// prepared, the statement is finalized on both paths.
int countRows(QuillSQLiteDatabase& db, const char* table) {
  const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
  sqlite3_stmt* s = db.prepareStatement(sql.c_str());
  if (!s) return -1;
  const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

// The name the file system hands out next when its counter stands at this one: databases other
// tests of this process keep open (the running game's) may hold some names.
std::string freeNameFrom(std::string name) {
  while (MemoryFileSystem::contains(name)) ++name.back();
  return name;
}

// A handle on a memory file straight through the file system, as SQLite would open it.
struct RawFile {
  // storage holds szOsFile elements of max_align_t, at least szOsFile bytes, so the sqlite3_file
  // at its start is aligned; xOpen fills it, including the pMethods that io() reads.
  explicit RawFile(const std::string& name) : vfs(MemoryFileSystem::Get()), storage(vfs->szOsFile) {
    EXPECT_EQ(vfs->xOpen(vfs, name.c_str(), file(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  }
  sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(storage.data()); }
  const sqlite3_io_methods* io() { return file()->pMethods; }
  sqlite3_vfs* vfs;
  std::vector<std::max_align_t> storage;
};

// sqlite3_open is handed a real temp path yet goes through the memory file system, so no file
// appears on disk; the pid keeps test processes apart. The two xDelete calls drop the memory file
// and its journal from the process-wide file system.
TEST(MemoryFileSystem, IsSqlitesDefaultAndKeepsDatabasesOffTheDisk) {
  EXPECT_EQ(sqlite3_vfs_find(nullptr), MemoryFileSystem::Get());
  EXPECT_STREQ(sqlite3_vfs_find(nullptr)->zName, "quill");
  const std::string path = (std::filesystem::temp_directory_path() / ("orvanta_never_on_disk_" + std::to_string(getpid()) + ".db")).string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t (a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_FALSE(std::filesystem::exists(path));
  sqlite3_vfs* vfs = MemoryFileSystem::Get();
  vfs->xDelete(vfs, path.c_str(), 0);
  vfs->xDelete(vfs, (path + "-journal").c_str(), 0);
}

TEST(QuillSQLiteDatabase, ConsecutiveDatabasesGetConsecutiveNamesAndSeparateData) {
  // Names are byte strings: with the counter at 1 the first name is the single byte 1, or the next
  // free value if another open database holds it.
  MemoryFileSystem::setNameCounter(1);
  QuillSQLiteDatabase a, b;
  const std::string first = freeNameFrom(std::string(1, '\x01'));
  ASSERT_TRUE(a.createEmptyDatabaseToMemory());
  // Worked out after a is created, so a's name counts as taken; b is expected one byte value past
  // a, or the next free one.
  const std::string second = freeNameFrom(std::string(1, static_cast<char>(first[0] + 1)));
  ASSERT_TRUE(b.createEmptyDatabaseToMemory());
  EXPECT_EQ(a.name, first);
  EXPECT_EQ(b.name, second);
  // Different names mean different files: the counts 2 and 1 show the two tables share no data.
  ASSERT_TRUE(exec(a, "CREATE TABLE t (x); INSERT INTO t VALUES (1), (2);"));
  ASSERT_TRUE(exec(b, "CREATE TABLE t (x); INSERT INTO t VALUES (3);"));
  EXPECT_EQ(countRows(a, "t"), 2);
  EXPECT_EQ(countRows(b, "t"), 1);
}

TEST(QuillSQLiteDatabase, NameInUseIsNeverHandedOutAgain) {
  // 255 is the largest one-byte value, so the next names show how the counter carries over.
  MemoryFileSystem::setNameCounter(255);
  QuillSQLiteDatabase kept;
  ASSERT_TRUE(kept.createEmptyDatabaseToMemory());
  ASSERT_TRUE(exec(kept, "CREATE TABLE t (x); INSERT INTO t VALUES (7);"));
  // After 255 the names go on with two characters, never the empty name.
  QuillSQLiteDatabase next;
  // Two bytes of value 1 is the first two-character name expected, unless that name is held.
  const std::string expected = freeNameFrom("\x01\x01");
  ASSERT_TRUE(next.createEmptyDatabaseToMemory());
  EXPECT_EQ(next.name, expected);

  // The counter comes round to the kept database's name: it is skipped.
  MemoryFileSystem::setNameCounter(255);
  QuillSQLiteDatabase other;
  ASSERT_TRUE(other.createEmptyDatabaseToMemory());
  EXPECT_NE(other.name, kept.name);
  EXPECT_NE(other.name, next.name);
  ASSERT_TRUE(exec(other, "CREATE TABLE t (x);"));
  // kept still has its one row, so other's CREATE TABLE went to a file of its own.
  EXPECT_EQ(countRows(kept, "t"), 1);
}

TEST(QuillSQLiteDatabase, ImageStartsAsACopyAndShortReadsAreZeroFilled) {
  std::vector<std::uint8_t> image(3000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 1);
  QuillSQLiteDatabase db;
  // The image is copied into a 3000-byte file with capacity 4096; its return value is not checked
  // here.
  db.createEmptyDatabaseToMemory(image.data(), 3000);
  ASSERT_NE(db.file, nullptr);
  EXPECT_EQ(db.file->capacity, 4096u);
  EXPECT_EQ(db.file->size, 3000u);
  image[0] = 0;  // the database holds its own copy
  EXPECT_NE(db.file->data[0], 0);

  RawFile raw(db.name);
  std::vector<std::uint8_t> buffer(200, 0xee);
  // 200 bytes from offset 2900 reach 100 bytes past the end at 3000: the first 100 come from the
  // image (byte i is i*7+1 cut to 8 bits), the other 100 are zeroed, and the read reports
  // SQLITE_IOERR_SHORT_READ.
  EXPECT_EQ(raw.io()->xRead(raw.file(), buffer.data(), 200, 2900), SQLITE_IOERR_SHORT_READ);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(buffer[i], static_cast<std::uint8_t>((2900 + i) * 7 + 1)) << i;
  for (int i = 100; i < 200; ++i) ASSERT_EQ(buffer[i], 0) << i;
  // A zero-length read at the very end counts as complete.
  EXPECT_EQ(raw.io()->xRead(raw.file(), buffer.data(), 0, 3000), SQLITE_OK);
  // A read wholly past the end zero-fills the buffer and is still short; buffer[0] shows the fill.
  EXPECT_EQ(raw.io()->xRead(raw.file(), buffer.data(), 10, 5000), SQLITE_IOERR_SHORT_READ);
  EXPECT_EQ(buffer[0], 0);
  sqlite3_int64 size = 0;
  raw.io()->xFileSize(raw.file(), &size);
  // Reads never grew the file: its size is still the image length.
  EXPECT_EQ(size, 3000);
}

TEST(MemoryFileSystem, WritesGrowTheFileAndLocksFollowSqlite) {
  const std::string name = "write-test";
  RawFile raw(name);
  const char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Writing 10 bytes at offset 60 into an empty file extends it to 60 + 10 = 70.
  EXPECT_EQ(raw.io()->xWrite(raw.file(), bytes, 10, 60), SQLITE_OK);
  sqlite3_int64 size = 0;
  raw.io()->xFileSize(raw.file(), &size);
  EXPECT_EQ(size, 70);
  char back[10] = {};
  EXPECT_EQ(raw.io()->xRead(raw.file(), back, 10, 60), SQLITE_OK);
  EXPECT_EQ(std::string(back, 10), std::string(bytes, 10));

  // Reserved is reported only while the handle holds RESERVED or above; stepping back down to
  // SHARED clears it.
  int reserved = -1;
  raw.io()->xCheckReservedLock(raw.file(), &reserved);
  EXPECT_EQ(reserved, 0);
  raw.io()->xLock(raw.file(), SQLITE_LOCK_SHARED);
  raw.io()->xLock(raw.file(), SQLITE_LOCK_RESERVED);
  raw.io()->xCheckReservedLock(raw.file(), &reserved);
  EXPECT_EQ(reserved, 1);
  raw.io()->xUnlock(raw.file(), SQLITE_LOCK_SHARED);
  raw.io()->xCheckReservedLock(raw.file(), &reserved);
  EXPECT_EQ(reserved, 0);
  // LOCKSTATE is not handled, and unknown file controls answer SQLITE_NOTFOUND as SQLite expects.
  EXPECT_EQ(raw.io()->xFileControl(raw.file(), SQLITE_FCNTL_LOCKSTATE, nullptr), SQLITE_NOTFOUND);
  EXPECT_EQ(raw.io()->xSectorSize(raw.file()), 4096);

  // xClose empties the file but keeps its name registered; only xDelete takes the name away.
  EXPECT_EQ(raw.io()->xClose(raw.file()), SQLITE_OK);
  EXPECT_TRUE(MemoryFileSystem::contains(name));  // emptied, not removed
  raw.vfs->xDelete(raw.vfs, name.c_str(), 0);
  EXPECT_FALSE(MemoryFileSystem::contains(name));
}

TEST(MemoryFileSystem, AccessReportsTheJournalOnlyOnceSqliteOpenedIt) {
  QuillSQLiteDatabase db;
  ASSERT_TRUE(db.createEmptyDatabaseToMemory());
  sqlite3_vfs* vfs = MemoryFileSystem::Get();
  const std::string journal = db.name + "-journal";
  int exists = -1;
  // No write has happened yet, so SQLite has not opened the journal and xAccess reports it absent.
  vfs->xAccess(vfs, journal.c_str(), SQLITE_ACCESS_EXISTS, &exists);
  EXPECT_EQ(exists, 0);
  ASSERT_TRUE(exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1);"));
  vfs->xAccess(vfs, journal.c_str(), SQLITE_ACCESS_EXISTS, &exists);
  EXPECT_EQ(exists, 1);
  int readWrite = 0;
  // READWRITE is reported as 1 even for a name that was never created.
  vfs->xAccess(vfs, "anything", SQLITE_ACCESS_READWRITE, &readWrite);
  EXPECT_EQ(readWrite, 1);
}

// close clears db, file and name and removes the database and its journal; a second close finds
// nothing to do.
TEST(QuillSQLiteDatabase, CloseRemovesTheFileAndItsJournalAndIsIdempotent) {
  QuillSQLiteDatabase db;
  ASSERT_TRUE(db.createEmptyDatabaseToMemory());
  ASSERT_TRUE(exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1);"));
  const std::string name = db.name;
  EXPECT_TRUE(MemoryFileSystem::contains(name));
  db.close();
  EXPECT_FALSE(MemoryFileSystem::contains(name));
  EXPECT_FALSE(MemoryFileSystem::contains(name + "-journal"));
  EXPECT_EQ(db.db, nullptr);
  EXPECT_EQ(db.file, nullptr);
  EXPECT_TRUE(db.name.empty());
  db.close();
  // With no connection left, prepareStatement yields null instead of failing some other way.
  EXPECT_EQ(db.prepareStatement("SELECT 1"), nullptr);
}

TEST(QuillSQLiteDatabase, CloseWithAStatementStillPreparedDoesNotLeaveTheConnection) {
  QuillSQLiteDatabase db;
  ASSERT_TRUE(db.createEmptyDatabaseToMemory());
  // The statement is not finalized before close; close still clears db and removes the file.
  sqlite3_stmt* forgotten = db.prepareStatement("SELECT 1");
  ASSERT_NE(forgotten, nullptr);
  const std::string name = db.name;
  db.close();
  EXPECT_EQ(db.db, nullptr);
  EXPECT_FALSE(MemoryFileSystem::contains(name));
}

TEST(QuillSQLiteDatabase, ImageRoundTripKeepsTheRows) {
  QuillSQLiteDatabase source;
  ASSERT_TRUE(source.createEmptyDatabaseToMemory());
  ASSERT_TRUE(exec(source, "CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('a'), ('b'), ('c');"));
  // The bytes are copied out while the file still exists, since close removes it.
  const std::vector<std::uint8_t> image(source.imageData(), source.imageData() + source.imageSize());
  source.close();

  QuillSQLiteDatabase copy;
  ASSERT_TRUE(copy.createEmptyDatabaseToMemory(image.data(), static_cast<std::uint32_t>(image.size())));
  EXPECT_EQ(countRows(copy, "t"), 3);
}

TEST(QuillSQLiteDatabase, GarbageImageGivesNoStatements) {
  // 1024 bytes of 0x5a have no valid SQLite header, so even a plain query fails to prepare, as
  // does text that is not SQL.
  const std::vector<std::uint8_t> garbage(1024, 0x5a);
  QuillSQLiteDatabase db;
  db.createEmptyDatabaseToMemory(garbage.data(), 1024);
  EXPECT_EQ(db.prepareStatement("SELECT * FROM t"), nullptr);
  EXPECT_EQ(db.prepareStatement("this is not SQL"), nullptr);
}

// Four threads each create and close 60 databases, inserting a value unique to thread and
// iteration. Each must read back exactly that value in a one-row table, so two threads on one file
// would count as a failure. failures has one slot per thread, so no counter is written by two
// threads.
TEST(QuillSQLiteDatabase, ThreadsCreatingAndClosingDatabasesDoNotShareFiles) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 60; ++i) {
        QuillSQLiteDatabase db;
        if (!db.createEmptyDatabaseToMemory()) {
          ++failures[t];
          continue;
        }
        const std::string sql = "CREATE TABLE t (x); INSERT INTO t VALUES (" + std::to_string(t * 1000 + i) + ");";
        // The result is ignored; a failed CREATE or INSERT shows up in the SELECT below.
        sqlite3_exec(db.db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* s = db.prepareStatement("SELECT x, (SELECT COUNT(*) FROM t) FROM t");
        if (!s || sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int(s, 0) != t * 1000 + i || sqlite3_column_int(s, 1) != 1)
          ++failures[t];
        sqlite3_finalize(s);
        db.close();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
