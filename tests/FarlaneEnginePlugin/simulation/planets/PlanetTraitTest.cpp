/*
 * Checks how a planet trait runs its production cycle, how applying it changes a planet, and that
 * every trait's goods list agrees with its recipe. Production tests create a bare trait through
 * its definition's creator and drive it with startProduction and onProductionDue against a test
 * planet's trading station. A successful cycle takes the inputs and schedules the next due time
 * one period later. A short cycle still takes what it can, counts as broken and waits three
 * periods. Apply tests add the trait to the planet and read back station entries, music themes,
 * the job board, skill weights and the shipyard.
 */
#include "simulation/planets/PlanetTrait.h"

#include "EconomyTestPlanet.h"
#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using namespace Quill::FarlaneBase;
using OrvantaTest::StationPlanet;
using G = TempTradingGood;
using Kind = TraitGoodsEntry::Kind;
using Skill = PlanetEconomyHost::Skill;

// Owns whatever the trait definition's creator returns; the table comes from the shared filled
// economy tables, so trait indices follow PlanetTraits.
std::unique_ptr<PlanetTrait> create(std::int32_t trait) {
  return std::unique_ptr<PlanetTrait>(OrvantaTest::filledEconomyTables().traitDefinition(trait).creator());
}

// AlienEngineering's inputs: Robots 2, Computers 4, Datastorage 3.
void stockAlienInputs(StationPlanet& p, float computers = 4.0f) {
  // Leaves a known remainder after one cycle: Robots 5 - 2 = 3, Datastorage 6 - 3 = 3, and
  // Computers at the default 4 - 4 = 0, so a second cycle finds Computers short.
  p.station().setStock(G::Robots, 5.0f);
  p.station().setStock(G::Computers, computers);
  p.station().setStock(G::Datastorage, 6.0f);
}

TEST(PlanetTraitProduction, FreshTraitIsNotStarted) {
  auto trait = create(PlanetTraits::AlienEngineeringTrait);
  // 9999999999.0 marks an unstarted trait; isProductionDue(1e9) is still false because 1e9 is
  // below it.
  EXPECT_EQ(trait->nextProductionTime, 9999999999.0);
  EXPECT_EQ(trait->lastProductionTime, 0.0);
  EXPECT_EQ(trait->brokenProductionCount, 0);
  EXPECT_FALSE(trait->productionStarted());
  EXPECT_FALSE(trait->isProductionDue(1e9));
}

TEST(PlanetTraitProduction, StartWithAllInputsTakesThemAndSchedulesOnePeriod) {
  StationPlanet p;
  stockAlienInputs(p);
  auto trait = create(PlanetTraits::AlienEngineeringTrait);
  // Start at 12 with a one-day period gives 13; lastProductionTime records the start because all
  // inputs were present.
  trait->startProduction(12.0, *p.planet);
  EXPECT_EQ(trait->nextProductionTime, 13.0);
  EXPECT_EQ(trait->lastProductionTime, 12.0);
  EXPECT_EQ(trait->brokenProductionCount, 0);
  EXPECT_EQ(p.station().getStock(G::Robots), 3.0f);
  EXPECT_EQ(p.station().getStock(G::Computers), 0.0f);
  EXPECT_EQ(p.station().getStock(G::Datastorage), 3.0f);
}

TEST(PlanetTraitProduction, ShortInputDelaysThreePeriodsAndStillConsumes) {
  StationPlanet p;
  stockAlienInputs(p, 3.0f);
  auto trait = create(PlanetTraits::AlienEngineeringTrait);
  // Computers 3 < 4 makes the cycle broken: next due is 12 + 3 * 1 = 15, lastProductionTime stays
  // 0, and the stock is still drained to 0.
  trait->startProduction(12.0, *p.planet);
  EXPECT_EQ(trait->brokenProductionCount, 1);
  EXPECT_EQ(trait->nextProductionTime, 15.0);
  EXPECT_EQ(trait->lastProductionTime, 0.0);
  EXPECT_EQ(p.station().getStock(G::Robots), 3.0f);
  EXPECT_EQ(p.station().getStock(G::Computers), 0.0f);
  EXPECT_EQ(p.station().getStock(G::Datastorage), 3.0f);
}

TEST(PlanetTraitProduction, SecondStartChangesNothing) {
  StationPlanet p;
  stockAlienInputs(p);
  auto trait = create(PlanetTraits::AlienEngineeringTrait);
  trait->startProduction(12.0, *p.planet);
  // startProduction on a started trait leaves the schedule and stocks alone, so Robots stays at 3
  // rather than dropping to 1.
  trait->startProduction(12.5, *p.planet);
  EXPECT_EQ(trait->nextProductionTime, 13.0);
  EXPECT_EQ(p.station().getStock(G::Robots), 3.0f);
}

TEST(PlanetTraitProduction, DueProductionAddsOutputsBeforeCheckingInputs) {
  StationPlanet p;
  stockAlienInputs(p);
  auto trait = create(PlanetTraits::AlienEngineeringTrait);
  trait->startProduction(12.0, *p.planet);
  // One below the Games capacity of 25, so the cycle's output must be capped at 25.
  p.station().setStock(G::Games, 24.0f);  // capacity 25
  // Called late at 13.4, but the next time counts from the scheduled 13: Computers are now 0, so
  // 13 + 3 = 16, and lastProductionTime keeps the successful 12.
  trait->onProductionDue(13.4, *p.planet);
  EXPECT_EQ(p.station().getStock(G::Games), 25.0f);
  // Computers ran out in the first cycle: this one is broken and counted from the due time.
  EXPECT_EQ(trait->brokenProductionCount, 1);
  EXPECT_EQ(trait->nextProductionTime, 16.0);
  EXPECT_EQ(trait->lastProductionTime, 12.0);
}

TEST(PlanetTraitProduction, OverduePlanetCatchesUpOneCyclePerUpdate) {
  StationPlanet p;
  auto trait = create(PlanetTraits::PaperProductionTrait);  // Water 1, Wood 1 -> Paper 2, half a day
  p.station().setStock(G::Water, 20.0f);
  p.station().setStock(G::Wood, 20.0f);
  trait->startProduction(1.0, *p.planet);
  int cycles = 0;
  // Each call advances exactly one period from the previous due time, never jumping to the call
  // time. Start 1.0 with a period of 0.5 is due at 1.5, 2.0, 2.5 and 3.0. Inputs go five times
  // (start plus four), so Water is 20 - 5 = 15, and Paper gets 4 * 2 = 8.
  while (trait->isProductionDue(3.0)) {
    trait->onProductionDue(3.0, *p.planet);
    ++cycles;
  }
  EXPECT_EQ(cycles, 4);  // due at 1.5, 2.0, 2.5, 3.0
  EXPECT_EQ(trait->nextProductionTime, 3.5);
  EXPECT_EQ(trait->lastProductionTime, 3.0);
  EXPECT_EQ(p.station().getStock(G::Paper), 8.0f);
  EXPECT_EQ(p.station().getStock(G::Water), 15.0f);
}

TEST(PlanetTraitProduction, SourceWithoutInputsProducesEveryThirdDay) {
  StationPlanet p;
  auto trait = create(PlanetTraits::EnergyProductionTrait);
  trait->startProduction(5.0, *p.planet);
  // The recipe keeps a third of a day as a float, so exact equality needs the same float-to-double
  // conversion rather than 1.0 / 3.0.
  const double third = static_cast<double>(1.0f / 3.0f);
  EXPECT_EQ(trait->nextProductionTime, 5.0 + third);
  EXPECT_NEAR(trait->nextProductionTime, 5.3333333, 1e-7);
  EXPECT_EQ(trait->lastProductionTime, 5.0);
  // Two due calls at the same time run two cycles: last becomes start plus two thirds and next
  // start plus three thirds.
  trait->onProductionDue(6.0, *p.planet);
  trait->onProductionDue(6.0, *p.planet);
  EXPECT_EQ(p.station().getStock(G::Energy), 6.0f);
  EXPECT_EQ(trait->lastProductionTime, 5.0 + third + third);
  EXPECT_EQ(trait->nextProductionTime, 5.0 + third + third + third);
  EXPECT_EQ(trait->brokenProductionCount, 0);
}

TEST(PlanetTraitProduction, WhiskeyIsNoConditionForLoveParks) {
  StationPlanet p;
  p.station().setStock(G::Fashion, 2.0f);
  p.station().setStock(G::Jewlery, 3.0f);
  auto trait = create(PlanetTraits::LoveParksTrait);
  // Whiskey is absent from the station, yet the cycle is not broken and the normal period of 2 is
  // used.
  trait->startProduction(0.0, *p.planet);
  EXPECT_EQ(trait->brokenProductionCount, 0);
  EXPECT_EQ(trait->nextProductionTime, 2.0);
  EXPECT_EQ(p.station().getStock(G::Whiskey), 0.0f);
  EXPECT_EQ(p.station().getStock(G::Fashion), 0.0f);
}

TEST(PlanetTraitProduction, ConsumerWithoutOutputsOnlyRunsItsCycle) {
  StationPlanet p;
  auto trait = create(PlanetTraits::ArcadeHallTrait);  // Games 3, Computers 1
  p.station().setStock(G::Games, 6.0f);
  p.station().setStock(G::Computers, 2.0f);
  // Stocks hold exactly two cycles of Games 3 and Computers 1: the start takes 6 to 3, and the due
  // call at 1 takes 3 to 0.
  trait->startProduction(0.0, *p.planet);
  trait->onProductionDue(1.0, *p.planet);
  EXPECT_EQ(trait->brokenProductionCount, 0);
  EXPECT_EQ(p.station().getStock(G::Games), 0.0f);
  // The third cycle is short, so it is broken and next due is 2 + 3 * 1 = 5.
  trait->onProductionDue(2.0, *p.planet);
  EXPECT_EQ(trait->brokenProductionCount, 1);
  EXPECT_EQ(trait->nextProductionTime, 5.0);
}

TEST(PlanetTraitProduction, PlanetWithoutStationFindsEveryInputShort) {
  // Without a station every input reads as short, so each cycle is broken.
  StationPlanet p(StationPlanet::WithoutMarket);
  auto trait = create(PlanetTraits::RobotManufactureTrait);
  trait->startProduction(2.0, *p.planet);
  EXPECT_EQ(trait->brokenProductionCount, 1);
  // The broken delay is three periods: 2.0 + 1.5 implies a period of 0.5.
  EXPECT_EQ(trait->nextProductionTime, 3.5);
  trait->onProductionDue(3.5, *p.planet);
  EXPECT_EQ(trait->brokenProductionCount, 2);
}

TEST(PlanetTraitProduction, SavedScheduleResumesInARebuiltTrait) {
  StationPlanet p;
  auto running = create(PlanetTraits::WaterSpringTrait);
  running->startProduction(7.25, *p.planet);
  OrvantaPB::PlanetTrait record;
  // Round-trips the record through protobuf bytes, so only serialized fields reach the rebuilt
  // trait.
  running->save(record);
  OrvantaPB::PlanetTrait parsed;
  ASSERT_TRUE(parsed.ParseFromString(record.SerializeAsString()));

  auto rebuilt = create(PlanetTraits::WaterSpringTrait);
  rebuilt->load(parsed);
  EXPECT_EQ(rebuilt->nextProductionTime, running->nextProductionTime);
  // load restores the schedule but not lastProductionTime, which reads back as 0.
  EXPECT_EQ(rebuilt->lastProductionTime, 0.0);
  // A trait saved before it started stays unstarted and still starts later.
  auto idle = create(PlanetTraits::WaterSpringTrait);
  OrvantaPB::PlanetTrait idleRecord;
  // The saved record holds the unstarted marker, so loading it keeps the trait startable.
  idle->save(idleRecord);
  auto idleLoaded = create(PlanetTraits::WaterSpringTrait);
  idleLoaded->load(idleRecord);
  EXPECT_FALSE(idleLoaded->productionStarted());
  idleLoaded->startProduction(1.0, *p.planet);
  EXPECT_TRUE(idleLoaded->productionStarted());
}

TEST(PlanetTraitApply, MarksGoodsAndFillsTheirStocks) {
  StationPlanet p;
  // addTrait applies the trait's effects immediately and returns the trait it added.
  PlanetTrait* trait = p.addTrait(PlanetTraits::AlienEngineeringTrait);
  ASSERT_NE(trait, nullptr);
  const TradingStation& s = p.station();
  for (std::int32_t good : {G::Robots, G::Computers, G::Datastorage}) {
    EXPECT_EQ(s.entry(good).stockType, StockType::Consumer);
    // Each input good is marked Consumer and filled to a quarter of its maximum stock.
    EXPECT_FLOAT_EQ(s.getStock(good), 0.25f * s.entry(good).maxStock);
  }
  EXPECT_EQ(s.entry(G::Games).stockType, StockType::Producer);
  // The output is filled to half of 25. Its price is interpolated from 0.9 toward 0.6 at 0.5, so
  // 0.75 * 1375 = 1031.25.
  EXPECT_FLOAT_EQ(s.getStock(G::Games), 12.5f);
  EXPECT_FLOAT_EQ(s.entry(G::Games).price, (0.9f + (0.6f - 0.9f) * 0.5f) * 1375.0f);
  EXPECT_EQ(s.entry(G::Art).stockType, StockType::Neutral);
  EXPECT_TRUE(s.changed());
  // A theme fills two free music slots.
  EXPECT_EQ(p.planet->mMusicThemes[0], MusicType::HighTechMusic);
  EXPECT_EQ(p.planet->mMusicThemes[1], MusicType::HighTechMusic);
  EXPECT_EQ(p.planet->mMusicThemes[2], MusicType::NeutralMusic);
  // The board's default of five applicants is scaled by 0.5 and truncated: 2.5 becomes 2.
  EXPECT_EQ(p.planet->applicantCount(), 2);  // half the board's five, rounded down
  EXPECT_EQ(p.planet->getSkillWeight(Skill::DoScienceSkill), 4.0f);
  EXPECT_EQ(trait->nextProductionTime, 9999999999.0);  // applying does not start production
}

TEST(PlanetTraitApply, JobBoardAndShipyardEffects) {
  StationPlanet crowded;
  crowded.addTrait(PlanetTraits::HighPopulationTrait);
  EXPECT_EQ(crowded.planet->applicantCount(), 10);
  EXPECT_EQ(crowded.planet->getSkillWeight(Skill::PilotingSkill), 5.0f);
  EXPECT_EQ(crowded.planet->getSkillWeight(Skill::CleaningSkill), 2.0f);
  EXPECT_EQ(crowded.planet->getSkillWeight(Skill::RepairingSkill), 2.0f);
  EXPECT_EQ(crowded.planet->getSkillWeight(Skill::CookingSkill), 1.0f);
  // Factors compound in the order the traits were applied.
  crowded.addTrait(PlanetTraits::AlienEngineeringTrait);
  // Applicant factors multiply in apply order: HighPopulation's 10 halved by AlienEngineering
  // gives 5.
  EXPECT_EQ(crowded.planet->applicantCount(), 5);

  StationPlanet docks;
  EXPECT_EQ(docks.planet->getShipyard(), nullptr);
  // Before this no shipyard exists; the trait creates an empty one with price factor 1 and leaves
  // applicants at 5.
  docks.addTrait(PlanetTraits::ShipyardTrait);
  ASSERT_NE(docks.planet->getShipyard(), nullptr);
  EXPECT_TRUE(docks.planet->getShipyard()->roomOffers().empty());
  EXPECT_TRUE(docks.planet->getShipyard()->shipOffers().empty());
  EXPECT_EQ(docks.planet->getShipyard()->mPriceFactor, 1.0f);
  EXPECT_EQ(docks.planet->applicantCount(), 5);

  StationPlanet market;
  market.addTrait(PlanetTraits::BlackMarketTrait);
  EXPECT_EQ(market.planet->getSkillWeight(Skill::ManTurretSkill), 4.0f);
  EXPECT_EQ(market.planet->getSkillWeight(Skill::HackingSkill), 2.0f);
  EXPECT_EQ(market.planet->mMusicThemes[0], MusicType::PiratesMusic);
}

TEST(PlanetTraitApply, TraitOnAPlanetWithoutStationOnlyChangesThePlanet) {
  StationPlanet p(StationPlanet::WithoutMarket);
  // Without a station the trait still sets skill weights and counts as a trait, but creates no
  // station.
  p.addTrait(PlanetTraits::InfirmaryTrait);
  EXPECT_EQ(p.planet->getSkillWeight(Skill::MedicSkill), 4.0f);
  EXPECT_EQ(p.planet->tradingStation(), nullptr);
  EXPECT_EQ(p.planet->getTraitCount(), 1u);
}

TEST(PlanetTraitGoodsLists, AlienEngineeringListsMarketGoodsThenItsClaims) {
  // Order matters for the comparison: recipe inputs, then outputs, then non-market claims. Claims
  // with no good use -1, and SkillWeight entries carry the skill in the good field.
  const TraitGoodsList expected{{G::Robots, Kind::MarketGood, StockType::Consumer},
                                {G::Computers, Kind::MarketGood, StockType::Consumer},
                                {G::Datastorage, Kind::MarketGood, StockType::Consumer},
                                {G::Games, Kind::MarketGood, StockType::Producer},
                                {-1, Kind::ApplicantCount, StockType::Producer},
                                {Skill::DoScienceSkill, Kind::SkillWeight, StockType::Neutral}};
  EXPECT_EQ(PlanetTraitAlienEngineering::GoodsList(), expected);
  const TraitGoodsList shipyard{{G::Iron, Kind::MarketGood, StockType::Consumer},
                                {G::Tools, Kind::MarketGood, StockType::Consumer},
                                {-1, Kind::Shipyard, StockType::Neutral}};
  EXPECT_EQ(PlanetTraitShipyard::GoodsList(), shipyard);
}

TEST(PlanetTraitGoodsLists, EveryTraitIsConsistentWithItsDefinition) {
  const auto& tables = OrvantaTest::filledEconomyTables();
  std::set<std::int32_t> icons;
  // Checks every trait index against its definition and recipe; SCOPED_TRACE names the failing
  // index.
  for (std::int32_t t = 0; t < kPlanetTraitCount; ++t) {
    SCOPED_TRACE(t);
    const PlanetTraitDefinition& definition = tables.traitDefinition(t);
    auto trait = create(t);
    EXPECT_EQ(trait->traitIndex, t);
    // Name text ids are consecutive from 365, one per trait.
    EXPECT_EQ(trait->nameTextId, 365 + t);
    EXPECT_GE(trait->group, PlanetTraitGroup::Resource);
    EXPECT_LE(trait->group, PlanetTraitGroup::Luxury);
    icons.insert(trait->iconNumber);
    // The definition's list is the class's own shared list.
    const TraitGoodsList* list = definition.goodsList();
    // The definition must point at the same shared list object, not a copy with equal contents.
    EXPECT_EQ(list, &traitGoodsList(t));
    EXPECT_EQ(definition.valueA, 1);
    EXPECT_EQ(definition.valueB, 10);

    const TraitRecipe& r = traitRecipe(t);
    // Only sources without inputs may use the float third of a day; every other recipe uses 0.5, 1
    // or 2.
    EXPECT_TRUE(r.period == 0.5 || r.period == 1.0 || r.period == 2.0 ||
                (r.inputs.empty() && r.period == static_cast<double>(1.0f / 3.0f)));
    EXPECT_FALSE(r.inputs.empty() && r.outputs.empty());
    // A trait never both produces and consumes a good, and lists market goods first.
    std::set<std::int32_t> consumed;
    for (const auto& input : r.inputs) {
      EXPECT_LT(input.good, kGoodCount);
      EXPECT_GT(input.amount, 0);
      EXPECT_LE(input.minimum, input.amount);
      consumed.insert(input.good);
    }
    for (const auto& output : r.outputs) {
      EXPECT_LT(output.good, kGoodCount);
      EXPECT_GT(output.amount, 0);
      EXPECT_EQ(consumed.count(output.good), 0u);
    }
    ASSERT_GE(list->size(), r.inputs.size() + r.outputs.size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      // MarketGood entries are exactly the first inputs-plus-outputs positions, so market goods
      // never follow claims.
      EXPECT_EQ((*list)[i].kind == Kind::MarketGood, i < r.inputs.size() + r.outputs.size());
    }
  }
  // The set removes duplicates, so its size equals the trait count only if every icon number is
  // distinct.
  EXPECT_EQ(icons.size(), static_cast<std::size_t>(kPlanetTraitCount));  // one icon per trait
}

}  // namespace
