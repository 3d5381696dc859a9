#pragma once
// The engine's data search paths as they were when the object was made, put back when it goes:
// a path a test or a shipped-data helper added must not decide which file a later test reads.
#include "Platform/engine/Vision.h"

#include <string>
#include <vector>

namespace OrvantaTest {

class KeptSearchPaths {
public:
  KeptSearchPaths() : mPaths(Vision::File.GetSearchPaths()) {}
  ~KeptSearchPaths() {
    Vision::File.RemoveAllSearchPaths();
    for (const std::string& path : mPaths) Vision::File.AddSearchPath(path.c_str());
  }
  KeptSearchPaths(const KeptSearchPaths&) = delete;
  KeptSearchPaths& operator=(const KeptSearchPaths&) = delete;

private:
  std::vector<std::string> mPaths;
};

}  // namespace OrvantaTest
