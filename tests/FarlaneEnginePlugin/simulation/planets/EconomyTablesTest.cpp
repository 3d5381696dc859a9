/*
 * Checks the economy's static tables in three groups. The first checks the defaults before a fill,
 * and that fill hands out one tooltip key per good and per solar system type from the caller's
 * counter while connecting one listener to the tooltip signal. The second checks that emitted
 * tooltip requests receive their texts, either from a text function or from a loaded localisation
 * database. The third checks invariants of the shared filled tables: goods, ring masks, loan
 * offers, solar system types and text ids. The last group also checks the weighted picker that
 * draws a system type from a fraction.
 */
#include "simulation/planets/EconomyTables.h"

#include "EconomyTestPlanet.h"
#include "framework/LocaDatabase.h"
#include "support/LocaTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace Quill::FarlaneBase;
using OrvantaTest::filledEconomyTables;

// Fixture whose constructor sets the text lookup before `fill`, so any tooltip answered later
// reads from the English test text function. The counter starts at 1 and is advanced by `fill`.
struct FilledTables {
  FilledTables() {
    tables.setTextLookup(EconomyTables::TextLookup(&OrvantaTest::englishLocaText, nullptr));
    tables.fill(requests, counter);
  }
  EconomyTables::TooltipSignal requests;
  std::int32_t counter = 1;
  EconomyTables tables;
};

// Before any fill, each table entry holds its constructor values: placeholder goods, empty trait
// creators, empty ring masks, and a picker that is marked dirty and counts every system type.
TEST(EconomyTablesFill, ConstructedTablesHoldDefaults) {
  auto tables = std::make_unique<EconomyTables>();
  EXPECT_EQ(tables->good(0).index, 9999);
  EXPECT_EQ(tables->good(0).basePrice, 10.0f);
  EXPECT_EQ(tables->good(0).quantity, 10);
  EXPECT_TRUE(tables->traitDefinition(0).creator.empty());
  EXPECT_TRUE(tables->ringMask(OrbitRing::InnerRing).none());
  EXPECT_EQ(tables->solarSystemType(0).ringRules[0].traitsMinimum, 3);
  EXPECT_EQ(tables->solarSystemType(0).ringRules[0].traitsMaximum, 4);
  EXPECT_EQ(tables->typePicker().slots[17].weight, 1.0f);
  EXPECT_EQ(tables->typePicker().count, kSolarSystemTypeCount);
  EXPECT_TRUE(tables->typePicker().dirty);
}

// Every good takes one key and then every system type takes one, in index order, from the shared
// counter.
TEST(EconomyTablesFill, TooltipKeysAreConsecutiveGoodsThenTypes) {
  FilledTables f;
  const auto& t = f.tables;
  EXPECT_EQ(t.good(TempTradingGood::Art).tooltipKey, 2);
  EXPECT_EQ(t.solarSystemType(SolarSystemTraits::UniversalSystem).tooltipKey - t.good(TempTradingGood::Art).tooltipKey, 37);
  for (std::int32_t g = 1; g < kGoodCount; ++g) EXPECT_EQ(t.good(g).tooltipKey, t.good(g - 1).tooltipKey + 1);
  for (std::int32_t s = 1; s < kSolarSystemTypeCount; ++s) {
    EXPECT_EQ(t.solarSystemType(s).tooltipKey, t.solarSystemType(s - 1).tooltipKey + 1);
  }
  // Starting from 1, the counter ends one past the last key handed out. With G goods and S types,
  // that is 1 + G + S.
  EXPECT_EQ(f.counter, 1 + kGoodCount + kSolarSystemTypeCount);
  // A single fill connects exactly one listener to the request signal.
  EXPECT_EQ(f.requests.size(), 1u);
}

// A good's tooltip fills only the body, with the good's name. A system type's tooltip fills the
// title with its name and the body with its description.
TEST(EconomyTablesTooltips, GoodAndTypeKeysGiveTheirTexts) {
  FilledTables f;
  std::string title, body;
  f.requests.emit(f.tables.good(TempTradingGood::Waste).tooltipKey, &title, &body);
  EXPECT_EQ(title, "");
  EXPECT_EQ(body, "Waste");

  title.clear();
  body.clear();
  f.requests.emit(f.tables.solarSystemType(SolarSystemTraits::MiningSystem).tooltipKey, &title, &body);
  EXPECT_EQ(title, "Mining System");
  EXPECT_NE(body.find("Rock, ore and dust"), std::string::npos);

  title.clear();
  body.clear();
  // `counter + 1` lies beyond every key handed out, so no table answers the request and both
  // strings stay empty.
  f.requests.emit(f.counter + 1, &title, &body);
  EXPECT_EQ(title, "");
  EXPECT_EQ(body, "");
}

TEST(EconomyTablesTooltips, TextsComeFromTheShippedDatabase) {
  // Reads the whole database file into memory. The ASSERT ends the test early when the file is
  // missing or empty, rather than filling from an empty image.
  std::ifstream in(ORVANTA_DATA_DIR "/locadb", std::ios::binary);
  const std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(image.empty()) << "build/Data/locadb missing";
  Quill::QuillBase::LocaDatabase loca(image.data(), static_cast<std::uint32_t>(image.size()));
  loca.setLanguage(Quill::QuillBase::Language::English);
  EconomyTables::TooltipSignal requests;
  std::int32_t counter = 1;
  EconomyTables tables;
  // This time the texts come through the database set before `fill` instead of a text function.
  tables.setLocaDatabase(&loca);
  tables.fill(requests, counter);
  std::string title, body;
  requests.emit(tables.good(TempTradingGood::ArtificialDNA).tooltipKey, &title, &body);
  EXPECT_EQ(body, "Artificial DNA");
  title.clear();
  body.clear();
  requests.emit(tables.solarSystemType(SolarSystemTraits::HightechSystem).tooltipKey, &title, &body);
  EXPECT_EQ(title, "High-Tech System");
  EXPECT_FALSE(body.empty());
}

// A request whose title or body is already non-empty counts as answered. `lookupTooltip` then
// leaves both strings untouched, even the empty one.
TEST(EconomyTablesTooltips, AnsweredRequestIsLeftAlone) {
  FilledTables f;
  std::string title = "Taken", body;
  f.tables.lookupTooltip(f.tables.good(0).tooltipKey, &title, &body);
  EXPECT_EQ(title, "Taken");
  EXPECT_EQ(body, "");
  std::string emptyTitle, filledBody = "Taken";
  f.tables.lookupTooltip(f.tables.solarSystemType(0).tooltipKey, &emptyTitle, &filledBody);
  EXPECT_EQ(emptyTitle, "");
  EXPECT_EQ(filledBody, "Taken");
}

// Running `fill` again on the same signal must not add a second listener, so every request is
// still answered once.
TEST(EconomyTablesFill, FillingAgainDoesNotConnectTwice) {
  FilledTables f;
  f.tables.fill(f.requests, f.counter);
  EXPECT_EQ(f.requests.size(), 1u);
}

// Each good's index equals its slot, and its price, quantity, factor and icon stay within the
// shown bounds.
TEST(EconomyTablesInvariants, GoodsAreIndexedInOrderWithSaneValues) {
  const auto& t = filledEconomyTables();
  std::set<std::int32_t> names;
  for (std::int32_t g = 0; g < kGoodCount; ++g) {
    SCOPED_TRACE(g);
    const GoodDefinition& good = t.good(g);
    EXPECT_EQ(good.index, g);
    EXPECT_GE(good.basePrice, 100.0f);
    EXPECT_LE(good.basePrice, 2800.0f);
    EXPECT_GE(good.quantity, 5);
    EXPECT_LE(good.quantity, 100);
    EXPECT_GE(good.factor, 1.0f);
    EXPECT_GT(good.iconNumber, 0);
    names.insert(good.nameTextId);
  }
  // The name texts are one run of ids, one per good.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kGoodCount));
  EXPECT_EQ(*names.begin(), 13);
  EXPECT_EQ(*names.rbegin(), 13 + kGoodCount - 1);
}

// Builds a station the way the generator does and compares each entry's reference factor. All are
// 1 except Waste (1.25), Water (1.125) and Seeds (1.0625).
TEST(EconomyTablesInvariants, StationsTakeReferenceFactorsFromTheGoods) {
  OrvantaTest::StationPlanet planet;
  for (std::int32_t g = 0; g < kGoodCount; ++g) {
    float expected = 1.0f;
    if (g == TempTradingGood::Waste) expected = 1.25f;
    if (g == TempTradingGood::Water) expected = 1.125f;
    if (g == TempTradingGood::Seeds) expected = 1.0625f;
    EXPECT_EQ(planet.station().entry(g).referenceFactor, expected) << g;
  }
}

// The ids run from 5400 to 5578 one by one, which makes 179 entries, the same count as the
// descriptions shared out among the types below.
TEST(EconomyTablesInvariants, DescriptionTextsFollowTheirIds) {
  const auto& ids = filledEconomyTables().descriptionTextIds();
  EXPECT_EQ(ids.front(), 5400);
  EXPECT_EQ(ids.back(), 5578);
  for (std::size_t d = 1; d < ids.size(); ++d) EXPECT_EQ(ids[d], ids[d - 1] + 1);
}

// Each ring allows a different number of traits (20, 21 and 18). Four traits are allowed in every
// ring, and two are kept out of the inner ring.
TEST(EconomyTablesInvariants, RingMasks) {
  const auto& t = filledEconomyTables();
  EXPECT_EQ(t.ringMask(OrbitRing::InnerRing).count(), 20u);
  EXPECT_EQ(t.ringMask(OrbitRing::MiddleRing).count(), 21u);
  EXPECT_EQ(t.ringMask(OrbitRing::OuterRing).count(), 18u);
  for (std::int32_t ring = 0; ring < OrbitRing::OrbitRingCount; ++ring) {
    for (auto trait : {PlanetTraits::ShipyardTrait, PlanetTraits::NanotechFacilityTrait, PlanetTraits::RobotManufactureTrait,
                       PlanetTraits::WaterSpringTrait}) {
      EXPECT_TRUE(t.ringMask(ring).test(trait)) << ring << " " << trait;
    }
  }
  EXPECT_FALSE(t.ringMask(OrbitRing::InnerRing).test(PlanetTraits::AlienEngineeringTrait));
  EXPECT_FALSE(t.ringMask(OrbitRing::InnerRing).test(PlanetTraits::BlackMarketTrait));
  // Every trait can be placed somewhere.
  const auto all = t.ringMask(0) | t.ringMask(1) | t.ringMask(2);
  EXPECT_TRUE(all.all());
}

// Offers are stored by loan type. Amount, interest, duration, required net worth and lender text
// id all rise from one offer to the next. The flag is set only from offer 3 on.
TEST(EconomyTablesInvariants, LoanOffersGrowWithTheLender) {
  const auto& offers = filledEconomyTables().loanOffers();
  for (std::int32_t i = 0; i < kLoanOfferCount; ++i) {
    SCOPED_TRACE(i);
    const LoanOffer& offer = offers[static_cast<std::size_t>(i)];
    EXPECT_EQ(offer.loanType, i);
    EXPECT_FALSE(offer.lenderName.empty());
    EXPECT_GT(offer.interest, 0.0f);
    EXPECT_LT(offer.interest, 1.0f);
    EXPECT_EQ(offer.flag, i >= 3);
    if (i == 0) continue;
    const LoanOffer& before = offers[static_cast<std::size_t>(i - 1)];
    EXPECT_GT(offer.amount, before.amount);
    EXPECT_GT(offer.interest, before.interest);
    EXPECT_GT(offer.duration, before.duration);
    EXPECT_GT(offer.requiredNetWorth, before.requiredNetWorth);
    EXPECT_EQ(offer.lenderTextId, before.lenderTextId + 1);
  }
  // The total repaid on offer 1, amount times (1 + interest), comes to 12500.
  EXPECT_FLOAT_EQ((offers[1].interest + 1.0f) * offers[1].amount, 12500.0f);
}

// Each type points back at its tables and has its name and description ids at 53 + 2s and 54 + 2s.
// Each picker weight lies in (0, 1], and each ring and trait range stays within the shown limits.
TEST(EconomyTablesInvariants, SolarSystemTypesStayInTheirBounds) {
  const auto& t = filledEconomyTables();
  std::multiset<std::int32_t> descriptions;
  float weightSum = 0.0f;
  for (std::int32_t s = 0; s < kSolarSystemTypeCount; ++s) {
    SCOPED_TRACE(s);
    const SolarSystemType& type = t.solarSystemType(s);
    EXPECT_EQ(type.tables, &t);
    EXPECT_EQ(type.nameTextId, 53 + 2 * s);
    EXPECT_EQ(type.descriptionTextId, 54 + 2 * s);
    const float weight = t.typePicker().slots[s].weight;
    EXPECT_GT(weight, 0.0f);
    EXPECT_LE(weight, 1.0f);
    weightSum += weight;
    for (const RingRule& ring : type.ringRules) {
      EXPECT_LE(1, ring.planetMinimum);
      EXPECT_LE(ring.planetMinimum, ring.planetMaximum);
      EXPECT_LE(ring.planetMaximum, 10);
      EXPECT_LE(1, ring.traitsMinimum);
      EXPECT_LE(ring.traitsMinimum, ring.traitsMaximum);
      EXPECT_LE(ring.traitsMaximum, 6);
    }
    for (const TraitRange& range : type.traitRanges) {
      EXPECT_LE(0, range.minimum);
      EXPECT_LE(range.minimum, range.maximum);
      EXPECT_LE(range.maximum, 10);
    }
    // Every system type may give a planet a shipyard.
    EXPECT_GE(type.traitRanges[PlanetTraits::ShipyardTrait].maximum, 1);
    // A type's descriptions are one run of ids.
    ASSERT_FALSE(type.descriptionIds.empty());
    for (std::size_t i = 1; i < type.descriptionIds.size(); ++i) {
      EXPECT_EQ(type.descriptionIds[i], type.descriptionIds[i - 1] + 1);
    }
    descriptions.insert(type.descriptionIds.begin(), type.descriptionIds.end());
    // Market lists: legal goods of the list only shift prices, illegal ones keep them.
    std::set<std::int32_t> goods;
    // Within one type no good is listed twice. An illegal good keeps multiplier 1, and a neutral
    // good's price moves by a quarter either way.
    for (const MarketModification& m : type.marketModifications) {
      EXPECT_LT(m.good, kGoodCount);
      EXPECT_TRUE(goods.insert(m.good).second) << "good listed twice: " << m.good;
      if (m.stockType == StockType::Illegal) {
        EXPECT_EQ(m.priceMultiplier, 1.0f);
      } else {
        EXPECT_EQ(m.stockType, StockType::Neutral);
        EXPECT_TRUE(m.priceMultiplier == 0.75f || m.priceMultiplier == 1.25f) << m.priceMultiplier;
      }
    }
  }
  // The weights add up to 11.45. The picker test below relies on this total.
  EXPECT_NEAR(weightSum, 11.45f, 1e-4f);  // the universal type is the rare one
  // The 179 descriptions are shared out among the types, each exactly once.
  ASSERT_EQ(descriptions.size(), static_cast<std::size_t>(kSolarSystemDescriptionCount));
  std::int32_t expected = 0;
  // The multiset iterates in sorted order, so matching 0, 1, 2, … one by one proves each
  // description id is used exactly once, with no gaps.
  for (std::int32_t d : descriptions) EXPECT_EQ(d, expected++);
}

// The draws are the midpoints of 114500 equal slices of [0, 1), which is 11.45 × 10000. A type of
// weight w should therefore get about w × 10000 of them; for example, weight 1.0 gives about 10000
// picks, give or take 3.
TEST(EconomyTablesFill, TypePickerDrawsTypesByTheirWeights) {
  FilledTables f;
  EXPECT_TRUE(f.tables.typePicker().dirty);
  std::array<int, kSolarSystemTypeCount> picks{};
  const int draws = 114500;
  for (int i = 0; i < draws; ++i) {
    const std::int32_t type = f.tables.pickSolarSystemType((static_cast<float>(i) + 0.5f) / draws);
    ASSERT_GE(type, 0);
    ASSERT_LT(type, kSolarSystemTypeCount);
    ++picks[static_cast<std::size_t>(type)];
  }
  // Evenly spread draws land in proportion to the weights (total 11.45).
  for (std::int32_t s = 0; s < kSolarSystemTypeCount; ++s) {
    EXPECT_NEAR(picks[static_cast<std::size_t>(s)], f.tables.typePicker().slots[s].weight * 10000.0f, 3.0f) << s;
  }
  // A fraction of 0 falls on the universal type and one just below 1 on the rebel type, so those
  // are the first and last intervals.
  EXPECT_EQ(f.tables.pickSolarSystemType(0.0f), SolarSystemTraits::UniversalSystem);
  EXPECT_EQ(f.tables.pickSolarSystemType(0.9999f), SolarSystemTraits::RebelSystem);
}

// Each good, trait, system type name and description, and system type description text is counted
// once. Every one of those ids must have an English row.
TEST(EconomyTablesInvariants, EveryShownTextHasAnEnglishRow) {
  const auto ids = filledEconomyTables().usedTextIds();
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kGoodCount + kPlanetTraitCount + 2 * kSolarSystemTypeCount +
                                                  kSolarSystemDescriptionCount));
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(ids), std::vector<int>{});
}

}  // namespace
