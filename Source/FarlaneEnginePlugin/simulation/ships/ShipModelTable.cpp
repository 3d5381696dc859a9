// The fifteen ship models. Each table below has one row per model (or per group of models that
// share it), in model order, so that a model's data reads at a glance.

#include "simulation/ships/SpaceShipCatalogue.h"

#include "framework/QuillLog.h"

#include <algorithm>
#include <initializer_list>

namespace Quill::FarlaneBase {

namespace {

using Ship = TempShips;

struct IdentityRow {
  int id;
  const char* name;
  const char* prefabStem;
  int descriptionText;
  std::array<std::uint32_t, 3> colors;
  float acceleration;
  float maxHull;
  float price;
};

// Model 3 keeps the record defaults for description, colours and price.
const IdentityRow kIdentity[] = {
    {Ship::EntryShip, "Thunamon", "ship_entry", 802, {0xFFFFFF, 0x2F609F, 0xE14133}, 13000, 2000, 12000},
    {Ship::RaiderLvl1, "Piranano", "ship_raiderI", 760, {0x70625A, 0x70625A, 0x000000}, 10000, 3000, 107000},
    {Ship::CargoFreighterLvl1, "Sealot", "ship_cargoI", 757, {0xFFFFFF, 0x2F609F, 0xE14133}, 9000, 4000, 62000},
    {Ship::PirateShipSmall, "Pirate", "ship_pirateI", 0, {0x000000, 0x000000, 0x000000}, 8000, 1500, 99999},
    {Ship::CruiserLvl1, "Turtleroc", "ship_cruiserI", 763, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 18000, 1500, 82000},
    {Ship::PirateLv1, "Pirate", "ship_pirateI", 766, {0x5C4D40, 0x5C4D40, 0xA62626}, 7000, 4000, 107500},
    {Ship::CargoFreighterLvl3, "Krakoon", "ship_cargoIII", 759, {0xB44848, 0x445FA1, 0x000000}, 10000, 6000, 304000},
    {Ship::CruiserLvl3, "Stingrace", "ship_cruiserIII", 765, {0xBE5656, 0xFFFFFF, 0xFFFFFF}, 34000, 4500, 425500},
    {Ship::CargoFreighterLvl2, "Manatide", "ship_cargoII", 758, {0xFFFFFF, 0xC14747, 0x4775C6}, 10000, 5000, 115500},
    {Ship::RaiderLvl2, "Jellytox", "ship_raiderII", 761, {0xE64C4C, 0xE67F33, 0x000000}, 11000, 4000, 225500},
    {Ship::RaiderLvl3, "Sharkalon", "ship_raiderIII", 762, {0xE64C4C, 0xE67F33, 0x000000}, 17000, 5000, 645500},
    {Ship::CruiserLvl2, "Lucefloat", "ship_cruiserII", 764, {0xBEBEBE, 0xFFFFFF, 0xFB6464}, 24000, 2500, 165500},
    {Ship::FenrizeAIFirstEncounter, "Sweet Shade", "ship_Kestor", 762, {0xE64C4C, 0xE67F33, 0x000000}, 17000, 5000, 645500},
    {Ship::FenrizeAISecondEncounter, "Sweet Shade", "ship_Kestor", 762, {0xE64C4C, 0xE67F33, 0x000000}, 17000, 5000, 645500},
    {Ship::PunkkoreAI, "BB Punkaider", "ship_brigade", 762, {0xE64C4C, 0xE67F33, 0x000000}, 17000, 5000, 645500},
};

struct FightRow {
  int id;
  float shipValueA;
  CatalogueVec2 shipOffsetB;
  float fightA, fightB, fightC, fightD;
  int imageNumber;
  float originX, originY;
  CatalogueVec3 interiorOffset;
};

const FightRow kFight[] = {
    {0, 20, {0, 0}, 2500, 16000, 20, 19, 91, 10, 4, {0, 0, 0}},
    {1, 23, {0, 0}, 4000, 20000, 35, 30, 96, 10, 4, {0, 0, 4}},
    {2, 22, {0, 0}, 1000, 7000, 20, 13, 92, 15, 4, {0, 0, 4}},
    {3, 25, {3.9f, 0}, 1000, 16000, 20, 9, 104, 10, 4, {0, 0, 0}},
    {4, 20, {0, 0}, 1000, 7000, 25, 13, 100, 7.5f, 4, {0, 0, 4}},
    {5, 22, {0, 0}, 3000, 14000, 20, 24, 104, 10, 8, {0, 0, 4}},
    {6, 32.5f, {5.97f, 0}, 1000, 6000, 10, 13, 94, 30, 8, {-15, 0, 10}},
    {7, 32, {0, 0}, 2500, 16000, 15, 19, 102, 15, 8, {0, 0, 4}},
    {8, 27.5f, {-2, 0}, 1000, 7000, 15, 13, 93, 15, 8, {0, 0, 4}},
    {9, 22.5f, {-2, 0}, 4000, 20000, 30, 30, 97, 10, 4, {0, 0, 4}},
    {10, 25, {-3.4f, 0}, 4000, 20000, 25, 30, 98, 10, 4, {0, 0, 4}},
    {11, 27.5f, {-3, 0}, 1500, 10000, 20, 14.5f, 101, 12.5f, 8, {0, 0, 4}},
    {12, 25, {-3.4f, 0}, 500, 3500, 25, 30, 105, 10, 4, {0, 0, 4}},
    {13, 25, {-3.4f, 0}, 4000, 20000, 25, 30, 105, 10, 4, {0, 0, 4}},
    {14, 25, {-3.4f, 0}, 4000, 20000, 25, 30, 106, 10, 4, {0, 0, 4}},
};

// Interior layouts, one string per row (row 0 first), one cell code per cell:
// 0 no cell, 1 cockpit, 2 interior, 3 interior (armed bit), 4 engine, 5 torpedo, 6 turret,
// 7 cannon, 8 torpedo and turret.
struct LayoutRow {
  std::vector<int> models;
  std::vector<const char*> rows;
};

const LayoutRow kLayouts[] = {
    {{0}, {"6 2 2 0 0 0 0 0",
           "1 1 2 3 2 3 4 4",
           "0 0 2 2 2 3 2 0"}},
    {{1}, {"0 0 6 2 2 2 6 2",
           "1 1 2 2 7 7 4 4",
           "0 0 5 5 2 2 2 2"}},
    {{2}, {"0 6 2 2 0 0 0 0 0 0 0",
           "1 1 1 2 2 2 2 2 2 4 4",
           "0 2 2 2 2 2 2 2 2 2 2",
           "0 0 2 2 2 2 2 2 2 0 0"}},
    {{3}, {"6 2 2 0 0 0 0 0",
           "1 1 2 2 7 2 4 4",
           "0 0 0 5 5 2 0 0"}},
    {{4}, {"0 0 0 6 2 6 0",
           "2 2 2 2 2 2 2",
           "1 1 2 2 2 2 2",
           "2 2 2 2 2 4 4"}},
    {{5}, {"0 0 0 0 0 0 0 6 2 6",
           "6 7 6 7 2 2 2 7 2 0",
           "1 1 1 2 2 2 2 4 4 0",
           "0 5 5 2 2 2 2 2 2 0"}},
    {{6}, {"0 0 0 0 0 0 0 0 0 0 0 0 2 2 2 0",
           "6 2 6 2 2 2 2 2 2 2 2 2 2 2 4 4",
           "1 1 1 2 2 2 2 0 0 2 2 2 2 2 2 2",
           "0 2 2 2 2 2 2 0 0 2 2 2 2 2 4 4",
           "0 0 2 2 2 2 2 2 2 2 2 2 2 2 2 0",
           "0 0 0 0 0 0 0 0 5 5 2 4 4 0 0 0"}},
    {{7}, {"1 1 1 2 2 6 2 6 2 6 4 4 0",
           "2 2 2 2 2 2 2 2 2 2 2 2 2",
           "2 2 7 2 2 2 2 2 2 2 2 4 4",
           "5 5 2 2 2 2 2 2 0 0 0 0 0"}},
    {{8}, {"0 0 0 0 0 6 2 6 2 2 0 0 0",
           "1 1 1 2 2 2 2 2 2 2 2 2 2",
           "2 2 2 2 2 2 2 2 2 2 4 4 0",
           "0 5 5 2 2 2 2 2 2 2 4 4 0",
           "0 0 2 2 2 2 2 2 2 2 0 0 0"}},
    {{9}, {"1 1 6 2 2 2 2 2 2",
           "0 2 2 2 2 2 4 4 0",
           "0 5 5 2 7 2 2 2 0",
           "0 0 2 6 2 6 2 0 0"}},
    {{10, 12, 13, 14}, {"1 1 6 2 6 2 2 2 2 2",
                        "5 5 2 7 2 7 2 4 4 0",
                        "5 5 2 2 2 2 2 4 4 0",
                        "2 2 6 2 6 2 2 2 0 0"}},
    {{11}, {"0 0 0 1 1 6 2 0 0 0 0",
            "2 2 2 6 2 2 2 2 2 4 4",
            "2 2 2 2 2 2 2 2 2 4 4",
            "0 0 5 5 2 2 2 2 2 2 0"}},
};

struct Cell {
  int column;
  int row;
};

// Each lift joins (column, row - 1) with (column, row). Models 3, 12, 13 and 14 have none.
struct LiftRow {
  int model;
  std::vector<Cell> lifts;
};

const LiftRow kLifts[] = {
    {0, {{2, 1}, {5, 2}}},
    {1, {{3, 1}, {3, 2}}},
    {2, {{3, 1}, {6, 2}, {6, 3}}},
    {4, {{4, 1}, {3, 2}, {2, 3}}},
    {5, {{8, 1}, {7, 2}, {4, 3}}},
    {6, {{12, 1}, {3, 2}, {11, 2}, {4, 3}, {11, 3}, {5, 4}, {10, 4}, {10, 5}}},
    {7, {{3, 1}, {8, 1}, {3, 2}, {8, 2}, {3, 3}, {7, 3}}},
    {8, {{7, 1}, {3, 2}, {8, 2}, {3, 3}, {8, 3}, {4, 4}, {7, 4}}},
    {9, {{3, 1}, {5, 1}, {4, 2}, {4, 3}}},
    {10, {{2, 1}, {2, 2}, {2, 3}, {6, 1}, {6, 2}, {6, 3}}},
    {11, {{2, 2}, {4, 3}, {6, 1}, {7, 2}, {7, 3}}},
};

// The weapon cell and the one launch-point offset (by index) that is not zero.
struct Mount {
  int column;
  int row;
  int offsetIndex;
  CatalogueVec3 offset;
};

struct MountRow {
  std::vector<int> models;
  std::vector<Mount> mounts;
};

const MountRow kMounts[] = {
    {{1}, {{4, 1, 0, {0, 5.15f, 0}}, {5, 1, 0, {0, 5.2f, 0}}}},
    {{5}, {{1, 1, 0, {0, 4, 0}}, {3, 1, 0, {0, 4.1f, 0}}, {2, 2, 0, {0, 4.6f, 0}}, {7, 1, 0, {0, 3.8f, 0}}}},
    {{7}, {{5, 0, 1, {0, 0, 2.25f}}, {7, 0, 1, {0, 0, 2.5f}}, {9, 0, 1, {0, 0, 2.7f}}, {2, 2, 0, {0, 4.6f, 0}}}},
    {{8}, {{5, 0, 1, {0, 0, 0.5f}}, {7, 0, 1, {0, 0, 0.5f}}}},
    {{9}, {{2, 0, 1, {0, 0, 2}}, {3, 3, 2, {0, 0, -2}}, {5, 3, 2, {0, 0, -2}}, {4, 2, 0, {0, 4.5f, 0}}}},
    {{10, 12, 13, 14},
     {{2, 0, 1, {0, 0, 2.8f}}, {4, 0, 1, {0, 0, 2.8f}}, {2, 3, 2, {0, 0, -4.25f}}, {4, 3, 2, {0, 0, -4.25f}},
      {3, 1, 0, {0, 4.9f, 0}}, {5, 1, 0, {0, 5, 0}}}},
};

struct StartRoom {
  int kind;
  int column;
  int row;
};

struct StartRoomRow {
  std::vector<int> models;
  std::vector<StartRoom> rooms;
};

constexpr int CockpitSmall = TempRooms::CockpitSmall;
constexpr int Cockpit = TempRooms::Cockpit;
constexpr int SmallEngine = TempRooms::SmallEngine;

const StartRoomRow kStartRooms[] = {
    {{0, 1, 3}, {{CockpitSmall, 0, 1}, {SmallEngine, 6, 1}}},
    {{2}, {{Cockpit, 0, 1}, {SmallEngine, 9, 1}}},
    {{4}, {{CockpitSmall, 0, 2}, {SmallEngine, 5, 3}}},
    {{5}, {{Cockpit, 0, 2}, {SmallEngine, 7, 2}}},
    {{6}, {{Cockpit, 0, 2}, {SmallEngine, 14, 1}, {SmallEngine, 14, 3}, {SmallEngine, 11, 5}}},
    {{7}, {{Cockpit, 0, 0}, {SmallEngine, 10, 0}, {SmallEngine, 11, 2}}},
    {{8}, {{Cockpit, 0, 1}, {SmallEngine, 10, 2}, {SmallEngine, 10, 3}}},
    {{9}, {{CockpitSmall, 0, 0}, {SmallEngine, 6, 1}}},
    {{10, 12, 13, 14}, {{CockpitSmall, 0, 0}, {SmallEngine, 7, 1}, {SmallEngine, 7, 2}}},
    {{11}, {{CockpitSmall, 3, 0}, {SmallEngine, 9, 1}, {SmallEngine, 9, 2}}},
};

constexpr std::uint8_t bits(std::initializer_list<int> set) {
  std::uint8_t flags = 0;
  for (int bit : set) flags = static_cast<std::uint8_t>(flags | (1u << bit));
  return flags;
}

// Turns one row of cell codes into flag sets and counts the model's slots.
std::vector<std::uint8_t> buildLayoutRow(const char* codes, ShipModel& model) {
  std::vector<std::uint8_t> row;
  for (const char* c = codes; *c; ++c) {
    if (*c == ' ') continue;
    std::uint8_t flags = 0;
    switch (*c) {
      case '0': break;
      case '1': flags = bits({1}); break;
      case '2': flags = bits({2}); break;
      case '3': flags = bits({2, 4}); break;
      case '4': flags = bits({3}); break;
      case '5': flags = bits({2, 4, 5}); break;
      case '6': flags = bits({2, 4, 6}); break;
      case '7': flags = bits({2, 4, 7}); break;
      case '8': flags = bits({2, 4, 5, 6}); break;
      default:
        QuillBase::quillLog(QuillBase::LogLevel::Error, "SpaceShipCatalogue: unknown cell code '%c' in model %d", *c,
                            model.mId);
        break;
    }
    if (flags & (1u << CellFlag::Interior)) ++model.mFreeCells;
    if (flags & (1u << CellFlag::Torpedo)) ++model.mTorpedoSlots;
    if (flags & (1u << CellFlag::Cannon)) ++model.mCannonSlots;
    if (flags & (1u << CellFlag::Turret)) ++model.mTurretSlots;
    row.push_back(flags);
  }
  return row;
}

bool lists(const std::vector<int>& models, int id) { return std::find(models.begin(), models.end(), id) != models.end(); }

}  // namespace

void SpaceShipCatalogue::fillShipModels() {
  for (const IdentityRow& row : kIdentity) {
    ShipModel& model = mShipModels[static_cast<std::size_t>(row.id)];
    model.mId = row.id;
    model.mName = row.name;
    model.mPrefab = std::string("prefabs/spaceships/") + row.prefabStem + ".vprefab";
    model.mDescriptionTextId = row.descriptionText;
    model.mColors = row.colors;
    model.mAcceleration = row.acceleration;
    model.mMaxHull = row.maxHull;
    model.mPrice = row.price;
    model.mBaseValueC = 500.0f;
    model.mFightValueE = 2.5f;
    model.mCellStepX = -2.5f;
    model.mCellStepY = -4.0f;
  }

  for (const FightRow& row : kFight) {
    ShipModel& model = mShipModels[static_cast<std::size_t>(row.id)];
    model.mShipValueA = row.shipValueA;
    model.mShipOffsetB = row.shipOffsetB;
    model.mFightValueA = row.fightA;
    model.mFightValueB = row.fightB;
    model.mFightValueC = row.fightC;
    model.mFightValueD = row.fightD;
    model.mImageNumber = row.imageNumber;
    model.mGridOriginX = row.originX;
    model.mGridOriginY = row.originY;
    model.mInteriorOffset = row.interiorOffset;
    // The pirate and encounter ships keep their values as written.
    const bool unclamped = row.id == Ship::PirateShipSmall || row.id >= Ship::FenrizeAIFirstEncounter;
    if (!unclamped) {
      model.mMaxHull = std::clamp(model.mMaxHull, 1000.0f, 8000.0f);
      model.mFightValueA = std::clamp(model.mFightValueA, 1000.0f, 8000.0f);
    }
  }

  for (ShipModel& model : mShipModels) {
    model.mLayout.clear();
    model.mLifts.clear();
    model.mWeaponMounts.clear();
    model.mFreeCells = model.mTorpedoSlots = model.mCannonSlots = model.mTurretSlots = 0;

    for (const LiftRow& row : kLifts) {
      if (row.model != model.mId) continue;
      for (const Cell& lift : row.lifts) model.mLifts.push_back(ShipLift{"prefabs/rooms/lift_lvl1.vprefab", lift.column, lift.row});
    }
    for (const MountRow& row : kMounts) {
      if (!lists(row.models, model.mId)) continue;
      for (const Mount& m : row.mounts) {
        ShipWeaponMount mount;
        mount.mOffsets[static_cast<std::size_t>(m.offsetIndex)] = m.offset;
        mount.mColumn = m.column;
        mount.mRow = m.row;
        model.mWeaponMounts.push_back(mount);
      }
    }
    for (const LayoutRow& row : kLayouts) {
      if (!lists(row.models, model.mId)) continue;
      for (const char* codes : row.rows) model.mLayout.push_back(buildLayoutRow(codes, model));
    }
    model.mTorpedoSlots /= 2;

    for (const StartRoomRow& row : kStartRooms) {
      if (!lists(row.models, model.mId)) continue;
      int slot = 0;
      for (const StartRoom& room : row.rooms) {
        mStartRooms[static_cast<std::size_t>(model.mId * StartRoomSlots + slot++)] =
            StartRoomPlacement{room.column, room.row, room.kind, 0};
      }
    }
  }
}

}  // namespace Quill::FarlaneBase
