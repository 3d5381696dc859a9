/*
 * Answers text-id questions for tests from one parsed copy of the loca sources, read on the first
 * call to locaSources() and shared after that; a missing or empty English text shows up as a
 * listed id, a null pointer, or a test failure with an empty string.
 */
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

namespace OrvantaTest {

const Orvanta::Loca::SourceTable& locaSources() {
  static const Orvanta::Loca::SourceTable table = Orvanta::Loca::readSourceFolder(ORVANTA_SOURCE_DIR "/Data/loca");
  return table;
}

std::vector<int> idsWithoutEnglishText(const std::vector<int>& ids) {
  std::vector<int> missing;
  const auto& rows = locaSources().rows;
  for (int id : ids) {
    if (id == 0 || id == 9999) continue;
    auto it = rows.find(id);
    // An id whose row exists but has an empty English text counts as missing too.
    if (it == rows.end() || it->second.english.empty()) missing.push_back(id);
  }
  return missing;
}

const char* englishLocaText(void*, std::int32_t id) {
  const auto& rows = locaSources().rows;
  auto it = rows.find(id);
  // The pointer points into the static table, so it stays valid for the rest of the run.
  return it == rows.end() ? nullptr : it->second.english.c_str();
}

std::string shippedText(int id) {
  const auto& rows = locaSources().rows;
  const auto it = rows.find(id);
  if (it == rows.end() || it->second.english.empty()) {
    // ADD_FAILURE marks the test failed but lets it continue, so callers still receive an empty
    // string.
    ADD_FAILURE() << "no shipped text for id " << id;
    return {};
  }
  return it->second.english;
}

std::string shippedTextNamed(const std::string& identifier) {
  // A linear scan in map order; the first matching row is handed to shippedText, which also fails
  // on an empty text.
  for (const auto& [id, row] : locaSources().rows)
    if (row.identifier == identifier) return shippedText(id);
  ADD_FAILURE() << "no shipped text named " << identifier;
  return {};
}

}  // namespace OrvantaTest
