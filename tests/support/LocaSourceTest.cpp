#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>

#include <unistd.h>

TEST(LocaSource, ShippedSourcesAreWellFormed) {
  const auto& table = OrvantaTest::locaSources();
  for (const auto& e : table.errors) ADD_FAILURE() << e;
}

TEST(LocaSource, ReportsMalformedLinesAndDuplicates) {
  // A folder of this process's own: other test programs, of this build or another, run beside it.
  const auto dir = std::filesystem::temp_directory_path() / ("orvanta_loca_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir / "a.tsv");
    f << "# comment\n\n12\tHELLO\tHello\\nWorld\n12\tAGAIN\tDuplicate\nx\t-\tBad id\n13\tmissing tab\n14\t-\tTab\\tand \\\\ slash\n";
  }
  const auto table = Orvanta::Loca::readSourceFolder(dir.string());
  std::filesystem::remove_all(dir);
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows.at(12).english, "Hello\nWorld");
  EXPECT_EQ(table.rows.at(12).identifier, "HELLO");
  EXPECT_EQ(table.rows.at(14).english, "Tab\tand \\ slash");
  EXPECT_TRUE(table.rows.at(14).identifier.empty());
  ASSERT_EQ(table.errors.size(), 3u);
  EXPECT_NE(table.errors[0].find("a.tsv:4"), std::string::npos);
}

namespace {
std::size_t CodePoints(const std::string& text) {
  std::size_t count = 0;
  for (const unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}
}  // namespace

// Buttons, column headings, option names and the navigation's labels stand in a space laid out for
// the English: a translation may take twice the English length or ten characters more, no more.
TEST(LocaSource, TranslatedLabelsFitTheSpaceTheEnglishHas) {
  static const std::regex labels(
      "(_BUTTON$|^OPTIONS_(?!.*(_TEXT|_TITLE)$)|^NAV|^JOBMARKET_|^OVERVIEW_|^SHIPYARD_LABEL_|^FINANCE_|^POPUP_(YES|NO)$|"
      "^CREW_STATE_)");
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    if (!std::regex_search(row.identifier, labels)) continue;
    const std::size_t english = CodePoints(row.english);
    for (const auto& [code, text] : row.translations)
      EXPECT_LE(CodePoints(text), std::max(2 * english, english + 10)) << row.identifier << " (" << code << "): " << text;
  }
}

// Every language the options offer speaks it: nearly every text made of words differs from the
// English (names, numbers and a few words shared with English aside), and carries its marks.
TEST(LocaSource, EveryLanguageTranslatesTheTextsOfWords) {
  static const std::regex marks("%[A-Za-z_.0-9]+%?|<[^>]+>");
  static const std::regex word("[a-z]{3}");
  std::map<std::string, std::pair<int, int>> differing;  // code -> (differing, texts of words)
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    if (!std::regex_search(std::regex_replace(row.english, marks, ""), word)) continue;
    for (const char* code : Orvanta::Loca::TranslationCodes) {
      const auto translated = row.translations.find(code);
      auto& [differ, texts] = differing[code];
      ++texts;
      if (translated == row.translations.end()) continue;
      differ += translated->second != row.english;
      EXPECT_EQ(Orvanta::Loca::placeholdersOf(translated->second), Orvanta::Loca::placeholdersOf(row.english))
          << row.identifier << " (" << code << ")";
    }
  }
  for (const char* code : Orvanta::Loca::TranslationCodes) {
    const auto [differ, texts] = differing[code];
    EXPECT_GE(differ * 100, texts * 95) << code << ": " << differ << " of " << texts << " texts differ from the English";
  }
}
