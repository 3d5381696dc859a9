// The 27 room kinds with their four variants (base, A, B, final), one table row per kind and
// variant: base variants, their tasks and activities, weapons, then the upgrades.

#include "simulation/crew/CrewTypes.h"
#include "simulation/ships/SpaceShipCatalogue.h"

#include <cmath>

namespace Quill::FarlaneBase {

namespace {

using Room = TempRooms;
// Stands for "nothing here": the final upgrade rows use it as their technology, and the weapon
// rows use it as the second field of a variant that keeps its own ammunition.
constexpr int None = CatalogueNone;

// The base variant of each kind, as the record itself. `mPrefab` holds the prefab's stem; the
// fill makes it a path and adds what follows from the row (level, repair and cleaning prices).
// Fields left out keep the record's defaults: no technology, no stats, no robot, not fixed, no
// social slots.
// clang-format off
const RoomType kBase[] = {
    {.mKind = Room::Cargo, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "cargo", .mBrandName = "Vault6 Cargohold", .mNameTextId = 778, .mDescriptionTextId = 779, .mPrice = 1200, .mDurability = 75, .mAgeingRate = 1.0f / 35.0f, .mWearRate = 1, .mStats = {.mCargoCapacity = 6}, .mIconNumber = 53, .mShopCategory = 2},
    {.mKind = Room::Canteen, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "vendingroom_1u_lvl1", .mBrandName = "InstaYay Snackbox", .mNameTextId = 770, .mDescriptionTextId = 771, .mPrice = 1100, .mDurability = 75, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 55, .mShopCategory = 1},
    {.mKind = Room::Cabin, .mPlacementFlag = 2, .mWidth = 2, .mPrefab = "cabin_2u_lvl1", .mBrandName = "Cosydoze TwinCabin", .mNameTextId = 776, .mDescriptionTextId = 777, .mPrice = 1700, .mDurability = 75, .mAgeingRate = 0.02f, .mWearRate = 0.5f, .mIconNumber = 58, .mShopCategory = 1},
    {.mKind = Room::CabinForFour, .mPlacementFlag = 2, .mWidth = 3, .mPrefab = "cabin_3u_lvl1", .mBrandName = "Cosydoze QuadCabin", .mNameTextId = 784, .mDescriptionTextId = 785, .mPrice = 3600, .mDurability = 75, .mRequiredTechnology = 21, .mAgeingRate = 0.02f, .mWearRate = 0.25f, .mIconNumber = 65, .mShopCategory = 1},
    {.mKind = Room::ToiletRoom, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "toilet_1u_lvl1", .mBrandName = "Bodywell Fire&Forget", .mNameTextId = 786, .mDescriptionTextId = 787, .mPrice = 1100, .mDurability = 50, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 56, .mShopCategory = 1},
    {.mKind = Room::Fitness, .mPlacementFlag = 2, .mWidth = 2, .mPrefab = "fitness_2u_lvl1", .mBrandName = "SupaStim Gym", .mNameTextId = 803, .mDescriptionTextId = 804, .mPrice = 2900, .mDurability = 75, .mRequiredTechnology = 30, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 60, .mShopCategory = 3},
    {.mKind = Room::ScienceLab, .mPlacementFlag = 2, .mWidth = 2, .mPrefab = "sciencelab_2u_lvl1", .mBrandName = "Neureka SciLab", .mNameTextId = 782, .mDescriptionTextId = 783, .mPrice = 3100, .mDurability = 75, .mAgeingRate = 0.02f, .mWearRate = 1, .mStats = {.mScienceValue = 30}, .mIconNumber = 62, .mShopCategory = 2},
    {.mKind = Room::Medic, .mPlacementFlag = 2, .mWidth = 3, .mPrefab = "medibay_3u_lvl1", .mBrandName = "Healix MediBay", .mNameTextId = 790, .mDescriptionTextId = 791, .mPrice = 4800, .mDurability = 75, .mRequiredTechnology = 10, .mAgeingRate = 0.02f, .mWearRate = 1, .mStats = {.mMedicalCapacity = 10}, .mIconNumber = 67, .mShopCategory = 2},
    {.mKind = Room::Cockpit, .mPlacementFlag = 1, .mWidth = 3, .mPrefab = "cockpit_3u_lvl1", .mBrandName = "Guidegod+ Bridge", .mNameTextId = 768, .mDescriptionTextId = 769, .mPrice = 1500, .mDurability = 100, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 66, .mFixed = true, .mShopCategory = 2},
    {.mKind = Room::CockpitSmall, .mPlacementFlag = 1, .mWidth = 2, .mPrefab = "cockpit_2u_lvl1", .mBrandName = "Guidegod Bridge", .mNameTextId = 768, .mDescriptionTextId = 769, .mPrice = 1500, .mDurability = 100, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 111, .mFixed = true, .mShopCategory = 2},
    {.mKind = Room::SmallEngine, .mPlacementFlag = 3, .mWidth = 2, .mPrefab = "engine_2u_lvl2", .mBrandName = "Way4Ward Engine", .mNameTextId = 800, .mDescriptionTextId = 801, .mPrice = 1500, .mDurability = 100, .mAgeingRate = 1.0f / 27.0f, .mWearRate = 1, .mIconNumber = 59, .mFixed = true, .mShopCategory = 2},
    {.mKind = Room::TorpedoBay, .mPlacementFlag = 5, .mWidth = 2, .mPrefab = "torpedoroom_2u_lvl1", .mBrandName = "Periltube Torpedobay", .mNameTextId = 792, .mDescriptionTextId = 793, .mPrice = 4900, .mDurability = 75, .mRequiredTechnology = 50, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 70, .mShopCategory = 4},
    {.mKind = Room::Turret, .mPlacementFlag = 6, .mWidth = 1, .mPrefab = "turret_1u_lvl1", .mBrandName = "Twitchfire Turret", .mNameTextId = 794, .mDescriptionTextId = 795, .mPrice = 2200, .mDurability = 75, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 57, .mShopCategory = 4},
    {.mKind = Room::TV, .mPlacementFlag = 2, .mWidth = 2, .mPrefab = "tvroom_2u_lvl1", .mBrandName = "FlickerCave Theater", .mNameTextId = 805, .mDescriptionTextId = 806, .mPrice = 3800, .mDurability = 75, .mRequiredTechnology = 34, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 64, .mShopCategory = 3, .mSocialFactor = 0.75f, .mSocialSlotA = 1, .mSocialSlotB = 2},
    {.mKind = Room::Bathroom, .mPlacementFlag = 2, .mWidth = 2, .mPrefab = "toiletshower_2u_lvl1", .mBrandName = "Bodywell Rinse/Dump", .mNameTextId = 807, .mDescriptionTextId = 808, .mPrice = 2600, .mDurability = 50, .mRequiredTechnology = 25, .mAgeingRate = 0.02f, .mWearRate = 0.5f, .mIconNumber = 63, .mShopCategory = 1},
    {.mKind = Room::AmmunitionSmall, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "armory_1u_lvl1", .mBrandName = "iReload Depot", .mNameTextId = 809, .mDescriptionTextId = 810, .mPrice = 1900, .mDurability = 75, .mAgeingRate = 0.02f, .mWearRate = 1, .mStats = {.mAmmunitionCapacity = 720}, .mIconNumber = 68, .mShopCategory = 4},
    {.mKind = Room::Arcade, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "recrea_arcade_lvl1_1u", .mBrandName = "InstaYay Arcadebox", .mNameTextId = 774, .mDescriptionTextId = 775, .mPrice = 2100, .mDurability = 75, .mRequiredTechnology = 33, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 54, .mShopCategory = 3},
    {.mKind = Room::Cannon, .mPlacementFlag = 7, .mWidth = 1, .mPrefab = "cannonroom_1u_lvl1", .mBrandName = "Rattattack Cannon", .mNameTextId = 796, .mDescriptionTextId = 797, .mPrice = 3100, .mDurability = 75, .mRequiredTechnology = 47, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 69, .mShopCategory = 4},
    {.mKind = Room::HackingRoom, .mPlacementFlag = 2, .mWidth = 2, .mPrefab = "hackingroom_2u_lvl1", .mBrandName = "Ubercode Hackcenter", .mNameTextId = 811, .mDescriptionTextId = 812, .mPrice = 4000, .mDurability = 75, .mRequiredTechnology = 7, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 61, .mShopCategory = 2},
    {.mKind = Room::Party, .mPlacementFlag = 2, .mWidth = 3, .mPrefab = "partyroom_3u_lvl1", .mBrandName = "Zelebratix Club Unit", .mNameTextId = 817, .mDescriptionTextId = 818, .mPrice = 9900, .mDurability = 75, .mRequiredTechnology = 40, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 113, .mShopCategory = 3, .mSocialFactor = 1.0f, .mSocialSlotA = 2, .mSocialSlotB = 3},
    {.mKind = Room::Kitchen, .mPlacementFlag = 2, .mWidth = 3, .mPrefab = "kitchen_3u_lvl1", .mBrandName = "CandleLite Cuisine", .mNameTextId = 772, .mDescriptionTextId = 773, .mPrice = 2900, .mDurability = 75, .mRequiredTechnology = 27, .mAgeingRate = 0.02f, .mWearRate = 1, .mStats = {.mFoodCapacity = 10}, .mIconNumber = 112, .mShopCategory = 1, .mSocialFactor = 1.0f, .mSocialSlotA = 2, .mSocialSlotB = 3},
    {.mKind = Room::RobobayClean, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "robobay_clean_1u_lvl1", .mBrandName = "BotBuddy CleanO", .mNameTextId = 813, .mDescriptionTextId = 814, .mPrice = 3900, .mDurability = 75, .mRequiredTechnology = 17, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 110, .mRobotType = 1, .mShopCategory = 2},
    {.mKind = Room::RobobayRepair, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "robobay_repair_1u_lvl1", .mBrandName = "BotBuddy FixO", .mNameTextId = 815, .mDescriptionTextId = 816, .mPrice = 5700, .mDurability = 75, .mRequiredTechnology = 14, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 109, .mRobotType = 2, .mShopCategory = 2},
    {.mKind = Room::PassengerCabin, .mPlacementFlag = 2, .mWidth = 2, .mPrefab = "passengercabin_2u_lvl1", .mBrandName = "Hitchrite Cabin4Six", .mNameTextId = 780, .mDescriptionTextId = 781, .mPrice = 5200, .mDurability = 75, .mRequiredTechnology = 18, .mAgeingRate = 0.02f, .mWearRate = 1, .mStats = {.mPassengerSeats = 6}, .mIconNumber = 114, .mShopCategory = 2},
    {.mKind = Room::ShieldRoom, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "shieldroom_1u_lvl1", .mBrandName = "Supraskin ShieldGen", .mNameTextId = 798, .mDescriptionTextId = 799, .mPrice = 3600, .mDurability = 75, .mRequiredTechnology = 54, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 108, .mShopCategory = 4},
    {.mKind = Room::FirstAid, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "firstaid_1u_lvl1", .mBrandName = "Healix Pill2Go", .mNameTextId = 788, .mDescriptionTextId = 789, .mPrice = 1900, .mDurability = 75, .mRequiredTechnology = 6, .mAgeingRate = 0.02f, .mWearRate = 1, .mIconNumber = 121, .mShopCategory = 2},
    {.mKind = Room::PassengerBay, .mPlacementFlag = 2, .mWidth = 1, .mPrefab = "passengerbay_1u_lvl1", .mBrandName = "Hitchrite Cabin4Two", .mNameTextId = 5096, .mDescriptionTextId = 5097, .mPrice = 1700, .mDurability = 75, .mAgeingRate = 0.02f, .mWearRate = 1, .mStats = {.mPassengerSeats = 2}, .mIconNumber = 336, .mShopCategory = 2},
};
// clang-format on

RoomPlace at(float x, float y, float z) { return RoomPlace{{x, y, z}, false, 0.0f}; }
// With a rotation the place is marked as rotated and keeps the given angle; the four-argument form
// is for slots that must face a set way, such as the cockpit pilot seats at 180 or the TV chairs
// at 90.
RoomPlace at(float x, float y, float z, float rotation) { return RoomPlace{{x, y, z}, true, rotation}; }

// Short names keep the slot tables below one readable row per room kind.
RoomTaskSlot T(int id, RoomPlace place) { return RoomTaskSlot{id, place, nullptr}; }
// A base activity is animated with its own animation set.
RoomActivitySlot A(int id, RoomPlace place) { return RoomActivitySlot{id, id, place}; }

// Slot lists for one kind's base variant. A vector index is the slot index in the record, so the
// first task lands in mTasks[0]. The upgrade rows address activity slots by these same indexes.
struct SlotRow {
  // A room kind value from TempRooms, matched to the kBase row of the same kind by roomType(kind,
  // Base).
  int kind;
  // Every row lists CleanRoomTask and RepairRoomTask as slots 0 and 1. A third task, where
  // present, is slot 2, which is the slot the fill gives the link point to and the slot some
  // upgrades empty.
  std::vector<RoomTaskSlot> tasks;
  // Rows hold up to eight entries (PassengerCabin). A row must not hold more entries than the
  // record's activity array.
  std::vector<RoomActivitySlot> activities;
};

using enum TempTask::Enum;
using enum TempActivities::Enum;

// One row per kind of kBase. Moving an entry inside a row changes its slot index, and so changes
// which activity an upgrade row replaces. For example, the Party upgrades rewrite slots 2, 3, 4
// (the dance spots) and 5, 6 (the drink spots) by position.
const SlotRow kSlots[] = {
    {Room::Cargo,
     {T(CleanRoomTask, at(-0.75f, 1.5f, 0)), T(RepairRoomTask, at(-1.25f, 0.5f, 0))},
     {A(Sleep_Floor, at(-1.29f, 0.25f, 0)), A(TakingDump_Floor, at(-1.21f, -0.18f, 0))}},
    {Room::Canteen,
     {T(CleanRoomTask, at(-0.75f, 1.5f, 0)), T(RepairRoomTask, at(-1.75f, 1, 0))},
     {A(Sleep_Floor, at(-1.21f, 2.53f, 0)), A(Eat_SnackBay, at(-1.25f, 0, 0)), A(TakingDump_Floor, at(-0.44f, -0.4f, 0))}},
    {Room::Cabin,
     {T(CleanRoomTask, at(-1.5f, 1.5f, 0)), T(RepairRoomTask, at(-2.5f, 0, 0))},
     {A(Sleep_Bed, at(-2, -2.1f, 0.5f)), A(Sleep_Bed, at(-2, -2.1f, 1.7f)), A(TakingDump_Floor, at(-2.95f, -1.25f, 0)),
      A(Sleep_Floor, at(-2.57f, -0.38f, 0))}},
    {Room::CabinForFour,
     {T(CleanRoomTask, at(-3, 0.5f, 0)), T(RepairRoomTask, at(-3.75f, 0, 0))},
     {A(Sleep_Bed, at(-0.8f, -1.5f, 0.5f, -90)), A(Sleep_Bed, at(-0.8f, -1.5f, 1.7f, -90)), A(Sleep_Bed, at(-5.5f, -2.8f, 0.5f)),
      A(Sleep_Bed, at(-5.5f, -2.8f, 1.7f)), A(TakingDump_Floor, at(-3.13f, -1.8f, 0)), A(Sleep_Floor, at(-3.35f, -0.47f, 0))}},
    {Room::ToiletRoom,
     {T(CleanRoomTask, at(-0.75f, 0.5f, 0)), T(RepairRoomTask, at(-1.25f, 0, 0))},
     {A(Sleep_Floor, at(-1.21f, 2.53f, 0)), A(TakingDump_Toilet, at(-1.25f, -0.5f, 0))}},
    {Room::Fitness,
     {T(CleanRoomTask, at(-0.5f, 1.5f, 0)), T(RepairRoomTask, at(-2.5f, 1.5f, 0))},
     {A(Sleep_Floor, at(-3.47f, -2.13f, 0)), A(TakingDump_Floor, at(-0.59f, -2.43f, 0)),
      A(Fitness_TreadMill, at(-1.013f, -1.229f, 0.3f, 270))}},
    {Room::ScienceLab,
     {T(CleanRoomTask, at(-2.5f, 1.5f, 0)), T(RepairRoomTask, at(-3, -0.5f, 0)), T(DoingScienceTask, at(-1.15f, -0.84f, 0, -90))},
     {A(Sleep_Floor, at(-2.27f, 0.03f, 0)), A(TakingDump_Floor, at(-2.15f, -1.29f, 0))}},
    {Room::Medic,
     {T(CleanRoomTask, at(-5.25f, -0.5f, 0)), T(RepairRoomTask, at(-3.75f, 1.5f, 0)), T(CalibratingSickbayTask, at(-1.33f, -0.74f, 0, -90))},
     {A(Sleep_Floor, at(-3.46f, -0.16f, 0)), A(TakingDump_Floor, at(-4.73f, -2.05f, 0)), A(GetHealing_Medic, at(-3.69f, -1, 0))}},
    {Room::Cockpit,
     {T(CleanRoomTask, at(-5, -1, 0)), T(RepairRoomTask, at(-6, 0, 0)), T(PilotShipTask, at(-4.4f, 1.5f, 0, 180)),
      T(PilotShipSpaceFightTask, at(-4.4f, 1.5f, 0, 180))},
     {A(Sleep_Floor, at(-6.11f, -0.36f, 0)), A(TakingDump_Floor, at(-1.88f, 0.88f, 0))}},
    {Room::CockpitSmall,
     {T(CleanRoomTask, at(-2.812f, -1, 0)), T(RepairRoomTask, at(-3.812f, 0, 0)), T(PilotShipTask, at(-2.12f, 1.5f, 0, 180)),
      T(PilotShipSpaceFightTask, at(-2.12f, 1.5f, 0, 180))},
     {A(Sleep_Floor, at(-3.44f, -1.58f, 0)), A(TakingDump_Floor, at(-2.82f, -0.81f, 0))}},
    {Room::SmallEngine,
     {T(CleanRoomTask, at(-2, 1.5f, 0)), T(RepairRoomTask, at(-1, 0, 0))},
     {A(Sleep_Floor, at(-4.08f, 1.2f, 0)), A(TakingDump_Floor, at(-1.51f, -0.45f, 0))}},
    {Room::TorpedoBay,
     {T(CleanRoomTask, at(-2.5f, 1.5f, 0)), T(RepairRoomTask, at(-3, -0.5f, 0, -90)), T(ManTorpedoTurretTask, at(-2.07f, 2.07f, 0))},
     {A(Sleep_Floor, at(-3.86f, 2.3f, 0)), A(TakingDump_Floor, at(-3.78f, 0.18f, 0))}},
    {Room::Turret,
     {T(CleanRoomTask, at(-0.5f, -0.5f, 0, -90)), T(RepairRoomTask, at(-0.5f, -0.5f, 0, -90)), T(ManGunTurretTask, at(-0.5f, -0.5f, 0))},
     {A(Sleep_Floor, at(-1.21f, 2.53f, 0)), A(TakingDump_Floor, at(-0.55f, 0.2f, 0))}},
    {Room::TV,
     {T(CleanRoomTask, at(-0.5f, 1.5f, 0)), T(RepairRoomTask, at(-2.5f, 1.5f, 0))},
     {A(Sleep_Floor, at(-2.33f, -0.91f, 0)), A(WatchTV_LeftChair, at(-4.02f, -0.65f, 0, 90)),
      A(WatchTV_RightChair, at(-4.02f, -2.13f, 0, 90)), A(TakingDump_Floor, at(-0.51f, 0.16f, 0))}},
    {Room::Bathroom,
     {T(CleanRoomTask, at(-0.5f, 1.5f, 0)), T(RepairRoomTask, at(-2.5f, 1.5f, 0))},
     {A(Sleep_Floor, at(-1.5f, -0.03f, 0)), A(Showering, at(-3.85f, -1.1f, 0)), A(TakingDump_Toilet, at(-1.25f, -0.5f, 0))}},
    {Room::AmmunitionSmall,
     {T(CleanRoomTask, at(-0.75f, 1.5f, 0)), T(RepairRoomTask, at(-1.25f, 0.5f, 0))},
     {A(Sleep_Floor, at(-1.12f, -0.1f, 0)), A(TakingDump_Floor, at(-2.05f, -0.85f, 0)), A(FetchingAmmo, at(-1.25f, 0, 0))}},
    {Room::Arcade,
     {T(CleanRoomTask, at(-0.75f, 1.5f, 0)), T(RepairRoomTask, at(-1.25f, 0.5f, 0))},
     {A(Sleep_Floor, at(-1.21f, 2.53f, 0)), A(TakingDump_Floor, at(-0.43f, 0.51f, 0)), A(PlayArcade, at(-1.25f, 0, 0))}},
    {Room::Cannon,
     {T(CleanRoomTask, at(-0.5f, -0.5f, 0, -90)), T(RepairRoomTask, at(-0.5f, -0.5f, 0, -90)), T(ManCannonTask, at(-0.5f, -0.5f, 0))},
     {A(Sleep_Floor, at(-1.26f, 0.09f, 0)), A(TakingDump_Floor, at(-1.68f, 0, 0))}},
    {Room::HackingRoom,
     {T(CleanRoomTask, at(-2.5f, 1.5f, 0)), T(RepairRoomTask, at(-3, -0.5f, 0)), T(HackingTask, at(-2.5f, 1.5f, 0))},
     {A(Sleep_Floor, at(-2.19f, 0.35f, 0)), A(TakingDump_Floor, at(-3.58f, 0.55f, 0))}},
    {Room::Party,
     {T(CleanRoomTask, at(-3.75f, 1.5f, 0)), T(RepairRoomTask, at(-3, -0.5f, 0))},
     {A(Sleep_Floor, at(-1.86f, 0.05f, 0)), A(TakingDump_Floor, at(-3.78f, -2.24f, 0)), A(Dance_Party, at(-6.25f, -1.5f, 0)),
      A(Dance_Party, at(-5.25f, -1.5f, 0, 90)), A(Dance_Party, at(-3.75f, 0, 0)), A(Drink_Party, at(-2.41f, -0.217f, 0)),
      A(Drink_Party, at(-1.12f, -0.81f, 0, 135))}},
    {Room::Kitchen,
     {T(CleanRoomTask, at(-3.25f, 0, 0)), T(RepairRoomTask, at(-1.25f, 0, 0)), T(CookingTask, at(-6.684f, -1.279f, 0, 180))},
     {A(Sleep_Floor, at(-2.03f, 0, 0)), A(TakingDump_Floor, at(-3.7f, -1.45f, 0)), A(Eat_Kitchen, at(-1.28f, -2.11f, 0.02f, 180)),
      A(Eat_Kitchen, at(-2.97f, -2.44f, 0.02f, 0))}},
    {Room::RobobayClean,
     {T(CleanRoomTask, at(-1.25f, 1.5f, 0)), T(RepairRoomTask, at(-3, -0.5f, 0))},
     {A(Sleep_Floor, at(-0.43f, 0.51f, 0)), A(TakingDump_Floor, at(-1.21f, 2.53f, 0))}},
    {Room::RobobayRepair,
     {T(CleanRoomTask, at(-1.25f, 1.5f, 0)), T(RepairRoomTask, at(-3, -0.5f, 0))},
     {A(Sleep_Floor, at(-0.43f, 0.51f, 0)), A(TakingDump_Floor, at(-1.21f, 2.53f, 0))}},
    {Room::PassengerCabin,
     {T(CleanRoomTask, at(-2.5f, 0.5f, 0)), T(RepairRoomTask, at(-2.5f, 0.5f, 0))},
     {A(Sitting, at(-1.1f, -0.4f, 0.05f, 0)), A(Sitting, at(-1.1f, -1.25f, 0.05f, 0)), A(Sitting, at(-2.55f, -0.4f, 0.05f, 0)),
      A(Sitting, at(-2.55f, -1.25f, 0.05f, 0)), A(Sitting, at(-4.02f, -0.4f, 0.05f, 0)), A(Sitting, at(-4.02f, -1.25f, 0.05f, 0)),
      A(Sleep_Floor, at(-2.4f, 0.17f, 0)), A(TakingDump_Floor, at(-0.7f, 0.28f, 0))}},
    {Room::ShieldRoom,
     {T(CleanRoomTask, at(-0.5f, -0.5f, 0, -90)), T(RepairRoomTask, at(-0.5f, -0.5f, 0, -90)), T(ActivateShieldTask, at(-1.25f, -0.25f, 0, 90))},
     {A(Sleep_Floor, at(-1.21f, 2.53f, 0)), A(TakingDump_Floor, at(-0.45f, 0.11f, 0))}},
    {Room::FirstAid,
     {T(CleanRoomTask, at(-0.75f, 1.5f, 0)), T(RepairRoomTask, at(-1.75f, 1, 0))},
     {A(Sleep_Floor, at(-1.21f, 2.53f, 0)), A(GetHealing_FirstAid, at(-1.25f, 0, 0)), A(TakingDump_Floor, at(-0.57f, 0.16f, 0))}},
    {Room::PassengerBay,
     {T(CleanRoomTask, at(-0.75f, 1.5f, 0)), T(RepairRoomTask, at(-1.75f, 1, 0))},
     {A(Sitting, at(-1.22f, -0.4f, 0.05f, 0)), A(Sitting, at(-1.22f, -1.25f, 0.05f, 0)), A(Sleep_Floor, at(-1.21f, 2.53f, 0)),
      A(TakingDump_Floor, at(-0.44f, -0.4f, 0))}},
};

// Weapon table entries: weapon definition, and the upgrade ammunition that replaces its own.
struct WeaponRow {
  // Room kind whose records get a weapon. Kinds not listed keep the record's default weapon.
  int kind;
  // Indexed by the Variant values. Each entry is the weapon definition followed by the upgrade
  // ammunition. For example, Turret's final {4, 1} pairs the B weapon with the A ammunition.
  RoomWeapon variants[4];  // base, A, B, final
};

// Read twice by the fill: at Base when the base records are filled, and once per upgrade row at
// that row's variant. A kind listed here therefore gets a weapon entry on every variant that has
// an upgrade row.
const WeaponRow kWeapons[] = {
    {Room::TorpedoBay, {{0, None}, {0, 0}, {3, None}, {3, 0}}},
    {Room::Turret, {{1, None}, {1, 1}, {4, None}, {4, 1}}},
    {Room::Cannon, {{2, None}, {2, 2}, {2, 3}, {2, 4}}},
};

// These values are the second argument of roomType, the index into WeaponRow::variants and the
// value stored as each record's mLevel. Their order must stay base, A, B, final.
enum Variant { Base = 0, VariantA = 1, VariantB = 2, Final = 3 };

// Activity slots that become another activity, keeping the place and animation set of the same
// slot in variant `placeFrom`.
struct ActivityChange {
  // Activity slot indexes of the variant record that all get the same new activity.
  std::vector<int> slots;
  // The activity written into each listed slot. The slot's place comes from placeFrom instead.
  int activity;
  // Variant whose same slot supplies the placement. It is Base unless the slot exists only in a
  // variant. For example, Fitness final slot 3 reads VariantB, because only the VariantB row adds
  // that slot.
  int placeFrom = Base;
};

// A slot the variant adds with a place of its own.
struct AddedActivity {
  // Slot index in the variant's activity array. It is written before the row's changes run, so a
  // change in the same row may also target it.
  int slot;
  // Activity placed in the new slot.
  int activity;
  // Kept apart from the activity. For example, Kitchen A's added slots run Eat_Kitchen_Banquet
  // with the Eat_Kitchen animation set.
  int animationSet;
  // Position given directly instead of copied from another variant.
  RoomPlace place;
};

// One upgraded variant of one kind. The fill copies the base record first, so only what differs
// from the base is listed here.
struct UpgradeRow {
  // Room kind whose base record this variant starts from.
  int kind;
  // VariantA, VariantB or Final. It becomes the record's level and selects the weapon entry.
  int variant;
  // Prefab stem, turned into a path by roomPrefab.
  const char* prefabStem;
  // Written over the technology copied from the base. For example, CabinForFour A's 22 replaces
  // the base's 21.
  int technology;  // None for the final variants: reached when A and B are researched
  // Applied after the added slots. Rows with an empty list keep the base activities unchanged.
  std::vector<ActivityChange> changes;
  // Slots new in this variant, each with its own animation set and place.
  std::vector<AddedActivity> added = {};
  // Task slots reset to an empty RoomTaskSlot. Medic B and final empty slot 2
  // (CalibratingSickbayTask), and Kitchen B and final empty slot 2 (CookingTask).
  std::vector<int> emptiedTasks = {};
};

// Kinds without a row for a variant (Canteen, Arcade, FirstAid; B and final of the cabins,
// cockpits and engine) keep the record defaults.
const UpgradeRow kUpgrades[] = {
    {Room::Cargo, VariantA, "cargo_A", 4, {}},
    {Room::Cargo, VariantB, "cargo_B", 5, {}},
    {Room::Cargo, Final, "cargo_final", None, {}},

    {Room::Cabin, VariantA, "cabin_2u_final", 22, {{{0, 1}, Sleep_Bed_NoiseInsualtion}}},

    {Room::CabinForFour, VariantA, "cabin_3u_final", 22, {{{0, 1, 2, 3}, Sleep_Bed_NoiseInsualtion}}},

    {Room::ToiletRoom, VariantA, "toilet_1u_A", 23, {{{1}, TakingDump_Toilet_FlushOMatic}}},
    {Room::ToiletRoom, VariantB, "toilet_1u_B", 24, {{{1}, TakingDump_Toilet_FreeWiFi}}},
    {Room::ToiletRoom, Final, "toilet_1u_final", None, {{{1}, TakingDump_Toilet_FlushOMatic_FreeWiFi}}},

    {Room::Fitness, VariantA, "fitness_2u_A", 31, {{{2}, Fitness_TreadMill_Nutrition}}},
    {Room::Fitness, VariantB, "fitness_2u_B", 32, {}, {{3, Fitness_WeightLifting, Fitness_WeightLifting, at(-3.978f, -1.095f, 0, 90)}}},
    {Room::Fitness, Final, "fitness_2u_final", None,
     {{{2}, Fitness_WeightLifting_Nutrition, Base}, {{3}, Fitness_WeightLifting_Nutrition, VariantB}}},

    {Room::ScienceLab, VariantA, "sciencelab_2u_A", 2, {}},
    {Room::ScienceLab, VariantB, "sciencelab_2u_B", 3, {}},
    {Room::ScienceLab, Final, "sciencelab_2u_final", None, {}},

    {Room::Medic, VariantA, "medibay_3u_A", 11, {{{2}, GetHealing_Medic_Vaccinizer}}},
    {Room::Medic, VariantB, "medibay_3u_B", 12, {{{2}, GetHealing_Medic_Robodoc}}, {}, {2}},
    {Room::Medic, Final, "medibay_3u_final", None, {{{2}, GetHealing_Medic_Vaccinizer_Robodoc}}, {}, {2}},

    {Room::Cockpit, VariantA, "cockpit_3u_final", 0, {}},

    {Room::CockpitSmall, VariantA, "cockpit_2u_final", 0, {}},

    {Room::SmallEngine, VariantA, "engine_2u_final", 1, {}},

    {Room::TorpedoBay, VariantA, "torpedoroom_2u_A", 51, {}},
    {Room::TorpedoBay, VariantB, "torpedoroom_2u_B", 52, {}},
    {Room::TorpedoBay, Final, "torpedoroom_2u_final", None, {}},

    {Room::Turret, VariantA, "turret_1u_A", 45, {}},
    {Room::Turret, VariantB, "turret_1u_B", 46, {}},
    {Room::Turret, Final, "turret_1u_final", None, {}},

    {Room::TV, VariantA, "tvroom_2u_A", 35,
     {{{1}, WatchTV_LeftChair_Teleschool}, {{2}, WatchTV_RightChair_Teleschool}}},
    {Room::TV, VariantB, "tvroom_2u_B", 36,
     {{{1}, WatchTV_LeftChair_Popcorn}, {{2}, WatchTV_RightChair_Popcorn}}},
    {Room::TV, Final, "tvroom_2u_final", None,
     {{{1}, WatchTV_LeftChair_Teleschool_Popcorn}, {{2}, WatchTV_RightChair_Teleschool_Popcorn}}},

    {Room::Bathroom, VariantA, "toiletshower_2u_A", 26,
     {{{1}, Showering_MassageJets}, {{2}, TakingDump_Toilet_FlushOMatic}}},
    {Room::Bathroom, VariantB, "toiletshower_2u_B", 24,
     {{{1}, Showering_FreeWiFi}, {{2}, TakingDump_Toilet_FreeWiFi}}},
    {Room::Bathroom, Final, "toiletshower_2u_final", None,
     {{{1}, Showering_MassageJets_FreeWiFi}, {{2}, TakingDump_Toilet_FlushOMatic_FreeWiFi}}},

    {Room::AmmunitionSmall, VariantA, "armory_1u_A", 53, {{{2}, FetchingAmmo_AmmoFetch}}},
    {Room::AmmunitionSmall, VariantB, "armory_1u_B", 5, {}},
    {Room::AmmunitionSmall, Final, "armory_1u_final", None, {{{2}, FetchingAmmo_AmmoFetch}}},

    {Room::Cannon, VariantA, "cannonroom_1u_A", 48, {}},
    {Room::Cannon, VariantB, "cannonroom_1u_B", 49, {}},
    {Room::Cannon, Final, "cannonroom_1u_final", None, {}},

    {Room::HackingRoom, VariantA, "hackingroom_2u_A", 8, {}},
    {Room::HackingRoom, VariantB, "hackingroom_2u_B", 9, {}},
    {Room::HackingRoom, Final, "hackingroom_2u_final", None, {}},

    {Room::Party, VariantA, "partyroom_3u_A", 41,
     {{{2, 3, 4}, Dance_Party_Floorshake}, {{5, 6}, Drink_Party_Floorshake}}},
    {Room::Party, VariantB, "partyroom_3u_B", 42,
     {{{2, 3, 4}, Dance_Party_Holodancer}, {{5, 6}, Drink_Party_Holodancer}}},
    {Room::Party, Final, "partyroom_3u_final", None,
     {{{2, 3, 4}, Dance_Party_Floorshake_Holodancer}, {{5, 6}, Drink_Party_Floorshake_Holodancer}}},

    {Room::Kitchen, VariantA, "kitchen_3u_A", 28, {{{2, 3}, Eat_Kitchen_Banquet}},
     {{4, Eat_Kitchen_Banquet, Eat_Kitchen, at(-1.28f, -0.47f, 0.02f, 180)},
      {5, Eat_Kitchen_Banquet, Eat_Kitchen, at(-2.97f, -0.81f, 0.02f, 0)}}},
    {Room::Kitchen, VariantB, "kitchen_3u_B", 29, {{{2, 3}, Eat_Kitchen_RoboChef}}, {}, {2}},
    {Room::Kitchen, Final, "kitchen_3u_final", None,
     {{{2, 3}, Eat_Kitchen_Banquet_RoboChef, Base}, {{4, 5}, Eat_Kitchen_Banquet_RoboChef, VariantA}}, {}, {2}},

    {Room::RobobayClean, VariantA, "robobay_clean_1u_A", 15, {}},
    {Room::RobobayClean, VariantB, "robobay_clean_1u_B", 16, {}},
    {Room::RobobayClean, Final, "robobay_clean_1u_final", None, {}},

    {Room::RobobayRepair, VariantA, "robobay_repair_1u_A", 15, {}},
    {Room::RobobayRepair, VariantB, "robobay_repair_1u_B", 16, {}},
    {Room::RobobayRepair, Final, "robobay_repair_1u_final", None, {}},

    {Room::PassengerCabin, VariantA, "passengercabin_2u_A", 19, {{{0, 1, 2, 3, 4, 5}, Sitting_SnackSpawner}}},
    {Room::PassengerCabin, VariantB, "passengercabin_2u_B", 20, {{{0, 1, 2, 3, 4, 5}, Sitting_NeedDistractor}}},
    {Room::PassengerCabin, Final, "passengercabin_2u_final", None,
     {{{0, 1, 2, 3, 4, 5}, Sitting_SnackSpawner_NeedDistractor}}},

    {Room::ShieldRoom, VariantA, "shieldroom_1u_A", 55, {}},
    {Room::ShieldRoom, VariantB, "shieldroom_1u_B", 56, {}},
    {Room::ShieldRoom, Final, "shieldroom_1u_final", None, {}},

    {Room::PassengerBay, VariantA, "passengerbay_1u_A", 19, {{{0, 1}, Sitting_SnackSpawner}}},
    {Room::PassengerBay, VariantB, "passengerbay_1u_B", 20, {{{0, 1}, Sitting_NeedDistractor}}},
    {Room::PassengerBay, Final, "passengerbay_1u_final", None, {{{0, 1}, Sitting_SnackSpawner_NeedDistractor}}},
};

// Turns a stem into the prefab path. For example, "cargo_A" becomes
// "prefabs/rooms/cargo_A.vprefab".
std::string roomPrefab(const char* stem) { return std::string("prefabs/rooms/") + stem + ".vprefab"; }

}  // namespace

// Runs in four passes that depend on each other in order. Base records come first, then their task
// and activity slots, then their weapons, and only then the upgrades, which copy the finished
// base. Within the upgrade pass, a row whose changes read placeFrom VariantA or VariantB must come
// after that variant's own row in kUpgrades.
void SpaceShipCatalogue::fillRoomTypes() {
  // Each kBase row is a complete base record for its kind.
  for (const RoomType& row : kBase) {
    // The record is reached by reference through roomType, so the assignments below write into the
    // catalogue's storage.
    RoomType& base = roomType(row.mKind, Base);
    // The whole-record assignment on the next line would replace the text key with the row's
    // default. Saving it first and restoring it afterwards keeps the key that the catalogue
    // already handed out.
    const std::int32_t key = base.mTextKey;  // handed out before the fill
    // Copies the whole row, so any field the row leaves out becomes the record's default, not what
    // the record held before.
    base = row;
    base.mTextKey = key;
    // The row holds only the stem; the record keeps the full path. For example, Cargo's "cargo"
    // becomes "prefabs/rooms/cargo.vprefab".
    base.mPrefab = roomPrefab(row.mPrefab.c_str());
    // Base records are always level 0, whatever the row says.
    base.mLevel = Base;
    // Repair is priced at half the room price. For example, Cargo at 1200 gives 600.
    base.mRepairPrice = 0.5f * row.mPrice;
    // Cleaning is priced at 0.3 of the room price. For example, Cargo at 1200 gives 360, and Party
    // at 9900 gives 2970.
    base.mCleaningPrice = 0.3f * row.mPrice;
    // Resets A, B and final of this kind to default records. A variant that no upgrade row writes,
    // such as Canteen's or the B and final variants of the cabins, then holds defaults instead of
    // earlier contents.
    for (int variant = VariantA; variant <= Final; ++variant) roomType(row.mKind, variant) = RoomType{};
  }

  // Fills the slots only on the base records; the variants get them later through
  // copyFromBaseVariant.
  for (const SlotRow& row : kSlots) {
    // Looked up by the row's kind. A kind with slots but no kBase row would get slots on a record
    // the first pass never filled.
    RoomType& base = roomType(row.kind, Base);
    // Copies by position. Slots past the row's count keep what the assignment in the first pass
    // left there.
    for (std::size_t i = 0; i < row.tasks.size(); ++i) base.mTasks[i] = row.tasks[i];
    // Activity slots are copied the same way. Entries are written in order, so slot 0 is the first
    // A(...) of the row.
    for (std::size_t i = 0; i < row.activities.size(); ++i) base.mActivities[i] = row.activities[i];
  }
  // The crew stand at the weapon's own link point when manning these rooms.
  for (int kind : {Room::Turret, Room::Cannon, Room::HackingRoom}) roomType(kind, Base).mTasks[2].mLinkName = "lnk1";

  // Base records of the weapon kinds get the first entry of their row, for example {0, None} for
  // TorpedoBay.
  for (const WeaponRow& row : kWeapons) roomType(row.kind, Base).mWeapon = row.variants[Base];

  // Each upgrade row builds one variant record from the base completed by the earlier passes.
  for (const UpgradeRow& row : kUpgrades) {
    // Read-only here; only the variant record is written.
    const RoomType& base = roomType(row.kind, Base);
    // The variant record reset to defaults in the first pass.
    RoomType& variant = roomType(row.kind, row.variant);
    // The variant starts as a copy of the base through copyFromBaseVariant. The lines below then
    // override the prefab, level, technology, activity and task slots, and weapon.
    copyFromBaseVariant(base, variant);
    // Uses the row's own stem instead of the base's prefab. For example, Cabin A uses
    // "cabin_2u_final".
    variant.mPrefab = roomPrefab(row.prefabStem);
    // The variant's level equals its Variant index, so a final variant stores 3.
    variant.mLevel = row.variant;
    // Final rows write None here. Per the row comment, they are reached when A and B are
    // researched instead of by a technology of their own.
    variant.mRequiredTechnology = row.technology;
    // Added slots are written before the changes, so a change listing the same slot would then
    // overwrite its activity and placement.
    for (const AddedActivity& added : row.added) {
      // Written as a whole slot: activity, animation set and place. For example, Fitness B's slot
      // 3 gets Fitness_WeightLifting at the given place.
      variant.mActivities[static_cast<std::size_t>(added.slot)] = RoomActivitySlot{added.activity, added.animationSet, added.place};
    }
    // Each change sets one activity on a list of slots.
    for (const ActivityChange& change : row.changes) {
      // Source of the placement. For Kitchen final {4, 5} this is the VariantA record, whose slots
      // 4 and 5 were added by the earlier VariantA row.
      const RoomType& placeSource = roomType(row.kind, change.placeFrom);
      // Slot indexes address the variant's activity array directly, as laid out by kSlots and any
      // added slots.
      for (int slot : change.slots) {
        // A reference into the variant record, so the two writes below change the catalogue entry.
        RoomActivitySlot& target = variant.mActivities[static_cast<std::size_t>(slot)];
        // Only the activity changes here; the slot's placement is copied from the source on the
        // next line.
        target.mActivity = change.activity;
        // Copies the placement of the same slot from the source variant. For example, Party A's
        // slots 2 to 4 keep the base's three dance spots while they run Dance_Party_Floorshake.
        copyActivityPlacement(placeSource.mActivities[static_cast<std::size_t>(slot)], target);
      }
    }
    // Runs after the activities and clears whole task slots, including their link name.
    for (int slot : row.emptiedTasks) variant.mTasks[static_cast<std::size_t>(slot)] = RoomTaskSlot{};
    // Scans all weapon rows; at most one matches a kind, so kinds without a weapon row keep the
    // weapon copied from the base.
    for (const WeaponRow& weapons : kWeapons) {
      // Picks the entry matching this variant. For example, Cannon's variants get {2, 2}, {2, 3}
      // and {2, 4}: the same first field with a different ammunition on each.
      if (weapons.kind == row.kind) variant.mWeapon = weapons.variants[row.variant];
    }
  }
}

}  // namespace Quill::FarlaneBase
