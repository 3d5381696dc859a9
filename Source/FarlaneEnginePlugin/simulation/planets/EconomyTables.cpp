/*
 * Holds the economy's fixed data as constant rows: goods, the traits each orbit ring allows,
 * loans, solar system types with their ring rules, market changes and trait ranges. fill copies
 * these rows into the EconomyTables members. It copies the goods, numbers the goods and then the
 * system types with keys from a counter the caller shares, binds a creator per trait, builds the
 * ring bitmasks and description text ids, assembles each type by scanning the range and market
 * rows for it, and sets the loans and the type picker's weights. Tooltip requests then come back
 * through lookupTooltip, and every text is resolved through the lookup installed by
 * setLocaDatabase.
 */
#include "simulation/planets/EconomyTables.h"

#include "framework/LocaDatabase.h"

#include <algorithm>
#include <utility>

namespace Quill::FarlaneBase {

namespace {

using G = TempTradingGood;
using S = StockType;
using T = PlanetTraits;
using Sys = SolarSystemTraits;

// Indexed by TempTradingGood::Enum.
// clang-format off
const GoodDefinition kGoods[kGoodCount] = {
    {.index = G::Art,             .basePrice = 2425.0f, .quantity = 10,  .nameTextId = 13, .iconNumber = 15,  .factor = 1.0f},
    {.index = G::ArtificialDNA,   .basePrice = 2500.0f, .quantity = 5,   .nameTextId = 14, .iconNumber = 251, .factor = 1.0f},
    {.index = G::Beer,            .basePrice = 700.0f,  .quantity = 40,  .nameTextId = 15, .iconNumber = 136, .factor = 1.0f},
    {.index = G::Books,           .basePrice = 1075.0f, .quantity = 25,  .nameTextId = 16, .iconNumber = 11,  .factor = 1.0f},
    {.index = G::Chemicals,       .basePrice = 1675.0f, .quantity = 25,  .nameTextId = 17, .iconNumber = 140, .factor = 1.0f},
    {.index = G::Coffee,          .basePrice = 850.0f,  .quantity = 45,  .nameTextId = 18, .iconNumber = 4,   .factor = 1.0f},
    {.index = G::Computers,       .basePrice = 2350.0f, .quantity = 10,  .nameTextId = 19, .iconNumber = 134, .factor = 1.0f},
    {.index = G::Cosmetics,       .basePrice = 1975.0f, .quantity = 15,  .nameTextId = 21, .iconNumber = 141, .factor = 1.0f},
    {.index = G::Datastorage,     .basePrice = 1825.0f, .quantity = 30,  .nameTextId = 20, .iconNumber = 142, .factor = 1.0f},
    {.index = G::Energy,          .basePrice = 550.0f,  .quantity = 60,  .nameTextId = 22, .iconNumber = 133, .factor = 1.0f},
    {.index = G::EnergyDrinks,    .basePrice = 775.0f,  .quantity = 20,  .nameTextId = 23, .iconNumber = 137, .factor = 1.0f},
    {.index = G::EroticMagazines, .basePrice = 1150.0f, .quantity = 20,  .nameTextId = 24, .iconNumber = 138, .factor = 1.0f},
    {.index = G::Fashion,         .basePrice = 2125.0f, .quantity = 15,  .nameTextId = 25, .iconNumber = 7,   .factor = 1.0f},
    {.index = G::Fertilizer,      .basePrice = 925.0f,  .quantity = 40,  .nameTextId = 26, .iconNumber = 139, .factor = 1.0f},
    {.index = G::Food,            .basePrice = 625.0f,  .quantity = 60,  .nameTextId = 27, .iconNumber = 3,   .factor = 1.0f},
    {.index = G::Games,           .basePrice = 1375.0f, .quantity = 25,  .nameTextId = 28, .iconNumber = 16,  .factor = 1.0f},
    {.index = G::Gems,            .basePrice = 2275.0f, .quantity = 10,  .nameTextId = 29, .iconNumber = 73,  .factor = 1.0f},
    {.index = G::Iron,            .basePrice = 1450.0f, .quantity = 40,  .nameTextId = 30, .iconNumber = 8,   .factor = 1.0f},
    {.index = G::Jewlery,         .basePrice = 2725.0f, .quantity = 5,   .nameTextId = 31, .iconNumber = 75,  .factor = 1.0f},
    {.index = G::Medicine,        .basePrice = 2050.0f, .quantity = 15,  .nameTextId = 32, .iconNumber = 9,   .factor = 1.0f},
    {.index = G::Minerals,        .basePrice = 1600.0f, .quantity = 35,  .nameTextId = 33, .iconNumber = 143, .factor = 1.0f},
    {.index = G::Narcotics,       .basePrice = 2200.0f, .quantity = 10,  .nameTextId = 34, .iconNumber = 144, .factor = 1.0f},
    {.index = G::Paper,           .basePrice = 400.0f,  .quantity = 55,  .nameTextId = 35, .iconNumber = 1,   .factor = 1.0f},
    {.index = G::Robots,          .basePrice = 2575.0f, .quantity = 10,  .nameTextId = 36, .iconNumber = 132, .factor = 1.0f},
    {.index = G::Secrets,         .basePrice = 2800.0f, .quantity = 5,   .nameTextId = 38, .iconNumber = 252, .factor = 1.0f},
    {.index = G::Seeds,           .basePrice = 250.0f,  .quantity = 80,  .nameTextId = 37, .iconNumber = 74,  .factor = 1.25f},
    {.index = G::Soap,            .basePrice = 475.0f,  .quantity = 50,  .nameTextId = 39, .iconNumber = 2,   .factor = 1.0f},
    {.index = G::Souvenirs,       .basePrice = 1000.0f, .quantity = 30,  .nameTextId = 40, .iconNumber = 145, .factor = 1.0f},
    {.index = G::Textiles,        .basePrice = 1225.0f, .quantity = 35,  .nameTextId = 41, .iconNumber = 146, .factor = 1.0f},
    {.index = G::Tobacco,         .basePrice = 1300.0f, .quantity = 25,  .nameTextId = 42, .iconNumber = 13,  .factor = 1.0f},
    {.index = G::Tools,           .basePrice = 1750.0f, .quantity = 30,  .nameTextId = 43, .iconNumber = 10,  .factor = 1.0f},
    {.index = G::Waste,           .basePrice = 100.0f,  .quantity = 100, .nameTextId = 44, .iconNumber = 135, .factor = 2.0f},
    {.index = G::Water,           .basePrice = 175.0f,  .quantity = 75,  .nameTextId = 45, .iconNumber = 76,  .factor = 1.5f},
    {.index = G::Weapons,         .basePrice = 2650.0f, .quantity = 5,   .nameTextId = 46, .iconNumber = 147, .factor = 1.0f},
    {.index = G::Whiskey,         .basePrice = 1525.0f, .quantity = 30,  .nameTextId = 47, .iconNumber = 12,  .factor = 1.0f},
    {.index = G::Wine,            .basePrice = 1900.0f, .quantity = 20,  .nameTextId = 48, .iconNumber = 148, .factor = 1.0f},
    {.index = G::Wood,            .basePrice = 325.0f,  .quantity = 80,  .nameTextId = 49, .iconNumber = 6,   .factor = 1.0f},
};
// clang-format on

const T::Enum kInnerRingTraits[] = {
    T::ArcadeHallTrait,      T::ArtistsGuildTrait,      T::DiplomaticQuartersTrait, T::EnergyProductionTrait,
    T::FarmingGroundsTrait,  T::FastfoodFranchiseTrait, T::FinancialDistrictTrait,  T::HighPopulationTrait,
    T::InfirmaryTrait,       T::LoveParksTrait,         T::MegaDiscoTrait,          T::NanotechFacilityTrait,
    T::PaperProductionTrait, T::RobotManufactureTrait,  T::SeedsCloningTrait,       T::ShipyardTrait,
    T::TravelAgencyTrait,    T::WaterSpringTrait,       T::WellnessCenterTrait,     T::WoodProductionTrait,
};
// Each listed trait sets its bit in the middle ring's mask. NanotechFacilityTrait,
// RobotManufactureTrait, ShipyardTrait and WaterSpringTrait also appear in the inner and outer
// lists, so a trait can be allowed in several rings, and the order within a list has no effect.
const T::Enum kMiddleRingTraits[] = {
    T::AlienEngineeringTrait,
    T::ChemicalSynthesisTrait,
    T::FastfoodFranchiseTrait,
    T::FinancialDistrictTrait,
    T::IndustrialEngineeringTrait,
    T::InfirmaryTrait,
    T::LiquorMegastoreTrait,
    T::LuxuryOutletsTrait,
    T::MilitaryBarracksTrait,
    T::MolecularLaboratoriesTrait,
    T::NanotechFacilityTrait,
    T::PaperProductionTrait,
    T::PrisonComplexTrait,
    T::ReligiousSanctumTrait,
    T::RobotManufactureTrait,
    T::SecretSocietyTrait,
    T::ShipyardTrait,
    T::WasteRecyclingTrait,
    T::WaterSpringTrait,
    T::WeaponProductionTrait,
    T::WoodProductionTrait,
};
// The outer ring takes 18 traits. GemMiningTrait, IronMiningTrait, MineralMiningTrait and
// BlackMarketTrait appear in no other ring list.
const T::Enum kOuterRingTraits[] = {
    T::AlienEngineeringTrait,      T::BlackMarketTrait,      T::ChemicalSynthesisTrait, T::GemMiningTrait,
    T::IndustrialEngineeringTrait, T::IronMiningTrait,       T::MilitaryBarracksTrait,  T::MineralMiningTrait,
    T::MolecularLaboratoriesTrait, T::NanotechFacilityTrait, T::PrisonComplexTrait,     T::ReligiousSanctumTrait,
    T::RobotManufactureTrait,      T::SecretSocietyTrait,    T::ShipyardTrait,          T::WasteRecyclingTrait,
    T::WaterSpringTrait,           T::WeaponProductionTrait,
};

// One loan offer per row. fillLoanOffers copies each row field by field into mLoanOffers, and the
// row's position becomes the offer's loanType.
struct LoanRow {
  // Copied to LoanOffer::lenderName next to lenderTextId, so an offer carries both a plain name
  // and a text id.
  const char* lenderName;
  // Rises with the row, from 5000 for row 0 to 100000 for row 4.
  float amount;
  std::int32_t lenderTextId;
  // Stored as a fraction, from 0.1 for row 0 up to 0.45 for row 4.
  float interest;
  // Grows with the amount: 25 for the smallest row and 150 for the largest.
  float duration;
  // Row 0 has 0, so that offer needs no net worth; row 4 needs 300000.
  float requiredNetWorth;
  // Copied unchanged to LoanOffer::flag. Only the two largest rows, 50000 and 100000, set it.
  bool flag;
};

// Indexed by LoanType::Enum.
const LoanRow kLoanRows[kLoanOfferCount] = {
    {"Cheap-O-Cash Bros.", 5000.0f, 198, 0.1f, 25.0f, 0.0f, false},
    {"Sharky & Sons", 10000.0f, 199, 0.25f, 50.0f, 50000.0f, false},
    {"Hyperpurse Inc.", 25000.0f, 200, 0.3f, 75.0f, 100000.0f, false},
    {"Gigax Funds", 50000.0f, 201, 0.35f, 100.0f, 150000.0f, true},
    {"The KQ Continuum", 100000.0f, 202, 0.45f, 150.0f, 300000.0f, true},
};

// One solar system type: its texts, icon, pick weight, per-ring planet and trait counts, and its
// run of descriptions. fillSolarSystemTypes turns each row into a SolarSystemType.
struct SystemTypeRow {
  // Must equal the row's index; the static_assert below checks this at compile time.
  Sys::Enum type;
  std::int32_t nameTextId;
  std::int32_t descriptionTextId;
  std::int32_t iconNumber;
  // Passed unchanged to mTypePicker.setWeight. The 18 weights are not scaled here: they sum to
  // 11.45 and run from 0.05 for UniversalSystem to 1.0 for the Diplomatic, Agricultural and
  // Industrial types.
  float pickWeight;
  // Inner, middle and outer ring in OrbitRing order. Each RingRule holds planets min and max, then
  // traits min and max, and is copied whole into the type.
  std::array<RingRule, OrbitRing::OrbitRingCount> rings;
  // The run is inclusive: fillSolarSystemTypes pushes every d from first to last, so
  // AdministrativeSystem's 0-9 gives ten ids. Across the table the runs cover 0 through 178
  // without gap or overlap, and OutlawSystem's 70-78 is the only run of nine.
  std::int32_t firstDescription;  // the type's descriptions are one run of ids
  std::int32_t lastDescription;
};

// Indexed by SolarSystemTraits::Enum.
// type, name text, description text, icon, pick weight,
// rings inner, middle, outer {planets min, max, traits min, max}, first and last description
// clang-format off
constexpr SystemTypeRow kSystemTypeRows[kSolarSystemTypeCount] = {
    {Sys::UniversalSystem,      53, 54, 248, 0.05f, {{{8, 10, 5, 6}, {6, 8, 4, 5}, {6, 8, 3, 4}}}, 79, 88},
    {Sys::AdministrativeSystem, 55, 56, 248, 0.8f,  {{{3, 4, 2, 2}, {2, 3, 2, 2}, {1, 2, 2, 2}}}, 0, 9},
    {Sys::MilitarySystem,       57, 58, 225, 0.7f,  {{{2, 3, 2, 2}, {2, 3, 1, 2}, {2, 3, 1, 1}}}, 89, 98},
    {Sys::DiplomaticSystem,     59, 60, 226, 1.0f,  {{{3, 6, 3, 3}, {2, 4, 2, 3}, {1, 3, 1, 2}}}, 99, 108},
    {Sys::ScienceSystem,        61, 62, 227, 0.9f,  {{{2, 3, 3, 4}, {4, 6, 2, 2}, {2, 3, 2, 3}}}, 10, 19},
    {Sys::AgriculturalSystem,   63, 64, 230, 1.0f,  {{{3, 6, 3, 3}, {3, 4, 2, 2}, {2, 2, 2, 2}}}, 20, 29},
    {Sys::HippieSystem,         65, 66, 231, 0.6f,  {{{3, 6, 3, 3}, {3, 4, 2, 2}, {2, 2, 2, 2}}}, 109, 118},
    {Sys::NaturalSystem,        67, 68, 232, 0.4f,  {{{2, 2, 1, 2}, {1, 2, 1, 2}, {1, 1, 1, 2}}}, 119, 128},
    {Sys::SpiritualSystem,      69, 70, 233, 0.7f,  {{{3, 5, 2, 2}, {2, 4, 2, 2}, {2, 4, 1, 1}}}, 30, 39},
    {Sys::SacredSystem,         71, 72, 235, 0.4f,  {{{1, 2, 1, 2}, {1, 2, 1, 2}, {1, 1, 1, 1}}}, 129, 138},
    {Sys::IndustrialSystem,     73, 74, 236, 1.0f,  {{{3, 4, 2, 2}, {2, 3, 2, 2}, {3, 3, 1, 2}}}, 40, 49},
    {Sys::HightechSystem,       75, 76, 237, 0.7f,  {{{3, 4, 2, 2}, {2, 3, 2, 2}, {3, 3, 1, 2}}}, 139, 148},
    {Sys::PleasureSystem,       77, 78, 239, 0.5f,  {{{2, 4, 2, 3}, {3, 5, 2, 3}, {2, 3, 1, 2}}}, 50, 59},
    {Sys::GamblingSystem,       79, 80, 240, 0.7f,  {{{2, 4, 2, 3}, {3, 5, 2, 2}, {2, 3, 2, 2}}}, 149, 158},
    {Sys::VacationSystem,       81, 82, 241, 0.5f,  {{{1, 3, 1, 2}, {1, 2, 1, 2}, {1, 1, 1, 1}}}, 169, 178},
    {Sys::MiningSystem,         83, 84, 242, 0.6f,  {{{1, 3, 3, 3}, {3, 4, 1, 2}, {3, 5, 1, 2}}}, 60, 69},
    {Sys::OutlawSystem,         85, 86, 246, 0.5f,  {{{2, 3, 2, 2}, {2, 3, 1, 2}, {3, 4, 2, 2}}}, 70, 78},
    {Sys::RebelSystem,          87, 88, 247, 0.4f,  {{{1, 2, 2, 2}, {1, 2, 1, 2}, {1, 2, 2, 2}}}, 159, 168},
};
// clang-format on

constexpr bool rowsFollowTheTypes() {
  // Compares each row's enum type with its position, so a row moved out of place fails the build.
  for (int i = 0; i < kSolarSystemTypeCount; ++i)
    if (kSystemTypeRows[i].type != i) return false;
  return true;
}
// With exactly kSolarSystemTypeCount rows and type equal to index, each type has exactly one row.
// So fillSolarSystemTypes writes each mSolarSystemTypes entry once, and fillTypePicker sets each
// weight once.
static_assert(rowsFollowTheTypes(), "one system type row per type, in type order");

// One good's market change in one system type. fillSolarSystemTypes collects a type's rows, in
// table order, into that type's marketModifications.
struct MarketRow {
  Sys::Enum type;
  // A good can appear for many types. Secrets, for instance, is Illegal for 12 of the 18 types,
  // while OutlawSystem lists it as Neutral at 0.75.
  G::Enum good;
  // In the table every Illegal row has multiplier 1.0 and every Neutral row has 1.25 or 0.75.
  // MiningSystem, OutlawSystem and RebelSystem have no Illegal rows.
  S::Enum stockType;
  float priceMultiplier;
};

// A type's rows apply in this order.
// type, good, stock type, price multiplier
// clang-format off
constexpr MarketRow kMarketRows[] = {
    {Sys::UniversalSystem,      G::Narcotics,        S::Illegal,  1.0f},
    {Sys::UniversalSystem,      G::Secrets,          S::Illegal,  1.0f},
    {Sys::UniversalSystem,      G::Water,            S::Neutral,  1.25f},
    {Sys::UniversalSystem,      G::Energy,           S::Neutral,  1.25f},
    {Sys::UniversalSystem,      G::Chemicals,        S::Neutral,  1.25f},
    {Sys::UniversalSystem,      G::Medicine,         S::Neutral,  1.25f},
    {Sys::UniversalSystem,      G::Beer,             S::Neutral,  0.75f},
    {Sys::UniversalSystem,      G::Whiskey,          S::Neutral,  0.75f},
    {Sys::UniversalSystem,      G::Wine,             S::Neutral,  0.75f},
    {Sys::UniversalSystem,      G::Waste,            S::Neutral,  0.75f},
    {Sys::AdministrativeSystem, G::Secrets,          S::Illegal,  1.0f},
    {Sys::AdministrativeSystem, G::Narcotics,        S::Illegal,  1.0f},
    {Sys::AdministrativeSystem, G::Weapons,          S::Illegal,  1.0f},
    {Sys::AdministrativeSystem, G::Paper,            S::Neutral,  1.25f},
    {Sys::AdministrativeSystem, G::Coffee,           S::Neutral,  1.25f},
    {Sys::AdministrativeSystem, G::Computers,        S::Neutral,  1.25f},
    {Sys::MilitarySystem,       G::Secrets,          S::Illegal,  1.0f},
    {Sys::MilitarySystem,       G::Narcotics,        S::Illegal,  1.0f},
    {Sys::MilitarySystem,       G::Weapons,          S::Neutral,  1.25f},
    {Sys::MilitarySystem,       G::Whiskey,          S::Neutral,  1.25f},
    {Sys::MilitarySystem,       G::Soap,             S::Neutral,  1.25f},
    {Sys::MilitarySystem,       G::EroticMagazines,  S::Neutral,  1.25f},
    {Sys::DiplomaticSystem,     G::Secrets,          S::Illegal,  1.0f},
    {Sys::DiplomaticSystem,     G::Narcotics,        S::Illegal,  1.0f},
    {Sys::DiplomaticSystem,     G::Weapons,          S::Illegal,  1.0f},
    {Sys::DiplomaticSystem,     G::Paper,            S::Neutral,  1.25f},
    {Sys::DiplomaticSystem,     G::Coffee,           S::Neutral,  1.25f},
    {Sys::DiplomaticSystem,     G::Computers,        S::Neutral,  1.25f},
    {Sys::DiplomaticSystem,     G::Art,              S::Neutral,  1.25f},
    {Sys::ScienceSystem,        G::Secrets,          S::Illegal,  1.0f},
    {Sys::ScienceSystem,        G::Whiskey,          S::Illegal,  1.0f},
    {Sys::ScienceSystem,        G::Chemicals,        S::Neutral,  1.25f},
    {Sys::ScienceSystem,        G::Energy,           S::Neutral,  1.25f},
    {Sys::ScienceSystem,        G::Minerals,         S::Neutral,  1.25f},
    {Sys::ScienceSystem,        G::Medicine,         S::Neutral,  0.75f},
    {Sys::ScienceSystem,        G::Cosmetics,        S::Neutral,  0.75f},
    {Sys::AgriculturalSystem,   G::Narcotics,        S::Illegal,  1.0f},
    {Sys::AgriculturalSystem,   G::Water,            S::Neutral,  1.25f},
    {Sys::AgriculturalSystem,   G::Seeds,            S::Neutral,  1.25f},
    {Sys::AgriculturalSystem,   G::Fertilizer,       S::Neutral,  1.25f},
    {Sys::AgriculturalSystem,   G::Food,             S::Neutral,  0.75f},
    {Sys::AgriculturalSystem,   G::Textiles,         S::Neutral,  0.75f},
    {Sys::AgriculturalSystem,   G::Tobacco,          S::Neutral,  0.75f},
    {Sys::AgriculturalSystem,   G::Coffee,           S::Neutral,  0.75f},
    {Sys::HippieSystem,         G::Secrets,          S::Illegal,  1.0f},
    {Sys::HippieSystem,         G::Weapons,          S::Illegal,  1.0f},
    {Sys::HippieSystem,         G::Water,            S::Neutral,  1.25f},
    {Sys::HippieSystem,         G::Tools,            S::Neutral,  1.25f},
    {Sys::HippieSystem,         G::Waste,            S::Neutral,  1.25f},
    {Sys::HippieSystem,         G::Seeds,            S::Neutral,  0.75f},
    {Sys::HippieSystem,         G::Fertilizer,       S::Neutral,  0.75f},
    {Sys::HippieSystem,         G::Soap,             S::Neutral,  0.75f},
    {Sys::NaturalSystem,        G::Secrets,          S::Illegal,  1.0f},
    {Sys::NaturalSystem,        G::Robots,           S::Illegal,  1.0f},
    {Sys::NaturalSystem,        G::Waste,            S::Illegal,  1.0f},
    {Sys::NaturalSystem,        G::Chemicals,        S::Illegal,  1.0f},
    {Sys::NaturalSystem,        G::Water,            S::Neutral,  1.25f},
    {Sys::NaturalSystem,        G::Seeds,            S::Neutral,  1.25f},
    {Sys::NaturalSystem,        G::Energy,           S::Neutral,  0.75f},
    {Sys::NaturalSystem,        G::Paper,            S::Neutral,  0.75f},
    {Sys::SpiritualSystem,      G::Secrets,          S::Illegal,  1.0f},
    {Sys::SpiritualSystem,      G::Robots,           S::Illegal,  1.0f},
    {Sys::SpiritualSystem,      G::Computers,        S::Illegal,  1.0f},
    {Sys::SpiritualSystem,      G::EroticMagazines,  S::Illegal,  1.0f},
    {Sys::SpiritualSystem,      G::Paper,            S::Neutral,  1.25f},
    {Sys::SpiritualSystem,      G::Wine,             S::Neutral,  1.25f},
    {Sys::SpiritualSystem,      G::Art,              S::Neutral,  0.75f},
    {Sys::SpiritualSystem,      G::Books,            S::Neutral,  0.75f},
    {Sys::SacredSystem,         G::Narcotics,        S::Illegal,  1.0f},
    {Sys::SacredSystem,         G::Whiskey,          S::Illegal,  1.0f},
    {Sys::SacredSystem,         G::Beer,             S::Illegal,  1.0f},
    {Sys::SacredSystem,         G::EroticMagazines,  S::Illegal,  1.0f},
    {Sys::SacredSystem,         G::Books,            S::Neutral,  1.25f},
    {Sys::SacredSystem,         G::Wine,             S::Neutral,  1.25f},
    {Sys::IndustrialSystem,     G::Secrets,          S::Illegal,  1.0f},
    {Sys::IndustrialSystem,     G::Narcotics,        S::Illegal,  1.0f},
    {Sys::IndustrialSystem,     G::Iron,             S::Neutral,  1.25f},
    {Sys::IndustrialSystem,     G::Robots,           S::Neutral,  1.25f},
    {Sys::IndustrialSystem,     G::Tools,            S::Neutral,  0.75f},
    {Sys::IndustrialSystem,     G::Waste,            S::Neutral,  0.75f},
    {Sys::HightechSystem,       G::Secrets,          S::Illegal,  1.0f},
    {Sys::HightechSystem,       G::Narcotics,        S::Illegal,  1.0f},
    {Sys::HightechSystem,       G::Whiskey,          S::Illegal,  1.0f},
    {Sys::HightechSystem,       G::Minerals,         S::Neutral,  1.25f},
    {Sys::HightechSystem,       G::Chemicals,        S::Neutral,  1.25f},
    {Sys::HightechSystem,       G::Tools,            S::Neutral,  1.25f},
    {Sys::HightechSystem,       G::Iron,             S::Neutral,  1.25f},
    {Sys::HightechSystem,       G::Computers,        S::Neutral,  0.75f},
    {Sys::HightechSystem,       G::Datastorage,      S::Neutral,  0.75f},
    {Sys::HightechSystem,       G::Robots,           S::Neutral,  0.75f},
    {Sys::PleasureSystem,       G::Weapons,          S::Illegal,  1.0f},
    {Sys::PleasureSystem,       G::Fashion,          S::Neutral,  1.25f},
    {Sys::PleasureSystem,       G::Jewlery,          S::Neutral,  1.25f},
    {Sys::PleasureSystem,       G::Cosmetics,        S::Neutral,  1.25f},
    {Sys::PleasureSystem,       G::Waste,            S::Neutral,  0.75f},
    {Sys::PleasureSystem,       G::EroticMagazines,  S::Neutral,  0.75f},
    {Sys::GamblingSystem,       G::Secrets,          S::Illegal,  1.0f},
    {Sys::GamblingSystem,       G::Weapons,          S::Illegal,  1.0f},
    {Sys::GamblingSystem,       G::Robots,           S::Neutral,  1.25f},
    {Sys::GamblingSystem,       G::Computers,        S::Neutral,  1.25f},
    {Sys::GamblingSystem,       G::Datastorage,      S::Neutral,  1.25f},
    {Sys::GamblingSystem,       G::Games,            S::Neutral,  0.75f},
    {Sys::VacationSystem,       G::Secrets,          S::Illegal,  1.0f},
    {Sys::VacationSystem,       G::Narcotics,        S::Illegal,  1.0f},
    {Sys::VacationSystem,       G::Weapons,          S::Illegal,  1.0f},
    {Sys::VacationSystem,       G::Souvenirs,        S::Neutral,  1.25f},
    {Sys::VacationSystem,       G::Waste,            S::Neutral,  0.75f},
    {Sys::VacationSystem,       G::EnergyDrinks,     S::Neutral,  0.75f},
    {Sys::MiningSystem,         G::Robots,           S::Neutral,  1.25f},
    {Sys::MiningSystem,         G::Tools,            S::Neutral,  1.25f},
    {Sys::MiningSystem,         G::Energy,           S::Neutral,  1.25f},
    {Sys::MiningSystem,         G::Gems,             S::Neutral,  0.75f},
    {Sys::MiningSystem,         G::Minerals,         S::Neutral,  0.75f},
    {Sys::MiningSystem,         G::Iron,             S::Neutral,  0.75f},
    {Sys::OutlawSystem,         G::Chemicals,        S::Neutral,  1.25f},
    {Sys::OutlawSystem,         G::Weapons,          S::Neutral,  1.25f},
    {Sys::OutlawSystem,         G::ArtificialDNA,    S::Neutral,  1.25f},
    {Sys::OutlawSystem,         G::Secrets,          S::Neutral,  0.75f},
    {Sys::OutlawSystem,         G::Narcotics,        S::Neutral,  0.75f},
    {Sys::RebelSystem,          G::Medicine,         S::Neutral,  1.25f},
    {Sys::RebelSystem,          G::Robots,           S::Neutral,  1.25f},
    {Sys::RebelSystem,          G::Energy,           S::Neutral,  1.25f},
    {Sys::RebelSystem,          G::Weapons,          S::Neutral,  0.75f},
    {Sys::RebelSystem,          G::ArtificialDNA,    S::Neutral,  0.75f},
};
// clang-format on

struct TraitRangeRow {
  // A type's rows are found by scanning the whole table for the type, so they need not be grouped.
  Sys::Enum type;
  // Index into the type's traitRanges. If a type listed a trait twice, the later row would
  // overwrite the earlier one.
  T::Enum trait;
  // Copied with maximum into a TraitRange as {minimum, maximum}. A range can be fixed, as
  // PrisonComplexTrait 1-1 for PleasureSystem, or start above zero, as ShipyardTrait 3-5 for
  // UniversalSystem.
  std::int32_t minimum;
  std::int32_t maximum;
};

// A trait that a type does not list ranges 0-0 there.
// type, trait, minimum, maximum
// clang-format off
constexpr TraitRangeRow kTraitRangeRows[] = {
    {Sys::UniversalSystem,      T::AlienEngineeringTrait,       0, 5},
    {Sys::UniversalSystem,      T::ArcadeHallTrait,             1, 10},
    {Sys::UniversalSystem,      T::ArtistsGuildTrait,           0, 5},
    {Sys::UniversalSystem,      T::BlackMarketTrait,            1, 4},
    {Sys::UniversalSystem,      T::ChemicalSynthesisTrait,      1, 10},
    {Sys::UniversalSystem,      T::DiplomaticQuartersTrait,     1, 6},
    {Sys::UniversalSystem,      T::EnergyProductionTrait,       1, 10},
    {Sys::UniversalSystem,      T::FarmingGroundsTrait,         1, 10},
    {Sys::UniversalSystem,      T::FastfoodFranchiseTrait,      1, 10},
    {Sys::UniversalSystem,      T::FinancialDistrictTrait,      1, 5},
    {Sys::UniversalSystem,      T::GemMiningTrait,              0, 1},
    {Sys::UniversalSystem,      T::HighPopulationTrait,         0, 8},
    {Sys::UniversalSystem,      T::IndustrialEngineeringTrait,  1, 10},
    {Sys::UniversalSystem,      T::InfirmaryTrait,              1, 7},
    {Sys::UniversalSystem,      T::IronMiningTrait,             1, 10},
    {Sys::UniversalSystem,      T::LiquorMegastoreTrait,        0, 10},
    {Sys::UniversalSystem,      T::LoveParksTrait,              1, 8},
    {Sys::UniversalSystem,      T::LuxuryOutletsTrait,          0, 10},
    {Sys::UniversalSystem,      T::MegaDiscoTrait,              1, 10},
    {Sys::UniversalSystem,      T::MilitaryBarracksTrait,       1, 5},
    {Sys::UniversalSystem,      T::MineralMiningTrait,          0, 10},
    {Sys::UniversalSystem,      T::MolecularLaboratoriesTrait,  1, 10},
    {Sys::UniversalSystem,      T::NanotechFacilityTrait,       1, 10},
    {Sys::UniversalSystem,      T::PaperProductionTrait,        1, 10},
    {Sys::UniversalSystem,      T::PrisonComplexTrait,          1, 8},
    {Sys::UniversalSystem,      T::ReligiousSanctumTrait,       1, 3},
    {Sys::UniversalSystem,      T::RobotManufactureTrait,       1, 10},
    {Sys::UniversalSystem,      T::SecretSocietyTrait,          1, 3},
    {Sys::UniversalSystem,      T::SeedsCloningTrait,           1, 10},
    {Sys::UniversalSystem,      T::ShipyardTrait,               3, 5},
    {Sys::UniversalSystem,      T::TravelAgencyTrait,           1, 10},
    {Sys::UniversalSystem,      T::WasteRecyclingTrait,         1, 10},
    {Sys::UniversalSystem,      T::WaterSpringTrait,            1, 10},
    {Sys::UniversalSystem,      T::WeaponProductionTrait,       1, 5},
    {Sys::UniversalSystem,      T::WellnessCenterTrait,         1, 10},
    {Sys::UniversalSystem,      T::WoodProductionTrait,         1, 10},
    {Sys::AdministrativeSystem, T::ArtistsGuildTrait,           0, 1},
    {Sys::AdministrativeSystem, T::DiplomaticQuartersTrait,     1, 2},
    {Sys::AdministrativeSystem, T::EnergyProductionTrait,       0, 1},
    {Sys::AdministrativeSystem, T::FinancialDistrictTrait,      1, 3},
    {Sys::AdministrativeSystem, T::GemMiningTrait,              0, 1},
    {Sys::AdministrativeSystem, T::HighPopulationTrait,         0, 2},
    {Sys::AdministrativeSystem, T::IndustrialEngineeringTrait,  0, 2},
    {Sys::AdministrativeSystem, T::LoveParksTrait,              0, 2},
    {Sys::AdministrativeSystem, T::LuxuryOutletsTrait,          0, 1},
    {Sys::AdministrativeSystem, T::MilitaryBarracksTrait,       1, 3},
    {Sys::AdministrativeSystem, T::MineralMiningTrait,          0, 1},
    {Sys::AdministrativeSystem, T::NanotechFacilityTrait,       1, 3},
    {Sys::AdministrativeSystem, T::PaperProductionTrait,        1, 2},
    {Sys::AdministrativeSystem, T::PrisonComplexTrait,          0, 2},
    {Sys::AdministrativeSystem, T::ReligiousSanctumTrait,       0, 2},
    {Sys::AdministrativeSystem, T::SecretSocietyTrait,          0, 2},
    {Sys::AdministrativeSystem, T::ShipyardTrait,               1, 3},
    {Sys::AdministrativeSystem, T::TravelAgencyTrait,           0, 1},
    {Sys::AdministrativeSystem, T::WellnessCenterTrait,         0, 2},
    {Sys::MilitarySystem,       T::ChemicalSynthesisTrait,      0, 2},
    {Sys::MilitarySystem,       T::EnergyProductionTrait,       0, 2},
    {Sys::MilitarySystem,       T::IndustrialEngineeringTrait,  0, 3},
    {Sys::MilitarySystem,       T::InfirmaryTrait,              0, 2},
    {Sys::MilitarySystem,       T::IronMiningTrait,             0, 1},
    {Sys::MilitarySystem,       T::LiquorMegastoreTrait,        0, 2},
    {Sys::MilitarySystem,       T::LoveParksTrait,              0, 2},
    {Sys::MilitarySystem,       T::MilitaryBarracksTrait,       1, 3},
    {Sys::MilitarySystem,       T::PrisonComplexTrait,          1, 2},
    {Sys::MilitarySystem,       T::RobotManufactureTrait,       0, 2},
    {Sys::MilitarySystem,       T::ShipyardTrait,               1, 2},
    {Sys::MilitarySystem,       T::WasteRecyclingTrait,         0, 2},
    {Sys::MilitarySystem,       T::WaterSpringTrait,            0, 2},
    {Sys::MilitarySystem,       T::WeaponProductionTrait,       0, 2},
    {Sys::DiplomaticSystem,     T::AlienEngineeringTrait,       0, 1},
    {Sys::DiplomaticSystem,     T::ArtistsGuildTrait,           0, 2},
    {Sys::DiplomaticSystem,     T::BlackMarketTrait,            0, 1},
    {Sys::DiplomaticSystem,     T::DiplomaticQuartersTrait,     2, 6},
    {Sys::DiplomaticSystem,     T::EnergyProductionTrait,       0, 3},
    {Sys::DiplomaticSystem,     T::FarmingGroundsTrait,         0, 5},
    {Sys::DiplomaticSystem,     T::FinancialDistrictTrait,      0, 5},
    {Sys::DiplomaticSystem,     T::GemMiningTrait,              0, 2},
    {Sys::DiplomaticSystem,     T::HighPopulationTrait,         2, 5},
    {Sys::DiplomaticSystem,     T::IndustrialEngineeringTrait,  0, 3},
    {Sys::DiplomaticSystem,     T::InfirmaryTrait,              0, 5},
    {Sys::DiplomaticSystem,     T::IronMiningTrait,             0, 3},
    {Sys::DiplomaticSystem,     T::LuxuryOutletsTrait,          0, 3},
    {Sys::DiplomaticSystem,     T::MilitaryBarracksTrait,       0, 4},
    {Sys::DiplomaticSystem,     T::MineralMiningTrait,          0, 2},
    {Sys::DiplomaticSystem,     T::MolecularLaboratoriesTrait,  0, 3},
    {Sys::DiplomaticSystem,     T::NanotechFacilityTrait,       0, 2},
    {Sys::DiplomaticSystem,     T::PaperProductionTrait,        1, 5},
    {Sys::DiplomaticSystem,     T::PrisonComplexTrait,          0, 4},
    {Sys::DiplomaticSystem,     T::ReligiousSanctumTrait,       0, 3},
    {Sys::DiplomaticSystem,     T::RobotManufactureTrait,       0, 2},
    {Sys::DiplomaticSystem,     T::SecretSocietyTrait,          0, 3},
    {Sys::DiplomaticSystem,     T::ShipyardTrait,               2, 5},
    {Sys::DiplomaticSystem,     T::TravelAgencyTrait,           1, 3},
    {Sys::DiplomaticSystem,     T::WasteRecyclingTrait,         0, 4},
    {Sys::DiplomaticSystem,     T::WellnessCenterTrait,         0, 4},
    {Sys::ScienceSystem,        T::AlienEngineeringTrait,       0, 3},
    {Sys::ScienceSystem,        T::ArcadeHallTrait,             0, 3},
    {Sys::ScienceSystem,        T::BlackMarketTrait,            0, 1},
    {Sys::ScienceSystem,        T::ChemicalSynthesisTrait,      1, 5},
    {Sys::ScienceSystem,        T::EnergyProductionTrait,       1, 3},
    {Sys::ScienceSystem,        T::FastfoodFranchiseTrait,      0, 5},
    {Sys::ScienceSystem,        T::HighPopulationTrait,         0, 4},
    {Sys::ScienceSystem,        T::IndustrialEngineeringTrait,  0, 1},
    {Sys::ScienceSystem,        T::InfirmaryTrait,              1, 3},
    {Sys::ScienceSystem,        T::IronMiningTrait,             0, 1},
    {Sys::ScienceSystem,        T::LiquorMegastoreTrait,        0, 1},
    {Sys::ScienceSystem,        T::MineralMiningTrait,          1, 3},
    {Sys::ScienceSystem,        T::MolecularLaboratoriesTrait,  2, 7},
    {Sys::ScienceSystem,        T::NanotechFacilityTrait,       2, 6},
    {Sys::ScienceSystem,        T::RobotManufactureTrait,       1, 5},
    {Sys::ScienceSystem,        T::SeedsCloningTrait,           0, 2},
    {Sys::ScienceSystem,        T::ShipyardTrait,               1, 3},
    {Sys::ScienceSystem,        T::WasteRecyclingTrait,         0, 4},
    {Sys::ScienceSystem,        T::WaterSpringTrait,            0, 4},
    {Sys::AgriculturalSystem,   T::ArtistsGuildTrait,           0, 2},
    {Sys::AgriculturalSystem,   T::EnergyProductionTrait,       0, 4},
    {Sys::AgriculturalSystem,   T::FarmingGroundsTrait,         2, 6},
    {Sys::AgriculturalSystem,   T::FastfoodFranchiseTrait,      1, 4},
    {Sys::AgriculturalSystem,   T::GemMiningTrait,              0, 1},
    {Sys::AgriculturalSystem,   T::HighPopulationTrait,         0, 2},
    {Sys::AgriculturalSystem,   T::InfirmaryTrait,              0, 2},
    {Sys::AgriculturalSystem,   T::MegaDiscoTrait,              0, 1},
    {Sys::AgriculturalSystem,   T::PaperProductionTrait,        1, 3},
    {Sys::AgriculturalSystem,   T::ReligiousSanctumTrait,       0, 2},
    {Sys::AgriculturalSystem,   T::RobotManufactureTrait,       1, 4},
    {Sys::AgriculturalSystem,   T::SecretSocietyTrait,          0, 1},
    {Sys::AgriculturalSystem,   T::SeedsCloningTrait,           0, 1},
    {Sys::AgriculturalSystem,   T::ShipyardTrait,               1, 4},
    {Sys::AgriculturalSystem,   T::TravelAgencyTrait,           0, 1},
    {Sys::AgriculturalSystem,   T::WasteRecyclingTrait,         1, 4},
    {Sys::AgriculturalSystem,   T::WaterSpringTrait,            1, 5},
    {Sys::AgriculturalSystem,   T::WeaponProductionTrait,       0, 2},
    {Sys::AgriculturalSystem,   T::WellnessCenterTrait,         0, 2},
    {Sys::AgriculturalSystem,   T::WoodProductionTrait,         2, 4},
    {Sys::HippieSystem,         T::ArtistsGuildTrait,           0, 2},
    {Sys::HippieSystem,         T::BlackMarketTrait,            0, 1},
    {Sys::HippieSystem,         T::ChemicalSynthesisTrait,      0, 2},
    {Sys::HippieSystem,         T::EnergyProductionTrait,       1, 3},
    {Sys::HippieSystem,         T::FarmingGroundsTrait,         1, 4},
    {Sys::HippieSystem,         T::FastfoodFranchiseTrait,      0, 2},
    {Sys::HippieSystem,         T::GemMiningTrait,              0, 1},
    {Sys::HippieSystem,         T::HighPopulationTrait,         0, 1},
    {Sys::HippieSystem,         T::IndustrialEngineeringTrait,  0, 1},
    {Sys::HippieSystem,         T::InfirmaryTrait,              0, 2},
    {Sys::HippieSystem,         T::LiquorMegastoreTrait,        0, 1},
    {Sys::HippieSystem,         T::MegaDiscoTrait,              0, 2},
    {Sys::HippieSystem,         T::PaperProductionTrait,        1, 3},
    {Sys::HippieSystem,         T::ReligiousSanctumTrait,       0, 2},
    {Sys::HippieSystem,         T::RobotManufactureTrait,       1, 2},
    {Sys::HippieSystem,         T::SecretSocietyTrait,          0, 1},
    {Sys::HippieSystem,         T::SeedsCloningTrait,           0, 2},
    {Sys::HippieSystem,         T::ShipyardTrait,               1, 2},
    {Sys::HippieSystem,         T::TravelAgencyTrait,           0, 1},
    {Sys::HippieSystem,         T::WasteRecyclingTrait,         1, 4},
    {Sys::HippieSystem,         T::WaterSpringTrait,            2, 5},
    {Sys::HippieSystem,         T::WeaponProductionTrait,       0, 1},
    {Sys::HippieSystem,         T::WellnessCenterTrait,         0, 2},
    {Sys::HippieSystem,         T::WoodProductionTrait,         1, 3},
    {Sys::NaturalSystem,        T::EnergyProductionTrait,       0, 1},
    {Sys::NaturalSystem,        T::FarmingGroundsTrait,         0, 2},
    {Sys::NaturalSystem,        T::IndustrialEngineeringTrait,  0, 2},
    {Sys::NaturalSystem,        T::IronMiningTrait,             0, 1},
    {Sys::NaturalSystem,        T::RobotManufactureTrait,       0, 2},
    {Sys::NaturalSystem,        T::SeedsCloningTrait,           0, 1},
    {Sys::NaturalSystem,        T::ShipyardTrait,               0, 1},
    {Sys::NaturalSystem,        T::WasteRecyclingTrait,         0, 2},
    {Sys::NaturalSystem,        T::WaterSpringTrait,            0, 3},
    {Sys::NaturalSystem,        T::WoodProductionTrait,         0, 2},
    {Sys::SpiritualSystem,      T::ArcadeHallTrait,             0, 1},
    {Sys::SpiritualSystem,      T::ArtistsGuildTrait,           1, 2},
    {Sys::SpiritualSystem,      T::DiplomaticQuartersTrait,     0, 1},
    {Sys::SpiritualSystem,      T::FarmingGroundsTrait,         0, 2},
    {Sys::SpiritualSystem,      T::FastfoodFranchiseTrait,      0, 3},
    {Sys::SpiritualSystem,      T::FinancialDistrictTrait,      0, 2},
    {Sys::SpiritualSystem,      T::GemMiningTrait,              0, 2},
    {Sys::SpiritualSystem,      T::HighPopulationTrait,         0, 1},
    {Sys::SpiritualSystem,      T::IndustrialEngineeringTrait,  0, 2},
    {Sys::SpiritualSystem,      T::InfirmaryTrait,              0, 2},
    {Sys::SpiritualSystem,      T::IronMiningTrait,             0, 2},
    {Sys::SpiritualSystem,      T::LoveParksTrait,              0, 2},
    {Sys::SpiritualSystem,      T::MilitaryBarracksTrait,       0, 2},
    {Sys::SpiritualSystem,      T::PaperProductionTrait,        1, 3},
    {Sys::SpiritualSystem,      T::PrisonComplexTrait,          0, 1},
    {Sys::SpiritualSystem,      T::ReligiousSanctumTrait,       1, 4},
    {Sys::SpiritualSystem,      T::SecretSocietyTrait,          1, 2},
    {Sys::SpiritualSystem,      T::SeedsCloningTrait,           0, 1},
    {Sys::SpiritualSystem,      T::ShipyardTrait,               1, 3},
    {Sys::SpiritualSystem,      T::TravelAgencyTrait,           0, 1},
    {Sys::SpiritualSystem,      T::WaterSpringTrait,            0, 2},
    {Sys::SpiritualSystem,      T::WoodProductionTrait,         0, 2},
    {Sys::SacredSystem,         T::FinancialDistrictTrait,      0, 1},
    {Sys::SacredSystem,         T::GemMiningTrait,              0, 1},
    {Sys::SacredSystem,         T::LuxuryOutletsTrait,          0, 2},
    {Sys::SacredSystem,         T::PaperProductionTrait,        0, 2},
    {Sys::SacredSystem,         T::ReligiousSanctumTrait,       1, 3},
    {Sys::SacredSystem,         T::SecretSocietyTrait,          0, 2},
    {Sys::SacredSystem,         T::SeedsCloningTrait,           0, 1},
    {Sys::SacredSystem,         T::ShipyardTrait,               0, 1},
    {Sys::SacredSystem,         T::WaterSpringTrait,            0, 3},
    {Sys::SacredSystem,         T::WoodProductionTrait,         0, 2},
    {Sys::IndustrialSystem,     T::AlienEngineeringTrait,       0, 2},
    {Sys::IndustrialSystem,     T::ArcadeHallTrait,             0, 1},
    {Sys::IndustrialSystem,     T::ArtistsGuildTrait,           0, 1},
    {Sys::IndustrialSystem,     T::BlackMarketTrait,            0, 1},
    {Sys::IndustrialSystem,     T::ChemicalSynthesisTrait,      0, 2},
    {Sys::IndustrialSystem,     T::DiplomaticQuartersTrait,     0, 1},
    {Sys::IndustrialSystem,     T::EnergyProductionTrait,       0, 2},
    {Sys::IndustrialSystem,     T::FarmingGroundsTrait,         0, 2},
    {Sys::IndustrialSystem,     T::FinancialDistrictTrait,      0, 2},
    {Sys::IndustrialSystem,     T::GemMiningTrait,              0, 1},
    {Sys::IndustrialSystem,     T::HighPopulationTrait,         0, 2},
    {Sys::IndustrialSystem,     T::IndustrialEngineeringTrait,  1, 3},
    {Sys::IndustrialSystem,     T::InfirmaryTrait,              0, 2},
    {Sys::IndustrialSystem,     T::IronMiningTrait,             0, 2},
    {Sys::IndustrialSystem,     T::LiquorMegastoreTrait,        0, 1},
    {Sys::IndustrialSystem,     T::LoveParksTrait,              0, 1},
    {Sys::IndustrialSystem,     T::LuxuryOutletsTrait,          0, 1},
    {Sys::IndustrialSystem,     T::MegaDiscoTrait,              0, 1},
    {Sys::IndustrialSystem,     T::MilitaryBarracksTrait,       0, 2},
    {Sys::IndustrialSystem,     T::MineralMiningTrait,          0, 1},
    {Sys::IndustrialSystem,     T::NanotechFacilityTrait,       0, 3},
    {Sys::IndustrialSystem,     T::PrisonComplexTrait,          0, 2},
    {Sys::IndustrialSystem,     T::RobotManufactureTrait,       1, 3},
    {Sys::IndustrialSystem,     T::SecretSocietyTrait,          0, 1},
    {Sys::IndustrialSystem,     T::ShipyardTrait,               2, 4},
    {Sys::IndustrialSystem,     T::TravelAgencyTrait,           0, 1},
    {Sys::IndustrialSystem,     T::WasteRecyclingTrait,         1, 3},
    {Sys::IndustrialSystem,     T::WeaponProductionTrait,       0, 2},
    {Sys::HightechSystem,       T::AlienEngineeringTrait,       0, 3},
    {Sys::HightechSystem,       T::ArcadeHallTrait,             0, 1},
    {Sys::HightechSystem,       T::ArtistsGuildTrait,           0, 1},
    {Sys::HightechSystem,       T::BlackMarketTrait,            0, 1},
    {Sys::HightechSystem,       T::ChemicalSynthesisTrait,      0, 2},
    {Sys::HightechSystem,       T::DiplomaticQuartersTrait,     0, 1},
    {Sys::HightechSystem,       T::EnergyProductionTrait,       0, 2},
    {Sys::HightechSystem,       T::FarmingGroundsTrait,         0, 1},
    {Sys::HightechSystem,       T::FinancialDistrictTrait,      0, 2},
    {Sys::HightechSystem,       T::GemMiningTrait,              0, 1},
    {Sys::HightechSystem,       T::HighPopulationTrait,         1, 3},
    {Sys::HightechSystem,       T::IndustrialEngineeringTrait,  0, 2},
    {Sys::HightechSystem,       T::InfirmaryTrait,              0, 3},
    {Sys::HightechSystem,       T::IronMiningTrait,             0, 1},
    {Sys::HightechSystem,       T::LiquorMegastoreTrait,        0, 1},
    {Sys::HightechSystem,       T::LoveParksTrait,              0, 1},
    {Sys::HightechSystem,       T::LuxuryOutletsTrait,          0, 2},
    {Sys::HightechSystem,       T::MegaDiscoTrait,              0, 1},
    {Sys::HightechSystem,       T::MilitaryBarracksTrait,       0, 2},
    {Sys::HightechSystem,       T::MineralMiningTrait,          0, 1},
    {Sys::HightechSystem,       T::NanotechFacilityTrait,       1, 3},
    {Sys::HightechSystem,       T::PrisonComplexTrait,          0, 2},
    {Sys::HightechSystem,       T::RobotManufactureTrait,       1, 3},
    {Sys::HightechSystem,       T::SecretSocietyTrait,          0, 1},
    {Sys::HightechSystem,       T::ShipyardTrait,               2, 4},
    {Sys::HightechSystem,       T::TravelAgencyTrait,           0, 1},
    {Sys::HightechSystem,       T::WasteRecyclingTrait,         0, 3},
    {Sys::HightechSystem,       T::WeaponProductionTrait,       0, 2},
    {Sys::PleasureSystem,       T::AlienEngineeringTrait,       0, 2},
    {Sys::PleasureSystem,       T::ArcadeHallTrait,             0, 2},
    {Sys::PleasureSystem,       T::ArtistsGuildTrait,           0, 2},
    {Sys::PleasureSystem,       T::BlackMarketTrait,            0, 1},
    {Sys::PleasureSystem,       T::FarmingGroundsTrait,         0, 2},
    {Sys::PleasureSystem,       T::FastfoodFranchiseTrait,      1, 4},
    {Sys::PleasureSystem,       T::FinancialDistrictTrait,      0, 1},
    {Sys::PleasureSystem,       T::GemMiningTrait,              0, 2},
    {Sys::PleasureSystem,       T::HighPopulationTrait,         0, 1},
    {Sys::PleasureSystem,       T::IndustrialEngineeringTrait,  1, 3},
    {Sys::PleasureSystem,       T::InfirmaryTrait,              0, 2},
    {Sys::PleasureSystem,       T::IronMiningTrait,             0, 2},
    {Sys::PleasureSystem,       T::LiquorMegastoreTrait,        0, 2},
    {Sys::PleasureSystem,       T::LoveParksTrait,              0, 2},
    {Sys::PleasureSystem,       T::LuxuryOutletsTrait,          0, 2},
    {Sys::PleasureSystem,       T::MegaDiscoTrait,              0, 1},
    {Sys::PleasureSystem,       T::MilitaryBarracksTrait,       0, 2},
    {Sys::PleasureSystem,       T::NanotechFacilityTrait,       0, 3},
    {Sys::PleasureSystem,       T::PrisonComplexTrait,          1, 1},
    {Sys::PleasureSystem,       T::RobotManufactureTrait,       1, 2},
    {Sys::PleasureSystem,       T::SecretSocietyTrait,          0, 1},
    {Sys::PleasureSystem,       T::ShipyardTrait,               2, 4},
    {Sys::PleasureSystem,       T::TravelAgencyTrait,           0, 2},
    {Sys::PleasureSystem,       T::WasteRecyclingTrait,         0, 3},
    {Sys::PleasureSystem,       T::WeaponProductionTrait,       0, 1},
    {Sys::PleasureSystem,       T::WellnessCenterTrait,         0, 1},
    {Sys::GamblingSystem,       T::AlienEngineeringTrait,       1, 3},
    {Sys::GamblingSystem,       T::ArcadeHallTrait,             0, 3},
    {Sys::GamblingSystem,       T::ArtistsGuildTrait,           0, 2},
    {Sys::GamblingSystem,       T::BlackMarketTrait,            0, 2},
    {Sys::GamblingSystem,       T::FarmingGroundsTrait,         0, 2},
    {Sys::GamblingSystem,       T::FastfoodFranchiseTrait,      0, 4},
    {Sys::GamblingSystem,       T::FinancialDistrictTrait,      0, 2},
    {Sys::GamblingSystem,       T::GemMiningTrait,              0, 1},
    {Sys::GamblingSystem,       T::HighPopulationTrait,         0, 1},
    {Sys::GamblingSystem,       T::IndustrialEngineeringTrait,  1, 2},
    {Sys::GamblingSystem,       T::InfirmaryTrait,              0, 2},
    {Sys::GamblingSystem,       T::IronMiningTrait,             0, 2},
    {Sys::GamblingSystem,       T::LiquorMegastoreTrait,        0, 2},
    {Sys::GamblingSystem,       T::LoveParksTrait,              0, 2},
    {Sys::GamblingSystem,       T::LuxuryOutletsTrait,          0, 1},
    {Sys::GamblingSystem,       T::MegaDiscoTrait,              0, 2},
    {Sys::GamblingSystem,       T::MilitaryBarracksTrait,       0, 3},
    {Sys::GamblingSystem,       T::NanotechFacilityTrait,       0, 4},
    {Sys::GamblingSystem,       T::PrisonComplexTrait,          0, 1},
    {Sys::GamblingSystem,       T::RobotManufactureTrait,       1, 2},
    {Sys::GamblingSystem,       T::SecretSocietyTrait,          0, 2},
    {Sys::GamblingSystem,       T::ShipyardTrait,               2, 4},
    {Sys::GamblingSystem,       T::TravelAgencyTrait,           0, 2},
    {Sys::GamblingSystem,       T::WasteRecyclingTrait,         1, 3},
    {Sys::GamblingSystem,       T::WeaponProductionTrait,       0, 1},
    {Sys::GamblingSystem,       T::WellnessCenterTrait,         0, 2},
    {Sys::VacationSystem,       T::BlackMarketTrait,            0, 1},
    {Sys::VacationSystem,       T::DiplomaticQuartersTrait,     0, 1},
    {Sys::VacationSystem,       T::EnergyProductionTrait,       0, 1},
    {Sys::VacationSystem,       T::FarmingGroundsTrait,         0, 1},
    {Sys::VacationSystem,       T::FastfoodFranchiseTrait,      0, 2},
    {Sys::VacationSystem,       T::HighPopulationTrait,         0, 1},
    {Sys::VacationSystem,       T::InfirmaryTrait,              0, 1},
    {Sys::VacationSystem,       T::LiquorMegastoreTrait,        0, 1},
    {Sys::VacationSystem,       T::LoveParksTrait,              0, 1},
    {Sys::VacationSystem,       T::LuxuryOutletsTrait,          0, 2},
    {Sys::VacationSystem,       T::ShipyardTrait,               1, 2},
    {Sys::VacationSystem,       T::TravelAgencyTrait,           1, 2},
    {Sys::VacationSystem,       T::WellnessCenterTrait,         0, 1},
    {Sys::MiningSystem,         T::AlienEngineeringTrait,       0, 1},
    {Sys::MiningSystem,         T::ArcadeHallTrait,             0, 1},
    {Sys::MiningSystem,         T::BlackMarketTrait,            0, 2},
    {Sys::MiningSystem,         T::ChemicalSynthesisTrait,      0, 3},
    {Sys::MiningSystem,         T::DiplomaticQuartersTrait,     0, 1},
    {Sys::MiningSystem,         T::EnergyProductionTrait,       0, 2},
    {Sys::MiningSystem,         T::FarmingGroundsTrait,         0, 2},
    {Sys::MiningSystem,         T::FastfoodFranchiseTrait,      0, 4},
    {Sys::MiningSystem,         T::FinancialDistrictTrait,      0, 2},
    {Sys::MiningSystem,         T::GemMiningTrait,              0, 2},
    {Sys::MiningSystem,         T::HighPopulationTrait,         0, 1},
    {Sys::MiningSystem,         T::IndustrialEngineeringTrait,  1, 3},
    {Sys::MiningSystem,         T::IronMiningTrait,             1, 3},
    {Sys::MiningSystem,         T::LiquorMegastoreTrait,        1, 2},
    {Sys::MiningSystem,         T::LoveParksTrait,              0, 2},
    {Sys::MiningSystem,         T::LuxuryOutletsTrait,          0, 2},
    {Sys::MiningSystem,         T::MegaDiscoTrait,              0, 1},
    {Sys::MiningSystem,         T::MilitaryBarracksTrait,       0, 2},
    {Sys::MiningSystem,         T::MineralMiningTrait,          0, 2},
    {Sys::MiningSystem,         T::MolecularLaboratoriesTrait,  0, 2},
    {Sys::MiningSystem,         T::NanotechFacilityTrait,       0, 2},
    {Sys::MiningSystem,         T::PrisonComplexTrait,          0, 3},
    {Sys::MiningSystem,         T::ReligiousSanctumTrait,       0, 1},
    {Sys::MiningSystem,         T::RobotManufactureTrait,       0, 3},
    {Sys::MiningSystem,         T::SecretSocietyTrait,          0, 1},
    {Sys::MiningSystem,         T::SeedsCloningTrait,           0, 1},
    {Sys::MiningSystem,         T::ShipyardTrait,               1, 4},
    {Sys::MiningSystem,         T::TravelAgencyTrait,           0, 1},
    {Sys::MiningSystem,         T::WasteRecyclingTrait,         0, 3},
    {Sys::MiningSystem,         T::WaterSpringTrait,            0, 4},
    {Sys::OutlawSystem,         T::AlienEngineeringTrait,       0, 2},
    {Sys::OutlawSystem,         T::ArcadeHallTrait,             1, 1},
    {Sys::OutlawSystem,         T::BlackMarketTrait,            1, 3},
    {Sys::OutlawSystem,         T::ChemicalSynthesisTrait,      0, 3},
    {Sys::OutlawSystem,         T::EnergyProductionTrait,       0, 1},
    {Sys::OutlawSystem,         T::FarmingGroundsTrait,         0, 1},
    {Sys::OutlawSystem,         T::FastfoodFranchiseTrait,      0, 2},
    {Sys::OutlawSystem,         T::GemMiningTrait,              0, 1},
    {Sys::OutlawSystem,         T::IndustrialEngineeringTrait,  1, 4},
    {Sys::OutlawSystem,         T::InfirmaryTrait,              0, 1},
    {Sys::OutlawSystem,         T::IronMiningTrait,             0, 4},
    {Sys::OutlawSystem,         T::LiquorMegastoreTrait,        0, 2},
    {Sys::OutlawSystem,         T::LoveParksTrait,              1, 1},
    {Sys::OutlawSystem,         T::MegaDiscoTrait,              0, 1},
    {Sys::OutlawSystem,         T::MineralMiningTrait,          0, 3},
    {Sys::OutlawSystem,         T::MolecularLaboratoriesTrait,  0, 3},
    {Sys::OutlawSystem,         T::NanotechFacilityTrait,       0, 3},
    {Sys::OutlawSystem,         T::PrisonComplexTrait,          0, 2},
    {Sys::OutlawSystem,         T::RobotManufactureTrait,       0, 3},
    {Sys::OutlawSystem,         T::ShipyardTrait,               1, 4},
    {Sys::OutlawSystem,         T::WeaponProductionTrait,       0, 2},
    {Sys::RebelSystem,          T::BlackMarketTrait,            0, 1},
    {Sys::RebelSystem,          T::ChemicalSynthesisTrait,      0, 2},
    {Sys::RebelSystem,          T::EnergyProductionTrait,       0, 2},
    {Sys::RebelSystem,          T::IndustrialEngineeringTrait,  0, 2},
    {Sys::RebelSystem,          T::InfirmaryTrait,              0, 2},
    {Sys::RebelSystem,          T::IronMiningTrait,             0, 2},
    {Sys::RebelSystem,          T::MineralMiningTrait,          0, 1},
    {Sys::RebelSystem,          T::RobotManufactureTrait,       0, 3},
    {Sys::RebelSystem,          T::ShipyardTrait,               0, 3},
    {Sys::RebelSystem,          T::WasteRecyclingTrait,         0, 2},
    {Sys::RebelSystem,          T::WeaponProductionTrait,       0, 2},
};
// clang-format on

// + description id. The descriptions' block is their own: the ids below it that the interface
// asks for by number (the navigation bar's labels, the lenders) hold those texts.
constexpr std::int32_t kDescriptionTextBase = 5400;

// For each trait index I, the fold expands into two bindings: creator calls
// PlanetTraitOf<I>::Create, and goodsList returns the address of PlanetTraitOf<I>::GoodsList().
// The lambdas capture nothing, ignore their void* argument and are bound with a null context, so
// no per-trait object is needed. A trait index without a PlanetTraitOf specialization stops the
// build, and GoodsList must return a reference so that its address can be taken.
template <std::size_t... I>
void bindTraitDefinitions(std::array<PlanetTraitDefinition, kPlanetTraitCount>& definitions,
                          std::index_sequence<I...>) {
  ((definitions[I].creator = {[](void*) { return PlanetTraitOf<static_cast<T::Enum>(I)>::Create(); }, nullptr},
    definitions[I].goodsList = {[](void*) { return &PlanetTraitOf<static_cast<T::Enum>(I)>::GoodsList(); }, nullptr}),
   ...);
}

}  // namespace

// Marks the picker's sums dirty so they are computed before first use. Nothing from the rows is
// copied until fill.
EconomyTables::EconomyTables() {
  mTypePicker.dirty = true;
  // lookupTooltip only runs once fill connects this provider to a tooltip signal.
  mTooltipProvider.bind<&EconomyTables::lookupTooltip>(this);
}

// Must run before the tables are used. keyCounter is shared with other tooltip providers and is
// pre-incremented: entering with 100 gives the first good key 101, the system types continue after
// the last good, and keyCounter comes back holding the last key handed out.
void EconomyTables::fill(TooltipSignal& tooltipRequests, std::int32_t& keyCounter) {
  mTooltipProvider.connect(tooltipRequests);  // refused when already connected
  fillGoods();  // before the keys: the table has none
  // Goods are keyed in enum order, so good i gets the entry value + 1 + i; a second fill hands out
  // new keys.
  for (GoodDefinition& good : mGoods) good.tooltipKey = ++keyCounter;
  // The types are keyed before fillSolarSystemTypes fills them. This works because
  // setSolarSystemType leaves tooltipKey alone.
  for (SolarSystemType& type : mSolarSystemTypes) type.tooltipKey = ++keyCounter;
  fillTraitDefinitions();
  fillRingMasks();
  for (std::int32_t d = 0; d < kSolarSystemDescriptionCount; ++d) {
    // Description d gets text id kDescriptionTextBase + d, so d 0 becomes 5400 and d 5 becomes
    // 5405.
    mDescriptionTextIds[static_cast<std::size_t>(d)] = kDescriptionTextBase + d;
  }
  // Runs after the description ids exist. Each type stores its descriptions as the same d numbers
  // that index mDescriptionTextIds.
  fillSolarSystemTypes();
  fillLoanOffers();
  fillTypePicker();
}

void EconomyTables::fillGoods() {
  // Copies each definition whole, so keys from an earlier fill are lost and fill must number the
  // goods again. Most goods carry factor 1.0; the exceptions are Seeds 1.25, Water 1.5 and Waste
  // 2.0, and EconomySimulation::addGood passes the factor to each station's market entry.
  for (std::int32_t i = 0; i < kGoodCount; ++i) mGoods[static_cast<std::size_t>(i)] = kGoods[i];
}

void EconomyTables::fillTraitDefinitions() {
  // The index sequence makes the fold cover each of the kPlanetTraitCount definitions, so none
  // keeps a binding from before.
  bindTraitDefinitions(mTraitDefinitions, std::make_index_sequence<kPlanetTraitCount>());
  for (PlanetTraitDefinition& definition : mTraitDefinitions) {
    // Every trait gets the same values 1 and 10, whatever its ring or type.
    definition.valueA = 1;
    definition.valueB = 10;
  }
}

void EconomyTables::fillRingMasks() {
  // Cleared first, so a second fill drops bits that the lists no longer hold.
  for (auto& mask : mRingMasks) mask.reset();
  // A trait's enum value is its bit. No list repeats a trait, so the inner, middle and outer masks
  // end with 20, 21 and 18 bits set.
  for (T::Enum t : kInnerRingTraits) mRingMasks[OrbitRing::InnerRing].set(static_cast<std::size_t>(t));
  for (T::Enum t : kMiddleRingTraits) mRingMasks[OrbitRing::MiddleRing].set(static_cast<std::size_t>(t));
  for (T::Enum t : kOuterRingTraits) mRingMasks[OrbitRing::OuterRing].set(static_cast<std::size_t>(t));
}

void EconomyTables::setSolarSystemType(SolarSystemType& type, std::int32_t nameTextId, std::int32_t descriptionTextId,
                                       const std::array<TraitRange, kPlanetTraitCount>& traitRanges,
                                       const std::array<RingRule, OrbitRing::OrbitRingCount>& ringRules,
                                       std::int32_t iconNumber, const std::vector<std::int32_t>& descriptionIds,
                                       const std::vector<MarketModification>& marketModifications) const {
  // Each type keeps a pointer back to these tables, so a type is only valid while this
  // EconomyTables lives at the same address.
  type.tables = this;
  type.nameTextId = nameTextId;
  type.descriptionTextId = descriptionTextId;
  type.traitRanges = traitRanges;
  type.ringRules = ringRules;
  type.iconNumber = iconNumber;
  type.descriptionIds = descriptionIds;
  // tooltipKey is not among the fields set, so a key given before this call survives.
  type.marketModifications = marketModifications;
}

void EconomyTables::fillSolarSystemTypes() {
  for (const SystemTypeRow& row : kSystemTypeRows) {
    // Built fresh for each type; the scan below writes only the traits that this type lists.
    std::array<TraitRange, kPlanetTraitCount> ranges{};
    // Each type scans the whole range table and then the whole market table, so its rows need not
    // be contiguous. MilitarySystem, for instance, collects 14 ranges and 6 market changes.
    for (const TraitRangeRow& r : kTraitRangeRows)
      if (r.type == row.type) ranges[static_cast<std::size_t>(r.trait)] = {r.minimum, r.maximum};
    std::vector<MarketModification> market;
    // Table order is kept, so the order in which the market rows must apply carries into
    // marketModifications.
    for (const MarketRow& m : kMarketRows)
      if (m.type == row.type) market.push_back({m.good, m.stockType, m.priceMultiplier});
    std::vector<std::int32_t> descriptions;
    // MilitarySystem's 89-98 yields the ten ids 89 through 98; a run whose first equals its last
    // gives one id.
    for (std::int32_t d = row.firstDescription; d <= row.lastDescription; ++d) descriptions.push_back(d);
    // Written at the row's type, which the static_assert ties to the row's index.
    setSolarSystemType(mSolarSystemTypes[static_cast<std::size_t>(row.type)], row.nameTextId, row.descriptionTextId,
                       ranges, row.rings, row.iconNumber, descriptions, market);
  }
}

void EconomyTables::fillLoanOffers() {
  // Row i becomes offer i with loanType i. Row 1, for example, offers 10000 at interest 0.25 over
  // 50 and needs a net worth of 50000.
  for (std::int32_t i = 0; i < kLoanOfferCount; ++i) {
    const LoanRow& row = kLoanRows[i];
    LoanOffer& offer = mLoanOffers[static_cast<std::size_t>(i)];
    offer.loanType = i;
    offer.amount = row.amount;
    offer.lenderTextId = row.lenderTextId;
    offer.interest = row.interest;
    offer.duration = row.duration;
    offer.requiredNetWorth = row.requiredNetWorth;
    offer.flag = row.flag;
    offer.lenderName = row.lenderName;
  }
}

// Sets all 18 weights from the rows, overwriting any weight from an earlier fill.
void EconomyTables::fillTypePicker() {
  // Each weight marks the sums for recomputation.
  for (const SystemTypeRow& row : kSystemTypeRows) mTypePicker.setWeight(row.type, row.pickWeight);
}

void EconomyTables::setLocaDatabase(Quill::QuillBase::LocaDatabase* database) {
  // The database becomes the lookup's context and the capture-free lambda casts it back, so the
  // database must outlive every later localized call.
  mTextLookup = TextLookup(
      [](void* context, std::int32_t id) -> const char* {
        return static_cast<Quill::QuillBase::LocaDatabase*>(context)->getLocalizedString(static_cast<int>(id));
      },
      database);
}

std::string EconomyTables::localized(std::int32_t textId) const {
  // A null text becomes an empty string, because building a std::string from a null pointer is
  // undefined.
  const char* text = mTextLookup(textId);
  return text ? std::string(text) : std::string();
}

void EconomyTables::lookupTooltip(std::int32_t key, std::string* title, std::string* body) {
  // Answers only when both strings are given and still empty. A key that matches nothing leaves
  // them empty for the next provider.
  if (!title || !body || !title->empty() || !body->empty()) return;  // another provider answered
  for (const GoodDefinition& good : mGoods) {
    // A good answers with its name as the body and an empty title, and the search stops at the
    // first match.
    if (good.tooltipKey == key) {
      title->clear();
      *body = localized(good.nameTextId);
      return;
    }
  }
  for (const SolarSystemType& type : mSolarSystemTypes) {
    // Keys come from a single counter in fill, so at most one good or type matches. A type answers
    // with its name as the title and its description as the body.
    if (type.tooltipKey == key) {
      *title = localized(type.nameTextId);
      *body = localized(type.descriptionTextId);
    }
  }
}

std::vector<std::int32_t> EconomyTables::usedTextIds() const {
  // Lists every text id the tables use, in a fixed order: good names, one name per trait, each
  // type's name and description, then the description ids built by fill.
  std::vector<std::int32_t> ids;
  for (const GoodDefinition& good : mGoods) ids.push_back(good.nameTextId);
  // Trait t's name id is computed as kTraitNameTextBase + t, one id per trait index.
  for (std::int32_t t = 0; t < kPlanetTraitCount; ++t) ids.push_back(kTraitNameTextBase + t);
  for (const SolarSystemType& type : mSolarSystemTypes) {
    ids.push_back(type.nameTextId);
    ids.push_back(type.descriptionTextId);
  }
  // Ids are not deduplicated. The description ids themselves never repeat, since fill numbers them
  // 5400 + d for distinct d.
  ids.insert(ids.end(), mDescriptionTextIds.begin(), mDescriptionTextIds.end());
  return ids;
}

}  // namespace Quill::FarlaneBase
