/*
 * Builds the player's ship on top of the simulated ship. The constructor connects the interior's
 * room-destroyed signal to relayRoomDestroyed, which re-emits on the player-facing relay. The host
 * answers come from the world's clock, player and active system; achievement events are dropped.
 */
#include "simulation/world/PlayerSpaceShip.h"

#include "framework/QuillLog.h"
#include "simulation/world/GameWorld.h"

namespace Quill::FarlaneBase {

PlayerSpaceShip::PlayerSpaceShip(GameWorld& world, const RoomServices& services, const SpaceShipCatalogue* catalogue)
    : SpaceShip(services, catalogue), mWorld(world) {
  mRoomDestroyedCallback.bind<&PlayerSpaceShip::relayRoomDestroyed>(this);
  mRoomDestroyedCallback.connect(interior().mRoomDestroyedSignal);
}

PlayerSpaceShip::~PlayerSpaceShip() = default;

// Lowers only the ship's own counter; the room magazines keep what they hold.
void PlayerSpaceShip::setAmmunition(std::int32_t type, std::int32_t amount) {
  // Reads SpaceShip's counter and only ever lowers it, by the difference through removeAmmunition:
  // 10 to 4 removes 6. A higher amount only logs a warning, and an equal one does nothing.
  const std::int32_t current = SpaceShip::getAmmunition(type);
  if (amount < current) {
    removeAmmunition(current - amount, type);
  } else if (amount > current) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "player ship: ammunition counter %d cannot rise to %d here",
                        type, amount);
  }
}

void PlayerSpaceShip::initFromShipModel(const ShipModel& model, const TaskOwnerContext& owner) {
  // This object is passed for both trailing arguments, being the ship's own player-facing and host
  // side.
  SpaceShip::initFromShipModel(model, owner, this, this);
}

void PlayerSpaceShip::removeAllRooms() {
  while (!interior().rooms().empty()) interior().removeRoom(interior().rooms().back().get());
}

void PlayerSpaceShip::attachToTaskRegistries(PlayerCrewMember&) {
  // Only logs; the member is not attached to any registry.
  QuillBase::quillLog(QuillBase::LogLevel::Warning, "player ship: crew members cannot join the task registries yet");
}

double PlayerSpaceShip::getGameTime() const { return mWorld.mClock.getGameTime(); }

// Every event is ignored.
void PlayerSpaceShip::raiseAchievementEvent(std::int32_t) {}

float PlayerSpaceShip::getCargoValue() const {
  float value = 0.0f;
  for (const CargoPacket& packet : mWorld.mPlayer.getCargo()) value += packet.totalPrice;
  return value;
}

const PlanetaryObject* PlayerSpaceShip::getSystemCentre() const { return &mWorld.mActiveSolarSystem.mSun; }

// The room is discarded and listeners always receive 0.
void PlayerSpaceShip::relayRoomDestroyed(Room*) { mRoomDestroyedRelay.emit(0); }

}  // namespace Quill::FarlaneBase
