/*
 * Looks up localised texts in an SQLite image held in memory, by numeric id or by identifier
 * string, in the current language. Construction opens the image, checks that the three text tables
 * are plain tables, prepares the two look-up statements and reads the language names. Each look-up
 * takes the mutex, empties the caches if the language changed, then answers from the cache or the
 * database. The text is copied into the calling thread's ring of ResultCount buffers, so a
 * returned pointer stays valid only until that thread has made ResultCount more look-ups. A failed
 * open or refused table leaves the statements null, and every look-up then yields the empty text.
 */
#include "framework/LocaDatabase.h"

#include <sqlite3.h>

#include <cstring>

#include "framework/QuillLog.h"

namespace Quill::QuillBase {

namespace {

// Indexed by language id. FromCode starts at 1, so slot 0 (None) is never returned by a match.
constexpr const char* Codes[Language::Count] = {"", "de", "en", "ru", "fr", "es"};
const char* const EmptyText = "";

// Each buffer gets ResultReserve bytes up front, and next names the buffer the next result
// overwrites.
struct ResultRing {
  ByteBuffer buffers[LocaDatabase::ResultCount];
  int next = 0;
  ResultRing() {
    // A small fixed size always fits.
    for (ByteBuffer& b : buffers) static_cast<void>(b.reserve(LocaDatabase::ResultReserve));
  }
};

// thread_local gives every thread its own ring, so one thread's look-ups never overwrite another
// thread's returned texts.
ResultRing& threadRing() {
  thread_local ResultRing ring;
  return ring;
}

}  // namespace

Language::Enum Language::FromCode(const char* code) {
  if (!code) return None;
  for (int i = 1; i < Count; ++i)
    if (std::strcmp(code, Codes[i]) == 0) return static_cast<Enum>(i);
  return None;
}

const char* Language::Code(int id) { return id > 0 && id < Count ? Codes[id] : ""; }

// German uses a decimal comma with dot grouping. Russian, French and Spanish use a comma with a
// no-break space. Every other id, None included, gets a decimal point with comma grouping.
NumberStyle Language::Numbers(int id) {
  switch (id) {
    case German: return {',', ".", 5};
    case Russian:
    case French:
    case Spanish: return {',', "\u00A0", 5};
    default: return {'.', ",", 4};
  }
}

const char* Language::LabelColon(int id) { return id == French ? " : " : ": "; }

LocaDatabase::LocaDatabase(const void* image, std::size_t size) {
  openDatabase(image, size);
  // Creates the constructing thread's ring now, so its reservations happen here rather than on the
  // first look-up.
  threadRing();
}

LocaDatabase::~LocaDatabase() {
  // Statements are finalised before the database is closed, because SQLite will not close a
  // connection that still has prepared statements.
  sqlite3_finalize(statementById);
  sqlite3_finalize(statementByIdentifier);
  statementById = statementByIdentifier = nullptr;
  database.close();
}

void LocaDatabase::openDatabase(const void* image, std::size_t size) {
  if (!database.createEmptyDatabaseToMemory(image, size)) return;
  // The file comes from the data folder: a view in a table's place would run whatever query it
  // holds (an endless one hangs the first look-up). Only plain tables are read.
  if (sqlite3_stmt* kinds = database.prepareStatement("SELECT type FROM sqlite_master WHERE name = ?;")) {
    bool plain = true;
    // Only an object that exists but is not a table is refused. A missing table passes here, and
    // the prepare below then fails and leaves its statement null.
    for (const char* table : {"loca_language", "loca_stringidentifier", "loca_localizedstring"}) {
      // The statement must be reset before each rebind to run again for the next name.
      sqlite3_reset(kinds);
      sqlite3_bind_text(kinds, 1, table, -1, SQLITE_STATIC);
      const bool found = sqlite3_step(kinds) == SQLITE_ROW;
      const auto* type = found ? reinterpret_cast<const char*>(sqlite3_column_text(kinds, 0)) : nullptr;
      if (found && (!type || std::strcmp(type, "table") != 0)) {
        quillLog(LogLevel::Error, "Localisation database unusable: %s is a %s, not a table", table, type ? type : "?");
        plain = false;
      }
    }
    sqlite3_finalize(kinds);
    if (!plain) return;
  }
  statementById = database.prepareStatement(
      "SELECT localizedString FROM loca_localizedstring WHERE language_id = ? AND stringIdentifier_id = ?;");
  statementByIdentifier = database.prepareStatement(
      "SELECT localizedString FROM loca_localizedstring WHERE language_id = ? AND stringIdentifier_id = "
      "(SELECT id FROM loca_stringidentifier WHERE identifier = ?);");
  // Language names are read even when the text statements failed to prepare.
  if (sqlite3_stmt* names = database.prepareStatement("SELECT id, name FROM loca_language;")) {
    while (sqlite3_step(names) == SQLITE_ROW) {
      const int id = sqlite3_column_int(names, 0);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(names, 1));
      // Rows whose id lies outside 0..Count-1 are dropped, and a null name is stored as empty.
      if (id >= 0 && id < Language::Count) languageNames[id] = text ? text : "";
    }
    sqlite3_finalize(names);
  }
  if (!statementById || !statementByIdentifier) quillLog(LogLevel::Error, "Localisation database unusable: no texts");
}

const char* LocaDatabase::getLocalizedString(int id) {
  if (id == 0) {
    quillLog(LogLevel::Debug, "Text id 0 asked for");
    return EmptyText;
  }
  const int language = getLanguage();
  if (!statementById || language == 0) return EmptyText;
  // The two prepared statements and both caches are shared, so one look-up at a time may use them.
  std::lock_guard lock(mLookupMutex);
  useCacheOf(language);
  // Even a cache hit is copied into the ring, so callers always get a ring buffer and never the
  // map's own storage.
  if (const auto found = mById.find(id); found != mById.end()) return storeResult(found->second.c_str());
  sqlite3_reset(statementById);
  sqlite3_bind_int64(statementById, 1, language);
  sqlite3_bind_int64(statementById, 2, id);
  const int rc = sqlite3_step(statementById);
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statementById, 0));
    // Copied before any reset, because the column pointer is only valid until the statement is
    // reset or stepped again.
    const char* stored = storeResult(text ? text : EmptyText);
    // Misses are not cached, so an id without a text queries the database again on every call.
    mById.emplace(id, text ? text : EmptyText);
    sqlite3_reset(statementById);
    return stored;
  }
  quillLog(LogLevel::Debug, "No text for id %i in language %i (%i)", id, language, rc);
  sqlite3_reset(statementById);
  return EmptyText;
}

const char* LocaDatabase::getLocalizedString(const char* identifier) {
  const int language = getLanguage();
  // Unlike the id overload, there is no special case here for id 0, but a null identifier is
  // answered with the empty text.
  if (!statementByIdentifier || language == 0 || !identifier) return EmptyText;
  std::lock_guard lock(mLookupMutex);
  useCacheOf(language);
  if (const auto found = mByIdentifier.find(identifier); found != mByIdentifier.end()) {
    return storeResult(found->second.c_str());
  }
  sqlite3_reset(statementByIdentifier);
  sqlite3_bind_int64(statementByIdentifier, 1, language);
  sqlite3_bind_text(statementByIdentifier, 2, identifier, -1, SQLITE_STATIC);
  const int rc = sqlite3_step(statementByIdentifier);
  const char* result = EmptyText;
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statementByIdentifier, 0));
    result = storeResult(text ? text : EmptyText);
    mByIdentifier.emplace(identifier, text ? text : EmptyText);
  } else {
    quillLog(LogLevel::Debug, "No text for identifier %s in language %i (%i)", identifier, language, rc);
  }
  // The identifier was bound without a copy: it must not stay bound past this call.
  sqlite3_reset(statementByIdentifier);
  sqlite3_clear_bindings(statementByIdentifier);
  return result;
}

// For example, a switch from language 2 to 3 empties both maps and sets mCachedLanguage to 3, so
// no text of language 2 is served afterwards.
void LocaDatabase::useCacheOf(int language) {
  if (language == mCachedLanguage) return;
  mById.clear();
  mByIdentifier.clear();
  mCachedLanguage = language;
}

void LocaDatabase::setLanguage(int id) {
  // The atomic exchange means setting the same id twice emits the signal only once.
  const int old = languageId.exchange(id);
  if (id != old) mLanguageChangedSignal.emit(id);
}

const std::string& LocaDatabase::getLanguageName(int id) const {
  // A static empty string lets an out-of-range id still return a reference.
  static const std::string none;
  return id >= 0 && id < Language::Count ? languageNames[id] : none;
}

// For example, "Hello" needs n=6 bytes including the terminator. The copy goes to buffer next, and
// next then moves on, wrapping from ResultCount-1 back to 0.
const char* LocaDatabase::storeResult(const char* text) {
  if (!text) return nullptr;
  ResultRing& ring = threadRing();
  const std::size_t n = std::strlen(text) + 1;
  ByteBuffer& buffer = ring.buffers[ring.next];
  // reserve fails only beyond MaxCapacity. In that case "" is returned and next does not advance.
  if (buffer.capacity < n && !buffer.reserve(n)) return "";
  std::memcpy(buffer.data, text, n);
  // size keeps the largest text ever written into this buffer, not the current one.
  if (buffer.size < n) buffer.size = n;
  ring.next = (ring.next + 1) % ResultCount;
  return reinterpret_cast<const char*>(buffer.data);
}

// The index wraps modulo ResultCount onto the calling thread's ring.
const ByteBuffer& LocaDatabase::resultBuffer(int index) { return threadRing().buffers[index % ResultCount]; }

int LocaDatabase::nextResultIndex() { return threadRing().next; }

}  // namespace Quill::QuillBase
