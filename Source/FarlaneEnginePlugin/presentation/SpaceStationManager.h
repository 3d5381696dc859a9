#pragma once
// The space station (or cataport) of the planet where the player's ship docks, and the station's
// rooms the player visits: job agency, merchant, the bar with the mission board, ship yard,
// interior and the customs officer's office. Which room shows follows the game states; each room
// is dressed per planet and has its ambient sound. Station models are built once per planet and
// kept until the player leaves the solar system.

#include "host/FadingSoundEvent.h"
#include "host/GamePresentation.h"
#include "presentation/AnimatedValue.h"
#include "presentation/GameStateCamera.h"
#include "presentation/ShipSceneViews.h"
#include "presentation/SpaceScene.h"
#include "presentation/SpaceStationBuilder.h"

#include "framework/GameState.h"
#include "framework/Signal.h"

#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Quill::FarlaneBase {
class PlanetaryObject;
}

namespace Quill::Farlane {

class RandomAnimationComponent;

// One room of the station with what it varies per planet.
class StationRoom {
public:
  struct TextureVariants {
    VSmartPtr<VisSurfaceTextureSet_cl> set;
    int surface = 0;
    std::array<VTextureObjectPtr, 3> textures;  // A, B, C
  };

  // Spawns the room's prefab, hidden, and collects its varying objects; false without a prefab.
  bool load(const char* prefab, const hkvVec3& position, unsigned int mask);
  void show(std::uint32_t seed);
  void hide();

  VisBaseEntity_cl* root() const { return SpaceStationRepresentation::alive(mRoot); }
  VisObject3D_cl* camera() const { return mCamera; }
  unsigned int mask() const { return mMask; }
  const std::vector<VisBaseEntity_cl*>& onOff() const { return mOnOff; }
  const std::vector<VisObject3D_cl*>& alternatives() const { return mAlternatives; }
  const std::vector<TextureVariants>& baseVariants() const { return mBaseVariants; }
  const std::vector<TextureVariants>& lightmapVariants() const { return mLightmapVariants; }
  std::vector<RandomAnimationComponent*> mAnimations;

private:
  void scan(VisObject3D_cl* object);
  void setAnimationsEnabled(bool enabled);

  VisBaseEntity_cl* mRoot = nullptr;
  VisObject3D_cl* mCamera = nullptr;
  unsigned int mMask = 0;
  std::vector<VisBaseEntity_cl*> mOnOff;
  std::vector<VisObject3D_cl*> mAlternatives;
  std::vector<TextureVariants> mBaseVariants;
  std::vector<TextureVariants> mLightmapVariants;
};

class SpaceStationManager : public QuillBase::GameStateHolder,
                            public StationPresenter,
                            public StationAnchors,
                            public CameraAnchorSource {
public:
  struct Room {
    enum Enum { JobAgency = 0, Merchant = 1, BulletinBar = 2, ShipYard = 3, Interior = 4, CustomsOffice = 5, Count = 6 };
  };
  struct Sound {
    enum Enum { JobOffice = 0, Merchant = 1, EntryHall = 2, ShipYard = 3, Bar = 4, Map = 5, SecondBar = 6, Count = 7 };
  };
  static constexpr int DefaultValue = 8;
  static constexpr int StartValue = 10;
  static constexpr float CameraMoveSeconds = 3.0f;
  static constexpr std::int8_t ClockPriority = 2;
  static constexpr unsigned int ShownMask = 0xFFE88FFFu;
  static constexpr const char* CataportPrefab = "prefabs/cataport/cataport.vprefab";

  explicit SpaceStationManager(const SpaceScene& scene);
  ~SpaceStationManager() override;
  SpaceStationManager(const SpaceStationManager&) = delete;
  SpaceStationManager& operator=(const SpaceStationManager&) = delete;

  // The ship the station docks and places, and the camera it anchors; either may be null.
  void setShip(std::unique_ptr<ShipPlacement> ship) {
    mShip = std::move(ship);
    mScene.ship = mShip.get();
  }
  void setCamera(GameStateCamera* camera) { mCamera = camera; }
  ShipPlacement* shipPlacement() const { return mShip.get(); }

  void setCurrentStation(FarlaneBase::PlanetaryObject* planet);
  void loadRooms();
  void onGameTime(double gameTime);

  // StationPresenter
  void showOrbitedStation() override;
  void clearStations() override;
  // StationAnchors
  VisObject3D_cl* currentStationRoot() override { return SpaceStationRepresentation::alive(mCurrentRoot); }
  FarlaneBase::PlanetaryObject* currentStationPlanet() override { return mCurrentPlanet; }
  VisObject3D_cl* shipYardObject() override { return mShipPosition; }
  // CameraAnchorSource: the station, its rooms' cameras, the interior's moving camera.
  VisObject3D_cl* cameraAnchor(int presetId) override;

  int onStateChanged(int value) override;

  // ---- read by the tests ----
  const SpaceStationRepresentation* representation(const FarlaneBase::PlanetaryObject* planet) const;
  std::size_t representationCount() const { return mRepresentations.size(); }
  StationRoom& room(Room::Enum which) { return mRooms[which]; }
  FadingSoundEvent& sound(Sound::Enum which) { return *mSounds[which]; }
  VisObject3D_cl* currentAnchor() const { return mCurrentAnchor; }
  VisObject3D_cl* interiorCamera() const { return mInteriorCamera; }
  VisObject3D_cl* customsOfficer() const { return mCustomsOfficer; }
  const AnimatedValue& cameraMove() const { return mCameraMove; }
  int lastValue() const { return mLastValue; }
  bool roomsLoaded() const { return mRoomsLoaded; }

private:
  void setModulesVisible(SpaceStationRepresentation* representation, bool show);
  // Detaches the player's ship model when it hangs below the object.
  void keepShipOut(VisObject3D_cl* root);
  void placeInteriorCamera(float eased);
  void startSound(Sound::Enum which);
  SpaceStationRepresentation* currentRepresentation();

  SpaceScene mScene;
  std::unique_ptr<ShipPlacement> mShip;
  GameStateCamera* mCamera = nullptr;
  std::map<const FarlaneBase::PlanetaryObject*, std::unique_ptr<SpaceStationRepresentation>> mRepresentations;
  FarlaneBase::PlanetaryObject* mCurrentPlanet = nullptr;
  VisBaseEntity_cl* mCurrentRoot = nullptr;
  VisObject3D_cl* mCurrentAnchor = nullptr;
  VisObject3D_cl* mShipPosition = nullptr;
  VisObject3D_cl* mInteriorCamera = nullptr;
  VisObject3D_cl* mCustomsOfficer = nullptr;
  hkvVec3 mInteriorStart;
  hkvVec3 mInteriorOffset;
  AnimatedValue mCameraMove;
  SpaceStationBuilder mBuilder;
  std::array<StationRoom, Room::Count> mRooms;
  bool mRoomsLoaded = false;
  int mLastValue = StartValue;
  QuillBase::Callback<void (*)(double)> mClockCallback{ClockPriority};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mDockedCallback{0};
  std::array<std::unique_ptr<FadingSoundEvent>, Sound::Count> mSounds;
};

}  // namespace Quill::Farlane
