#pragma once
// The one space fight at a time: a two-dimensional physics world with the player's and the enemy's
// arena ships, their projectiles and the enemy's AI, stepped at a fixed 1/30 s from the frame
// signal. It decides destroyed ships, flights and arrivals; the fight screen ends a decided fight
// and the world's next update cleans it up.

#include "framework/Signal.h"
#include "simulation/spacefight/ArenaShip.h"
#include "simulation/spacefight/LootRecord.h"
#include "simulation/spacefight/Projectile.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace Quill::FarlaneBase {

class SpacefightShipAI;
class FightDiplomacy;

struct SpaceFightResult {
  enum Enum : std::int32_t { PlayerWonByDiplomacy = 0, PlayerLostByDiplomacy = 1, EnemyShipDestroyed = 2,
                             PlayerShipDestroyed = 3, PlayerFled = 4, EnemyFled = 5, TooBigDistance = 6,
                             ArrivedAtSpaceStation = 7, InvalidSpaceFightResult = 9999 };
};

class SpacefightArena : public b2ContactListener {
public:
  using FloatSignal = Quill::QuillBase::Signal<void (*)(float)>;
  using TimeSignal = Quill::QuillBase::Signal<void (*)(double)>;
  using PlainSignal = Quill::QuillBase::Signal<void (*)()>;
  static constexpr float StepSeconds = 1.0f / 30.0f;
  static constexpr float FleeDistance = 800.0f;
  static constexpr float ArrivalDistanceSquared = 250000.0f;  // 500 from the destination planet
  static constexpr std::int32_t EnemyDestroyedEvent = 3;

  SpacefightArena(PlainSignal& nextUpdateSignal, FloatSignal& stepSignal);
  ~SpacefightArena() override;
  SpacefightArena(const SpacefightArena&) = delete;
  SpacefightArena& operator=(const SpacefightArena&) = delete;

  // The enemy ship stands where the world placed it; diplomacy may be null (no dialogue).
  void startFight(FightShip& playerShip, FightShip& enemyShip, FightDiplomacy* diplomacy, FloatSignal& frameSignal,
                  TimeSignal& tenMinutesSignal);
  void step(float seconds);
  void fireProjectile(const ProjectileDefinition& definition, b2Vec2 position, b2Vec2 velocity, std::int32_t side,
                      Room* room);
  void onShipDestroyed(ArenaShip* ship);
  // The enemy ship's interior announces here each room that leaves it (a quest may hand its
  // traveller back while the fight runs): the AI and the arena ship let go of it before it is freed.
  void watchEnemyRooms(Quill::QuillBase::Signal<void (*)(Room*)>& roomRemoved);
  void onEnemyRoomRemoved(Room* room);
  // The fight screen leaves the result: clean-up at the clock's next update.
  void endFight();
  void cleanUp();
  // A result raised from outside the arena (the diplomacy dialogue); only a fight's first result counts.
  void decide(std::int32_t result);

  // The game manager's pause and resume. A decided fight stays stopped.
  void pause();
  void resume();

  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

  bool isRunning() const { return mRunning; }
  bool isDecided() const { return mDecided; }
  // The result that decided the fight; InvalidSpaceFightResult while it is undecided.
  std::int32_t result() const { return mResult; }
  bool hasFight() const { return mWorld != nullptr; }
  b2World* world() const { return mWorld.get(); }
  float accumulator() const { return mAccumulator; }

  // Raised by the fight screen with its loot record; the player screen settles it.
  LootSignal mLootSignal;
  // What of the loot handed over is not settled yet (its callback left empty): saved, so that a
  // quit before it is settled does not lose it.
  std::optional<LootRecord> mUnsettledLoot;
  // Loaded with the game: the player screen offers it again once.
  bool mUnsettledLootLoaded = false;
  Quill::QuillBase::Signal<void (*)(std::int32_t)> mSpaceFightFinishedSignal;
  // After a clean-up let go of both ships: the owner of a temporary enemy ship may free it.
  PlainSignal mCleanedUpSignal;
  Quill::QuillBase::Signal<void (*)(std::int32_t, bool, bool, float)> mEnemyShipDestroyedSignal;
  Quill::QuillBase::Signal<void (*)(FloatSignal*)> mSpaceFightStartedSignal;
  Quill::QuillBase::Signal<void (*)(const ProjectileDefinition*, std::int32_t)> mProjectileFiredSignal;

  std::unique_ptr<b2World> mWorld;
  std::unique_ptr<ArenaShip> mPlayerShip;
  std::unique_ptr<ArenaShip> mEnemyShip;
  std::unique_ptr<SpacefightShipAI> mAI;
  b2Vec2 mOrigin{0.0f, 0.0f};
  FightShip* mPlayerFightShip = nullptr;
  FightShip* mEnemyFightShip = nullptr;
  ProjectileGroupList mProjectileGroups;
  float mFightTime = 0.0f;
  bool mLastHitByRamming = false;

private:
  void onPlayerManouver(std::int32_t type);
  void onEnemyManouver(std::int32_t type);
  b2Body* createShipBody(b2Vec2 position, float angle);
  std::int32_t endCheck() const;
  void finish(std::int32_t result);
  void releaseFight();

  Quill::QuillBase::Callback<void (*)(ArenaShip*)> mShipDestroyedCallback{0};
  PlainSignal& mNextUpdateSignal;
  FloatSignal& mStepSignal;
  Quill::QuillBase::Callback<void (*)()> mCleanUpCallback{0};
  Quill::QuillBase::Callback<void (*)(std::int32_t)> mPlayerManouverCallback{0};
  Quill::QuillBase::Callback<void (*)(std::int32_t)> mEnemyManouverCallback{0};
  Quill::QuillBase::Callback<void (*)(float)> mStepCallback{0};
  Quill::QuillBase::Callback<void (*)(Room*)> mEnemyRoomRemovedCallback{0};
  float mAccumulator = 0.0f;
  bool mRunning = false;
  bool mDecided = false;
  std::int32_t mResult = SpaceFightResult::InvalidSpaceFightResult;
};

}  // namespace Quill::FarlaneBase
