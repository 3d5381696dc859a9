#pragma once
// The game's one "no value" marker: ids, indices, keys and coordinates that refer to nothing hold
// 9999. Names with a meaning of their own are defined from it.

#include <cstdint>

namespace Quill::QuillBase {

inline constexpr std::int32_t None = 9999;

}  // namespace Quill::QuillBase
