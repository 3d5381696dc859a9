#include "simulation/crew/CrewBehaviourLeaves.h"

#include <gtest/gtest.h>

using namespace Quill::FarlaneBase;
using Quill::QuillBase::BTSequence;
using Quill::QuillBase::BTStatus;

namespace {

struct FakeCrewMember : CrewBehaviourOwner {
  CrewState::Enum crewState() const override { return state; }
  bool isActive() const override { return active; }
  void updateMorale() override { ++moraleUpdates; }

  CrewState::Enum state = CrewState::Normal;
  bool active = true;
  int moraleUpdates = 0;
};

struct TickCounter : NeedHost {
  void addCrewMemberNeedEffect(NeedEffect*) override {}
  void removeCrewMemberNeedEffect(NeedEffect*) override {}
  void callDeathDelegate() override {}
  void reportNeedLevel(std::uint32_t, NeedState::Enum) override {}
  void update(float dt) override { ticks.push_back(dt); }
  std::vector<float> ticks;
};

}  // namespace

TEST(CrewBehaviourLeavesTest, LeavesWithoutOwnerReturnInvalid) {
  UpdateNeedsAction needs;
  UpdateCrewMemberMoraleAction morale;
  IsActiveCheckAction active;
  EXPECT_EQ(needs.tick(), BTStatus::Invalid);
  EXPECT_EQ(morale.tick(), BTStatus::Invalid);
  EXPECT_EQ(active.tick(), BTStatus::Invalid);
}

TEST(CrewBehaviourLeavesTest, UpdateNeedsTicksTenGameMinutes) {
  TickCounter system;
  UpdateNeedsAction needs(&system);
  EXPECT_EQ(needs.tick(), BTStatus::Success);
  ASSERT_EQ(system.ticks.size(), 1u);
  EXPECT_FLOAT_EQ(system.ticks[0] * 144.0f, 1.0f);
}

TEST(CrewBehaviourLeavesTest, MoraleAndActiveChecksFollowTheCrewMember) {
  FakeCrewMember crew;
  UpdateCrewMemberMoraleAction morale(&crew);
  IsActiveCheckAction active(&crew);
  BTSequence tree;
  tree.addChild(&active);
  tree.addChild(&morale);

  EXPECT_EQ(tree.tick(), BTStatus::Success);
  EXPECT_EQ(crew.moraleUpdates, 1);

  crew.state = CrewState::Dead;
  EXPECT_EQ(tree.tick(), BTStatus::Failure);
  EXPECT_EQ(crew.moraleUpdates, 1);

  crew.state = CrewState::Sick;
  crew.active = false;
  EXPECT_EQ(tree.tick(), BTStatus::Failure);
  EXPECT_EQ(crew.moraleUpdates, 1);
}
