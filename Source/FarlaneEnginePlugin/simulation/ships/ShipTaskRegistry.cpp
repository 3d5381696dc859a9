/*
 * Keeps the ship's tasks and crew activities grouped by type, each group an entry created on first
 * use and found by a linear scan. ShipTaskRegistry holds tasks per task type, reorders them by
 * urgency after each add unless sorting is held, and announces removals through its signal.
 * TaskEnvironment holds activities per activity id and calls fillDeferred before every read or
 * change. It also keeps a lazily rebuilt index from need id to the activities serving that need,
 * and drops the index whenever an activity is added or removed. A lookup of an unknown type
 * returns a shared empty list.
 */
#include "simulation/ships/ShipTaskRegistry.h"

#include "framework/QuillLog.h"
#include "simulation/crew/CrewTypes.h"

#include <algorithm>

namespace Quill::FarlaneBase {

namespace {
template <class E> E* findEntry(std::vector<E>& entries, std::int32_t type) {
  for (E& entry : entries)
    if (entry.mType == type) return &entry;
  return nullptr;
}
template <class E> const E* findEntry(const std::vector<E>& entries, std::int32_t type) {
  for (const E& entry : entries)
    if (entry.mType == type) return &entry;
  return nullptr;
}
template <class E> E& entryOf(std::vector<E>& entries, std::int32_t type) {
  if (E* entry = findEntry(entries, type)) return *entry;
  // The new entry goes at the end; a reference to it stays valid only until another entry is
  // appended.
  entries.push_back(E{type, {}});
  return entries.back();
}
}  // namespace

void ShipTaskRegistry::addTask(Task* task, std::int32_t column, std::int32_t row) {
  Entry& entry = entryOf(mEntries, task->mTaskType);
  if (task->mActivity) {
    task->mActivity->mGridPosition[0] = static_cast<float>(column);
    task->mActivity->mGridPosition[1] = static_cast<float>(row);
  }
  entry.mTasks.push_back(task);
  // While sorting is held, added tasks stay in arrival order until releaseSorting sorts every
  // entry.
  if (!mSortHeld) sortByUrgency();
}

void ShipTaskRegistry::releaseSorting() {
  mSortHeld = false;
  sortByUrgency();
}

void ShipTaskRegistry::removeTask(Task* task) {
  Entry* entry = findEntry(mEntries, task->mTaskType);
  if (!entry) return;
  auto it = std::find(entry->mTasks.begin(), entry->mTasks.end(), task);
  // A task that is not registered, or was already removed, returns here without raising the
  // removal signal.
  if (it == entry->mTasks.end()) return;
  entry->mTasks.erase(it);
  mRemovalSignal.emit(task);
}

const std::vector<Task*>& ShipTaskRegistry::getTasks(std::int32_t type) const {
  static const std::vector<Task*> none;
  const Entry* entry = findEntry(mEntries, type);
  return entry ? entry->mTasks : none;
}

bool ShipTaskRegistry::hasTask(std::int32_t type) const {
  const auto& tasks = getTasks(type);
  // True when any task of the type is not blocked; a type with no tasks gives false.
  return std::any_of(tasks.begin(), tasks.end(), [](const Task* t) { return t->state() != TaskState::Blocked; });
}

void ShipTaskRegistry::setPriorityOfTypes(std::uint32_t types, bool flag, float value) {
  for (Entry& entry : mEntries) {
    // Types outside 0..TypeCount-1 are logged and skipped, which also keeps the shift below in
    // range. types is a bitmask: 0b101 selects types 0 and 2.
    if (entry.mType < 0 || entry.mType >= TypeCount) {
      QuillBase::quillLog(QuillBase::LogLevel::Error, "task registry holds task type %d", entry.mType);
      continue;
    }
    if ((types & (1u << entry.mType)) == 0) continue;
    for (Task* task : entry.mTasks) task->setPriority(flag, value);
  }
}

void ShipTaskRegistry::sortByUrgency() {
  for (Entry& entry : mEntries) {
    auto& tasks = entry.mTasks;
    for (std::size_t i = 0; i + 1 < tasks.size(); ++i) {
      Task* candidate = tasks[i + 1];
      // A task moves only when its urgency beats the entry's current head by more than SortMargin;
      // it then slides forward past every less urgent task. With a margin of 1, [5, 3, 9] becomes
      // [9, 5, 3], while [5, 3, 4] stays as it is.
      if (!(candidate->mUrgency > tasks[0]->mUrgency + SortMargin)) continue;
      std::size_t j = i + 1;
      while (j > 0 && tasks[j - 1]->mUrgency < candidate->mUrgency) {
        tasks[j] = tasks[j - 1];
        --j;
      }
      tasks[j] = candidate;
    }
  }
}

void TaskEnvironment::addActivity(CharacterActivity* activity) {
  fillDeferred();
  entryOf(mEntries, activity->mActivityId).mActivities.push_back(activity);
  mByNeedKept = false;
}

void TaskEnvironment::removeActivity(CharacterActivity* activity) {
  fillDeferred();
  mByNeedKept = false;
  if (Entry* entry = findEntry(mEntries, activity->mActivityId)) {
    auto it = std::find(entry->mActivities.begin(), entry->mActivities.end(), activity);
    if (it != entry->mActivities.end()) entry->mActivities.erase(it);
  }
  // The signal is raised even when the activity was not found.
  mRemovalSignal.emit(activity);
}

const std::vector<TaskEnvironment::NeedServer>& TaskEnvironment::activitiesAffecting(std::uint32_t needId) const {
  fillDeferred();
  if (!mByNeedKept) {
    mByNeed.clear();
    for (const Entry& entry : mEntries)
      for (CharacterActivity* activity : entry.mActivities) {
        if (!activity) continue;
        const auto& effects = activity->mNeedEffects;
        // Only an activity's first effect on a need counts, as everywhere the effects are read.
        for (std::uint32_t k = 0; k < effects.size(); ++k) {
          // No need has an id beyond the catalogue's: such an effect serves none.
          const std::uint32_t need = effects[k].mNeedId;
          if (need >= static_cast<std::uint32_t>(TempNeeds::NumberOfNeeds)) continue;
          // The index grows only up to the highest need seen, so a needId past it gets the empty
          // list.
          if (need >= mByNeed.size()) mByNeed.resize(need + 1);
          auto& servers = mByNeed[need];
          // Activities are walked one at a time, so a repeated effect of the same activity on a
          // need finds that activity at the back and is skipped. Effects on needs [2, 5, 2] give
          // (a, 0) under need 2 and (a, 1) under need 5.
          if (servers.empty() || servers.back().activity != activity) servers.push_back({activity, k});
        }
      }
    mByNeedKept = true;
  }
  static const std::vector<NeedServer> none;
  return needId < mByNeed.size() ? mByNeed[needId] : none;
}

const std::vector<CharacterActivity*>& TaskEnvironment::getActivities(std::int32_t type) const {
  fillDeferred();
  static const std::vector<CharacterActivity*> none;
  const Entry* entry = findEntry(mEntries, type);
  return entry ? entry->mActivities : none;
}

bool TaskEnvironment::hasActivity(std::int32_t type) const {
  const auto& activities = getActivities(type);
  // An activity counts only when mNeedRateFactor times mEffectFactor is not zero; an empty group
  // gives false.
  return std::any_of(activities.begin(), activities.end(),
                     [](const CharacterActivity* a) { return a->mNeedRateFactor * a->mEffectFactor != 0.0f; });
}

}  // namespace Quill::FarlaneBase
