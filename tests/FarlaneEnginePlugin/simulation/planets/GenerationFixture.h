/*
 * Supplies a solar system generation test with an empty sun, an economy holding the filled goods,
 * a ship catalogue filled once, an hour signal, a body list and English texts, all wired into one
 * generation target. A recording host logs each world call generation makes, in order, with the
 * seed and ring counts it reports. `generate` passes the record together with the tables' type for
 * `record.type`, and the helpers then read planets and their traits from the sun.
 */
#pragma once
// One empty active system with the world's parts that generation fills: the economy with its
// goods, the sun, the ship catalogue and the clock's hour, and a record of the world calls.

#include "EconomyTestPlanet.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarSystemGenerator.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "support/LocaTexts.h"

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace OrvantaTest {

inline const Quill::FarlaneBase::SpaceShipCatalogue& filledShipCatalogue() {
  static Quill::FarlaneBase::TooltipRequestSignal requests;
  // Filled once on first use. The request signal is static because `fill` receives its address,
  // and it must live as long as the catalogue.
  static const std::unique_ptr<Quill::FarlaneBase::SpaceShipCatalogue> catalogue = [] {
    auto c = std::make_unique<Quill::FarlaneBase::SpaceShipCatalogue>();
    int counter = 1;
    c->fill(counter, &requests, nullptr, {});
    return c;
  }();
  return *catalogue;
}

// The world calls of one generation, in order.
struct RecordingGenerationHost : Quill::FarlaneBase::SolarSystemGenerationHost {
  // Records the generation's seed and per-ring planet counts along with the call, so tests can
  // check both.
  void setGeneratedSystem(std::uint32_t s, const std::array<std::int32_t, 3>& counts) override {
    calls.push_back("system");
    seed = s;
    ringCounts = counts;
  }
  void initBulletinBoards() override { calls.push_back("bulletin boards"); }
  void linkStationActivities() override { calls.push_back("station activities"); }

  std::vector<std::string> calls;
  std::uint32_t seed = 0;
  std::array<std::int32_t, 3> ringCounts{};
};

struct GeneratedSystem {
  // The version is copied into the target for generation to read; it defaults to 20.
  explicit GeneratedSystem(std::int32_t version = 20) {
    economy.addGoods(filledEconomyTables());
    target.sun = &sun;
    target.economy = &economy;
    target.shipCatalogue = &filledShipCatalogue();
    target.hourSignal = &hourSignal;
    target.planetaryObjects = &bodies;
    target.texts = Quill::FarlaneBase::TextLookup(&englishLocaText, nullptr);
    target.host = &host;
    target.worldGenerationVersion = version;
  }

  void generate(const Quill::FarlaneBase::SolarSystemRecord& record,
                Quill::FarlaneBase::SolarSystemGenerator::DebugCallback debug = {}) {
    // The system type comes from the shared tables at the record's type index, so the record alone
    // chooses its rules.
    Quill::FarlaneBase::SolarSystemGenerator::generateSolarSystem(
        target, record, filledEconomyTables().solarSystemType(record.type), debug);
  }

  Quill::FarlaneBase::PlanetaryObject& planet(std::size_t n) { return *sun.getChild(n); }
  std::size_t planetCount() const { return sun.getChildCount(); }

  // Traits of planet n in slot order.
  std::vector<std::int32_t> traits(std::size_t n) {
    std::vector<std::int32_t> result;
    const auto& p = planet(n);
    for (std::size_t t = 0; t < p.getTraitCount(); ++t) result.push_back(p.getTrait(t)->traitIndex);
    return result;
  }

  // The sun is built in place, and generated planets become its children, in the order that
  // `planet(n)` reads them.
  Quill::FarlaneBase::PlanetaryObject sun{nullptr, 0.0f, 0.0f, 0.0f, "Sun", "Solar Center", 1.0f, 0.0f, 42u};
  Quill::FarlaneBase::EconomySimulation economy;
  Quill::QuillBase::Signal<void (*)(double)> hourSignal;
  std::vector<Quill::FarlaneBase::PlanetaryObject*> bodies;
  RecordingGenerationHost host;
  Quill::FarlaneBase::SolarSystemGenerationTarget target;
};

}  // namespace OrvantaTest
