#include "simulation/world/PlayerShipHost.h"

#include "simulation/world/GameWorld.h"

namespace Quill::FarlaneBase {

double PlayerShipHost::getGameTime() const { return mWorld.getGameTime(); }

void PlayerShipHost::raiseAchievementEvent(std::int32_t event) { mWorld.raiseAchievementEvent(event); }

float PlayerShipHost::getCargoValue() const {
  float value = 0.0f;
  for (const CargoPacket& packet : mWorld.mPlayer.getCargo()) value += packet.totalPrice;
  return value;
}

MovingSolarObject* PlayerShipHost::findSolarTraveller(std::uint32_t id) { return mWorld.findSolarTraveller(id); }

const PlanetaryObject* PlayerShipHost::getSystemCentre() const { return &mWorld.mActiveSolarSystem.mSun; }

}  // namespace Quill::FarlaneBase
