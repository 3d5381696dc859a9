#include "Platform/engine/LogFold.h"

std::optional<std::string> hkvLogFold::Pass(const std::string& text) {
  const auto now = std::chrono::steady_clock::now();
  auto [seen, fresh] = mSeen.try_emplace(text, Seen{now, 0});
  if (!fresh && now - seen->second.written < Period) {
    ++seen->second.folded;
    return std::nullopt;
  }
  const unsigned folded = fresh ? 0 : seen->second.folded;
  seen->second = {now, 0};
  if (mSeen.size() > MaxTexts) {
    std::erase_if(mSeen, [&](const auto& entry) { return entry.second.folded == 0 && now - entry.second.written >= Period; });
    if (mSeen.size() > MaxTexts) mSeen.clear();
  }
  if (folded == 0) return text;
  return text + " (" + std::to_string(folded + 1) + " times since the last report)";
}
