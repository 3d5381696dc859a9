#pragma once
// The merchant screen of a planet's trading station: while the Trade state is set it shows the
// station's market, carries out the purchases and sales the movie reports and answers price
// queries. The market is refreshed once a game day and after the clipboard's credit and cargo
// actions, which change what the player can buy.

#include "interface/ScreenUISync.h"

#include "framework/MissingLinks.h"
#include "framework/Signal.h"
#include "simulation/planets/EconomyTables.h"

#include <cstdint>
#include <span>

namespace Quill::FarlaneBase {
class Player;
class TradingStation;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

// What of a running game the merchant screen uses; filled by the game's owner.
struct EconomyUISyncLinks {
  FarlaneBase::Player* player = nullptr;
  // The trading station of the planet the player's ship orbits; null in flight or at a planet
  // without a station.
  QuillBase::Delegate<FarlaneBase::TradingStation* (*)()> orbitedStation;
  std::span<const FarlaneBase::GoodDefinition> goods;
  QuillBase::Signal<void (*)(double)>* daySignal = nullptr;  // the clock's day signal
  // The achievement tracker's event with a value.
  QuillBase::Delegate<void (*)(std::int32_t, std::int32_t)> achievementEventWithValue;

  // All of them.
  void requireLinks(QuillBase::MissingLinks& missing) const {
    missing.require("EconomyUISyncLinks", "player", player);
    missing.require("EconomyUISyncLinks", "orbitedStation", orbitedStation);
    missing.require("EconomyUISyncLinks", "goods", !goods.empty());
    missing.require("EconomyUISyncLinks", "daySignal", daySignal);
    missing.require("EconomyUISyncLinks", "achievementEventWithValue", achievementEventWithValue);
  }
};

class EconomyUISync : public ScreenUISync {
public:
  static constexpr std::int32_t GoodsTradedEvent = 8;

  // `states` decides when the screen is open; without a player nothing is ever traded.
  EconomyUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine* states, const EconomyUISyncLinks& links);
  ~EconomyUISync() override;

  // The registry's creator: needs the game's states and UISyncRegistry::game.economy.
  static UISync* Create(VScaleformMovieInstance* movie);

  void openMerchant();
  void sendMerchantData(bool refresh);
  void onMovieCall(VOnExternalInterfaceCall& call);

  FarlaneBase::TradingStation* getOpenStation() const { return mStation; }

  // n < 0 buys -n units, n > 0 sells n units of the good at the open station, then the market is
  // sent again. False, with nothing changed or sent, when there is no open station, the good is
  // not traded here, or the hold, the cargo or the money does not allow it.
  bool trade(std::int32_t good, std::int32_t amount);

protected:
  void onScreenStateChanged(int value) override;

private:
  void onDay(double gameTime);
  std::int32_t goodCount() const;
  bool isTradedGood(std::int32_t good) const;
  void answerPrice(std::int32_t good, std::int32_t amount);

  EconomyUISyncLinks mLinks;
  FarlaneBase::TradingStation* mStation = nullptr;
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{MovieCallPriority};
  QuillBase::Callback<void (*)(double)> mDayCallback{0};
};

}  // namespace Quill::Farlane
