/*
 * Create lets the screen exist only when the registry holds the game's states, its economy links
 * and a player. Movie calls are heard for the object's whole life, while the day signal is
 * connected only while the Trade screen is open. Opening looks up the orbited station and sends
 * its market as eight parallel column arrays. Trades and price queries from the movie are checked
 * against that station and the player, and every accepted trade, every new game day and every
 * clipboard credit or cargo action sends the market again.
 */
#include "interface/EconomyUISync.h"

#include "host/Game.h"

#include "framework/QuillLog.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/world/Player.h"
#include "simulation/world/StationTrade.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace Quill::Farlane {

using FarlaneBase::TradingStation;
using QuillBase::LogLevel;
using QuillBase::quillLog;

// The day callback is only bound here; onScreenStateChanged connects it when the screen opens and
// cuts it when it closes.
EconomyUISync::EconomyUISync(VScaleformMovieInstance* movie, QuillBase::GameStateMachine* states,
                             const EconomyUISyncLinks& links)
    : ScreenUISync(movie, states, {QuillBase::GameState::Trade}), mLinks(links) {
  mMovieCallback.bind<&EconomyUISync::onMovieCall>(this);
  Game::ScaleformSignal.connect(mMovieCallback);
  mDayCallback.bind<&EconomyUISync::onDay>(this);
}

EconomyUISync::~EconomyUISync() {
  mMovieCallback.disconnectAll();
  mDayCallback.disconnectAll();
}

// Null, with a warning, when states, economy links or their player are missing; the nothrow new
// also yields null if allocation fails.
UISync* EconomyUISync::Create(VScaleformMovieInstance* movie) {
  const UISyncGameLinks& game = mRegistry.game;
  if (!game.states || !game.economy || !game.economy->player) {
    quillLog(LogLevel::Warning, "EconomyUISync: no game states or player to trade with");
    return nullptr;
  }
  return new (std::nothrow) EconomyUISync(movie, game.states, *game.economy);
}

void EconomyUISync::onScreenStateChanged(int value) {
  // Any value but 1 closes the screen and forgets the station, so trades and price queries that
  // arrive after closing find no station and do nothing.
  if (value == 1) {
    if (mLinks.daySignal) mLinks.daySignal->connect(mDayCallback);
    openMerchant();
  } else {
    mDayCallback.disconnectAll();
    mStation = nullptr;
  }
}

void EconomyUISync::onDay(double) {
  sendMerchantData(true);
}

void EconomyUISync::openMerchant() {
  if (!mMovie) return;
  // The station is looked up again on each opening, since the ship may orbit another planet by
  // then; without one nothing is sent.
  mStation = mLinks.orbitedStation();
  if (mStation) sendMerchantData(false);
}

std::int32_t EconomyUISync::goodCount() const {
  if (!mStation) return 0;
  // A station made before a good was added has no entry for it.
  return std::min(static_cast<std::int32_t>(mLinks.goods.size()), mStation->entryCount());
}

bool EconomyUISync::isTradedGood(std::int32_t good) const {
  return good >= 0 && good < goodCount();
}

void EconomyUISync::sendMerchantData(bool refresh) {
  if (!mStation || !mMovie) return;
  const std::vector<FarlaneBase::CargoLotView> cargo =
      mLinks.player ? mLinks.player->getCargoLots() : std::vector<FarlaneBase::CargoLotView>{};
  const std::vector<std::int32_t> goods = mStation->listTradeableGoods(goodCount(), cargo);

  enum Column { Indices, Stock, StockMax, Names, Prices, Kinds, TradeIndices, Icons, ColumnCount };
  static constexpr const char* Functions[ColumnCount] = {
      "_root.guiManager.setMerchantData_RealArray",       "_root.guiManager.setMerchantData_PlanetStock",
      "_root.guiManager.setMerchantData_PlanetStockMax",  "_root.guiManager.setMerchantData_PlanetStockTypes",
      "_root.guiManager.setMerchantData_Prices",          "_root.guiManager.setMerchantData_StockTraits",
      "_root.guiManager.setMerchantData_PlanetTradeIndices", "_root.guiManager.setMerchantData_goodIconIndex"};
  // Element i of every column describes the same good; the index and trade-index columns both
  // carry the good's number.
  VScaleformValue columns[ColumnCount];
  for (VScaleformValue& column : columns) {
    column = createArray();
    column.SetArraySize(static_cast<unsigned>(goods.size()));
  }
  for (std::size_t i = 0; i < goods.size(); ++i) {
    const std::int32_t good = goods[i];
    const FarlaneBase::MarketEntry& entry = mStation->entry(good);
    const FarlaneBase::GoodDefinition& definition = mLinks.goods[static_cast<std::size_t>(good)];
    const std::string name = LocalizedText(definition.nameTextId);  // copied: look-ups reuse buffers
    const auto index = static_cast<unsigned>(i);
    columns[Indices].SetArrayElement(index, VScaleformValue(static_cast<int>(good)));
    columns[Stock].SetArrayElement(index, VScaleformValue(entry.stock));
    columns[StockMax].SetArrayElement(index, VScaleformValue(static_cast<int>(entry.maxStock)));
    columns[Names].SetArrayElement(index, VScaleformValue(name.c_str()));
    columns[Prices].SetArrayElement(index, VScaleformValue(entry.price));
    columns[Kinds].SetArrayElement(index, VScaleformValue(static_cast<int>(entry.stockType)));
    columns[TradeIndices].SetArrayElement(index, VScaleformValue(static_cast<int>(good)));
    columns[Icons].SetArrayElement(index, VScaleformValue(static_cast<int>(definition.iconNumber)));
  }
  // Every column is sent before the closing call, which tells the movie that all of them have
  // arrived.
  for (int column = 0; column < ColumnCount; ++column) invokeMovieMethod(Functions[column], &columns[column]);
  invokeMovie(refresh ? "_root.guiManager.updateMerchantData_Complete" : "_root.guiManager.setMerchantData_Complete");
}

bool EconomyUISync::trade(std::int32_t good, std::int32_t amount) {
  if (!mStation || !mLinks.player) return false;
  // INT_MIN is refused because std::abs of it would overflow.
  if (!isTradedGood(good) || amount == INT_MIN) {
    quillLog(LogLevel::Warning, "EconomyUISync: no trade of %d units of good %d here", amount, good);
    return false;
  }
  if (amount != 0) {
    const FarlaneBase::Player& player = *mLinks.player;
    const std::int32_t units = std::abs(amount);
    if (amount < 0) {
      // Buying 3 units (amount -3) at an average price of 12.5 needs at least 3 free units of hold
      // and 37.5 money.
      if (player.getFreeCargoSpace() < units) return false;
      // The player's money may go negative elsewhere, but not by shopping.
      const float price = mStation->getAveragePrice(good, amount);
      if (player.getMoney() < static_cast<float>(units) * price) return false;
    } else {
      const FarlaneBase::CargoPacket* lot = player.findCargo(good);
      if (!lot || lot->amount < units) return false;
    }
    if (!FarlaneBase::tradeAtStation(*mLinks.player, *mStation, good, amount)) return false;
    // Only purchases count for the achievement, and only once the station accepted the trade.
    if (amount < 0) mLinks.achievementEventWithValue(GoodsTradedEvent, good);
  }
  // An amount of 0 changes nothing but still resends the market and returns true.
  sendMerchantData(true);
  return true;
}

void EconomyUISync::answerPrice(std::int32_t good, std::int32_t amount) {
  if (!mStation || !isTradedGood(good)) return;
  // The average price depends on the amount, so the movie asks again for each amount the player
  // sets.
  invokeMovie("_root.guiManager.updateMerchantData_changePrice", static_cast<int>(good),
              mStation->getAveragePrice(good, amount));
}

void EconomyUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  int good = 0;
  int amount = 0;
  if (IsCall(call, "playerTraded")) {
    if (IntArgument(call, 0, good) && IntArgument(call, 1, amount)) trade(good, amount);
  } else if (IsCall(call, "merchantTransactionUpdated")) {
    if (IntArgument(call, 0, good) && IntArgument(call, 1, amount)) answerPrice(good, amount);
  } else if (IsCall(call, "ClipboardCredit_Borrow") || IsCall(call, "ClipboardCredit_Repay") ||
             IsCall(call, "ClipboardCargoDumped")) {
    // These clipboard actions change the player's money or cargo, which limit what can be bought
    // or sold.
    sendMerchantData(true);
  }
}

}  // namespace Quill::Farlane
