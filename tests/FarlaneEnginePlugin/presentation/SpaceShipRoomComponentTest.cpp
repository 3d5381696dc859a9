// The room component on the player ship's rooms: damage and dirt classes with their parts and
// light modes, the selected pulse, supply props and the ambient volume over the camera distance.
#include "PlayerShipFixture.h"

#include "host/SceneTree.h"
#include "simulation/crew/ActivityDefinition.h"
#include "simulation/crew/RoomRobot.h"
#include "presentation/RobotAnimationComponent.h"

#include "Platform/sound/Fmod.h"

using namespace ShipSceneTest;
using Quill::Farlane::findChildByKey;
using Quill::Farlane::lerpColour;
using Light = SpaceShipRoomComponent::LightMode;

namespace {

class RoomComponentFixture : public ShipSceneFixture {
protected:
  // A room of the kind on the built ship, with its prefab and component.
  RoomSlot* room(int kind) {
    if (!view) build();
    Room* r = place(kind);
    if (!r) return nullptr;
    view->loadRoomPrefabs();
    settle();
    return view->slotOf(r);
  }
  static unsigned int mask(RoomSlot* slot, const char* key) {
    return findChildByKey<VisBaseEntity_cl>(slot->roomObject, key)->GetVisibleBitmask();
  }
};

TEST_F(RoomComponentFixture, DamageAndDirtPickClassesPartsAndLight) {
  RoomSlot* slot = room(TempRooms::Cabin);
  ASSERT_NE(slot, nullptr);
  SpaceShipRoomComponent& c = *slot->component;
  const unsigned int shown = SpaceShipRoomComponent::ShownMask;
  struct Case {
    float damage, dirt;
    int damageClass, dirtClass, mode;
    unsigned int d1, d2, ba, l1, l2;
  } cases[] = {
      {0.29f, 0.0f, 0, 0, Light::Normal, 0, 0, 0, 0, 0},
      {0.3f, 0.3f, 1, 1, Light::Flicker, 0, 0, 0, shown, 0},
      {0.5f, 0.59f, 2, 1, Light::StrongFlicker, shown, 0, 0, shown, 0},
      {0.75f, 0.6f, 3, 2, Light::Burning, shown, shown, 0, shown, shown},
      {1.0f, 0.6f, 4, 2, Light::Dark, shown, 0, shown, shown, shown},
  };
  for (const Case& k : cases) {
    slot->room->repair(slot->room->damage() - k.damage, false);
    slot->room->changeDirt(k.dirt - slot->room->dirt(), false);
    c.onRoomChanged(slot->room);
    SCOPED_TRACE(::testing::Message() << "damage " << k.damage << " dirt " << k.dirt);
    EXPECT_EQ(c.damageClass(), k.damageClass);
    EXPECT_EQ(c.dirtClass(), k.dirtClass);
    EXPECT_EQ(c.lightMode(), k.mode);
    EXPECT_EQ(mask(slot, "d1"), k.d1);
    EXPECT_EQ(mask(slot, "d2"), k.d2);
    EXPECT_EQ(mask(slot, "ba"), k.ba);
    EXPECT_EQ(mask(slot, "l1"), k.l1);
    EXPECT_EQ(mask(slot, "l2"), k.l2);
  }
  // Destroyed: the dark pair in both shader passes.
  EXPECT_EQ(c.appliedDiffuse(), SpaceShipRoomComponent::DarkColours.diffuse);
  std::array<float, 4> lightmap{};
  ASSERT_TRUE(c.junkPass()->GetPixelConstantByName("lightmapMultiply", lightmap));
  EXPECT_FLOAT_EQ(lightmap[0], 0x46 / 255.0f);
  // A clean, repaired room takes the normal colours back.
  slot->room->repair(1.0f, false);
  slot->room->changeDirt(-1.0f, false);
  c.onRoomChanged(slot->room);
  EXPECT_EQ(c.appliedDiffuse(), 0xFFFFFFFFu);
}

TEST_F(RoomComponentFixture, TheSelectedHighlightPulsesBetweenThreeQuartersAndAllTheWay) {
  RoomSlot* slot = room(TempRooms::Cabin);
  ASSERT_NE(slot, nullptr);
  view->markRoomSelected(slot->room);
  SpaceShipRoomComponent& c = *slot->component;
  EXPECT_EQ(c.lightMode(), Light::Selected);
  const std::uint32_t target = SpaceShipRoomComponent::SelectedColours.diffuse;
  const std::uint32_t threeQuarters = lerpColour(0xFFFFFFFFu, target, 0.75f);
  c.onUpdate(0.0f);
  EXPECT_EQ(c.appliedDiffuse(), threeQuarters);
  c.onUpdate(1.0f);  // the top of the pulse
  EXPECT_EQ(c.appliedDiffuse(), target);
  EXPECT_EQ(c.appliedLightmap(), SpaceShipRoomComponent::SelectedColours.lightmap);
  c.onUpdate(1.0f);  // back down after two seconds
  EXPECT_EQ(c.appliedDiffuse(), threeQuarters);
  view->clearRoomHighlights();
  EXPECT_EQ(c.lightMode(), Light::Normal);
  EXPECT_EQ(c.appliedDiffuse(), 0xFFFFFFFFu);
}

TEST_F(RoomComponentFixture, SuppliesShowTheirShareOfPropsAndAnEmptyStoreNone) {
  RoomSlot* slot = room(TempRooms::Medic);
  ASSERT_NE(slot, nullptr);
  SpaceShipRoomComponent& c = *slot->component;
  struct Case {
    float value, maximum;
    int shown;
  } cases[] = {{3, 10, 1}, {10, 10, 5}, {0, 10, 0}, {5, 0, 0}};
  for (const Case& k : cases) {
    c.onSuppliesChanged(k.value, k.maximum);
    EXPECT_EQ(c.shownSupplyProps(), k.shown) << k.value << "/" << k.maximum;
    EXPECT_EQ(mask(slot, "j1") != 0, k.shown >= 1);
    EXPECT_EQ(mask(slot, "j5") != 0, k.shown >= 5);
  }
}

TEST_F(RoomComponentFixture, AmbientSoundsFadeOutBetweenFifteenAndThirtyFiveUnits) {
  VFmodManager::GlobalManager().Reset();
  RoomSlot* slot = room(TempRooms::Cabin);
  ASSERT_NE(slot, nullptr);
  SpaceShipRoomComponent& c = *slot->component;
  ASSERT_EQ(c.ambientSounds().size(), 1u);
  const hkvVec3 at = slot->roomObject->GetPosition();
  struct Case {
    float distance, volume;
  } cases[] = {{0, 1}, {15, 1}, {25, 1.0f - (625 - 225) * 0.001f}, {35, 0}, {60, 0}};
  for (const Case& k : cases) {
    camera.position = hkvVec3(at.x + k.distance, at.y, at.z);
    c.onUpdate(0.0f);
    EXPECT_NEAR(c.ambientSounds()[0]->GetVolume(), k.volume, 1e-4f) << k.distance;
  }
  VFmodManager::GlobalManager().Reset();
}

TEST_F(RoomComponentFixture, TheShipViewShowsRoomsOtherViewsHideThem) {
  RoomSlot* slot = room(TempRooms::Cabin);
  ASSERT_NE(slot, nullptr);
  camera.show(1);
  EXPECT_FALSE(slot->component->isShown());
  EXPECT_EQ(slot->roomObject->GetVisibleBitmask(), 0u);
  camera.show(6);
  EXPECT_TRUE(slot->component->isShown());
  EXPECT_EQ(slot->roomObject->GetVisibleBitmask(), SpaceShipRoomComponent::ShownMask);
  EXPECT_EQ(mask(slot, "ba"), 0u);  // damage parts keep their class
}

// Two activities of a room that share one sound path share one playing event: the second start
// restarts it, and the first end stops it although the other activity still runs.
TEST_F(RoomComponentFixture, ActivitiesSharingASoundCountTheirStartsOnOneEvent) {
  VFmodManager::GlobalManager().Reset();
  ASSERT_TRUE(VFmodManager::GlobalManager().LoadEventProject("audio/audio"));
  RoomSlot* slot = room(TempRooms::Cabin);
  ASSERT_NE(slot, nullptr);
  SpaceShipRoomComponent& c = *slot->component;
  ActivityDefinition tv, party, silent;
  tv.mSoundEvent = "ship/rooms/tvroom_active";
  party.mSoundEvent = "ship/rooms/tvroom_active";
  const auto count = [&] { return c.activitySounds().empty() ? -1 : c.activitySounds()[0].count; };
  const auto playing = [&] { return c.activitySounds()[0].sound->mEvent->IsPlaying(); };

  c.onActivityStarted(&silent);
  EXPECT_TRUE(c.activitySounds().empty());
  c.onActivityStarted(&tv);
  ASSERT_EQ(c.activitySounds().size(), 1u);
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(playing());
  c.onActivityStarted(&party);
  EXPECT_EQ(c.activitySounds().size(), 1u);
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(playing());
  c.onActivityEnded(&tv);
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(playing());
  c.onActivityEnded(&party);
  EXPECT_EQ(count(), 0);
  c.onActivityEnded(&party);  // an end without a start never goes below nothing
  EXPECT_EQ(count(), 0);
  c.onActivityStarted(&party);
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(playing());
  // The room's entity holds the event: it goes before the project does.
  view.reset();
  Vision::Game.RemoveAllObjects();
  VFmodManager::GlobalManager().Reset();
}

// The bay robot's figure walks where the simulated robot walks: its steps reach the figure.
TEST_F(RoomComponentFixture, TheBayRobotsFigureFollowsTheRobotsWalk) {
  world.robotClock = &clock;
  RoomSlot* slot = room(TempRooms::RobobayClean);
  ASSERT_NE(slot, nullptr);
  auto* robot = dynamic_cast<RoomRobot*>(slot->room->robot());
  ASSERT_NE(robot, nullptr);
  VisBaseEntity_cl* figure = slot->component->robotFigure();
  ASSERT_NE(figure, nullptr);
  auto* animation = static_cast<Quill::Farlane::RobotAnimationComponent*>(
      figure->GetComponentOfType(Quill::Farlane::RobotAnimationComponent::GetClassTypeId()));
  ASSERT_NE(animation, nullptr);

  MovementPath& path = robot->walker().mPath;
  path.mNodes.assign(2, PathNode{});
  path.mNodes[1].mMode = 1;  // the second segment rides a lift
  path.mCurrentNode = 0;
  path.mPosition[0] = 3.0f, path.mPosition[1] = 0.5f, path.mPosition[2] = 4.0f;
  path.mDirection[0] = -1.0f, path.mDirection[1] = 0.0f;
  robot->walker().mMovedSignal.emit(path);
  EXPECT_FLOAT_EQ(figure->GetLocalPosition().x, 3.0f);
  EXPECT_FLOAT_EQ(figure->GetLocalPosition().z, 4.0f);
  EXPECT_NEAR(animation->targetYaw(), 270.0f, 1e-3f);
  path.mCurrentNode = 7;  // past the end: the last node, a lift
  robot->walker().mMovedSignal.emit(path);
  EXPECT_FLOAT_EQ(animation->targetYaw(), 180.0f);
  path.mNodes.clear();
  path.mPosition[0] = 9.0f;
  robot->walker().mMovedSignal.emit(path);
  EXPECT_FLOAT_EQ(figure->GetLocalPosition().x, 3.0f);
  view.reset();  // the room slots go before the robot's room does
}

}  // namespace
