#pragma once
// Scenes in the engine's small text format:
//   # comment lines and blank lines are skipped
//   vscene 1          (first line that is neither: format and version)
//   name <text>       (optional, once: the scene's name)

#include <cstddef>
#include <string>
#include <vector>

struct VSceneInfo {
  std::string fileName;
  std::string name;
};

struct VisAppLoadSettings {
  explicit VisAppLoadSettings(const char* sceneName) : m_sSceneName(sceneName ? sceneName : "") {}
  std::string m_sSceneName;
  // Tried before the engine's search paths, in this order.
  std::vector<std::string> m_customSearchPaths;
};

namespace VSceneLoader {
// A larger file is no scene of this format and is not read.
inline constexpr std::size_t MaxSceneBytes = 1u << 20;
// Parses scene text; on failure returns false and names the line in error.
bool Parse(const std::string& text, const std::string& fileName, VSceneInfo& scene, std::string& error);
}
