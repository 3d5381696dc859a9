#pragma once
// What the player's ship asks of its world: the clock, the player's cargo value, the active system
// whose bodies its saved orbit and targets name, and the travellers it may fly to.

#include "simulation/ships/SpaceShip.h"

namespace Quill::FarlaneBase {

class GameWorld;

class PlayerShipHost final : public ShipHost {
public:
  explicit PlayerShipHost(GameWorld& world) : mWorld(world) {}
  PlayerShipHost(const PlayerShipHost&) = delete;
  PlayerShipHost& operator=(const PlayerShipHost&) = delete;

  double getGameTime() const override;
  void raiseAchievementEvent(std::int32_t event) override;
  float getCargoValue() const override;
  // A living crew member with the medic skill.
  bool hasMedicOnBoard() const override;
  const PlanetaryObject* getSystemCentre() const override;
  MovingSolarObject* findSolarTraveller(std::uint32_t id, std::int32_t kind) override;

private:
  GameWorld& mWorld;
};

}  // namespace Quill::FarlaneBase
