#pragma once
// Noise for presentation effects: a seeded 3-D gradient noise, 2-D and 1-D simplex noise, and a
// time-driven fractal 1-D noise (light flicker).

#include <cstdint>

namespace Quill::Farlane {

class GradientNoise {
public:
  // The same seed always gives the same tables.
  void initialise(std::uint32_t seed);
  // Improved gradient noise with the quintic fade; the tables are not doubled, every index is & 255.
  float noise3(float x, float y, float z) const;

  std::int32_t mPermutation[256] = {};
  float mGradientX[256] = {};
  float mGradientY[256] = {};
  float mGradientZ[256] = {};
};

// Simplex noise after the public-domain reference implementation, over the reference permutation.
class SimplexNoise {
public:
  static float noise1(float x);
  static float noise2(float x, float y);
  // The reference permutation of 0-255 written twice.
  static const std::uint8_t Permutation[512];
};

// Octaves of 1-D simplex noise over running time; the result is normalised to one octave's range.
class FractalNoise1D {
public:
  void update(float dt);

  float mBaseFrequency = 1.0f;
  float mTime = 0.0f;
  float mValue = 0.0f;
  float mPersistence = 0.5f;
  float mLacunarity = 2.0f;
  std::int32_t mOctaveCount = 1;
};

}  // namespace Quill::Farlane
