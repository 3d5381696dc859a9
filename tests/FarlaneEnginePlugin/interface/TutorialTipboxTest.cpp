// The tip box: movie calls and game events queue guide topics; the queue's pages reach the movie.
#include "interface/TutorialTipbox.h"

#include "FarlaneEnginePlugin/interface/ScreenWorld.h"

#include "host/InputManager.h"
#include "host/OptionsManager.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"
#include "simulation/world/TipQueue.h"

using namespace Quill::Farlane;

namespace {

class Tips : public OrvantaTest::ScreenWorld {
protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    tipbox.init(movie.get(), *world, &options, nullptr);
    world->mTipQueue.clear();
    movie->ClearInvokes();
  }
  std::size_t queued() const { return world->mTipQueue.queuedTips(); }

  OptionsManager options;
  TutorialTipbox tipbox;
};

TEST_F(Tips, NavigationButtonsQueueTheirTopics) {
  const struct {
    int button;
    std::size_t tips;
  } cases[] = {{9, 5}, {7, 3}, {4, 2}, {2, 1}, {1, 0}, {11, 0}};
  for (const auto& c : cases) {
    world->mTipQueue.clear();
    call("solarMapNavigation_pressed", {VScaleformValue(c.button)});
    EXPECT_EQ(queued(), c.tips) << c.button;
  }
  world->mTipQueue.clear();
  call("solarMapNavigation_pressed", {VScaleformValue(9.0f)});  // no button number: no tips
  EXPECT_EQ(queued(), 0u);
}

TEST_F(Tips, TheCrewPageWithoutCrewClearsEvenTheClipboardTip) {
  call("Clipboard_SetActiveScreen", {VScaleformValue(2)});  // finance: 24, then 27 appended
  EXPECT_EQ(queued(), 2u);
  EXPECT_EQ(tipbox.getClipboardPage(), 2);
  EXPECT_FALSE(invokes("_root.guiManager.showTipbox").empty());
  call("Clipboard_SetActiveScreen", {VScaleformValue(0)});
  EXPECT_EQ(queued(), 0u);
  EXPECT_FALSE(invokes("_root.guiManager.hideTipbox").empty());
}

TEST_F(Tips, CrewStatesQueueTheirTip) {
  const struct {
    std::uint32_t state;
    std::size_t tips;
  } cases[] = {{4, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 0}, {7, 0}};
  for (const auto& c : cases) {
    world->mTipQueue.clear();
    Quill::FarlaneBase::CrewMember::CrewStateChangedSignal.emit(nullptr, 0u, c.state);
    EXPECT_EQ(queued(), c.tips) << c.state;
  }
}

TEST_F(Tips, OkAdvancesAfterTheDelayAndKeepsTheChoiceOfTips) {
  call("solarMapNavigation_pressed", {VScaleformValue(9)});
  ASSERT_EQ(queued(), 5u);
  call("tipbox_ok");  // no argument: the option stays
  EXPECT_TRUE(options.mTutorialsEnabled);
  EXPECT_FLOAT_EQ(tipbox.getAdvanceDelay(), 0.2f);
  movie->ClearInvokes();
  world->mClock.mRealTimeSignal.emit(0.1f);
  EXPECT_TRUE(invokes("_root.guiManager.showTipbox").empty());
  world->mClock.mRealTimeSignal.emit(0.15f);  // the next page or tip
  EXPECT_LE(tipbox.getAdvanceDelay(), 0.0f);
  EXPECT_EQ(invokes("_root.guiManager.showTipbox").size(), 1u);

  call("tipbox_ok", {VScaleformValue(false)});
  EXPECT_FALSE(options.mTutorialsEnabled);
  EXPECT_FALSE(world->mTipQueue.mEnabled);
  world->mTipQueue.clear();
  call("solarMapNavigation_pressed", {VScaleformValue(9)});
  EXPECT_EQ(queued(), 0u);  // tips switched off
}

// A crew member from the start planet's job board, with the one skill.
void HireWithSkill(Quill::FarlaneBase::GameWorld& world, std::int32_t skill) {
  const Quill::FarlaneBase::CharacterProfile* applicant = nullptr;
  for (auto* planet : world.getPlanetaryObjects())
    if (planet->getJobBoard().applicantCount() > 0) applicant = &planet->getJobBoard().applicants()[0];
  ASSERT_NE(applicant, nullptr);
  Quill::FarlaneBase::CharacterProfile profile = *applicant;
  for (auto& slot : profile.mSkills) slot = Quill::FarlaneBase::ProfileSkill{};
  profile.mSkills[0].mDefinition.mSkillId = skill;
  profile.mSkills[0].mLevel = 0.4f;
  ASSERT_NE(world.mPlayer.employCrewMember(profile), nullptr);
  ASSERT_TRUE(world.mPlayer.hasSkillOnBoard(skill));
}

TEST_F(Tips, AFightStartQueuesTheTipsOfTheCrewAndRoomsOnBoard) {
  using Skills = Quill::FarlaneBase::TempSkills;
  using Rooms = Quill::FarlaneBase::TempRooms;
  const auto& interior = world->mPlayerShip.interior();
  const bool weapons = interior.hasRoomsOfKind(Rooms::Turret, 1, false) || interior.hasRoomsOfKind(Rooms::Cannon, 1, false) ||
                       interior.hasRoomsOfKind(Rooms::TorpedoBay, 1, false);
  const bool shield = interior.hasRoomsOfKind(Rooms::ShieldRoom, 1, false);
  const bool hacking = interior.hasRoomsOfKind(Rooms::HackingRoom, 1, false);
  // Each hire adds its skill's tip when the ship has the room it needs; the queue grows in order.
  const struct {
    std::int32_t skill;
    bool addsTip;
  } hires[] = {{-1, true}, {Skills::PilotingSkill, true}, {Skills::ManTurretSkill, weapons},
               {Skills::DoScienceSkill, shield}, {Skills::HackingSkill, hacking}, {Skills::CookingSkill, false}};
  std::size_t expected = 0;
  for (const auto& hire : hires) {
    SCOPED_TRACE(hire.skill);
    if (hire.skill >= 0) HireWithSkill(*world, hire.skill);
    if (HasFatalFailure()) return;
    expected += hire.addsTip ? 1 : 0;
    world->mTipQueue.clear();
    world->mSpaceFightStartedSignal.emit();
    EXPECT_EQ(queued(), expected);
  }
}

// A room worn close to breaking down asks for the maintenance tip once, not every hour it stays
// worn (asking for a tip already read drops the tips waiting); a room breaking down under way asks
// for the breakdown tip, one breaking down in dock does not.
TEST_F(Tips, WornRoomsAskForTheMaintenanceTipOnceAndABreakdownUnderWayForItsOwn) {
  auto& interior = world->mPlayerShip.interior();
  ASSERT_FALSE(interior.rooms().empty());
  Quill::FarlaneBase::Room& room = *interior.rooms().front();
  const auto hour = [&] {
    world->mTipQueue.clear();
    world->mClock.mHourSignal.emit(0.0);
    return queued();
  };
  const auto wear = [&](float damage) { room.repair(room.damage() - damage, true); };
  wear(TutorialTipbox::NearBreakdownDamage - 0.05f);
  EXPECT_EQ(hour(), 0u);
  wear(TutorialTipbox::NearBreakdownDamage + 0.05f);
  EXPECT_EQ(hour(), 1u);
  EXPECT_EQ(hour(), 0u) << "still worn: not asked again";
  wear(0.0f);
  EXPECT_EQ(hour(), 0u);
  wear(TutorialTipbox::NearBreakdownDamage + 0.05f);
  EXPECT_EQ(hour(), 1u) << "worn again";

  ASSERT_FALSE(world->getPlanetaryObjects().empty());
  world->mPlayerShip.enterOrbit(world->getPlanetaryObjects().front());
  world->mTipQueue.clear();
  wear(1.0f);
  EXPECT_EQ(queued(), 0u) << "broken down in dock";
  wear(0.5f);
  world->mPlayerShip.leaveOrbit();
  wear(1.0f);
  EXPECT_EQ(queued(), 1u) << "broken down under way";
}

TEST_F(Tips, PicksOnTheSolarMapQueueThePlanetAndTravellerTips) {
  InputManager input;
  tipbox.connectInput(input);
  input.mPlanetPickedSignal.emit(nullptr);
  EXPECT_EQ(queued(), 2u);  // 18, then 17
  ASSERT_FALSE(invokes("_root.guiManager.showTipbox").empty());
  EXPECT_EQ(std::string(invokes("_root.guiManager.showTipbox").back()[0].GetString()),
            world->mTipQueue.guide().topic(18)->title);
  // A traveller replaces them; the hacking tip needs the room, a hacker and the research.
  input.mTravellerPickedSignal.emit(nullptr);
  EXPECT_EQ(queued(), 1u);
  tipbox.disconnect();
  input.mPlanetPickedSignal.emit(nullptr);
  EXPECT_EQ(queued(), 1u);
}

}  // namespace
