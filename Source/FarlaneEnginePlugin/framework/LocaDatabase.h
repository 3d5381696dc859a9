#pragma once
// Localised texts by numeric text id (or textual identifier) in the current language, answered
// from the in-memory image of the data file "locadb".
//
// A returned text stays valid through nine further look-ups (or stores) of the same thread: each
// thread has its own ring of ten result buffers, so the solar-system generation worker may look
// texts up while the main thread does.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "framework/ByteBuffer.h"
#include "framework/QuillSQLiteDatabase.h"
#include "framework/Signal.h"
#include "framework/TextFormatter.h"

namespace Quill::QuillBase {

struct Language {
  enum Enum { None = 0, German = 1, English = 2, Russian = 3, French = 4, Spanish = 5, Count = 6 };
  // "de", "en", "ru", "fr", "es" -> their ids; anything else -> None.
  static Enum FromCode(const char* code);
  static const char* Code(int id);  // "" for None and unknown ids
  // Numbers as the language's texts write them. Decimals: "0,39" in German, Russian, French and
  // Spanish, "0.39" in English and a language without texts. Thousands: "25,000" in English (and a
  // language without texts), "25.000" in German, "25 000" with a no-break space in Russian, French
  // and Spanish; four digits stay whole in these four ("1000 Credits"), English groups them too.
  static NumberStyle Numbers(int id);
  // What stands between a label and its value: French puts a space before the colon ("Moral :
  // 0,70"), as every French text of the database does; the other languages ": ".
  static const char* LabelColon(int id);
};

class LocaDatabase {
public:
  static constexpr int ResultCount = 10;
  static constexpr std::uint32_t ResultReserve = 256;

  // The image is copied; the caller keeps its bytes.
  LocaDatabase(const void* image, std::size_t size);
  ~LocaDatabase();
  LocaDatabase(const LocaDatabase&) = delete;
  LocaDatabase& operator=(const LocaDatabase&) = delete;

  // False when the image was refused (too large) or holds no text tables.
  bool isOpen() const { return statementById != nullptr; }

  // The empty text for id 0, an unknown id, no language or no database.
  const char* getLocalizedString(int id);
  const char* getLocalizedString(const char* identifier);
  // Emits mLanguageChangedSignal when the id changes; an unknown id makes every look-up empty.
  void setLanguage(int id);
  int getLanguage() const { return languageId.load(std::memory_order_relaxed); }
  const std::string& getLanguageName(int id) const;
  // A language listed in the database, so its texts can be shown.
  bool hasLanguage(int id) const { return !getLanguageName(id).empty(); }
  // Keeps a text in the calling thread's ring; null gives null.
  static const char* storeResult(const char* text);

  // The calling thread's ring, for inspection.
  static const ByteBuffer& resultBuffer(int index);
  static int nextResultIndex();

  Signal<void (*)(int)> mLanguageChangedSignal;
  QuillSQLiteDatabase database;
  sqlite3_stmt* statementById = nullptr;
  sqlite3_stmt* statementByIdentifier = nullptr;
  std::atomic<int> languageId{0};
  std::string languageNames[Language::Count];

private:
  void openDatabase(const void* image, std::size_t size);
  const char* stepAndStore(sqlite3_stmt* statement, const char* what);

  // One statement serves every thread: reset, bind, step and copy happen under this lock.
  std::mutex mLookupMutex;
  // Texts found in mCachedLanguage, by id and by identifier: the quest scripts and screens ask
  // for the same few texts again and again (every offer drawn), and the image never changes.
  std::unordered_map<int, std::string> mById;
  std::unordered_map<std::string, std::string> mByIdentifier;
  int mCachedLanguage = 0;
  // Under mLookupMutex: forgets the texts of another language.
  void useCacheOf(int language);
};

}  // namespace Quill::QuillBase
