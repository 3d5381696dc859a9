#pragma once
// A ship's floor plan and room manager: the cell grid built from the ship model, the installed
// rooms, the registries through which crew find tasks and activities, the standing spots of idle
// crew and the path finder for walkers.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/MovementPath.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/ships/GridPathFinder.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/ShipTaskRegistry.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace OrvantaPB {
class SpaceShip;
}

namespace Quill::FarlaneBase {

class SpaceShipCatalogue;

// What the interior asks of its ship and of the player who owns it. Ships without a player
// (traders, pirates) may leave it out: their supplies count as full and they never fight.
class InteriorOwner {
public:
  // Current value over capacity, 0..1.
  virtual float supplyShare(ShipSupply::Enum supply) const = 0;
  virtual bool inSpaceFight() const = 0;
  // Crew slot 0..7 of a socializing member, -1 when it is not one of the player's crew.
  virtual std::int32_t crewSlotOf(const SocialMember* member) const = 0;
  // The player's relationship of the two crew slots (either order), null when none.
  virtual SocialPair* socialPairOf(std::int32_t firstSlot, std::int32_t secondSlot) = 0;
  // Room upgrades: passengers leave their seats first and take them again afterwards.
  virtual void unseatPassengers() = 0;
  virtual void reseatPassengers() = 0;
  // Crew at or heading for the old room's activities and tasks go to the new room's.
  virtual void moveCrew(Room& oldRoom, Room& newRoom) = 0;

protected:
  ~InteriorOwner() = default;
};

struct InteriorCell {
  std::uint8_t mFlags = 0;  // bit k: a room of placement class k may stand here
  Room* mRoom = nullptr;
};

class ShipInterior {
public:
  using RoomSignal = Quill::QuillBase::Signal<void (*)(Room*)>;
  using ReplacedSignal = Quill::QuillBase::Signal<void (*)(Room*, Room*)>;
  static constexpr std::int32_t AmmunitionFetchActivity = 6;
  static constexpr float RobotUpgradeSpeed = 400.0f;

  ShipInterior(const RoomServices& services, const SpaceShipCatalogue* catalogue);
  ~ShipInterior();
  ShipInterior(const ShipInterior&) = delete;
  ShipInterior& operator=(const ShipInterior&) = delete;

  // The interior must hold no rooms and lifts (removeAllRooms and clearLifts first).
  void buildFromShipModel(const ShipModel& model, const TaskOwnerContext& context, InteriorOwner* owner);

  Room* getRoomAt(std::int32_t column, std::int32_t row) const;
  float getColumnX(std::int32_t column) const { return mOriginX + static_cast<float>(column) * mCellWidth; }
  float getRowY(std::int32_t row) const { return mOriginY + static_cast<float>(row) * mCellHeight; }
  float getCellWidth() const { return mCellWidth; }
  float getCellHeight() const { return mCellHeight; }
  // -1 outside the grid unless clamped.
  std::int32_t getColumnAt(float x, bool clamp) const;
  std::int32_t getRowAt(float y, bool clamp) const;
  bool canPlaceRoom(std::int32_t column, std::int32_t placementClass, std::int32_t row, std::int32_t width,
                    const Room* room) const;

  // Callers check canPlaceRoom first.
  Room* addRoom(std::int32_t column, std::int32_t row, const RoomType& type, bool connectSignals);
  bool moveRoom(Room* room, std::int32_t column, std::int32_t row);
  void removeRoom(Room* room);
  void removeAllRooms();
  void removeNonFixedRooms();
  void unregisterRoom(Room* room);
  void upgradeRooms(const RoomType& type);
  bool hasRoomsOfKind(std::int32_t kind, std::int32_t count, bool countDestroyed) const;
  bool hasIntactRoomOfType(std::int32_t placementClass) const;
  CharacterActivity* findNearestAmmunitionStore(std::int32_t column, std::int32_t row);
  // For a station without a worker (the enemy's crew): nobody walks, so a store without a path
  // counts as right there.
  CharacterActivity* findNearestAmmunitionStoreUnwalked(std::int32_t column, std::int32_t row);

  void updateUrgencies();
  void onDay(double time);
  void onCrewTick(double time);

  void appendPathTo(MovementPath& path, std::int32_t column, std::int32_t row);
  std::int32_t getPathLength(std::int32_t fromColumn, std::int32_t fromRow, std::int32_t toColumn,
                             std::int32_t toRow);
  void reserveStandingSpot(std::int32_t column, std::int32_t row) { mStandingSpots.emplace_back(column, row); }
  void releaseStandingSpot(std::int32_t column, std::int32_t row);

  bool increaseRoomDamage(std::uint32_t uniqueId, float amount, bool percent);
  bool increaseRoomDamagePercentage(std::uint32_t uniqueId, float share) { return increaseRoomDamage(uniqueId, share, true); }
  std::int32_t increaseRoomTypeDamage(std::int32_t kind, float amount, std::int32_t count, bool percent);
  std::int32_t increaseRoomTypeDamagePercentage(std::int32_t kind, float share, std::int32_t count) {
    return increaseRoomTypeDamage(kind, share, count, true);
  }
  bool increaseRoomDirt(std::uint32_t uniqueId, float amount, bool percent);
  bool increaseRoomDirtPercentage(std::uint32_t uniqueId, float share) { return increaseRoomDirt(uniqueId, share, true); }
  std::int32_t increaseRoomTypeDirt(std::int32_t kind, float amount, std::int32_t count, bool percent);
  std::int32_t increaseRoomTypeDirtPercentage(std::int32_t kind, float share, std::int32_t count) {
    return increaseRoomTypeDirt(kind, share, count, true);
  }

  void applyAmmunitionUpgrade(std::int32_t entry, std::int32_t ammunitionType);
  void applyWeaponDefinitionUpgrade(std::int32_t entry, std::int32_t weaponId);

  void save(OrvantaPB::SpaceShip& ship) const;
  void load(const OrvantaPB::SpaceShip& ship, bool connectSignals);
  void restoreSocialPairs(const OrvantaPB::SpaceShip& ship);
  void clearLifts() { mLifts.clear(); }

  std::int32_t rows() const { return mRows; }
  std::int32_t columns() const { return mColumns; }
  const InteriorCell& cell(std::int32_t column, std::int32_t row) const {
    return mGrid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
  const std::vector<std::unique_ptr<Room>>& rooms() const { return mRooms; }
  std::uint32_t uniqueIdCounter() const { return mUniqueIdCounter; }
  const std::vector<ShipLift>& lifts() const { return mLifts; }
  const std::vector<ShipWeaponMount>& mounts() const { return mMounts; }
  const std::vector<std::pair<std::int32_t, std::int32_t>>& standingSpots() const { return mStandingSpots; }
  const Quill::QuillBase::GridPathFinder& pathFinder() const { return mPathFinder; }
  Quill::QuillBase::QuillRandom& random() { return mRandom; }

  float mWalkingSpeedFactor = 1.0f;
  RoomSignal mRoomAddedSignal;
  RoomSignal mRoomRemovedSignal;
  RoomSignal mRoomMovedSignal;
  RoomSignal mRoomDestroyedSignal;
  RoomSignal mRoomRepairedSignal;
  ReplacedSignal mRoomReplacedSignal;
  // The ship yard: a placed room was paid for; a room was sold (it is gone when this is raised).
  RoomSignal mRoomBoughtSignal;
  Quill::QuillBase::Signal<void (*)()> mRoomSoldSignal;
  Quill::QuillBase::Callback<void (*)(double)> mAgeingCallback{0};
  Quill::QuillBase::Callback<void (*)(double)> mCrewTickCallback{10};
  ShipTaskRegistry mFlightTasks;
  ShipTaskRegistry mFightTasks;
  TaskEnvironment mFlightActivities;
  TaskEnvironment mFightActivities;

private:
  CharacterActivity* nearestAmmunitionStore(std::int32_t column, std::int32_t row, bool walked);
  bool insideGrid(std::int32_t column, std::int32_t row) const {
    return column >= 0 && row >= 0 && column < mColumns && row < mRows;
  }
  // -1 when either cell lies outside the grid or no path exists.
  std::int32_t pathSteps(std::int32_t fromColumn, std::int32_t fromRow, std::int32_t toColumn, std::int32_t toRow);
  void occupy(Room* room, Room* value);
  void registerRoom(Room* room, bool connectSignals);
  void connectRoom(Room* room);
  void destroyRoom(Room* room, bool markRemoved);
  float urgencyTerm(const Task& task, const Room* room) const;
  template <class Change> bool changeById(std::uint32_t uniqueId, Change change);
  template <class Change> std::int32_t changeByKind(std::int32_t kind, std::int32_t count, Change change);
  void onRoomDestroyed(Room* room) { mRoomDestroyedSignal.emit(room); }
  void onRoomRepaired(Room* room) { mRoomRepairedSignal.emit(room); }

  RoomServices mServices;
  const SpaceShipCatalogue* mCatalogue = nullptr;
  InteriorOwner* mOwner = nullptr;
  TaskOwnerContext mContext;
  Quill::QuillBase::QuillRandom mRandom;
  float mOriginX = 0.0f;
  float mOriginY = 0.0f;
  float mCellWidth = 0.0f;
  float mCellHeight = 0.0f;
  std::int32_t mRows = 0;
  std::int32_t mColumns = 0;
  std::vector<std::vector<InteriorCell>> mGrid;
  std::vector<std::unique_ptr<Room>> mRooms;
  std::uint32_t mUniqueIdCounter = 0;
  std::vector<ShipLift> mLifts;
  std::vector<std::pair<std::int32_t, std::int32_t>> mStandingSpots;
  std::vector<ShipWeaponMount> mMounts;
  Quill::QuillBase::GridPathFinder mPathFinder;
  Quill::QuillBase::Callback<void (*)(Room*)> mDestroyedCallback{0};
  Quill::QuillBase::Callback<void (*)(Room*)> mRepairedCallback{0};
};

}  // namespace Quill::FarlaneBase
