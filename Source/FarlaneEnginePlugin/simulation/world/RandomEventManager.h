#pragma once
// The random-event scheduler: decides when a scripted random event starts and which script it
// runs. Its generator derives from the game seed and travels with the save, so a loaded game
// draws the same events as the game that was saved.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"

#include <cstdint>

namespace OrvantaPB {
class RandomEventManager;
}

namespace Quill::FarlaneBase {

class GameWorld;
class PlanetaryObject;
class Player;
struct LuaBaseContext;
struct RandomEventScriptPool;

class RandomEventManager {
public:
  static constexpr std::uint32_t ConstructionSeed = 42;
  static constexpr int MaxTries = 10;

  RandomEventManager();
  RandomEventManager(const RandomEventManager&) = delete;
  RandomEventManager& operator=(const RandomEventManager&) = delete;

  void setWorld(GameWorld* world, Player* player) {
    mWorld = world;
    mPlayer = player;
  }
  void seed(std::uint32_t seed) { mRandom.seed(seed); }

  // Seeds the two filled pools (DuringFlight, then LeftOrbit) from the scheduler's generator.
  void reseedScriptPools();
  // The clock's ten-minute tick and the player ship's orbit changes; nothing starts before.
  void connectSignals();
  void onTenMinutes(double gameTime);
  void onArrivedInOrbit(PlanetaryObject* planet);
  void onLeftOrbit(PlanetaryObject* left, PlanetaryObject* target);
  // Weighted pick of a script of the pool; the first event whose requirements hold is handed to
  // the player and started.
  void startRandomEvent(const RandomEventScriptPool& pool, LuaBaseContext& context);

  void save(OrvantaPB::RandomEventManager& message) const;
  void load(const OrvantaPB::RandomEventManager& message);

  double getLastTickTime() const { return mLastTickTime; }
  QuillBase::QuillRandom& random() { return mRandom; }
  const QuillBase::QuillRandom& random() const { return mRandom; }

private:
  GameWorld* mWorld = nullptr;
  Player* mPlayer = nullptr;
  double mLastTickTime = 0.0;  // game days of the last ten-minute tick
  QuillBase::QuillRandom mRandom;

public:
  QuillBase::Callback<void (*)(double)> mTenMinutesCallback;
  QuillBase::Callback<void (*)(PlanetaryObject*)> mArrivedInOrbitCallback;
  QuillBase::Callback<void (*)(PlanetaryObject*, PlanetaryObject*)> mLeftOrbitCallback;

private:
  // The chance test of a pool: its generator is drawn only when it holds a script and a chance.
  bool passesChance(RandomEventScriptPool& pool, float scale);
};

}  // namespace Quill::FarlaneBase
