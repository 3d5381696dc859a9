#pragma once
// For each occasion, the random-event scripts that may run on it, how likely the occasion is to
// start one and the generator of its chance test. Only the generators are saved; the entries come
// from the standard fill in every world.

#include "framework/NoneValue.h"
#include "framework/QuillRandom.h"
#include "framework/Signal.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvantaPB {
class RandomEventDatabase;
}

namespace Quill::FarlaneBase {

class RandomEvent;
struct LuaBaseContext;
struct RandomEventScriptEntry;

struct RandomEventTypes {
  enum Enum : std::int32_t {
    DuringFlight = 0,
    AtSpaceStation = 1,
    InSpaceFight = 2,
    ArrivedInOrbit = 3,
    LeftOrbit = 4,
    CargoChanged = 5,
    PassengerAdded = 6,
    PassengerRemoved = 7,
    RoomAdded = 8,
    RoomDestroyed = 9,
    RoomRepaired = 10,
    RoomRemoved = 11,
    CrewMemberHired = 12,
    CrewMemberDied = 13,
    CrewMemberPromoted = 14,
    CrewMemberRemoved = 15,
    ResearchProjectFinished = 16,
    SpaceFightFinished = 17,
    SmuggleFailed = 18,
    SmuggleSucceeded = 19,
    RandomEventTypeCount = 20,
    InvalidRandomEventType = QuillBase::None,
  };
};

using RandomEventLoader = QuillBase::Delegate<std::unique_ptr<RandomEvent> (*)(const RandomEventScriptEntry*,
                                                                               std::uint32_t, LuaBaseContext*)>;

struct RandomEventScriptEntry {
  std::string scriptPath;
  std::int32_t index = 0;
  std::int32_t kind = 0;
  float weight = 1.0f;
  RandomEventLoader loader;

  std::unique_ptr<RandomEvent> create(std::uint32_t seed, LuaBaseContext& context) const;
};

struct RandomEventScriptPool {
  static constexpr std::size_t MaxScripts = 20;
  static constexpr float DefaultProbability = 0.01f;
  static constexpr std::uint32_t ConstructionSeed = 42;

  std::vector<RandomEventScriptEntry> mScripts;
  float mProbability = DefaultProbability;
  QuillBase::QuillRandom mRandom{ConstructionSeed};
};

class RandomEventDatabase {
public:
  static constexpr std::size_t PoolCount = RandomEventTypes::RandomEventTypeCount;

  RandomEventDatabase() = default;

  // The standard pools: 7 scripts on LeftOrbit and 18 on DuringFlight, each with the loader.
  void fillScriptPools(RandomEventLoader loader);
  // Appends to the pool of the kind; false when the kind names no pool or the pool is full.
  bool addScript(const std::string& path, std::int32_t kind, float weight, RandomEventLoader loader);
  // The entry a saved event names; null for a kind or index that names none.
  const RandomEventScriptEntry* getScriptEntry(std::int32_t kind, std::int32_t index) const;
  RandomEventScriptPool& pool(std::int32_t kind) { return mPools[static_cast<std::size_t>(kind)]; }
  const RandomEventScriptPool& pool(std::int32_t kind) const { return mPools[static_cast<std::size_t>(kind)]; }

  // The pools' generators, one list per pool in occasion order.
  void save(OrvantaPB::RandomEventDatabase& message) const;
  void load(const OrvantaPB::RandomEventDatabase& message);

private:
  std::array<RandomEventScriptPool, PoolCount> mPools;
};

}  // namespace Quill::FarlaneBase
