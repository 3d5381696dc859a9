// The crew of a running game at a station and through a ship purchase: the generated planets hold
// their station places, docking puts the crew on them and tells the screens and figures, a crew
// docked for weeks lives on them and the sick get well in the station's hospital, rooms closed in
// the room info to the crew or to passengers are passed over by them, a bought ship takes the
// whole crew aboard, and a crew in flight lives on what its own rooms offer.
#include "interface/PlayerShipUISync.h"

#include "support/RunningGame.h"
#include "support/SignalRecorder.h"
#include "host/Game.h"
#include "control/GameWorldSession.h"
#include "presentation/CrewCharacterManager.h"
#include "presentation/BubbleComponent.h"
#include "presentation/CharacterComponent.h"
#include "presentation/CrewPresentation.h"
#include "presentation/PlayerShip.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/Passenger.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include "framework/TransactionType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::CharacterActivity;
using Quill::FarlaneBase::CrewMember;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::Passenger;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::FarlaneBase::Room;
using Quill::FarlaneBase::RoomType;
using Quill::FarlaneBase::SpaceStationEnvironment;
using Quill::FarlaneBase::TaskEnvironments;

constexpr std::uint32_t Dead = 4;  // CrewState::Dead

class DockedCrewInGame : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    manager = &running(GameMode::NewCampaignGame, 1);
    frames(1);
    game = &world();
  }
  std::vector<CrewMember*> hireCrew(int count) {
    std::vector<CrewMember*> crew;
    for (int i = 0; i < count; ++i) crew.push_back(hireCrewMember(static_cast<std::int32_t>(i), 101u + i));
    return crew;
  }
  PlanetaryObject* docked() const { return game->mPlayerShip.getOrbitedPlanet(); }
  // Another body with a station than the one the ship orbits.
  PlanetaryObject* otherStation() const {
    for (PlanetaryObject* body : game->getPlanetaryObjects())
      if (body != docked() && body->getStationEnvironment().built()) return body;
    return nullptr;
  }
  CrewCharacterManager* figures() const {
    auto* crew = dynamic_cast<CrewPresentation*>(manager->getPresentation().crewFigures.get());
    return crew ? crew->manager() : nullptr;
  }
  // Game days at the clock's speed, in frames of the fixture's step.
  void days(double count) {
    const double end = game->getGameTime() + count;
    while (game->getGameTime() < end) frames(1);
  }
  // Game days at `speed` times the normal speed, until `done` holds; whether it came to hold.
  bool daysUntil(double count, float speed, const std::function<bool()>& done) {
    const double end = game->getGameTime() + count;
    while (game->getGameTime() < end) {
      game->mClock.mSpeed = Game::NormalGameTimeFactor * speed;
      frames(1);
      if (done()) return true;
    }
    return false;
  }
  // As the player does it: the room clicked in the ship view (elsewhere in the room when a crew
  // member stands where the click went, which selects the member), then one of the room info's
  // boxes ticked or cleared (8 closes the room to the crew, 9 to passengers).
  void closeInRoomInfo(Room& room, int box, bool closed) {
    auto* screen = UISync::mRegistry.get<PlayerShipUISync>(UISyncType::PlayerShip);
    auto* ship = dynamic_cast<PlayerShip*>(manager->getPresentation().playerShip.get());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(ship, nullptr);
    manager->getStateMachine().setExclusiveState(Quill::QuillBase::GameState::ShipView,
                                                 Quill::QuillBase::GameStateGroup::View);
    frames(1);
    const float cell = game->mPlayerShip.interior().getCellWidth();
    const hkvVec3 centre = ship->cellToLocal(room.mColumn, room.mRow, room.mWidth);
    const float left = centre.x - static_cast<float>(room.mWidth) * cell * 0.5f;
    for (float share = 0.1f; share < 1.0f && screen->selectedRoom() != &room; share += 0.2f) {
      const PlayerShip::PlanePoint spot{left + share * static_cast<float>(room.mWidth) * cell, centre.z};
      const PlayerShip::GridCell under = ship->planeToCell(spot);
      std::uint8_t handled = 0;
      ship->mClickSignal.emit(spot.u, spot.v, under.column, under.row, &handled);
    }
    ASSERT_EQ(screen->selectedRoom(), &room);
    const VScaleformValue args[] = {VScaleformValue(box), VScaleformValue(closed ? 1 : 0)};
    mMovie->ExternalCall("roomInfo_Checkbox", args, 2);
  }
  // The rooms of the ship the room info can close to passengers: all but their cabins and bays.
  std::vector<Room*> closableToPassengers() const {
    std::vector<Room*> rooms;
    for (const auto& room : game->mPlayerShip.interior().rooms())
      if (room->mKind != Quill::FarlaneBase::TempRooms::PassengerCabin &&
          room->mKind != Quill::FarlaneBase::TempRooms::PassengerBay)
        rooms.push_back(room.get());
    return rooms;
  }

  GameManager* manager = nullptr;
  GameWorld* game = nullptr;
};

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

  OrvantaTest::SignalRecorder<std::int32_t> heard(game->mPlayer.mTaskEnvironmentChangedSignal);
  PlanetaryObject* next = otherStation();
  ASSERT_NE(next, nullptr);
  game->mPlayerShip.leaveOrbit();
  for (CrewMember* member : crew) EXPECT_EQ(member->needSystem().environment(), game->mPlayerShip.flightEnvironment());
  game->mPlayerShip.enterOrbit(next);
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
  ASSERT_NE(docked(), nullptr);
  const SpaceStationEnvironment* station = &docked()->getStationEnvironment();
  ASSERT_EQ(docked()->offeredTaskEnvironment(), station);
  std::set<const CharacterActivity*> places;
  for (const CharacterActivity& place : station->stationActivities()) places.insert(&place);

  std::set<CrewMember*> usedStation;
  const double end = game->getGameTime() + 20.0;
  while (game->getGameTime() < end) {
    game->mClock.mSpeed = Game::NormalGameTimeFactor * 40.0f;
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

// What each environment keeps of its activities by need (which the crew's choice at a station
// reads on every tick) is what a walk of its entries finds, while the crew lives docked, rooms come
// and go in the ship, and the ship leaves its orbit.
TEST_F(DockedCrewInGame, TheActivitiesKeptByNeedAreWhatAWalkOfTheEnvironmentFinds) {
  using Quill::FarlaneBase::TaskEnvironment;
  hireCrew(3);
  const auto expectFresh = [](const TaskEnvironment& environment, const char* which) {
    for (std::uint32_t need = 0; need < Quill::FarlaneBase::TempNeeds::NumberOfNeeds; ++need) {
      std::vector<std::pair<const CharacterActivity*, std::uint32_t>> walked, kept;
      for (const TaskEnvironment::Entry& entry : environment.entries())
        for (const CharacterActivity* activity : entry.mActivities) {
          const auto& effects = activity->mNeedEffects;
          const auto first = std::find_if(effects.begin(), effects.end(), [&](const auto& e) { return e.mNeedId == need; });
          if (first != effects.end()) walked.emplace_back(activity, static_cast<std::uint32_t>(first - effects.begin()));
        }
      for (const TaskEnvironment::NeedServer& server : environment.activitiesAffecting(need))
        kept.emplace_back(server.activity, server.effect);
      ASSERT_EQ(kept, walked) << which << ", need " << need;
    }
  };
  Quill::FarlaneBase::ShipInterior& interior = game->mPlayerShip.interior();
  const auto expectAllFresh = [&] {
    expectFresh(interior.mFlightActivities, "flight");
    expectFresh(interior.mFightActivities, "fight");
    if (docked()) expectFresh(docked()->getStationEnvironment(), "station");
  };
  ASSERT_NE(docked(), nullptr);
  ASSERT_FALSE(docked()->getStationEnvironment().activitiesAffecting(Quill::FarlaneBase::TempNeeds::NeedForFood).empty());
  ASSERT_FALSE(daysUntil(1.0, 20.0f, [&] {
    expectAllFresh();
    return HasFatalFailure();
  }));
  // Rooms with places of their own come into the ship and one goes again.
  Room* added = installRoom([](const RoomType& type) {
    return !type.mWeapon.present() &&
           std::any_of(type.mActivities.begin(), type.mActivities.end(), [](const auto& slot) { return !slot.empty(); });
  });
  ASSERT_NE(added, nullptr);
  expectAllFresh();
  interior.removeRoom(added);
  expectAllFresh();
  game->mPlayerShip.leaveOrbit();
  ASSERT_FALSE(daysUntil(1.0, 20.0f, [&] {
    expectAllFresh();
    return HasFatalFailure();
  }));
}

TEST_F(DockedCrewInGame, RoomsClosedToTheCrewInTheRoomInfoArePassedOverInFlight) {
  std::vector<CrewMember*> crew = hireCrew(2);
  // The start ship has no room of that kind: a bed, table or shower is put in as the yard would.
  ASSERT_NE(installRoom([](const RoomType& type) {
              return !type.mWeapon.present() &&
                     std::any_of(type.mActivities.begin(), type.mActivities.end(),
                                 [](const auto& slot) { return !slot.empty(); });
            }),
            nullptr);
  // The rooms' own places: what needs lead to; work at tasks goes on.
  std::set<const CharacterActivity*> roomPlaces;
  for (const auto& room : game->mPlayerShip.interior().rooms()) {
    closeInRoomInfo(*room, 8, true);
    ASSERT_EQ(room->mOptionFlags, Room::ClosedToCrew);
    for (int slot = 0; slot < Room::ActivitySlots; ++slot)
      if (const CharacterActivity* place = room->activity(slot)) roomPlaces.insert(place);
  }
  ASSERT_FALSE(roomPlaces.empty());
  game->mPlayerShip.leaveOrbit();
  const auto inRoomPlace = [&] {
    for (CrewMember* member : crew)
      if (roomPlaces.count(member->needSystem().targetActivity())) return true;
    return false;
  };
  // Days long enough for the crew's needs to lead them there when it is open.
  EXPECT_FALSE(daysUntil(3.0, 10.0f, inRoomPlace)) << "a crew member went to a place in a room closed to the crew";
  // Opened again, the same places are taken: the closing was what kept the crew out.
  for (const auto& room : game->mPlayerShip.interior().rooms()) closeInRoomInfo(*room, 8, false);
  EXPECT_TRUE(daysUntil(3.0, 10.0f, inRoomPlace));
}

TEST_F(DockedCrewInGame, RoomsClosedToPassengersInTheRoomInfoArePassedOverByPassengers) {
  // Seats for the passengers and a toilet, as the yard would put them in.
  ASSERT_NE(installRoom([](const RoomType& type) { return type.mKind == Quill::FarlaneBase::TempRooms::PassengerCabin; }),
            nullptr);
  const auto passengerUse = [](std::int32_t activity) {
    return std::find(std::begin(Passenger::Activities), std::end(Passenger::Activities), activity) !=
           std::end(Passenger::Activities);
  };
  ASSERT_NE(installRoom([](const RoomType& type) {
              return std::any_of(type.mActivities.begin(), type.mActivities.end(), [](const auto& slot) {
                return slot.mActivity == Quill::FarlaneBase::TempActivities::TakingDump_Toilet;
              });
            }),
            nullptr);
  std::set<const CharacterActivity*> closedPlaces;
  for (Room* room : closableToPassengers()) {
    closeInRoomInfo(*room, 9, true);
    ASSERT_EQ(room->mOptionFlags, Room::ClosedToPassengers);
    for (int slot = 0; slot < Room::ActivitySlots; ++slot)
      if (const CharacterActivity* place = room->activity(slot); place && passengerUse(place->mActivityId))
        closedPlaces.insert(place);
  }
  ASSERT_FALSE(closedPlaces.empty());

  // A mission's passengers, hungry and in need of the toilet, on a flight.
  constexpr std::uint32_t Mission = 4711;
  ASSERT_TRUE(game->mPlayer.addPassengers(2, Mission));
  game->mPlayerShip.leaveOrbit();
  const auto needy = [&] {
    game->mPlayer.increasePassengerNeed(Mission, Quill::FarlaneBase::TempNeeds::NeedForFood, 0.9f, 0.9f, 2);
    game->mPlayer.increasePassengerNeed(Mission, Quill::FarlaneBase::TempNeeds::NeedForToilet, 0.9f, 0.9f, 2);
  };
  needy();
  const auto inClosedPlace = [&] {
    for (const auto& passenger : game->mPlayer.getPassengers())
      if (closedPlaces.count(passenger->needSystem().targetActivity())) return true;
    return false;
  };
  EXPECT_FALSE(daysUntil(1.5, 10.0f, inClosedPlace)) << "a passenger went to a place in a room closed to passengers";
  for (const auto& passenger : game->mPlayer.getPassengers()) EXPECT_NE(passenger->seat(), nullptr) << "seated";

  // Opened again, the passengers go there: the closing was what kept them out.
  for (Room* room : closableToPassengers()) closeInRoomInfo(*room, 9, false);
  needy();
  EXPECT_TRUE(daysUntil(1.5, 10.0f, inClosedPlace));
}

TEST_F(DockedCrewInGame, ASickCrewMemberDockedGetsWellInTheStationsHospital) {
  CrewMember* member = hireCrew(1).front();
  ASSERT_NE(member, nullptr);
  ASSERT_NE(docked(), nullptr);
  member->setCrewState(Quill::FarlaneBase::CrewState::Sick);
  const double fellSick = game->getGameTime();
  const double wouldRecover = fellSick + member->recoveryTime();
  ASSERT_GE(member->recoveryTime(), 2.0f);

  const auto inHospital = [&] {
    const CharacterActivity* place = member->needSystem().currentActivity();
    return place && place->mActivityId == Quill::FarlaneBase::TempActivities::Hospital;
  };
  // The sickness's needs lead to the station's hospital (or to its ice parlour, drawn by chance).
  ASSERT_TRUE(daysUntil(1.5, 10.0f, inHospital)) << "never in the station's hospital";
  bool ofTheStation = false;
  for (const CharacterActivity& place : docked()->getStationEnvironment().stationActivities())
    ofTheStation = ofTheStation || &place == member->needSystem().currentActivity();
  EXPECT_TRUE(ofTheStation) << "a place of the docked station";
  EXPECT_LE(member->recoveryTime(), 0.0f) << "the hospital takes four days off the sickness";
  // Well at the next tick, days before the sickness would have run its course.
  ASSERT_TRUE(daysUntil(0.05, 1.0f, [&] { return member->getCrewState() == Quill::FarlaneBase::CrewState::Normal; }));
  EXPECT_LT(game->getGameTime(), wouldRecover - 0.4);
}

TEST_F(DockedCrewInGame, ABoughtShipTakesTheWholeCrewAboardWithTheirFiguresAndPlaces) {
  auto* screen = UISync::mRegistry.get<PlayerShipUISync>(UISyncType::PlayerShip);
  ASSERT_NE(screen, nullptr);
  Quill::FarlaneBase::Shipyard* yard = docked() ? docked()->getShipyard() : nullptr;
  ASSERT_NE(yard, nullptr) << "the campaign starts at a yard";
  std::vector<CrewMember*> crew = hireCrew(3);
  // The dearest model on offer that is not the current one.
  const Quill::FarlaneBase::ShipModel* bigger = nullptr;
  for (const auto& offer : yard->shipOffers())
    if (offer.count > 0 && offer.shipModel && offer.shipModel->mId != game->mPlayerShip.getShipModel().mId &&
        (!bigger || offer.shipModel->mPrice > bigger->mPrice))
      bigger = offer.shipModel;
  ASSERT_NE(bigger, nullptr);
  game->mPlayer.addMoney(bigger->mPrice * 4.0f, Quill::FarlaneBase::TransactionType::Trade);

  const VScaleformValue item(screen->shipOffset() + bigger->mId);
  mMovie->ExternalCall("BoughtShip", &item, 1);
  ASSERT_EQ(game->mPlayerShip.getShipModel().mId, bigger->mId);
  auto* shipPresentation = dynamic_cast<PlayerShip*>(manager->getPresentation().playerShip.get());
  ASSERT_NE(shipPresentation, nullptr);
  VisObject3D_cl* oldModel = shipPresentation->shipModel();
  // The new model comes from a background load; the figures go into it when it is there.
  ASSERT_TRUE(framesUntil([&] {
    VisObject3D_cl* model = shipPresentation->shipModel();
    CharacterComponent* figure = figures() ? figures()->figure(0) : nullptr;
    return model && model != oldModel && figure && figure->shipBody() && figure->shipBody()->GetParent() == model;
  }));
  VisObject3D_cl* model = shipPresentation->shipModel();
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
  game->mClock.mSpeed = Game::NormalGameTimeFactor * 20.0f;
  days(3.0);
  EXPECT_EQ(game->mPlayer.getNumberOfLivingCrewMembers(), 3);
}

TEST_F(DockedCrewInGame, ACrewLoadedWhileDockedStandsOnTheStationsPlacesAndItsBubblesOnTheShip) {
  hireCrew(2);
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  manager = &running(GameMode::LoadGame, 1);
  frames(1);
  game = &world();
  ASSERT_NE(docked(), nullptr);
  ASSERT_EQ(game->mPlayer.getNumberOfCrewMembers(), 2);
  auto* shipPresentation = dynamic_cast<PlayerShip*>(manager->getPresentation().playerShip.get());
  ASSERT_NE(shipPresentation, nullptr);
  ASSERT_TRUE(framesUntil([&] {
    CharacterComponent* last = figures() ? figures()->figure(1) : nullptr;
    return shipPresentation->shipModel() && last && last->shipBody() &&
           last->shipBody()->GetParent() == shipPresentation->shipModel();
  }));
  for (int slot = 0; slot < 2; ++slot) {
    auto* member = dynamic_cast<CrewMember*>(game->mPlayer.getCrewMember(slot));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->needSystem().environment(), docked()->offeredTaskEnvironment());
    BubbleComponent* bubble = CrewCharacterManager::bubbleOf(*figures()->figure(slot));
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(bubble->quad(), nullptr);
    EXPECT_EQ(bubble->quad()->GetParent(), shipPresentation->shipModel()) << "the bubble hangs in the air";
  }
}

// What keeps a crew alive away from stations is the ship's own rooms: a place to eat (hunger past
// 0.7 wears health down by 0.15 a day against its own recovery of 0.075) and beds (the one place
// aboard that brings health down, so a sickness's rise is stopped). With those two a crew flies
// for two months; without them hunger alone kills it within about eighteen days.
TEST_F(DockedCrewInGame, ACrewFlyingTwoMonthsLivesOnItsSnackBayAndBeds) {
  std::vector<CrewMember*> crew = hireCrew(3);
  const auto holding = [](std::int32_t activity) {
    return [activity](const RoomType& type) {
      return std::any_of(type.mActivities.begin(), type.mActivities.end(),
                         [activity](const auto& slot) { return slot.mActivity == activity; });
    };
  };
  ASSERT_NE(installRoom(holding(Quill::FarlaneBase::TempActivities::Eat_SnackBay)), nullptr);
  ASSERT_NE(installRoom(holding(Quill::FarlaneBase::TempActivities::Sleep_Bed)), nullptr);
  game->mPlayerShip.leaveOrbit();
  ASSERT_EQ(game->mPlayer.getTaskEnvironmentKind(), TaskEnvironments::SpaceFlight);

  std::set<CrewMember*> fellSick;
  const bool died = daysUntil(60.0, 40.0f, [&] {
    for (CrewMember* member : crew)
      if (member->getCrewState() == Quill::FarlaneBase::CrewState::Sick) fellSick.insert(member);
    return game->mPlayer.getNumberOfLivingCrewMembers() < 3;
  });
  EXPECT_FALSE(died) << "a crew member died in flight";
  EXPECT_EQ(game->mPlayer.getTaskEnvironmentKind(), TaskEnvironments::SpaceFlight) << "the flight ended early";
  // Over two months at 0.018 a day sickness comes to someone; the beds carry them through it.
  EXPECT_FALSE(fellSick.empty());
}

}  // namespace
