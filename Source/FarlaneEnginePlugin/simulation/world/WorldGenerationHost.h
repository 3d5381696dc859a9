#pragma once
// The world's side of a solar system's generation: the generator hands the new system's record
// back and asks for the boards and station places of the new bodies.

#include "simulation/planets/SolarSystemGenerationTarget.h"

namespace Quill::FarlaneBase {

class GameWorld;

class WorldGenerationHost final : public SolarSystemGenerationHost {
public:
  explicit WorldGenerationHost(GameWorld& world) : mWorld(world) {}
  WorldGenerationHost(const WorldGenerationHost&) = delete;
  WorldGenerationHost& operator=(const WorldGenerationHost&) = delete;

  void setGeneratedSystem(std::uint32_t seed, const std::array<std::int32_t, 3>& ringCounts) override;
  void initBulletinBoards() override;
  void linkStationActivities() override;

private:
  GameWorld& mWorld;
};

}  // namespace Quill::FarlaneBase
