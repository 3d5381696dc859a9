/*
 * Checks small framework helpers: how WeightedRandomPicker turns a draw between 0 and 1 into a
 * slot through running sums of its weights, how ByteBuffer grows and refuses sizes, and the float
 * comparison, ramp and world-to-local conversion of the math helpers.
 */
#include "framework/ByteBuffer.h"
#include "framework/MathHelpers.h"
#include "framework/QuillRandom.h"
#include "framework/WeightedRandomPicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace Quill::QuillBase;

// The draw is scaled by the total 4 and matched against the running sums 0, 0, 3, 4: 0.75 gives
// 3.0, which is slot 2's sum, so slot 2; 0.76 gives 3.04, so slot 3. Zero-weight slots are skipped
// even at draw 0.
TEST(WeightedRandomPicker, DrawsLandOnTheFirstSlotWithWeightAtOrAboveTheDraw) {
  WeightedRandomPicker<8> picker(0);
  for (float w : {0.0f, 0.0f, 3.0f, 1.0f}) picker.addWeight(w);
  const struct {
    float draw;
    int slot;
  } cases[] = {{0.0f, 2}, {0.5f, 2}, {0.75f, 2}, {0.76f, 3}, {1.0f, 3}};
  for (const auto& c : cases) EXPECT_EQ(picker.pick(c.draw), c.slot) << "draw " << c.draw;
}

TEST(WeightedRandomPicker, EmptyAndSingleSlotPickers) {
  WeightedRandomPicker<8> none(0);
  EXPECT_EQ(none.pick(0.3f), -1);
  WeightedRandomPicker<8> one(1);
  EXPECT_EQ(one.pick(0.99f), 0);
  // A negative count is taken as no slots at all, so the total is 0 and every pick is -1.
  WeightedRandomPicker<8> negative(-4);
  EXPECT_EQ(negative.total, 0.0f);
  EXPECT_EQ(negative.pick(0.5f), -1);
}

TEST(WeightedRandomPicker, ActiveCountConstructorThenAddWeightActsAsTwoSlots) {
  WeightedRandomPicker<8> picker(0);
  EXPECT_EQ(picker.addWeight(1.0f), 0);
  EXPECT_EQ(picker.addWeight(3.0f), 1);
  EXPECT_EQ(picker.count, 2);
  EXPECT_FLOAT_EQ(picker.total, 4.0f);
  EXPECT_EQ(picker.pick(0.2f), 0);
  EXPECT_EQ(picker.pick(0.3f), 1);
  int hits[2] = {0, 0};
  QuillRandom random(42);
  for (int i = 0; i < 4000; ++i) ++hits[picker.pick(static_cast<float>(random.nextFloat()))];
  // Slot 1 holds 3 of the 4 weight, so about three quarters of the seeded draws land there.
  EXPECT_NEAR(hits[1] / 4000.0, 0.75, 0.03);
}

TEST(WeightedRandomPicker, DefaultPickerHasAllSlotsAndSetWeightRecomputes) {
  WeightedRandomPicker<15> picker;
  EXPECT_EQ(picker.count, 15);
  EXPECT_FLOAT_EQ(picker.total, 15.0f);
  EXPECT_FALSE(picker.dirty);
  for (int i = 0; i < 15; ++i) picker.setWeight(i, i == 9 ? 2.0f : 0.0f);
  // setWeight only marks the sums stale, so the next pick has to recompute them to find slot 9.
  EXPECT_TRUE(picker.dirty);
  EXPECT_EQ(picker.pick(0.0f), 9);
  EXPECT_EQ(picker.pick(1.0f), 9);
  // All remaining weights zero: the last slot in use.
  picker.setWeight(9, 0.0f);
  EXPECT_EQ(picker.pick(0.5f), 14);
}

TEST(WeightedRandomPicker, UpdateSumsCoversEverySlotNotOnlyTheUsedOnes) {
  WeightedRandomPicker<8> picker(2);
  picker.setWeight(5, 4.0f);  // outside the slots in use
  picker.updateSums();
  // Slots 0 and 1 keep weight 1 and the other unused slots weight 0, so 1 + 1 + 4 = 6, which the
  // last slot's running sum also reaches.
  EXPECT_FLOAT_EQ(picker.total, 6.0f);
  EXPECT_FLOAT_EQ(picker.slots[7].cumulative, 6.0f);
}

#ifndef NDEBUG
TEST(WeightedRandomPickerDeathTest, AddingBeyondCapacityAssertsInDebugBuilds) {
  WeightedRandomPicker<8> full;
  // A default picker has every slot in use. NDEBUG builds drop the assert, so this test is built
  // only without it.
  EXPECT_DEATH(full.addWeight(1.0f), "full");
}
#endif

TEST(ByteBuffer, ReserveGrowsToPowersOfTwoFrom64AndKeepsBytes) {
  const struct {
    std::uint32_t request, capacity;
  } cases[] = {{0, 64}, {1, 64}, {64, 64}, {65, 128}, {300, 512}, {4097, 8192}};
  // Requests round up to a power of two no smaller than 64: 300 becomes 512 and 4097 becomes 8192.
  for (const auto& c : cases) {
    ByteBuffer b;
    ASSERT_TRUE(b.reserve(c.request));
    EXPECT_EQ(b.capacity, c.capacity) << c.request;
    EXPECT_EQ(b.size, 0u);
  }
  ByteBuffer b;
  ASSERT_TRUE(b.reserve(64));
  std::memset(b.data, 0xab, 64);
  b.size = 64;
  ASSERT_TRUE(b.reserve(100));
  EXPECT_EQ(b.capacity, 128u);
  EXPECT_EQ(b.size, 64u);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(b.data[i], 0xab);
  // Beyond the largest block nothing changes; a capped buffer would be overrun by the asker.
  EXPECT_FALSE(b.reserve(std::uint64_t{ByteBuffer::MaxCapacity} + 1));
  // Requests are passed as 64-bit values so they cannot wrap to a small size. A refused reserve
  // leaves the capacity and the bytes untouched.
  EXPECT_FALSE(b.reserve(std::uint64_t{1} << 33));
  EXPECT_EQ(b.capacity, 128u);
  EXPECT_EQ(b.data[63], 0xab);
  EXPECT_EQ(ByteBuffer::CapacityFor(ByteBuffer::MaxCapacity), ByteBuffer::MaxCapacity);
  b.reset();
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0u);
  EXPECT_EQ(b.size, 0u);
}

TEST(MathHelpers, IsFloatEqualIsStrict) {
  EXPECT_TRUE(isFloatEqual(1.0f, 1.05f, 0.1f));
  // Values count as equal only when their difference is strictly below the tolerance; 1.0 and 1.5
  // differ by exactly 0.5.
  EXPECT_FALSE(isFloatEqual(1.0f, 1.5f, 0.5f));
  EXPECT_TRUE(isFloatEqual(-2.0f, -2.0f, 0.0001f));
}

TEST(MathHelpers, LinearStepRampsBetweenLowerAndUpper) {
  const struct {
    float x, expected;
  } cases[] = {{0.0f, 0.0f}, {0.49f, 0.0f}, {0.5f, 0.0f}, {0.75f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}};
  // The ramp runs from 0.5 to 1.0 and is clamped outside that range: 0.75 gives (0.75 - 0.5) / 0.5
  // = 0.5.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(linearStep(c.x, 1.0f, 0.5f), c.expected) << c.x;
}

TEST(MathHelpers, WorldToLocalExpressesThePointInTheObjectsAxes) {
  using Quill::Farlane::ObjectPlacement;
  using Quill::Farlane::worldToLocal;
  ObjectPlacement object;
  object.position = {10.0f, 0.0f, 0.0f};
  // Turned 90 degrees about z: its x axis points along world y, its y axis along world -x.
  const float turned[3][3] = {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  std::memcpy(object.rotation, turned, sizeof turned);
  // The offset (0, 2, 3) is dotted with each matrix column: column 0, (0, 1, 0), gives x = 2, and
  // column 1, (-1, 0, 0), gives y = 0.
  const auto local = worldToLocal({10.0f, 2.0f, 3.0f}, object);
  EXPECT_FLOAT_EQ(local.x, 2.0f);
  EXPECT_NEAR(local.y, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(local.z, 3.0f);
  const auto behind = worldToLocal({9.0f, 0.0f, 0.0f}, object);
  EXPECT_FLOAT_EQ(behind.y, 1.0f);

  struct SceneObject {
    Quill::Farlane::Vector3f getPosition() const { return {1.0f, 1.0f, 1.0f}; }
    const float (&getRotationMatrix() const)[3][3] { return m; }
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  } scene;
  // Any type with getPosition and getRotationMatrix is accepted. With the identity matrix the
  // result is the plain offset (2, 3, 4) - (1, 1, 1).
  const auto p = worldToLocal({2.0f, 3.0f, 4.0f}, scene);
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_FLOAT_EQ(p.z, 3.0f);
}

}  // namespace
