/*
 * Runs a job board whose applicants live in parallel fixed arrays of profiles, departure times and
 * searched flags, moved together so one index describes one applicant in slots [0,
 * mApplicantCount). init fills the board from a seed; update, driven by game time, drops
 * applicants whose time is up and lets at most one new applicant arrive per call;
 * addSearchedApplicants adds a burst shaped by requested skills and levels. Each applicant is
 * rebuilt from its generation request (seed, level range, skills), which is what save writes and
 * load replays through addApplicant. After each change the board is reordered: searched applicants
 * first, then the rest by ascending level.
 */
#include "simulation/planets/EmploymentOffice.h"

#include "framework/NoneValue.h"
#include "framework/QuillLog.h"

#include "orvanta.pb.h"

#include <algorithm>

namespace Quill::FarlaneBase {

using QuillBase::QuillRandom;

namespace {

// Bounds of an applicant's stay in game time, drawn uniformly; init adds a per-slot offset, the
// other paths add the current time.
constexpr float kStayMinimum = 1.75f;
constexpr float kStayMaximum = 5.25f;
// Passed where no skill is requested; chooseSkills draws by weight any place whose request fails
// isSkill.
constexpr std::uint32_t kFreeSkill = static_cast<std::uint32_t>(QuillBase::None);

// The unsigned parameter lets one comparison also reject negative ids once they are cast, as
// setSkillWeight relies on.
bool isSkill(std::uint32_t skill) { return skill < static_cast<std::uint32_t>(EmploymentOffice::SkillCount); }

// A skill by weight: a draw in [0, total] and the first skill whose running sum reaches it.
// Drawn again while the skill is taken, so the three skills of an applicant differ.
std::uint32_t drawSkill(QuillRandom& random, const std::array<float, EmploymentOffice::SkillCount>& weights,
                        const std::array<bool, EmploymentOffice::SkillCount>& taken) {
  // total includes taken skills, so a draw that lands on one is simply repeated; untaken decides
  // whether a repeat can ever succeed.
  float total = 0.0f;
  float untaken = 0.0f;
  for (std::size_t k = 0; k < weights.size(); ++k) {
    total += weights[k];
    if (!taken[k]) untaken += weights[k];
  }
  // Written as a negated test so that a NaN sum also takes this path.
  if (!(untaken > 0.0f)) {
    // No weight left on a free skill: the first free one, without a draw.
    for (std::size_t k = 0; k < taken.size(); ++k)
      if (!taken[k]) return static_cast<std::uint32_t>(k);
    // Reached only when every skill is taken.
    return 0u;
  }
  for (;;) {
    const float x = random.nextFloatBetween(0.0f, total);
    // Defaults to the last skill in case rounding leaves the final running sum just below the
    // draw.
    std::size_t pick = weights.size() - 1;
    float running = 0.0f;
    for (std::size_t k = 0; k < weights.size(); ++k) {
      running += weights[k];
      // E.g. with first weights 1 and 2, a draw of 2.5 passes the sum 1, reaches 3 at the second
      // skill and picks it.
      if (running >= x) {
        pick = k;
        break;
      }
    }
    if (!taken[pick]) return static_cast<std::uint32_t>(pick);
  }
}

// Requested skills first where usable, the free places drawn by weight.
std::array<std::uint32_t, 3> chooseSkills(QuillRandom& random, const std::array<float, EmploymentOffice::SkillCount>& weights,
                                          const std::array<std::uint32_t, 3>& requested) {
  std::array<bool, EmploymentOffice::SkillCount> taken{};
  std::array<std::uint32_t, 3> skills{};
  for (std::size_t i = 0; i < skills.size(); ++i) {
    const std::uint32_t wanted = requested[i];
    // Requests are honoured in order, so a repeated request keeps its first place and the later
    // one is drawn; marking each result taken makes every draw avoid all earlier picks.
    skills[i] = isSkill(wanted) && !taken[wanted] ? wanted : drawSkill(random, weights, taken);
    taken[skills[i]] = true;
  }
  return skills;
}

// Takes int64 so level sums and unchecked saved values are clamped before narrowing to int32.
std::int32_t clampLevel(std::int64_t level) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(level, EmploymentOffice::MinimumLevel,
                                                           EmploymentOffice::MaximumLevel));
}

}  // namespace

// The fixed seed serves only until init seeds the generator or load restores its state.
EmploymentOffice::EmploymentOffice() : mRandom(42) {
  mUpdateCallback.bind<&EmploymentOffice::update>(this);
  mDepartures.fill(EmptyDeparture);
  // Equal weights of 1 until setSkillWeight or a loaded save changes them.
  mSkillWeights.fill(1.0f);
}

void EmploymentOffice::setSkillWeight(std::int32_t skill, float weight) {
  if (!isSkill(static_cast<std::uint32_t>(skill))) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "Job board: no skill %d to weight", skill);
    return;
  }
  mSkillWeights[static_cast<std::size_t>(skill)] = weight;
}

void EmploymentOffice::init(std::uint32_t seed, const TaskCatalogue* tasks, const ActivityCatalogue* activities) {
  // Kept for addSearchedApplicants, which derives each search's generator from it.
  mBoardSeed = seed;
  mRandom.seed(seed);
  mTargetCount = InitialTargetCount;
  mTaskCatalogue = tasks;
  mActivityCatalogue = activities;
  // Empties the slots but keeps skill weights and the search count.
  clear();
  for (std::int32_t slot = 0; slot < InitialTargetCount; ++slot) {
    const std::uint32_t applicantSeed = mRandom.nextUInt();
    // Each seed comes from the board generator, so the whole board follows from seed; the upper
    // level bound is slot + 1 capped at 4, so slot 0 has bound 1 and slots from 3 on have bound 4.
    generateApplicant(slot, applicantSeed, MinimumLevel, std::min(slot + 1, 4), {kFreeSkill, kFreeSkill, kFreeSkill});
    // The 3.5 per slot staggers the first departures: slot 2 leaves between 8.75 and 12.25.
    mDepartures[static_cast<std::size_t>(slot)] =
        static_cast<double>(mRandom.nextFloatBetween(kStayMinimum, kStayMaximum)) + 3.5 * slot;
    mSearched[static_cast<std::size_t>(slot)] = false;
  }
  // Set after the loop because generateApplicant writes a slot directly and does not read the
  // count.
  mApplicantCount = InitialTargetCount;
  sortApplicantsByLevel();
  mInitialized = true;
}

void EmploymentOffice::update(double gameTime) {
  mLastUpdateTime = gameTime;
  bool changed = false;
  // A later applicant that moves into a freed slot waits for the next update.
  for (std::int32_t slot = 0; slot < SlotCount; ++slot) {
    if (gameTime > mDepartures[static_cast<std::size_t>(slot)]) {
      // Notification is held back so one change signal covers the whole update.
      removeApplicant(slot, false);
      changed = true;
    }
  }
  if (gameTime > mNextArrivalTime) {
    while (mApplicantCount >= SlotCount) removeApplicantLeavingFirst();
    // The lowest level missing from the board, so arrivals fill gaps in the level spread.
    const std::int32_t level = nextArrivalLevel();
    // Claims the slot after the last applicant; the loop above has left at least one free.
    const std::int32_t slot = mApplicantCount++;
    generateApplicant(slot, mRandom.nextUInt(), MinimumLevel, level, {kFreeSkill, kFreeSkill, kFreeSkill});
    mSearched[static_cast<std::size_t>(slot)] = false;
    mDepartures[static_cast<std::size_t>(slot)] =
        gameTime + static_cast<double>(mRandom.nextFloatBetween(kStayMinimum, kStayMaximum));
    // A trait could leave the board without a target; one keeps the spacing defined.
    const std::int32_t target = std::max(mTargetCount, 1);
    // The integer quotient widens the gap as the board fills: with a target of 4, four applicants
    // give 3.5 and eight give 6.3, while three give a quotient of 0 and so 0.7.
    mNextArrivalTime = gameTime + (3.5 + static_cast<double>(mApplicantCount / target - 1) * 2.8);
    changed = true;
  }
  // Sorting waits until all removals and the arrival are done, so slot indices stay put during the
  // loops above.
  if (changed) {
    sortApplicantsByLevel();
    notifyChanged();
  }
}

std::int32_t EmploymentOffice::nextArrivalLevel() const {
  // Returns the first level from MinimumLevel to ArrivalLevelLimit held by no applicant; a board
  // holding all of them falls back to MinimumLevel.
  for (std::int32_t level = MinimumLevel; level <= ArrivalLevelLimit; ++level) {
    bool present = false;
    for (std::int32_t slot = 0; slot < mApplicantCount && !present; ++slot)
      present = mApplicants[static_cast<std::size_t>(slot)].mLevel == level;
    if (!present) return level;
  }
  return MinimumLevel;
}

void EmploymentOffice::removeApplicant(std::int32_t index, bool notify) {
  // Out-of-range indices are ignored, which also makes removal from an empty board do nothing.
  if (index < 0 || index >= mApplicantCount) return;
  // Shifts the later applicants down one place, keeping their order and the three arrays in step.
  for (std::int32_t slot = index; slot + 1 < mApplicantCount; ++slot) {
    const auto to = static_cast<std::size_t>(slot);
    mApplicants[to] = std::move(mApplicants[to + 1]);
    mDepartures[to] = mDepartures[to + 1];
    mSearched[to] = mSearched[to + 1];
  }
  const auto last = static_cast<std::size_t>(mApplicantCount - 1);
  // The vacated last slot is reset so it holds nothing stale.
  mApplicants[last] = CharacterProfile{};
  mDepartures[last] = EmptyDeparture;
  mSearched[last] = false;
  --mApplicantCount;
  if (notify) notifyChanged();
}

void EmploymentOffice::removeApplicantLeavingFirst() {
  if (mApplicantCount <= 0) return;
  std::int32_t first = 0;
  for (std::int32_t slot = 1; slot < mApplicantCount; ++slot) {
    // The <= sends ties to the later slot.
    if (mDepartures[static_cast<std::size_t>(slot)] <= mDepartures[static_cast<std::size_t>(first)]) first = slot;
  }
  removeApplicant(first, false);
}

void EmploymentOffice::addApplicant(std::uint32_t seed, std::int32_t lowestLevel, std::int32_t highestLevel,
                                    std::uint32_t skill1, std::uint32_t skill2, std::uint32_t skill3, bool searched,
                                    double stay) {
  while (mApplicantCount >= SlotCount) removeApplicantLeavingFirst();
  const std::int32_t slot = mApplicantCount++;
  generateApplicant(slot, seed, lowestLevel, highestLevel, {skill1, skill2, skill3});
  // The stay is added to the last update time, so callers pass a duration, not an absolute time.
  mDepartures[static_cast<std::size_t>(slot)] = mLastUpdateTime + stay;
  mSearched[static_cast<std::size_t>(slot)] = searched;
  // Sorted and signalled per applicant, so a batch sends one signal per applicant.
  sortApplicantsByLevel();
  notifyChanged();
}

void EmploymentOffice::addSearchedApplicants(const std::array<std::uint32_t, 3>& skills,
                                             const std::array<std::int32_t, 3>& levels) {
  // Counting first gives each search its own generator, seeded from board seed plus count, so a
  // search follows from those two values alone.
  ++mSearchCount;
  QuillRandom random(mBoardSeed + mSearchCount);
  Weights weights;
  weights.fill(1.0f);
  std::int64_t levelSum = 0;
  for (std::size_t i = 0; i < skills.size(); ++i) {
    // A requested skill weighs 2.5 per level plus 5, e.g. level 2 gives 10 against 1 for the rest;
    // the level of an invalid skill still adds to the sum.
    if (isSkill(skills[i])) weights[skills[i]] = 2.5f * static_cast<float>(levels[i]) + 5.0f;
    levelSum += levels[i];
  }
  // The level range is the sum plus or minus 2, clamped to the board's limits.
  const std::int32_t highest = clampLevel(levelSum + 2);
  // Keeps the range non-empty: a level sum above 12 would put the lowest level over the highest.
  const std::int32_t lowest = std::min(clampLevel(levelSum - 2), highest);
  // The low two bits give 0 to 3, so a search adds 2 to 5 applicants, each of which may push out
  // the one leaving first.
  const std::uint32_t count = (random.nextUInt() & 3u) + 2u;
  for (std::uint32_t n = 0; n < count; ++n) {
    // These weights only shape this draw; generateApplicant keeps the three drawn skills because
    // they are valid and distinct.
    const std::array<std::uint32_t, 3> drawn = chooseSkills(random, weights, {kFreeSkill, kFreeSkill, kFreeSkill});
    // Stay is drawn before the seed; swapping them changes every later applicant of the search.
    const double stay = static_cast<double>(random.nextFloatBetween(kStayMinimum, kStayMaximum));
    const std::uint32_t seed = random.nextUInt();
    addApplicant(seed, lowest, highest, drawn[0], drawn[1], drawn[2], true, stay);
  }
}

void EmploymentOffice::generateApplicant(std::int32_t slot, std::uint32_t seed, std::int32_t lowestLevel,
                                         std::int32_t highestLevel, const std::array<std::uint32_t, 3>& requestedSkills) {
  // A generator of its own makes the applicant a function of seed, range and requested skills,
  // which save and load rely on.
  QuillRandom random(seed);
  const std::int32_t lowest = lowestLevel;
  // A highest level below the lowest is raised to it, so the span is at least 1.
  const std::int32_t highest = std::max(highestLevel, lowestLevel);
  const auto span = static_cast<std::uint32_t>(highest - lowest + 1);
  // E.g. lowest 1 and highest 4 give a span of 4 and a level of 1 plus the draw mod 4.
  const auto level = static_cast<std::int32_t>(static_cast<std::uint32_t>(lowest) + random.nextUInt() % span);
  // Skills are drawn after the level from the same generator, so this order is part of what a seed
  // produces.
  const std::array<std::uint32_t, 3> skills = chooseSkills(random, mSkillWeights, requestedSkills);

  GenerationRequest request;
  request.mSeed = seed;
  request.mLevel = static_cast<std::uint32_t>(level);
  request.mLowestLevel = static_cast<std::uint32_t>(lowest);
  request.mHighestLevel = static_cast<std::uint32_t>(highest);
  for (std::size_t i = 0; i < skills.size(); ++i) request.mSkills[i] = skills[i];
  request.mRequestFlag = 1;

  CharacterProfile& profile = mApplicants[static_cast<std::size_t>(slot)];
  // Reset before filling so nothing of the slot's previous applicant survives.
  profile = CharacterProfile{};
  profile.mIdentity.mRequest = request;
  profile.mIdentity.mProfileSeed = seed;
  profile.mLevel = level;
  for (std::size_t i = 0; i < skills.size(); ++i)
    profile.mSkills[i].mDefinition.mSkillId = static_cast<std::int32_t>(skills[i]);
  // Without a profile source the applicant keeps only its level, skills and identity.
  if (mProfileSource) mProfileSource->generateProfile(request, profile, mActivityCatalogue, mTaskCatalogue);
}

void EmploymentOffice::sortApplicantsByLevel() {
  const auto n = static_cast<std::size_t>(mApplicantCount);
  if (n < 2) return;
  auto levelOf = [this](std::size_t slot) { return mApplicants[slot].mLevel; };
  // Only pairs whose first applicant is unsearched are tested: a searched one after it, or a lower
  // level, means sorting is needed; order among searched applicants is not checked.
  bool unordered = false;
  for (std::size_t slot = 1; slot < n && !unordered; ++slot) {
    unordered = !mSearched[slot - 1] && (mSearched[slot] || levelOf(slot) < levelOf(slot - 1));
  }
  if (!unordered) return;

  auto moveTo = [this](std::size_t from, std::size_t to) {
    // Shifts [to, from) up one place and puts the applicant of `from` at `to`.
    CharacterProfile profile = std::move(mApplicants[from]);
    const double departure = mDepartures[from];
    const bool searched = mSearched[from];
    for (std::size_t k = from; k > to; --k) {
      mApplicants[k] = std::move(mApplicants[k - 1]);
      mDepartures[k] = mDepartures[k - 1];
      mSearched[k] = mSearched[k - 1];
    }
    mApplicants[to] = std::move(profile);
    mDepartures[to] = departure;
    mSearched[to] = searched;
  };
  // Stable insertion sort by level, lowest first.
  for (std::size_t slot = 1; slot < n; ++slot) {
    // Compares against levelOf(slot) before any move, so the applicant being inserted is read in
    // its old place.
    std::size_t to = slot;
    while (to > 0 && levelOf(to - 1) > levelOf(slot)) --to;
    if (to != slot) moveTo(slot, to);
  }
  // Each searched applicant to the front: they end up highest level first.
  for (std::size_t slot = 1; slot < n; ++slot) {
    // Scanning upward and moving each searched applicant to slot 0 puts the last one moved in
    // front.
    if (mSearched[slot]) moveTo(slot, 0);
  }
}

void EmploymentOffice::clear() {
  // Leaves weights, generator, search count and arrival time as they are.
  mApplicants.fill(CharacterProfile{});
  mDepartures.fill(EmptyDeparture);
  mSearched.fill(false);
  mApplicantCount = 0;
}

void EmploymentOffice::save(OrvantaPB::JobBoard& out) const {
  for (std::int32_t slot = 0; slot < mApplicantCount; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    // Only the generation request is saved; the profile is rebuilt from it on load.
    const GenerationRequest& request = mApplicants[s].mIdentity.mRequest;
    OrvantaPB::ApplicantSaveData* applicant = out.add_applicants();
    applicant->set_seed(request.mSeed);
    applicant->set_min_level(request.mLowestLevel);
    applicant->set_max_level(request.mHighestLevel);
    applicant->set_skill_1(request.mSkills[0]);
    applicant->set_skill_2(request.mSkills[1]);
    applicant->set_skill_3(request.mSkills[2]);
    // The absolute departure time, not the remaining stay.
    applicant->set_leave_time(mDepartures[s]);
    applicant->set_marked(mSearched[s]);
  }
  for (float weight : mSkillWeights) out.add_skill_weights(weight);
  mRandom.save(*out.mutable_random());
  out.set_next_refresh_time(mNextArrivalTime);
  // 0 is written when there is no profile source.
  out.set_character_id_counter(mProfileSource ? mProfileSource->nextCharacterId() : 0u);
  out.set_generated_applicants(mSearchCount);
}

void EmploymentOffice::load(const OrvantaPB::JobBoard& in) {
  // Extra saved weights are ignored and missing ones keep their current value; they are set before
  // any applicant is replayed, since generateApplicant draws skills with them.
  const int weights = std::min(in.skill_weights_size(), SkillCount);
  for (int k = 0; k < weights; ++k) mSkillWeights[static_cast<std::size_t>(k)] = in.skill_weights(k);
  clear();
  // addApplicant draws nothing from this generator, so the restored state continues unchanged
  // after the replay.
  mRandom.load(in.random());
  mNextArrivalTime = in.next_refresh_time();
  mSearchCount = in.generated_applicants();
  // The departure times are stored as they stand: with the clock at 0 the stay is the time.
  const double clock = mLastUpdateTime;
  mLastUpdateTime = 0.0;
  // At most SlotCount records are replayed; later ones are dropped.
  const int count = std::min(in.applicants_size(), SlotCount);
  for (int n = 0; n < count; ++n) {
    const OrvantaPB::ApplicantSaveData& saved = in.applicants(n);
    // A damaged or foreign record must not give levels outside the board's range.
    const std::int32_t highest = clampLevel(saved.max_level());
    const std::int32_t lowest = std::min(clampLevel(saved.min_level()), highest);
    // Replaying through addApplicant sorts and signals after every record.
    addApplicant(saved.seed(), lowest, highest, saved.skill_1(), saved.skill_2(), saved.skill_3(), saved.marked(),
                 saved.leave_time());
  }
  // Puts back the clock of the running session.
  mLastUpdateTime = clock;
  mInitialized = true;
}

}  // namespace Quill::FarlaneBase
