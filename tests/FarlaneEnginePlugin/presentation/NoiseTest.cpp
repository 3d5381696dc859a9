// Gradient, simplex and fractal noise.
#include "presentation/Noise.h"

#include "framework/QuillRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using Quill::Farlane::FractalNoise1D;
using Quill::Farlane::GradientNoise;
using Quill::Farlane::SimplexNoise;

TEST(SimplexNoise, TableIsTheReferencePermutationWrittenTwice) {
  const std::uint8_t* p = SimplexNoise::Permutation;
  EXPECT_EQ(std::vector<int>(p, p + 6), (std::vector<int>{151, 160, 137, 91, 90, 15}));
  std::vector<int> firstHalf(p, p + 256);
  std::sort(firstHalf.begin(), firstHalf.end());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(firstHalf[static_cast<size_t>(i)], i);
  EXPECT_TRUE(std::equal(p, p + 256, p + 256));
}

TEST(SimplexNoise, MatchesTheReferenceAtSamplePoints) {
  // Values of the reference algorithm (computed in double precision) over this table.
  const struct {
    float x, y;
    float value;
  } points2[] = {
      {0.0f, 0.0f, 0.0f},
      {0.3f, 0.7f, -0.14148825f},
      {1.5f, -2.25f, 0.42386586f},
      {-3.1f, 4.6f, 0.36319779f},
      {10.2f, 250.9f, 0.59928615f},
  };
  for (const auto& p : points2) EXPECT_NEAR(SimplexNoise::noise2(p.x, p.y), p.value, 2e-5f) << p.x << "," << p.y;
  // 0.5 lies in cell 0, -0.5 in cell -1 (its corner hashes wrap to the table's end).
  const struct {
    float x;
    float value;
  } points1[] = {{0.5f, 0.43743164f}, {-0.5f, -0.18747070f}, {3.7f, 0.16896086f}, {-300.25f, 0.10914997f},
                 {0.0f, 0.0f},        {2.0f, 0.0f}};
  for (const auto& p : points1) EXPECT_NEAR(SimplexNoise::noise1(p.x), p.value, 2e-5f) << p.x;
}

TEST(GradientNoise, TablesDrawnInOrderFromTheSeed) {
  GradientNoise noise;
  noise.initialise(7);
  Quill::QuillBase::QuillRandom random;
  random.seed(7);
  EXPECT_EQ(noise.mGradientX[0], random.nextFloatBetween(-1.0f, 1.0f));
  EXPECT_EQ(noise.mGradientY[0], random.nextFloatBetween(-1.0f, 1.0f));
  EXPECT_EQ(noise.mGradientZ[0], random.nextFloatBetween(-1.0f, 1.0f));
  EXPECT_EQ(noise.mGradientX[1], random.nextFloatBetween(-1.0f, 1.0f));
  std::vector<int> perm(noise.mPermutation, noise.mPermutation + 256);
  std::sort(perm.begin(), perm.end());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(perm[static_cast<size_t>(i)], i);

  GradientNoise same, other;
  same.initialise(7);
  other.initialise(8);
  int differences = 0;
  for (float x = -3.3f; x < 3.0f; x += 0.7f) {
    EXPECT_EQ(noise.noise3(x, 0.25f * x, 1.5f - x), same.noise3(x, 0.25f * x, 1.5f - x));
    differences += noise.noise3(x, 0.25f * x, 1.5f - x) != other.noise3(x, 0.25f * x, 1.5f - x);
  }
  EXPECT_GT(differences, 0);
  EXPECT_EQ(noise.noise3(4.0f, -2.0f, 300.0f), 0.0f);  // lattice points are zero
}

TEST(GradientNoise, HashesZThenYThenXAndBlendsWithTheQuinticFade) {
  // One gradient (1, 0, 0) at table entry 8, all others 0; permutation identity except 0 -> 5 -> 7.
  GradientNoise noise;
  for (int i = 0; i < 256; ++i) noise.mPermutation[i] = i;
  noise.mPermutation[0] = 5;
  noise.mPermutation[5] = 7;
  noise.mPermutation[7] = 0;
  noise.mGradientX[8] = 1.0f;
  // At (1.25, 0.5, 0.5) the corner hash is P[P[P[c] + b] + 1 + a]: corners (0,0,0) -> P[8] and
  // (1,1,0) -> P[8] meet the gradient (hashing x first would reach entries 1 and 2 instead).
  const float fade = 0.103515625f;  // 6t^5 - 15t^4 + 10t^3 at t = 0.25
  const float expected = 0.25f * (1.0f - fade) * 0.25f + (0.25f - 1.0f) * fade * 0.25f;
  EXPECT_NEAR(noise.noise3(1.25f, 0.5f, 0.5f), expected, 1e-6f);
  // Indices wrap at 256: the same cell 256 further along x hashes alike.
  EXPECT_NEAR(noise.noise3(257.25f, 0.5f, 0.5f), expected, 1e-4f);
}

TEST(FractalNoise1D, OctavesSumNormalisedByTheirAmplitudes) {
  FractalNoise1D one;
  one.mBaseFrequency = 1.5f;
  one.update(0.25f);
  one.update(0.5f);
  EXPECT_FLOAT_EQ(one.mTime, 0.75f);
  EXPECT_EQ(one.mValue, SimplexNoise::noise1(0.75f * 1.5f));

  FractalNoise1D three;
  three.mOctaveCount = 3;
  three.mPersistence = 0.5f;
  three.mLacunarity = 3.0f;
  three.update(1.3f);
  const float t = 1.3f;
  const float sum = SimplexNoise::noise1(t) + 0.5f * SimplexNoise::noise1(t * 3.0f) +
                    0.25f * SimplexNoise::noise1(t * 9.0f);
  EXPECT_NEAR(three.mValue, sum / 1.75f, 1e-6f);

  FractalNoise1D none;
  none.mOctaveCount = 0;
  none.update(0.4f);
  EXPECT_EQ(none.mValue, 0.0f);
  EXPECT_FLOAT_EQ(none.mTime, 0.4f);
}
