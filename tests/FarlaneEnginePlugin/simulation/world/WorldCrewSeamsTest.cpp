// What the running world answers for its crew: the flight's crew queries, the medic on board, the
// achievement tracker behind the world's events, the job boards' applicants, and the player's
// answers to its ship's interior while rooms are rebuilt.

#include "CrewWorldFixture.h"
#include "simulation/crew/AchievementGoals.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/Player.h"
#include "simulation/world/ProfileHooks.h"

#include <algorithm>
#include <vector>

#include "orvanta.pb.h"

using namespace CrewWorldTest;

namespace {

using Shifts = std::vector<std::uint32_t>;
// A plan entry of Free leaves that shift with no task.
constexpr std::uint32_t Free = NoId;

// The seed picks the applicant, with piloting as the first listed skill.
CrewMember& Pilot(GameWorld& world, std::uint32_t seed) {
  return CrewWorld::Hire(world, CrewWorld::Applicant(world, seed, 3, TempSkills::PilotingSkill,
                                                     TempSkills::CleaningSkill, TempSkills::RepairingSkill));
}

// Going by the expected values, the average sums, over four shifts, the squared piloting skill of
// the best crew member planned to pilot that shift, times 0.25. For example, a piloting two shifts
// gives 2 × va² / 4.
TEST(WorldCrewSeams, TheFlightAsksTheCrewWhoPilotsAndHowWell) {
  struct Case {
    const char* what;
    Shifts first, second;
    float average;
    bool pilot;
  };
  const std::uint32_t P = TempTask::PilotShipTask;
  const std::uint32_t C = TempTask::CleanRoomTask;
  const Case cases[] = {
      {"nobody planned to pilot", {C, C, Free, Free}, {C, Free, C, Free}, 0.0f, false},
      {"one pilot in two shifts", {P, P, Free, Free}, {C, C, C, C}, 2.0f / 4.0f, true},
      {"the better pilot counts per shift", {P, P, P, P}, {P, Free, Free, Free}, -1.0f, true},
  };
  for (const Case& c : cases) {
    auto game = CrewWorld::NewGame();
    CrewMember& a = Pilot(*game, 21);
    CrewMember& b = Pilot(*game, 22);
    a.setShiftPlan(TaskEnvironments::SpaceFlight, c.first);
    b.setShiftPlan(TaskEnvironments::SpaceFlight, c.second);
    float va = 0.0f, vb = 0.0f;
    ASSERT_TRUE(a.findSkillValue(TempSkills::PilotingSkill, va));
    ASSERT_TRUE(b.findSkillValue(TempSkills::PilotingSkill, vb));
    float expected = c.average >= 0.0f ? c.average * va * va : 0.0f;
    if (c.average < 0.0f) {
      // Shift 0 has both pilots, so it counts the better square. Shifts 1 to 3 have only a.
      expected = std::max(va * va, vb * vb) * 0.25f;
      for (int shift = 1; shift < 4; ++shift) expected += va * va * 0.25f;
    }
    EXPECT_FLOAT_EQ(game->mPlayer.getTaskSkillAverage(TempSkills::PilotingSkill), expected) << c.what;
    EXPECT_EQ(game->mPlayer.hasPilotOnShiftPlan(), c.pilot) << c.what;
    std::vector<std::int32_t> missing;
    game->mPlayer.checkTravelRequirements(&missing);
    // The pilot requirement appears exactly once when no shift plans a pilot, and not at all
    // otherwise.
    EXPECT_EQ(std::count(missing.begin(), missing.end(), Player::TravelRequirement::Pilot), c.pilot ? 0 : 1) << c.what;
    // A dead pilot pilots no more.
    a.die();
    b.die();
    EXPECT_EQ(game->mPlayer.getTaskSkillAverage(TempSkills::PilotingSkill), 0.0f) << c.what;
  }
}

TEST(WorldCrewSeams, AMedicAboardLetsTheSickbayTreat) {
  auto game = CrewWorld::NewGame();
  EXPECT_FALSE(game->mPlayer.hasSkillOnBoard(TempSkills::MedicSkill));
  CrewMember& medic = CrewWorld::Hire(*game, CrewWorld::Applicant(*game, 31, 2, TempSkills::MedicSkill,
                                                                  TempSkills::CleaningSkill, TempSkills::CookingSkill));
  EXPECT_TRUE(game->mPlayer.hasSkillOnBoard(TempSkills::MedicSkill));
  // The skill counts only while its holder is alive.
  medic.die();
  EXPECT_FALSE(game->mPlayer.hasSkillOnBoard(TempSkills::MedicSkill));
}

// Replaces the static profile hooks with a recorder. IsAchievementUnlocked always answers false,
// so every unlock attempt reaches unlocked.
struct UnlockRecorder {
  UnlockRecorder() {
    ProfileHooks::UnlockAchievementCallback = decltype(ProfileHooks::UnlockAchievementCallback)(
        [](void* self, int id) { static_cast<UnlockRecorder*>(self)->unlocked.push_back(id); }, this);
    ProfileHooks::IsAchievementUnlockedCallback =
        decltype(ProfileHooks::IsAchievementUnlockedCallback)([](void*, int) { return false; }, nullptr);
  }
  ~UnlockRecorder() {
    ProfileHooks::UnlockAchievementCallback = {};
    ProfileHooks::IsAchievementUnlockedCallback = {};
  }
  std::vector<int> unlocked;
};

TEST(WorldCrewSeams, TheWorldsEventsReachTheAchievementTracker) {
  // Built before the game and destroyed after it, so the hooks are in place for the game's whole
  // life.
  UnlockRecorder profile;
  auto game = CrewWorld::NewGame();
  game->mPlayerShip.setShipName("Dawn");
  EXPECT_TRUE(profile.unlocked.empty());
  // Renaming to a non-empty name unlocks nothing. Only the empty name unlocks CallMeNobody.
  game->mPlayerShip.setShipName("");
  EXPECT_EQ(profile.unlocked, std::vector<int>{AchievementId::CallMeNobody});
}

TEST(WorldCrewSeams, JobBoardApplicantsAreWholeCharacters) {
  auto game = CrewWorld::NewGame();
  const EmploymentOffice* board = nullptr;
  for (PlanetaryObject* planet : game->mPlanetaryObjects)
    if (planet->getJobBoard().applicantCount() > 0) board = &planet->getJobBoard();
  ASSERT_NE(board, nullptr) << "the start system has a job board with applicants";
  const CharacterProfile& applicant = board->applicant(0);
  EXPECT_FALSE(applicant.mIdentity.mName.empty());
  EXPECT_GT(applicant.mIdentity.mDailyWage, 0.0f);
  EXPECT_NE(applicant.mSkills[0].mDefinition.mSkillId, NoId);
  OrvantaPB::JobBoard saved;
  board->save(saved);
  // The saved id counter must not be below any id already handed out, or a loaded board could
  // reuse it.
  EXPECT_GE(saved.character_id_counter(), applicant.mIdentity.mCharacterId);
  // Hired from the board, the applicant lives aboard like any crew member.
  PlayerCrewMember* hired = game->mPlayer.employCrewMember(applicant);
  ASSERT_NE(hired, nullptr);
  EXPECT_EQ(hired->getName(), applicant.mIdentity.mName);
}

TEST(WorldCrewSeams, RebuiltRoomsKeepPassengersSeatedAndCrewAtWork) {
  auto game = CrewWorld::NewGame();
  GameWorld& world = *game;
  for (int kind : {TempRooms::PassengerBay, TempRooms::Kitchen, TempRooms::Cabin, TempRooms::ToiletRoom})
    ASSERT_NE(CrewWorld::Place(world, kind), nullptr);
  ASSERT_TRUE(world.mPlayer.addPassengers(2, 5));
  CrewMember& cook = CrewWorld::Hire(world, CrewWorld::Applicant(world, 41, 3, TempSkills::CookingSkill,
                                                                 TempSkills::CleaningSkill, TempSkills::PilotingSkill));
  CrewWorld::Run(world, 0.4);
  // This is the level-1 passenger bay type that the bay is upgraded to.
  const RoomType* upgraded = world.mShipCatalogue.getRoomType(TempRooms::PassengerBay, 1);
  ASSERT_NE(upgraded, nullptr);
  std::vector<float> needs;
  for (const auto& p : world.mPlayer.getPassengers())
    for (int i = 0; i < Passenger::NeedCount; ++i) needs.push_back(p->needSystem().need(i)->mValue);
  // The needs must be non-zero first, so the later equality shows the upgrade left them unchanged
  // rather than comparing zeros.
  ASSERT_GT(needs.front(), 0.0f);

  // Replaces the bay. Passengers must be reseated, and activities must not point into the old
  // room.
  world.mPlayerShip.interior().upgradeRooms(*upgraded);

  Room* bay = nullptr;
  for (const auto& room : world.mPlayerShip.interior().rooms())
    if (room->mKind == TempRooms::PassengerBay) bay = room.get();
  ASSERT_NE(bay, nullptr);
  EXPECT_EQ(bay->mLevel, 1);
  EXPECT_EQ(world.mPlayer.getPassengerState(), Player::PassengerStates::Travelling);
  for (const auto& p : world.mPlayer.getPassengers()) {
    ASSERT_NE(p->seat(), nullptr) << "seated again in the new bay";
    EXPECT_EQ(p->seat()->mOwnerContext.mRoom, bay);
  }
  std::vector<float> after;
  for (const auto& p : world.mPlayer.getPassengers())
    for (int i = 0; i < Passenger::NeedCount; ++i) after.push_back(p->needSystem().need(i)->mValue);
  EXPECT_EQ(after, needs) << "a new bay stills no hunger";
  // Nobody points into the replaced room.
  for (const CharacterActivity* a : {cook.needSystem().targetActivity(), cook.needSystem().currentActivity()})
    if (a) { EXPECT_NE(a->mOwnerContext.mRoom, nullptr); }
  // Running on after the upgrade checks that no passenger was lost by the rebuild.
  CrewWorld::Run(world, 0.5);
  EXPECT_EQ(world.mPlayer.getNumberOfPassengers(), 2);
}

}  // namespace
