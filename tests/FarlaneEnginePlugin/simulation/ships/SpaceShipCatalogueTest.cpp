/*
 * Checks SpaceShipCatalogue after fill. The fixture first resets research to nothing researched,
 * then fills the catalogue with a key counter starting at 100, a tooltip signal, the research
 * tables and a text lookup that yields "text <id>". researchOnly can change the research after
 * fill, and getCurrentRoomType and getRoomTypesOfResearch follow that change. Tests cover slot
 * counts derived from layouts, start rooms and lifts, fixed model values, generated start
 * configurations, variant choice by research, upgrade inheritance, weapon rooms, text keys and the
 * grid bounds of hasCellFlag.
 */
#include "simulation/ships/SpaceShipCatalogue.h"

#include "support/LocaTexts.h"
#include "support/ResearchedTechnologies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quill::FarlaneBase;

namespace {

// Reuses one static buffer, so each returned pointer is valid only until the next call.
const char* textById(int id) {
  static std::string text;
  text = "text " + std::to_string(id);
  return text.c_str();
}

struct CatalogueFixture : ::testing::Test {
  CatalogueFixture() {
    researchOnly({});
    catalogue.fill(keyCounter, &tooltipRequests, &research, LocalizedTextLookup(
        [](void*, int id) { return textById(id); }, nullptr));
  }

  // Returns the variant from 0 to 3 whose catalogue entry is the very object passed in, or -1.
  int variantOf(const RoomType* type, int kind) const {
    for (int v = 0; v < 4; ++v) {
      if (catalogue.getRoomType(kind, v) == type) return v;
    }
    return -1;
  }

  // Only these technologies, and what their materials complete besides, are researched.
  void researchOnly(const std::vector<int>& technologies) {
    // Fresh tables with a throwaway key counter, then only the listed technologies marked as
    // researched.
    int keys = 0;
    research.fill(keys, nullptr, {});
    OrvantaTest::researchTechnologies(research, technologies);
  }

  // Counts the keys handed out by fill; the key test checks how far it moved.
  int keyCounter = 100;
  TooltipRequestSignal tooltipRequests;
  ResearchTables research;
  SpaceShipCatalogue catalogue;
};

int cellCode(const ShipModel& model, int column, int row) {
  // Back from flags to the layout's cell codes, for checks against the drawn layouts.
  const int flags = model.mLayout.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
  // Only these nine flag combinations are known; any other maps to -1 and fails the comparisons.
  // Start-room checks expect code 1 under cockpit rooms and 4 under the other start rooms.
  switch (flags) {
    case 0: return 0;
    case 1 << 1: return 1;
    case 1 << 2: return 2;
    case (1 << 2) | (1 << 4): return 3;
    case 1 << 3: return 4;
    case (1 << 2) | (1 << 4) | (1 << 5): return 5;
    case (1 << 2) | (1 << 4) | (1 << 6): return 6;
    case (1 << 2) | (1 << 4) | (1 << 7): return 7;
    case (1 << 2) | (1 << 4) | (1 << 5) | (1 << 6): return 8;
    default: return -1;
  }
}

// Entries read {kind, column, row}, while the placement takes column, row, kind and variant 0.
std::vector<StartRoomPlacement> rooms(std::initializer_list<std::array<int, 3>> list) {
  std::vector<StartRoomPlacement> out;
  for (const auto& r : list) out.push_back(StartRoomPlacement{r[1], r[2], r[0], 0});
  return out;
}

// Lists, per model, the expected free cells, torpedo, cannon and turret slots, columns and rows.
// Every row must also have the model's column count.
TEST_F(CatalogueFixture, SlotCountsAreDerivedFromEachLayout) {
  struct Counts {
    int model, freeCells, torpedo, cannon, turret, columns, rows;
  };
  const Counts expected[] = {
      {0, 12, 0, 0, 1, 8, 3},   {1, 16, 1, 2, 2, 8, 3},   {2, 26, 0, 0, 1, 11, 4},  {3, 10, 1, 1, 1, 8, 3},
      {4, 20, 0, 0, 2, 7, 4},   {5, 24, 1, 3, 4, 10, 4},  {6, 55, 1, 0, 2, 16, 6},  {7, 39, 1, 1, 3, 13, 4},
      {8, 42, 1, 0, 2, 13, 5},  {9, 24, 1, 1, 3, 9, 4},   {10, 30, 2, 2, 4, 10, 4}, {11, 28, 1, 0, 2, 11, 4},
      {12, 30, 2, 2, 4, 10, 4}, {13, 30, 2, 2, 4, 10, 4}, {14, 30, 2, 2, 4, 10, 4},
  };
  for (const Counts& c : expected) {
    SCOPED_TRACE("model " + std::to_string(c.model));
    const ShipModel& model = *catalogue.getShipModel(c.model);
    EXPECT_EQ(model.mId, c.model);
    EXPECT_EQ(model.mFreeCells, c.freeCells);
    EXPECT_EQ(model.mTorpedoSlots, c.torpedo);
    EXPECT_EQ(model.mCannonSlots, c.cannon);
    EXPECT_EQ(model.mTurretSlots, c.turret);
    EXPECT_EQ(model.columns(), c.columns);
    ASSERT_EQ(model.rows(), c.rows);
    for (const auto& row : model.mLayout) EXPECT_EQ(static_cast<int>(row.size()), c.columns);
  }
}

// Start slots must be filled from the front without gaps, and each start room must be fixed and
// lie on cells of its placement class. Every lift needs non-empty cells on its own row and on the
// row above, and all lifts use one prefab.
TEST_F(CatalogueFixture, PreinstalledRoomsAndLiftsFitTheirLayouts) {
  for (const ShipModel& model : catalogue.shipModels()) {
    SCOPED_TRACE("model " + std::to_string(model.mId));
    int filled = 0;
    for (int slot = 0; slot < SpaceShipCatalogue::StartRoomSlots; ++slot) {
      const StartRoomPlacement& room = catalogue.startRoom(model.mId, slot);
      if (room.empty()) {
        EXPECT_EQ(room.mKind, CatalogueNone);
        continue;
      }
      ++filled;
      EXPECT_EQ(filled, slot + 1) << "filled slots come first";
      const RoomType& type = *catalogue.getRoomType(room.mKind, 0);
      const int code = type.mPlacementFlag == CellFlag::Cockpit ? 1 : 4;
      ASSERT_TRUE(type.mFixed);
      for (int c = 0; c < type.mWidth; ++c) EXPECT_EQ(cellCode(model, room.mColumn + c, room.mRow), code);
      EXPECT_TRUE(hasCellFlag(room.mRow, room.mColumn, type.mPlacementFlag, type.mWidth, model.mLayout));
    }
    EXPECT_GE(filled, 2) << "every model starts with a cockpit and an engine";
    for (const ShipLift& lift : model.mLifts) {
      EXPECT_NE(cellCode(model, lift.mColumn, lift.mRow - 1), 0) << lift.mColumn << "," << lift.mRow;
      EXPECT_NE(cellCode(model, lift.mColumn, lift.mRow), 0) << lift.mColumn << "," << lift.mRow;
      EXPECT_EQ(lift.mPrefab, "prefabs/rooms/lift_lvl1.vprefab");
    }
  }
}

// The two encounter ships and the small pirate keep their own values. The loop checks that every
// model shares the same base value, fight value and cell steps. The default model has no image and
// the name "Ship".
TEST_F(CatalogueFixture, FillClampsOnlyTheRegularShips) {
  const ShipModel& encounter = *catalogue.getShipModel(TempShips::FenrizeAIFirstEncounter);
  EXPECT_FLOAT_EQ(encounter.mFightValueA, 500.0f);
  EXPECT_FLOAT_EQ(encounter.mFightValueB, 3500.0f);
  const ShipModel& second = *catalogue.getShipModel(TempShips::FenrizeAISecondEncounter);
  EXPECT_FLOAT_EQ(second.mFightValueA, 4000.0f);
  EXPECT_EQ(second.mLayout, encounter.mLayout);
  EXPECT_EQ(second.mPrefab, "prefabs/spaceships/ship_Kestor.vprefab");
  const ShipModel& pirate = *catalogue.getShipModel(TempShips::PirateShipSmall);
  EXPECT_FLOAT_EQ(pirate.mPrice, 99999.0f);
  EXPECT_EQ(pirate.mDescriptionTextId, 0);
  for (const ShipModel& model : catalogue.shipModels()) {
    EXPECT_FLOAT_EQ(model.mBaseValueC, 500.0f);
    EXPECT_FLOAT_EQ(model.mFightValueE, 2.5f);
    EXPECT_FLOAT_EQ(model.mCellStepX, -2.5f);
    EXPECT_FLOAT_EQ(model.mCellStepY, -4.0f);
  }
  EXPECT_EQ(SpaceShipCatalogue::DefaultShipModel().mImageNumber, CatalogueNone);
  EXPECT_STREQ(SpaceShipCatalogue::DefaultShipModel().mName, "Ship");
}

TEST_F(CatalogueFixture, StartConfigOfASmallShipCutsTheExcessAndFillsInteriorCells) {
  // Model 0 has one turret cell and no cannon or torpedo cells: 1 turret, 4 hackers and
  // 3 shields make 8 wanted rooms; the cut of one takes the turret.
  const auto placed = catalogue.generateStartConfig(TempShips::EntryShip, 1, 1, 1, 1, 1);
  EXPECT_EQ(placed, rooms({{TempRooms::HackingRoom, 0, 0},
                           {TempRooms::AmmunitionSmall, 2, 0},
                           {TempRooms::HackingRoom, 2, 1},
                           {TempRooms::HackingRoom, 4, 1},
                           {TempRooms::HackingRoom, 2, 2},
                           {TempRooms::ShieldRoom, 4, 2},
                           {TempRooms::AmmunitionSmall, 6, 2}}));
}

TEST_F(CatalogueFixture, StartConfigOfALargeShipKeepsCellsBeforeWeaponsFree) {
  // Wanted 4 turrets, 2 cannons (clamped from 3), 2 torpedo bays, 2 hackers, 2 shields: 12.
  // Cut by 5 in the order turrets 2, hackers 1, shields 1, cannons 1, torpedo bays 0.
  const auto placed = catalogue.generateStartConfig(TempShips::RaiderLvl3, 1, 1, 1, 0.5f, 0.5f);
  EXPECT_EQ(placed, rooms({{TempRooms::Turret, 2, 0},
                           {TempRooms::AmmunitionSmall, 3, 0},  // before a wanted turret cell
                           {TempRooms::Turret, 4, 0},
                           {TempRooms::HackingRoom, 5, 0},
                           {TempRooms::ShieldRoom, 7, 0},  // two cells reserved
                           {TempRooms::AmmunitionSmall, 9, 0},
                           {TempRooms::TorpedoBay, 0, 1},
                           {TempRooms::AmmunitionSmall, 2, 1},  // before the wanted cannon cell
                           {TempRooms::Cannon, 3, 1},
                           {TempRooms::AmmunitionSmall, 4, 1},
                           {TempRooms::TorpedoBay, 0, 2}}));
}

// With no combat rooms wanted, the config holds only small ammunition rooms on interior cells. An
// out-of-range model id yields an empty config.
TEST_F(CatalogueFixture, StartConfigWithoutCombatRoomsStillPlacesAmmunition) {
  auto countAmmunition = [&](int model) {
    const auto placed = catalogue.generateStartConfig(model, 0, 0, 0, 0, 0);
    for (const auto& p : placed) {
      EXPECT_EQ(p.mKind, TempRooms::AmmunitionSmall);
      EXPECT_TRUE(hasCellFlag(p.mRow, p.mColumn, CellFlag::Interior, 1, catalogue.getShipModel(model)->mLayout));
    }
    return placed.size();
  };
  EXPECT_EQ(countAmmunition(TempShips::EntryShip), 4u);
  EXPECT_EQ(countAmmunition(TempShips::RaiderLvl3), 4u);
  EXPECT_EQ(countAmmunition(TempShips::FenrizeAISecondEncounter), 30u);  // every interior cell
  EXPECT_TRUE(catalogue.generateStartConfig(TempShips::NumberOfTempShips, 1, 1, 1, 1, 1).empty());
}

// getCurrentRoomType picks the variant from the researched upgrades. For the toilet, 23 gives
// variant 1, 24 gives variant 2 and both give variant 3, while the cabin with only 22 stops at 1.
// A variant's level equals its index, and out-of-range kinds give null.
TEST_F(CatalogueFixture, CurrentRoomTypeFollowsTheResearchedUpgrades) {
  struct Case {
    int kind;
    std::vector<int> researched;
    int variant;
  };
  const Case cases[] = {
      {TempRooms::Canteen, {0, 1, 2, 3, 4, 5, 22, 23, 24}, 0},  // no upgrades
      {TempRooms::Cabin, {}, 0},
      {TempRooms::Cabin, {22}, 1},  // A only: never the final variant
      {TempRooms::ToiletRoom, {}, 0},
      {TempRooms::ToiletRoom, {23}, 1},
      {TempRooms::ToiletRoom, {24}, 2},
      {TempRooms::ToiletRoom, {23, 24}, 3},
      {TempRooms::Cockpit, {0}, 1},          // technology 0 is a real technology
      {TempRooms::CabinForFour, {}, 0},      // the base's own technology is not checked
      {TempRooms::AmmunitionSmall, {5}, 2},  // shares "Double Hull" with the cargo hold
      {TempRooms::Cargo, {5}, 2},
  };
  for (const Case& c : cases) {
    researchOnly(c.researched);
    const RoomType* type = catalogue.getCurrentRoomType(c.kind);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(variantOf(type, c.kind), c.variant) << "kind " << c.kind;
    EXPECT_EQ(type->mLevel, c.variant);
  }
  EXPECT_EQ(catalogue.getCurrentRoomType(TempRooms::NumberOfTempRooms), nullptr);
  EXPECT_EQ(catalogue.getCurrentRoomType(-1), nullptr);
}

// Lists, for each kind the technology touches, only the variant that current research reaches.
// With 5 alone the cargo reaches 2; adding 4 lifts it to 3, and adding 53 lifts the ammunition
// store to 3.
TEST_F(CatalogueFixture, ResearchUnlocksAtMostOneVariantPerKind) {
  auto unlocked = [&](int technology) {
    std::vector<const RoomType*> out;
    catalogue.getRoomTypesOfResearch(technology, out);
    std::vector<std::pair<int, int>> kinds;
    for (const RoomType* t : out) kinds.emplace_back(t->mKind, t->mLevel);
    return kinds;
  };
  using P = std::vector<std::pair<int, int>>;
  researchOnly({21});
  EXPECT_EQ(unlocked(21), (P{{TempRooms::CabinForFour, 0}}));
  researchOnly({22});
  EXPECT_EQ(unlocked(22), (P{{TempRooms::Cabin, 1}, {TempRooms::CabinForFour, 1}}));
  researchOnly({5});
  EXPECT_EQ(unlocked(5), (P{{TempRooms::Cargo, 2}, {TempRooms::AmmunitionSmall, 2}}));
  researchOnly({4, 5});
  EXPECT_EQ(unlocked(5), (P{{TempRooms::Cargo, 3}, {TempRooms::AmmunitionSmall, 2}}));
  researchOnly({4, 5, 53});
  EXPECT_EQ(unlocked(5), (P{{TempRooms::Cargo, 3}, {TempRooms::AmmunitionSmall, 3}}));
  researchOnly({23, 24});  // Flushmatic's material also completes the skin jets
  EXPECT_EQ(unlocked(24), (P{{TempRooms::ToiletRoom, 3}, {TempRooms::Bathroom, 3}}));
  researchOnly({15});
  EXPECT_EQ(unlocked(15), (P{{TempRooms::RobobayClean, 1}, {TempRooms::RobobayRepair, 1}}));
  EXPECT_TRUE(unlocked(CatalogueNone).empty());
}

// Kitchen upgrades inherit the base's text key, prices and first activity. The cooking task stays
// in variant A but is gone from B and the final variant.
TEST_F(CatalogueFixture, UpgradesKeepTheBasePlacesAndChangeOnlyWhatTheyName) {
  const RoomType& base = *catalogue.getRoomType(TempRooms::Kitchen, 0);
  const RoomType& a = *catalogue.getRoomType(TempRooms::Kitchen, 1);
  const RoomType& b = *catalogue.getRoomType(TempRooms::Kitchen, 2);
  const RoomType& final = *catalogue.getRoomType(TempRooms::Kitchen, 3);
  for (const RoomType* v : {&a, &b, &final}) {
    EXPECT_EQ(v->mTextKey, base.mTextKey);
    EXPECT_FLOAT_EQ(v->mPrice, 2900.0f);
    EXPECT_FLOAT_EQ(v->mRepairPrice, 1450.0f);
    EXPECT_FLOAT_EQ(v->mCleaningPrice, 870.0f);
    EXPECT_EQ(v->mActivities[0].mActivity, base.mActivities[0].mActivity);
  }
  EXPECT_EQ(a.mTasks[2].mTaskId, 10);  // cooking stays until the robot chef
  EXPECT_TRUE(b.mTasks[2].empty());
  EXPECT_TRUE(final.mTasks[2].empty());
  // Replaced meals keep the base places and the base animation set.
  EXPECT_EQ(b.mActivities[3].mActivity, 27);
  EXPECT_EQ(b.mActivities[3].mAnimationSet, 25);
  EXPECT_FLOAT_EQ(b.mActivities[3].mPlace.mPosition.x, base.mActivities[3].mPlace.mPosition.x);
  EXPECT_TRUE(b.mActivities[4].empty());
  // The banquet's extra seats, and the final variant takes them at the banquet's places.
  EXPECT_EQ(final.mActivities[5].mActivity, 28);
  EXPECT_FLOAT_EQ(final.mActivities[5].mPlace.mPosition.y, -0.81f);
  EXPECT_FLOAT_EQ(final.mActivities[5].mPlace.mRotation, a.mActivities[5].mPlace.mRotation);
  EXPECT_EQ(final.mActivities[5].mAnimationSet, 25);

  const RoomType& fitness = *catalogue.getRoomType(TempRooms::Fitness, 3);
  EXPECT_EQ(fitness.mActivities[2].mActivity, 33);
  EXPECT_EQ(fitness.mActivities[2].mAnimationSet, 30);  // the treadmill's place and set
  EXPECT_FLOAT_EQ(fitness.mActivities[2].mPlace.mRotation, 270.0f);
  EXPECT_EQ(fitness.mActivities[3].mActivity, 33);
  EXPECT_EQ(fitness.mActivities[3].mAnimationSet, 32);  // B's weight-lifting place and set
  EXPECT_FLOAT_EQ(fitness.mActivities[3].mPlace.mPosition.x, -3.978f);

  // An unused variant has no required technology and a price of 1.
  const RoomType& canteenA = *catalogue.getRoomType(TempRooms::Canteen, 1);
  EXPECT_FALSE(canteenA.used());
  EXPECT_EQ(canteenA.mRequiredTechnology, CatalogueNone);
  EXPECT_FLOAT_EQ(canteenA.mPrice, 1.0f);
}

// Exactly three kinds carry a weapon. No base variant names upgrade ammunition, variant 1 keeps
// the base definition, and every variant keeps the weapon id.
TEST_F(CatalogueFixture, WeaponRoomsKeepTheirWeaponThroughTheUpgrades) {
  int weaponRooms = 0;
  for (int kind = 0; kind < SpaceShipCatalogue::RoomKindCount; ++kind) {
    const RoomType& base = *catalogue.getRoomType(kind, 0);
    if (!base.mWeapon.present()) continue;
    ++weaponRooms;
    EXPECT_EQ(base.mWeapon.mUpgradeAmmunition, CatalogueNone) << "kind " << kind;
    EXPECT_EQ(catalogue.getRoomType(kind, 1)->mWeapon.mDefinition, base.mWeapon.mDefinition);
    for (int v = 1; v < 4; ++v) EXPECT_EQ(catalogue.getRoomType(kind, v)->mWeapon.weaponId(), base.mWeapon.weaponId());
  }
  EXPECT_EQ(weaponRooms, 3);
  // Torpedo and turret B take the upgraded definition and keep it in the final variant; the
  // cannon changes only its ammunition.
  EXPECT_EQ(catalogue.getRoomType(TempRooms::TorpedoBay, 3)->mWeapon, (RoomWeapon{3, 0}));
  EXPECT_EQ(catalogue.getRoomType(TempRooms::Cannon, 2)->mWeapon, (RoomWeapon{2, 3}));
  // The crew man the turret, cannon and hacking stations at the weapon's link point.
  for (int kind : {TempRooms::Turret, TempRooms::Cannon, TempRooms::HackingRoom}) {
    for (int v = 0; v < 4; ++v) EXPECT_STREQ(catalogue.getRoomType(kind, v)->mTasks[2].mLinkName, "lnk1");
  }
  // The torpedo bay's third task has no link name.
  EXPECT_EQ(catalogue.getRoomType(TempRooms::TorpedoBay, 0)->mTasks[2].mLinkName, nullptr);
}

TEST_F(CatalogueFixture, KeysFollowTheRegistryCounterAndNameTheRecords) {
  // fill advances the counter once per ship model and once per room kind, 15 + 27 in all, and
  // hands out keys in that order: models get 101 to 115 and room kinds 116 to 142.
  EXPECT_EQ(keyCounter, 100 + 15 + 27);
  EXPECT_EQ(catalogue.getShipModel(0)->mTextKey, 101);
  EXPECT_EQ(catalogue.getShipModel(14)->mTextKey, 115);
  EXPECT_EQ(catalogue.getRoomType(0, 0)->mTextKey, 116);
  EXPECT_EQ(catalogue.getRoomType(26, 0)->mTextKey, 142);

  std::string name, description;
  // The tooltip signal reaches the catalogue's provider, which writes the model's name and a
  // description through the text lookup.
  tooltipRequests.emit(catalogue.getShipModel(TempShips::RaiderLvl2)->mTextKey, &name, &description);
  EXPECT_EQ(name, "Jellytox");
  EXPECT_EQ(description, "text 761");

  name.clear();
  description.clear();
  catalogue.getNameAndDescription(catalogue.getRoomType(TempRooms::PassengerBay, 0)->mTextKey, &name, &description);
  EXPECT_EQ(name, "Hitchrite Cabin4Two");
  EXPECT_EQ(description, "text 5097");

  // Another provider answered already, or nobody has the key: nothing changes.
  name.clear();
  description = "answered";
  catalogue.getNameAndDescription(101, &name, &description);
  EXPECT_EQ(name, "");
  EXPECT_EQ(description, "answered");
  description.clear();
  catalogue.getNameAndDescription(99, &name, &description);
  EXPECT_EQ(name, "");
  EXPECT_EQ(description, "");

  // A second fill does not register the provider twice.
  catalogue.fill(keyCounter, &tooltipRequests, &research, {});
  // The signal still holds a single provider.
  EXPECT_EQ(tooltipRequests.size(), 1u);
}

TEST_F(CatalogueFixture, EveryTextIdHasAnEnglishText) {
  std::vector<int> ids;
  for (const ShipModel& model : catalogue.shipModels()) ids.push_back(model.mDescriptionTextId);
  for (const RoomType& type : catalogue.roomTypes()) {
    ids.push_back(type.mNameTextId);
    ids.push_back(type.mDescriptionTextId);
  }
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
}

// hasCellFlag takes the row before the column. A run past the end of the row, or a position
// outside the grid, returns false.
TEST_F(CatalogueFixture, CellFlagChecksStayInsideTheGrid) {
  const auto& layout = catalogue.getShipModel(TempShips::RaiderLvl1)->mLayout;  // torpedo cells (2,2), (3,2)
  EXPECT_TRUE(hasCellFlag(2, 2, CellFlag::Torpedo, 2, layout));
  EXPECT_FALSE(hasCellFlag(2, 3, CellFlag::Torpedo, 2, layout));
  EXPECT_TRUE(hasCellFlag(2, 6, CellFlag::Interior, 2, layout));   // the last two cells of the row
  EXPECT_FALSE(hasCellFlag(2, 7, CellFlag::Interior, 2, layout));  // runs past the row
  EXPECT_FALSE(hasCellFlag(3, 0, CellFlag::Interior, 1, layout));
  EXPECT_FALSE(hasCellFlag(-1, 0, CellFlag::Interior, 1, layout));
  EXPECT_FALSE(hasCellFlag(0, -1, CellFlag::Interior, 1, layout));
}

}  // namespace
