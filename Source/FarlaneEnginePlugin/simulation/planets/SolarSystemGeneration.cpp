// Generation of one solar system's bodies when the player enters it.

#include "framework/NoneValue.h"
#include "framework/QuillLog.h"
#include "framework/QuillRandom.h"
#include "framework/WeightedRandomPicker.h"
#include "simulation/crew/CharacterNames.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/NameGenerator.h"
#include "simulation/planets/ConstraintSolver.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PlanetDescriptionTable.h"
#include "simulation/planets/PlanetNames.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/SolarSystemGenerator.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/planets/TraitCompatibility.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShipCatalogue.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

using QuillBase::LogLevel;
using QuillBase::QuillRandom;
using QuillBase::quillLog;

namespace {

// Each planet trait is one solver value, so a variable's domain is a bit set over trait ids.
constexpr int kTraitValues = kPlanetTraitCount;
using Solver = QuillBase::ConstraintSolver<kTraitValues>;
using Variable = QuillBase::ConstraintVariable<kTraitValues>;
using Cardinality = QuillBase::CardinalityConstraint<kTraitValues>;
using Compatibility = QuillBase::FunctionalConstraint<kTraitValues>;
using TraitSet = QuillBase::ValueSet<kTraitValues>;

// No planet holds more than five traits; a ring rule's drawn trait count is clamped to this.
constexpr int kTraitSlots = 5;
constexpr float kFirstOrbitRadius = 4000.0f;
constexpr float kFullCircle = 6.2831855f;
constexpr const char* kCataportName = "Cataport";
constexpr std::uint32_t kJobBoardSeedOffset = 5;
constexpr double kFirstApplicantStay = 3.0;

// Bounds of the random gap added to the running orbit radius. The first planet lies between 4000 +
// 1000 and 4000 + 3000.
struct RingStep {
  float minimum;
  float maximum;
};
// How far each planet of a ring lies beyond the one before.
constexpr RingStep kRingSteps[OrbitRing::OrbitRingCount] = {{1000.0f, 3000.0f}, {3000.0f, 7000.0f}, {7000.0f, 14000.0f}};

// What shipyards sell, in offer order; never cockpits or engines.
constexpr TempRooms::Enum kShipyardRooms[] = {
    TempRooms::Cabin,         TempRooms::CabinForFour,   TempRooms::ToiletRoom,   TempRooms::Bathroom,
    TempRooms::Canteen,       TempRooms::Kitchen,        TempRooms::Cargo,        TempRooms::ScienceLab,
    TempRooms::PassengerBay,  TempRooms::PassengerCabin, TempRooms::FirstAid,     TempRooms::Medic,
    TempRooms::HackingRoom,   TempRooms::RobobayClean,   TempRooms::RobobayRepair, TempRooms::Fitness,
    TempRooms::Arcade,        TempRooms::TV,             TempRooms::Party,        TempRooms::AmmunitionSmall,
    TempRooms::Turret,        TempRooms::TorpedoBay,     TempRooms::Cannon,       TempRooms::ShieldRoom};
// Ships every shipyard offers; outlaw and rebel systems add the pirate model.
constexpr TempShips::Enum kShipyardShips[] = {
    TempShips::EntryShip,          TempShips::CargoFreighterLvl1, TempShips::RaiderLvl1, TempShips::CruiserLvl1,
    TempShips::CargoFreighterLvl2, TempShips::RaiderLvl2,         TempShips::CruiserLvl2, TempShips::CargoFreighterLvl3,
    TempShips::RaiderLvl3,         TempShips::CruiserLvl3};

// A null text from the lookup becomes an empty string rather than a crash in std::string.
std::string localized(const TextLookup& texts, std::int32_t textId) {
  const char* text = texts(textId);
  return text ? std::string(text) : std::string();
}

// Walks the planets after the Cataport with the count of the ring it is in. The counter moves to
// the next ring only when it runs out exactly, so the first planet of the middle and outer rings
// still counts for the ring before, and after an empty ring every later planet keeps that ring.
// Existing worlds were generated this way; the stored ring of a planet is not used for traits.
class RingCounter {
public:
  // The counter starts with the inner count, which includes the Cataport, although it walks only
  // the planets after it. With counts {3, 2, 0} the four calls return rings 0, 0, 0, 1.
  explicit RingCounter(const std::array<std::int32_t, OrbitRing::OrbitRingCount>& counts)
      : mCounts(counts), mLeft(counts[0]) {}
  // The ring of the next planet.
  std::int32_t next() {
    const std::int32_t ring = mRing;
    // Once a ring's count is 0, mLeft goes negative on the next call and never reaches 0 again, so
    // the ring stays fixed.
    if (--mLeft == 0 && mRing + 1 < OrbitRing::OrbitRingCount) {
      ++mRing;
      mLeft = mCounts[static_cast<std::size_t>(mRing)];
    }
    return ring;
  }

private:
  std::array<std::int32_t, OrbitRing::OrbitRingCount> mCounts;
  std::int32_t mRing = 0;
  std::int32_t mLeft;
};

// The slot pointers refer to the solver's variables and are read only inside the block where the
// solver lives.
struct GeneratedPlanet {
  PlanetaryObject* body = nullptr;
  std::array<Variable*, kTraitSlots> slots{};
  std::int32_t slotCount = 0;
};

// The keeper's sex comes from the lowest bit of the draw, and the same draw seeds the keeper's
// name. Market changes naming a good outside the station's entries are logged and skipped; the
// others set the stock type and scale the base price.
void setUpTradingStation(EconomySimulation& economy, PlanetaryObject& planet, const SolarSystemType& type,
                         std::uint32_t keeperDraw) {
  const auto kind = (keeperDraw & 1u) ? CharacterNameGenerator::HumanFemale : CharacterNameGenerator::HumanMale;
  TradingStation& station = economy.registerStation(CharacterNameGenerator::FromSeed(kind, keeperDraw), planet);
  for (const MarketModification& change : type.marketModifications) {
    if (change.good < 0 || change.good >= station.entryCount()) {
      quillLog(LogLevel::Warning, "Solar system: market change for unknown good %d", change.good);
      continue;
    }
    station.setStockType(change.good, change.stockType);
    station.multiplyBasePrice(change.good, change.priceMultiplier);
  }
}

// Every listed room type and ship model is offered with weight 1.0, the rooms first and in table
// order.
void offerShipyardGoods(Shipyard& shipyard, const SpaceShipCatalogue& catalogue, std::int32_t systemType) {
  for (TempRooms::Enum kind : kShipyardRooms) shipyard.addRoomTypeOffer(catalogue.getCurrentRoomType(kind), 1.0f);
  for (TempShips::Enum model : kShipyardShips) shipyard.addShipModelOffer(catalogue.getShipModel(model), 1.0f);
  if (systemType == SolarSystemTraits::OutlawSystem || systemType == SolarSystemTraits::RebelSystem) {
    shipyard.addShipModelOffer(catalogue.getShipModel(TempShips::PirateLv1), 1.0f);
  }
}

}  // namespace

// Order: bodies ring by ring, then host record and exploration, then traits by constraint solving,
// then shipyards and descriptions, then the host's boards. A sun that already has children is
// refused, so a system is never generated twice over.
void SolarSystemGenerator::generateSolarSystem(SolarSystemGenerationTarget& target, const SolarSystemRecord& record,
                                               const SolarSystemType& type, DebugCallback debug) {
  if (!target.sun || !target.economy || !type.tables) {
    quillLog(LogLevel::Error, "Solar system: generation needs the sun, the economy and the economy tables");
    return;
  }
  if (target.sun->getChildCount() != 0) {
    quillLog(LogLevel::Error, "Solar system: the active system still has %zu planets; not generated",
             target.sun->getChildCount());
    return;
  }
  const EconomyTables& tables = *type.tables;
  const PlanetDescriptionRules rules = buildPlanetDescriptionRules();
  QuillBase::WeightedRandomPicker<static_cast<int>(kPlanetDescriptionRuleCount)> descriptionPicker;

  // Every later seed comes from this stream in draw order, so adding, removing or moving a draw
  // from system changes every planet generated from the same record.
  QuillRandom system(record.seed);
  NameGenerator planetNames;
  planetNames.random().seed(42);
  planetNames.random().seed(system.nextUInt());
  const int namePart = planetNames.addNamePart(NameGenerator::Spacing::None, 1.0f, true);
  planetNames.addFragments(namePart, kPlanetNames, kPlanetNameCount);

  // The inner ring gets one more body for the Cataport, and negative counts become 0. For example,
  // {2, 3, -1} becomes {3, 3, 0}.
  const std::array<std::int32_t, OrbitRing::OrbitRingCount> ringCounts = {
      std::max(record.planetCounts[0], 0) + 1, std::max(record.planetCounts[1], 0), std::max(record.planetCounts[2], 0)};
  // The period grows with the square of the radius. At radius 6000 it is 36e6 * 0.5 * 5e-7 = 9
  // with the newer factor, and 4.5 with 0.25.
  const float periodFactor = target.worldGenerationVersion >= LongOrbitsVersion ? 0.5f : 0.25f;

  std::vector<GeneratedPlanet> planets;
  float radius = kFirstOrbitRadius;
  std::int32_t index = 0;
  for (std::int32_t ring = 0; ring < OrbitRing::OrbitRingCount; ++ring) {
    // index runs across all rings, so later planets draw from larger size ranges: index 0 gives
    // 1.0 to 2.7, index 4 gives 1.4 to 3.3.
    for (std::int32_t j = 0; j < ringCounts[static_cast<std::size_t>(ring)]; ++j, ++index) {
      const bool cataport = ring == 0 && j == 0;
      // Each body's own stream drives its radius, size, spin, keeper and first applicant. The
      // Cataport's angle is drawn from system instead, which takes one more system draw.
      const std::uint32_t seed = system.nextUInt();
      QuillRandom own(seed);
      const RingStep& step = kRingSteps[ring];
      radius += own.nextFloatBetween(step.minimum, step.maximum);
      const std::string name = cataport ? std::string(kCataportName) : planetNames.generateFromSeed(seed);
      const float period = radius * radius * periodFactor * 5e-7f;
      const float angle = cataport ? system.nextFloatBetween(0.0f, kFullCircle) : own.nextFloatBetween(0.0f, kFullCircle);
      const float i = static_cast<float>(index);
      const float size = own.nextFloatBetween(1.0f + 0.1f * i, 2.7f + 0.15f * i);
      const float spin = own.nextFloatBetween(0.3f, 8.0f);

      PlanetaryObject* planet = target.sun->createChild(radius, period, angle, name, "", size, spin, seed);
      if (target.planetaryObjects) target.planetaryObjects->push_back(planet);
      planet->mRingIndex = ring;
      // Zero up to radius 30000, rising linearly to 0.2 at 80000. Radius 55000 gives 0.2 * 0.5 =
      // 0.1.
      planet->mEconomyValue = 0.2f * std::clamp((radius - 30000.0f) / 50000.0f, 0.0f, 1.0f);
      planets.push_back({planet, {}, 0});

      // The Cataport gets only its description: no station, job board, applicant or trait slots.
      if (cataport) {
        planet->setDescription(InsertPlanetName(localized(target.texts, CataportDescriptionTextId), name));
        continue;
      }
      setUpTradingStation(*target.economy, *planet, type, own.nextUInt());
      EmploymentOffice& board = planet->getJobBoard();
      board.setProfileSource(target.profileSource);
      // The job board's seed is the planet seed plus 5, so it differs from the planet's own
      // stream.
      board.init(seed + kJobBoardSeedOffset, target.taskCatalogue, target.activityCatalogue);
      if (target.hourSignal) board.connectUpdate(*target.hourSignal);
      // Every generated planet starts with one piloting applicant who stays three days.
      board.addApplicant(own.nextUInt(), 1, 1, TempSkills::PilotingSkill, QuillBase::None, QuillBase::None, false,
                         kFirstApplicantStay);
    }
  }

  if (target.host) target.host->setGeneratedSystem(record.seed, ringCounts);
  // Marks the first ringCounts[0] children explored; a null child is skipped.
  for (std::int32_t n = 0; n < ringCounts[0]; ++n) {
    if (PlanetaryObject* planet = target.sun->getChild(static_cast<std::size_t>(n))) planet->mExplored = true;
  }

  // Traits: one solver variable per used slot, bounded per trait over the system and kept
  // compatible within each planet. The constraints outlive the solver's variables.
  const TraitCompatibilityMasks masks = buildTraitCompatibilityMasks(tables);
  std::vector<std::unique_ptr<Cardinality>> traitTotals;
  std::vector<std::unique_ptr<Compatibility>> planetConstraints;
  {
    Solver solver;
    // One cardinality constraint per trait holds how often that trait may appear over the whole
    // system. Each reserves room for every possible slot.
    for (std::int32_t t = 0; t < kTraitValues; ++t) {
      const TraitRange& range = type.traitRanges[static_cast<std::size_t>(t)];
      auto total = std::make_unique<Cardinality>(t, range.minimum, range.maximum);
      total->setName("TotalNumberOfTrait " + std::to_string(t));
      total->setDebugCallback(debug);
      total->reserveVariables(planets.size() * static_cast<std::size_t>(kTraitSlots));
      traitTotals.push_back(std::move(total));
    }
    RingCounter counter(ringCounts);
    // p starts at 1 to skip the Cataport; presets are looked up by this same index.
    for (std::size_t p = 1; p < planets.size(); ++p) {
      const std::int32_t ring = counter.next();
      const auto preset = record.traitPresets.find(static_cast<std::int32_t>(p));
      auto compatibility = std::make_unique<Compatibility>(
          [&masks](std::uint64_t domain) { return compatibleTraits(masks, domain); });
      compatibility->setName("PlanetTraitCompatibilityConstraint " + std::to_string(p));
      compatibility->setDebugCallback(debug);

      const RingRule& rule = type.ringRules[static_cast<std::size_t>(ring)];
      const std::uint32_t draw = system.nextUInt();
      // With traitsMinimum 1 and traitsMaximum 3, span is 3 and draw % 3 gives 1 to 3 slots. A
      // span of 0 or less gives the minimum, and the result is clamped to 0 to 5.
      const std::int32_t span = rule.traitsMaximum - rule.traitsMinimum + 1;
      const std::int32_t count =
          std::clamp(rule.traitsMinimum + (span > 0 ? static_cast<std::int32_t>(draw % static_cast<std::uint32_t>(span)) : 0),
                     0, kTraitSlots);
      // The ring's allowed traits, as a mask over trait values.
      const std::uint64_t ringMask = tables.ringMask(ring).to_ullong();
      GeneratedPlanet& planet = planets[p];
      for (std::int32_t s = 0; s < count; ++s) {
        Variable& slot = solver.addVariable();
        // Room for every trait total plus this planet's compatibility constraint.
        slot.reserveConstraints(traitTotals.size() + 1);
        if (preset != record.traitPresets.end()) {
          // A preset trait of -1 leaves the slot free; any other value outside the trait range is
          // logged and ignored.
          const std::int32_t trait = preset->second[static_cast<std::size_t>(s)];
          if (trait >= 0 && trait < kTraitValues) {
            slot.restrict(TraitSet::bit(trait));
          } else if (trait != -1) {
            quillLog(LogLevel::Warning, "Solar system: planet %zu slot %d has unknown preset trait %d; left free", p,
                     s, trait);
          }
        }
        // Refused (and the preset kept) when the preset lies outside the ring's traits.
        slot.restrict(ringMask);
        for (const auto& total : traitTotals) total->attach(slot);
        compatibility->attach(slot);
        planet.slots[static_cast<std::size_t>(s)] = &slot;
      }
      planet.slotCount = count;
      planetConstraints.push_back(std::move(compatibility));
    }

    // The solver's seed is drawn after all slot counts, so it depends on the number of planets.
    // Shuffling changes the order in which variables are tried.
    solver.random().seed(system.nextUInt());
    solver.shuffleVariables();
    // Failure does not stop generation: each slot still yields its lowest remaining value below,
    // which may break the constraints.
    if (!solver.solve()) {
      if (solver.budgetExhausted()) {
        quillLog(LogLevel::Warning, "Solar system %u: trait search gave up after %lld steps; lowest traits taken",
                 record.seed, static_cast<long long>(solver.steps()));
      } else {
        quillLog(LogLevel::Warning, "Solar system %u: traits not solvable; lowest traits taken", record.seed);
      }
      if (debug) debug(NotSolvableText);
    }

    RingCounter descriptionCounter(ringCounts);
    for (std::size_t p = 1; p < planets.size(); ++p) {
      const std::int32_t ring = descriptionCounter.next();
      GeneratedPlanet& generated = planets[p];
      PlanetaryObject& planet = *generated.body;
      // A fresh stream from the planet seed, so the description draw does not depend on how many
      // draws generation took from the body's stream.
      QuillRandom own(planet.getSeed());
      std::array<std::int32_t, kTraitSlots> traits{};
      for (std::int32_t s = 0; s < generated.slotCount; ++s) {
        // The lowest trait still in the slot's domain; after a successful solve that is the solved
        // value.
        const std::int32_t trait = generated.slots[static_cast<std::size_t>(s)]->lowestValue();
        traits[static_cast<std::size_t>(s)] = trait;
        planet.addTrait(tables, trait);
      }
      // Checked after all traits are added, so a shipyard set up by any of them gets its offers;
      // without a catalogue it gets none.
      if (Shipyard* shipyard = planet.getShipyard(); shipyard && target.shipCatalogue) {
        offerShipyardGoods(*shipyard, *target.shipCatalogue, record.type);
      }
      // Only the used slots count toward the description weights.
      const std::span<const std::int32_t> carried(traits.data(), static_cast<std::size_t>(generated.slotCount));
      for (std::size_t k = 0; k < rules.size(); ++k) {
        // Each rule's weight depends on the planet's ring as counted by RingCounter and on its
        // carried traits.
        descriptionPicker.setWeight(static_cast<int>(k), rules[k].weight(ring, carried));
      }
      const int pick = descriptionPicker.pick(own.nextFloat());
      planet.setDescription(InsertPlanetName(localized(target.texts, rules[static_cast<std::size_t>(pick)].textId),
                                             planet.getName()));
    }
  }

  // Boards and activity links need the new stations, so they come last.
  if (target.host) {
    target.host->initBulletinBoards();
    target.host->linkStationActivities();
  }
}

}  // namespace Quill::FarlaneBase
