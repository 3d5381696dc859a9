#pragma once
// A real game world from a fixed seed with a furnished ship drifting in space, crew hired through
// the job boards' profile source, and the world's own save and load.

#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/Passenger.h"
#include "simulation/crew/RoomRobot.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace CrewWorldTest {

using namespace Quill::FarlaneBase;

constexpr std::uint32_t Seed = 13541846u;
constexpr int ShipModelWithRoom = 7;

inline GalaxySettings Settings() {
  GalaxySettings settings;
  settings.mSeed = Seed;
  return settings;
}

// Catches the bytes of one save.
struct SaveCatcher {
  explicit SaveCatcher(GameWorld& world) {
    listener.bind<&SaveCatcher::store>(this);
    listener.connect(world.mGameSavedSignal);
  }
  void store(const std::uint8_t* data, std::size_t size) { bytes.assign(data, data + size); }
  Quill::QuillBase::Callback<void (*)(const std::uint8_t*, std::size_t)> listener;
  std::vector<std::uint8_t> bytes;
};

struct CrewWorld {
  // A new game on the large ship, under way: the crew lives by its flight plans and passengers
  // take seats.
  static std::unique_ptr<GameWorld> NewGame() {
    auto world = GameWorld::CreateNew(Settings());
    EXPECT_TRUE(world->generateCurrentSolarSystem());
    world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(ShipModelWithRoom), false);
    world->startNewGame(WorldStartMode::NewGame);
    world->mPlayerShip.setMovementState(Quill::FarlaneBase::PlayerShip::MovementState::Drift);
    world->mPlayer.setTaskEnvironment(TaskEnvironments::SpaceFlight);
    world->mPlayer.setPassengerState(Player::PassengerStates::Travelling);
    return world;
  }

  static std::vector<std::uint8_t> Save(GameWorld& world) {
    SaveCatcher catcher(world);
    world.save();
    return catcher.bytes;
  }

  // A fresh world rebuilt from the bytes the way the game manager loads a slot.
  static std::unique_ptr<GameWorld> Load(const std::vector<std::uint8_t>& bytes) {
    std::string error;
    auto world = GameWorld::Load(bytes.data(), bytes.size(), Settings(), &error);
    if (!world) {
      ADD_FAILURE() << "load refused: " << error;
      return nullptr;
    }
    EXPECT_TRUE(world->generateCurrentSolarSystem());
    if (!world->applySave(&error)) ADD_FAILURE() << "apply refused: " << error;
    world->releaseKeptSave();
    return world;
  }

  // The first free place of the kind; null when the ship has none.
  static Room* Place(GameWorld& world, int kind) {
    const RoomType& type = *world.mShipCatalogue.getCurrentRoomType(kind);
    ShipInterior& interior = world.mPlayerShip.interior();
    for (int row = 0; row < interior.rows(); ++row)
      for (int column = 0; column < interior.columns(); ++column)
        if (interior.canPlaceRoom(column, type.mPlacementFlag, row, type.mWidth, nullptr))
          return interior.addRoom(column, row, type, true);
    return nullptr;
  }

  // An applicant as the job boards make them, with the three skills asked for.
  static CharacterProfile Applicant(GameWorld& world, std::uint32_t seed, std::uint32_t level, std::uint32_t skill0,
                                    std::uint32_t skill1, std::uint32_t skill2) {
    GenerationRequest request;
    request.mSeed = seed;
    request.mLevel = level;
    request.mLowestLevel = 1;
    request.mHighestLevel = level;
    request.mSkills[0] = skill0;
    request.mSkills[1] = skill1;
    request.mSkills[2] = skill2;
    request.mRequestFlag = 1;
    CharacterProfile profile;
    world.generationTarget().profileSource->generateProfile(request, profile, &world.mActivityCatalogue,
                                                            &world.mTaskCatalogue);
    return profile;
  }

  static CrewMember& Hire(GameWorld& world, const CharacterProfile& profile) {
    return dynamic_cast<CrewMember&>(*world.mPlayer.employCrewMember(profile));
  }

  // Frames of one game minute each.
  static void Run(GameWorld& world, double days) {
    const int frames = static_cast<int>(days * 1440.0 + 0.5);
    for (int i = 0; i < frames; ++i) world.update(60.0f);
  }
};

}  // namespace CrewWorldTest
