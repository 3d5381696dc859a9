#include "simulation/planets/EconomyTables.h"

#include "framework/LocaDatabase.h"

#include <algorithm>
#include <utility>

namespace Quill::FarlaneBase {

namespace {

using G = TempTradingGood;
using S = StockType;
using T = PlanetTraits;

struct GoodRow {
  std::int32_t good;
  float basePrice;
  std::int32_t quantity;
  std::int32_t nameTextId;
  std::int32_t iconNumber;
  float factor;
};

// Indexed by TempTradingGood::Enum.
// clang-format off
const GoodRow kGoodRows[kGoodCount] = {
    {G::Art, 2425.0f, 10, 13, 15, 1.0f},
    {G::ArtificialDNA, 2500.0f, 5, 14, 251, 1.0f},
    {G::Beer, 700.0f, 40, 15, 136, 1.0f},
    {G::Books, 1075.0f, 25, 16, 11, 1.0f},
    {G::Chemicals, 1675.0f, 25, 17, 140, 1.0f},
    {G::Coffee, 850.0f, 45, 18, 4, 1.0f},
    {G::Computers, 2350.0f, 10, 19, 134, 1.0f},
    {G::Cosmetics, 1975.0f, 15, 21, 141, 1.0f},
    {G::Datastorage, 1825.0f, 30, 20, 142, 1.0f},
    {G::Energy, 550.0f, 60, 22, 133, 1.0f},
    {G::EnergyDrinks, 775.0f, 20, 23, 137, 1.0f},
    {G::EroticMagazines, 1150.0f, 20, 24, 138, 1.0f},
    {G::Fashion, 2125.0f, 15, 25, 7, 1.0f},
    {G::Fertilizer, 925.0f, 40, 26, 139, 1.0f},
    {G::Food, 625.0f, 60, 27, 3, 1.0f},
    {G::Games, 1375.0f, 25, 28, 16, 1.0f},
    {G::Gems, 2275.0f, 10, 29, 73, 1.0f},
    {G::Iron, 1450.0f, 40, 30, 8, 1.0f},
    {G::Jewlery, 2725.0f, 5, 31, 75, 1.0f},
    {G::Medicine, 2050.0f, 15, 32, 9, 1.0f},
    {G::Minerals, 1600.0f, 35, 33, 143, 1.0f},
    {G::Narcotics, 2200.0f, 10, 34, 144, 1.0f},
    {G::Paper, 400.0f, 55, 35, 1, 1.0f},
    {G::Robots, 2575.0f, 10, 36, 132, 1.0f},
    {G::Secrets, 2800.0f, 5, 38, 252, 1.0f},
    {G::Seeds, 250.0f, 80, 37, 74, 1.25f},
    {G::Soap, 475.0f, 50, 39, 2, 1.0f},
    {G::Souvenirs, 1000.0f, 30, 40, 145, 1.0f},
    {G::Textiles, 1225.0f, 35, 41, 146, 1.0f},
    {G::Tobacco, 1300.0f, 25, 42, 13, 1.0f},
    {G::Tools, 1750.0f, 30, 43, 10, 1.0f},
    {G::Waste, 100.0f, 100, 44, 135, 2.0f},
    {G::Water, 175.0f, 75, 45, 76, 1.5f},
    {G::Weapons, 2650.0f, 5, 46, 147, 1.0f},
    {G::Whiskey, 1525.0f, 30, 47, 12, 1.0f},
    {G::Wine, 1900.0f, 20, 48, 148, 1.0f},
    {G::Wood, 325.0f, 80, 49, 6, 1.0f},
};
// clang-format on

const T::Enum kInnerRingTraits[] = {
    T::ArcadeHallTrait,      T::ArtistsGuildTrait,      T::DiplomaticQuartersTrait, T::EnergyProductionTrait,
    T::FarmingGroundsTrait,  T::FastfoodFranchiseTrait, T::FinancialDistrictTrait,  T::HighPopulationTrait,
    T::InfirmaryTrait,       T::LoveParksTrait,         T::MegaDiscoTrait,          T::NanotechFacilityTrait,
    T::PaperProductionTrait, T::RobotManufactureTrait,  T::SeedsCloningTrait,       T::ShipyardTrait,
    T::TravelAgencyTrait,    T::WaterSpringTrait,       T::WellnessCenterTrait,     T::WoodProductionTrait,
};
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
const T::Enum kOuterRingTraits[] = {
    T::AlienEngineeringTrait,      T::BlackMarketTrait,      T::ChemicalSynthesisTrait, T::GemMiningTrait,
    T::IndustrialEngineeringTrait, T::IronMiningTrait,       T::MilitaryBarracksTrait,  T::MineralMiningTrait,
    T::MolecularLaboratoriesTrait, T::NanotechFacilityTrait, T::PrisonComplexTrait,     T::ReligiousSanctumTrait,
    T::RobotManufactureTrait,      T::SecretSocietyTrait,    T::ShipyardTrait,          T::WasteRecyclingTrait,
    T::WaterSpringTrait,           T::WeaponProductionTrait,
};

struct LoanRow {
  const char* lenderName;
  float amount;
  std::int32_t lenderTextId;
  float interest;
  float duration;
  float requiredNetWorth;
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

struct TraitRangeRow {
  T::Enum trait;
  std::int32_t minimum;
  std::int32_t maximum;
};

struct SystemTypeRow {
  std::int32_t nameTextId;
  std::int32_t descriptionTextId;
  std::int32_t iconNumber;
  float pickWeight;
  std::array<RingRule, OrbitRing::OrbitRingCount> rings;
  std::int32_t firstDescription;  // the type's descriptions are one run of ids
  std::int32_t lastDescription;
  std::vector<MarketModification> market;  // applied in list order
  std::vector<TraitRangeRow> traitRanges;  // traits not listed: 0-0
};

// Indexed by SolarSystemTraits::Enum.
const std::vector<SystemTypeRow>& systemTypeRows() {
  static const std::vector<SystemTypeRow> rows = {
      // UniversalSystem
      {53,
       54,
       248,
       0.05f,
       {RingRule{8, 10, 5, 6}, RingRule{6, 8, 4, 5}, RingRule{6, 8, 3, 4}},
       79,
       88,
       {{G::Narcotics, S::Illegal, 1.0f},
        {G::Secrets, S::Illegal, 1.0f},
        {G::Water, S::Neutral, 1.25f},
        {G::Energy, S::Neutral, 1.25f},
        {G::Chemicals, S::Neutral, 1.25f},
        {G::Medicine, S::Neutral, 1.25f},
        {G::Beer, S::Neutral, 0.75f},
        {G::Whiskey, S::Neutral, 0.75f},
        {G::Wine, S::Neutral, 0.75f},
        {G::Waste, S::Neutral, 0.75f}},
       {{T::AlienEngineeringTrait, 0, 5},
        {T::ArcadeHallTrait, 1, 10},
        {T::ArtistsGuildTrait, 0, 5},
        {T::BlackMarketTrait, 1, 4},
        {T::ChemicalSynthesisTrait, 1, 10},
        {T::DiplomaticQuartersTrait, 1, 6},
        {T::EnergyProductionTrait, 1, 10},
        {T::FarmingGroundsTrait, 1, 10},
        {T::FastfoodFranchiseTrait, 1, 10},
        {T::FinancialDistrictTrait, 1, 5},
        {T::GemMiningTrait, 0, 1},
        {T::HighPopulationTrait, 0, 8},
        {T::IndustrialEngineeringTrait, 1, 10},
        {T::InfirmaryTrait, 1, 7},
        {T::IronMiningTrait, 1, 10},
        {T::LiquorMegastoreTrait, 0, 10},
        {T::LoveParksTrait, 1, 8},
        {T::LuxuryOutletsTrait, 0, 10},
        {T::MegaDiscoTrait, 1, 10},
        {T::MilitaryBarracksTrait, 1, 5},
        {T::MineralMiningTrait, 0, 10},
        {T::MolecularLaboratoriesTrait, 1, 10},
        {T::NanotechFacilityTrait, 1, 10},
        {T::PaperProductionTrait, 1, 10},
        {T::PrisonComplexTrait, 1, 8},
        {T::ReligiousSanctumTrait, 1, 3},
        {T::RobotManufactureTrait, 1, 10},
        {T::SecretSocietyTrait, 1, 3},
        {T::SeedsCloningTrait, 1, 10},
        {T::ShipyardTrait, 3, 5},
        {T::TravelAgencyTrait, 1, 10},
        {T::WasteRecyclingTrait, 1, 10},
        {T::WaterSpringTrait, 1, 10},
        {T::WeaponProductionTrait, 1, 5},
        {T::WellnessCenterTrait, 1, 10},
        {T::WoodProductionTrait, 1, 10}}},
      // AdministrativeSystem
      {55,
       56,
       248,
       0.8f,
       {RingRule{3, 4, 2, 2}, RingRule{2, 3, 2, 2}, RingRule{1, 2, 2, 2}},
       0,
       9,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Narcotics, S::Illegal, 1.0f},
        {G::Weapons, S::Illegal, 1.0f},
        {G::Paper, S::Neutral, 1.25f},
        {G::Coffee, S::Neutral, 1.25f},
        {G::Computers, S::Neutral, 1.25f}},
       {{T::ArtistsGuildTrait, 0, 1},
        {T::DiplomaticQuartersTrait, 1, 2},
        {T::EnergyProductionTrait, 0, 1},
        {T::FinancialDistrictTrait, 1, 3},
        {T::GemMiningTrait, 0, 1},
        {T::HighPopulationTrait, 0, 2},
        {T::IndustrialEngineeringTrait, 0, 2},
        {T::LoveParksTrait, 0, 2},
        {T::LuxuryOutletsTrait, 0, 1},
        {T::MilitaryBarracksTrait, 1, 3},
        {T::MineralMiningTrait, 0, 1},
        {T::NanotechFacilityTrait, 1, 3},
        {T::PaperProductionTrait, 1, 2},
        {T::PrisonComplexTrait, 0, 2},
        {T::ReligiousSanctumTrait, 0, 2},
        {T::SecretSocietyTrait, 0, 2},
        {T::ShipyardTrait, 1, 3},
        {T::TravelAgencyTrait, 0, 1},
        {T::WellnessCenterTrait, 0, 2}}},
      // MilitarySystem
      {57,
       58,
       225,
       0.7f,
       {RingRule{2, 3, 2, 2}, RingRule{2, 3, 1, 2}, RingRule{2, 3, 1, 1}},
       89,
       98,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Narcotics, S::Illegal, 1.0f},
        {G::Weapons, S::Neutral, 1.25f},
        {G::Whiskey, S::Neutral, 1.25f},
        {G::Soap, S::Neutral, 1.25f},
        {G::EroticMagazines, S::Neutral, 1.25f}},
       {{T::ChemicalSynthesisTrait, 0, 2},
        {T::EnergyProductionTrait, 0, 2},
        {T::IndustrialEngineeringTrait, 0, 3},
        {T::InfirmaryTrait, 0, 2},
        {T::IronMiningTrait, 0, 1},
        {T::LiquorMegastoreTrait, 0, 2},
        {T::LoveParksTrait, 0, 2},
        {T::MilitaryBarracksTrait, 1, 3},
        {T::PrisonComplexTrait, 1, 2},
        {T::RobotManufactureTrait, 0, 2},
        {T::ShipyardTrait, 1, 2},
        {T::WasteRecyclingTrait, 0, 2},
        {T::WaterSpringTrait, 0, 2},
        {T::WeaponProductionTrait, 0, 2}}},
      // DiplomaticSystem
      {59,
       60,
       226,
       1.0f,
       {RingRule{3, 6, 3, 3}, RingRule{2, 4, 2, 3}, RingRule{1, 3, 1, 2}},
       99,
       108,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Narcotics, S::Illegal, 1.0f},
        {G::Weapons, S::Illegal, 1.0f},
        {G::Paper, S::Neutral, 1.25f},
        {G::Coffee, S::Neutral, 1.25f},
        {G::Computers, S::Neutral, 1.25f},
        {G::Art, S::Neutral, 1.25f}},
       {{T::AlienEngineeringTrait, 0, 1},      {T::ArtistsGuildTrait, 0, 2},     {T::BlackMarketTrait, 0, 1},
        {T::DiplomaticQuartersTrait, 2, 6},    {T::EnergyProductionTrait, 0, 3}, {T::FarmingGroundsTrait, 0, 5},
        {T::FinancialDistrictTrait, 0, 5},     {T::GemMiningTrait, 0, 2},        {T::HighPopulationTrait, 2, 5},
        {T::IndustrialEngineeringTrait, 0, 3}, {T::InfirmaryTrait, 0, 5},        {T::IronMiningTrait, 0, 3},
        {T::LuxuryOutletsTrait, 0, 3},         {T::MilitaryBarracksTrait, 0, 4}, {T::MineralMiningTrait, 0, 2},
        {T::MolecularLaboratoriesTrait, 0, 3}, {T::NanotechFacilityTrait, 0, 2}, {T::PaperProductionTrait, 1, 5},
        {T::PrisonComplexTrait, 0, 4},         {T::ReligiousSanctumTrait, 0, 3}, {T::RobotManufactureTrait, 0, 2},
        {T::SecretSocietyTrait, 0, 3},         {T::ShipyardTrait, 2, 5},         {T::TravelAgencyTrait, 1, 3},
        {T::WasteRecyclingTrait, 0, 4},        {T::WellnessCenterTrait, 0, 4}}},
      // ScienceSystem
      {61,
       62,
       227,
       0.9f,
       {RingRule{2, 3, 3, 4}, RingRule{4, 6, 2, 2}, RingRule{2, 3, 2, 3}},
       10,
       19,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Whiskey, S::Illegal, 1.0f},
        {G::Chemicals, S::Neutral, 1.25f},
        {G::Energy, S::Neutral, 1.25f},
        {G::Minerals, S::Neutral, 1.25f},
        {G::Medicine, S::Neutral, 0.75f},
        {G::Cosmetics, S::Neutral, 0.75f}},
       {{T::AlienEngineeringTrait, 0, 3},
        {T::ArcadeHallTrait, 0, 3},
        {T::BlackMarketTrait, 0, 1},
        {T::ChemicalSynthesisTrait, 1, 5},
        {T::EnergyProductionTrait, 1, 3},
        {T::FastfoodFranchiseTrait, 0, 5},
        {T::HighPopulationTrait, 0, 4},
        {T::IndustrialEngineeringTrait, 0, 1},
        {T::InfirmaryTrait, 1, 3},
        {T::IronMiningTrait, 0, 1},
        {T::LiquorMegastoreTrait, 0, 1},
        {T::MineralMiningTrait, 1, 3},
        {T::MolecularLaboratoriesTrait, 2, 7},
        {T::NanotechFacilityTrait, 2, 6},
        {T::RobotManufactureTrait, 1, 5},
        {T::SeedsCloningTrait, 0, 2},
        {T::ShipyardTrait, 1, 3},
        {T::WasteRecyclingTrait, 0, 4},
        {T::WaterSpringTrait, 0, 4}}},
      // AgriculturalSystem
      {63,
       64,
       230,
       1.0f,
       {RingRule{3, 6, 3, 3}, RingRule{3, 4, 2, 2}, RingRule{2, 2, 2, 2}},
       20,
       29,
       {{G::Narcotics, S::Illegal, 1.0f},
        {G::Water, S::Neutral, 1.25f},
        {G::Seeds, S::Neutral, 1.25f},
        {G::Fertilizer, S::Neutral, 1.25f},
        {G::Food, S::Neutral, 0.75f},
        {G::Textiles, S::Neutral, 0.75f},
        {G::Tobacco, S::Neutral, 0.75f},
        {G::Coffee, S::Neutral, 0.75f}},
       {{T::ArtistsGuildTrait, 0, 2},      {T::EnergyProductionTrait, 0, 4}, {T::FarmingGroundsTrait, 2, 6},
        {T::FastfoodFranchiseTrait, 1, 4}, {T::GemMiningTrait, 0, 1},        {T::HighPopulationTrait, 0, 2},
        {T::InfirmaryTrait, 0, 2},         {T::MegaDiscoTrait, 0, 1},        {T::PaperProductionTrait, 1, 3},
        {T::ReligiousSanctumTrait, 0, 2},  {T::RobotManufactureTrait, 1, 4}, {T::SecretSocietyTrait, 0, 1},
        {T::SeedsCloningTrait, 0, 1},      {T::ShipyardTrait, 1, 4},         {T::TravelAgencyTrait, 0, 1},
        {T::WasteRecyclingTrait, 1, 4},    {T::WaterSpringTrait, 1, 5},      {T::WeaponProductionTrait, 0, 2},
        {T::WellnessCenterTrait, 0, 2},    {T::WoodProductionTrait, 2, 4}}},
      // HippieSystem
      {65,
       66,
       231,
       0.6f,
       {RingRule{3, 6, 3, 3}, RingRule{3, 4, 2, 2}, RingRule{2, 2, 2, 2}},
       109,
       118,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Weapons, S::Illegal, 1.0f},
        {G::Water, S::Neutral, 1.25f},
        {G::Tools, S::Neutral, 1.25f},
        {G::Waste, S::Neutral, 1.25f},
        {G::Seeds, S::Neutral, 0.75f},
        {G::Fertilizer, S::Neutral, 0.75f},
        {G::Soap, S::Neutral, 0.75f}},
       {{T::ArtistsGuildTrait, 0, 2},     {T::BlackMarketTrait, 0, 1},      {T::ChemicalSynthesisTrait, 0, 2},
        {T::EnergyProductionTrait, 1, 3}, {T::FarmingGroundsTrait, 1, 4},   {T::FastfoodFranchiseTrait, 0, 2},
        {T::GemMiningTrait, 0, 1},        {T::HighPopulationTrait, 0, 1},   {T::IndustrialEngineeringTrait, 0, 1},
        {T::InfirmaryTrait, 0, 2},        {T::LiquorMegastoreTrait, 0, 1},  {T::MegaDiscoTrait, 0, 2},
        {T::PaperProductionTrait, 1, 3},  {T::ReligiousSanctumTrait, 0, 2}, {T::RobotManufactureTrait, 1, 2},
        {T::SecretSocietyTrait, 0, 1},    {T::SeedsCloningTrait, 0, 2},     {T::ShipyardTrait, 1, 2},
        {T::TravelAgencyTrait, 0, 1},     {T::WasteRecyclingTrait, 1, 4},   {T::WaterSpringTrait, 2, 5},
        {T::WeaponProductionTrait, 0, 1}, {T::WellnessCenterTrait, 0, 2},   {T::WoodProductionTrait, 1, 3}}},
      // NaturalSystem
      {67,
       68,
       232,
       0.4f,
       {RingRule{2, 2, 1, 2}, RingRule{1, 2, 1, 2}, RingRule{1, 1, 1, 2}},
       119,
       128,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Robots, S::Illegal, 1.0f},
        {G::Waste, S::Illegal, 1.0f},
        {G::Chemicals, S::Illegal, 1.0f},
        {G::Water, S::Neutral, 1.25f},
        {G::Seeds, S::Neutral, 1.25f},
        {G::Energy, S::Neutral, 0.75f},
        {G::Paper, S::Neutral, 0.75f}},
       {{T::EnergyProductionTrait, 0, 1},
        {T::FarmingGroundsTrait, 0, 2},
        {T::IndustrialEngineeringTrait, 0, 2},
        {T::IronMiningTrait, 0, 1},
        {T::RobotManufactureTrait, 0, 2},
        {T::SeedsCloningTrait, 0, 1},
        {T::ShipyardTrait, 0, 1},
        {T::WasteRecyclingTrait, 0, 2},
        {T::WaterSpringTrait, 0, 3},
        {T::WoodProductionTrait, 0, 2}}},
      // SpiritualSystem
      {69,
       70,
       233,
       0.7f,
       {RingRule{3, 5, 2, 2}, RingRule{2, 4, 2, 2}, RingRule{2, 4, 1, 1}},
       30,
       39,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Robots, S::Illegal, 1.0f},
        {G::Computers, S::Illegal, 1.0f},
        {G::EroticMagazines, S::Illegal, 1.0f},
        {G::Paper, S::Neutral, 1.25f},
        {G::Wine, S::Neutral, 1.25f},
        {G::Art, S::Neutral, 0.75f},
        {G::Books, S::Neutral, 0.75f}},
       {{T::ArcadeHallTrait, 0, 1},       {T::ArtistsGuildTrait, 1, 2},      {T::DiplomaticQuartersTrait, 0, 1},
        {T::FarmingGroundsTrait, 0, 2},   {T::FastfoodFranchiseTrait, 0, 3}, {T::FinancialDistrictTrait, 0, 2},
        {T::GemMiningTrait, 0, 2},        {T::HighPopulationTrait, 0, 1},    {T::IndustrialEngineeringTrait, 0, 2},
        {T::InfirmaryTrait, 0, 2},        {T::IronMiningTrait, 0, 2},        {T::LoveParksTrait, 0, 2},
        {T::MilitaryBarracksTrait, 0, 2}, {T::PaperProductionTrait, 1, 3},   {T::PrisonComplexTrait, 0, 1},
        {T::ReligiousSanctumTrait, 1, 4}, {T::SecretSocietyTrait, 1, 2},     {T::SeedsCloningTrait, 0, 1},
        {T::ShipyardTrait, 1, 3},         {T::TravelAgencyTrait, 0, 1},      {T::WaterSpringTrait, 0, 2},
        {T::WoodProductionTrait, 0, 2}}},
      // SacredSystem
      {71,
       72,
       235,
       0.4f,
       {RingRule{1, 2, 1, 2}, RingRule{1, 2, 1, 2}, RingRule{1, 1, 1, 1}},
       129,
       138,
       {{G::Narcotics, S::Illegal, 1.0f},
        {G::Whiskey, S::Illegal, 1.0f},
        {G::Beer, S::Illegal, 1.0f},
        {G::EroticMagazines, S::Illegal, 1.0f},
        {G::Books, S::Neutral, 1.25f},
        {G::Wine, S::Neutral, 1.25f}},
       {{T::FinancialDistrictTrait, 0, 1},
        {T::GemMiningTrait, 0, 1},
        {T::LuxuryOutletsTrait, 0, 2},
        {T::PaperProductionTrait, 0, 2},
        {T::ReligiousSanctumTrait, 1, 3},
        {T::SecretSocietyTrait, 0, 2},
        {T::SeedsCloningTrait, 0, 1},
        {T::ShipyardTrait, 0, 1},
        {T::WaterSpringTrait, 0, 3},
        {T::WoodProductionTrait, 0, 2}}},
      // IndustrialSystem
      {73,
       74,
       236,
       1.0f,
       {RingRule{3, 4, 2, 2}, RingRule{2, 3, 2, 2}, RingRule{3, 3, 1, 2}},
       40,
       49,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Narcotics, S::Illegal, 1.0f},
        {G::Iron, S::Neutral, 1.25f},
        {G::Robots, S::Neutral, 1.25f},
        {G::Tools, S::Neutral, 0.75f},
        {G::Waste, S::Neutral, 0.75f}},
       {{T::AlienEngineeringTrait, 0, 2}, {T::ArcadeHallTrait, 0, 1},        {T::ArtistsGuildTrait, 0, 1},
        {T::BlackMarketTrait, 0, 1},      {T::ChemicalSynthesisTrait, 0, 2}, {T::DiplomaticQuartersTrait, 0, 1},
        {T::EnergyProductionTrait, 0, 2}, {T::FarmingGroundsTrait, 0, 2},    {T::FinancialDistrictTrait, 0, 2},
        {T::GemMiningTrait, 0, 1},        {T::HighPopulationTrait, 0, 2},    {T::IndustrialEngineeringTrait, 1, 3},
        {T::InfirmaryTrait, 0, 2},        {T::IronMiningTrait, 0, 2},        {T::LiquorMegastoreTrait, 0, 1},
        {T::LoveParksTrait, 0, 1},        {T::LuxuryOutletsTrait, 0, 1},     {T::MegaDiscoTrait, 0, 1},
        {T::MilitaryBarracksTrait, 0, 2}, {T::MineralMiningTrait, 0, 1},     {T::NanotechFacilityTrait, 0, 3},
        {T::PrisonComplexTrait, 0, 2},    {T::RobotManufactureTrait, 1, 3},  {T::SecretSocietyTrait, 0, 1},
        {T::ShipyardTrait, 2, 4},         {T::TravelAgencyTrait, 0, 1},      {T::WasteRecyclingTrait, 1, 3},
        {T::WeaponProductionTrait, 0, 2}}},
      // HightechSystem
      {75,
       76,
       237,
       0.7f,
       {RingRule{3, 4, 2, 2}, RingRule{2, 3, 2, 2}, RingRule{3, 3, 1, 2}},
       139,
       148,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Narcotics, S::Illegal, 1.0f},
        {G::Whiskey, S::Illegal, 1.0f},
        {G::Minerals, S::Neutral, 1.25f},
        {G::Chemicals, S::Neutral, 1.25f},
        {G::Tools, S::Neutral, 1.25f},
        {G::Iron, S::Neutral, 1.25f},
        {G::Computers, S::Neutral, 0.75f},
        {G::Datastorage, S::Neutral, 0.75f},
        {G::Robots, S::Neutral, 0.75f}},
       {{T::AlienEngineeringTrait, 0, 3}, {T::ArcadeHallTrait, 0, 1},        {T::ArtistsGuildTrait, 0, 1},
        {T::BlackMarketTrait, 0, 1},      {T::ChemicalSynthesisTrait, 0, 2}, {T::DiplomaticQuartersTrait, 0, 1},
        {T::EnergyProductionTrait, 0, 2}, {T::FarmingGroundsTrait, 0, 1},    {T::FinancialDistrictTrait, 0, 2},
        {T::GemMiningTrait, 0, 1},        {T::HighPopulationTrait, 1, 3},    {T::IndustrialEngineeringTrait, 0, 2},
        {T::InfirmaryTrait, 0, 3},        {T::IronMiningTrait, 0, 1},        {T::LiquorMegastoreTrait, 0, 1},
        {T::LoveParksTrait, 0, 1},        {T::LuxuryOutletsTrait, 0, 2},     {T::MegaDiscoTrait, 0, 1},
        {T::MilitaryBarracksTrait, 0, 2}, {T::MineralMiningTrait, 0, 1},     {T::NanotechFacilityTrait, 1, 3},
        {T::PrisonComplexTrait, 0, 2},    {T::RobotManufactureTrait, 1, 3},  {T::SecretSocietyTrait, 0, 1},
        {T::ShipyardTrait, 2, 4},         {T::TravelAgencyTrait, 0, 1},      {T::WasteRecyclingTrait, 0, 3},
        {T::WeaponProductionTrait, 0, 2}}},
      // PleasureSystem
      {77,
       78,
       239,
       0.5f,
       {RingRule{2, 4, 2, 3}, RingRule{3, 5, 2, 3}, RingRule{2, 3, 1, 2}},
       50,
       59,
       {{G::Weapons, S::Illegal, 1.0f},
        {G::Fashion, S::Neutral, 1.25f},
        {G::Jewlery, S::Neutral, 1.25f},
        {G::Cosmetics, S::Neutral, 1.25f},
        {G::Waste, S::Neutral, 0.75f},
        {G::EroticMagazines, S::Neutral, 0.75f}},
       {{T::AlienEngineeringTrait, 0, 2},  {T::ArcadeHallTrait, 0, 2},
        {T::ArtistsGuildTrait, 0, 2},      {T::BlackMarketTrait, 0, 1},
        {T::FarmingGroundsTrait, 0, 2},    {T::FastfoodFranchiseTrait, 1, 4},
        {T::FinancialDistrictTrait, 0, 1}, {T::GemMiningTrait, 0, 2},
        {T::HighPopulationTrait, 0, 1},    {T::IndustrialEngineeringTrait, 1, 3},
        {T::InfirmaryTrait, 0, 2},         {T::IronMiningTrait, 0, 2},
        {T::LiquorMegastoreTrait, 0, 2},   {T::LoveParksTrait, 0, 2},
        {T::LuxuryOutletsTrait, 0, 2},     {T::MegaDiscoTrait, 0, 1},
        {T::MilitaryBarracksTrait, 0, 2},  {T::NanotechFacilityTrait, 0, 3},
        {T::PrisonComplexTrait, 1, 1},     {T::RobotManufactureTrait, 1, 2},
        {T::SecretSocietyTrait, 0, 1},     {T::ShipyardTrait, 2, 4},
        {T::TravelAgencyTrait, 0, 2},      {T::WasteRecyclingTrait, 0, 3},
        {T::WeaponProductionTrait, 0, 1},  {T::WellnessCenterTrait, 0, 1}}},
      // GamblingSystem
      {79,
       80,
       240,
       0.7f,
       {RingRule{2, 4, 2, 3}, RingRule{3, 5, 2, 2}, RingRule{2, 3, 2, 2}},
       149,
       158,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Weapons, S::Illegal, 1.0f},
        {G::Robots, S::Neutral, 1.25f},
        {G::Computers, S::Neutral, 1.25f},
        {G::Datastorage, S::Neutral, 1.25f},
        {G::Games, S::Neutral, 0.75f}},
       {{T::AlienEngineeringTrait, 1, 3},  {T::ArcadeHallTrait, 0, 3},
        {T::ArtistsGuildTrait, 0, 2},      {T::BlackMarketTrait, 0, 2},
        {T::FarmingGroundsTrait, 0, 2},    {T::FastfoodFranchiseTrait, 0, 4},
        {T::FinancialDistrictTrait, 0, 2}, {T::GemMiningTrait, 0, 1},
        {T::HighPopulationTrait, 0, 1},    {T::IndustrialEngineeringTrait, 1, 2},
        {T::InfirmaryTrait, 0, 2},         {T::IronMiningTrait, 0, 2},
        {T::LiquorMegastoreTrait, 0, 2},   {T::LoveParksTrait, 0, 2},
        {T::LuxuryOutletsTrait, 0, 1},     {T::MegaDiscoTrait, 0, 2},
        {T::MilitaryBarracksTrait, 0, 3},  {T::NanotechFacilityTrait, 0, 4},
        {T::PrisonComplexTrait, 0, 1},     {T::RobotManufactureTrait, 1, 2},
        {T::SecretSocietyTrait, 0, 2},     {T::ShipyardTrait, 2, 4},
        {T::TravelAgencyTrait, 0, 2},      {T::WasteRecyclingTrait, 1, 3},
        {T::WeaponProductionTrait, 0, 1},  {T::WellnessCenterTrait, 0, 2}}},
      // VacationSystem
      {81,
       82,
       241,
       0.5f,
       {RingRule{1, 3, 1, 2}, RingRule{1, 2, 1, 2}, RingRule{1, 1, 1, 1}},
       169,
       178,
       {{G::Secrets, S::Illegal, 1.0f},
        {G::Narcotics, S::Illegal, 1.0f},
        {G::Weapons, S::Illegal, 1.0f},
        {G::Souvenirs, S::Neutral, 1.25f},
        {G::Waste, S::Neutral, 0.75f},
        {G::EnergyDrinks, S::Neutral, 0.75f}},
       {{T::BlackMarketTrait, 0, 1},
        {T::DiplomaticQuartersTrait, 0, 1},
        {T::EnergyProductionTrait, 0, 1},
        {T::FarmingGroundsTrait, 0, 1},
        {T::FastfoodFranchiseTrait, 0, 2},
        {T::HighPopulationTrait, 0, 1},
        {T::InfirmaryTrait, 0, 1},
        {T::LiquorMegastoreTrait, 0, 1},
        {T::LoveParksTrait, 0, 1},
        {T::LuxuryOutletsTrait, 0, 2},
        {T::ShipyardTrait, 1, 2},
        {T::TravelAgencyTrait, 1, 2},
        {T::WellnessCenterTrait, 0, 1}}},
      // MiningSystem
      {83,
       84,
       242,
       0.6f,
       {RingRule{1, 3, 3, 3}, RingRule{3, 4, 1, 2}, RingRule{3, 5, 1, 2}},
       60,
       69,
       {{G::Robots, S::Neutral, 1.25f},
        {G::Tools, S::Neutral, 1.25f},
        {G::Energy, S::Neutral, 1.25f},
        {G::Gems, S::Neutral, 0.75f},
        {G::Minerals, S::Neutral, 0.75f},
        {G::Iron, S::Neutral, 0.75f}},
       {{T::AlienEngineeringTrait, 0, 1},   {T::ArcadeHallTrait, 0, 1},
        {T::BlackMarketTrait, 0, 2},        {T::ChemicalSynthesisTrait, 0, 3},
        {T::DiplomaticQuartersTrait, 0, 1}, {T::EnergyProductionTrait, 0, 2},
        {T::FarmingGroundsTrait, 0, 2},     {T::FastfoodFranchiseTrait, 0, 4},
        {T::FinancialDistrictTrait, 0, 2},  {T::GemMiningTrait, 0, 2},
        {T::HighPopulationTrait, 0, 1},     {T::IndustrialEngineeringTrait, 1, 3},
        {T::IronMiningTrait, 1, 3},         {T::LiquorMegastoreTrait, 1, 2},
        {T::LoveParksTrait, 0, 2},          {T::LuxuryOutletsTrait, 0, 2},
        {T::MegaDiscoTrait, 0, 1},          {T::MilitaryBarracksTrait, 0, 2},
        {T::MineralMiningTrait, 0, 2},      {T::MolecularLaboratoriesTrait, 0, 2},
        {T::NanotechFacilityTrait, 0, 2},   {T::PrisonComplexTrait, 0, 3},
        {T::ReligiousSanctumTrait, 0, 1},   {T::RobotManufactureTrait, 0, 3},
        {T::SecretSocietyTrait, 0, 1},      {T::SeedsCloningTrait, 0, 1},
        {T::ShipyardTrait, 1, 4},           {T::TravelAgencyTrait, 0, 1},
        {T::WasteRecyclingTrait, 0, 3},     {T::WaterSpringTrait, 0, 4}}},
      // OutlawSystem
      {85,
       86,
       246,
       0.5f,
       {RingRule{2, 3, 2, 2}, RingRule{2, 3, 1, 2}, RingRule{3, 4, 2, 2}},
       70,
       78,
       {{G::Chemicals, S::Neutral, 1.25f},
        {G::Weapons, S::Neutral, 1.25f},
        {G::ArtificialDNA, S::Neutral, 1.25f},
        {G::Secrets, S::Neutral, 0.75f},
        {G::Narcotics, S::Neutral, 0.75f}},
       {{T::AlienEngineeringTrait, 0, 2},
        {T::ArcadeHallTrait, 1, 1},
        {T::BlackMarketTrait, 1, 3},
        {T::ChemicalSynthesisTrait, 0, 3},
        {T::EnergyProductionTrait, 0, 1},
        {T::FarmingGroundsTrait, 0, 1},
        {T::FastfoodFranchiseTrait, 0, 2},
        {T::GemMiningTrait, 0, 1},
        {T::IndustrialEngineeringTrait, 1, 4},
        {T::InfirmaryTrait, 0, 1},
        {T::IronMiningTrait, 0, 4},
        {T::LiquorMegastoreTrait, 0, 2},
        {T::LoveParksTrait, 1, 1},
        {T::MegaDiscoTrait, 0, 1},
        {T::MineralMiningTrait, 0, 3},
        {T::MolecularLaboratoriesTrait, 0, 3},
        {T::NanotechFacilityTrait, 0, 3},
        {T::PrisonComplexTrait, 0, 2},
        {T::RobotManufactureTrait, 0, 3},
        {T::ShipyardTrait, 1, 4},
        {T::WeaponProductionTrait, 0, 2}}},
      // RebelSystem
      {87,
       88,
       247,
       0.4f,
       {RingRule{1, 2, 2, 2}, RingRule{1, 2, 1, 2}, RingRule{1, 2, 2, 2}},
       159,
       168,
       {{G::Medicine, S::Neutral, 1.25f},
        {G::Robots, S::Neutral, 1.25f},
        {G::Energy, S::Neutral, 1.25f},
        {G::Weapons, S::Neutral, 0.75f},
        {G::ArtificialDNA, S::Neutral, 0.75f}},
       {{T::BlackMarketTrait, 0, 1},
        {T::ChemicalSynthesisTrait, 0, 2},
        {T::EnergyProductionTrait, 0, 2},
        {T::IndustrialEngineeringTrait, 0, 2},
        {T::InfirmaryTrait, 0, 2},
        {T::IronMiningTrait, 0, 2},
        {T::MineralMiningTrait, 0, 1},
        {T::RobotManufactureTrait, 0, 3},
        {T::ShipyardTrait, 0, 3},
        {T::WasteRecyclingTrait, 0, 2},
        {T::WeaponProductionTrait, 0, 2}}},
  };
  return rows;
}

constexpr std::int32_t kDescriptionTextBase = 89;  // + description id

template <std::size_t... I>
void bindTraitDefinitions(std::array<PlanetTraitDefinition, kPlanetTraitCount>& definitions,
                          std::index_sequence<I...>) {
  ((definitions[I].creator = {[](void*) { return PlanetTraitOf<static_cast<T::Enum>(I)>::Create(); }, nullptr},
    definitions[I].goodsList = {[](void*) { return &PlanetTraitOf<static_cast<T::Enum>(I)>::GoodsList(); }, nullptr}),
   ...);
}

}  // namespace

EconomyTables::EconomyTables() {
  mTypePicker.dirty = true;
  mTooltipProvider.bind<&EconomyTables::lookupTooltip>(this);
}

void EconomyTables::fill(TooltipSignal& tooltipRequests, std::int32_t& keyCounter) {
  mTooltipProvider.connect(tooltipRequests);  // refused when already connected
  for (GoodDefinition& good : mGoods) good.tooltipKey = ++keyCounter;
  for (SolarSystemType& type : mSolarSystemTypes) type.tooltipKey = ++keyCounter;
  fillGoods();
  fillTraitDefinitions();
  fillRingMasks();
  for (std::int32_t d = 0; d < kSolarSystemDescriptionCount; ++d) {
    mDescriptionTextIds[static_cast<std::size_t>(d)] = kDescriptionTextBase + d;
  }
  fillSolarSystemTypes();
  fillLoanOffers();
  fillTypePicker();
}

void EconomyTables::fillGoods() {
  for (std::int32_t i = 0; i < kGoodCount; ++i) {
    const GoodRow& row = kGoodRows[i];
    GoodDefinition& good = mGoods[static_cast<std::size_t>(i)];
    good.index = row.good;
    good.basePrice = row.basePrice;
    good.quantity = row.quantity;
    good.nameTextId = row.nameTextId;
    good.iconNumber = row.iconNumber;
    good.factor = row.factor;
  }
}

void EconomyTables::fillTraitDefinitions() {
  bindTraitDefinitions(mTraitDefinitions, std::make_index_sequence<kPlanetTraitCount>());
  for (PlanetTraitDefinition& definition : mTraitDefinitions) {
    definition.valueA = 1;
    definition.valueB = 10;
  }
}

void EconomyTables::fillRingMasks() {
  for (auto& mask : mRingMasks) mask.reset();
  for (T::Enum t : kInnerRingTraits) mRingMasks[OrbitRing::InnerRing].set(static_cast<std::size_t>(t));
  for (T::Enum t : kMiddleRingTraits) mRingMasks[OrbitRing::MiddleRing].set(static_cast<std::size_t>(t));
  for (T::Enum t : kOuterRingTraits) mRingMasks[OrbitRing::OuterRing].set(static_cast<std::size_t>(t));
}

void EconomyTables::setSolarSystemType(SolarSystemType& type, std::int32_t nameTextId, std::int32_t descriptionTextId,
                                       const std::array<TraitRange, kPlanetTraitCount>& traitRanges,
                                       const std::array<RingRule, OrbitRing::OrbitRingCount>& ringRules,
                                       std::int32_t iconNumber, const std::vector<std::int32_t>& descriptionIds,
                                       const std::vector<MarketModification>& marketModifications) const {
  type.tables = this;
  type.nameTextId = nameTextId;
  type.descriptionTextId = descriptionTextId;
  type.traitRanges = traitRanges;
  type.ringRules = ringRules;
  type.iconNumber = iconNumber;
  type.descriptionIds = descriptionIds;
  type.marketModifications = marketModifications;
}

void EconomyTables::fillSolarSystemTypes() {
  const auto& rows = systemTypeRows();
  for (std::size_t i = 0; i < rows.size() && i < mSolarSystemTypes.size(); ++i) {
    const SystemTypeRow& row = rows[i];
    std::array<TraitRange, kPlanetTraitCount> ranges{};
    for (const TraitRangeRow& r : row.traitRanges) ranges[static_cast<std::size_t>(r.trait)] = {r.minimum, r.maximum};
    std::vector<std::int32_t> descriptions;
    for (std::int32_t d = row.firstDescription; d <= row.lastDescription; ++d) descriptions.push_back(d);
    setSolarSystemType(mSolarSystemTypes[i], row.nameTextId, row.descriptionTextId, ranges, row.rings, row.iconNumber,
                       descriptions, row.market);
  }
}

void EconomyTables::fillLoanOffers() {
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

void EconomyTables::fillTypePicker() {
  const auto& rows = systemTypeRows();
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(kSolarSystemTypeCount); ++i) {
    mTypePicker.setWeight(static_cast<int>(i), rows[i].pickWeight);  // marks the sums for recomputation
  }
}

void EconomyTables::setLocaDatabase(Quill::QuillBase::LocaDatabase* database) {
  mTextLookup = TextLookup(
      [](void* context, std::int32_t id) -> const char* {
        return static_cast<Quill::QuillBase::LocaDatabase*>(context)->getLocalizedString(static_cast<int>(id));
      },
      database);
}

std::string EconomyTables::localized(std::int32_t textId) const {
  const char* text = mTextLookup(textId);
  return text ? std::string(text) : std::string();
}

void EconomyTables::lookupTooltip(std::int32_t key, std::string* title, std::string* body) {
  if (!title || !body || !title->empty() || !body->empty()) return;  // another provider answered
  for (const GoodDefinition& good : mGoods) {
    if (good.tooltipKey == key) {
      title->clear();
      *body = localized(good.nameTextId);
      return;
    }
  }
  for (const SolarSystemType& type : mSolarSystemTypes) {
    if (type.tooltipKey == key) {
      *title = localized(type.nameTextId);
      *body = localized(type.descriptionTextId);
    }
  }
}

std::vector<std::int32_t> EconomyTables::usedTextIds() const {
  std::vector<std::int32_t> ids;
  for (const GoodDefinition& good : mGoods) ids.push_back(good.nameTextId);
  for (std::int32_t t = 0; t < kPlanetTraitCount; ++t) ids.push_back(kTraitNameTextBase + t);
  for (const SolarSystemType& type : mSolarSystemTypes) {
    ids.push_back(type.nameTextId);
    ids.push_back(type.descriptionTextId);
  }
  ids.insert(ids.end(), mDescriptionTextIds.begin(), mDescriptionTextIds.end());
  return ids;
}

}  // namespace Quill::FarlaneBase
