#pragma once
// What solar-system generation reads and fills of the world: the active system's sun, the
// economy, the catalogues, the clock's hour and the world's list of bodies, and the few world
// calls the generator makes. The world fills it from its members before each generation.

#include "framework/Signal.h"
#include "simulation/world/TooltipRegistry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class ApplicantProfileSource;
class EconomySimulation;
class PlanetaryObject;
class SpaceShipCatalogue;
class TaskCatalogue;

// The world's side of a generation.
class SolarSystemGenerationHost {
public:
  virtual ~SolarSystemGenerationHost() = default;
  // The active system's own record: its seed, its planets per ring (the inner count with the
  // Cataport) and its generated flag, set.
  virtual void setGeneratedSystem(std::uint32_t seed, const std::array<std::int32_t, 3>& ringCounts) = 0;
  // Every planet with a station gets its bulletin board.
  virtual void initBulletinBoards() = 0;
  // The station activity places of the new bodies.
  virtual void linkStationActivities() = 0;
};

struct SolarSystemGenerationTarget {
  // Required: the active system's sun, without planets, and the economy with its goods registered.
  PlanetaryObject* sun = nullptr;
  EconomySimulation* economy = nullptr;
  // The rest may be missing in tools and tests; generation then leaves out what needs them.
  const TaskCatalogue* taskCatalogue = nullptr;
  const ActivityCatalogue* activityCatalogue = nullptr;
  const SpaceShipCatalogue* shipCatalogue = nullptr;
  QuillBase::Signal<void (*)(double)>* hourSignal = nullptr;
  std::vector<PlanetaryObject*>* planetaryObjects = nullptr;
  // Localised texts (the planets' descriptions).
  TextLookup texts;
  ApplicantProfileSource* profileSource = nullptr;
  SolarSystemGenerationHost* host = nullptr;
  // Below 16 orbits take half as long.
  std::int32_t worldGenerationVersion = 20;
};

}  // namespace Quill::FarlaneBase
