/*
 * Answers the ship's questions from the game world. The clock, achievement events and traveller
 * lookup are forwarded. The medic question asks the player. The cargo value sums the player's
 * cargo packets. The centre is the active solar system's sun.
 */
#include "simulation/world/PlayerShipHost.h"

#include "simulation/planets/SolarTraveller.h"
#include "simulation/ships/MovingSolarObject.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

namespace Quill::FarlaneBase {

double PlayerShipHost::getGameTime() const { return mWorld.getGameTime(); }

bool PlayerShipHost::hasMedicOnBoard() const { return mWorld.mPlayer.hasSkillOnBoard(TempSkills::MedicSkill); }

void PlayerShipHost::raiseAchievementEvent(std::int32_t event) { mWorld.raiseAchievementEvent(event); }

// Sum of totalPrice over every cargo packet; 0 with no cargo.
float PlayerShipHost::getCargoValue() const {
  float value = 0.0f;
  for (const CargoPacket& packet : mWorld.mPlayer.getCargo()) value += packet.totalPrice;
  return value;
}

MovingSolarObject* PlayerShipHost::findSolarTraveller(std::uint32_t id, std::int32_t kind) {
  return mWorld.findSolarTraveller(id, kind);
}

const PlanetaryObject* PlayerShipHost::getSystemCentre() const { return &mWorld.mActiveSolarSystem.mSun; }

}  // namespace Quill::FarlaneBase
