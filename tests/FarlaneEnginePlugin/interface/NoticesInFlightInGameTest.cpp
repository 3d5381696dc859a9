// What the player is told under way in a running campaign: a crew member who falls sick in flight
// (as a random event's script makes one sick) is named in a notification, marked sick on the crew
// bar and explained by the sick tip; a room worn to pieces in flight by its daily ageing is named in
// a notification when it is destroyed. All of it while the ship is still flying.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "framework/TextFormatter.h"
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

  // A room one day of ageing from its end, with nobody to repair it: the pilot keeps to
  // the helm and the cleaner lies sick.
  Room* worn = nullptr;
  for (const auto& room : world->mPlayerShip.interior().rooms())
    if (!worn && room->mAgeingRate > 0.0f && !room->destroyed()) worn = room.get();
  ASSERT_NE(worn, nullptr);
  worn->repair(worn->damage() - (1.0f - 0.5f * worn->mAgeingRate), true);
  const std::string destroyedText = Quill::QuillBase::formatText(
      OrvantaTest::shippedTextNamed("NOTIFY_ROOM_DESTROYED").c_str(), {OrvantaTest::shippedText(worn->mNameTextId)});
  mMovie->ClearInvokes();
  ASSERT_TRUE(framesUntil([&] { return worn->destroyed() || !flying(); }, 20000));
  ASSERT_TRUE(worn->destroyed()) << "worn to pieces before the flight ended";
  EXPECT_TRUE(notified(destroyedText)) << ::testing::PrintToString(notificationsShown());
}

}  // namespace
