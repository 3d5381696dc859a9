// Any bytes parsed as the start scene is: a damaged or foreign file must be refused with the line
// it fails on, never throw or crash.

#include "Platform/engine/Scene.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  VSceneInfo scene;
  std::string error;
  const bool parsed = VSceneLoader::Parse(text, "fuzz.vscene", scene, error);
  // A refusal always says why; an accepted scene keeps its file name.
  if (parsed ? scene.fileName != "fuzz.vscene" : error.rfind("fuzz.vscene", 0) != 0) __builtin_trap();
  return 0;
}
