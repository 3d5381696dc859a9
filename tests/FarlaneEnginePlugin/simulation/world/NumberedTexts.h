#pragma once
// A stand-in for the localisation look-up: "text <id>", so tests can see which id was asked for.

#include "simulation/world/TooltipRegistry.h"

#include <cstdint>
#include <string>

namespace OrvantaTest {

inline const char* numberedText(void*, std::int32_t id) {
  static std::string text;
  text = "text " + std::to_string(id);
  return text.c_str();
}

inline Quill::FarlaneBase::TextLookup numberedTexts() { return {&numberedText, nullptr}; }

}  // namespace OrvantaTest
