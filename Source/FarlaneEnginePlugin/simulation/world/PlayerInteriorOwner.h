#pragma once
// The player's answers to its ship's interior: the crew slots of socializing members and their
// relationships, the passengers leaving their seats while rooms are rebuilt, and the crew moving
// from a replaced room to its successor.

#include "simulation/ships/ShipInterior.h"

namespace Quill::FarlaneBase {

class Player;
class SpaceShip;

class PlayerInteriorOwner final : public InteriorOwner {
public:
  PlayerInteriorOwner(Player& player, SpaceShip& ship) : mPlayer(player), mShip(ship) {}
  PlayerInteriorOwner(const PlayerInteriorOwner&) = delete;
  PlayerInteriorOwner& operator=(const PlayerInteriorOwner&) = delete;

  float supplyShare(ShipSupply::Enum supply) const override;
  // While the crew is in the fight's environment: its stations call for workers.
  bool inSpaceFight() const override;
  std::int32_t crewSlotOf(const SocialMember* member) const override;
  SocialPair* socialPairOf(std::int32_t firstSlot, std::int32_t secondSlot) override;
  void unseatPassengers() override;
  void reseatPassengers() override;
  void moveCrew(Room& oldRoom, Room& newRoom) override;

private:
  Player& mPlayer;
  SpaceShip& mShip;
};

}  // namespace Quill::FarlaneBase
