// The research pages on a running world: ring states and durations with and without a science
// crew and lab, the lab's removal, the start, cancel and finished popups and their answers, and the
// galaxy and element pages.
#include "interface/ResearchUISync.h"

#include "FarlaneEnginePlugin/interface/CrewShipScreenWorld.h"

#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Research.h"
#include "support/ShippedTexts.h"

#include <sstream>

using namespace Quill::Farlane;
using Quill::FarlaneBase::ResearchProject;
using Quill::FarlaneBase::ResearchType;
using Quill::FarlaneBase::TaskEnvironments;
using Quill::FarlaneBase::TempSkills;
using Quill::FarlaneBase::TempTask;
using Quill::QuillBase::GameState;
using CrewWorldTest::CrewWorld;

namespace {

// These are whole invoke paths, prefix included, because invokes() compares a path exactly.
constexpr const char* Solar = "_root.guiManager.clipboard_initResearch_Solar";
constexpr const char* Galaxy = "_root.guiManager.clipboard_initResearch_Galaxy";
constexpr const char* Elements = "_root.guiManager.clipboard_initResearch_Elements";
constexpr const char* Durations = "_root.guiManager.clipboard_updateResearchDurations";
constexpr const char* Current = "_root.guiManager.clipboard_updateCurrentResearch";
constexpr const char* SetCurrent = "_root.guiManager.clipboard_setCurrentResearch";
constexpr const char* TimeSpeed = "_root.guiManager.setDisplayTimeSpeed";

// One ring row as read back from the Solar page's columns.
struct Row {
  std::string name;
  int state;
  float time, remaining, scale, offset;
};

class ResearchPages : public OrvantaTest::CrewShipScreenWorld<ResearchUISync> {
protected:
  // Builds the sync from the current world, so tests can hire and add a lab either before or after
  // opening; stopFastForward is bound to countStop to count how often a start asks for it.
  void open() {
    ResearchUISyncLinks links;
    links.world = world.get();
    links.states = &states;
    links.gameMovie = movie.get();
    links.stopFastForward = decltype(links.stopFastForward)::bind<&ResearchPages::countStop>(this);
    sync = std::make_unique<ResearchUISync>(movie.get(), links);
  }
  void countStop() { ++fastForwardStops; }
  Quill::FarlaneBase::Research& research() { return world->research(); }
  // Looks the ring up in the current solar system by its sector and system index and returns that
  // project of the SolarSystemRing list.
  const ResearchProject& ring(int key) {
    const auto& here = world->mCurrentSolarSystem;
    const int n = research().findProject(ResearchType::SolarSystemRing, key, here.sectorX, here.sectorY, here.systemIndex);
    EXPECT_GE(n, 0) << "ring " << key;
    return research().projects(ResearchType::SolarSystemRing)[static_cast<std::size_t>(n)];
  }
  // A crew member with science, planned to do science every shift.
  void hireScientist() {
    auto& scientist = CrewWorld::Hire(*world, CrewWorld::Applicant(*world, 31, 3, TempSkills::DoScienceSkill,
                                                                   TempSkills::CleaningSkill, TempSkills::RepairingSkill));
    const std::uint32_t s = TempTask::DoingScienceTask;
    scientist.setShiftPlan(TaskEnvironments::SpaceFlight, {s, s, s, s});
  }
  Quill::FarlaneBase::Room* addLab() { return CrewWorld::Place(*world, ResearchUISync::ScienceLab); }
  // The last Solar invoke holds parallel arrays with one element per ring: column 0 the name, 1
  // the state, 2 the time, 3 the remaining work, 5 the scale and 6 the offset; column 4 is not
  // read.
  std::vector<Row> lastSolar() {
    const auto sent = invokes(Solar);
    if (sent.empty()) return {};
    const auto& columns = sent.back();
    std::vector<Row> rows;
    for (unsigned i = 0; i < columns[0].GetArraySize(); ++i)
      rows.push_back({columns[0].GetArrayElement(i).GetString(), columns[1].GetArrayElement(i).GetInt(),
                      columns[2].GetArrayElement(i).GetNumber(), columns[3].GetArrayElement(i).GetNumber(),
                      columns[5].GetArrayElement(i).GetNumber(), columns[6].GetArrayElement(i).GetNumber()});
    return rows;
  }
  // Counts the three page invokes since the movie was last cleared.
  std::size_t pageCount() { return invokes(Solar).size() + invokes(Galaxy).size() + invokes(Elements).size(); }
  const Quill::FarlaneBase::Popup& lastPopup() { return world->mPopupQueue.getPopups().back(); }
  // Emits the close signal with a popup carrying only the id, as if the player pressed that
  // button; the sync tells its popups apart by this id.
  void answer(int id, int button) {
    Quill::FarlaneBase::Popup popup;
    popup.id = id;
    world->mPopupQueue.mPopupClosedSignal.emit(&popup, button);
  }
  // The research page is exclusive within the clipboard page group, so any other clipboard page is
  // replaced.
  void showResearchPage() {
    states.setState(GameState::Clipboard);
    states.setExclusiveState(GameState::ClipboardResearch, Quill::QuillBase::GameStateGroup::ClipboardPage);
  }

  int fastForwardStops = 0;
};

TEST_F(ResearchPages, RingRowsShowTheirStateDurationScaleAndOffset) {
  ASSERT_FALSE(world->mPlayerShip.interior().hasRoomsOfKind(ResearchUISync::ScienceLab, 1, true));
  open();
  // Nobody can research: every ring with work left is shown as impossible.
  std::vector<Row> rows = lastSolar();
  ASSERT_EQ(rows.size(), 3u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rings with no remaining work are not checked here.
    if (row.remaining > 0.0f) {
      EXPECT_EQ(row.state, ResearchUISync::RowState::Impossible);
      EXPECT_EQ(row.time, ResearchUISync::NoTime);
    }
  }
  // These scales and offsets are fixed per ring position, whatever research is possible.
  const float scales[] = {0.8f, 0.4f, 0.2f};
  const float offsets[] = {0.0f, 0.1f, 0.6f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(rows[static_cast<std::size_t>(i)].scale, scales[i]);
    EXPECT_FLOAT_EQ(rows[static_cast<std::size_t>(i)].offset, offsets[i]);
  }

  // With a scientist and a lab: finished rings 3, the first open one 1, later ones 0; the time is
  // the remaining work over speed and science.
  hireScientist();
  addLab();
  // Adding the lab has already resent the pages, so lastSolar() below reads the new rows without a
  // further call.
  ASSERT_TRUE(sync->isResearchPossible());
  rows = lastSolar();
  const float science = world->mPlayer.getTaskSkillAverage(TempSkills::DoScienceSkill);
  ASSERT_GT(science, 0.0f);
  bool openSeen = false;
  for (int key = 0; key < 3; ++key) {
    const ResearchProject& project = ring(key);
    const Row& row = rows[static_cast<std::size_t>(key)];
    SCOPED_TRACE(row.name);
    if (project.isFinished()) {
      EXPECT_EQ(row.state, ResearchUISync::RowState::Finished);
      EXPECT_EQ(row.time, 0.0f);
      continue;
    }
    EXPECT_EQ(row.state, openSeen ? ResearchUISync::RowState::Locked : ResearchUISync::RowState::Open);
    openSeen = true;
    // For example, 120 units of remaining work at speed factor 2 and science 3 give 120 / (2 * 3)
    // = 20.
    EXPECT_FLOAT_EQ(row.time, project.remainingTime / (research().getSpeedFactor() * science));
  }
  ASSERT_TRUE(openSeen);

  // The current project is shown as such; an open project after it is not the first open one.
  research().startProject(ring(2));
  // The pages are resent explicitly after starting through the research object.
  sync->initResearchSolar();
  rows = lastSolar();
  EXPECT_EQ(rows[2].state, ResearchUISync::RowState::Current);
  research().cancelCurrentProject();
  // Ring 0 may already be finished, in which case ring 1 is the first open one.
  const int firstOpen = ring(0).isFinished() ? 1 : 0;
  research().startProject(ring(firstOpen));
  sync->initResearchSolar();
  rows = lastSolar();
  EXPECT_EQ(rows[static_cast<std::size_t>(firstOpen)].state, ResearchUISync::RowState::Current);
  // Rows after the current project are expected with state 0.
  for (int key = firstOpen + 1; key < 3; ++key) EXPECT_EQ(rows[static_cast<std::size_t>(key)].state, 0) << key;
}

TEST_F(ResearchPages, ScientistsAndLabsSwitchResearchOnceAndTheLastLabsRemovalSwitchesItOff) {
  open();
  // Cleared after opening so that only what the scientist and the lab cause is counted.
  movie->ClearInvokes();
  hireScientist();
  EXPECT_EQ(pageCount(), 0u) << "a scientist without a lab changes nothing";
  Quill::FarlaneBase::Room* lab = addLab();
  ASSERT_NE(lab, nullptr);
  EXPECT_TRUE(sync->isResearchPossible());
  EXPECT_EQ(invokes(Solar).size(), 1u);
  EXPECT_EQ(invokes(Galaxy).size(), 1u);
  EXPECT_EQ(invokes(Elements).size(), 1u);

  // The room is still listed while its removal is announced: the pages count it gone already.
  movie->ClearInvokes();
  auto& interior = world->mPlayerShip.interior();
  // The sync hears the removal while the room is still listed and counts the lab gone, resending
  // all three pages.
  interior.removeRoom(lab);
  EXPECT_FALSE(sync->isResearchPossible());
  EXPECT_EQ(pageCount(), 3u);
  for (const Row& row : lastSolar()) {
    if (row.remaining > 0.0f) { EXPECT_EQ(row.state, ResearchUISync::RowState::Impossible) << row.name; }
  }
}

TEST_F(ResearchPages, StartingAsksFirstAndTheAnswerStartsTheSelectedRing) {
  hireScientist();
  addLab();
  open();
  // The first ring that still has work, so the start is accepted.
  const int key = ring(0).isFinished() ? 1 : 0;
  // The arguments are the research type as an integer, then the project key.
  call("ResearchStart", {VScaleformValue(static_cast<int>(ResearchType::SolarSystemRing)), VScaleformValue(key)});
  ASSERT_NE(sync->getStartPopupId(), ResearchUISync::NoPopup);
  const Quill::FarlaneBase::Popup& popup = lastPopup();
  EXPECT_EQ(popup.kind, ResearchUISync::StartKind);
  EXPECT_EQ(popup.title, text(5197));
  // The popup text is text 5198, a newline, a space and the ring's name.
  EXPECT_EQ(popup.text, text(5198) + "\n " + ring(key).name);
  EXPECT_EQ(popup.buttons, (std::vector<std::string>{text(3257), text(3258)}));
  EXPECT_EQ(popup.extraText, "") << "nothing runs yet";
  // Asking stops fast forward once and shows time speed 0.
  EXPECT_EQ(fastForwardStops, 1);
  EXPECT_EQ(invokes(TimeSpeed).back()[0], VScaleformValue(0.0f));
  EXPECT_EQ(research().currentProject(), nullptr) << "asking starts nothing";

  // The decline leaves nothing running; answering the same id with button 0 afterwards still
  // starts the ring.
  answer(sync->getStartPopupId(), 1);
  EXPECT_EQ(research().currentProject(), nullptr) << "the second button declines";
  answer(sync->getStartPopupId(), 0);
  ASSERT_NE(research().currentProject(), nullptr);
  EXPECT_TRUE(research().currentProject()->sameIdentity(ring(key)));
  EXPECT_EQ(invokes(SetCurrent).back()[0].GetString(), ring(key).name);
  // The second argument of the current-research update is the ring's remaining time.
  EXPECT_EQ(invokes(Current).back()[1], VScaleformValue(ring(key).remainingTime));

  // A second start while the ring runs says so, and the answer replaces the running project.
  const int element = research().projects(ResearchType::Rooms)[3].key;
  call("ResearchStart", {VScaleformValue(static_cast<int>(ResearchType::Rooms)), VScaleformValue(element)});
  // Text 5201 is the extra text of a start asked for while a project runs.
  EXPECT_EQ(lastPopup().extraText, text(5201));
  answer(sync->getStartPopupId(), 0);
  ASSERT_NE(research().currentProject(), nullptr);
  EXPECT_EQ(research().currentProject()->type, ResearchType::Rooms);
  EXPECT_EQ(research().currentProject()->key, element);
}

// Each case names a type or key that has no project, or lacks an integer index; none may raise a
// popup or record a start id.
TEST_F(ResearchPages, StartsThatNameNoProjectOrLackANumberAskNothing) {
  open();
  const std::size_t before = world->mPopupQueue.getPopups().size();
  const struct {
    const char* what;
    std::vector<VScaleformValue> args;
  } cases[] = {
      {"a ring key no ring has", {VScaleformValue(0), VScaleformValue(7)}},
      {"an element key no element has", {VScaleformValue(2), VScaleformValue(4711)}},
      {"a galaxy index past the open sectors", {VScaleformValue(1), VScaleformValue(500)}},
      {"a ship research", {VScaleformValue(3), VScaleformValue(0)}},
      {"an unknown type", {VScaleformValue(9), VScaleformValue(0)}},
      {"no index", {VScaleformValue(0)}},
      {"no arguments", {}},
      {"a text index", {VScaleformValue(0), VScaleformValue("1")}},
  };
  for (const auto& c : cases) {
    call("ResearchStart", c.args);
    EXPECT_EQ(world->mPopupQueue.getPopups().size(), before) << c.what;
    EXPECT_EQ(sync->getStartPopupId(), ResearchUISync::NoPopup) << c.what;
  }
  // No popup was asked for, so fast forward was never stopped.
  EXPECT_EQ(fastForwardStops, 0);
}

TEST_F(ResearchPages, CancellingWithNothingCurrentNamesInvalidAndStillResendsEveryPage) {
  open();
  call("ResearchCancel");
  const Quill::FarlaneBase::Popup& popup = lastPopup();
  EXPECT_EQ(popup.kind, ResearchUISync::CancelKind);
  // With no current project the cancel text ends in "invalid".
  EXPECT_EQ(popup.text, text(5194) + "\n invalid");
  movie->ClearInvokes();
  answer(sync->getCancelPopupId(), 0);
  // Confirming with nothing running resends all three pages and sets no current project, sent as
  // -1.
  EXPECT_EQ(pageCount(), 3u);
  EXPECT_EQ(invokes(SetCurrent).back()[1], VScaleformValue(-1));

  // With a running project the confirmed cancel stops it and re-sends only its page.
  research().startProject(research().projects(ResearchType::Rooms)[0]);
  call("ResearchCancel");
  movie->ClearInvokes();
  // Button 1 declines and keeps the project running.
  answer(sync->getCancelPopupId(), 1);
  EXPECT_NE(research().currentProject(), nullptr) << "declined";
  answer(sync->getCancelPopupId(), 0);
  EXPECT_EQ(research().currentProject(), nullptr);
  // The cancelled project was a Rooms one, so only the Elements page is resent.
  EXPECT_EQ(invokes(Elements).size(), 1u);
  EXPECT_EQ(invokes(Solar).size(), 0u);
}

// The Durations invoke carries five values: the galaxy project, the selected element and the three
// rings; a missing entry gives -1.
TEST_F(ResearchPages, DurationsOfMissingEntriesAreMinusOne) {
  hireScientist();
  addLab();
  open();
  const auto& rooms = research().projects(ResearchType::Rooms);
  const auto& rings = research().projects(ResearchType::SolarSystemRing);
  ASSERT_GE(rings.size(), 3u);
  const struct {
    int index;
    float element;
  } cases[] = {
      {0, sync->getProjectTime(rooms[0])},
      {static_cast<int>(rooms.size()) - 1, sync->getProjectTime(rooms.back())},
      {static_cast<int>(rooms.size()), -1.0f},
      {-5, -1.0f},
      {-1, -1.0f},  // no element: the current project, and none is a room project
  };
  for (const auto& c : cases) {
    call("ClipboardResearchElementSelected", {VScaleformValue(c.index)});
    const auto values = invokes(Durations).back();
    // Index 0 is the galaxy slot and 1 the element slot, then one value for each of the three
    // rings.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0], VScaleformValue(-1.0f)) << "no galaxy project runs";
    EXPECT_EQ(values[1], VScaleformValue(c.element)) << c.index;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[2 + i], VScaleformValue(sync->getProjectTime(rings[i])));
  }
}

// Every text the research screen looks up is in the shipped database: the three pages, the start
// popup with and without a running project, the cancel popup and the finished popup.
TEST_F(ResearchPages, EveryTextItLooksUpIsShipped) {
  hireScientist();
  addLab();
  OrvantaTest::MissingTexts missing;  // what the screen looks up, not the hire
  open();
  showResearchPage();
  // Committing makes the research page the shown one, so the pages look their texts up.
  states.commit();
  ASSERT_GT(pageCount(), 0u);
  const std::size_t before = world->mPopupQueue.getPopups().size();
  const int key = ring(0).isFinished() ? 1 : 0;
  call("ResearchStart", {VScaleformValue(static_cast<int>(ResearchType::SolarSystemRing)), VScaleformValue(key)});
  // Starts the ring; the next start then asks with the running-project text.
  answer(sync->getStartPopupId(), 0);
  const ResearchProject element = research().projects(ResearchType::Rooms)[3];
  call("ResearchStart", {VScaleformValue(static_cast<int>(ResearchType::Rooms)), VScaleformValue(element.key)});
  call("ResearchCancel");
  world->mResearchFinishedSignal.emit(&element);
  // Four popups: the two starts, the cancel and the finished notice.
  EXPECT_EQ(world->mPopupQueue.getPopups().size(), before + 4);

  std::ostringstream ids;
  for (int id : missing.ids) ids << id << ' ';
  EXPECT_TRUE(missing.ids.empty()) << "missing text ids: " << ids.str();
}

}  // namespace
