#pragma once
// The player profile as the simulation reaches it: tutorial and achievement hooks that the profile
// binds while it exists and empties when it goes, so simulation code never sees the profile itself.

#include "framework/Signal.h"

#include <cstdint>

namespace Quill::FarlaneBase {

struct ProfileHooks {
  static QuillBase::Delegate<void (*)(int tutorial)> SetTutorialShownCallback;
  static QuillBase::Delegate<bool (*)(int tutorial)> IsTutorialShownCallback;
  static QuillBase::Delegate<void (*)()> ResetTutorialsCallback;
  static QuillBase::Delegate<bool (*)()> AnyTutorialShownCallback;
  static QuillBase::Delegate<int (*)(int achievement, int amount)> AddAchievementProgressCallback;
  static QuillBase::Delegate<void (*)(int achievement)> UnlockAchievementCallback;
  static QuillBase::Delegate<int (*)(int achievement, std::uint32_t value)> AddUniqueAchievementValueCallback;
  static QuillBase::Delegate<bool (*)(int achievement)> IsAchievementUnlockedCallback;
  static QuillBase::Delegate<void (*)(int achievement)> ResetAchievementProgressCallback;
};

}  // namespace Quill::FarlaneBase
