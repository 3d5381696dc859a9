/*
 * Seeds the generator from one word and draws points uniformly inside a circle by rejection.
 */
#include "framework/QuillRandom.h"

namespace Quill::QuillBase {

void QuillRandom::seed(std::uint32_t s) {
  mat1 = DefaultMat1;
  mat2 = DefaultMat2;
  tmat = DefaultTmat;
  std::uint32_t w[4] = {s, mat1, mat2, tmat};
  // Seven rounds, each mixing the previous word into the next, spread the seed across all four
  // state words.
  for (std::uint32_t i = 1; i < 8; ++i) {
    const std::uint32_t prev = w[(i - 1) & 3];
    w[i & 3] ^= i + 1812433253u * (prev ^ (prev >> 30));
  }
  status0 = w[0];
  status1 = w[1];
  status2 = w[2];
  status3 = w[3];
  // No period certification: the state is used as it is.
  for (int i = 0; i < 8; ++i) step();
}

RandomPoint2 QuillRandom::nextPointInCircle(float radius) {
  const float r2 = radius * radius;
  for (;;) {
    const double a = nextFloat();
    const double b = nextFloat();
    const double y = -radius + 2.0 * radius * a;
    const double x = -radius + 2.0 * radius * b;
    // Only points inside the disc are kept; the square's corners, about 21% of draws, are drawn
    // again.
    if (x * x + y * y <= static_cast<double>(r2)) {
      return {static_cast<float>(x), static_cast<float>(y)};
    }
  }
}

}  // namespace Quill::QuillBase
