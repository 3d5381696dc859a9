/*
 * Keeps a model of each visited planet's station and the station's six rooms in the scene, and
 * switches between them as the game state changes. The constructor registers StateRules with the
 * state holder and connects to the world clock and the player ship's orbit-entered signal.
 * setCurrentStation builds a planet's representation on its first visit and keeps it until
 * clearStations. onStateChanged loads the rooms once, hides the rooms and stops the sounds, then
 * shows one room dressed by the planet's seed and starts its ambience. mLastValue then decides
 * whether the interior camera flies in and whether onGameTime moves it.
 */
#include "presentation/SpaceStationManager.h"

#include "presentation/RandomAnimationComponent.h"
#include "host/SceneTree.h"

#include "host/Game.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include <cstring>
#include <string>

namespace Quill::Farlane {

namespace {

using Bits = QuillBase::GameStateBits;
using QuillBase::GameState;

// One room's spawn data: prefab path, spawn position and the visibility mask the room gets when
// shown.
struct RoomRow {
  const char* prefab;
  hkvVec3 position;
  unsigned int mask;
};

// In the order of SpaceStationManager::Room.
// clang-format off
//  prefab                                               spawn position        visibility mask
constexpr RoomRow RoomTable[SpaceStationManager::Room::Count] = {
    {"prefabs/spacestations/rooms/jobagency.vprefab",   {0.0f, 0.0f, 0.0f},   0x1000u},
    {"prefabs/spacestations/rooms/merchant.vprefab",    {0.0f, 0.0f, 0.0f},   0x2000u},
    {"prefabs/spacestations/rooms/bulletinbar.vprefab", {0.0f, 0.0f, 0.0f},   0x4000u},
    {"prefabs/spacestations/rooms/shipyard.vprefab",    {0.0f, 100.0f, 0.0f}, 0x10000u},
    {"prefabs/spacestations/rooms/interieur.vprefab",   {0.0f, 0.0f, 0.0f},   0x20000u},
    {"prefabs/spacestations/rooms/copper.vprefab",      {0.0f, 0.0f, 0.0f},   0x100000u},
};

// In the order of SpaceStationManager::Sound; the bar plays the second bar event.
constexpr const char* SoundTable[SpaceStationManager::Sound::Count] = {
    "station/atmo_joboffice_basic", "station/atmo_merchant_basic", "station/atmo_entryhall_basic",
    "station/atmo_shipyard_basic",  "station/atmo_bar_basic",      "map/atmo_map_basic",
    "station/atmo_bar_basic"};
// Flags handed to each FadingSoundEvent the constructor creates.
constexpr int SoundFlags = 20;

// Game states that must all be active, and the value onStateChanged then receives. The values
// match its switch cases: 9 has no case there, so it only hides rooms and stops sounds.
struct StateRule {
  Bits states;
  int value;
};
// game states (all required)                                                                value
const StateRule StateRules[] = {
    {Bits::Of({GameState::SpaceStationView}),                                                    0},
    {Bits::Of({GameState::CataportView}),                                                        0},
    {Bits::Of({GameState::PlayerShipDocked, GameState::ShipView}),                               0},
    {Bits::Of({GameState::PlayerShipDocked, GameState::ShipYard, GameState::ShipView}),          7},
    {Bits::Of({GameState::CataportView, GameState::PlayerShipDockedAtCataport}),                 0},
    {Bits::Of({GameState::SpaceBar}),                                                            1},
    {Bits::Of({GameState::Trade}),                                                               2},
    {Bits::Of({GameState::SolarView}),                                                           6},
    {Bits::Of({GameState::SpaceStation}),                                                        4},
    {Bits::Of({GameState::BulletinBoard}),                                                       3},
    {Bits::Of({GameState::GalaxyTravelViewe}),                                                   9},
    {Bits::Of({GameState::PlayerShipDocked, GameState::SpaceStationView, GameState::Smuggle}),   5},
    {Bits::Of({GameState::PlayerShipDocked, GameState::ShipView, GameState::Smuggle}),           5},
};
// clang-format on

// A file name of the form base_<tag>X.ext (a four-character extension): true, with X's place.
bool hasVariantTag(const std::string& name, const char* tag, std::size_t& letter) {
  // Needs at least nine characters: four for the tag, one for the letter and four for the
  // extension. For "wall_vr_A.dds" (13 characters) the tag is read at index 4 and the letter sits
  // at index 8.
  if (name.size() < 9 || name.compare(name.size() - 9, 4, tag) != 0) return false;
  letter = name.size() - 5;
  return true;
}

// The name is taken by value, so writing A, B and C at the letter position changes only this copy.
// Each loaded texture is kept with the set and surface that show later swaps.
StationRoom::TextureVariants variantsOf(VisSurfaceTextureSet_cl* set, int surface, std::string name,
                                        std::size_t letter) {
  StationRoom::TextureVariants variants;
  variants.set = set;
  variants.surface = surface;
  for (int i = 0; i < 3; ++i) {
    name[letter] = static_cast<char>('A' + i);
    variants.textures[static_cast<std::size_t>(i)] = Vision::TextureManager.Load2DTexture(name.c_str());
  }
  return variants;
}

// The entity's own texture set, made on first need.
VisSurfaceTextureSet_cl* ownTextureSet(VisBaseEntity_cl* entity, int surfaces) {
  // A mesh-less entity asks for one surface, and a count below 1 is raised to 1. An existing
  // custom set is reused, so an entity's base and lightmap variants share one set.
  if (!entity->GetCustomTextureSet()) entity->SetCustomTextureSet(new VisSurfaceTextureSet_cl(surfaces < 1 ? 1 : surfaces));
  return entity->GetCustomTextureSet();
}

// Null objects and cataports are never stations.
bool isStation(const FarlaneBase::PlanetaryObject* planet) {
  return planet && !planet->isCataport() && const_cast<FarlaneBase::PlanetaryObject*>(planet)->tradingStation();
}

}  // namespace

// ---- a room ----

bool StationRoom::load(const char* prefab, const hkvVec3& position, unsigned int mask) {
  mMask = mask;
  mRoot = Game::spawnPrefab(prefab, position, hkvVec3(), nullptr);
  if (!mRoot) {
    hkvLog::Warning("Station room %s could not be spawned", prefab);
    return false;
  }
  // Scanning must happen before hide. The lists it fills are what show varies later.
  scan(mRoot);
  // A room stays hidden, with its animations off, until onStateChanged shows it.
  hide();
  return true;
}

// Walks the prefab tree depth first and sorts objects by key. Objects of any type keyed "or" hold
// alternatives. Entities keyed "onoff" may be hidden, "texturechange" entities get base texture
// variants, and "cam" marks the room camera.
void StationRoom::scan(VisObject3D_cl* object) {
  if (!object) return;
  const char* key = object->GetObjectKey();
  if (std::strcmp(key, "or") == 0) mAlternatives.push_back(object);
  if (object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
    auto* entity = static_cast<VisBaseEntity_cl*>(object);
    VDynamicMesh* mesh = entity->GetMesh();
    if (std::strcmp(key, "onoff") == 0) {
      mOnOff.push_back(entity);
    } else if (std::strcmp(key, "texturechange") == 0) {
      // Base variants are collected only for surfaces whose base texture name carries the _vr_
      // tag.
      VisSurfaceTextureSet_cl* set = ownTextureSet(entity, mesh ? mesh->GetSurfaceCount() : 1);
      for (int s = 0; mesh && s < mesh->GetSurfaceCount(); ++s) {
        std::size_t letter = 0;
        const std::string& name = mesh->GetSurface(s).baseTexture;
        if (hasVariantTag(name, "_vr_", letter)) mBaseVariants.push_back(variantsOf(set, s, name, letter));
      }
    } else if (std::strcmp(key, "cam") == 0) {
      mCamera = entity;
    }
    // Lightmaps are checked on every entity whatever its key. A texture set is made only when a
    // tagged lightmap is found.
    for (int s = 0; mesh && s < mesh->GetSurfaceCount(); ++s) {
      std::size_t letter = 0;
      const std::string& name = mesh->GetSurface(s).lightmapTexture;
      if (hasVariantTag(name, "_lm_", letter))
        mLightmapVariants.push_back(variantsOf(ownTextureSet(entity, mesh->GetSurfaceCount()), s, name, letter));
    }
  }
  // Random animation components are collected from any object, entity or not, so show and hide can
  // switch them all.
  if (auto* animation = static_cast<RandomAnimationComponent*>(
          object->GetComponentOfType(RandomAnimationComponent::GetClassTypeId())))
    mAnimations.push_back(animation);
  for (int i = 0; i < object->GetNumChildren(); ++i) scan(object->GetChild(i));
}

void StationRoom::setAnimationsEnabled(bool enabled) {
  for (RandomAnimationComponent* animation : mAnimations) animation->mEnabled = enabled ? 1 : 0;
}

void StationRoom::hide() {
  // root() is null once the room entity has left the scene; then only the animations are switched
  // off.
  if (VisBaseEntity_cl* entity = root()) setVisibleBitmaskRecursive(entity, 0);
  setAnimationsEnabled(false);
}

// The draws always come in the same order: on/off entities, then alternatives, then one lightmap
// draw, then one draw per base variant. A given seed therefore dresses the room the same way each
// time, and adding or reordering a draw changes every later choice.
void StationRoom::show(std::uint32_t seed) {
  VisBaseEntity_cl* entity = root();
  if (!entity) return;
  // Setting the room's mask from the root undoes what an earlier show hid, before new choices hide
  // parts again.
  setVisibleBitmaskRecursive(entity, mMask);
  QuillBase::QuillRandom random(seed);
  // Each on/off entity is hidden when its draw is odd.
  for (VisBaseEntity_cl* onOff : mOnOff)
    if (random.nextUInt() & 1u) setVisibleBitmaskRecursive(onOff, 0);
  for (VisObject3D_cl* alternatives : mAlternatives) {
    const int count = alternatives->GetNumChildren();
    // Nothing to choose from: no draw, nothing hidden.
    if (count <= 0) continue;
    int chosen = 0;
    // Redraws while GetChild returns null for the chosen index. For example, with count 3 a draw
    // of 7 picks child 1.
    do {
      chosen = static_cast<int>(random.nextUInt() % static_cast<std::uint32_t>(count));
    } while (!alternatives->GetChild(chosen));
    // Every other child of the group is hidden, leaving one alternative visible.
    for (int i = 0; i < count; ++i)
      if (i != chosen) setVisibleBitmaskRecursive(alternatives->GetChild(i), 0);
  }
  // One letter serves the whole room, so all its lightmaps match. Lightmaps go to texture index 1
  // and base textures to index 0.
  const std::uint32_t lightmap = random.nextUInt() % 3u;
  for (TextureVariants& variants : mLightmapVariants)
    variants.set->SetTexture(variants.surface, 1, variants.textures[lightmap].get());
  // Unlike the lightmaps, each base variant draws its own letter.
  for (TextureVariants& variants : mBaseVariants)
    variants.set->SetTexture(variants.surface, 0, variants.textures[random.nextUInt() % 3u].get());
  setAnimationsEnabled(true);
}

// ---- the manager ----

SpaceStationManager::SpaceStationManager(const SpaceScene& scene)
    : QuillBase::GameStateHolder(scene.states), mScene(scene) {
  mCameraMove.setDuration(CameraMoveSeconds);
  mClockCallback.bind<&SpaceStationManager::onGameTime>(this);
  mDockedCallback.bind<&SpaceStationManager::setCurrentStation>(this);
  // Without a world no signal is connected, and onGameTime and setCurrentStation run only when
  // called directly.
  if (mScene.world) {
    mClockCallback.connect(mScene.world->mClock.mGameTimeSignal);
    mDockedCallback.connect(mScene.world->mPlayerShip.mOrbitEnteredSignal);
  }
  for (const StateRule& rule : StateRules) addRule(rule.states, rule.value, false);
  fallback = DefaultValue;
  // Each Sound entry gets the event name at the same index in SoundTable.
  for (int i = 0; i < Sound::Count; ++i) mSounds[static_cast<std::size_t>(i)] = std::make_unique<FadingSoundEvent>(SoundTable[i], SoundFlags);
}

SpaceStationManager::~SpaceStationManager() {
  // Disconnecting comes first, so no clock or orbit signal reaches the manager while its stations
  // and rooms are being removed.
  mClockCallback.disconnectAll();
  mDockedCallback.disconnectAll();
  clearStations();
  // alive() skips rooms whose entity has already left the scene.
  for (StationRoom& room : mRooms)
    if (VisBaseEntity_cl* entity = room.root()) entity->Remove();
}

// Walks up from the model's parent and detaches the model when root is any of its ancestors. A
// model no longer in the game is left alone.
void SpaceStationManager::keepShipOut(VisObject3D_cl* root) {
  VisBaseEntity_cl* model = mScene.ship ? mScene.ship->shipModelEntity() : nullptr;
  if (!root || !model || !Vision::Game.Contains(model)) return;
  for (VisObject3D_cl* above = model->GetParent(); above; above = above->GetParent()) {
    if (above != root) continue;
    model->DetachFromParent();
    return;
  }
}

SpaceStationRepresentation* SpaceStationManager::currentRepresentation() {
  auto it = mRepresentations.find(mCurrentPlanet);
  return it != mRepresentations.end() ? it->second.get() : nullptr;
}

const SpaceStationRepresentation* SpaceStationManager::representation(const FarlaneBase::PlanetaryObject* planet) const {
  auto it = mRepresentations.find(planet);
  return it != mRepresentations.end() ? it->second.get() : nullptr;
}

// Only direct children of the live root entity that are keyed "modules" are switched, each with
// its subtree.
void SpaceStationManager::setModulesVisible(SpaceStationRepresentation* representation, bool show) {
  VisBaseEntity_cl* root = representation ? SpaceStationRepresentation::alive(representation->middle) : nullptr;
  if (!root) return;
  for (int i = 0; i < root->GetNumChildren(); ++i) {
    VisObject3D_cl* child = root->GetChild(i);
    if (child && child->IsOfType(VisBaseEntity_cl::GetClassTypeId()) && std::strcmp(child->GetObjectKey(), "modules") == 0)
      setVisibleBitmaskRecursive(child, show ? ShownMask : 0u);
  }
}

void SpaceStationManager::setCurrentStation(FarlaneBase::PlanetaryObject* planet) {
  // The station being left loses its modules, but its models stay cached.
  if (SpaceStationRepresentation* previous = currentRepresentation()) setModulesVisible(previous, false);
  mCurrentPlanet = planet;
  // A null planet clears mCurrentPlanet but leaves mCurrentRoot and mCurrentAnchor as they were.
  if (!planet) return;
  auto& slot = mRepresentations[planet];
  // The build runs only on a planet's first visit. Later visits reuse the cached representation
  // until clearStations.
  if (!slot) {
    slot = std::make_unique<SpaceStationRepresentation>();
    if (isStation(planet))
      mBuilder.build(*slot, planet->getSeed());
    else if (planet->isCataport())
      slot->middle = Game::spawnPrefab(CataportPrefab, hkvVec3(), hkvVec3(), nullptr);
  }
  // A planet that is neither keeps the root and anchor shown before.
  if (isStation(planet)) {
    mCurrentRoot = slot->middle;
    mCurrentAnchor = findChildByKey<VisObject3D_cl>(slot->middle, GameStateCamera::StationAnchorKey);
  } else if (planet->isCataport()) {
    mCurrentRoot = slot->middle;
    mCurrentAnchor = findChildByKey<VisObject3D_cl>(slot->middle, GameStateCamera::CataportAnchorKey);
  }
  // setModulesVisible does nothing when the representation has no live middle entity.
  setModulesVisible(slot.get(), true);
}

// Does nothing without a world or an orbited planet. The anchor handed to the camera is null if
// the root entity is gone.
void SpaceStationManager::showOrbitedStation() {
  FarlaneBase::PlanetaryObject* planet = mScene.world ? mScene.world->mPlayerShip.getOrbitedPlanet() : nullptr;
  if (!planet) return;
  setCurrentStation(planet);
  if (!mCamera) return;
  if (planet->isCataport())
    mCamera->setCataportAnchor(currentStationRoot());
  else
    mCamera->setSpaceStationAnchor(currentStationRoot());
}

void SpaceStationManager::clearStations() {
  // A removed station takes everything below it: the docked ship model steps off first.
  for (auto& [planet, representation] : mRepresentations) {
    // Every part is checked, because the ship model may hang below any of them.
    for (VisBaseEntity_cl* part : {representation->top, representation->middle, representation->bottom, representation->spare})
      keepShipOut(SpaceStationRepresentation::alive(part));
    representation->removeEntities();
  }
  // Clearing the map destroys each representation. The current pointers are reset so none of them
  // refers to a removed entity.
  mRepresentations.clear();
  mCurrentPlanet = nullptr;
  mCurrentRoot = nullptr;
  mCurrentAnchor = nullptr;
}

// Preset 2 and preset 11 give the current station or cataport anchor, presets 3–5 and 7 give a
// room camera, and preset 10 gives the moving interior camera. Any other preset gives null, as
// does a room without a "cam" entity.
VisObject3D_cl* SpaceStationManager::cameraAnchor(int presetId) {
  switch (presetId) {
    case 2:
    case 11: return mCurrentAnchor;
    case 3: return mRooms[Room::JobAgency].camera();
    case 4: return mRooms[Room::Merchant].camera();
    case 5: return mRooms[Room::BulletinBar].camera();
    case 7: return mRooms[Room::CustomsOffice].camera();
    case 10: return mInteriorCamera;
    default: return nullptr;
  }
}

void SpaceStationManager::loadRooms() {
  if (mRoomsLoaded) return;
  // The flag is set before spawning, so a room that fails to load is not retried.
  mRoomsLoaded = true;
  for (int i = 0; i < Room::Count; ++i)
    mRooms[static_cast<std::size_t>(i)].load(RoomTable[i].prefab, RoomTable[i].position, RoomTable[i].mask);
  // The ship yard's "shippos" marker is taken out of the room's tree; shipYardObject hands it out.
  if ((mShipPosition = findChildByKey<VisObject3D_cl>(mRooms[Room::ShipYard].root(), "shippos"))) mShipPosition->DetachFromParent();
  VisBaseEntity_cl* interior = mRooms[Room::Interior].root();
  if ((mInteriorCamera = findChildByKey<VisObject3D_cl>(interior, "cam_start"))) {
    mInteriorStart = mInteriorCamera->GetPosition();
    if (VisObject3D_cl* end = findChildByKey<VisObject3D_cl>(interior, "cam_end")) {
      const hkvVec3 p = end->GetPosition();
      // The offset from cam_start to cam_end is set only when both markers exist.
      mInteriorOffset = hkvVec3(p.x - mInteriorStart.x, p.y - mInteriorStart.y, p.z - mInteriorStart.z);
    }
  }
  mCustomsOfficer = findChildByKey<VisObject3D_cl>(mRooms[Room::CustomsOffice].root(), "cop");
}

// Eased 0 places the camera at cam_start and 1 at start plus the offset. For example, 0.5 with
// start (0,0,0) and offset (10,0,4) gives (5,0,2).
void SpaceStationManager::placeInteriorCamera(float eased) {
  if (!mInteriorCamera) return;
  mInteriorCamera->SetPosition(hkvVec3(mInteriorStart.x + mInteriorOffset.x * eased,
                                       mInteriorStart.y + mInteriorOffset.y * eased,
                                       mInteriorStart.z + mInteriorOffset.z * eased));
}

void SpaceStationManager::startSound(Sound::Enum which) {
  // The events are made paused (their flags): starting one also lets it play.
  if (VFmodEvent* event = mSounds[which]->mEvent) {
    event->Start();
    event->SetPaused(false);
  }
}

int SpaceStationManager::onStateChanged(int value) {
  // Rooms load lazily on the first state change, even when the value repeats.
  loadRooms();
  // A repeated value leaves rooms, sounds and the camera move untouched.
  if (value == mLastValue) return value;
  // The ship yard is not in this list, so it keeps whatever state its last show left.
  for (Room::Enum room : {Room::JobAgency, Room::Merchant, Room::BulletinBar, Room::Interior, Room::CustomsOffice})
    mRooms[room].hide();
  for (auto& sound : mSounds)
    if (sound->mEvent) sound->mEvent->Stop();
  const bool planet = mCurrentPlanet != nullptr;
  // Without a current planet the seed is 0 and every room case stops before showing anything; case
  // 0 still runs.
  const std::uint32_t seed = planet ? mCurrentPlanet->getSeed() : 0u;
  switch (value) {
    case 0:
      setModulesVisible(currentRepresentation(), true);
      if (mScene.ship) mScene.ship->dockAtSpaceStation();
      break;
    case 1:
      if (!planet) break;
      mRooms[Room::JobAgency].show(seed);
      startSound(Sound::JobOffice);
      break;
    case 2:
      if (!planet) break;
      mRooms[Room::Merchant].show(seed);
      startSound(Sound::Merchant);
      break;
    case 3:
      if (!planet) break;
      mRooms[Room::BulletinBar].show(seed);
      startSound(Sound::SecondBar);
      break;
    case 4: {
      if (!planet) break;
      startSound(Sound::EntryHall);
      mRooms[Room::Interior].show(seed);
      // Back from a room the camera is already inside; from outside it flies in.
      if (mLastValue == 1 || mLastValue == 2 || mLastValue == 3 || mLastValue == 7) {
        mCameraMove.finish();
      } else {
        mCameraMove.reset();
        mCameraMove.playForward();
      }
      // Places the camera for the move's current progress; onGameTime advances the move each
      // frame.
      placeInteriorCamera(mCameraMove.getEasedValue(0.0f));
      VisBaseEntity_cl* interior = mRooms[Room::Interior].root();
      // With a shipyard, the object keyed "noshipyard" is hidden; without one, the object keyed
      // "shipyard" is. Only the one object findChildByKey returns is hidden.
      const char* hidden = mCurrentPlanet->getShipyard() ? "noshipyard" : "shipyard";
      if (VisObject3D_cl* object = findChildByKey<VisObject3D_cl>(interior, hidden)) setVisibleBitmaskRecursive(object, 0);
      break;
    }
    case 5:
      if (!planet) break;
      mRooms[Room::CustomsOffice].show(seed);
      // The customs office keeps the job agency's ambience.
      startSound(Sound::JobOffice);
      break;
    case 6:
      if (!planet) break;
      // The map view hides the station modules and plays the map ambience.
      setModulesVisible(currentRepresentation(), false);
      startSound(Sound::Map);
      break;
    case 7:
      if (!planet) break;
      startSound(Sound::ShipYard);
      mRooms[Room::ShipYard].show(seed);
      if (mScene.ship) mScene.ship->placeInShipYard();
      break;
    case 8:
      if (!planet) break;
      setModulesVisible(currentRepresentation(), false);
      break;
    // Other values, such as the start value 10, leave the rooms listed above hidden and the sounds
    // stopped.
    default: break;
  }
  // Recorded after the switch, so the next call's case 4 can see where the player came from.
  mLastValue = value;
  return value;
}

void SpaceStationManager::onGameTime(double gameTime) {
  if (!mCurrentPlanet) return;
  // The station follows its planet's orbit at an offset scaled by the display size. For example,
  // size 2 with the planet at (1000, 500) puts the root at (712, 936, 580).
  const hkvVec2 p = mCurrentPlanet->calculatePosition(gameTime);
  const float s = mCurrentPlanet->getDisplaySize();
  if (VisBaseEntity_cl* root = SpaceStationRepresentation::alive(mCurrentRoot))
    root->SetPosition(hkvVec3(p.x - 144.0f * s, p.y + 218.0f * s, 290.0f * s));
  // The interior camera moves only in state 4, stepped by the engine timer's frame time, or by 0
  // when there is no timer.
  if (mLastValue == 4 && mInteriorCamera) {
    VDefaultTimer* timer = Vision::GetTimer();
    mCameraMove.update(timer ? timer->GetTimeDifference() : 0.0f);
    placeInteriorCamera(mCameraMove.getEasedValue(0.0f));
  }
}

}  // namespace Quill::Farlane
