// Shipped quest and event scripts in the running game (game manager, GameWorldSession, frames):
// a delivery taken from a board is flown, completed by its script and paid as a mission; a random
// event in flight is answered through its popup's button; a fight quest's traveller comes from the
// world's pool, waits at its planet and is fought there; quests left for another system and
// resumed keep their planets and their enemy, hand their travellers back once and name their
// planet when they fail away; the epic quest's hideout, left and found again, is still fought and
// paid; customs catching a smuggler at the target fail the job at once, and a ship thrown out by
// customs leaves the station's states behind until it docks again; the
// achievements count a run of successes; the crew a script hires and the characters the game makes
// draw their ids from one counter, also after a save and load. A fight quest's fight on arrival:
// it begins after the docking was saved and takes the ship out of the orbit (the station's states
// go with it, also after the escape), a quit during it continues docked and flies on, a slot that
// stored such a fight continues docked too, fast-forward is refused during it and forced on does no
// harm when the fight ends, losing the ship shows the game over first, the free game's fight quest
// quit in its fight can still be won after Continue, and every way the fight ends leaves no enemy
// AI at work.

#include "control/GameWorldSession.h"

#include "online/PlayerProfileImpl.h"
#include "support/LocaTexts.h"
#include "support/RunningGame.h"
#include "support/SignalRecorder.h"
#include "framework/GameState.h"
#include "framework/RecordFile.h"
#include "orvanta.pb.h"
#include "Platform/engine/SmartPtr.h"
#include "framework/Statistics.h"
#include "framework/TransactionType.h"
#include "scripting/LuaQuest.h"
#include "scripting/LuaRandomEvent.h"
#include "interface/SpaceFightUISync.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/spacefight/SpacefightShipAI.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/crew/AchievementGoals.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/QuestScriptDatabase.h"
#include "simulation/world/SpaceFightOpponent.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;
using Quill::QuillBase::GameState;
using Movement = Base::SpaceShip::MovementState;

class ScriptsInTheRunningGame : public OrvantaTest::RunningGame {
protected:
  // A new game from the campaign's fixed seed (or the game saved in slot 0), docked at its start
  // planet, its screens up.
  Base::GameWorld& startGame(GameMode::Enum mode = GameMode::NewCampaignGame) {
    mManager = &running(mode);
    EXPECT_EQ(mManager->getLoadPhase(), 7);
    return world();
  }
  // The docked planet's board offers the one script, and the mission board screen accepts it. Given
  // a planet, the board draws offers until one's first stop is that planet.
  Base::LuaQuest& acceptOnlyOffer(Base::GameWorld& world, const std::string& path, std::int32_t planet = -1) {
    world.mQuestScripts = Base::QuestScriptDatabase{};
    world.mQuestScripts.addRegularScript(path, Base::GameWorld::QuestScriptLoader);
    Base::BulletinBoard& board = world.mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
    const auto wanted = [planet](const Base::LuaQuest* offer) {
      return offer && (planet < 0 || (!offer->mPlanetRequirements.empty() &&
                                      offer->mPlanetRequirements.front().planetIndex == planet));
    };
    Base::LuaQuest* offer = nullptr;
    for (int draws = 0; draws < 200 && !wanted(offer); ++draws) {
      board.clearOffers();
      board.createOffers(1);
      offer = dynamic_cast<Base::LuaQuest*>(board.getOffer(0));
    }
    if (!wanted(offer)) throw std::runtime_error("no offer of " + path + " to planet " + std::to_string(planet));
    // The player picks it from the board's screen, which shows it when it opens.
    auto& states = mManager->getStateMachine();
    states.setState(GameState::BulletinBoard);
    states.commit();
    VScaleformValue first(0);
    mMovie->ExternalCall("MissionAccepted", &first, 1);
    states.clearState(GameState::BulletinBoard);
    states.commit();
    EXPECT_EQ(board.getOfferCount(), 0) << "the offer left the board";
    bool taken = false;
    for (const auto& quest : world.mPlayer.getQuests()) taken = taken || quest.get() == offer;
    EXPECT_TRUE(taken) << "the player took it";
    return *offer;
  }
  // The text of the quest's entry in the mission list as last sent; empty when it was not listed.
  std::string missionListText(const Base::Quest& quest) const {
    std::string listed;
    for (const auto& record : mMovie->GetInvokes()) {
      if (record.path != "_root.guiManager.updateClipboardMissions") continue;
      listed.clear();
      const VScaleformValue& entries = record.args[0];
      for (unsigned i = 0; i < entries.GetArraySize(); ++i)
        if (entries.GetArrayElement(i).GetArrayElement(0).GetUInt() == static_cast<unsigned>(quest.getUniqueLuaScriptID()))
          listed = entries.GetArrayElement(i).GetArrayElement(3).GetString();
    }
    return listed;
  }
  // The planet of the quest's first requirement (its only stop for these scripts).
  Base::PlanetaryObject* requiredPlanet(Base::GameWorld& world, const Base::LuaQuest& quest) {
    EXPECT_FALSE(quest.mPlanetRequirements.empty());
    if (quest.mPlanetRequirements.empty()) return nullptr;
    return world.mActiveSolarSystem.getPlanet(static_cast<std::size_t>(quest.mPlanetRequirements.front().planetIndex));
  }
  // Through the hyper tunnel to another system; frames until the game runs there, docked at its
  // Cataport.
  void travelTo(Base::GameWorld& world, const Base::SolarSystemCoordinate& destination) {
    const Base::SolarSystemRecord* record =
        world.getSolarSystemName(destination.sectorX, destination.sectorY, destination.systemIndex);
    ASSERT_NE(record, nullptr);
    mManager->departToSolarSystem(*record, destination);
    for (int i = 0; i < 20000 && mManager->getLoadPhase() != 7; ++i) frames(1);
    ASSERT_EQ(mManager->getLoadPhase(), 7);
    ASSERT_EQ(world.mCurrentSolarSystem, destination);
  }
  static Base::SolarSystemCoordinate neighbourOf(const Base::SolarSystemCoordinate& system) {
    return {system.sectorX, system.sectorY, system.systemIndex == 0 ? 1 : 0};
  }
  // Docks at the planet with the quest goods aboard and answers the customs until they find them.
  void caughtByCustomsAt(Base::GameWorld& world, Base::PlanetaryObject* planet) {
    flyTo(world, planet);
    ASSERT_FALSE(world.mSpacefightArena.hasFight());
    ASSERT_EQ(world.mPlayerShip.getOrbitedPlanet(), planet);
    ASSERT_TRUE(mManager->getStateMachine().isSet(Quill::QuillBase::GameState::Smuggle)) << "the customs scan opened";
    for (int i = 0; i < 50 && !planet->mCustomsScan.isCaught(); ++i) mMovie->ExternalCall("smuggle_getScanChance");
    ASSERT_TRUE(planet->mCustomsScan.isCaught());
    mMovie->ExternalCall("smuggle_scanFinished");
    mMovie->ExternalCall("smuggle_finish");
  }
  // The board's smuggling job taken and flown to its planet, whose customs catch the ship there.
  Base::PlanetaryObject* caughtSmuggling(Base::GameWorld& world) {
    Base::PlanetaryObject* target = requiredPlanet(world, acceptOnlyOffer(world, "scripts/quests/smuggle/gas.lua"));
    if (target) caughtByCustomsAt(world, target);
    return target;
  }
  // Undocks for the planet and runs frames at the fastest speed until the ship docks there or a
  // fight begins. Each frame's background loads (the travellers' ships among them) end before the
  // next, as in a fixed-step run, so a busy machine meets the enemy where a quiet one does.
  void flyTo(Base::GameWorld& world, Base::PlanetaryObject* planet) {
    world.mPlayer.startFlight(false, world.mPlayerShip.calculateTrajectoryToPlanet(planet, 1.0f, 0.0f));
    mManager->setTimeSpeed(3, true);
    for (int i = 0; i < 40000 && world.mPlayerShip.getOrbitedPlanet() != planet && !world.mSpacefightArena.hasFight(); ++i)
      frameAndWait();
  }
  // Room for the delivery: cargo holds wherever the hull has free cells.
  void addCargoHolds(Base::GameWorld& world, int holds) {
    Base::ShipInterior& interior = world.mPlayerShip.interior();
    const Base::RoomType& hold = *world.mShipCatalogue.getCurrentRoomType(Base::TempRooms::Cargo);
    for (int column = 0; column < 20 && holds > 0; ++column)
      for (int row = 0; row < 10 && holds > 0; ++row)
        if (interior.canPlaceRoom(column, hold.mPlacementFlag, row, hold.mWidth, nullptr) &&
            interior.addRoom(column, row, hold, true))
          --holds;
    EXPECT_EQ(holds, 0);
  }
  void pressPopupButton(int button) {
    VScaleformValue argument(button);
    mMovie->ExternalCall("PopupButtonClicked", &argument, 1);
    frames(1);
  }

  // The character ids of the crew and of the applicants on every job board of the system.
  static std::vector<std::uint32_t> characterIds(Base::GameWorld& world) {
    std::vector<std::uint32_t> ids;
    for (std::int32_t slot : world.mPlayer.getEmployedSlots())
      if (auto* member = dynamic_cast<Base::CrewMember*>(world.mPlayer.getCrewMember(slot)))
        ids.push_back(member->identity().mCharacterId);
    for (std::size_t i = 0; i < world.mActiveSolarSystem.getPlanetCount(); ++i) {
      const Base::EmploymentOffice& board = world.mActiveSolarSystem.getPlanet(i)->getJobBoard();
      for (std::int32_t slot = 0; slot < board.applicantCount(); ++slot)
        ids.push_back(board.applicant(slot).mIdentity.mCharacterId);
    }
    return ids;
  }
  // A script hires the unique crew member; its character id (0 when nobody was hired).
  std::uint32_t hireByScript(Base::GameWorld& world, int unique) {
    const std::string code = "hired = Quill.AddUniqueCrewMember(" + std::to_string(unique) + ")";
    VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString(code.c_str(), "@hire.lua");
    EXPECT_TRUE(script) << mScripts->GetLastError();
    if (!script) return 0;
    lua_State* L = mScripts->GetMasterState();
    script->PushEnvironment(L);
    lua_getfield(L, -1, "hired");
    const auto uniqueId = static_cast<std::uint32_t>(lua_tonumber(L, -1));
    lua_pop(L, 2);
    auto* hired = dynamic_cast<Base::CrewMember*>(world.mPlayer.findCrewMember(uniqueId));
    EXPECT_NE(hired, nullptr) << "the script hired unique crew member " << unique;
    return hired ? hired->identity().mCharacterId : 0;
  }
  // An applicant arrives at the docked planet's job board; its character id.
  static std::uint32_t applicantArrives(Base::GameWorld& world) {
    Base::EmploymentOffice& board = world.mPlayerShip.getOrbitedPlanet()->getJobBoard();
    const std::vector<std::uint32_t> before = characterIds(world);
    board.addApplicant(7, 1, 2, 0, 1, 2, false, 24.0);
    for (std::int32_t slot = 0; slot < board.applicantCount(); ++slot) {
      const std::uint32_t id = board.applicant(slot).mIdentity.mCharacterId;
      if (std::find(before.begin(), before.end(), id) == before.end()) return id;
    }
    ADD_FAILURE() << "no new applicant";
    return 0;
  }
  // The character a script hires and the one the game makes next take ids after every id the
  // world holds, the script's first.
  void expectScriptAndGameIdsFollowTheWorlds(Base::GameWorld& world, int unique) {
    const std::vector<std::uint32_t> held = characterIds(world);
    ASSERT_FALSE(held.empty());
    const std::uint32_t highest = *std::max_element(held.begin(), held.end());
    const std::uint32_t scripted = hireByScript(world, unique);
    const std::uint32_t made = applicantArrives(world);
    EXPECT_GT(scripted, highest) << "the script's hire takes the world's next id";
    EXPECT_GT(made, scripted) << "the game's next character comes after the script's";
  }
  static bool allDistinct(std::vector<std::uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
  }

  bool isSet(GameState::Enum state) const { return mManager->getStateMachine().isSet(state); }
  // Where the station's states stand: docked, or flying with none of the station's places.
  void expectFlyingWithoutTheStation() const {
    EXPECT_TRUE(isSet(GameState::PlayerShipFlying));
    EXPECT_FALSE(isSet(GameState::PlayerShipDocked));
    for (GameState::Enum place : {GameState::OrbitMenu, GameState::SpaceStation, GameState::Trade,
                                  GameState::SpaceBar, GameState::ShipYard, GameState::BulletinBoard})
      EXPECT_FALSE(isSet(place)) << "station place " << place << " is still set";
  }
  // The arguments of the movie's latest call of the function (none when it was not called lately).
  std::vector<VScaleformValue> lastCall(const std::string& function) const {
    const auto& calls = mMovie->GetInvokes();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->path == "_root.guiManager." + function) return it->args;
    return {};
  }

  GameManager* mManager = nullptr;
};

TEST_F(ScriptsInTheRunningGame, ADeliveryFromTheBoardIsFlownCompletedAndPaidAsAMission) {
  Base::GameWorld& world = startGame();
  addCargoHolds(world, 3);
  const double accepted = world.getGameTime();
  Base::LuaQuest& quest = acceptOnlyOffer(world, "scripts/quests/deliveries/malt.lua");
  EXPECT_EQ(quest.mState, Base::Quest::State::Accepted);
  const std::int32_t freeBefore = world.mPlayer.getFreeCargoSpace();
  Base::PlanetaryObject* target = requiredPlanet(world, quest);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(target, world.mPlayerShip.getOrbitedPlanet());
  const float money = world.mPlayer.getMoney();

  flyTo(world, target);
  ASSERT_EQ(world.mPlayerShip.getOrbitedPlanet(), target);
  EXPECT_GE(quest.mState, Base::Quest::State::Succeeded);
  EXPECT_FLOAT_EQ(world.mPlayer.getMoney(), money + 1000.0f);
  EXPECT_FLOAT_EQ(world.mStatistics.getIncome(accepted, world.getGameTime() + 1.0, Base::TransactionType::Missions),
                  1000.0f)
      << "the finance log books the reward as a mission";
  EXPECT_EQ(world.mPlayer.getFreeCargoSpace(), freeBefore + 6) << "the blocked hold space is free again";
  frames(2);
  EXPECT_EQ(quest.mState, Base::Quest::State::Finished);
}

// An accepted delivery, then hull hits that take its hold away: the player fails the quest holding
// the space, its script gives the space back and tells that the room went (not that the deadline
// passed), and the campaign goes on.
TEST_F(ScriptsInTheRunningGame, ADeliveryWhoseHoldIsShotAwayFailsAndFreesTheSpaceButTheCampaignGoesOn) {
  Base::GameWorld& world = startGame();
  addCargoHolds(world, 1);
  int listsTold = 0;
  Quill::QuillBase::Callback<void (*)(const Base::Player::QuestList*)> onQuests(
      Quill::QuillBase::Delegate<void (*)(const Base::Player::QuestList*)>(
          [](void* told, const Base::Player::QuestList*) { ++*static_cast<int*>(told); }, &listsTold));
  onQuests.connect(world.mPlayer.mQuestsChangedSignal);
  Base::LuaQuest& quest = acceptOnlyOffer(world, "scripts/quests/deliveries/malt.lua");
  EXPECT_EQ(quest.getQuestState(), Base::Quest::State::Accepted);
  EXPECT_GT(listsTold, 0) << "the quest list's listeners heard of it";
  const std::uint32_t delivery = quest.getQuestId();
  ASSERT_GT(quest.getBlockedCargo(), 0);
  // The state of the player's quest of that id; -1 once it is gone.
  const auto stateOf = [&world](std::uint32_t id) {
    for (const auto& q : world.mPlayer.getQuests())
      if (q->getQuestId() == id) return static_cast<const Base::Quest&>(*q).getQuestState();
    return -1;
  };
  frames(3);  // the campaign settles into its first chapter
  const std::int32_t campaign = stateOf(Base::PlayerQuest::CampaignQuestId);
  ASSERT_GE(campaign, 0) << "a campaign game";
  const std::size_t popups = world.mPopupQueue.getNotifications().size();
  Base::PlanetaryObject* customer = requiredPlanet(world, quest);
  ASSERT_NE(customer, nullptr);
  const std::string customerName = customer->getName();
  std::vector<std::string> texts;
  OrvantaTest::SignalRecorder<const Base::Popup*> shown(
      world.mPopupQueue.mPopupShownSignal, [&texts](const Base::Popup* popup) { texts.push_back(popup->text); });

  for (const auto& room : world.mPlayerShip.interior().rooms())
    if (room->mKind == Base::TempRooms::Cargo) room->repair(-1.0f, true);
  ASSERT_EQ(world.mPlayerShip.getCargoCapacity(), 0.0f);
  frames(3);
  // The days left do not matter: the delivery's message says what ended it.
  std::string lostText = OrvantaTest::shippedTextNamed("QST_DELIVERY_LOST");
  lostText.replace(lostText.find("%PLANET%"), 8, customerName);
  EXPECT_NE(std::find(texts.begin(), texts.end(), lostText), texts.end()) << ::testing::PrintToString(texts);

  const std::int32_t failed = stateOf(delivery);
  EXPECT_TRUE(failed == Base::Quest::State::Finished || failed == -1) << "the delivery failed: " << failed;
  EXPECT_EQ(stateOf(Base::PlayerQuest::CampaignQuestId), campaign);
  EXPECT_EQ(world.mPlayer.getBlockedCargoSpace(), 0) << "the failed delivery gave its space back";
  EXPECT_EQ(world.mPlayer.getFreeCargoSpace(), 0);
  EXPECT_GT(world.mPopupQueue.getNotifications().size(), popups) << "the player was told of the lost space";
}

// Two deliveries each holding a cargo hold's space, and one hold shot away: only the first quest
// holding space fails, and what it gives back is enough for the second.
TEST_F(ScriptsInTheRunningGame, LosingOneHoldFailsOnlyTheFirstDeliveryHoldingSpace) {
  Base::GameWorld& world = startGame();
  addCargoHolds(world, 2);
  const std::uint32_t malt = acceptOnlyOffer(world, "scripts/quests/deliveries/malt.lua").getQuestId();
  Base::LuaQuest& second = acceptOnlyOffer(world, "scripts/quests/deliveries/malt.lua");
  ASSERT_EQ(world.mPlayer.getFreeCargoSpace(), 0) << "both hold their six units";
  Base::Room* lost = nullptr;
  for (const auto& room : world.mPlayerShip.interior().rooms())
    if (room->mKind == Base::TempRooms::Cargo) lost = room.get();
  ASSERT_NE(lost, nullptr);
  lost->repair(-1.0f, true);
  frames(3);

  std::vector<const Base::PlayerQuest*> running;
  for (const auto& q : world.mPlayer.getQuests())
    if (q->getQuestId() == malt && static_cast<const Base::Quest&>(*q).getQuestState() == Base::Quest::State::Accepted)
      running.push_back(q.get());
  EXPECT_EQ(running, std::vector<const Base::PlayerQuest*>{&second}) << "the first delivery failed";
  EXPECT_EQ(second.getQuestState(), Base::Quest::State::Accepted);
  EXPECT_EQ(second.getBlockedCargo(), 6);
  EXPECT_EQ(world.mPlayer.getBlockedCargoSpace(), 6);
  EXPECT_EQ(world.mPlayer.getFreeCargoSpace(), 0);
}

// A board compiles each quest script once: offers drawn again from the same seeds are the same
// quests, and the same as those of the scripts compiled afresh by a new script manager.
TEST_F(ScriptsInTheRunningGame, OffersFromTheKeptQuestScriptsAreThoseOfAFreshCompile) {
  Base::GameWorld& world = startGame();
  Base::BulletinBoard& board = world.mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
  const auto draw = [&board] {
    std::vector<std::string> offers;
    board.clearOffers();
    for (std::uint32_t seed : {11u, 31u, 555u, 4242u, 80808u, 90001u, 123456u, 7777777u}) {
      const Base::Quest* offer = board.createOffer(seed, 0) ? board.getOffer(0) : nullptr;
      offers.push_back(offer ? std::to_string(offer->mQuestScriptId) + " " + offer->getName() + " | " +
                                   offer->getDescription() + " | " + std::to_string(offer->getRequiredCargoAmount()) +
                                   " " + std::to_string(offer->getRequiredPassengerSeats())
                             : "none");
    }
    board.clearOffers();
    return offers;
  };
  const std::vector<std::string> kept = draw();
  std::set<std::string> scripts;
  for (const std::string& offer : kept) scripts.insert(offer.substr(0, offer.find(' ')));
  EXPECT_GE(scripts.size(), 3u) << "offers of several scripts";
  EXPECT_EQ(draw(), kept);
  IVScriptManager fresh;
  Vision::SetScriptManager(&fresh);
  const std::vector<std::string> compiled = draw();
  Vision::SetScriptManager(mScripts.get());
  EXPECT_EQ(compiled, kept);
}

// A new game compiles every regular quest script while its system is generated, so the day every
// board refreshes at once only runs them; that frame's garbage waits for the frames after it,
// which collect it before the next day. How many frames that takes is the collector's own pace:
// where it was behind before the burst (a large allocation earlier), a step pays that off first
// and may end a cycle at once.
TEST_F(ScriptsInTheRunningGame, TheBoardsFirstRefreshCompilesNothingAndLeavesItsGarbageToLaterFrames) {
  Base::GameWorld& world = startGame();
  const auto allKept = [&] {
    const size_t before = mScripts->GetMemoryInUse();
    for (const Base::QuestScriptEntry& entry : world.mQuestScripts.regular())
      EXPECT_TRUE(mScripts->PrepareScriptFile(entry.scriptPath.c_str())) << entry.scriptPath;
    return mScripts->GetMemoryInUse() == before;
  };
  ASSERT_GT(world.mQuestScripts.regular().size(), 10u);
  EXPECT_TRUE(allKept()) << "compiled at the start";

  Base::BulletinBoard* board = nullptr;
  for (Base::PlanetaryObject* planet : world.mPlanetaryObjects)
    if (planet && planet->getBulletinBoard().isInitialised()) board = &planet->getBulletinBoard();
  ASSERT_NE(board, nullptr);
  const double firstRefresh = board->getNextRefreshTime();
  const VScaleformValue on(1);
  mMovie->ExternalCall("SetSpeed", &on, 1);
  size_t beforeRefresh = 0;
  ASSERT_TRUE(framesUntil(
      [&] {
        if (board->getNextRefreshTime() > firstRefresh) return true;
        beforeRefresh = mScripts->GetMemoryInUse();
        return false;
      },
      6000));
  EXPECT_TRUE(mScripts->IsCollectorHeld()) << "the refresh's frame made its garbage with the collector held";
  const size_t refreshed = mScripts->GetMemoryInUse();
  EXPECT_GT(refreshed, beforeRefresh) << "the refresh's garbage was left for later frames";
  EXPECT_TRUE(allKept()) << "the refresh compiled nothing";

  frames(1);
  EXPECT_FALSE(mScripts->IsCollectorHeld());
  const double refreshDay = world.getGameTime();
  for (int step = 0; step < 2000 && mScripts->IsCollectorOwed(); ++step) frames(1);
  EXPECT_FALSE(mScripts->IsCollectorOwed());
  EXPECT_LT(world.getGameTime(), refreshDay + 1.0) << "collected before the next day";
  EXPECT_LT(mScripts->GetMemoryInUse(), refreshed);
}

TEST_F(ScriptsInTheRunningGame, ARandomEventInFlightIsAnsweredThroughItsPopup) {
  // No campaign: its own popups would come first.
  Base::GameWorld& world = startGame(GameMode::NewGame);
  mAnswerPopups = false;  // the event's popup is the test's to answer
  world.mRandomEventScripts = Base::RandomEventDatabase{};
  world.mRandomEventScripts.addScript("scripts/randomEvents/DuringFlight/TVLottery.lua",
                                      Base::RandomEventTypes::DuringFlight, 1.0f,
                                      Base::GameWorld::RandomEventScriptLoader);
  world.mRandomEventScripts.pool(Base::RandomEventTypes::DuringFlight).mProbability = 1e6f;
  Base::PlanetaryObject* far = world.mActiveSolarSystem.getPlanet(world.mActiveSolarSystem.getPlanetCount() - 1);
  world.mPlayer.startFlight(false, world.mPlayerShip.calculateTrajectoryToPlanet(far, 1.0f, 0.0f));
  mManager->setTimeSpeed(1, true);
  for (int i = 0; i < 5000 && world.mPlayer.getRandomEvents().empty(); ++i) frames(1);
  ASSERT_FALSE(world.mPlayer.getRandomEvents().empty());
  auto& event = dynamic_cast<Base::LuaRandomEvent&>(*world.mPlayer.getRandomEvents()[0]);
  EXPECT_EQ(event.mEventState, Base::RandomEvent::State::Running);
  ASSERT_TRUE(world.mPopupQueue.isPopupOpen());
  EXPECT_EQ(world.mPopupQueue.getPopups().front().id, event.mMessagePopupId);
  const float money = world.mPlayer.getMoney();

  pressPopupButton(0);
  EXPECT_FLOAT_EQ(world.mPlayer.getMoney(), money + 1000.0f) << "the lottery's answer paid";
  EXPECT_EQ(event.mEventState, Base::RandomEvent::State::Finished) << "eventFinished ended it";
}

TEST_F(ScriptsInTheRunningGame, AQuestionAskedAtDepartureAndOpenAtTheQuitIsAskedAfterContinue) {
  Base::GameWorld& world = startGame(GameMode::NewGame);
  mAnswerPopups = false;
  world.mRandomEventScripts = Base::RandomEventDatabase{};
  world.mRandomEventScripts.addScript("scripts/randomEvents/LeftOrbit/Thief.lua", Base::RandomEventTypes::LeftOrbit,
                                      1.0f, Base::GameWorld::RandomEventScriptLoader);
  world.mRandomEventScripts.pool(Base::RandomEventTypes::LeftOrbit).mProbability = 1e6f;
  Base::PlanetaryObject* far = world.mActiveSolarSystem.getPlanet(world.mActiveSolarSystem.getPlanetCount() - 1);
  world.mPlayer.startFlight(false, world.mPlayerShip.calculateTrajectoryToPlanet(far, 1.0f, 0.0f));
  frames(2);
  ASSERT_EQ(world.mPlayer.getRandomEvents().size(), 1u) << "the thief is caught as the ship leaves";
  ASSERT_TRUE(world.mPopupQueue.isPopupOpen());
  const Base::Popup question = world.mPopupQueue.getPopups().front();
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();

  Base::GameWorld& continued = startGame(GameMode::LoadGame);
  ASSERT_EQ(continued.mPlayer.getRandomEvents().size(), 1u);
  auto& event = dynamic_cast<Base::LuaRandomEvent&>(*continued.mPlayer.getRandomEvents()[0]);
  EXPECT_EQ(event.mEventState, Base::RandomEvent::State::Running);
  ASSERT_TRUE(continued.mPopupQueue.isPopupOpen()) << "the question is asked again";
  const Base::Popup& again = continued.mPopupQueue.getPopups().front();
  EXPECT_EQ(again.id, event.mMessagePopupId);
  EXPECT_EQ(again.title, question.title);
  EXPECT_EQ(again.buttons, question.buttons);
  const float money = continued.mPlayer.getMoney();

  pressPopupButton(0);
  EXPECT_FLOAT_EQ(continued.mPlayer.getMoney(), money - 300.0f) << "the thief's outcome came";
  EXPECT_EQ(event.mEventState, Base::RandomEvent::State::Finished);
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  EXPECT_EQ(startGame(GameMode::LoadGame).mPlayer.getRandomEvents().size(), 0u) << "no later save keeps it";
}

TEST_F(ScriptsInTheRunningGame, AFightQuestsTravellerComesFromThePoolAndIsFoughtAtItsPlanet) {
  Base::GameWorld& world = startGame();
  const std::size_t freeBefore = world.mTravellerPool.freeCount();
  Base::LuaQuest& quest = acceptOnlyOffer(world, "scripts/quests/fight/retrothief.lua");
  ASSERT_EQ(quest.mState, Base::Quest::State::Accepted);
  ASSERT_EQ(world.mTravellerPool.freeCount(), freeBefore - 1) << "the quest borrowed one traveller";
  Base::SolarTraveller* enemy = nullptr;
  for (std::size_t i = 0; i < Base::SolarTravellerPool::Size && !enemy; ++i) {
    Base::SolarTraveller& traveller = world.mTravellerPool.at(i);
    if (traveller.isActive() && traveller.contactKind() == Base::ContactKind::QuestTraveller) enemy = &traveller;
  }
  ASSERT_NE(enemy, nullptr);
  EXPECT_NE(enemy->getRandomSeed(), 0u) << "the script gave it a captain";
  EXPECT_GT(enemy->ship().getWeaponRoomsValue(), 0.0f) << "armed from its start rooms";
  Base::PlanetaryObject* target = requiredPlanet(world, quest);
  ASSERT_NE(target, nullptr);
  const hkvVec2 waiting = enemy->getPosition(0.0f);
  const hkvVec2 planetAt = target->getPosition(0.0f);
  EXPECT_NEAR(waiting.x, planetAt.x, 1.0f) << "it waits at the quest's planet";
  EXPECT_NEAR(waiting.y, planetAt.y, 1.0f);

  flyTo(world, target);
  ASSERT_TRUE(world.mSpacefightArena.hasFight()) << "arriving started the fight against it";
  EXPECT_EQ(world.mSpacefightArena.mEnemyFightShip, static_cast<Base::FightShip*>(&enemy->ship()));
}

// A delivery and a fight quest taken, the system left for another and the ship back: the quests
// pick their planets again under new ids and keep what they meant. The descriptions name the same
// planets, the delivery is paid on arrival and the fight starts against the quest's own enemy,
// which waited as the quest's record while the player was away and left the pool to others.
TEST_F(ScriptsInTheRunningGame, QuestsLeftAndResumedKeepTheirPlanetsAndTheirEnemy) {
  Base::GameWorld& world = startGame();
  addCargoHolds(world, 3);
  Base::LuaQuest& delivery = acceptOnlyOffer(world, "scripts/quests/deliveries/malt.lua");
  Base::LuaQuest& fight = acceptOnlyOffer(world, "scripts/quests/fight/retrothief.lua");
  // Longer deadlines: the trip fits.
  for (Base::LuaQuest* quest : {&delivery, &fight}) quest->mDeadline = world.getGameTime() + 60.0;
  const Base::SolarSystemCoordinate home = world.mCurrentSolarSystem;
  // The story that names the planets; the days left below it go on counting.
  const auto story = [](const Base::LuaQuest& quest) {
    return quest.getDescription().substr(0, quest.getDescription().find('\n'));
  };
  const std::string descriptions[] = {story(delivery), story(fight)};
  const std::int32_t planets[] = {requiredPlanet(world, delivery)->getIndex(), requiredPlanet(world, fight)->getIndex()};
  const std::int32_t firstIds[] = {delivery.mPlanetRequirements.front().id, fight.mPlanetRequirements.front().id};
  const std::size_t freeHere = world.mTravellerPool.freeCount();

  travelTo(world, neighbourOf(home));
  EXPECT_TRUE(fight.isSuspended());
  EXPECT_TRUE(fight.mSolarTravellers.empty()) << "its enemy stays behind";
  EXPECT_EQ(fight.mStoredSolarTravellers.size(), 1u) << "as the quest's own record";
  EXPECT_GE(world.mTravellerPool.freeCount(), freeHere + 1) << "its ship is free for others meanwhile";

  travelTo(world, home);
  for (Base::LuaQuest* quest : {&delivery, &fight}) {
    SCOPED_TRACE(quest->getName());
    EXPECT_FALSE(quest->isSuspended());
    EXPECT_EQ(quest->getQuestState(), Base::Quest::State::Accepted);
  }
  EXPECT_NE(delivery.mPlanetRequirements.front().id, firstIds[0]) << "picked again, under a new id";
  EXPECT_NE(fight.mPlanetRequirements.front().id, firstIds[1]);
  EXPECT_EQ(story(delivery), descriptions[0]);
  EXPECT_EQ(story(fight), descriptions[1]);
  EXPECT_EQ(delivery.getDescription().find("RequirementIDNotFound!"), std::string::npos);
  ASSERT_EQ(fight.mSolarTravellers.size(), 1u) << "its enemy is back";
  Base::SolarTraveller* enemy = fight.mSolarTravellers.front()->traveller;
  EXPECT_TRUE(enemy->isActive());
  Base::PlanetaryObject* fightPlanet = world.mActiveSolarSystem.getPlanet(static_cast<std::size_t>(planets[1]));

  const float money = world.mPlayer.getMoney();
  flyTo(world, world.mActiveSolarSystem.getPlanet(static_cast<std::size_t>(planets[0])));
  ASSERT_EQ(world.mPlayerShip.getOrbitedPlanet()->getIndex(), planets[0]);
  EXPECT_GE(delivery.getQuestState(), Base::Quest::State::Succeeded) << "delivered";
  EXPECT_GE(world.mPlayer.getMoney(), money + 1000.0f);
  flyTo(world, fightPlanet);
  ASSERT_TRUE(world.mSpacefightArena.hasFight()) << "arriving started the fight";
  EXPECT_EQ(world.mSpacefightArena.mEnemyFightShip, static_cast<Base::FightShip*>(&enemy->ship()));
}

// The epic quest's hideout is found, left for the next system, the game saved and loaded there,
// and the hideout found again: the quest picks its system and planet again under new ids and still
// knows them, the fight starts on arrival and the win pays and ends the quest.
TEST_F(ScriptsInTheRunningGame, TheEpicHideoutLeftAndFoundAgainIsStillFoughtAndPaid) {
  auto epicOf = [](Base::GameWorld& world) -> Base::LuaQuest* {
    for (const auto& quest : world.mPlayer.getQuests())
      if (auto* lua = dynamic_cast<Base::LuaQuest*>(quest.get()); lua && !lua->mSolarSystemRequirements.empty())
        return lua;
    return nullptr;
  };
  Base::GameWorld* world = &startGame(GameMode::NewEpicQuestGame);
  Base::LuaQuest* epic = epicOf(*world);
  ASSERT_NE(epic, nullptr);
  const Base::SolarSystemCoordinate hideout = epic->mSolarSystemRequirements.front().solarSystem;

  travelTo(*world, hideout);
  ASSERT_EQ(epic->mLuaStep, 2u) << "the system is found";
  ASSERT_EQ(epic->mPlanetRequirements.size(), 1u);
  const Base::PlanetRequirement first = epic->mPlanetRequirements.front();

  travelTo(*world, neighbourOf(hideout));
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  world = &startGame(GameMode::LoadGame);
  epic = epicOf(*world);
  ASSERT_NE(epic, nullptr);
  travelTo(*world, hideout);
  ASSERT_EQ(epic->mPlanetRequirements.size(), 1u);
  EXPECT_EQ(epic->mPlanetRequirements.front().planetIndex, first.planetIndex) << "the same planet";
  EXPECT_EQ(epic->mLuaStep, 2u);

  const float money = world->mPlayer.getMoney();
  flyTo(*world, world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(first.planetIndex)));
  ASSERT_TRUE(world->mSpacefightArena.hasFight()) << "arriving at the hideout started the fight";
  world->mSpacefightArena.decide(Base::SpaceFightResult::EnemyShipDestroyed);
  frames(10);
  EXPECT_GE(epic->getQuestState(), Base::Quest::State::Succeeded);
  EXPECT_GE(world->mPlayer.getMoney(), money + 25000.0f);
}

// A fight quest left behind times out while the player is in another system, where another fight
// quest has borrowed the very ship the first handed back: the first fails with its planet's name,
// and the second's enemy stays in the world.
TEST_F(ScriptsInTheRunningGame, AQuestFailingAwayNamesItsPlanetAndHandsItsEnemyBackOnlyOnce) {
  Base::GameWorld& world = startGame();
  Base::LuaQuest& left = acceptOnlyOffer(world, "scripts/quests/fight/retrothief.lua");
  left.mDeadline = world.getGameTime() + 60.0;
  const std::string planet = requiredPlanet(world, left)->getName();
  ASSERT_EQ(left.mSolarTravellers.size(), 1u);
  Base::SolarTraveller* handedBack = left.mSolarTravellers.front()->traveller;

  travelTo(world, neighbourOf(world.mCurrentSolarSystem));
  // The Cataport has no board: the next planet has.
  flyTo(world, world.mActiveSolarSystem.getPlanet(1));
  Base::LuaQuest& here = acceptOnlyOffer(world, "scripts/quests/fight/retrothief.lua");
  ASSERT_EQ(here.mSolarTravellers.size(), 1u);
  Base::SolarTraveller* enemy = here.mSolarTravellers.front()->traveller;
  EXPECT_EQ(enemy, handedBack) << "the pool lends the ship it got back last";
  const std::size_t free = world.mTravellerPool.freeCount();
  std::vector<std::string> texts;
  OrvantaTest::SignalRecorder<const Base::Popup*> popups(
      world.mPopupQueue.mPopupShownSignal, [&texts](const Base::Popup* popup) { texts.push_back(popup->text); });

  left.mDeadline = world.getGameTime();
  for (int i = 0; i < 2000 && left.getQuestState() != Base::Quest::State::Finished; ++i) frames(1);
  ASSERT_EQ(left.getQuestState(), Base::Quest::State::Finished);
  EXPECT_TRUE(enemy->isActive()) << "the other quest's enemy stays";
  EXPECT_FALSE(world.mTravellerPool.isFree(enemy));
  EXPECT_EQ(world.mTravellerPool.freeCount(), free);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find(planet), std::string::npos) << texts[0];
  EXPECT_EQ(texts[0].find("RequirementIDNotFound!"), std::string::npos) << texts[0];
}

// Customs find the goods of a smuggling job at its own target: the screen shows the goods' fine,
// the player pays it, and the job fails at once with its message.
TEST_F(ScriptsInTheRunningGame, CaughtSmugglingAtTheTargetFailsTheJobAtOnceAndCostsTheGoodsFine) {
  Base::GameWorld& world = startGame();
  Base::LuaQuest& job = acceptOnlyOffer(world, "scripts/quests/smuggle/gas.lua");
  ASSERT_EQ(world.mPlayer.mQuestGoods.size(), 1u);
  EXPECT_EQ(world.mPlayer.mQuestGoods.front().fine, 1200.0f) << "a quarter of the four canisters' value";
  Base::PlanetaryObject* target = requiredPlanet(world, job);
  ASSERT_NE(target, nullptr);
  std::vector<std::string> texts;
  OrvantaTest::SignalRecorder<const Base::Popup*> popups(
      world.mPopupQueue.mPopupShownSignal, [&texts](const Base::Popup* popup) { texts.push_back(popup->text); });
  const float money = world.mPlayer.getMoney();

  caughtByCustomsAt(world, target);
  EXPECT_FLOAT_EQ(world.mPlayer.getMoney(), money - 1200.0f) << "the fine the screen showed";
  frames(2);
  EXPECT_EQ(job.getQuestState(), Base::Quest::State::Finished) << "failed at once";
  EXPECT_TRUE(world.mPlayer.mQuestGoods.empty()) << "the goods are gone";
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find(target->getName()), std::string::npos) << texts.back();
}

// Thrown out by customs, the ship drifts without the station: none of its places, no docked row in
// the navigation, the drift in the time bar; the flight to another station shows its ETA and the
// docking there opens that station's orbit menu.
TEST_F(ScriptsInTheRunningGame, ThrownOutByCustomsTheShipLeavesTheStationsStatesAndTheNextDockingHasThem) {
  Base::GameWorld& world = startGame();
  Base::PlanetaryObject* target = caughtSmuggling(world);
  ASSERT_NE(target, nullptr);
  frames(2);
  EXPECT_EQ(world.mPlayerShip.getOrbitedPlanet(), nullptr);
  EXPECT_EQ(world.mPlayerShip.getMovementState(), Movement::Drift);
  expectFlyingWithoutTheStation();
  const auto expectCall = [this](const std::string& function, std::vector<int> values) {
    const std::vector<VScaleformValue> args = lastCall(function);
    ASSERT_EQ(args.size(), values.size()) << function;
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(args[i].IsBool() ? int{args[i].GetBool()} : args[i].GetInt(), values[i]) << function << " " << i;
  };
  expectCall("setPlayerLocationPlanet", {-1});
  expectCall("timeBar_showETA", {1, 1});

  Base::PlanetaryObject* next = nullptr;
  for (Base::PlanetaryObject* body : world.getPlanetaryObjects())
    if (!next && body->tradingStation() && body != target && body->getRemainingBan() <= 0.0) next = body;
  ASSERT_NE(next, nullptr);
  world.mPlayer.startFlight(false, world.mPlayerShip.calculateTrajectoryToPlanet(next, 1.0f, 0.0f));
  frames(1);
  EXPECT_EQ(world.mPlayerShip.getMovementState(), Movement::OnTrajectory);
  expectFlyingWithoutTheStation();
  expectCall("timeBar_showETA", {1, 0});

  flyTo(world, next);
  ASSERT_EQ(world.mPlayerShip.getOrbitedPlanet(), next);
  frames(1);
  EXPECT_TRUE(isSet(GameState::PlayerShipDocked));
  EXPECT_FALSE(isSet(GameState::PlayerShipFlying));
  EXPECT_TRUE(isSet(GameState::OrbitMenu)) << "the orbit menu of the new station";
  const auto& planets = world.mPlanetaryObjects;
  expectCall("setPlayerLocationPlanet",
             {static_cast<int>(std::find(planets.begin(), planets.end(), next) - planets.begin())});
  expectCall("timeBar_showETA", {0, 0});
}

// The slot written as customs throw the ship out holds it drifting where it was thrown out: a game
// that ends before its next save continues there, bound for nowhere, not on the course that
// brought it to the planet that has just banned it.
TEST_F(ScriptsInTheRunningGame, ThrownOutByCustomsTheSlotContinuesDriftingWhereTheShipWasThrownOut) {
  Base::GameWorld& world = startGame();
  Base::PlanetaryObject* target = caughtSmuggling(world);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(world.mPlayerShip.getMovementState(), Movement::Drift);
  const hkvVec2 thrownOutAt = world.mPlayerShip.getPosition(0.0f);
  OrvantaPB::Game saved;
  ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(0), saved));
  // The game ends before it saves again.
  GameManager::DestroyGameManager();
  ASSERT_TRUE(Quill::QuillBase::RecordFile::writeFile(slotFile(0), saved));

  Base::GameWorld& continued = startGame(GameMode::LoadGame);
  EXPECT_EQ(continued.mPlayerShip.getMovementState(), Movement::Drift);
  EXPECT_EQ(continued.mPlayerShip.getOrbitedPlanet(), nullptr);
  EXPECT_LT((continued.mPlayerShip.getPosition(0.0f) - thrownOutAt).getLength(), 1.0f) << "where it was thrown out";
  mManager->setTimeSpeed(1, true);
  const double start = continued.getGameTime();
  framesUntil([&] { return continued.getGameTime() > start + 1.0; }, 3000);
  EXPECT_GT(continued.getGameTime(), start + 1.0);
  EXPECT_EQ(continued.mPlayerShip.getOrbitedPlanet(), nullptr) << "docked nowhere on its own";
  EXPECT_EQ(continued.mPlayerShip.getMovementState(), Movement::Drift);
}

// The run of quest successes grows with each success: the campaign's opening and a delivery make
// two, and a failed quest starts it again.
TEST_F(ScriptsInTheRunningGame, EachQuestSuccessAddsToTheRunOfSuccessesAndAFailureEndsIt) {
  Base::GameWorld& world = startGame();
  addCargoHolds(world, 1);
  Quill::Farlane::PlayerProfileImpl* profile = Quill::Farlane::PlayerProfileImpl::Get();
  ASSERT_NE(profile, nullptr);
  const int homerun = Base::AchievementId::TheHomerun;
  frames(3);
  EXPECT_EQ(profile->achievementProgress(homerun), 1) << "the campaign's opening succeeded";

  Base::LuaQuest& delivery = acceptOnlyOffer(world, "scripts/quests/deliveries/malt.lua");
  flyTo(world, requiredPlanet(world, delivery));
  frames(3);
  ASSERT_EQ(delivery.getQuestState(), Base::Quest::State::Finished);
  EXPECT_EQ(profile->achievementProgress(homerun), 2);

  Base::LuaQuest& failed = acceptOnlyOffer(world, "scripts/quests/deliveries/malt.lua");
  failed.mDeadline = world.getGameTime();
  for (int i = 0; i < 2000 && failed.getQuestState() != Base::Quest::State::Finished; ++i) frames(1);
  ASSERT_EQ(failed.getQuestState(), Base::Quest::State::Finished);
  EXPECT_EQ(profile->achievementProgress(homerun), 0);
}

TEST_F(ScriptsInTheRunningGame, ScriptHiresAndTheGamesCharactersShareOneIdCounterAcrossASaveAndLoad) {
  Base::GameWorld& world = startGame();
  expectScriptAndGameIdsFollowTheWorlds(world, 0);
  EXPECT_TRUE(allDistinct(characterIds(world)));

  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  Base::GameWorld& loaded = startGame(GameMode::LoadGame);
  EXPECT_TRUE(allDistinct(characterIds(loaded))) << "the loaded crew and applicants";
  expectScriptAndGameIdsFollowTheWorlds(loaded, 1);
  EXPECT_TRUE(allDistinct(characterIds(loaded)));
}

// A chapter's story popups are not saved. Continued while the popup naming the next leg's planet
// is still open, the game names that planet in the chapter's entry of the mission list.
TEST_F(ScriptsInTheRunningGame, AChaptersMissionEntryNamesTheLegUnderWayAfterAContinue) {
  auto chapterOf = [](Base::GameWorld& world) -> Base::LuaQuest* {
    for (const auto& quest : world.mPlayer.getQuests())
      if (auto* lua = dynamic_cast<Base::LuaQuest*>(quest.get());
          lua && lua->mQuestScriptId == Base::QuestScriptDatabase::FirstChapterId &&
          lua->getQuestState() == Base::Quest::State::Accepted)
        return lua;
    return nullptr;
  };
  Base::GameWorld* world = &startGame();
  Base::LuaQuest* chapter = chapterOf(*world);
  ASSERT_NE(chapter, nullptr);
  ASSERT_EQ(chapter->mPlanetRequirements.size(), 2u);
  auto planet = [&](std::size_t leg) {
    return world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(chapter->mPlanetRequirements[leg].planetIndex));
  };
  const std::string firstLeg = planet(0)->getName(), secondLeg = planet(1)->getName();
  EXPECT_NE(chapter->getDescription().find(firstLeg), std::string::npos) << chapter->getDescription();

  flyTo(*world, planet(0));
  ASSERT_EQ(chapter->mLuaStep, 2u) << "the first leg is done";
  ASSERT_TRUE(world->mPopupQueue.isPopupOpen()) << "the story of the second leg";
  EXPECT_NE(world->mPopupQueue.getPopups().front().text.find(secondLeg), std::string::npos);
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  mMovie->ClearInvokes();
  world = &startGame(GameMode::LoadGame);
  chapter = chapterOf(*world);
  ASSERT_NE(chapter, nullptr);
  const std::string listed = missionListText(*chapter);
  EXPECT_NE(listed.find(secondLeg), std::string::npos) << listed;
}

// A chapter whose first stop bars the player (customs caught him there earlier) says so as it
// begins, in its story and in the mission list, with the days the ban has left.
TEST_F(ScriptsInTheRunningGame, AChapterWhoseStopBarsThePlayerSaysSoAndForHowLong) {
  Base::GameWorld& world = startGame();
  constexpr std::uint32_t Seed = 23;
  // The stop the chapter will pick: the same script and seed pick the same planet.
  const Base::QuestScriptEntry* entry = world.mQuestScripts.findByPath("campaign6.lua");
  ASSERT_NE(entry, nullptr);
  Base::LuaBaseContext context;
  context.world = &world;
  std::unique_ptr<Base::Quest> probe = entry->create(Seed, context);
  ASSERT_TRUE(probe);
  Base::PlanetaryObject* archive = requiredPlanet(world, dynamic_cast<Base::LuaQuest&>(*probe));
  ASSERT_NE(archive, nullptr);
  probe.reset();
  archive->setRemainingBan(15.3);

  mMovie->ClearInvokes();
  VSmartPtr<IVScriptInstance> script = Vision::GetScriptManager()->CreateScriptInstanceFromString(
      ("Quill.AddQuestToQuestlog('campaign6.lua', " + std::to_string(Seed) + ")").c_str(), "@t.lua");
  ASSERT_TRUE(script) << Vision::GetScriptManager()->GetLastError();
  frames(2);
  Base::LuaQuest* chapter = nullptr;
  for (const auto& quest : world.mPlayer.getQuests())
    if (auto* lua = dynamic_cast<Base::LuaQuest*>(quest.get());
        lua && lua->mQuestScriptId > Base::QuestScriptDatabase::FirstChapterId)
      chapter = lua;
  ASSERT_NE(chapter, nullptr);
  ASSERT_EQ(requiredPlanet(world, *chapter), archive);
  const std::string told = "You are banned from " + archive->getName() +
                           ": no course leads there until the ban ends, and a job there has to wait for it. "
                           "Days of the ban left: 16";
  // The story is the chapter's popup as the player is shown it.
  std::string story;
  for (const auto& record : mMovie->GetInvokes())
    if (record.path == "_root.guiManager.showPopup") story = record.args[0].GetArrayElement(2).GetString();
  EXPECT_NE(story.find("The proof of Sallow's deals lies in an archive on " + archive->getName()), std::string::npos)
      << story;
  EXPECT_NE(story.find(told), std::string::npos) << story;
  const std::string listed = missionListText(*chapter);
  EXPECT_NE(listed.find(told), std::string::npos) << listed;
}

// An accepted mission's entry in the mission list counts its deadline down in whole days.
TEST_F(ScriptsInTheRunningGame, TheMissionListCountsAMissionsDaysLeftDown) {
  Base::GameWorld& world = startGame();
  addCargoHolds(world, 3);
  Base::LuaQuest& quest = acceptOnlyOffer(world, "scripts/quests/deliveries/malt.lua");
  const int days = static_cast<int>(quest.getRemainingTimeToEvent());
  ASSERT_GE(days, 2);
  EXPECT_NE(missionListText(quest).find("Days left: " + std::to_string(days)), std::string::npos) << missionListText(quest);
  const VScaleformValue on(1);
  mMovie->ExternalCall("SetSpeed", &on, 1);
  ASSERT_TRUE(framesUntil([&] { return quest.getRemainingTimeToEvent() < static_cast<float>(days) - 1.0f; }, 20000));
  EXPECT_NE(missionListText(quest).find("Days left: " + std::to_string(days - 1)), std::string::npos)
      << missionListText(quest);
}

// A mission left in its system for another shows the days it has left at every frame of the jump
// and after it, never the days it had when it was made.
TEST_F(ScriptsInTheRunningGame, AMissionLeftBehindShowsItsTrueDaysLeftThroughTheJump) {
  Base::GameWorld& world = startGame();
  addCargoHolds(world, 3);
  Base::LuaQuest& quest = acceptOnlyOffer(world, "scripts/quests/deliveries/malt.lua");
  const float full = quest.getRemainingTimeToEvent();
  const VScaleformValue on(1);
  mMovie->ExternalCall("SetSpeed", &on, 1);
  ASSERT_TRUE(framesUntil([&] { return quest.getRemainingTimeToEvent() < full - 1.0f; }, 20000)) << "a day went by";
  // The list as the movie shows it: the last one sent (the movie's call history is kept short).
  std::string listed = missionListText(quest);
  const auto follow = [&] {
    const auto& sent = mMovie->GetInvokes();
    if (std::any_of(sent.begin(), sent.end(),
                    [](const auto& r) { return r.path == "_root.guiManager.updateClipboardMissions"; }))
      listed = missionListText(quest);
    mMovie->ClearInvokes();
  };
  // Whole days left at home, the time left to a tenth away; either is read against the deadline
  // as it stands (the clock tells the quest every ten minutes).
  const auto wrongDaysLeft = [&]() -> std::string {
    const double left = quest.mDeadline - world.getGameTime();
    const std::string days = "Days left: ", time = "| ";
    if (const std::size_t at = listed.find(days); at != std::string::npos) {
      const double shown = std::stod(listed.substr(at + days.size()));
      return shown >= left - 0.01 && shown < left + 1.01 ? "" : listed;
    }
    const std::size_t away = listed.find("<MD>");
    const std::size_t at = away == std::string::npos ? away : listed.find(time, away);
    if (at == std::string::npos) return "no time left in: " + listed;
    const double shown = std::stod(listed.substr(at + time.size()));
    return std::abs(shown - left) <= 0.11 ? "" : listed;
  };
  ASSERT_EQ(wrongDaysLeft(), "");
  const Base::SolarSystemCoordinate next = neighbourOf(world.mCurrentSolarSystem);
  const Base::SolarSystemRecord* record = world.getSolarSystemName(next.sectorX, next.sectorY, next.systemIndex);
  ASSERT_NE(record, nullptr);
  mManager->departToSolarSystem(*record, next);
  for (int frame = 0; frame < 20000 && mManager->getLoadPhase() != 7; ++frame) {
    frames(1);
    follow();
    ASSERT_EQ(wrongDaysLeft(), "") << "frame " << frame << " of the jump, " << quest.mDeadline - world.getGameTime()
                                   << " days left";
  }
  ASSERT_EQ(mManager->getLoadPhase(), 7);
  EXPECT_TRUE(quest.isSuspended());
  EXPECT_NE(listed.find("<MD>"), std::string::npos) << "the list shows it away from its system: " << listed;
  for (int i = 0; i < 600; ++i) {
    frames(1);
    follow();
    ASSERT_EQ(wrongDaysLeft(), "") << "frame " << i << " after the jump";
  }
}

// A chapter that carries goods holds their space from its start until they are handed over on
// the delivery leg's planet; the legs after it need no hold, so the space, and the hold figure,
// are free again at once.
TEST_F(ScriptsInTheRunningGame, AChapterGivesTheHoldSpaceBackWhenItsGoodsAreHandedOver) {
  Base::GameWorld& world = startGame();
  addCargoHolds(world, 1);
  // The chapter joins the quest log as the one before it has it join.
  VSmartPtr<IVScriptInstance> script =
      Vision::GetScriptManager()->CreateScriptInstanceFromString("Quill.AddQuestToQuestlog('campaign4.lua', 7)", "@t.lua");
  ASSERT_TRUE(script) << Vision::GetScriptManager()->GetLastError();
  Base::LuaQuest* chapter = nullptr;
  for (const auto& quest : world.mPlayer.getQuests())
    if (auto* lua = dynamic_cast<Base::LuaQuest*>(quest.get());
        lua && lua->mQuestScriptId > Base::QuestScriptDatabase::FirstChapterId)  // not the first chapter
      chapter = lua;
  ASSERT_NE(chapter, nullptr);
  ASSERT_EQ(world.mPlayer.getUsedCargoSpace(), 4) << "the goods' space is held from the start";
  ASSERT_GE(chapter->mPlanetRequirements.size(), 2u);
  auto* deliveryPlanet =
      world.mActiveSolarSystem.getPlanet(static_cast<std::size_t>(chapter->mPlanetRequirements[0].planetIndex));
  mMovie->ClearInvokes();

  flyTo(world, deliveryPlanet);
  frames(2);
  ASSERT_EQ(world.mPlayerShip.getOrbitedPlanet(), deliveryPlanet);
  EXPECT_GT(chapter->mLuaStep, 1u) << "the delivery leg is done";
  EXPECT_EQ(world.mPlayer.getUsedCargoSpace(), 0);
  EXPECT_EQ(world.mPlayer.getFreeCargoSpace(), static_cast<std::int32_t>(world.mPlayerShip.getCargoCapacity()));
  const VScaleformValue* figure = nullptr;
  for (const auto& record : mMovie->GetInvokes())
    if (record.path == "_root.guiManager.setPlayerCargo") figure = &record.args[0];
  ASSERT_NE(figure, nullptr) << "the hold figure is sent again";
  EXPECT_EQ(figure->GetArrayElement(0), VScaleformValue(0)) << "the top bar shows the hold empty";
}

// Chapter 4's samples take four tons of hold. A ship without the room is told so, the chapter waits
// and an arrival at the buyers without the samples delivers nothing; the hold built, the samples come
// aboard at once, stay aboard across a Continue and are handed over on the next arrival.
TEST_F(ScriptsInTheRunningGame, AChaptersGoodsWaitForRoomInTheHoldAndAreDeliveredOnlyOnceAboard) {
  constexpr std::int32_t Samples = 4;
  Base::GameWorld* world = &startGame();
  ASSERT_EQ(world->mPlayerShip.getCargoCapacity(), 0u) << "the start ship has no hold";
  // Every popup the player is shown, in order.
  auto shownTexts = [this] {
    std::vector<std::string> texts;
    for (const auto& record : mMovie->GetInvokes())
      if (record.path == "_root.guiManager.showPopup") texts.push_back(record.args[0].GetArrayElement(2).GetString());
    return texts;
  };
  auto shown = [&](const std::string& part) {
    const std::vector<std::string> texts = shownTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  };
  auto chapterOf = [](Base::GameWorld& game) -> Base::LuaQuest* {
    for (const auto& quest : game.mPlayer.getQuests())
      if (auto* lua = dynamic_cast<Base::LuaQuest*>(quest.get());
          lua && lua->mQuestScriptId > Base::QuestScriptDatabase::FirstChapterId &&  // not the first chapter
          lua->getQuestState() == Base::Quest::State::Accepted)
        return lua;
    return nullptr;
  };
  const std::string noRoom = "they need " + std::to_string(Samples) + " t of free space";
  const std::string aboard = "The co-op's samples are aboard";
  mMovie->ClearInvokes();
  VSmartPtr<IVScriptInstance> script =
      Vision::GetScriptManager()->CreateScriptInstanceFromString("Quill.AddQuestToQuestlog('campaign4.lua', 11)", "@t.lua");
  ASSERT_TRUE(script) << Vision::GetScriptManager()->GetLastError();
  Base::LuaQuest* chapter = chapterOf(*world);
  ASSERT_NE(chapter, nullptr);
  frames(2);
  EXPECT_TRUE(shown(noRoom)) << ::testing::PrintToString(shownTexts());
  EXPECT_FALSE(shown(aboard));
  EXPECT_EQ(world->mPlayer.getUsedCargoSpace(), 0) << "no space is held for goods that are not aboard";
  Base::PlanetaryObject* start = world->mPlayerShip.getOrbitedPlanet();
  Base::PlanetaryObject* buyers = requiredPlanet(*world, *chapter);
  ASSERT_NE(start, buyers);

  mMovie->ClearInvokes();
  flyTo(*world, buyers);
  frames(3);
  ASSERT_EQ(world->mPlayerShip.getOrbitedPlanet(), buyers);
  EXPECT_EQ(chapter->mLuaStep, 1u) << "nothing was delivered";
  EXPECT_TRUE(shown(noRoom)) << ::testing::PrintToString(shownTexts());

  addCargoHolds(*world, 1);
  frames(2);
  EXPECT_TRUE(shown(aboard)) << ::testing::PrintToString(shownTexts());
  EXPECT_EQ(world->mPlayer.getUsedCargoSpace(), Samples);

  const std::size_t away = static_cast<std::size_t>(start->getIndex());
  const std::size_t there = static_cast<std::size_t>(buyers->getIndex());
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  world = &startGame(GameMode::LoadGame);
  chapter = chapterOf(*world);
  ASSERT_NE(chapter, nullptr);
  EXPECT_EQ(world->mPlayer.getUsedCargoSpace(), Samples) << "the samples are still aboard";
  // Away and back; a pirate met on the way is fled and the flight flown again.
  for (std::size_t planet : {away, there}) {
    Base::PlanetaryObject* target = world->mActiveSolarSystem.getPlanet(planet);
    for (int tries = 0; tries < 10 && world->mPlayerShip.getOrbitedPlanet() != target; ++tries) {
      flyTo(*world, target);
      if (!world->mSpacefightArena.hasFight()) continue;
      world->mSpacefightArena.decide(Base::SpaceFightResult::PlayerFled);
      for (int i = 0; i < 600 && world->mSpacefightArena.hasFight(); ++i) frames(1);
    }
    ASSERT_EQ(world->mPlayerShip.getOrbitedPlanet(), target);
  }
  EXPECT_GT(chapter->mLuaStep, 1u) << "the samples are delivered";
  EXPECT_EQ(world->mPlayer.getUsedCargoSpace(), 0);
}

// Chapter 4's samples aboard, their cargo room shot away: the space goes with the room, the chapter
// starts again and its samples wait for a hold, which takes them again once it is built.
TEST_F(ScriptsInTheRunningGame, AChapterWhoseHoldIsShotAwayStartsAgainAndItsGoodsWaitForANewHold) {
  constexpr std::int32_t Samples = 4;
  Base::GameWorld& world = startGame();
  addCargoHolds(world, 1);
  VSmartPtr<IVScriptInstance> script =
      Vision::GetScriptManager()->CreateScriptInstanceFromString("Quill.AddQuestToQuestlog('campaign4.lua', 11)", "@t.lua");
  ASSERT_TRUE(script) << Vision::GetScriptManager()->GetLastError();
  frames(2);
  ASSERT_EQ(world.mPlayer.getUsedCargoSpace(), Samples);
  auto chapters = [&world] {
    std::int32_t accepted = 0;
    for (const auto& quest : world.mPlayer.getQuests())
      if (auto* lua = dynamic_cast<Base::LuaQuest*>(quest.get());
          lua && lua->mQuestScriptId > Base::QuestScriptDatabase::FirstChapterId &&  // not the first chapter
          lua->getQuestState() == Base::Quest::State::Accepted)
        ++accepted;
    return accepted;
  };
  ASSERT_EQ(chapters(), 1);
  mMovie->ClearInvokes();

  for (const auto& room : world.mPlayerShip.interior().rooms())
    if (room->mKind == Base::TempRooms::Cargo) room->repair(-1.0f, true);
  ASSERT_EQ(world.mPlayerShip.getCargoCapacity(), 0.0f);
  frames(3);
  EXPECT_EQ(world.mPlayer.getUsedCargoSpace(), 0) << "no space is held in a hold that is gone";
  EXPECT_GE(world.mPlayer.getFreeCargoSpace(), 0);
  EXPECT_EQ(chapters(), 1) << "the chapter started again, once";
  bool told = false;
  for (const auto& record : mMovie->GetInvokes())
    if (record.path == "_root.guiManager.showPopup" &&
        std::string(record.args[0].GetArrayElement(2).GetString()).find("they need 4 t of free space") !=
            std::string::npos)
      told = true;
  EXPECT_TRUE(told) << "the player is told the samples wait for room";

  addCargoHolds(world, 1);
  frames(2);
  EXPECT_EQ(world.mPlayer.getUsedCargoSpace(), Samples) << "the samples are aboard again";
}

// ---- a fight quest's fight on arrival ----

using Quill::QuillBase::RecordFile;

class FightOnArrival : public ScriptsInTheRunningGame {
protected:
  // A fight quest taken at the start planet, flown to its planet: the fight is on.
  Base::GameWorld& arriveAtTheFight(GameMode::Enum mode = GameMode::NewCampaignGame) {
    Base::GameWorld& world = startGame(mode);
    const Base::QuestScriptEntry* shipped = world.mQuestScripts.findByPath("alienatingcliches");
    shippedScriptId = shipped ? shipped->id : -1;
    Base::LuaQuest& quest = acceptOnlyOffer(world, "scripts/quests/fight/alienatingcliches.lua");
    fightQuest = &quest;
    target = requiredPlanet(world, quest);
    if (!target) throw std::runtime_error("the quest names no planet");
    flyMeetingOnlyTheQuestsFight(world, target, quest);
    if (!world.mSpacefightArena.hasFight()) throw std::runtime_error("no fight began on arrival");
    return world;
  }
  // Whether the fight on is against one of the quest's own ships.
  static bool questsFight(const Base::GameWorld& world, const Base::LuaQuest& quest) {
    if (!world.mSpacefightArena.hasFight()) return false;
    for (const auto& entry : quest.mSolarTravellers)
      if (entry && entry->traveller && world.mSpaceFightOpponent.mContact == entry->traveller) return true;
    return false;
  }
  // A free game's galaxy is drawn from the clock, and in some of them a pirate meets the ship on its
  // way: that fight is fled and the flight flown again, until the ship docks or the quest's fight is on.
  void flyMeetingOnlyTheQuestsFight(Base::GameWorld& world, Base::PlanetaryObject* planet, const Base::LuaQuest& quest) {
    for (int encounters = 0; encounters < 10; ++encounters) {
      flyTo(world, planet);
      if (!world.mSpacefightArena.hasFight() || questsFight(world, quest)) return;
      world.mSpacefightArena.decide(Base::SpaceFightResult::PlayerFled);
      for (int i = 0; i < 600 && world.mSpacefightArena.hasFight(); ++i) frames(1);
    }
  }
  // Continued from slot 0: docked at `planet` with the station's states, and a flight starts.
  // The planet the game continued at (null when it is in no orbit).
  Base::PlanetaryObject* expectContinuedDockedAndFlyingOn(std::int32_t planet) {
    GameManager::DestroyGameManager();
    Base::GameWorld& loaded = startGame(GameMode::LoadGame);
    Base::PlanetaryObject* docked = loaded.mPlayerShip.getOrbitedPlanet();
    EXPECT_NE(docked, nullptr) << "the ship is in no orbit";
    if (!docked) return nullptr;
    EXPECT_EQ(docked->getIndex(), planet);
    EXPECT_EQ(loaded.mPlayerShip.getMovementState(), Movement::Orbit);
    EXPECT_TRUE(isSet(GameState::PlayerShipDocked));
    EXPECT_EQ(loaded.mPlayer.getTaskEnvironmentKind(), Base::TaskEnvironments::SpaceStation);
    Base::PlanetaryObject* next = loaded.mActiveSolarSystem.getPlanet(planet == 1 ? 2 : 1);
    loaded.mPlayer.startFlight(false, loaded.mPlayerShip.calculateTrajectoryToPlanet(next, 1.0f, 0.0f));
    frames(1);
    EXPECT_EQ(loaded.mPlayerShip.getMovementState(), Movement::OnTrajectory);
    expectFlyingWithoutTheStation();
    return docked;
  }
  // The board of these tests offers the script under an id of its own; the shipped boards' id is
  // the one a continued game looks the script up by. The deadline moves out by the days given.
  void giveSavedQuestsTheShippedId(double laterDeadline = 0.0) {
    ASSERT_GE(shippedScriptId, 0);
    OrvantaPB::Game saved;
    ASSERT_TRUE(RecordFile::readFile(slotFile(0), saved));
    for (OrvantaPB::Quest& quest : *saved.mutable_player()->mutable_quests())
      if (quest.script_id() == 0) {
        quest.set_script_id(static_cast<std::uint32_t>(shippedScriptId));
        quest.set_deadline(quest.deadline() + laterDeadline);
      }
    ASSERT_TRUE(RecordFile::writeFile(slotFile(0), saved));
  }
  // The player's fight quest of the shipped script; null when the player has none.
  Base::LuaQuest* shippedFightQuest(Base::GameWorld& world) const {
    for (const auto& quest : world.mPlayer.getQuests())
      if (auto* lua = dynamic_cast<Base::LuaQuest*>(quest.get()); lua && lua->mQuestScriptId == shippedScriptId)
        return lua;
    return nullptr;
  }
  Base::PlanetaryObject* target = nullptr;
  Base::LuaQuest* fightQuest = nullptr;
  std::int32_t shippedScriptId = -1;  // the script's id on the shipped boards
};

TEST_F(FightOnArrival, BeginsAfterTheDockingWasSavedAndTakesTheShipOutOfOrbit) {
  Base::GameWorld& world = arriveAtTheFight();
  frames(1);
  EXPECT_EQ(world.mPlayerShip.getOrbitedPlanet(), nullptr);
  EXPECT_EQ(world.mPlayerShip.getMovementState(), Movement::SavedDrift);
  EXPECT_TRUE(isSet(GameState::SpaceFight));
  expectFlyingWithoutTheStation();

  OrvantaPB::Game saved;
  ASSERT_TRUE(RecordFile::readFile(slotFile(0), saved));
  EXPECT_EQ(saved.player().ship().movement_state(), Movement::Orbit) << "the arrival is saved docked";
  EXPECT_EQ(saved.player().ship().orbit_planet(), target->getIndex());
  const std::string arrival = OrvantaTest::readFile(slotFile(0));
  world.save();
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(OrvantaTest::readFile(slotFile(0)), arrival) << "nothing is saved during the fight";

  EXPECT_NE(expectContinuedDockedAndFlyingOn(target->getIndex()), nullptr);
}

TEST_F(FightOnArrival, ASlotThatStoredTheFightContinuesDockedAtItsPlanet) {
  Base::GameWorld& world = startGame();
  const std::int32_t start = world.mPlayerShip.getOrbitedPlanet()->getIndex();
  GameManager::TryToSaveContinueFile();
  // What the arrival's save wrote before fights waited for the docking's end.
  OrvantaPB::Game saved;
  ASSERT_TRUE(RecordFile::readFile(slotFile(0), saved));
  OrvantaPB::SpaceShip& ship = *saved.mutable_player()->mutable_ship();
  ship.set_movement_state(Movement::SavedDrift);
  ship.set_orbit_planet(-1);
  ship.set_last_planet(-1);
  saved.mutable_player()->set_task_environment(Base::TaskEnvironments::SpaceFight);
  ASSERT_TRUE(RecordFile::writeFile(slotFile(0), saved));

  EXPECT_NE(expectContinuedDockedAndFlyingOn(start), nullptr);
}

TEST_F(FightOnArrival, AfterTheEscapeTheShipFliesWithoutTheStationsStates) {
  Base::GameWorld& world = arriveAtTheFight();
  frames(1);
  world.mSpacefightArena.decide(Base::SpaceFightResult::PlayerFled);
  frames(10);
  EXPECT_FALSE(world.mSpacefightArena.hasFight());
  EXPECT_FALSE(isSet(GameState::SpaceFight));
  EXPECT_EQ(world.mPlayerShip.getMovementState(), Movement::Drift);
  expectFlyingWithoutTheStation();
}

TEST_F(FightOnArrival, FastForwardIsRefusedAndForcedOnDoesNoHarmWhenTheFightEnds) {
  Base::GameWorld& world = arriveAtTheFight();
  frames(1);
  const float fightFactor = mManager->getTimeFactor();
  const VScaleformValue on(1);
  mMovie->ExternalCall("SetSpeed", &on, 1);
  frames(1);
  EXPECT_EQ(mManager->getSpeedUpMode(), 0);
  EXPECT_EQ(mManager->getTimeFactor(), fightFactor);

  // Forced on all the same (the console's way): the fight ends and is cleaned up under way.
  mManager->setTimeSpeed(1, true);
  world.mSpacefightArena.decide(Base::SpaceFightResult::EnemyShipDestroyed);
  frames(200);
  EXPECT_FALSE(world.mSpacefightArena.hasFight());
  EXPECT_FALSE(isSet(GameState::SpaceFight));
}

// The free game's fight quest, quit during its fight on arrival and continued: the Continue is the
// arrival's save, docked at the quest's planet, made before the fight; the fight comes again as
// the continued game runs, and winning it pays the reward.
TEST_F(FightOnArrival, QuitDuringItContinuesToAFightThatCanStillBeWon) {
  arriveAtTheFight(GameMode::NewGame);
  const std::int32_t planet = target->getIndex();
  frames(1);
  GameManager::DestroyGameManager();
  giveSavedQuestsTheShippedId();

  Base::GameWorld& world = startGame(GameMode::LoadGame);
  ASSERT_EQ(world.mPlayer.getQuests().size(), 1u);
  auto* quest = dynamic_cast<Base::LuaQuest*>(world.mPlayer.getQuests().front().get());
  ASSERT_NE(quest, nullptr);
  ASSERT_EQ(quest->getQuestState(), Base::Quest::State::Accepted);
  ASSERT_NE(world.mPlayerShip.getOrbitedPlanet(), nullptr);
  ASSERT_EQ(world.mPlayerShip.getOrbitedPlanet()->getIndex(), planet);
  ASSERT_TRUE(framesUntil([&] { return questsFight(world, *quest); }, 20)) << "the quest's fight comes again";

  const float money = world.mPlayer.getMoney();
  world.mSpacefightArena.mEnemyShip->takeDamage(1.0e9f);
  EXPECT_TRUE(framesUntil([&] { return quest->getQuestState() >= Base::Quest::State::Succeeded; }, 600));
  EXPECT_TRUE(world.mSpacefightArena.isDecided() || !world.mSpacefightArena.hasFight());
  EXPECT_FLOAT_EQ(world.mPlayer.getMoney(), money + 2200.0f) << "the quest's reward";
}

TEST_F(FightOnArrival, LosingTheShipShowsTheGameOverBeforeTheQuestsEnd) {
  Base::GameWorld& world = arriveAtTheFight();
  frames(1);
  answerPopups();
  mAnswerPopups = false;
  world.mSpacefightArena.decide(Base::SpaceFightResult::PlayerShipDestroyed);
  frames(1);
  const std::list<Base::Popup>& popups = world.mPopupQueue.getPopups();
  ASSERT_GE(popups.size(), 2u) << "the game over and the quest's end";
  EXPECT_EQ(popups.front().kind, SpaceFightUISync::GameOverPopupKind);
  EXPECT_EQ(world.mPopupQueue.getOpenPopupId(), popups.front().id);
}

// ---- each fight decides only what it was fought for ----

class OwnEnemies : public FightOnArrival {
protected:
  // The loot screen closed if it opened, frames until the fight is cleaned up.
  void closeTheFight(Base::GameWorld& world) {
    frames(2);
    if (isSet(GameState::Loot)) mMovie->ExternalCall("loot_finish");
    framesUntil([&world] { return !world.mSpacefightArena.hasFight(); }, 600);
    ASSERT_FALSE(world.mSpacefightArena.hasFight());
  }
  // The accepted campaign chapter of the part; null when there is none.
  static Base::LuaQuest* chapter(Base::GameWorld& world, std::uint32_t part) {
    for (const auto& quest : world.mPlayer.getQuests())
      if (auto* lua = dynamic_cast<Base::LuaQuest*>(quest.get());
          lua && lua->mCampaignPart == part && lua->getQuestState() == Base::Quest::State::Accepted)
        return lua;
    return nullptr;
  }
};

// Two fight jobs wait at one planet. The arrival meets one job's enemy; paying its demand loses that
// job only. Then the other job's enemy comes, and beating it wins the other job.
TEST_F(OwnEnemies, TwoFightJobsAtOnePlanetMeetBothEnemiesEachJobDecidedByItsOwnFight) {
  Base::GameWorld& world = startGame();
  Base::LuaQuest& retro = acceptOnlyOffer(world, "scripts/quests/fight/retrothief.lua");
  Base::PlanetaryObject* planet = requiredPlanet(world, retro);
  ASSERT_NE(planet, nullptr);
  Base::LuaQuest& cliches = acceptOnlyOffer(world, "scripts/quests/fight/alienatingcliches.lua", planet->getIndex());
  for (Base::LuaQuest* job : {&retro, &cliches}) job->mDeadline = world.getGameTime() + 60.0;

  // A pirate met on the way is fled and the flight flown again.
  const auto jobsFight = [&] { return questsFight(world, retro) || questsFight(world, cliches); };
  for (int tries = 0; tries < 10 && !jobsFight() && world.mPlayerShip.getOrbitedPlanet() != planet; ++tries) {
    if (world.mSpacefightArena.hasFight()) world.mSpacefightArena.decide(Base::SpaceFightResult::PlayerFled);
    framesUntil([&world] { return !world.mSpacefightArena.hasFight(); }, 600);
    flyTo(world, planet);
  }
  ASSERT_TRUE(jobsFight()) << "the arrival met a job's enemy";
  Base::LuaQuest& first = questsFight(world, retro) ? retro : cliches;
  Base::LuaQuest& second = &first == &retro ? cliches : retro;

  const float beforeDemand = world.mPlayer.getMoney();
  OrvantaTest::SignalRecorder<std::int32_t> results(world.mSpacefightArena.mSpaceFightFinishedSignal);
  world.mSpaceFightDiplomacy.mHailSignal.emit();
  frames(2);
  mMovie->ExternalCall("CallAnswered");
  mMovie->ExternalCall("diplomacy_respond");
  mMovie->ExternalCall("diplomacy_accept");
  mMovie->ExternalCall("diplomacy_close");
  frames(3);
  ASSERT_EQ(results.count(), 1u);
  ASSERT_EQ(std::get<0>(results.seen[0]), Base::SpaceFightResult::PlayerLostByDiplomacy);
  ASSERT_LT(world.mPlayer.getMoney(), beforeDemand) << "the demand was paid";
  EXPECT_NE(first.getQuestState(), Base::Quest::State::Accepted) << "the paid-off enemy's job is lost";
  EXPECT_EQ(second.getQuestState(), Base::Quest::State::Accepted) << "the other job still waits for its fight";

  ASSERT_TRUE(framesUntil([&] { return questsFight(world, second); }, 600)) << "the second enemy is met";
  const float beforeWin = world.mPlayer.getMoney();
  world.mSpacefightArena.mEnemyShip->takeDamage(1.0e9f);
  ASSERT_TRUE(framesUntil([&] { return second.getQuestState() != Base::Quest::State::Accepted; }, 600));
  EXPECT_GE(second.getQuestState(), Base::Quest::State::Succeeded) << "won by its own fight";
  EXPECT_GT(world.mPlayer.getMoney(), beforeWin) << "and paid";
  closeTheFight(world);
}

// Chapter 5 on the way to Vexa Roon: a random pirate met in mid-flight is not she, however its fight
// ends. Only beating her own raider finishes the chapter, pays it and opens chapter 6.
TEST_F(OwnEnemies, OnlyTheChaptersOwnEnemyBeatenFinishesChapterFive) {
  Base::GameWorld& world = startGame();
  VSmartPtr<IVScriptInstance> script = Vision::GetScriptManager()->CreateScriptInstanceFromString(
      "Quill.AddQuestToQuestlog('campaign5.lua', 5)", "@t.lua");
  ASSERT_TRUE(script) << Vision::GetScriptManager()->GetLastError();
  frames(2);
  Base::LuaQuest* five = chapter(world, 5);
  ASSERT_NE(five, nullptr);
  ASSERT_EQ(five->mPlanetRequirements.size(), 2u);
  auto leg = [&](std::size_t i) {
    return world.mActiveSolarSystem.getPlanet(static_cast<std::size_t>(five->mPlanetRequirements[i].planetIndex));
  };
  flyMeetingOnlyTheQuestsFight(world, leg(0), *five);
  ASSERT_EQ(world.mPlayerShip.getOrbitedPlanet(), leg(0));
  ASSERT_EQ(five->mLuaStep, 8u) << "the chapter sends the ship to her";

  using Result = Base::SpaceFightResult;
  for (std::int32_t result : {Result::EnemyShipDestroyed, Result::EnemyFled, Result::PlayerWonByDiplomacy}) {
    SCOPED_TRACE(result);
    world.mPlayer.startFlight(false, world.mPlayerShip.calculateTrajectoryToPlanet(leg(1), 1.0f, 0.0f));
    frames(1);
    ASSERT_TRUE(world.mPlayer.triggerSpaceFight()) << "a random pirate attacks in mid-flight";
    frames(1);
    ASSERT_TRUE(world.mSpacefightArena.isRunning());
    ASSERT_FALSE(questsFight(world, *five));
    const float money = world.mPlayer.getMoney();
    world.mSpacefightArena.decide(result);
    closeTheFight(world);
    EXPECT_EQ(five->getQuestState(), Base::Quest::State::Accepted);
    EXPECT_EQ(five->mLuaStep, 8u);
    EXPECT_LT(world.mPlayer.getMoney(), money + 34000.0f) << "no chapter reward";
    EXPECT_EQ(chapter(world, 6), nullptr) << "chapter 6 waits";
  }

  flyMeetingOnlyTheQuestsFight(world, leg(1), *five);
  ASSERT_TRUE(questsFight(world, *five)) << "her raider waits at her planet";
  const float money = world.mPlayer.getMoney();
  world.mSpacefightArena.mEnemyShip->takeDamage(1.0e9f);
  ASSERT_TRUE(framesUntil([&] { return five->getQuestState() != Base::Quest::State::Accepted; }, 600));
  EXPECT_GE(five->getQuestState(), Base::Quest::State::Succeeded);
  EXPECT_GE(world.mPlayer.getMoney(), money + 34000.0f) << "the chapter's reward";
  EXPECT_NE(chapter(world, 6), nullptr) << "chapter 6 opens";
}

// A pirate whose chase ends at the ship while a job's fight is on is refused its fight: the job's
// fight decides nothing of it. It is not beaten nor given a new captain; it breaks off, and a fight
// with it later is its own.
TEST_F(OwnEnemies, APirateReachingTheShipDuringAnotherFightIsNotBeatenByIt) {
  Base::GameWorld& world = arriveAtTheFight();
  ASSERT_TRUE(questsFight(world, *fightQuest));
  Base::Pirate* pirate = nullptr;
  for (std::size_t i = 0; i < Base::PirateManager::PirateCount && !pirate; ++i)
    if (world.mPirates.pirate(i).state() == Base::Pirate::State::Travelling) pirate = &world.mPirates.pirate(i);
  ASSERT_NE(pirate, nullptr);
  Base::SolarTraveller* traveller = pirate->traveller();
  const auto chaseEnds = [pirate] {
    pirate->setState(Base::Pirate::State::Intercepting);
    pirate->mInterceptionSignal.emit(pirate);
  };
  chaseEnds();
  ASSERT_EQ(pirate->state(), Base::Pirate::State::Engaged);
  ASSERT_TRUE(questsFight(world, *fightQuest)) << "the job's fight goes on";

  const std::uint32_t captain = pirate->seed();
  OrvantaTest::SignalRecorder<Base::Pirate*> defeated(world.mPirates.mPirateDefeatedSignal);
  world.mSpacefightArena.mEnemyShip->takeDamage(1.0e9f);
  closeTheFight(world);
  EXPECT_GE(fightQuest->getQuestState(), Base::Quest::State::Succeeded) << "the job is won";
  EXPECT_EQ(defeated.count(), 0u) << "the pirate was not fought";
  EXPECT_EQ(pirate->seed(), captain) << "nor given a new captain";
  EXPECT_NE(pirate->state(), Base::Pirate::State::Engaged) << "it broke off";
  EXPECT_EQ(world.mPirates.selectedPirate(), Base::PirateManager::NoneSelected) << "others may chase the ship";

  Base::PlanetaryObject* away = world.mActiveSolarSystem.getPlanet(target->getIndex() == 1 ? 2 : 1);
  world.mPlayer.startFlight(false, world.mPlayerShip.calculateTrajectoryToPlanet(away, 1.0f, 0.0f));
  frames(1);
  chaseEnds();
  ASSERT_TRUE(world.mSpacefightArena.isRunning());
  ASSERT_EQ(world.mSpaceFightOpponent.mContact, traveller) << "its own fight";
  world.mSpacefightArena.mEnemyShip->takeDamage(1.0e9f);
  closeTheFight(world);
  ASSERT_EQ(defeated.count(), 1u);
  EXPECT_EQ(std::get<0>(defeated.seen[0]), pirate);
  EXPECT_NE(pirate->seed(), captain) << "a new captain";
}

// A chapter's fight leg across a Continue (chapters 2, 5 and 6 end their second leg in a fight on
// arrival). Continued on the way, the chapter's enemy still waits at its planet. Quit during the
// fight, the Continue is the arrival's save, docked there before the fight: the fight comes again,
// and beating the enemy moves the chapter on, as without the quit, also across the next Continue.
struct ChapterFight {
  std::uint32_t part;
  std::uint32_t fightStep;
  std::uint32_t nextStep;  // the leg after the fight; 0 when the fight ends the chapter
};

class ChapterFightAcrossAContinue : public OwnEnemies, public ::testing::WithParamInterface<ChapterFight> {
protected:
  Base::GameWorld& continueGame() {
    GameManager::TryToSaveContinueFile();
    GameManager::DestroyGameManager();
    return startGame(GameMode::LoadGame);
  }
};

TEST_P(ChapterFightAcrossAContinue, TheFightComesAgainAndWonMovesTheChapterOn) {
  const ChapterFight& leg = GetParam();
  Base::GameWorld* world = &startGame();
  VSmartPtr<IVScriptInstance> script = Vision::GetScriptManager()->CreateScriptInstanceFromString(
      ("Quill.AddQuestToQuestlog('campaign" + std::to_string(leg.part) + ".lua', 5)").c_str(), "@t.lua");
  ASSERT_TRUE(script) << Vision::GetScriptManager()->GetLastError();
  frames(2);
  Base::LuaQuest* quest = chapter(*world, leg.part);
  ASSERT_NE(quest, nullptr);
  ASSERT_GE(quest->mPlanetRequirements.size(), 2u);
  const std::int32_t visit = quest->mPlanetRequirements[0].planetIndex;
  const std::int32_t fight = quest->mPlanetRequirements[1].planetIndex;
  ASSERT_NE(visit, fight);
  auto planet = [&](std::int32_t index) {
    return world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(index));
  };
  flyMeetingOnlyTheQuestsFight(*world, planet(visit), *quest);
  ASSERT_EQ(quest->mLuaStep, leg.fightStep) << "the chapter sends the ship to its enemy";

  world = &continueGame();
  quest = chapter(*world, leg.part);
  ASSERT_NE(quest, nullptr);
  flyMeetingOnlyTheQuestsFight(*world, planet(fight), *quest);
  ASSERT_TRUE(questsFight(*world, *quest)) << "the enemy waits at its planet";

  frames(1);
  GameManager::DestroyGameManager();
  world = &startGame(GameMode::LoadGame);
  quest = chapter(*world, leg.part);
  ASSERT_NE(quest, nullptr);
  ASSERT_EQ(world->mPlayerShip.getOrbitedPlanet(), planet(fight)) << "continued docked at the enemy's planet";
  ASSERT_TRUE(framesUntil([&] { return questsFight(*world, *quest); }, 20)) << "the chapter's fight comes again";

  world->mSpacefightArena.mEnemyShip->takeDamage(1.0e9f);
  ASSERT_TRUE(framesUntil(
      [&] { return quest->getQuestState() != Base::Quest::State::Accepted || quest->mLuaStep != leg.fightStep; }, 600));
  closeTheFight(*world);
  if (leg.nextStep == 0) {
    EXPECT_GE(quest->getQuestState(), Base::Quest::State::Succeeded);
    EXPECT_NE(chapter(*world, leg.part + 1), nullptr) << "the next chapter opens";
    return;
  }
  EXPECT_EQ(quest->getQuestState(), Base::Quest::State::Accepted);
  EXPECT_EQ(quest->mLuaStep, leg.nextStep) << "the next leg";

  world = &continueGame();
  quest = chapter(*world, leg.part);
  ASSERT_NE(quest, nullptr) << "the chapter goes on after a Continue";
  EXPECT_EQ(quest->mLuaStep, leg.nextStep);
}

const ChapterFight ChapterFights[] = {{2, 5, 8}, {5, 8, 0}, {6, 12, 14}};
INSTANTIATE_TEST_SUITE_P(Chapters, ChapterFightAcrossAContinue, ::testing::ValuesIn(ChapterFights),
                         [](const ::testing::TestParamInfo<ChapterFight>& info) {
                           return "Chapter" + std::to_string(info.param.part);
                         });

// A fight decided before its loot screen or its result closed, quit there through the pause menu's
// save and continued: the decision, the money that changed hands and the quest's end are all kept,
// and the fight is not fought again. A lost ship keeps nothing after the fight: the game continues
// from the last save before it, the fight and its quest as they were then.
enum class Decision { DealWithLoot, DemandPaid, EnemyDestroyed, PlayerFled, EnemyFled, PlayerDestroyed };
struct QuitAfterDecision {
  const char* name;
  Decision decision;
  bool lootScreen;  // the loot screen is open at the quit
};
const QuitAfterDecision QuitsAfterDecisions[] = {
    {"deal_with_loot", Decision::DealWithLoot, true},
    {"demand_paid", Decision::DemandPaid, false},
    {"enemy_destroyed", Decision::EnemyDestroyed, true},
    {"player_fled", Decision::PlayerFled, false},
    {"enemy_fled", Decision::EnemyFled, false},
    {"player_destroyed", Decision::PlayerDestroyed, false},
};

class QuitAfterTheDecision : public FightOnArrival, public ::testing::WithParamInterface<QuitAfterDecision> {
protected:
  static VScaleformValue pairs(std::initializer_list<std::int32_t> values) {
    VScaleformValue array;
    array.SetEmptyArray();
    array.SetArraySize(static_cast<unsigned>(values.size()));
    unsigned i = 0;
    for (std::int32_t value : values) array.SetArrayElement(i++, VScaleformValue(value));
    return array;
  }
  // The enemy hails, the player answers and hears the demand.
  void answerTheHail(Base::GameWorld& world) {
    world.mSpaceFightDiplomacy.mHailSignal.emit();
    frames(2);
    mMovie->ExternalCall("CallAnswered");
    mMovie->ExternalCall("diplomacy_respond");
  }
};

TEST_P(QuitAfterTheDecision, KeepsTheDecisionAcrossAContinue) {
  const QuitAfterDecision& quit = GetParam();
  Base::GameWorld* world = &arriveAtTheFight();
  frames(1);
  ASSERT_TRUE(questsFight(*world, *fightQuest));
  OrvantaPB::Game beforeTheFight;
  ASSERT_TRUE(RecordFile::readFile(slotFile(0), beforeTheFight));
  Base::SpacefightArena& arena = world->mSpacefightArena;
  switch (quit.decision) {
    case Decision::DealWithLoot: {
      // 112 credits for the three units of the first good the enemy carries, which the start ship
      // has no hold for.
      world->mSpaceFightOpponent.mCargo.push_back({0, 3});
      answerTheHail(*world);
      world->mSpaceFightOpponent.dialogueValue(Base::SpaceFightEncounter::MinOffer) = 1.0e9f;
      const VScaleformValue offer[] = {pairs({0, 112}), pairs({1, 3})};
      mMovie->ExternalCall("diplomacy_makeOffer", offer, 2);
      mMovie->ExternalCall("diplomacy_showDecision");
      mMovie->ExternalCall("diplomacy_close");
      break;
    }
    case Decision::DemandPaid:
      answerTheHail(*world);
      mMovie->ExternalCall("diplomacy_accept");
      mMovie->ExternalCall("diplomacy_close");
      break;
    case Decision::EnemyDestroyed:
      world->mSpaceFightOpponent.mCargo.push_back({0, 3});
      arena.mEnemyShip->takeDamage(1.0e9f);
      break;
    case Decision::PlayerFled: arena.decide(Base::SpaceFightResult::PlayerFled); break;
    case Decision::EnemyFled: arena.decide(Base::SpaceFightResult::EnemyFled); break;
    case Decision::PlayerDestroyed:
      mAnswerPopups = false;  // the game over stays up
      arena.mPlayerShip->takeDamage(1.0e9f);
      break;
  }
  frames(3);
  ASSERT_TRUE(arena.isDecided());
  ASSERT_EQ(isSet(GameState::Loot), quit.lootScreen);
  const bool lost = quit.decision == Decision::PlayerDestroyed;
  if (!lost) {
    ASSERT_NE(fightQuest->getQuestState(), Base::Quest::State::Accepted) << "the decision ended the quest";
  }
  const float money = world->mPlayer.getMoney();
  if (quit.decision == Decision::DemandPaid || quit.decision == Decision::DealWithLoot) {
    ASSERT_LT(money, static_cast<float>(beforeTheFight.player().money()) + 2200.0f) << "the deal cost money";
  }

  // The pause menu's main-menu button saves as this does, and the main menu's Continue loads.
  const std::string before = OrvantaTest::readFile(slotFile(0));
  GameManager::TryToSaveContinueFile();
  EXPECT_EQ(OrvantaTest::readFile(slotFile(0)) == before, lost) << "saved at the quit";
  GameManager::DestroyGameManager();
  giveSavedQuestsTheShippedId();
  world = &startGame(GameMode::LoadGame);
  Base::LuaQuest* continued = shippedFightQuest(*world);
  if (lost) {
    EXPECT_NE(world->mPlayerShip.getOrbitedPlanet(), nullptr) << "docked, as the last save before the fight";
    EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), beforeTheFight.player().money()) << "the purse before the fight";
    ASSERT_NE(continued, nullptr) << "the quest as it was at the arrival";
    EXPECT_EQ(continued->getQuestState(), Base::Quest::State::Accepted);
    EXPECT_TRUE(framesUntil([&] { return questsFight(*world, *continued); }, 20)) << "its fight comes again";
    return;
  }
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), money) << "the purse of the quit";
  EXPECT_EQ(continued, nullptr) << "the decided quest is over";
  EXPECT_FALSE(world->mSpacefightArena.hasFight());
}

INSTANTIATE_TEST_SUITE_P(Decisions, QuitAfterTheDecision, ::testing::ValuesIn(QuitsAfterDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

// Every way a fight on arrival ends, with the fastest speed forced on throughout: the enemy's AI
// is left with no callback on the clock and no task, and the game runs on. A quest that fails at its
// deadline (a ten-minute tick) or is cancelled during its fight hands its enemy back to the pool:
// the enemy's rooms go while the fight runs, which runs on without them until the player leaves.
enum class FightEnd { Fled, EnemyDestroyed, PlayerDestroyed, EnemyPaid, PlayerPaid, QuestTimedOut, QuestCancelled,
                      QuitToMenu, Continued };
struct FightEnding {
  const char* name;
  FightEnd end;
};
const FightEnding FightEndings[] = {
    {"fled", FightEnd::Fled},
    {"enemy_destroyed", FightEnd::EnemyDestroyed},
    {"player_destroyed", FightEnd::PlayerDestroyed},
    {"enemy_paid", FightEnd::EnemyPaid},
    {"player_paid", FightEnd::PlayerPaid},
    {"quest_timed_out", FightEnd::QuestTimedOut},
    {"quest_cancelled", FightEnd::QuestCancelled},
    {"quit_to_menu", FightEnd::QuitToMenu},
    {"quit_and_continued", FightEnd::Continued},
};

class FightEnds : public FightOnArrival, public ::testing::WithParamInterface<FightEnding> {
protected:
  void fullSpeed(int count) {
    for (int i = 0; i < count; ++i) {
      if (GameManager::Find()) mManager->setTimeSpeed(3, true);
      frames(1);
    }
  }
  // Gone, or stopped: nothing calls it and it holds no task.
  static void expectNoAIAtWork(const Base::SpacefightArena& arena) {
    const Base::SpacefightShipAI* ai = arena.mAI.get();
    if (!ai) return;
    EXPECT_EQ(ai->mTickCallback.connectionCount(), 0u);
    EXPECT_EQ(ai->mUpdateCallback.connectionCount(), 0u);
    for (const Base::FightTask* task : ai->mAllTasks) EXPECT_EQ(task, nullptr);
  }
};

TEST_P(FightEnds, LeaveNoWorkingEnemyAIBehindAndTheGameRunsOn) {
  const FightEnd end = GetParam().end;
  Base::GameWorld* world = &arriveAtTheFight();
  fullSpeed(2);
  ASSERT_TRUE(world->mSpacefightArena.isRunning());
  if (end == FightEnd::PlayerDestroyed) mAnswerPopups = false;  // the game over stays up
  Base::SpacefightArena& arena = world->mSpacefightArena;
  switch (end) {
    case FightEnd::Fled: arena.decide(Base::SpaceFightResult::PlayerFled); break;
    case FightEnd::EnemyDestroyed: arena.mEnemyShip->takeDamage(1.0e9f); break;
    case FightEnd::PlayerDestroyed: arena.mPlayerShip->takeDamage(1.0e9f); break;
    case FightEnd::EnemyPaid: arena.decide(Base::SpaceFightResult::PlayerWonByDiplomacy); break;
    case FightEnd::PlayerPaid: arena.decide(Base::SpaceFightResult::PlayerLostByDiplomacy); break;
    case FightEnd::QuestTimedOut: fightQuest->setTimer(0.0001); break;
    case FightEnd::QuestCancelled: {
      const VScaleformValue id(fightQuest->getUniqueLuaScriptID());
      mMovie->ExternalCall("CanceledMission", &id, 1);
      break;
    }
    case FightEnd::QuitToMenu:
    case FightEnd::Continued: GameManager::DestroyGameManager(); break;
  }
  if (end == FightEnd::QuitToMenu) {
    fullSpeed(10);
    return;  // nothing of the game is left to ask
  }
  if (end == FightEnd::Continued) world = &startGame(GameMode::LoadGame);
  fullSpeed(300);
  if (end == FightEnd::QuestTimedOut || end == FightEnd::QuestCancelled) {
    EXPECT_NE(fightQuest->getQuestState(), Base::Quest::State::Accepted) << "the quest ended in the fight";
    ASSERT_TRUE(arena.hasFight()) << "the fight runs on";
    EXPECT_TRUE(arena.mEnemyShip->mWeapons.empty()) << "the enemy's weapon rooms went with its traveller";
    std::vector<Base::Room*> rooms;
    arena.mEnemyFightShip->collectRooms(rooms);
    for (const Base::FightTask* task : arena.mAI->mAllTasks) {
      if (!task) continue;
      EXPECT_NE(std::find(rooms.begin(), rooms.end(), task->taskRoom()), rooms.end()) << "a task of a room gone";
    }
    arena.decide(Base::SpaceFightResult::PlayerFled);
    fullSpeed(30);
  }
  expectNoAIAtWork(world->mSpacefightArena);
  if (end != FightEnd::PlayerDestroyed) {
    EXPECT_FALSE(world->mSpacefightArena.hasFight());
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, FightEnds, ::testing::ValuesIn(FightEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
