// The passengers of a running game stand in the player ship as figures: walked by their own
// walker, dressed in their style's texture, with a mood bubble on the ship's model (a loaded
// game's too), hidden at stations, seated and shown through the hyper tunnel, gone when they
// leave; one eating when a fight breaks out eats on and puts the snack away as it walks off.
#include "presentation/PassengerFigures.h"

#include "support/RunningGame.h"
#include "control/GameWorldSession.h"
#include "framework/GameState.h"
#include "presentation/BubbleComponent.h"
#include "presentation/CharacterComponent.h"
#include "presentation/CrewPresentation.h"
#include "simulation/crew/PresentedCharacter.h"
#include "presentation/PlayerShip.h"
#include "presentation/SpaceShipRoomComponent.h"
#include "presentation/AnimationComponents.h"
#include "presentation/AnimationSetPlayer.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/Passenger.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::MovementPath;
using Quill::FarlaneBase::PassengerStyle;
using Quill::FarlaneBase::PassengerType;
using Quill::FarlaneBase::PathNode;
using Quill::FarlaneBase::PresentedCrewMember;
using Quill::FarlaneBase::RoomType;
using Quill::FarlaneBase::ShipInterior;
using Quill::FarlaneBase::TempRooms;
using Passenger = Quill::FarlaneBase::Passenger;
using Player = Quill::FarlaneBase::Player;

constexpr std::uint32_t OwnerQuest = 11;

class ShipFiguresInGameTest : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    GameManager& manager = running(GameMode::NewCampaignGame, 1);
    world = &RunningGame::world();
    ship = dynamic_cast<Quill::Farlane::PlayerShip*>(manager.getPresentation().playerShip.get());
  }
  // Seats for the passengers: passenger bays wherever they fit.
  void placeBays(int count) {
    const RoomType& type = *world->mShipCatalogue.getCurrentRoomType(TempRooms::PassengerBay);
    ShipInterior& interior = world->mPlayerShip.interior();
    for (int row = 0; row < interior.rows() && count > 0; ++row)
      for (int column = 0; column < interior.columns() && count > 0; ++column)
        if (interior.canPlaceRoom(column, type.mPlacementFlag, row, type.mWidth, nullptr) &&
            interior.addRoom(column, row, type, true))
          --count;
    ASSERT_EQ(count, 0) << "no room for the bays";
  }
  static CharacterComponent* figureOn(VisBaseEntity_cl* body) {
    return static_cast<CharacterComponent*>(body->GetComponentOfType(CharacterComponent::GetClassTypeId()));
  }
  static std::string textureOf(VisBaseEntity_cl* body) {
    VisSurfaceTextureSet_cl* set = body->GetCustomTextureSet();
    VTextureObject* texture = set ? set->GetTexture(0, 0) : nullptr;
    return texture ? texture->GetFilename() : "";
  }

  // The cells where the ship's light grids differ from the rooms' current light (white where no
  // room stands); empty when they agree.
  std::string gridMismatches() {
    const ShipInterior& interior = world->mPlayerShip.interior();
    std::map<std::pair<int, int>, std::pair<std::uint32_t, std::uint32_t>> lit;
    for (const auto& room : interior.rooms()) {
      RoomSlot* slot = ship->slotOf(room.get());
      if (!slot || !slot->component) continue;
      for (int k = room->mColumn; k < room->mColumn + room->mWidth; ++k)
        lit[{k, room->mRow}] = {slot->component->appliedDiffuse(), slot->component->appliedLightmap()};
    }
    std::string mismatches;
    for (int column = 0; column < interior.columns(); ++column)
      for (int row = 0; row < interior.rows(); ++row) {
        const auto it = lit.find({column, row});
        const auto expected = it != lit.end() ? it->second : std::make_pair(0xFFFFFFFFu, 0x00FFFFFFu);
        if (ship->lightGridA().get(column, row) != expected.first || ship->lightGridB().get(column, row) != expected.second)
          mismatches += " (" + std::to_string(column) + "," + std::to_string(row) + ")";
      }
    return mismatches;
  }

  // Passengers of a quest the player takes on the mission board, as a player would: they come
  // back with their quest when the game is loaded.
  void takePassengerQuest() {
    placeBays(2);
    ASSERT_GE(world->mPlayerShip.getPassengerSeats(), 3);
    auto* session = dynamic_cast<GameWorldSession*>(GameManager::GlobalManager().getWorld());
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->spawnQuest("scripts/quests/passengers/colorfuliq.lua", 1));
    GameManager::GlobalManager().getStateMachine().setState(Quill::QuillBase::GameState::BulletinBoard);
    GameManager::GlobalManager().getStateMachine().commit();
    const VScaleformValue first(0);
    mMovie->ExternalCall("MissionAccepted", &first, 1);
    frames(1);
    ASSERT_EQ(world->mPlayer.getPassengers().size(), 3u) << "the quest's passengers boarded";
  }
  void rebind() {
    GameManager& manager = GameManager::GlobalManager();
    world = &RunningGame::world();
    ship = dynamic_cast<Quill::Farlane::PlayerShip*>(manager.getPresentation().playerShip.get());
  }

  GameWorld* world = nullptr;
  Quill::Farlane::PlayerShip* ship = nullptr;
};

TEST_F(ShipFiguresInGameTest, BoardingPassengersBecomeDressedFiguresAndLeavingOnesGo) {
  ASSERT_NE(ship, nullptr);
  placeBays(2);
  Player& player = world->mPlayer;
  ASSERT_TRUE(player.addStyledPassengers(1, PassengerStyle::DressedPassenger, OwnerQuest, PassengerType::NormalPassenger, 1));
  ASSERT_TRUE(player.addStyledPassengers(1, PassengerStyle::MilitaryPassenger, OwnerQuest, PassengerType::NormalPassenger, 0));
  ASSERT_EQ(ship->passengerFigures().size(), 2u);

  const struct {
    const char* key;
    const char* texture;
  } expected[] = {{"passenger_woman", "textures/characters/passengers_dressed.tga"},
                  {"passenger_man", "textures/characters/passengers_military.tga"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    VisBaseEntity_cl* body = ship->passengerFigures()[i].body;
    EXPECT_STREQ(body->GetObjectKey(), expected[i].key);
    EXPECT_EQ(textureOf(body), expected[i].texture);
    CharacterComponent* figure = figureOn(body);
    ASSERT_NE(figure, nullptr);
    EXPECT_NE(body->GetComponentOfType(BubbleComponent::GetClassTypeId()), nullptr);
    // Docked at the start station: nobody sees them.
    EXPECT_EQ(figure->visibleMask(), 0u);
  }

  // The figure walks with its passenger's own walker.
  Passenger* first = ship->passengerFigures()[0].passenger;
  VisBaseEntity_cl* firstBody = ship->passengerFigures()[0].body;
  MovementPath& path = first->movement().mPath;
  path.mNodes.assign(1, PathNode{});
  path.mCurrentNode = 0;
  path.mPosition[0] = 4.5f, path.mPosition[1] = 0.25f, path.mPosition[2] = -2.0f;
  first->movement().mMovedSignal.emit(path);
  EXPECT_FLOAT_EQ(firstBody->GetLocalPosition().x, 4.5f);
  EXPECT_FLOAT_EQ(firstBody->GetLocalPosition().z, -2.0f);

  // Under way the ship shows its passengers.
  player.mPassengerStateChangedSignal.emit(true);
  EXPECT_EQ(figureOn(firstBody)->visibleMask(), CharacterComponent::ShownMask);

  // Binding the ship again announces the passengers again: still one figure each.
  ship->setShip(&world->mPlayerShip);
  EXPECT_EQ(ship->passengerFigures().size(), 2u);

  ASSERT_TRUE(player.removePassengers(OwnerQuest, 0));
  EXPECT_TRUE(ship->passengerFigures().empty());
  EXPECT_FALSE(Vision::Game.Contains(firstBody));
}


// The figures take their light from the ship's light grids: each room's current light on its
// cells. A room whose light changes, a room that moves and a room that goes show on the next frame.
TEST_F(ShipFiguresInGameTest, TheLightGridsFollowEachRoomsLightAndPlace) {
  placeBays(1);
  ShipInterior& interior = world->mPlayerShip.interior();
  Quill::FarlaneBase::Room* bay = interior.rooms().back().get();
  // The room's prefab comes from the background loader.
  ASSERT_TRUE(framesUntil([&] { return ship->slotOf(bay) && ship->slotOf(bay)->component; }));
  frames(2);
  EXPECT_EQ(gridMismatches(), "");
  const std::uint32_t before = ship->lightGridA().get(bay->mColumn, bay->mRow);

  ship->markRoomSelected(bay);
  frames(2);
  EXPECT_NE(ship->lightGridA().get(bay->mColumn, bay->mRow), before) << "the selected room's light";
  EXPECT_EQ(gridMismatches(), "") << "after the light changed";

  const int fromColumn = bay->mColumn, fromRow = bay->mRow;
  bool moved = false;
  for (int row = interior.rows() - 1; row >= 0 && !moved; --row)
    for (int column = interior.columns() - 1; column >= 0 && !moved; --column)
      if ((column != fromColumn || row != fromRow) &&
          interior.canPlaceRoom(column, bay->mPlacementClass, row, bay->mWidth, bay))
        moved = interior.moveRoom(bay, column, row);
  ASSERT_TRUE(moved);
  frames(2);
  EXPECT_EQ(ship->lightGridA().get(fromColumn, fromRow), 0xFFFFFFFFu) << "the cell the room left";
  EXPECT_EQ(gridMismatches(), "") << "after the room moved";

  const int column = bay->mColumn, row = bay->mRow;
  interior.removeRoom(bay);
  frames(2);
  EXPECT_EQ(ship->lightGridA().get(column, row), 0xFFFFFFFFu) << "the cell of the room that went";
  EXPECT_EQ(gridMismatches(), "") << "after the room went";
}


TEST_F(ShipFiguresInGameTest, ALoadedGamesPassengersHangTheirMoodBubblesOnTheShipModel) {
  takePassengerQuest();
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();

  running(GameMode::LoadGame, 1);
  rebind();
  ASSERT_NE(ship, nullptr);
  ASSERT_EQ(ship->passengerFigures().size(), 3u);
  ASSERT_TRUE(framesUntil([&] { return ship->shipModel() != nullptr; }));
  for (const auto& figure : ship->passengerFigures()) {
    auto* bubble = static_cast<BubbleComponent*>(figure.body->GetComponentOfType(BubbleComponent::GetClassTypeId()));
    ASSERT_NE(bubble, nullptr);
    ASSERT_NE(bubble->quad(), nullptr);
    EXPECT_EQ(bubble->quad()->GetParent(), ship->shipModel()) << "the bubble hangs where its figure stands";
  }
}

TEST_F(ShipFiguresInGameTest, PassengersStaySeatedAndShownThroughTheHyperTunnel) {
  placeBays(2);
  ASSERT_TRUE(world->mPlayer.addPassengers(3, OwnerQuest));
  GameManager& manager = GameManager::GlobalManager();
  const Quill::FarlaneBase::SolarSystemRecord* next = world->getSolarSystemName(0, 0, 1);
  ASSERT_NE(next, nullptr);
  manager.departToSolarSystem(*next, {0, 0, 1});
  using Quill::QuillBase::GameState;
  ASSERT_TRUE(framesUntil([&] { return manager.getStateMachine().isSet(GameState::PlayerShipHyperTunnel); }));
  ASSERT_EQ(ship->passengerFigures().size(), 3u);
  for (const auto& figure : ship->passengerFigures()) {
    EXPECT_NE(figure.passenger->seat(), nullptr) << "seated for the passage";
    EXPECT_EQ(figureOn(figure.body)->visibleMask(), CharacterComponent::ShownMask);
  }
  // Docked in the new system they are out of sight again.
  ASSERT_TRUE(framesUntil([&] { return manager.getLoadPhase() == 7; }));
  for (const auto& figure : ship->passengerFigures()) EXPECT_EQ(figureOn(figure.body)->visibleMask(), 0u);
}

// A fight stops the passengers where they are: one eating at the snack bay eats on with the snack
// in hand, and when it walks off the snack is put away, not walked along with.
TEST_F(ShipFiguresInGameTest, APassengerEatingWhenAFightBeginsPutsTheSnackAwayAsItWalksOff) {
  placeBays(1);
  ASSERT_NE(installRoom([](const RoomType& type) { return type.mKind == TempRooms::Canteen; }), nullptr);
  ASSERT_TRUE(world->mPlayer.addPassengers(2, OwnerQuest));
  world->mPlayer.startFlight(false, world->mPlayerShip.calculateTrajectoryToPlanet(world->mPlanetaryObjects[1], 1.0f, 0.0f));
  world->mPlayer.increasePassengerNeed(OwnerQuest, Quill::FarlaneBase::TempNeeds::NeedForFood, 0.9f, 0.9f, 2);
  // The first figure seen with its snack out.
  CharacterComponent* eating = nullptr;
  ASSERT_TRUE(framesUntil([&] {
    for (const auto& figure : ship->passengerFigures())
      if (CharacterComponent* c = figureOn(figure.body); c && !c->shownProps().empty()) eating = c;
    return eating != nullptr;
  })) << "no passenger went to eat";

  world->spawnPirateShip();
  ASSERT_TRUE(world->mSpacefightArena.isRunning());
  frames(1);
  EXPECT_EQ(eating->movementState(), CharacterComponent::MovementState::Standing);
  EXPECT_FALSE(eating->shownProps().empty()) << "the alarm took the snack out of the passenger's hand";

  ASSERT_TRUE(framesUntil([&] { return eating->movementState() == CharacterComponent::MovementState::Walking; }))
      << "the passenger never walked off";
  EXPECT_TRUE(eating->shownProps().empty()) << "the snack is still shown";
  ASSERT_EQ(eating->bodyPlayer().targets().size(), 1u) << "the walk plays on more than the passenger's body";
  EXPECT_EQ(eating->bodyPlayer().targets().front(), AnimationManagementComponent::GetOrCreate(eating->shipBody()));
}

}  // namespace
