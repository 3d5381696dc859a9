// Localised texts are data: only the game's own placeholders are filled, everything else stays text.
#include "framework/TextFormatter.h"

#include "framework/LocaDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Quill::QuillBase::cutUtf8;
using Quill::QuillBase::formatText;
using Quill::QuillBase::formatTextInto;

TEST(TextFormatter, FillsTheKnownPlaceholdersInOrder) {
  EXPECT_EQ(formatText("%s, day %i", {"Nova", 12}), "Nova, day 12");
  EXPECT_EQ(formatText("%s has %d", {"Nova", 12}), "Nova has 12");
  EXPECT_EQ(formatText("price %.2f of %d", {1.5, 4}), "price 1.50 of 4");
  EXPECT_EQ(formatText("%.0f%%", {99.6}), "100%%");
}

// Numbers are written as the language the text is shown in writes them: its decimal sign, and its
// thousands (English from four digits, the others from five, as their texts have it); nothing else
// changes with it.
TEST(TextFormatter, NumbersAreWrittenInTheLanguageOfTheText) {
  using Quill::QuillBase::Language;
  const std::string space = "\xC2\xA0";  // no-break
  const struct {
    int language;
    const char* shown;
  } cases[] = {
      {Language::English, "Repay 12,500 of 1,234,567.5 (-5,500, 999, 0.39)"},
      {Language::None, "Repay 12,500 of 1,234,567.5 (-5,500, 999, 0.39)"},
      {Language::German, "Repay 12.500 of 1.234.567,5 (-5500, 999, 0,39)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatText("Repay %i of %.1f (%d, %i, %.2f)", {12500, 1234567.5, -5500, 999, 0.386},
                         Language::Numbers(c.language)),
              c.shown)
        << Language::Code(c.language);
  for (int language : {Language::Russian, Language::French, Language::Spanish})
    EXPECT_EQ(formatText("Repay %i of %.1f (%d, %i, %.2f)", {12500, 1234567.5, -5500, 999, 0.386},
                         Language::Numbers(language)),
              "Repay 12" + space + "500 of 1" + space + "234" + space + "567,5 (-5500, 999, 0,39)")
        << Language::Code(language);
  EXPECT_EQ(formatText("%s %i: %.0f%%", {"Nova 1.5", 3, 99.6}, Language::Numbers(Language::German)),
            "Nova 1.5 3: 100%%");
  EXPECT_EQ(formatText("%i and %.1f", {12500, 1234.5}), "12500 and 1234.5") << "the program's own formats: plain";
  EXPECT_EQ(Quill::QuillBase::formatWhole(-20150, Language::Numbers(Language::English)), "-20,150");
}

TEST(TextFormatter, HostileOrMismatchedTextsStayLiteral) {
  struct Case {
    const char* text;
    std::string expected;
  };
  // Arguments are always ("Nova", 3).
  const Case cases[] = {
      {"%n%n%x %p %08d", "%n%n%x %p %08d"},   // conversions printf would act on
      {"%s %s %s %s", "Nova 3 %s %s"},         // more placeholders than arguments
      {"%d %s", "%d Nova"},                    // a name where a number belongs is not filled
      {"100%", "100%"},                        // a trailing percent sign
      {"%.f %.123f", "%.f %.123f"},            // precisions we do not know
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(formatText(c.text, {"Nova", 3}), c.expected) << c.text;
  EXPECT_EQ(formatText(nullptr, {"Nova"}), "");
}

// A name that ends in an abbreviation's point ends the sentence the text ends after it: one point.
TEST(TextFormatter, ANameEndingInAPointEndsTheSentenceWithIt) {
  const struct {
    const char* text;
    const char* name;
    const char* shown;
  } cases[] = {
      {"Your loan from %s. Amount due: %i.", "Cheap-O-Cash Bros.", "Your loan from Cheap-O-Cash Bros. Amount due: 5500."},
      {"Repaid to %s.", "Hyperpurse Inc.", "Repaid to Hyperpurse Inc."},
      {"Repaid to %s.\nNext", "Hyperpurse Inc.", "Repaid to Hyperpurse Inc.\nNext"},
      {"Repaid to %s.", "Gigax Funds", "Repaid to Gigax Funds."},
      {"%s, then %i.", "Cheap-O-Cash Bros.", "Cheap-O-Cash Bros., then 5500."},
      {"%s... %i", "Cheap-O-Cash Bros.", "Cheap-O-Cash Bros.... 5500"},  // an ellipsis stays
      {"%s.sav", "slot.", "slot..sav"},                                 // a point inside a word stays
  };
  for (const auto& c : cases) EXPECT_EQ(formatText(c.text, {c.name, 5500}), c.shown) << c.text;
}

TEST(TextFormatter, CutsOnWholeUtf8Characters) {
  const std::string text = "ab\xC3\xA4\xE2\x82\xAC";  // "abä€"
  EXPECT_EQ(cutUtf8(text, 3), "ab");
  EXPECT_EQ(cutUtf8(text, 4), "ab\xC3\xA4");
  EXPECT_EQ(cutUtf8(text, 6), "ab\xC3\xA4");
  EXPECT_EQ(cutUtf8(text, 7), text);

  char out[5];
  formatTextInto(out, sizeof out, "%s", {text});
  EXPECT_STREQ(out, "ab\xC3\xA4");
  char tiny[1];
  formatTextInto(tiny, sizeof tiny, "%s", {text});
  EXPECT_STREQ(tiny, "");
}

}  // namespace
