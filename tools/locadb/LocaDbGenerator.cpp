// Build step: turns the readable text sources (*.tsv) into the data file "locadb", the SQLite image
// the game reads whole at start-up. A language carries the row's translation column when it has
// one, else the English text.
//
// usage: locadb_generator <source folder> <output file>
// Fails (exit 1, one "<file>:<line>: <reason>" line per fault) on malformed rows, duplicate ids or
// identifiers, missing language names and translations whose placeholders differ from the English
// text's; nothing is written then. Texts a language lacks are reported, and carry the English.

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "LocaSource.h"

namespace {

// The id becomes the row id in loca_language, and the code is looked up in each row's
// translations.
struct LanguageRow {
  int id;
  const char* code;
  const char* nameIdentifier;  // the source row whose text is the language's own name
};

// English has no translation code, so for "en" fill always finds no translation and writes the
// English text.
constexpr LanguageRow Languages[] = {
    {1, "de", "LANGUAGE_NAME_DE"}, {2, "en", "LANGUAGE_NAME_EN"}, {3, "ru", "LANGUAGE_NAME_RU"},
    {4, "fr", "LANGUAGE_NAME_FR"}, {5, "es", "LANGUAGE_NAME_ES"},
};

// Gathers every fault before anything is written: reader errors prefixed with the folder, empty
// English texts, translations whose placeholdersOf result differs from the English one, malformed
// or repeated identifiers, and language-name rows that are absent.
std::vector<std::string> checkRows(const Orvanta::Loca::SourceTable& table, const std::string& folder) {
  std::vector<std::string> errors;
  for (const auto& e : table.errors) errors.push_back(folder + "/" + e);
  static const std::regex identifierForm("[A-Z][A-Z0-9_]*");
  std::map<std::string, const Orvanta::Loca::SourceRow*> identifiers;
  for (const auto& [id, row] : table.rows) {
    const std::string where = folder + "/" + row.file + ":" + std::to_string(row.line) + ": ";
    if (row.english.empty()) errors.push_back(where + "id " + std::to_string(id) + " has no English text");
    const auto english = Orvanta::Loca::placeholdersOf(row.english);
    for (const auto& [code, text] : row.translations) {
      if (Orvanta::Loca::placeholdersOf(text) == english) continue;
      std::string marks;
      for (const auto& m : english) marks += " " + m;
      // at() does not throw here, because both readers record a translationFrom entry next to
      // every translation they store.
      errors.push_back(folder + "/" + row.translationFrom.at(code) + ": the " + code + " text of id " + std::to_string(id) +
                       " must carry the English text's marks" + (marks.empty() ? std::string(" (none)") : marks));
    }
    if (row.identifier.empty()) continue;
    if (!std::regex_match(row.identifier, identifierForm)) {
      errors.push_back(where + "identifier \"" + row.identifier + "\" must be UPPER_SNAKE or -");
      continue;
    }
    // emplace keeps the first row for an identifier, so the error names where that identifier was
    // first used; rows are visited in ascending id order.
    auto [it, fresh] = identifiers.emplace(row.identifier, &row);
    if (!fresh)
      errors.push_back(where + "identifier " + row.identifier + " already used at " + it->second->file + ":" +
                       std::to_string(it->second->line));
  }
  // This check guarantees that the byIdentifier lookup in fill finds a name for every language.
  for (const auto& language : Languages) {
    if (!identifiers.count(language.nameIdentifier))
      errors.push_back(folder + ": no row with identifier " + language.nameIdentifier + " (the name of language \"" +
                       language.code + "\")");
  }
  return errors;
}

// Runs SQL that returns no rows and prints SQLite's message along with the statement that failed;
// the message is freed on every failure path.
bool exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  std::fprintf(stderr, "locadb: %s (%s)\n", message ? message : "?", sql);
  sqlite3_free(message);
  return false;
}

// Creates the three tables and opens a transaction that the final COMMIT closes. Once ok turns
// false, every later step is skipped and the loops stop, so one failure ends the fill without
// committing.
bool fill(sqlite3* db, const Orvanta::Loca::SourceTable& table) {
  if (!exec(db,
            "CREATE TABLE loca_language (id INTEGER PRIMARY KEY, code TEXT NOT NULL, name TEXT NOT NULL);"
            "CREATE TABLE loca_stringidentifier (id INTEGER PRIMARY KEY, identifier TEXT UNIQUE);"
            "CREATE TABLE loca_localizedstring (language_id INTEGER NOT NULL, stringIdentifier_id INTEGER NOT NULL,"
            " localizedString TEXT NOT NULL, PRIMARY KEY (language_id, stringIdentifier_id)) WITHOUT ROWID;"
            "BEGIN;"))
    return false;
  sqlite3_stmt* language = nullptr;
  sqlite3_stmt* identifier = nullptr;
  sqlite3_stmt* text = nullptr;
  bool ok = sqlite3_prepare_v2(db, "INSERT INTO loca_language (id, code, name) VALUES (?, ?, ?);", -1, &language, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "INSERT INTO loca_stringidentifier (id, identifier) VALUES (?, ?);", -1, &identifier, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "INSERT INTO loca_localizedstring (language_id, stringIdentifier_id, localizedString) VALUES (?, ?, ?);", -1, &text, nullptr) == SQLITE_OK;
  // Resetting after each step lets the same prepared statement be bound and run again for the next
  // row.
  auto run = [&](sqlite3_stmt* s) {
    ok = ok && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
  };
  // Each language's name is the English text of its LANGUAGE_NAME_ row, not a translation of it.
  std::map<std::string, std::string> byIdentifier;
  for (const auto& [id, row] : table.rows)
    if (!row.identifier.empty()) byIdentifier[row.identifier] = row.english;
  for (const auto& l : Languages) {
    if (!ok) break;
    sqlite3_bind_int64(language, 1, l.id);
    sqlite3_bind_text(language, 2, l.code, -1, SQLITE_STATIC);
    sqlite3_bind_text(language, 3, byIdentifier[l.nameIdentifier].c_str(), -1, SQLITE_TRANSIENT);
    run(language);
  }
  for (const auto& [id, row] : table.rows) {
    if (!ok) break;
    sqlite3_bind_int64(identifier, 1, id);
    // The UNIQUE column accepts any number of NULLs, so rows without an identifier never collide
    // with each other.
    if (row.identifier.empty()) sqlite3_bind_null(identifier, 2);
    else sqlite3_bind_text(identifier, 2, row.identifier.c_str(), -1, SQLITE_STATIC);
    run(identifier);
    for (const auto& l : Languages) {
      sqlite3_bind_int64(text, 1, l.id);
      sqlite3_bind_int64(text, 2, id);
      const auto translated = row.translations.find(l.code);
      // For example, a row with only a de= translation gets that text for German and its English
      // text for the other four languages.
      const std::string& localized = translated != row.translations.end() ? translated->second : row.english;
      // SQLITE_STATIC is enough here because the row's strings outlive run, which steps and resets
      // the statement before the next bind.
      sqlite3_bind_text(text, 3, localized.c_str(), -1, SQLITE_STATIC);
      run(text);
    }
  }
  if (!ok) std::fprintf(stderr, "locadb: %s\n", sqlite3_errmsg(db));
  sqlite3_finalize(language);
  sqlite3_finalize(identifier);
  sqlite3_finalize(text);
  // Statements are finalized before COMMIT whether or not the fill succeeded; COMMIT is attempted
  // only when every step succeeded.
  return ok && exec(db, "COMMIT;");
}

// Ids in ranges ("12-15, 20"), so that a language missing most texts stays one readable line.
std::string idRanges(const std::vector<int>& ids) {
  std::string text;
  // This relies on the ids being ascending, which holds because missing is built from the ordered
  // map. For example, 3, 4, 5, 9 gives "3-5, 9".
  for (std::size_t i = 0; i < ids.size();) {
    std::size_t j = i;
    while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(ids[i]) + (j > i ? "-" + std::to_string(ids[j]) : "");
    i = j + 1;
  }
  return text;
}

void reportMissingTranslations(const Orvanta::Loca::SourceTable& table) {
  // This runs only after the file is written: a missing translation is a report, not an error.
  for (const char* code : Orvanta::Loca::TranslationCodes) {
    std::vector<int> missing;
    for (const auto& [id, row] : table.rows)
      if (!row.translations.count(code)) missing.push_back(id);
    if (!missing.empty())
      std::printf("locadb: %s lacks %zu of %zu texts (English used): %s\n", code, missing.size(), table.rows.size(),
                  idRanges(missing).c_str());
  }
}

}  // namespace

// Exit codes: 2 for wrong usage, 1 for source errors or write failures, 0 on success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: locadb_generator <source folder> <output file>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::filesystem::path output = argv[2];
  const auto table = Orvanta::Loca::readSourceFolder(folder);
  const auto errors = checkRows(table, folder);
  if (!errors.empty()) {
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr, "locadb: %zu error(s) in the text sources; locadb not written\n", errors.size());
    return 1;
  }

  sqlite3* db = nullptr;
  // The database is built in memory and then serialized, so the output file holds exactly the
  // image the game reads whole.
  if (sqlite3_open(":memory:", &db) != SQLITE_OK || !fill(db, table)) {
    sqlite3_close(db);
    return 1;
  }
  sqlite3_int64 size = 0;
  // With flags 0, SQLite returns its own copy of the image, which must be released with
  // sqlite3_free on every path.
  unsigned char* image = sqlite3_serialize(db, "main", &size, 0);
  if (!image) {
    std::fprintf(stderr, "locadb: could not take the database image\n");
    sqlite3_close(db);
    return 1;
  }
  // Written beside the target and renamed, so a failed build never leaves half a file.
  std::filesystem::create_directories(output.parent_path());
  const auto temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image), static_cast<std::streamsize>(size));
    if (!out) {
      std::fprintf(stderr, "locadb: cannot write %s\n", temporary.c_str());
      sqlite3_free(image);
      sqlite3_close(db);
      return 1;
    }
  }
  sqlite3_free(image);
  sqlite3_close(db);
  std::error_code ec;
  // Renaming within the same folder replaces the target in one step; if the rename fails, the
  // temporary file is left in place.
  std::filesystem::rename(temporary, output, ec);
  if (ec) {
    std::fprintf(stderr, "locadb: cannot write %s: %s\n", output.string().c_str(), ec.message().c_str());
    return 1;
  }
  std::printf("locadb: %zu texts in %zu languages -> %s\n", table.rows.size(), std::size(Languages),
              output.string().c_str());
  reportMissingTranslations(table);
  return 0;
}
