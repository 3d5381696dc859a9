// The player ship's sounds in a running game with the shipped sound project: every room plays its
// ambience, loud only while the camera is close; the ship's engine loop follows the ship view
// (docked quieter than flying), the alarm joins in a fight, both louder the closer the view is
// zoomed in, and both fade out when the view changes.
#include "presentation/AtmoSounds.h"

#include "support/RunningGame.h"
#include "control/GameWorldSession.h"
#include "presentation/GameStateCamera.h"
#include "presentation/PlayerShip.h"
#include "presentation/ShipRoomSlot.h"
#include "presentation/SpaceShipRoomComponent.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "support/ShippedSound.h"

#include "Platform/sound/SoundObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateGroup;

class ShipSoundsInGameTest : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    ASSERT_TRUE(sound.loaded());
    manager = &running(GameMode::NewCampaignGame, 1);
    world = &dynamic_cast<GameWorldSession*>(manager->getWorld())->world();
    ship = dynamic_cast<Quill::Farlane::PlayerShip*>(manager->getPresentation().playerShip.get());
    camera = dynamic_cast<GameStateCamera*>(manager->getPresentation().camera.get());
    atmo = dynamic_cast<AtmoSounds*>(manager->getPresentation().atmosphere.get());
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(atmo, nullptr);
    // The rooms are in, the camera has arrived at the ship view and the first fades have run.
    framesUntil([&] { return roomsLoaded(); });
    ASSERT_TRUE(roomsLoaded());
    frames(15);
  }
  void TearDown() override {
    RunningGame::TearDown();
  }

  bool roomsLoaded() const {
    return !ship->activeSlots().empty() &&
           std::all_of(ship->activeSlots().begin(), ship->activeSlots().end(),
                       [](const RoomSlot* slot) { return slot->roomObject && slot->component; });
  }
  // A step of the mouse wheel as the input manager hands it on: the camera zooms first, the
  // ambience then reads the zoom it made.
  void zoom(float step) {
    camera->onZoom(step, 0.0f, 0.0f);
    atmo->onZoom(step, 0.0f, 0.0f);
  }
  static float volumeOf(const FadingSoundEvent* loop) {
    float v = -1.0f;
    if (loop && loop->mEvent) loop->mEvent->GetVolume(v);
    return v;
  }
  // The room ambience's rule: full volume up to 15 units from the camera, silent from 35 on.
  float expectedRoomVolume(const RoomSlot& slot) const {
    const hkvVec3 a = slot.roomObject->GetPosition();
    const hkvVec3 b = camera->cameraObjectPosition();
    const float d2 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
    return std::clamp(1.0f - (d2 - 15.0f * 15.0f) / (35.0f * 35.0f - 15.0f * 15.0f), 0.0f, 1.0f);
  }

  OrvantaTest::ShippedSoundProject sound;
  GameManager* manager = nullptr;
  GameWorld* world = nullptr;
  Quill::Farlane::PlayerShip* ship = nullptr;
  GameStateCamera* camera = nullptr;
  AtmoSounds* atmo = nullptr;
};

TEST_F(ShipSoundsInGameTest, EveryRoomPlaysItsAmbienceLoudOnlyWithTheCameraClose) {
  const auto audible = [&]() -> int {
    int count = 0;
    for (const RoomSlot* slot : ship->activeSlots()) {
      SCOPED_TRACE(slot->roomObject->GetObjectKey());
      const std::vector<VFmodEventObject*>& ambience = slot->component->ambientSounds();
      EXPECT_EQ(ambience.size(), 1u);
      for (VFmodEventObject* sound : ambience) {
        EXPECT_NE(sound->GetEvent(), nullptr);
        if (!sound->GetEvent()) continue;
        EXPECT_EQ(sound->GetEvent()->GetEventName(), "ship/rooms/room_ambient");
        EXPECT_TRUE(sound->IsPlaying());
        // The docked ship moves on with its station after the rooms took their volume: a frame late.
        EXPECT_NEAR(sound->GetVolume(), expectedRoomVolume(*slot), 5e-3f);
        if (sound->GetVolume() > 0.0f) ++count;
      }
    }
    return count;
  };
  // The ship view starts zoomed out: the camera is far from every room.
  EXPECT_EQ(audible(), 0);
  zoom(1.0f);
  frames(40);  // the camera has flown in and rests
  EXPECT_GT(audible(), 0) << "zoomed in, the rooms near the camera are heard";
}

TEST_F(ShipSoundsInGameTest, TheEngineLoopFollowsTheShipViewAndTheAlarmAFightLouderZoomedIn) {
  const struct Row {
    const char* situation;
    std::function<void()> act;
    AtmoSounds::Value::Enum value;
    float engine;
    float alarm;
    bool categoryMuted;
    float categoryVolume;
  } rows[] = {
      {"docked at the start, zoomed out", [] {}, AtmoSounds::Value::Docked, 0.24f, 0.0f, true, 0.24f},
      {"docked, zoomed in", [&] { zoom(1.0f); }, AtmoSounds::Value::Docked, 0.8f, 0.0f, true, 0.8f},
      {"docked, half way out", [&] { zoom(-0.5f); }, AtmoSounds::Value::Docked, 0.52f, 0.0f, true, 0.52f},
      {"flying, half way out",
       [&] {
         world->mPlayer.startFlight(
             false, world->mPlayerShip.calculateTrajectoryToPlanet(world->mPlanetaryObjects[1], 1.0f, 0.0f));
       },
       AtmoSounds::Value::Flying, 0.65f, 0.0f, false, 0.65f},
      {"flying, zoomed in", [&] { zoom(0.5f); }, AtmoSounds::Value::Flying, 1.0f, 0.0f, false, 1.0f},
      {"in a fight", [&] { manager->getStateMachine().setState(GameState::SpaceFight); }, AtmoSounds::Value::Fight,
       1.0f, 1.0f, false, 1.0f},
      {"solar view",
       [&] {
         manager->getStateMachine().clearState(GameState::SpaceFight);
         manager->getStateMachine().setExclusiveState(GameState::SolarView, GameStateGroup::View);
       },
       AtmoSounds::Value::Silent, 0.0f, 0.0f, true, 1.0f},
      {"solar view, a zoom step", [&] { zoom(-0.1f); }, AtmoSounds::Value::Silent, 0.0f, 0.0f, true, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    row.act();
    frames(8);  // past a whole fade
    EXPECT_EQ(atmo->value(), row.value);
    EXPECT_NEAR(volumeOf(atmo->engineLoop()), row.engine, 1e-4f);
    EXPECT_NEAR(volumeOf(atmo->alarmLoop()), row.alarm, 1e-4f);
    bool muted = false;
    float category = -1.0f;
    atmo->category()->getMute(&muted);
    atmo->category()->getVolume(&category);
    EXPECT_EQ(muted, row.categoryMuted);
    EXPECT_NEAR(category, row.categoryVolume, 1e-4f);
  }
  // The loops were never stopped: faded out, they play on silently.
  EXPECT_TRUE(atmo->engineLoop()->mEvent->IsPlaying());
  EXPECT_TRUE(atmo->alarmLoop()->mEvent->IsPlaying());
}

}  // namespace
