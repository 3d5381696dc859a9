#pragma once
// Building a room into a ship the way the shipyard does, at the first place where it fits.
#include "simulation/ships/ShipInterior.h"

namespace OrvantaTest {

// Rows top to bottom, each left to right; null when the room fits nowhere.
inline Quill::FarlaneBase::Room* placeRoom(Quill::FarlaneBase::ShipInterior& interior,
                                           const Quill::FarlaneBase::RoomType& type) {
  for (int row = 0; row < interior.rows(); ++row)
    for (int column = 0; column < interior.columns(); ++column)
      if (interior.canPlaceRoom(column, type.mPlacementFlag, row, type.mWidth, nullptr))
        return interior.addRoom(column, row, type, true);
  return nullptr;
}

}  // namespace OrvantaTest
