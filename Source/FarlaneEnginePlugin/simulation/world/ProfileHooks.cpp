/*
 * Gives each static profile hook its single definition, so the code that binds a hook and the code
 * that calls it share one delegate object. Each starts default-constructed here and stays so until
 * the profile binds it.
 */
#include "simulation/world/ProfileHooks.h"

namespace Quill::FarlaneBase {

QuillBase::Delegate<void (*)(int)> ProfileHooks::SetTutorialShownCallback;
QuillBase::Delegate<bool (*)(int)> ProfileHooks::IsTutorialShownCallback;
QuillBase::Delegate<void (*)()> ProfileHooks::ResetTutorialsCallback;
QuillBase::Delegate<bool (*)()> ProfileHooks::AnyTutorialShownCallback;
QuillBase::Delegate<int (*)(int, int)> ProfileHooks::AddAchievementProgressCallback;
QuillBase::Delegate<void (*)(int)> ProfileHooks::UnlockAchievementCallback;
QuillBase::Delegate<int (*)(int, std::uint32_t)> ProfileHooks::AddUniqueAchievementValueCallback;
QuillBase::Delegate<bool (*)(int)> ProfileHooks::IsAchievementUnlockedCallback;
QuillBase::Delegate<void (*)(int)> ProfileHooks::ResetAchievementProgressCallback;

}  // namespace Quill::FarlaneBase
