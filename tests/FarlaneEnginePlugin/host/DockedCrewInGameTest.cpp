// The crew of a running game at a station and through a ship purchase: the generated planets hold
// their station places, docking puts the crew on them and tells the screens and figures, a crew
// docked for weeks lives on them, rooms closed to the crew are passed over, and a bought ship takes
// the whole crew aboard.
#include "interface/PlayerShipUISync.h"

#include "support/RunningGame.h"
#include "support/SignalRecorder.h"
#include "host/GameWorldSession.h"
#include "presentation/CrewCharacterManager.h"
#include "presentation/BubbleComponent.h"
#include "presentation/CharacterComponent.h"
#include "presentation/CrewPresentation.h"
#include "presentation/ShipFigureHost.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/world/GameWorld.h"

#include "framework/TransactionType.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::CharacterActivity;
using Quill::FarlaneBase::CrewMember;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::FarlaneBase::SpaceStationEnvironment;
using Quill::FarlaneBase::TaskEnvironments;

// Each hired member's getCrewState() is compared with this value after twenty docked days, so
// every member must end in some other state.
constexpr std::uint32_t Dead = 4;  // CrewState::Dead

// Each test starts from a running new campaign game with one frame already run. The fixture keeps
// the manager and its world so the helpers below can reach the ship, the player, the clock and the
// crew figures.
class DockedCrewInGame : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    // The base SetUp must run before running(). The extra frame is run before the world pointer is
    // taken, so every test starts from a game that has already advanced once.
    RunningGame::SetUp();
    manager = &running(GameMode::NewCampaignGame, 1);
    frames(1);
    game = &world();
  }
  // Hires count members through the base fixture, giving member i the index i and the number 101 +
  // i. Three members get 101, 102 and 103. An entry can be null, which is why the tests assert
  // each member before using it.
  std::vector<CrewMember*> hireCrew(int count) {
    std::vector<CrewMember*> crew;
    for (int i = 0; i < count; ++i) crew.push_back(hireCrewMember(static_cast<std::int32_t>(i), 101u + i));
    return crew;
  }
  // Null once the ship has left orbit, for example after leaveOrbit(). Tests that need a station
  // assert it first.
  PlanetaryObject* docked() const { return game->mPlayerShip.getOrbitedPlanet(); }
  // Another body with a station than the one the ship orbits.
  PlanetaryObject* otherStation() const {
    // Takes the first body, in the world's order, that is not the orbited one and has a built
    // station. If there is none it returns null, and the caller asserts on that.
    for (PlanetaryObject* body : game->getPlanetaryObjects())
      if (body != docked() && body->getStationEnvironment().built()) return body;
    return nullptr;
  }
  CrewCharacterManager* figures() const {
    // If crewFigures is missing or is not a CrewPresentation, the helper returns null rather than
    // failing. Callers assert before they dereference it.
    auto* crew = dynamic_cast<CrewPresentation*>(manager->getPresentation().crewFigures.get());
    return crew ? crew->manager() : nullptr;
  }
  // Game days at the clock's speed, in frames of the fixture's step.
  void days(double count) {
    // The end is fixed before the loop, so whole frames run until game time reaches it. The last
    // frame can overshoot by up to one frame's worth of game time.
    const double end = game->getGameTime() + count;
    while (game->getGameTime() < end) frames(1);
  }

  // Both are set in SetUp before every test, and the helpers assume they are non-null.
  GameManager* manager = nullptr;
  GameWorld* game = nullptr;
};

}  // namespace

// The first body is the cataport, so its built environment is the cataport one. Every other body
// has its station built instead. Each built environment has 128 places, names its body as owner
// and is the one the body offers, while the other environment stays unbuilt.
TEST_F(DockedCrewInGame, EveryGeneratedBodyHoldsItsPlacesTheCataportInItsSecondEnvironment) {
  const std::vector<PlanetaryObject*> bodies = game->getPlanetaryObjects();
  ASSERT_GT(bodies.size(), 1u);
  for (std::size_t n = 0; n < bodies.size(); ++n) {
    SCOPED_TRACE(bodies[n]->getName());
    SpaceStationEnvironment& built = n == 0 ? bodies[n]->getCataportEnvironment() : bodies[n]->getStationEnvironment();
    SpaceStationEnvironment& other = n == 0 ? bodies[n]->getStationEnvironment() : bodies[n]->getCataportEnvironment();
    EXPECT_TRUE(built.built());
    EXPECT_EQ(built.placeCount(), 128u);
    EXPECT_EQ(built.mOwnerPlanet, bodies[n]);
    EXPECT_FALSE(other.built());
    EXPECT_EQ(bodies[n]->offeredTaskEnvironment(), &built);
  }
  EXPECT_TRUE(bodies[0]->isCataport());
}

TEST_F(DockedCrewInGame, HiredAtTheStationAndDockingAgainTheCrewStandsOnTheStationsPlaces) {
  ASSERT_NE(docked(), nullptr);
  ASSERT_EQ(game->mPlayer.getTaskEnvironmentKind(), TaskEnvironments::SpaceStation);
  std::vector<CrewMember*> crew = hireCrew(2);
  for (CrewMember* member : crew) {
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->needSystem().environment(), docked()->offeredTaskEnvironment());
  }

  // The recorder is attached before the orbit changes, so both signals land in seen in order:
  // flight when leaving, then station when arriving.
  OrvantaTest::SignalRecorder<std::int32_t> heard(game->mPlayer.mTaskEnvironmentChangedSignal);
  PlanetaryObject* next = otherStation();
  ASSERT_NE(next, nullptr);
  game->mPlayerShip.leaveOrbit();
  // Leaving orbit moves the crew to the ship's flight environment at once, before any frame runs.
  for (CrewMember* member : crew) EXPECT_EQ(member->needSystem().environment(), game->mPlayerShip.flightEnvironment());
  game->mPlayerShip.enterOrbit(next);
  // The checks after this come after one frame, so they accept changes made either in enterOrbit
  // or during that frame.
  frames(1);

  ASSERT_EQ(heard.count(), 2u);
  EXPECT_EQ(std::get<0>(heard.seen[0]), TaskEnvironments::SpaceFlight);
  EXPECT_EQ(std::get<0>(heard.seen[1]), TaskEnvironments::SpaceStation);
  for (CrewMember* member : crew) EXPECT_EQ(member->needSystem().environment(), &next->getStationEnvironment());
  ASSERT_NE(figures(), nullptr);
  EXPECT_EQ(figures()->environment(), TaskEnvironments::SpaceStation);
}

TEST_F(DockedCrewInGame, ACrewDockedForTwentyDaysLivesOnTheStationsActivities) {
  std::vector<CrewMember*> crew = hireCrew(3);
  // The offered environment must be a station here. The addresses of its activities form the set
  // that each member's current activity is looked up in.
  const SpaceStationEnvironment* station = dynamic_cast<SpaceStationEnvironment*>(docked()->offeredTaskEnvironment());
  ASSERT_NE(station, nullptr);
  std::set<const CharacterActivity*> places;
  for (const CharacterActivity& place : station->stationActivities()) places.insert(&place);

  // A faster clock makes the twenty game days pass in fewer frames.
  game->mClock.mSpeed = 40.0f;
  std::set<CrewMember*> usedStation;
  const double end = game->getGameTime() + 20.0;
  // A member counts as soon as any frame finds it on a station activity. Members are only ever
  // added, so one visit is enough.
  while (game->getGameTime() < end) {
    frames(1);
    for (CrewMember* member : crew)
      if (places.count(member->needSystem().currentActivity())) usedStation.insert(member);
  }
  for (CrewMember* member : crew) {
    SCOPED_TRACE(member->getName());
    EXPECT_NE(member->getCrewState(), Dead);
    EXPECT_TRUE(member->isEmployed());
    EXPECT_TRUE(usedStation.count(member)) << "never on a station place";
  }
  EXPECT_EQ(game->mPlayer.getNumberOfLivingCrewMembers(), 3);
}

TEST_F(DockedCrewInGame, RoomsClosedToTheCrewArePassedOverInFlight) {
  std::vector<CrewMember*> crew = hireCrew(2);
  // The assignment replaces each room's option flags with ClosedToCrew alone, dropping any other
  // flags the room had.
  for (auto& room : game->mPlayerShip.interior().rooms()) room->mOptionFlags = Quill::FarlaneBase::Room::ClosedToCrew;
  game->mPlayerShip.leaveOrbit();
  game->mClock.mSpeed = 10.0f;
  const double end = game->getGameTime() + 1.0;
  while (game->getGameTime() < end) {
    frames(1);
    for (CrewMember* member : crew) {
      const CharacterActivity* activity = member->needSystem().targetActivity();
      // A target whose owner context has no room is allowed. ASSERT stops the test on the first
      // frame in which any member targets a room.
      ASSERT_TRUE(!activity || !activity->mOwnerContext.mRoom) << member->getName() << " went into a closed room";
    }
  }
}

TEST_F(DockedCrewInGame, ABoughtShipTakesTheWholeCrewAboardWithTheirFiguresAndPlaces) {
  auto* screen = UISync::mRegistry.get<PlayerShipUISync>(UISyncType::PlayerShip);
  ASSERT_NE(screen, nullptr);
  // The lookup is guarded, so a start away from orbit fails on the assertion below rather than on
  // a null dereference.
  Quill::FarlaneBase::Shipyard* yard = docked() ? docked()->getShipyard() : nullptr;
  ASSERT_NE(yard, nullptr) << "the campaign starts at a yard";
  std::vector<CrewMember*> crew = hireCrew(3);
  // The dearest model on offer that is not the current one.
  const Quill::FarlaneBase::ShipModel* bigger = nullptr;
  // Picks the highest mPrice among offers with stock left, a model, and an id other than the
  // current ship's. With the current model at 500 and other offers at 100 and 300, the one at 300
  // is chosen.
  for (const auto& offer : yard->shipOffers())
    if (offer.count > 0 && offer.shipModel && offer.shipModel->mId != game->mPlayerShip.getShipModel().mId &&
        (!bigger || offer.shipModel->mPrice > bigger->mPrice))
      bigger = offer.shipModel;
  ASSERT_NE(bigger, nullptr);
  // Four times the price is added as a Trade transaction, so the purchase is well covered.
  game->mPlayer.addMoney(bigger->mPrice * 4.0f, Quill::FarlaneBase::TransactionType::Trade);

  // The movie passes the screen's shipOffset plus the model id. With an offset of 10 and an id of
  // 3, it sends 13.
  mMovie->ExternalCall("BoughtShip", {VScaleformValue(screen->shipOffset() + bigger->mId)});
  ASSERT_EQ(game->mPlayerShip.getShipModel().mId, bigger->mId);
  auto* shipPresentation = dynamic_cast<ShipFigureHost*>(manager->getPresentation().playerShip.get());
  ASSERT_NE(shipPresentation, nullptr);
  // The old model is kept so the wait below can tell the new one apart.
  VisObject3D_cl* oldModel = shipPresentation->shipModelObject();
  // The new model comes from a background load; the figures go into it when it is there.
  ASSERT_TRUE(framesUntil([&] {
    VisObject3D_cl* model = shipPresentation->shipModelObject();
    CharacterComponent* figure = figures() ? figures()->figure(0) : nullptr;
    // Only figure 0 is waited for here; the loop below checks every member.
    return model && model != oldModel && figure && figure->shipBody() && figure->shipBody()->GetParent() == model;
  }));
  VisObject3D_cl* model = shipPresentation->shipModelObject();
  // Runs a tenth of a game day at the current clock speed before the per-member checks.
  days(0.1);

  EXPECT_EQ(game->mPlayer.getNumberOfCrewMembers(), 3);
  const Quill::FarlaneBase::ShipInterior& interior = game->mPlayerShip.interior();
  for (std::size_t slot = 0; slot < crew.size(); ++slot) {
    CrewMember* member = crew[slot];
    SCOPED_TRACE(member->getName());
    EXPECT_TRUE(member->isEmployed());
    EXPECT_FALSE(member->isDetached());
    EXPECT_TRUE(member->isActive());
    EXPECT_EQ(member->needSystem().environment(), docked()->offeredTaskEnvironment());
    // A cell with zero flags at the member's worker column and row counts as outside the new
    // ship's interior.
    EXPECT_NE(interior.cell(member->workerColumn(), member->workerRow()).mFlags, 0) << "not standing in the new ship";
    CharacterComponent* figure = figures()->figure(static_cast<int>(slot));
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->shipBody()->GetParent(), model);
    BubbleComponent* bubble = CrewCharacterManager::bubbleOf(*figure);
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(bubble->quad(), nullptr) << "the mood bubble went with the old ship";
    EXPECT_EQ(bubble->quad()->GetParent(), model);
  }
  // The crew keeps living: the clock's ticks and the deaths still reach the player.
  game->mClock.mSpeed = 20.0f;
  // Three more game days at speed 20 must pass with all three members still living.
  days(3.0);
  EXPECT_EQ(game->mPlayer.getNumberOfLivingCrewMembers(), 3);
}
