#pragma once
// The world's fixed crew data: task, skill and Special definitions, the character traits, the
// texts of the crew relations page and the four unique crew members. Filled once per world.

#include "simulation/crew/ActivityDefinition.h"
#include "simulation/crew/CharacterProfile.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/SkillDefinition.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class Task;
class Modificator;
struct TaskDefinition;
struct SpecialDefinition;

using TaskFactory = Quill::QuillBase::Delegate<Task* (*)(const TaskDefinition&, const TaskOwnerContext&)>;
using RecomputeDelegate = Quill::QuillBase::Delegate<void (*)()>;
using SpecialFactory =
    Quill::QuillBase::Delegate<Modificator* (*)(const SpecialDefinition&, const TaskOwnerContext&, RecomputeDelegate)>;

// The task class a definition creates; its creator is bound from TaskCreators at fill time.
struct TaskClass {
  enum Enum : std::int32_t {
    CleaningTask, RepairTask, PilotTask, ScienceTask, CalibratingSickbayTask, ManTurretTask,
    HackingTask, CookFoodKichenTask, ActivateShieldTask, NumberOfClasses,
    None = NoId,
  };
};

struct SpecialClass {
  enum Enum : std::int32_t {
    Modificator, HogModClass, GamerModClass, SportsAceModClass, EntertainerModClass, AsketModClass,
    LandModClass, NumberOfClasses,
  };
};

struct TaskCreators {
  TaskFactory byClass[TaskClass::NumberOfClasses];
};
struct SpecialCreators {
  SpecialFactory byClass[SpecialClass::NumberOfClasses];
};

// Environment flag bits of a task definition.
constexpr std::int32_t FlightEnvironment = 1 << TaskEnvironments::SpaceFlight;
constexpr std::int32_t FightEnvironment = 1 << TaskEnvironments::SpaceFight;

struct TaskDefinition {
  std::int32_t mTaskId = NoId;  // NoId: the room gets no task for this slot
  ActivityDefinition mActivity;
  std::int32_t mRequiredSkill = NoId;
  float mMinimumSkillLevel = 0.0f;
  float mAnimationFactor = 0.0f;
  float mSecondFactor = 0.0f;
  std::int32_t mNameTextId = 0;
  std::int32_t mIconNumber = 3;
  std::int32_t mCommandIconId = 0;
  std::int32_t mEnvironmentFlags = 0;
  TaskFactory mFactory{};
  TaskClass::Enum mTaskClass = TaskClass::None;
};

struct SpecialDefinition {
  SpecialFactory mFactory{};
  std::int32_t mSpecialId = NoId;
  std::int32_t mNameTextId = 0;
  std::int32_t mDescriptionTextId = 0;
  std::int32_t mTooltipKey = NoId;
  SpecialClass::Enum mSpecialClass = SpecialClass::Modificator;
};

struct CharacterTraitDefinition {
  std::int32_t mIndex = 0;  // within its group
  std::int32_t mNameTextId = 0;
  std::int32_t mSecondId = 0;
  std::int32_t mTooltipKey = NoId;
};

struct RelationTextGroup {
  static constexpr int TextCount = 10;
  std::int32_t mGroupIndex = 0;
  std::int32_t mTitleTextId = 0;
  std::int32_t mFirstTexts[TextCount] = {};
  std::int32_t mSecondTexts[TextCount] = {};
};

class TaskCatalogue {
public:
  static constexpr int TaskCount = TempTask::NumberOfTasks;
  static constexpr int SkillCount = TempSkills::NumberOfSkills;
  static constexpr int SpecialCount = ModificatorType::NumberOfMods;
  static constexpr int UniqueCount = UniqueCrewMember::NumberOfUniqueCrewMembers;
  static constexpr int RelationGroupCount = 5;
  static constexpr int TraitCount = 15;
  static constexpr int DietCount = 3;
  static constexpr int HobbyCount = 5;
  static constexpr int BeliefCount = 7;
  // First trait record of each group.
  static constexpr int FirstDiet = 0;
  static constexpr int FirstHobby = 3;
  static constexpr int FirstBelief = 8;

  // The needs and activities every character gets, in the order profiles list them.
  static const std::int32_t PersonalNeeds[CharacterProfile::NeedEntryCount];
  static const std::int32_t PersonalActivities[17];

  TaskCatalogue();
  ~TaskCatalogue();
  TaskCatalogue(const TaskCatalogue&) = delete;
  TaskCatalogue& operator=(const TaskCatalogue&) = delete;

  // Fills everything, once per world, after the activity catalogue.
  void fill(const CrewDataServices& services, const ActivityCatalogue& activities, const TaskCreators& taskCreators = {},
            const SpecialCreators& specialCreators = {});

  // The preferred task of each environment (flight, then fight) from the profile's skills; the
  // station default stays none.
  void assignDefaultTasks(CharacterProfile& profile) const;
  // The first task (in id order) of the environment whose required skill is one of the
  // profile's skills above 0, skills taken in slot order; NoId when none.
  std::uint32_t defaultTask(const CharacterProfile& profile, TaskEnvironments::Enum environment) const;

  // Copies the nine need entries and the personal activities every character starts with.
  static void addPersonalNeedsAndActivities(CharacterProfile& profile, const ActivityCatalogue& activities);

  // The band of a skill level on the crew relations page: 1 up to 0.4, 2 up to 0.6, 3 up to
  // 0.8, else 4.
  static int levelBand(float level);

  void lookupTooltip(std::int32_t key, std::string* title, std::string* body);

  const TaskDefinition& task(std::int32_t id) const { return mTasks[id]; }
  const SkillDefinition& skill(std::int32_t id) const { return mSkills[id]; }
  const SpecialDefinition& special(std::int32_t id) const { return mSpecials[id]; }
  const CharacterProfile& uniqueProfile(std::int32_t index) const { return mUniqueProfiles[index]; }
  const RelationTextGroup& relationGroup(int group) const { return mRelationGroups[group]; }
  const CharacterTraitDefinition& trait(int record) const { return mTraits[record]; }

  TooltipRequestCallback mTooltipProvider;
  TaskDefinition mTasks[TaskCount];
  SkillDefinition mSkills[SkillCount];
  SpecialDefinition mSpecials[SpecialCount];
  CharacterProfile mUniqueProfiles[UniqueCount];
  RelationTextGroup mRelationGroups[RelationGroupCount];
  CharacterTraitDefinition mTraits[TraitCount];

private:
  void assignTooltipKeys(const CrewDataServices& services);
  void fillRelationGroups();
  void fillTasks(const ActivityCatalogue& activities, const TaskCreators& creators);
  void fillSkills();
  void fillSpecials(const SpecialCreators& creators);
  void fillTraits();
  void fillUniqueProfiles(const ActivityCatalogue& activities);

  TextLookup mTexts;
};

}  // namespace Quill::FarlaneBase
