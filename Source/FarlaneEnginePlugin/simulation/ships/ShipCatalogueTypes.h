#pragma once
// Records of the ship and room catalogue: ship models, room types and what they are made of.
// Crew tasks, activities and technologies are referred to by their numeric ids; the crew
// catalogues, the world's weapon table and the research tables resolve them.

#include "framework/NoneValue.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

constexpr std::int32_t CatalogueNone = QuillBase::None;

struct TempShips {
  enum Enum {
    EntryShip = 0,
    RaiderLvl1 = 1,
    CargoFreighterLvl1 = 2,
    PirateShipSmall = 3,
    CruiserLvl1 = 4,
    PirateLv1 = 5,
    CargoFreighterLvl3 = 6,
    CruiserLvl3 = 7,
    CargoFreighterLvl2 = 8,
    RaiderLvl2 = 9,
    RaiderLvl3 = 10,
    CruiserLvl2 = 11,
    FenrizeAIFirstEncounter = 12,
    FenrizeAISecondEncounter = 13,
    PunkkoreAI = 14,
    NumberOfTempShips = 15
  };
};

struct TempRooms {
  enum Enum {
    Cargo = 0,
    Canteen = 1,
    Cabin = 2,
    CabinForFour = 3,
    ToiletRoom = 4,
    Fitness = 5,
    ScienceLab = 6,
    Medic = 7,
    Cockpit = 8,
    CockpitSmall = 9,
    SmallEngine = 10,
    TorpedoBay = 11,
    Turret = 12,
    TV = 13,
    Bathroom = 14,
    AmmunitionSmall = 15,
    Arcade = 16,
    Cannon = 17,
    HackingRoom = 18,
    Party = 19,
    Kitchen = 20,
    RobobayClean = 21,
    RobobayRepair = 22,
    PassengerCabin = 23,
    ShieldRoom = 24,
    FirstAid = 25,
    PassengerBay = 26,
    NumberOfTempRooms = 27
  };
};

// Bits of a layout cell; a room names the one bit every cell it covers must carry.
struct CellFlag {
  enum Enum {
    Cockpit = 1,
    Interior = 2,
    Engine = 3,
    Armed = 4,  // set on every cell of code 3 and on every weapon cell
    Torpedo = 5,
    Turret = 6,
    Cannon = 7
  };
};

struct CatalogueVec2 {
  float x = 0.0f;
  float y = 0.0f;
};

struct CatalogueVec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

struct ShipLift {
  std::string mPrefab;
  std::int32_t mColumn = 0;
  std::int32_t mRow = 0;  // joins (column, row - 1) with (column, row)
};

struct ShipWeaponMount {
  std::array<CatalogueVec3, 3> mOffsets{};
  std::int32_t mColumn = 0;
  std::int32_t mRow = 0;
};

// One preinstalled room of a ship model; an empty slot has column -1 and kind 9999.
struct StartRoomPlacement {
  std::int32_t mColumn = -1;
  std::int32_t mRow = 0;
  std::int32_t mKind = CatalogueNone;
  std::int32_t mVariant = 0;

  bool empty() const { return mColumn == -1; }
  friend bool operator==(const StartRoomPlacement&, const StartRoomPlacement&) = default;
};

struct ShipModel {
  std::int32_t mId = 0;
  std::string mPrefab;
  const char* mName = "Ship";  // shown as it stands, not localised
  std::int32_t mDescriptionTextId = 0;
  std::int32_t mTextKey = 0;
  std::array<std::uint32_t, 3> mColors{};  // 0x00RRGGBB
  float mAcceleration = 0.0f;
  float mMaxHull = 0.0f;
  float mBaseValueC = 0.0f;
  float mPrice = 99999.0f;
  std::int32_t mFreeCells = 0;
  std::int32_t mTorpedoSlots = 0;  // torpedo cells / 2: a bay takes two
  std::int32_t mCannonSlots = 0;
  std::int32_t mTurretSlots = 0;
  float mShipValueA = 0.0f;
  CatalogueVec2 mShipOffsetB;
  float mFightValueA = 0.0f;
  float mFightValueB = 0.0f;
  float mFightValueC = 0.0f;
  float mFightValueD = 10.0f;
  float mFightValueE = 2.0f;
  std::int32_t mImageNumber = CatalogueNone;
  std::vector<std::vector<std::uint8_t>> mLayout{};  // cell flag sets, row 0 first
  std::vector<ShipLift> mLifts{};
  std::vector<ShipWeaponMount> mWeaponMounts{};
  float mGridOriginX = 0.0f;
  float mGridOriginY = 0.0f;
  float mCellStepX = 0.0f;
  float mCellStepY = 0.0f;
  CatalogueVec3 mInteriorOffset;

  int rows() const { return static_cast<int>(mLayout.size()); }
  int columns() const { return mLayout.empty() ? 0 : static_cast<int>(mLayout.front().size()); }
};

// What an installed room adds to its ship.
struct RoomStats {
  float mCargoCapacity = 0.0f;
  float mAccelerationBonus = 0.0f;
  float mHullBonus = 0.0f;
  float mValueCBonus = 0.0f;
  float mScienceValue = 0.0f;
  float mMedicalCapacity = 0.0f;
  float mFoodCapacity = 0.0f;
  std::int32_t mAmmunitionCapacity = 0;
  std::int32_t mPassengerSeats = 0;

  friend bool operator==(const RoomStats&, const RoomStats&) = default;
};

// Where a task or activity sits in its room. Without a rotation the catalogue entry's facing stays.
struct RoomPlace {
  CatalogueVec3 mPosition;
  bool mHasRotation = false;
  float mRotation = 0.0f;  // degrees
};

// A crew task of a room: the task catalogue entry `mTaskId` (TempTask value; 9999 = empty slot),
// whose activity the room animates with the activity catalogue's animation set of that activity.
struct RoomTaskSlot {
  std::int32_t mTaskId = CatalogueNone;
  RoomPlace mPlace;
  const char* mLinkName = nullptr;  // replaces the activity's link name when set

  bool empty() const { return mTaskId == CatalogueNone; }
};

// An activity of a room: the activity catalogue entry `mActivity` (TempActivities value; 9999 =
// empty slot), animated with the catalogue's animation set of `mAnimationSet`. An upgraded
// activity keeps the place and animation set of the slot it replaces.
struct RoomActivitySlot {
  std::int32_t mActivity = CatalogueNone;
  std::int32_t mAnimationSet = CatalogueNone;
  RoomPlace mPlace;

  bool empty() const { return mActivity == CatalogueNone; }
};

// The weapon of a weapon room as an entry of the world's weapon table: weapon definition 0..4
// (torpedo, turret, cannon, upgraded torpedo, upgraded turret), optionally with its ammunition
// record replaced by upgrade ammunition record 0..4 (the table's projectile definitions 3..7).
// `WeaponTable::resolveRoomWeapon` turns it into the weapon record.
struct RoomWeapon {
  std::int32_t mDefinition = CatalogueNone;
  std::int32_t mUpgradeAmmunition = CatalogueNone;

  bool present() const { return mDefinition != CatalogueNone; }
  // The weapon id of the definition (0 torpedo, 1 turret, 2 cannon; 9999 none).
  std::int32_t weaponId() const;
  friend bool operator==(const RoomWeapon&, const RoomWeapon&) = default;
};

struct RoomType {
  std::int32_t mKind = 0;
  std::int32_t mPlacementFlag = 0;  // CellFlag bit
  std::int32_t mWidth = 0;
  std::string mPrefab;
  const char* mBrandName = "";  // shown as it stands, not localised
  std::int32_t mNameTextId = 0;
  std::int32_t mDescriptionTextId = 0;
  std::int32_t mTextKey = 0;
  float mPrice = 1.0f;
  float mDurability = 100.0f;
  float mRepairPrice = -1.0f;
  float mCleaningPrice = -1.0f;
  std::int32_t mLevel = CatalogueNone;  // 0 base, 1 A, 2 B, 3 final; 9999 unused variant
  std::int32_t mRequiredTechnology = CatalogueNone;  // technology id of the research tables
  float mAgeingRate = 0.02f;
  float mWearRate = 1.0f;
  RoomStats mStats{};
  std::array<RoomTaskSlot, 4> mTasks{};
  std::array<RoomActivitySlot, 8> mActivities{};
  RoomWeapon mWeapon{};
  std::int32_t mIconNumber = CatalogueNone;
  std::int32_t mRobotType = 0;  // 0 none, 1 cleaning, 2 repair
  bool mFixed = false;
  std::int32_t mShopCategory = CatalogueNone;
  float mSocialFactor = 0.0f;
  std::int32_t mSocialSlotA = -1;
  std::int32_t mSocialSlotB = -1;

  bool used() const { return mLevel != CatalogueNone; }
};

// Copies every field but the level and the required technology; empty task and activity slots
// of the source leave the destination's slots as they are.
void copyFromBaseVariant(const RoomType& source, RoomType& destination);
// Copies an activity's place and animation set, not which activity it is.
void copyActivityPlacement(const RoomActivitySlot& source, RoomActivitySlot& destination);
// True when the `count` cells from (column, row) all carry `bit`; false when any lies outside.
bool hasCellFlag(int row, int column, int bit, int count, const std::vector<std::vector<std::uint8_t>>& layout);

}  // namespace Quill::FarlaneBase
