// Quests across a save and Continue, and the customs at a docking, in the running game. Every
// shipped quest and campaign chapter comes back from a Continue naming and using the planets,
// systems and travellers it had, though the player researched rings since it began, and holding
// what it held aboard: smuggled goods, blocked hold space, passengers and the mood they put up with.
// Continued in another system, a job and a chapter name their own planets. A smuggling job
// continued is scanned at its planet and paid. The customs tell how to get through
// as a scan opens, and tell of the fine and the ban only when the player is caught; a fight that
// meets the ship on arrival comes first, and the scan waits for the next docking.

#include "control/GameWorldSession.h"
#include "support/RunningGame.h"
#include "framework/GameState.h"
#include "framework/LocaDatabase.h"
#include "framework/RecordFile.h"
#include "orvanta.pb.h"
#include "scripting/LuaQuest.h"
#include "simulation/crew/Passenger.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/QuestScriptDatabase.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchProject.h"
#include "simulation/world/TipQueue.h"
#include "support/LocaTexts.h"

#include "Platform/engine/SmartPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;
using Quill::QuillBase::GameState;
using Quill::QuillBase::Language;

class ContinuedQuests : public OrvantaTest::RunningGame {
protected:
  Base::GameWorld& startGame(GameMode::Enum mode = GameMode::NewCampaignGame) {
    mManager = &running(mode);
    EXPECT_EQ(mManager->getLoadPhase(), 7);
    return world();
  }
  // Saved through the continue file, back to the menu, continued.
  Base::GameWorld& continued() {
    GameManager::TryToSaveContinueFile();
    GameManager::DestroyGameManager();
    return startGame(GameMode::LoadGame);
  }
  // Holds and seats enough for any job the boards offer, bought where the hull has room, and a pilot.
  void roomForEveryJob(Base::GameWorld& world) {
    for (int i = 0; i < 10 && world.mPlayer.getFreeCargoSpace() < 10; ++i)
      ASSERT_NE(installRoom([](const Base::RoomType& type) { return type.mStats.mCargoCapacity > 0; }), nullptr);
    for (int i = 0; i < 10 && world.mPlayer.getFreePassengerSeats() < 4; ++i)
      ASSERT_NE(installRoom([](const Base::RoomType& type) { return type.mStats.mPassengerSeats > 0; }), nullptr);
    // A pilot: the boards leave out jobs whose deadline a towed ship would miss.
    ASSERT_NE(hireCrewMember(Base::TempSkills::PilotingSkill), nullptr);
  }
  // The docked planet's board, refreshed until it offers the shipped script, and the job taken
  // from the board's screen; null when it never came or could not be taken.
  Base::LuaQuest* takeFromBoard(Base::GameWorld& world, const std::string& path) {
    const Base::QuestScriptEntry* entry = world.mQuestScripts.findByPath(path.c_str());
    if (!entry) return nullptr;
    Base::BulletinBoard& board = world.mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
    for (std::uint32_t refresh = 1; refresh < 20000; ++refresh) {
      board.clearOffers();
      board.random().seed(refresh);
      board.createOffers(1);
      auto* offer = dynamic_cast<Base::LuaQuest*>(board.getOffer(0));
      if (!offer || offer->mQuestScriptId != entry->id) continue;
      auto& states = mManager->getStateMachine();
      states.setState(GameState::BulletinBoard);
      states.commit();
      const VScaleformValue first(0);
      mMovie->ExternalCall("MissionAccepted", &first, 1);
      states.clearState(GameState::BulletinBoard);
      states.commit();
      return offer->getQuestState() == Base::Quest::State::Accepted ? offer : nullptr;
    }
    return nullptr;
  }
  // A chapter joins the quest log as the one before it has it join.
  void chapterJoins(const std::string& path) {
    const std::string code = "Quill.AddQuestToQuestlog('" + path + "', 7)";
    VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString(code.c_str(), "@chapter.lua");
    ASSERT_TRUE(script) << mScripts->GetLastError();
  }
  // The start system's middle and outer rings researched, as a scientist would finish them.
  void researchOuterRings(Base::GameWorld& world) {
    const Base::SolarSystemCoordinate here = world.mCurrentSolarSystem;
    Base::Research& research = world.research();
    for (int key : {1, 2}) {
      const int n = research.findProject(Base::ResearchType::SolarSystemRing, key, here.sectorX, here.sectorY,
                                         here.systemIndex);
      ASSERT_GE(n, 0);
      Base::ResearchProject ring = research.projects(Base::ResearchType::SolarSystemRing)[static_cast<std::size_t>(n)];
      if (ring.isFinished()) continue;
      research.startProject(ring);
      research.finishProject(ring);
      research.completeCurrentProjectIfDone();
    }
    frames(2);
    ASSERT_TRUE(world.mActiveSolarSystem.mRingResearched[2]);
  }
  // What the running quests name and use, and what they hold aboard, one line each.
  static std::string account(Base::GameWorld& world) {
    std::ostringstream out;
    for (const auto& owned : world.mPlayer.getQuests()) {
      auto* quest = dynamic_cast<Base::LuaQuest*>(owned.get());
      if (!quest || quest->getQuestState() != Base::Quest::State::Accepted) continue;
      const auto id = static_cast<std::uint32_t>(quest->getUniqueLuaScriptID());
      out << "script " << quest->mQuestScriptId << " #" << id << " step " << quest->mLuaStep << " deadline "
          << quest->mDeadline << "\n  planets:";
      for (const auto& r : quest->mPlanetRequirements)
        out << " " << r.planetIndex << "@" << r.solarSystem.sectorX << "," << r.solarSystem.sectorY << ","
            << r.solarSystem.systemIndex;
      out << "\n  systems:";
      for (const auto& r : quest->mSolarSystemRequirements)
        out << " " << r.solarSystem.sectorX << "," << r.solarSystem.sectorY << "," << r.solarSystem.systemIndex;
      out << "\n  travellers:";
      for (const auto& entry : quest->mSolarTravellers)
        out << " " << entry->traveller->getName() << " (" << entry->traveller->getRandomSeed() << ", ship "
            << entry->shipTemplate << ")";
      out << " stored " << quest->mStoredSolarTravellers.size();
      std::vector<Base::Passenger*> aboard;
      world.mPlayer.getPassengersOfQuest(aboard, id, -1);
      out << "\n  hold " << quest->mBlockedCargo << " to hold " << quest->mRequiredCargo << ", passengers "
          << quest->mAddedPassengers << " aboard " << aboard.size() << " complaining below "
          << quest->mPassengerMoodThreshold << "\n  " << quest->getName() << ": " << quest->getDescription() << "\n";
    }
    for (const Base::QuestGoodsEntry& goods : world.mPlayer.mQuestGoods)
      out << "goods of #" << goods.ownerScriptId << ": " << goods.amount << " " << goods.name << " worth "
          << goods.unitValue << ", fine " << goods.fine << ", ban " << goods.banDays << "\n";
    out << "hold blocked " << world.mPlayer.getBlockedCargoSpace() << ", passengers "
        << world.mPlayer.getNumberOfPassengers() << "\n";
    return out.str();
  }
  // Undocks for the planet and runs frames at the fastest speed until the ship docks there or a
  // fight begins; each frame's background loads end before the next.
  void flyTo(Base::GameWorld& world, Base::PlanetaryObject* planet) {
    world.mPlayer.startFlight(false, world.mPlayerShip.calculateTrajectoryToPlanet(planet, 1.0f, 0.0f));
    mManager->setTimeSpeed(3, true);
    for (int i = 0; i < 40000 && world.mPlayerShip.getOrbitedPlanet() != planet && !world.mSpacefightArena.hasFight();
         ++i)
      frameAndWait();
  }
  Base::PlanetaryObject* stop(Base::GameWorld& world, const Base::LuaQuest& quest, std::size_t k = 0) {
    if (quest.mPlanetRequirements.size() <= k) return nullptr;
    return world.mActiveSolarSystem.getPlanet(static_cast<std::size_t>(quest.mPlanetRequirements[k].planetIndex));
  }
  static Base::LuaQuest* runningQuest(Base::GameWorld& world, std::int32_t scriptId) {
    for (const auto& owned : world.mPlayer.getQuests())
      if (auto* quest = dynamic_cast<Base::LuaQuest*>(owned.get());
          quest && quest->mQuestScriptId == scriptId && quest->getQuestState() == Base::Quest::State::Accepted)
        return quest;
    return nullptr;
  }
  // Through the hyper tunnel to the system; frames until the game runs there.
  void jumpTo(Base::GameWorld& world, const Base::SolarSystemCoordinate& system) {
    mManager->departToSolarSystem(*world.getSolarSystemName(system.sectorX, system.sectorY, system.systemIndex),
                                  system);
    ASSERT_TRUE(framesUntil([&] { return mManager->getLoadPhase() == 7 && world.mCurrentSolarSystem == system; },
                            20000));
  }
  // The quest, naming its planet, through the tunnel to a neighbouring system and continued there,
  // asleep; null when it does not run after the Continue.
  Base::LuaQuest* continuedAway(Base::GameWorld*& world, const Base::LuaQuest& quest) {
    const std::int32_t scriptId = quest.mQuestScriptId;
    EXPECT_NE(quest.getDescription().find(stop(*world, quest)->getName()), std::string::npos);
    const Base::SolarSystemCoordinate home = world->mCurrentSolarSystem;
    jumpTo(*world, {home.sectorX, home.sectorY, home.systemIndex == 0 ? 1 : 0});
    world = &continued();
    Base::LuaQuest* continuedQuest = runningQuest(*world, scriptId);
    EXPECT_TRUE(continuedQuest && continuedQuest->isSuspended());
    return continuedQuest;
  }
  // The reward the shipped job pays, as its script gives it; -1 when it names none.
  static int rewardOf(Base::GameWorld& world, const std::string& path) {
    const Base::QuestScriptEntry* entry = world.mQuestScripts.findByPath(path.c_str());
    if (!entry) return -1;
    std::ifstream in(std::string(ORVANTA_DATA_DIR) + "/" + entry->scriptPath);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex reward("reward = ([0-9]+)");
    std::smatch found;
    return std::regex_search(source, found, reward) ? std::stoi(found[1].str()) : -1;
  }
  bool scanOpen() const { return mManager->getStateMachine().isSet(GameState::Smuggle); }
  // Scans until the customs decide as wanted (each scan draws anew), then the screen's end.
  void scanUntil(Base::PlanetaryObject* planet, bool caught) {
    for (int i = 0; i < 100 && planet->mCustomsScan.isCaught() != caught; ++i)
      mMovie->ExternalCall("smuggle_getScanChance");
    ASSERT_EQ(planet->mCustomsScan.isCaught(), caught);
    mMovie->ExternalCall("smuggle_scanFinished");
    mMovie->ExternalCall("smuggle_finish");
    frames(1);
  }
  // The titles of the tips the tip box shows from now, read to the end as a player would.
  std::vector<std::string> readTips() {
    std::vector<std::string> titles;
    for (int i = 0; i < 20 && world().mTipQueue.queuedTips() > 0; ++i) {
      std::string shown;
      for (const auto& record : mMovie->GetInvokes())
        if (record.path == "_root.guiManager.showTipbox") shown = record.args[0].GetString();
      if (!shown.empty() && (titles.empty() || titles.back() != shown)) titles.push_back(shown);
      mMovie->ClearInvokes();
      mMovie->ExternalCall("tipbox_ok");
      frames(3);
    }
    return titles;
  }

  GameManager* mManager = nullptr;
};

// ---- every shipped quest and chapter ----

struct ShippedQuest {
  std::string path;
  enum Kind { Job, Chapter, Epic } kind;
};

void PrintTo(const ShippedQuest& quest, std::ostream* out) { *out << quest.path; }

std::vector<ShippedQuest> shippedQuests() {
  Base::QuestScriptDatabase shipped;
  shipped.fill({});
  std::vector<ShippedQuest> quests;
  for (const Base::QuestScriptEntry& entry : shipped.regular()) quests.push_back({entry.scriptPath, ShippedQuest::Job});
  for (const Base::QuestScriptEntry& entry : shipped.chapters())
    quests.push_back({entry.scriptPath, ShippedQuest::Chapter});
  quests.push_back({shipped.epic().scriptPath, ShippedQuest::Epic});
  return quests;
}

class EveryQuestContinued : public ContinuedQuests, public ::testing::WithParamInterface<ShippedQuest> {};

// Taken (a job from the docked planet's board, a chapter as the one before hands it on, the epic
// quest with its game), then the rings researched that widen every planet pick, and continued:
// the quest, and the first chapter running beside it, are what they were.
TEST_P(EveryQuestContinued, NamesUsesAndHoldsWhatItDidBefore) {
  const ShippedQuest& shipped = GetParam();
  Base::GameWorld* world =
      &startGame(shipped.kind == ShippedQuest::Epic ? GameMode::NewEpicQuestGame : GameMode::NewCampaignGame);
  roomForEveryJob(*world);
  if (shipped.kind == ShippedQuest::Job) {
    ASSERT_NE(takeFromBoard(*world, shipped.path), nullptr) << "the job is taken";
  } else if (shipped.kind == ShippedQuest::Chapter && shipped.path.find("campaign1") == std::string::npos) {
    chapterJoins(shipped.path.substr(shipped.path.rfind('/') + 1));
  }
  const Base::QuestScriptEntry* entry = world->mQuestScripts.findByPath(shipped.path.c_str());
  const std::int32_t scriptId = entry ? entry->id : world->mQuestScripts.epic().id;
  ASSERT_NE(runningQuest(*world, scriptId), nullptr) << "the quest runs";
  researchOuterRings(*world);
  const std::string before = account(*world);

  world = &continued();
  ASSERT_NE(runningQuest(*world, scriptId), nullptr) << "the quest runs after the Continue";
  EXPECT_EQ(account(*world), before);
}

std::string caseName(const ::testing::TestParamInfo<ShippedQuest>& info) {
  std::string name = info.param.path.substr(std::string("scripts/quests/").size());
  name = name.substr(0, name.size() - std::string(".lua").size());
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryQuestContinued, ::testing::ValuesIn(shippedQuests()), caseName);

// ---- a smuggling job continued ----

// Taken with its planet named, the rings researched, continued: docking at that planet with the
// goods opens the customs scan, and getting through pays the job.
TEST_F(ContinuedQuests, ASmugglingJobContinuedIsScannedAtItsPlanetAndPaid) {
  Base::GameWorld* world = &startGame();
  Base::LuaQuest* job = takeFromBoard(*world, "huntedoutlaw");
  ASSERT_NE(job, nullptr);
  const std::int32_t scriptId = job->mQuestScriptId;
  const std::string planetName = stop(*world, *job)->getName();
  ASSERT_NE(job->getDescription().find(planetName), std::string::npos);
  researchOuterRings(*world);

  world = &continued();
  job = runningQuest(*world, scriptId);
  ASSERT_NE(job, nullptr);
  Base::PlanetaryObject* target = stop(*world, *job);
  ASSERT_EQ(target->getName(), planetName) << "the planet named before";
  ASSERT_NE(target, world->mPlayerShip.getOrbitedPlanet());
  mMovie->ClearInvokes();
  flyTo(*world, target);
  ASSERT_EQ(world->mPlayerShip.getOrbitedPlanet(), target);
  ASSERT_TRUE(scanOpen()) << "the customs scan the goods";
  std::int32_t scanned = 0;
  for (const auto& record : mMovie->GetInvokes())
    if (record.path == "_root.guiManager.smuggle_setBaseValues") scanned = record.args[0].GetInt();
  EXPECT_EQ(scanned, 2) << "the outlaw's two crates";
  const float money = world->mPlayer.getMoney();

  scanUntil(target, false);
  EXPECT_FALSE(scanOpen());
  EXPECT_GE(job->getQuestState(), Base::Quest::State::Succeeded);
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), money + 2200.0f) << "the job's reward";
  EXPECT_TRUE(world->mPlayer.mQuestGoods.empty()) << "the goods were handed over";
}

// Continued in another system, a smuggling job sleeps with its goods aboard; back in its system it
// wakes holding them once, not twice, and names its planet as before.
TEST_F(ContinuedQuests, ASmugglingJobContinuedAwayHoldsItsGoodsOnceBackInItsSystem) {
  Base::GameWorld* world = &startGame();
  Base::LuaQuest* job = takeFromBoard(*world, "holygrail");
  ASSERT_NE(job, nullptr);
  job->mDeadline = world->getGameTime() + 60.0;  // the trips fit
  const std::int32_t scriptId = job->mQuestScriptId;
  const std::string story = job->getDescription().substr(0, job->getDescription().find('\n'));
  const Base::SolarSystemCoordinate home = world->mCurrentSolarSystem;
  jumpTo(*world, {home.sectorX, home.sectorY, home.systemIndex == 0 ? 1 : 0});

  world = &continued();
  job = runningQuest(*world, scriptId);
  ASSERT_NE(job, nullptr);
  EXPECT_TRUE(job->isSuspended());
  ASSERT_EQ(world->mPlayer.mQuestGoods.size(), 1u) << "the relic is aboard away from its system too";
  jumpTo(*world, home);
  EXPECT_FALSE(job->isSuspended());
  ASSERT_EQ(world->mPlayer.mQuestGoods.size(), 1u) << "aboard once";
  EXPECT_EQ(world->mPlayer.mQuestGoods.front().amount, 1);
  EXPECT_EQ(job->getDescription().substr(0, story.size()), story);
}

// Continued in another system, a delivery names its planet as it did in its own system: in the
// mission list and in the message that tells of its failure when the deadline passes there.
TEST_F(ContinuedQuests, ADeliveryContinuedAwayNamesItsPlanetWhenItFails) {
  Base::GameWorld* world = &startGame();
  roomForEveryJob(*world);
  Base::LuaQuest* job = takeFromBoard(*world, "blackflu");
  ASSERT_NE(job, nullptr);
  const std::int32_t scriptId = job->mQuestScriptId;
  const std::string planetName = stop(*world, *job)->getName();
  job = continuedAway(world, *job);
  ASSERT_NE(job, nullptr);
  EXPECT_NE(job->getDescription().find(planetName), std::string::npos) << job->getDescription();
  mMovie->ClearInvokes();
  job->mDeadline = world->getGameTime() + 0.01;  // the days left run out
  ASSERT_TRUE(framesUntil([&] { return runningQuest(*world, scriptId) == nullptr; }, 2000));
  std::string told;
  for (const auto& record : mMovie->GetInvokes())
    if (record.path == "_root.guiManager.showPopup" && !record.args.empty())
      told += std::string(record.args[0].GetArrayElement(2).GetString()) + "\n";
  EXPECT_NE(told.find(OrvantaTest::shippedTextNamed("QST_BLACKFLU_FAIL").substr(0, 30)), std::string::npos) << told;
  EXPECT_NE(told.find(planetName), std::string::npos) << told;
}

// A chapter continued in another system names its leg's planet in the quest log, not a planet of
// the system it was continued in; from a save older than the kept names, its own system.
TEST_F(ContinuedQuests, AChapterContinuedAwayNamesItsLegsPlanet) {
  Base::GameWorld* world = &startGame();
  const Base::QuestScriptEntry* entry = world->mQuestScripts.findByPath("campaign1");
  ASSERT_NE(entry, nullptr);
  Base::LuaQuest* chapter = runningQuest(*world, entry->id);
  ASSERT_NE(chapter, nullptr);
  const std::string planetName = stop(*world, *chapter)->getName();
  const std::string systemName = chapter->getInitSystemName();
  const std::int32_t scriptId = entry->id;
  chapter = continuedAway(world, *chapter);
  ASSERT_NE(chapter, nullptr);
  EXPECT_NE(chapter->getDescription().find(planetName), std::string::npos) << chapter->getDescription();

  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  OrvantaPB::Game saved;
  ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(0), saved));
  for (OrvantaPB::Quest& record : *saved.mutable_player()->mutable_quests()) record.clear_planet_names();
  ASSERT_TRUE(Quill::QuillBase::RecordFile::writeFile(slotFile(0), saved));
  world = &startGame(GameMode::LoadGame);
  chapter = runningQuest(*world, scriptId);
  ASSERT_NE(chapter, nullptr);
  const std::string told = chapter->getDescription();
  EXPECT_EQ(told.find("RequirementIDNotFound"), std::string::npos) << told;
  EXPECT_NE(told.find(systemName), std::string::npos) << told;
}

// A chapter saved with a start ring level past the outer ring keeps every ring open, as the outer
// ring does, and is saved so: the level is no number an int turns negative.
TEST_F(ContinuedQuests, AStartRingLevelPastTheOuterRingComesBackAsTheOuterRing) {
  Base::GameWorld* world = &startGame();
  const Base::QuestScriptEntry* entry = world->mQuestScripts.findByPath("campaign1");
  ASSERT_NE(entry, nullptr);
  const std::int32_t scriptId = entry->id;
  ASSERT_NE(runningQuest(*world, scriptId), nullptr);
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  OrvantaPB::Game saved;
  ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(0), saved));
  for (OrvantaPB::Quest& record : *saved.mutable_player()->mutable_quests()) record.set_start_ring_level(4000000000u);
  ASSERT_TRUE(Quill::QuillBase::RecordFile::writeFile(slotFile(0), saved));

  world = &startGame(GameMode::LoadGame);
  Base::LuaQuest* chapter = runningQuest(*world, scriptId);
  ASSERT_NE(chapter, nullptr);
  EXPECT_EQ(chapter->mContext.startRingLevel, Base::OrbitRing::OuterRing);
  continued();
  ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(0), saved));
  ASSERT_GT(saved.player().quests_size(), 0);
  for (const OrvantaPB::Quest& record : saved.player().quests())
    EXPECT_EQ(record.start_ring_level(), static_cast<std::uint32_t>(Base::OrbitRing::OuterRing));
}

// A quest asleep in another system keeps its travellers as saved records until the player returns:
// of a record's loot it keeps the ten entries a traveller carries, not every row the save held.
TEST_F(ContinuedQuests, AQuestAwayKeepsTheTenLootEntriesOfItsTravellers) {
  Base::GameWorld* world = &startGame();
  const Base::SolarSystemCoordinate home = world->mCurrentSolarSystem;
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  OrvantaPB::Game saved;
  ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(0), saved));
  ASSERT_GT(saved.player().quests_size(), 0);
  OrvantaPB::Quest& quest = *saved.mutable_player()->mutable_quests(0);
  quest.set_inter_solar(false);
  quest.mutable_solar_system_coordinate()->set_system_index(home.systemIndex == 0 ? 1 : 0);
  OrvantaPB::QuestSolarTraveller& traveller = *quest.add_quest_solar_traveller();
  *traveller.mutable_ship() = saved.player().ship();
  traveller.set_seed(77);
  traveller.set_name("Vex");
  traveller.set_race(0);
  traveller.set_gender(0);
  traveller.set_ship_model(3);
  for (auto set :
       {&OrvantaPB::QuestSolarTraveller::set_turret_factor, &OrvantaPB::QuestSolarTraveller::set_cannon_factor,
        &OrvantaPB::QuestSolarTraveller::set_torpedo_factor, &OrvantaPB::QuestSolarTraveller::set_hacking_factor,
        &OrvantaPB::QuestSolarTraveller::set_shield_factor})
    (traveller.*set)(0.5f);
  for (std::uint32_t row = 0; row < 1000; ++row) {
    OrvantaPB::LootObject* loot = traveller.add_loot();
    loot->set_good(row % 37);
    loot->set_amount(row + 1);
  }
  ASSERT_TRUE(Quill::QuillBase::RecordFile::writeFile(slotFile(0), saved));

  startGame(GameMode::LoadGame);
  continued();
  ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(0), saved));
  ASSERT_GT(saved.player().quests_size(), 0);
  ASSERT_EQ(saved.player().quests(0).quest_solar_traveller_size(), 1) << "kept while the quest is away";
  const OrvantaPB::QuestSolarTraveller& kept = saved.player().quests(0).quest_solar_traveller(0);
  EXPECT_EQ(kept.name(), "Vex");
  ASSERT_EQ(kept.loot_size(), 10);
  for (int row = 0; row < kept.loot_size(); ++row)
    EXPECT_EQ(kept.loot(row).amount(), static_cast<std::uint32_t>(row + 1));
}

// ---- a waiting message in another language ----

// A job's reward message still waiting when a game played in German is saved comes back in French
// after the options were switched to French before the Continue, as the rest of the game: its title
// and its text, with the job's planet and reward; continued in English, its reward is grouped as
// English writes numbers.
TEST_F(ContinuedQuests, AWaitingRewardMessageComesBackInTheLanguageTheGameIsContinuedIn) {
  Quill::QuillBase::LocaDatabase& texts = *UISync::mRegistry.locaDatabase;
  texts.setLanguage(Language::German);
  Base::GameWorld* world = &startGame();
  roomForEveryJob(*world);
  Base::LuaQuest* job = takeFromBoard(*world, "malt");
  ASSERT_NE(job, nullptr);
  Base::PlanetaryObject* planet = stop(*world, *job);
  ASSERT_NE(planet, nullptr);
  // The title and the reward message of the job in the language shown, as the texts are written.
  ASSERT_EQ(rewardOf(*world, "malt"), 1000);
  // The planet's name outlives the world a Continue ends.
  const std::string planetName = planet->getName();
  const auto told = [&](const std::string& reward) {
    std::string text = texts.getLocalizedString("QST_MALT_DONE");
    for (const auto& [marker, value] :
         {std::pair<std::string, std::string>{"%PLANET%", planetName}, {"%REWARD%", reward}})
      text.replace(text.find(marker), marker.size(), value);
    return std::string(texts.getLocalizedString("QST_MALT_TITLE")) + ": " + text;
  };
  const auto waiting = [&](const std::string& message) {
    for (const Base::Popup& popup : world->mPopupQueue.getPopups())
      if (popup.title + ": " + popup.text == message) return true;
    return false;
  };
  flyTo(*world, planet);
  mAnswerPopups = false;
  const std::string german = told("1000");
  ASSERT_TRUE(framesUntil([&] { return waiting(german); }, 50)) << german;

  texts.setLanguage(Language::French);
  const std::string french = told("1000");
  ASSERT_NE(french, german);
  world = &continued();
  frames(3);
  EXPECT_TRUE(waiting(french)) << french;
  EXPECT_FALSE(waiting(german));

  texts.setLanguage(Language::English);
  const std::string english = told("1,000");
  world = &continued();
  frames(3);
  EXPECT_TRUE(waiting(english)) << english;
}

// ---- customs messages ----

class CustomsAtDocking : public ContinuedQuests {
protected:
  // A smuggling job taken and the ship docked at its planet with the goods: the scan is open.
  Base::PlanetaryObject* dockedWithGoods() {
    Base::GameWorld& game = startGame();
    Base::LuaQuest* job = takeFromBoard(game, "huntedoutlaw");
    if (!job) return nullptr;
    Base::PlanetaryObject* target = stop(game, *job);
    game.mTipQueue.clear();
    flyTo(game, target);
    return game.mPlayerShip.getOrbitedPlanet() == target && scanOpen() ? target : nullptr;
  }
};

// The scan tells how to get through it; the fine and the ban are told only when they come. A tip
// read to its end is not told again, in this game or the next.
TEST_F(CustomsAtDocking, TipsTellOfTheFineAndTheBanOnlyWhenThePlayerIsCaught) {
  using Titles = std::vector<std::string>;
  const struct {
    bool caught;
    Titles atTheScan, afterIt;
  } dockings[] = {
      {false, {"Customs scans", "Customs hacking", "Customs bribe"}, {}},
      {true, {}, {"Customs fine", "Customs Ban"}},
      {true, {}, {}},
  };
  for (const auto& docking : dockings) {
    SCOPED_TRACE(&docking - dockings);
    Base::PlanetaryObject* planet = dockedWithGoods();
    ASSERT_NE(planet, nullptr);
    EXPECT_EQ(readTips(), docking.atTheScan);

    scanUntil(planet, docking.caught);
    EXPECT_EQ(planet->getRemainingBan() > 0.0, docking.caught);
    EXPECT_EQ(readTips(), docking.afterIt);
    GameManager::DestroyGameManager();
  }
}

// A fight quest's enemy waits where the ship docks with smuggled goods: the fight begins as the
// docking ends and takes the ship out of the orbit before customs could scan it. Once the fight is
// won, the next docking there is scanned.
TEST_F(CustomsAtDocking, AFightOnArrivalComesFirstAndTheScanWaitsForTheNextDocking) {
  Base::GameWorld& game = startGame();
  ASSERT_NE(takeFromBoard(game, "huntedoutlaw"), nullptr);
  Base::LuaQuest* fight = takeFromBoard(game, "alienatingcliches");
  ASSERT_NE(fight, nullptr);
  Base::PlanetaryObject* planet = stop(game, *fight);
  ASSERT_FALSE(game.mPlayer.mQuestGoods.empty());
  mMovie->ClearInvokes();
  flyTo(game, planet);
  ASSERT_TRUE(game.mSpacefightArena.hasFight()) << "the enemy met the ship on arrival";
  frames(1);
  EXPECT_FALSE(scanOpen());
  for (const auto& record : mMovie->GetInvokes()) EXPECT_NE(record.path, "_root.guiManager.smuggle_start");

  game.mSpacefightArena.decide(Base::SpaceFightResult::EnemyShipDestroyed);
  ASSERT_TRUE(framesUntil([&] { return !game.mSpacefightArena.hasFight(); }, 600));
  EXPECT_FALSE(game.mPlayer.mQuestGoods.empty()) << "the goods are still aboard";
  flyTo(game, planet);
  ASSERT_EQ(game.mPlayerShip.getOrbitedPlanet(), planet);
  EXPECT_TRUE(scanOpen()) << "the customs scan the ship docked after the fight";
}

// ---- a quit in the middle of an arrival ----

// The arrival's save is made as the ship docks, before what the arrival brings on screen. A quit
// with that on screen continues at that docking, and it comes again as it would have; what was
// decided on screen stays decided.
class QuitAtAnArrival : public ContinuedQuests {
protected:
  bool fightOn() { return world().mSpacefightArena.hasFight() && !world().mSpacefightArena.isDecided(); }
  // How often a customs screen opened since the movie's calls were last cleared.
  int scansOpened() const {
    int opened = 0;
    for (const auto& record : mMovie->GetInvokes()) opened += record.path == "_root.guiManager.smuggle_start";
    return opened;
  }
};

// The goods' planet opened its scan; quit with it on screen: the continued game, docked there,
// scans the goods, and getting through pays the job. A scan passed is not asked again, though
// other goods are still aboard.
TEST_F(QuitAtAnArrival, TheCustomsScanOnScreenComesAgainAfterAContinue) {
  Base::GameWorld* world = &startGame();
  Base::LuaQuest* relic = takeFromBoard(*world, "holygrail");
  ASSERT_NE(relic, nullptr);
  Base::LuaQuest* job = takeFromBoard(*world, "huntedoutlaw");
  ASSERT_NE(job, nullptr);
  const std::int32_t scriptId = job->mQuestScriptId;
  Base::PlanetaryObject* target = stop(*world, *job);
  // The board binds the relic for the same planet: both are scanned together and both paid.
  ASSERT_EQ(stop(*world, *relic), target);
  const std::size_t targetIndex = target->getIndex();
  mMovie->ClearInvokes();
  flyTo(*world, target);
  ASSERT_TRUE(scanOpen());
  frames(20);
  EXPECT_EQ(scansOpened(), 1) << "the docking opened one scan";

  mMovie->ClearInvokes();
  world = &continued();
  job = runningQuest(*world, scriptId);
  ASSERT_NE(job, nullptr);
  target = world->mActiveSolarSystem.getPlanet(targetIndex);
  ASSERT_EQ(world->mPlayerShip.getOrbitedPlanet(), target) << "continued docked at the goods' planet";
  ASSERT_TRUE(framesUntil([&] { return scanOpen(); }, 20)) << "the customs scan the goods again";
  frames(20);
  EXPECT_EQ(scansOpened(), 1) << "once";
  const float money = world->mPlayer.getMoney();
  scanUntil(target, false);
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), money + 2200.0f + 3500.0f) << "both jobs' rewards";
  EXPECT_EQ(runningQuest(*world, scriptId), nullptr);
  EXPECT_TRUE(world->mPlayer.mQuestGoods.empty()) << "the goods were handed over";

  // Through the customs and docked on: a later Continue there scans nothing.
  world = &continued();
  frames(5);
  EXPECT_EQ(world->mPlayerShip.getOrbitedPlanet(), world->mActiveSolarSystem.getPlanet(targetIndex));
  EXPECT_FALSE(scanOpen());
}

// The customs decided on screen and the game left before the screen's end, by a quit or a crash:
// the continued game ends the scan as it was decided, neither scanning nor charging again. A bribe
// taken or a scan passed pays the job; a catch fines once, bars the planet, throws the ship out and
// ends the job.
TEST_F(QuitAtAnArrival, AScanDecidedOnScreenEndsAsDecidedAfterAContinue) {
  const struct {
    const char* name;
    bool bribe, caught, saved;
  } decisions[] = {
      {"a bribe taken", true, false, true},
      {"the scan passed", false, false, true},
      {"caught", false, true, true},
      {"caught, then the game killed unsaved", false, true, false},
  };
  for (const auto& decision : decisions) {
    SCOPED_TRACE(decision.name);
    Base::GameWorld* world = &startGame();
    Base::LuaQuest* job = takeFromBoard(*world, "huntedoutlaw");
    ASSERT_NE(job, nullptr);
    const std::int32_t scriptId = job->mQuestScriptId;
    Base::PlanetaryObject* planet = stop(*world, *job);
    const std::size_t planetIndex = planet->getIndex();
    flyTo(*world, planet);
    ASSERT_TRUE(scanOpen());
    const float arrived = world->mPlayer.getMoney();
    if (decision.bribe) {
      const VScaleformValue best(2);
      for (int i = 0; i < 100 && world->mPlayer.getMoney() == arrived; ++i)
        mMovie->ExternalCall("smuggle_bribe", &best, 1);
      ASSERT_FLOAT_EQ(world->mPlayer.getMoney(), arrived - 0.3f * 2 * 1800.0f) << "the bribe is paid";
    } else {
      // Each scan draws anew: scanned until the customs decide as wanted.
      int scans = 0;
      do mMovie->ExternalCall("smuggle_getScanChance");
      while (planet->mCustomsScan.isCaught() != decision.caught && ++scans < 100);
      ASSERT_EQ(planet->mCustomsScan.isCaught(), decision.caught);
    }
    ASSERT_TRUE(scanOpen()) << "the result is on screen";
    const float decided = world->mPlayer.getMoney();

    mMovie->ClearInvokes();
    if (decision.saved) {
      world = &continued();
    } else {
      GameManager::DestroyGameManager();
      world = &startGame(GameMode::LoadGame);
    }
    frames(20);
    EXPECT_EQ(scansOpened(), 0) << "no second scan";
    EXPECT_FALSE(scanOpen());
    planet = world->mActiveSolarSystem.getPlanet(planetIndex);
    EXPECT_EQ(runningQuest(*world, scriptId), nullptr) << "the job is over";
    EXPECT_TRUE(world->mPlayer.mQuestGoods.empty()) << "the goods are gone";
    if (decision.caught) {
      EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), decided - 900.0f) << "the goods' fine, once";
      EXPECT_GT(planet->getRemainingBan(), 29.0) << "the goods' ban and the customs' own";
      EXPECT_EQ(world->mPlayerShip.getOrbitedPlanet(), nullptr) << "thrown out";
    } else {
      EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), decided + 2200.0f) << "the job's reward, nothing charged";
      EXPECT_EQ(planet->getRemainingBan(), 0.0);
      EXPECT_EQ(world->mPlayerShip.getOrbitedPlanet(), planet) << "docked on";
    }
    GameManager::DestroyGameManager();
  }
}

// The enemy waiting at the job's planet attacked as the ship docked with smuggled goods aboard;
// quit during the fight: the continued game meets the enemy first again, and the goods are
// scanned at the docking after the fight, as without the quit.
TEST_F(QuitAtAnArrival, TheFightOnArrivalComesAgainBeforeTheScan) {
  Base::GameWorld* world = &startGame();
  ASSERT_NE(takeFromBoard(*world, "huntedoutlaw"), nullptr);
  Base::LuaQuest* job = takeFromBoard(*world, "alienatingcliches");
  ASSERT_NE(job, nullptr);
  const std::int32_t scriptId = job->mQuestScriptId;
  const std::size_t planetIndex = stop(*world, *job)->getIndex();
  flyTo(*world, stop(*world, *job));
  ASSERT_TRUE(fightOn());

  world = &continued();
  Base::PlanetaryObject* planet = world->mActiveSolarSystem.getPlanet(planetIndex);
  ASSERT_TRUE(framesUntil([&] { return fightOn(); }, 20)) << "the enemy attacks the continued game";
  EXPECT_FALSE(scanOpen()) << "the fight comes first";
  world->mSpacefightArena.decide(Base::SpaceFightResult::EnemyShipDestroyed);
  ASSERT_TRUE(framesUntil([&] { return !world->mSpacefightArena.hasFight(); }, 600));
  EXPECT_EQ(runningQuest(*world, scriptId), nullptr) << "the job is done";
  flyTo(*world, planet);
  ASSERT_EQ(world->mPlayerShip.getOrbitedPlanet(), planet);
  EXPECT_TRUE(scanOpen()) << "the customs scan the ship docked after the fight";
}

// A fight job won, the game quit with the loot question on screen, continued, quit again before
// anything was read and continued once more: the loot question comes again and so does the job's
// closing message with its reward, once, as the game played on shows it; the reward is paid once.
TEST_F(QuitAtAnArrival, AFightJobWonAtItsLootQuestionTellsItsRewardAfterAContinue) {
  Base::GameWorld* world = &startGame();
  Base::LuaQuest* job = takeFromBoard(*world, "alienatingcliches");
  ASSERT_NE(job, nullptr);
  flyTo(*world, stop(*world, *job));
  ASSERT_TRUE(fightOn());
  mAnswerPopups = false;
  world->mSpacefightArena.decide(Base::SpaceFightResult::EnemyShipDestroyed);
  const auto waiting = [&](std::int32_t kind, const std::string& text) {
    for (const Base::Popup& popup : world->mPopupQueue.getPopups())
      if (popup.kind == kind && popup.text.find(text) != std::string::npos) return true;
    return false;
  };
  const std::string reward = "Your reward: 2,200 cr.";
  constexpr std::int32_t LootQuestion = 1;
  ASSERT_TRUE(framesUntil([&] { return waiting(LootQuestion, ""); }, 600)) << "the loot question";
  ASSERT_TRUE(waiting(0, reward)) << "played on, the job's message waits for its turn";
  const float paid = world->mPlayer.getMoney();

  world = &continued();
  frames(3);
  EXPECT_TRUE(waiting(0, reward)) << "continued";
  mMovie->ClearInvokes();
  world = &continued();
  frames(3);
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), paid) << "paid once";
  for (int i = 0; i < 10 && world->mPopupQueue.isPopupOpen(); ++i) {
    const VScaleformValue first(0);
    mMovie->ExternalCall("PopupButtonClicked", &first, 1);
    frames(2);
  }
  std::vector<std::int32_t> kinds;
  int rewardMessages = 0;
  for (const auto& record : mMovie->GetInvokes()) {
    if (record.path != "_root.guiManager.showPopup") continue;
    kinds.push_back(record.args[0].GetArrayElement(0).GetInt());
    rewardMessages += std::string(record.args[0].GetArrayElement(2).GetString()).find(reward) != std::string::npos;
  }
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), LootQuestion), kinds.end()) << "the loot question";
  EXPECT_EQ(rewardMessages, 1) << "the job's message";
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), paid);
}

// A job decided while its message is on screen stays decided through a quit: the fight job whose
// enemy was paid off, the smuggling job whose goods the customs found.
TEST_F(QuitAtAnArrival, AJobDecidedWithItsMessageOpenStaysDecidedAfterAContinue) {
  const struct {
    const char* script;
    bool fight;
  } jobs[] = {{"alienatingcliches", true}, {"huntedoutlaw", false}};
  for (const auto& decided : jobs) {
    SCOPED_TRACE(decided.script);
    mAnswerPopups = true;
    Base::GameWorld* world = &startGame();
    Base::LuaQuest* job = takeFromBoard(*world, decided.script);
    ASSERT_NE(job, nullptr);
    const std::int32_t scriptId = job->mQuestScriptId;
    Base::PlanetaryObject* planet = stop(*world, *job);
    flyTo(*world, planet);
    mAnswerPopups = false;
    if (decided.fight) {
      ASSERT_TRUE(fightOn());
      world->mSpacefightArena.decide(Base::SpaceFightResult::PlayerLostByDiplomacy);
      frames(3);
    } else {
      ASSERT_TRUE(scanOpen());
      scanUntil(planet, true);
    }
    ASSERT_TRUE(world->mPopupQueue.isPopupOpen()) << "the job's message is on screen";

    mAnswerPopups = true;
    world = &continued();
    EXPECT_EQ(runningQuest(*world, scriptId), nullptr) << "the job is over";
    GameManager::DestroyGameManager();
  }
}

}  // namespace
