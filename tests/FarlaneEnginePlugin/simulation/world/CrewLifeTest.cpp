// Five game days of a crew of four aboard a furnished ship inside a real game world, driven by
// the world's clock the way the game drives it, and the crew's journey through the world's save.

#include "CrewWorldFixture.h"
#include "framework/RecordFile.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "orvanta.pb.h"

using namespace CrewWorldTest;

namespace {

// The number hired by HireFour; the per-slot arrays and loops below assume the two match.
constexpr int Crew = 4;

// Places nine rooms; a failed ASSERT inside this void helper returns only from the helper, so the
// test goes on with the rooms placed so far.
void Furnish(GameWorld& world) {
  for (int kind : {TempRooms::Cabin, TempRooms::Kitchen, TempRooms::ToiletRoom, TempRooms::Cockpit, TempRooms::Turret,
                   TempRooms::RobobayClean, TempRooms::Cabin, TempRooms::Canteen, TempRooms::Fitness})
    ASSERT_NE(CrewWorld::Place(world, kind), nullptr) << kind;
}

// Three generated applicants, each given three skills, plus one unique profile; together they
// cover the cleaning and cooking that the life test expects to see worked.
void HireFour(GameWorld& world) {
  CrewWorld::Hire(world, CrewWorld::Applicant(world, 11, 3, TempSkills::CleaningSkill, TempSkills::PilotingSkill,
                                              TempSkills::RepairingSkill));
  CrewWorld::Hire(world, CrewWorld::Applicant(world, 12, 2, TempSkills::CookingSkill, TempSkills::CleaningSkill,
                                              TempSkills::ManTurretSkill));
  CrewWorld::Hire(world, world.mTaskCatalogue.uniqueProfile(UniqueCrewMember::BrakkaThuul));
  CrewWorld::Hire(world, CrewWorld::Applicant(world, 13, 4, TempSkills::RepairingSkill, TempSkills::CleaningSkill,
                                              TempSkills::PilotingSkill));
}

// Builds the same furnished, crewed game on every call, so separate tests start alike.
std::unique_ptr<GameWorld> CrewedGame() {
  auto world = CrewWorld::NewGame();
  Furnish(*world);
  HireFour(*world);
  return world;
}

// What is compared between two runs: an activity by its kind and its room.
std::int64_t PlaceOf(const CharacterActivity* activity) {
  if (!activity) return -1;
  const Room* room = activity->mOwnerContext.mRoom;
  return static_cast<std::int64_t>(activity->mActivityId) * 100000 + (room ? room->mUniqueId : 99999);
}

// A snapshot of one member: need values, target, current activity and task as PlaceOf codes, plus
// x and height. The defaulted == compares every field exactly, floats included.
struct Sample {
  std::vector<float> needs;
  std::int64_t target, current, task;
  float x, height;
  bool operator==(const Sample&) const = default;
};

Sample Of(const CrewMember& m) {
  Sample s;
  for (int i = 0; i < NeedSystem::MaxNeeds; ++i) s.needs.push_back(m.needSystem().need(i)->mValue);
  s.target = PlaceOf(m.needSystem().targetActivity());
  s.current = PlaceOf(m.needSystem().currentActivity());
  s.task = m.currentTask() ? PlaceOf(m.currentTask()->mActivity.get()) : -1;
  s.x = m.movement().mPath.mPosition[0];
  // Height is element 2 of the path position, and x is element 0.
  s.height = m.movement().mPath.mPosition[2];
  return s;
}

// Returns the robot of the first cleaning robot bay, or nullptr when there is no bay or its robot
// is not a RoomRobot.
RoomRobot* CleaningRobot(GameWorld& world) {
  for (const auto& room : world.mPlayerShip.interior().rooms())
    if (room->mKind == TempRooms::RobobayClean) return dynamic_cast<RoomRobot*>(room->robot());
  return nullptr;
}

TEST(CrewLifeTest, FiveDaysAboardInTheRunningWorld) {
  auto game = CrewedGame();
  GameWorld& world = *game;
  RoomRobot* robot = CleaningRobot(world);
  ASSERT_NE(robot, nullptr) << "the robot bay came with its robot";
  // Money and the wage total before the run; at the end, five days of wages must have been
  // deducted.
  const float money = world.mPlayer.getMoney();
  float wages = 0.0f;
  float experience[Crew];
  for (int s = 0; s < Crew; ++s) {
    wages += world.mCrewMembers[s].getWage();
    experience[s] = world.mCrewMembers[s].experience();
  }
  std::map<std::int32_t, int> levelReports;
  // Counts the crew screen's need-level reports per slot through a callback bound to a member
  // function.
  struct LevelListener {
    std::map<std::int32_t, int>* reports;
    void hit(std::int32_t slot, std::uint32_t, std::uint32_t) { ++(*reports)[slot]; }
  } listener{&levelReports};
  Quill::QuillBase::Callback<void (*)(std::int32_t, std::uint32_t, std::uint32_t)> levels;
  levels.bind<&LevelListener::hit>(&listener);
  levels.connect(world.mPlayer.mCrewNeedLevelSignal);

  float sleepPeak[Crew] = {};
  bool sleptOff[Crew] = {};
  std::set<std::int32_t> activitiesDone[Crew];
  std::set<std::int32_t> tasksWorked;
  float walked[Crew] = {};
  float lastX[Crew];
  for (int s = 0; s < Crew; ++s) lastX[s] = world.mCrewMembers[s].movement().mPath.mPosition[0];
  float cleanedByCrew = 0.0f;
  float cleanedByRobot = 0.0f;
  std::map<const Room*, float> dirt;  // the highest dirt each room reached

  // Performs 5 * 1440 updates of 60 seconds each, which the loop counts as the minutes of five
  // game days.
  for (int minute = 0; minute < 5 * 1440; ++minute) {
    world.update(60.0f);
    for (int s = 0; s < Crew; ++s) {
      CrewMember& m = world.mCrewMembers[s];
      const float sleep = m.needSystem().findNeed(TempNeeds::NeedForSleep)->mValue;
      sleepPeak[s] = std::max(sleepPeak[s], sleep);
      // A slot has slept off its need once sleep has risen above 0.3 and later falls below 0.05.
      if (sleepPeak[s] > 0.3f && sleep < 0.05f) sleptOff[s] = true;
      walked[s] += std::abs(m.movement().mPath.mPosition[0] - lastX[s]);
      lastX[s] = m.movement().mPath.mPosition[0];
      // Members that are still approaching their activity are skipped; only those doing it count
      // as working or served.
      if (m.needSystem().approachState() != ActivityState::Doing) continue;
      if (Task* task = m.currentTask()) {
        tasksWorked.insert(task->mTaskType);
        if (task->mTaskType == TempTask::CleanRoomTask) {
          const Room* room = task->mOwnerContext.mRoom;
          // Cleaning is measured as the drop from the room's highest recorded dirt to its current
          // dirt; rooms with no recorded peak yet are skipped.
          if (dirt.count(room)) cleanedByCrew = std::max(cleanedByCrew, dirt[room] - room->dirt());
        }
      } else if (const CharacterActivity* activity = m.needSystem().currentActivity()) {
        activitiesDone[s].insert(activity->mActivityId);
      }
    }
    if (robot->state() == RoomRobot::State::Working && robot->currentTask()) {
      const Room* room = robot->currentTask()->mOwnerContext.mRoom;
      if (dirt.count(room)) cleanedByRobot = std::max(cleanedByRobot, dirt[room] - room->dirt());
    }
    // Peaks are updated after the crew and robot checks, so each drop is measured against peaks
    // from earlier minutes.
    for (const auto& room : world.mPlayerShip.interior().rooms())
      if (!dirt.count(room.get()) || room->dirt() > dirt[room.get()]) dirt[room.get()] = room->dirt();
  }

  for (int s = 0; s < Crew; ++s) {
    const CrewMember& m = world.mCrewMembers[s];
    EXPECT_TRUE(sleptOff[s]) << "slot " << s << ": sleep rose to " << sleepPeak[s] << " and was slept off";
    EXPECT_GE(activitiesDone[s].size(), 3u) << "slot " << s << " served its needs at several places";
    EXPECT_GT(walked[s], 50.0f) << "slot " << s << " walked to them";
    EXPECT_GT(levelReports[s], 0) << "slot " << s << ": its needs' levels reached the crew screen";
    // Five days of ten-minute ticks: 720 / 144 experience, plus what activities taught.
    EXPECT_GE(m.experience(), experience[s] + 5.0f - 0.01f) << s;
    EXPECT_NE(m.getCrewState(), CrewState::Dead);
  }
  EXPECT_TRUE(tasksWorked.count(TempTask::CookingTask));
  EXPECT_TRUE(tasksWorked.count(TempTask::CleanRoomTask));
  EXPECT_GT(cleanedByCrew, 0.0f) << "a crew member cleaned a room";
  EXPECT_GT(cleanedByRobot, 0.0f) << "the robot cleaned a room";
  // Five daily payments of the wage total, within 0.05.
  EXPECT_NEAR(world.mPlayer.getMoney(), money - 5.0f * wages, 0.05f) << "wages are paid once a game day";
}

TEST(CrewLifeTest, ASavedCrewComesBackIntoAFreshWorldAndLoadsTheSameEveryTime) {
  auto original = CrewedGame();
  // Runs the game for 2.5 days before saving.
  CrewWorld::Run(*original, 2.5);
  const std::vector<std::uint8_t> bytes = CrewWorld::Save(*original);
  ASSERT_FALSE(bytes.empty());

  auto first = CrewWorld::Load(bytes);
  auto second = CrewWorld::Load(bytes);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->getGameTime(), original->getGameTime());
  ASSERT_EQ(first->mPlayer.getNumberOfCrewMembers(), Crew);
  for (int s = 0; s < Crew; ++s) {
    const CrewMember& was = original->mCrewMembers[s];
    const CrewMember& is = first->mCrewMembers[s];
    EXPECT_EQ(is.getName(), was.getName());
    EXPECT_EQ(is.getUniqueId(), was.getUniqueId());
    EXPECT_EQ(is.level(), was.level());
    EXPECT_EQ(is.experience(), was.experience());
    EXPECT_EQ(is.morale(), was.morale());
    EXPECT_EQ(is.getWage(), was.getWage());
    EXPECT_EQ(is.workState(), was.workState());
    const Sample a = Of(was);
    const Sample b = Of(is);
    EXPECT_EQ(b.needs, a.needs) << s;
    EXPECT_NEAR(b.x, a.x, 1e-3f) << s;
    EXPECT_NEAR(b.height, a.height, 1e-3f) << s;
  }
  // The relationships came back with their values.
  for (int a = 0; a < Crew; ++a)
    for (int b = a + 1; b < Crew; ++b) {
      ASSERT_NE(first->mPlayer.getRelationship(a, b), nullptr);
      EXPECT_EQ(first->mPlayer.getRelationship(a, b)->mValue, original->mPlayer.getRelationship(a, b)->mValue);
    }
  // The record holds no target or tree state, so nothing outside it may steer a loaded crew: two
  // loads live the same next game day, target for target and task for task.
  int targets = 0;
  // Runs 144 ticks of ten one-minute updates, one game day in all; after every tick, each slot of
  // the two loads must match exactly.
  for (int tick = 0; tick < 144; ++tick) {
    for (int frame = 0; frame < 10; ++frame) {
      first->update(60.0f);
      second->update(60.0f);
    }
    for (int s = 0; s < Crew; ++s) {
      const Sample a = Of(first->mCrewMembers[s]);
      ASSERT_EQ(a, Of(second->mCrewMembers[s])) << "tick " << tick << " slot " << s;
      // A target of -1 means no activity was chosen, so only non-negative targets are counted.
      targets += a.target >= 0;
    }
  }
  EXPECT_GT(targets, 0) << "the loaded crew chose targets again";
}

TEST(CrewLifeTest, ThePlayersCrewClockAndRecord) {
  auto game = CrewedGame();
  GameWorld& world = *game;
  CrewWorld::Run(world, 0.3);
  // After 0.3 day, the last shift is 1 and it started at 0.25.
  EXPECT_EQ(world.mPlayer.getLastShift(), 1);
  EXPECT_DOUBLE_EQ(world.mPlayer.getLastShiftTime(), 0.25);

  // A fired crew member's tick is let go at the next ten minutes.
  world.mPlayer.fireCrewMemberInSlot(1);
  // One more ten-minute tick lets the firing take effect; after that, the fired member's tick time
  // must stop while member 0's keeps advancing.
  CrewWorld::Run(world, 1.0 / 144.0);
  const double lastTick = world.mCrewMembers[1].lastTickTime();
  CrewWorld::Run(world, 2.0 / 144.0);
  EXPECT_EQ(world.mCrewMembers[1].lastTickTime(), lastTick);
  EXPECT_GT(world.mCrewMembers[0].lastTickTime(), lastTick);

  // The dead stay in their slot but not in the record, nor in a relationship.
  world.mCrewMembers[2].die();
  EXPECT_TRUE(world.mCrewMembers[2].isEmployed());
  const std::vector<std::uint8_t> bytes = CrewWorld::Save(world);
  auto loaded = CrewWorld::Load(bytes);
  ASSERT_NE(loaded, nullptr);
  // Slot 1 was fired and slot 2 is dead, so only slots 0 and 3 load, and the 0 and 3 pair is the
  // only relationship left.
  EXPECT_EQ(loaded->mPlayer.getEmployedSlots(), (std::vector<std::int32_t>{0, 3}));
  EXPECT_EQ(loaded->mCrewMembers[0].getUniqueId(), world.mCrewMembers[0].getUniqueId());
  // The loaded member has the player's station mood modifier applied again.
  EXPECT_TRUE(loaded->mCrewMembers[0].hasMoodModifier(&loaded->mPlayer.getStationMoodModifier()));
  EXPECT_EQ(loaded->mPlayer.relationships().records().size(), 1u);

  // A record without its unique id gets the next one.
  OrvantaPB::Game game2;
  // The save's crew records are slots 0 and 3, so record 1 is slot 3; its id is cleared, and the
  // altered message is applied over a world loaded from the unaltered bytes after the current
  // system has been generated.
  ASSERT_TRUE(Quill::QuillBase::RecordFile::parse(game2, bytes.data(), bytes.size()));
  game2.mutable_player()->mutable_crew_members(1)->clear_unique_id();
  auto renumbered = GameWorld::Load(bytes.data(), bytes.size(), Settings());
  ASSERT_NE(renumbered, nullptr);
  ASSERT_TRUE(renumbered->generateCurrentSolarSystem());
  ASSERT_TRUE(renumbered->applySave(game2));
  EXPECT_EQ(renumbered->mCrewMembers[3].getUniqueId(), world.mPlayer.getLastCrewUniqueId() + 1);
}

}  // namespace
