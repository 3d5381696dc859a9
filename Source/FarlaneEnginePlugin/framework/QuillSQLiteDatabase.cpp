/*
 * Gives SQLite a file system whose files are byte buffers in a process-wide map keyed by name.
 * create picks an unused name from a counter and stores the image copy, or an empty buffer, under
 * it. It then opens a connection by that name through "quill", and vfsOpen hands the connection
 * that same buffer. The I/O callbacks copy straight to and from the buffer, and locking only
 * records the level. gTableMutex guards the map, the name counter and the randomness generator,
 * which the generation worker shares with the main thread. close finalises any leftover statements
 * and erases both the file and its journal.
 */
#include "framework/QuillSQLiteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "framework/QuillLog.h"
#include "framework/QuillRandom.h"

namespace Quill::QuillBase {

namespace {

// The generation worker creates and reads databases while the main thread runs: every access
// to the table, the name counter and the randomness generator goes through this lock.
std::mutex gTableMutex;
// Owns every named memory file, and a connection's QuillFile points into an entry here. Entries
// leave only through vfsDelete, close or a failed open in create.
std::map<std::string, std::unique_ptr<ByteBuffer>> gFiles;
// Starts at 1 because counter 0 encodes to the empty name.
std::uint32_t gNameCounter = 1;

// Fixed seed, so the bytes SQLite asks for repeat from run to run; callers hold gTableMutex.
QuillRandom& randomness() {
  static QuillRandom generator(42);
  return generator;
}

// Bijective base 255 over the bytes 1..255: 1..255 are one-character names, and no two counter
// values share a name.
std::string nameForCounter(std::uint32_t c) {
  std::string reversed;
  // Example: 255 gives the single byte 255, and 256 gives two bytes of 1. No byte is ever 0, so
  // the name passes intact as a C string.
  while (c > 0) {
    --c;
    reversed += static_cast<char>(c % 255 + 1);
    c /= 255;
  }
  return {reversed.rbegin(), reversed.rend()};
}

// base must stay first: SQLite passes back the sqlite3_file pointer, cast reads it as the whole
// struct, and gVfs declares sizeof(QuillFile) as the size SQLite allocates.
struct QuillFile {
  sqlite3_file base;
  unsigned char lockLevel;
  ByteBuffer* memory;
  bool anonymous;  // SQLite's unnamed temporary file, owned by this object
};

QuillFile* cast(sqlite3_file* f) { return reinterpret_cast<QuillFile*>(f); }

// An anonymous buffer is freed; a named one is only reset and keeps its map entry until vfsDelete
// or close erases it.
int fileClose(sqlite3_file* f) {
  QuillFile* file = cast(f);
  if (file->anonymous) {
    delete file->memory;
  } else if (file->memory) {
    file->memory->reset();
  }
  file->memory = nullptr;
  return SQLITE_OK;
}

int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  const ByteBuffer* m = cast(f)->memory;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t copied = 0;
  // Example: size 100, offset 90, amount 20 copies 10 bytes, zeroes the other 10 and reports a
  // short read, as SQLite expects past the end of a file.
  if (m && offset < static_cast<std::int64_t>(m->size)) {
    copied = std::min<std::int64_t>(amount, static_cast<std::int64_t>(m->size) - offset);
    std::memcpy(out, m->data + offset, static_cast<std::size_t>(copied));
  }
  if (copied < amount) {
    std::memset(out + copied, 0, static_cast<std::size_t>(amount - copied));
    return SQLITE_IOERR_SHORT_READ;
  }
  return SQLITE_OK;
}

int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  ByteBuffer* m = cast(f)->memory;
  if (!m) return SQLITE_IOERR_WRITE;
  const std::int64_t end = offset + amount;
  // Writes ending beyond 2^31 bytes count as a full disk, since the size is stored in 32 bits.
  if (end > 0x80000000LL) return SQLITE_FULL;
  if (m->capacity < end && !m->reserve(static_cast<std::uint64_t>(end))) return SQLITE_FULL;
  std::memcpy(m->data + offset, buffer, static_cast<std::size_t>(amount));
  if (m->size < end) m->size = static_cast<std::uint32_t>(end);
  return SQLITE_OK;
}

// Truncation does nothing, so the size stays at the furthest end ever written.
int fileTruncate(sqlite3_file*, sqlite3_int64) { return SQLITE_OK; }
int fileSync(sqlite3_file*, int) { return SQLITE_OK; }

int fileSize(sqlite3_file* f, sqlite3_int64* size) {
  const ByteBuffer* m = cast(f)->memory;
  *size = m ? static_cast<sqlite3_int64>(m->size) : 0;
  return SQLITE_OK;
}

// Only the level is recorded, because no second connection shares the file.
int fileLock(sqlite3_file* f, int level) {
  cast(f)->lockLevel = static_cast<unsigned char>(level);
  return SQLITE_OK;
}

int fileUnlock(sqlite3_file* f, int level) {
  if (cast(f)->lockLevel != 0) cast(f)->lockLevel = static_cast<unsigned char>(level);
  return SQLITE_OK;
}

int fileCheckReservedLock(sqlite3_file* f, int* result) {
  *result = cast(f)->lockLevel == SQLITE_LOCK_RESERVED ? 1 : 0;
  return SQLITE_OK;
}

// SQLite handles its own requests (journal-mode pragmas and the like) itself.
int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int fileSectorSize(sqlite3_file*) { return 4096; }
int fileDeviceCharacteristics(sqlite3_file*) { return 0; }

// Version 1 of the method table: the trailing shared-memory and mapping entries stay null.
const sqlite3_io_methods gMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// A null name is SQLite's anonymous temporary file and gets a private buffer. A named open reuses
// the map entry, which is how the connection opened in create finds its image, or makes an empty
// one, as for a journal.
int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int, int*) {
  QuillFile* file = cast(f);
  file->lockLevel = 0;
  file->anonymous = name == nullptr;
  if (file->anonymous) {
    file->memory = new ByteBuffer;
  } else {
    std::lock_guard lock(gTableMutex);
    auto& slot = gFiles[name];
    if (!slot) slot = std::make_unique<ByteBuffer>();
    file->memory = slot.get();
  }
  file->base.pMethods = &gMethods;
  return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int) {
  std::lock_guard lock(gTableMutex);
  gFiles.erase(name);
  return SQLITE_OK;
}

// Existence is a map lookup, and read and write access are always granted.
int vfsAccess(sqlite3_vfs*, const char* name, int kind, int* result) {
  if (kind == SQLITE_ACCESS_EXISTS) {
    std::lock_guard lock(gTableMutex);
    *result = gFiles.count(name) ? 1 : 0;
  } else if (kind == SQLITE_ACCESS_READWRITE || kind == SQLITE_ACCESS_READ) {
    *result = 1;
  }
  return SQLITE_OK;
}

// Names are used as given, with no path to resolve.
int vfsFullPathname(sqlite3_vfs*, const char* name, int outSize, char* out) {
  std::snprintf(out, static_cast<std::size_t>(outSize), "%s", name);
  return SQLITE_OK;
}

int vfsRandomness(sqlite3_vfs*, int n, char* out) {
  std::lock_guard lock(gTableMutex);
  // Each requested byte is the low byte of one draw.
  for (int i = 0; i < n; ++i) out[i] = static_cast<char>(randomness().nextUInt() & 0xffu);
  return n;
}

int vfsSleep(sqlite3_vfs*, int) { return 0; }

// The wall clock as a Julian day, should a statement ever ask.
int vfsCurrentTime(sqlite3_vfs*, double* julianDay) {
  *julianDay = 2440587.5 + static_cast<double>(std::time(nullptr)) / 86400.0;
  return 0;
}

int vfsGetLastError(sqlite3_vfs*, int, char*) { return 0; }

// Version 1, file objects of sizeof(QuillFile) and names up to 255 characters; only the callbacks
// listed here are provided.
sqlite3_vfs gVfs = {
    1,
    sizeof(QuillFile),
    255,
    nullptr,
    MemoryFileSystem::Name,
    nullptr,
    vfsOpen,
    vfsDelete,
    vfsAccess,
    vfsFullPathname,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    vfsRandomness,
    vfsSleep,
    vfsCurrentTime,
    vfsGetLastError,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The plug-in's load-time registration: "quill" is the default before anyone opens a database.
const bool gRegisteredAtLoad = MemoryFileSystem::Register();

}  // namespace

bool MemoryFileSystem::Register() {
  // A function-local static makes the registration run once, even on concurrent first calls. The 1
  // makes "quill" the default, and later calls return the first result.
  static const bool registered = sqlite3_vfs_register(&gVfs, 1) == SQLITE_OK;
  return registered;
}

sqlite3_vfs* MemoryFileSystem::Get() {
  Register();
  return &gVfs;
}

bool MemoryFileSystem::contains(const std::string& name) {
  std::lock_guard lock(gTableMutex);
  return gFiles.count(name) != 0;
}

void MemoryFileSystem::setNameCounter(std::uint32_t value) {
  std::lock_guard lock(gTableMutex);
  // Zero would give the empty name, so it becomes 1.
  gNameCounter = value == 0 ? 1 : value;
}

std::size_t MemoryFileSystem::fileCount() {
  std::lock_guard lock(gTableMutex);
  return gFiles.size();
}

bool QuillSQLiteDatabase::createEmptyDatabaseToMemory() {
  return create(nullptr, 0, "PRAGMA journal_mode = PERSIST;", false);
}

bool QuillSQLiteDatabase::createEmptyDatabaseToMemory(const void* image, std::size_t size, bool oneThread) {
  return create(image, size, "PRAGMA journal_mode = OFF;", oneThread);
}

bool QuillSQLiteDatabase::create(const void* image, std::size_t size, const char* journalMode, bool oneThread) {
  // Checked before a name is taken, so a refused image leaves the table untouched.
  if (image && size > ByteBuffer::MaxCapacity) {
    quillLog(LogLevel::Error, "A database image of %zu bytes is larger than the %u bytes one can hold", size,
             ByteBuffer::MaxCapacity);
    return false;
  }
  MemoryFileSystem::Register();
  {
    // A name still in use (by a database not yet closed, or its journal) is never handed out again:
    // two connections on one memory file would corrupt each other.
    std::lock_guard lock(gTableMutex);
    std::string fresh;
    // Skips names held by a file or its journal; after the counter wraps past its largest value,
    // it restarts at 1.
    do {
      fresh = nameForCounter(gNameCounter++);
      if (gNameCounter == 0) gNameCounter = 1;
    } while (gFiles.count(fresh) || gFiles.count(fresh + "-journal"));
    name = fresh;
    auto memory = std::make_unique<ByteBuffer>();
    if (image && size > 0) {
      if (!memory->reserve(size)) return false;
      std::memcpy(memory->data, image, size);
      memory->size = size;
    }
    file = memory.get();
    // Stored before sqlite3_open_v2, so vfsOpen finds this buffer under the name instead of making
    // an empty one.
    gFiles[name] = std::move(memory);
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | (oneThread ? SQLITE_OPEN_NOMUTEX : 0);
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, MemoryFileSystem::Name);
  if (rc != SQLITE_OK) {
    quillLog(LogLevel::Debug, "Konnte keine SQLite Datenbank erzeugen! Error: %i ( %s )", rc,
             db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // sqlite3_open_v2 can return a handle even on failure, and that handle must still be closed.
    sqlite3_close(db);
    db = nullptr;
    // Nothing will close this database, so its memory file goes now.
    std::lock_guard lock(gTableMutex);
    gFiles.erase(name);
    name.clear();
    file = nullptr;
    return false;
  }
  // PERSIST keeps the journal as a "-journal" memory file, while OFF writes none; the result is
  // not checked.
  sqlite3_exec(db, journalMode, nullptr, nullptr, nullptr);
  return true;
}

sqlite3_stmt* QuillSQLiteDatabase::prepareStatement(const char* sql) {
  if (!db) return nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    quillLog(LogLevel::Debug, "SQL statement failed to prepare: %s (%s)", sqlite3_errmsg(db), sql);
    sqlite3_finalize(statement);
    return nullptr;
  }
  return statement;
}

void QuillSQLiteDatabase::swap(QuillSQLiteDatabase& other) noexcept {
  // All three members move together, so each object later closes the connection and file it now
  // holds.
  std::swap(db, other.db);
  name.swap(other.name);
  std::swap(file, other.file);
}

void QuillSQLiteDatabase::close() {
  if (!db) return;
  // Close reports busy while statements are still prepared; finalising them all lets the second
  // close succeed.
  if (sqlite3_close(db) == SQLITE_BUSY) {
    // Statements left unfinalised keep the connection (and so its memory file) in use.
    quillLog(LogLevel::Warning, "Closing a database with statements still prepared");
    while (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr)) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  db = nullptr;
  {
    std::lock_guard lock(gTableMutex);
    gFiles.erase(name);
    // The journal that PERSIST mode leaves behind goes too, so neither name stays taken.
    gFiles.erase(name + "-journal");
  }
  name.clear();
  file = nullptr;
}

}  // namespace Quill::QuillBase
