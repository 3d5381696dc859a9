#pragma once
// Planet traits: small production units of a planet's economy. Applied once, a trait marks its
// goods consumed or produced at the planet's station, fills their stocks and sets the planet's
// music, job board or shipyard; then it runs a production cycle that takes its inputs from the
// station and adds its outputs to it.

#include "simulation/planets/EconomyTypes.h"

#include <array>
#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace OrvantaPB {
class PlanetTrait;
}

namespace Quill::FarlaneBase {

class PlanetEconomyHost;

// Means "production not started" in nextProductionTime.
constexpr double kProductionNotStarted = 9999999999.0;

// One entry of a trait's goods list, compared by the generator's compatibility rule.
struct TraitGoodsEntry {
  struct Kind {
    enum Enum : std::int32_t { MarketGood = 0, Shipyard = 1, SkillWeight = 2, ApplicantCount = 3 };
  };
  std::int32_t target = -1;  // good, skill, or -1 (any)
  std::int32_t kind = Kind::MarketGood;
  std::int32_t stockType = StockType::Neutral;

  friend bool operator==(const TraitGoodsEntry&, const TraitGoodsEntry&) = default;
};
using TraitGoodsList = std::vector<TraitGoodsEntry>;

// A short list of constants with its own storage, so the trait table can be written as one literal.
template <class T, std::size_t N> struct FixedList {
  std::array<T, N> items{};
  std::size_t count = 0;

  constexpr FixedList() = default;
  constexpr FixedList(std::initializer_list<T> list) {
    for (const T& item : list) items[count++] = item;
  }
  constexpr const T* begin() const { return items.data(); }
  constexpr const T* end() const { return items.data() + count; }
  constexpr std::size_t size() const { return count; }
  constexpr bool empty() const { return count == 0; }
  constexpr const T& operator[](std::size_t i) const { return items[i]; }
};

// The constants that make one trait.
struct TraitRecipe {
  struct Input {
    std::int32_t good = TempTradingGood::None;
    std::int32_t amount = 0;   // taken per cycle
    std::int32_t minimum = 0;  // needed in store for the cycle to succeed
  };
  struct Output {
    std::int32_t good = TempTradingGood::None;
    std::int32_t amount = 0;
  };
  struct SkillWeight {
    std::int32_t skill = 0;
    float weight = 1.0f;
  };

  std::int32_t iconNumber = 0;
  std::int32_t group = PlanetTraitGroup::None;
  std::int32_t music = 0;  // PlanetEconomyHost::Music::Enum
  FixedList<Input, 5> inputs;
  FixedList<Output, 4> outputs;
  double period = 1.0;          // days per cycle
  float applicantFactor = 1.0f;  // 1 leaves the job board's applicant count alone
  FixedList<SkillWeight, 3> skillWeights{};
  bool createsShipyard = false;
};

constexpr std::int32_t kTraitNameTextBase = 365;  // + trait index

// Every trait's constants, indexed by PlanetTraits::Enum.
const TraitRecipe& traitRecipe(std::int32_t trait);

class PlanetTrait {
public:
  virtual ~PlanetTrait() = default;
  virtual void applyToPlanet(PlanetEconomyHost& planet) {}
  virtual void onProductionDue(double time, PlanetEconomyHost& planet) {}
  virtual void startProduction(double time, PlanetEconomyHost& planet) {}

  bool productionStarted() const { return nextProductionTime != kProductionNotStarted; }
  bool isProductionDue(double time) const { return nextProductionTime <= time; }

  // Only the schedule is saved: the rest is rebuilt when the system is generated again.
  void save(OrvantaPB::PlanetTrait& message) const;
  void load(const OrvantaPB::PlanetTrait& message);

  std::int32_t brokenProductionCount = 0;
  double lastProductionTime = 0.0;
  std::int32_t nameTextId = 0;
  double nextProductionTime = kProductionNotStarted;
  std::int32_t traitIndex = PlanetTraits::None;
  std::int32_t iconNumber = 0;
  std::int32_t group = PlanetTraitGroup::None;

protected:
  void setIdentity(std::int32_t trait);
};

// The shared behaviour of the 36 traits, driven by their recipes.
class RecipePlanetTrait : public PlanetTrait {
public:
  void applyToPlanet(PlanetEconomyHost& planet) override;
  void onProductionDue(double time, PlanetEconomyHost& planet) override;
  void startProduction(double time, PlanetEconomyHost& planet) override;

protected:
  const TraitRecipe& recipe() const { return traitRecipe(traitIndex); }
  // One cycle from time x: take the inputs and schedule the next due time.
  void runCycle(double x, PlanetEconomyHost& planet);
};

template <PlanetTraits::Enum Trait> class PlanetTraitOf final : public RecipePlanetTrait {
public:
  PlanetTraitOf() { setIdentity(Trait); }
  // The trait definition's creator: a new trait, owned by the caller.
  static PlanetTrait* Create() { return new PlanetTraitOf(); }
  static const TraitGoodsList& GoodsList();
};

// The goods list of a trait, built on first request and shared.
const TraitGoodsList& traitGoodsList(std::int32_t trait);

template <PlanetTraits::Enum Trait> const TraitGoodsList& PlanetTraitOf<Trait>::GoodsList() { return traitGoodsList(Trait); }

using PlanetTraitAlienEngineering = PlanetTraitOf<PlanetTraits::AlienEngineeringTrait>;
using PlanetTraitArcadeHall = PlanetTraitOf<PlanetTraits::ArcadeHallTrait>;
using PlanetTraitArtistsGuild = PlanetTraitOf<PlanetTraits::ArtistsGuildTrait>;
using PlanetTraitBlackMarket = PlanetTraitOf<PlanetTraits::BlackMarketTrait>;
using PlanetTraitChemicalSynthesis = PlanetTraitOf<PlanetTraits::ChemicalSynthesisTrait>;
using PlanetTraitDiplomaticQuarters = PlanetTraitOf<PlanetTraits::DiplomaticQuartersTrait>;
using PlanetTraitEnergyProduction = PlanetTraitOf<PlanetTraits::EnergyProductionTrait>;
using PlanetTraitFarmingGrounds = PlanetTraitOf<PlanetTraits::FarmingGroundsTrait>;
using PlanetTraitFastfoodFranchise = PlanetTraitOf<PlanetTraits::FastfoodFranchiseTrait>;
using PlanetTraitFinancialDistrict = PlanetTraitOf<PlanetTraits::FinancialDistrictTrait>;
using PlanetTraitGemMining = PlanetTraitOf<PlanetTraits::GemMiningTrait>;
using PlanetTraitHighPopulation = PlanetTraitOf<PlanetTraits::HighPopulationTrait>;
using PlanetTraitIndustrialEngineering = PlanetTraitOf<PlanetTraits::IndustrialEngineeringTrait>;
using PlanetTraitInfirmary = PlanetTraitOf<PlanetTraits::InfirmaryTrait>;
using PlanetTraitIronMining = PlanetTraitOf<PlanetTraits::IronMiningTrait>;
using PlanetTraitLiquorMegastore = PlanetTraitOf<PlanetTraits::LiquorMegastoreTrait>;
using PlanetTraitLoveParks = PlanetTraitOf<PlanetTraits::LoveParksTrait>;
using PlanetTraitLuxuryOutlets = PlanetTraitOf<PlanetTraits::LuxuryOutletsTrait>;
using PlanetTraitMegaDisco = PlanetTraitOf<PlanetTraits::MegaDiscoTrait>;
using PlanetTraitMilitaryBarracks = PlanetTraitOf<PlanetTraits::MilitaryBarracksTrait>;
using PlanetTraitMineralMining = PlanetTraitOf<PlanetTraits::MineralMiningTrait>;
using PlanetTraitMolecularLaboratories = PlanetTraitOf<PlanetTraits::MolecularLaboratoriesTrait>;
using PlanetTraitNanotechFacility = PlanetTraitOf<PlanetTraits::NanotechFacilityTrait>;
using PlanetTraitPaperProduction = PlanetTraitOf<PlanetTraits::PaperProductionTrait>;
using PlanetTraitPrisonComplex = PlanetTraitOf<PlanetTraits::PrisonComplexTrait>;
using PlanetTraitReligiousSanctum = PlanetTraitOf<PlanetTraits::ReligiousSanctumTrait>;
using PlanetTraitRobotManufacture = PlanetTraitOf<PlanetTraits::RobotManufactureTrait>;
using PlanetTraitSecretSociety = PlanetTraitOf<PlanetTraits::SecretSocietyTrait>;
using PlanetTraitSeedsCloning = PlanetTraitOf<PlanetTraits::SeedsCloningTrait>;
using PlanetTraitShipyard = PlanetTraitOf<PlanetTraits::ShipyardTrait>;
using PlanetTraitTravelAgency = PlanetTraitOf<PlanetTraits::TravelAgencyTrait>;
using PlanetTraitWasteRecycling = PlanetTraitOf<PlanetTraits::WasteRecyclingTrait>;
using PlanetTraitWaterSpring = PlanetTraitOf<PlanetTraits::WaterSpringTrait>;
using PlanetTraitWeaponProduction = PlanetTraitOf<PlanetTraits::WeaponProductionTrait>;
using PlanetTraitWellnessCenter = PlanetTraitOf<PlanetTraits::WellnessCenterTrait>;
using PlanetTraitWoodProduction = PlanetTraitOf<PlanetTraits::WoodProductionTrait>;

}  // namespace Quill::FarlaneBase
