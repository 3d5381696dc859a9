/*
 * Checks the customs scan a planet carries. Scanner strength is drawn once from the planet seed,
 * and evasion comes from the setup values. The chance of passing is one minus strength over
 * strength plus evasion. Each of the three bribe options has a cost and a chance, and a refused
 * bribe raises the odds of every later catch. Each fine is a fresh draw, and catch rates are
 * checked statistically over 4000 scans.
 */
#include "simulation/planets/CustomsScan.h"
#include "simulation/planets/Planet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Quill::FarlaneBase::CustomsScan;
using Quill::FarlaneBase::PlanetaryObject;

// A scan whose first bribe of `option` comes out as wanted: seeds are tried in order.
CustomsScan scanWithBribeOutcome(std::int32_t option, bool accepted) {
  // Tries seeds from 1 upward until a probe's first bribe on the option comes out as wanted.
  for (std::uint32_t seed = 1;; ++seed) {
    CustomsScan probe(seed);
    probe.setup(false, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    if (probe.tryBribe(option) != accepted) continue;
    // The probe has already spent its draw, so a fresh scan from the same seed is built to repeat
    // that outcome on its first bribe.
    CustomsScan scan(seed);
    scan.setup(false, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return scan;
  }
}

TEST(CustomsScan, ScannerStrengthIsFixedPerPlanetSeed) {
  // A and B share seed 7 and so share a strength, while C's seed 8 gives another. The strength
  // lies in [50, 100) and shows as one scanner effect worth strength / 100.
  PlanetaryObject sun(nullptr, 0.0f, 0.0f, 0.0f, "Sun", "", 1.0f, 0.0f, 42);
  PlanetaryObject* a = sun.createChild(100.0f, 10.0f, 0.0f, "A", "", 1.0f, 1.0f, 7);
  PlanetaryObject* b = sun.createChild(200.0f, 10.0f, 0.0f, "B", "", 1.0f, 1.0f, 7);
  PlanetaryObject* c = sun.createChild(300.0f, 10.0f, 0.0f, "C", "", 1.0f, 1.0f, 8);
  const float strength = a->mCustomsScan.getScannerStrength();
  EXPECT_GE(strength, 50.0f);
  EXPECT_LT(strength, 100.0f);
  EXPECT_EQ(b->mCustomsScan.getScannerStrength(), strength);
  EXPECT_NE(c->mCustomsScan.getScannerStrength(), strength);
  ASSERT_EQ(a->mCustomsScan.getScannerEffects().size(), 1u);
  EXPECT_EQ(a->mCustomsScan.getScannerEffects()[0].textId, CustomsScan::ScannerText);
  EXPECT_FLOAT_EQ(a->mCustomsScan.getScannerEffects()[0].value, strength / 100.0f);
}

TEST(CustomsScan, EvasionAndChanceOfPassing) {
  struct Case {
    bool bonus;
    float hacking;
    float evasion;
  };
  // Evasion is 25 + 100 × hacking, plus 100 with the bonus; for example 0.64 with the bonus gives
  // 25 + 64 + 100 = 189.
  const Case cases[] = {{false, 0.0f, 25.0f}, {false, 1.0f, 125.0f}, {true, 1.0f, 225.0f}, {true, 0.64f, 189.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.evasion);
    CustomsScan scan(3);
    scan.setup(c.bonus, 100.0f, 0.0f, c.hacking, 0.0f, 0.0f);
    const float s = scan.getScannerStrength();
    EXPECT_FLOAT_EQ(scan.getEvasion(), c.evasion);
    EXPECT_NEAR(scan.getScanChance(), 1.0f - s / (s + c.evasion), 1e-6);
  }
}

TEST(CustomsScan, CostsFineAndBanFollowTheGoods) {
  CustomsScan scan(5);
  scan.setup(false, 1000.0f, 500.0f, 0.0f, 4.0f, 70.0f);
  // For these setup arguments the three options cost 150, 300 and 450 and succeed with chances
  // 0.2, 0.5 and 0.8, and the ban lasts 19 days.
  const float costs[] = {150.0f, 300.0f, 450.0f};
  const float chances[] = {0.2f, 0.5f, 0.8f};
  for (std::int32_t option = 0; option < 3; ++option) {
    EXPECT_FLOAT_EQ(scan.getBribeCost(option), costs[option]);
    EXPECT_FLOAT_EQ(scan.getBribeChance(option), chances[option]);
  }
  EXPECT_FLOAT_EQ(scan.getBanDays(), 19.0f);
  float lowest = 1e9f;
  float highest = 0.0f;
  for (int i = 0; i < 200; ++i) {
    const float fine = scan.getFine();
    lowest = std::min(lowest, fine);
    highest = std::max(highest, fine);
  }
  // Over 200 draws fines stay within [270, 470] and spread more than 100 apart.
  EXPECT_GE(lowest, 270.0f);
  EXPECT_LE(highest, 470.0f);
  EXPECT_GT(highest - lowest, 100.0f) << "every fine is a new draw";
}

TEST(CustomsScan, CatchRateMatchesTheOdds) {
  CustomsScan scan(11);
  scan.setup(false, 100.0f, 0.0f, 0.5f, 0.0f, 0.0f);  // evasion 75
  const float s = scan.getScannerStrength();
  int caught = 0;
  const int scans = 4000;
  for (int i = 0; i < scans; ++i) caught += scan.performScan() ? 1 : 0;
  // Over 4000 scans the observed catch rate must lie within 0.03 of s / (s + 75).
  EXPECT_NEAR(static_cast<double>(caught) / scans, s / (s + 75.0f), 0.03);
  EXPECT_NEAR(scan.getScanChance(), 1.0f - s / (s + 75.0f), 1e-6);
}

TEST(CustomsScan, RefusedBribeAddsThePenaltyToEveryLaterScan) {
  CustomsScan scan = scanWithBribeOutcome(0, false);
  const float s = scan.getScannerStrength();
  // The refused bribe clears noBribeFailed.
  EXPECT_FALSE(scan.tryBribe(0));
  EXPECT_FALSE(scan.noBribeFailed());
  // The refusal adds 100 to the scanner side: catch odds become (s + 100) / (s + 125) with evasion
  // 25.
  EXPECT_NEAR(scan.getScanChance(), 1.0f - (s + 100.0f) / (s + 125.0f), 1e-6);
  int caught = 0;
  for (int i = 0; i < 4000; ++i) caught += scan.performScan() ? 1 : 0;
  EXPECT_NEAR(caught / 4000.0, (s + 100.0) / (s + 125.0), 0.03);

  // reset ends the visit: the odds read 1, bribe costs read 0 and the failed-bribe flag is
  // cleared, while the scanner strength is kept.
  scan.reset();
  EXPECT_EQ(scan.getScanChance(), 1.0f) << "a scan not set up for a visit shows no odds of failing";
  EXPECT_TRUE(scan.noBribeFailed());
  EXPECT_EQ(scan.getBribeCost(2), 0.0f);
  EXPECT_EQ(scan.getScannerStrength(), s) << "a visit never changes the scanner";
}

TEST(CustomsScan, AcceptedBribeLetsTheShipPass) {
  CustomsScan scan = scanWithBribeOutcome(2, true);
  EXPECT_TRUE(scan.tryBribe(2));
  EXPECT_TRUE(scan.noBribeFailed());
  EXPECT_FALSE(scan.isCaught());
}

TEST(CustomsScan, BribeOptionsOutsideTheThreeAreRefusedWithoutEffect) {
  // Options outside 0..2 are refused before any draw, so a twin built from the same seed still
  // gets the same next fine.
  for (std::int32_t option : {-1, 3, 100}) {
    SCOPED_TRACE(option);
    CustomsScan scan(9);
    CustomsScan twin(9);
    scan.setup(false, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    twin.setup(false, 1000.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(scan.tryBribe(option));
    EXPECT_TRUE(scan.noBribeFailed()) << "no penalty for an offer that was never made";
    EXPECT_EQ(scan.getBribeCost(option), 0.0f);
    EXPECT_EQ(scan.getBribeChance(option), 0.0f);
    EXPECT_EQ(scan.getFine(), twin.getFine()) << "the refusal draws nothing";
  }
}

}  // namespace
