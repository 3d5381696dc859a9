// The mission board of the orbited planet in a running game: its offers as mission entries,
// accepting one into the clipboard's mission list, and the refusal when the ship lacks hold space
// or passenger seats.
#include "interface/BulletinBoardUISync.h"

#include "support/RunningGame.h"

#include "control/GameWorldSession.h"
#include "interface/PlayerUISync.h"
#include "support/LocaTexts.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/Quest.h"

using namespace Quill::Farlane;
using Quill::FarlaneBase::BulletinBoard;
using Quill::FarlaneBase::Quest;
using Quill::QuillBase::GameState;

namespace {

constexpr const char* Offers = "_root.guiManager.InitData_Missions";
constexpr const char* Missions = "_root.guiManager.updateClipboardMissions";
constexpr int Slot = 5;

class MissionBoard : public OrvantaTest::RunningGame {
protected:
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
    // The offers ask for nothing unless a case says so.
    for (std::int32_t i = 0; i < board->getOfferCount(); ++i) {
      board->getOffer(i)->requireFreeCargoSpace(0);
      board->getOffer(i)->requireFreePassengerSeats(0);
    }
  }
  void call(const char* method, std::vector<VScaleformValue> args = {}) {
    mMovie->ExternalCall(method, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
  }
  std::vector<std::vector<VScaleformValue>> invokes(const std::string& path) const {
    std::vector<std::vector<VScaleformValue>> found;
    for (const auto& record : mMovie->GetInvokes())
      if (record.path == path) found.push_back(record.args);
    return found;
  }
  void openBoard() {
    manager->getStateMachine().setState(GameState::BulletinBoard);
    manager->getStateMachine().commit();
  }
  static std::uint32_t idOf(const VScaleformValue& entry) { return entry.GetArrayElement(0).GetUInt(); }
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

TEST_F(MissionBoard, AnEntryHoldsIdIconTitleAndTheDescriptionForWhereTheQuestIs) {
  Quest& quest = *board->getOffer(0);
  quest.setName("Fetch the ore");
  quest.setDescription("here");
  quest.setInterstellarDescription("far away");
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
    if (empty) empty->setUniqueLuaScriptID(0);
    BulletinBoardUISync::fillMissionEntry(mMovie.get(), empty, entry);
    ASSERT_EQ(entry.GetArraySize(), 4u);
    for (unsigned i = 0; i < 4; ++i) EXPECT_TRUE(entry.GetArrayElement(i).IsUndefined()) << i;
  }
}

TEST_F(MissionBoard, AcceptingAnOfferMovesItFromTheBoardToTheMissionList) {
  const auto sent = invokes(Offers);
  ASSERT_FALSE(sent.empty()) << "the board is sent when the screens are made";
  ASSERT_EQ(sent[0][0].GetArraySize(), static_cast<unsigned>(board->getOfferCount()));
  openBoard();
  const std::int32_t count = board->getOfferCount();
  Quest* picked = board->getOffer(1);
  const std::uint32_t id = static_cast<std::uint32_t>(picked->getUniqueLuaScriptID());
  EXPECT_EQ(idOf(sent[0][0].GetArrayElement(1)), id);
  mMovie->ClearInvokes();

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
  for (const VScaleformValue& index : {VScaleformValue(count - 1), VScaleformValue(-1), VScaleformValue(0.0f)})
    call("MissionAccepted", {index});
  EXPECT_EQ(board->getOfferCount(), count - 1);
  EXPECT_TRUE(invokes(Offers).empty());
}

TEST_F(MissionBoard, AcceptingTheLastOfferSendsAnEmptyBoard) {
  openBoard();
  while (board->getOfferCount() > 0) call("MissionAccepted", {VScaleformValue(0)});
  EXPECT_EQ(invokes(Offers).back()[0].GetArraySize(), 0u);
  EXPECT_EQ(invokes(Missions).back()[0].GetArraySize(), acceptedQuests());
}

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
  world->mPlayerShip.mOrbitLeftSignal.emit(planet, nullptr);
  EXPECT_EQ(sync->getBoard(), nullptr);
  const std::int32_t count = board->getOfferCount();
  call("MissionAccepted", {VScaleformValue(0)});
  EXPECT_EQ(board->getOfferCount(), count);
  // Docking again binds the board and sends it.
  mMovie->ClearInvokes();
  world->mPlayerShip.mOrbitEnteredSignal.emit(planet);
  EXPECT_EQ(sync->getBoard(), board);
  EXPECT_EQ(invokes(Offers).size(), 1u);
}

TEST_F(MissionBoard, APlanetWithoutABoardOpensWithNothingSent) {
  Quill::FarlaneBase::PlanetaryObject* cataport = nullptr;
  for (auto* planet : world->getPlanetaryObjects())
    if (planet->isCataport()) cataport = planet;
  ASSERT_NE(cataport, nullptr) << "the start system has a cataport";
  world->mPlayerShip.mOrbitLeftSignal.emit(world->mPlayerShip.getOrbitedPlanet(), cataport);
  world->mPlayerShip.enterOrbit(cataport);
  EXPECT_EQ(sync->getBoard(), nullptr);
  mMovie->ClearInvokes();
  const std::size_t before = popups();
  openBoard();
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
  call("CanceledMission", {VScaleformValue(picked->getUniqueLuaScriptID() + 1000)});
  call("CanceledMission", {VScaleformValue(picked->getUniqueLuaScriptID()), VScaleformValue(0)});  // one too many
  EXPECT_EQ(popups(), before);
  call("CanceledMission", {VScaleformValue(picked->getUniqueLuaScriptID())});
  EXPECT_EQ(popups(), before + 1) << "the quest's cancel dialogue";
}

TEST(MissionAndLootTexts, TheRefusalAndLootTextsHaveEnglishTexts) {
  EXPECT_TRUE(OrvantaTest::idsWithoutEnglishText(
                  {BulletinBoardUISync::RefusalMessageText, BulletinBoardUISync::MissingCargoText,
                   BulletinBoardUISync::MissingSeatsText, BulletinBoardUISync::JoinerText,
                   BulletinBoardUISync::RefusalTitleText, PlayerUISync::LootQuestionText, PlayerUISync::LootButtonText,
                   PlayerUISync::LootTitleText})
                  .empty());
}

}  // namespace
