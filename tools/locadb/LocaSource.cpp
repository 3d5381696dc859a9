#include "LocaSource.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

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

void readSourceFile(const std::string& path, SourceTable& table) {
  std::ifstream in(path);
  const std::string name = std::filesystem::path(path).filename().string();
  if (!in) {
    table.errors.push_back(name + ":0: cannot be read");
    return;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = name + ":" + std::to_string(number) + ": ";
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
      table.errors.push_back(where + "expected <id>\\t<identifier>\\t<text>");
      continue;
    }
    int id = 0;
    const char* first = line.data();
    const auto [end, ec] = std::from_chars(first, first + tab1, id);
    if (ec != std::errc() || end != first + tab1 || id <= 0) {
      table.errors.push_back(where + "id must be a positive number");
      continue;
    }
    SourceRow row;
    row.id = id;
    row.identifier = line.substr(tab1 + 1, tab2 - tab1 - 1);
    if (row.identifier == "-") row.identifier.clear();
    const std::string texts = line.substr(tab2 + 1);
    auto column = texts.find('\t');
    row.english = unescape(texts.substr(0, column));
    bool columnsOk = true;
    while (column != std::string::npos) {
      const auto next = texts.find('\t', column + 1);
      const std::string cell = texts.substr(column + 1, next == std::string::npos ? std::string::npos : next - column - 1);
      const std::string code = cell.substr(0, 2);
      if (cell.size() < 3 || cell[2] != '=' || (code != "de" && code != "ru" && code != "fr" && code != "es")) {
        table.errors.push_back(where + "translation column must be de=, ru=, fr= or es= followed by the text");
        columnsOk = false;
        break;
      }
      if (!row.translations.emplace(code, unescape(cell.substr(3))).second) {
        table.errors.push_back(where + "two translations for " + code);
        columnsOk = false;
        break;
      }
      column = next;
    }
    if (!columnsOk) continue;
    row.file = name;
    row.line = number;
    if (auto it = table.rows.find(id); it != table.rows.end()) {
      table.errors.push_back(where + "id " + std::to_string(id) + " already defined at " + it->second.file + ":" +
                             std::to_string(it->second.line));
      continue;
    }
    table.rows.emplace(id, std::move(row));
  }
}

SourceTable readSourceFolder(const std::string& folder) {
  SourceTable table;
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".tsv") files.push_back(entry.path().string());
  }
  if (ec) table.errors.push_back(folder + ":0: " + ec.message());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) readSourceFile(f, table);
  return table;
}

}  // namespace Orvanta::Loca
