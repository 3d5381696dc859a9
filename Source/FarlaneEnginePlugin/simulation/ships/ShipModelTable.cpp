// The fifteen ship models. Each table below has one row per model (or per group of models that
// share it), in model order, so that a model's data reads at a glance.

#include "simulation/ships/SpaceShipCatalogue.h"

#include "framework/QuillLog.h"

#include <algorithm>
#include <initializer_list>

namespace Quill::FarlaneBase {

namespace {

using Ship = TempShips;

// The models as records, in model order. Each record takes two lines: identity, look and
// economy first, then ship and fight values. `mPrefab` holds the prefab's stem; the fill makes it
// a path and adds the values every model shares. Model 3 keeps the record defaults for
// description, colours and price.
// clang-format off
const ShipModel kModels[] = {
    {.mId = Ship::EntryShip, .mPrefab = "ship_entry", .mName = "Thunamon", .mDescriptionTextId = 802, .mColors = {0xFFFFFF, 0x2F609F, 0xE14133}, .mAcceleration = 13000, .mMaxHull = 2000, .mPrice = 12000,
     .mShipValueA = 20, .mShipOffsetB = {0, 0}, .mFightValueA = 2500, .mFightValueB = 16000, .mFightValueC = 20, .mFightValueD = 19, .mImageNumber = 91, .mGridOriginX = 10, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 0}},
    {.mId = Ship::RaiderLvl1, .mPrefab = "ship_raiderI", .mName = "Piranano", .mDescriptionTextId = 760, .mColors = {0x70625A, 0x70625A, 0x000000}, .mAcceleration = 10000, .mMaxHull = 3000, .mPrice = 107000,
     .mShipValueA = 23, .mShipOffsetB = {0, 0}, .mFightValueA = 4000, .mFightValueB = 20000, .mFightValueC = 35, .mFightValueD = 30, .mImageNumber = 96, .mGridOriginX = 10, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::CargoFreighterLvl1, .mPrefab = "ship_cargoI", .mName = "Sealot", .mDescriptionTextId = 757, .mColors = {0xFFFFFF, 0x2F609F, 0xE14133}, .mAcceleration = 9000, .mMaxHull = 4000, .mPrice = 62000,
     .mShipValueA = 22, .mShipOffsetB = {0, 0}, .mFightValueA = 1000, .mFightValueB = 7000, .mFightValueC = 20, .mFightValueD = 13, .mImageNumber = 92, .mGridOriginX = 15, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::PirateShipSmall, .mPrefab = "ship_pirateI", .mName = "Pirate", .mAcceleration = 8000, .mMaxHull = 1500,
     .mShipValueA = 25, .mShipOffsetB = {3.9f, 0}, .mFightValueA = 1000, .mFightValueB = 16000, .mFightValueC = 20, .mFightValueD = 9, .mImageNumber = 104, .mGridOriginX = 10, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 0}},
    {.mId = Ship::CruiserLvl1, .mPrefab = "ship_cruiserI", .mName = "Turtleroc", .mDescriptionTextId = 763, .mColors = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, .mAcceleration = 18000, .mMaxHull = 1500, .mPrice = 82000,
     .mShipValueA = 20, .mShipOffsetB = {0, 0}, .mFightValueA = 1000, .mFightValueB = 7000, .mFightValueC = 25, .mFightValueD = 13, .mImageNumber = 100, .mGridOriginX = 7.5f, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::PirateLv1, .mPrefab = "ship_pirateI", .mName = "Pirate", .mDescriptionTextId = 766, .mColors = {0x5C4D40, 0x5C4D40, 0xA62626}, .mAcceleration = 7000, .mMaxHull = 4000, .mPrice = 107500,
     .mShipValueA = 22, .mShipOffsetB = {0, 0}, .mFightValueA = 3000, .mFightValueB = 14000, .mFightValueC = 20, .mFightValueD = 24, .mImageNumber = 104, .mGridOriginX = 10, .mGridOriginY = 8, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::CargoFreighterLvl3, .mPrefab = "ship_cargoIII", .mName = "Krakoon", .mDescriptionTextId = 759, .mColors = {0xB44848, 0x445FA1, 0x000000}, .mAcceleration = 10000, .mMaxHull = 6000, .mPrice = 304000,
     .mShipValueA = 32.5f, .mShipOffsetB = {5.97f, 0}, .mFightValueA = 1000, .mFightValueB = 6000, .mFightValueC = 10, .mFightValueD = 13, .mImageNumber = 94, .mGridOriginX = 30, .mGridOriginY = 8, .mInteriorOffset = {-15, 0, 10}},
    {.mId = Ship::CruiserLvl3, .mPrefab = "ship_cruiserIII", .mName = "Stingrace", .mDescriptionTextId = 765, .mColors = {0xBE5656, 0xFFFFFF, 0xFFFFFF}, .mAcceleration = 34000, .mMaxHull = 4500, .mPrice = 425500,
     .mShipValueA = 32, .mShipOffsetB = {0, 0}, .mFightValueA = 2500, .mFightValueB = 16000, .mFightValueC = 15, .mFightValueD = 19, .mImageNumber = 102, .mGridOriginX = 15, .mGridOriginY = 8, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::CargoFreighterLvl2, .mPrefab = "ship_cargoII", .mName = "Manatide", .mDescriptionTextId = 758, .mColors = {0xFFFFFF, 0xC14747, 0x4775C6}, .mAcceleration = 10000, .mMaxHull = 5000, .mPrice = 115500,
     .mShipValueA = 27.5f, .mShipOffsetB = {-2, 0}, .mFightValueA = 1000, .mFightValueB = 7000, .mFightValueC = 15, .mFightValueD = 13, .mImageNumber = 93, .mGridOriginX = 15, .mGridOriginY = 8, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::RaiderLvl2, .mPrefab = "ship_raiderII", .mName = "Jellytox", .mDescriptionTextId = 761, .mColors = {0xE64C4C, 0xE67F33, 0x000000}, .mAcceleration = 11000, .mMaxHull = 4000, .mPrice = 225500,
     .mShipValueA = 22.5f, .mShipOffsetB = {-2, 0}, .mFightValueA = 4000, .mFightValueB = 20000, .mFightValueC = 30, .mFightValueD = 30, .mImageNumber = 97, .mGridOriginX = 10, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::RaiderLvl3, .mPrefab = "ship_raiderIII", .mName = "Sharkalon", .mDescriptionTextId = 762, .mColors = {0xE64C4C, 0xE67F33, 0x000000}, .mAcceleration = 17000, .mMaxHull = 5000, .mPrice = 645500,
     .mShipValueA = 25, .mShipOffsetB = {-3.4f, 0}, .mFightValueA = 4000, .mFightValueB = 20000, .mFightValueC = 25, .mFightValueD = 30, .mImageNumber = 98, .mGridOriginX = 10, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::CruiserLvl2, .mPrefab = "ship_cruiserII", .mName = "Lucefloat", .mDescriptionTextId = 764, .mColors = {0xBEBEBE, 0xFFFFFF, 0xFB6464}, .mAcceleration = 24000, .mMaxHull = 2500, .mPrice = 165500,
     .mShipValueA = 27.5f, .mShipOffsetB = {-3, 0}, .mFightValueA = 1500, .mFightValueB = 10000, .mFightValueC = 20, .mFightValueD = 14.5f, .mImageNumber = 101, .mGridOriginX = 12.5f, .mGridOriginY = 8, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::FenrizeAIFirstEncounter, .mPrefab = "ship_Kestor", .mName = "Sweet Shade", .mDescriptionTextId = 762, .mColors = {0xE64C4C, 0xE67F33, 0x000000}, .mAcceleration = 17000, .mMaxHull = 5000, .mPrice = 645500,
     .mShipValueA = 25, .mShipOffsetB = {-3.4f, 0}, .mFightValueA = 500, .mFightValueB = 3500, .mFightValueC = 25, .mFightValueD = 30, .mImageNumber = 105, .mGridOriginX = 10, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::FenrizeAISecondEncounter, .mPrefab = "ship_Kestor", .mName = "Sweet Shade", .mDescriptionTextId = 762, .mColors = {0xE64C4C, 0xE67F33, 0x000000}, .mAcceleration = 17000, .mMaxHull = 5000, .mPrice = 645500,
     .mShipValueA = 25, .mShipOffsetB = {-3.4f, 0}, .mFightValueA = 4000, .mFightValueB = 20000, .mFightValueC = 25, .mFightValueD = 30, .mImageNumber = 105, .mGridOriginX = 10, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 4}},
    {.mId = Ship::PunkkoreAI, .mPrefab = "ship_brigade", .mName = "BB Punkaider", .mDescriptionTextId = 762, .mColors = {0xE64C4C, 0xE67F33, 0x000000}, .mAcceleration = 17000, .mMaxHull = 5000, .mPrice = 645500,
     .mShipValueA = 25, .mShipOffsetB = {-3.4f, 0}, .mFightValueA = 4000, .mFightValueB = 20000, .mFightValueC = 25, .mFightValueD = 30, .mImageNumber = 106, .mGridOriginX = 10, .mGridOriginY = 4, .mInteriorOffset = {0, 0, 4}},
};
// clang-format on

// Interior layouts, one string per row (row 0 first), one cell code per cell:
// 0 no cell, 1 cockpit, 2 interior, 3 interior (armed bit), 4 engine, 5 torpedo, 6 turret,
// 7 cannon, 8 torpedo and turret.
struct LayoutRow {
  // Model ids that share this layout; each is matched against a model's mId, so one row can serve
  // several models, as 10, 12, 13 and 14 do.
  std::vector<int> models;
  // Row strings in row order; within a string the codes are separated by spaces, one character per
  // cell, so the number of codes in a string is that row's column count.
  std::vector<const char*> rows;
};

// For example, model 0 gets a grid of 3 rows and 8 columns, and its row 1 "1 1 2 3 2 3 4 4" holds
// two cockpit cells, interior cells (two of them with the armed bit) and two engine cells. A model
// listed in no row gets an empty layout.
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

// A grid position given as column and row, used here for lift positions.
struct Cell {
  int column;
  int row;
};

// Each lift joins (column, row - 1) with (column, row). Models 3, 12, 13 and 14 have none.
struct LiftRow {
  int model;
  std::vector<Cell> lifts;
};

// Each row names a single model id. For model 0 the first lift {2, 1} joins cell (2, 0) with cell
// (2, 1), and both are interior code 2 in model 0's layout.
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
  // Index into the mount's mOffsets; only that element is set from offset and the others keep
  // their defaults. In the table, index 0 goes with a Y offset, 1 with a positive Z and 2 with a
  // negative Z.
  int offsetIndex;
  CatalogueVec3 offset;
};

struct MountRow {
  std::vector<int> models;
  std::vector<Mount> mounts;
};

// Models absent here (0, 2, 3, 4, 6 and 11) get no weapon mounts. For model 1 the two mounts sit
// at (4, 1) and (5, 1), which are the two cannon cells "7 7" in its row 1.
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

// kind is a TempRooms room type; column and row give the room's grid cell.
struct StartRoom {
  int kind;
  int column;
  int row;
};

struct StartRoomRow {
  std::vector<int> models;
  std::vector<StartRoom> rooms;
};

// Short aliases keep the start-room rows below compact.
constexpr int CockpitSmall = TempRooms::CockpitSmall;
constexpr int Cockpit = TempRooms::Cockpit;
constexpr int SmallEngine = TempRooms::SmallEngine;

// The n-th room of a row fills slot n of each listed model's block in mStartRooms. Model 0, for
// instance, starts with a small cockpit at (0, 1) and a small engine at (6, 1), which are cockpit
// code 1 and engine code 4 in its layout row 1. Nothing is written for models listed in no row.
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

// ORs one bit per listed index into a byte: bits({2, 4}) is 4 | 16 = 20. Only bit indexes 0 to 7
// survive the narrowing cast.
constexpr std::uint8_t bits(std::initializer_list<int> set) {
  std::uint8_t flags = 0;
  for (int bit : set) flags = static_cast<std::uint8_t>(flags | (1u << bit));
  return flags;
}

// Turns one row of cell codes into flag sets and counts the model's slots.
std::vector<std::uint8_t> buildLayoutRow(const char* codes, ShipModel& model) {
  std::vector<std::uint8_t> row;
  // Spaces are skipped and every other character is one cell, so codes must be single characters;
  // "6 2 2" yields three cells.
  for (const char* c = codes; *c; ++c) {
    if (*c == ' ') continue;
    std::uint8_t flags = 0;
    switch (*c) {
      // Code 0 gives an empty flag set but is still pushed, so the cells after it keep their
      // column index.
      case '0': break;
      case '1': flags = bits({1}); break;
      case '2': flags = bits({2}); break;
      case '3': flags = bits({2, 4}); break;
      case '4': flags = bits({3}); break;
      case '5': flags = bits({2, 4, 5}); break;
      case '6': flags = bits({2, 4, 6}); break;
      case '7': flags = bits({2, 4, 7}); break;
      case '8': flags = bits({2, 4, 5, 6}); break;
      // An unknown code is logged with the model id and then treated like code 0: the cell stays
      // with no flags, and the row keeps its width.
      default:
        QuillBase::quillLog(QuillBase::LogLevel::Error, "SpaceShipCatalogue: unknown cell code '%c' in model %d", *c,
                            model.mId);
        break;
    }
    // The tallies add up across all rows of the model, which is why the model is taken by
    // reference; fillShipModels zeroes them before the first row is built.
    if (flags & (1u << CellFlag::Interior)) ++model.mFreeCells;
    if (flags & (1u << CellFlag::Torpedo)) ++model.mTorpedoSlots;
    if (flags & (1u << CellFlag::Cannon)) ++model.mCannonSlots;
    if (flags & (1u << CellFlag::Turret)) ++model.mTurretSlots;
    row.push_back(flags);
  }
  return row;
}

// Linear membership test of a model id in a row's list of models.
bool lists(const std::vector<int>& models, int id) { return std::find(models.begin(), models.end(), id) != models.end(); }

}  // namespace

void SpaceShipCatalogue::fillShipModels() {
  // Each record lands in the slot indexed by its mId, not by its position in kModels, so
  // mShipModels needs a slot for every id used here.
  for (const ShipModel& row : kModels) {
    ShipModel& model = mShipModels[static_cast<std::size_t>(row.mId)];
    // The whole-record copy below would overwrite mTextKey with the record's default, so the key
    // is saved first and written back afterwards.
    const std::int32_t key = model.mTextKey;  // handed out before the fill
    model = row;
    model.mTextKey = key;
    // Turns the stem into a full path: "ship_entry" becomes
    // "prefabs/spaceships/ship_entry.vprefab". PirateShipSmall and PirateLv1 share one prefab, as
    // do the two encounter ships.
    model.mPrefab = std::string("prefabs/spaceships/") + row.mPrefab + ".vprefab";
    model.mBaseValueC = 500.0f;
    model.mFightValueE = 2.5f;
    model.mCellStepX = -2.5f;
    model.mCellStepY = -4.0f;
    // The pirate and encounter ships keep their values as written.
    const bool unclamped = row.mId == Ship::PirateShipSmall || row.mId >= Ship::FenrizeAIFirstEncounter;
    if (!unclamped) {
      // Clamps hull and mFightValueA to 1000..8000. With the values above the clamp changes none
      // of them; if the first encounter ship were clamped, its mFightValueA of 500 would become
      // 1000.
      model.mMaxHull = std::clamp(model.mMaxHull, 1000.0f, 8000.0f);
      model.mFightValueA = std::clamp(model.mFightValueA, 1000.0f, 8000.0f);
    }
  }

  // Runs over every model slot, including any that has no record in kModels; such a slot only has
  // its derived data cleared.
  for (ShipModel& model : mShipModels) {
    // Clearing first makes a repeated fill rebuild these lists and counts instead of appending to
    // them.
    model.mLayout.clear();
    model.mLifts.clear();
    model.mWeaponMounts.clear();
    model.mFreeCells = model.mTorpedoSlots = model.mCannonSlots = model.mTurretSlots = 0;

    for (const LiftRow& row : kLifts) {
      if (row.model != model.mId) continue;
      // Every lift uses the same level-1 lift prefab and stores the cell given in the table.
      for (const Cell& lift : row.lifts) model.mLifts.push_back(ShipLift{"prefabs/rooms/lift_lvl1.vprefab", lift.column, lift.row});
    }
    for (const MountRow& row : kMounts) {
      if (!lists(row.models, model.mId)) continue;
      for (const Mount& m : row.mounts) {
        // Each mount starts from default offsets and gets the one non-zero offset from the table;
        // offsetIndex must be a valid index of mOffsets, and the table uses 0 to 2.
        ShipWeaponMount mount;
        mount.mOffsets[static_cast<std::size_t>(m.offsetIndex)] = m.offset;
        mount.mColumn = m.column;
        mount.mRow = m.row;
        model.mWeaponMounts.push_back(mount);
      }
    }
    for (const LayoutRow& row : kLayouts) {
      if (!lists(row.models, model.mId)) continue;
      // Rows are appended in table order, so layout row 0 is the first string, and buildLayoutRow
      // adds to the model's slot counts as it goes.
      for (const char* codes : row.rows) model.mLayout.push_back(buildLayoutRow(codes, model));
    }
    // The layouts write torpedo cells in pairs ("5 5"), and integer division halves the cell
    // count: 4 torpedo cells give 2 slots, and an odd count rounds down.
    model.mTorpedoSlots /= 2;

    for (const StartRoomRow& row : kStartRooms) {
      if (!lists(row.models, model.mId)) continue;
      // The slot restarts at 0 for each matching row, so a model's start rooms fill its block from
      // the front. A row must hold no more than StartRoomSlots rooms, or the extra rooms land in
      // the next model's block.
      int slot = 0;
      for (const StartRoom& room : row.rooms) {
        // Models sit StartRoomSlots apart in mStartRooms: model 6's four rooms are written to
        // model * StartRoomSlots + 0 through + 3.
        mStartRooms[static_cast<std::size_t>(model.mId * StartRoomSlots + slot++)] =
            StartRoomPlacement{room.column, room.row, room.kind, 0};
      }
    }
  }
}

}  // namespace Quill::FarlaneBase
