/*
 * Defines the fixed production recipe of each planet trait and runs a trait's production schedule
 * against its planet's trading station. recipes() holds one recipe per trait number, and
 * traitGoodsList derives once, from each recipe, the goods and planet effects that trait touches.
 * RecipePlanetTrait::applyToPlanet applies a recipe's one-time effects through PlanetEconomyHost;
 * startProduction then opens the first cycle, and each onProductionDue adds the outputs and opens
 * the next cycle from the due time. Inputs are deducted when a cycle opens and outputs added when
 * it is due, while traits without inputs just repeat on their period. Only nextProductionTime is
 * saved and loaded.
 */
#include "simulation/planets/PlanetTrait.h"

#include "simulation/planets/PlanetEconomyHost.h"
#include "simulation/planets/TradingStation.h"

#include "orvanta.pb.h"


namespace Quill::FarlaneBase {

namespace {

using G = TempTradingGood;
using Group = PlanetTraitGroup;
using Music = PlanetEconomyHost::Music;
using Skill = PlanetEconomyHost::Skill;

// Traits without inputs produce three times a day; the third is the single-precision one.
constexpr double kThirdDay = static_cast<double>(1.0f / 3.0f);

// Builds an input whose required minimum and deducted amount are both amount, so a cycle needs the
// full amount in stock; the LoveParks Whiskey entry is written out instead to set the minimum to
// 0.
constexpr TraitRecipe::Input in(std::int32_t good, std::int32_t amount) { return {good, amount, amount}; }
// An output adds amount of the good to the station each time production is due.
constexpr TraitRecipe::Output out(std::int32_t good, std::int32_t amount) { return {good, amount}; }

// Indexed by PlanetTraits::Enum.
// icon, group, music, inputs {good, amount}, outputs {good, amount}, period in days,
// then where they differ from the defaults: applicant factor, skill weights, shipyard
// clang-format off
const std::array<TraitRecipe, kPlanetTraitCount>& recipes() {
  // Built on first call and kept for the program's life. Rows are read by trait number through
  // traitRecipe, so they must stay in PlanetTraits::Enum order. Trailing fields only where given:
  // period in days, applicant factor (e.g. HighPopulation 2.0 doubles the applicant count,
  // AlienEngineering 0.5 halves it), skill weights, and the shipyard flag set only by Shipyard.
  static const std::array<TraitRecipe, kPlanetTraitCount> table = {{
    /* AlienEngineering */      {186, Group::Hightech, Music::HighTechMusic, {in(G::Robots, 2), in(G::Computers, 4), in(G::Datastorage, 3)}, {out(G::Games, 2)}, 1.0, 0.5f, {{Skill::DoScienceSkill, 4.0f}}},
    /* ArcadeHall */            {173, Group::Entertainment, Music::HighTechMusic, {in(G::Games, 3), in(G::Computers, 1)}, {}, 1.0},
    /* ArtistsGuild */          {188, Group::Luxury, Music::WellnessMusic, {in(G::Wine, 2), in(G::Paper, 1)}, {out(G::Books, 3), out(G::Art, 2)}, 1.0},
    /* BlackMarket */           {193, Group::Blackmarket, Music::PiratesMusic, {in(G::ArtificialDNA, 1)}, {out(G::Secrets, 2)}, 0.5, 1.0f, {{Skill::ManTurretSkill, 4.0f}, {Skill::HackingSkill, 2.0f}}},
    /* ChemicalSynthesis */     {164, Group::Resource, Music::HighTechMusic, {in(G::Energy, 1), in(G::Minerals, 6)}, {out(G::Chemicals, 6), out(G::EnergyDrinks, 3)}, 2.0, 1.0f, {{Skill::DoScienceSkill, 4.0f}}},
    /* DiplomaticQuarters */    {169, Group::Community, Music::NeutralMusic, {in(G::Coffee, 2), in(G::Paper, 2)}, {}, 1.0},
    /* EnergyProduction */      {160, Group::Resource, Music::NeutralMusic, {}, {out(G::Energy, 3)}, kThirdDay},
    /* FarmingGrounds */        {181, Group::Lowtech, Music::AgricultureMusic, {in(G::Water, 2), in(G::Seeds, 1), in(G::Fertilizer, 2)}, {out(G::Food, 2), out(G::Textiles, 2), out(G::Tobacco, 2), out(G::Coffee, 2)}, 0.5},
    /* FastfoodFranchise */     {187, Group::Lowtech, Music::NeutralMusic, {in(G::Food, 3), in(G::Coffee, 1)}, {out(G::Waste, 3)}, 1.0},
    /* FinancialDistrict */     {170, Group::Community, Music::NeutralMusic, {in(G::Computers, 1), in(G::Art, 5)}, {}, 2.0},
    /* GemMining */             {162, Group::Resource, Music::NeutralMusic, {in(G::Energy, 2), in(G::Tools, 1)}, {out(G::Gems, 2)}, 1.0},
    /* HighPopulation */        {168, Group::Community, Music::NeutralMusic, {in(G::Water, 1), in(G::Energy, 1), in(G::Medicine, 1)}, {out(G::Waste, 1)}, 0.5, 2.0f, {{Skill::PilotingSkill, 5.0f}, {Skill::CleaningSkill, 2.0f}, {Skill::RepairingSkill, 2.0f}}},
    /* IndustrialEngineering */ {180, Group::Hightech, Music::HighTechMusic, {in(G::Energy, 1), in(G::Iron, 2)}, {out(G::Tools, 3), out(G::Waste, 3)}, 0.5},
    /* Infirmary */             {167, Group::Community, Music::HighTechMusic, {in(G::Medicine, 1)}, {out(G::ArtificialDNA, 2)}, 0.5, 1.0f, {{Skill::MedicSkill, 4.0f}}},
    /* IronMining */            {161, Group::Resource, Music::HighTechMusic, {in(G::Energy, 1)}, {out(G::Iron, 3)}, 0.5},
    /* LiquorMegastore */       {182, Group::Luxury, Music::PiratesMusic, {in(G::Water, 1), in(G::Chemicals, 1)}, {out(G::Whiskey, 3), out(G::Wine, 5), out(G::Beer, 2)}, 2.0},
    // Whiskey is welcome but not needed: the parks open without it.
    /* LoveParks */             {190, Group::Luxury, Music::WellnessMusic, {in(G::Fashion, 2), in(G::Jewlery, 3), TraitRecipe::Input{G::Whiskey, 3, 0}}, {out(G::Waste, 3), out(G::EroticMagazines, 5)}, 2.0},
    /* LuxuryOutlets */         {183, Group::Luxury, Music::NeutralMusic, {in(G::Gems, 2), in(G::Textiles, 3)}, {out(G::Fashion, 3), out(G::Jewlery, 3)}, 1.0},
    /* MegaDisco */             {184, Group::Entertainment, Music::PiratesMusic, {in(G::Tobacco, 3), in(G::Beer, 4), in(G::EnergyDrinks, 2)}, {out(G::Waste, 4)}, 1.0},
    /* MilitaryBarracks */      {171, Group::Military, Music::PiratesMusic, {in(G::Whiskey, 1), in(G::Weapons, 1)}, {}, 0.5, 1.0f, {{Skill::ManTurretSkill, 4.0f}}},
    /* MineralMining */         {163, Group::Resource, Music::NeutralMusic, {in(G::Energy, 1), in(G::Tools, 1)}, {out(G::Minerals, 3)}, 0.5},
    /* MolecularLaboratories */ {176, Group::Hightech, Music::HighTechMusic, {in(G::Energy, 2), in(G::Chemicals, 4)}, {out(G::Medicine, 5), out(G::Cosmetics, 3), out(G::Narcotics, 2)}, 2.0, 1.0f, {{Skill::DoScienceSkill, 4.0f}}},
    /* NanotechFacility */      {179, Group::Hightech, Music::HighTechMusic, {in(G::Minerals, 2), in(G::Chemicals, 1)}, {out(G::Computers, 4), out(G::Datastorage, 3)}, 1.0, 1.0f, {{Skill::DoScienceSkill, 4.0f}}},
    /* PaperProduction */       {192, Group::Lowtech, Music::NeutralMusic, {in(G::Water, 1), in(G::Wood, 1)}, {out(G::Paper, 2)}, 0.5},
    /* PrisonComplex */         {191, Group::Military, Music::PiratesMusic, {in(G::Soap, 1), in(G::EroticMagazines, 2)}, {out(G::Souvenirs, 2)}, 0.5, 1.0f, {{Skill::ManTurretSkill, 4.0f}}},
    /* ReligiousSanctum */      {174, Group::Community, Music::WellnessMusic, {in(G::Books, 2), in(G::Wine, 1)}, {}, 1.0},
    /* RobotManufacture */      {178, Group::Hightech, Music::HighTechMusic, {in(G::Iron, 1), in(G::Tools, 1)}, {out(G::Robots, 3)}, 0.5},
    /* SecretSociety */         {175, Group::Community, Music::PiratesMusic, {in(G::Weapons, 1), in(G::Fashion, 3), in(G::Jewlery, 2), in(G::Narcotics, 2), in(G::Secrets, 1)}, {}, 1.0},
    /* SeedsCloning */          {165, Group::Resource, Music::AgricultureMusic, {in(G::Water, 2), in(G::Tools, 1)}, {out(G::Seeds, 7)}, 2.0},
    /* Shipyard */              {166, Group::Shipyard, Music::NeutralMusic, {in(G::Iron, 1), in(G::Tools, 4)}, {}, 1.0, 1.0f, {}, true},
    /* TravelAgency */          {189, Group::Entertainment, Music::NeutralMusic, {in(G::Computers, 1), in(G::Souvenirs, 3)}, {}, 1.0},
    /* WasteRecycling */        {185, Group::Lowtech, Music::NeutralMusic, {in(G::Waste, 6)}, {out(G::Fertilizer, 2), out(G::Soap, 2)}, 0.5},
    /* WaterSpring */           {158, Group::Resource, Music::NeutralMusic, {}, {out(G::Water, 3)}, kThirdDay},
    /* WeaponProduction */      {177, Group::Military, Music::PiratesMusic, {in(G::Robots, 2), in(G::Energy, 1)}, {out(G::Weapons, 3)}, 1.0},
    /* WellnessCenter */        {172, Group::Entertainment, Music::WellnessMusic, {in(G::Water, 1), in(G::Cosmetics, 2)}, {}, 1.0},
    /* WoodProduction */        {159, Group::Resource, Music::AgricultureMusic, {in(G::Water, 2), in(G::Seeds, 2)}, {out(G::Wood, 2)}, 1.0},
  }};
  // Returns a reference to the static table, valid for every later call.
  return table;
}
// clang-format on

TraitGoodsList buildGoodsList(const TraitRecipe& r) {
  using Kind = TraitGoodsEntry::Kind;
  // Entries come in a fixed order: inputs as consumer goods, outputs as producer goods, then the
  // applicant entry, the skill entries and the shipyard entry; non-goods entries carry -1 or a
  // skill number in the good slot.
  TraitGoodsList list;
  for (const auto& input : r.inputs) list.push_back({input.good, Kind::MarketGood, StockType::Consumer});
  for (const auto& output : r.outputs) list.push_back({output.good, Kind::MarketGood, StockType::Producer});
  // Changing the applicant count is shared; a skill weight or a shipyard is claimed alone.
  if (r.applicantFactor != 1.0f) list.push_back({-1, Kind::ApplicantCount, StockType::Producer});
  // One entry per skill weight, with the skill number in the good slot.
  for (const auto& skill : r.skillWeights) list.push_back({skill.skill, Kind::SkillWeight, StockType::Neutral});
  if (r.createsShipyard) list.push_back({-1, Kind::Shipyard, StockType::Neutral});
  return list;
}

}  // namespace

// No range check: trait must lie in 0..kPlanetTraitCount-1 or the array is read out of bounds.
const TraitRecipe& traitRecipe(std::int32_t trait) { return recipes()[static_cast<std::size_t>(trait)]; }

const TraitGoodsList& traitGoodsList(std::int32_t trait) {
  // The lambda runs once, on the first call (a function-local static), building the lists of all
  // traits together; later calls only index the array.
  static const std::array<TraitGoodsList, kPlanetTraitCount> lists = [] {
    std::array<TraitGoodsList, kPlanetTraitCount> all;
    for (std::int32_t t = 0; t < kPlanetTraitCount; ++t) all[static_cast<std::size_t>(t)] = buildGoodsList(traitRecipe(t));
    return all;
  }();
  return lists[static_cast<std::size_t>(trait)];
}

// Sets the trait's identity from its recipe and clears the production state. Name text ids follow
// trait order, kTraitNameTextBase + trait.
void PlanetTrait::setIdentity(std::int32_t trait) {
  const TraitRecipe& r = traitRecipe(trait);
  traitIndex = trait;
  nameTextId = kTraitNameTextBase + trait;
  iconNumber = r.iconNumber;
  group = r.group;
  brokenProductionCount = 0;
  lastProductionTime = 0.0;
  nextProductionTime = kProductionNotStarted;
}

// Only the next due time is written; lastProductionTime and brokenProductionCount are not saved.
void PlanetTrait::save(OrvantaPB::PlanetTrait& message) const { message.set_next_production_time(nextProductionTime); }

void PlanetTrait::load(const OrvantaPB::PlanetTrait& message) {
  // When the field is absent the current value stays, e.g. the kProductionNotStarted set by
  // setIdentity.
  if (message.has_next_production_time()) nextProductionTime = message.next_production_time();
}

void RecipePlanetTrait::applyToPlanet(PlanetEconomyHost& planet) {
  const TraitRecipe& r = recipe();
  planet.addMusicType(r.music);
  if (TradingStation* station = planet.tradingStation()) {
    for (const auto& input : r.inputs) {
      station->setStockType(input.good, StockType::Consumer);
      station->addStockFraction(input.good, 0.25f);
    }
    for (const auto& output : r.outputs) {
      station->setStockType(output.good, StockType::Producer);
      station->addStockFraction(output.good, 0.5f);
    }
  }
  if (r.applicantFactor != 1.0f) {
    // The product is truncated toward zero: 5 applicants × 0.5 gives 2, 3 × 2.0 gives 6.
    planet.setApplicantCount(static_cast<std::int32_t>(static_cast<float>(planet.applicantCount()) * r.applicantFactor));
  }
  for (const auto& skill : r.skillWeights) planet.setSkillWeight(skill.skill, skill.weight);
  if (r.createsShipyard) planet.createShipyard();
}

// Opens a cycle at time x. Each input is checked against its minimum, and without a station every
// stock counts as 0, so only minimum-0 inputs pass. Example with period 0.5 at x = 10: inputs
// present gives next 10.5 and last 10; short inputs give next 11.5 and one more broken count, last
// unchanged. Full input amounts are then deducted in both cases when a station exists.
void RecipePlanetTrait::runCycle(double x, PlanetEconomyHost& planet) {
  const TraitRecipe& r = recipe();
  TradingStation* station = planet.tradingStation();
  bool inputsPresent = true;
  for (const auto& input : r.inputs) {
    const float stock = station ? station->getStock(input.good) : 0.0f;
    // Stops at the first input below its minimum; later inputs are not checked.
    if (stock < static_cast<float>(input.minimum)) {
      inputsPresent = false;
      break;
    }
  }
  if (inputsPresent) {
    nextProductionTime = x + r.period;
    lastProductionTime = x;
  } else {
    // A short input is no failure: the cycle just lasts three periods.
    ++brokenProductionCount;
    nextProductionTime = x + 3.0 * r.period;
  }
  // Without a station the schedule still advances but no stock changes.
  if (!station) return;
  for (const auto& input : r.inputs) station->addStock(input.good, -static_cast<float>(input.amount));
}

// Adds every output to the station whether or not the cycle now ending found its inputs. The next
// cycle is then opened at nextProductionTime rather than at time. Example for WaterSpring due at
// 1.0: three water added, next due at 1.0 plus a third of a day.
void RecipePlanetTrait::onProductionDue(double time, PlanetEconomyHost& planet) {
  const TraitRecipe& r = recipe();
  if (TradingStation* station = planet.tradingStation()) {
    for (const auto& output : r.outputs) station->addStock(output.good, static_cast<float>(output.amount));
  }
  if (r.inputs.empty()) {
    // A source without inputs has no cycle: it just produces again after its period.
    lastProductionTime = nextProductionTime;
    nextProductionTime += r.period;
    return;
  }
  // The schedule runs from the due time, not from the clock, so an overdue planet catches up.
  runCycle(nextProductionTime, planet);
}

// Guarded by productionStarted(), so repeated calls do not reschedule. Sources without inputs
// first produce one period after time; recipe traits open a cycle at once, deducting their inputs
// now.
void RecipePlanetTrait::startProduction(double time, PlanetEconomyHost& planet) {
  if (productionStarted()) return;
  const TraitRecipe& r = recipe();
  if (r.inputs.empty()) {
    nextProductionTime = time + r.period;
    lastProductionTime = time;
    return;
  }
  runCycle(time, planet);
}

}  // namespace Quill::FarlaneBase
