/*
 * Checks the applicant background generator. Its three category tables hold consecutive sentence
 * ids from 407 to 638. Generating from a seed draws one list and then one sentence per category
 * from a single random stream. Each pick becomes one bullet line through a text lookup, and the
 * same seed always gives the same text.
 */
#include "simulation/planets/ApplicantBackground.h"

#include "framework/QuillRandom.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

using namespace Quill::FarlaneBase;

namespace {

// Stub lookup that answers "sentence <id>" for any id. A deque keeps its earlier strings at the
// same address when new ones are pushed, so each returned pointer stays valid while the Texts
// object lives.
struct Texts {
  std::deque<std::string> store;
  const char* lookup(std::int32_t id) {
    store.push_back("sentence " + std::to_string(id));
    return store.back().c_str();
  }
};

}  // namespace

TEST(ApplicantBackgroundTest, TablesCoverTheSentenceIdsInOrder) {
  const auto& tables = ApplicantBackground::Tables();
  ASSERT_EQ(tables.size(), 3u);
  const std::size_t lists[] = {2, 3, 3};
  // Ids run without gaps across categories and lists. There are 2 + 3 + 3 = 8 lists of 29 ids, 232
  // in all, so the counter ends at 407 + 232 = 639.
  std::int32_t next = 407;
  std::vector<int> ids;
  for (std::size_t c = 0; c < tables.size(); ++c) {
    ASSERT_EQ(tables[c].size(), lists[c]);
    for (const auto& list : tables[c]) {
      ASSERT_EQ(list.size(), 29u);
      for (std::int32_t id : list) {
        EXPECT_EQ(id, next++);
        ids.push_back(id);
      }
    }
  }
  EXPECT_EQ(next, 639);
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
  // Building again gives the same content, not a second copy.
  ApplicantBackground::BuildTables();
  EXPECT_EQ(ApplicantBackground::Tables().size(), 3u);
  EXPECT_EQ(ApplicantBackground::Tables()[1].size(), 3u);
}

TEST(ApplicantBackgroundTest, OneLinePerCategoryDrawnListThenSentence) {
  Texts texts;
  const TextLookup lookup = TextLookup::bind<&Texts::lookup>(&texts);
  for (std::uint32_t seed : {0u, 5u, 777u, 0xffffffffu}) {
    // The draw order: per category one number for the list, one for the sentence.
    Quill::QuillBase::QuillRandom r(seed);
    const auto& tables = ApplicantBackground::Tables();
    std::string expected;
    for (const auto& category : tables) {
      // Replays the generator's draws with the same seed: one draw modulo the category's list
      // count picks the list, then one draw modulo that list's length picks the sentence.
      const auto& list = category[r.nextUInt() % category.size()];
      expected += "- sentence " + std::to_string(list[r.nextUInt() % list.size()]) + "\n";
    }
    const std::string text = ApplicantBackground::generateFromSeed(seed, lookup);
    EXPECT_EQ(text, expected) << seed;
    EXPECT_EQ(ApplicantBackground::generateFromSeed(seed, lookup), text) << "same seed, same background";

    const std::vector<std::int32_t> ids = ApplicantBackground::drawTextIds(seed);
    ASSERT_EQ(ids.size(), 3u);
    // Category 0 spans 2 × 29 = 58 ids (407..464), and each later category spans 3 × 29 = 87 ids.
    EXPECT_TRUE(ids[0] >= 407 && ids[0] <= 464);
    EXPECT_TRUE(ids[1] >= 465 && ids[1] <= 551);
    EXPECT_TRUE(ids[2] >= 552 && ids[2] <= 638);
  }
}

TEST(ApplicantBackgroundTest, AMissingTextStillGivesItsBullet) {
  // With a default TextLookup no text is found, yet each of the three categories still writes its
  // dash and newline.
  const std::string text = ApplicantBackground::generateFromSeed(11, TextLookup());
  EXPECT_EQ(text, "- \n- \n- \n");
}
