#pragma once
// A save parses but may still lie: numbers no game reaches (non-finite, or so large that a load
// loops or converts them to integers it cannot hold) and ids that must be unique but repeat.
// Checked before anything of the save is applied, so a refused save changes nothing.

#include "framework/LoadResult.h"

namespace OrvantaPB {
class Game;
}

namespace Quill::FarlaneBase {

struct SavedValueLimits {
  // Days; the clock's counters and ten-minute steps stay exact far beyond any played game.
  static constexpr double GameTime = 1.0e6;
  // Other moments in days: deadlines and the like also hold far-off stand-ins for "never"
  // (999999999), yet stay whole numbers of ten-minute steps that fit the counters.
  static constexpr double Moment = 1.0e12;
  static constexpr double Money = 1.0e12;
  // Units in the hold (one box each is dressed in the ship) and in one station's stock.
  static constexpr unsigned CargoUnits = 100000;
  static constexpr unsigned StockUnits = 1000000;
};

Quill::QuillBase::LoadResult CheckSavedValues(const OrvantaPB::Game& game);

}  // namespace Quill::FarlaneBase
