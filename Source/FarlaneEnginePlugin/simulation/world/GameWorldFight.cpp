// The world's fight services: a random pirate sent by a script, the start of every fight and what
// its result does to the player's ship and crew. A fight against a traveller, which may wait for
// the docking and for the fights before it, is with the docking (GameWorld.cpp).

#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/spacefight/RandomPirateContact.h"
#include "simulation/spacefight/SpaceFightDiplomacy.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/spacefight/SpacefightShipAI.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/SpaceFightOpponent.h"
#include "simulation/world/TimeKeeper.h"

namespace Quill::FarlaneBase {

namespace {

// The enemy starts this far behind the player, on the player's course and with its velocity.
constexpr float EnemyStartDistance = 750.0f;
constexpr std::uint32_t PirateShareSeed = 21;

}  // namespace

void GameWorld::installPirateRooms(SpaceShip& ship) {
  for (int slot = 0; slot < SpaceShipCatalogue::StartRoomSlots; ++slot) {
    const StartRoomPlacement& placement = mShipCatalogue.startRoom(TempShips::PirateShipSmall, slot);
    if (placement.mColumn == -1 || placement.mRow == -1) continue;
    const RoomType* type = mShipCatalogue.getRoomType(placement.mKind, placement.mVariant);
    if (type) ship.interior().addRoom(placement.mColumn, placement.mRow, *type, false);
  }
}

void GameWorld::spawnPirateShip() {
  const ShipModel* model = mShipCatalogue.getShipModel(TempShips::PirateShipSmall);
  if (!model) return;
  // The last fight's ship goes once the arena has let go of it.
  if (mSpacefightArena.hasFight()) mSpacefightArena.cleanUp();
  releasePirateShip();

  mRandomPirateContact.generate();
  mPirateShip = std::make_unique<SpaceShip>(roomServices(), &mShipCatalogue);
  SpaceShip& ship = *mPirateShip;
  TaskOwnerContext owner;
  owner.mWorld = this;
  ship.initFromShipModel(*model, owner, nullptr);
  installPirateRooms(ship);

  // The same shares for every random pirate.
  QuillBase::QuillRandom shares(PirateShareSeed);
  const float shield = shares.nextFloatBetween(0.25f, 0.6f);
  const float hacking = shares.nextFloatBetween(0.0f, 0.0f);
  const float torpedo = shares.nextFloatBetween(0.0f, 0.5f);
  const float cannon = shares.nextFloatBetween(0.4f, 1.0f);
  const float turret = shares.nextFloatBetween(1.0f, 1.0f);
  for (const StartRoomPlacement& placement :
       mShipCatalogue.generateStartConfig(TempShips::PirateShipSmall, turret, cannon, torpedo, hacking, shield)) {
    const RoomType* type = mShipCatalogue.getRoomType(placement.mKind, 0);
    if (type) ship.interior().addRoom(placement.mColumn, placement.mRow, *type, false);
  }

  // The cargo follows the captain's draws, so a seeded captain brings the same cargo.
  mSpaceFightOpponent.setup(&ship, static_cast<std::int32_t>(mEconomy.goods().size()), &mRandomPirateContact,
                            mRandomPirateContact.nextCargoSeed());
  mSpaceFightDiplomacy.mAnnouncedBalance = 0.0f;
  beginSpaceFight(ship);
}

void GameWorld::startSpaceFight(SpaceShip& enemy, ContactInfo& contact, const std::vector<GoodAmount>& loot) {
  mSpaceFightDiplomacy.mAnnouncedBalance = 0.0f;
  mSpaceFightOpponent.setup(&enemy, 0, &contact);
  mSpaceFightOpponent.addLoot(loot);
  beginSpaceFight(enemy);
}

void GameWorld::beginSpaceFight(SpaceShip& enemy) {
  const bool docked = mPlayerShip.getMovementState() == SpaceShip::MovementState::Orbit;
  for (Task* task : mPlayerShip.interior().mFightTasks.getTasks(TempTask::PilotShipSpaceFightTask))
    if (auto* pilot = dynamic_cast<PilotTask*>(task)) pilot->beginFight();
  enemy.placeBehind(mPlayerShip, EnemyStartDistance);
  mSpacefightArena.startFight(mPlayerShip, enemy, &mSpaceFightDiplomacy, mClock.mLateRealTimeSignal,
                              mClock.mTenMinutesSignal);
  mSpacefightArena.watchEnemyRooms(enemy.interior().mRoomRemovedSignal);
  // A fight at a station pulls the ship out of its orbit: whoever follows the docking hears the
  // departure before the fight, and the departure's autosave is refused while the fight is on.
  if (docked) mPlayerShip.leaveOrbit();
  mSpaceFightStartedSignal.emit();
  enemy.resetSystems();
  // The flight to resume: none to the traveller that is now the enemy.
  SolarTraveller* destination = mPlayer.getDestinationTraveller();
  mFlightBeforeFight = mPlayerShip.getTrajectory();
  if (destination && &destination->ship() == &enemy) {
    mFlightBeforeFight.clearTarget();
  }
  mPlayerShip.setMovementState(SpaceShip::MovementState::SavedDrift);
  mPlayerShip.resetSystems();
}

void GameWorld::onSpaceFightResult(std::int32_t) {
  if (mSpacefightArena.mAI) mSpacefightArena.mAI->releaseTasks();
  mPlayer.setTaskEnvironment(TaskEnvironments::SpaceFlight);
  mPlayerShip.setMovementState(SpaceShip::MovementState::Drift);
  mPlayerShip.resetSystems();
  mPlayerShip.dropShield();
  mPlayer.mSpaceFightEndedSignal.emit();
}

bool GameWorld::isFightUndecided() const {
  return mSpacefightArena.hasFight() && !mSpacefightArena.isDecided();
}

bool GameWorld::isFightLost() const {
  return mSpacefightArena.result() == SpaceFightResult::PlayerShipDestroyed;
}

void GameWorld::releasePirateShip() {
  // Only once no arena ship refers to it.
  if (mPirateShip && !mSpacefightArena.hasFight()) mPirateShip.reset();
}

}  // namespace Quill::FarlaneBase
