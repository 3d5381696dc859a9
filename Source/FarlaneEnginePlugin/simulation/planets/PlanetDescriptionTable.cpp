// The 97 planet description rules, one table row per rule in rule order.

#include "simulation/planets/PlanetDescriptionTable.h"

#include "simulation/planets/PlanetTrait.h"

namespace Quill::FarlaneBase {

namespace {

using enum PlanetTraits::Enum;

// One entry of a row's sparse factor list: a trait number and the multiplier it puts on the rule's
// weight for planets carrying that trait.
struct TraitFactor {
  // A PlanetTraits::Enum value used unchecked as an index into traitFactors by
  // buildPlanetDescriptionRules, so it must lie in 0..kPlanetTraitCount-1.
  std::int32_t trait;
  float factor;
};

// Compact source form of one rule, expanded into the dense arrays of PlanetDescriptionRule by
// buildPlanetDescriptionRules; a row with an empty factor list leaves every trait at factor 1.
struct DescriptionRow {
  // Copied unchanged into the rule, so the nth row's text id is the text of rule n.
  std::int32_t textId;
  // Become ringWeights[0], [1] and [2] in this order; since weight() starts from this value, a 0
  // gives the rule weight 0 in that ring whatever the traits, e.g. row 277 (0, 0, 1) weighs
  // nothing in the first two rings.
  float inner, middle, outer;
  // Capacity 10 is exactly filled by rows 269, 285 and 350. A factor of 0 gives the rule weight 0
  // for any planet carrying that trait; a trait listed twice keeps its later factor, as the build
  // loop overwrites.
  FixedList<TraitFactor, 10> factors;  // traits whose factor is not 1
};

// text id, weight in the inner, middle and outer ring, {trait, factor} for factors other than 1
// clang-format off
constexpr DescriptionRow kRows[] = {
    {268, 1.5, 1, 0, {{ChemicalSynthesisTrait, 0}, {FarmingGroundsTrait, 1.5}, {IronMiningTrait, 0}, {MilitaryBarracksTrait, 0}, {MineralMiningTrait, 0}, {WasteRecyclingTrait, 0}, {WaterSpringTrait, 3}, {WellnessCenterTrait, 2}}},
    {269, 0, 1, 2, {{FarmingGroundsTrait, 0}, {GemMiningTrait, 2}, {HighPopulationTrait, 2}, {IndustrialEngineeringTrait, 2}, {IronMiningTrait, 2}, {PrisonComplexTrait, 2}, {SeedsCloningTrait, 0}, {WaterSpringTrait, 0}, {WellnessCenterTrait, 0}, {WoodProductionTrait, 0}}},
    {270, 1, 0, 0, {{EnergyProductionTrait, 2}, {FarmingGroundsTrait, 0}, {HighPopulationTrait, 0}, {LoveParksTrait, 0}, {LuxuryOutletsTrait, 0}, {TravelAgencyTrait, 0.5}}},
    {271, 1, 2, 0, {{ArcadeHallTrait, 0}, {DiplomaticQuartersTrait, 2}, {FinancialDistrictTrait, 2}, {LiquorMegastoreTrait, 0.5}, {MegaDiscoTrait, 0}, {ReligiousSanctumTrait, 0.5}, {SecretSocietyTrait, 1.5}}},
    {272, 1, 0, 0, {{EnergyProductionTrait, 2}, {FarmingGroundsTrait, 0}, {GemMiningTrait, 2}, {IndustrialEngineeringTrait, 1.5}, {IronMiningTrait, 2}, {PrisonComplexTrait, 2}, {SeedsCloningTrait, 0}}},
    {273, 1, 1, 0.5, {{ChemicalSynthesisTrait, 0}, {LiquorMegastoreTrait, 1.5}, {LoveParksTrait, 2}, {MolecularLaboratoriesTrait, 0}, {NanotechFacilityTrait, 0}, {WellnessCenterTrait, 2}}},
    {274, 1, 1, 1, {{AlienEngineeringTrait, 2}, {TravelAgencyTrait, 2}}},
    {275, 1, 1, 2, {{DiplomaticQuartersTrait, 0}, {FastfoodFranchiseTrait, 1.5}, {FinancialDistrictTrait, 0}, {LoveParksTrait, 2}, {LuxuryOutletsTrait, 2}, {MegaDiscoTrait, 2}}},
    {276, 1, 1, 1, {}},
    {277, 0, 0, 1, {{HighPopulationTrait, 0}, {LoveParksTrait, 0}, {LuxuryOutletsTrait, 0}, {TravelAgencyTrait, 0}}},
    {278, 1, 1, 1, {{FastfoodFranchiseTrait, 2}, {WaterSpringTrait, 2}}},
    {279, 1, 1, 0, {{ChemicalSynthesisTrait, 0}, {FinancialDistrictTrait, 0}, {IndustrialEngineeringTrait, 0}, {IronMiningTrait, 0}, {MilitaryBarracksTrait, 0}, {PrisonComplexTrait, 0}, {WeaponProductionTrait, 0}, {WoodProductionTrait, 1.5}}},
    {280, 0, 0, 1, {{DiplomaticQuartersTrait, 0}, {FinancialDistrictTrait, 0.5}, {HighPopulationTrait, 0}, {MolecularLaboratoriesTrait, 0}, {NanotechFacilityTrait, 0}, {TravelAgencyTrait, 0.5}}},
    {281, 1, 1, 1, {}},
    {282, 1, 1, 1, {{MolecularLaboratoriesTrait, 2}}},
    {283, 0, 0, 1, {{EnergyProductionTrait, 0}, {FarmingGroundsTrait, 0}, {HighPopulationTrait, 0}, {LoveParksTrait, 0}, {WaterSpringTrait, 0}, {WoodProductionTrait, 0}}},
    {284, 1, 1, 0.5, {{TravelAgencyTrait, 2}}},
    {285, 1, 1, 1, {{ChemicalSynthesisTrait, 0}, {IndustrialEngineeringTrait, 0}, {IronMiningTrait, 0}, {LoveParksTrait, 1.5}, {RobotManufactureTrait, 0.5}, {TravelAgencyTrait, 2}, {WasteRecyclingTrait, 0}, {WaterSpringTrait, 2}, {WeaponProductionTrait, 0}, {WellnessCenterTrait, 2}}},
    {286, 1, 1, 1, {}},
    {287, 1, 1, 0.5, {{FarmingGroundsTrait, 2}, {SeedsCloningTrait, 1.5}, {WoodProductionTrait, 2}}},
    {288, 1, 2, 1, {{FinancialDistrictTrait, 2}, {PrisonComplexTrait, 2}, {WasteRecyclingTrait, 2}, {WeaponProductionTrait, 2}}},
    {289, 0, 0, 1, {{FarmingGroundsTrait, 0}, {MilitaryBarracksTrait, 0}, {PrisonComplexTrait, 0}, {WoodProductionTrait, 0}}},
    {290, 1, 1, 1, {}},
    {291, 1, 1, 0, {{ArtistsGuildTrait, 2}, {LuxuryOutletsTrait, 2}, {WellnessCenterTrait, 2}}},
    {292, 1, 1, 1, {}},
    {293, 0, 1, 1, {{ArcadeHallTrait, 2}, {LiquorMegastoreTrait, 2}, {LoveParksTrait, 2}, {PrisonComplexTrait, 1.5}}},
    {294, 1, 1, 1, {}},
    {295, 1, 1, 1, {}},
    {296, 1, 1, 1, {{FarmingGroundsTrait, 2}, {FastfoodFranchiseTrait, 2}}},
    {297, 1, 1, 1, {}},
    {298, 1, 1, 1, {}},
    {299, 1, 1, 1, {{ArtistsGuildTrait, 2}, {GemMiningTrait, 1.5}, {LuxuryOutletsTrait, 2}, {PrisonComplexTrait, 1.5}, {SecretSocietyTrait, 2}}},
    {300, 1, 1, 1, {}},
    {301, 1, 0, 0, {{FarmingGroundsTrait, 0}, {SeedsCloningTrait, 0}, {WaterSpringTrait, 0}, {WellnessCenterTrait, 0}, {WoodProductionTrait, 0}}},
    {302, 1, 1, 1, {}},
    {303, 0, 0, 1, {{ArtistsGuildTrait, 0}, {DiplomaticQuartersTrait, 0}, {FinancialDistrictTrait, 0}, {MolecularLaboratoriesTrait, 0}, {NanotechFacilityTrait, 0}, {ReligiousSanctumTrait, 0}}},
    {304, 1, 1, 1, {{ArtistsGuildTrait, 2}, {HighPopulationTrait, 0.5}, {WasteRecyclingTrait, 2}, {WaterSpringTrait, 0}, {WellnessCenterTrait, 0}, {WoodProductionTrait, 0}}},
    {305, 1, 1, 1, {}},
    {306, 1, 1, 1, {}},
    {307, 0, 1, 1, {{ChemicalSynthesisTrait, 1.5}, {MolecularLaboratoriesTrait, 2}, {NanotechFacilityTrait, 2}}},
    {308, 1, 1, 1, {}},
    {309, 1, 1, 0.5, {{DiplomaticQuartersTrait, 2}, {FinancialDistrictTrait, 2}}},
    {310, 1, 1, 1, {{LoveParksTrait, 2}, {TravelAgencyTrait, 2}, {WaterSpringTrait, 2}}},
    {311, 1, 1, 0, {{LoveParksTrait, 1.5}, {SeedsCloningTrait, 2}, {WaterSpringTrait, 1.5}, {WellnessCenterTrait, 1.5}, {WoodProductionTrait, 2}}},
    {312, 1, 1, 1, {}},
    {313, 1, 1, 1, {}},
    {314, 1, 1, 0, {}},
    {315, 1, 1, 1, {{AlienEngineeringTrait, 1.5}, {IndustrialEngineeringTrait, 1.5}, {MolecularLaboratoriesTrait, 2}, {NanotechFacilityTrait, 2}, {RobotManufactureTrait, 2}, {WeaponProductionTrait, 2}}},
    {316, 1, 1, 1, {}},
    {317, 1, 1, 1, {{ChemicalSynthesisTrait, 2}, {MolecularLaboratoriesTrait, 2}}},
    {318, 1, 1, 1, {}},
    {319, 1, 1, 1, {}},
    {320, 1, 1, 1, {}},
    {321, 1, 1, 2, {{DiplomaticQuartersTrait, 0}, {FarmingGroundsTrait, 0}, {FinancialDistrictTrait, 0}, {LoveParksTrait, 2}, {PrisonComplexTrait, 0}, {ReligiousSanctumTrait, 0}}},
    {322, 1, 1, 1, {}},
    {323, 1, 1, 1, {{LoveParksTrait, 2}, {TravelAgencyTrait, 2}}},
    {324, 0, 0, 1, {{EnergyProductionTrait, 0}, {LoveParksTrait, 0}, {MolecularLaboratoriesTrait, 2}, {WaterSpringTrait, 0}, {WellnessCenterTrait, 0}, {WoodProductionTrait, 0}}},
    {325, 1, 1, 1, {}},
    {326, 1, 1, 1, {{ArcadeHallTrait, 2}, {MegaDiscoTrait, 2}}},
    {327, 1, 1, 1, {{FarmingGroundsTrait, 2}, {TravelAgencyTrait, 2}, {WaterSpringTrait, 2}}},
    {328, 1, 1, 1, {}},
    {329, 1, 1, 1, {{ChemicalSynthesisTrait, 2}, {MolecularLaboratoriesTrait, 2}, {NanotechFacilityTrait, 2}}},
    {330, 1, 1, 1, {{SeedsCloningTrait, 2}, {TravelAgencyTrait, 2}, {WoodProductionTrait, 2}}},
    {331, 1, 2, 1, {{InfirmaryTrait, 2}, {WeaponProductionTrait, 2}}},
    {332, 0, 0, 1, {{PrisonComplexTrait, 2}}},
    {333, 2, 1, 1, {{MegaDiscoTrait, 2}, {TravelAgencyTrait, 2}, {WaterSpringTrait, 2}}},
    {334, 1, 1, 1, {{WellnessCenterTrait, 2}}},
    {335, 1, 1, 1, {{FastfoodFranchiseTrait, 2}}},
    {336, 1, 1, 1, {{AlienEngineeringTrait, 2}, {ArtistsGuildTrait, 2}}},
    {337, 1, 1, 1, {{WoodProductionTrait, 2}}},
    {338, 1, 1, 1, {{InfirmaryTrait, 2}}},
    {339, 1, 1, 2, {{ReligiousSanctumTrait, 2}}},
    {340, 1, 1, 1, {{ArcadeHallTrait, 2}}},
    {341, 1, 1, 1, {}},
    {342, 1, 1, 1, {}},
    {343, 1, 1, 1, {{ShipyardTrait, 2}}},
    {344, 1, 1, 0, {{HighPopulationTrait, 2}}},
    {345, 1, 1, 1, {{LiquorMegastoreTrait, 2}}},
    {346, 1, 2, 1, {{ReligiousSanctumTrait, 2}}},
    {347, 1, 1, 1, {{IndustrialEngineeringTrait, 2}, {LuxuryOutletsTrait, 0}, {ReligiousSanctumTrait, 0}, {RobotManufactureTrait, 2}, {TravelAgencyTrait, 0}, {WasteRecyclingTrait, 2}, {WaterSpringTrait, 0}, {WoodProductionTrait, 0}}},
    {348, 1, 1, 1, {{AlienEngineeringTrait, 2}}},
    {349, 1, 2, 2, {{LiquorMegastoreTrait, 2}, {ShipyardTrait, 2}, {WasteRecyclingTrait, 2}}},
    {350, 1, 1, 1, {{AlienEngineeringTrait, 0}, {ChemicalSynthesisTrait, 0}, {IndustrialEngineeringTrait, 0}, {IronMiningTrait, 0}, {RobotManufactureTrait, 0}, {SeedsCloningTrait, 2}, {TravelAgencyTrait, 2}, {WaterSpringTrait, 2}, {WeaponProductionTrait, 0}, {WoodProductionTrait, 2}}},
    {351, 2, 1, 1, {{DiplomaticQuartersTrait, 2}, {FinancialDistrictTrait, 2}, {MilitaryBarracksTrait, 2}, {PrisonComplexTrait, 2}, {SecretSocietyTrait, 1.5}}},
    {352, 1, 2, 1, {{FarmingGroundsTrait, 2}, {ReligiousSanctumTrait, 2}, {SeedsCloningTrait, 2}, {WaterSpringTrait, 2}, {WoodProductionTrait, 2}}},
    {353, 1, 1, 1, {{InfirmaryTrait, 1.5}, {LiquorMegastoreTrait, 1.5}, {PaperProductionTrait, 1.5}, {PrisonComplexTrait, 1.5}, {WasteRecyclingTrait, 1.5}}},
    {354, 1, 1, 1, {{ArtistsGuildTrait, 2}, {IndustrialEngineeringTrait, 1.5}, {RobotManufactureTrait, 1.5}, {ShipyardTrait, 2}}},
    {355, 2, 1, 1, {{DiplomaticQuartersTrait, 2}, {FinancialDistrictTrait, 2}, {HighPopulationTrait, 2}, {LuxuryOutletsTrait, 1.5}, {SecretSocietyTrait, 1.5}}},
    {356, 1, 1, 2, {{ChemicalSynthesisTrait, 1.5}, {IndustrialEngineeringTrait, 1.5}, {IronMiningTrait, 1.5}, {LiquorMegastoreTrait, 2}, {MegaDiscoTrait, 1.5}, {WasteRecyclingTrait, 2}}},
    {357, 1, 1.5, 2, {{AlienEngineeringTrait, 2}, {HighPopulationTrait, 2}, {LuxuryOutletsTrait, 2}, {SecretSocietyTrait, 2}}},
    {358, 1, 1, 1, {}},
    {359, 1, 1, 1, {}},
    {360, 1, 1, 1, {{IronMiningTrait, 2}, {PrisonComplexTrait, 2}, {RobotManufactureTrait, 2}, {WeaponProductionTrait, 2}}},
    {361, 2, 1, 0, {{LoveParksTrait, 2}, {LuxuryOutletsTrait, 2}, {ReligiousSanctumTrait, 2}, {SecretSocietyTrait, 2}}},
    {362, 1, 1, 1, {{AlienEngineeringTrait, 1.5}, {ArcadeHallTrait, 2}, {NanotechFacilityTrait, 2}}},
    {363, 1, 1, 1, {{AlienEngineeringTrait, 2}, {ChemicalSynthesisTrait, 2}, {DiplomaticQuartersTrait, 2}}},
    {364, 2, 1, 0, {{LoveParksTrait, 2}, {WellnessCenterTrait, 2}, {WoodProductionTrait, 2}}},
};
// clang-format on

static_assert(std::size(kRows) == kPlanetDescriptionRuleCount);

}  // namespace

float PlanetDescriptionRule::weight(std::int32_t ring, std::span<const std::int32_t> traits) const {
  // Guards the array index: a negative ring or one at or past OrbitRingCount returns 0 before
  // ringWeights is read.
  if (ring < 0 || ring >= OrbitRing::OrbitRingCount) return 0.0f;
  float w = ringWeights[static_cast<std::size_t>(ring)];
  for (std::int32_t trait : traits) {
    // Traits outside 0..kPlanetTraitCount-1 are skipped, which keeps the index inside traitFactors
    // and leaves w unchanged.
    if (trait >= 0 && trait < kPlanetTraitCount) w *= traitFactors[static_cast<std::size_t>(trait)];
  }
  return w;
}

// Builds the dense rules once per call and returns them by value. rules[k] is filled from
// kRows[k], so rule order is table order; the static_assert above ensures kRows has exactly
// rules.size() rows, so kRows[k] never runs past the table.
PlanetDescriptionRules buildPlanetDescriptionRules() {
  // Value-initialised: every field starts zeroed before the loop overwrites it.
  PlanetDescriptionRules rules{};
  for (std::size_t k = 0; k < rules.size(); ++k) {
    const DescriptionRow& row = kRows[k];
    PlanetDescriptionRule& rule = rules[k];
    rule.textId = row.textId;
    // Row order inner, middle, outer maps to ring indices 0, 1 and 2.
    rule.ringWeights = {row.inner, row.middle, row.outer};
    // Must come before the sparse list is applied: without it traitFactors keeps the zeros from
    // value-initialisation and any trait not listed would give weight 0.
    rule.traitFactors.fill(1.0f);
    // Overwrites only the listed traits, e.g. row 270 sets TravelAgency to 0.5 and
    // EnergyProduction to 2 while unlisted traits stay 1. The trait is not range-checked here, and
    // a duplicate trait keeps its last factor.
    for (const TraitFactor& f : row.factors) rule.traitFactors[static_cast<std::size_t>(f.trait)] = f.factor;
  }
  return rules;
}

}  // namespace Quill::FarlaneBase
