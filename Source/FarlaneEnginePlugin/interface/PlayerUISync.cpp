/*
 * Keeps the player's clipboard pages (money, finance graph and tables, credits, cargo, ship
 * overview, missions) and the loot screen in step with the world, and turns the movie's calls into
 * actions on the player and ship. The constructor ties the handlers to the ship's, player's,
 * clock's, popup queue's and fight arena's signals, and the destructor drops them.
 * WorldPlayerPageSources reads the crew's piloting and the weapon table's ammunition for those
 * pages. Loot goes from onLootReceived to a popup or straight to startLooting, then into the ship
 * at once or through the loot screen, and finishLooting ends it. Throughout, keepUnsettledLoot
 * mirrors what is left into the world so a save keeps it.
 */
#include "interface/PlayerUISync.h"

#include "host/Game.h"
#include "interface/SpaceFightUISync.h"

#include "framework/QuillLog.h"
#include "framework/Statistics.h"
#include "framework/TextFormatter.h"
#include "framework/TransactionType.h"
#include "interface/BulletinBoardUISync.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Quest.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

namespace Quill::Farlane {

using FarlaneBase::CargoPacket;
using FarlaneBase::LoanOffer;
using QuillBase::GameState;
using QuillBase::GameStateGroup;

namespace {

// Titles of the overview rows, by index: 0 the name, 1 the hull, 2 to 4 the piloting block, 5
// acceleration, 6 value, 7 condition, 8 cleanliness.
constexpr std::int32_t OverviewTitleTexts[] = {3691, 3692, 3693, 3694, 3695, 3696, 3697, 3698, 3699};
constexpr std::int32_t GoodsHeaderTexts[] = {3592, 3593, 3594};
constexpr std::int32_t AmmunitionHeaderTexts[] = {3586, 3587, 3588};
// The overview lists the ammunition types in this order, each with its label.
constexpr struct {
  std::int32_t type;
  std::int32_t text;
} OverviewAmmunitionRows[] = {{1, 3589}, {0, 3590}, {2, 3591}};
constexpr std::int32_t HullIcon = 116;
// The number of shifts in a crew member's task plan that the piloting block reads, one figure
// each.
constexpr std::int32_t ShiftCount = 4;
constexpr std::int32_t AmmunitionTypeCount = 3;

// The first element of each overview row, telling the movie how to lay out the rest of that row.
struct RowKind {
  enum Enum { Name = 0, HullBar = 1, Piloting = 2, LabelValue = 3, Goods = 4, GoodsHeader = 5, AmmunitionHeader = 6,
              AmmunitionBar = 7 };
};

// Text ids of 0 or less are passed through to the lookup as they are.
std::string textOf(std::int32_t id) { return UISync::LocalizedText(id); }

// The program's own formats, not localised texts.
std::string percentText(float ratio) {
  // Example: a ratio of 0.456 becomes "46%", and 1.0 becomes "100%".
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(ratio * 100.0f));
  return text;
}

}  // namespace

// mPlayer and mShip stay null without a world, and each sender checks for that before it touches
// them.
PlayerUISync::PlayerUISync(VScaleformMovieInstance* movie, const PlayerUISyncLinks& links)
    : UISync(movie), mLinks(links), mWorld(links.world), mPlayer(links.world ? &links.world->mPlayer : nullptr),
      mShip(links.world ? &links.world->mPlayerShip : nullptr), mStates(links.states) {
  mShipValuesCallback.bind<&PlayerUISync::sendCargo>(this);
  mChangedCallback.bind<&PlayerUISync::sendMoney>(this);
  mCargoCallback.bind<&PlayerUISync::onCargoChanged>(this);
  mMovieCallback.bind<&PlayerUISync::onMovieCall>(this);
  mDayCallback.bind<&PlayerUISync::onDayTick>(this);
  mPopupClosedCallback.bind<&PlayerUISync::onPopupClosed>(this);
  mLoanDueCallback.bind<&PlayerUISync::onLoanDue>(this);
  mQuestsCallback.bind<&PlayerUISync::updateClipboardMissions>(this);
  mLootCallback.bind<&PlayerUISync::onLootReceived>(this);
  // Without a world nothing is subscribed, so the pages are filled once here and are not updated
  // later.
  if (mWorld) {
    mShip->mShipValuesSignal.connect(mShipValuesCallback);
    mPlayer->mChangedSignal.connect(mChangedCallback);
    mPlayer->mCargoChangedSignal.connect(mCargoCallback);
    mWorld->mClock.mDaySignal.connect(mDayCallback);
    mWorld->mPopupQueue.mPopupClosedSignal.connect(mPopupClosedCallback);
    mPlayer->mLoanDueSignal.connect(mLoanDueCallback);
    mPlayer->mQuestsChangedSignal.connect(mQuestsCallback);
    mWorld->mSpacefightArena.mLootSignal.connect(mLootCallback);
  }
  Game::ScaleformSignal.connect(mMovieCallback);
  // Both pages are filled at once, so the movie shows the current cargo and money before any
  // signal fires.
  sendCargo();
  sendMoney();
  // The game is ready when the screens are made: the mission page starts with the accepted quests.
  if (mPlayer) updateClipboardMissions(&mPlayer->getQuests());
  // A game saved before its loot was settled offers what was left of it again.
  if (mWorld && std::exchange(mWorld->mSpacefightArena.mUnsettledLootLoaded, false) &&
      mWorld->mSpacefightArena.mUnsettledLoot) {
    // The record is copied out because keepUnsettledLoot, reached through onLootReceived, replaces
    // the world's stored record. std::exchange above clears the flag, so the restore happens only
    // once per load.
    FarlaneBase::LootRecord left = *mWorld->mSpacefightArena.mUnsettledLoot;
    onLootReceived(&left);
  }
}

PlayerUISync::~PlayerUISync() {
  // Each callback is cut from its signal so that no signal calls into this object after it is
  // gone.
  for (auto* callback : {&mShipValuesCallback, &mChangedCallback}) callback->disconnectAll();
  mCargoCallback.disconnectAll();
  mMovieCallback.disconnectAll();
  mDayCallback.disconnectAll();
  mPopupClosedCallback.disconnectAll();
  mLoanDueCallback.disconnectAll();
  mQuestsCallback.disconnectAll();
  mLootCallback.disconnectAll();
}

// Like the warning path, an allocation failure returns null, and the registry then gets no screen.
UISync* PlayerUISync::Create(VScaleformMovieInstance* movie) {
  const UISyncGameLinks& game = mRegistry.game;
  if (!game.world || !game.states) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "PlayerUISync: no world or game states");
    return nullptr;
  }
  // Without a space fight's links, the pause and resume delegates stay as the links struct
  // defaults them.
  PlayerUISyncLinks links{game.world, game.states, game.playerPages};
  // The fight's links carry the game manager's pause without the pause menu and its resume.
  if (game.spaceFight) {
    links.pauseGame = game.spaceFight->pauseGame;
    links.resumeGame = game.spaceFight->resumeGame;
  }
  return new (std::nothrow) PlayerUISync(movie, links);
}

// ---- what the pages read of the crew and the weapon table ----

float WorldPlayerPageSources::bestPilotSkill(std::int32_t shift) const {
  // Shifts outside 0 to 3 report no pilot.
  if (shift < 0 || shift >= ShiftCount) return 0.0f;
  constexpr std::int32_t Piloting = FarlaneBase::Player::PilotingSkill;
  float best = 0.0f;
  for (std::int32_t slot = 0; slot < FarlaneBase::Player::CrewSlotCount; ++slot) {
    const auto* member = dynamic_cast<const FarlaneBase::CrewMember*>(mWorld.mPlayer.getCrewMember(slot));
    float value = 0.0f;
    // A slot counts only when it holds a living, employed member who has a piloting skill value.
    if (!member || !member->isEmployed() || member->getCrewState() == FarlaneBase::CrewState::Dead ||
        !member->findSkillValue(Piloting, value))
      continue;
    // The plan of the member's current task environment decides what the member does in each
    // shift. Shifts beyond the plan, and task ids beyond the catalogue, are skipped.
    const auto& plan = member->taskPlan(member->taskEnvironment()).mTaskTypes;
    if (static_cast<std::size_t>(shift) >= plan.size()) continue;
    const std::uint32_t task = plan[static_cast<std::size_t>(shift)];
    if (task >= static_cast<std::uint32_t>(FarlaneBase::TaskCatalogue::TaskCount)) continue;
    // The figure is the square of the best skill. Example: pilots of 0.8 and 0.6 on the same shift
    // give max(0.64, 0.36) = 0.64.
    if (mWorld.mTaskCatalogue.task(static_cast<std::int32_t>(task)).mRequiredSkill == Piloting)
      best = std::max(best, value * value);
  }
  return best;
}

bool WorldPlayerPageSources::ammunition(std::int32_t type, AmmunitionDefinitionView& out) const {
  // Only types 0, 1 and 2 exist, and any other type leaves out untouched.
  if (type < 0 || type >= AmmunitionTypeCount) return false;
  const FarlaneBase::ProjectileDefinition* projectile = mWorld.mWeaponTable.getBaseProjectile(type);
  if (!projectile) return false;
  out.typeId = type;
  out.textId = projectile->mNameTextId;
  // A pack is what one shot uses, as the ship yard sells it.
  out.unitsPerPack = projectile->mAmmunitionPerShot > 0 ? projectile->mAmmunitionPerShot : 1;
  // Any figures the view has that are not set here keep their defaults.
  out.picture = projectile->mInterfaceId;
  return true;
}

// ---- movie calls ----

void PlayerUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  // value and amount receive the integer arguments. A call whose arguments don't parse does
  // nothing.
  int value = 0;
  int amount = 0;
  if (IsCall(call, "Clipboard_SetActiveScreen")) {
    // The page in front is taken from the game states, not from the call's arguments. Only the
    // finance and overview pages are refreshed here.
    if (!isSet(GameState::Clipboard)) return;
    if (isSet(GameState::ClipboardFinance)) {
      sendFinances();
      sendCredits();
    } else if (isSet(GameState::ClipboardOverview)) {
      sendOverview();
    }
  } else if (IsCall(call, "ClipboardFinancesButton")) {
    if (IntArgument(call, 0, value)) sendFinances();
  } else if (IsCall(call, "ClipboardGraphScrolled")) {
    // The movie's scroll position; anything else (or nothing) is no position to keep.
    if (call.m_iArgCount < 1 || !call.m_pArgs[0].IsNumber()) return;
    // sendFinances reads this as where the window sits between the game's start (0) and now (1).
    mGraphScroll = call.m_pArgs[0].GetNumber();
    sendFinances();
  } else if (IsCall(call, "ClipboardZoomButton")) {
    if (!IntArgument(call, 0, value)) return;
    // 0 moves down and 1 moves up the GraphWindows list, clamped at both ends. Other values leave
    // the index alone, though the graph is still redrawn.
    if (value == 0 && mZoomIndex > 0) --mZoomIndex;
    else if (value == 1 && mZoomIndex < static_cast<std::int32_t>(GraphWindows.size()) - 1) ++mZoomIndex;
    sendFinances();
  } else if (IsCall(call, "changeCrewState")) {
    // Negative environments are ignored. Others go to the player unchecked.
    if (IntArgument(call, 0, value) && value >= 0 && mPlayer) mPlayer->setTaskEnvironment(static_cast<std::uint32_t>(value));
  } else if (IsCall(call, "ClipboardCargoDumped", 2)) {
    // The call is matched only with two arguments, and both must be integers.
    if (IntArgument(call, 0, value) && IntArgument(call, 1, amount)) dumpCargo(value, amount);
  } else if (IsCall(call, "CanceledMission", 1)) {
    if (IntArgument(call, 0, value)) cancelMission(value);
  } else if (IsCall(call, "loot_looted", 2)) {
    if (IntArgument(call, 0, value) && IntArgument(call, 1, amount)) takeLootItem(value, amount);
  } else if (IsCall(call, "loot_ammo")) {
    // The rows change at once, so the movie gets the new loot, onBoard and freeSpace columns right
    // away.
    takeAllAmmunition();
    sendLootUpdate();
  } else if (IsCall(call, "loot_cargo")) {
    takeAllCargo();
    sendLootUpdate();
  } else if (IsCall(call, "loot_finish")) {
    finishLooting();
  } else if (IsCall(call, "ClipboardCredit_Borrow")) {
    // Lender indices outside 0 to LenderCount−1 are ignored. A loan is taken only when the player
    // may take that offer.
    if (!IntArgument(call, 0, value) || value < 0 || value >= LenderCount || !mPlayer) return;
    const LoanOffer& offer = mWorld->mEconomyTables.loanOffer(value);
    if (mPlayer->canTakeLoan(offer)) mPlayer->takeLoan(offer);
  } else if (IsCall(call, "ClipboardCredit_Repay")) {
    if (!IntArgument(call, 0, value) || value < 0 || value >= LenderCount || !mPlayer) return;
    // Repaying needs a running loan of that lender. The sum repaid comes from the offer's table
    // entry.
    if (mPlayer->hasLoan(value)) mPlayer->repayLoan(mWorld->mEconomyTables.loanOffer(value));
  }
}

// ---- money and the finance page ----

void PlayerUISync::sendMoney() {
  if (!mMovie || !mPlayer) return;
  // The money figure goes out every time. The credits page is refreshed as well while the
  // clipboard is open, because its "can take" flags depend on the player.
  invokeMovie("_root.guiManager.setPlayerMoney", mPlayer->getMoney());
  if (isSet(GameState::Clipboard)) sendCredits();
}

void PlayerUISync::onDayTick(double) {
  // The day's new statistics matter only to the finance page, so they are sent only while it is
  // shown.
  if (!isSet(GameState::ClipboardFinance)) return;
  sendFinances();
  sendCredits();
}

// Returns the smallest of 0.25, 0.5, 0.75 or 1 times a power of ten that is at least least.
// Example: least 3 checks 0.25 to 1 (too small), then 2.5 (too small), then returns 5.
float PlayerUISync::GridStep(float least) {
  float scale = 1.0f;
  // 40 decades reach beyond any float; a NaN or infinite range takes the last step.
  for (int decade = 0; decade < 40; ++decade, scale *= 10.0f)
    for (int k = 1; k <= 4; ++k)
      if (static_cast<float>(k) * 0.25f * scale >= least) return static_cast<float>(k) * 0.25f * scale;
  // A least of 0 or below returns 0.25 at the first check.
  return scale;
}

void PlayerUISync::sendFinances() {
  if (!mMovie || !mWorld) return;
  FarlaneBase::Statistics& log = mWorld->mStatistics;
  // One is added so that the current, unfinished day still falls inside the graph.
  const float now = static_cast<float>(mWorld->getGameTime() + 1.0);
  const float window = static_cast<float>(GraphWindows[static_cast<std::size_t>(mZoomIndex)]);
  // Example: now 100, window 30, scroll 0.5 gives end = 70 × 0.5 + 30 = 65 and begin = 35. Scroll
  // 0 gives 0 to 30, and scroll 1 ends at now.
  float end = (now - window) * mGraphScroll + window;
  // A game younger than the window still draws a whole window, starting at 0.
  if (end < window) end = window;
  const float begin = end - window;
  // The step is a nineteenth of the window. Example: a window of 19 gives points one unit apart.
  const float step = window * 0.05263158f;

  float balance[GraphPoints], income[GraphPoints], expense[GraphPoints];
  float maximum = 0.0f;
  float minimum = 0.0f;
  int points = 0;
  for (int i = 0; i < GraphPoints; ++i) {
    const float t = begin + static_cast<float>(i) * step;
    // Points after now stay unfilled, and points counts only those that are drawn.
    if (t > now) break;
    // Each point covers its step, stopping just short of the next point's start so that no
    // transaction is counted twice.
    const double to = static_cast<double>(t + step * 0.99999f);
    balance[i] = log.getBalanceUntil(t);
    income[i] = log.getIncome(t, to, AllTransactionTypes);
    // Expenses are negated so that they plot below the base line.
    expense[i] = -log.getExpenses(t, to, AllTransactionTypes);
    maximum = std::max({maximum, balance[i], income[i], expense[i]});
    minimum = std::min({minimum, balance[i], income[i], expense[i]});
    points = i + 1;
  }
  // The scale also takes in the extremes of the whole balance history, not only those of the
  // window, so scrolling keeps the same vertical range.
  maximum = std::max(maximum, log.getMaximumBalance());
  minimum = std::min(minimum, log.getMinimumBalance());
  // A game without a single balance, income or expense but 0 draws everything on the base line.
  const float range = maximum - minimum > 0.0f ? maximum - minimum : 1.0f;
  // Grid lines come about a fifth of the range apart. Example: a range of 3000 asks GridStep(600)
  // and gets 750.
  const float valueStep = GridStep((maximum - minimum) * 0.2f);
  const float timeStep = GridStep(window * 0.2f);
  // The first time line lies strictly after begin. Example: begin 35 with step 10 gives 40, and
  // begin 30 also gives 40.
  const float firstTime = begin - std::fmod(begin, timeStep) + timeStep;
  // fmod keeps the sign of minimum, so this rounds toward zero. Example: −130 with step 50 gives
  // −100, and 130 gives 100.
  const float firstValue = minimum - std::fmod(minimum, valueStep);

  // Arrays 0 and 1 hold five (label, position) pairs for the time and value grids. Arrays 2 to 4
  // hold (x, y) pairs for balance, income and expenses, all scaled to 0 to 1.
  VScaleformValue graph[5];
  for (VScaleformValue& array : graph) array = createArray();
  for (unsigned k = 0; k < 5; ++k) {
    const float time = firstTime + static_cast<float>(k) * timeStep;
    const float value = firstValue + static_cast<float>(k) * valueStep;
    graph[0].SetArrayElement(2 * k, VScaleformValue(time));
    graph[0].SetArrayElement(2 * k + 1, VScaleformValue((time - begin) / window));
    graph[1].SetArrayElement(2 * k, VScaleformValue(value));
    graph[1].SetArrayElement(2 * k + 1, VScaleformValue((value - minimum) / range));
  }
  for (unsigned i = 0; i < static_cast<unsigned>(points); ++i) {
    const float x = static_cast<float>(i) * step / window;
    const float* series[] = {balance, income, expense};
    for (unsigned s = 0; s < 3; ++s) {
      graph[2 + s].SetArrayElement(2 * i, VScaleformValue(x));
      graph[2 + s].SetArrayElement(2 * i + 1, VScaleformValue((series[s][i] - minimum) / range));
    }
  }
  invokeMovieMethod("_root.guiManager.updateClipboardFinances_graph", graph, 5);

  VScaleformValue tables[2] = {createArray(), createArray()};
  for (unsigned side = 0; side < 2; ++side) {
    VScaleformValue& table = tables[side];
    // Layout: the title, the window's length, then seven (type name, floored sum) pairs for
    // transaction types 0 to 6.
    table.SetArraySize(16);
    table.SetArrayElement(0, VScaleformValue(textOf(side == 0 ? IncomeTitleText : ExpensesTitleText).c_str()));
    table.SetArrayElement(1, VScaleformValue(end - begin));
    for (int type = 0; type <= 6; ++type) {
      const float sum = side == 0 ? log.getIncome(begin, end, type) : log.getExpenses(begin, end, type);
      const std::string name = FarlaneBase::Statistics::getTypeName(type, mRegistry.locaDatabase);
      table.SetArrayElement(2 + 2 * static_cast<unsigned>(type), VScaleformValue(name.c_str()));
      table.SetArrayElement(3 + 2 * static_cast<unsigned>(type), VScaleformValue(std::floor(sum)));
    }
  }
  invokeMovieMethod("_root.guiManager.updateClipboardFinances_data", tables, 2);
}

// ---- credits ----

void PlayerUISync::sendCredits() {
  if (!mMovie || !mPlayer) return;
  VScaleformValue offers = createArray();
  // One entry for each lender. Both running loans and open offers are listed.
  offers.SetArraySize(LenderCount);
  for (int i = 0; i < LenderCount; ++i) {
    const LoanOffer& offer = mWorld->mEconomyTables.loanOffer(i);
    const bool running = mPlayer->hasLoan(i);
    VScaleformValue entry = createArray();
    entry.SetArraySize(9);
    entry.SetArrayElement(0, VScaleformValue(i));
    entry.SetArrayElement(1, VScaleformValue(running));
    entry.SetArrayElement(2, VScaleformValue(mPlayer->canTakeLoan(offer)));
    entry.SetArrayElement(3, VScaleformValue(offer.lenderTextId));
    entry.SetArrayElement(4, VScaleformValue(offer.lenderName.c_str()));
    entry.SetArrayElement(5, VScaleformValue(offer.amount));
    // The total to repay. Example: 1000 at an interest of 0.1 gives 1100.
    entry.SetArrayElement(6, VScaleformValue((offer.interest + 1.0f) * offer.amount));
    // A running loan shows whole days left, an offer its duration.
    entry.SetArrayElement(7, running ? VScaleformValue(static_cast<int>(std::floor(mPlayer->getLoanRemainingTime(i) + 0.5f)))
                                     : VScaleformValue(offer.duration));
    // The net worth the offer asks for, which the movie shows next to the "can take" flag.
    entry.SetArrayElement(8, VScaleformValue(offer.requiredNetWorth));
    offers.SetArrayElement(static_cast<unsigned>(i), entry);
  }
  invokeMovieMethod("_root.guiManager.updateClipboardCredits", &offers);
}

void PlayerUISync::onLoanDue(std::int32_t loanType) {
  // Loan types outside the lender table get no popup.
  if (!mWorld || loanType < 0 || loanType >= LenderCount) return;
  const LoanOffer& offer = mWorld->mEconomyTables.loanOffer(loanType);
  // The repayment is truncated to whole money. Example: 1000 × 1.105 gives 1105.
  const int repayment = static_cast<int>((offer.interest + 1.0f) * offer.amount);
  const std::string message =
      QuillBase::formatText(textOf(LoanDueMessageText).c_str(), {offer.lenderName, repayment}, Numbers());
  const std::string button = QuillBase::formatText(textOf(LoanDueButtonText).c_str(), {repayment}, Numbers());
  // Only the last due loan's popup is remembered; an earlier one's loan falls due again next hour.
  mLoanPopupId = mWorld->mPopupQueue.addPopup(0, textOf(LoanDueTitleText), message, {button}, std::string());
  // onPopupClosed repays this lender when the popup remembered above is closed.
  mDueLoanOffer = loanType;
}

void PlayerUISync::onPopupClosed(const FarlaneBase::Popup* popup, std::int32_t button) {
  // The loot popup is checked first. Only its first button, and only for the Ask kind, starts
  // looting. For any other loot kind, closing the popup only forgets it.
  if (popup && popup->id == mLootPopupId) {
    mLootPopupId = NoPopup;
    if (button == 0 && mLootKind == FarlaneBase::LootRecord::Kind::Ask) startLooting();
    return;
  }
  if (!popup || !mPlayer || popup->id != mLoanPopupId) return;
  // Acknowledging the popup is the repayment, whichever button it was.
  if (mDueLoanOffer >= 0 && mDueLoanOffer < LenderCount)
    mPlayer->repayLoan(mWorld->mEconomyTables.loanOffer(mDueLoanOffer));
  // Both are reset, so a second close of the same popup repays nothing.
  mLoanPopupId = NoPopup;
  mDueLoanOffer = QuillBase::None;
}

// ---- cargo ----

void PlayerUISync::onCargoChanged(const std::vector<CargoPacket>*) { sendCargo(); }

void PlayerUISync::sendCargo() {
  if (!mMovie || !mPlayer) return;
  // Used space counts blocked space plus every lot, measured against the ship's capacity.
  const auto& goods = mWorld->mEconomyTables.goods();
  const auto& lots = mPlayer->getCargo();
  std::int32_t used = mPlayer->getBlockedCargoSpace();
  for (const CargoPacket& lot : lots) used += lot.amount;

  VScaleformValue columns[5];
  for (VScaleformValue& column : columns) column = createArray();
  columns[0].SetArraySize(2);
  columns[0].SetArrayElement(0, VScaleformValue(static_cast<int>(used)));
  columns[0].SetArrayElement(1, VScaleformValue(static_cast<int>(mShip->getCargoCapacity())));
  // Columns 1 and 2 give the amount and value of each good, indexed by good. Columns 3 and 4 list
  // only the goods held, with amount and good id. Example: goods 1 and 3 held gives [a1, a3] and
  // [1, 3].
  columns[1].SetArraySize(static_cast<unsigned>(goods.size()));
  columns[2].SetArraySize(static_cast<unsigned>(goods.size()));
  unsigned held = 0;
  for (unsigned good = 0; good < goods.size(); ++good) {
    const CargoPacket* lot = mPlayer->findCargo(static_cast<std::int32_t>(good));
    const int amount = lot ? lot->amount : 0;
    columns[1].SetArrayElement(good, VScaleformValue(amount));
    columns[2].SetArrayElement(good, VScaleformValue(mPlayer->getCargoValue(static_cast<std::int32_t>(good))));
    if (amount >= 1) {
      columns[3].SetArrayElement(held, VScaleformValue(amount));
      columns[4].SetArrayElement(held, VScaleformValue(static_cast<int>(good)));
      ++held;
    }
  }
  invokeMovieMethod("_root.guiManager.setPlayerCargo", columns, 5);
}

void PlayerUISync::dumpCargo(std::int32_t good, std::int32_t amount) {
  if (!mPlayer) return;
  // The list changes with each dump, so the lots are taken before the first.
  const std::vector<CargoPacket> lots = mPlayer->getCargo();
  for (const CargoPacket& lot : lots)
    if (lot.good == good) mPlayer->dumpCargo(good, amount);
  // The overview is refreshed because it lists the goods on board.
  sendOverview();
}

// ---- overview ----

void PlayerUISync::sendOverview() {
  if (!mMovie || !mPlayer) return;
  // The overview is built fully on each call, from the ship, the page sources and the player's
  // cargo.
  const FarlaneBase::SpaceShip& ship = *mShip;
  const PlayerPageSources* sources = mLinks.sources;

  // Packs on board and the most the ship could hold, per type.
  std::int32_t counters = 0;
  // counters is the ammunition loaded across all types. Every type's maximum subtracts it from the
  // shared capacity.
  for (std::int32_t type = 0; type < AmmunitionTypeCount; ++type) counters += ship.getAmmunition(type);
  struct Stock {
    std::int32_t onBoard = 0;
    std::int32_t maximum = 0;
  } stock[AmmunitionTypeCount];
  for (std::int32_t type = 0; type < AmmunitionTypeCount; ++type) {
    AmmunitionDefinitionView definition;
    // A type whose definition is missing, or whose pack size is not positive, shows 0 / 0.
    if (!sources || !sources->ammunition(type, definition) || definition.unitsPerPack <= 0) continue;
    const std::int32_t perPack = definition.unitsPerPack;
    stock[type].onBoard = (ship.getStoredAmmunition(type) + ship.getAmmunition(type)) / perPack;
    // Example: 3 packs aboard, 20 free, a capacity of 100, 30 loaded and 5 per pack give a maximum
    // of 3 + 90 / 5 = 21.
    stock[type].maximum =
        stock[type].onBoard + (ship.getFreeAmmunitionCapacity(type) + ship.getAmmunitionCapacity() - counters) / perPack;
  }

  auto row = [this](std::initializer_list<VScaleformValue> values) {
    VScaleformValue array = createArray();
    array.SetArraySize(static_cast<unsigned>(values.size()));
    unsigned index = 0;
    for (const VScaleformValue& value : values) array.SetArrayElement(index++, value);
    return array;
  };
  auto text = [](std::int32_t id) { return VScaleformValue(textOf(id).c_str()); };

  // A ship with no maximum hull shows 0%.
  const float hullRatio = ship.getMaxHull() > 0.0f ? ship.getHull() / ship.getMaxHull() : 0.0f;
  float pilots[ShiftCount] = {};
  float pilotSum = 0.0f;
  for (std::int32_t shift = 0; shift < ShiftCount; ++shift) {
    pilots[shift] = sources ? sources->bestPilotSkill(shift) : 0.0f;
    pilotSum += pilots[shift];
  }
  VScaleformValue piloting = createArray();
  piloting.SetArraySize(10);
  piloting.SetArrayElement(0, VScaleformValue(static_cast<int>(RowKind::Piloting)));
  // Layout: the kind, three titles (OverviewTitleTexts 2 to 4), the four shift figures, their
  // average, and the acceleration times the player's flight piloting efficiency.
  for (unsigned i = 0; i < 3; ++i) piloting.SetArrayElement(1 + i, text(OverviewTitleTexts[2 + i]));
  for (unsigned shift = 0; shift < ShiftCount; ++shift) piloting.SetArrayElement(4 + shift, VScaleformValue(pilots[shift]));
  piloting.SetArrayElement(8, VScaleformValue(pilotSum / ShiftCount));
  piloting.SetArrayElement(9, VScaleformValue(ship.getAcceleration() * mPlayer->getFlightPilotingEfficiency()));

  const VScaleformValue sections = row({
      row({VScaleformValue(static_cast<int>(RowKind::Name)), text(OverviewTitleTexts[0]),
           VScaleformValue(ship.getShipName().c_str())}),
      row({VScaleformValue(static_cast<int>(RowKind::HullBar)), VScaleformValue(HullIcon), text(OverviewTitleTexts[1]),
           VScaleformValue(percentText(hullRatio).c_str()), VScaleformValue(hullRatio)}),
      piloting,
      row({VScaleformValue(static_cast<int>(RowKind::LabelValue)), text(OverviewTitleTexts[5]),
           VScaleformValue(QuillBase::formatDecimal(ship.getAcceleration(), 0, Numbers()).c_str())}),
      row({VScaleformValue(static_cast<int>(RowKind::LabelValue)), text(OverviewTitleTexts[6]),
           VScaleformValue(std::floor(ship.getShipValue()))}),
      row({VScaleformValue(static_cast<int>(RowKind::LabelValue)), text(OverviewTitleTexts[7]),
           VScaleformValue(percentText(1.0f - ship.getAverageRoomDamage()).c_str())}),
      row({VScaleformValue(static_cast<int>(RowKind::LabelValue)), text(OverviewTitleTexts[8]),
           VScaleformValue(percentText(1.0f - ship.getAverageRoomDirt()).c_str())}),
  });

  const auto& definitions = mWorld->mEconomyTables.goods();
  VScaleformValue goods = createArray();
  goods.SetArrayElement(0, row({VScaleformValue(static_cast<int>(RowKind::GoodsHeader)), text(GoodsHeaderTexts[0]),
                                text(GoodsHeaderTexts[1]), text(GoodsHeaderTexts[2])}));
  // Row 0 is the header, and each lot on board then gets a row in cargo order.
  unsigned goodsRow = 1;
  for (const CargoPacket& lot : mPlayer->getCargo()) {
    // Goods outside the table get a default definition instead of an out-of-range read.
    const bool known = lot.good >= 0 && static_cast<std::size_t>(lot.good) < definitions.size();
    const FarlaneBase::GoodDefinition definition = known ? definitions[static_cast<std::size_t>(lot.good)]
                                                         : FarlaneBase::GoodDefinition{};
    goods.SetArrayElement(goodsRow++, row({VScaleformValue(static_cast<int>(RowKind::Goods)), VScaleformValue(lot.good),
                                           VScaleformValue(definition.iconNumber), text(definition.nameTextId),
                                           VScaleformValue(lot.averagePrice()), VScaleformValue(lot.amount)}));
  }

  VScaleformValue ammunition = createArray();
  ammunition.SetArraySize(4);
  VScaleformValue header = createArray();
  header.SetArraySize(5);
  header.SetArrayElement(0, VScaleformValue(static_cast<int>(RowKind::AmmunitionHeader)));
  for (unsigned i = 0; i < 3; ++i) header.SetArrayElement(1 + i, text(AmmunitionHeaderTexts[i]));
  ammunition.SetArrayElement(0, header);
  // The ammunition block is the header plus one bar for each of the three types, in the order of
  // OverviewAmmunitionRows.
  unsigned ammunitionRow = 1;
  for (const auto& entry : OverviewAmmunitionRows) {
    const Stock& s = stock[entry.type];
    VScaleformValue bar = createArray();
    bar.SetArraySize(6);
    bar.SetArrayElement(0, VScaleformValue(static_cast<int>(RowKind::AmmunitionBar)));
    bar.SetArrayElement(1, text(entry.text));
    bar.SetArrayElement(2, VScaleformValue(0));
    bar.SetArrayElement(3, VScaleformValue(QuillBase::formatText("%i / %i", {s.onBoard, s.maximum}).c_str()));
    // The bar fills with packs aboard over the maximum. A maximum of 0 shows empty.
    bar.SetArrayElement(4, VScaleformValue(s.maximum > 0 ? static_cast<float>(s.onBoard) / static_cast<float>(s.maximum)
                                                         : 0.0f));
    ammunition.SetArrayElement(ammunitionRow++, bar);
  }
  const VScaleformValue pages[] = {sections, goods, ammunition};
  invokeMovieMethod("_root.guiManager.clipboard_initOverview", pages, 3);
}

// ---- missions ----

void PlayerUISync::updateClipboardMissions(const std::vector<std::unique_ptr<FarlaneBase::PlayerQuest>>* quests) {
  // Without a quest list, the page keeps what it showed before.
  if (!mMovie || !quests) return;
  VScaleformValue entries = createArray();
  unsigned count = 0;
  for (const auto& owned : *quests) {
    const auto* quest = dynamic_cast<const FarlaneBase::Quest*>(owned.get());
    // Only accepted quests are listed. Others, and entries that are not Quest objects, are
    // skipped.
    if (!quest || quest->getQuestState() != FarlaneBase::Quest::State::Accepted) continue;
    VScaleformValue entry;
    BulletinBoardUISync::fillMissionEntry(mMovie, quest, entry);
    entries.SetArrayElement(count++, entry);
  }
  // The size is set after the loop, so the array holds exactly the quests that were listed.
  entries.SetArraySize(count);
  invokeMovieMethod("_root.guiManager.updateClipboardMissions", &entries);
}

void PlayerUISync::cancelMission(std::int32_t id) {
  if (!mPlayer) return;
  // A cancel dialogue may change the list, so the matching quests are picked first.
  std::vector<FarlaneBase::Quest*> matching;
  for (const auto& owned : mPlayer->getQuests()) {
    auto* quest = dynamic_cast<FarlaneBase::Quest*>(owned.get());
    if (quest && quest->getQuestState() == FarlaneBase::Quest::State::Accepted && quest->getUniqueLuaScriptID() == id)
      matching.push_back(quest);
  }
  // More than one accepted quest may share the id, and each of them is cancelled.
  for (FarlaneBase::Quest* quest : matching) quest->questCanceled();
}

// ---- loot ----

std::int32_t PlayerUISync::unitsPerPack(std::int32_t type) const {
  AmmunitionDefinitionView definition;
  // 0 means the type can't be packed, and callers then treat its packs as 0.
  if (!mLinks.sources || !mLinks.sources->ammunition(type, definition)) return 0;
  return std::max(definition.unitsPerPack, 0);
}

std::int32_t PlayerUISync::ammunitionPacksOnBoard(std::int32_t type) const {
  const std::int32_t perPack = unitsPerPack(type);
  if (perPack <= 0) return 0;
  std::int32_t counter = 0;
  // None adds up the loaded ammunition of every type before the stored ammunition is added.
  if (type == QuillBase::None) {
    for (std::int32_t t = 0; t < AmmunitionTypeCount; ++t) counter += mShip->getAmmunition(t);
  } else {
    counter = mShip->getAmmunition(type);
  }
  // Whole packs only. Example: 23 units at 5 per pack make 4 packs.
  return (counter + mShip->getStoredAmmunition(type)) / perPack;
}

std::int32_t PlayerUISync::ammunitionPacksFree(std::int32_t type) const {
  const std::int32_t perPack = unitsPerPack(type);
  if (perPack <= 0) return 0;
  std::int32_t counters = 0;
  for (std::int32_t t = 0; t < AmmunitionTypeCount; ++t) counters += mShip->getAmmunition(t);
  // Example: a capacity of 100, 20 free, 30 loaded and 5 per pack give 90 / 5 = 18 packs. A
  // negative sum counts as 0.
  return std::max(mShip->getAmmunitionCapacity() + mShip->getFreeAmmunitionCapacity(type) - counters, 0) / perPack;
}

std::int32_t PlayerUISync::cargoOnBoard(std::int32_t good) const {
  const CargoPacket* lot = mPlayer->findCargo(good);
  return lot ? lot->amount : 0;
}

std::int64_t PlayerUISync::lootGoodsUnits() const {
  // The sum is 64-bit, so many large entries can't overflow it.
  std::int64_t units = 0;
  for (const FarlaneBase::LootGoods& entry : mCargoLoot) units += entry.amount;
  return units;
}

void PlayerUISync::onLootReceived(FarlaneBase::LootRecord* record) {
  if (!record || !mWorld) return;
  // The record is copied, so the caller's record may go away once this returns.
  mCargoLoot = record->goods;
  mAmmunitionLoot = record->ammunition;
  mLootMoney = record->money;
  mLootFinished = record->finished;
  mLootKind = record->kind;
  // The world gets what is left before anything is taken, so a save at the popup keeps the whole
  // loot.
  keepUnsettledLoot();
  // These kinds skip the popup and go straight to taking the loot.
  if (mLootKind == FarlaneBase::LootRecord::Kind::AtOnce || mLootKind == FarlaneBase::LootRecord::Kind::AtOnceToo) {
    startLooting();
    return;
  }
  const std::string text =
      mLootKind == FarlaneBase::LootRecord::Kind::Ask ? std::string(textOf(LootQuestionText)) : std::string();
  // A fight's loot is small; a loaded one is held to rows and money whose figures fit.
  mLootPopupId = mWorld->mPopupQueue.addPopup(
      LootPopupKind, textOf(LootTitleText), text, {textOf(LootButtonText)}, std::string(),
      {static_cast<std::int32_t>(mLootMoney), static_cast<std::int32_t>(lootGoodsUnits())});
}

void PlayerUISync::callLootFinished() {
  // The callback may hand over the next loot, so it runs on a copy.
  const FarlaneBase::LootRecord::FinishedCallback finished = mLootFinished;
  // The world's record is cleared before the callback, so loot that the callback hands over is not
  // wiped afterwards.
  if (mWorld) mWorld->mSpacefightArena.mUnsettledLoot.reset();
  if (finished) finished();
}

void PlayerUISync::startLooting() {
  if (!mPlayer) return;
  // The exchange zeroes the money as it is paid, so a second start pays nothing.
  if (mLootMoney != 0.0f) mPlayer->addMoney(std::exchange(mLootMoney, 0.0f), FarlaneBase::TransactionType::Loot);
  keepUnsettledLoot();
  const bool anything =
      std::any_of(mCargoLoot.begin(), mCargoLoot.end(), [](const auto& entry) { return entry.amount > 0; }) ||
      std::any_of(mAmmunitionLoot.begin(), mAmmunitionLoot.end(), [](const auto& entry) { return entry.amount > 0; });
  // Loot with nothing to take ends at once, without a screen.
  if (!anything) {
    callLootFinished();
    return;
  }
  buildLootList();
  std::int64_t ammunitionUnits = 0;
  bool ammunitionKnown = true;
  for (const FarlaneBase::LootAmmunition& entry : mAmmunitionLoot) {
    const std::int32_t perPack = unitsPerPack(entry.type);
    // Ammunition of a type with no pack size can't be placed, so the loot screen is forced.
    if (perPack <= 0 && entry.amount > 0) ammunitionKnown = false;
    ammunitionUnits += static_cast<std::int64_t>(entry.amount) * perPack;
  }
  std::int64_t counters = 0;
  for (std::int32_t type = 0; type < AmmunitionTypeCount; ++type) counters += mShip->getAmmunition(type);
  // Example: loot of 2 packs at 5 units each is 10 units. It fits a capacity of 100 with 95 loaded
  // only if 10 ≤ 5, so the screen opens.
  const bool ammunitionFits = ammunitionKnown && ammunitionUnits <= mShip->getAmmunitionCapacity() - counters;
  const bool goodsFit = lootGoodsUnits() <= mPlayer->getFreeCargoSpace();
  // The Ask kind always goes through the screen. Other kinds are taken in full, with no screen,
  // when everything fits.
  if (ammunitionFits && goodsFit && mLootKind != FarlaneBase::LootRecord::Kind::Ask) {
    takeAllAmmunition();
    takeAllCargo();
    mLootItems.clear();
    callLootFinished();
    return;
  }
  openLootScreen();
}

void PlayerUISync::buildLootList() {
  mLootItems.clear();
  const auto& goodsDefinitions = mWorld->mEconomyTables.goods();
  auto goodsRow = [&](std::int32_t good, std::int32_t loot) {
    const bool known = good >= 0 && static_cast<std::size_t>(good) < goodsDefinitions.size();
    const FarlaneBase::GoodDefinition definition =
        known ? goodsDefinitions[static_cast<std::size_t>(good)] : FarlaneBase::GoodDefinition{};
    // A good outside the table still gets a row, with a default icon and name.
    return LootItem{good,   definition.iconNumber, LootItem::Kind::Goods, definition.nameTextId,
                    loot,   cargoOnBoard(good),    mPlayer->getFreeCargoSpace()};
  };
  auto ammunitionRow = [&](std::int32_t type, std::int32_t loot) {
    AmmunitionDefinitionView definition;
    // A type without a definition keeps only its id, so the row shows no picture or name from the
    // table.
    if (!mLinks.sources || !mLinks.sources->ammunition(type, definition)) definition = AmmunitionDefinitionView{type};
    return LootItem{definition.typeId, definition.picture,          LootItem::Kind::Ammunition, definition.textId,
                    loot,              ammunitionPacksOnBoard(type), ammunitionPacksFree(type)};
  };
  // The ship's own holdings join the row of the same kind and id, or follow as rows of their own.
  auto merge = [this](const LootItem& held) {
    // Nothing held means nothing to merge. Otherwise only the first row of the same kind and id is
    // updated.
    if (held.onBoard <= 0) return;
    const auto row = std::find_if(mLootItems.begin(), mLootItems.end(),
                                  [&](const LootItem& item) { return item.kind == held.kind && item.id == held.id; });
    if (row == mLootItems.end()) {
      mLootItems.push_back(held);
    } else {
      row->onBoard = held.onBoard;
      row->freeSpace = held.freeSpace;
    }
  };

  // Row order: looted ammunition, looted goods, then holdings that no loot row matches.
  // takeLootItem's row numbers index this order.
  for (const FarlaneBase::LootAmmunition& entry : mAmmunitionLoot)
    mLootItems.push_back(ammunitionRow(entry.type, entry.amount));
  for (const FarlaneBase::LootGoods& entry : mCargoLoot) mLootItems.push_back(goodsRow(entry.good, entry.amount));
  for (std::int32_t type = 0; type < AmmunitionTypeCount; ++type) merge(ammunitionRow(type, 0));
  for (const CargoPacket& lot : mPlayer->getCargo()) merge(goodsRow(lot.good, 0));
}

// Builds one movie column from one int field of every loot row, in row order.
VScaleformValue PlayerUISync::lootColumn(std::int32_t LootItem::*field) const {
  VScaleformValue column = createArray();
  column.SetArraySize(static_cast<unsigned>(mLootItems.size()));
  for (unsigned i = 0; i < mLootItems.size(); ++i) column.SetArrayElement(i, VScaleformValue(mLootItems[i].*field));
  return column;
}

void PlayerUISync::openLootScreen() {
  if (!mMovie) return;
  VScaleformValue names = createArray();
  names.SetArraySize(static_cast<unsigned>(mLootItems.size()));
  for (unsigned i = 0; i < mLootItems.size(); ++i)
    names.SetArrayElement(i, VScaleformValue(textOf(mLootItems[i].textId).c_str()));
  // The column order must match the movie's setData_LootData: icon, kind, name, loot, on board,
  // free space.
  const VScaleformValue columns[] = {lootColumn(&LootItem::icon), lootColumn(&LootItem::kind),    names,
                                     lootColumn(&LootItem::loot), lootColumn(&LootItem::onBoard), lootColumn(&LootItem::freeSpace)};
  invokeMovieMethod("_root.guiManager.setData_LootData", columns, 6);
  // The game and the fight arena are paused until finishLooting resumes them.
  if (mStates) mStates->setState(GameState::Loot);
  mLinks.pauseGame();
  mWorld->mSpacefightArena.pause();
}

void PlayerUISync::refreshLootFreeSpace() {
  for (LootItem& item : mLootItems)
    item.freeSpace = item.kind == LootItem::Kind::Goods ? mPlayer->getFreeCargoSpace() : ammunitionPacksFree(item.id);
}

void PlayerUISync::takeLootItem(std::int32_t row, std::int32_t amount) {
  // Rows outside the list are ignored, and nothing is sent back for them.
  if (!mPlayer || row < 0 || static_cast<std::size_t>(row) >= mLootItems.size()) return;
  LootItem& item = mLootItems[static_cast<std::size_t>(row)];
  // A move within what the loot, the ship and its free space hold; anything else leaves the row
  // as it was and the update shows the movie the row again.
  // Compared without negating the amount: the movie may send the lowest int.
  const bool allowed = amount >= 0 ? amount <= item.loot && amount <= item.freeSpace : amount >= -item.onBoard;
  bool moved = false;
  if (allowed && amount != 0) {
    if (item.kind == LootItem::Kind::Ammunition) {
      const std::int32_t perPack = unitsPerPack(item.id);
      if (perPack > 0) {
        // Ammunition moves in units, the packs times the units per pack.
        if (amount < 0) mShip->removeAmmunition(-amount * perPack, item.id);
        else mShip->addAmmunition(item.id, amount * perPack);
        moved = true;
      }
    } else {
      // A failed cargo add or dump leaves the row unchanged.
      moved = amount < 0 ? mPlayer->dumpCargo(item.id, -amount) : mPlayer->addCargo(item.id, amount, 0.0f, true);
    }
  }
  if (moved) {
    item.onBoard += amount;
    item.loot -= amount;
    refreshLootFreeSpace();
  }
  // The update is sent even when nothing moved, so the movie shows the row's true figures again.
  sendLootUpdate();
}

void PlayerUISync::takeAllAmmunition() {
  if (!mShip) return;
  for (LootItem& item : mLootItems) {
    if (item.kind != LootItem::Kind::Ammunition || item.loot <= 0) continue;
    const std::int32_t perPack = unitsPerPack(item.id);
    // Each type takes as many packs as currently fit. The free space is recounted after each type,
    // since all types share the capacity.
    const std::int32_t taken = std::min(item.loot, ammunitionPacksFree(item.id));
    if (perPack <= 0 || taken <= 0) continue;
    mShip->addAmmunition(item.id, taken * perPack);
    item.onBoard += taken;
    item.loot -= taken;
    refreshLootFreeSpace();
  }
}

void PlayerUISync::takeAllCargo() {
  if (!mPlayer) return;
  for (LootItem& item : mLootItems) {
    if (item.kind != LootItem::Kind::Goods || item.loot <= 0) continue;
    const std::int32_t taken = std::min(item.loot, mPlayer->getFreeCargoSpace());
    // Goods the player refuses stay in the row's loot.
    if (taken <= 0 || !mPlayer->addCargo(item.id, taken, 0.0f, true)) continue;
    item.onBoard += taken;
    item.loot -= taken;
    refreshLootFreeSpace();
  }
}

// What is still to take, kept by the world while the loot is open, so that a save keeps it: the
// record as received until the screen lists it, then the screen's rows.
void PlayerUISync::keepUnsettledLoot() {
  if (!mWorld) return;
  FarlaneBase::LootRecord left;
  left.money = mLootMoney;
  left.kind = mLootKind;
  // Before the list is built, the received loot is kept as it came. After that, only rows with
  // loot left are kept.
  if (mLootItems.empty()) {
    left.goods = mCargoLoot;
    left.ammunition = mAmmunitionLoot;
  }
  for (const LootItem& item : mLootItems) {
    if (item.loot <= 0) continue;
    if (item.kind == LootItem::Kind::Goods) left.goods.push_back({item.id, item.loot});
    else left.ammunition.push_back({item.id, item.loot});
  }
  mWorld->mSpacefightArena.mUnsettledLoot = std::move(left);
}

void PlayerUISync::sendLootUpdate() {
  // The world's record is updated even without a movie, so a save follows each move.
  keepUnsettledLoot();
  if (!mMovie) return;
  const VScaleformValue columns[] = {lootColumn(&LootItem::loot), lootColumn(&LootItem::onBoard),
                                     lootColumn(&LootItem::freeSpace)};
  invokeMovieMethod("_root.guiManager.updateData_LootData", columns, 3);
}

void PlayerUISync::finishLooting() {
  // Only an open loot screen is closed: the view returns to the ship, the game and arena resume,
  // and the loot's callback runs. The rows are cleared in every case.
  if (isSet(GameState::Loot)) {
    mStates->clearState(GameState::Loot);
    mStates->setExclusiveState(GameState::ShipView, GameStateGroup::View);
    mLinks.resumeGame();
    if (mWorld) mWorld->mSpacefightArena.resume();
    callLootFinished();
  }
  mLootItems.clear();
}

}  // namespace Quill::Farlane
