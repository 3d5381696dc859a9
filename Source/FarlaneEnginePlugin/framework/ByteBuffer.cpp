/*
 * Implements ByteBuffer's moves, its capacity rounding, its growth and its release, all with
 * malloc and free. A move leaves the source empty (null, 0, 0), so its destructor frees nothing.
 */
#include "framework/ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Quill::QuillBase {

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      capacity(std::exchange(other.capacity, 0)),
      size(std::exchange(other.size, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    // Frees the block this buffer already owns before taking the other's. The self-move check
    // above keeps it from freeing the block it is about to take.
    reset();
    data = std::exchange(other.data, nullptr);
    capacity = std::exchange(other.capacity, 0);
    size = std::exchange(other.size, 0);
  }
  return *this;
}

// For example, n=100 doubles 64 to 128, and n=0 gives 64. n=0x80000000 gives exactly MaxCapacity,
// which still fits in 32 bits.
std::uint32_t ByteBuffer::CapacityFor(std::uint64_t n) {
  if (n > MaxCapacity) return 0;
  std::uint64_t c = 64;
  while (c < n) c *= 2;
  return static_cast<std::uint32_t>(c);
}

bool ByteBuffer::reserve(std::uint64_t n) {
  const std::uint32_t newCapacity = CapacityFor(n);
  if (newCapacity == 0) return false;
  auto* fresh = static_cast<std::uint8_t*>(std::malloc(newCapacity));
  if (!fresh) std::abort();  // like any container's allocation failure: nothing sensible is left to do
  if (data) {
    // Copies the smaller of the two capacities. If reserve(10) is called on a 256-byte buffer, the
    // new capacity is 64 and only 64 old bytes survive.
    std::memcpy(fresh, data, capacity < newCapacity ? capacity : newCapacity);
    std::free(data);
  }
  data = fresh;
  capacity = newCapacity;
  return true;
}

// free(nullptr) does nothing, so resetting an empty buffer is harmless.
void ByteBuffer::reset() {
  std::free(data);
  data = nullptr;
  capacity = 0;
  size = 0;
}

}  // namespace Quill::QuillBase
