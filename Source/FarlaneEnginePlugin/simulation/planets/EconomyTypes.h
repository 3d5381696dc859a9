/*
 * Gives the economy's enumerations their integer values and derives, from their closing count
 * entries, the constants that size the fixed tables of goods, traits, loans and system types. Each
 * enumeration sits inside a struct, so values are written as TempTradingGood::Beer yet convert
 * freely to int32, and the tables index their arrays with them after a cast to size_t. Three
 * enumerations end in a None taken from QuillBase::None, which stays outside the numbered run and
 * outside every count.
 */
#pragma once
// Enumerations of the economy: trade goods, planet traits and their groups, market roles, loans,
// solar-system types and orbit rings. The numbers are fixed: saves, scripts and the interface use them.

#include "framework/NoneValue.h"

#include <cstdint>

namespace Quill::FarlaneBase {

struct TempTradingGood {
  enum Enum : std::int32_t {
    Art = 0,
    ArtificialDNA,
    Beer,
    Books,
    Chemicals,
    Coffee,
    Computers,
    Cosmetics,
    Datastorage,
    Energy,
    EnergyDrinks,
    EroticMagazines,
    Fashion,
    Fertilizer,
    Food,
    Games,
    Gems,
    Iron,
    Jewlery,
    Medicine,
    Minerals,
    Narcotics,
    Paper,
    Robots,
    Secrets,
    Seeds,
    Soap,
    Souvenirs,
    Textiles,
    Tobacco,
    Tools,
    Waste,
    Water,
    Weapons,
    Whiskey,
    Wine,
    Wood,
    // Counts only the entries above it, so a new good goes before this line; kGoodCount takes this
    // value to size the good table.
    TempTradingGoodCount,  // 37
    None = QuillBase::None
  };
};

struct PlanetTraits {
  enum Enum : std::int32_t {
    AlienEngineeringTrait = 0,
    ArcadeHallTrait,
    ArtistsGuildTrait,
    BlackMarketTrait,
    ChemicalSynthesisTrait,
    DiplomaticQuartersTrait,
    EnergyProductionTrait,
    FarmingGroundsTrait,
    FastfoodFranchiseTrait,
    FinancialDistrictTrait,
    GemMiningTrait,
    HighPopulationTrait,
    IndustrialEngineeringTrait,
    InfirmaryTrait,
    IronMiningTrait,
    LiquorMegastoreTrait,
    LoveParksTrait,
    LuxuryOutletsTrait,
    MegaDiscoTrait,
    MilitaryBarracksTrait,
    MineralMiningTrait,
    MolecularLaboratoriesTrait,
    NanotechFacilityTrait,
    PaperProductionTrait,
    PrisonComplexTrait,
    ReligiousSanctumTrait,
    RobotManufactureTrait,
    SecretSocietyTrait,
    SeedsCloningTrait,
    ShipyardTrait,
    TravelAgencyTrait,
    WasteRecyclingTrait,
    WaterSpringTrait,
    WeaponProductionTrait,
    WellnessCenterTrait,
    WoodProductionTrait,
    PlanetTraitsCount,  // 36
    None = QuillBase::None
  };
};

// Has no count entry, and its None is the plain value 9, not QuillBase::None, so it sits inside
// the numbered run.
struct PlanetTraitGroup {
  enum Enum : std::int32_t {
    Resource = 0,
    Community = 1,
    Military = 2,
    Entertainment = 3,
    Hightech = 4,
    Lowtech = 5,
    Shipyard = 6,
    Blackmarket = 7,
    Luxury = 8,
    None = 9
  };
};

// The role of a good at one station; it sets the good's price band.
struct StockType {
  // Neutral is the default role of a MarketModification.
  enum Enum : std::int32_t { Producer = 0, Consumer = 1, Neutral = 2, Illegal = 3 };
};

struct LoanType {
  enum Enum : std::int32_t {
    InstaYayCreds = 0,
    SharkysDebtDen = 1,
    JRHenxMOrian = 2,
    TitanCoinery = 3,
    GigaxGalactical = 4,
    LoanTypeCount = 5
  };
};

// Indexed by the type picker's result; SolarSystemTraitsCount sets how many weights the picker
// holds and how many type records the tables keep.
struct SolarSystemTraits {
  enum Enum : std::int32_t {
    UniversalSystem = 0,
    AdministrativeSystem,
    MilitarySystem,
    DiplomaticSystem,
    ScienceSystem,
    AgriculturalSystem,
    HippieSystem,
    NaturalSystem,
    SpiritualSystem,
    SacredSystem,
    IndustrialSystem,
    HightechSystem,
    PleasureSystem,
    GamblingSystem,
    VacationSystem,
    MiningSystem,
    OutlawSystem,
    RebelSystem,
    SolarSystemTraitsCount,  // 18
    None = QuillBase::None
  };
};

// Each ring has its own trait mask and RingRule, so OrbitRingCount sizes both arrays.
struct OrbitRing {
  enum Enum : std::int32_t { InnerRing = 0, MiddleRing = 1, OuterRing = 2, OrbitRingCount = 3 };
};

constexpr std::int32_t kGoodCount = TempTradingGood::TempTradingGoodCount;
constexpr std::int32_t kPlanetTraitCount = PlanetTraits::PlanetTraitsCount;
constexpr std::int32_t kSolarSystemTypeCount = SolarSystemTraits::SolarSystemTraitsCount;
constexpr std::int32_t kLoanOfferCount = LoanType::LoanTypeCount;
// Unlike the other counts this one has no enumeration behind it; it only sizes the table of
// description text ids.
constexpr std::int32_t kSolarSystemDescriptionCount = 179;

}  // namespace Quill::FarlaneBase
