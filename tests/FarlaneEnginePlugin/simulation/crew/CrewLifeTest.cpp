// Five game days of a crew of four aboard a furnished ship, driven by the clock the way the game
// drives it, and the crew's journey through a save.

#include "CrewShipFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace CrewTest;

namespace {

// Number of crew hireFour hires; slots 0 to 3 index world.crew.
constexpr int Crew = 4;

void furnish(CrewShip& world) {
  // Nine rooms, two of them cabins; place returns null when a room cannot be placed.
  for (int kind : {Kind::Cabin, Kind::Kitchen, Kind::Toilet, Kind::Cockpit, Kind::Turret, Kind::RobobayClean, Kind::Cabin,
                   Kind::Canteen, Kind::Fitness})
    ASSERT_NE(world.place(kind), nullptr) << kind;
}

void hireFour(CrewShip& world) {
  world.hire(world.profile(11, 3, TempSkills::CleaningSkill, TempSkills::PilotingSkill, TempSkills::RepairingSkill));
  world.hire(world.profile(12, 2, TempSkills::CookingSkill, TempSkills::CleaningSkill, TempSkills::ManTurretSkill));
  world.hire(world.catalogues.data.tasks.uniqueProfile(UniqueCrewMember::BrakkaThuul));
  world.hire(world.profile(13, 4, TempSkills::RepairingSkill, TempSkills::CleaningSkill, TempSkills::PilotingSkill));
}

// What is compared between two runs: an activity by its kind and its room.
std::int64_t placeOf(const CharacterActivity* activity) {
  // No activity gives -1; otherwise id * 100000 plus the room's unique id, or 99999 with no room:
  // id 7 in room 42 gives 700042.
  if (!activity) return -1;
  const Room* room = activity->mOwnerContext.mRoom;
  return static_cast<std::int64_t>(activity->mActivityId) * 100000 + (room ? room->mUniqueId : 99999);
}

struct Sample {
  std::vector<float> needs;
  std::int64_t target, current, task;
  float x, height;
  // Defaulted equality compares every field, floats exactly, which the load test relies on to
  // demand identical runs.
  bool operator==(const Sample&) const = default;
};

Sample sample(const CrewMember& m) {
  Sample s;
  for (int i = 0; i < NeedSystem::MaxNeeds; ++i) s.needs.push_back(m.needSystem().need(i)->mValue);
  s.target = placeOf(m.needSystem().targetActivity());
  s.current = placeOf(m.needSystem().currentActivity());
  s.task = m.currentTask() ? placeOf(m.currentTask()->mActivity.get()) : -1;
  s.x = m.movement().mPath.mPosition[0];
  s.height = m.movement().mPath.mPosition[2];
  return s;
}

OrvantaPB::Player saveGame(CrewShip& world) {
  OrvantaPB::Player message;
  // Player and crew are written into one message; loadGame reads them back in the same order.
  world.player->save(message);
  world.player->saveCrew(message);
  return message;
}

void loadGame(CrewShip& world, const OrvantaPB::Player& message, double time) {
  // The clock is set to the saved time before loading, so the record is read at the time it was
  // saved.
  world.clock.setGameTime(time);
  ASSERT_TRUE(world.player->load(message));
  world.player->loadCrew(message, 20);
}

TEST(CrewLifeTest, FiveDaysAboard) {
  CrewShip world;
  furnish(world);
  hireFour(world);
  const float money = world.player->getMoney();
  float wages = 0.0f;
  float experience[Crew];
  for (int s = 0; s < Crew; ++s) {
    wages += world.crew[s]->getWage();
    experience[s] = world.crew[s]->experience();
  }
  std::map<std::int32_t, int> levelReports;
  struct LevelListener {
    std::map<std::int32_t, int>* reports;
    void hit(std::int32_t slot, std::uint32_t, std::uint32_t) { ++(*reports)[slot]; }
  } listener{&levelReports};
  Quill::QuillBase::Callback<void (*)(std::int32_t, std::uint32_t, std::uint32_t)> levels;
  levels.bind<&LevelListener::hit>(&listener);
  levels.connect(world.player->mCrewNeedLevelSignal);

  float sleepPeak[Crew] = {};
  bool sleptOff[Crew] = {};
  std::set<std::int32_t> activitiesDone[Crew];
  std::set<std::int32_t> tasksWorked;
  float walked[Crew] = {};
  float lastX[Crew];
  for (int s = 0; s < Crew; ++s) lastX[s] = world.crew[s]->movement().mPath.mPosition[0];
  float cleanedDirt = 0.0f;
  std::map<const Room*, float> dirt;

  // 7200 clock updates of 60, one per game minute, for five days.
  for (int minute = 0; minute < 5 * 1440; ++minute) {
    world.clock.update(60.0f);
    for (int s = 0; s < Crew; ++s) {
      CrewMember& m = *world.crew[s];
      const float sleep = m.needSystem().findNeed(TempNeeds::NeedForSleep)->mValue;
      sleepPeak[s] = std::max(sleepPeak[s], sleep);
      // Sleep counts as slept off once it has peaked above 0.3 and then fallen below 0.05.
      if (sleepPeak[s] > 0.3f && sleep < 0.05f) sleptOff[s] = true;
      // Only movement along x adds to the distance walked.
      walked[s] += std::abs(m.movement().mPath.mPosition[0] - lastX[s]);
      lastX[s] = m.movement().mPath.mPosition[0];
      // Only a member doing something counts: its task if it has one, otherwise its current
      // activity.
      if (m.needSystem().approachState() != ActivityState::Doing) continue;
      if (Task* task = m.currentTask()) {
        tasksWorked.insert(task->mTaskType);
        if (task->mTaskType == TempTask::CleanRoomTask) {
          const Room* room = task->mOwnerContext.mRoom;
          // Cleaning is measured as the largest drop from a room's highest recorded dirt to its
          // dirt now, while a crew member cleans it.
          if (dirt.count(room)) cleanedDirt = std::max(cleanedDirt, dirt[room] - room->dirt());
        }
      } else if (const CharacterActivity* activity = m.needSystem().currentActivity()) {
        activitiesDone[s].insert(activity->mActivityId);
      }
    }
    for (const auto& room : world.ship.interior().rooms()) {
      // Keeps each room's highest dirt seen so far.
      if (!dirt.count(room.get()) || room->dirt() > dirt[room.get()]) dirt[room.get()] = room->dirt();
    }
  }

  for (int s = 0; s < Crew; ++s) {
    const CrewMember& m = *world.crew[s];
    EXPECT_TRUE(sleptOff[s]) << "slot " << s << ": sleep rose to " << sleepPeak[s] << " and was slept off";
    EXPECT_GE(activitiesDone[s].size(), 3u) << "slot " << s << " served its needs at several places";
    EXPECT_GT(walked[s], 50.0f) << "slot " << s << " walked to them";
    EXPECT_GT(levelReports[s], 0) << "slot " << s << ": its needs' levels reached the crew screen";
    // Five days of ten-minute ticks: 720 / 144 experience, plus what activities taught.
    EXPECT_GE(m.experience(), experience[s] + 5.0f - 0.01f) << s;
    EXPECT_EQ(m.getCrewState() == CrewState::Dead, false);
  }
  EXPECT_TRUE(tasksWorked.count(TempTask::CookingTask));
  EXPECT_TRUE(tasksWorked.count(TempTask::CleanRoomTask));
  EXPECT_GT(cleanedDirt, 0.0f) << "a crew member cleaned a room";
  // Five days of the wages summed at hiring, paid once a day.
  EXPECT_NEAR(world.player->getMoney(), money - 5.0f * wages, 0.05f) << "wages are paid once a game day";
}

TEST(CrewLifeTest, ASavedCrewComesBackAsItWasAndLoadsTheSameEveryTime) {
  CrewShip original;
  furnish(original);
  hireFour(original);
  // 2.5 game days before saving.
  original.run(2.5);
  const OrvantaPB::Player message = saveGame(original);
  const double time = original.clock.getGameTime();

  CrewShip first;
  // Two separate worlds loaded from the same message and time must then run identically.
  CrewShip second;
  loadGame(first, message, time);
  loadGame(second, message, time);
  ASSERT_EQ(first.player->getNumberOfCrewMembers(), Crew);
  for (int s = 0; s < Crew; ++s) {
    const CrewMember& was = *original.crew[s];
    const CrewMember& is = *first.crew[s];
    EXPECT_EQ(is.getName(), was.getName());
    EXPECT_EQ(is.getUniqueId(), was.getUniqueId());
    EXPECT_EQ(is.level(), was.level());
    EXPECT_EQ(is.experience(), was.experience());
    EXPECT_EQ(is.morale(), was.morale());
    EXPECT_EQ(is.getWage(), was.getWage());
    EXPECT_EQ(is.workState(), was.workState());
    const Sample a = sample(was);
    const Sample b = sample(is);
    EXPECT_EQ(b.needs, a.needs) << s;
    EXPECT_NEAR(b.x, a.x, 1e-3f) << s;
    EXPECT_NEAR(b.height, a.height, 1e-3f) << s;
  }
  // Nothing outside the record steers a loaded crew: two loads live the same next game day.
  for (int tick = 0; tick < 144; ++tick) {
    for (int frame = 0; frame < 10; ++frame) {
      first.clock.update(60.0f);
      second.clock.update(60.0f);
    }
    for (int s = 0; s < Crew; ++s) ASSERT_EQ(sample(*first.crew[s]), sample(*second.crew[s])) << "tick " << tick;
  }
}

TEST(CrewLifeTest, ThePlayersCrewClockAndRecord) {
  CrewShip world;
  furnish(world);
  hireFour(world);
  world.run(0.3);
  // 0.3 days in, the last shift is 1, started at 0.25 days.
  EXPECT_EQ(world.player->getLastShift(), 1);
  EXPECT_DOUBLE_EQ(world.player->getLastShiftTime(), 0.25);

  // A fired crew member's tick is let go at the next ten minutes.
  world.player->fireCrewMemberInSlot(1);
  // One tick after firing, the fired member's tick time is taken; two ticks later it has not moved
  // while slot 0's has.
  world.run(1.0 / 144.0);
  const double lastTick = world.crew[1]->lastTickTime();
  world.run(2.0 / 144.0);
  EXPECT_EQ(world.crew[1]->lastTickTime(), lastTick);
  EXPECT_GT(world.crew[0]->lastTickTime(), lastTick);

  // The dead stay in their slot but not in the record.
  world.crew[2]->die();
  // Slot 1 is fired and slot 2 is dead, so only slots 0 and 3 are saved.
  EXPECT_TRUE(world.crew[2]->isEmployed());
  OrvantaPB::Player message = saveGame(world);
  std::set<std::uint32_t> slots;
  for (const auto& record : message.crew_members()) slots.insert(record.slot());
  EXPECT_EQ(slots, (std::set<std::uint32_t>{0, 3}));

  // A record without its unique id gets the next one.
  message.mutable_crew_members(1)->clear_unique_id();
  CrewShip loaded;
  loadGame(loaded, message, world.clock.getGameTime());
  EXPECT_EQ(loaded.crew[0]->getUniqueId(), world.crew[0]->getUniqueId());
  // Slot 3 then gets the last crew unique id plus one.
  EXPECT_EQ(loaded.crew[3]->getUniqueId(), world.player->getLastCrewUniqueId() + 1);
  EXPECT_EQ(loaded.player->getEmployedSlots(), (std::vector<std::int32_t>{0, 3}));
  EXPECT_TRUE(loaded.crew[0]->hasMoodModifier(&loaded.player->getStationMoodModifier()));
}

}  // namespace
