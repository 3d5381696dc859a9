/*
 * Tests for the behaviour-tree leaves that update needs and morale and check that a crew member is
 * active. Built without an owner, each leaf's tick returns Invalid. Twins hires one applicant
 * twice so two need systems start equal: one is ticked through UpdateNeedsAction, the other
 * updated directly by a tenth-minute span, and every need must match. In the morale test
 * IsActiveCheckAction runs before UpdateCrewMemberMoraleAction in a BTSequence, so a dead or fired
 * member fails the check and its morale is left alone.
 */
#include "simulation/crew/CrewBehaviourLeaves.h"

#include "../world/CrewWorldFixture.h"

#include <gtest/gtest.h>

using namespace Quill::FarlaneBase;
using CrewWorldTest::CrewWorld;
using Quill::QuillBase::BTSequence;
using Quill::QuillBase::BTStatus;

namespace {

// Two hires of one applicant: their needs start equal.
struct Twins {
  Twins() : world(CrewWorld::NewGame()) {
    const CharacterProfile applicant =
        CrewWorld::Applicant(*world, 52, 2, TempSkills::CleaningSkill, TempSkills::CookingSkill, TempSkills::MedicSkill);
    first = &CrewWorld::Hire(*world, applicant);
    second = &CrewWorld::Hire(*world, applicant);
  }
  std::unique_ptr<GameWorld> world;
  CrewMember* first = nullptr;
  CrewMember* second = nullptr;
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
  Twins crew;
  NeedSystem& ticked = crew.first->needSystem();
  NeedSystem& timed = crew.second->needSystem();
  ASSERT_GT(ticked.activeNeedCount(), 0);
  UpdateNeedsAction needs(&ticked);
  EXPECT_EQ(needs.tick(), BTStatus::Success);
  // 1/144 of a day is ten game minutes (1440 / 144).
  timed.update(1.0f / 144.0f);
  bool moved = false;
  for (int i = 0; i < ticked.activeNeedCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ticked.need(i)->mValue, timed.need(i)->mValue);
    moved = moved || ticked.need(i)->mValue != ticked.need(i)->mPreviousValue;
  }
  EXPECT_TRUE(moved) << "ten minutes move the needs";
}

TEST(CrewBehaviourLeavesTest, MoraleAndActiveChecksFollowTheCrewMember) {
  Twins twins;
  CrewMember& crew = *twins.first;
  MoodModifier cheer{7.2f, 1.0f, "cheer"};  // far above what the crew member's own effects take away
  crew.addMoraleEffect(&cheer);
  crew.setMorale(0.5f);
  UpdateCrewMemberMoraleAction morale(&crew);
  IsActiveCheckAction active(&crew);
  BTSequence tree;
  tree.addChild(&active);
  tree.addChild(&morale);

  EXPECT_EQ(tree.tick(), BTStatus::Success);
  const float raised = crew.morale();
  EXPECT_GT(raised, 0.5f);

  // Dead, the member fails the active check, so the sequence stops before the morale action and
  // morale keeps its raised value.
  crew.die();
  EXPECT_EQ(tree.tick(), BTStatus::Failure);
  EXPECT_EQ(crew.morale(), raised);

  // Fired, the crew member leaves the ship's active crew.
  Player& player = twins.world->mPlayer;
  // The member is fired through whichever employed slot holds it.
  for (std::int32_t slot : player.getEmployedSlots())
    if (player.getCrewMember(slot) == &crew) player.fireCrewMemberInSlot(slot);
  EXPECT_EQ(active.tick(), BTStatus::Failure);
  EXPECT_EQ(crew.morale(), raised);
  // cheer is destroyed before twins, so it is taken off the crew member while it still exists.
  crew.removeMoraleEffect(&cheer);
}
