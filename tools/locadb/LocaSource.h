#pragma once
// Reader of the readable localisation sources (Data/loca/*.tsv), shared by the locadb generator
// and by tests that check texts exist.
//
// One text per line: <id>\t<identifier>\t<English text>; '#' starts a comment line; blank lines
// are ignored; in the text "\n", "\t" and "\\" are escapes; identifier "-" means none.
// Translations may follow the English text as further tab-separated columns "<code>=<text>"
// (code de, ru, fr or es); a language without one carries the English text.
//
// A language's texts may also stand in a folder of its own, <folder>/<code>/*.tsv, in the same
// line form (id, the English row's identifier or "-", the translated text): a translator works
// on a copy of the English file without touching it.

#include <map>
#include <string>
#include <vector>

namespace Orvanta::Loca {

struct SourceRow {
  int id = 0;
  std::string identifier;  // empty when none
  std::string english;
  std::map<std::string, std::string> translations;  // language code -> text
  std::string file;
  int line = 0;
  std::map<std::string, std::string> translationFrom;  // language code -> "<file>:<line>"
};

inline constexpr const char* TranslationCodes[] = {"de", "ru", "fr", "es"};

struct SourceTable {
  std::map<int, SourceRow> rows;
  std::vector<std::string> errors;  // "<file>:<line>: <reason>"
};

// Reads every *.tsv in the folder, in file-name order. Malformed lines and duplicate ids are
// reported in `errors` and left out.
SourceTable readSourceFolder(const std::string& folder);
// Reads one file into the table.
void readSourceFile(const std::string& path, SourceTable& table);
std::string unescape(const std::string& text);

// The marks of a text that the game fills in or lays out, which every translation must carry:
// printf conversions in their order first (the formatter takes its arguments in order), then the
// named placeholders (%P%, %sys%) and tags (<BR>) sorted, since those are found by name.
std::vector<std::string> placeholdersOf(const std::string& text);

}  // namespace Orvanta::Loca
