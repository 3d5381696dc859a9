#include "simulation/crew/TaskCatalogue.h"

#include "simulation/crew/ActivityCatalogue.h"

#include <cmath>

namespace Quill::FarlaneBase {

const std::int32_t TaskCatalogue::PersonalNeeds[CharacterProfile::NeedEntryCount] = {
    TempNeeds::NeedForHealth,  TempNeeds::NeedForSleep,   TempNeeds::NeedForFood,
    TempNeeds::NeedForToilet,  TempNeeds::NeedForHygiene, TempNeeds::NeedForFitness,
    TempNeeds::NeedForEntertainment, TempNeeds::NeedForSocialInteraction, TempNeeds::NeedForTreatment,
};

const std::int32_t TaskCatalogue::PersonalActivities[17] = {
    TempActivities::GetHealing_FirstAid, TempActivities::GetHealing_Medic,      TempActivities::Sleep_Bed,
    TempActivities::Sleep_Floor,         TempActivities::Eat_SnackBay,          TempActivities::Eat_Kitchen,
    TempActivities::WatchTV_LeftChair,   TempActivities::WatchTV_RightChair,    TempActivities::Fitness_TreadMill,
    TempActivities::Fitness_WeightLifting, TempActivities::TakingDump_Toilet,   TempActivities::TakingDump_Floor,
    TempActivities::Showering,           TempActivities::PlayArcade,            TempActivities::Dance_Party,
    TempActivities::Drink_Party,         TempActivities::Idle,
};

TaskCatalogue::TaskCatalogue() {
  mTooltipProvider.bind<&TaskCatalogue::lookupTooltip>(this);
}

TaskCatalogue::~TaskCatalogue() = default;

void TaskCatalogue::fill(const CrewDataServices& services, const ActivityCatalogue& activities,
                         const TaskCreators& taskCreators, const SpecialCreators& specialCreators) {
  mTexts = services.texts;
  if (services.tooltipRequests) mTooltipProvider.connect(*services.tooltipRequests);
  fillTraits();
  assignTooltipKeys(services);
  fillRelationGroups();
  fillTasks(activities, taskCreators);
  fillSkills();
  fillSpecials(specialCreators);
  fillUniqueProfiles(activities);
}

void TaskCatalogue::assignTooltipKeys(const CrewDataServices& services) {
  for (SkillDefinition& s : mSkills) s.mTooltipKey = services.takeTooltipKey();
  for (SpecialDefinition& s : mSpecials) s.mTooltipKey = services.takeTooltipKey();
  for (CharacterTraitDefinition& t : mTraits) t.mTooltipKey = services.takeTooltipKey();
}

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

struct TaskRow {
  TempTask::Enum id;
  TempActivities::Enum activity;
  TempSkills::Enum skill;
  float animationFactor;
  std::int32_t nameText;
  std::int32_t icon;
  std::int32_t commandIcon;
  std::int32_t environments;
  TaskClass::Enum taskClass;
};

constexpr std::int32_t Both = FlightEnvironment | FightEnvironment;

// clang-format off
constexpr TaskRow TaskTable[] = {
  {TempTask::CleanRoomTask,           TempActivities::Cleaning,           TempSkills::CleaningSkill,  0.5f, 674, 79, 0,  Both,              TaskClass::CleaningTask},
  {TempTask::RepairRoomTask,          TempActivities::Repairing,          TempSkills::RepairingSkill, 0.8f, 684, 80, 0,  Both,              TaskClass::RepairTask},
  {TempTask::PilotShipTask,           TempActivities::Piloting,           TempSkills::PilotingSkill,  0.8f, 683, 81, 0,  FlightEnvironment, TaskClass::PilotTask},
  {TempTask::PilotShipSpaceFightTask, TempActivities::PilotingSpaceFight, TempSkills::PilotingSkill,  0.8f, 683, 81, 0,  FightEnvironment,  TaskClass::PilotTask},
  {TempTask::DoingScienceTask,        TempActivities::DoScience,          TempSkills::DoScienceSkill, 0.8f, 676, 82, 0,  FlightEnvironment, TaskClass::ScienceTask},
  {TempTask::CalibratingSickbayTask,  TempActivities::CalibratingSickbay, TempSkills::MedicSkill,     0.8f, 673, 83, 0,  Both,              TaskClass::CalibratingSickbayTask},
  {TempTask::ManGunTurretTask,        TempActivities::ManGunTurret,       TempSkills::ManTurretSkill, 0.8f, 681, 84, 26, FightEnvironment,  TaskClass::ManTurretTask},
  {TempTask::ManTorpedoTurretTask,    TempActivities::ManTorpedo,         TempSkills::ManTurretSkill, 0.8f, 682, 85, 27, FightEnvironment,  TaskClass::ManTurretTask},
  {TempTask::ManCannonTask,           TempActivities::ManCannon,          TempSkills::ManTurretSkill, 0.8f, 680, 86, 28, FightEnvironment,  TaskClass::ManTurretTask},
  {TempTask::HackingTask,             TempActivities::Hacking,            TempSkills::HackingSkill,   0.8f, 678, 88, 0,  FightEnvironment,  TaskClass::HackingTask},
  {TempTask::CookingTask,             TempActivities::Cooking,            TempSkills::CookingSkill,   0.8f, 675, 87, 0,  Both,              TaskClass::CookFoodKichenTask},
  {TempTask::ActivateShieldTask,      TempActivities::ActivateShield,     TempSkills::DoScienceSkill, 0.8f, 672, 82, 36, FightEnvironment,  TaskClass::ActivateShieldTask},
  // LearningTask has no definition: it keeps id 9999 and creates nothing.
};

struct SkillRow {
  TempSkills::Enum id;
  std::int32_t nameText;
  std::int32_t standing;
  std::int32_t descriptionText;
  float weight;
  std::int32_t icon;
};

constexpr SkillRow SkillTable[] = {
  {TempSkills::CleaningSkill,  724, -1, 725, 0.25f, 79},
  {TempSkills::RepairingSkill, 726, -1, 733, 1.0f,  80},
  {TempSkills::PilotingSkill,  727, +1, 734, 2.0f,  81},
  {TempSkills::DoScienceSkill, 728, +1, 735, 4.0f,  82},
  {TempSkills::MedicSkill,     729, +1, 736, 3.0f,  83},
  {TempSkills::ManTurretSkill, 730, 0,  737, 3.0f,  84},
  {TempSkills::HackingSkill,   731, +1, 738, 3.0f,  88},
  {TempSkills::CookingSkill,   732, +1, 739, 3.0f,  87},
};

struct SpecialRow {
  ModificatorType::Enum id;
  std::int32_t nameText;
  std::int32_t descriptionText;
  SpecialClass::Enum specialClass;
};

constexpr SpecialRow SpecialTable[] = {
  {ModificatorType::HogMod,           740,  746,  SpecialClass::HogModClass},
  {ModificatorType::SuperBrainMod,    741,  747,  SpecialClass::Modificator},
  {ModificatorType::GamerMod,         742,  748,  SpecialClass::GamerModClass},
  {ModificatorType::HypochondriacMod, 743,  749,  SpecialClass::Modificator},
  {ModificatorType::SportsAceMod,     744,  750,  SpecialClass::SportsAceModClass},
  {ModificatorType::EntertainerMod,   745,  751,  SpecialClass::EntertainerModClass},
  {ModificatorType::AsketMod,         5180, 5181, SpecialClass::AsketModClass},
  {ModificatorType::LandMod,          5182, 5183, SpecialClass::LandModClass},
  {ModificatorType::FumblerMod,       5184, 5185, SpecialClass::Modificator},
  {ModificatorType::CluttererMod,     5186, 5187, SpecialClass::Modificator},
};

struct UniqueSkill {
  TempSkills::Enum skill;
  float level;
};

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
  int firstRecord;
  int count;
  std::int32_t firstNameText;
  std::int32_t firstSecondId;
};
constexpr TraitGroup TraitGroups[] = {{0, 3, 1151, 279}, {3, 5, 1154, 282}, {8, 7, 1159, 287}};

}  // namespace

void TaskCatalogue::fillTasks(const ActivityCatalogue& activities, const TaskCreators& creators) {
  for (TaskDefinition& t : mTasks) t = TaskDefinition{};
  for (const TaskRow& row : TaskTable) {
    TaskDefinition& t = mTasks[row.id];
    t.mTaskId = row.id;
    t.mActivity = activities.activity(row.activity);
    t.mRequiredSkill = row.skill;
    t.mMinimumSkillLevel = 0.0f;
    t.mAnimationFactor = row.animationFactor;
    t.mSecondFactor = 2.0f;
    t.mNameTextId = row.nameText;
    t.mIconNumber = row.icon;
    t.mCommandIconId = row.commandIcon;
    t.mEnvironmentFlags = row.environments;
    t.mTaskClass = row.taskClass;
    t.mFactory = creators.byClass[row.taskClass];
  }
}

void TaskCatalogue::fillSkills() {
  for (const SkillRow& row : SkillTable) {
    SkillDefinition& s = mSkills[row.id];
    s.mSkillId = row.id;
    s.mNameTextId = row.nameText;
    s.mStanding = row.standing;
    s.mDescriptionTextId = row.descriptionText;
    s.mWeight = row.weight;
    s.mIconNumber = row.icon;
  }
}

void TaskCatalogue::fillSpecials(const SpecialCreators& creators) {
  for (const SpecialRow& row : SpecialTable) {
    SpecialDefinition& s = mSpecials[row.id];
    s.mSpecialId = row.id;
    s.mNameTextId = row.nameText;
    s.mDescriptionTextId = row.descriptionText;
    s.mSpecialClass = row.specialClass;
    s.mFactory = creators.byClass[row.specialClass];
  }
}

void TaskCatalogue::fillTraits() {
  for (const TraitGroup& group : TraitGroups) {
    for (int i = 0; i < group.count; ++i) {
      CharacterTraitDefinition& t = mTraits[group.firstRecord + i];
      t.mIndex = i;
      t.mNameTextId = group.firstNameText + i;
      t.mSecondId = group.firstSecondId + i;
    }
  }
}

void TaskCatalogue::addPersonalNeedsAndActivities(CharacterProfile& profile, const ActivityCatalogue& activities) {
  for (int i = 0; i < CharacterProfile::NeedEntryCount; ++i) {
    profile.mNeeds[i] = NeedEntry{activities.need(PersonalNeeds[i]), 1.0f, 0.0f};
  }
  profile.mPersonalActivities.clear();
  for (std::int32_t id : PersonalActivities) profile.mPersonalActivities.push_back(activities.activity(id));
}

void TaskCatalogue::fillUniqueProfiles(const ActivityCatalogue& activities) {
  for (const UniqueRow& row : UniqueTable) {
    CharacterProfile& p = mUniqueProfiles[row.index];
    p = CharacterProfile{};
    CharacterIdentity& id = p.mIdentity;
    id.mCharacterId = static_cast<std::uint32_t>(-1);  // a real id is given on hiring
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
    for (int i = 0; i < 3; ++i) id.mPromotionSpecials[promotionLevels[i]] = row.specials[i];

    int points = 0;
    for (int i = 0; i < 3; ++i) {
      p.mSkills[i].mDefinition = mSkills[row.skills[i].skill];
      p.mSkills[i].mLevel = row.skills[i].level;
      points += static_cast<int>(std::lround(row.skills[i].level / 0.2f));
    }
    p.mLevel = points;
    id.mDailyWage = 0.01f * static_cast<float>(points * points) * 25.0f;
    addPersonalNeedsAndActivities(p, activities);
    assignDefaultTasks(p);
  }
}

std::uint32_t TaskCatalogue::defaultTask(const CharacterProfile& profile, TaskEnvironments::Enum environment) const {
  const std::int32_t bit = 1 << environment;
  for (const ProfileSkill& skill : profile.mSkills) {
    if (skill.mDefinition.mSkillId == NoId || skill.mLevel <= 0.0f) continue;
    for (const TaskDefinition& task : mTasks) {
      if (task.mTaskId != NoId && task.mRequiredSkill == skill.mDefinition.mSkillId && (task.mEnvironmentFlags & bit))
        return static_cast<std::uint32_t>(task.mTaskId);
    }
  }
  return NoId;
}

void TaskCatalogue::assignDefaultTasks(CharacterProfile& profile) const {
  profile.mDefaultTasks[TaskEnvironments::SpaceFlight] = defaultTask(profile, TaskEnvironments::SpaceFlight);
  profile.mDefaultTasks[TaskEnvironments::SpaceFight] = defaultTask(profile, TaskEnvironments::SpaceFight);
  profile.mDefaultTasks[TaskEnvironments::SpaceStation] = NoId;
}

int TaskCatalogue::levelBand(float level) {
  if (level <= 0.4f) return 1;
  if (level <= 0.6f) return 2;
  if (level <= 0.8f) return 3;
  return 4;
}

void TaskCatalogue::lookupTooltip(std::int32_t key, std::string* title, std::string* body) {
  if (!title || !body || !title->empty() || !body->empty()) return;
  auto text = [this](std::int32_t id) {
    const char* t = mTexts(id);
    return t ? std::string(t) : std::string();
  };
  for (const SkillDefinition& s : mSkills) {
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
    if (t.mTooltipKey == key) {
      *body = text(t.mNameTextId);
      return;
    }
  }
}

}  // namespace Quill::FarlaneBase
