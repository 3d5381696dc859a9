#pragma once
// One research project of the player: a ring of a solar system, a galaxy sector, a material
// (room research) or a ship research.

#include "simulation/world/SolarSystemCoordinate.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

struct ResearchType {
  enum Enum { SolarSystemRing = 0, GalaxySector = 1, Rooms = 2, Ships = 3, InvalidResearch = 5 };
  static constexpr int Count = 4;
};

struct ResearchProject {
  std::int32_t type = ResearchType::InvalidResearch;
  // Ring (0 inner .. 2 outer), material key or ship research key; -1 and ignored for sectors.
  std::int32_t key = 0;
  SolarSystemCoordinate coordinate;
  std::string name = "invalid";
  float initialTime = 0.0f;
  float initialSecondValue = 0.0f;
  float remainingTime = 0.0f;
  float remainingSecondValue = 0.0f;

  bool isFinished() const { return remainingTime == 0.0f && remainingSecondValue == 0.0f; }

  // Same project by the identity rules of its type (the name and the times do not count).
  bool sameIdentity(const ResearchProject& other) const;

  // The "no project" value handed out when nothing is current.
  static const ResearchProject& Empty();
};

}  // namespace Quill::FarlaneBase
