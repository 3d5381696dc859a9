#pragma once
// The player's 3-D ship: the hull model of the ship model the player owns, a representation of
// every installed room, empty sockets on free cells, lifts, cargo and ammunition boxes, thruster,
// shield and name effects, passenger figures, the ship's icon on the solar map and the line of its
// planned flight. It follows the simulated ship through signals and the world clock and changes it
// in one place only: entering the hyper tube sets the ship's movement state.

#include "presentation/LightGrid.h"
#include "presentation/LineStripMesh.h"
#include "presentation/ShipRoomSlot.h"
#include "presentation/ShipScene.h"
#include "presentation/SpaceFight.h"

#include "host/GamePresentation.h"
#include "host/InputManager.h"

#include "framework/Signal.h"
#include "simulation/world/Player.h"

#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Quill::FarlaneBase {
class Passenger;
class PlanetaryObject;
class Room;
class SpaceShip;
class Trajectory;
struct ShipLift;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class AnimationManagementComponent;
class SpaceShipRoomComponent;

class PlayerShip : public IVisCallbackHandler_cl, public PlayerShipPresenter, public FightPlayerShipView {
public:
  static constexpr int SlotPoolSize = 1250;
  static constexpr unsigned int ShownMask = 0xFFE88FFFu;
  static constexpr unsigned int ShipYardMask = 0x10000u;
  static constexpr const char* IconPrefab = "prefabs/spaceships/ship_icon_player.vprefab";
  static constexpr const char* SocketPrefab = "prefabs/rooms/empty_1u_lvl1.vprefab";
  static constexpr const char* PlaceholderPrefab = "prefabs/rooms/construction_%iu.vprefab";
  static constexpr const char* CargoBoxPrefab = "prefabs/props/cargobox_A.vprefab";
  static constexpr const char* AmmoBoxPrefab = "prefabs/props/ammobox_low.vprefab";
  static constexpr const char* HyperTubePrefab = "prefabs/hypertube/hypertube.vprefab";
  static constexpr const char* NameTexture = "textures/spaceship/shipname.swf";
  static constexpr const char* PassengerWomanPrefab = "prefabs/characters/passengers/passenger_woman.vprefab";
  static constexpr const char* PassengerManPrefab = "prefabs/characters/passengers/passenger_man.vprefab";

  // Spawns the ship icon and registers for the engine's shader callbacks; nothing is connected yet.
  explicit PlayerShip(const ShipScene& scene);
  // Removes no scene entity: the scene is unloaded with the game.
  ~PlayerShip() override;
  PlayerShip(const PlayerShip&) = delete;
  PlayerShip& operator=(const PlayerShip&) = delete;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The world's signals, once world generation has finished: the clock, the player's interior,
  // cargo, passengers, orbit, trajectory and fights, the camera and clicks. Null sources are skipped.
  void connectGame(InputManager* input, QuillBase::Signal<void (*)()>* fightStarted,
                   QuillBase::Signal<void (*)()>* fightEnded);
  // Binds the player's ship; again when the player buys another ship.
  void setShip(FarlaneBase::SpaceShip* ship);
  // Requests the prefabs of the rooms that have none requested yet.
  void loadRoomPrefabs();

  // ---- rooms, sockets, lifts ----
  void onRoomAdded(FarlaneBase::Room* room);
  void onRoomRemoved(FarlaneBase::Room* room);
  void onRoomMoved(FarlaneBase::Room* room);
  void onRoomReplaced(FarlaneBase::Room* oldRoom, FarlaneBase::Room* newRoom);
  void refreshSocketVisibility(unsigned int mask);
  void markRoomSelected(FarlaneBase::Room* room);
  void markPlacementCells(std::int32_t cellFlagBit);
  void clearRoomHighlights();

  // ---- figures and light ----
  void registerCharacter(ShipLitFigure* figure);
  void unregisterCharacter(ShipLitFigure* figure);
  // The figure's lit object moved or is another one: sampled again at the next clock update.
  void characterPlaced(const ShipLitFigure* figure);
  void highlightCharacter(std::int32_t crewSlot);
  void rebuildLightGrids();
  void updateCharacterLightColours();

  // ---- the ship plane ----
  struct PlanePoint {
    float u, v;
  };
  struct GridCell {
    std::int32_t column, row;
  };
  PlanePoint toShipPlane(const hkvVec3& point) const;
  GridCell planeToCell(PlanePoint p) const;
  hkvVec3 cellToLocal(std::int32_t column, std::int32_t row, std::int32_t widthInCells) const;
  // (-1, -1) when the ray misses the ship plane or there is no model.
  GridCell screenToGridCell(float x, float y) const;
  void pickAtScreenPosition(InputEvent* event);

  // ---- hull, effects, boxes, passengers ----
  void setHullColours(std::uint32_t primary, std::uint32_t secondary, std::uint32_t detail);
  void updateShipNameTexture();
  void collectMarkedRoomCells();
  void updateCargoBoxes();
  void placeCargoBoxes();
  void updateAmmoBoxes();
  void onRoomAmmoChanged(FarlaneBase::Room* room);
  void onShieldStatus(std::int32_t status);
  void onPassengerAdded(FarlaneBase::Passenger* passenger);
  void onPassengerRemoved(FarlaneBase::Passenger* passenger);
  void setPassengersVisible(bool visible);
  void showTrajectory(const FarlaneBase::Trajectory* trajectory, bool highlighted);

  // ---- placement ----
  void onClockUpdate(float dt);
  void onCameraPresetChanged(std::int32_t previous, std::int32_t current, float progress);
  void onLeftOrbit(FarlaneBase::PlanetaryObject* left, FarlaneBase::PlanetaryObject* destination);
  void setVisibleMask(unsigned int mask);
  void placeInShipYard();
  void onShipModelLoaded(VisObject3D_cl* object, const char* path, int userValue);

  // PlayerShipPresenter
  void playDockingAnimation(const char* sequence) override;
  bool isDockingAnimationFinished() const override;
  void enterHyperTube() override;
  void leaveHyperTube() override;
  void dockAtSpaceStation() override;
  void updateThrusterEffects(bool flying) override;
  void refreshProps() override;

  // FightPlayerShipView: the hull model, the crew bar's selection and the rooms' add-on weapons.
  VisObject3D_cl* fightModel() override { return mModel; }
  std::int32_t selectedCrewSlot() const override { return mHighlightedCharacter; }
  bool weaponModels(const FarlaneBase::Room* room, VisBaseEntity_cl* (&models)[2]) override;
  void collectWeaponModels(std::vector<VisBaseEntity_cl*>& models) override;

  // ---- what other parts and the checks read ----
  VisBaseEntity_cl* shipModel() const { return mModel; }
  VisBaseEntity_cl* shipIcon() const { return mIcon; }
  FarlaneBase::SpaceShip* ship() const { return mShip; }
  const std::vector<RoomSlot*>& activeSlots() const { return mActiveSlots; }
  const RoomSlot& slot(int index) const { return mSlots[static_cast<std::size_t>(index)]; }
  RoomSlot* slotOf(const FarlaneBase::Room* room);
  struct Socket {
    VisBaseEntity_cl* object;
    SpaceShipRoomComponent* component;
    std::int32_t column, row;
  };
  const std::vector<std::vector<Socket>>& sockets() const { return mSockets; }
  const std::vector<VisBaseEntity_cl*>& lifts() const { return mLifts; }
  struct CargoCell {
    std::int32_t column, row, boxes;
  };
  struct CargoBox {
    std::int32_t column, row, cellColumn, cellRow;
    VisBaseEntity_cl* box;
  };
  const std::vector<CargoCell>& cargoCells() const { return mCargoCells; }
  const std::vector<CargoBox>& cargoBoxes() const { return mCargoBoxes; }
  const std::vector<FarlaneBase::Room*>& ammunitionRooms() const { return mAmmoRooms; }
  const std::vector<VisBaseEntity_cl*>& ammunitionBoxes(FarlaneBase::Room* room) const;
  struct PassengerFigure {
    VisBaseEntity_cl* body;
    FarlaneBase::Passenger* passenger;
  };
  const std::vector<PassengerFigure>& passengerFigures() const { return mPassengers; }
  const LightGrid& lightGridA() const { return mGridA; }
  const LightGrid& lightGridB() const { return mGridB; }
  const std::vector<ShipLitFigure*>& characters() const { return mCharacters; }
  std::int32_t highlightedCharacter() const { return mHighlightedCharacter; }
  std::int32_t interiorView() const { return mInteriorView; }
  std::int32_t shieldStatus() const { return mShieldStatus; }
  unsigned int visibleMask() const { return mVisibleMask; }
  VTextureObject* nameTexture() const { return mNameTexture.get(); }
  VCompiledShaderPass* hullPass(int index) const { return mHullPasses[static_cast<std::size_t>(index)].get(); }
  VisBaseEntity_cl* hullPart(int index) const;  // 0 panel, 1 inner, 2 shield, 3 main, 4 name A, 5 name B
  const RoomAddOnTable& addOns() const { return mAddOns; }
  TrajectoryLineMesh& trajectoryLine() { return mTrajectoryLine; }
  VisObject3D_cl* hyperTube() const { return mHyperTube; }
  const ShipScene& scene() const { return mScene; }

  QuillBase::Signal<void (*)(VisBaseEntity_cl*)> mModelLoadedSignal;
  QuillBase::Signal<void (*)(FarlaneBase::PlanetaryObject*)> mShipModelReadySignal;
  // (u, v, column, row, handled): a click on the ship in the interior view.
  QuillBase::Signal<void (*)(float, float, std::int32_t, std::int32_t, std::uint8_t*)> mClickSignal;

private:
  friend struct RoomSlot;
  void findNamedParts(VisObject3D_cl* object, int& nameFinds);
  void buildSockets();
  void placeLift(const FarlaneBase::ShipLift& lift);
  void copyHullShaderPasses(VisBaseEntity_cl* entity, int first);
  void setSocketsOfRoom(const FarlaneBase::Room& room, unsigned int mask);
  void requestRoomPrefab(RoomSlot& slot);
  void followDockDummy(bool shipYardOffset);
  void applyNamedPartVisibility();
  void removeBoxes(std::vector<VisBaseEntity_cl*>& boxes);
  bool isCargoRoom(const FarlaneBase::Room& room) const;
  std::int32_t storageOf(const FarlaneBase::Room& room) const;
  VisBaseEntity_cl* spawnUnderModel(const char* prefab, const hkvVec3& local, unsigned int mask);
  hkvVec3 cellLocal(std::int32_t column, std::int32_t row) const;
  float originX() const;
  float originZ() const;
  float cellWidth() const;
  float cellHeight() const;

  ShipScene mScene;
  QuillBase::Callback<void (*)(float)> mClockCallback{-5};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomAddedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomRemovedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*, FarlaneBase::Room*)> mRoomReplacedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomMovedCallback{0};
  // Built but not connected: no signal reports a room's stats changing on its own.
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomStatsCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Player::CargoList*)> mCargoCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, float)> mCameraCallback{0};
  QuillBase::Callback<void (*)(InputEvent*)> mClickCallback{0};
  QuillBase::Callback<void (*)(ShipLitFigure*)> mCharacterRemovedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Passenger*)> mPassengerAddedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Passenger*)> mPassengerRemovedCallback{0};
  QuillBase::Callback<void (*)(bool)> mPassengerStateCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mEnteredOrbitCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject*)> mLeftOrbitCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Trajectory*)> mTrajectoryCallback{0};
  QuillBase::Callback<void (*)()> mFightStartedCallback{0};
  QuillBase::Callback<void (*)()> mFightEndedCallback{0};

  VisBaseEntity_cl* mModel = nullptr;
  VisObject3D_cl* mHyperTube = nullptr;
  VisObject3D_cl* mDockDummy = nullptr;
  VisObject3D_cl* mStationObject = nullptr;
  VisBaseEntity_cl* mIcon = nullptr;
  AnimationManagementComponent* mShipAnimation = nullptr;
  AnimationManagementComponent* mCameraAnimation = nullptr;
  FarlaneBase::SpaceShip* mShip = nullptr;
  unsigned int mVisibleMask = ShownMask;
  TrajectoryLineMesh mTrajectoryLine;
  std::int32_t mHighlightedCharacter = -1;

  std::array<RoomSlot, SlotPoolSize> mSlots;
  std::vector<RoomSlot*> mActiveSlots;
  std::vector<PassengerFigure> mPassengers;
  LightGrid mGridA;
  LightGrid mGridB;
  // What the grids were filled from, a lit room's cells and colours each: they are filled again
  // only when this changes.
  struct LitRoom {
    std::int32_t column, row, width;
    std::uint32_t diffuse, lightmap;
    bool operator==(const LitRoom&) const = default;
  };
  std::vector<LitRoom> mLitRooms;
  std::vector<LitRoom> mLitRoomsNow;
  bool mGridsFilled = false;
  // Moves whenever the grids' geometry or colours change; a sample of version 0 is never current.
  std::uint32_t mGridVersion = 1;
  std::uint32_t mGridGeometry = 1;  // counts the grids' geometries
  // The light last sampled for each figure in the list: a figure standing still in unchanged
  // grids gets the same colours, so they are sampled again only when its place or the grids
  // changed (a pure function of both, so a figure taking another's place in the list is safe).
  // A figure's light as last sampled, with the cells the two samples read and what they held:
  // a refill that left those cells as they were leaves the light as it was.
  struct LitSample {
    // Its figure told of a new place (or this entry is another figure's now) since it was taken.
    bool placed = true;
    float x = 0.0f, z = 0.0f;
    std::uint32_t gridVersion = 0;
    std::uint32_t geometry = 0;  // 0: never sampled
    std::uint32_t diffuse = 0, lightmap = 0;
    LightGrid::Footprint cellsA, cellsB;
    std::array<std::uint32_t, 4> readA{}, readB{};
  };
  std::vector<LitSample> mLitSamples;
  std::vector<std::vector<Socket>> mSockets;
  std::vector<CargoCell> mCargoCells;
  std::vector<CargoBox> mCargoBoxes;
  std::vector<VisBaseEntity_cl*> mLifts;
  std::vector<ShipLitFigure*> mCharacters;
  std::vector<FarlaneBase::Room*> mAmmoRooms;
  std::map<FarlaneBase::Room*, std::vector<VisBaseEntity_cl*>> mAmmoBoxes;

  std::int32_t mInteriorView = 0;
  VisBaseEntity_cl* mPanel = nullptr;
  VisBaseEntity_cl* mInner = nullptr;
  VisBaseEntity_cl* mShield = nullptr;
  VisBaseEntity_cl* mMain = nullptr;
  VisBaseEntity_cl* mNameA = nullptr;
  VisBaseEntity_cl* mNameB = nullptr;
  std::int32_t mShieldStatus = 0;
  VisBaseEntity_cl* mShipYardAnchor = nullptr;
  std::array<VCompiledShaderPassPtr, 6> mHullPasses;
  std::array<std::int32_t, 6> mColorRegisters{-1, -1, -1, -1, -1, -1};
  std::uint32_t mHullColours[3] = {0, 0, 0};
  VTextureObjectPtr mNameTexture;
  hkvVec3 mShipYardOffset;
  QuillBase::Callback<void (*)()> mAmmunitionCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomAmmoCallback{0};
  QuillBase::Callback<void (*)(std::int32_t)> mShieldCallback{0};

  RoomAddOnTable mAddOns;
  std::vector<VisBaseEntity_cl*> mNoBoxes;
};

}  // namespace Quill::Farlane
