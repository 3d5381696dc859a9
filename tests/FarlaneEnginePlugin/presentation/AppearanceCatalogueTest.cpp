/*
 * Tests the appearance catalogue, which turns a figure's seed, race, gender and look value into a
 * category and one variant per part. The fixture fills the table and builds the prefab paths
 * before each test, so every test sees filled categories 0 to 13 and the unfilled category 14.
 * Palettes are loaded only where a test asks for them. Most draws are checked by replaying the
 * same seed with QuillRandom, so the order in which the catalogue consumes its generator is part
 * of what is tested.
 */
#include "presentation/AppearanceCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::QuillBase::QuillRandom;

namespace {

// Race and gender values as the catalogue compares them; Hybrid is the only gender under which
// aliens find a category in the cases below.
constexpr int Human = 0;
constexpr int Alien = 1;
constexpr int Male = 0;
constexpr int Female = 1;
constexpr int Hybrid = 3;

struct AppearanceCatalogueTest : ::testing::Test {
  // The fixture fills the table before building prefab paths, so the paths are made from filled
  // categories; category 14 stays unfilled and gets none.
  AppearanceCatalogueTest() {
    catalogue.fillTable();
    catalogue.buildPrefabPaths();
  }

  // Pixel x of palette p reads as 0x00PP00xx so a test can tell where a colour came from.
  void loadPalettes() {
    // Worked value: palette p=1, column x=5 gives (2<<16)|5 = 0x20005, so colour>>16 is p+1 and
    // the low bits are the column; 70 columns cover the 65 colours a palette is checked for.
    for (int p = 0; p < 2; ++p) {
      std::vector<std::uint32_t> row;
      for (std::uint32_t x = 0; x < 70; ++x) row.push_back((static_cast<std::uint32_t>(p + 1) << 16) | x);
      catalogue.setHairPalette(p, row);
    }
  }

  // mId is fixed at 7 so a test can check that it is copied into the choice; mUniqueIndex keeps
  // AppearanceIdentity's default, which these tests treat as an ordinary figure.
  static AppearanceIdentity ordinary(std::uint32_t seed, int race, int gender, float look) {
    AppearanceIdentity identity;
    identity.mId = 7;
    identity.mAppearanceSeed = seed;
    identity.mRace = race;
    identity.mGender = gender;
    identity.mLookValue = look;
    return identity;
  }

  // Race, gender and look are fixed, so only the unique index and the seed vary; unique 0 lands in
  // category 10.
  static AppearanceIdentity unique(std::uint32_t index, std::uint32_t seed) {
    AppearanceIdentity identity = ordinary(seed, Human, Female, 0.5f);
    identity.mUniqueIndex = index;
    return identity;
  }

  AppearanceCatalogue catalogue;
};

// mTexture is compared as a pointer, so both sides must have picked the same table entry, not just
// equal text.
void expectSameVariant(const AppearanceVariant& a, const AppearanceVariant& b) {
  EXPECT_EQ(a.mId, b.mId);
  EXPECT_EQ(a.mShipPrefab, b.mShipPrefab);
  EXPECT_EQ(a.mPortraitPrefab, b.mPortraitPrefab);
  EXPECT_EQ(a.mTexture, b.mTexture);
  EXPECT_EQ(a.mColour, b.mColour);
  EXPECT_EQ(a.mTinted, b.mTinted);
}

// Race key 9999 marks the unfilled category, and only index 14 carries it; indices 15 and -1 give
// null, and figure gender 9999 is returned for 14 and for indices past the table.
TEST_F(AppearanceCatalogueTest, FilledCategoriesEndAtFourteen) {
  for (int c = 0; c < AppearanceCatalogue::CategoryCount; ++c) {
    EXPECT_EQ(catalogue.getCategory(c)->mRaceKey == 9999, c == 14) << c;
  }
  EXPECT_EQ(catalogue.getCategory(15), nullptr);
  EXPECT_EQ(catalogue.getCategory(-1), nullptr);
  EXPECT_EQ(catalogue.getFigureGender(14), 9999);
  EXPECT_EQ(catalogue.getFigureGender(99), 9999);
}

// Variant ids and texture lists are filled from index 0 without gaps, so counting them is
// enough to know which exist.
TEST_F(AppearanceCatalogueTest, VariantsAndTexturesHaveNoGaps) {
  for (int c = 0; c < 14; ++c) {
    const AppearanceCategory& category = *catalogue.getCategory(c);
    for (int part = 0; part < AppearancePart::NumberOfParts; ++part) {
      const int count = catalogue.countVariants(part, c);
      for (int i = 0; i < AppearanceCategory::VariantsPerPart; ++i) {
        const AppearanceVariant& v = category.mVariants[part][i];
        // none() must hold exactly from the counted index on, and each present variant's mId
        // equals its slot index.
        EXPECT_EQ(v.none(), i >= count) << "category " << c << " part " << part << " index " << i;
        if (!v.none()) {
          EXPECT_EQ(v.mId, i);
        }
      }
      // Once a null entry is seen every later one must be null; empty strings may sit before the
      // end and are not checked as paths.
      bool ended = false;
      for (int i = 0; i < AppearanceCategory::TexturesPerPart; ++i) {
        const char* entry = catalogue.getTexture(c, part, i);
        if (entry == nullptr) ended = true;
        EXPECT_TRUE(entry == nullptr || !ended) << "gap in category " << c << " part " << part;
        if (entry != nullptr && entry[0] != '\0') {
          EXPECT_EQ(std::string(entry).rfind("textures/characters/", 0), 0u) << entry;
          EXPECT_EQ(std::string(entry).substr(std::strlen(entry) - 4), ".tga") << entry;
        }
      }
    }
    // Every filled category has exactly one body and one head variant.
    EXPECT_EQ(catalogue.countVariants(AppearancePart::Body, c), 1);
    EXPECT_EQ(catalogue.countVariants(AppearancePart::Head, c), 1);
  }
}

TEST_F(AppearanceCatalogueTest, OnlyHumanWorkersAndScientistsWearHeadgearAndEyegear) {
  for (int c = 0; c < 14; ++c) {
    // Categories 0 to 3 are the human worker and scientist categories (0 is woman_worker, 1
    // man_worker and 3 man_scientist in the path test).
    const bool dressed = c <= 3;
    EXPECT_EQ(catalogue.countVariants(AppearancePart::Headgear, c) > 0, dressed) << c;
    EXPECT_EQ(catalogue.countVariants(AppearancePart::Eyegear, c) > 0, dressed) << c;
    // Only hair is tinted, and only with a woman's or a man's palette.
    const AppearanceCategory& category = *catalogue.getCategory(c);
    for (int part = 0; part < AppearancePart::NumberOfParts; ++part) {
      const int palette = category.mPalette[part];
      // Palette 3 is the untinted value; only headgear may carry palette 0 or 1.
      EXPECT_TRUE(palette == 3 || (part == AppearancePart::Headgear && (palette == 0 || palette == 1))) << c;
      // Eyegear is skipped because its chance is below 1 (a fifth or a half, tested further down).
      if (part != AppearancePart::Eyegear) {
        EXPECT_FLOAT_EQ(category.mChance[part], 1.0f);
      }
    }
    if (dressed) {
      // Worked case: a dressed category whose figure gender is Female must tint headgear from
      // palette 0, any other from palette 1.
      EXPECT_EQ(category.mPalette[AppearancePart::Headgear], category.mFigureGender == Female ? 0 : 1) << c;
    }
  }
}

// Body and head variants get separate ship (s_) and portrait (p_) prefabs under the category's
// name; headgear and eyegear use one prefab for both, numbered by variant index.
TEST_F(AppearanceCatalogueTest, PrefabPathsFollowTheCategoryName) {
  const AppearanceCategory& scientist = *catalogue.getCategory(3);
  EXPECT_EQ(scientist.mVariants[AppearancePart::Body][0].mPortraitPrefab,
            "prefabs/characters/man_scientist/p_man_scientist.vprefab");
  EXPECT_EQ(scientist.mVariants[AppearancePart::Head][0].mShipPrefab,
            "prefabs/characters/man_scientist/s_man_scientist_head.vprefab");
  EXPECT_FLOAT_EQ(scientist.mVariants[AppearancePart::Body][0].mThreshold, -1.0f);
  const AppearanceVariant& headgear12 = catalogue.getCategory(0)->mVariants[AppearancePart::Headgear][12];
  EXPECT_EQ(headgear12.mShipPrefab, "prefabs/characters/woman_worker/headgear/headgear12.vprefab");
  EXPECT_EQ(headgear12.mPortraitPrefab, headgear12.mShipPrefab);
  EXPECT_EQ(catalogue.getCategory(1)->mVariants[AppearancePart::Eyegear][3].mShipPrefab,
            "prefabs/characters/man_worker/eyegear/eyegear3.vprefab");
  // The unfilled category gets no paths.
  EXPECT_TRUE(catalogue.getCategory(14)->mVariants[AppearancePart::Body][0].none());
  EXPECT_TRUE(catalogue.getCategory(14)->mVariants[AppearancePart::Body][0].mShipPrefab.empty());
}

TEST_F(AppearanceCatalogueTest, UniqueNamesComeInShipAndPortraitPairs) {
  // Unique u sits in category 10+u. Name indices 0 to 3 are ship prefabs and 4 to 7 their
  // portraits.
  for (int u = 0; u < AppearanceCatalogue::UniqueCount; ++u) {
    ASSERT_NE(catalogue.getCategory(10 + u), nullptr);
    EXPECT_EQ(catalogue.getCategory(10 + u)->mUniqueIndex, u);
    for (int n = 0; n < 4; ++n) {
      std::string ship = catalogue.getUniquePrefabName(u, n);
      const std::string portrait = catalogue.getUniquePrefabName(u, n + 4);
      // For the first two parts the names differ only in the stem's prefix: the letter after "/s_"
      // is swapped to p, so ".../s_x.vprefab" becomes ".../p_x.vprefab".
      if (n < 2) {
        const std::size_t stem = ship.rfind("/s_");
        ASSERT_NE(stem, std::string::npos) << ship;
        ship[stem + 1] = 'p';
      }
      EXPECT_EQ(ship, portrait) << "unique " << u << " part " << n;
    }
    EXPECT_STREQ(catalogue.getUniquePrefabName(u, AppearancePart::Eyegear), "");
  }
  EXPECT_STREQ(catalogue.getUniquePrefabName(1, 2), "prefabs/characters/woman_worker/headgear/headgear12.vprefab");
  EXPECT_STREQ(catalogue.getUniquePrefabName(3, 6), "prefabs/characters/woman_worker/headgear/headgear5.vprefab");
  // Unique index 4 and name index 8 are out of range and give null, whereas an unfilled catalogue
  // gives an empty string for a valid pair.
  EXPECT_EQ(catalogue.getUniquePrefabName(4, 0), nullptr);
  EXPECT_EQ(catalogue.getUniquePrefabName(0, 8), nullptr);

  AppearanceCatalogue unfilled;
  EXPECT_STREQ(unfilled.getUniquePrefabName(2, 1), "");
}

// The set of categories pickCategory returned over all seeds tried.
struct CategoryCase {
  int race;
  int gender;
  float look;
  std::set<int> categories;  // {-1}: no match
};

TEST_F(AppearanceCatalogueTest, CategoriesByRaceGenderAndLook) {
  const CategoryCase cases[] = {
      {Human, Female, -0.3f, {0}},
      {Human, Female, 0.3f, {2}},
      {Human, Female, 0.0f, {0, 2}},  // exactly 0 matches both flags
      {Human, Male, -1.0f, {1}},
      {Human, Male, 1.0f, {3}},
      {Alien, Hybrid, -0.2f, {4, 8}},
      {Alien, Hybrid, 0.2f, {5, 6, 7}},
      {Alien, Male, 0.2f, {-1}},  // aliens are keyed by gender 3 only
      {Alien, Female, -0.2f, {-1}},
      {2, 2, 0.0f, {-1}},  // robots
      {Human, 9999, 0.0f, {-1}},  // the passenger category is never drawn
  };
  for (const CategoryCase& c : cases) {
    std::set<int> seen;
    // 200 seeds are enough to hit every matching category. A negative look picks the worker
    // categories and a positive one the scientist categories; look 0 reaches both, for example {0,
    // 2} for human women.
    for (std::uint32_t seed = 0; seed < 200; ++seed) seen.insert(catalogue.pickCategory(seed, c.look, c.race, c.gender));
    EXPECT_EQ(seen, c.categories) << "race " << c.race << " gender " << c.gender << " look " << c.look;
  }
}

// The interleaved calls would shift a generator shared between draws; an identical second result
// shows each pick is drawn from its own seed alone.
TEST_F(AppearanceCatalogueTest, SameSeedGivesSameFigureWhateverCameBefore) {
  loadPalettes();
  for (std::uint32_t seed : {1u, 77u, 123456789u}) {
    const AppearanceIdentity identity = ordinary(seed, Human, Female, -0.4f);
    const AppearanceChoice first = catalogue.pickAppearance(identity, 3);
    // Other draws in between must not change it.
    catalogue.pickAppearance(ordinary(seed + 1, Alien, Hybrid, 0.5f), 0);
    catalogue.pickPartVariant(99, 2, AppearancePart::Headgear, -1, 0.9f);
    catalogue.pickCategory(5, 1.0f, Human, Male);
    const AppearanceChoice second = catalogue.pickAppearance(identity, 3);
    EXPECT_EQ(first.mId, 7u);
    EXPECT_EQ(first.mCategory, second.mCategory);
    EXPECT_EQ(first.mPose, second.mPose);
    for (int k = 0; k < AppearancePart::NumberOfParts; ++k) expectSameVariant(first.mParts[k], second.mParts[k]);
  }
}

TEST_F(AppearanceCatalogueTest, DifferentSeedsGiveDifferentFigures) {
  std::set<std::string> looks;
  for (std::uint32_t seed = 0; seed < 100; ++seed) {
    const AppearanceChoice c = catalogue.pickAppearance(ordinary(seed, Human, Male, 0.0f), -1);
    // The key joins the category with three parts' texture and prefabs; more than 80 distinct keys
    // from 100 seeds means seeds rarely collide.
    looks.insert(std::to_string(c.mCategory) + c.mParts[1].mTexture + c.mParts[2].mShipPrefab + c.mParts[3].mShipPrefab);
  }
  EXPECT_GT(looks.size(), 80u);
}

// A unique member draws no category, so its generator's draws are, in order: per part the
// chance roll and the part's seed, then the pose.
TEST_F(AppearanceCatalogueTest, DrawOrderOfAUniqueMember) {
  const std::uint32_t seed = 4242;
  const AppearanceChoice choice = catalogue.pickAppearance(unique(0, seed), -1);
  ASSERT_EQ(choice.mCategory, 10);
  QuillRandom replay(seed);
  // Per part the generator yields a chance roll, then the part's seed; the body's texture index is
  // the first draw of a fresh generator on that part seed, modulo the 8 body textures.
  for (int k = 0; k < AppearancePart::NumberOfParts; ++k) {
    replay.nextUInt();
    const std::uint32_t partSeed = replay.nextUInt();
    if (k == AppearancePart::Body) {
      QuillRandom textureDraw(partSeed);
      EXPECT_EQ(choice.mParts[k].mTexture, catalogue.getTexture(10, k, static_cast<int>(textureDraw.nextUInt() % 8)));
    }
  }
  // The pose is the first float after all part draws; any added or reordered draw would make the
  // replay diverge here.
  EXPECT_EQ(choice.mPose, static_cast<float>(replay.nextFloat()));
  EXPECT_EQ(choice.mParts[AppearancePart::Body].mId, 0);
  EXPECT_TRUE(choice.mParts[AppearancePart::Headgear].none());
  EXPECT_EQ(choice.mParts[AppearancePart::Head].mTexture, catalogue.getTexture(10, AppearancePart::Head, 0));
}

TEST_F(AppearanceCatalogueTest, OrdinaryCategoryComesFromTheFirstDraw) {
  for (std::uint32_t seed : {3u, 900u}) {
    const AppearanceChoice choice = catalogue.pickAppearance(ordinary(seed, Alien, Hybrid, 0.5f), -1);
    QuillRandom replay(seed);
    // For an ordinary figure the generator's first value is the seed handed to pickCategory.
    EXPECT_EQ(choice.mCategory, catalogue.pickCategory(replay.nextUInt(), 0.5f, Alien, Hybrid));
  }
}

TEST_F(AppearanceCatalogueTest, EyegearIsWornByAFifthOfWorkersAndHalfOfScientists) {
  struct Case { float look; double share; };
  for (const Case c : {Case{-0.5f, 0.2}, Case{0.5f, 0.5}}) {
    int worn = 0;
    const int figures = 4000;
    for (std::uint32_t seed = 0; seed < figures; ++seed) {
      // seed % 2 alternates women and men. With tolerance 0.03 over 4000 figures, the worker case
      // accepts 680 to 920 wearers.
      const AppearanceChoice choice = catalogue.pickAppearance(ordinary(seed, Human, seed % 2, c.look), -1);
      ASSERT_FALSE(choice.mParts[AppearancePart::Body].none());
      ASSERT_FALSE(choice.mParts[AppearancePart::Headgear].none()) << "headgear has chance 1";
      if (!choice.mParts[AppearancePart::Eyegear].none()) ++worn;
    }
    EXPECT_NEAR(static_cast<double>(worn) / figures, c.share, 0.03) << "look " << c.look;
  }
}

TEST_F(AppearanceCatalogueTest, AliensHaveNoHeadgearOrEyegear) {
  for (std::uint32_t seed = 0; seed < 50; ++seed) {
    // Alien categories have no headgear or eyegear variants, so those parts stay none while the
    // head is filled.
    const AppearanceChoice choice = catalogue.pickAppearance(ordinary(seed, Alien, Hybrid, seed % 2 ? 0.5f : -0.5f), -1);
    ASSERT_NE(choice.mCategory, -1);
    EXPECT_FALSE(choice.mParts[AppearancePart::Head].none());
    EXPECT_TRUE(choice.mParts[AppearancePart::Headgear].none());
    EXPECT_TRUE(choice.mParts[AppearancePart::Eyegear].none());
  }
}

TEST_F(AppearanceCatalogueTest, NoMatchingCategoryLeavesAllPartsNone) {
  // Race 2 and gender 2 match no category, so mCategory is -1.
  const AppearanceChoice choice = catalogue.pickAppearance(ordinary(11, 2, 2, 0.0f), 0);
  EXPECT_EQ(choice.mCategory, -1);
  for (const AppearanceVariant& part : choice.mParts) EXPECT_TRUE(part.none());
  QuillRandom replay(11);
  // The category draw is consumed even though nothing matched, so the pose is the second value.
  replay.nextUInt();
  EXPECT_EQ(choice.mPose, static_cast<float>(replay.nextFloat())) << "the pose is still drawn";
}

TEST_F(AppearanceCatalogueTest, HairColourComesFromThePaletteOfTheFigure) {
  loadPalettes();
  for (std::uint32_t seed = 0; seed < 100; ++seed) {
    const int gender = static_cast<int>(seed % 2);
    const AppearanceChoice choice = catalogue.pickAppearance(ordinary(seed, Human, gender, -0.5f), -1);
    const AppearanceVariant& hair = choice.mParts[AppearancePart::Headgear];
    ASSERT_TRUE(hair.mTinted);
    const std::uint32_t palette = gender == Female ? 1u : 2u;  // palette 0 for women, 1 for men
    EXPECT_EQ(hair.mColour >> 16, palette) << seed;
    // Columns run 0 to 64 in each palette.
    EXPECT_LE(hair.mColour & 0xFFFFu, 64u) << "65 colours per palette";
    EXPECT_FALSE(choice.mParts[AppearancePart::Body].mTinted);
  }
  // Uniques 1 and 3 take fixed columns 58 and 2 of palette 0 (marker 0x10000), whatever the seed;
  // unique 0 has no tinted part, so every colour is 0.
  EXPECT_EQ(catalogue.pickAppearance(unique(1, 5), 0).mParts[AppearancePart::Headgear].mColour, 0x10000u | 58u);
  EXPECT_EQ(catalogue.pickAppearance(unique(3, 5), 0).mParts[AppearancePart::Headgear].mColour, 0x10000u | 2u);
  const AppearanceChoice brakka = catalogue.pickAppearance(unique(0, 5), 0);
  for (const AppearanceVariant& part : brakka.mParts) EXPECT_EQ(part.mColour, 0u);
}

TEST_F(AppearanceCatalogueTest, MissingPaletteGivesMagentaHair) {
  // No palette is loaded, so any palette lookup falls back to Magenta.
  const AppearanceChoice choice = catalogue.pickAppearance(ordinary(8, Human, Male, -0.5f), -1);
  EXPECT_EQ(choice.mParts[AppearancePart::Headgear].mColour, AppearanceCatalogue::Magenta);
  EXPECT_EQ(catalogue.palettePixel(10, 3), AppearanceCatalogue::Magenta);
  catalogue.setHairPalette(0, {0x123456u});
  EXPECT_EQ(catalogue.palettePixel(0, 0), 0x123456u);
  // Palette 0 is now one pixel wide, so column 1 and unique 1's column 58 both fall outside it.
  EXPECT_EQ(catalogue.palettePixel(1, 0), AppearanceCatalogue::Magenta) << "a pixel past the palette's width";
  EXPECT_EQ(catalogue.pickAppearance(unique(1, 5), 0).mParts[AppearancePart::Headgear].mColour, AppearanceCatalogue::Magenta);
}

TEST_F(AppearanceCatalogueTest, UniformAndPassengerTextures) {
  // Woman body list has 8 entries: uniforms 8 and 9 keep the prefab's own texture, others fall back to entry 0.
  EXPECT_EQ(catalogue.getUniformTexture(0, 8), nullptr);
  EXPECT_EQ(catalogue.getUniformTexture(0, 9), nullptr);
  // Uniform 12 is past woman_body's 8 entries and falls back to entry 0; uniform 7 is the list's
  // last entry.
  EXPECT_STREQ(catalogue.getUniformTexture(0, 12), "textures/characters/woman_body01.tga");
  EXPECT_STREQ(catalogue.getUniformTexture(0, 7), "textures/characters/woman_body08.tga");
  EXPECT_STREQ(catalogue.getUniformTexture(13, 5), "textures/characters/woman_body08.tga");
  EXPECT_STREQ(catalogue.getPassengerTexture(1), "textures/characters/passengers_vr_C.tga");
  EXPECT_EQ(catalogue.getPassengerTexture(6), nullptr) << "the default random passenger style";
  EXPECT_STREQ(catalogue.getPassengerTexture(10), "textures/characters/passengers_vr_A.tga");

  // Uniform 8 keeps the prefab's texture, so the body is variant 0 with a null texture; uniform 12
  // falls back to category 0's first body texture.
  const AppearanceVariant body = catalogue.pickPartVariant(1, 0, AppearancePart::Body, 8, -0.5f);
  EXPECT_EQ(body.mId, 0);
  EXPECT_EQ(body.mTexture, nullptr);
  EXPECT_EQ(catalogue.pickPartVariant(1, 0, AppearancePart::Body, 12, -0.5f).mTexture, catalogue.getTexture(0, 0, 0));
  // Drawn textures cover the whole list and nothing beyond it.
  std::set<const char*> drawn;
  // 300 draws from category 1's head reach 6 distinct textures and no null, so the draw spans
  // exactly that list.
  for (std::uint32_t seed = 0; seed < 300; ++seed) drawn.insert(catalogue.pickPartVariant(seed, 1, AppearancePart::Head, -1, -0.5f).mTexture);
  EXPECT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn.count(nullptr), 0u);
  // A part without textures draws entry 0, which is none.
  EXPECT_EQ(catalogue.pickPartVariant(3, 4, AppearancePart::Head, -1, -0.5f).mTexture, nullptr);
}

TEST_F(AppearanceCatalogueTest, VariantCollectionAndBadIndices) {
  // Only fillTable runs here, so the collection is checked without the fixture's prefab paths.
  AppearanceCatalogue custom;
  custom.fillTable();
  // The table's thresholds are 0, which admits every look value.
  EXPECT_EQ(custom.collectVariants(AppearancePart::Eyegear, 0, 1.0f).size(), 12u);
  EXPECT_EQ(custom.collectVariants(AppearancePart::Headgear, 3, -1.0f).size(), 15u);
  EXPECT_TRUE(custom.collectVariants(AppearancePart::Headgear, 4, 0.0f).empty());
  EXPECT_TRUE(custom.collectVariants(AppearancePart::Headgear, 99, 0.0f).empty());
  EXPECT_TRUE(custom.pickPartVariant(1, 99, AppearancePart::Body, -1, 0.0f).none());
}

}  // namespace
