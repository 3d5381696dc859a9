#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

TEST(LocaSource, ShippedSourcesAreWellFormed) {
  const auto& table = OrvantaTest::locaSources();
  for (const auto& e : table.errors) ADD_FAILURE() << e;
}

TEST(LocaSource, ReportsMalformedLinesAndDuplicates) {
  const auto dir = std::filesystem::temp_directory_path() / "orvanta_loca_test";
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
