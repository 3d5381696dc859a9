/*
 * A single object that is the simulated ship, the player's view of it and its own host. Most
 * PlayerShip calls forward to SpaceShip or to interior members. The flight and fight environments
 * point into the interior, while the station environment is always null. The relay signal is fed
 * through the callback bound in the constructor. The medic answer here is always false, unlike
 * PlayerShipHost's.
 */
#pragma once
// The player's ship as the world owns it: the simulated ship, answering the player's questions
// (PlayerShip) and the ship's questions of its world (ShipHost). Once the ship answers the player
// itself, this class keeps only the host part.

#include "simulation/ships/SpaceShip.h"
#include "simulation/world/PlayerShip.h"

namespace Quill::FarlaneBase {

class GameWorld;

class PlayerSpaceShip final : public SpaceShip, public PlayerShip, public ShipHost {
public:
  PlayerSpaceShip(GameWorld& world, const RoomServices& services, const SpaceShipCatalogue* catalogue);
  ~PlayerSpaceShip() override;

  // PlayerShip
  float getCargoCapacity() const override { return SpaceShip::getCargoCapacity(); }
  std::int32_t getPassengerSeats() const override { return SpaceShip::getPassengerSeats(); }
  // Capacity comes from the ship's own ammunition capacity query.
  std::int32_t getAmmunitionCapacity() const override { return getShipAmmunitionCapacity(); }
  std::int32_t getAmmunition(std::int32_t type) const override { return SpaceShip::getAmmunition(type); }
  void setAmmunition(std::int32_t type, std::int32_t amount) override;
  // Raises only the signal, which setAmmunition leaves unraised.
  void emitAmmunitionChanged() override { mAmmunitionSignal.emit(); }
  void addAmmunition(std::int32_t type, std::int32_t amount) override { SpaceShip::addAmmunition(type, amount); }
  void clearAmmunition() override { SpaceShip::clearAmmunition(); }
  float getShipValue() const override { return SpaceShip::getShipValue(); }
  void initFromShipModel(const ShipModel& model, const TaskOwnerContext& owner) override;
  void removeAllRooms() override;
  RoomDestroyedSignal& roomDestroyedRelay() override { return mRoomDestroyedRelay; }
  TaskEnvironment* flightEnvironment() override { return &interior().mFlightActivities; }
  TaskEnvironment* fightEnvironment() override { return &interior().mFightActivities; }
  // Always null, docked or not.
  TaskEnvironment* stationEnvironment() override { return nullptr; }
  void attachToTaskRegistries(PlayerCrewMember& crewMember) override;
  // Written straight into the interior's walking speed factor.
  void setInteriorSpeedFactor(float factor) override { interior().mWalkingSpeedFactor = factor; }

  // ShipHost
  double getGameTime() const override;
  void raiseAchievementEvent(std::int32_t event) override;
  float getCargoValue() const override;
  // Always false, whatever the crew.
  bool hasMedicOnBoard() const override { return false; }
  const PlanetaryObject* getSystemCentre() const override;

private:
  void relayRoomDestroyed(Room* room);

  GameWorld& mWorld;
  // Emitted by relayRoomDestroyed for each destroyed room.
  RoomDestroyedSignal mRoomDestroyedRelay;
  // Constructed with 0 and bound to relayRoomDestroyed in the constructor.
  QuillBase::Callback<void (*)(Room*)> mRoomDestroyedCallback{0};
};

}  // namespace Quill::FarlaneBase
