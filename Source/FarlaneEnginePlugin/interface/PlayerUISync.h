#pragma once
// The player's own business in the interface: the money and cargo figures of the top bar and the
// clipboard's finance page (money graph, income and expense tables, the five lenders) and
// overview page; it also asks the player to repay an overdue loan. It follows the player, the
// ship and the clock through their signals and serves the movie's calls about these pages after
// the state synchroniser has switched the page bits.

#include "host/UISync.h"

#include "framework/GameState.h"
#include "framework/NoneValue.h"
#include "framework/Signal.h"
#include "simulation/spacefight/LootRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quill::FarlaneBase {
class GameWorld;
class Player;
class SpaceShip;
class PlayerQuest;
struct CargoPacket;
struct Popup;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

// One of the three ammunition types as the fight catalogue defines it.
struct AmmunitionDefinitionView {
  std::int32_t typeId = 0;
  std::int32_t textId = 0;
  std::int32_t unitsPerPack = 0;
  std::int32_t picture = QuillBase::None;
};

// What the clipboard pages read of the crew and of the fight catalogue, which other parts of the
// game own: the best piloting skill on each shift and the ammunition definitions.
class PlayerPageSources {
public:
  virtual ~PlayerPageSources() = default;
  virtual float bestPilotSkill(std::int32_t shift) const = 0;
  // False for a type the catalogue does not know.
  virtual bool ammunition(std::int32_t type, AmmunitionDefinitionView& out) const = 0;
};

// The running game's answers: the pilots of the crew's shift plans and the weapon table's base
// projectiles, the same records the ship yard sells ammunition by.
class WorldPlayerPageSources final : public PlayerPageSources {
public:
  explicit WorldPlayerPageSources(const FarlaneBase::GameWorld& world) : mWorld(world) {}
  // The largest squared piloting skill of a living crew member whose plan pilots in the shift.
  float bestPilotSkill(std::int32_t shift) const override;
  bool ammunition(std::int32_t type, AmmunitionDefinitionView& out) const override;

private:
  const FarlaneBase::GameWorld& mWorld;
};

struct PlayerUISyncLinks {
  FarlaneBase::GameWorld* world = nullptr;
  QuillBase::GameStateMachine* states = nullptr;
  // Null: piloting figures 0 and no ammunition type known.
  const PlayerPageSources* sources = nullptr;
  // The game manager's pause without the pause menu, and its resume, around the loot screen.
  QuillBase::Delegate<void (*)()> pauseGame{};
  QuillBase::Delegate<void (*)()> resumeGame{};
};

// One row of the loot screen. Ammunition rows count packs, goods rows units.
struct LootItem {
  struct Kind {
    enum Enum : std::int32_t { Goods = 0, Ammunition = 1 };
  };
  std::int32_t id = 0;  // the ammunition type or the goods index
  std::int32_t icon = 0;
  std::int32_t kind = Kind::Goods;
  std::int32_t textId = 0;
  std::int32_t loot = 0;  // still in the loot
  std::int32_t onBoard = 0;
  std::int32_t freeSpace = 0;
  bool operator==(const LootItem&) const = default;
};

class PlayerUISync : public UISync {
public:
  static constexpr std::int32_t NoPopup = 9999999;
  static constexpr std::int32_t AllTransactionTypes = 125;
  static constexpr std::array<std::int32_t, 5> GraphWindows = {5, 20, 50, 100, 200};
  static constexpr std::int32_t GraphPoints = 20;
  static constexpr std::int32_t IncomeTitleText = 3569;
  static constexpr std::int32_t ExpensesTitleText = 3570;
  static constexpr std::int32_t LoanDueMessageText = 3595;  // company, repayment
  static constexpr std::int32_t LoanDueButtonText = 3596;   // repayment
  static constexpr std::int32_t LoanDueTitleText = 3597;
  static constexpr std::int32_t LenderCount = 5;
  static constexpr std::int32_t LootQuestionText = 3583;
  static constexpr std::int32_t LootButtonText = 3584;
  static constexpr std::int32_t LootTitleText = 3585;
  static constexpr std::int32_t LootPopupKind = 1;

  PlayerUISync(VScaleformMovieInstance* movie, const PlayerUISyncLinks& links);
  ~PlayerUISync() override;

  // The registry's creator: needs UISyncRegistry::game.world and the game's states.
  static UISync* Create(VScaleformMovieInstance* movie);

  void onMovieCall(VOnExternalInterfaceCall& call);
  void sendMoney();
  void sendFinances();
  void sendCredits();
  void sendOverview();
  void sendCargo();
  void onDayTick(double gameTime);
  void onLoanDue(std::int32_t loanType);
  void onPopupClosed(const FarlaneBase::Popup* popup, std::int32_t button);

  // The clipboard's mission list: the accepted quests of the list, in its order.
  void updateClipboardMissions(const std::vector<std::unique_ptr<FarlaneBase::PlayerQuest>>* quests);
  // A fight or an event hands the player its loot: money first, then everything at once when it
  // fits, else the loot screen (kind Ask always asks and shows the screen).
  void onLootReceived(FarlaneBase::LootRecord* record);
  void startLooting();
  void buildLootList();
  void openLootScreen();
  // Moves `amount` of the row between the loot and the ship (negative: back into the loot). A move
  // the hold, the magazine, the row's loot or its amount on board does not allow changes nothing.
  void takeLootItem(std::int32_t row, std::int32_t amount);
  // Each takes what fits of every row of its kind.
  void takeAllAmmunition();
  void takeAllCargo();
  void keepUnsettledLoot();
  void sendLootUpdate();
  void finishLooting();

  std::int32_t getZoomIndex() const { return mZoomIndex; }
  float getGraphScroll() const { return mGraphScroll; }
  std::int32_t getLoanPopupId() const { return mLoanPopupId; }
  std::int32_t getDueLoanOffer() const { return mDueLoanOffer; }
  const std::vector<LootItem>& getLootItems() const { return mLootItems; }
  std::int32_t getLootPopupId() const { return mLootPopupId; }

  // The first step of 0.25, 0.5, 0.75, 1, 2.5, 5, 7.5, 10, 25 ... that is at least `least`.
  static float GridStep(float least);

private:
  void onCargoChanged(const std::vector<FarlaneBase::CargoPacket>* cargo);
  void dumpCargo(std::int32_t good, std::int32_t amount);
  void cancelMission(std::int32_t id);
  // Units a pack of the type; 0 for a type without a known definition.
  std::int32_t unitsPerPack(std::int32_t type) const;
  // Packs of the type on board and the packs the magazine still takes (0 for an unknown type).
  std::int32_t ammunitionPacksOnBoard(std::int32_t type) const;
  std::int32_t ammunitionPacksFree(std::int32_t type) const;
  std::int32_t cargoOnBoard(std::int32_t good) const;
  // The units of every goods row of the loot.
  std::int64_t lootGoodsUnits() const;
  // The free spaces the screen shows follow the hold and the magazine as they are now.
  void refreshLootFreeSpace();
  void callLootFinished();
  // One element a loot row, in row order.
  VScaleformValue lootColumn(std::int32_t LootItem::*field) const;
  bool isSet(QuillBase::GameState::Enum state) const { return mStates && mStates->isSet(state); }

  PlayerUISyncLinks mLinks;
  FarlaneBase::GameWorld* mWorld;
  FarlaneBase::Player* mPlayer;
  FarlaneBase::SpaceShip* mShip;
  QuillBase::GameStateMachine* mStates;
  std::int32_t mLoanPopupId = NoPopup;
  std::int32_t mDueLoanOffer = QuillBase::None;
  std::int32_t mZoomIndex = 1;
  float mGraphScroll = 0.0f;
  std::vector<FarlaneBase::LootGoods> mCargoLoot;
  std::vector<FarlaneBase::LootAmmunition> mAmmunitionLoot;
  float mLootMoney = 0.0f;
  FarlaneBase::LootRecord::FinishedCallback mLootFinished;
  std::int32_t mLootKind = FarlaneBase::LootRecord::Kind::AtOnce;
  std::int32_t mLootPopupId = NoPopup;
  std::vector<LootItem> mLootItems;

  QuillBase::Callback<void (*)()> mShipValuesCallback{0};
  QuillBase::Callback<void (*)()> mChangedCallback{0};
  QuillBase::Callback<void (*)(const std::vector<FarlaneBase::CargoPacket>*)> mCargoCallback{0};
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{MovieCallPriority};
  QuillBase::Callback<void (*)(double)> mDayCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Popup*, std::int32_t)> mPopupClosedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t)> mLoanDueCallback{0};
  QuillBase::Callback<void (*)(const std::vector<std::unique_ptr<FarlaneBase::PlayerQuest>>*)> mQuestsCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::LootRecord*)> mLootCallback{0};
};

}  // namespace Quill::Farlane
