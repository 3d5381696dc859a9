// Merging the backend's copy of tutorial flags and achievements into the profile.
#include "online/PlayerProfileImpl.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace Quill::Farlane {

namespace {

// The array under key in a parsed "data" object; null when there is none.
const nlohmann::json* arrayIn(const nlohmann::json& data, const char* key) {
  // A parse failure yields a discarded value, which is not an object, so malformed text gives null
  // and the merge changes nothing.
  if (!data.is_object()) return nullptr;
  auto it = data.find(key);
  return it != data.end() && it->is_array() ? &*it : nullptr;
}

// Accepts any JSON number, integral or floating, that lies in [low, high] and has no fraction.
// With 0..60, 3.0 gives 3, while 3.5 and -1 are refused. The range test runs first, so the cast to
// long long only sees values in range.
bool integerIn(const nlohmann::json& value, long long low, long long high, long long& out) {
  if (!value.is_number()) return false;
  const double number = value.get<double>();
  if (number < static_cast<double>(low) || number > static_cast<double>(high) || number != static_cast<long long>(number))
    return false;
  out = static_cast<long long>(number);
  return true;
}

}  // namespace

void PlayerProfileImpl::mergeShownTutorials(const std::string& dataJson) {
  const nlohmann::json data = nlohmann::json::parse(dataJson, nullptr, false);
  const nlohmann::json* shown = arrayIn(data, "shownTutorials");
  if (!shown) return;
  for (const auto& id : *shown) {
    long long tutorial = 0;
    // Ids outside 0..TutorialCount-1 are skipped, and flags are only ever set, so the result is
    // the union with the local flags.
    if (integerIn(id, 0, TutorialCount - 1, tutorial)) mTutorialShown[tutorial] = 1;
  }
}

void PlayerProfileImpl::mergeRemoteAchievements(const std::string& dataJson) {
  const nlohmann::json data = nlohmann::json::parse(dataJson, nullptr, false);
  const nlohmann::json* achievements = arrayIn(data, "achievements");
  if (!achievements) return;
  for (const auto& entry : *achievements) {
    long long id = 0, unlocked = 0, value = 0;
    // An entry missing any of the four keys, or holding a value out of range, is skipped whole, so
    // no part of it is applied.
    if (!entry.is_object() || !entry.contains("ID") || !entry.contains("unlocked") || !entry.contains("Value") ||
        !entry.contains("UniqueValues") || !entry["UniqueValues"].is_array() ||
        !integerIn(entry["ID"], 0, AchievementCount - 1, id) ||
        !integerIn(entry["unlocked"], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), unlocked) ||
        !integerIn(entry["Value"], std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), value))
      continue;
    const int index = static_cast<int>(id);
    // Only an exact 1 unlocks, and only when not yet unlocked locally.
    if (unlocked == 1 && mAchievementUnlocked[index] != 1) unlockAchievement(index);
    // Baseline 10 (last sent), backend Value 25, local progress 12: gained is 15 and progress
    // becomes 27. A Value at or below the baseline adds nothing.
    const long long gained = value - mAchievementBaseline[index];
    if (gained > 0) {
      const long long progress = static_cast<long long>(mAchievementProgress[index]) + gained;
      // Clamped to the int32 maximum so the sum cannot wrap.
      mAchievementProgress[index] =
          static_cast<std::int32_t>(std::min<long long>(progress, std::numeric_limits<std::int32_t>::max()));
    }
    for (const auto& unique : entry["UniqueValues"]) {
      long long v = 0;
      // Fractional values and values outside the uint32 range are dropped.
      if (integerIn(unique, 0, std::numeric_limits<std::uint32_t>::max(), v))
        addUniqueAchievementValue(index, static_cast<std::uint32_t>(v));
    }
  }
}

std::string PlayerProfileImpl::shownTutorialsJson() const {
  nlohmann::json ids = nlohmann::json::array();
  for (int tutorial = 0; tutorial < TutorialCount; ++tutorial)
    if (mTutorialShown[tutorial]) ids.push_back(tutorial);
  return ids.dump();
}

std::string PlayerProfileImpl::takeAchievementsJson() {
  nlohmann::json list = nlohmann::json::array();
  for (int index = 0; index < AchievementCount; ++index) {
    list.push_back({{"ID", index},
                    {"unlocked", mAchievementUnlocked[index] == 1 ? 1 : 0},
                    {"Value", mAchievementProgress[index]},
                    {"UniqueValues", mUniqueAchievementValues[index]}});
    // The value just reported becomes the baseline.
    mAchievementBaseline[index] = mAchievementProgress[index];
  }
  // A baseline lost to a crash would let the next merge add the sent progress once more.
  saveProfile();
  return list.dump();
}

}  // namespace Quill::Farlane
