#pragma once
// The framework's reproducible random generator (TinyMT32 with a fixed parameter set).
// Every simulation object that draws owns one and stores its seven words in its save record.

#include <cstdint>

namespace Quill::QuillBase {

struct RandomPoint2 {
  float x = 0.0f;
  float y = 0.0f;
};

class QuillRandom {
public:
  static constexpr std::uint32_t DefaultMat1 = 0x64c40c98u;
  static constexpr std::uint32_t DefaultMat2 = 0x50881423u;
  static constexpr std::uint32_t DefaultTmat = 0xa5c6b7ffu;

  QuillRandom() { seed(0); }
  explicit QuillRandom(std::uint32_t s) { seed(s); }
  virtual ~QuillRandom() = default;

  void seed(std::uint32_t s);

  std::uint32_t nextUInt() {
    step();
    return temper();
  }
  // u * 2^-32, exact in double precision.
  double nextFloat() { return static_cast<double>(nextUInt()) * (1.0 / 4294967296.0); }
  float nextFloatBetween(float min, float max) {
    return static_cast<float>(min + nextFloat() * (max - min));
  }
  // Requires max >= min and not the full 32-bit range.
  std::uint32_t nextIntBetween(std::uint32_t min, std::uint32_t max) {
    return min + nextUInt() % (max - min + 1u);
  }
  bool nextBool() { return (nextUInt() & 1u) == 0u; }
  RandomPoint2 nextPointInCircle(float radius);

  // Writes the seven words into a save record with fields status0..status3, mat1, mat2, tmat.
  template <class Record> void save(Record& record) const {
    record.set_status0(status0);
    record.set_status1(status1);
    record.set_status2(status2);
    record.set_status3(status3);
    record.set_mat1(mat1);
    record.set_mat2(mat2);
    record.set_tmat(tmat);
  }
  // Restores the words as stored, without any check.
  template <class Record> void load(const Record& record) {
    status0 = record.status0();
    status1 = record.status1();
    status2 = record.status2();
    status3 = record.status3();
    mat1 = record.mat1();
    mat2 = record.mat2();
    tmat = record.tmat();
  }

  std::uint32_t status0 = 0, status1 = 0, status2 = 0, status3 = 0;
  std::uint32_t mat1 = DefaultMat1, mat2 = DefaultMat2, tmat = DefaultTmat;

private:
  void step() {
    std::uint32_t y = status3;
    std::uint32_t x = (status0 & 0x7fffffffu) ^ status1 ^ status2;
    x ^= x << 1;
    y ^= (y >> 1) ^ x;
    status0 = status1;
    status1 = status2;
    status2 = x ^ (y << 10);
    status3 = y;
    // Masks rather than a branch: the low bit is random, so a branch would mispredict half the time.
    const std::uint32_t odd = 0u - (y & 1u);
    status1 ^= odd & mat1;
    status2 ^= odd & mat2;
  }
  std::uint32_t temper() const {
    std::uint32_t t = status0 + (status2 >> 8);
    return status3 ^ t ^ ((0u - (t & 1u)) & tmat);
  }
};

}  // namespace Quill::QuillBase
