/*
 * Builds the noise functions declared alongside. GradientNoise fills its permutation and gradient
 * tables from a seed and then hashes lattice corners through them; SimplexNoise works from a fixed
 * permutation and needs no setup; FractalNoise1D sums octaves of the 1-D simplex noise over
 * accumulated time. GradientNoise::noise3 must follow initialise, or every table lookup returns
 * zero.
 */
#include "presentation/Noise.h"

#include "framework/QuillRandom.h"

#include <cmath>
#include <utility>

namespace Quill::Farlane {

// ---- gradient noise ----

void GradientNoise::initialise(std::uint32_t seed) {
  QuillBase::QuillRandom random;
  random.seed(seed);
  // Each gradient component is drawn independently from -1 to 1, so gradients are not unit length.
  for (int i = 0; i < 256; ++i) {
    mPermutation[i] = i;
    mGradientX[i] = random.nextFloatBetween(-1.0f, 1.0f);
    mGradientY[i] = random.nextFloatBetween(-1.0f, 1.0f);
    mGradientZ[i] = random.nextFloatBetween(-1.0f, 1.0f);
  }
  // Swapping each slot with a slot picked by the low eight bits keeps the table a permutation of 0
  // to 255.
  for (int i = 0; i < 256; ++i) std::swap(mPermutation[i], mPermutation[random.nextUInt() & 255u]);
}

namespace {
// The quintic 6t^5 - 15t^4 + 10t^3 has zero first and second derivatives at 0 and 1; fade(0.5) is
// 0.5.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float lerp(float a, float b, float t) { return a + t * (b - a); }
}  // namespace

float GradientNoise::noise3(float x, float y, float z) const {
  const float floorX = std::floor(x), floorY = std::floor(y), floorZ = std::floor(z);
  // Flooring before the cast sends negatives to the lower cell: x = -0.25 gives ix = -1 and fx =
  // 0.75.
  const int ix = static_cast<int>(floorX), iy = static_cast<int>(floorY), iz = static_cast<int>(floorZ);
  const float fx = x - floorX, fy = y - floorY, fz = z - floorZ;
  auto corner = [&](int a, int b, int c) {
    // Hashing runs z, then y, then x, and the & 255 wraps negative indices too: -1 & 255 is 255.
    const int hz = mPermutation[(iz + c) & 255];
    const int hy = mPermutation[(hz + iy + b) & 255];
    const int h = mPermutation[(hy + ix + a) & 255];
    // The corner's value is its gradient dotted with the offset from that corner, so it is 0 at
    // the corner itself.
    return mGradientX[h] * (fx - a) + mGradientY[h] * (fy - b) + mGradientZ[h] * (fz - c);
  };
  const float u = fade(fx), v = fade(fy), w = fade(fz);
  const float y00 = lerp(corner(0, 0, 0), corner(1, 0, 0), u);
  const float y10 = lerp(corner(0, 1, 0), corner(1, 1, 0), u);
  const float y01 = lerp(corner(0, 0, 1), corner(1, 0, 1), u);
  const float y11 = lerp(corner(0, 1, 1), corner(1, 1, 1), u);
  // Trilinear blend: along x with u, then y with v, then z with w.
  return lerp(lerp(y00, y10, v), lerp(y01, y11, v), w);
}

// ---- simplex noise ----

#define ORVANTA_PERLIN_PERMUTATION                                                                                  \
  151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240,  \
      21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33,   \
      88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158,  \
      231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63,   \
      161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, \
      198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59,  \
      227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101,  \
      155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, \
      228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192,   \
      214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222,    \
      114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180

// Doubling the table lets noise2 add two entries, at most 255 + 256, without a second mask.
const std::uint8_t SimplexNoise::Permutation[512] = {ORVANTA_PERLIN_PERMUTATION, ORVANTA_PERLIN_PERMUTATION};

#undef ORVANTA_PERLIN_PERMUTATION

namespace {
// The integer part for x > 0, one below it otherwise: 0 lies in cell -1.
int cellOf(float x) { return x > 0.0f ? static_cast<int>(x) : static_cast<int>(x) - 1; }

// The low four bits choose a slope of magnitude 1 to 8 and bit 3 its sign: hash 11 gives -4x.
float grad1(int hash, float x) {
  const int h = hash & 15;
  float g = 1.0f + static_cast<float>(h & 7);
  if (h & 8) g = -g;
  return g * x;
}

// Bit 2 swaps the axes and bits 0 and 1 flip the signs, with the second axis doubled: h = 5 gives
// -y + 2x.
float grad2(int hash, float x, float y) {
  const int h = hash & 7;
  const float u = h < 4 ? x : y;
  const float v = h < 4 ? y : x;
  return ((h & 1) ? -u : u) + ((h & 2) ? -2.0f * v : 2.0f * v);
}
}  // namespace

float SimplexNoise::noise1(float x) {
  const int i0 = cellOf(x);
  const int i1 = i0 + 1;
  const float x0 = x - static_cast<float>(i0);
  const float x1 = x0 - 1.0f;
  // The offsets never exceed 1 in size, so (1 - d^2) stays non-negative and needs no clamp.
  float t0 = 1.0f - x0 * x0;
  t0 *= t0;
  const float n0 = t0 * t0 * grad1(Permutation[i0 & 0xff], x0);
  float t1 = 1.0f - x1 * x1;
  t1 *= t1;
  const float n1 = t1 * t1 * grad1(Permutation[i1 & 0xff], x1);
  return 0.395f * (n0 + n1);
}

float SimplexNoise::noise2(float x, float y) {
  // The standard skew (sqrt(3) - 1) / 2 and unskew (3 - sqrt(3)) / 6 factors for two dimensions.
  constexpr float F2 = 0.3660254f;
  constexpr float G2 = 0.21132487f;
  const float s = (x + y) * F2;
  const int i = cellOf(x + s);
  const int j = cellOf(y + s);
  const float t = static_cast<float>(i + j) * G2;
  const float x0 = x - (static_cast<float>(i) - t);
  const float y0 = y - (static_cast<float>(j) - t);
  // Below the cell's diagonal the middle corner is (1, 0), otherwise (0, 1).
  const int i1 = x0 > y0 ? 1 : 0;
  const int j1 = x0 > y0 ? 0 : 1;
  const float x1 = x0 - static_cast<float>(i1) + G2;
  const float y1 = y0 - static_cast<float>(j1) + G2;
  const float x2 = x0 - 1.0f + 2.0f * G2;
  const float y2 = y0 - 1.0f + 2.0f * G2;
  const int ii = i & 0xff;
  const int jj = j & 0xff;
  auto contribution = [](float dx, float dy, int hash) {
    float w = 0.5f - dx * dx - dy * dy;
    // A corner farther than the squared radius 0.5 adds nothing.
    if (w < 0.0f) return 0.0f;
    w *= w;
    return w * w * grad2(hash, dx, dy);
  };
  const float n0 = contribution(x0, y0, Permutation[ii + Permutation[jj]]);
  const float n1 = contribution(x1, y1, Permutation[ii + i1 + Permutation[jj + j1]]);
  const float n2 = contribution(x2, y2, Permutation[ii + 1 + Permutation[jj + 1]]);
  return 40.0f * (n0 + n1 + n2);
}

// ---- fractal noise ----

void FractalNoise1D::update(float dt) {
  // Time advances even while there are no octaves.
  mTime += dt;
  // No octaves would divide 0 by 0; the value rests at 0 instead.
  if (mOctaveCount <= 0) {
    mValue = 0.0f;
    return;
  }
  float frequency = mBaseFrequency;
  float amplitude = 1.0f;
  float sum = 0.0f;
  float amplitudes = 0.0f;
  // With three octaves, persistence 0.5 and lacunarity 2, frequencies are f, 2f and 4f, weights 1,
  // 0.5 and 0.25, and the sum is divided by 1.75.
  for (int k = 0; k < mOctaveCount; ++k) {
    sum += amplitude * SimplexNoise::noise1(mTime * frequency);
    amplitudes += amplitude;
    frequency *= mLacunarity;
    amplitude *= mPersistence;
  }
  mValue = sum / amplitudes;
}

}  // namespace Quill::Farlane
