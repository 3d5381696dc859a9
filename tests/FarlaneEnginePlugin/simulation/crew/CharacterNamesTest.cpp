/*
 * Tests the static name tables and the CharacterNameGenerator kinds built from them on top of
 * NameGenerator. Table checks pin each table's leading entries and size and require its entries to
 * be distinct, non-empty and free of a leading blank. Generator tests check the part layout of
 * each kind and that fillTables can be rerun and resets draws to seed 42. They also check that
 * FromSeed repeats its result for the same seed, and, over 4000 seeds, that optional parts appear
 * at their set probability. Small hand-built NameGenerators pin blank placement, the order of
 * random draws and the removal of used fragments.
 */
#include "simulation/crew/CharacterNames.h"
#include "simulation/planets/ApplicantBackground.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Quill::FarlaneBase;
namespace T = Quill::FarlaneBase::CharacterNameTables;

namespace {

// Copies the table into a set, which drops duplicates; used for membership tests and for counting
// distinct entries.
template <std::size_t N> std::set<std::string> asSet(const char* const (&words)[N]) { return {words, words + N}; }

// `repeats`: entries the table holds twice on purpose.
template <std::size_t N>
void expectTable(const char* const (&words)[N], std::vector<std::string> firstEntries, std::size_t repeats = 0) {
  for (std::size_t i = 0; i < firstEntries.size(); ++i) EXPECT_EQ(words[i], firstEntries[i]) << i;
  const std::set<std::string> distinct = asSet(words);
  // A table passes when its distinct entries plus the stated repeats equal its size;
  // SystemSuffixes has 37 entries, of which 36 are distinct.
  EXPECT_EQ(distinct.size() + repeats, N) << "entries must be distinct";
  for (const char* w : words) {
    // Only the first character is checked, so prefixes such as "von " may end in a blank.
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w[0], '\0');
    EXPECT_NE(w[0], ' ');
  }
}

}  // namespace

TEST(CharacterNameTablesTest, SizesAndFixedFirstEntries) {
  expectTable(T::MaleFirstNames, {"Jack", "Sean", "Adam", "Conor", "James"});
  expectTable(T::FemaleFirstNames, {"Elidia", "Oneida", "Kathryne", "Chu", "Vicenta"});
  expectTable(T::FamilyNamePrefixes, {"Mc", "Mac", "von ", "van "});
  expectTable(T::FamilyNames, {"Smith", "Jones", "Taylor", "Williams", "Brown"});
  expectTable(T::AlienNames, {"Big Wjodan", "Narzan", "Toggi-Toggi", "Vanborg", "Rasgafarix"});
  expectTable(T::PirateMaleNames, {"Bleak", "Jabbr", "Lightbeard", "Tha", "Maniac"});
  expectTable(T::PirateFemaleNames, {"Marley", "Malice", "Corra", "Zolis", "Quicia"});
  expectTable(T::PirateEpithets, {"Quassar", "Voidcruiser", "the Butt", "Stardrift", "daBlacc"});
  expectTable(T::SystemNames, {"Dante", "Loki", "Anselm", "Gordon", "Seraph"});
  expectTable(T::SystemSuffixes, {"Major", "Minor", "Alpha", "Beta", "Gamma"}, 1);  // "I" as numeral and letter
  // Sizes are fixed at compile time, so a changed table fails the build rather than the run.
  static_assert(std::size(T::MaleFirstNames) == 150 && std::size(T::FemaleFirstNames) == 111);
  static_assert(std::size(T::FamilyNames) == 241 && std::size(T::AlienNames) == 252);
  static_assert(std::size(T::PirateMaleNames) == 54 && std::size(T::PirateFemaleNames) == 52);
  static_assert(std::size(T::PirateEpithets) == 135 && std::size(T::SystemNames) == 99);
  static_assert(std::size(T::SystemSuffixes) == 37);
}

TEST(CharacterNamesTest, GeneratorsAreBuiltFromTheirTables) {
  // Expected part counts per kind, in the order of the Kind values 0 to KindCount - 1.
  const int parts[] = {3, 3, 1, 2, 2, 2};
  for (int k = 0; k < CharacterNameGenerator::KindCount; ++k) {
    const NameGenerator& g = CharacterNameGenerator::Get(static_cast<CharacterNameGenerator::Kind>(k));
    ASSERT_EQ(g.partCount(), parts[k]) << k;
    // No built-in part removes fragments it has drawn, so repeated generation never empties a
    // table.
    for (int p = 0; p < g.partCount(); ++p) EXPECT_FALSE(g.part(p).removeUsed);
  }
  const NameGenerator& male = CharacterNameGenerator::Get(CharacterNameGenerator::HumanMale);
  EXPECT_EQ(male.part(0).fragments.size(), 150u);
  EXPECT_EQ(male.part(1).probability, 0.1f);
  EXPECT_EQ(male.part(2).fragments.size(), 241u);
  const NameGenerator& system = CharacterNameGenerator::Get(CharacterNameGenerator::SolarSystem);
  EXPECT_EQ(system.part(1).spacing, NameGenerator::Spacing::Before);
  EXPECT_EQ(system.part(1).probability, 0.75f);
  // Rebuilding keeps the content: no part gets its words twice.
  CharacterNameGenerator::fillTables();
  EXPECT_EQ(CharacterNameGenerator::Get(CharacterNameGenerator::HumanMale).part(0).fragments.size(), 150u);
}

TEST(CharacterNamesTest, FilledTablesDrawAsIfSeeded42) {
  NameGenerator& alien = CharacterNameGenerator::Get(CharacterNameGenerator::Alien);
  // Seed 7 moves the generator away from its start, so the check shows that fillTables itself
  // reseeds the draws to 42.
  alien.generateFromSeed(7);
  CharacterNameGenerator::fillTables();
  const std::string unseeded = alien.generate();
  EXPECT_EQ(unseeded, alien.generateFromSeed(42));

  // The applicant backgrounds are among the tables the fill builds and seeds.
  struct Texts {
    std::string text;
    // The returned pointer refers to the member string and stays valid until the next lookup.
    const char* lookup(std::int32_t id) { return (text = std::to_string(id)).c_str(); }
  } texts;
  const auto lookup = TextLookup::bind<&Texts::lookup>(&texts);
  ApplicantBackground::drawTextIds(7);
  CharacterNameGenerator::fillTables();
  const std::string background = ApplicantBackground::generate(lookup);
  EXPECT_EQ(background, ApplicantBackground::generateFromSeed(42, lookup));
}

TEST(CharacterNamesTest, TheSameSeedGivesTheSameName) {
  for (int k = 0; k < CharacterNameGenerator::KindCount; ++k) {
    const auto kind = static_cast<CharacterNameGenerator::Kind>(k);
    std::set<std::string> names;
    for (std::uint32_t seed : {1u, 42u, 9001u, 0xdeadbeefu}) {
      const std::string first = CharacterNameGenerator::FromSeed(kind, seed);
      // A draw with another seed in between shows that FromSeed reseeds on every call instead of
      // relying on the shared state.
      CharacterNameGenerator::FromSeed(kind, seed + 1);  // disturb the shared state in between
      EXPECT_EQ(CharacterNameGenerator::FromSeed(kind, seed), first) << k << " " << seed;
      names.insert(first);
    }
    EXPECT_GT(names.size(), 1u) << "different seeds should mostly give different names";
  }
}

// Each name must be a first name, one blank, then either a family name or a prefix joined directly
// to a family name; the prefixed share must fall strictly between 320 and 480 of 4000, around the
// part's 0.1 probability.
TEST(CharacterNamesTest, AboutOneHumanNameInTenCarriesAPrefixGluedToTheFamilyName) {
  const std::set<std::string> first = asSet(T::MaleFirstNames);
  const std::set<std::string> family = asSet(T::FamilyNames);
  int prefixed = 0;
  const int draws = 4000;
  for (int seed = 0; seed < draws; ++seed) {
    const std::string name = CharacterNameGenerator::FromSeed(CharacterNameGenerator::HumanMale, seed);
    const std::size_t blank = name.find(' ');
    ASSERT_NE(blank, std::string::npos) << name;
    EXPECT_TRUE(first.count(name.substr(0, blank))) << name;
    std::string rest = name.substr(blank + 1);
    if (family.count(rest)) continue;
    bool matched = false;
    for (const char* prefix : T::FamilyNamePrefixes) {
      const std::string p = prefix;
      // A prefix counts only if what follows it is a whole family name; "von Smith" matches
      // through the prefix "von ".
      if (rest.compare(0, p.size(), p) == 0 && family.count(rest.substr(p.size()))) matched = true;
    }
    EXPECT_TRUE(matched) << name;
    ++prefixed;
  }
  EXPECT_GT(prefixed, draws * 8 / 100);
  EXPECT_LT(prefixed, draws * 12 / 100);
}

TEST(CharacterNamesTest, SystemNamesHaveASuffixThreeTimesInFourAfterOneBlank) {
  const std::set<std::string> names = asSet(T::SystemNames);
  const std::set<std::string> suffixes = asSet(T::SystemSuffixes);
  int withSuffix = 0;
  const int draws = 4000;
  for (int seed = 0; seed < draws; ++seed) {
    const std::string name = CharacterNameGenerator::FromSeed(CharacterNameGenerator::SolarSystem, seed);
    ASSERT_FALSE(name.empty());
    EXPECT_NE(name.front(), ' ') << name;
    const std::size_t blank = name.find(' ');
    if (blank == std::string::npos) {
      EXPECT_TRUE(names.count(name)) << name;
      continue;
    }
    EXPECT_EQ(name.find(' ', blank + 1), std::string::npos) << name;
    EXPECT_TRUE(names.count(name.substr(0, blank))) << name;
    EXPECT_TRUE(suffixes.count(name.substr(blank + 1))) << name;
    ++withSuffix;
  }
  EXPECT_GT(withSuffix, draws * 72 / 100);
  EXPECT_LT(withSuffix, draws * 78 / 100);
}

// Splitting at the first blank requires pirate female names without blanks, while epithets may
// contain one, as "the Butt" does.
TEST(CharacterNamesTest, PirateNamesAreANameABlankAndAnEpithet) {
  const std::set<std::string> female = asSet(T::PirateFemaleNames);
  const std::set<std::string> epithets = asSet(T::PirateEpithets);
  for (int seed = 0; seed < 200; ++seed) {
    const std::string name = CharacterNameGenerator::FromSeed(CharacterNameGenerator::PirateFemale, seed);
    const std::size_t blank = name.find(' ');
    ASSERT_NE(blank, std::string::npos);
    EXPECT_TRUE(female.count(name.substr(0, blank))) << name;
    EXPECT_TRUE(epithets.count(name.substr(blank + 1))) << name;
  }
}

// Each part has probability 1 and one fragment, so the output shows spacing alone: "a" + " b" + "c
// " + " d " gives "a bc  d ", and the empty fifth part adds no blanks.
TEST(NameGeneratorTest, SpacingModesPlaceTheBlanks) {
  static const char* const a[] = {"a"};
  static const char* const b[] = {"b"};
  static const char* const c[] = {"c"};
  static const char* const d[] = {"d"};
  NameGenerator g;
  g.addFragments(g.addNamePart(NameGenerator::Spacing::None, 1.0f, false), a, 1);
  g.addFragments(g.addNamePart(NameGenerator::Spacing::Before, 1.0f, false), b, 1);
  g.addFragments(g.addNamePart(NameGenerator::Spacing::After, 1.0f, false), c, 1);
  g.addFragments(g.addNamePart(NameGenerator::Spacing::Both, 1.0f, false), d, 1);
  g.addNamePart(NameGenerator::Spacing::Both, 1.0f, false);  // no fragments: contributes nothing
  EXPECT_EQ(g.generateFromSeed(7), "a bc  d ");
}

// Each part draws one float for its probability check; a part that fails adds no fragment and
// draws no index, and a part that succeeds picks its fragment with nextUInt() % 7. Replaying the
// same seed in a separate QuillRandom predicts the word.
TEST(NameGeneratorTest, AFailedDrawTakesNoFragmentNumber) {
  static const char* const words[] = {"w0", "w1", "w2", "w3", "w4", "w5", "w6"};
  NameGenerator g;
  g.addFragments(g.addNamePart(NameGenerator::Spacing::None, 0.0f, false), words, 7);
  g.addFragments(g.addNamePart(NameGenerator::Spacing::None, 1.0f, false), words, 7);
  for (std::uint32_t seed : {3u, 99u, 12345u}) {
    Quill::QuillBase::QuillRandom r(seed);
    r.nextFloat();  // the first part's failed draw
    r.nextFloat();  // the second part's draw
    EXPECT_EQ(g.generateFromSeed(seed), words[r.nextUInt() % 7]) << seed;
  }
}

// With removeUsed set, three draws give each word once and empty the part, so a fourth draw yields
// an empty name.
TEST(NameGeneratorTest, RemoveUsedTakesTheFragmentOutOfThePart) {
  static const char* const words[] = {"x", "y", "z"};
  NameGenerator g;
  g.addFragments(g.addNamePart(NameGenerator::Spacing::None, 1.0f, true), words, 3);
  std::set<std::string> drawn;
  for (int i = 0; i < 3; ++i) drawn.insert(g.generate());
  EXPECT_EQ(drawn, (std::set<std::string>{"x", "y", "z"}));
  EXPECT_EQ(g.part(0).fragments.size(), 0u);
  EXPECT_EQ(g.generate(), "");
}
