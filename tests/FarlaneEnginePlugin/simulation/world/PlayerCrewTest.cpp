/*
 * Tests how the player hires, fires, pays, moves and saves its crew on a real cruiser in flight.
 * Each check goes through the crew slots, the signals and the achievement events. CrewFixture
 * binds four callbacks to its own handlers and connects them to the captain's hire, fire, death
 * and promotion signals, so every slot event lands in `log` as a short string such as "hired 0".
 * The achievement events the player raises land in `events` through recordingPlayerWorld. The free
 * PlayerCrewTexts tests build their own ship when they need another text lookup or no ship at all.
 */
#include "../crew/CrewShipFixture.h"
#include "PlayerAboard.h"

#include "orvanta.pb.h"
#include "simulation/crew/CharacterProfile.h"
#include "support/LocaTexts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace OrvantaTest;

// A player on a real cruiser in flight, hiring from the crew catalogue into its eight slots.
struct CrewFixture : ::testing::Test {
  // The callbacks are bound to their handlers before they are connected. By the time this body
  // runs, every member above has been built, so the captain's signals already exist.
  CrewFixture() {
    hired.bind<&CrewFixture::onHired>(this);
    fired.bind<&CrewFixture::onFired>(this);
    diedCb.bind<&CrewFixture::onDied>(this);
    promotedCb.bind<&CrewFixture::onPromoted>(this);
    hired.connect(captain.mCrewMemberHiredSignal);
    fired.connect(captain.mCrewMemberFiredSignal);
    diedCb.connect(captain.mCrewMemberDiedSignal);
    promotedCb.connect(captain.mCrewMemberPromotedSignal);
  }
  // An applicant of the catalogue's making, with the given daily wage.
  CharacterProfile applicant(float wage = 10.0f) {
    // The seed is pre-incremented from 20, so the first applicant of a test uses 21 and no two
    // applicants in one test share a seed.
    CharacterProfile p = game.profile(++seed, 2, TempSkills::CleaningSkill, TempSkills::RepairingSkill,
                                      TempSkills::PilotingSkill);
    p.mIdentity.mDailyWage = wage;
    return p;
  }
  // Returns the member in the slot the player filled, or nullptr when the player refuses the hire,
  // as it does with all eight slots taken.
  PlayerCrewMember* hire(float wage = 10.0f) { return captain.employCrewMember(applicant(wage)); }
  // Reads the ship fixture's crew array directly rather than asking the player, so an empty, fired
  // or detached slot can still be inspected.
  CrewMember& crew(int slot) { return *game.crew[static_cast<std::size_t>(slot)]; }
  // True when the member holds every modifier the player lists. With an empty list it is true at
  // once.
  bool holdsPlayersModifiers(const CrewMember& member) const {
    const auto& all = captain.getMoodModifiers();
    return std::all_of(all.begin(), all.end(), [&](const MoodModifier* m) { return member.hasMoodModifier(m); });
  }
  // Each handler records the kind of event and the slot number, giving tests an ordered history to
  // compare whole.
  void onHired(std::int32_t slot, PlayerCrewMember*) { log.push_back("hired " + std::to_string(slot)); }
  void onFired(std::int32_t slot, PlayerCrewMember*) { log.push_back("fired " + std::to_string(slot)); }
  void onDied(std::int32_t slot, PlayerCrewMember*) { log.push_back("died " + std::to_string(slot)); }
  void onPromoted(std::int32_t slot, PlayerCrewMember*) { log.push_back("promoted " + std::to_string(slot)); }

  // Declared before `game` so the log exists when recordingPlayerWorld(events) hands its address
  // to the ship's world.
  AchievementLog events;
  CrewTest::CrewShip game{TempShips::CruiserLvl3, recordingPlayerWorld(events)};
  Player& captain = *game.player;
  SpaceShip& ship = game.ship;
  PopupQueue& popups = game.popups;
  std::uint32_t seed = 20;
  std::vector<std::string> log;
  // Each callback is bound to one handler and connected to one signal in the constructor.
  Quill::QuillBase::Callback<void (*)(std::int32_t, PlayerCrewMember*)> hired, fired, diedCb, promotedCb;
};

TEST_F(CrewFixture, HiringFillsTheFirstFreeSlotAndWiresTheCrewMember) {
  PlayerCrewMember* first = hire();
  ASSERT_EQ(first, &crew(0));
  EXPECT_EQ(crew(0).getUniqueId(), 1u);
  // The hired member's context points back at this player.
  EXPECT_EQ(crew(0).context().mPlayer, &captain);
  EXPECT_EQ(crew(0).needSystem().environment(), ship.flightEnvironment());
  EXPECT_EQ(crew(0).taskEnvironment(), TaskEnvironments::SpaceFlight);
  EXPECT_EQ(crew(0).taskPlan(TaskEnvironments::SpaceFlight).mRegistry, &ship.interior().mFlightTasks);
  EXPECT_EQ(crew(0).taskPlan(TaskEnvironments::SpaceFight).mRegistry, &ship.interior().mFightTasks);
  EXPECT_TRUE(holdsPlayersModifiers(crew(0)));
  EXPECT_EQ(events, (AchievementLog{{Player::CrewMemberHiredEvent, -1}}));

  ASSERT_EQ(hire(), &crew(1));
  captain.fireCrewMemberInSlot(0);
  EXPECT_FALSE(crew(0).isEmployed());
  // Firing freed slot 0, which is again the first free slot, so the third hire lands there rather
  // than in slot 2.
  ASSERT_EQ(hire(), &crew(0));
  EXPECT_EQ(crew(0).getUniqueId(), 3u);  // ids are never reused
  EXPECT_EQ(captain.findCrewMember(3), &crew(0));
  // findCrewMember looks up by unique id, so the fired member's id 1 no longer resolves once slot
  // 0 holds id 3.
  EXPECT_EQ(captain.findCrewMember(1), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"hired 0", "hired 1", "fired 0", "hired 0"}));
  // Only filled slots are listed, in slot order.
  EXPECT_EQ(captain.getEmployedSlots(), (std::vector<std::int32_t>{0, 1}));
}

// In flight the ship has no station environment, so a crew hired for the station has no need
// environment to be bound to.
TEST_F(CrewFixture, WithoutAnOrbitedPlanetTheStationCrewIsBoundToNothing) {
  ASSERT_EQ(ship.stationEnvironment(), nullptr) << "in flight";
  captain.setTaskEnvironment(TaskEnvironments::SpaceStation);
  ASSERT_NE(hire(), nullptr);
  EXPECT_EQ(crew(0).needSystem().environment(), nullptr);
  EXPECT_EQ(crew(0).taskEnvironment(), TaskEnvironments::SpaceStation);
}

TEST_F(CrewFixture, AFullCrewRefusesTheNinthHire) {
  for (int i = 0; i < 8; ++i) ASSERT_NE(hire(), nullptr);
  log.clear();
  // The refused ninth hire raises no signal, and the id counter below stays at 8, so a refusal
  // uses up no id.
  EXPECT_EQ(hire(), nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(captain.getLastCrewUniqueId(), 8u);
  EXPECT_EQ(captain.getNumberOfCrewMembers(), 8);
}

// Wages go to every slot holder, dead or alive. Worked: 30.5 + 20.0 = 50.5 is paid at the first
// tick. After the fire, only 30.5 is paid, for 81.0 in all.
TEST_F(CrewFixture, TheDeadKeepTheirSlotAndWageUntilFired) {
  const float money = captain.getMoney();
  hire(30.5f);
  hire(20.0f);
  crew(1).die();
  EXPECT_EQ(captain.getNumberOfCrewMembers(), 2);
  EXPECT_EQ(captain.getNumberOfLivingCrewMembers(), 1);

  // The first tick after hour 0 pays and moves the next payday to hour 1.0.
  captain.onHourTick(0.04);
  EXPECT_FLOAT_EQ(captain.getMoney(), money - 50.5f);
  EXPECT_EQ(captain.getNextPayday(), 1.0);
  captain.onHourTick(0.5);
  captain.onHourTick(1.0);  // not strictly after the payday
  EXPECT_FLOAT_EQ(captain.getMoney(), money - 50.5f);

  // Firing the dead member in slot 1 ends its 20.0 wage, so the tick at 1.04 pays only slot 0's
  // 30.5.
  captain.fireCrewMemberInSlot(1);
  captain.onHourTick(1.04);
  EXPECT_FLOAT_EQ(captain.getMoney(), money - 81.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"hired 0", "hired 1", "died 1", "fired 1"}));
}

// A payday with nobody employed still moves on to hour 1.0 without raising a money change.
TEST_F(CrewFixture, WagesAreBookedAsCrewAndAPaydayWithoutCrewStillPasses) {
  std::vector<int> reasons;
  Quill::QuillBase::Callback<void (*)(float, int)> onMoney(Quill::QuillBase::Delegate<void (*)(float, int)>(
      [](void* out, float, int reason) { static_cast<std::vector<int>*>(out)->push_back(reason); }, &reasons));
  onMoney.connect(captain.mMoneyChangedSignal);
  captain.onHourTick(0.04);
  EXPECT_EQ(captain.getNextPayday(), 1.0);
  EXPECT_TRUE(reasons.empty());
  hire(12.0f);
  // The 12.0 wage is booked with TransactionType::Crew as its reason, once for the single crew
  // member.
  captain.onHourTick(1.04);
  EXPECT_EQ(reasons, std::vector<int>{TransactionType::Crew});
}

// A striker with low morale eventually quits. The quit shows one popup and one notification, and
// it is logged as a fire of its slot.
TEST_F(CrewFixture, AStrikerWhoQuitsIsNamedInAPopupAndLeavesTheSlot) {
  hire();
  hire();
  CrewMember& striker = crew(1);
  striker.setCrewState(CrewState::OnStrike);
  striker.setMorale(0.1f);
  // The 2000-evaluation cap keeps the loop finite if the striker never quits. The loop stops as
  // soon as the striker is no longer employed.
  for (int ticks = 0; striker.isEmployed() && ticks < 2000; ++ticks) striker.evaluateCrewState();
  EXPECT_FALSE(striker.isEmployed());
  ASSERT_EQ(popups.getPopups().size(), 1u);
  EXPECT_EQ(popups.getPopups().front().title, "text 3671");
  // The quit text is picked from CrewQuitTexts by the gender, clamped to 0..2, so an out-of-range
  // gender still names one of the three texts.
  const int gender = std::clamp(striker.getGender(), 0, 2);
  EXPECT_EQ(popups.getPopups().front().text, "text " + std::to_string(Player::CrewQuitTexts[gender]));
  EXPECT_EQ(popups.getNotifications().size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"hired 0", "hired 1", "fired 1"}));

  // A crew member in no slot of the player's is nobody's business.
  CrewMember stranger(game.services());
  // None of the three handlers reacts to a member outside the player's slots: no popup is added
  // and the log stays at its three entries.
  captain.onCrewMemberQuit(&stranger);
  captain.onCrewMemberDied(&stranger);
  captain.onCrewMemberPromoted(&stranger);
  EXPECT_EQ(popups.getPopups().size(), 1u);
  EXPECT_EQ(log.size(), 3u);
}

// The lookup returns a format with one %s. The crew name must be inserted as plain text, so the
// "%n%s" in it reaches the popup unchanged and is never read as format directives.
TEST(PlayerCrewTexts, QuitTextTakesTheNameAsPlainText) {
  AchievementLog events;
  PlayerWorld w = recordingPlayerWorld(events);
  w.localizedText = TextLookup([](void*, std::int32_t) -> const char* { return "Gone: %s."; }, nullptr);
  CrewTest::CrewShip game{TempShips::EntryShip, w};
  CharacterProfile p = game.profile(5, 2, TempSkills::CleaningSkill, TempSkills::RepairingSkill, TempSkills::PilotingSkill);
  p.mIdentity.mName = "Oru %n%s";
  CrewMember& member = game.hire(p);
  ASSERT_EQ(member.getName(), "Oru %n%s");
  game.player->onCrewMemberQuit(&member);
  ASSERT_EQ(game.popups.getPopups().size(), 1u);
  EXPECT_EQ(game.popups.getPopups().front().text, "Gone: Oru %n%s.");
}

TEST_F(CrewFixture, PromotionIsAnnouncedWithItsSlot) {
  hire();
  // The hire's own achievement event is cleared, so only the promotion event is left to compare.
  events.clear();
  ASSERT_TRUE(crew(0).levelUp(0));
  EXPECT_EQ(log.back(), "promoted 0");
  EXPECT_EQ(events, (AchievementLog{{Player::CrewMemberPromotedEvent, -1}}));
}

// Switching to fight or flight rebinds every crew member and tells the environment signal. Fight
// doubles the interior walking speed, and both of these modes switch the station mood factor off.
TEST_F(CrewFixture, FightAndFlightSwitchTheWholeCrew) {
  hire();
  hire();
  std::vector<std::int32_t> told;
  Quill::QuillBase::Callback<void (*)(std::int32_t)> onEnvironment(Quill::QuillBase::Delegate<void (*)(std::int32_t)>(
      [](void* out, std::int32_t e) { static_cast<std::vector<std::int32_t>*>(out)->push_back(e); }, &told));
  onEnvironment.connect(captain.mTaskEnvironmentChangedSignal);

  captain.setTaskEnvironment(TaskEnvironments::SpaceFight);
  EXPECT_EQ(crew(1).needSystem().environment(), ship.fightEnvironment());
  EXPECT_EQ(crew(0).taskEnvironment(), TaskEnvironments::SpaceFight);
  EXPECT_EQ(ship.interior().mWalkingSpeedFactor, 2.0f);
  EXPECT_EQ(captain.getStationMoodModifier().factor(), 0.0f);

  captain.setTaskEnvironment(TaskEnvironments::SpaceFlight);
  EXPECT_EQ(crew(0).needSystem().environment(), ship.flightEnvironment());
  EXPECT_EQ(crew(0).taskEnvironment(), TaskEnvironments::SpaceFlight);
  EXPECT_EQ(ship.interior().mWalkingSpeedFactor, 1.0f);
  EXPECT_EQ(captain.getStationMoodModifier().factor(), 0.0f);

  // Setting the current environment again raises no signal, which is why `told` ends with only two
  // entries.
  captain.setTaskEnvironment(TaskEnvironments::SpaceFlight);  // unchanged: nothing happens
  ASSERT_EQ(ship.stationEnvironment(), nullptr);
  // Without an orbited planet the crew stays bound to the flight environment and nobody is told.
  // The player's station mood factor is still switched on.
  captain.setTaskEnvironment(TaskEnvironments::SpaceStation);  // no planet: nobody is told
  EXPECT_EQ(crew(0).needSystem().environment(), ship.flightEnvironment());
  EXPECT_EQ(told, (std::vector<std::int32_t>{TaskEnvironments::SpaceFight, TaskEnvironments::SpaceFlight}));
  EXPECT_EQ(captain.getStationMoodModifier().factor(), 1.0f);
}

TEST_F(CrewFixture, AShipChangeDetachesAndReattachesTheCrew) {
  hire();
  hire();
  // Detaching marks both members detached and unemployed. Slot 2 was never filled and is left
  // untouched.
  captain.setCrewAttachedToShip(false);
  EXPECT_TRUE(crew(0).isDetached() && crew(1).isDetached());
  EXPECT_FALSE(crew(0).isEmployed() || crew(1).isEmployed());
  EXPECT_FALSE(crew(2).isDetached());

  captain.setCrewAttachedToShip(true);
  EXPECT_TRUE(crew(0).isEmployed() && crew(1).isEmployed());
  EXPECT_FALSE(crew(0).isDetached() || crew(1).isDetached() || crew(2).isEmployed());
  for (int slot : {0, 1})
    EXPECT_EQ(crew(slot).taskPlan(TaskEnvironments::SpaceFlight).mRegistry, &ship.interior().mFlightTasks) << slot;
  // Exactly one "died 1" entry shows the reattach did not connect the death signal a second time.
  crew(1).die();  // still wired after the change, and only once
  EXPECT_EQ(std::count(log.begin(), log.end(), "died 1"), 1);
}

// A modifier added to the player reaches members hired before it and after it. Removing it takes
// it from each of them.
TEST_F(CrewFixture, ShipWideMoodModifiersReachEveryCrewMember) {
  hire();
  MoodModifier party{0.3f, 1.0f, "party"};
  captain.addModificator(&party);
  hire();
  EXPECT_TRUE(crew(0).hasMoodModifier(&party) && crew(1).hasMoodModifier(&party));
  // Each also holds its side of their relationship.
  CrewRelationship* pair = captain.getRelationship(0, 1);
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(crew(0).hasMoodModifier(&pair->mFirstModifier) && crew(1).hasMoodModifier(&pair->mSecondModifier));
  const std::size_t held = crew(0).moraleEffects().size();
  captain.removeModificator(&party);
  // After the party modifier is removed, the player still lists one modifier, and both members
  // must still hold it.
  EXPECT_EQ(captain.getMoodModifiers().size(), 1u);
  EXPECT_FALSE(crew(0).hasMoodModifier(&party) || crew(1).hasMoodModifier(&party));
  // Removal takes exactly one morale effect from a member and leaves the relationship side in
  // place.
  EXPECT_EQ(crew(0).moraleEffects().size(), held - 1);
  EXPECT_TRUE(holdsPlayersModifiers(crew(0)) && holdsPlayersModifiers(crew(1)));
  EXPECT_EQ(captain.getStationMoodModifier().value(), 0.5f);
  EXPECT_EQ(captain.getStationMoodModifier().mDescription, "text 3666");
}

// The save carries the unique id counter and the flight task environment. Loading them into a
// fresh player turns its default station factor of 1.0 back to 0.0.
TEST_F(CrewFixture, TheUniqueIdCounterAndTheStationFactorSurviveASave) {
  hire();
  hire();
  captain.setTaskEnvironment(TaskEnvironments::SpaceFlight);
  OrvantaPB::Player message;
  captain.save(message);
  // A new player starts docked, with the station factor on.
  RoomTest::RoomWorld otherRooms;
  // Built on a second room world so that the loaded player shares no ship with `captain`.
  Player loaded(*otherRooms.ship, recordingPlayerWorld(events));
  ASSERT_EQ(loaded.getStationMoodModifier().factor(), 1.0f);
  ASSERT_TRUE(loaded.load(message).ok());
  // Two hires used ids 1 and 2, so the counter reads back as 2 and the next hire would get 3.
  EXPECT_EQ(loaded.getLastCrewUniqueId(), 2u);
  EXPECT_EQ(loaded.getTaskEnvironmentKind(), 0u);
  EXPECT_EQ(loaded.getStationMoodModifier().factor(), 0.0f);
}

// idsWithoutEnglishText returns the ids that lack English text, so an empty result means all six
// crew texts have one.
TEST(PlayerCrewTexts, CrewTextsHaveEnglishText) {
  const std::vector<int> ids = {Player::StationModifierText, Player::CrewQuitTexts[0], Player::CrewQuitTexts[1],
                                Player::CrewQuitTexts[2],    Player::CrewQuitButtonText, Player::CrewQuitTitleText};
  EXPECT_EQ(idsWithoutEnglishText(ids), std::vector<int>{});
}

}  // namespace
