#include "PlayerFixture.h"

#include "orvanta.pb.h"
#include "simulation/crew/CharacterProfile.h"
#include "support/LocaTexts.h"

#include <string>
#include <vector>

namespace {

using namespace OrvantaTest;

// A player whose eight slots hold recording crew members, docked at a planet with a station.
struct CrewFixture : PlayerFixture {
  CrewFixture() : captain(ship, crewWorld()) {
    ship.station = reinterpret_cast<TaskEnvironment*>(&stationTag);
    ship.flight = reinterpret_cast<TaskEnvironment*>(&flightTag);
    ship.fight = reinterpret_cast<TaskEnvironment*>(&fightTag);
    hired.bind<&CrewFixture::onHired>(this);
    fired.bind<&CrewFixture::onFired>(this);
    diedCb.bind<&CrewFixture::onDied>(this);
    promotedCb.bind<&CrewFixture::onPromoted>(this);
    hired.connect(captain.mCrewMemberHiredSignal);
    fired.connect(captain.mCrewMemberFiredSignal);
    diedCb.connect(captain.mCrewMemberDiedSignal);
    promotedCb.connect(captain.mCrewMemberPromotedSignal);
  }
  PlayerWorld crewWorld() {
    PlayerWorld w = world();
    w.crew = crewSlots();
    return w;
  }
  void onHired(std::int32_t slot, PlayerCrewMember*) { log.push_back("hired " + std::to_string(slot)); }
  void onFired(std::int32_t slot, PlayerCrewMember*) { log.push_back("fired " + std::to_string(slot)); }
  void onDied(std::int32_t slot, PlayerCrewMember*) { log.push_back("died " + std::to_string(slot)); }
  void onPromoted(std::int32_t slot, PlayerCrewMember*) { log.push_back("promoted " + std::to_string(slot)); }

  int stationTag = 0, flightTag = 0, fightTag = 0;
  CharacterProfile profile;
  Player captain;
  std::vector<std::string> log;
  Quill::QuillBase::Callback<void (*)(std::int32_t, PlayerCrewMember*)> hired, fired, diedCb, promotedCb;
};

TEST_F(CrewFixture, HiringFillsTheFirstFreeSlotAndWiresTheCrewMember) {
  PlayerCrewMember* first = captain.employCrewMember(profile);
  ASSERT_EQ(first, &crew[0]);
  EXPECT_EQ(crew[0].uniqueId, 1u);
  EXPECT_EQ(crew[0].owner, &captain);
  EXPECT_EQ(crew[0].tickSignal, &captain.mCrewTickSignal);
  EXPECT_EQ(crew[0].shiftSignal, &captain.mShiftChangedSignal);
  EXPECT_EQ(crew[0].environment, ship.station);
  EXPECT_EQ(crew[0].environmentKind, 2u);
  EXPECT_EQ(ship.attached, std::vector<PlayerCrewMember*>{&crew[0]});
  EXPECT_EQ(crew[0].modifiers, std::vector<MoodModifier*>{captain.getMoodModifiers()});
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{Player::CrewMemberHiredEvent, -1}}));

  ASSERT_EQ(captain.employCrewMember(profile), &crew[1]);
  captain.fireCrewMemberInSlot(0);
  ASSERT_EQ(captain.employCrewMember(profile), &crew[0]);
  EXPECT_EQ(crew[0].uniqueId, 3u);  // ids are never reused
  EXPECT_EQ(captain.findCrewMember(3), &crew[0]);
  EXPECT_EQ(captain.findCrewMember(1), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"hired 0", "hired 1", "fired 0", "hired 0"}));
  EXPECT_EQ(captain.getEmployedSlots(), (std::vector<std::int32_t>{0, 1}));
}

TEST_F(CrewFixture, WithoutAnOrbitedPlanetTheStationCrewIsBoundToNothing) {
  ship.station = nullptr;
  ASSERT_NE(captain.employCrewMember(profile), nullptr);
  EXPECT_EQ(crew[0].environment, nullptr);
  EXPECT_EQ(crew[0].bindings, 1);
}

TEST_F(CrewFixture, AFullCrewRefusesTheNinthHire) {
  for (int i = 0; i < 8; ++i) ASSERT_NE(captain.employCrewMember(profile), nullptr);
  log.clear();
  EXPECT_EQ(captain.employCrewMember(profile), nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(captain.getLastCrewUniqueId(), 8u);
  EXPECT_EQ(captain.getNumberOfCrewMembers(), 8);
}

TEST_F(CrewFixture, TheDeadKeepTheirSlotAndWageUntilFired) {
  captain.employCrewMember(profile);
  captain.employCrewMember(profile);
  crew[0].wage = 30.5f;
  crew[1].wage = 20.0f;
  crew[1].crewState = 4;
  crew[1].died.emit(&crew[1]);
  EXPECT_EQ(captain.getNumberOfCrewMembers(), 2);
  EXPECT_EQ(captain.getNumberOfLivingCrewMembers(), 1);

  captain.onHourTick(0.04);
  EXPECT_FLOAT_EQ(captain.getMoney(), -50.5f);
  EXPECT_EQ(captain.getNextPayday(), 1.0);
  captain.onHourTick(0.5);
  captain.onHourTick(1.0);  // not strictly after the payday
  EXPECT_FLOAT_EQ(captain.getMoney(), -50.5f);

  captain.fireCrewMemberInSlot(1);
  EXPECT_EQ(crew[1].specialsRemoved, 0);  // the dead have no Specials left to remove
  captain.onHourTick(1.04);
  EXPECT_FLOAT_EQ(captain.getMoney(), -81.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"hired 0", "hired 1", "died 1", "fired 1"}));
}

TEST_F(CrewFixture, WagesAreBookedAsCrewAndAPaydayWithoutCrewStillPasses) {
  std::vector<int> reasons;
  Quill::QuillBase::Callback<void (*)(float, int)> onMoney(Quill::QuillBase::Delegate<void (*)(float, int)>(
      [](void* out, float, int reason) { static_cast<std::vector<int>*>(out)->push_back(reason); }, &reasons));
  onMoney.connect(captain.mMoneyChangedSignal);
  captain.onHourTick(0.04);
  EXPECT_EQ(captain.getNextPayday(), 1.0);
  EXPECT_TRUE(reasons.empty());
  captain.employCrewMember(profile);
  crew[0].wage = 12.0f;
  captain.onHourTick(1.04);
  EXPECT_EQ(reasons, std::vector<int>{TransactionType::Crew});
}

TEST_F(CrewFixture, QuittingPostsAPopupWithTheNameAndFiresTheSlot) {
  captain.employCrewMember(profile);
  captain.employCrewMember(profile);
  crew[1].name = "Oru %d";
  crew[1].gender = 7;
  crew[1].quit.emit(&crew[1]);
  EXPECT_EQ(crew[1].specialsRemoved, 1);
  EXPECT_FALSE(crew[1].employed);
  ASSERT_EQ(popups.getPopups().size(), 1u);
  EXPECT_EQ(popups.getPopups().front().title, "text 3671");
  EXPECT_EQ(popups.getPopups().front().text, "text 3669");
  EXPECT_EQ(popups.getNotifications().size(), 1u);

  RecordingCrewMember stranger;
  captain.onCrewMemberQuit(&stranger);
  captain.onCrewMemberDied(&stranger);
  captain.onCrewMemberPromoted(&stranger);
  EXPECT_EQ(popups.getPopups().size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"hired 0", "hired 1", "fired 1"}));
}

TEST(PlayerCrewTexts, QuitTextTakesTheNameAsPlainText) {
  RecordingCrewMember member;
  member.employed = true;
  member.name = "Oru %n%s";
  member.gender = 0;
  RecordingShip ship;
  PopupQueue popups;
  PlayerWorld w;
  w.popups = &popups;
  w.localizedText = TextLookup([](void*, std::int32_t) -> const char* { return "Gone: %s."; }, nullptr);
  w.crew[0] = &member;
  Player player(ship, w);
  player.updateCrewMemberIndices();
  player.onCrewMemberQuit(&member);
  ASSERT_EQ(popups.getPopups().size(), 1u);
  EXPECT_EQ(popups.getPopups().front().text, "Gone: Oru %n%s.");
}

TEST_F(CrewFixture, PromotionIsAnnouncedWithItsSlot) {
  captain.employCrewMember(profile);
  events.clear();
  crew[0].promoted.emit(&crew[0]);
  EXPECT_EQ(log.back(), "promoted 0");
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{Player::CrewMemberPromotedEvent, -1}}));
}

TEST_F(CrewFixture, FightAndFlightSwitchTheWholeCrew) {
  captain.employCrewMember(profile);
  captain.employCrewMember(profile);
  std::vector<std::int32_t> told;
  Quill::QuillBase::Callback<void (*)(std::int32_t)> onEnvironment(Quill::QuillBase::Delegate<void (*)(std::int32_t)>(
      [](void* out, std::int32_t e) { static_cast<std::vector<std::int32_t>*>(out)->push_back(e); }, &told));
  onEnvironment.connect(captain.mTaskEnvironmentChangedSignal);

  captain.setTaskEnvironment(1);
  EXPECT_TRUE(crew[0].inFight && crew[1].inFight);
  EXPECT_EQ(crew[1].environment, ship.fight);
  EXPECT_EQ(ship.speedFactor, 2.0f);
  EXPECT_EQ(captain.getStationMoodModifier().mFactor, 0.0f);

  captain.setTaskEnvironment(0);
  EXPECT_FALSE(crew[0].inFight || crew[1].inFight);
  EXPECT_EQ(crew[0].environment, ship.flight);
  EXPECT_EQ(crew[0].environmentKind, 0u);
  EXPECT_EQ(ship.speedFactor, 1.0f);
  EXPECT_EQ(captain.getStationMoodModifier().mFactor, 0.0f);

  const int bindings = crew[0].bindings;
  captain.setTaskEnvironment(0);  // unchanged: nothing happens
  ship.station = nullptr;
  captain.setTaskEnvironment(2);  // no planet: nobody is told
  EXPECT_EQ(crew[0].bindings, bindings);
  EXPECT_EQ(told, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(captain.getStationMoodModifier().mFactor, 1.0f);
}

TEST_F(CrewFixture, AShipChangeDetachesAndReattachesTheCrew) {
  captain.employCrewMember(profile);
  captain.employCrewMember(profile);
  ship.attached.clear();
  captain.setCrewAttachedToShip(false);
  EXPECT_TRUE(crew[0].detached && crew[1].detached);
  EXPECT_FALSE(crew[0].employed || crew[1].employed);
  EXPECT_FALSE(crew[2].detached);

  captain.setCrewAttachedToShip(true);
  EXPECT_TRUE(crew[0].employed && crew[1].employed);
  EXPECT_FALSE(crew[0].detached || crew[1].detached || crew[2].employed);
  EXPECT_EQ(ship.attached, (std::vector<PlayerCrewMember*>{&crew[0], &crew[1]}));
  crew[1].died.emit(&crew[1]);  // still wired after the change, and only once
  EXPECT_EQ(std::count(log.begin(), log.end(), "died 1"), 1);
}

TEST_F(CrewFixture, ShipWideMoodModifiersReachEveryCrewMember) {
  captain.employCrewMember(profile);
  MoodModifier party{0.3f, 1.0f, "party"};
  captain.addModificator(&party);
  captain.employCrewMember(profile);
  // Each also holds its side of their relationship.
  EXPECT_EQ(crew[0].modifiers.size(), 3u);
  EXPECT_TRUE(crew[0].hasMoodModifier(&party) && crew[1].hasMoodModifier(&party));
  captain.removeModificator(&party);
  EXPECT_EQ(captain.getMoodModifiers().size(), 1u);
  EXPECT_FALSE(crew[0].hasMoodModifier(&party) || crew[1].hasMoodModifier(&party));
  EXPECT_EQ(crew[0].modifiers.size(), 2u);
  EXPECT_EQ(crew[1].modifiers.size(), 2u);
  EXPECT_EQ(captain.getStationMoodModifier().mValue, 0.5f);
  EXPECT_EQ(captain.getStationMoodModifier().mDescription, "text 3666");
}

TEST_F(CrewFixture, TheUniqueIdCounterAndTheStationFactorSurviveASave) {
  captain.employCrewMember(profile);
  captain.employCrewMember(profile);
  captain.setTaskEnvironment(0);
  OrvantaPB::Player message;
  captain.save(message);
  Player loaded(ship, world());
  ASSERT_TRUE(loaded.load(message).ok());
  EXPECT_EQ(loaded.getLastCrewUniqueId(), 2u);
  EXPECT_EQ(loaded.getTaskEnvironmentKind(), 0u);
  EXPECT_EQ(loaded.getStationMoodModifier().mFactor, 0.0f);
}

TEST(PlayerCrewTexts, CrewTextsHaveEnglishText) {
  const std::vector<int> ids = {Player::StationModifierText, Player::CrewQuitTexts[0], Player::CrewQuitTexts[1],
                                Player::CrewQuitTexts[2],    Player::CrewQuitButtonText, Player::CrewQuitTitleText};
  EXPECT_EQ(idsWithoutEnglishText(ids), std::vector<int>{});
}

}  // namespace
