#pragma once
// The last answer of a pure function, given again only for arguments of the very same bits, so
// what it gives is what computing afresh gives (0.0 and -0.0, or two NaNs, are different keys).

#include <bit>
#include <cstdint>
#include <tuple>
#include <type_traits>

namespace Quill::QuillBase {

template <class Value, class... Keys> class ExactAnswer {
  static_assert((std::is_floating_point_v<Keys> && ...), "keys are compared by their bits");

public:
  // The remembered answer for these arguments, or null when another one is remembered.
  const Value* find(Keys... keys) const {
    return mHeld && mKeys == std::tuple{bitsOf(keys)...} ? &mValue : nullptr;
  }
  const Value& remember(const Value& value, Keys... keys) {
    mKeys = std::tuple{bitsOf(keys)...};
    mValue = value;
    mHeld = true;
    return mValue;
  }
  void forget() { mHeld = false; }

private:
  static std::uint32_t bitsOf(float v) { return std::bit_cast<std::uint32_t>(v); }
  static std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }

  std::tuple<decltype(bitsOf(Keys{}))...> mKeys{};
  Value mValue{};
  bool mHeld = false;
};

}  // namespace Quill::QuillBase
