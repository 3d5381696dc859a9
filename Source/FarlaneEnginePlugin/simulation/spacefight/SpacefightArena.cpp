/*
 * Runs one space fight at a time in a gravity-free Box2D world whose origin is the player's stored
 * fight position, so both bodies stay near (0, 0) and each ArenaShip's mOffset maps them back.
 * startFight builds the world, both ships, the enemy AI and the signal connections. step advances
 * physics in fixed 1/30 s slices driven by the frame signal, then checks for an end, and finish
 * keeps only the first result. PreSolve, called back by the world, turns contacts into projectile
 * hits and rams. endFight defers releaseFight to the next update signal, and cleanUp announces
 * that both ships are let go.
 */
#include "simulation/spacefight/SpacefightArena.h"

#include "simulation/spacefight/SpacefightShipAI.h"
#include "simulation/world/ContactInfo.h"

namespace Quill::FarlaneBase {

SpacefightArena::SpacefightArena(PlainSignal& nextUpdateSignal, FloatSignal& stepSignal)
    : mNextUpdateSignal(nextUpdateSignal), mStepSignal(stepSignal) {
  // Each callback is bound to this arena once; the connections to signals are made for each fight
  // in startFight and watchEnemyRooms.
  mShipDestroyedCallback.bind<&SpacefightArena::onShipDestroyed>(this);
  mCleanUpCallback.bind<&SpacefightArena::cleanUp>(this);
  mPlayerManouverCallback.bind<&SpacefightArena::onPlayerManouver>(this);
  mEnemyManouverCallback.bind<&SpacefightArena::onEnemyManouver>(this);
  mStepCallback.bind<&SpacefightArena::step>(this);
  mEnemyRoomRemovedCallback.bind<&SpacefightArena::onEnemyRoomRemoved>(this);
}

SpacefightArena::~SpacefightArena() {
  mRunning = false;
  releaseFight();
}

b2Body* SpacefightArena::createShipBody(b2Vec2 position, float angle) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = position;
  def.angle = angle;
  def.linearDamping = 0.01f;
  def.angularDamping = 0.001f;
  // With sleep off, a ship at rest stays simulated and keeps taking the forces applied to it.
  def.allowSleep = false;
  def.awake = true;
  def.bullet = false;
  def.enabled = true;
  def.gravityScale = 1.0f;
  return mWorld->CreateBody(&def);
}

void SpacefightArena::startFight(FightShip& playerShip, FightShip& enemyShip, FightDiplomacy* diplomacy,
                                 FloatSignal& frameSignal, TimeSignal& tenMinutesSignal) {
  // A fight still set up (its clean-up not yet run) goes before the next one.
  releaseFight();
  playerShip.resetSystems();
  enemyShip.resetSystems();
  // The player's fight position becomes the world origin: the player starts at (0, 0) and the
  // enemy at the difference, so a player at (1000, 500) and an enemy at (1300, 500) put the enemy
  // body at (300, 0).
  const hkvVec2 origin = playerShip.fightPosition();
  mOrigin.Set(origin.x, origin.y);
  mWorld = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
  // Every contact of the new world reaches PreSolve on this arena.
  mWorld->SetContactListener(this);

  const FireDelegate fire = FireDelegate::bind<&SpacefightArena::fireProjectile>(this);
  mPlayerShip = std::make_unique<ArenaShip>(playerShip, createShipBody(b2Vec2(0.0f, 0.0f), playerShip.fightRotation()),
                                            fire, ShipCategory::Player);
  mPlayerShip->mOffset = mOrigin;
  mPlayerManouverCallback.connect(playerShip.manouverRequestSignal());
  mPlayerFightShip = &playerShip;

  const hkvVec2 enemyPosition = enemyShip.fightPosition() - playerShip.fightPosition();
  mEnemyShip = std::make_unique<ArenaShip>(
      enemyShip, createShipBody(b2Vec2(enemyPosition.x, enemyPosition.y), enemyShip.fightRotation()), fire,
      ShipCategory::Enemy);
  mEnemyShip->mOffset = mOrigin;
  mEnemyManouverCallback.connect(enemyShip.manouverRequestSignal());
  mEnemyFightShip = &enemyShip;

  mEnemyShip->mTarget = mPlayerShip.get();
  // The enemy opens by circling the player; the AI constructor sets the same manoeuvre again.
  mEnemyShip->switchManouver(ManouverType::CircleManouver);
  mPlayerShip->mTarget = mEnemyShip.get();

  // Without a diplomacy contact the enemy plays the ConservativeChicken temperament.
  const std::int32_t temperament = diplomacy ? diplomacy->contact().getEnemyAIType() : EnemyAIType::ConservativeChicken;
  mAI = std::make_unique<SpacefightShipAI>(*mEnemyShip, *mPlayerShip, *this, diplomacy, playerShip, temperament);
  mAI->collectTasks();
  mAI->mUpdateCallback.connect(frameSignal);
  mAI->mTickCallback.connect(tenMinutesSignal);

  playerShip.receiveHacksFrom(enemyShip);
  enemyShip.receiveHacksFrom(playerShip);

  mStepCallback.connect(frameSignal);
  mShipDestroyedCallback.connect(mPlayerShip->mDestroyedSignal);
  mShipDestroyedCallback.connect(mEnemyShip->mDestroyedSignal);
  // Listeners receive the step signal, which step emits once per physics slice.
  mSpaceFightStartedSignal.emit(&mStepSignal);

  // The per-fight state is reset last, and step does nothing until mRunning turns true here.
  mLastHitByRamming = false;
  mFightTime = 0.0f;
  mAccumulator = 0.0f;
  mRunning = true;
  mDecided = false;
  mResult = SpaceFightResult::InvalidSpaceFightResult;
  mAI->mPaused = false;
}

void SpacefightArena::onPlayerManouver(std::int32_t type) {
  // Manoeuvre requests that arrive while no fight exists are ignored.
  if (mPlayerShip && mEnemyShip) mPlayerShip->setManouver(type, mEnemyShip.get(), mProjectileGroups);
}

void SpacefightArena::onEnemyManouver(std::int32_t type) {
  if (mPlayerShip && mEnemyShip) mEnemyShip->setManouver(type, mPlayerShip.get(), mProjectileGroups);
}

void SpacefightArena::step(float seconds) {
  if (!mWorld || !mRunning) return;
  // Fixed-step accumulator: a 0.05 s frame runs one 1/30 s slice and carries 0.0167 s, while a 0.1
  // s frame runs three. The fight clock counts raw frame time.
  mAccumulator += seconds;
  mFightTime += seconds;
  while (mAccumulator >= StepSeconds) {
    // Each slice runs 6 velocity and 2 position iterations.
    mWorld->Step(StepSeconds, 6, 2);
    if (!mRunning) return;  // a ship was destroyed inside the step
    mPlayerShip->update(StepSeconds);
    mEnemyShip->update(StepSeconds);
    mAccumulator -= StepSeconds;
    // The origin is re-read each slice from the player's stored position, and both ship offsets
    // follow it.
    const hkvVec2 origin = mPlayerFightShip->storedPosition();
    mOrigin.Set(origin.x, origin.y);
    mPlayerShip->mOffset = mOrigin;
    mEnemyShip->mOffset = mOrigin;
    mStepSignal.emit(StepSeconds);
  }
  // Projectiles advance once by the whole frame time, not once per slice.
  for (auto& group : mProjectileGroups) group->update(seconds);
  const std::int32_t result = endCheck();
  if (result != SpaceFightResult::InvalidSpaceFightResult) finish(result);
}

// Checks run in order and the first match wins: the player's arrival, then separation beyond
// FleeDistance (800), where a fleeing player beats a fleeing enemy, then the enemy's arrival
// inside that range, then the out-of-ammunition escape.
std::int32_t SpacefightArena::endCheck() const {
  hkvVec2 planet;
  const auto arrived = [&planet](FightShip& ship) {
    if (!ship.targetPlanetPosition(planet)) return false;
    const hkvVec2 d = ship.storedPosition() - planet;
    // Squared distances spare a root: under 250000 means closer than 500.
    return d.x * d.x + d.y * d.y < ArrivalDistanceSquared;
  };
  if (arrived(*mPlayerFightShip)) return SpaceFightResult::ArrivedAtSpaceStation;
  const float distance = (mPlayerShip->mBody->GetPosition() - mEnemyShip->mBody->GetPosition()).Length();
  if (distance > FleeDistance) {
    if (mPlayerShip->getManouverType() == ManouverType::FleeManouver) return SpaceFightResult::PlayerFled;
    if (mEnemyShip->getManouverType() == ManouverType::FleeManouver) return SpaceFightResult::EnemyFled;
    return SpaceFightResult::TooBigDistance;
  }
  if (arrived(*mEnemyFightShip)) return SpaceFightResult::ArrivedAtSpaceStation;
  // However close a pursuer keeps, it cannot stop a ship that turns tail once it has no rounds
  // left: the fleeing ship gets away at once, or nothing would ever end the fight. Ramming is the
  // one blow left without rounds, so a ramming pursuer keeps the chase.
  const auto getsAway = [](const ArenaShip& fleeing, const ArenaShip& pursuer) {
    return fleeing.getManouverType() == ManouverType::FleeManouver &&
           pursuer.getManouverType() != ManouverType::RamManouver && pursuer.mShip.ammunitionLeft() <= 0;
  };
  if (getsAway(*mPlayerShip, *mEnemyShip)) return SpaceFightResult::PlayerFled;
  if (getsAway(*mEnemyShip, *mPlayerShip)) return SpaceFightResult::EnemyFled;
  return SpaceFightResult::InvalidSpaceFightResult;
}

void SpacefightArena::finish(std::int32_t result) {
  // Every call stops the running fight. Only the first call stores a result, stops the AI and
  // emits the finished signal; later results are dropped.
  mRunning = false;
  if (mDecided) return;
  mDecided = true;
  mResult = result;
  // A decided fight is not worked any more, at whatever speed its clean-up comes.
  if (mAI) mAI->stop();
  mSpaceFightFinishedSignal.emit(result);
}

void SpacefightArena::decide(std::int32_t result) {
  // Only a fight that is on can be decided.
  if (mWorld) finish(result);
}

void SpacefightArena::onShipDestroyed(ArenaShip* ship) {
  // Both ships can go in one step; the first destruction decides the fight.
  if (mDecided) return;
  if (ship == mEnemyShip.get()) {
    finish(SpaceFightResult::EnemyShipDestroyed);
    // The enemy's destruction also reports whether the last hit was a ram and how long the fight
    // lasted, emitted after the finished signal. Any pointer other than the enemy's counts as the
    // player's ship.
    mEnemyShipDestroyedSignal.emit(EnemyDestroyedEvent, false, mLastHitByRamming, mFightTime);
  } else {
    finish(SpaceFightResult::PlayerShipDestroyed);
  }
}

void SpacefightArena::watchEnemyRooms(Quill::QuillBase::Signal<void (*)(Room*)>& roomRemoved) {
  mEnemyRoomRemovedCallback.connect(roomRemoved);
}

void SpacefightArena::onEnemyRoomRemoved(Room* room) {
  if (mAI) mAI->dropTasksOf(room);
  if (mEnemyShip) mEnemyShip->dropRoom(room);
}

void SpacefightArena::fireProjectile(const ProjectileDefinition& definition, b2Vec2 position, b2Vec2 velocity,
                                     std::int32_t side, Room* room) {
  if (!mWorld) return;
  ProjectileGroup* group = nullptr;
  // Every group is scanned and the last one matching the definition takes the shot; a definition
  // not yet seen gets a new group.
  for (auto& g : mProjectileGroups)
    if (g->matches(definition)) group = g.get();
  if (!group) group = mProjectileGroups.emplace_back(std::make_unique<ProjectileGroup>(definition, mWorld.get())).get();
  // A player's shot targets the enemy; any other side targets the player.
  ArenaShip* target = side == ShipCategory::Player ? mEnemyShip.get() : mPlayerShip.get();
  group->spawn(position, velocity, side, target, room);
  mProjectileFiredSignal.emit(&definition, side);
}

void SpacefightArena::endFight() {
  // Clean-up waits for the next update signal, and mRunning drops now so no slice runs in between.
  mCleanUpCallback.connect(mNextUpdateSignal);
  mRunning = false;
}

void SpacefightArena::releaseFight() {
  // The enemy's ship may go with the fight (a random pirate's does): nothing names it any more.
  mPlayerFightShip = nullptr;
  mEnemyFightShip = nullptr;
  // The AI lets go of its callbacks and tasks before the ships it plays go.
  mAI.reset();
  mWorld.reset();
  mPlayerShip.reset();
  mEnemyShip.reset();
  mProjectileGroups.clear();
  // Disconnecting the step callback keeps the frame signal from driving a released arena.
  mStepCallback.disconnectAll();
  mEnemyRoomRemovedCallback.disconnectAll();
  // A clean-up still pending belongs to the fight just released, never to the next one.
  mCleanUpCallback.disconnectAll();
}

void SpacefightArena::cleanUp() {
  releaseFight();
  // Emitted only after the release, when neither ArenaShip exists any more.
  mCleanedUpSignal.emit();
}

void SpacefightArena::pause() {
  mRunning = false;
  // Pausing leaves mDecided alone, so resume can tell whether to restart.
  if (mAI) mAI->mPaused = true;
}

void SpacefightArena::resume() {
  if (mAI) mAI->mPaused = false;
  // Only an undecided fight runs on; a decided one waits for its clean-up.
  if (mWorld && !mDecided) mRunning = true;
}

// Box2D calls PreSolve on every step while two fixtures touch. Bodies without a tag are left to
// the solver unchanged.
void SpacefightArena::PreSolve(b2Contact* contact, const b2Manifold*) {
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  b2Body* bodyA = fixtureA->GetBody();
  b2Body* bodyB = fixtureB->GetBody();
  FightBodyTag* tagA = tagOf(bodyA);
  FightBodyTag* tagB = tagOf(bodyB);
  if (!tagA || !tagB) return;
  const bool shipA = tagA->mKind == FightBodyTag::Ship;
  const bool shipB = tagB->mKind == FightBodyTag::Ship;
  // Ship against projectile: an active shot hits the ship at its centre of mass, not at the
  // contact point, and is marked spent. The contact is disabled even for a spent shot, so shots
  // never push ships.
  if (shipA != shipB) {
    auto* ship = static_cast<ArenaShip*>(shipA ? tagA->mObject : tagB->mObject);
    auto* shot = static_cast<Projectile*>(shipA ? tagB->mObject : tagA->mObject);
    if (shot->mActive) {
      mLastHitByRamming = false;
      ship->projectileHit(*shot, ship->mBody->GetWorldCenter());
      shot->markHit();
    }
    contact->SetEnabled(false);
    return;
  }
  // Ship against ship: the contact stays enabled so the hulls bounce, and each ship gets the first
  // manifold point in its own body frame. This repeats on every step of contact.
  if (shipA) {
    mLastHitByRamming = true;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    auto* first = static_cast<ArenaShip*>(tagA->mObject);
    auto* second = static_cast<ArenaShip*>(tagB->mObject);
    first->ramCollision(*second, bodyA->GetLocalPoint(manifold.points[0]));
    second->ramCollision(*first, bodyB->GetLocalPoint(manifold.points[0]));
    return;
  }
  // Projectile against projectile: they hit each other only while both are active, and neither
  // deflects.
  auto* first = static_cast<Projectile*>(tagA->mObject);
  auto* second = static_cast<Projectile*>(tagB->mObject);
  if (first->mActive && second->mActive) {
    first->hitBy(*second);
    second->hitBy(*first);
  }
  contact->SetEnabled(false);
}

}  // namespace Quill::FarlaneBase
