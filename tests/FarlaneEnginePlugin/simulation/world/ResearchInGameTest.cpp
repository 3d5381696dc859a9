// The player's research in the running game: a scientist in the ship's lab works the current
// project down, a finished ring explores its planets for the flight planner, and each game mode
// starts with its quest.

#include "host/GameNotificationGroup.h"
#include "support/RunningGame.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/Player.h"
#include "simulation/world/Quest.h"
#include "simulation/world/QuestScriptDatabase.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchProject.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

class ResearchInGame : public OrvantaTest::RunningGame {
protected:
  // A scientist hired with the shift plan the game gives it, and a lab of the start ship (one is
  // added when the ship has none).
  Base::CrewMember* scientist(Base::GameWorld& world) {
    Base::ShipInterior& interior = world.mPlayerShip.interior();
    if (!interior.hasRoomsOfKind(Base::TempRooms::ScienceLab, 1, true)) {
      const Base::RoomType& lab = *world.mShipCatalogue.getCurrentRoomType(Base::TempRooms::ScienceLab);
      bool placed = false;
      for (int column = 0; column < 20 && !placed; ++column)
        for (int row = 0; row < 10 && !placed; ++row)
          placed = interior.canPlaceRoom(column, lab.mPlacementFlag, row, lab.mWidth, nullptr) &&
                   interior.addRoom(column, row, lab, true);
      EXPECT_TRUE(placed) << "no place for a lab";
    }
    Base::CrewMember* member = hireCrewMember(Base::TempSkills::DoScienceSkill);
    if (!member) return nullptr;
    return member;
  }
  // The crew works its science shifts in flight: the ship leaves its planet and, without a pilot,
  // the flight check stops it where it is.
  void underWay(Base::GameWorld& game) {
    Base::PlanetaryObject* target = game.mPlanetaryObjects[1];
    game.mPlayer.startFlight(false, game.mPlayerShip.calculateTrajectoryToPlanet(target, 1.0f, 0.0f));
    frames(2);
    GameManager::GlobalManager().getNotificationGroup().checkFlightRequirements();
    ASSERT_EQ(game.mPlayerShip.getMovementState(), Base::PlayerShip::MovementState::Drift);
  }
  const Base::ResearchProject* ring(Base::GameWorld& world, int key) {
    const Base::SolarSystemCoordinate here = world.mCurrentSolarSystem;
    const int n = world.research().findProject(Base::ResearchType::SolarSystemRing, key, here.sectorX, here.sectorY,
                                               here.systemIndex);
    return n < 0 ? nullptr : &world.research().projects(Base::ResearchType::SolarSystemRing)[static_cast<std::size_t>(n)];
  }
  // Frames at the fastest speed until done() holds or `days` of game time have passed.
  bool runDays(GameManager& manager, double days, const std::function<bool()>& done) {
    Base::GameWorld& game = world();
    const double end = game.getGameTime() + days;
    manager.setTimeSpeed(3, true);
    while (!done() && game.getGameTime() < end) frames(1);
    return done();
  }
};

TEST_F(ResearchInGame, AScientistFinishesTheMiddleRingWhichOpensItsPlanetsForFlight) {
  GameManager& manager = running(GameMode::NewGame);
  Base::GameWorld& game = world();
  ASSERT_NE(scientist(game), nullptr);
  underWay(game);
  const Base::ResearchProject* middle = ring(game, 1);
  ASSERT_NE(middle, nullptr);
  ASSERT_FALSE(middle->isFinished());
  Base::ResearchProject project = *middle;
  game.research().startProject(project);
  frames(3);

  std::vector<Base::PlanetaryObject*> unexplored;
  for (Base::PlanetaryObject* body : game.getPlanetaryObjects())
    if (!body->mExplored) unexplored.push_back(body);
  ASSERT_FALSE(unexplored.empty());

  int finished = 0;
  Quill::QuillBase::Callback<void (*)(const Base::ResearchProject*)> onFinished;
  struct Counter {
    int* count;
    void count1(const Base::ResearchProject*) { ++*count; }
  } counter{&finished};
  onFinished.bind<&Counter::count1>(&counter);
  onFinished.connect(game.mResearchFinishedSignal);
  // What the research screen shows: the remaining time at the crew's science average.
  const float science = game.mPlayer.getTaskSkillAverage(Base::TempSkills::DoScienceSkill);
  ASSERT_GT(science, 0.0f);
  const double shown = project.remainingTime / (game.research().getSpeedFactor() * science);
  const double start = game.getGameTime();
  ASSERT_TRUE(runDays(manager, shown, [&] { return ring(game, 1)->isFinished(); }))
      << "remaining " << ring(game, 1)->remainingTime << " after " << game.getGameTime() - start << " of " << shown;
  onFinished.disconnectAll();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(game.research().currentType(), Base::ResearchType::InvalidResearch);
  EXPECT_TRUE(game.mActiveSolarSystem.mRingResearched[1]);
  EXPECT_TRUE(std::any_of(unexplored.begin(), unexplored.end(), [](auto* body) { return body->mExplored; }))
      << "a planet of the middle ring is explored";
}

TEST_F(ResearchInGame, WithoutACurrentProjectTheLabHasNothingToDo) {
  running(GameMode::NewGame);
  Base::GameWorld& game = world();
  ASSERT_NE(scientist(game), nullptr);
  underWay(game);
  const Base::ResearchProject* inner = ring(game, 0);
  ASSERT_NE(inner, nullptr);
  const float before = inner->remainingTime;
  frames(200);
  EXPECT_EQ(ring(game, 0)->remainingTime, before);
  Base::ResearchProject project = *inner;
  game.research().startProject(project);
  frames(200);
  EXPECT_LT(ring(game, 0)->remainingTime, before) << "once current, the lab works on it";
}

// The lab finishes each material in turn; the wait is cut short, the rest is the game's own path.
TEST_F(ResearchInGame, FinishedTechnologiesChangeTheShipAndTheResearch) {
  GameManager& manager = running(GameMode::NewGame);
  Base::GameWorld& game = world();
  ASSERT_NE(scientist(game), nullptr);
  underWay(game);
  Base::Research& research = game.research();
  auto finishMaterials = [&](std::initializer_list<int> keys) {
    for (int key : keys) {
      const int n = research.findProject(Base::ResearchType::Rooms, key, Base::SolarSystemCoordinate::None,
                                         Base::SolarSystemCoordinate::None, Base::SolarSystemCoordinate::None);
      ASSERT_GE(n, 0);
      Base::ResearchProject material = research.projects(Base::ResearchType::Rooms)[static_cast<std::size_t>(n)];
      research.startProject(material);
      research.setCurrentRemainingTime(0.001f);
      ASSERT_TRUE(runDays(manager, 2.0, [&] { return research.currentType() == Base::ResearchType::InvalidResearch; }))
          << "material " << key;
    }
  };

  // Evade Actualizer: the fight values.
  ASSERT_FLOAT_EQ(game.mPlayerShip.getFightValueFactor(0), 1.0f);
  finishMaterials({15, 24});
  const float evade[] = {1.2f, 1.2f, 1.1f, 1.2f, 1.2f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(game.mPlayerShip.getFightValueFactor(i), evade[i]) << i;

  // Quick Tech: faster research.
  ASSERT_FLOAT_EQ(research.getSpeedFactor(), Base::Research::BaseSpeedFactor);
  finishMaterials({14, 22});
  EXPECT_FLOAT_EQ(research.getSpeedFactor(), Base::Research::QuickTechSpeedFactor);

  // Solar Unlock: every ring of the current system is explored.
  ASSERT_FALSE(ring(game, 2)->isFinished());
  finishMaterials({19, 21});
  for (int key = 0; key < 3; ++key) EXPECT_TRUE(ring(game, key)->isFinished()) << "ring " << key;
  EXPECT_TRUE(game.mActiveSolarSystem.mRingResearched[2]);
  for (Base::PlanetaryObject* body : game.getPlanetaryObjects()) EXPECT_TRUE(body->mExplored);
}

struct StartQuestCase {
  GameMode::Enum mode;
  std::int32_t questId;  // 0: none
};

class StartQuest : public ResearchInGame, public ::testing::WithParamInterface<StartQuestCase> {};

TEST_P(StartQuest, EachModeStartsItsQuest) {
  running(GetParam().mode);
  Base::GameWorld& game = world();
  std::vector<std::int32_t> ids;
  for (const auto& quest : game.mPlayer.getQuests())
    if (auto* script = dynamic_cast<const Base::Quest*>(quest.get())) ids.push_back(script->mQuestScriptId);
  // The campaign's script goes on to start its first chapter.
  if (GetParam().questId == 0) {
    EXPECT_TRUE(ids.empty());
  } else {
    EXPECT_TRUE(!ids.empty() && ids.front() == GetParam().questId) << ids.size();
  }
  EXPECT_FLOAT_EQ(game.mPlayer.getMoney(), Base::GameWorld::StartCapital);
  const bool epic = GetParam().mode == GameMode::NewEpicQuestGame;
  const Base::ResearchProject* middle = ring(game, 1);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->isFinished(), epic) << "the epic quest starts with the middle ring explored";
  EXPECT_EQ(game.mActiveSolarSystem.mRingResearched[1], epic);
}

INSTANTIATE_TEST_SUITE_P(Modes, StartQuest,
                         ::testing::Values(StartQuestCase{GameMode::NewGame, 0},
                                           StartQuestCase{GameMode::NewCampaignGame,
                                                          Base::QuestScriptDatabase::CampaignId},
                                           StartQuestCase{GameMode::NewEpicQuestGame, Base::QuestScriptDatabase::EpicId}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.mode)); });

}  // namespace
