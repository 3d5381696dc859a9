/*
 * Checks the research tables of materials and technologies: their filled contents, the unique ids
 * they take from a shared counter, their answers to tooltip requests, how researching a material
 * unlocks technologies, and how the ship catalogue reads those unlocks. The fixture fills a fresh
 * table for each test from a counter starting at 40, its own tooltip signal and numbered test
 * texts, so every test begins with nothing researched. unlockBy marks one material researched and
 * returns the keys of the technologies that call reported unlocked, in the order they were
 * reported.
 */
#include "simulation/world/ResearchTables.h"

#include "simulation/ships/SpaceShipCatalogue.h"
#include "support/LocaTexts.h"

#include "FarlaneEnginePlugin/simulation/world/NumberedTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Quill::FarlaneBase;

namespace {

struct ResearchTablesTest : ::testing::Test {
  ResearchTablesTest() { tables.fill(counter, &requests, OrvantaTest::numberedTexts()); }

  std::vector<int> unlockBy(int materialKey) {
    std::vector<const ResearchTechnology*> unlocked;
    // The return value is expected to be TechnologyCount for every key tried, whether it names a
    // material or not.
    EXPECT_EQ(tables.markMaterialResearched(materialKey, unlocked), ResearchTables::TechnologyCount);
    std::vector<int> keys;
    for (const ResearchTechnology* technology : unlocked) keys.push_back(technology->key);
    return keys;
  }

  // fill hands out ids after this value: the 25 materials take 41 to 65, the 57 technologies take
  // 66 to 122, and counter ends at the last id given.
  int counter = 40;
  TooltipRequestSignal requests;
  ResearchTables tables;
};

// Before fill, every record holds sentinel values: key and tier 9999, research time -1, and no
// required materials.
TEST(ResearchTablesUnfilled, RecordsHoldTheirDefaults) {
  ResearchTables tables;
  for (const ResearchMaterial& material : tables.materials()) {
    EXPECT_EQ(material.key, 9999);
    EXPECT_FALSE(material.researched);
    EXPECT_EQ(material.researchTime, -1.0f);
    EXPECT_EQ(material.tier, 9999);
  }
  for (const ResearchTechnology& technology : tables.technologies()) {
    EXPECT_EQ(technology.key, 9999);
    EXPECT_TRUE(technology.requiredMaterials.empty());
    EXPECT_FALSE(tables.isResearched(technology.key));
  }
}

// Material keys run 0 to 24 in ascending tier, and within a tier the research time never
// decreases; names, two-letter symbols and description ids are all distinct.
TEST_F(ResearchTablesTest, MaterialsAreOrderedByTierAndTime) {
  std::set<std::string> names, symbols;
  std::set<int> textIds;
  for (int key = 0; key < ResearchTables::MaterialCount; ++key) {
    const ResearchMaterial& material = *tables.material(key);
    EXPECT_EQ(material.key, key);
    EXPECT_FALSE(material.researched);
    EXPECT_EQ(material.symbol.size(), 2u) << material.name;
    // A symbol starts with the same character as its material's name.
    EXPECT_EQ(material.symbol[0], material.name[0]) << material.name;
    EXPECT_GT(material.researchTime, 0.0f);
    EXPECT_TRUE(material.tier >= 0 && material.tier <= 3);
    if (key > 0) {
      EXPECT_GE(material.tier, tables.material(key - 1)->tier) << material.name;
      EXPECT_GE(material.researchTime, tables.material(key - 1)->researchTime) << material.name;
    }
    names.insert(material.name);
    symbols.insert(material.symbol);
    textIds.insert(material.descriptionTextId);
  }
  EXPECT_EQ(names.size(), 25u);
  EXPECT_EQ(symbols.size(), 25u);
  EXPECT_EQ(textIds.size(), 25u);
}

// Each technology needs one to four distinct materials, held as pointers to the table's own
// records; together they use all 25 materials.
TEST_F(ResearchTablesTest, TechnologiesNeedDistinctKnownMaterialsAndEveryMaterialIsUsed) {
  std::set<int> usedMaterials, textIds;
  int previousTextId = 0;
  for (int key = 0; key < ResearchTables::TechnologyCount; ++key) {
    const ResearchTechnology& technology = *tables.technology(key);
    EXPECT_EQ(technology.key, key);
    EXPECT_FALSE(technology.unlocked);
    ASSERT_FALSE(technology.requiredMaterials.empty()) << technology.name;
    EXPECT_LE(technology.requiredMaterials.size(), 4u) << technology.name;
    std::set<int> own;
    for (const ResearchMaterial* material : technology.requiredMaterials) {
      ASSERT_NE(material, nullptr);
      EXPECT_EQ(material, tables.material(material->key)) << technology.name;
      own.insert(material->key);
      usedMaterials.insert(material->key);
    }
    EXPECT_EQ(own.size(), technology.requiredMaterials.size()) << technology.name;
    // A description id of 0 means the technology has no description, and such entries are left out
    // of the ordering check.
    if (technology.descriptionTextId != 0) {
      // Descriptions run upwards with the key and never share an id.
      EXPECT_GT(technology.descriptionTextId, previousTextId) << technology.name;
      previousTextId = technology.descriptionTextId;
      EXPECT_TRUE(textIds.insert(technology.descriptionTextId).second);
    }
  }
  EXPECT_EQ(usedMaterials.size(), 25u);
  EXPECT_EQ(textIds.count(872), 0u);
  EXPECT_EQ(tables.technology(ResearchTables::TechnologyKey::QuickTech)->name, "Quick Tech");
  EXPECT_EQ(tables.technology(ResearchTables::TechnologyKey::SolarUnlock)->name, "Solar Unlock");
}

// idsWithoutEnglishText returns the ids that lack an English text, so an empty result means all
// are covered; the three fixed ids are checked alongside every material and technology
// description.
TEST_F(ResearchTablesTest, EveryDescriptionAndRingNameHasAnEnglishText) {
  std::vector<int> ids = {3682, 3683, 3684};
  for (const ResearchMaterial& material : tables.materials()) ids.push_back(material.descriptionTextId);
  for (const ResearchTechnology& technology : tables.technologies()) ids.push_back(technology.descriptionTextId);
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
}

// Materials are numbered before technologies, and both are numbered in key order.
TEST_F(ResearchTablesTest, UniqueIdsComeFromTheCounterMaterialsFirst) {
  EXPECT_EQ(tables.material(0)->uniqueId, 41);
  EXPECT_EQ(tables.material(24)->uniqueId, 65);
  EXPECT_EQ(tables.technology(0)->uniqueId, 66);
  EXPECT_EQ(tables.technology(56)->uniqueId, 122);
  EXPECT_EQ(counter, 122);
}

// A request is answered only when the id belongs to this table and the name output is still empty;
// the text comes from the numbered texts, in the form "text N", and stays empty for a technology
// without a description.
TEST_F(ResearchTablesTest, DescriptionRequestsAreAnsweredOnlyForOwnIdsAndEmptyOutputs) {
  struct Case {
    TooltipKey id;
    std::string nameIn;
    std::string expectedName;
    std::string expectedText;
  };
  const Case cases[] = {
      {tables.material(6)->uniqueId, "", "Datamat", "text 827"},
      {tables.technology(2)->uniqueId, "", "Quick Tech", "text 848"},
      {tables.technology(6)->uniqueId, "", "Pill Dispenser", ""},  // no description
      {9, "", "", ""},                                              // not ours
      {tables.material(0)->uniqueId, "taken", "taken", ""},        // another provider answered
  };
  for (const Case& c : cases) {
    std::string name = c.nameIn, text;
    // emit passes the id and pointers to the two outputs, which each connected provider may fill.
    requests.emit(c.id, &name, &text);
    EXPECT_EQ(name, c.expectedName) << c.id;
    EXPECT_EQ(text, c.expectedText) << c.id;
  }
}

// A technology unlocks on the call that researches the last material it needs; that same call also
// reports any other technology it completes, here one that needs material 18 alone.
TEST_F(ResearchTablesTest, TechnologyUnlocksWhenItsLastMaterialIsResearchedAndOnlyThen) {
  // Sickbay (10) needs 0, 5, 8 and 18.
  EXPECT_EQ(unlockBy(0), std::vector<int>{});
  EXPECT_EQ(unlockBy(5), std::vector<int>{});
  EXPECT_EQ(unlockBy(8), std::vector<int>{});
  EXPECT_FALSE(tables.isResearched(10));
  EXPECT_EQ(unlockBy(18), (std::vector<int>{10, 31}));  // with DoubleFit, which needs 18 alone
  EXPECT_TRUE(tables.isResearched(10));
  EXPECT_TRUE(tables.material(18)->researched);
}

// An unlock list holds only the technologies that require the material just researched.
TEST_F(ResearchTablesTest, OnlyTechnologiesNeedingTheNewMaterialAreReported) {
  EXPECT_EQ(unlockBy(3), (std::vector<int>{23, 26}));
  // Researching another material reports only what depends on it, not the ones already open.
  EXPECT_EQ(unlockBy(8), std::vector<int>{});
  EXPECT_EQ(unlockBy(12), (std::vector<int>{25, 38}));
  // A key that names no material changes nothing.
  EXPECT_EQ(unlockBy(9999), std::vector<int>{});
  EXPECT_EQ(unlockBy(-1), std::vector<int>{});
}

// Technologies need nothing but materials, so researching all 25 materials unlocks every
// technology.
TEST_F(ResearchTablesTest, AllMaterialsResearchedOnlyAfterTheLastOne) {
  for (int key = 0; key < ResearchTables::MaterialCount; ++key) {
    EXPECT_FALSE(tables.allMaterialsResearched());
    unlockBy(key);
  }
  EXPECT_TRUE(tables.allMaterialsResearched());
  for (const ResearchTechnology& technology : tables.technologies()) EXPECT_TRUE(technology.unlocked) << technology.name;
}

// The catalogue takes its ids from the same counter after the tables, and for each room kind it
// picks the variant that the unlocked technologies allow.
TEST_F(ResearchTablesTest, ShipCatalogueReadsUnlockedTechnologies) {
  SpaceShipCatalogue catalogue;
  catalogue.fill(counter, &requests, &tables, OrvantaTest::numberedTexts());
  const int toilet = TempRooms::ToiletRoom;  // A needs "Flushmatic" (3), B "Free Wi-Fi" (4)
  EXPECT_EQ(catalogue.getCurrentRoomType(toilet), catalogue.getRoomType(toilet, 0));
  unlockBy(3);
  // After material 3 the current toilet is variant 1; once material 4 is researched as well, it
  // becomes variant 3, skipping variant 2.
  EXPECT_EQ(catalogue.getCurrentRoomType(toilet), catalogue.getRoomType(toilet, 1));
  unlockBy(4);
  EXPECT_EQ(catalogue.getCurrentRoomType(toilet), catalogue.getRoomType(toilet, 3));
  std::vector<const RoomType*> unlockedRooms;
  // Variant 3 is listed among the room types that research key 24 yields.
  catalogue.getRoomTypesOfResearch(24, unlockedRooms);
  EXPECT_NE(std::find(unlockedRooms.begin(), unlockedRooms.end(), catalogue.getRoomType(toilet, 3)),
            unlockedRooms.end());
}

}  // namespace
