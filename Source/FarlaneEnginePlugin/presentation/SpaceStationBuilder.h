#pragma once
// Assembles the model of a planet's space station from three prefab parts (top, middle, bottom)
// and dresses it with advertisement signs and one of four colour schemes, all drawn from a
// generator seeded with the planet's seed: a planet's station looks the same every time.

#include "framework/NoneValue.h"
#include "framework/QuillRandom.h"

#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>
#include <string>

namespace Quill::Farlane {

// One planet's station (or cataport) as it stands in the scene; it removes its entities when it goes.
struct SpaceStationRepresentation {
  SpaceStationRepresentation() = default;
  ~SpaceStationRepresentation();
  SpaceStationRepresentation(const SpaceStationRepresentation&) = delete;
  SpaceStationRepresentation& operator=(const SpaceStationRepresentation&) = delete;

  // The entity while it is in the scene, else null.
  static VisBaseEntity_cl* alive(VisBaseEntity_cl* entity);
  void removeEntities();

  std::uint8_t farm = 0;
  int topVariant = -1, middleVariant = -1, bottomVariant = -1;
  VisBaseEntity_cl* top = nullptr;
  VisBaseEntity_cl* middle = nullptr;  // the station's root; for a cataport the cataport entity
  VisBaseEntity_cl* bottom = nullptr;
  VisBaseEntity_cl* spare = nullptr;
};

class SpaceStationBuilder {
public:
  static constexpr int Categories = 4;  // top, middle, bottom, farm bottom
  static constexpr int Slots = 10;
  static constexpr std::int32_t EmptyId = QuillBase::None;

  struct Part {
    std::int32_t id = EmptyId;
    std::string prefab;
  };

  SpaceStationBuilder();

  void build(SpaceStationRepresentation& representation, std::uint32_t seed);
  int pickVariant(int category);
  VisBaseEntity_cl* spawnPart(int category, int variant, VisObject3D_cl* parent);
  static void applyTexture(VisBaseEntity_cl* entity, const char* path, int surface);
  // Slots from 0 up to the first empty one.
  int variantCount(int category) const;

  std::array<std::array<Part, Slots>, Categories> mParts;

private:
  QuillBase::QuillRandom mRandom;
};

}  // namespace Quill::Farlane
