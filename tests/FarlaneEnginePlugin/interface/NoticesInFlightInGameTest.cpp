// What the player is told under way in a running campaign: a crew member who falls sick in flight
// (as a random event's script makes one sick) is named in a notification, marked sick on the crew
// bar and explained by the sick tip; a room worn close to breaking down brings the maintenance tip,
// and once its daily ageing destroys it in flight a notification names it and the breakdown tip
// follows. All of it while the ship is still flying.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "framework/TextFormatter.h"
#include "interface/TutorialTipbox.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "support/LocaTexts.h"

#include "Platform/engine/ScriptManager.h"

#include <string>
#include <vector>

namespace {

constexpr int NoticesGameSlot = 7;

class NoticesInFlight : public OrvantaTest::RunningScreens {
protected:
  NoticesInFlight() : RunningScreens(NoticesGameSlot) {}

  bool flying() {
    return world->mPlayerShip.getMovementState() == Quill::FarlaneBase::SpaceShip::MovementState::OnTrajectory;
  }
  // The texts of the notifications the screen was given since the movie's calls were last cleared.
  std::vector<std::string> notificationsShown() const {
    std::vector<std::string> texts;
    for (const auto& args : invokes("_root.guiManager.addNotification")) texts.push_back(args[0].GetArrayElement(2).GetString());
    return texts;
  }
  bool notified(const std::string& text) const {
    for (const std::string& shown : notificationsShown())
      if (shown == text) return true;
    return false;
  }
  bool tipPageShown(const std::string& page) const {
    for (const auto& args : invokes("_root.guiManager.showTipbox"))
      if (args[1].GetString() == page) return true;
    return false;
  }
  // Frames until the tip page is shown, reading each tip page as it comes, as a player does.
  bool readTipsUntil(const std::string& page) {
    for (int i = 0; i < 400 && !tipPageShown(page); ++i) {
      call("tipbox_ok");
      frames(10);
    }
    return tipPageShown(page);
  }
  // As a random event's script does it.
  void scriptMakesSick(std::uint32_t uniqueId) {
    const std::string code = "sick = Quill.MakeCrewMemberSick(" + std::to_string(uniqueId) + ", 3.0)";
    VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString(code.c_str(), "@event.lua");
    ASSERT_TRUE(script) << mScripts->GetLastError();
  }
};

TEST_F(NoticesInFlight, ASickCrewMemberAndARoomWornToPiecesAreNamedWhileTheShipFlies) {
  using namespace Quill::FarlaneBase;
  // A pilot at the helm on every shift, and a cleaner.
  CrewMember* pilot = hireCrewMember(TempSkills::PilotingSkill);
  ASSERT_NE(pilot, nullptr);
  const std::uint32_t helm = TempTask::PilotShipTask;
  pilot->setShiftPlan(TaskEnvironments::SpaceFlight, {helm, helm, helm, helm});
  CrewMember* member = hireCrewMember(TempSkills::CleaningSkill, 83);
  ASSERT_NE(member, nullptr);
  Room* worn = installRoom([](const RoomType& type) { return type.mStats.mCargoCapacity > 0; });
  startFlight();
  call("SetSpeed", {VScaleformValue(1)});
  ASSERT_TRUE(framesUntil([&] { return flying(); }, 200));
  frames(20);
  ASSERT_TRUE(flying());

  mMovie->ClearInvokes();
  scriptMakesSick(member->getUniqueId());
  frames(1);
  ASSERT_EQ(member->getCrewState(), CrewState::Sick);
  ASSERT_TRUE(flying());
  EXPECT_TRUE(notified(Quill::QuillBase::formatText(OrvantaTest::shippedTextNamed("CREW_FELL_SICK").c_str(),
                                                    {member->getName()})))
      << ::testing::PrintToString(notificationsShown());
  std::int32_t slot = -1;
  for (std::int32_t each : world->mPlayer.getEmployedSlots())
    if (world->mPlayer.getCrewMember(each) == member) slot = each;
  bool markedSick = false;
  for (const auto& args : invokes("_root.guiManager.crewBarSetMemberState"))
    markedSick = markedSick || (args[0].GetInt() == slot && args[2].GetString() == OrvantaTest::shippedTextNamed("CREW_STATE_SICK"));
  EXPECT_TRUE(markedSick) << "the crew bar marks the member sick";
  bool explained = false;
  for (const auto& args : invokes("_root.guiManager.showTipbox"))
    explained = explained || args[1].GetString() == OrvantaTest::shippedTextNamed("GUIDE_SICK_1");
  EXPECT_TRUE(explained) << "the sick tip explains it";

  // A room worn close to breaking down, with nobody to repair it (the pilot keeps to the helm, the
  // cleaner lies sick): the maintenance tip warns of it.
  // A hold the yard put in before the flight: not a room the ship needs to fly.
  ASSERT_NE(worn, nullptr);
  ASSERT_GT(worn->mAgeingRate, 0.0f);
  worn->repair(worn->damage() - (Quill::Farlane::TutorialTipbox::NearBreakdownDamage + 0.01f), true);
  mMovie->ClearInvokes();
  EXPECT_TRUE(readTipsUntil(OrvantaTest::shippedTextNamed("GUIDE_MAINTENANCE_1")));
  ASSERT_FALSE(worn->destroyed());
  ASSERT_TRUE(flying());

  // One day of ageing from its end: the notification names it, the breakdown tip follows.
  worn->repair(worn->damage() - (1.0f - 0.5f * worn->mAgeingRate), true);
  const std::string destroyedText = Quill::QuillBase::formatText(
      OrvantaTest::shippedTextNamed("NOTIFY_ROOM_DESTROYED").c_str(), {OrvantaTest::shippedText(worn->mNameTextId)});
  mMovie->ClearInvokes();
  ASSERT_TRUE(framesUntil([&] { return worn->destroyed() || !flying(); }, 20000));
  ASSERT_TRUE(worn->destroyed()) << "worn to pieces before the flight ended";
  EXPECT_TRUE(notified(destroyedText)) << ::testing::PrintToString(notificationsShown());
  EXPECT_TRUE(readTipsUntil(OrvantaTest::shippedTextNamed("GUIDE_BREAKDOWN_1")));
  EXPECT_TRUE(flying());
}

}  // namespace
