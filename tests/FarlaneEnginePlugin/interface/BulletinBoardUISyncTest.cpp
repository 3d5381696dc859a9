// The mission board of the orbited planet in a running game: its offers as mission entries,
// accepting one into the clipboard's mission list, and the refusal when the ship lacks hold space
// or passenger seats.
#include "interface/BulletinBoardUISync.h"

#include "support/RunningGame.h"

#include "control/GameWorldSession.h"
#include "interface/PlayerUISync.h"
#include "scripting/LuaHelper.h"
#include "support/LocaTexts.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/Quest.h"
#include "simulation/world/QuestScriptDatabase.h"

using namespace Quill::Farlane;
using Quill::FarlaneBase::BulletinBoard;
using Quill::FarlaneBase::Quest;
using Quill::QuillBase::GameState;

namespace {

// Movie paths under which the recorded invokes are looked up. Offers carries the board's entries
// and Missions the clipboard's mission list, each as the first argument.
constexpr const char* Offers = "_root.guiManager.InitData_Missions";
constexpr const char* Missions = "_root.guiManager.updateClipboardMissions";
constexpr int Slot = 5;

class MissionBoard : public OrvantaTest::RunningGame {
protected:
  // Starts a campaign game and stops the test unless the manager reached load phase 7. It also
  // needs an orbited planet with at least two offers and a registered board sync.
  void SetUp() override {
    RunningGame::SetUp();
    manager = &running(GameMode::NewCampaignGame, Slot);
    ASSERT_EQ(manager->getLoadPhase(), 7);
    world = &RunningGame::world();
    auto* planet = world->mPlayerShip.getOrbitedPlanet();
    ASSERT_NE(planet, nullptr);
    board = &planet->getBulletinBoard();
    ASSERT_GE(board->getOfferCount(), 2) << "the start planet offers missions";
    sync = UISync::mRegistry.get<BulletinBoardUISync>(UISyncType::BulletinBoard);
    ASSERT_NE(sync, nullptr);
    // The offers ask for nothing and can all be flown in time unless a case says so.
    for (std::int32_t i = 0; i < board->getOfferCount(); ++i) {
      board->getOffer(i)->requireFreeCargoSpace(0);
      board->getOffer(i)->requireFreePassengerSeats(0);
      board->getOffer(i)->setTimer(1000.0);
    }
    // Resends the board after the requirements were zeroed, so the latest Offers invoke matches
    // the board as the tests set it.
    sync->refreshBoard();
  }
  // With no arguments, a null pointer and a count of zero are passed instead of a pointer to an
  // empty vector.
  void call(const char* method, std::vector<VScaleformValue> args = {}) {
    mMovie->ExternalCall(method, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  // Returns the argument lists in recording order, so back() is the latest send and [0] within it
  // is the entries array.
  std::vector<std::vector<VScaleformValue>> invokes(const std::string& path) const {
    std::vector<std::vector<VScaleformValue>> found;
    for (const auto& record : mMovie->GetInvokes())
      if (record.path == path) found.push_back(record.args);
    return found;
  }
  // The state change is committed right away, so the board's opening and any send it makes happen
  // before the next line of the test.
  void openBoard() {
    manager->getStateMachine().setState(GameState::BulletinBoard);
    manager->getStateMachine().commit();
  }
  // The first element of an entry is the quest's unique script id, sent as an unsigned int.
  static std::uint32_t idOf(const VScaleformValue& entry) { return entry.GetArrayElement(0).GetUInt(); }
  // An offer that goes to one other planet of this system, with the travel panel's plan of the
  // flight there in days.
  struct OneStop {
    Quest* offer;
    Quill::FarlaneBase::PlanetaryObject* target;
    float trip;
  };
  // Keeps only script offers with exactly one planet requirement, aimed at a planet other than the
  // orbited one, whose planned flight lasts more than one day. The trip comes from the same
  // trajectory call with piloting efficiency -1 and start time 0, so setting a deadline half a day
  // either side of it decides whether the offer can be flown in time.
  std::vector<OneStop> oneStopOffers() const {
    auto* here = world->mPlayerShip.getOrbitedPlanet();
    std::vector<OneStop> found;
    for (std::int32_t i = 0; i < board->getOfferCount(); ++i) {
      auto* script = dynamic_cast<Quill::FarlaneBase::LuaHelper*>(board->getOffer(i));
      if (!script || script->mPlanetRequirements.size() != 1) continue;
      auto* target =
          world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(script->mPlanetRequirements[0].planetIndex));
      if (!target || target == here) continue;
      const auto plan =
          world->mPlayerShip.calculateTrajectoryToPlanet(target, world->mPlayer.getPilotingEfficiency(-1.0f), 0.0f);
      if (plan.isPlanned() && plan.mTotalDuration > 1.0f)
        found.push_back({board->getOffer(i), target, plan.mTotalDuration});
    }
    return found;
  }
  // The entry sent for the quest of that id, undefined when none was.
  static VScaleformValue entryOf(const VScaleformValue& entries, const Quest& quest) {
    for (unsigned i = 0; i < entries.GetArraySize(); ++i)
      if (idOf(entries.GetArrayElement(i)) == static_cast<std::uint32_t>(quest.getUniqueLuaScriptID()))
        return entries.GetArrayElement(i);
    return VScaleformValue();
  }
  std::size_t popups() const { return world->mPopupQueue.getPopups().size(); }
  // What the mission list shows: the quests the player runs, the campaign's among them.
  unsigned acceptedQuests() const {
    unsigned count = 0;
    for (const auto& owned : world->mPlayer.getQuests())
      if (auto* quest = dynamic_cast<const Quest*>(owned.get()); quest && quest->getQuestState() == Quest::State::Accepted)
        ++count;
    return count;
  }

  GameManager* manager = nullptr;
  Quill::FarlaneBase::GameWorld* world = nullptr;
  BulletinBoard* board = nullptr;
  BulletinBoardUISync* sync = nullptr;
};

// An entry holds four elements: id, icon, title and description. For a Smuggle quest the icon is
// 4. Marking the quest inter-solar switches the description to the interstellar text.
TEST_F(MissionBoard, AnEntryHoldsIdIconTitleAndTheDescriptionForWhereTheQuestIs) {
  Quest& quest = *board->getOffer(0);
  quest.setName("Fetch the ore");
  quest.setDescription("here");
  quest.setInterstellarDescription("far away");
  // setType returns false when it rejects a type; the icon check below depends on this one taking.
  ASSERT_TRUE(quest.setType(Quill::FarlaneBase::QuestTypes::Smuggle, Quill::QuillBase::None, Quill::QuillBase::None));
  VScaleformValue entry;
  BulletinBoardUISync::fillMissionEntry(mMovie.get(), &quest, entry);
  ASSERT_EQ(entry.GetArraySize(), 4u);
  EXPECT_EQ(entry.GetArrayElement(0), VScaleformValue(static_cast<unsigned>(quest.getUniqueLuaScriptID())));
  EXPECT_EQ(entry.GetArrayElement(1), VScaleformValue(4u));
  EXPECT_EQ(entry.GetArrayElement(2), VScaleformValue("Fetch the ore"));
  EXPECT_EQ(entry.GetArrayElement(3), VScaleformValue("here"));
  quest.setInterSolar(true);
  BulletinBoardUISync::fillMissionEntry(mMovie.get(), &quest, entry);
  EXPECT_EQ(entry.GetArrayElement(3), VScaleformValue("far away"));

  // No quest, or one without a script id: four empty places.
  for (Quest* empty : {static_cast<Quest*>(nullptr), &quest}) {
    // A script id of 0 is treated the same as no quest at all.
    if (empty) empty->setUniqueLuaScriptID(0);
    BulletinBoardUISync::fillMissionEntry(mMovie.get(), empty, entry);
    ASSERT_EQ(entry.GetArraySize(), 4u);
    for (unsigned i = 0; i < 4; ++i) EXPECT_TRUE(entry.GetArrayElement(i).IsUndefined()) << i;
  }
}

TEST_F(MissionBoard, AcceptingAnOfferMovesItFromTheBoardToTheMissionList) {
  const auto sent = invokes(Offers);
  ASSERT_FALSE(sent.empty()) << "the board is sent when the screens are made";
  // The board sent while the screens were made already lists every offer, and element 1 is the
  // offer about to be accepted.
  ASSERT_EQ(sent.back()[0].GetArraySize(), static_cast<unsigned>(board->getOfferCount()));
  openBoard();
  const std::int32_t count = board->getOfferCount();
  Quest* picked = board->getOffer(1);
  const std::uint32_t id = static_cast<std::uint32_t>(picked->getUniqueLuaScriptID());
  EXPECT_EQ(idOf(sent.back()[0].GetArrayElement(1)), id);
  mMovie->ClearInvokes();

  // Accepts by the movie's index 1, which is the offer at board index 1 here because nothing is
  // filtered out.
  call("MissionAccepted", {VScaleformValue(1)});
  EXPECT_EQ(board->getOfferCount(), count - 1);
  EXPECT_EQ(picked->getQuestState(), Quest::State::Accepted);
  ASSERT_EQ(invokes(Offers).size(), 1u);
  EXPECT_EQ(invokes(Offers)[0][0].GetArraySize(), static_cast<unsigned>(count - 1));
  const auto missions = invokes(Missions);
  ASSERT_FALSE(missions.empty());
  // After the campaign's own quests.
  const unsigned listed = missions.back()[0].GetArraySize();
  ASSERT_EQ(listed, acceptedQuests());
  EXPECT_EQ(idOf(missions.back()[0].GetArrayElement(listed - 1)), id);

  // Indexes outside the board and calls without an int change nothing.
  mMovie->ClearInvokes();
  // After one accept, count - 1 is one past the end, -1 is negative and 0.0f is not an int. None
  // of them takes an offer or resends the board.
  for (const VScaleformValue& index : {VScaleformValue(count - 1), VScaleformValue(-1), VScaleformValue(0.0f)})
    call("MissionAccepted", {index});
  EXPECT_EQ(board->getOfferCount(), count - 1);
  EXPECT_TRUE(invokes(Offers).empty());
}

// Offers that go to one planet of this system: the travel panel's plan of the flight there is the
// trip. One whose deadline falls short of it is left out; the board's order no longer matches the
// movie's, and accepting by the movie's index takes the offer the player saw.
TEST_F(MissionBoard, AnOfferTheShipCannotFlyInTimeIsLeftOut) {
  // The first offer found gets a deadline half a day short of its flight and the second half a day
  // over it.
  const std::vector<OneStop> oneStop = oneStopOffers();
  ASSERT_GE(oneStop.size(), 2u) << "the start planet offers flights to two other planets";
  auto [late, lateTarget, lateTrip] = oneStop[0];
  auto [inTime, inTimeTarget, inTimeTrip] = oneStop[1];
  late->setTimer(lateTrip - 0.5f);
  inTime->setTimer(inTimeTrip + 0.5f);
  openBoard();
  const VScaleformValue shown = invokes(Offers).back()[0];
  // Exactly one offer, the late one, is missing from what the movie receives.
  ASSERT_EQ(shown.GetArraySize(), static_cast<unsigned>(board->getOfferCount() - 1));
  unsigned at = shown.GetArraySize();
  for (unsigned i = 0; i < shown.GetArraySize(); ++i) {
    EXPECT_NE(idOf(shown.GetArrayElement(i)), static_cast<std::uint32_t>(late->getUniqueLuaScriptID()));
    if (idOf(shown.GetArrayElement(i)) == static_cast<std::uint32_t>(inTime->getUniqueLuaScriptID())) at = i;
  }
  ASSERT_LT(at, shown.GetArraySize());
  // Accepts by the movie's index, which here differs from the board's index because an offer was
  // left out.
  call("MissionAccepted", {VScaleformValue(static_cast<int>(at))});
  EXPECT_EQ(inTime->getQuestState(), Quest::State::Accepted);
  EXPECT_EQ(late->getQuestState(), Quest::State::Offered);
}

// No course leads to a planet that bars the player until the ban ends. An offer there that cannot
// wait so long is left out; one that can says so in its entry, on the board and, once accepted,
// in the clipboard.
TEST_F(MissionBoard, AStopThatBarsThePlayerIsToldOrTheOfferLeftOut) {
  const std::vector<OneStop> oneStop = oneStopOffers();
  ASSERT_FALSE(oneStop.empty());
  const OneStop stop = oneStop[0];
  const std::string name = stop.target->getName();
  const std::string told = "You are banned from " + name + ": no course leads there until the ban ends";
  // The deadline is 1000 days from SetUp. A 3.2-day ban fits and shows up as 4 days left, rounded
  // up. Bans of 1001 and 9999 days outlast the deadline and hide the offer.
  const struct {
    const char* name;
    double ban;
    bool shown;
    std::string note;
  } cases[] = {
      {"no ban", 0.0, true, ""},
      {"a ban the deadline outlasts", 3.2, true,
       "\n" + told + ", and a job there has to wait for it. Days of the ban left: 4"},
      {"a ban past the deadline", 1001.0, false, ""},
      {"a ban without end", 9999.0, false, ""},
  };
  openBoard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stop.target->setRemainingBan(c.ban);
    // Each case is sent afresh, so the latest Offers invoke reflects the ban just set.
    sync->refreshBoard();
    const VScaleformValue entry = entryOf(invokes(Offers).back()[0], *stop.offer);
    ASSERT_EQ(!entry.IsUndefined(), c.shown);
    if (c.shown) {
      EXPECT_EQ(std::string(entry.GetArrayElement(3).GetString()), stop.offer->getDescription() + c.note);
    }
  }
  // The ban that fits is set again. The offer is then accepted by its movie index, and its
  // clipboard entry must still name the ban.
  stop.target->setRemainingBan(3.2);
  sync->refreshBoard();
  const VScaleformValue shown = invokes(Offers).back()[0];
  for (unsigned i = 0; i < shown.GetArraySize(); ++i)
    if (idOf(shown.GetArrayElement(i)) == static_cast<std::uint32_t>(stop.offer->getUniqueLuaScriptID()))
      call("MissionAccepted", {VScaleformValue(static_cast<int>(i))});
  ASSERT_EQ(stop.offer->getQuestState(), Quest::State::Accepted);
  const VScaleformValue listed = entryOf(invokes(Missions).back()[0], *stop.offer);
  ASSERT_FALSE(listed.IsUndefined());
  const std::string description = listed.GetArrayElement(3).GetString();
  EXPECT_NE(description.find(told), std::string::npos) << description;
}

// A round of several planets counts every leg, each leaving the planet where it will be by then.
TEST_F(MissionBoard, ARoundOfSeveralPlanetsTakesLongerThanItsLongestLeg) {
  // Finds the round script by a part of its path and builds it with seed 77 from the orbited
  // planet. Its four stops are the legs that tripDays must add up.
  const Quill::FarlaneBase::QuestScriptEntry* round = nullptr;
  for (const auto& entry : world->mQuestScripts.regular())
    if (entry.scriptPath.find("multideliveryabcd") != std::string::npos) round = &entry;
  ASSERT_NE(round, nullptr);
  Quill::FarlaneBase::LuaBaseContext context;
  context.world = world;
  context.startPlanet = world->mPlayerShip.getOrbitedPlanet()->getIndex();
  std::unique_ptr<Quest> quest = round->create(77, context);
  ASSERT_TRUE(quest && quest->areRequirementsValid());
  auto* script = dynamic_cast<Quill::FarlaneBase::LuaHelper*>(quest.get());
  ASSERT_EQ(script->mPlanetRequirements.size(), 4u);
  const float roundTrip = BulletinBoardUISync::tripDays(*world, *quest);
  // The round's total has to exceed the direct flight to every single stop, including the farthest
  // one.
  for (const auto& stop : script->mPlanetRequirements) {
    auto* planet = world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(stop.planetIndex));
    const auto direct =
        world->mPlayerShip.calculateTrajectoryToPlanet(planet, world->mPlayer.getPilotingEfficiency(-1.0f), 0.0f);
    EXPECT_GT(roundTrip, direct.mTotalDuration) << planet->getName();
  }
}

// Docked with the board closed while days pass, the board refreshes unseen: opening it shows the
// offers it has now, and the one the player picks from them is the one accepted.
TEST_F(MissionBoard, TheBoardOpenedAfterARefreshAcceptsWhatItShows) {
  // Game time runs until the board's next refresh time moves past the old one, which means a
  // refresh has happened, with a limit of 6000 frames. Speed is then set back to 0.
  const double refresh = board->getNextRefreshTime();
  const VScaleformValue on(1), off(0);
  call("SetSpeed", {on});
  ASSERT_TRUE(framesUntil([&] { return board->getNextRefreshTime() > refresh; }, 6000));
  call("SetSpeed", {off});
  mMovie->ClearInvokes();
  openBoard();
  // The refresh happened while the board was closed. Opening it must send the current offers
  // exactly once.
  ASSERT_EQ(invokes(Offers).size(), 1u) << "opening shows the offers of today";
  const VScaleformValue shown = invokes(Offers).back()[0];
  ASSERT_GE(shown.GetArraySize(), 1u);
  const unsigned last = shown.GetArraySize() - 1;
  const std::uint32_t id = idOf(shown.GetArrayElement(last));
  // Accepting the last shown entry must add the quest whose id was shown, even though the board
  // changed since the earlier send.
  call("MissionAccepted", {VScaleformValue(static_cast<int>(last))});
  const auto& quests = world->mPlayer.getQuests();
  ASSERT_FALSE(quests.empty());
  EXPECT_EQ(static_cast<std::uint32_t>(dynamic_cast<const Quest&>(*quests.back()).getUniqueLuaScriptID()), id);
}

TEST_F(MissionBoard, AcceptingTheLastOfferSendsAnEmptyBoard) {
  openBoard();
  while (invokes(Offers).back()[0].GetArraySize() > 0) call("MissionAccepted", {VScaleformValue(0)});
  EXPECT_EQ(invokes(Offers).back()[0].GetArraySize(), 0u);
  EXPECT_EQ(invokes(Missions).back()[0].GetArraySize(), acceptedQuests());
}

// Each case asks for 4 more cargo than is free, 2 more seats than are free, or both. Each must be
// refused with one popup that names what is missing, joining two reasons with " and ".
TEST_F(MissionBoard, AnOfferTheShipCannotTakeIsRefusedWithWhatIsMissing) {
  const std::int32_t cargo = world->mPlayer.getFreeCargoSpace();
  const std::int32_t seats = world->mPlayer.getFreePassengerSeats();
  const std::string cargoText = "not enough free cargo space (the mission needs " + std::to_string(cargo + 4) + ")";
  const std::string seatsText = "not enough free passenger seats (the mission needs " + std::to_string(seats + 2) + ")";
  const struct {
    const char* name;
    std::int32_t cargo, seats;
    std::string message;
  } cases[] = {
      {"hold too small", cargo + 4, seats, "You cannot take this mission: " + cargoText + "."},
      {"too few seats", cargo, seats + 2, "You cannot take this mission: " + seatsText + "."},
      {"both", cargo + 4, seats + 2, "You cannot take this mission: " + cargoText + " and " + seatsText + "."},
  };
  openBoard();
  const std::size_t quests = world->mPlayer.getQuests().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t count = board->getOfferCount();
    board->getOffer(0)->requireFreeCargoSpace(c.cargo);
    board->getOffer(0)->requireFreePassengerSeats(c.seats);
    const std::size_t before = popups();
    call("MissionAccepted", {VScaleformValue(0)});
    // A refused offer stays on the board, and no quest is added over all three cases.
    EXPECT_EQ(board->getOfferCount(), count);
    ASSERT_EQ(popups(), before + 1);
    const auto& popup = world->mPopupQueue.getPopups().back();
    EXPECT_EQ(popup.kind, 0);
    EXPECT_EQ(popup.title, "Mission not possible");
    EXPECT_EQ(popup.text, c.message);
    EXPECT_EQ(popup.buttons, std::vector<std::string>{"OK"});
  }
  EXPECT_EQ(world->mPlayer.getQuests().size(), quests);
}

TEST_F(MissionBoard, AfterUndockingTheBoardIsGoneAndAnAcceptIsIgnored) {
  openBoard();
  auto* planet = world->mPlayerShip.getOrbitedPlanet();
  // Leaving orbit with no destination unbinds the board. An accept that arrives afterwards takes
  // nothing.
  world->mPlayerShip.mOrbitLeftSignal.emit(planet, nullptr);
  EXPECT_EQ(sync->getBoard(), nullptr);
  const std::int32_t count = board->getOfferCount();
  call("MissionAccepted", {VScaleformValue(0)});
  EXPECT_EQ(board->getOfferCount(), count);
  // Docking again binds the board and sends it.
  mMovie->ClearInvokes();
  // Entering orbit again binds the same board and sends it once.
  world->mPlayerShip.mOrbitEnteredSignal.emit(planet);
  EXPECT_EQ(sync->getBoard(), board);
  EXPECT_EQ(invokes(Offers).size(), 1u);
}

TEST_F(MissionBoard, APlanetWithoutABoardOpensWithNothingSent) {
  Quill::FarlaneBase::PlanetaryObject* cataport = nullptr;
  for (auto* planet : world->getPlanetaryObjects())
    if (planet->isCataport()) cataport = planet;
  ASSERT_NE(cataport, nullptr) << "the start system has a cataport";
  // The ship moves to the cataport, which has no board. The sync ends with no board bound.
  world->mPlayerShip.mOrbitLeftSignal.emit(world->mPlayerShip.getOrbitedPlanet(), cataport);
  world->mPlayerShip.enterOrbit(cataport);
  EXPECT_EQ(sync->getBoard(), nullptr);
  mMovie->ClearInvokes();
  const std::size_t before = popups();
  openBoard();
  // With no board, opening sends no offers and an accept shows no popup.
  call("MissionAccepted", {VScaleformValue(0)});
  EXPECT_TRUE(invokes(Offers).empty());
  EXPECT_EQ(popups(), before);
}

TEST_F(MissionBoard, CancellingAMissionAsksOnlyTheAcceptedQuestWithThatId) {
  openBoard();
  Quest* picked = board->getOffer(0);
  call("MissionAccepted", {VScaleformValue(0)});
  ASSERT_EQ(picked->getQuestState(), Quest::State::Accepted);
  const std::size_t before = popups();
  // An unknown id and a call with one argument too many are both ignored. Only the exact id of the
  // accepted quest, given alone, brings up its cancel dialogue.
  call("CanceledMission", {VScaleformValue(picked->getUniqueLuaScriptID() + 1000)});
  call("CanceledMission", {VScaleformValue(picked->getUniqueLuaScriptID()), VScaleformValue(0)});  // one too many
  EXPECT_EQ(popups(), before);
  call("CanceledMission", {VScaleformValue(picked->getUniqueLuaScriptID())});
  EXPECT_EQ(popups(), before + 1) << "the quest's cancel dialogue";
}

TEST(MissionAndLootTexts, TheRefusalAndLootTextsHaveEnglishTexts) {
  // idsWithoutEnglishText returns the ids among these that have no English text, so an empty
  // result means every refusal and loot text has one.
  EXPECT_TRUE(OrvantaTest::idsWithoutEnglishText(
                  {BulletinBoardUISync::RefusalMessageText, BulletinBoardUISync::MissingCargoText,
                   BulletinBoardUISync::MissingSeatsText, BulletinBoardUISync::JoinerText,
                   BulletinBoardUISync::RefusalTitleText, PlayerUISync::LootQuestionText, PlayerUISync::LootButtonText,
                   PlayerUISync::LootTitleText})
                  .empty());
}

}  // namespace
