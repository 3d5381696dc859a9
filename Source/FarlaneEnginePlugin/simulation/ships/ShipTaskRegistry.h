#pragma once
// The interior's lists through which crew members and robots find work (tasks by task type) and
// the need system finds activities (by activity type). One of each for flight, one for fight.

#include "framework/Signal.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/Task.h"

#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {

class ShipTaskRegistry {
public:
  struct Entry {
    std::int32_t mType = 0;
    std::vector<Task*> mTasks;  // urgency order
  };
  static constexpr std::int32_t TypeCount = 13;
  // A task must clearly beat the head of its list before the order changes.
  static constexpr float SortMargin = 0.15f;

  void addTask(Task* task, std::int32_t column, std::int32_t row);
  // While held, addTask appends without the re-sort; releasing sorts once. A load registers every
  // task of thousands of rooms, none of which has an urgency yet, so one sort at the end leaves the
  // order that a sort per task leaves, without the cost that grows with the square of the tasks.
  void holdSorting() { mSortHeld = true; }
  void releaseSorting();
  void removeTask(Task* task);
  const std::vector<Task*>& getTasks(std::int32_t type) const;
  bool hasTask(std::int32_t type) const;
  // Calls setPriority on every task whose type bit is set in `types`.
  void setPriorityOfTypes(std::uint32_t types, bool flag, float value);
  void sortByUrgency();
  const std::vector<Entry>& entries() const { return mEntries; }

  Quill::QuillBase::Signal<void (*)(Task*)> mRemovalSignal;

private:
  std::vector<Entry> mEntries;
  bool mSortHeld = false;
};

class TaskEnvironment {
public:
  struct Entry {
    std::int32_t mType = 0;
    std::vector<CharacterActivity*> mActivities;  // registration order
  };

  void addActivity(CharacterActivity* activity);
  void removeActivity(CharacterActivity* activity);
  const std::vector<CharacterActivity*>& getActivities(std::int32_t type) const;
  bool hasActivity(std::int32_t type) const;
  const std::vector<Entry>& entries() const {
    fillDeferred();
    return mEntries;
  }
  // An activity with an effect on a need, and the place of its first such effect among its own.
  struct NeedServer {
    CharacterActivity* activity;
    std::uint32_t effect;
  };
  // The activities with an effect on the need, in the order a walk of the entries finds them. Kept
  // until an activity is added or removed: an activity's effects are set before it is registered,
  // and only their rates and multipliers change afterwards, which a reader looks up itself.
  const std::vector<NeedServer>& activitiesAffecting(std::uint32_t needId) const;

  Quill::QuillBase::Signal<void (*)(CharacterActivity*)> mRemovalSignal;

protected:
  // An environment may register its activities when it is first used rather than when it is
  // set up (a station's 128 places, of which most systems' stations never see a crew). Every
  // read and change of the registry runs the filler first, once.
  using Filler = void (*)(TaskEnvironment&);
  void deferFill(Filler filler) { mFiller = filler; }
  void fillDeferred() const {
    if (mFiller == nullptr) return;
    const Filler filler = mFiller;
    mFiller = nullptr;
    filler(const_cast<TaskEnvironment&>(*this));
  }

private:
  mutable Filler mFiller = nullptr;
  std::vector<Entry> mEntries;
  mutable std::vector<std::vector<NeedServer>> mByNeed;
  mutable bool mByNeedKept = false;
  std::vector<Entry> mSecondEntries;  // kept empty by a ship's interior
};

}  // namespace Quill::FarlaneBase
