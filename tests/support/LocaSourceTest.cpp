#include "support/LocaTexts.h"

#include "framework/TextFormatter.h"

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

// Buttons, column headings, option names, the navigation's labels, the room panel's headings, bars
// and boxes, every name shown in a cell and the titles of popups, tips and missions stand in a
// space laid out for the English: a translation may take twice the English length or ten
// characters more, no more.
TEST(LocaSource, TranslatedLabelsFitTheSpaceTheEnglishHas) {
  static const std::regex labels(
      "(_BUTTON$|^OPTIONS_(?!.*(_TEXT|_TITLE)$)|^NAV|^JOBMARKET_|^OVERVIEW_|^SHIPYARD_LABEL_|^FINANCE_|^POPUP_(YES|NO)$|"
      "^CREW_STATE_|^ROOMINFO_|"
      // Names and short lines shown in the cells of lists, tables and the notification column.
      "_NAME$|^GOOD_|^TRAIT_|^RACE_|^GENDER_|^SKILL_(?!.*_DESCRIPTION$)|^ACTIVITY_|^SYSTEM_(?!DESCRIPTION)|"
      "^CUSTOMS_EFFECT_|^NOTIFY_|^HACKING_|^TRANSACTION_|^RELATION_TITLE_|^FIGHT_(PILOT|SYSTEM)_|_STATION$|"
      "^SHIPYARD_(STAT|INFO)_|^RESEARCH_RING_|^MORALE_EFFECT_|"
      "^DIPLOMACY_(ACCEPT|DECLINE|DEAL|NODEAL|MONEY|OFFER|RESPONSE|PICKLIST)|^DIPLOMACY_LABEL_(?!.*_HINT$)|"
      // A title's line.
      "_TITLE$)");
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

namespace {

// The marks that stand for a number of things: integer conversions, and named placeholders of
// amounts, days and money (the scripts fill those with numbers).
const std::regex& countMarks() {
  static const std::regex marks(
      "%[-+#0]*[0-9]*[di]|%[A-Z_]*(AMOUNT|COUNT|NUM|DAYS|HOURS|STOPS|REWARD|CREDITS|PRICE|MONEY)[A-Z_]*%");
  return marks;
}

bool isCountText(const std::string& text) { return std::regex_search(text, countMarks()); }

// Words that read the same after every number: the money and unit abbreviations of the texts.
bool invariantAfterNumber(const std::string& word) {
  static const char* const words[] = {"cr.", "Cr.", "кр.", "ед.", "шт.", "дн.", "t", "т"};
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// The code point at `at` and its length in bytes (a broken sequence counts as one byte).
std::pair<char32_t, std::size_t> codePointAt(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + length > text.size() || length == 1) return {lead, 1};
  char32_t point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (byte(at + i) & 0x3F);
  return {point, length};
}

// Latin and Cyrillic letters; the punctuation of the Latin-1 and general punctuation blocks is not.
bool isLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x400 && c <= 0x4FF);
}

// The text as the game shows it with `count` for every count and plain values for the rest, each
// count between \x01 and \x02 so that it is found whatever digits the text holds itself.
std::string filledWith(const std::string& text, const char* count) {
  std::string marked = std::regex_replace(text, countMarks(), std::string("\x01") + count + "\x02");
  marked = std::regex_replace(marked, std::regex("%[A-Z_][A-Z0-9_]*%|%[a-z]{2,}%"), "Vela");
  return Quill::QuillBase::formatText(std::regex_replace(marked, std::regex("%(\\.[0-9])?f"), "%s").c_str(),
                                      {"Vela", "Vela", "Vela", "Vela"});
}

// One text holds one form of its words for every number, so a count reads right only where nothing
// after it agrees with it: at the end of a phrase, after a colon, in brackets, or before a unit
// abbreviation. The text filled with 1 and with 5, as the player reads it, for each count that a
// word follows; empty when the text reads right for every number.
std::vector<std::string> misreadCounts(const std::string& text) {
  std::vector<std::string> faults;
  for (const char* count : {"1", "5"}) {
    const std::string filled = filledWith(text, count);
    std::string shown = filled;
    shown.erase(std::remove_if(shown.begin(), shown.end(), [](char c) { return c == '\x01' || c == '\x02'; }),
                shown.end());
    for (std::size_t end = filled.find('\x02'); end != std::string::npos; end = filled.find('\x02', end + 1)) {
      std::size_t at = end + 1;
      // Ordinary and no-break spaces.
      while (at < filled.size() && (filled[at] == ' ' || filled.compare(at, 2, "\xC2\xA0") == 0))
        at += filled[at] == ' ' ? 1 : 2;
      std::size_t wordEnd = at;
      while (wordEnd < filled.size()) {
        const auto [c, length] = codePointAt(filled, wordEnd);
        if (!isLetter(c)) break;
        wordEnd += length;
      }
      if (wordEnd == at) continue;
      std::string word = filled.substr(at, wordEnd - at);
      if (wordEnd < filled.size() && filled[wordEnd] == '.') word += '.';
      if (!invariantAfterNumber(word)) faults.push_back(shown);
    }
  }
  return faults;
}

}  // namespace

TEST(LocaSource, CountCheckFindsWordsThatAgreeWithTheNumber) {
  struct Case {
    const char* text;
    bool readsRight;
  };
  const Case cases[] = {
      {"it needs %i free passenger seats", false},
      {"Bring %AMOUNT% units within %DAYS% days.", false},
      {"%i zahlen", false},
      {"Crates: %AMOUNT%. Reward: %REWARD% cr.", true},
      {"не хватает свободного места в трюме (нужно %i ед.)", true},
      {"they need %AMOUNT% t of free space", true},
      {"Récompense\xC2\xA0: %REWARD%\xC2\xA0" "cr.", true},
      {"%s - day %d", true},
      {"Hackers: %i <BR>Strength: %.2f", true},
      {"Recompensa: %REWARD% créditos.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(misreadCounts(c.text).empty(), c.readsRight) << c.text;
  EXPECT_EQ(misreadCounts("it needs %i free passenger seats"),
            (std::vector<std::string>{"it needs 1 free passenger seats", "it needs 5 free passenger seats"}));
}

// Texts added later are held to it too: every text with a count, in every language.
TEST(LocaSource, CountsReadRightForEveryNumber) {
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    std::vector<std::pair<std::string, const std::string*>> texts{{"en", &row.english}};
    for (const auto& [code, text] : row.translations) texts.emplace_back(code, &text);
    for (const auto& [code, text] : texts) {
      if (!isCountText(*text)) continue;
      for (const auto& shown : misreadCounts(*text))
        ADD_FAILURE() << id << " " << row.identifier << " (" << code << "): \"" << shown << "\"";
    }
  }
}

// Russian declines names, and a name left in Latin letters cannot be: people and places of the
// texts are written in Cyrillic. Only the game's own name, the languages' own names and
// abbreviations in capitals stay Latin.
TEST(LocaSource, RussianTextsWriteNamesInCyrillic) {
  static const std::regex marks("%[A-Z_][A-Z0-9_]*%|%[a-z]{2,}%|%[-+#0-9.]*[A-Za-z]|<[^>]+>");
  static const std::regex latinWord("[A-Za-z]*[a-z][A-Za-z]*");
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    const auto russian = row.translations.find("ru");
    if (russian == row.translations.end() || row.identifier.rfind("LANGUAGE_NAME_", 0) == 0) continue;
    const std::string text = std::regex_replace(russian->second, marks, "");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), latinWord); it != std::sregex_iterator(); ++it)
      if (it->str() != "Orvanta")
        ADD_FAILURE() << id << " " << row.identifier << ": \"" << it->str() << "\" in " << text;
  }
}

// The captains of traders and pirates are women and men alike, and one line serves them all: what
// a captain says of themself in Russian takes no masculine form, neither a short adjective such as
// "Согласен" nor a past tense after "я". (The text goes through wide characters so that the
// regex sees each Cyrillic letter as one.)
TEST(LocaSource, RussianCaptainsSpeakAlikeAsWomenAndMen) {
  static const std::regex captainLine(
      "^(QUOTE_(NORMAL|PIRATE)_|DIPLOMACY_(GREETING|RESPONSE|ACCEPT|DECLINE|PICKLIST|NODEAL|OFFER|DEAL)_|"
      "DIPLOMACY_LABEL_(AGREED|REFUSED)$)");
  static const std::wregex masculine(
      L"(^|[^а-яё])([Сс]огласен|[Уу]верен|[Рр]ад|[Гг]отов|[Дд]олжен|[Вв]ынужден|[Дд]оволен|[Бб]лагодарен|"
      // "я", up to two words, then a verb in the past
      L"[Яя]( [а-яё]+){0,2} [а-яё]+л)([^а-яё]|$)");
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    const auto russian = row.translations.find("ru");
    if (russian == row.translations.end() || !std::regex_search(row.identifier, captainLine)) continue;
    std::wstring wide;
    for (std::size_t at = 0; at < russian->second.size();) {
      const auto [c, length] = codePointAt(russian->second, at);
      wide += static_cast<wchar_t>(c);
      at += length;
    }
    if (std::regex_search(wide, masculine)) ADD_FAILURE() << id << " " << row.identifier << ": " << russian->second;
  }
}

// German starts a whole sentence after a colon with a capital, and a capital "Sie" or "Ihre" there
// reads as the formal address the texts never use: such a sentence starts without those pronouns.
TEST(LocaSource, GermanSentencesAfterAColonStartWithACapital) {
  static const std::regex lowerCaseStart(
      ":\\s+(sie|er|es|ihr|ihre|ihren|ihrem|ihrer|ihres|sein|seine|seinen|seinem|seiner|seines|du|dein|deine)\\b");
  static const std::regex formalStart(":\\s+(Sie|Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres)\\b");
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    const auto german = row.translations.find("de");
    if (german == row.translations.end()) continue;
    if (std::regex_search(german->second, lowerCaseStart) || std::regex_search(german->second, formalStart))
      ADD_FAILURE() << id << " " << row.identifier << ": " << german->second;
  }
}

// The pirates and the captain speak to each other as "tu", in the quotes a pirate hails with as in
// the fight's dialogue: none of their French lines says "vous" or gives an order in its plural.
TEST(LocaSource, FrenchPiratesAndTheCaptainSayTu) {
  static const std::regex pirateLine(
      "^(QUOTE_PIRATE_|DIPLOMACY_(GREETING|RESPONSE|ACCEPT|DECLINE|PICKLIST|NODEAL|OFFER|DEAL)_)");
  static const std::regex plural("\\b(vous|votre|vos|v\xC3\xB4tre|[a-z]+ez)\\b", std::regex::icase);
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    const auto french = row.translations.find("fr");
    if (french == row.translations.end() || !std::regex_search(row.identifier, pirateLine)) continue;
    for (auto it = std::sregex_iterator(french->second.begin(), french->second.end(), plural);
         it != std::sregex_iterator(); ++it)
      if (it->str() != "chez" && it->str() != "assez" && it->str() != "nez")
        ADD_FAILURE() << id << " " << row.identifier << ": \"" << it->str() << "\" in " << french->second;
  }
}

// The kitchen makes "en-cas" in French, and the snack rooms, their machines and the material they
// need name them alike: no French text says "snack".
TEST(LocaSource, FrenchSnacksAreEnCasThroughout) {
  static const std::regex snack("snack", std::regex::icase);
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    const auto french = row.translations.find("fr");
    if (french != row.translations.end() && std::regex_search(french->second, snack))
      ADD_FAILURE() << id << " " << row.identifier << ": " << french->second;
  }
}

// The Spanish texts make a planet feminine ("Fría y abarrotada, %P%", "%P% es famosa"): no word
// that agrees with %P% is masculine, where such a word stands in the descriptions (before or after
// the name, after "es" or "está", as the reputation it has).
TEST(LocaSource, SpanishPlanetsAreFeminine) {
  static const std::regex masculine(
      "\\btodo %P%|%P% (es|est\xC3\xA1|parece|queda|sigue)( muy| tan| m\xC3\xA1s)? [a-z\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3"
      "\xBA\xC3\xB1]+os?\\b|%P% [a-z\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xB1]+(ado|ido|ierto|uerto|oso)s?\\b|"
      "\\bfama de [a-z\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xB1]+o\\b");
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    const auto spanish = row.translations.find("es");
    if (spanish == row.translations.end()) continue;
    std::smatch found;
    if (std::regex_search(spanish->second, found, masculine))
      ADD_FAILURE() << id << " " << row.identifier << ": \"" << found.str() << "\" in " << spanish->second;
  }
}

// A term a correction set holds in every text of its language that names the same thing: none of
// them keeps the word it replaced.
TEST(LocaSource, EachLanguageNamesAThingAlikeInEveryText) {
  const struct {
    const char* code;
    const char* identifiers;  // the texts where the word names that thing
    const char* word;
    const char* term;  // what they say instead
  } terms[] = {
      {"es", "", "snack", "tentempié"},
      {"fr", "", "recouvreur", "agent de recouvrement"},
      {"ru", "", "сборщик(?! долгов)", "сборщик долгов"},
      {"ru", "", "водн(ом|ый|ого|ых) мир", "планета-океан"},
      {"ru", "", "плата за проезд ваша", "и плата за проезд — ваша"},
      {"es", "", "refunfuñ", "se queja"},
      // A fight tip names the system it defends or attacks with its article, not as a bare tag.
      {"fr", "^FIGHT_TIP_(DEFEND|ATTACK)_", "^(Défense|Attaque) (?!(des|de la|du) )", "Défense des armes"},
      // The material a room's upgrade needs is needed for the hold, not for the goods in it.
      {"de", "^MATERIAL_", "\\bFracht\\b", "Frachträume"},
      // (The cryo cargo of 837 is goods kept cold, no room of the ship.)
      {"fr", "^MATERIAL_", "\\bau fret\\b(?! cryog)", "aux soutes"},
      {"es", "^MATERIAL_", ", carga\\b", "bodegas"},
  };
  for (const auto& t : terms) {
    const std::regex identifiers(t.identifiers), word(t.word, std::regex::icase);
    for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
      const auto text = row.translations.find(t.code);
      if (text == row.translations.end() || !std::regex_search(row.identifier, identifiers)) continue;
      if (std::regex_search(text->second, word))
        ADD_FAILURE() << t.code << " " << id << " " << row.identifier << " says \"" << t.word << "\" where its texts say \""
                      << t.term << "\": " << text->second;
    }
  }
}

// A number of five digits or more is grouped by thousands as its language writes it: English with
// a comma ("25,000"), German with a point ("25.000"), Russian, French and Spanish with a no-break
// space, which keeps the number on one line.
TEST(LocaSource, LargeNumbersAreGroupedAsTheLanguageWritesThem) {
  static const std::regex marks("%[A-Za-z_.0-9]+%?|<[^>]+>");
  static const std::regex ungrouped("[0-9]{5}"), plainSpace("[0-9] [0-9]{3}\\b");
  const std::map<std::string, std::regex> grouped{{"en", std::regex("[0-9],[0-9]{3}")},
                                                  {"de", std::regex("[0-9]\\.[0-9]{3}")},
                                                  {"ru", std::regex("[0-9]\xC2\xA0[0-9]{3}")},
                                                  {"fr", std::regex("[0-9]\xC2\xA0[0-9]{3}")},
                                                  {"es", std::regex("[0-9]\xC2\xA0[0-9]{3}")}};
  for (const auto& [id, row] : OrvantaTest::locaSources().rows) {
    std::map<std::string, std::string> texts = row.translations;
    texts.emplace("en", row.english);
    // The epic quest's reward, the one large number of the texts, in every language.
    const bool reward = row.identifier == "QST_EPIC_DONE";
    for (const auto& [code, text] : texts) {
      const std::string words = std::regex_replace(text, marks, "");
      if (std::regex_search(words, ungrouped)) ADD_FAILURE() << id << " " << row.identifier << " (" << code << "): " << text;
      // A number grouped with a plain space may break over two lines.
      if (std::regex_search(words, plainSpace))
        ADD_FAILURE() << id << " " << row.identifier << " (" << code << ") groups with a plain space: " << text;
      if (reward) {
        EXPECT_TRUE(std::regex_search(words, grouped.at(code))) << id << " (" << code << "): " << text;
      }
    }
  }
}
