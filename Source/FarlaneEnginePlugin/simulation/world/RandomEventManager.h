#pragma once
// The random-event scheduler: decides when a scripted random event starts and which script it
// runs. Its generator derives from the game seed and travels with the save, so a loaded game
// draws the same events as the game that was saved.

#include "framework/QuillRandom.h"

#include <cstdint>

namespace OrvantaPB {
class RandomEventManager;
}

namespace Quill::FarlaneBase {

class GameWorld;
class Player;

class RandomEventManager {
public:
  static constexpr std::uint32_t ConstructionSeed = 42;

  RandomEventManager() : mRandom(ConstructionSeed) {}
  RandomEventManager(const RandomEventManager&) = delete;
  RandomEventManager& operator=(const RandomEventManager&) = delete;

  void setWorld(GameWorld* world, Player* player) {
    mWorld = world;
    mPlayer = player;
  }
  void seed(std::uint32_t seed) { mRandom.seed(seed); }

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
};

}  // namespace Quill::FarlaneBase
