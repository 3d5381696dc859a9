#pragma once
// Work that a room offers its crew: the task base with its states and worker bookkeeping, the
// room-maintenance tasks that open and close themselves by hysteresis, and the hacking station.
// Tasks are made by the creators below, which the task catalogue holds in its definitions.

#include "framework/Signal.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/crew/TaskOwnerContext.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quill::FarlaneBase {

class CrewMember;
class Room;

struct TaskState {
  enum Enum : std::int32_t { ToDo = 0, Working = 1, Blocked = 2, Done = 3, Reserved = 4, Suspended = 5 };
};

struct TargetSystem {
  enum Enum : std::int32_t { NavigationSystems = 0, WeaponSystems = 1, ShieldSystems = 2 };
};

struct HackingMode {
  enum Enum : std::int32_t { Attack = 3, Defend = 4 };
};

// One entry of the fight screen's crew bar for a task.
struct TaskCommand {
  std::string mLabel;
  std::int32_t mIconId = NoId;
  float mValue = 0.0f;  // positive: a running cool-down
  bool mFlagA = true;
  bool mFlagB = true;
  bool mFlagC = false;
};

class Task {
public:
  static constexpr int CommandCount = 5;
  static constexpr std::int32_t FlightRegistryBit = 1;
  static constexpr std::int32_t FightRegistryBit = 2;

  Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  virtual ~Task();
  virtual void connectSignals() {}
  virtual void disconnectSignals() {}
  // Crew members pass their level in the required skill and worker id 0; the enemy ship's AI
  // passes no crew member and its station slot.
  virtual void crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId);
  virtual void crewMemberStoppedWork();
  // Efficiency in [0, 1]; dt in game days.
  virtual void doWork(float efficiency, float dt) {}
  virtual void executeCommand(int index) {}
  // Flag set: the station is out of order for `value` (a cool-down); clear: restored.
  virtual void setPriority(bool flag, float value);
  virtual float getPriority() const { return mPriorityValue; }

  // Copies the definition and creates the task's activity through the activity definition's
  // factory.
  void initFromDefinition(const TaskOwnerContext& context, const TaskDefinition& definition);

  TaskState::Enum state() const { return mState; }
  // The room and the interior set states from outside (blocking, reserving).
  void setState(TaskState::Enum state) { mState = state; }
  bool inFlightRegistry() const { return (mEnvironmentFlags & FlightRegistryBit) != 0; }
  bool inFightRegistry() const { return (mEnvironmentFlags & FightRegistryBit) != 0; }

  TaskOwnerContext mOwnerContext;
  std::int32_t mTaskType = NoId;
  std::unique_ptr<CharacterActivity> mActivity;
  TaskState::Enum mState = TaskState::ToDo;
  std::int32_t mEnvironmentFlags = 0;
  float mPriorityValue = -1.0f;
  CrewMember* mWorker = nullptr;
  float mWorkerSkill = 0.0f;
  std::uint32_t mWorkerId = 0;
  TaskCommand mCommands[CommandCount];
  std::int32_t mRequiredSkill = NoId;
  float mMinimumSkillLevel = 0.0f;
  float mAnimationFactor = 1.0f;
  float mSecondFactor = 1.0f;
  std::int32_t mNameTextId = 0;
  float mUrgency = 0.0f;  // written by the ship's interior
  bool mPrioritized = false;
};

// A task that follows one value of its room (damage, dirt): open above 0.1, closed at 0. Between
// the two the task keeps its state, so a crew member finishes the job instead of leaving at the
// first drop.
class RoomValueTask : public Task {
public:
  using RoomCallback = Quill::QuillBase::Callback<void (*)(Room*)>;
  static constexpr float OpenAbove = 0.1f;
  ~RoomValueTask() override;
  // Follows the room's change signal from now on.
  void follow(Room* room);
  RoomCallback mCallback;

protected:
  virtual float roomValue(const Room& room) const = 0;
  // True when a blocked task (its room destroyed) waits for the room itself to reopen it.
  virtual bool waitsWhileBlocked() const { return false; }

private:
  void onRoomChanged(Room* room);
};

class RepairTask : public RoomValueTask {
public:
  void doWork(float efficiency, float dt) override;

protected:
  float roomValue(const Room& room) const override;
};

class CleaningTask : public RoomValueTask {
public:
  void doWork(float efficiency, float dt) override;

protected:
  float roomValue(const Room& room) const override;
  bool waitsWhileBlocked() const override { return true; }
};

// The current research project as the research keeps it (five words).
struct ResearchProjectRecord {
  std::int32_t mWords[5] = {};
  friend bool operator==(const ResearchProjectRecord&, const ResearchProjectRecord&) = default;
};

// What the science station needs of the player's research.
class TaskResearch {
public:
  using ProjectSignal = Quill::QuillBase::Signal<void (*)(const ResearchProjectRecord&)>;
  static constexpr std::int32_t InvalidResearch = 5;  // current project type without a project

  virtual ProjectSignal& currentProjectSignal() = 0;
  virtual std::int32_t currentProjectType() const = 0;
  virtual const ResearchProjectRecord& noProjectRecord() const = 0;
  virtual bool hasScienceUpgrade() const = 0;
  virtual float remainingWork() const = 0;
  virtual void setRemainingWork(float work) = 0;
  virtual void completeCurrentProjectIfDone() = 0;

protected:
  ~TaskResearch() = default;
};

class ScienceTask : public Task {
public:
  using ProjectCallback = Quill::QuillBase::Callback<void (*)(const ResearchProjectRecord&)>;
  static constexpr float WorkPerDay = 0.65f;
  static constexpr float UpgradeFactor = 1.2f;
  ~ScienceTask() override;
  void doWork(float efficiency, float dt) override;
  // Without research the task stays Done.
  void follow(TaskResearch* research);
  ProjectCallback mCallback;

private:
  void onProjectChanged(const ResearchProjectRecord& project);
  TaskResearch* mResearch = nullptr;
};

// Sickbay and kitchen refill a ship supply; open below 80 % after being full, closed when full.
class SupplyTask : public Task {
public:
  using SupplyCallback = Quill::QuillBase::Callback<void (*)(float value, float maximum)>;
  static constexpr float ReopenBelow = 0.8f;
  ~SupplyTask() override;
  void follow(ActivitySupplyShip* ship);
  SupplyCallback mCallback;

protected:
  explicit SupplyTask(ShipSupply::Enum supply) : mSupply(supply) {}
  ShipSupply::Enum mSupply;
  ActivitySupplyShip* mShip = nullptr;

private:
  void onSuppliesChanged(float value, float maximum);
};

class CalibratingSickbayTask : public SupplyTask {
public:
  static constexpr float SuppliesPerDay = 20.0f;
  CalibratingSickbayTask() : SupplyTask(ShipSupply::Medical) {}
  void doWork(float efficiency, float dt) override;
};

class CookFoodKichenTask : public SupplyTask {
public:
  static constexpr float FoodPerDay = 20.0f;
  CookFoodKichenTask() : SupplyTask(ShipSupply::Food) {}
  void doWork(float efficiency, float dt) override;
};

// What the hacking station needs of its ship (the ship keeps the hackers and their effects).
class HackingShip {
public:
  virtual void addHacker(std::uint32_t workerId, float skill) = 0;
  virtual void removeHacker(std::uint32_t workerId) = 0;
  virtual void updateHacker(HackingMode::Enum mode, std::uint32_t workerId, float efficiency, float dt,
                            TargetSystem::Enum target) = 0;

protected:
  ~HackingShip() = default;
};

class HackingTask : public Task {
public:
  static constexpr std::int32_t FirstLabelText = 3649;
  static constexpr std::int32_t CommandIcons[CommandCount] = {31, 32, 33, 34, 115};

  void crewMemberStartedWork(float skill, CrewMember* crewMember, std::uint32_t workerId) override;
  void crewMemberStoppedWork() override;
  void doWork(float efficiency, float dt) override;
  // 0..2 pick the target system, 3 and 4 the mode.
  void executeCommand(int index) override;

  TargetSystem::Enum mTargetSystem = TargetSystem::NavigationSystems;
  HackingMode::Enum mHackingMode = HackingMode::Attack;
  HackingShip* mShip = nullptr;
};

using HackingShipLookup = Quill::QuillBase::Delegate<HackingShip* (*)(const TaskOwnerContext&)>;
using TaskResearchLookup = Quill::QuillBase::Delegate<TaskResearch* (*)(const TaskOwnerContext&)>;

// The creators of the room-maintenance and hacking tasks. The world binds the look-ups that find
// the context's ship and the player's research; the turret, shield and pilot creators come with
// the combat stations.
class RoomTaskCreators {
public:
  RoomTaskCreators() = default;
  RoomTaskCreators(SupplyShipLookup supplyShips, HackingShipLookup hackingShips, TaskResearchLookup research,
                   TextLookup texts)
      : mSupplyShips(supplyShips), mHackingShips(hackingShips), mResearch(research), mTexts(texts) {}

  // Bound to this object, which must outlive every definition that carries them. Classes this
  // object does not make keep the entries of `others`.
  TaskCreators creators(const TaskCreators& others = {});

  static Task* CreateCleaningTask(void* creators, const TaskDefinition& definition, const TaskOwnerContext& context);
  static Task* CreateRepairTask(void* creators, const TaskDefinition& definition, const TaskOwnerContext& context);
  static Task* CreateScienceTask(void* creators, const TaskDefinition& definition, const TaskOwnerContext& context);
  static Task* CreateCalibratingSickbayTask(void* creators, const TaskDefinition& definition,
                                            const TaskOwnerContext& context);
  static Task* CreateCookFoodKichenTask(void* creators, const TaskDefinition& definition,
                                        const TaskOwnerContext& context);
  static Task* CreateHackingTask(void* creators, const TaskDefinition& definition, const TaskOwnerContext& context);

  SupplyShipLookup mSupplyShips;
  HackingShipLookup mHackingShips;
  TaskResearchLookup mResearch;
  TextLookup mTexts;
};

}  // namespace Quill::FarlaneBase
