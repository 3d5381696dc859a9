/*
 * Stands in for the profile's achievement storage: hooks() binds the five hooks to this object, so
 * whatever the checks unlock, count or reset lands in these public containers for tests to read.
 */
#pragma once
// The player profile's achievement side for tests: stored progress and sets, and what was
// unlocked in which order.

#include "simulation/crew/AchievementGoals.h"

#include <map>
#include <set>
#include <vector>

namespace AchievementTest {

using Quill::FarlaneBase::AchievementProfileHooks;

struct FakeProfile {
  std::set<std::int32_t> unlocked;
  std::vector<std::int32_t> unlockOrder;
  std::map<std::int32_t, std::int32_t> progress;
  std::map<std::int32_t, std::set<std::int32_t>> values;

  bool isUnlocked(std::int32_t id) { return unlocked.count(id) > 0; }
  void unlock(std::int32_t id) {
    unlocked.insert(id);
    // Every call is appended, even for an id already unlocked, so repeated unlocks show up in
    // unlockOrder.
    unlockOrder.push_back(id);
  }
  std::int32_t addProgress(std::int32_t id, std::int32_t amount) { return progress[id] += amount; }
  std::int32_t addUniqueValue(std::int32_t id, std::int32_t value) {
    values[id].insert(value);
    // Returns the number of distinct values, so a repeated value leaves the count unchanged.
    return static_cast<std::int32_t>(values[id].size());
  }
  // Unlocked ids stay; only progress and values are cleared.
  void reset(std::int32_t id) {
    progress.erase(id);
    values.erase(id);
  }

  AchievementProfileHooks hooks() {
    AchievementProfileHooks h;
    h.isUnlocked = decltype(h.isUnlocked)::bind<&FakeProfile::isUnlocked>(this);
    h.unlock = decltype(h.unlock)::bind<&FakeProfile::unlock>(this);
    h.addProgress = decltype(h.addProgress)::bind<&FakeProfile::addProgress>(this);
    h.addUniqueValue = decltype(h.addUniqueValue)::bind<&FakeProfile::addUniqueValue>(this);
    h.resetProgress = decltype(h.resetProgress)::bind<&FakeProfile::reset>(this);
    return h;
  }
};

}  // namespace AchievementTest
