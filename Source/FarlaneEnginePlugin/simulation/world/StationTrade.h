#pragma once
// The merchant's trade between the player's hold and a station's market.

#include <cstdint>

namespace Quill::FarlaneBase {

class Player;
class TradingStation;

// n < 0 buys |n| units from the station, n > 0 sells n units to it, each unit at the station's
// average price for the whole lot. The station's stock becomes trunc(stock) + n, but only when
// the player's side of the trade took place. False when it did not (no space, not enough cargo).
bool tradeAtStation(Player& player, TradingStation& station, std::int32_t good, std::int32_t n);

}  // namespace Quill::FarlaneBase
