/*
 * Fills a fixed table of character categories from the rows below and draws each character's look
 * from it. fillTable copies the rows, texture lists and gear counts into the categories, and
 * buildPrefabPaths then derives the prefab paths from each category's name and filled variants, so
 * it must run after fillTable. pickAppearance runs a local generator seeded by the identity's
 * appearance seed and passes values drawn from it as seeds to pickCategory and pickPartVariant,
 * which reseed the shared mRandom on each call. A look therefore depends only on the identity, the
 * uniform index and the hair palettes loaded through setHairPalette.
 */
#include "presentation/AppearanceCatalogue.h"

#include <algorithm>
#include <utility>

namespace Quill::Farlane {

namespace {

using Part = AppearancePart;

// Texture lists, entry 0 first.
#define CHAR_TEX(name) "textures/characters/" name ".tga"

// Body lists are shared: several rows of kCategories point to the same array, so an edit here
// changes every category that uses it.
const char* const kWomanBody[] = {CHAR_TEX("woman_body01"), CHAR_TEX("woman_body02"), CHAR_TEX("woman_body03"),
                                  CHAR_TEX("woman_body04"), CHAR_TEX("woman_body05"), CHAR_TEX("woman_body06"),
                                  CHAR_TEX("woman_body07"), CHAR_TEX("woman_body08")};
const char* const kManWorkerBody[] = {
    CHAR_TEX("man_worker_body01"), CHAR_TEX("man_worker_body02"), CHAR_TEX("man_worker_body03"),
    CHAR_TEX("man_worker_body04"), CHAR_TEX("man_worker_body05"), CHAR_TEX("man_worker_body06"),
    CHAR_TEX("man_worker_body07"), CHAR_TEX("man_worker_body08")};
const char* const kManScientistBody[] = {
    CHAR_TEX("man_scientist_body01"), CHAR_TEX("man_scientist_body02"), CHAR_TEX("man_scientist_body03"),
    CHAR_TEX("man_scientist_body04"), CHAR_TEX("man_scientist_body05"), CHAR_TEX("man_scientist_body06"),
    CHAR_TEX("man_scientist_body07"), CHAR_TEX("man_scientist_body08")};
const char* const kWomanWorkerFace[] = {
    CHAR_TEX("woman_worker_face01"), CHAR_TEX("woman_worker_face02"), CHAR_TEX("woman_worker_face03"),
    CHAR_TEX("woman_worker_face04"), CHAR_TEX("woman_worker_face05"), CHAR_TEX("woman_worker_face06"),
    CHAR_TEX("woman_worker_face07")};
const char* const kManWorkerFace[] = {CHAR_TEX("man_worker_face01"), CHAR_TEX("man_worker_face02"),
                                      CHAR_TEX("man_worker_face03"), CHAR_TEX("man_worker_face04"),
                                      CHAR_TEX("man_worker_face05"), CHAR_TEX("man_worker_face06")};
const char* const kWomanScientistFace[] = {
    CHAR_TEX("woman_scientist_face01"), CHAR_TEX("woman_scientist_face02"), CHAR_TEX("woman_scientist_face03"),
    CHAR_TEX("woman_scientist_face04"), CHAR_TEX("woman_scientist_face05"), CHAR_TEX("woman_scientist_face06"),
    CHAR_TEX("woman_scientist_face07")};
const char* const kManScientistFace[] = {CHAR_TEX("man_scientist_face01"), CHAR_TEX("man_scientist_face02"),
                                         CHAR_TEX("man_scientist_face03"), CHAR_TEX("man_scientist_face04"),
                                         CHAR_TEX("man_scientist_face05"), CHAR_TEX("man_scientist_face06")};
// Single-entry lists, so pickPartVariant counts one texture and always takes entry 0.
const char* const kInsectorFace[] = {CHAR_TEX("alien_insector_face02")};
const char* const kPsioneFace[] = {CHAR_TEX("alien_psione_face02")};
const char* const kNecksFace[] = {CHAR_TEX("alien_necks_face02")};
const char* const kHawkerFace[] = {CHAR_TEX("alien_hawker_face02")};
const char* const kUnique0Face[] = {"textures/characters/unique/brakka_thuul_face.tga"};
const char* const kUnique1Face[] = {"textures/characters/unique/nia_castellane_face.tga"};
const char* const kUnique2Face[] = {""};
const char* const kUnique3Face[] = {CHAR_TEX("woman_worker_face03")};
// Pip Oolani wears body textures 1-5 and 8.
const char* const kUnique3Body[] = {CHAR_TEX("woman_body01"), CHAR_TEX("woman_body02"), CHAR_TEX("woman_body03"),
                                    CHAR_TEX("woman_body04"), CHAR_TEX("woman_body05"), CHAR_TEX("woman_body08")};
// Indexed by passenger style; vr_C comes before vr_B.
const char* const kPassengerBody[] = {
    CHAR_TEX("passengers_vr_A"),      CHAR_TEX("passengers_vr_C"),        CHAR_TEX("passengers_vr_B"),
    CHAR_TEX("passengers_dressed"),   CHAR_TEX("passengers_military"),    CHAR_TEX("passengers_science")};

#undef CHAR_TEX

// A view of one of the arrays above; count is the array's full length, and fillTextures drops
// anything past TexturesPerPart.
struct TextureList {
  const char* const* entries = nullptr;
  int count = 0;
};

// N is deduced from the array, so the count always matches the list's real length.
template <int N>
constexpr TextureList list(const char* const (&entries)[N]) {
  return {entries, N};
}

// One row of kCategories, copied into an AppearanceCategory by fillTable; headgear and eyegear
// give how many gear variants the category gets, with ids 0 to the count minus one.
struct CategoryRow {
  const char* name;
  std::int32_t race, gender, figureGender, lookFlag, unique;
  TextureList body, head;
  int headgear, eyegear;
  float eyegearChance;
  std::int32_t headgearPalette;
};

using QuillBase::None;
// Copies nothing, so the part's texture entries all stay null.
constexpr TextureList kNoTextures{};

// Category 14 stays unfilled.
const CategoryRow kCategories[] = {
    // name                race gender figure look unique body                      head                       hg  eg  eyegear palette
    {"woman_worker",       0,   1,     1,     0,   None, list(kWomanBody),         list(kWomanWorkerFace),    14, 12, 0.2f, 0},
    {"man_worker",         0,   0,     0,     0,   None, list(kManWorkerBody),     list(kManWorkerFace),      13, 12, 0.2f, 1},
    {"woman_scientist",    0,   1,     1,     1,   None, list(kWomanBody),         list(kWomanScientistFace), 14, 12, 0.5f, 0},
    {"man_scientist",      0,   0,     0,     1,   None, list(kManScientistBody),  list(kManScientistFace),   15, 12, 0.5f, 1},
    {"alien_coshail",      1,   3,     0,     0,   None, list(kManWorkerBody),     kNoTextures,               0,  0,  1.0f, 3},
    {"alien_insector",     1,   3,     1,     1,   None, list(kWomanBody),         list(kInsectorFace),       0,  0,  1.0f, 3},
    {"alien_psione",       1,   3,     1,     1,   None, list(kWomanBody),         list(kPsioneFace),         0,  0,  1.0f, 3},
    {"alien_necks",        1,   3,     0,     1,   None, list(kManScientistBody),  list(kNecksFace),          0,  0,  1.0f, 3},
    {"alien_hawker",       1,   3,     0,     0,   None, list(kManWorkerBody),     list(kHawkerFace),         0,  0,  1.0f, 3},
    {"passenger",          0,   None,  None,  None, None, list(kPassengerBody),    kNoTextures,               0,  0,  1.0f, 3},
    {"Brakka Thuul",       1,   3,     3,     1,   0,    list(kManWorkerBody),     list(kUnique0Face),        0,  0,  1.0f, 3},
    {"Nia Castellane",     0,   1,     1,     1,   1,    list(kWomanBody),         list(kUnique1Face),        0,  0,  1.0f, 0},
    {"Zorvex Ambrin",      0,   3,     0,     None, 2,   list(kManScientistBody),  list(kUnique2Face),        0,  0,  1.0f, 3},
    {"Pip Oolani",         0,   1,     1,     1,   3,    list(kUnique3Body),       list(kUnique3Face),        0,  0,  1.0f, 0},
};

// Per unique crew member: ship body, head, headgear, eyegear, then the same for the portrait.
const char* const kUniqueNames[AppearanceCatalogue::UniqueCount][AppearanceCatalogue::UniqueNamesPerMember] = {
    {"prefabs/characters/alien_coshail/s_alien_coshail.vprefab",
     "prefabs/characters/alien_coshail/s_alien_coshail_head.vprefab", "", "",
     "prefabs/characters/alien_coshail/p_alien_coshail.vprefab",
     "prefabs/characters/alien_coshail/p_alien_coshail_head.vprefab", "", ""},
    {"prefabs/characters/woman_worker/s_woman_worker.vprefab",
     "prefabs/characters/woman_worker/s_woman_worker_head.vprefab",
     "prefabs/characters/woman_worker/headgear/headgear12.vprefab", "",
     "prefabs/characters/woman_worker/p_woman_worker.vprefab",
     "prefabs/characters/woman_worker/p_woman_worker_head.vprefab",
     "prefabs/characters/woman_worker/headgear/headgear12.vprefab", ""},
    {"prefabs/characters/man_scientist/s_man_scientist.vprefab",
     "prefabs/characters/unique/s_zorvex_ambrin_head.vprefab", "", "",
     "prefabs/characters/man_scientist/p_man_scientist.vprefab",
     "prefabs/characters/unique/p_zorvex_ambrin_head.vprefab", "", ""},
    {"prefabs/characters/woman_worker/s_woman_worker.vprefab",
     "prefabs/characters/woman_worker/s_woman_worker_head.vprefab",
     "prefabs/characters/woman_worker/headgear/headgear5.vprefab", "",
     "prefabs/characters/woman_worker/p_woman_worker.vprefab",
     "prefabs/characters/woman_worker/p_woman_worker_head.vprefab",
     "prefabs/characters/woman_worker/headgear/headgear5.vprefab", ""},
};

// Slots past the list keep the null they were value-initialised with, which pickPartVariant takes
// as the end of the list.
void fillTextures(std::array<const char*, AppearanceCategory::TexturesPerPart>& out, const TextureList& in) {
  for (int i = 0; i < in.count && i < AppearanceCategory::TexturesPerPart; ++i) out[static_cast<std::size_t>(i)] = in.entries[i];
}

// Names longer than the engine's buffer are cut, as the engine's copy does.
std::string cut(std::string text) {
  // A 140-character path, for example, keeps its first 127 characters.
  if (text.size() > AppearanceVariant::MaxNameLength) text.resize(AppearanceVariant::MaxNameLength);
  return text;
}

// A non-negative threshold admits values at or above it and a non-positive one values at or below
// it, so 0 admits every value: 0.3 admits 0.5 but not 0.1, and -0.3 admits -0.5 but not 0.1.
bool admits(float threshold, float lookValue) {
  return (threshold >= 0.0f && lookValue >= threshold) || (threshold <= 0.0f && lookValue <= threshold);
}

// No range check here; every caller checks part and entry first.
const char* textureEntry(const AppearanceCategory& category, int part, int entry) {
  return category.mTextures[static_cast<std::size_t>(part)][static_cast<std::size_t>(entry)];
}

}  // namespace

// Empty names rather than null, so getUniquePrefabName gives the empty text until fillTable runs;
// the seed is replaced at the start of every pick.
AppearanceCatalogue::AppearanceCatalogue() {
  mUniqueNames.fill("");
  mRandom.seed(0);
}

void AppearanceCatalogue::fillTable() {
  // The rows fill categories 0 to 13 in order; category 14 keeps its defaults, and its None race
  // key ends buildPrefabPaths' loop and keeps it out of collectCategories.
  int index = 0;
  for (const CategoryRow& row : kCategories) {
    AppearanceCategory& category = mCategories[static_cast<std::size_t>(index++)];
    category.mName = row.name;
    category.mRaceKey = row.race;
    category.mGenderKey = row.gender;
    category.mFigureGender = row.figureGender;
    category.mLookFlag = row.lookFlag;
    category.mUniqueIndex = row.unique;
    fillTextures(category.mTextures[Part::Body], row.body);
    fillTextures(category.mTextures[Part::Head], row.head);
    // Threshold 0 admits every look value; body and head variants get their ids later, in
    // buildPrefabPaths.
    for (int i = 0; i < row.headgear; ++i) {
      category.mVariants[Part::Headgear][static_cast<std::size_t>(i)].mId = i;
      category.mVariants[Part::Headgear][static_cast<std::size_t>(i)].mThreshold = 0.0f;
    }
    for (int i = 0; i < row.eyegear; ++i) {
      category.mVariants[Part::Eyegear][static_cast<std::size_t>(i)].mId = i;
      category.mVariants[Part::Eyegear][static_cast<std::size_t>(i)].mThreshold = 0.0f;
    }
    // Only eyegear's chance and headgear's palette come from the row; other parts keep chance 1.0
    // and NotTinted, so only headgear can take a hair colour.
    category.mChance[Part::Eyegear] = row.eyegearChance;
    category.mPalette[Part::Headgear] = row.headgearPalette;
  }
  for (int u = 0; u < UniqueCount; ++u) {
    // Flattened row by row: name n of member u lands at u*8+n, so member 2, name 1 lands at 17.
    for (int n = 0; n < UniqueNamesPerMember; ++n) mUniqueNames[static_cast<std::size_t>(u * UniqueNamesPerMember + n)] = kUniqueNames[u][n];
  }
}

void AppearanceCatalogue::buildPrefabPaths() {
  for (AppearanceCategory& category : mCategories) {
    // Stops at the first unfilled category, so a category after an unfilled one would get no
    // paths.
    if (category.mRaceKey == None) break;
    const std::string folder = "prefabs/characters/" + category.mName + "/";
    AppearanceVariant& body = category.mVariants[Part::Body][0];
    body.mId = 0;
    // For woman_worker this gives prefabs/characters/woman_worker/s_woman_worker.vprefab, and the
    // p_ twin for the portrait.
    body.mShipPrefab = cut(folder + "s_" + category.mName + ".vprefab");
    body.mPortraitPrefab = cut(folder + "p_" + category.mName + ".vprefab");
    AppearanceVariant& head = category.mVariants[Part::Head][0];
    head.mId = 0;
    head.mShipPrefab = cut(folder + "s_" + category.mName + "_head.vprefab");
    head.mPortraitPrefab = cut(folder + "p_" + category.mName + "_head.vprefab");
    // Gear uses one prefab for ship and portrait; headgear 3 of man_worker becomes
    // prefabs/characters/man_worker/headgear/headgear3.vprefab.
    for (int part : {Part::Headgear, Part::Eyegear}) {
      const char* stem = part == Part::Headgear ? "headgear/headgear" : "eyegear/eyegear";
      for (int i = 0; i < AppearanceCategory::VariantsPerPart; ++i) {
        AppearanceVariant& variant = category.mVariants[static_cast<std::size_t>(part)][static_cast<std::size_t>(i)];
        if (variant.none()) continue;
        variant.mShipPrefab = cut(folder + stem + std::to_string(i) + ".vprefab");
        variant.mPortraitPrefab = variant.mShipPrefab;
      }
    }
  }
}

void AppearanceCatalogue::setHairPalette(int palette, std::vector<std::uint32_t> pixels) {
  // Only palettes 0 and 1 exist; any other index is ignored.
  if (palette < 0 || palette > 1) return;
  mHairPalettes[static_cast<std::size_t>(palette)] = std::move(pixels);
}

std::uint32_t AppearanceCatalogue::palettePixel(int x, int palette) const {
  if (palette < 0 || palette > 1) return Magenta;
  const std::vector<std::uint32_t>& row = mHairPalettes[static_cast<std::size_t>(palette)];
  // An empty vector, a palette never loaded, fails this for every x, so magenta marks a missing
  // palette.
  if (x < 0 || static_cast<std::size_t>(x) >= row.size()) return Magenta;
  return row[static_cast<std::size_t>(x)];
}

int AppearanceCatalogue::countVariants(int part, int category) const {
  const AppearanceCategory* c = getCategory(category);
  if (c == nullptr || part < 0 || part >= Part::NumberOfParts) return 0;
  const auto& group = c->mVariants[static_cast<std::size_t>(part)];
  // Counts filled variants anywhere in the group, not only a leading run.
  return static_cast<int>(std::count_if(group.begin(), group.end(), [](const AppearanceVariant& v) { return !v.none(); }));
}

std::vector<int> AppearanceCatalogue::collectVariants(int part, int category, float lookValue) const {
  std::vector<int> indices;
  const int count = countVariants(part, category);
  // Reads the first count slots, which holds while the filled variants form a leading run, as
  // fillTable lays them out.
  for (int i = 0; i < count; ++i) {
    const AppearanceVariant& v = mCategories[static_cast<std::size_t>(category)].mVariants[static_cast<std::size_t>(part)][static_cast<std::size_t>(i)];
    if (!v.none() && admits(v.mThreshold, lookValue)) indices.push_back(i);
  }
  return indices;
}

std::vector<int> AppearanceCatalogue::collectCategories(float lookValue, std::int32_t race, std::int32_t gender) const {
  std::vector<int> indices;
  for (int i = 0; i < CategoryCount; ++i) {
    const AppearanceCategory& c = mCategories[static_cast<std::size_t>(i)];
    // Skips the unfilled category and the passenger row, whose gender is None, then unique members
    // and any race or gender mismatch.
    if (c.mRaceKey == None || c.mGenderKey == None) continue;
    if (c.mRaceKey != race || c.mGenderKey != gender || c.mUniqueIndex != None) continue;
    // Look 0 satisfies both flags: for race 0, gender 1, look 0.4 only category 2 matches, while
    // look 0 matches categories 0 and 2.
    if ((c.mLookFlag == 0 && lookValue <= 0.0f) || (c.mLookFlag == 1 && lookValue >= 0.0f)) indices.push_back(i);
  }
  return indices;
}

int AppearanceCatalogue::pickCategory(std::uint32_t seed, float lookValue, std::int32_t race, std::int32_t gender) {
  // Reseeding makes the result depend on the arguments alone; the draw is uniform over the matches
  // in index order.
  mRandom.seed(seed);
  const std::vector<int> matches = collectCategories(lookValue, race, gender);
  if (matches.empty()) return -1;
  return matches[mRandom.nextUInt() % matches.size()];
}

AppearanceVariant AppearanceCatalogue::pickPartVariant(std::uint32_t seed, int category, int part, int uniformIndex,
                                                       float lookValue) {
  mRandom.seed(seed);
  AppearanceVariant result;
  const AppearanceCategory* c = getCategory(category);
  if (c == nullptr || part < 0 || part >= Part::NumberOfParts) return result;
  const auto& group = c->mVariants[static_cast<std::size_t>(part)];
  if (part == Part::Headgear || part == Part::Eyegear) {
    const std::vector<int> indices = collectVariants(part, category, lookValue);
    if (!indices.empty()) {
      // Picks a position among the admitted indices, both bounds inclusive, not among the raw
      // slots.
      const std::uint32_t position = mRandom.nextIntBetween(0, static_cast<std::uint32_t>(indices.size() - 1));
      result = group[static_cast<std::size_t>(indices[position])];
    }
  } else {
    // Body and head each have one variant, in slot 0.
    result = group[0];
  }
  // Whether or not a variant was found, the tint flag follows the category's palette for the part.
  result.mTinted = c->mPalette[static_cast<std::size_t>(part)] != AppearanceCategory::NotTinted;
  if (uniformIndex == -1) {
    // Entry 0 always counts, so a category without textures keeps the prefab's own.
    std::uint32_t count = 1;
    // Counts non-empty entries 1 to 9, assuming no gaps: the woman body list gives 8, so the draw
    // picks among entries 0 to 7.
    for (int i = 1; i < AppearanceCategory::TexturesPerPart; ++i) {
      const char* entry = textureEntry(*c, part, i);
      if (entry != nullptr && entry[0] != '\0') ++count;
    }
    result.mTexture = textureEntry(*c, part, static_cast<int>(mRandom.nextUInt() % count));
  } else if (uniformIndex >= 0 && uniformIndex < AppearanceCategory::TexturesPerPart) {
    result.mTexture = textureEntry(*c, part, uniformIndex);
  } else {
    result.mTexture = textureEntry(*c, part, 0);
  }
  return result;
}

AppearanceChoice AppearanceCatalogue::pickAppearance(const AppearanceIdentity& identity, int uniformIndex) {
  AppearanceChoice choice;
  choice.mId = identity.mId;
  // The order of draws below fixes each character's look, so adding or moving a draw changes the
  // look of every existing seed.
  QuillBase::QuillRandom random(identity.mAppearanceSeed);
  const bool unique = identity.mUniqueIndex != None;
  if (unique) {
    // A unique member takes the category holding its index and draws no category seed; with no
    // match mCategory stays -1 and every part stays none.
    for (int i = 0; i < CategoryCount; ++i) {
      if (mCategories[static_cast<std::size_t>(i)].mUniqueIndex == static_cast<std::int32_t>(identity.mUniqueIndex)) {
        choice.mCategory = i;
        break;
      }
    }
  } else {
    choice.mCategory = pickCategory(random.nextUInt(), identity.mLookValue, identity.mRace, identity.mGender);
  }
  if (choice.mCategory != -1) {
    const AppearanceCategory& category = mCategories[static_cast<std::size_t>(choice.mCategory)];
    for (int k = 0; k < Part::NumberOfParts; ++k) {
      // A roll of 1 to 10 against chance times ten: chance 0.2 keeps rolls 1 and 2, about a fifth
      // of characters, and 1.0 keeps every roll. The roll is drawn for every part, the part's seed
      // only when the roll passes.
      const std::uint32_t roll = random.nextUInt() % 10u + 1u;
      if (roll > static_cast<std::uint32_t>(category.mChance[static_cast<std::size_t>(k)] * 10.0f)) continue;
      AppearanceVariant variant = pickPartVariant(random.nextUInt(), choice.mCategory, k,
                                                  k == Part::Body ? uniformIndex : -1, identity.mLookValue);
      if (variant.mTinted) {
        const std::int32_t palette = category.mPalette[static_cast<std::size_t>(k)];
        // Ordinary characters draw one of PaletteWidth columns, 0 to 64 inclusive; unique members
        // 1 and 3 get fixed columns of palette 0, and the others keep colour 0.
        if (!unique) {
          variant.mColour = palettePixel(static_cast<int>(random.nextIntBetween(0, PaletteWidth - 1)), palette);
        } else if (identity.mUniqueIndex == 1) {
          variant.mColour = palettePixel(58, 0);
        } else if (identity.mUniqueIndex == 3) {
          variant.mColour = palettePixel(2, 0);
        }
      }
      choice.mParts[static_cast<std::size_t>(k)] = variant;
    }
  }
  // Drawn last, even when no category matched, so the pose follows from every earlier draw.
  choice.mPose = static_cast<float>(random.nextFloat());
  return choice;
}

const AppearanceCategory* AppearanceCatalogue::getCategory(int index) const {
  if (index < 0 || index >= CategoryCount) return nullptr;
  return &mCategories[static_cast<std::size_t>(index)];
}

const char* AppearanceCatalogue::getTexture(int category, int part, int entry) const {
  const AppearanceCategory* c = getCategory(category);
  // Null for any index outside the table or the list, as for an empty slot in the list.
  if (c == nullptr || part < 0 || part >= Part::NumberOfParts || entry < 0 || entry >= AppearanceCategory::TexturesPerPart) {
    return nullptr;
  }
  return textureEntry(*c, part, entry);
}

const char* AppearanceCatalogue::getUniformTexture(int category, int uniformIndex) const {
  // A uniform index of 12 or -1, for example, gives entry 0.
  const int entry = uniformIndex >= 0 && uniformIndex < AppearanceCategory::TexturesPerPart ? uniformIndex : 0;
  return getTexture(category, Part::Body, entry);
}

const char* AppearanceCatalogue::getPassengerTexture(int style) const {
  // Styles index the passenger body list directly, so style 1 gives passengers_vr_C.
  return getUniformTexture(PassengerCategory, style);
}

const char* AppearanceCatalogue::getUniquePrefabName(int unique, int n) const {
  // Same flattening as fillTable: member u, name n at u*8+n.
  if (unique < 0 || unique >= UniqueCount || n < 0 || n >= UniqueNamesPerMember) return nullptr;
  return mUniqueNames[static_cast<std::size_t>(unique * UniqueNamesPerMember + n)];
}

std::int32_t AppearanceCatalogue::getFigureGender(int category) const {
  const AppearanceCategory* c = getCategory(category);
  // Category 14 also gives None, as its figure gender is never filled.
  return c == nullptr ? None : c->mFigureGender;
}

}  // namespace Quill::Farlane
