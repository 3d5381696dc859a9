#pragma once
// Integer constants of the script module (the game's enumerations by member name).

#include <cstddef>
#include <cstdint>

namespace Quill::Scripting {

struct ScriptConstant {
  const char* name;
  std::int64_t value;
};

extern const ScriptConstant kScriptConstants[];
extern const std::size_t kScriptConstantCount;

}  // namespace Quill::Scripting
