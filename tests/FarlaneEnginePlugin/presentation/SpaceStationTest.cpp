// The space station of the docked planet, its rooms by game state, and the station builder's
// dressing by seed.

#include "SpaceSceneFixture.h"

#include "host/Game.h"
#include "presentation/RandomAnimationComponent.h"
#include "host/SceneTree.h"
#include "presentation/SpaceStationManager.h"

#include "framework/QuillRandom.h"
#include "simulation/planets/Planet.h"

#include <filesystem>
#include <fstream>

namespace SpaceSceneTest {
namespace {

using Quill::FarlaneBase::PlanetaryObject;
using Room = SpaceStationManager::Room;
using Sound = SpaceStationManager::Sound;

// Returns the file name of the texture in the first slot of the given surface of the entity's
// custom texture set. It returns an empty string when the object is null, has no custom set, or
// has no texture in that slot, so callers can compare results without checking for null
// themselves.
std::string textureOf(VisObject3D_cl* object, int surface) {
  auto* entity = static_cast<VisBaseEntity_cl*>(object);
  VisSurfaceTextureSet_cl* set = entity ? entity->GetCustomTextureSet() : nullptr;
  VTextureObject* texture = set ? set->GetTexture(surface, 0) : nullptr;
  return texture ? texture->GetFilename() : std::string();
}

// The textures a build gave to the signs and the colour scheme, in order.
std::vector<std::string> dressing(const SpaceStationRepresentation& r) {
  // The order is fixed: the top's "adsign" children (surface 1) and "adneon" children (surface 0)
  // in child order, then the "adneon" children of the middle's "modules" node (surface 1), then
  // "ring", then "topmodel". The builder test relies on "topmodel" being the last entry.
  std::vector<std::string> found;
  for (int i = 0; i < r.top->GetNumChildren(); ++i) {
    VisObject3D_cl* child = r.top->GetChild(i);
    if (std::string(child->GetObjectKey()) == "adsign") found.push_back(textureOf(child, 1));
    if (std::string(child->GetObjectKey()) == "adneon") found.push_back(textureOf(child, 0));
  }
  // A middle without a "modules" node adds nothing here, because the null check is part of the
  // loop condition.
  VisObject3D_cl* modules = findChildByKey<VisObject3D_cl>(r.middle, "modules");
  for (int i = 0; modules && i < modules->GetNumChildren(); ++i)
    if (std::string(modules->GetChild(i)->GetObjectKey()) == "adneon") found.push_back(textureOf(modules->GetChild(i), 1));
  // A missing "ring" becomes an empty string rather than a crash, because textureOf accepts null.
  found.push_back(textureOf(findChildByKey<VisBaseEntity_cl>(r.middle, "ring"), 0));
  found.push_back(textureOf(findChildByKey<VisBaseEntity_cl>(r.top, "topmodel"), 0));
  return found;
}

class SpaceStationTest : public SpaceSceneFixture {
protected:
  // Returns the skip-th station planet in world order, counting from zero, and skips cataports and
  // planets without a trading station. skip is only decremented on a match, because the decrement
  // comes after the short-circuit test. With skip 1, the first match compares 1 with 0 and fails,
  // leaving 0, and the second match returns. The result is null when there are fewer matches than
  // that.
  PlanetaryObject* stationPlanet(int skip = 0) {
    for (PlanetaryObject* planet : world->getPlanetaryObjects())
      if (!planet->isCataport() && planet->tradingStation() && skip-- == 0) return planet;
    return nullptr;
  }
  // Takes the world's first planetary object as the cataport. The first test checks this by
  // expecting the root key "cataport".
  PlanetaryObject* cataport() { return world->getPlanetaryObjects().front(); }
  // An event that was never created counts as silent, so sounds that never started need no special
  // case.
  bool playing(SpaceStationManager& m, Sound::Enum s) { return m.sound(s).mEvent && m.sound(s).mEvent->IsPlaying(); }
  // Collects the visible bitmasks in the entities' order, so two shows of a room can be compared
  // element by element.
  std::vector<unsigned int> masks(const std::vector<VisBaseEntity_cl*>& entities) {
    std::vector<unsigned int> found;
    for (VisBaseEntity_cl* e : entities) found.push_back(e->GetVisibleBitmask());
    return found;
  }
};

TEST_F(SpaceStationTest, AStationIsBuiltOncePerPlanetAndDockingAgainShowsItsModules) {
  SpaceStationManager manager(scene());
  PlanetaryObject* planet = stationPlanet();
  PlanetaryObject* other = stationPlanet(1);
  ASSERT_NE(other, nullptr);
  // The first docking at a planet builds its representation. Later dockings reuse it.
  manager.setCurrentStation(planet);
  const SpaceStationRepresentation* built = manager.representation(planet);
  ASSERT_NE(built, nullptr);
  ASSERT_NE(built->middle, nullptr);
  EXPECT_EQ(manager.currentStationRoot(), built->middle);
  EXPECT_STREQ(manager.currentAnchor()->GetObjectKey(), "spaceStationAnchor");
  EXPECT_EQ(findChildByKey<VisObject3D_cl>(built->middle, "Silo_Ring"), nullptr) << "never a farm";
  EXPECT_EQ(built->farm, 0);
  VisObject3D_cl* modules = findChildByKey<VisObject3D_cl>(built->middle, "modules");
  VisBaseEntity_cl* middle = built->middle;

  // Switching stations hides the modules of the station being left, but does not destroy them.
  manager.setCurrentStation(other);
  EXPECT_EQ(static_cast<VisBaseEntity_cl*>(modules)->GetVisibleBitmask(), 0u) << "the previous station's modules hide";
  manager.setCurrentStation(planet);
  // Two representations exist, one for each planet visited. Coming back reuses the same middle
  // entity.
  EXPECT_EQ(manager.representationCount(), 2u);
  EXPECT_EQ(manager.representation(planet)->middle, middle) << "not built again";
  EXPECT_EQ(static_cast<VisBaseEntity_cl*>(modules)->GetVisibleBitmask(), SpaceStationManager::ShownMask);

  // The cataport: its own prefab, anchored at its "cam".
  manager.setCurrentStation(cataport());
  EXPECT_STREQ(manager.currentStationRoot()->GetObjectKey(), "cataport");
  EXPECT_STREQ(manager.currentAnchor()->GetObjectKey(), "cam");
  // At the cataport, camera anchor 11 resolves to the cataport's "cam".
  EXPECT_EQ(manager.cameraAnchor(11), manager.currentAnchor());
  // Leaving the system removes them all; the ship model docked below a station steps off first.
  ship.model->AttachToParent(manager.currentStationRoot());
  manager.clearStations();
  EXPECT_EQ(manager.representationCount(), 0u);
  EXPECT_EQ(manager.currentStationRoot(), nullptr);
  EXPECT_TRUE(Vision::Game.Contains(ship.model));
  EXPECT_EQ(Vision::Game.SearchEntity("spacestation_middle"), nullptr);
}

TEST_F(SpaceStationTest, RoomsFollowTheStates) {
  SpaceStationManager manager(scene());
  PlanetaryObject* planet = stationPlanet();
  manager.setCurrentStation(planet);
  struct Case {
    const char* name;
    std::initializer_list<int> states;
    int value;
    int shownRoom;  // -1: none of the rooms
    int sound;      // -1: silence
  };
  // Each case lists the full set of states entered, the value the manager is expected to record,
  // and the single room that should be shown. In the "ship view" case the value is 0 and no room
  // is shown.
  const Case cases[] = {
      {"job agency", {GameState::SpaceBar}, 1, Room::JobAgency, Sound::JobOffice},
      {"merchant", {GameState::Trade}, 2, Room::Merchant, Sound::Merchant},
      {"bar, second bar sound", {GameState::BulletinBoard}, 3, Room::BulletinBar, Sound::SecondBar},
      {"customs, job-office ambience", {GameState::PlayerShipDocked, GameState::ShipView, GameState::Smuggle}, 5,
       Room::CustomsOffice, Sound::JobOffice},
      {"solar view", {GameState::SolarView}, 6, -1, Sound::Map},
      {"ship yard", {GameState::PlayerShipDocked, GameState::ShipYard, GameState::ShipView}, 7, Room::ShipYard,
       Sound::ShipYard},
      {"ship view", {GameState::PlayerShipDocked, GameState::ShipView}, 0, -1, -1},
      {"nothing matches", {GameState::PlayerShipFlying}, 8, -1, -1},
      {"galaxy", {GameState::GalaxyTravelViewe}, 9, -1, -1},
  };
  for (const Case& c : cases) {
    enter(c.states);
    EXPECT_EQ(manager.lastValue(), c.value) << c.name;
    for (int r = 0; r < Room::Count; ++r) {
      if (r == Room::ShipYard) continue;  // not hidden by other states
      const unsigned int mask = manager.room(static_cast<Room::Enum>(r)).root()->GetVisibleBitmask();
      // Only the case's room may be visible. A shownRoom of -1 matches no index, so every room
      // checked must be hidden.
      EXPECT_EQ(mask != 0, r == c.shownRoom) << c.name << " room " << r;
      // The room's idle machinery plays only while the room is shown.
      for (const RandomAnimationComponent* machine : manager.room(static_cast<Room::Enum>(r)).mAnimations)
        EXPECT_EQ(machine->mEnabled, r == c.shownRoom ? 1 : 0) << c.name << " room " << r;
    }
  }
  // The fixture's ship counts yard placements and dockings. Across all the cases, each happened
  // once.
  EXPECT_EQ(ship.yardPlacements, 1);
  EXPECT_EQ(ship.docks, 1);
  EXPECT_NE(manager.shipYardObject(), nullptr);
  EXPECT_EQ(manager.shipYardObject()->GetParent(), nullptr) << "shippos is taken out of its room";
  EXPECT_STREQ(manager.customsOfficer()->GetObjectKey(), "cop");
  // Camera anchor 3 resolves to the job agency room's own camera.
  EXPECT_EQ(manager.cameraAnchor(3), manager.room(Room::JobAgency).camera());
}

// The shipped rooms' machinery comes from their prefabs with the slots written there; it rests
// while its room is hidden and plays once the room is shown.
TEST_F(SpaceStationTest, IdleMachineryOfTheShippedRoomsPlaysOnlyWhileItsRoomIsShown) {
  SpaceStationManager manager(scene());
  manager.setCurrentStation(stationPlanet());
  enter({GameState::PlayerShipDocked, GameState::ShipView});
  // Each expected slot list is compared in order. It is read from the component until the slot
  // limit or the first empty animation name, so unused trailing slots are not compared.
  const struct {
    Room::Enum room;
    const char* machine;
    std::vector<std::pair<std::string, float>> slots;  // animation, chance
  } rooms[] = {
      {Room::Merchant, "cargo_loader", {{"idle", 3.0f}, {"work", 1.0f}}},
      {Room::BulletinBar, "drinks_dispenser", {{"idle", 4.0f}, {"service", 1.0f}}},
      {Room::ShipYard, "yard_crane", {{"idle", 2.0f}, {"work", 2.0f}, {"service", 1.0f}}},
  };
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.machine);
    const std::vector<RandomAnimationComponent*>& machines = manager.room(r.room).mAnimations;
    ASSERT_EQ(machines.size(), 1u);
    RandomAnimationComponent* machine = machines.front();
    EXPECT_STREQ(static_cast<VisObject3D_cl*>(machine->GetOwner())->GetObjectKey(), r.machine);
    std::vector<std::pair<std::string, float>> slots;
    for (int i = 0; i < RandomAnimationComponent::Slots && !machine->Animation[i].empty(); ++i)
      slots.emplace_back(machine->Animation[i], machine->Chance[i]);
    EXPECT_EQ(slots, r.slots);
    EXPECT_EQ(machine->mEnabled, 0);
    // Emitting the scene-begin signal drives one 0.1-second update. A disabled machine in a hidden
    // room must not pick an animation.
    Quill::Farlane::Game::UpdateSceneBeginSignal.emit(0.1f);
    EXPECT_TRUE(machine->currentAnimation().empty()) << "a hidden room's machine rests";
  }
  EXPECT_TRUE(manager.room(Room::JobAgency).mAnimations.empty());

  // Trade shows the merchant room, which enables its loader. After one update the loader has an
  // animation.
  enter({GameState::Trade});
  RandomAnimationComponent* loader = manager.room(Room::Merchant).mAnimations.front();
  EXPECT_EQ(loader->mEnabled, 1);
  Quill::Farlane::Game::UpdateSceneBeginSignal.emit(0.1f);
  EXPECT_FALSE(loader->currentAnimation().empty()) << "shown, it picks an animation";
}

TEST_F(SpaceStationTest, TheInteriorCameraFliesInFromOutsideAndStandsInsideComingBackFromARoom) {
  SpaceStationManager manager(scene());
  manager.setCurrentStation(stationPlanet());
  enter({GameState::PlayerShipDocked, GameState::ShipView});
  // Entering the station interior from the ship view starts the camera move at 0, playing forward
  // over three seconds.
  enter({GameState::SpaceStation});
  VisObject3D_cl* camera = manager.interiorCamera();
  ASSERT_NE(camera, nullptr);
  VisObject3D_cl* end = findChildByKey<VisObject3D_cl>(manager.room(Room::Interior).root(), "cam_end");
  const hkvVec3 start = camera->GetPosition();
  EXPECT_FLOAT_EQ(manager.cameraMove().getValue(), 0.0f);
  EXPECT_FLOAT_EQ(manager.cameraMove().mDirection, 1.0f) << "playing forward";
  EXPECT_FLOAT_EQ(manager.cameraMove().mDuration, 3.0f);
  // The start and end heights differ, so a camera that never moved would be detected.
  EXPECT_NE(start.y, end->GetPosition().y);

  enter({GameState::SpaceBar});
  enter({GameState::SpaceStation});
  // Coming back from a room sets the move straight to its end value of 1. The camera therefore
  // stands at cam_end instead of flying in again.
  EXPECT_FLOAT_EQ(manager.cameraMove().getValue(), 1.0f);
  EXPECT_FLOAT_EQ(camera->GetPosition().y, end->GetPosition().y) << "already at cam_end";
  EXPECT_EQ(manager.cameraAnchor(10), camera);
  // The planet has no ship yard unless its traits gave it one: one of the two signs hides.
  const bool yard = manager.currentStationPlanet()->getShipyard() != nullptr;
  VisBaseEntity_cl* interior = manager.room(Room::Interior).root();
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(interior, yard ? "noshipyard" : "shipyard")->GetVisibleBitmask(), 0u);
  EXPECT_NE(findChildByKey<VisBaseEntity_cl>(interior, yard ? "shipyard" : "noshipyard")->GetVisibleBitmask(), 0u);
}

TEST_F(SpaceStationTest, AStateChangeWithoutAPlanetStopsAndHidesAndStoresTheValue) {
  SpaceStationManager manager(scene());
  // Without a current station, a state change still loads the rooms and records the value 2. It
  // keeps the rooms hidden and every sound silent.
  enter({GameState::Trade});
  EXPECT_EQ(manager.lastValue(), 2);
  EXPECT_TRUE(manager.roomsLoaded());
  EXPECT_EQ(manager.room(Room::Merchant).root()->GetVisibleBitmask(), 0u);
  for (int s = 0; s < Sound::Count; ++s) EXPECT_FALSE(playing(manager, static_cast<Sound::Enum>(s))) << s;
  enter({GameState::SpaceStation});
  // The station interior state records the value 4. Its room stays hidden while there is no
  // planet.
  EXPECT_EQ(manager.lastValue(), 4);
  EXPECT_EQ(manager.room(Room::Interior).root()->GetVisibleBitmask(), 0u);
}

TEST_F(SpaceStationTest, ARoomShownTwiceForOnePlanetLooksTheSame) {
  SpaceStationManager manager(scene());
  enter({GameState::PlayerShipFlying});
  StationRoom& room = manager.room(Room::JobAgency);
  // The job agency prefab is expected to have three on/off parts, two alternatives, one base
  // variant and two lightmap variants. The look lambda below indexes into these.
  ASSERT_EQ(room.onOff().size(), 3u);
  ASSERT_EQ(room.alternatives().size(), 2u) << "one of them without children";
  ASSERT_EQ(room.baseVariants().size(), 1u);
  ASSERT_EQ(room.lightmapVariants().size(), 2u);
  // Shows the room with a seed and records three things: the on/off masks, the masks of the first
  // alternative's children, and the two variant textures. It hides the room again afterwards, so
  // each look starts from the hidden state.
  const auto look = [&](std::uint32_t seed) {
    room.show(seed);
    std::vector<unsigned int> found = masks(room.onOff());
    VisObject3D_cl* choice = room.alternatives()[0];
    for (int i = 0; i < choice->GetNumChildren(); ++i)
      found.push_back(static_cast<VisBaseEntity_cl*>(choice->GetChild(i))->GetVisibleBitmask());
    std::string textures = room.baseVariants()[0].set->GetTexture(0, 0)->GetFilename() +
                           room.lightmapVariants()[0].set->GetTexture(0, 1)->GetFilename();
    room.hide();
    return std::make_pair(found, textures);
  };
  const auto first = look(1234u);
  EXPECT_EQ(look(1234u), first);
  int chosen = 0;
  // Entries from index 3 onwards are the first alternative's children. Exactly one of them is
  // visible for seed 1234.
  for (std::size_t i = 3; i < first.first.size(); ++i) chosen += first.first[i] != 0;
  EXPECT_EQ(chosen, 1) << "one alternative stays";
  bool differs = false;
  // Stops at the first seed from 1 to 19 whose look differs from seed 1234. A single difference is
  // enough to pass.
  for (std::uint32_t seed = 1; seed < 20 && !differs; ++seed) differs = look(seed) != first;
  EXPECT_TRUE(differs) << "other planets dress it otherwise";
}

class StationBuilderTest : public SpaceSceneFixture {};

TEST_F(StationBuilderTest, TheSameSeedDressesAStationAlike) {
  SpaceStationBuilder builder;
  SpaceStationRepresentation a, b;
  builder.build(a, 4711u);
  builder.build(b, 4711u);
  const auto dressed = dressing(a);
  // Seven textures are expected, none of them empty. The last one is the colour scheme taken from
  // "topmodel".
  ASSERT_EQ(dressed.size(), 7u);
  for (const std::string& texture : dressed) EXPECT_FALSE(texture.empty());
  EXPECT_EQ(dressing(b), dressed);
  // The middle and bottom models carry the same colour-scheme texture as the top model.
  EXPECT_EQ(textureOf(findChildByKey<VisBaseEntity_cl>(a.middle, "middlemodel"), 0), dressed.back());
  EXPECT_EQ(textureOf(findChildByKey<VisBaseEntity_cl>(a.bottom, "bottommodel"), 0), dressed.back());
  // Both the top part and the bottom part hang under the middle's "modules" node.
  EXPECT_EQ(a.top->GetParent(), findChildByKey<VisObject3D_cl>(a.middle, "modules"));
  EXPECT_EQ(a.bottom->GetParent(), a.top->GetParent());
  bool differs = false;
  for (std::uint32_t seed = 1; seed < 10 && !differs; ++seed) {
    SpaceStationRepresentation d;
    builder.build(d, seed);
    differs = dressing(d) != dressed;
  }
  EXPECT_TRUE(differs);
}

TEST_F(StationBuilderTest, ATopWithoutSignsTakesTheColourFromAnEarlierDraw) {
  // A top part without sign children, and no "ring" below the middle.
  const std::string folder = ::testing::TempDir() + "space_builder/";
  // Writes a top prefab with no sign children into a temporary folder. The search path is added so
  // the builder can load it by its relative path.
  std::filesystem::create_directories(folder + "prefabs/spacestations");
  std::ofstream(folder + "prefabs/spacestations/plain_top.vprefab")
      << "vprefab 1\nentity key=plain_top model=models/props/prop.model\n"
         "  entity key=topmodel model=models/stations/station_part.model\n";
  Vision::File.AddSearchPath(folder.c_str());
  SpaceStationBuilder builder;
  // Points the builder's part at index [0][0] to the plain prefab written above.
  builder.mParts[0][0].prefab = "prefabs/spacestations/plain_top.vprefab";
  SpaceStationRepresentation r;
  const std::uint32_t seed = 99u;
  builder.build(r, seed);
  // Draws: farm, middle, top, bottom, the middle's two neon signs, then the letter.
  Quill::QuillBase::QuillRandom random(seed);
  random.nextFloat();
  for (int i = 0; i < 5; ++i) random.nextUInt();
  const char letter = static_cast<char>('a' + random.nextUInt() % 4u);
  // Both the top and the bottom take the texture named after that letter.
  EXPECT_EQ(textureOf(findChildByKey<VisBaseEntity_cl>(r.top, "topmodel"), 0),
            std::string("textures/spacestation/spacestation_") + letter + ".tga");
  EXPECT_EQ(textureOf(findChildByKey<VisBaseEntity_cl>(r.bottom, "bottommodel"), 0),
            std::string("textures/spacestation/spacestation_") + letter + ".tga");
}

}  // namespace
}  // namespace SpaceSceneTest
