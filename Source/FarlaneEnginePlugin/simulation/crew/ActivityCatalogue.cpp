/*
 * Builds the catalogue's contents in a fixed order and hands out shared copies of activity
 * definitions afterwards. fill connects the tooltip provider, gives each need a tooltip key, then
 * writes the animation sets, the ten needs from the constant table below, the activity rows and
 * the name lists. It then empties the shared-list cache and marks the catalogue filled. Needs are
 * written before activities because rows with the third-of-growth marker read need rates. Only the
 * shared-list cache is guarded by a mutex.
 */
#include "simulation/crew/ActivityCatalogue.h"

#include <algorithm>

namespace Quill::FarlaneBase {

// Starts default-constructed; the activity table copies its current value into the toilet-floor
// row on each fill, so it must be set before fill to take effect.
ActivityFactory TakingDumpActivityFactory;

ActivityCatalogue::ActivityCatalogue() {
  // The delegate targets this object, so it answers from this catalogue's needs once fill connects
  // it to a request source.
  mTooltipProvider.bind<&ActivityCatalogue::lookupTooltip>(this);
}

ActivityCatalogue::~ActivityCatalogue() = default;

void ActivityCatalogue::fill(const CrewDataServices& services, const NeedCreators& needCreators,
                             const ActivityCreators& activityCreators) {
  // Without a request source the provider stays unconnected and no need tooltips are answered.
  if (services.tooltipRequests) mTooltipProvider.connect(*services.tooltipRequests);
  // Runs before fillNeeds, which writes every other need field but not mTooltipKey, so the keys
  // survive.
  assignTooltipKeys(services);
  fillAnimationSets();
  fillNeeds(services, needCreators);
  // Must follow fillNeeds: rows with the third-of-growth marker divide the need's freshly written
  // mRate.
  fillActivities(services, activityCreators);
  fillNames(services);
  {
    // Lists built before this fill hold copies of the old definitions; clearing makes the next
    // request rebuild them, while holders of an old pointer keep their old copy.
    const std::lock_guard<std::mutex> lock(mSharedMutex);
    mShared.clear();
  }
  mFilled = true;
}

// The lock covers both lookup and build, so two threads asking for the same ids get one shared
// list.
std::shared_ptr<const std::vector<ActivityDefinition>> ActivityCatalogue::sharedDefinitions(
    std::span<const std::int32_t> ids) const {
  const std::lock_guard<std::mutex> lock(mSharedMutex);
  for (const SharedList& shared : mShared) {
    // The four-iterator form also compares lengths, so a match needs the same ids in the same
    // order: {3, 1} does not match {1, 3}.
    if (std::equal(shared.ids.begin(), shared.ids.end(), ids.begin(), ids.end())) return shared.definitions;
  }
  auto definitions = std::make_shared<std::vector<ActivityDefinition>>();
  definitions->reserve(ids.size());
  // Each id must be a valid activity index, since activity() indexes the array directly.
  for (std::int32_t id : ids) definitions->push_back(activity(id));
  mShared.push_back({std::vector<std::int32_t>(ids.begin(), ids.end()), definitions});
  return definitions;
}

void ActivityCatalogue::assignTooltipKeys(const CrewDataServices& services) {
  for (NeedDefinition& need : mNeeds) need.mTooltipKey = services.takeTooltipKey();
}

void ActivityCatalogue::lookupTooltip(std::int32_t key, std::string* title, std::string* body) {
  // Returns when either pointer is null or either string already holds text, so an earlier answer
  // is kept; the title is never written.
  if (!title || !body || !title->empty() || !body->empty()) return;
  // The first need with a matching key wins; an unknown key leaves both strings empty.
  for (const NeedDefinition& need : mNeeds) {
    if (need.mTooltipKey == key) {
      *body = need.mName;
      return;
    }
  }
}

namespace {

struct NeedRow {
  TempNeeds::Enum id;
  float rate;
  std::int32_t nameText, descriptionText, statusText;  // 0: no localised text
  bool flag;
  float weighting;
  std::int32_t icon;
  bool shown;
  float criticalThreshold;
  float moraleFactor;
  NeedCreator::Enum creator;
};

// A rate of one seventh is about 0.143 growth per game day; the activity table's third-of-growth
// marker turns it into an effect of about -0.0476.
constexpr float OneSeventh = 1.0f / 7.0f;

// clang-format off
constexpr NeedRow NeedTable[] = {
  {TempNeeds::NeedForHealth,            -0.075f,    641, 642, 643, true,  0.0f, 46,   true,  0.5f,  0.4f, NeedCreator::Health},
  {TempNeeds::NeedForFood,              OneSeventh, 644, 645, 646, false, 1.0f, 44,   true,  0.75f, 0.2f, NeedCreator::Food},
  {TempNeeds::NeedForSleep,             0.5f,       647, 648, 649, true,  1.0f, 50,   true,  0.75f, 0.3f, NeedCreator::Sleep},
  {TempNeeds::NeedForToilet,            OneSeventh, 653, 654, 655, false, 1.0f, 52,   true,  0.75f, 0.1f, NeedCreator::Default},
  {TempNeeds::NeedForSocialInteraction, OneSeventh, 0,   0,   0,   false, 1.0f, 51,   true,  1.1f,  0.1f, NeedCreator::Default},
  {TempNeeds::NeedForFitness,           OneSeventh, 659, 660, 661, false, 1.0f, 43,   true,  1.1f,  0.1f, NeedCreator::Default},
  {TempNeeds::NeedForEntertainment,     OneSeventh, 650, 651, 652, false, 1.0f, 42,   true,  1.1f,  0.1f, NeedCreator::Default},
  {TempNeeds::NeedForHygiene,           OneSeventh, 662, 663, 664, false, 1.0f, 41,   true,  1.1f,  0.1f, NeedCreator::Default},
  {TempNeeds::NeedForSitting,           0.0f,       0,   0,   0,   false, 1.0f, 42,   false, 1.1f,  0.0f, NeedCreator::Default},
  {TempNeeds::NeedForTreatment,         0.0f,       0,   0,   0,   false, 1.0f, NoId, false, 1.1f,  0.0f, NeedCreator::Default},
};
// clang-format on
static_assert(sizeof(NeedTable) / sizeof(NeedTable[0]) == TempNeeds::NumberOfNeeds);

}  // namespace

void ActivityCatalogue::fillNeeds(const CrewDataServices& services, const NeedCreators& creators) {
  // Ordered to match NeedCreator values 0 to 3 so row.creator indexes it directly; a new creator
  // value needs an entry here.
  const NeedFactory byCreator[] = {creators.need, creators.health, creators.food, creators.sleep};
  for (const NeedRow& row : NeedTable) {
    // Rows are placed by id, not table position; the static_assert only checks the count, so each
    // id must appear exactly once.
    NeedDefinition& need = mNeeds[row.id];
    need.mNeedId = row.id;
    need.mRate = row.rate;
    need.mNameTextId = row.nameText;
    need.mDescriptionTextId = row.descriptionText;
    need.mStatusTextId = row.statusText;
    if (row.id == TempNeeds::NeedForSitting) {
      // This need was never given texts; the crew screen hides it, so its identifier stands in.
      need.mName = need.mDescription = need.mStatusText = "NeedForSitting";
    } else {
      // A zero text id yields an empty string without a lookup, as for the social interaction and
      // treatment rows.
      need.mName = row.nameText ? services.text(row.nameText) : std::string();
      need.mDescription = row.descriptionText ? services.text(row.descriptionText) : std::string();
      need.mStatusText = row.statusText ? services.text(row.statusText) : std::string();
    }
    need.mFlag = row.flag;
    need.mActivityWeighting = row.weighting;
    need.mIconId = row.icon;
    need.mShown = row.shown;
    need.mCriticalThreshold = row.criticalThreshold;
    need.mMoraleFactor = row.moraleFactor;
    need.mCreator = row.creator;
    need.mFactory = byCreator[row.creator];
  }
}

void ActivityCatalogue::fillNames(const CrewDataServices& services) {
  auto localised = [&](NamedEntry& entry, std::int32_t id, std::int32_t text) {
    entry.mId = id;
    entry.mTextId = text;
    entry.mName = services.text(text);
  };
  localised(mRaces[0], TempRace::HumanRace, 711);
  localised(mRaces[1], TempRace::AlienRace, 712);
  localised(mRaces[2], TempRace::RobotRace, 713);
  // Slots 3 to 5 are reset to the default entry, so a refill leaves nothing from before.
  for (int i = 3; i < RaceCount; ++i) mRaces[i] = NamedEntry{};

  localised(mGenders[0], TempGender::Male, 715);
  localised(mGenders[1], TempGender::Female, 714);
  // The robot gender reuses the robot race's text 713.
  localised(mGenders[2], TempGender::Robot, 713);
  localised(mGenders[3], TempGender::Hybrid, 716);

  // Aggregate order is id, name, text id, so these are plain names with text id 0.
  mReligions[0] = {TempReligion::Pastafari, "Pastafari", 0};
  mReligions[1] = {TempReligion::Quillian, "Quillian", 0};
  mReligions[2] = {TempReligion::Atheist, "Atheist", 0};

  // Three variants per morale state, in state order Bad, Low, Average, High.
  const std::int32_t morale[MoraleTextCount] = {1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // moraleText reads index moraleState * 3 + variant; state 1, variant 2 reads index 5, which
  // holds 6.
  for (int i = 0; i < MoraleTextCount; ++i) mMoraleTexts[i] = morale[i];
}

void ActivityCatalogue::mergeDefinition(ActivityDefinition& target, const ActivityDefinition& source) {
  target.mId = source.mId;
  target.mWearRate = source.mWearRate;
  target.mDirtRate = source.mDirtRate;
  target.mNeedRateFactor = source.mNeedRateFactor;
  target.mDuration = source.mDuration;
  target.mTrainingRate = source.mTrainingRate;
  target.mName = source.mName;
  target.mNameTextId = source.mNameTextId;
  target.mStation = source.mStation;
  for (int i = 0; i < 3; ++i) target.mLocalOffset[i] = source.mLocalOffset[i];
  target.mFacing = source.mFacing;
  target.mAnchorPartName = source.mAnchorPartName;
  target.mAnimationSet = source.mAnimationSet;
  target.mSoundEvent = source.mSoundEvent;
  for (int i = 0; i < ActivityDefinition::SkillPairCount; ++i) target.mSkillPairs[i] = source.mSkillPairs[i];
  target.mFactory = source.mFactory;
  target.mCreator = source.mCreator;

  // Pairs match by position, not need id: target {Food, -4} with source {Food, -6} ends at -6, an
  // empty target slot takes the source pair, and a different need in the target slot stays.
  for (int i = 0; i < ActivityDefinition::NeedEffectCount; ++i) {
    const NeedEffectPair& from = source.mNeedEffects[i];
    NeedEffectPair& to = target.mNeedEffects[i];
    // An empty source pair never clears a filled target pair.
    if (from.needId == NoId) continue;
    if (to.needId == NoId) to = from;
    else if (to.needId == from.needId && from.rate < to.rate) to.rate = from.rate;
  }

  // A null source entry keeps the target's name, so two merges keep every part name either source
  // sets, the later one winning per slot.
  auto overlay = [](const char** to, const char* const* from, int count) {
    for (int i = 0; i < count; ++i)
      if (from[i] != nullptr) to[i] = from[i];
  };
  overlay(target.mPropPartNames, source.mPropPartNames, ActivityDefinition::PropPartCount);
  overlay(target.mRoomPartNames, source.mRoomPartNames, ActivityDefinition::RoomPartCount);
  overlay(target.mExtraPartNamesA, source.mExtraPartNamesA, ActivityDefinition::ExtraPartCount);
  overlay(target.mExtraPartNamesB, source.mExtraPartNamesB, ActivityDefinition::ExtraPartCount);
}

}  // namespace Quill::FarlaneBase
