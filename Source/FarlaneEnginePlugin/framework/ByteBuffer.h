#pragma once
// A growable block of bytes; capacity grows to powers of two from 64 bytes, `size` is kept by its
// users (the high-water mark of what they wrote).

#include <cstdint>

namespace Quill::QuillBase {

struct ByteBuffer {
  std::uint8_t* data = nullptr;
  std::uint32_t capacity = 0;
  std::uint32_t size = 0;

  ByteBuffer() = default;
  ~ByteBuffer() { reset(); }
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;

  // The largest block one buffer holds.
  static constexpr std::uint32_t MaxCapacity = 0x80000000u;

  // Always reallocates (to the smallest power of two >= max(n, 64)) and keeps the old bytes;
  // callers check `capacity` first. False, leaving the buffer as it was, when n is beyond
  // MaxCapacity: a capped buffer would be overrun by the caller that asked for n.
  [[nodiscard]] bool reserve(std::uint64_t n);
  void reset();

  // 0 when n is beyond MaxCapacity.
  static std::uint32_t CapacityFor(std::uint64_t n);
};

}  // namespace Quill::QuillBase
