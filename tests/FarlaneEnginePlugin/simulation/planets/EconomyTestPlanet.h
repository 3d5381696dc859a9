#pragma once
// A planet stand-in for economy tests: a station with the game's 37 goods and a job board of
// its own, recording what traits ask of it.

#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/PlanetEconomyHost.h"
#include "simulation/planets/TradingStation.h"

#include <array>
#include <memory>
#include <vector>

namespace OrvantaTest {

// Filled once; the tables are read-only after their fill.
inline const Quill::FarlaneBase::EconomyTables& filledEconomyTables() {
  static Quill::FarlaneBase::EconomyTables::TooltipSignal requests;
  static const std::unique_ptr<Quill::FarlaneBase::EconomyTables> tables = [] {
    auto t = std::make_unique<Quill::FarlaneBase::EconomyTables>();
    std::int32_t counter = 1;
    t->fill(requests, counter);
    return t;
  }();
  return *tables;
}

// One entry per good of the tables, in id order, as the economy registers them.
inline void registerGoods(Quill::FarlaneBase::TradingStation& station) {
  for (const auto& good : filledEconomyTables().goods()) station.addMarketEntry(good.basePrice, good.quantity, good.factor);
}

class EconomyTestPlanet : public Quill::FarlaneBase::PlanetEconomyHost {
public:
  EconomyTestPlanet() : station(this, "Keeper") { registerGoods(station); }

  Quill::FarlaneBase::TradingStation* tradingStation() override { return hasStation ? &station : nullptr; }
  void addMusicType(std::int32_t theme) override { music.push_back(theme); }
  std::int32_t applicantCount() const override { return applicants; }
  void setApplicantCount(std::int32_t count) override { applicants = count; }
  void setSkillWeight(std::int32_t skill, float weight) override { skillWeights[static_cast<std::size_t>(skill)] = weight; }
  void createShipyard() override { ++shipyardsCreated; }
  void startTraitProduction() override { ++productionStarts; }

  Quill::FarlaneBase::TradingStation station;
  bool hasStation = true;
  std::vector<std::int32_t> music;
  std::int32_t applicants = 6;
  std::array<float, 8> skillWeights{1, 1, 1, 1, 1, 1, 1, 1};
  int shipyardsCreated = 0;
  int productionStarts = 0;
};

}  // namespace OrvantaTest
