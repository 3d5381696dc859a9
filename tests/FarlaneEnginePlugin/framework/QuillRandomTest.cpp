/*
 * Checks that QuillRandom reproduces TinyMT32 bit for bit. An independent reference is first
 * matched against known check output. The class's step and tempering are then run from the
 * reference's state, and whole sequences are compared for the game's parameters. Further tests
 * cover reseeding, saving and loading through a record type, the rule that each conversion
 * consumes exactly one draw, and the rejection loop of nextPointInCircle.
 */
#include "framework/QuillRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Quill::QuillBase::QuillRandom;

// The published TinyMT32 generator, written out from its description independently of the class:
// state array, sign-mask form of the conditional XORs, period certification included.
struct ReferenceTinyMT32 {
  // Four words of state. mat1 and mat2 are mixed into the state, and tmat into the output,
  // whenever a chosen low bit is set.
  std::uint32_t status[4];
  std::uint32_t mat1, mat2, tmat;

  ReferenceTinyMT32(std::uint32_t seed, std::uint32_t m1, std::uint32_t m2, std::uint32_t t) : mat1(m1), mat2(m2), tmat(t) {
    status[0] = seed;
    status[1] = mat1;
    status[2] = mat2;
    status[3] = tmat;
    // Seven mixing rounds, each folding the previous word into the next one in turn, as i & 3
    // walks 1, 2, 3, 0, 1, 2, 3.
    for (std::uint32_t i = 1; i < 8; i++)
      status[i & 3] ^= i + UINT32_C(1812433253) * (status[(i - 1) & 3] ^ (status[(i - 1) & 3] >> 30));
    // The reference certifies the period; it only acts on an all-zero state, which these seeds never give.
    if ((status[0] & 0x7fffffffu) == 0 && status[1] == 0 && status[2] == 0 && status[3] == 0) {
      status[0] = 'T';
      status[1] = 'I';
      status[2] = 'N';
      status[3] = 'Y';
    }
    // Eight steps are discarded before the first output.
    for (int i = 0; i < 8; i++) nextState();
  }
  void nextState() {
    std::uint32_t y = status[3];
    std::uint32_t x = (status[0] & 0x7fffffffu) ^ status[1] ^ status[2];
    x ^= (x << 1);
    y ^= (y >> 1) ^ x;
    status[0] = status[1];
    status[1] = status[2];
    status[2] = x ^ (y << 10);
    status[3] = y;
    // -(y & 1) is all ones when y is odd and zero when it is even, so mat1 and mat2 are applied
    // without a branch.
    status[1] ^= static_cast<std::uint32_t>(-static_cast<std::int32_t>(y & 1)) & mat1;
    status[2] ^= static_cast<std::uint32_t>(-static_cast<std::int32_t>(y & 1)) & mat2;
  }
  std::uint32_t temper() const {
    std::uint32_t t0 = status[3];
    // The sum wraps modulo 2^32, as unsigned arithmetic does.
    const std::uint32_t t1 = status[0] + (status[2] >> 8);
    t0 ^= t1;
    t0 ^= static_cast<std::uint32_t>(-static_cast<std::int32_t>(t1 & 1)) & tmat;
    return t0;
  }
  std::uint32_t generate() {
    // Each output steps first and tempers after, so the first value comes one step after the eight
    // seeding steps.
    nextState();
    return temper();
  }
};

ReferenceTinyMT32 GameReference(std::uint32_t seed) {
  return {seed, QuillRandom::DefaultMat1, QuillRandom::DefaultMat2, QuillRandom::DefaultTmat};
}

// Stands in for the save message QuillRandom (fields status0..status3, mat1, mat2, tmat).
struct RandomRecord {
  // The field order matches the aggregate initialisation below: four status words, then mat1, mat2
  // and tmat.
  std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, m1 = 0, m2 = 0, t = 0;
  void set_status0(std::uint32_t v) { s0 = v; }
  void set_status1(std::uint32_t v) { s1 = v; }
  void set_status2(std::uint32_t v) { s2 = v; }
  void set_status3(std::uint32_t v) { s3 = v; }
  void set_mat1(std::uint32_t v) { m1 = v; }
  void set_mat2(std::uint32_t v) { m2 = v; }
  void set_tmat(std::uint32_t v) { t = v; }
  std::uint32_t status0() const { return s0; }
  std::uint32_t status1() const { return s1; }
  std::uint32_t status2() const { return s2; }
  std::uint32_t status3() const { return s3; }
  std::uint32_t mat1() const { return m1; }
  std::uint32_t mat2() const { return m2; }
  std::uint32_t tmat() const { return t; }
};

TEST(QuillRandom, ReferenceReproducesThePublishedCheckOutput) {
  // The published check output of TinyMT32 for its sample parameter set and seed 1.
  ReferenceTinyMT32 ref(1, 0x8f7011eeu, 0xfc78ff1fu, 0x3793fdffu);
  const std::uint32_t expected[] = {2545341989u, 981918433u, 3715302833u, 2387538352u, 3591001365u};
  for (std::uint32_t e : expected) EXPECT_EQ(ref.generate(), e);
}

TEST(QuillRandom, StepAndTemperMatchThePublishedCheckOutput) {
  // The class's own step and tempering, started from the reference's seeded state and parameters.
  ReferenceTinyMT32 ref(1, 0x8f7011eeu, 0xfc78ff1fu, 0x3793fdffu);
  RandomRecord record{ref.status[0], ref.status[1], ref.status[2], ref.status[3], ref.mat1, ref.mat2, ref.tmat};
  QuillRandom random;
  // Loading the reference's state and parameters, rather than seeding, tests the step and
  // tempering apart from the class's seeding.
  random.load(record);
  EXPECT_EQ(random.nextUInt(), 2545341989u);
  EXPECT_EQ(random.nextUInt(), 981918433u);
  EXPECT_EQ(random.nextUInt(), 3715302833u);
}

TEST(QuillRandom, SequenceIsBitIdenticalToTheReferenceForTheGameParameters) {
  for (std::uint32_t seed : {0u, 1u, 42u, 0x12345678u, 0xffffffffu}) {
    QuillRandom random(seed);
    ReferenceTinyMT32 ref = GameReference(seed);
    EXPECT_EQ(random.status0, ref.status[0]) << "seed " << seed;
    EXPECT_EQ(random.status3, ref.status[3]) << "seed " << seed;
    // ASSERT stops at the first differing draw instead of reporting up to two thousand failures.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(random.nextUInt(), ref.generate()) << "seed " << seed << " draw " << i;
  }
}

TEST(QuillRandom, ReseedingRestartsTheSequenceAndTheParameters) {
  QuillRandom random(7);
  const std::uint32_t first = random.nextUInt();
  random.mat1 = 0;
  random.seed(7);
  // seed resets the parameters too, not only the state.
  EXPECT_EQ(random.mat1, QuillRandom::DefaultMat1);
  EXPECT_EQ(random.nextUInt(), first);
}

TEST(QuillRandom, SavedAfterSomeDrawsAndLoadedContinuesTheSequence) {
  QuillRandom original(42);
  for (int i = 0; i < 17; ++i) original.nextUInt();
  RandomRecord record;
  original.save(record);
  EXPECT_EQ(record.m1, QuillRandom::DefaultMat1);
  EXPECT_EQ(record.m2, QuillRandom::DefaultMat2);
  EXPECT_EQ(record.t, QuillRandom::DefaultTmat);

  QuillRandom restored(999);
  restored.load(record);
  // 17 draws were taken before the save, so the restored generator's first draw matches the
  // original's 18th, whatever seed it was built with.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(restored.nextUInt(), original.nextUInt()) << "draw " << 18 + i;
}

TEST(QuillRandom, ConversionsUseExactlyOneDrawEach) {
  ReferenceTinyMT32 ref = GameReference(5);
  QuillRandom random(5);

  std::uint32_t u = ref.generate();
  // Floats are the raw draw divided by 2^32, in [0, 1). A draw of 2^31 gives 0.5, which
  // nextFloatBetween(-2, 6) maps to -2 + 0.5 * 8 = 2.
  EXPECT_EQ(random.nextFloat(), static_cast<double>(u) / 4294967296.0);
  u = ref.generate();
  EXPECT_EQ(random.nextFloatBetween(-2.0f, 6.0f), static_cast<float>(-2.0f + (static_cast<double>(u) / 4294967296.0) * 8.0f));
  u = ref.generate();
  // Integers take the draw modulo the size of the range: a draw of 37 gives 10 + 37 % 10 = 17.
  EXPECT_EQ(random.nextIntBetween(10, 19), 10u + u % 10u);
  u = ref.generate();
  // nextBool is true for even draws.
  EXPECT_EQ(random.nextBool(), (u & 1u) == 0u);
  // A range of one value returns it and still consumes a draw.
  ref.generate();
  EXPECT_EQ(random.nextIntBetween(5, 5), 5u);
  EXPECT_EQ(random.nextUInt(), ref.generate());
}

TEST(QuillRandom, PointInCircleOfRadiusZeroTakesOneRoundOfTwoDraws) {
  QuillRandom random(3);
  ReferenceTinyMT32 ref = GameReference(3);
  const auto p = random.nextPointInCircle(0.0f);
  EXPECT_EQ(p.x, 0.0f);
  // Radius 0 makes both coordinates 0 whatever the draws, and 0 is not above r * r = 0, so the
  // first round of two draws is accepted.
  EXPECT_EQ(p.y, 0.0f);
  ref.generate();
  ref.generate();
  EXPECT_EQ(random.nextUInt(), ref.generate());
}

TEST(QuillRandom, PointInCircleDrawsYFirstAndRejectsPointsOutside) {
  const float r = 3.0f;
  QuillRandom random(11);
  ReferenceTinyMT32 ref = GameReference(11);
  for (int n = 0; n < 200; ++n) {
    const auto p = random.nextPointInCircle(r);
    // Replay the rejection loop on the reference draws.
    double x = 0, y = 0;
    do {
      const double a = ref.generate() / 4294967296.0;
      const double b = ref.generate() / 4294967296.0;
      // The first draw gives y and the second gives x, each mapped from [0, 1) onto [-r, r); pairs
      // outside the circle are drawn again.
      y = -r + 2.0 * r * a;
      x = -r + 2.0 * r * b;
    } while (x * x + y * y > static_cast<double>(r * r));
    ASSERT_EQ(p.x, static_cast<float>(x));
    ASSERT_EQ(p.y, static_cast<float>(y));
  }
}

}  // namespace
