/*
 * Carries out one trade: the lot is priced at the station's average for all n units first, and the
 * station's stock moves only after the player's cargo changed.
 */
#include "simulation/world/StationTrade.h"

#include "simulation/planets/TradingStation.h"
#include "simulation/world/Player.h"

#include <cmath>

namespace Quill::FarlaneBase {

bool tradeAtStation(Player& player, TradingStation& station, std::int32_t good, std::int32_t n) {
  if (n == 0 || good < 0 || good >= station.entryCount()) return false;
  const float unitPrice = station.getAveragePrice(good, n);
  const bool traded = n < 0 ? player.addCargo(good, -n, unitPrice, false) : player.removeCargo(good, n, unitPrice);
  if (!traded) return false;
  // A buy has n < 0 and lowers the stock, e.g. stock 12.7 with n = -3 becomes 9.
  station.setStock(good, std::trunc(station.getStock(good)) + static_cast<float>(n));
  return true;
}

}  // namespace Quill::FarlaneBase
