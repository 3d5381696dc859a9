/*
 * Tests LocaDatabase, which answers text look-ups from a SQLite image held in memory. It covers
 * texts by numeric id or by identifier in the chosen language, the empty text for anything missing
 * or unusable, a ring of ten result buffers per thread, and a signal on language change. It also
 * checks the shipped locadb against the text sources. Finally it runs the locadb_generator tool as
 * a separate process on scratch source folders, reading its exit status, its messages and the
 * database it writes. Most tests share the small fixture image built below.
 */
#include "framework/FrameworkTextIds.h"
#include "framework/LocaDatabase.h"
#include "framework/Statistics.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quill::QuillBase;

// 300 characters plus the terminator outgrow the 256-byte capacity a fresh result buffer starts
// with, so storing this text forces a buffer to grow.
const std::string LongText(300, 'x');

// A small localisation database built the way the game reads one: as a byte image.
std::vector<std::uint8_t> FixtureImage() {
  // Each empty-text path has a row to hit: language 1 holds only the greeting, language 7 lies
  // outside the known range, identifier 12 is NULL, and id 13 has a NULL text.
  QuillSQLiteDatabase db;
  EXPECT_TRUE(db.createEmptyDatabaseToMemory());
  const std::string sql =
      "CREATE TABLE loca_language (id INTEGER PRIMARY KEY, code TEXT, name TEXT);"
      "CREATE TABLE loca_stringidentifier (id INTEGER PRIMARY KEY, identifier TEXT UNIQUE);"
      "CREATE TABLE loca_localizedstring (language_id INTEGER, stringIdentifier_id INTEGER, localizedString TEXT);"
      "INSERT INTO loca_language VALUES (1, 'de', 'Deutsch'), (2, 'en', 'English'), (7, 'xx', 'Beyond');"
      "INSERT INTO loca_stringidentifier VALUES (10, 'GREETING'), (11, 'LONG'), (12, NULL), (13, 'EMPTY');"
      "INSERT INTO loca_localizedstring VALUES (1, 10, 'Hallo'), (2, 10, 'Hello'), (2, 11, '" + LongText + "'),"
      " (2, 12, 'short text'), (2, 13, NULL);";
  // EXPECT is used rather than ASSERT because gtest's fatal assertions only compile in functions
  // returning void.
  EXPECT_EQ(sqlite3_exec(db.db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // The bytes are copied into the vector so the image outlives db, which is destroyed when this
  // function returns.
  return {db.imageData(), db.imageData() + db.imageSize()};
}

class LocaFixture : public ::testing::Test {
protected:
  // image is declared before loca, so it is filled before loca is built from its bytes; reordering
  // the members would hand loca an empty vector.
  LocaFixture() : image(FixtureImage()), loca(image.data(), static_cast<std::uint32_t>(image.size())) {}
  std::vector<std::uint8_t> image;
  LocaDatabase loca;
};

TEST_F(LocaFixture, TextsByIdAndIdentifierFollowTheLanguage) {
  EXPECT_STREQ(loca.getLocalizedString(10), "");  // no language chosen yet
  loca.setLanguage(Language::English);
  EXPECT_STREQ(loca.getLocalizedString(10), "Hello");
  EXPECT_STREQ(loca.getLocalizedString("GREETING"), "Hello");
  loca.setLanguage(Language::German);
  EXPECT_STREQ(loca.getLocalizedString(10), "Hallo");
  EXPECT_STREQ(loca.getLocalizedString("GREETING"), "Hallo") << "texts found before are the other language's";
  EXPECT_STREQ(loca.getLocalizedString(11), "");  // no German row
  loca.setLanguage(Language::English);
  EXPECT_STREQ(loca.getLocalizedString(10), "Hello");
  EXPECT_EQ(loca.getLocalizedString(11), LongText);
  EXPECT_STREQ(loca.getLocalizedString(13), "");  // NULL text
  EXPECT_STREQ(loca.getLocalizedString("EMPTY"), "");
  // Language 9 has no rows, so even the greeting comes back empty.
  loca.setLanguage(9);
  EXPECT_STREQ(loca.getLocalizedString(10), "");
}

TEST_F(LocaFixture, MissingIdsAndIdentifiersGiveTheEmptyText) {
  loca.setLanguage(Language::English);
  const int before = LocaDatabase::nextResultIndex();
  EXPECT_STREQ(loca.getLocalizedString(0), "");
  EXPECT_STREQ(loca.getLocalizedString(4711), "");
  EXPECT_STREQ(loca.getLocalizedString("NO_SUCH_TEXT"), "");
  EXPECT_STREQ(loca.getLocalizedString(static_cast<const char*>(nullptr)), "");
  // Outside values are bound, never spliced into the SQL.
  EXPECT_STREQ(loca.getLocalizedString("x' OR '1'='1"), "");
  EXPECT_STREQ(loca.getLocalizedString("GREETING'); DROP TABLE loca_localizedstring; --"), "");
  // Failed look-ups take no slot of the result ring, so the next index is unchanged after all six
  // of them.
  EXPECT_EQ(LocaDatabase::nextResultIndex(), before);
  EXPECT_STREQ(loca.getLocalizedString(10), "Hello");
}

TEST_F(LocaFixture, LanguageNamesComeFromTheLanguageTable) {
  EXPECT_EQ(loca.getLanguageName(1), "Deutsch");
  EXPECT_EQ(loca.getLanguageName(2), "English");
  EXPECT_EQ(loca.getLanguageName(3), "");
  EXPECT_EQ(loca.getLanguageName(7), "");  // outside 0..5: skipped
}

// Ten look-ups alternating ids 12 and 10 fill ten distinct buffers. The eleventh wraps to the
// first buffer and overwrites "short text" with "Hello", so a returned pointer stays valid only
// for nine further look-ups.
TEST_F(LocaFixture, ATextSurvivesNineFurtherLookUpsAndTheEleventhReusesItsBuffer) {
  loca.setLanguage(Language::English);
  std::vector<const char*> texts;
  for (int i = 0; i < 10; ++i) texts.push_back(loca.getLocalizedString(i % 2 ? 10 : 12));
  EXPECT_EQ(std::set<const char*>(texts.begin(), texts.end()).size(), 10u);
  EXPECT_STREQ(texts[0], "short text");
  EXPECT_STREQ(texts[9], "Hello");
  const char* eleventh = loca.getLocalizedString(10);
  EXPECT_EQ(eleventh, texts[0]);
  EXPECT_STREQ(texts[0], "Hello");
}

TEST_F(LocaFixture, ABufferGrowsForALongTextAndKeepsItsCapacity) {
  loca.setLanguage(Language::English);
  // The result buffers are each thread's own: a fresh thread starts from unused ones, whatever
  // this process looked up before.
  std::thread([&] {
    const int slot = LocaDatabase::nextResultIndex();
    EXPECT_EQ(LocaDatabase::resultBuffer(slot).capacity, 256u);
    // The 301 bytes of the long text grow the 256-byte buffer to the next power of two, 512.
    loca.getLocalizedString(11);
    EXPECT_EQ(LocaDatabase::resultBuffer(slot).capacity, 512u);
    EXPECT_EQ(LocaDatabase::resultBuffer(slot).size, 301u);
    // Nine more stores bring the ten-buffer ring back round to the same slot.
    for (int i = 0; i < 9; ++i) LocaDatabase::storeResult("filler");
    ASSERT_EQ(LocaDatabase::nextResultIndex(), slot);
    EXPECT_STREQ(LocaDatabase::storeResult("ten chars!"), "ten chars!");
    // Storing a shorter text there keeps the grown capacity, and the recorded size stays at 301.
    EXPECT_EQ(LocaDatabase::resultBuffer(slot).capacity, 512u);
    EXPECT_EQ(LocaDatabase::resultBuffer(slot).size, 301u);
    EXPECT_EQ(LocaDatabase::storeResult(nullptr), nullptr);
  }).join();
}

TEST_F(LocaFixture, LanguageChangedSignalOnlyOnARealChange) {
  struct Listener {
    void changed(int id) { ids.push_back(id); }
    std::vector<int> ids;
  } listener;
  Callback<void (*)(int)> callback;
  // The member function is bound to this listener object; the signal passes the new language id.
  callback.bind<&Listener::changed>(&listener);
  loca.mLanguageChangedSignal.connect(callback);
  loca.setLanguage(Language::French);
  loca.setLanguage(Language::French);
  loca.setLanguage(Language::Spanish);
  // Setting French (4) twice signals only once, and Spanish (5) signals again.
  EXPECT_EQ(listener.ids, (std::vector<int>{4, 5}));
  EXPECT_EQ(loca.getLanguage(), 5);
}

TEST_F(LocaFixture, EachThreadKeepsItsOwnRing) {
  loca.setLanguage(Language::English);
  std::vector<std::string> seen;
  // The worker runs two look-ups per round on its own ring. If the threads shared one ring, the
  // worker's look-ups would move the index and overwrite the main thread's first text within its
  // nine further look-ups.
  std::thread worker([&] {
    for (int i = 0; i < 2000; ++i) {
      const char* a = loca.getLocalizedString(12);
      const char* b = loca.getLocalizedString("GREETING");
      if (i % 500 == 0) seen.push_back(std::string(a) + "|" + b);
    }
  });
  for (int round = 0; round < 300; ++round) {
    // Nine further look-ups of this thread, while the worker looks up too: the first text holds.
    const char* first = loca.getLocalizedString(10);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(loca.getLocalizedString(11), LongText);
    ASSERT_STREQ(first, "Hello") << "round " << round;
  }
  worker.join();
  // Samples taken every 500 rounds show that the worker's texts were never mixed with the main
  // thread's.
  for (const auto& s : seen) EXPECT_EQ(s, "short text|Hello");
}

TEST(LocaDatabase, UnusableImageAnswersEveryLookUpWithTheEmptyText) {
  // These bytes are not a database image, so no statement is prepared, and every look-up and
  // language name comes back empty.
  const std::vector<std::uint8_t> garbage(2048, 0x33);
  LocaDatabase loca(garbage.data(), static_cast<std::uint32_t>(garbage.size()));
  loca.setLanguage(Language::English);
  EXPECT_EQ(loca.statementById, nullptr);
  EXPECT_STREQ(loca.getLocalizedString(10), "");
  EXPECT_STREQ(loca.getLocalizedString("GREETING"), "");
  EXPECT_EQ(loca.getLanguageName(2), "");
}

// A data folder's database whose texts are a view over an endless query: refused when opened,
// before any look-up could run it.
TEST(LocaDatabase, ViewsInPlaceOfTheTextTablesAreRefused) {
  QuillSQLiteDatabase db;
  ASSERT_TRUE(db.createEmptyDatabaseToMemory());
  const char* sql =
      "CREATE TABLE loca_language (id INTEGER PRIMARY KEY, code TEXT, name TEXT);"
      "CREATE TABLE loca_stringidentifier (id INTEGER PRIMARY KEY, identifier TEXT UNIQUE);"
      "INSERT INTO loca_language VALUES (2, 'en', 'English');"
      "CREATE VIEW loca_localizedstring AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
      "SELECT 2 AS language_id, i AS stringIdentifier_id, 'endless' AS localizedString FROM n WHERE i < 0;";
  ASSERT_EQ(sqlite3_exec(db.db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  const std::vector<std::uint8_t> image(db.imageData(), db.imageData() + db.imageSize());
  LocaDatabase loca(image.data(), static_cast<std::uint32_t>(image.size()));
  // The refusal is seen right after construction, before any look-up could reach the view.
  ASSERT_FALSE(loca.isOpen());
  loca.setLanguage(Language::English);
  EXPECT_STREQ(loca.getLocalizedString(10), "");
}

TEST(Language, CodesMapToTheirIds) {
  // The ids follow the language table's rows: de 1, en 2, ru 3, fr 4, es 5. An unknown or null
  // code gives None.
  EXPECT_EQ(Language::FromCode("de"), 1);
  EXPECT_EQ(Language::FromCode("en"), 2);
  EXPECT_EQ(Language::FromCode("ru"), 3);
  EXPECT_EQ(Language::FromCode("fr"), 4);
  EXPECT_EQ(Language::FromCode("es"), 5);
  EXPECT_EQ(Language::FromCode("it"), Language::None);
  EXPECT_EQ(Language::FromCode(nullptr), Language::None);
  EXPECT_STREQ(Language::Code(3), "ru");
}

std::vector<std::uint8_t> ShippedLocadb() {
  // A file that cannot be opened yields an empty vector, which the first assertion of the test
  // below catches.
  std::ifstream in(ORVANTA_DATA_DIR "/locadb", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedLocadb, HoldsEveryTextInAllFiveLanguages) {
  const auto image = ShippedLocadb();
  ASSERT_FALSE(image.empty()) << "build/Data/locadb missing";
  LocaDatabase loca(image.data(), static_cast<std::uint32_t>(image.size()));
  // The rows are keyed by id, and each carries its English text and its translations by language
  // code.
  const auto& rows = OrvantaTest::locaSources().rows;
  ASSERT_FALSE(rows.empty());
  // Each language holds its translation where the sources give one, the English text elsewhere.
  const struct {
    int language;
    const char* trade;
  } languages[] = {{Language::German, "Handel"}, {Language::English, "Trade"}, {Language::Russian, "Торговля"},
                   {Language::French, "Commerce"}, {Language::Spanish, "Comercio"}};
  for (const auto& l : languages) {
    loca.setLanguage(l.language);
    for (const auto& [id, row] : rows) {
      const auto translated = row.translations.find(Language::Code(l.language));
      ASSERT_EQ(loca.getLocalizedString(id), translated != row.translations.end() ? translated->second : row.english)
          << "id " << id << " in " << Language::Code(l.language);
    }
    // The trade label also checks a look-up by identifier in each language.
    EXPECT_EQ(loca.getLocalizedString("TRANSACTION_TYPE_TRADE"), std::string(l.trade));
  }
  // Index 0 stays empty so that each name sits at its language id.
  const char* names[] = {"", "Deutsch", "English", "Русский", "Français", "Español"};
  for (int id = 1; id <= 5; ++id) EXPECT_EQ(loca.getLanguageName(id), names[id]);
}

TEST(FrameworkTexts, EveryTextIdTheFrameworkUsesHasEnglishText) {
  std::vector<int> ids;
  for (int i = 0; i < LoadingTips::Count; ++i) ids.push_back(LoadingTips::Id(i));
  // Type ids 0 to 127 are all covered, so any type name id without English text fails here.
  for (int type = 0; type <= 127; ++type) ids.push_back(Quill::FarlaneBase::Statistics::TypeNameId(type));
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
  // Tip positions need not map to ids in order: position 61 gives 1150, while position 62 gives
  // the lower 1089.
  EXPECT_EQ(LoadingTips::Id(61), 1150);
  EXPECT_EQ(LoadingTips::Id(62), 1089);
}

// The build step that makes locadb: run on a scratch folder of sources.
struct GeneratorRun {
  // The tool's exit code, or -1 when it did not exit normally.
  int status;
  // Everything the tool printed on both streams, followed by [written] or [not written] depending
  // on whether the database file exists afterward.
  std::string output;
};

GeneratorRun RunGenerator(const std::map<std::string, std::string>& files, std::vector<std::uint8_t>* image = nullptr) {
  // ctest runs tests as parallel processes: each gets its own scratch folder.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("orvanta_locadb_generator_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // The folder's name also carries the test's name, so tests in one process never share it;
  // anything an earlier run left there is removed first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "loca");
  for (const auto& [name, text] : files) {
    // Names with a folder part, such as de/a.tsv, get that subfolder created first.
    std::filesystem::create_directories((dir / "loca" / name).parent_path());
    std::ofstream(dir / "loca" / name) << text;
  }
  // 2>&1 sends the tool's error messages through the pipe too, so the tests can search a single
  // text for them.
  const std::string command = std::string(ORVANTA_BIN_DIR "/../tools/locadb_generator ") + (dir / "loca").string() + " " +
                              (dir / "out" / "locadb").string() + " 2>&1";
  GeneratorRun run{-1, {}};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    run.status = pclose(pipe);
  }
  // pclose gives a wait status, which is decoded here into the exit code; a run ended by a signal
  // counts as -1.
  run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
  run.output += std::filesystem::exists(dir / "out" / "locadb") ? "[written]" : "[not written]";
  if (image) {
    std::ifstream in(dir / "out" / "locadb", std::ios::binary);
    // The image has to be read before the folder is removed below.
    image->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove_all(dir);
  return run;
}

const std::string LanguageRows =
    "90001\tLANGUAGE_NAME_DE\tDeutsch\n90002\tLANGUAGE_NAME_EN\tEnglish\n90003\tLANGUAGE_NAME_RU\tRu\n"
    "90004\tLANGUAGE_NAME_FR\tFr\n90005\tLANGUAGE_NAME_ES\tEs\n";

TEST(LocadbGenerator, WritesTheDatabaseWithTranslationsWhereGiven) {
  std::vector<std::uint8_t> image;
  // The columns are id, identifier, English text and any translations as code=text. The escaped \t
  // in the English text comes back as a real tab.
  const auto run = RunGenerator({{"a.tsv", LanguageRows + "5\tFIVE\tFive\\tTabbed\tde=F\u00fcnf\tfr=Cinq\n"}}, &image);
  ASSERT_EQ(run.status, 0) << run.output;
  LocaDatabase loca(image.data(), static_cast<std::uint32_t>(image.size()));
  const struct {
    int language;
    const char* text;
  } cases[] = {{Language::English, "Five\tTabbed"}, {Language::German, "F\u00fcnf"}, {Language::French, "Cinq"},
               {Language::Russian, "Five\tTabbed"}, {Language::Spanish, "Five\tTabbed"}};
  for (const auto& c : cases) {
    loca.setLanguage(c.language);
    EXPECT_STREQ(loca.getLocalizedString(5), c.text) << c.language;
    EXPECT_STREQ(loca.getLocalizedString("FIVE"), c.text) << c.language;
  }
  EXPECT_EQ(loca.getLanguageName(Language::German), "Deutsch");
}

TEST(LocadbGenerator, TakesALanguagesOwnFilesAndReportsTheTextsItLacks) {
  std::vector<std::uint8_t> image;
  // The de folder's file gives id 5 its German text, its comment line is skipped, and its
  // reordered named marks are accepted.
  const auto run = RunGenerator({{"a.tsv", LanguageRows + "5\tFIVE\t%P% has %i\n6\t-\tSix\n"},
                                 {"de/a.tsv", "# placeholders named by name may move\n5\tFIVE\t%i auf %P%\n"}},
                                &image);
  ASSERT_EQ(run.status, 0) << run.output;
  // Seven texts are counted: ids 5 and 6 plus the five language names. de supplies only id 5 and
  // fr supplies none, and runs of ids are printed as ranges such as 5-6.
  EXPECT_NE(run.output.find("de lacks 6 of 7 texts (English used): 6, 90001-90005"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("fr lacks 7 of 7 texts (English used): 5-6, 90001-90005"), std::string::npos) << run.output;
  LocaDatabase loca(image.data(), static_cast<std::uint32_t>(image.size()));
  loca.setLanguage(Language::German);
  EXPECT_STREQ(loca.getLocalizedString(5), "%i auf %P%");
  EXPECT_STREQ(loca.getLocalizedString(6), "Six");
}

// Each case must end with exit code 1, a message naming the file and line, and no database
// written.
TEST(LocadbGenerator, FailsNamingFileAndLineOfEachFault) {
  const struct {
    std::map<std::string, std::string> files;
    std::string expected;
  } cases[] = {
      {{{"a.tsv", LanguageRows + "5\tFIVE\tFive\n"}, {"b.tsv", "# x\n5\tAGAIN\tFive again\n"}},
       "b.tsv:2: id 5 already defined at a.tsv:6"},
      {{{"a.tsv", LanguageRows + "\n7 no tabs here\n"}}, "a.tsv:7: expected"},
      {{{"a.tsv", LanguageRows + "abc\t-\tText\n"}}, "a.tsv:6: id must be a positive number"},
      {{{"a.tsv", LanguageRows + "8\tlower_case\tText\n"}}, "a.tsv:6: identifier \"lower_case\""},
      {{{"a.tsv", LanguageRows + "8\tSAME\tText\n9\tSAME\tText\n"}}, "a.tsv:7: identifier SAME already used at a.tsv:6"},
      {{{"a.tsv", LanguageRows + "8\t-\t\n"}}, "a.tsv:6: id 8 has no English text"},
      {{{"a.tsv", "8\t-\tText\n"}}, "LANGUAGE_NAME_DE"},
      {{{"a.tsv", LanguageRows + "8\t-\tText\tit=Testo\n"}}, "a.tsv:6: translation column"},
      {{{"a.tsv", LanguageRows + "8\t-\tText\tde=A\tde=B\n"}}, "a.tsv:6: two translations for de"},
      // A language's own files: anchored to the English row, one text each, the same marks.
      {{{"a.tsv", LanguageRows + "8\tEIGHT\tText\n"}, {"de/a.tsv", "# Deutsch\n9\tNINE\tNeun\n"}},
       "de/a.tsv:2: id 9 has no English text"},
      {{{"a.tsv", LanguageRows + "8\tEIGHT\tText\n"}, {"fr/a.tsv", "8\tOTHER\tTexte\n"}},
       "fr/a.tsv:1: id 8 is EIGHT in English"},
      {{{"a.tsv", LanguageRows + "8\tEIGHT\tText\tde=A\n"}, {"de/a.tsv", "8\tEIGHT\tB\n"}},
       "de/a.tsv:1: two translations for de of id 8"},
      {{{"a.tsv", LanguageRows + "8\tEIGHT\tText\n"}, {"es/a.tsv", "8\tEIGHT\tTexto\tde=B\n"}},
       "es/a.tsv:1: a language's own file holds one text a line"},
      {{{"a.tsv", LanguageRows + "8\t-\t%i crew on %PLANET%\n"}, {"ru/b.tsv", "8\t-\t%i \u0447\u0435\u043b.\n"}},
       "ru/b.tsv:1: the ru text of id 8 must carry the English text's marks %i %PLANET%"},
      {{{"a.tsv", LanguageRows + "8\t-\tPaid %i of %.1f\n"}, {"de/a.tsv", "8\t-\t%.1f: %i bezahlt\n"}},
       "de/a.tsv:1: the de text of id 8 must carry the English text's marks %i %.1f"},
      {{{"a.tsv", LanguageRows + "8\t-\tA<BR>B\tfr=A B\n"}}, "a.tsv:6: the fr text of id 8 must carry"},
  };
  for (const auto& c : cases) {
    const auto run = RunGenerator(c.files);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[not written]"), std::string::npos) << run.output;
  }
}

}  // namespace
