/*
 * Checks Research, which keeps one project list per research type, a current project, a speed
 * factor, and signals for a changed current project and a finished one. The fixture fills the
 * tables without a tooltip signal or texts, creates the 25 room projects from them, and records
 * every signal in changes and finishes. ring() and sector() build projects by hand. The tests
 * start these projects, apply science work, query rings and sectors, and push records through save
 * and load, including old versions and damaged records.
 */
#include "simulation/world/Research.h"

#include "simulation/world/ResearchTables.h"

#include "orvanta.pb.h"

#include "FarlaneEnginePlugin/simulation/world/NumberedTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quill::FarlaneBase;

namespace {

// Builds a ring project with its whole time still left and no second value; the name serves only
// to tell projects apart in the recorded signals.
ResearchProject ring(int key, SolarSystemCoordinate system, float days) {
  ResearchProject project;
  project.type = ResearchType::SolarSystemRing;
  project.key = key;
  project.coordinate = system;
  project.name = "ring " + std::to_string(key);
  project.initialTime = project.remainingTime = days;
  project.initialSecondValue = project.remainingSecondValue = 0.0f;
  return project;
}

ResearchProject sector(int x, int y, float days = 3.0f) {
  // A sector is placed by x and y alone, with key -1 and no system index.
  ResearchProject project = ring(-1, {x, y, SolarSystemCoordinate::None}, days);
  project.type = ResearchType::GalaxySector;
  project.name = "sector";
  return project;
}

struct ResearchFixture : ::testing::Test {
  ResearchFixture() {
    int counter = 0;
    tables.fill(counter, nullptr, {});
    research.createRoomProjects(tables);
    changed.bind<&ResearchFixture::onChanged>(this);
    finished.bind<&ResearchFixture::onFinished>(this);
    research.mCurrentProjectChangedSignal.connect(changed);
    research.mProjectFinishedSignal.connect(finished);
  }

  void onChanged(const ResearchProject* project) { changes.push_back(project->name); }
  void onFinished(ResearchProject project) { finishes.push_back(project); }

  // Two systems in the same sector, differing only in system index.
  const SolarSystemCoordinate home{2, 3, 1};
  const SolarSystemCoordinate elsewhere{2, 3, 2};
  ResearchTables tables;
  Research research;
  Quill::QuillBase::Callback<void (*)(const ResearchProject*)> changed;
  Quill::QuillBase::Callback<void (*)(ResearchProject)> finished;
  std::vector<std::string> changes;
  std::vector<ResearchProject> finishes;
};

TEST_F(ResearchFixture, StartsWithOneRoomProjectPerMaterialAndNothingCurrent) {
  const std::vector<ResearchProject>& rooms = research.projects(ResearchType::Rooms);
  // Each room project sits at the index of its material key, starts with the material's research
  // time and has no coordinate.
  ASSERT_EQ(rooms.size(), 25u);
  for (const ResearchMaterial& material : tables.materials()) {
    const ResearchProject& project = rooms[static_cast<std::size_t>(material.key)];
    EXPECT_EQ(project.key, material.key);
    EXPECT_EQ(project.name, material.name);
    EXPECT_EQ(project.remainingTime, material.researchTime);
    EXPECT_EQ(project.coordinate, SolarSystemCoordinate{});
    EXPECT_FALSE(project.isFinished());
  }
  EXPECT_EQ(research.currentProject(), nullptr);
  EXPECT_EQ(research.currentType(), ResearchType::InvalidResearch);
  // 0.65 is the speed factor before Quick Tech.
  EXPECT_FLOAT_EQ(research.getSpeedFactor(), 0.65f);
}

// Identity decides whether addProject keeps a second project: rings compare key and full
// coordinate, sectors only x and y, and rooms only key; the remaining time never counts.
TEST_F(ResearchFixture, ProjectsOfTheSameIdentityAreKnownOnce) {
  struct Case {
    const char* what;
    ResearchProject first;
    ResearchProject second;
    bool same;
  };
  ResearchProject roomElsewhere = research.projects(ResearchType::Rooms)[4];
  roomElsewhere.coordinate = home;
  ResearchProject sectorOtherKey = sector(5, 6);
  sectorOtherKey.key = 7;
  const Case cases[] = {
      {"ring, same system", ring(1, home, 1.0f), ring(1, home, 9.0f), true},
      {"ring, other key", ring(1, home, 1.0f), ring(2, home, 1.0f), false},
      {"ring, other system", ring(1, home, 1.0f), ring(1, elsewhere, 1.0f), false},
      {"sector, key ignored", sector(5, 6), sectorOtherKey, true},
      {"sector, other place", sector(5, 6), sector(5, 7), false},
      {"room, coordinate ignored", research.projects(ResearchType::Rooms)[4], roomElsewhere, true},
  };
  for (const Case& c : cases) {
    // A fresh Research without room projects, so each case sees only its own two projects.
    Research fresh;
    fresh.addProject(c.first);
    fresh.addProject(c.second);
    EXPECT_EQ(fresh.projects(c.first.type).size(), c.same ? 1u : 2u) << c.what;
  }
}

// startProject adds an unknown project before making it current and announces it; a project
// already known becomes current as the stored element itself, without growing the list.
TEST_F(ResearchFixture, StartingAnUnknownProjectAddsItAndMakesItCurrent) {
  research.startProject(ring(0, home, 0.4f));
  ASSERT_NE(research.currentProject(), nullptr);
  EXPECT_EQ(research.currentType(), ResearchType::SolarSystemRing);
  EXPECT_EQ(research.projects(ResearchType::SolarSystemRing).size(), 1u);
  EXPECT_EQ(changes, std::vector<std::string>{"ring 0"});

  research.startProject(research.projects(ResearchType::Rooms)[7]);
  EXPECT_EQ(research.currentProject(), &research.projects(ResearchType::Rooms)[7]);
  EXPECT_EQ(research.projects(ResearchType::Rooms).size(), 25u);

  // On cancelling, the listener receives a project named "invalid".
  research.cancelCurrentProject();
  EXPECT_EQ(research.currentProject(), nullptr);
  EXPECT_EQ(changes.back(), "invalid");
}

TEST_F(ResearchFixture, AddingProjectsKeepsTheCurrentOne) {
  research.startProject(ring(0, home, 0.4f));
  // A hundred rings added after the current one must leave the current project pointing at ring 0
  // of home.
  for (int i = 0; i < 100; ++i) research.addProject(ring(1, {i, i, i}, 0.75f));
  ASSERT_NE(research.currentProject(), nullptr);
  EXPECT_EQ(research.currentProject()->coordinate, home);
  EXPECT_EQ(research.currentProject()->key, 0);
}

// Work subtracts days × efficiency × speed factor: 0.65 − 1 × 1 × 0.65 = 0, which keeps the
// project current; another 0.1 × 0.65 brings it to −0.065 and finishes it.
TEST_F(ResearchFixture, WorkFinishesOnlyWhenItDrivesTheTimeBelowZero) {
  research.startProject(ring(0, home, 0.65f));
  changes.clear();
  research.applyScienceWork(1.0f, 1.0f);  // exactly 0 left
  ASSERT_NE(research.currentProject(), nullptr);
  EXPECT_EQ(research.currentProject()->remainingTime, 0.0f);
  EXPECT_TRUE(finishes.empty());

  research.applyScienceWork(0.1f, 1.0f);
  // The finish signal carries a copy of the project; the current project is then cleared and
  // announced as "invalid".
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0].coordinate, home);
  EXPECT_EQ(research.currentProject(), nullptr);
  EXPECT_EQ(changes, std::vector<std::string>{"invalid"});
  EXPECT_TRUE(research.projects(ResearchType::SolarSystemRing)[0].isFinished());

  research.applyScienceWork(5.0f, 1.0f);  // nothing current: nothing happens
  EXPECT_EQ(finishes.size(), 1u);
}

TEST_F(ResearchFixture, WorkScalesWithEfficiencyAndQuickTech) {
  research.startProject(ring(2, home, 1.5f));
  research.applyScienceWork(1.0f, 0.5f);
  // 1 × 0.5 × 0.65 = 0.325 of the 1.5 days is done.
  EXPECT_FLOAT_EQ(research.currentProject()->remainingTime, 1.5f - 0.325f);
  research.setQuickTech();
  EXPECT_FLOAT_EQ(research.getSpeedFactor(), 0.78f);
  research.applyScienceWork(1.0f, 1.0f);
  // With Quick Tech the factor is 0.78, so a full day of work at efficiency 1 removes 0.78.
  EXPECT_FLOAT_EQ(research.currentProject()->remainingTime, 1.5f - 0.325f - 0.78f);
}

TEST_F(ResearchFixture, FinishedRoomProjectCanBeFollowedUpByTheTables) {
  // The world's handler: a finished Rooms project marks its material researched.
  struct World {
    ResearchTables* tables;
    std::vector<int> unlocked;
    void onFinished(ResearchProject project) {
      std::vector<const ResearchTechnology*> technologies;
      tables->markMaterialResearched(project.key, technologies);
      for (const ResearchTechnology* t : technologies) unlocked.push_back(t->key);
    }
  } world{&tables, {}};
  Quill::QuillBase::Callback<void (*)(ResearchProject)> handler;
  handler.bind<&World::onFinished>(&world);
  research.mProjectFinishedSignal.connect(handler);

  research.startProject(research.projects(ResearchType::Rooms)[6]);  // Datamat, 1 day
  // Each step removes 0.1 × 0.65 = 0.065, so the one-day project ends on the 16th step; the bound
  // of 20 stops the loop even if it never ends.
  for (int step = 0; step < 20 && research.currentProject(); ++step) research.applyScienceWork(0.1f, 1.0f);
  EXPECT_EQ(research.currentProject(), nullptr);
  EXPECT_TRUE(tables.material(6)->researched);
  EXPECT_EQ(world.unlocked, std::vector<int>{20});  // Toilet Distractor
  EXPECT_TRUE(tables.isResearched(20));
}

// completeSectorProjects finishes every ring of the given system, signalling only those not yet
// finished, and finishes rings of other systems without a signal; sector projects are left alone.
TEST_F(ResearchFixture, SolarUnlockFinishesTheCurrentSystemLoudlyAndOtherRingsSilently) {
  research.addProject(ring(0, home, 0.4f));
  research.addProject(ring(1, home, 0.75f));
  research.addProject(ring(1, elsewhere, 0.75f));
  research.addProject(ring(2, home, 0.0f));  // already finished: no second signal
  research.addProject(sector(2, 3));
  research.completeSectorProjects(home.sectorX, home.sectorY, home.systemIndex);

  // Only home rings 0 and 1 are announced, in the order of the list.
  ASSERT_EQ(finishes.size(), 2u);
  EXPECT_EQ(finishes[0].key, 0);
  EXPECT_EQ(finishes[1].key, 1);
  for (const ResearchProject& project : research.projects(ResearchType::SolarSystemRing))
    EXPECT_TRUE(project.isFinished()) << project.key;
  EXPECT_FALSE(research.projects(ResearchType::GalaxySector)[0].isFinished());
}

TEST_F(ResearchFixture, RingQueries) {
  // With no ring finished, the level is 0.
  EXPECT_EQ(research.getResearchedRingLevel(2, 3, 1), 0);
  research.addProject(ring(0, home, 0.4f));
  research.addProject(ring(1, home, 0.75f));
  research.addProject(ring(2, home, 1.5f));
  research.addProject(ring(2, elsewhere, 1.5f));
  EXPECT_EQ(research.countRingProjects(2, 3, 1), 3);
  EXPECT_EQ(research.countRingProjects(9, 9, 9), 0);

  // With only ring 0 finished the level is still 0; finishing ring 2 raises it to 2, and only for
  // this system.
  research.finishProject(ring(0, home, 0.0f));
  EXPECT_EQ(research.getResearchedRingLevel(2, 3, 1), 0);
  research.finishProject(ring(2, home, 0.0f));
  EXPECT_EQ(research.getResearchedRingLevel(2, 3, 1), 2);
  EXPECT_EQ(research.getResearchedRingLevel(2, 3, 2), 0);
  EXPECT_TRUE(finishes.empty());  // finishProject is silent

  // findProject returns the index in the type's list: ring 2 of elsewhere was added fourth, room
  // lookups ignore the coordinates, and an unknown type gives -1.
  EXPECT_EQ(research.findProject(ResearchType::SolarSystemRing, 2, 2, 3, 2), 3);
  EXPECT_EQ(research.findProject(ResearchType::SolarSystemRing, 1, 2, 3, 2), -1);
  EXPECT_EQ(research.findProject(ResearchType::Rooms, 24, 0, 0, 0), 24);
  EXPECT_EQ(research.findProject(7, 0, 0, 0, 0), -1);
}

// getAvailableProject(type, n) returns the n-th unfinished project, or the shared Empty project
// when there are fewer: with rooms 0 and 2 finished, 23 remain at indices 0 to 22.
TEST_F(ResearchFixture, AvailableProjectsSkipFinishedOnes) {
  research.finishProject(research.projects(ResearchType::Rooms)[0]);
  research.finishProject(research.projects(ResearchType::Rooms)[2]);
  EXPECT_EQ(research.getAvailableProject(ResearchType::Rooms, 0).key, 1);
  EXPECT_EQ(research.getAvailableProject(ResearchType::Rooms, 1).key, 3);
  EXPECT_EQ(research.getAvailableProject(ResearchType::Rooms, 22).key, 24);
  EXPECT_EQ(&research.getAvailableProject(ResearchType::Rooms, 23), &ResearchProject::Empty());
  EXPECT_EQ(&research.getAvailableProject(ResearchType::Ships, 0), &ResearchProject::Empty());
}

TEST_F(ResearchFixture, SectorLookup) {
  research.addProject(sector(4, 5));
  // x and y are compared in order, so (5, 4) does not find the sector at (4, 5).
  ASSERT_NE(research.findSectorProject(4, 5), nullptr);
  EXPECT_EQ(research.findSectorProject(4, 5)->name, "sector");
  EXPECT_EQ(research.findSectorProject(5, 4), nullptr);
}

// A world as a new game makes it, before the saved state is applied.
void addHomeRings(Research& research) {
  research.addProject(ring(0, {2, 3, 1}, 0.4f));
  research.addProject(ring(1, {2, 3, 1}, 0.75f));
}

// Rooms first, then the home rings, so that the loaded projects line up index by index with the
// saved ones.
void createWorldProjects(Research& research, const ResearchTables& tables) {
  research.createRoomProjects(tables);
  addHomeRings(research);
}

// Serializing to bytes and parsing them back shows that the record also survives its wire form.
OrvantaPB::Research throughBytes(const OrvantaPB::Research& record) {
  std::string bytes;
  EXPECT_TRUE(record.SerializeToString(&bytes));
  OrvantaPB::Research parsed;
  EXPECT_TRUE(parsed.ParseFromString(bytes));
  return parsed;
}

TEST_F(ResearchFixture, SaveAndLoadRoundTrip) {
  addHomeRings(research);  // the fixture made the rooms
  research.addProject(sector(7, -2, 3.0f));
  research.applyScienceWork(1.0f, 1.0f);  // nothing current yet
  research.startProject(research.projects(ResearchType::Rooms)[14]);
  research.applyScienceWork(1.0f, 1.0f);
  // Silently marks the stored home ring 0 finished.
  research.finishProject(ring(0, home, 0.0f));
  ResearchProject ship;
  ship.type = ResearchType::Ships;
  ship.key = 3;
  ship.name = "hull";
  ship.remainingTime = 2.5f;
  research.addProject(ship);

  OrvantaPB::Research record;
  research.save(record);
  // 25 rooms, 2 home rings, the sector and the ship project.
  EXPECT_EQ(record.projects_size(), 25 + 2 + 1 + 1);
  EXPECT_EQ(record.current_type(), static_cast<std::uint32_t>(ResearchType::Rooms));
  // The current project is saved as its type and its index in that type's list: room 14.
  EXPECT_EQ(record.current_index(), 14u);

  // The loading world knows the rooms and the home rings, not the sector or the ship research.
  Research loaded;
  createWorldProjects(loaded, tables);
  std::vector<std::string> loadedChanges;
  struct Listener {
    std::vector<std::string>* names;
    void onChanged(const ResearchProject* project) { names->push_back(project->name); }
  } listener{&loadedChanges};
  Quill::QuillBase::Callback<void (*)(const ResearchProject*)> onChanged;
  onChanged.bind<&Listener::onChanged>(&listener);
  loaded.mCurrentProjectChangedSignal.connect(onChanged);
  // 20 is the save version; the sector and ship projects, which this world does not know, are
  // added from the record.
  loaded.load(throughBytes(record), 20, OrvantaTest::numberedTexts());

  for (int type = 0; type < ResearchType::Count; ++type) {
    ASSERT_EQ(loaded.projects(type).size(), research.projects(type).size()) << type;
    for (std::size_t i = 0; i < research.projects(type).size(); ++i) {
      const ResearchProject& before = research.projects(type)[i];
      const ResearchProject& after = loaded.projects(type)[i];
      EXPECT_TRUE(after.sameIdentity(before)) << type << "/" << i;
      EXPECT_EQ(after.remainingTime, before.remainingTime) << type << "/" << i;
      EXPECT_EQ(after.remainingSecondValue, before.remainingSecondValue) << type << "/" << i;
    }
  }
  // Loading restores the current project and announces it exactly once.
  ASSERT_NE(loaded.currentProject(), nullptr);
  EXPECT_EQ(loaded.currentProject()->name, "Scansors");
  EXPECT_EQ(loadedChanges, std::vector<std::string>{"Scansors"});
  // Names are not saved: rings and sectors are named anew, a project the world did not know
  // stays nameless.
  EXPECT_EQ(loaded.projects(ResearchType::SolarSystemRing)[1].name, "text 3683");
  EXPECT_EQ(loaded.projects(ResearchType::GalaxySector)[0].name, "X:7 Y:-2");
  EXPECT_EQ(loaded.projects(ResearchType::Ships)[0].name, "");
  EXPECT_EQ(loaded.projects(ResearchType::Ships)[0].initialTime, -1.0f);
}

// A fresh Research without room projects gets all 25 of them from the record, and the saved type 5
// restores no current project.
TEST_F(ResearchFixture, NothingCurrentIsSavedAsTypeFiveIndexZero) {
  OrvantaPB::Research record;
  research.save(record);
  EXPECT_EQ(record.current_type(), 5u);
  EXPECT_EQ(record.current_index(), 0u);
  Research loaded;
  loaded.load(throughBytes(record), 20, {});
  EXPECT_EQ(loaded.currentProject(), nullptr);
  EXPECT_EQ(loaded.projects(ResearchType::Rooms).size(), 25u);
}

// Records of version 10 have their remaining times capped: ring 1 at 0.75, ring 2 at 1.5 and
// sectors at 3 days; shorter times, ring 0, rooms and version 11 records keep their values.
TEST_F(ResearchFixture, OldSavesHaveLongRingAndSectorTimesCapped) {
  struct Case {
    ResearchProject project;
    int version;
    float expected;
  };
  const Case cases[] = {
      {ring(1, home, 2.0f), 10, 0.75f}, {ring(1, home, 2.0f), 11, 2.0f},
      {ring(2, home, 2.0f), 10, 1.5f},  {ring(0, home, 2.0f), 10, 2.0f},
      {sector(1, 1, 5.0f), 10, 3.0f},   {sector(1, 1, 2.0f), 10, 2.0f},
      {research.projects(ResearchType::Rooms)[21], 10, 7.0f},
  };
  for (const Case& c : cases) {
    Research saved;
    saved.addProject(c.project);
    OrvantaPB::Research record;
    saved.save(record);
    Research loaded;
    loaded.load(record, c.version, {});
    ASSERT_EQ(loaded.projects(c.project.type).size(), 1u);
    EXPECT_FLOAT_EQ(loaded.projects(c.project.type)[0].remainingTime, c.expected)
        << c.project.type << " key " << c.project.key << " version " << c.version;
  }
}

// The extra project of type 9 does not enter the rooms list, and a current index past the end of
// its list leaves nothing current, while the sound room projects still load.
TEST_F(ResearchFixture, DamagedRecordsLoadWhatIsSound) {
  OrvantaPB::Research record;
  research.save(record);
  OrvantaPB::ResearchProject* strange = record.add_projects();
  strange->CopyFrom(record.projects(0));
  strange->set_type(9);
  record.set_current_type(ResearchType::Rooms);
  record.set_current_index(25);  // past the end of the list

  Research loaded;
  loaded.createRoomProjects(tables);
  loaded.load(record, 20, {});
  EXPECT_EQ(loaded.currentProject(), nullptr);
  EXPECT_EQ(loaded.currentType(), ResearchType::InvalidResearch);
  EXPECT_EQ(loaded.projects(ResearchType::Rooms).size(), 25u);

  // Type 8 names no list, so index 0 selects nothing.
  record.set_current_type(8);
  record.set_current_index(0);
  loaded.load(record, 20, {});
  EXPECT_EQ(loaded.currentProject(), nullptr);
}

}  // namespace
