#pragma once
// Collects the engine log lines written while alive, so tests can check them and keep the output quiet.

#include "Platform/engine/Log.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace OrvantaTest {

class LogCapture {
public:
  LogCapture() {
    hkvLog::SetListener([this](hkvLog::Level level, const std::string& text) { lines.emplace_back(level, text); });
  }
  ~LogCapture() { hkvLog::SetListener(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The texts in order, of every level or of one.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.second);
    return out;
  }
  std::vector<std::string> texts(hkvLog::Level level) const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.first == level) out.push_back(line.second);
    return out;
  }
  bool contains(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.second == text; });
  }

  std::vector<std::pair<hkvLog::Level, std::string>> lines;
};

}  // namespace OrvantaTest
