#pragma once
// The game's own leaves of the crew behaviour tree. Each holds one pointer to its owner; a leaf
// whose owner is not set returns invalid.

#include "simulation/crew/BehaviourTree.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/NeedHost.h"

namespace Quill::FarlaneBase {

// What the crew member's leaves ask of the crew member.
class CrewBehaviourOwner {
public:
  virtual CrewState::Enum crewState() const = 0;
  virtual bool isActive() const = 0;
  virtual void updateMorale() = 0;

protected:
  ~CrewBehaviourOwner() = default;
};

// One crew tick is ten game minutes.
constexpr float CrewTickDays = 1.0f / 144.0f;

class UpdateNeedsAction : public Quill::QuillBase::BTPlainLeaf {
public:
  explicit UpdateNeedsAction(NeedHost* owner = nullptr) : mOwner(owner) {}
  Quill::QuillBase::BTStatus::Enum update() override;

  NeedHost* mOwner;
};

class UpdateCrewMemberMoraleAction : public Quill::QuillBase::BTPlainLeaf {
public:
  explicit UpdateCrewMemberMoraleAction(CrewBehaviourOwner* owner = nullptr) : mOwner(owner) {}
  Quill::QuillBase::BTStatus::Enum update() override;

  CrewBehaviourOwner* mOwner;
};

class IsActiveCheckAction : public Quill::QuillBase::BTPlainLeaf {
public:
  explicit IsActiveCheckAction(CrewBehaviourOwner* owner = nullptr) : mOwner(owner) {}
  Quill::QuillBase::BTStatus::Enum update() override;

  CrewBehaviourOwner* mOwner;
};

}  // namespace Quill::FarlaneBase
