/*
 * Builds a character profile from the request's seed with one generator, drawn in a fixed order:
 * race, gender, name, religion and background, then skill points, pay, leaning, promotion
 * specials, diet, hobby and belief. Only the character id comes from outside, as the world's
 * counter plus one. The request names up to three skills; their points are spread by one of two
 * schemes, chosen by the request flag, and each point is worth 0.2. Changing the order of any draw
 * changes every later value for the same seed.
 */
#include "simulation/crew/ProfileGenerator.h"

#include "framework/QuillRandom.h"
#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/crew/CharacterNames.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/planets/ApplicantBackground.h"

#include <algorithm>

namespace Quill::FarlaneBase {

namespace {

constexpr int PointsPerSkill = 5;  // a skill is counted in points of 0.2
constexpr float PointValue = 0.2f;
constexpr std::uint32_t SpecialChoices = 10;

IdentityEntry entryOf(const NamedEntry& entry) { return {static_cast<std::uint32_t>(entry.mId), entry.mName}; }

// Draws from the third skill back to the first, each getting the next one's points plus 0..3,
// capped at 5, so no slot has fewer than the one after it. The level is then handed out front to
// back as a budget, and any leftover tops slots up to 5. Example: draws 2, 1, 3 give 5, 3, 2; at
// level 6 this becomes 5, 1, 0.
void spreadRequested(QuillBase::QuillRandom& random, std::int32_t level, int points[3]) {
  int previous = 0;
  for (int k = 2; k >= 0; --k) {
    points[k] = std::min(PointsPerSkill, previous + static_cast<int>(random.nextUInt() & 3u));
    previous = points[k];
  }
  int budget = level;
  for (int k = 0; k < 3; ++k) {
    points[k] = std::min(points[k], budget);
    budget -= points[k];
  }
  for (int k = 0; k < 3 && budget > 0; ++k) {
    const int added = std::min(PointsPerSkill - points[k], budget);
    points[k] += added;
    budget -= added;
  }
}

// A later pass replaces what an earlier one gave, so high levels may end with fewer points.
void spreadFree(QuillBase::QuillRandom& random, std::int32_t level, int points[3]) {
  // Each pass gives the slots, in turn, 1..min(5, remaining) points until the level is used up. At
  // level 3, for example, a first draw of 2 leaves 1 for the second slot and nothing for the
  // third.
  int remaining = level;
  while (remaining > 0) {
    for (int k = 0; k < 3 && remaining > 0; ++k) {
      const auto range = static_cast<std::uint32_t>(std::min(PointsPerSkill, remaining));
      points[k] = static_cast<int>(random.nextUInt() % range) + 1;
      remaining -= points[k];
    }
  }
}

}  // namespace

void generateProfile(const GenerationRequest& request, CharacterProfile& profile, const ActivityCatalogue& activities,
                     const TaskCatalogue& tasks, std::uint32_t& characterIdCounter, const TextLookup& texts) {
  profile = CharacterProfile{};
  CharacterIdentity& identity = profile.mIdentity;
  identity.mRequest = request;
  identity.mProfileSeed = request.mSeed;
  // Every random value below comes from this one generator, so the order of the draws is part of
  // the output.
  QuillBase::QuillRandom random(request.mSeed);

  // Pre-increment: with the counter at 0, the first character gets id 1.
  identity.mCharacterId = ++characterIdCounter;

  // About one draw in seven makes an alien of hybrid gender; otherwise a human, male or female on
  // an even draw.
  if (random.nextUInt() % 7u != 0u) {
    identity.mRace = entryOf(activities.race(TempRace::HumanRace));
    const bool male = random.nextUInt() % 2u == 0u;
    identity.mGender = entryOf(activities.gender(male ? TempGender::Male : TempGender::Female));
    identity.mName = CharacterNameGenerator::FromSeed(
        male ? CharacterNameGenerator::HumanMale : CharacterNameGenerator::HumanFemale, random.nextUInt());
  } else {
    identity.mRace = entryOf(activities.race(TempRace::AlienRace));
    identity.mGender = entryOf(activities.gender(TempGender::Hybrid));
    identity.mName = CharacterNameGenerator::FromSeed(CharacterNameGenerator::Alien, random.nextUInt());
  }
  identity.mReligion = entryOf(activities.religion(static_cast<int>(random.nextUInt() % 3u)));
  identity.mDescription = ApplicantBackground::generateFromSeed(random.nextUInt(), texts);

  TaskCatalogue::addPersonalNeedsAndActivities(profile, activities);

  // Clamped so that level 0 becomes 1 and level 12 becomes 10; the level is also the point budget
  // for the spread.
  const auto level = static_cast<std::int32_t>(std::clamp<std::uint32_t>(request.mLevel, 1u, 10u));
  profile.mLevel = level;
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t skill = request.mSkills[k];
    if (skill < static_cast<std::uint32_t>(TaskCatalogue::SkillCount))
      profile.mSkills[k].mDefinition = tasks.skill(static_cast<std::int32_t>(skill));
  }
  int points[3] = {0, 0, 0};
  if (request.mRequestFlag != 0) spreadRequested(random, level, points);
  else spreadFree(random, level, points);
  for (int k = 0; k < 3; ++k) {
    // A slot with no skill definition gets level 0 whatever points it drew; a filled slot with 4
    // points gets 0.8.
    const bool empty = profile.mSkills[k].mDefinition.mSkillId == NoId;
    profile.mSkills[k].mLevel = empty ? 0.0f : static_cast<float>(points[k]) * PointValue;
  }
  // Free spreads are sorted highest first, and stable_sort keeps equal levels in slot order;
  // requested spreads keep the request's order.
  if (request.mRequestFlag == 0)
    std::stable_sort(std::begin(profile.mSkills), std::end(profile.mSkills),
                     [](const ProfileSkill& a, const ProfileSkill& b) { return a.mLevel > b.mLevel; });

  tasks.assignDefaultTasks(profile);

  identity.mBasePay = random.nextFloatBetween(23000.0f, 33000.0f);
  // With a base of 25000 at level 5: 25000 × 0.01 × 25 × 0.01 + 20 = 82.5.
  identity.mDailyWage = identity.mBasePay * 0.01f * static_cast<float>(level * level) * 0.01f + 20.0f;

  float positive = 0.0f;
  float negative = 0.0f;
  for (const ProfileSkill& skill : profile.mSkills) {
    if (skill.mDefinition.mStanding > 0) positive += skill.mLevel;
    if (skill.mDefinition.mStanding < 0) negative += skill.mLevel;
  }
  // Leaning follows whichever side's skill levels weigh more: 0..1 for positive standing, -1..0
  // for negative. On a tie it is not set here.
  if (negative < positive) identity.mLeaning = random.nextFloatBetween(0.0f, 1.0f);
  else if (negative > positive) identity.mLeaning = random.nextFloatBetween(-1.0f, 0.0f);

  // Two to six specials, each a distinct value placed in a distinct slot of ten; redrawing on a
  // taken slot or value keeps both unique, and since at most six of ten are taken, each redraw
  // loop can end.
  const std::uint32_t specials = random.nextUInt() % 5u + 2u;
  bool slotTaken[SpecialChoices] = {};
  bool specialTaken[SpecialChoices] = {};
  for (std::uint32_t n = 0; n < specials; ++n) {
    std::uint32_t slot = random.nextUInt() % SpecialChoices;
    while (slotTaken[slot]) slot = random.nextUInt() % SpecialChoices;
    std::uint32_t special = random.nextUInt() % SpecialChoices;
    while (specialTaken[special]) special = random.nextUInt() % SpecialChoices;
    slotTaken[slot] = specialTaken[special] = true;
    identity.mPromotionSpecials[slot] = special;
  }

  identity.mDiet = random.nextUInt() % static_cast<std::uint32_t>(TaskCatalogue::DietCount);
  identity.mHobby = random.nextUInt() % static_cast<std::uint32_t>(TaskCatalogue::HobbyCount);
  identity.mBelief = random.nextUInt() % static_cast<std::uint32_t>(TaskCatalogue::BeliefCount);
}

}  // namespace Quill::FarlaneBase
