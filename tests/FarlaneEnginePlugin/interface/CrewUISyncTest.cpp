// The crew bar and the clipboard's crew pages on a running world: bar positions, shift bars,
// throttled refreshes, the morale tooltip, promotion, firing, task plans and the member and
// relations pages.
#include "interface/CrewUISync.h"

#include "FarlaneEnginePlugin/interface/CrewShipScreenWorld.h"

#include "framework/TextFormatter.h"
#include "framework/TransactionType.h"
#include "simulation/world/DescriptionSource.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"

using namespace Quill::Farlane;
using Quill::FarlaneBase::CrewMember;
using Quill::FarlaneBase::TaskEnvironments;
using Quill::FarlaneBase::TempSkills;
using Quill::FarlaneBase::TempTask;
using Quill::QuillBase::GameState;
using CrewWorldTest::CrewWorld;

namespace {

// Each constant is a movie function path that the sync invokes. invokes() returns the argument
// lists recorded for one path, oldest first, so back() is the latest call.
constexpr const char* AddMember = "_root.guiManager.crewBarAddMember";
constexpr const char* RemoveMember = "_root.guiManager.crewBarRemoveMember";
constexpr const char* UpdateMember = "_root.guiManager.crewBarUpdateMember";
constexpr const char* UpdateAll = "_root.guiManager.crewBarUpdateAllMembers";
constexpr const char* ShiftBar = "_root.guiManager.updateCrewBarShiftBar";
constexpr const char* InitCrew = "_root.guiManager.initClipboardCrew";
constexpr const char* Relations = "_root.guiManager.initClipboardRelations";
constexpr const char* ShowPopup = "_root.guiManager.showPopup";
constexpr const char* Promotion = "_root.guiManager.showPopup_Promotion";
constexpr const char* TaskManager = "_root.guiManager.updateTaskManager";
// The task id that marks a free shift in a plan. It is also sent from the movie as an int.
constexpr std::uint32_t Free = Quill::FarlaneBase::NoId;

// The sync is built only by open(), so a test can hire members and set bar positions first. The
// base TearDown resets sync before the world is torn down.
class CrewScreens : public OrvantaTest::CrewShipScreenWorld<CrewUISync> {
protected:
  // Hires an applicant with piloting, cleaning and repairing skills at the given level, which
  // defaults to 3, and returns the hired member.
  CrewMember& hire(std::uint32_t seed, std::uint32_t level = 3) {
    return CrewWorld::Hire(*world, CrewWorld::Applicant(*world, seed, level, TempSkills::PilotingSkill,
                                                        TempSkills::CleaningSkill, TempSkills::RepairingSkill));
  }
  // Each call replaces any earlier sync with one bound to the current world and state machine. The
  // pause and resume callbacks go to this fixture, so tests can count them.
  void open() {
    CrewUISyncLinks links;
    links.world = world.get();
    links.states = &states;
    links.pauseGame = decltype(links.pauseGame)::bind<&CrewScreens::paused>(this);
    links.resumeGame = decltype(links.resumeGame)::bind<&CrewScreens::resumed>(this);
    sync = std::make_unique<CrewUISync>(movie.get(), links);
  }
  // Records the menu flag of each pause request. The promotion test expects exactly one request,
  // with false.
  void paused(bool menu) { pauses.push_back(menu); }
  void resumed() { ++resumes; }
  // Finds the member's crew slot by pointer identity among the eight slots. A fired member is in
  // no slot, so the result is -1.
  int slotOf(const CrewMember& member) {
    for (int s = 0; s < 8; ++s)
      if (world->mPlayer.getCrewMember(s) == &member) return s;
    return -1;
  }
  // Copies an icon array into ints in order, so a whole shift bar can be compared as one vector.
  std::vector<int> shiftIcons(const VScaleformValue& icons) {
    std::vector<int> found;
    for (unsigned i = 0; i < icons.GetArraySize(); ++i) found.push_back(icons.GetArrayElement(i).GetInt());
    return found;
  }
  // Makes the popup queue report that the popup with this id closed with this button. Only the id
  // is filled in, so the sync can tell its dialogues apart by id alone.
  void answer(int id, int button) {
    Quill::FarlaneBase::Popup popup;
    popup.id = id;
    world->mPopupQueue.mPopupClosedSignal.emit(&popup, button);
  }
  // Sets the clipboard with the crew page as its exclusive page. The tests need this before firing
  // or selecting, so that the crew page is rebuilt.
  void showCrewPage() {
    states.setState(GameState::Clipboard);
    states.setExclusiveState(GameState::ClipboardCrew, Quill::QuillBase::GameStateGroup::ClipboardPage);
  }

  // One entry per pauseGame call; resumes counts resumeGame calls.
  std::vector<bool> pauses;
  int resumes = 0;
};

// Bar positions are settled when the sync is built. A position another member already holds is
// given up for the lowest free position.
TEST_F(CrewScreens, BarPositionsAreKeptOrTheLowestFreeOne) {
  CrewMember& a = hire(1);
  CrewMember& b = hire(2);
  CrewMember& c = hire(3);
  const struct {
    const char* what;
    int a, b, c;       // bar positions before the bar is built
    int wantA, wantB, wantC;
  } cases[] = {
      {"unplaced members take their slot's position", -1, -1, -1, 0, 1, 2},
      {"kept positions stay", 5, 0, 7, 5, 0, 7},
      {"two on one position: the later one takes the lowest free one", 4, 4, -1, 4, 0, 2},
  };
  // Each case sets the positions and then builds a new sync. In the third case a keeps 4, b must
  // move to 0, the lowest free position, and c, being unplaced, takes its crew slot, 2.
  for (const auto& k : cases) {
    a.mCrewBarSlot = k.a;
    b.mCrewBarSlot = k.b;
    c.mCrewBarSlot = k.c;
    // Cleared so the add and refresh counts below cover only this case's construction.
    movie->ClearInvokes();
    open();
    EXPECT_EQ(a.mCrewBarSlot, k.wantA) << k.what;
    EXPECT_EQ(b.mCrewBarSlot, k.wantB) << k.what;
    EXPECT_EQ(c.mCrewBarSlot, k.wantC) << k.what;
    // The test expects the adds in crew-slot order, so added[1] belongs to b. Argument 1 is b's
    // bar position and argument 2 is b's name.
    const auto added = invokes(AddMember);
    ASSERT_EQ(added.size(), 3u) << k.what;
    EXPECT_EQ(added[1][1], VScaleformValue(k.wantB)) << k.what;
    EXPECT_EQ(added[1][2].GetString(), b.getName()) << k.what;
    // Construction sends exactly one full refresh of the bar.
    EXPECT_EQ(invokes(UpdateAll).size(), 1u) << k.what;
    // Dropped so the next case starts with no sync holding the old layout.
    sync.reset();
  }
}

TEST_F(CrewScreens, FiringSelectsTheNextMemberOnTheBarAndTheLastFiringClearsThePage) {
  CrewMember& a = hire(1);
  CrewMember& b = hire(2);
  CrewMember& c = hire(3);
  // Bar positions 3, 0 and 6 leave 4 and 5 empty, so the next member after a is c.
  a.mCrewBarSlot = 3;
  b.mCrewBarSlot = 0;
  c.mCrewBarSlot = 6;
  open();
  showCrewPage();
  // Position 3 leaves: positions 4 and 5 are empty, 6 is next.
  world->mPlayer.fireCrewMemberInSlot(slotOf(a));
  // The removal names a's crew slot, 0, not its bar position, 3.
  EXPECT_EQ(invokes(RemoveMember).back()[0], VScaleformValue(0));
  EXPECT_EQ(sync->getSelected(), slotOf(c));
  // A fired member loses its bar position.
  EXPECT_EQ(a.mCrewBarSlot, -1);
  // Position 6 leaves: the search wraps from 7 to 0.
  world->mPlayer.fireCrewMemberInSlot(slotOf(c));
  EXPECT_EQ(sync->getSelected(), slotOf(b));
  // Cleared so that only the last firing's page rebuild is counted.
  movie->ClearInvokes();
  world->mPlayer.fireCrewMemberInSlot(slotOf(b));
  // With the crew empty, the crew page is rebuilt once, and each array it sends has no elements.
  const auto pages = invokes(InitCrew);
  ASSERT_EQ(pages.size(), 1u);
  for (const VScaleformValue& array : pages[0]) EXPECT_EQ(array.GetArraySize(), 0u);
}

TEST_F(CrewScreens, ShiftBarsShowPlansAndStations) {
  CrewMember& pilot = hire(1);
  const std::uint32_t P = TempTask::PilotShipTask;
  // Four shifts: piloting, free, cleaning, free.
  pilot.setShiftPlan(TaskEnvironments::SpaceFlight, {P, Free, TempTask::CleanRoomTask, Free});
  open();
  const int slot = slotOf(pilot);
  // The expected icons come from the task catalogue, not from fixed numbers.
  const int pilotIcon = world->mTaskCatalogue.task(P).mIconNumber;
  const int cleanIcon = world->mTaskCatalogue.task(TempTask::CleanRoomTask).mIconNumber;
  // A lambda, because every update appends a new record, and each check must read the latest one.
  auto last = [&] { return invokes(ShiftBar).back(); };

  sync->updateShiftBars(TaskEnvironments::SpaceFlight);
  // Argument 0 is the crew slot, argument 1 is the environment code the bar shows (0 in flight),
  // and argument 2 is the icon array.
  EXPECT_EQ(last()[0], VScaleformValue(slot));
  EXPECT_EQ(last()[1], VScaleformValue(0));
  EXPECT_EQ(shiftIcons(last()[2]), (std::vector<int>{pilotIcon, CrewUISync::FreeTimeIcon, cleanIcon, 78}));

  // In a fight only the first shift's task is shown.
  pilot.setShiftPlan(TaskEnvironments::SpaceFight, {P, P, P, P});
  // Four planned shifts still give a one-icon bar in a fight.
  sync->updateShiftBars(TaskEnvironments::SpaceFight);
  EXPECT_EQ(shiftIcons(last()[2]), (std::vector<int>{pilotIcon}));

  // In a station the plan gives way to the station's icon, shown as environment 2.
  sync->updateShiftBars(TaskEnvironments::SpaceStation);
  // The station bar ignores the plan entirely: one icon and environment code 2.
  EXPECT_EQ(last()[1], VScaleformValue(2));
  EXPECT_EQ(shiftIcons(last()[2]), (std::vector<int>{CrewUISync::StationIcon}));
}

TEST_F(CrewScreens, TheBarRefreshesAtMostEveryTenMinutesAndNeverTwiceWithinThreeTenthsOfASecond) {
  hire(1);
  open();
  // Cleared so that the step counts below include only refreshes caused by the steps.
  movie->ClearInvokes();
  // Each step may mark a refresh through the ten-minute signal, then advances real time. refreshes
  // is the running total. Trace: 0.4 s clears the pending refresh (1). A mark then waits through
  // 0.1 + 0.1 s, and fires when 0.2 s more brings the time since the last refresh to 0.4 s (2).
  // With no mark, 0.4 s does nothing. A new mark after 0.41 s fires at once (3).
  const struct {
    bool tenMinutes;
    float seconds;
    std::size_t refreshes;
  } steps[] = {
      {false, 0.4f, 1},  // the refresh pending since construction
      {true, 0.1f, 1},   // marked, but 0.35 s have not passed
      {false, 0.1f, 1},
      {false, 0.2f, 2},
      {false, 0.4f, 2},  // nothing marked
      {true, 0.01f, 3},  // the countdown ran out long ago
  };
  for (const auto& step : steps) {
    // The value given to the signal is not used by the test.
    if (step.tenMinutes) world->mClock.mTenMinutesSignal.emit(0.0);
    world->mClock.mLateRealTimeSignal.emit(step.seconds);
    // Compared as a running total over the whole table.
    EXPECT_EQ(invokes(UpdateAll).size(), step.refreshes);
  }
}

TEST_F(CrewScreens, TheMoraleTooltipListsEffectsAndStaysWithinItsBufferCutBetweenEntries) {
  CrewMember& member = hire(1);
  open();
  std::string title, body;
  // The description source passes the request to the provider with this id. That provider writes
  // the title and body through the two pointers.
  world->mDescriptionSource.request(sync->getTooltipProviderId(), &title, &body);
  // rfind with position 0 can only match at the start, so this checks that the title begins with
  // the morale label.
  EXPECT_EQ(title.rfind(text(CrewUISync::MoraleTooltipText) + ": ", 0), 0u) << title;

  // Long effect names: the body ends with a whole entry and fits the buffer.
  std::vector<Quill::FarlaneBase::MoodModifier> longEffects(12);
  for (std::size_t i = 0; i < longEffects.size(); ++i) {
    // The test expects every entry to end in ": 0.10".
    longEffects[i].setValue(1.0f);
    longEffects[i].setFactor(0.1f);
    longEffects[i].mDescription = std::string(60, static_cast<char>('a' + i));
    member.addMoraleEffect(&longEffects[i]);
  }
  title.clear();
  body.clear();
  world->mDescriptionSource.request(sync->getTooltipProviderId(), &title, &body);
  // The body must stay strictly below the buffer size.
  EXPECT_LT(body.size(), CrewUISync::TooltipBytes);
  EXPECT_NE(body.find(std::string(60, 'a') + ": 0.10"), std::string::npos);
  EXPECT_EQ(body.find(std::string(60, 'l')), std::string::npos);
  // Ending in the value text shows that the last entry kept is whole.
  EXPECT_EQ(body.substr(body.size() - 6), ": 0.10") << "cut between entries, not inside one";
  // Removed so the last request runs with the member's normal effects.
  for (auto& effect : longEffects) member.removeMoodModifier(&effect);

  // Another provider's key, or texts already given, are not answered.
  title = "given";
  body.clear();
  world->mDescriptionSource.request(sync->getTooltipProviderId(), &title, &body);
  EXPECT_EQ(title, "given");
  EXPECT_TRUE(body.empty());
}

TEST_F(CrewScreens, PromotionIsOfferedFromTheThresholdAndBoughtOnlyWithMoneyAndASkill) {
  CrewMember& member = hire(1, 3);
  open();
  const int slot = slotOf(member);
  // The experience needed for the next level; the offer appears from this value on.
  const float threshold = member.nextLevelExperience();
  const std::string name = member.getName();
  // Below the threshold: not yet; at it: the dialogue, and the game pauses without its menu.
  member.setExperience(threshold - 0.01f);
  // Argument 0 is the member's crew slot.
  call("ClipboardCrewPromote", {VScaleformValue(slot)});
  ASSERT_EQ(invokes(ShowPopup).size(), 1u);
  // Below the threshold, a plain popup is queued instead of the promotion dialogue. Its text is
  // element 1 of the first argument's array.
  EXPECT_EQ(invokes(ShowPopup)[0][0].GetArrayElement(1).GetString(), text(3289));
  EXPECT_TRUE(invokes(Promotion).empty());
  member.setExperience(threshold);
  call("ClipboardCrewPromote", {VScaleformValue(slot)});
  ASSERT_EQ(invokes(Promotion).size(), 1u);
  // The offer's arguments: the name, the level after promotion (4 for a member hired at 3), the
  // price as an int, and a 12-entry array.
  const auto offer = invokes(Promotion)[0];
  EXPECT_EQ(offer[0].GetString(), name);
  EXPECT_EQ(offer[1], VScaleformValue(4));
  EXPECT_EQ(offer[3], VScaleformValue(static_cast<int>(member.price())));
  EXPECT_EQ(offer[4].GetArraySize(), 12u);
  // One pause, without the menu, when the dialogue opens.
  EXPECT_EQ(pauses, std::vector<bool>{false});
  // The pending promotion holds the slot until a button answers it.
  EXPECT_EQ(sync->getPendingPromotion(), slot);

  // Read once; each case sets the money around this price.
  const float cost = member.price();
  // The answer is the button (0 cancels, 1 accepts) and then the chosen skill entry. A choice of 3
  // or -1 is refused, and so is a missing choice, so only entries 0 to 2 can be chosen.
  const struct {
    const char* what;
    float money;
    std::vector<VScaleformValue> answer;
    bool bought;
  } cases[] = {
      {"cancelled", 1e6f, {VScaleformValue(0), VScaleformValue(0)}, false},
      {"too poor", cost - 1.0f, {VScaleformValue(1), VScaleformValue(0)}, false},
      {"a choice naming no skill entry", 1e6f, {VScaleformValue(1), VScaleformValue(3)}, false},
      {"a negative choice", 1e6f, {VScaleformValue(1), VScaleformValue(-1)}, false},
      {"no choice at all", 1e6f, {VScaleformValue(1)}, false},
      {"affordable", cost + 0.5f, {VScaleformValue(1), VScaleformValue(0)}, true},
  };
  // Each case opens the dialogue again, because every answer clears the pending promotion.
  for (const auto& c : cases) {
    member.setExperience(threshold);
    call("ClipboardCrewPromote", {VScaleformValue(slot)});
    // Adding the difference sets the money to exactly c.money.
    world->mPlayer.addMoney(c.money - world->mPlayer.getMoney(), Quill::FarlaneBase::TransactionType::Trade);
    const int level = member.level();
    const int resumed = resumes;
    call("PopupButtonClicked", c.answer);
    EXPECT_EQ(member.level(), c.bought ? level + 1 : level) << c.what;
    // Buying at cost + 0.5 leaves 0.5. A refused purchase leaves the money untouched.
    EXPECT_NEAR(world->mPlayer.getMoney(), c.bought ? 0.5f : c.money, 0.05f) << c.what;
    EXPECT_EQ(resumes, resumed + 1) << c.what << ": the game resumes in every case";
    EXPECT_EQ(sync->getPendingPromotion(), -1) << c.what;
  }
  // Without a pending dialogue a button changes nothing.
  const int resumed = resumes;
  // No promotion is pending, so accepting does nothing, and the game is not resumed.
  call("PopupButtonClicked", {VScaleformValue(1), VScaleformValue(0)});
  EXPECT_EQ(resumes, resumed);
}

TEST_F(CrewScreens, TheMemberPageShowsOneSpecialPairPerThreeLevels) {
  const struct {
    std::uint32_t level;
    int pairs;
  } cases[] = {{3, 1}, {4, 2}, {6, 2}, {7, 3}, {10, 3}};
  // A new seed for every case, so each case hires a new member.
  std::uint32_t seed = 40;
  for (const auto& c : cases) {
    CrewMember& member = hire(seed++, c.level);
    ASSERT_EQ(member.level(), static_cast<std::int32_t>(c.level));
    member.identity().mDiet = 0;
    member.identity().mHobby = 0;
    member.identity().mBelief = 0;
    // Rebuilt so that the new sync starts with the member already on the crew.
    sync.reset();
    open();
    movie->ClearInvokes();
    sync->showMemberPage(slotOf(member));
    const auto page = invokes(InitCrew);
    ASSERT_EQ(page.size(), 1u);
    // Argument 3 holds two values per pair. A pair that is not shown is sent as two -1 values.
    const VScaleformValue pairs = page[0][3];
    ASSERT_EQ(pairs.GetArraySize(), 6u);
    for (int k = 0; k < 3; ++k) {
      const bool shown = k < c.pairs;
      EXPECT_EQ(pairs.GetArrayElement(2 * k) == VScaleformValue(-1), !shown) << c.level << " pair " << k;
      EXPECT_EQ(pairs.GetArrayElement(2 * k + 1) == VScaleformValue(-1), !shown) << c.level << " pair " << k;
    }
    // The level with its progress never reaches the next level.
    member.setExperience(member.nextLevelExperience() + 100.0f);
    sync->showMemberPage(slotOf(member));
    // Element 5 of the first array is the level plus progress. The test expects it capped at level
    // + 0.999, so it never shows the next level.
    EXPECT_FLOAT_EQ(invokes(InitCrew).back()[0].GetArrayElement(5).GetNumber(), static_cast<float>(c.level) + 0.999f);
    // Fired so the crew does not grow from case to case.
    world->mPlayer.fireCrewMemberInSlot(slotOf(member));
  }
}

TEST_F(CrewScreens, FiringAsksFirstAndOnlyTheFirstButtonFires) {
  CrewMember& member = hire(1);
  open();
  const int slot = slotOf(member);
  // Pressing the fire button only queues a confirmation popup.
  call("fireMemberPressed", {VScaleformValue(slot)});
  const Quill::FarlaneBase::Popup& popup = world->mPopupQueue.getPopups().back();
  EXPECT_EQ(popup.title, text(CrewUISync::FireTitleText));
  EXPECT_EQ(popup.text, Quill::QuillBase::formatText(text(CrewUISync::FireMessageText).c_str(), {member.getName()}));
  // Button 1 cancels.
  answer(sync->getPendingFirePopup(), 1);
  EXPECT_TRUE(member.isEmployed()) << "cancel keeps the member";
  // The clipboard's fire button asks the same question. Button 0 confirms and fires.
  call("ClipboardCrewFire", {VScaleformValue(slot)});
  answer(sync->getPendingFirePopup(), 0);
  EXPECT_FALSE(member.isEmployed());
  // The pending popup is cleared once it is answered.
  EXPECT_EQ(sync->getPendingFirePopup(), CrewUISync::NoFire);
  EXPECT_EQ(invokes(RemoveMember).back()[0], VScaleformValue(slot));
  // Slots outside the crew are ignored.
  const std::size_t popups = world->mPopupQueue.getPopups().size();
  // -1 and 8 are outside the crew, and slot is empty after the firing, so none of the three
  // presses queues a popup.
  for (int bad : {-1, 8, slot}) call("fireMemberPressed", {VScaleformValue(bad)});
  EXPECT_EQ(world->mPopupQueue.getPopups().size(), popups);
}

TEST_F(CrewScreens, ATaskPlanNeedsOneKnownTaskOrFreeTimePerShift) {
  CrewMember& member = hire(1);
  open();
  const int slot = slotOf(member);
  // The stored flight plan, compared after each refused update.
  const std::vector<std::uint32_t> before = member.taskPlan(TaskEnvironments::SpaceFlight).mTaskTypes;
  // Builds a movie array with the values in order.
  auto plan = [this](std::initializer_list<VScaleformValue> values) {
    VScaleformValue array;
    movie->createScaleformArray(array);
    unsigned i = 0;
    for (const VScaleformValue& v : values) array.SetArrayElement(i++, v);
    return array;
  };
  const VScaleformValue P(static_cast<int>(TempTask::PilotShipTask));
  const VScaleformValue F(static_cast<int>(Free));
  const struct {
    const char* what;
    VScaleformValue tasks;
  } refused[] = {
      {"three shifts", plan({P, P, P})},
      {"five shifts", plan({P, P, P, P, P})},
      {"a task past the catalogue", plan({P, VScaleformValue(13), P, P})},
      {"a negative task", plan({P, VScaleformValue(-1), P, P})},
      {"a text", plan({P, VScaleformValue("2"), P, P})},
  };
  for (const auto& c : refused) {
    // The arguments are the crew slot, the environment (0 for flight) and the task array.
    call("taskManagerArrayUpdate", {VScaleformValue(slot), VScaleformValue(0), c.tasks});
    EXPECT_EQ(member.taskPlan(TaskEnvironments::SpaceFlight).mTaskTypes, before) << c.what;
  }
  movie->ClearInvokes();
  call("taskManagerArrayUpdate", {VScaleformValue(slot), VScaleformValue(0), plan({P, F, P, F})});
  const std::uint32_t p = TempTask::PilotShipTask;
  // Free shifts are stored as Free.
  EXPECT_EQ(member.taskPlan(TaskEnvironments::SpaceFlight).mTaskTypes, (std::vector<std::uint32_t>{p, Free, p, Free}));
  ASSERT_FALSE(invokes(ShiftBar).empty());
  // The accepted plan is sent as a four-icon bar.
  EXPECT_EQ(invokes(ShiftBar).back()[2].GetArraySize(), 4u);
  // A plan for another environment than the member's own sends an empty bar.
  call("taskManagerArrayUpdate", {VScaleformValue(slot), VScaleformValue(1), plan({P, P, P, P})});
  EXPECT_EQ(invokes(ShiftBar).back()[2].GetArraySize(), 0u);

  // The task manager shows the plan, free shifts as five nulls.
  call("TaskManagerTabSwitch", {VScaleformValue(0)});
  sync->updateTaskManager(slot);
  const auto manager = invokes(TaskManager).back();
  EXPECT_EQ(manager[2], VScaleformValue(4));
  VScaleformValue null;
  null.SetNull();
  EXPECT_EQ(manager[4].GetArrayElement(0), VScaleformValue(static_cast<int>(p)));
  // Argument 4 holds five elements per shift. Element 0 is the first shift's pilot task, and
  // elements 5 to 9, the free second shift, are null.
  for (unsigned i = 5; i < 10; ++i) EXPECT_EQ(manager[4].GetArrayElement(i), null);
}

TEST_F(CrewScreens, RelationsOfTheDeadAreEmptyAndOthersListEveryLivingPartner) {
  CrewMember& a = hire(1);
  CrewMember& b = hire(2);
  CrewMember& c = hire(3);
  open();
  sync->showRelationsPage(slotOf(a));
  const VScaleformValue relations = invokes(Relations).back()[0];
  // 27 elements in blocks of nine, each block starting with a partner's name. b fills block 0, c
  // fills block 1, and block 2 is expected to hold no name.
  EXPECT_EQ(relations.GetArraySize(), 27u);
  EXPECT_EQ(relations.GetArrayElement(0).GetString(), b.getName());
  EXPECT_EQ(relations.GetArrayElement(9).GetString(), c.getName());
  EXPECT_EQ(relations.GetArrayElement(18).IsString(), false) << "the member's own place stays unset";
  // The texts stay the same within a game day.
  sync->showRelationsPage(slotOf(a));
  // On the second call within the same game day, element 1 is expected to be unchanged.
  EXPECT_EQ(invokes(Relations).back()[0].GetArrayElement(1), relations.GetArrayElement(1));
  a.die();
  sync->showRelationsPage(slotOf(a));
  // A dead member's page is sent as an empty array.
  EXPECT_EQ(invokes(Relations).back()[0].GetArraySize(), 0u);
}

TEST_F(CrewScreens, SelectingWhileSocializingChangesTheSelectionOnly) {
  hire(1);
  CrewMember& b = hire(2);
  open();
  // Selecting while socializing must not update any member on the bar.
  states.setState(GameState::SetSocialize);
  movie->ClearInvokes();
  call("selectMemberPressed", {VScaleformValue(slotOf(b))});
  EXPECT_EQ(sync->getSelected(), slotOf(b));
  // Only the selection changes; nothing is sent to the bar.
  EXPECT_TRUE(invokes(UpdateMember).empty());
  states.clearState(GameState::SetSocialize);
  showCrewPage();
  call("selectMemberPressed", {VScaleformValue(slotOf(b))});
  EXPECT_EQ(invokes(UpdateMember).size(), 1u);
  // The crew page is rebuilt for b: element 0 of its first array is b's slot.
  EXPECT_EQ(invokes(InitCrew).back()[0].GetArrayElement(0), VScaleformValue(slotOf(b)));
  EXPECT_EQ(sync->getShownMember(), slotOf(b));
  // Slots outside 0-7 and non-int slots are ignored.
  for (const VScaleformValue& bad : {VScaleformValue(8), VScaleformValue(-1), VScaleformValue(1.0f)}) {
    call("selectMemberPressed", {bad});
    EXPECT_EQ(sync->getSelected(), slotOf(b));
  }
}

TEST_F(CrewScreens, AMemberStatusCarriesMoraleAndThreeValuesPerShownNeed) {
  CrewMember& member = hire(1);
  open();
  sync->updateMember(slotOf(member));
  const auto update = invokes(UpdateMember).back();
  // Argument 1 is the member's bar position.
  EXPECT_EQ(update[1], VScaleformValue(member.mCrewBarSlot));
  const VScaleformValue status = update[2];
  const int needs = member.needSystem().activeNeedCount();
  ASSERT_GT(needs, 0);
  unsigned shown = 0;
  for (int i = 0; i < needs; ++i) shown += member.needSystem().need(i)->mDefinition.mShown ? 1u : 0u;
  // Six leading values plus three per shown need. The array is sized for all needs, so it can be
  // longer than the part written. For example, with 5 needs of which 2 are shown, 12 values are
  // written into 18 elements, and elements 12 to 17 stay undefined.
  const unsigned written = 6u + 3u * shown;
  EXPECT_EQ(status.GetArraySize(), std::max(3u + 3u * static_cast<unsigned>(needs), written));
  for (unsigned i = written; i < status.GetArraySize(); ++i) EXPECT_TRUE(status.GetArrayElement(i).IsUndefined()) << i;
  // Element 1 is the member's morale.
  EXPECT_EQ(status.GetArrayElement(1), VScaleformValue(member.morale()));
  const auto* first = member.needSystem().need(0);
  // The test expects need 0's icon and value at elements 6 and 7.
  EXPECT_EQ(status.GetArrayElement(6), VScaleformValue(first->mDefinition.mIconId));
  EXPECT_EQ(status.GetArrayElement(7), VScaleformValue(first->mValue));
}

TEST_F(CrewScreens, AMemberSocializingInAFlightShowsTheSocialBarUntilThePairEnds) {
  using Quill::FarlaneBase::TempRooms;
  const std::uint32_t P = TempTask::PilotShipTask;
  const struct {
    const char* what;
    bool dies;  // else fired
  } endings[] = {{"the partner is fired", false}, {"the partner dies", true}};
  for (const auto& ending : endings) {
    // Reset before the world is replaced, so the sync never outlives the world it was built with.
    sync.reset();
    world = CrewWorld::NewGame();
    CrewMember& a = hire(1);
    CrewMember& b = hire(2);
    CrewMember& c = hire(3);
    // All three members fly on an all-piloting plan, so any other bar comes from socializing.
    for (CrewMember* m : {&a, &b, &c}) m->setShiftPlan(TaskEnvironments::SpaceFlight, {P, P, P, P});
    Quill::FarlaneBase::Room* lounge = CrewWorld::Place(*world, TempRooms::TV);
    ASSERT_NE(lounge, nullptr);
    ASSERT_TRUE(lounge->isSocialRoom());
    open();
    // The pair the room info panel starts: the relationship of the two chosen members.
    lounge->startSocializing(world->mPlayer.getRelationship(slotOf(a), slotOf(b)));
    ASSERT_NE(lounge->socialPair(), nullptr);
    const int pilotIcon = world->mTaskCatalogue.task(P).mIconNumber;
    // Returns the latest shift-bar record for the member's slot, or an empty vector if there is
    // none.
    auto barOf = [&](const CrewMember& m) {
      std::vector<VScaleformValue> found;
      for (const auto& args : invokes(ShiftBar))
        if (args[0] == VScaleformValue(slotOf(m))) found = args;
      return found;
    };

    movie->ClearInvokes();
    // In flight, a and b show environment code 2 and one socializing icon. c, outside the pair,
    // still shows its plan.
    sync->updateShiftBars(TaskEnvironments::SpaceFlight);
    for (CrewMember* m : {&a, &b}) {
      EXPECT_EQ(barOf(*m)[1], VScaleformValue(2)) << ending.what;
      EXPECT_EQ(shiftIcons(barOf(*m)[2]), std::vector<int>{CrewUISync::SocializingIcon}) << ending.what;
    }
    EXPECT_EQ(barOf(c)[1], VScaleformValue(0));
    EXPECT_EQ(shiftIcons(barOf(c)[2]), (std::vector<int>{pilotIcon, pilotIcon, pilotIcon, pilotIcon}));
    // In a station everyone shows the station's bar, the pair too.
    sync->updateShiftBars(TaskEnvironments::SpaceStation);
    EXPECT_EQ(shiftIcons(barOf(a)[2]), std::vector<int>{CrewUISync::StationIcon});
    // Advances the world 0.05 with the pair still running, before the partner leaves.
    CrewWorld::Run(*world, 0.05);

    // The pair's record goes with the partner: the room lets go of it and the other member is
    // back on its plan.
    if (ending.dies) b.die();
    else world->mPlayer.fireCrewMemberInSlot(slotOf(b));
    // Either ending makes the room let go of its pair.
    EXPECT_EQ(lounge->socialPair(), nullptr) << ending.what;
    movie->ClearInvokes();
    sync->updateShiftBars(TaskEnvironments::SpaceFlight);
    EXPECT_EQ(barOf(a)[1], VScaleformValue(0)) << ending.what;
    EXPECT_EQ(shiftIcons(barOf(a)[2]), (std::vector<int>{pilotIcon, pilotIcon, pilotIcon, pilotIcon})) << ending.what;
    CrewWorld::Run(*world, 0.05);
    // Saving still produces data after the pair has ended.
    EXPECT_FALSE(CrewWorld::Save(*world).empty()) << ending.what;
  }
}

}  // namespace
