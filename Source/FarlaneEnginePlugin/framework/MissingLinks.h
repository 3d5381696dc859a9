#pragma once
// The names of the links a running game must bind and left empty. Each links struct lists its
// required links into it (requireLinks); the links it does not list may stay empty.

#include <string>
#include <vector>

namespace Quill::QuillBase {

struct MissingLinks {
  std::vector<std::string> names;  // "Owner.link"
  // What the game runs with: the scene objects of the presentation, and the system manager's
  // input (a game started without the launcher's system manager has none).
  bool withScene = true;
  bool withSystem = true;

  template <class Link>
  void require(const char* owner, const char* link, const Link& value) {
    if (!static_cast<bool>(value)) add(owner, link);
  }
  // Out of line: inlined into a long list of checks, the concatenation draws a false bounds
  // warning from the compiler.
  [[gnu::noinline, gnu::cold]] void add(const char* owner, const char* link) {
    names.push_back(std::string(owner) + "." + link);
  }
  bool empty() const { return names.empty(); }
};

}  // namespace Quill::QuillBase
