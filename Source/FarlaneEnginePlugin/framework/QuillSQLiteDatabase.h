#pragma once
// SQL databases kept entirely in memory: SQLite's default file system is replaced by "quill",
// whose files are byte buffers in a process-wide table. No database file ever touches the disk.

#include <cstdint>
#include <string>

#include "framework/ByteBuffer.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_vfs;

namespace Quill::QuillBase {

// The process-wide table of memory files. Safe to use from several threads; the contents of one
// file belong to the one connection that uses it.
class MemoryFileSystem {
public:
  static constexpr const char* Name = "quill";

  // Registers "quill" as SQLite's default file system (once; later calls do nothing).
  static bool Register();
  static sqlite3_vfs* Get();

  static bool contains(const std::string& name);
  static std::size_t fileCount();
  // Where the name counter continues (tests use it to reach names that are in use).
  static void setNameCounter(std::uint32_t value);
};

class QuillSQLiteDatabase {
public:
  QuillSQLiteDatabase() = default;
  ~QuillSQLiteDatabase() { close(); }
  QuillSQLiteDatabase(const QuillSQLiteDatabase&) = delete;
  QuillSQLiteDatabase& operator=(const QuillSQLiteDatabase&) = delete;

  // A new empty database (journal kept in memory too). False when SQLite could not open it.
  bool createEmptyDatabaseToMemory();
  // A new database whose file starts as a copy of the image (no journal). The caller keeps the bytes.
  // `oneThread`: the connection is never used by two threads at once, so SQLite takes no lock for
  // each call on it (a row read column by column is then several times cheaper).
  bool createEmptyDatabaseToMemory(const void* image, std::size_t size, bool oneThread = false);

  // Null without a connection or when the SQL does not compile; the caller finalises the statement.
  sqlite3_stmt* prepareStatement(const char* sql);

  void close();
  // Exchanges the two connections with their memory files.
  void swap(QuillSQLiteDatabase& other) noexcept;
  bool isOpen() const { return db != nullptr; }

  // The database file as bytes (valid until the next write or close); empty without a database.
  const std::uint8_t* imageData() const { return file ? file->data : nullptr; }
  std::uint32_t imageSize() const { return file ? file->size : 0; }

  sqlite3* db = nullptr;
  std::string name;  // empty when none
  ByteBuffer* file = nullptr;

private:
  bool create(const void* image, std::size_t size, const char* journalMode, bool oneThread);
};

}  // namespace Quill::QuillBase
