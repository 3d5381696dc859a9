/*
 * Runs three crew behaviour-tree leaves; each returns Invalid without an owner, otherwise ticks
 * needs, updates morale unless dead, or reports whether the owner is active.
 */
#include "simulation/crew/CrewBehaviourLeaves.h"

namespace Quill::FarlaneBase {

using Quill::QuillBase::BTStatus;

BTStatus::Enum UpdateNeedsAction::update() {
  if (!mOwner) return BTStatus::Invalid;
  mOwner->update(CrewTickDays);
  return BTStatus::Success;
}

BTStatus::Enum UpdateCrewMemberMoraleAction::update() {
  if (!mOwner) return BTStatus::Invalid;
  if (mOwner->crewState() == CrewState::Dead) return BTStatus::Failure;
  mOwner->updateMorale();
  return BTStatus::Success;
}

BTStatus::Enum IsActiveCheckAction::update() {
  if (!mOwner) return BTStatus::Invalid;
  return mOwner->isActive() ? BTStatus::Success : BTStatus::Failure;
}

}  // namespace Quill::FarlaneBase
