/*
 * onTenMinutes, onArrivedInOrbit and onLeftOrbit each choose a pool of the world's script database
 * by occasion and call startRandomEvent only when passesChance accepts it, a test that draws from
 * the pool's own generator. startRandomEvent instead draws the script position and the event seed
 * from this manager's generator. setWorld must come before reseedScriptPools and connectSignals,
 * which do nothing while the world is null.
 */
#include "simulation/world/RandomEventManager.h"

#include "framework/WeightedRandomPicker.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/RandomEvent.h"
#include "simulation/world/RandomEventDatabase.h"
#include "simulation/world/TimeKeeper.h"

#include "orvanta.pb.h"

namespace Quill::FarlaneBase {

// Each callback is bound to this object, which is why copying is deleted; the fixed seed is
// replaced once seed() is called.
RandomEventManager::RandomEventManager() : mRandom(ConstructionSeed) {
  mTenMinutesCallback.bind<&RandomEventManager::onTenMinutes>(this);
  mArrivedInOrbitCallback.bind<&RandomEventManager::onArrivedInOrbit>(this);
  mLeftOrbitCallback.bind<&RandomEventManager::onLeftOrbit>(this);
}

void RandomEventManager::reseedScriptPools() {
  if (!mWorld) return;
  // Each pool's seed is the next draw of the manager's generator, so the order matters: swapping
  // the lines gives each pool the other's seed. Other pools keep their construction seed.
  mWorld->mRandomEventScripts.pool(RandomEventTypes::DuringFlight).mRandom.seed(mRandom.nextUInt());
  mWorld->mRandomEventScripts.pool(RandomEventTypes::LeftOrbit).mRandom.seed(mRandom.nextUInt());
}

void RandomEventManager::connectSignals() {
  if (!mWorld) return;
  mTenMinutesCallback.connect(mWorld->mClock.mTenMinutesSignal);
  mArrivedInOrbitCallback.connect(mWorld->mPlayerShip.mOrbitEnteredSignal);
  mLeftOrbitCallback.connect(mWorld->mPlayerShip.mOrbitLeftSignal);
}

bool RandomEventManager::passesChance(RandomEventScriptPool& pool, float scale) {
  // An empty pool, or one without a positive chance, returns before drawing, so its generator does
  // not move; the negated comparison also turns away a NaN chance.
  if (pool.mScripts.empty() || !(pool.mProbability > 0.0f)) return false;
  const double r = pool.mRandom.nextFloat();
  // The chance scales with the elapsed time: a pool chance of 0.01 at a scale of 0.5 passes only
  // for a draw below 0.005.
  return r < static_cast<double>(scale * pool.mProbability);
}

void RandomEventManager::onTenMinutes(double gameTime) {
  // Taken and stored before the early returns, so a tick without a world or player still moves the
  // reference and a later tick does not get the skipped time.
  const float dt = static_cast<float>(gameTime - mLastTickTime);
  mLastTickTime = gameTime;
  if (!mWorld || !mPlayer) return;
  std::int32_t kind = RandomEventTypes::InvalidRandomEventType;
  switch (mPlayer->getTaskEnvironmentKind()) {
    case TaskEnvironments::SpaceFlight: kind = RandomEventTypes::DuringFlight; break;
    case TaskEnvironments::SpaceStation: kind = RandomEventTypes::AtSpaceStation; break;
    case TaskEnvironments::SpaceFight: kind = RandomEventTypes::InSpaceFight; break;
    default: return;
  }
  RandomEventScriptPool& pool = mWorld->mRandomEventScripts.pool(kind);
  if (!passesChance(pool, dt)) return;
  LuaBaseContext context;
  startRandomEvent(pool, context);
}

void RandomEventManager::onArrivedInOrbit(PlanetaryObject* planet) {
  if (!planet || !mWorld) return;
  LuaBaseContext context;
  context.startPlanet = planet->getIndex();
  RandomEventScriptPool& pool = mWorld->mRandomEventScripts.pool(RandomEventTypes::ArrivedInOrbit);
  if (passesChance(pool, 1.0f)) startRandomEvent(pool, context);
}

void RandomEventManager::onLeftOrbit(PlanetaryObject* left, PlanetaryObject* target) {
  if (!left || !target || !mWorld) return;
  LuaBaseContext context;
  context.startPlanet = left->getIndex();
  context.targetPlanet = target->getIndex();
  context.targetSolarSystem = mWorld->mCurrentSolarSystem;
  RandomEventScriptPool& pool = mWorld->mRandomEventScripts.pool(RandomEventTypes::LeftOrbit);
  if (passesChance(pool, 1.0f)) startRandomEvent(pool, context);
}

void RandomEventManager::startRandomEvent(const RandomEventScriptPool& pool, LuaBaseContext& context) {
  constexpr int kSlots = static_cast<int>(RandomEventScriptPool::MaxScripts);
  QuillBase::WeightedRandomPicker<kSlots> picker(0);
  // Weights go in pool order, so the picker's index is the script's index in mScripts.
  for (const RandomEventScriptEntry& entry : pool.mScripts) picker.addWeight(entry.weight);
  std::unique_ptr<RandomEvent> candidate;
  // Each try draws one position and one seed even when the position names no script, and at most
  // MaxTries tries run.
  for (int tries = 0; (!candidate || !candidate->areRequirementsValid()) && tries < MaxTries; ++tries) {
    candidate.reset();
    const float x = mRandom.nextFloatBetween(0.0f, 1.0f);
    const int index = picker.pick(x);
    const std::uint32_t seed = mRandom.nextUInt();
    context.world = mWorld;
    if (index >= 0 && static_cast<std::size_t>(index) < pool.mScripts.size()) {
      candidate = pool.mScripts[static_cast<std::size_t>(index)].create(seed, context);
    }
  }
  if (!candidate || !candidate->areRequirementsValid() || !mPlayer) return;
  // The reference is taken before the hand-over, which may leave candidate empty; the script is
  // kicked off only once the player holds the event.
  RandomEvent& event = *candidate;
  mPlayer->addRandomEvent(std::move(candidate));
  event.kickOffScript();
}

void RandomEventManager::save(OrvantaPB::RandomEventManager& message) const {
  message.set_last_update_time(mLastTickTime);
  message.set_reserved_2(0.0f);
  mRandom.save(*message.mutable_random());
  message.set_reserved_4(0.0f);
}

// The two reserved values carry nothing; whatever a save holds there is ignored.
void RandomEventManager::load(const OrvantaPB::RandomEventManager& message) {
  mLastTickTime = message.last_update_time();
  // A save without a generator keeps the current one.
  if (message.has_random()) mRandom.load(message.random());
}

}  // namespace Quill::FarlaneBase
