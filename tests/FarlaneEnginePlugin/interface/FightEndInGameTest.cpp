// What a pirate fight in a running campaign game leaves behind: a dialogue call with no dialogue
// on screen buys nothing; the pilot's order of one fight is not the next fight's.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "framework/TransactionType.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/Task.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/ArenaShip.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/GuideTable.h"
#include "simulation/world/Player.h"
#include "simulation/world/TipQueue.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Quill::Farlane;

using Quill::FarlaneBase::ManouverType;
using Quill::FarlaneBase::SpaceFightResult;

namespace {

constexpr int FightEndGameSlot = 4;

class FightEnd : public OrvantaTest::RunningScreens {
protected:
  FightEnd() : RunningScreens(FightEndGameSlot) {}

  Quill::FarlaneBase::SpacefightArena& arena() { return world->mSpacefightArena; }
  // Under way to a neighbour planet, a pilot at the helm of every shift of a fight.
  void underWayWithAPilot() {
    using namespace Quill::FarlaneBase;
    CrewMember* pilot = hireCrewMember(TempSkills::PilotingSkill);
    ASSERT_NE(pilot, nullptr);
    const std::uint32_t helm = TempTask::PilotShipSpaceFightTask;
    pilot->setShiftPlan(TaskEnvironments::SpaceFight, {helm, helm, helm, helm});
    startFlight();
    frames(5);
  }
  void pirateAttacks() {
    world->spawnPirateShip();
    frames(2);
    ASSERT_TRUE(world->isFightUndecided());
  }
  // Frames until the fight is decided; false when it is still on after `limit` frames.
  bool untilDecided(int limit) {
    for (int i = 0; i < limit && world->isFightUndecided(); ++i) frames(1);
    return !world->isFightUndecided();
  }
  // Closes a decided fight's result (and loot) as the player would, until the fight is gone.
  void leaveTheResult() {
    mAnswerPopups = true;
    ASSERT_TRUE(framesUntil([&] { return !arena().hasFight(); }, 600));
    mAnswerPopups = false;
  }
  // Some text sent to the interface contains `part`.
  bool shown(const std::string& part) const {
    for (const auto& record : mMovie->GetInvokes())
      for (const VScaleformValue& arg : record.args)
        if (holds(arg, part)) return true;
    return false;
  }
  // The pick list's tip is on screen.
  bool picklistTipShown() const {
    const Quill::FarlaneBase::GuideTopic* tip = world->mTipQueue.guide().topic(PicklistTip);
    if (!tip) return false;
    for (const auto& shownTip : invokes("_root.guiManager.showTipbox"))
      if (!shownTip.empty() && shownTip[0].IsString() && tip->title == shownTip[0].GetString()) return true;
    return false;
  }
  static constexpr int PicklistTip = 49;
  static bool holds(const VScaleformValue& value, const std::string& part) {
    if (value.IsString()) return std::string(value.GetString()).find(part) != std::string::npos;
    if (!value.IsArray()) return false;
    for (unsigned i = 0; i < value.GetArraySize(); ++i)
      if (holds(value.GetArrayElement(i), part)) return true;
    return false;
  }
};

// ---- the dialogue out of its screen ----

enum class Before { NoFight, AFightPaidOff, AFightOnItsHud };

class DialogueOutOfItsScreen : public FightEnd, public ::testing::WithParamInterface<Before> {};

TEST_P(DialogueOutOfItsScreen, BuysNothing) {
  world->mPlayer.addMoney(100000.0f, Quill::FarlaneBase::TransactionType::Missions);
  if (GetParam() == Before::AFightOnItsHud) pirateAttacks();
  if (GetParam() == Before::AFightPaidOff) {
    // A fight bought off through its dialogue leaves its demand behind.
    pirateAttacks();
    world->mSpaceFightDiplomacy.mHailSignal.emit();
    frames(2);
    call("CallAnswered");
    call("diplomacy_respond");
    call("diplomacy_accept");
    call("diplomacy_close");
    leaveTheResult();
  }
  frames(5);
  mMovie->ClearInvokes();
  const float money = world->mPlayer.getMoney();
  OrvantaTest::SignalRecorder<std::int32_t> results(arena().mSpaceFightFinishedSignal);
  // Every word of the dialogue, as a stale screen of the movie might send them.
  call("diplomacy_respond");
  call("diplomacy_openPicklist", {VScaleformValue(1)});
  call("diplomacy_accept");
  call("diplomacy_showDecision");
  call("diplomacy_close");
  frames(5);
  EXPECT_EQ(world->mPlayer.getMoney(), money);
  EXPECT_EQ(results.count(), 0u) << "no fight was decided";
  EXPECT_FALSE(shown("Deal made"));
  EXPECT_TRUE(invokes("_root.guiManager.diplomacy_say").empty());
  EXPECT_TRUE(invokes("_root.guiManager.diplomacy_initPicklist").empty());
  EXPECT_FALSE(picklistTipShown()) << "no tip for a list that did not open";
  EXPECT_FALSE(manager->getStateMachine().isSet(Quill::QuillBase::GameState::Diplomacy));
}

INSTANTIATE_TEST_SUITE_P(Before, DialogueOutOfItsScreen,
                         ::testing::Values(Before::NoFight, Before::AFightPaidOff, Before::AFightOnItsHud),
                         [](const auto& info) {
                           switch (info.param) {
                             case Before::NoFight: return "no_fight";
                             case Before::AFightPaidOff: return "after_a_deal";
                             default: return "fight_hud_only";
                           }
                         });

// In the dialogue, the list that opens brings its tip; a call naming no list opens nothing and
// brings none.
TEST_F(FightEnd, ThePicklistOpenedInTheDialogueBringsItsTip) {
  pirateAttacks();
  world->mSpaceFightDiplomacy.mHailSignal.emit();
  frames(2);
  call("CallAnswered");
  ASSERT_TRUE(manager->getStateMachine().isSet(Quill::QuillBase::GameState::Diplomacy));
  world->mTipQueue.clear();
  mMovie->ClearInvokes();
  call("diplomacy_openPicklist", {VScaleformValue(3)});
  EXPECT_TRUE(invokes("_root.guiManager.diplomacy_initPicklist").empty());
  EXPECT_FALSE(picklistTipShown());
  call("diplomacy_openPicklist", {VScaleformValue(2)});
  EXPECT_EQ(invokes("_root.guiManager.diplomacy_initPicklist").size(), 1u);
  EXPECT_TRUE(picklistTipShown());
}

// ---- the pilot's order ----

TEST_F(FightEnd, AFledFightLeavesTheNextFightToBeginCircling) {
  underWayWithAPilot();
  pirateAttacks();
  // The pilot takes the helm and is told to flee.
  const auto piloting = [&] {
    return arena().mPlayerShip && arena().mPlayerShip->getManouverType() != ManouverType::NoManouver;
  };
  ASSERT_TRUE(framesUntil(piloting, 600)) << "the pilot never took the helm";
  ASSERT_EQ(arena().mPlayerShip->getManouverType(), ManouverType::CircleManouver);
  // Command 1 of the helm is the flee, as the crew bar sends it.
  for (Quill::FarlaneBase::Task* helm :
       world->mPlayerShip.interior().mFightTasks.getTasks(Quill::FarlaneBase::TempTask::PilotShipSpaceFightTask))
    helm->executeCommand(1);
  ASSERT_EQ(arena().mPlayerShip->getManouverType(), ManouverType::FleeManouver);
  ASSERT_TRUE(untilDecided(3000));
  ASSERT_EQ(arena().result(), SpaceFightResult::PlayerFled);
  leaveTheResult();

  // The next fight, with no new order: the pilot begins as in any fight.
  frames(20);
  pirateAttacks();
  ASSERT_TRUE(framesUntil(piloting, 600)) << "the pilot never took the helm";
  EXPECT_EQ(arena().mPlayerShip->getManouverType(), ManouverType::CircleManouver);
  frames(300);
  EXPECT_TRUE(world->isFightUndecided() || arena().result() != SpaceFightResult::PlayerFled)
      << "the player fled a fight he was not told to flee";
}

}  // namespace
