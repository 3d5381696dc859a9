/*
 * Reads the tab-separated text sources into a SourceTable keyed by id. readSourceFolder reads the
 * top-level *.tsv files in sorted name order through readSourceFile, which stores the English text
 * and any inline translation columns. It then collects each language folder's lines and applies
 * them only once every English row exists, because a translation must match the identifier of its
 * row. Problems are added to table.errors as located messages instead of stopping the read, and a
 * rejected line adds no row.
 */
#include "LocaSource.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <regex>

namespace Orvanta::Loca {

std::string unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char n = text[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::vector<std::string> placeholdersOf(const std::string& text) {
  // Named placeholders are tried first: "%sys%" is one name, while "%s%s" is two conversions.
  static const std::regex marks("%[A-Z_][A-Z0-9_]*%|%[a-z]{2,}%|%%|%[-+#0]*[0-9]*(?:\\.[0-9]+)?[diouxXfFeEgGcs]|<[A-Za-z/]+>");
  std::vector<std::string> conversions, named;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), marks); it != std::sregex_iterator(); ++it) {
    const std::string mark = it->str();
    // "%%" and two-character conversions like "%d" count as conversions; "%P%" ends in '%' and
    // "<BR>" does not start with '%', so both count as named.
    const bool conversion = mark[0] == '%' && (mark.size() == 2 || mark.back() != '%');
    (conversion ? conversions : named).push_back(mark);
  }
  // For example, "%P% has %d <BR>" gives "%d", "%P%", "<BR>": the conversion keeps its place first
  // and the named marks follow in sorted order.
  std::sort(named.begin(), named.end());
  conversions.insert(conversions.end(), named.begin(), named.end());
  return conversions;
}

namespace {
struct Line {
  int id = 0;
  std::string identifier;
  std::string texts;  // everything after the identifier, still escaped
};

// One "<id>\t<identifier>\t<text...>" line, or an error in `error`.
bool parseLine(const std::string& line, Line& out, std::string& error) {
  const auto tab1 = line.find('\t');
  const auto tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
  // At least two tabs are required; everything after the second tab, including further tabs, goes
  // into texts.
  if (tab2 == std::string::npos) {
    error = "expected <id>\\t<identifier>\\t<text>";
    return false;
  }
  const char* first = line.data();
  const auto [end, ec] = std::from_chars(first, first + tab1, out.id);
  // from_chars accepts no sign or spaces, and the end check rejects trailing characters, so "12a",
  // " 12" and "0" are all refused.
  if (ec != std::errc() || end != first + tab1 || out.id <= 0) {
    error = "id must be a positive number";
    return false;
  }
  out.identifier = line.substr(tab1 + 1, tab2 - tab1 - 1);
  // "-" is stored as empty, which is how both the English rows and the translations compare
  // identifiers.
  if (out.identifier == "-") out.identifier.clear();
  out.texts = line.substr(tab2 + 1);
  return true;
}

bool isTranslationCode(const std::string& code) {
  return std::find_if(std::begin(TranslationCodes), std::end(TranslationCodes),
                      [&](const char* c) { return code == c; }) != std::end(TranslationCodes);
}

// Lines of a language's own file, once every English row is known.
struct PendingTranslation {
  std::string code;
  Line line;
  std::string where;  // "<code>/<file>:<line>"
};

// Calls `use(line, number)` for each line of a text source that is neither blank nor a comment;
// an unreadable file is one error.
template <typename Use>
void forEachTextLine(const std::string& path, const std::string& name, SourceTable& table, Use use) {
  std::ifstream in(path);
  if (!in) {
    table.errors.push_back(name + ":0: cannot be read");
    return;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Stripping a trailing carriage return lets files with Windows line endings parse the same
    // way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    use(line, number);
  }
}

void readTranslationFile(const std::string& path, const std::string& code, std::vector<PendingTranslation>& pending,
                         SourceTable& table) {
  const std::string name = code + "/" + std::filesystem::path(path).filename().string();
  forEachTextLine(path, name, table, [&](const std::string& text, int number) {
    const std::string where = name + ":" + std::to_string(number);
    Line line;
    std::string error;
    if (!parseLine(text, line, error)) table.errors.push_back(where + ": " + error);
    else if (line.texts.find('\t') != std::string::npos)
      table.errors.push_back(where + ": a language's own file holds one text a line");
    else pending.push_back({code, std::move(line), where});
  });
}

void applyTranslations(const std::vector<PendingTranslation>& pending, SourceTable& table) {
  for (const auto& p : pending) {
    const auto row = table.rows.find(p.line.id);
    if (row == table.rows.end()) {
      table.errors.push_back(p.where + ": id " + std::to_string(p.line.id) + " has no English text");
      continue;
    }
    // Both sides were normalised by parseLine, so "-" in the translation matches an English row
    // without an identifier.
    if (row->second.identifier != p.line.identifier) {
      table.errors.push_back(p.where + ": id " + std::to_string(p.line.id) + " is " +
                             (row->second.identifier.empty() ? std::string("-") : row->second.identifier) +
                             " in English");
      continue;
    }
    // This catches a repeat from an earlier language file and also a clash with an inline column
    // of the English row.
    if (row->second.translations.count(p.code)) {
      table.errors.push_back(p.where + ": two translations for " + p.code + " of id " + std::to_string(p.line.id));
      continue;
    }
    row->second.translations.emplace(p.code, unescape(p.line.texts));
    row->second.translationFrom.emplace(p.code, p.where);
  }
}
}  // namespace

void readSourceFile(const std::string& path, SourceTable& table) {
  const std::string name = std::filesystem::path(path).filename().string();
  forEachTextLine(path, name, table, [&](const std::string& line, int number) {
    const std::string where = name + ":" + std::to_string(number) + ": ";
    Line parsed;
    std::string error;
    if (!parseLine(line, parsed, error)) {
      table.errors.push_back(where + error);
      return;
    }
    const int id = parsed.id;
    SourceRow row;
    row.id = id;
    row.identifier = parsed.identifier;
    const std::string& texts = parsed.texts;
    auto column = texts.find('\t');
    row.english = unescape(texts.substr(0, column));
    bool columnsOk = true;
    while (column != std::string::npos) {
      const auto next = texts.find('\t', column + 1);
      const std::string cell = texts.substr(column + 1, next == std::string::npos ? std::string::npos : next - column - 1);
      // substr does not throw on a short cell; the size check below rejects it.
      const std::string code = cell.substr(0, 2);
      // "en=" is rejected as well, because English is not one of the translation codes.
      if (cell.size() < 3 || cell[2] != '=' || !isTranslationCode(code)) {
        table.errors.push_back(where + "translation column must be de=, ru=, fr= or es= followed by the text");
        columnsOk = false;
        break;
      }
      if (!row.translations.emplace(code, unescape(cell.substr(3))).second) {
        table.errors.push_back(where + "two translations for " + code);
        columnsOk = false;
        break;
      }
      row.translationFrom[code] = name + ":" + std::to_string(number);
      column = next;
    }
    // A line with a bad column adds no row at all, not even its English text.
    if (!columnsOk) return;
    row.file = name;
    row.line = number;
    // The first definition of an id wins, and the error points back to it.
    if (auto it = table.rows.find(id); it != table.rows.end()) {
      table.errors.push_back(where + "id " + std::to_string(id) + " already defined at " + it->second.file + ":" +
                             std::to_string(it->second.line));
      return;
    }
    table.rows.emplace(id, std::move(row));
  });
}

SourceTable readSourceFolder(const std::string& folder) {
  SourceTable table;
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".tsv") files.push_back(entry.path().string());
  }
  // When the folder cannot be listed, the loop yields no entries and the failure becomes a single
  // error.
  if (ec) table.errors.push_back(folder + ":0: " + ec.message());
  // Sorting makes the file order, and so which duplicate counts as the first definition,
  // independent of directory listing order.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) readSourceFile(f, table);
  std::vector<PendingTranslation> pending;
  for (const char* code : TranslationCodes) {
    const std::filesystem::path languageFolder = std::filesystem::path(folder) / code;
    // A language without a folder of its own is skipped; its texts come only from inline columns
    // or the English fallback.
    if (!std::filesystem::is_directory(languageFolder, ec)) continue;
    std::vector<std::string> languageFiles;
    for (const auto& entry : std::filesystem::directory_iterator(languageFolder, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".tsv") languageFiles.push_back(entry.path().string());
    std::sort(languageFiles.begin(), languageFiles.end());
    for (const auto& f : languageFiles) readTranslationFile(f, code, pending, table);
  }
  // This runs after all top-level files are read, so a translation file may refer to any id
  // regardless of file order.
  applyTranslations(pending, table);
  return table;
}

}  // namespace Orvanta::Loca
