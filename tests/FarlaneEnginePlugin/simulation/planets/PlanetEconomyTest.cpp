/*
 * Tests a planet built with an infirmary and a shipyard trait, and how those traits shape both the
 * body and its trading station. The traits set music themes, skill weights, the shipyard and the
 * opening stock. Production runs on a schedule that the station's daily update starts and the
 * planet's hourly update advances. The save record carries stocks, trait schedules and the ban
 * clock into a planet rebuilt through the same generation. The info text is checked line by line
 * against the station's entries.
 */
#include "simulation/planets/Planet.h"

#include "EconomyTestPlanet.h"
#include "orvanta.pb.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/TradingStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Quill::FarlaneBase::MusicType;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::FarlaneBase::PlanetTrait;
using Quill::FarlaneBase::PlanetTraits;
using Quill::FarlaneBase::TempTradingGood;
using Quill::FarlaneBase::TradingStation;

namespace {

// A planet with a market, traits applied as generation does.
struct MarketPlanet : OrvantaTest::StationPlanet {
  // Initialised before the constructor body runs, so the traits added there fill this very
  // station.
  TradingStation& station = StationPlanet::station();

  // Order matters: the tests read trait 0 as the infirmary and trait 1 as the shipyard, and each
  // addTrait must return a trait.
  MarketPlanet() {
    for (auto trait : {PlanetTraits::InfirmaryTrait, PlanetTraits::ShipyardTrait}) EXPECT_NE(addTrait(trait), nullptr);
  }
  float stock(std::int32_t good) const { return station.getStock(good); }
};

}  // namespace

TEST(PlanetEconomy, TraitsApplyToTheBodyAndItsMarket) {
  MarketPlanet m;
  EXPECT_EQ(m.station.planet(), m.planet);
  ASSERT_EQ(m.planet->getTraitCount(), 2u);
  EXPECT_EQ(m.planet->getTrait(0)->traitIndex, PlanetTraits::InfirmaryTrait);
  EXPECT_EQ(m.planet->getTrait(1)->traitIndex, PlanetTraits::ShipyardTrait);
  EXPECT_EQ(m.planet->getTrait(2), nullptr);
  // Infirmary's theme takes two slots; the shipyard's neutral theme marks none.
  EXPECT_EQ(m.planet->mMusicThemes[0], MusicType::HighTechMusic);
  EXPECT_EQ(m.planet->mMusicThemes[1], MusicType::HighTechMusic);
  EXPECT_EQ(m.planet->mMusicThemes[2], MusicType::NeutralMusic);
  EXPECT_EQ(m.planet->getSkillWeight(4), 4.0f);  // medic
  EXPECT_EQ(m.planet->getSkillWeight(0), 1.0f);
  ASSERT_NE(m.planet->getShipyard(), nullptr);
  EXPECT_EQ(m.planet->getShipyard()->mPriceFactor, 1.0f);
  EXPECT_GT(m.stock(TempTradingGood::ArtificialDNA), 0.0f);

  // Indices -1 and 99 are refused with nullptr and add nothing, so the count stays at two.
  EXPECT_EQ(m.planet->addTrait(OrvantaTest::filledEconomyTables(), -1), nullptr);
  EXPECT_EQ(m.planet->addTrait(OrvantaTest::filledEconomyTables(), 99), nullptr);
  EXPECT_EQ(m.planet->getTraitCount(), 2u);
}

TEST(PlanetEconomy, TraitsProduceOnTheirCycleThroughTheHourlyUpdate) {
  MarketPlanet m;
  PlanetTrait* infirmary = m.planet->getTrait(0);
  // Adding a trait fills stock but schedules nothing until the station's daily update.
  EXPECT_FALSE(infirmary->productionStarted());
  // The stocks the traits just filled make the station start them at its daily update.
  m.planet->update(0.25);
  m.station.dailyUpdate();
  // The first due times are counted from the planet clock of 0.25: the infirmary is due 0.5 later
  // at 0.75, and the shipyard 1.0 later at 1.25.
  EXPECT_EQ(infirmary->nextProductionTime, 0.75);
  EXPECT_EQ(m.planet->getTrait(1)->nextProductionTime, 1.25);

  // Room below the good's capacity, so every delivery shows.
  m.station.setStock(TempTradingGood::ArtificialDNA, 0.0f);
  // Read back rather than taken as zero, so the expectations below hold whatever setStock left.
  const float dna = m.stock(TempTradingGood::ArtificialDNA);
  const float medicine = m.stock(TempTradingGood::Medicine);
  // 0.5 is before the infirmary's 0.75, so nothing is produced yet.
  m.planet->update(0.5);
  EXPECT_EQ(m.stock(TempTradingGood::ArtificialDNA), dna);
  // At 0.75 the infirmary runs once: it adds 2 DNA, uses 1 Medicine and moves to 1.25, one 0.5
  // cycle on.
  m.planet->update(0.75);
  EXPECT_EQ(m.stock(TempTradingGood::ArtificialDNA), dna + 2.0f);
  EXPECT_EQ(m.stock(TempTradingGood::Medicine), medicine - 1.0f);
  EXPECT_EQ(infirmary->nextProductionTime, 1.25);

  // Both traits due at one instant run within the same update; a long jump catches up one
  // overdue cycle per update.
  const float iron = m.stock(TempTradingGood::Iron);
  // At 5.0 both traits are due at 1.25; the infirmary adds 2 more DNA (4 in all) and only steps to
  // 1.75, far short of 5.0.
  m.planet->update(5.0);
  EXPECT_EQ(m.stock(TempTradingGood::ArtificialDNA), dna + 4.0f);
  EXPECT_EQ(infirmary->nextProductionTime, 1.75);
  EXPECT_LT(m.stock(TempTradingGood::Iron), iron);
}

TEST(PlanetEconomy, MarketAndTraitScheduleSurviveSaveAndLoad) {
  MarketPlanet original;
  original.planet->update(0.25);
  original.station.dailyUpdate();
  original.planet->update(0.75);
  original.station.addStock(TempTradingGood::Wood, 12.8f);
  // This ban clock time of 0.8 is the current time the rebuilt planet reports after load.
  original.planet->updateBan(0.8);

  OrvantaPB::Planet record;
  original.planet->save(record);
  ASSERT_TRUE(record.has_trading_station());
  ASSERT_EQ(record.traits_size(), 2);
  // The infirmary's next slot after producing at 0.75.
  EXPECT_EQ(record.traits(0).next_production_time(), 1.25);
  std::string bytes;
  ASSERT_TRUE(record.SerializeToString(&bytes));

  // Rebuilt from generation: fresh market, traits applied again, not started.
  MarketPlanet rebuilt;
  OrvantaPB::Planet parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  // The rebuilt planet's traits are freshly applied and unstarted, so any schedule it has after
  // this comes from the record.
  rebuilt.planet->load(parsed);
  // The stocks come back as they ran, fractions included.
  for (std::int32_t good = 0; good < original.station.entryCount(); ++good)
    EXPECT_EQ(rebuilt.stock(good), original.stock(good)) << good;
  // 12.8 Wood was added, so a whole-number stock would mean the record rounded it.
  EXPECT_NE(rebuilt.stock(TempTradingGood::Wood), std::floor(rebuilt.stock(TempTradingGood::Wood)));
  EXPECT_EQ(rebuilt.station.changed(), original.station.changed());
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(rebuilt.planet->getTrait(i)->nextProductionTime,
              original.planet->getTrait(i)->nextProductionTime);
  EXPECT_EQ(rebuilt.planet->getCurrentTime(), 0.8);

  // Production carries on from the saved schedule.
  rebuilt.station.setStock(TempTradingGood::ArtificialDNA, 0.0f);
  const float dna = rebuilt.stock(TempTradingGood::ArtificialDNA);
  // Only the loaded 1.25 schedule can make this produce, since the rebuilt traits were never
  // started.
  rebuilt.planet->update(1.25);
  EXPECT_EQ(rebuilt.stock(TempTradingGood::ArtificialDNA), dna + 2.0f);
}

TEST(PlanetEconomy, FewerStoredSchedulesLeaveTheRestAsGenerated) {
  MarketPlanet m;
  OrvantaPB::Planet record;
  m.planet->save(record);
  // Drops the second trait's schedule and gives the first a 3.5, so load must apply each stored
  // schedule by position and leave the second as generated.
  record.mutable_traits()->RemoveLast();
  record.mutable_traits(0)->set_next_production_time(3.5);
  MarketPlanet rebuilt;
  rebuilt.planet->load(record);
  EXPECT_EQ(rebuilt.planet->getTrait(0)->nextProductionTime, 3.5);
  EXPECT_FALSE(rebuilt.planet->getTrait(1)->productionStarted());
}

TEST(PlanetEconomy, InfoListsTheMarketAndTheTraitsProductionRecord) {
  MarketPlanet m;
  m.planet->update(0.25);
  m.station.dailyUpdate();
  m.planet->update(0.75);
  m.station.setStock(TempTradingGood::Medicine, 0.0f);  // consumed here: listed even when empty
  m.station.setStock(TempTradingGood::Wood, 3.0f);      // neutral with stock: listed

  std::ostringstream out;
  // Asked at time 10.0; the infirmary last produced at 0.75, hence the 9.25 checked below.
  m.planet->info(out, OrvantaTest::filledEconomyTables(), nullptr, 10.0);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  // One stock line is expected for each good with stock above zero or marked Producer or Consumer,
  // whatever its amount.
  int expectedStockLines = 0;
  for (std::int32_t good = 0; good < m.station.entryCount(); ++good) {
    const auto& e = m.station.entry(good);
    if (e.stock > 0.0f || e.stockType == Quill::FarlaneBase::StockType::Producer ||
        e.stockType == Quill::FarlaneBase::StockType::Consumer)
      ++expectedStockLines;
  }
  // Five lines come besides the stock lines, among them the header with the planet's name, the
  // closing rule, and the empty string getline yields after the final blank line.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(expectedStockLines) + 2 + 2 + 1);
  EXPECT_EQ(lines.front(), "---------- Planet Vell ------------");
  auto has = [&lines](const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
  };
  EXPECT_TRUE(has("Stock of Good (C): 0"));
  EXPECT_TRUE(has("Stock of Good (N): 3"));
  EXPECT_TRUE(has("Trait : Broken production events: 0  Time since last successful: 9.25"));
  EXPECT_EQ(lines[lines.size() - 2], "-------------------------------------------");
  EXPECT_EQ(lines.back(), "");
}
