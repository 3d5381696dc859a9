/*
 * Fills the catalogue's tables in the order that fill sets: traits, relation text groups, task
 * definitions, skills, specials, tooltip keys and the unique crew profiles. Rows from the static
 * tables below are copied into arrays indexed by their ids, then completed with activity
 * definitions from the activity catalogue and factories from the creator tables. Tooltip keys are
 * handed out after the copies because the rows carry none. The tooltip provider, bound in the
 * constructor, later answers requests by searching the filled tables for a key. Unique profiles
 * come last because they copy skill definitions and scan the task definitions.
 */
#include "simulation/crew/TaskCatalogue.h"

#include "simulation/crew/ActivityCatalogue.h"

#include <cmath>

namespace Quill::FarlaneBase {

// Need ids in the order they are written into a profile's mNeeds by addPersonalNeedsAndActivities;
// the array is sized by NeedEntryCount, so each slot lines up with one need entry.
const std::int32_t TaskCatalogue::PersonalNeeds[CharacterProfile::NeedEntryCount] = {
    TempNeeds::NeedForHealth,  TempNeeds::NeedForSleep,   TempNeeds::NeedForFood,
    TempNeeds::NeedForToilet,  TempNeeds::NeedForHygiene, TempNeeds::NeedForFitness,
    TempNeeds::NeedForEntertainment, TempNeeds::NeedForSocialInteraction, TempNeeds::NeedForTreatment,
};

// Activities a crew member does for themselves; the whole list is resolved at once through
// sharedDefinitions when a profile is completed.
const std::int32_t TaskCatalogue::PersonalActivities[17] = {
    TempActivities::GetHealing_FirstAid, TempActivities::GetHealing_Medic,      TempActivities::Sleep_Bed,
    TempActivities::Sleep_Floor,         TempActivities::Eat_SnackBay,          TempActivities::Eat_Kitchen,
    TempActivities::WatchTV_LeftChair,   TempActivities::WatchTV_RightChair,    TempActivities::Fitness_TreadMill,
    TempActivities::Fitness_WeightLifting, TempActivities::TakingDump_Toilet,   TempActivities::TakingDump_Floor,
    TempActivities::Showering,           TempActivities::PlayArcade,            TempActivities::Dance_Party,
    TempActivities::Drink_Party,         TempActivities::Idle,
};

TaskCatalogue::TaskCatalogue() {
  // The provider calls lookupTooltip on this object's address, so the catalogue has to stay where
  // it is once fill has connected the provider.
  mTooltipProvider.bind<&TaskCatalogue::lookupTooltip>(this);
}

TaskCatalogue::~TaskCatalogue() = default;

void TaskCatalogue::fill(const CrewDataServices& services, const ActivityCatalogue& activities,
                         const TaskCreators& taskCreators, const SpecialCreators& specialCreators) {
  // Stored before anything else because lookupTooltip reads texts through it.
  mTexts = services.texts;
  // Without a request signal the provider is never connected, and no tooltip reaches
  // lookupTooltip.
  if (services.tooltipRequests) mTooltipProvider.connect(*services.tooltipRequests);
  fillTraits();
  fillRelationGroups();
  // Tasks and skills must be filled before fillUniqueProfiles, which copies skill definitions from
  // mSkills and lets assignDefaultTasks scan mTasks.
  fillTasks(activities, taskCreators);
  fillSkills();
  fillSpecials(specialCreators);
  assignTooltipKeys(services);  // after the tables, which carry none
  fillUniqueProfiles(activities);
}

// Keys are drawn in a fixed sequence (skills, then specials, then traits), and every slot of each
// array takes one, empty slots included, so the keys depend on the array sizes as well as on the
// rows.
void TaskCatalogue::assignTooltipKeys(const CrewDataServices& services) {
  for (SkillDefinition& s : mSkills) s.mTooltipKey = services.takeTooltipKey();
  for (SpecialDefinition& s : mSpecials) s.mTooltipKey = services.takeTooltipKey();
  for (CharacterTraitDefinition& t : mTraits) t.mTooltipKey = services.takeTooltipKey();
}

// Each group gets a title and two runs of text ids 20 apart per group; for group 1, text index 2:
// title 3170, first 3069 + 20 + 2 = 3091, second 3079 + 22 = 3101.
void TaskCatalogue::fillRelationGroups() {
  for (int g = 0; g < RelationGroupCount; ++g) {
    RelationTextGroup& group = mRelationGroups[g];
    group.mGroupIndex = g;
    group.mTitleTextId = 3169 + g;
    for (int i = 0; i < RelationTextGroup::TextCount; ++i) {
      group.mFirstTexts[i] = 3069 + 20 * g + i;
      group.mSecondTexts[i] = 3079 + 20 * g + i;
    }
  }
}

namespace {

// Task environment flags for stations that serve in both flight and fight.
constexpr std::int32_t Both = FlightEnvironment | FightEnvironment;

// The activity is named by id here and filled from the activity catalogue; the factory comes from
// the task class.
// clang-format off
const TaskDefinition TaskTable[] = {
  {.mTaskId = TempTask::CleanRoomTask,           .mActivity = {.mId = TempActivities::Cleaning},           .mRequiredSkill = TempSkills::CleaningSkill,  .mAnimationFactor = 0.5f, .mNameTextId = 674, .mIconNumber = 79, .mCommandIconId = 0,  .mEnvironmentFlags = Both,              .mTaskClass = TaskClass::CleaningTask},
  {.mTaskId = TempTask::RepairRoomTask,          .mActivity = {.mId = TempActivities::Repairing},          .mRequiredSkill = TempSkills::RepairingSkill, .mAnimationFactor = 0.8f, .mNameTextId = 684, .mIconNumber = 80, .mCommandIconId = 0,  .mEnvironmentFlags = Both,              .mTaskClass = TaskClass::RepairTask},
  {.mTaskId = TempTask::PilotShipTask,           .mActivity = {.mId = TempActivities::Piloting},           .mRequiredSkill = TempSkills::PilotingSkill,  .mAnimationFactor = 0.8f, .mNameTextId = 683, .mIconNumber = 81, .mCommandIconId = 0,  .mEnvironmentFlags = FlightEnvironment, .mTaskClass = TaskClass::PilotTask},
  {.mTaskId = TempTask::PilotShipSpaceFightTask, .mActivity = {.mId = TempActivities::PilotingSpaceFight}, .mRequiredSkill = TempSkills::PilotingSkill,  .mAnimationFactor = 0.8f, .mNameTextId = 683, .mIconNumber = 81, .mCommandIconId = 0,  .mEnvironmentFlags = FightEnvironment,  .mTaskClass = TaskClass::PilotTask},
  {.mTaskId = TempTask::DoingScienceTask,        .mActivity = {.mId = TempActivities::DoScience},          .mRequiredSkill = TempSkills::DoScienceSkill, .mAnimationFactor = 0.8f, .mNameTextId = 676, .mIconNumber = 82, .mCommandIconId = 0,  .mEnvironmentFlags = FlightEnvironment, .mTaskClass = TaskClass::ScienceTask},
  {.mTaskId = TempTask::CalibratingSickbayTask,  .mActivity = {.mId = TempActivities::CalibratingSickbay}, .mRequiredSkill = TempSkills::MedicSkill,     .mAnimationFactor = 0.8f, .mNameTextId = 673, .mIconNumber = 83, .mCommandIconId = 0,  .mEnvironmentFlags = Both,              .mTaskClass = TaskClass::CalibratingSickbayTask},
  {.mTaskId = TempTask::ManGunTurretTask,        .mActivity = {.mId = TempActivities::ManGunTurret},       .mRequiredSkill = TempSkills::ManTurretSkill, .mAnimationFactor = 0.8f, .mNameTextId = 681, .mIconNumber = 84, .mCommandIconId = 26, .mEnvironmentFlags = FightEnvironment,  .mTaskClass = TaskClass::ManTurretTask},
  {.mTaskId = TempTask::ManTorpedoTurretTask,    .mActivity = {.mId = TempActivities::ManTorpedo},         .mRequiredSkill = TempSkills::ManTurretSkill, .mAnimationFactor = 0.8f, .mNameTextId = 682, .mIconNumber = 85, .mCommandIconId = 27, .mEnvironmentFlags = FightEnvironment,  .mTaskClass = TaskClass::ManTurretTask},
  {.mTaskId = TempTask::ManCannonTask,           .mActivity = {.mId = TempActivities::ManCannon},          .mRequiredSkill = TempSkills::ManTurretSkill, .mAnimationFactor = 0.8f, .mNameTextId = 680, .mIconNumber = 86, .mCommandIconId = 28, .mEnvironmentFlags = FightEnvironment,  .mTaskClass = TaskClass::ManTurretTask},
  {.mTaskId = TempTask::HackingTask,             .mActivity = {.mId = TempActivities::Hacking},            .mRequiredSkill = TempSkills::HackingSkill,   .mAnimationFactor = 0.8f, .mNameTextId = 678, .mIconNumber = 88, .mCommandIconId = 0,  .mEnvironmentFlags = FightEnvironment,  .mTaskClass = TaskClass::HackingTask},
  {.mTaskId = TempTask::CookingTask,             .mActivity = {.mId = TempActivities::Cooking},            .mRequiredSkill = TempSkills::CookingSkill,   .mAnimationFactor = 0.8f, .mNameTextId = 675, .mIconNumber = 87, .mCommandIconId = 0,  .mEnvironmentFlags = Both,              .mTaskClass = TaskClass::CookFoodKichenTask},
  {.mTaskId = TempTask::ActivateShieldTask,      .mActivity = {.mId = TempActivities::ActivateShield},     .mRequiredSkill = TempSkills::DoScienceSkill, .mAnimationFactor = 0.8f, .mNameTextId = 672, .mIconNumber = 82, .mCommandIconId = 36, .mEnvironmentFlags = FightEnvironment,  .mTaskClass = TaskClass::ActivateShieldTask},
  // LearningTask has no definition: it keeps id 9999 and creates nothing.
};

// Copied into mSkills by skill id; the tooltip key is added later by assignTooltipKeys.
const SkillDefinition SkillTable[] = {
  {.mSkillId = TempSkills::CleaningSkill,  .mNameTextId = 724, .mStanding = -1, .mDescriptionTextId = 725, .mWeight = 0.25f, .mIconNumber = 79},
  {.mSkillId = TempSkills::RepairingSkill, .mNameTextId = 726, .mStanding = -1, .mDescriptionTextId = 733, .mWeight = 1.0f,  .mIconNumber = 80},
  {.mSkillId = TempSkills::PilotingSkill,  .mNameTextId = 727, .mStanding = +1, .mDescriptionTextId = 734, .mWeight = 2.0f,  .mIconNumber = 81},
  {.mSkillId = TempSkills::DoScienceSkill, .mNameTextId = 728, .mStanding = +1, .mDescriptionTextId = 735, .mWeight = 4.0f,  .mIconNumber = 82},
  {.mSkillId = TempSkills::MedicSkill,     .mNameTextId = 729, .mStanding = +1, .mDescriptionTextId = 736, .mWeight = 3.0f,  .mIconNumber = 83},
  {.mSkillId = TempSkills::ManTurretSkill, .mNameTextId = 730, .mStanding = 0,  .mDescriptionTextId = 737, .mWeight = 3.0f,  .mIconNumber = 84},
  {.mSkillId = TempSkills::HackingSkill,   .mNameTextId = 731, .mStanding = +1, .mDescriptionTextId = 738, .mWeight = 3.0f,  .mIconNumber = 88},
  {.mSkillId = TempSkills::CookingSkill,   .mNameTextId = 732, .mStanding = +1, .mDescriptionTextId = 739, .mWeight = 3.0f,  .mIconNumber = 87},
};

// The factory comes from the special class.
const SpecialDefinition SpecialTable[] = {
  {.mSpecialId = ModificatorType::HogMod,           .mNameTextId = 740,  .mDescriptionTextId = 746,  .mSpecialClass = SpecialClass::HogModClass},
  {.mSpecialId = ModificatorType::SuperBrainMod,    .mNameTextId = 741,  .mDescriptionTextId = 747,  .mSpecialClass = SpecialClass::Modificator},
  {.mSpecialId = ModificatorType::GamerMod,         .mNameTextId = 742,  .mDescriptionTextId = 748,  .mSpecialClass = SpecialClass::GamerModClass},
  {.mSpecialId = ModificatorType::HypochondriacMod, .mNameTextId = 743,  .mDescriptionTextId = 749,  .mSpecialClass = SpecialClass::Modificator},
  {.mSpecialId = ModificatorType::SportsAceMod,     .mNameTextId = 744,  .mDescriptionTextId = 750,  .mSpecialClass = SpecialClass::SportsAceModClass},
  {.mSpecialId = ModificatorType::EntertainerMod,   .mNameTextId = 745,  .mDescriptionTextId = 751,  .mSpecialClass = SpecialClass::EntertainerModClass},
  {.mSpecialId = ModificatorType::AsketMod,         .mNameTextId = 5180, .mDescriptionTextId = 5181, .mSpecialClass = SpecialClass::AsketModClass},
  {.mSpecialId = ModificatorType::LandMod,          .mNameTextId = 5182, .mDescriptionTextId = 5183, .mSpecialClass = SpecialClass::LandModClass},
  {.mSpecialId = ModificatorType::FumblerMod,       .mNameTextId = 5184, .mDescriptionTextId = 5185, .mSpecialClass = SpecialClass::Modificator},
  {.mSpecialId = ModificatorType::CluttererMod,     .mNameTextId = 5186, .mDescriptionTextId = 5187, .mSpecialClass = SpecialClass::Modificator},
};

// A starting skill of a unique crew member, with its level in steps of 0.2.
struct UniqueSkill {
  TempSkills::Enum skill;
  float level;
};

// One hand-made crew member; fillUniqueProfiles turns it into a full CharacterProfile.
struct UniqueRow {
  UniqueCrewMember::Enum index;
  const char* name;
  std::int32_t quoteText;
  TempRace::Enum race;
  TempGender::Enum gender;
  TempReligion::Enum religion;
  std::int32_t level;
  UniqueSkill skills[3];
  ModificatorType::Enum specials[3];  // gained on promotion from level 1, 3 and 5
};

// Each row lands in mUniqueProfiles at its index, so the order of rows here does not matter.
constexpr UniqueRow UniqueTable[] = {
  // gunner
  {UniqueCrewMember::BrakkaThuul,   "Brakka Thuul",   3062, TempRace::AlienRace, TempGender::Male,   TempReligion::Quillian,  8,
   {{TempSkills::ManTurretSkill, 1.0f}, {TempSkills::CleaningSkill, 0.4f}, {TempSkills::CookingSkill, 0.2f}},
   {ModificatorType::HogMod, ModificatorType::GamerMod, ModificatorType::HypochondriacMod}},
  // hacker
  {UniqueCrewMember::NiaCastellane, "Nia Castellane", 3063, TempRace::HumanRace, TempGender::Female, TempReligion::Pastafari, 6,
   {{TempSkills::HackingSkill, 1.0f}, {TempSkills::RepairingSkill, 0.2f}, {TempSkills::MedicSkill, 0.0f}},
   {ModificatorType::EntertainerMod, ModificatorType::GamerMod, ModificatorType::SportsAceMod}},
  // pilot
  {UniqueCrewMember::ZorvexAmbrin,  "Zorvex Ambrin",  3064, TempRace::AlienRace, TempGender::Male,   TempReligion::Pastafari, 9,
   {{TempSkills::PilotingSkill, 1.0f}, {TempSkills::DoScienceSkill, 0.6f}, {TempSkills::CleaningSkill, 0.2f}},
   {ModificatorType::HypochondriacMod, ModificatorType::SuperBrainMod, ModificatorType::HogMod}},
  // beginner
  {UniqueCrewMember::PipOolani,     "Pip Oolani",     3067, TempRace::AlienRace, TempGender::Female, TempReligion::Quillian,  2,
   {{TempSkills::CookingSkill, 0.2f}, {TempSkills::DoScienceSkill, 0.2f}, {TempSkills::RepairingSkill, 0.0f}},
   {ModificatorType::HogMod, ModificatorType::EntertainerMod, ModificatorType::SportsAceMod}},
};
// clang-format on

// Trait groups: diets, hobbies, beliefs; names and second ids run consecutively.
struct TraitGroup {
  // First slot in mTraits for the group.
  int firstRecord;
  int count;
  std::int32_t firstNameText;
  // Second ids run on from this one, one per trait.
  std::int32_t firstSecondId;
};
// Diets fill slots 0 to 2 with names 1151 to 1153 and second ids 279 to 281; hobbies slots 3 to 7;
// beliefs slots 8 to 14 with names 1159 to 1165 and second ids 287 to 293.
constexpr TraitGroup TraitGroups[] = {{0, 3, 1151, 279}, {3, 5, 1154, 282}, {8, 7, 1159, 287}};

}  // namespace

void TaskCatalogue::fillTasks(const ActivityCatalogue& activities, const TaskCreators& creators) {
  // Every slot is reset first, so ids without a row keep a default definition.
  for (TaskDefinition& t : mTasks) t = TaskDefinition{};
  for (const TaskDefinition& row : TaskTable) {
    // The row's task id indexes the array directly, so each id in the table must be within mTasks.
    TaskDefinition& t = mTasks[row.mTaskId];
    t = row;
    // Replaces the id-only activity of the row with the full definition from the activity
    // catalogue.
    t.mActivity = activities.activity(row.mActivity.mId);
    // Every task gets 2.0 here, whatever its row holds.
    t.mSecondFactor = 2.0f;
    // The factory is chosen by task class, so all three turret rows share one creator.
    t.mFactory = creators.byClass[row.mTaskClass];
  }
}

void TaskCatalogue::fillSkills() {
  // Indexed by skill id; slots without a row keep their earlier contents.
  for (const SkillDefinition& row : SkillTable) mSkills[row.mSkillId] = row;
}

void TaskCatalogue::fillSpecials(const SpecialCreators& creators) {
  for (const SpecialDefinition& row : SpecialTable) {
    SpecialDefinition& s = mSpecials[row.mSpecialId];
    s = row;
    // As with tasks, the factory is taken from the creator table by special class.
    s.mFactory = creators.byClass[row.mSpecialClass];
  }
}

void TaskCatalogue::fillTraits() {
  for (const TraitGroup& group : TraitGroups) {
    for (int i = 0; i < group.count; ++i) {
      CharacterTraitDefinition& t = mTraits[group.firstRecord + i];
      // mIndex counts from 0 within each group, so the first diet, the first hobby and the first
      // belief all have index 0.
      t.mIndex = i;
      t.mNameTextId = group.firstNameText + i;
      t.mSecondId = group.firstSecondId + i;
    }
  }
}

void TaskCatalogue::addPersonalNeedsAndActivities(CharacterProfile& profile, const ActivityCatalogue& activities) {
  for (int i = 0; i < CharacterProfile::NeedEntryCount; ++i) {
    // Every need starts from the same two values, 1.0 and 0.0.
    profile.mNeeds[i] = NeedEntry{activities.need(PersonalNeeds[i]), 1.0f, 0.0f};
  }
  profile.mPersonalActivities = PersonalActivityList(activities.sharedDefinitions(PersonalActivities));
}

void TaskCatalogue::fillUniqueProfiles(const ActivityCatalogue& activities) {
  for (const UniqueRow& row : UniqueTable) {
    CharacterProfile& p = mUniqueProfiles[row.index];
    // Reset first, so fields the row does not set, such as promotion slots other than 1, 3 and 5,
    // keep their defaults.
    p = CharacterProfile{};
    CharacterIdentity& id = p.mIdentity;
    id.mCharacterId = static_cast<std::uint32_t>(-1);  // a real id is given on hiring
    // A fixed seed, so every unique profile is built the same way each time.
    id.mProfileSeed = 9001;
    id.mUniqueIndex = row.index;
    id.mName = row.name;
    id.mQuoteTextId = row.quoteText;
    id.mRace = {static_cast<std::uint32_t>(activities.race(row.race).mId), activities.race(row.race).mName};
    id.mGender = {static_cast<std::uint32_t>(activities.gender(row.gender).mId), activities.gender(row.gender).mName};
    id.mReligion = {static_cast<std::uint32_t>(activities.religion(row.religion).mId),
                    activities.religion(row.religion).mName};
    id.mBasePay = 0.0f;
    id.mLeaning = 0.0f;
    id.mDiet = id.mHobby = id.mBelief = 0;
    const int promotionLevels[3] = {1, 3, 5};
    // Specials are stored at the promotion level that grants them; for Brakka Thuul, level 3 gives
    // GamerMod.
    for (int i = 0; i < 3; ++i) id.mPromotionSpecials[promotionLevels[i]] = row.specials[i];

    int points = 0;
    for (int i = 0; i < 3; ++i) {
      p.mSkills[i].mDefinition = mSkills[row.skills[i].skill];
      p.mSkills[i].mLevel = row.skills[i].level;
      // Each skill adds its level in 0.2 steps, rounded so that float error in the division cannot
      // drop a step; Brakka Thuul gets 5 + 2 + 1 = 8, Pip Oolani 1 + 1 + 0 = 2.
      points += static_cast<int>(std::lround(row.skills[i].level / 0.2f));
    }
    // The level comes from the skill points, not from the row's level field.
    p.mLevel = points;
    // Wage is a quarter of the squared points: 8 points give 0.01 * 64 * 25 = 16, Zorvex Ambrin's
    // 9 points give 20.25.
    id.mDailyWage = 0.01f * static_cast<float>(points * points) * 25.0f;
    addPersonalNeedsAndActivities(p, activities);
    // Runs after the skills are set, because default tasks are chosen from them.
    assignDefaultTasks(p);
  }
}

// Goes through the profile's skills in order and, for each, through mTasks in id order, returning
// the first defined task that needs that skill and whose flags hold the bit 1 << environment; so a
// profile's earlier skills take precedence over later ones.
std::uint32_t TaskCatalogue::defaultTask(const CharacterProfile& profile, TaskEnvironments::Enum environment) const {
  const std::int32_t bit = 1 << environment;
  for (const ProfileSkill& skill : profile.mSkills) {
    // Empty skill slots and skills at level 0 are passed over, so Pip Oolani's RepairingSkill at
    // 0.0 never picks a task.
    if (skill.mDefinition.mSkillId == NoId || skill.mLevel <= 0.0f) continue;
    for (const TaskDefinition& task : mTasks) {
      if (task.mTaskId != NoId && task.mRequiredSkill == skill.mDefinition.mSkillId && (task.mEnvironmentFlags & bit))
        return static_cast<std::uint32_t>(task.mTaskId);
    }
  }
  // No skill matched any task for this environment.
  return NoId;
}

void TaskCatalogue::assignDefaultTasks(CharacterProfile& profile) const {
  profile.mDefaultTasks[TaskEnvironments::SpaceFlight] = defaultTask(profile, TaskEnvironments::SpaceFlight);
  profile.mDefaultTasks[TaskEnvironments::SpaceFight] = defaultTask(profile, TaskEnvironments::SpaceFight);
  // The station environment never gets a default task.
  profile.mDefaultTasks[TaskEnvironments::SpaceStation] = NoId;
}

// Upper bounds are inclusive: 0.4 gives band 1, 0.5 gives 2, 0.8 gives 3 and 0.81 gives 4; any
// level at or below 0.4, negatives included, is band 1.
int TaskCatalogue::levelBand(float level) {
  if (level <= 0.4f) return 1;
  if (level <= 0.6f) return 2;
  if (level <= 0.8f) return 3;
  return 4;
}

void TaskCatalogue::lookupTooltip(std::int32_t key, std::string* title, std::string* body) {
  // Answers only when both strings are present and still empty, so a request already filled by
  // another provider is left alone.
  if (!title || !body || !title->empty() || !body->empty()) return;
  auto text = [this](std::int32_t id) {
    const char* t = mTexts(id);
    // A missing text becomes an empty string, not a null string.
    return t ? std::string(t) : std::string();
  };
  // Skills are searched first, then specials, then traits; the first entry holding the key
  // answers.
  for (const SkillDefinition& s : mSkills) {
    // Empty skill slots are skipped, since they also received keys in assignTooltipKeys.
    if (s.mSkillId != NoId && s.mTooltipKey == key) {
      *title = text(s.mNameTextId);
      *body = text(s.mDescriptionTextId);
      return;
    }
  }
  for (const SpecialDefinition& s : mSpecials) {
    if (s.mSpecialId != NoId && s.mTooltipKey == key) {
      *title = text(s.mNameTextId);
      *body = text(s.mDescriptionTextId);
      return;
    }
  }
  for (const CharacterTraitDefinition& t : mTraits) {
    // Trait slots are not filtered, and a trait fills only the body, leaving the title empty.
    if (t.mTooltipKey == key) {
      *body = text(t.mNameTextId);
      return;
    }
  }
}

}  // namespace Quill::FarlaneBase
