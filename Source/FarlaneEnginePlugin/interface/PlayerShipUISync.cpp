/*
 * Connects the player's ship simulation to the Scaleform movie: the ship yard's offers and
 * purchases, the repair, cleaning and sale of rooms, the room info panel with its two socializing
 * slots, the ship-yard room icons and the customs scan with the officer's animations. The
 * constructor binds each handler to signals of the ship, its interior, the room configurator, the
 * character kit, the world's clock and Game::ScaleformSignal, and the destructor disconnects them
 * all. Movie calls enter through onMovieCall, which tries four handlers in a fixed order.
 * mSelectedRoom, mItemOffsets and mScreenMode are shared: item ids are encoded and decoded with
 * the offsets from computeItemOffsets, and the screen mode decides what a room selection sends.
 */
#include "interface/PlayerShipUISync.h"

#include "presentation/AnimationComponents.h"
#include "presentation/CharacterComponent.h"
#include "presentation/CharacterEntityConstructionKit.h"
#include "presentation/CrewCharacterManager.h"
#include "presentation/PlayerShip.h"

#include "host/Game.h"

#include "framework/QuillLog.h"
#include "framework/TransactionType.h"
#include "simulation/crew/PresentedCharacter.h"
#include "simulation/crew/Task.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/CrewRelationships.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/ResearchTables.h"
#include "simulation/world/TimeKeeper.h"
#include "simulation/world/TipQueue.h"

#include "Platform/engine/Vision.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Quill::Farlane {

using FarlaneBase::PlanetaryObject;
using FarlaneBase::Room;
using FarlaneBase::RoomType;
using FarlaneBase::ShipModel;
using FarlaneBase::Shipyard;
using FarlaneBase::TransactionType;
using QuillBase::GameState;
using QuillBase::GameStateBits;
using QuillBase::GameStateGroup;

namespace {

// Button texts of the items' info popup; sendShipyardData puts the localized OK text at index 0
// and these at 1 to 3.
constexpr std::int32_t InfoButtonTexts[] = {3554, 3555, 3556};  // after "Ok"
// Sent in this order as the movie's InitData_buttonTexts array.
constexpr std::int32_t LabelTexts[] = {3557, 3558, 3559, 3560, 3561, 3562, 3563, 3564, 3565, 3566, 3567, 3310, 3568};
// Written at element 3 of an ammunition item, the element where a room item carries its shop
// category.
constexpr std::int32_t RoomItemCategoryOfAmmunition = 10;
// Written at element 3 of a ship item.
constexpr std::int32_t ShipItemCategory = 50;
// Pairs for the four ship stat lines, in the order of buildShipItem's figures: free cells, maximum
// hull, acceleration, weapon slots.
constexpr std::int32_t ShipItemStats[][2] = {{120, 3541}, {257, 3542}, {258, 3543}, {259, 3544}};  // icon, label
// Pairs for the three ammunition stat lines, in the order of ShipyardAmmunition::figures: hull
// damage, room damage, blast radius.
constexpr std::int32_t AmmunitionItemStats[][2] = {{260, 3538}, {261, 3539}, {262, 3540}};
// Passenger rooms cannot be closed to passengers: their checkbox is sent disabled and a change to
// it is ignored.
constexpr std::int32_t PassengerCabinKind = FarlaneBase::TempRooms::PassengerCabin;
constexpr std::int32_t PassengerBayKind = FarlaneBase::TempRooms::PassengerBay;
// Task ids for setTaskPrioritized and isTaskPrioritized; checkbox 5 maps to repair and checkbox 6
// to cleaning.
constexpr std::int32_t RepairRoomTask = 1;
constexpr std::int32_t CleanRoomTask = 0;

// The refusals of a room sale, tested in this order.
constexpr struct {
  // Localized text ids of a refusal popup.
  std::int32_t title, message;
} SaleRefusal[] = {{3518, 3519}, {3521, 3520}, {3522, 3523}, {3524, 3525}};
// Indices into SaleRefusal, matching the order of sellRoom's tests.
enum SaleRefusalReason { CargoRefusal = 0, AmmunitionRefusal = 1, SeatsRefusal = 2, FixedRefusal = 3 };

// The localized text of an id, as a std::string.
std::string textOf(std::int32_t id) { return UISync::LocalizedText(id); }

// The localized text wrapped as a movie string value.
VScaleformValue textValue(std::int32_t id) { return VScaleformValue(textOf(id).c_str()); }

std::int32_t socialLevel(float strength) {
  if (strength == 0.5f) return 1;
  if (strength == 0.75f) return 2;
  if (strength == 1.0f) return 3;
  return 0;
}

}  // namespace

// mPlayer and mShip are taken from the world and stay null without one; the configurator then gets
// a null interior as well.
PlayerShipUISync::PlayerShipUISync(VScaleformMovieInstance* movie, const PlayerShipUISyncLinks& links)
    : UISync(movie), QuillBase::GameStateHolder(links.states), mLinks(links), mStates(links.states),
      mWorld(links.world), mPlayer(links.world ? &links.world->mPlayer : nullptr),
      mShip(links.world ? &links.world->mPlayerShip : nullptr),
      mConfigurator(RoomConfiguratorLinks{links.states, movie, mPlayer, mShip ? &mShip->interior() : nullptr,
                                          links.shipScene, links.input}) {
  // Every callback is bound to its handler before any signal connection below, so an emission
  // always finds a bound target.
  mHullCallback.bind<&PlayerShipUISync::onHullChanged>(this);
  mOrbitEnteredCallback.bind<&PlayerShipUISync::onOrbitEntered>(this);
  mDockingEndedCallback.bind<&PlayerShipUISync::onDockingEnded>(this);
  mShipyardChangedCallback.bind<&PlayerShipUISync::onShipyardChanged>(this);
  mShipModelReadyCallback.bind<&PlayerShipUISync::onShipModelReady>(this);
  mAmmunitionCallback.bind<&PlayerShipUISync::sendAmmoItems>(this);
  mMovieCallback.bind<&PlayerShipUISync::onMovieCall>(this);
  mRealTimeCallback.bind<&PlayerShipUISync::onClockTick>(this);
  mRoomAddedCallback.bind<&PlayerShipUISync::onRoomAdded>(this);
  mRoomRemovedCallback.bind<&PlayerShipUISync::onRoomRemoved>(this);
  mRoomReplacedCallback.bind<&PlayerShipUISync::onRoomReplaced>(this);
  mRoomSelectedCallback.bind<&PlayerShipUISync::onRoomSelected>(this);
  mRoomIconsCallback.bind<&PlayerShipUISync::onRoomIconsChanged>(this);
  mCharacterBuiltCallback.bind<&PlayerShipUISync::onCharacterBuilt>(this);
  if (mShip) {
    mShip->mHullSignal.connect(mHullCallback);
    // Orbit entry drives two handlers: the shipyard data is sent, and onDockingEnded may start the
    // customs scan.
    mShip->mOrbitEnteredSignal.connect(mOrbitEnteredCallback);
    mShip->mOrbitEnteredSignal.connect(mDockingEndedCallback);
    mShip->mShipyardOfferSignal.connect(mShipyardChangedCallback);
  }
  // The ship scene is optional; without it the model-ready refresh of the yard stats never comes.
  if (mLinks.shipScene) mLinks.shipScene->mShipModelReadySignal.connect(mShipModelReadyCallback);
  if (mShip) mShip->mAmmunitionSignal.connect(mAmmunitionCallback);
  // The movie's external calls for every screen arrive here; the handlers pass over names they do
  // not serve.
  Game::ScaleformSignal.connect(mMovieCallback);
  // The late real-time tick drives onClockTick once a frame.
  if (mWorld) mWorld->mClock.mLateRealTimeSignal.connect(mRealTimeCallback);
  if (mShip) {
    FarlaneBase::ShipInterior& interior = mShip->interior();
    interior.mRoomAddedSignal.connect(mRoomAddedCallback);
    interior.mRoomRemovedSignal.connect(mRoomRemovedCallback);
    interior.mRoomReplacedSignal.connect(mRoomReplacedCallback);
  }
  mConfigurator.mRoomSelectedSignal.connect(mRoomSelectedCallback);
  mConfigurator.mRoomIconsChangedSignal.connect(mRoomIconsCallback);
  if (mLinks.kit) mLinks.kit->mCharacterBuiltSignal.connect(mCharacterBuiltCallback);

  // The two portrait slots of the room info movie; onCharacterBuilt later assigns a crew member's
  // photo to each.
  mPortraits[0].loadImageResource(RoomInfoMovie, "portraitSlot_0");
  mPortraits[1].loadImageResource(RoomInfoMovie, "portraitSlot_1");
  // The initial hull, and the yard's data when the ship is already docked, are sent at once
  // instead of waiting for the next hull change or orbit entry.
  if (mShip) sendHull("_root.guiManager.setPlayerHull", mShip->getHull(), mShip->getMaxHull());
  if (inOrbit()) sendShipyardData(orbitedPlanet());
  // The officer's animation sets must be filled before any customs scan plays them.
  fillOfficerSets();
  // The state holder's rules tie the ShipYard and ShipView game states to the screen modes that
  // onStateChanged receives.
  addRule(GameStateBits::Of({GameState::ShipYard}), ScreenMode::ShipYard, false);
  addRule(GameStateBits::Of({GameState::ShipView}), ScreenMode::ShipView, false);
}

// Disconnects each callback in the reverse order of binding, so no signal calls into this object
// after it is gone; then stops the officer's animations and releases the two portrait resources.
PlayerShipUISync::~PlayerShipUISync() {
  mCharacterBuiltCallback.disconnectAll();
  mRoomIconsCallback.disconnectAll();
  mRoomSelectedCallback.disconnectAll();
  mRoomReplacedCallback.disconnectAll();
  mRoomRemovedCallback.disconnectAll();
  mRoomAddedCallback.disconnectAll();
  mRealTimeCallback.disconnectAll();
  mMovieCallback.disconnectAll();
  mAmmunitionCallback.disconnectAll();
  mShipModelReadyCallback.disconnectAll();
  mShipyardChangedCallback.disconnectAll();
  mDockingEndedCallback.disconnectAll();
  mOrbitEnteredCallback.disconnectAll();
  mHullCallback.disconnectAll();
  mOfficerPlayer.stop();
  for (VScaleformImageResource& portrait : mPortraits) portrait.release();
}

// Factory for the registry: it returns null, with a warning, when the registered links lack a
// world or game states, and also returns null when the nothrow allocation fails.
UISync* PlayerShipUISync::Create(VScaleformMovieInstance* movie) {
  const PlayerShipUISyncLinks* links = mRegistry.game.playerShip;
  if (!links || !links->world || !links->states) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "PlayerShipUISync: no world or game states");
    return nullptr;
  }
  return new (std::nothrow) PlayerShipUISync(movie, *links);
}

// ---- screen mode, refresh, hull, bars ----

int PlayerShipUISync::onStateChanged(int value) {
  // A repeated mode changes nothing; leaving ShipView hides the room info panel, which also clears
  // both social slots.
  if (value == mScreenMode) return value;
  mScreenMode = value;
  if (value != ScreenMode::ShipView) setRoomInfoVisible(false);
  return value;
}

// The world's clock, once a frame; the screens also refresh through onRealTimeTick at once.
void PlayerShipUISync::onClockTick(float seconds) {
  // std::exchange reads and clears the world's flag in one step, so a loaded game resumes its
  // customs scan only once.
  if (mWorld && std::exchange(mWorld->mCustomsAfterLoad, false)) resumeCustomsAfterLoad();
  onRealTimeTick(seconds);
}

void PlayerShipUISync::onRealTimeTick(float seconds) {
  // The room prices and room info refresh once a second. Callers pass 1.0 to force a refresh: the
  // timer never exceeds 1.0, so, for instance, 0.4 - 1.0 = -0.6 refreshes and resets it to 1.0.
  mRefreshTimer -= seconds;
  if (mRefreshTimer <= 0.0f) {
    mRefreshTimer = 1.0f;
    // In the yard the prices are only needed while rooms are being edited; in ship view only while
    // the room info panel is open.
    if (mScreenMode == ScreenMode::ShipYard && isSet(GameState::EditRooms)) sendCleanRepairPrices();
    else if (mScreenMode == ScreenMode::ShipView && mRoomInfoVisible) refreshRoomInfo();
  }
  // The icons follow the model on screen, so their positions are sent every tick while a list is
  // set.
  if (mRoomIcons) sendRoomIconPositions();
}

// Sends a two-element array, the hull and its maximum, to the named movie method.
void PlayerShipUISync::sendHull(const char* name, float hull, float maximum) {
  if (!mMovie) return;
  VScaleformValue values = createArray();
  values.SetArraySize(2);
  values.SetArrayElement(0, VScaleformValue(hull));
  values.SetArrayElement(1, VScaleformValue(maximum));
  invokeMovieMethod(name, &values);
}

void PlayerShipUISync::onHullChanged(float hull) {
  if (mShip) sendHull("_root.guiManager.setPlayerHull", hull, mShip->getMaxHull());
}

void PlayerShipUISync::showSelectBar(bool show) {
  if (mMovie) invokeMovie("_root.guiManager.crewBar_showSelectBar", show);
}

void PlayerShipUISync::showCommandButtons(bool show) {
  if (mMovie) invokeMovie("_root.guiManager.showCommandButtons", show);
}

// ---- movie calls ----

void PlayerShipUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  // Each screen answers for its own names; the first that serves the call ends the search.
  if (onShipyardCall(call) || onRoomServiceCall(call) || onSmuggleCall(call)) return;
  onRoomInfoCall(call);
}

// Returns true for every name it knows, even when the arguments are refused, so no later handler
// sees that call.
bool PlayerShipUISync::onShipyardCall(VOnExternalInterfaceCall& call) {
  int value = 0;
  int second = 0;
  if (IsCall(call, "PickedRoom")) {
    // The movie sends the item id, not the room kind; pickRoom subtracts the room offset.
    if (IntArgument(call, 0, value)) pickRoom(value);
  } else if (IsCall(call, "CancelRoomSelection")) {
    cancelRoomSelection();
  } else if (IsCall(call, "BoughtShip")) {
    buyShip(call);
  } else if (IsCall(call, "RoomSelectionMode")) {
    // The single boolean argument sets or clears the EditRooms state; anything else leaves the
    // state unchanged.
    if (call.m_iArgCount < 1 || !call.m_pArgs[0].IsBool() || !mStates) return true;
    if (call.m_pArgs[0].GetBool()) mStates->setState(GameState::EditRooms);
    else mStates->clearState(GameState::EditRooms);
  } else if (IsCall(call, "BoughtAmmo")) {
    // Needs exactly two integer arguments: the ammunition item id and the number of packs.
    if (IsCall(call, "BoughtAmmo", 2) && IntArgument(call, 0, value) && IntArgument(call, 1, second)) buyAmmo(value, second);
  } else if (IsCall(call, "roomIconDown")) {
    if (IsCall(call, "roomIconDown", 1) && IntArgument(call, 0, value)) mConfigurator.onRoomIconDown(value);
    else hkvLog::Warning("shipyardRoomIconDown: falsche parameter anzahl oder parameter ist kein int!");
  } else if (IsCall(call, "roomIconUp")) {
    if (IsCall(call, "roomIconUp", 1) && IntArgument(call, 0, value)) mConfigurator.onRoomIconUp(value);
    else hkvLog::Warning("shipyardRoomIconUp: falsche parameter anzahl oder parameter ist kein int!");
  } else if (IsCall(call, "BoughtRooms")) {
    // After the purchase, cancelRoomSelection leaves BuyRooms and reloads the ship's room prefabs.
    mConfigurator.buyPlacedRooms();
    if (mWorld) mWorld->raiseAchievementEvent(RoomsBoughtEvent);
    cancelRoomSelection();
  } else if (IsCall(call, "CancelPlaceRooms")) {
    // Discards the rooms placed but not bought, then leaves the selection the same way.
    mConfigurator.cancelPlacedRooms();
    cancelRoomSelection();
  } else if (IsCall(call, "CustomizedShip")) {
    customizeShip(call);
  } else {
    return false;
  }
  return true;
}

// Handles the sale, repair and cleaning of rooms; false for any other name.
bool PlayerShipUISync::onRoomServiceCall(VOnExternalInterfaceCall& call) {
  if (IsCall(call, "SoldRoom")) {
    sellRoom();
  } else if (IsCall(call, "RepairedRoom")) {
    if (!mSelectedRoom || !mPlayer) return true;
    Room* room = mSelectedRoom;
    // The cost is taken before the repair, which changes the damage it is based on: a repair rate
    // of 200 and a damage of 0.25 charge 50.
    const float cost = room->mRepairRate * room->damage();
    room->repair(1.0f, true);
    mPlayer->addMoney(-cost, TransactionType::Ship);
    // Re-selecting the room resends its figures to the movie, and the forced tick refreshes the
    // all-rooms prices.
    onRoomSelected(room);
    onRealTimeTick(1.0f);
  } else if (IsCall(call, "RepairedAllRooms")) {
    if (!mShip || !mPlayer) return true;
    float total = 0.0f;
    // Each room's cost is added before that room is repaired, for the same reason as for a single
    // room.
    for (const auto& room : mShip->interior().rooms()) {
      total += room->mRepairRate * room->damage();
      room->repair(1.0f, true);
    }
    mPlayer->addMoney(-total, TransactionType::Ship);
    onRealTimeTick(1.0f);
  } else if (IsCall(call, "RepairedShip")) {
    // The repaired share of the hull; repairShip refuses or clamps values outside what the hull
    // can take.
    if (call.m_iArgCount >= 1 && call.m_pArgs[0].IsNumber()) repairShip(call.m_pArgs[0].GetNumber());
  } else if (IsCall(call, "CleanedRoom")) {
    if (!mSelectedRoom || !mPlayer) return true;
    Room* room = mSelectedRoom;
    // clean() returns its cost, which is charged as a negative amount.
    mPlayer->addMoney(-room->clean(), TransactionType::Ship);
    onRoomSelected(room);
    onRealTimeTick(1.0f);
  } else if (IsCall(call, "CleanedAllRooms")) {
    if (!mShip || !mPlayer) return true;
    float total = 0.0f;
    for (const auto& room : mShip->interior().rooms()) total += room->clean();
    mPlayer->addMoney(-total, TransactionType::Ship);
    onRealTimeTick(1.0f);
  } else {
    return false;
  }
  return true;
}

// The orbited planet is looked up once; it is only needed by the scan and bribe calls, and may be
// null.
bool PlayerShipUISync::onSmuggleCall(VOnExternalInterfaceCall& call) {
  PlanetaryObject* planet = orbitedPlanet();
  int option = 0;
  if (IsCall(call, "smuggle_startBribe")) {
    // Plays the set whose looping animation is the positive bribe response; that set has no start
    // animation.
    mOfficerPlayer.play(mOfficerSets[OfficerSet::BribeAccepted]);
  } else if (IsCall(call, "smuggle_scanFinished")) {
    // Without a planet the result counts as not caught.
    const bool caught = planet && planet->mCustomsScan.isCaught();
    mOfficerPlayer.play(mOfficerSets[caught ? OfficerSet::Caught : OfficerSet::NotCaught]);
  } else if (IsCall(call, "smuggle_bribe")) {
    // Needs one integer argument, the bribe option, as well as a planet and a player.
    if (!IsCall(call, "smuggle_bribe", 1) || !IntArgument(call, 0, option) || !planet || !mPlayer) return true;
    FarlaneBase::CustomsScan& scan = planet->mCustomsScan;
    // An option the customs do not offer, or a bribe the player cannot pay, is no offer at all.
    if (!FarlaneBase::CustomsScan::isBribeOption(option) || scan.getBribeCost(option) > mPlayer->getMoney()) return true;
    // A successful bribe is paid, tells the world the customs ended uncaught and reports no catch
    // to the movie; a refused one plays the refusal and performs the scan at once.
    if (scan.tryBribe(option)) {
      mPlayer->addMoney(-scan.getBribeCost(option), TransactionType::Ship);
      if (mWorld) mWorld->decideCustoms(false);
      mOfficerPlayer.play(mOfficerSets[OfficerSet::BribeAccepted]);
      invokeMovie("_root.guiManager.smuggle_setScanResult", false);
    } else {
      mOfficerPlayer.play(mOfficerSets[OfficerSet::BribeRefused]);
      sendScanResult();
    }
  } else if (IsCall(call, "smuggle_getScanChance")) {
    // The movie's request performs the scan itself: sendScanResult draws the result and reports
    // it.
    sendScanResult();
  } else if (IsCall(call, "smuggle_finish")) {
    finishSmuggling();
  } else {
    return false;
  }
  return true;
}

// The last handler tried; an unknown name returns false and the call is dropped.
bool PlayerShipUISync::onRoomInfoCall(VOnExternalInterfaceCall& call) {
  int value = 0;
  int second = 0;
  if (IsCall(call, "roomInfo_Close")) {
    setRoomInfoVisible(false);
    if (mLinks.shipScene) mLinks.shipScene->clearRoomHighlights();
    // Emitting null lets every listener, onRoomSelected among them, drop the selected room.
    mConfigurator.mRoomSelectedSignal.emit(nullptr);
  } else if (IsCall(call, "roomInfo_Checkbox")) {
    if (!IsCall(call, "roomInfo_Checkbox", 2) || !IntArgument(call, 0, value) || !IntArgument(call, 1, second)) {
      hkvLog::Warning("RoomInfoCheckbox: falsche parameter anzahl oder falsche parameter typen");
      return true;
    }
    Room* room = mSelectedRoom;
    if (!room) return true;
    // The second argument is the checkbox's new state, only 0 or 1.
    if (second != 0 && second != 1) {
      hkvLog::Warning("RoomInfoCheckbox: param 2 enthält nicht erlaubten wert nur 0 und 1 erlaubt");
      return true;
    }
    // The indices are the rows of sendRoomInfo's table: 5 repair priority, 6 cleaning priority, 8
    // closed to crew, 9 closed to passengers.
    if (value == 5) {
      room->setTaskPrioritized(second == 1, RepairRoomTask);
    } else if (value == 6) {
      room->setTaskPrioritized(second == 1, CleanRoomTask);
    } else if (value == 8) {
      // Clears the flag bit, then sets it again only for a ticked box; other option bits are kept.
      room->mOptionFlags = (room->mOptionFlags & ~Room::ClosedToCrew) | (second ? Room::ClosedToCrew : 0);
    } else if (value == 9) {
      // A passenger room's closed-to-passengers box is disabled in the panel, and a call for it
      // changes nothing.
      if (room->mKind == PassengerCabinKind || room->mKind == PassengerBayKind) return true;
      room->mOptionFlags = (room->mOptionFlags & ~Room::ClosedToPassengers) | (second ? Room::ClosedToPassengers : 0);
    } else {
      hkvLog::Warning("RoomInfoCheckbox: unsupported Index");
    }
  } else if (IsCall(call, "roomInfo_emptySocialSlot")) {
    // Argument 0 empties slot 0, any other value slot 1; in a space fight the command buttons come
    // back.
    if (!IsCall(call, "roomInfo_emptySocialSlot", 1) || !IntArgument(call, 0, value)) return true;
    if (isSet(GameState::SpaceFight)) showCommandButtons(true);
    mEditedSocialSlot = value;
    setSocialSlot(value == 0 ? 0 : 1, -1);
    refreshRoomInfo();
  } else if (IsCall(call, "roomInfo_addSocialSlot")) {
    // Records which slot is being filled, hides the command buttons in a fight, enters
    // SetSocialize, shows the crew select bar and pauses the game until a member is picked or the
    // choice is cancelled.
    if (!IsCall(call, "roomInfo_addSocialSlot", 1) || !IntArgument(call, 0, value)) return true;
    mEditedSocialSlot = value;
    if (isSet(GameState::SpaceFight)) showCommandButtons(false);
    if (mStates) mStates->setState(GameState::SetSocialize);
    showSelectBar(true);
    mLinks.pauseGame(false);
  } else if (IsCall(call, "roomInfo_startSocializing")) {
    // Starting needs both slots filled, a selected room, a player and a positive socializing
    // factor; written as !(factor > 0) so a NaN factor is refused as well.
    if (mSocialSlots[0] == -1 || mSocialSlots[1] == -1 || !mSelectedRoom || !mPlayer ||
        !(mSelectedRoom->mSocializingFactor > 0.0f))
      return true;
    // The room socializes the relationship of the two chosen crew slots; the slots, the edited
    // slot and the chosen relationship are then cleared.
    mSelectedRoom->startSocializing(mPlayer->getRelationship(mSocialSlots[0], mSocialSlots[1]));
    setSocialSlot(0, -1);
    setSocialSlot(1, -1);
    mEditedSocialSlot = -1;
    mChosenRelationship = nullptr;
  } else if (IsCall(call, "roomInfo_abortSocializing")) {
    if (!mSelectedRoom) return true;
    mSelectedRoom->abortSocializing();
    mSocialSlots = {-1, -1};
    mEditedSocialSlot = -1;
    mChosenRelationship = nullptr;
  } else if (IsCall(call, "selectMemberPressed")) {
    // The argument is the picked crew slot; it counts only while the SetSocialize state is set.
    if (!IntArgument(call, 0, value) || !isSet(GameState::SetSocialize)) return true;
    // setSocialSlot also empties the other slot when it already holds the same crew member.
    if (mEditedSocialSlot == 0 || mEditedSocialSlot == 1) setSocialSlot(mEditedSocialSlot, value);
    // A chosen relationship exists only with both slots filled; sendSocialState shows its value
    // before socializing begins.
    mChosenRelationship = mPlayer && mSocialSlots[0] != -1 && mSocialSlots[1] != -1
                              ? mPlayer->getRelationship(mSocialSlots[0], mSocialSlots[1])
                              : nullptr;
    // Leaves the selection mode: the select bar goes, the game resumes and the panel is refreshed.
    mStates->clearState(GameState::SetSocialize);
    showSelectBar(false);
    mLinks.resumeGame();
    refreshRoomInfo();
  } else if (IsCall(call, "crewBar_selectMode_cancel")) {
    // Cancelling needs an integer argument, although its value is not used, and the SetSocialize
    // state.
    if (!IntArgument(call, 0, value) || !isSet(GameState::SetSocialize)) return true;
    mStates->clearState(GameState::SetSocialize);
    showSelectBar(false);
    mLinks.resumeGame();
    refreshRoomInfo();
  } else {
    return false;
  }
  return true;
}

// ---- the ship yard: offers ----

PlanetaryObject* PlayerShipUISync::orbitedPlanet() const { return mShip ? mShip->getOrbitedPlanet() : nullptr; }

Shipyard* PlayerShipUISync::orbitedShipyard() const {
  PlanetaryObject* planet = orbitedPlanet();
  return planet ? planet->getShipyard() : nullptr;
}

// The ship counts as in orbit only when its movement state is 0; finishSmuggling sets 2 as the
// caught ship leaves.
bool PlayerShipUISync::inOrbit() const { return mShip && mShip->getMovementState() == 0; }

void PlayerShipUISync::computeItemOffsets() {
  const Shipyard* shipyard = orbitedShipyard();
  // Without a yard the offsets from the last yard are kept.
  if (!shipyard) return;
  // Room items are numbered by kind, and a yard offers kinds with gaps (no cockpits or engines):
  // ammunition starts after the highest offered kind, never on a room's id. Offered kinds are
  // distinct, so this is never below the number of offers.
  std::int32_t rooms = 0;
  for (const Shipyard::RoomOffer& offer : shipyard->roomOffers())
    if (offer.roomType) rooms = std::max(rooms, offer.roomType->mKind + 1);
  // For offered kinds 2, 5 and 7, rooms is 8: room items keep their kind as id, ammunition items
  // take 8 to 8 + AmmunitionTypes - 1 and ship items start at 8 + AmmunitionTypes plus the model
  // id.
  mItemOffsets = {0, rooms, rooms + AmmunitionTypes};
}

// Fills out from the type's base projectile; false, leaving out untouched, for a type outside 0 to
// AmmunitionTypes - 1, or without a world or projectile.
bool PlayerShipUISync::ammunition(std::int32_t type, ShipyardAmmunition& out) const {
  if (!mWorld || type < 0 || type >= AmmunitionTypes) return false;
  const FarlaneBase::ProjectileDefinition* projectile = mWorld->mWeaponTable.getBaseProjectile(type);
  if (!projectile) return false;
  out.typeId = type;
  out.firstText = projectile->mNameTextId;
  out.secondText = projectile->mSecondTextId;
  out.figures = {projectile->mHullDamage, projectile->mRoomDamage, projectile->mBlastRadius};
  out.pricePerPack = projectile->mListedValue;
  // A projectile with no positive ammunition per shot is sold in packs of one unit, so later
  // divisions by the pack size never divide by zero.
  out.unitsPerPack = projectile->mAmmunitionPerShot > 0 ? projectile->mAmmunitionPerShot : 1;
  out.picture = projectile->mInterfaceId;
  return true;
}

// Writes the five elements of one stat line, icon, label, -1, value and integer flag, advancing at
// by 5; callers size the arrays to match: 1 + 2 × 5 = 11 for a room, 3 + 3 × 5 = 18 for
// ammunition, 2 + 4 × 5 = 22 for a ship.
void PlayerShipUISync::appendStatLine(VScaleformValue& array, unsigned& at, std::int32_t icon, std::int32_t text,
                                      VScaleformValue value, std::int32_t integerFlag) {
  array.SetArrayElement(at++, VScaleformValue(icon));
  array.SetArrayElement(at++, textValue(text));
  array.SetArrayElement(at++, VScaleformValue(-1));
  array.SetArrayElement(at++, value);
  array.SetArrayElement(at++, VScaleformValue(integerFlag));
}

// Item layout shared by rooms, ammunition and ships: 0 id, 1 picture if any, 2 name, 3 category, 4
// price, 5 base unlocked, 6 to 9 the A and B variants' research, 10 text, 11 the info array.
VScaleformValue PlayerShipUISync::buildRoomItem(const RoomType& type) {
  VScaleformValue item = createArray();
  item.SetArraySize(10);
  // The item id is the room offset plus the kind; pickRoom reverses this.
  item.SetArrayElement(0, VScaleformValue(mItemOffsets[0] + type.mKind));
  if (type.mIconNumber != QuillBase::None) item.SetArrayElement(1, VScaleformValue(type.mIconNumber));
  item.SetArrayElement(2, VScaleformValue(type.mBrandName));
  item.SetArrayElement(3, VScaleformValue(type.mShopCategory));
  item.SetArrayElement(4, VScaleformValue(type.mPrice));
  // Variants base, A and B: whether their research is done, and which research it is.
  const FarlaneBase::ResearchTechnology* projects[3] = {};
  // A variant without a catalogue record or without required research keeps a null project.
  for (int variant = 0; variant < 3 && mWorld; ++variant) {
    const RoomType* record = mWorld->mShipCatalogue.getRoomType(type.mKind, variant);
    if (record && record->mRequiredTechnology != QuillBase::None)
      projects[variant] = mWorld->mResearchTables.technology(record->mRequiredTechnology);
  }
  // The base variant counts as unlocked when it needs no research.
  item.SetArrayElement(5, VScaleformValue(!projects[0] || projects[0]->unlocked));
  for (int variant = 1; variant < 3; ++variant) {
    const auto* project = projects[variant];
    // Variant 1 fills elements 6 and 7, variant 2 elements 8 and 9: 1 or 0 for unlocked or locked,
    // -1 for no research, then the research's id or 0.
    const unsigned at = 6 + 2 * static_cast<unsigned>(variant - 1);
    item.SetArrayElement(at, VScaleformValue(project ? (project->unlocked ? 1 : 0) : -1));
    item.SetArrayElement(at + 1, VScaleformValue(project ? static_cast<unsigned>(project->uniqueId) : 0u));
  }
  item.SetArrayElement(10, textValue(type.mNameTextId));
  VScaleformValue info = createArray();
  info.SetArraySize(11);
  unsigned at = 0;
  info.SetArrayElement(at++, textValue(type.mDescriptionTextId));
  // The room info: its description, then the width and the social level as two integer stat lines.
  appendStatLine(info, at, 120, 3536, VScaleformValue(type.mWidth), 1);
  appendStatLine(info, at, 51, 3537, VScaleformValue(socialLevel(type.mSocialFactor)), 1);
  item.SetArrayElement(11, info);
  return item;
}

// The pack figures are in whole packs of definition.unitsPerPack units; elements 6 to 9 say that
// ammunition needs no research.
VScaleformValue PlayerShipUISync::buildAmmoItem(std::int32_t type) {
  ShipyardAmmunition definition;
  ammunition(type, definition);
  VScaleformValue item = createArray();
  item.SetArraySize(10);
  item.SetArrayElement(0, VScaleformValue(mItemOffsets[1] + type));
  if (definition.picture != QuillBase::None) item.SetArrayElement(1, VScaleformValue(definition.picture));
  item.SetArrayElement(2, textValue(definition.firstText));
  item.SetArrayElement(3, VScaleformValue(RoomItemCategoryOfAmmunition));
  item.SetArrayElement(4, VScaleformValue(definition.pricePerPack));
  item.SetArrayElement(5, VScaleformValue(true));
  for (unsigned at = 6; at < 10; at += 2) {
    item.SetArrayElement(at, VScaleformValue(-1));
    item.SetArrayElement(at + 1, VScaleformValue(0));
  }
  item.SetArrayElement(10, textValue(definition.secondText));
  // Counters summed over all types are what the ship's shared ammunition capacity already holds.
  const std::int32_t pack = definition.unitsPerPack;
  std::int32_t counters = 0;
  for (std::int32_t t = 0; t < AmmunitionTypes; ++t) counters += mShip ? mShip->getAmmunition(t) : 0;
  const std::int32_t counter = mShip ? mShip->getAmmunition(type) : 0;
  // Loaded and stored units are divided separately, so remainders drop: with packs of 10, 25
  // loaded and 40 stored give 2 + 4 = 6 packs.
  const std::int32_t carried = counter / pack + (mShip ? mShip->getStoredAmmunition(type) : 0) / pack;
  // Loaded packs, plus the packs still free in the shared capacity, plus the type's own capacity:
  // packs of 10, 25 loaded, shared capacity 100 with 60 used and a type capacity of 50 give 2 + 4
  // + 5 = 11.
  const std::int32_t maximum = counter / pack + ((mShip ? mShip->getAmmunitionCapacity() : 0) - counters) / pack +
                               (mShip ? mShip->getAmmunitionCapacity(type) : 0) / pack;
  VScaleformValue info = createArray();
  info.SetArraySize(18);
  unsigned at = 0;
  info.SetArrayElement(at++, VScaleformValue(carried));
  info.SetArrayElement(at++, VScaleformValue(maximum));
  info.SetArrayElement(at++, textValue(definition.secondText));
  for (int k = 0; k < 3; ++k)
    appendStatLine(info, at, AmmunitionItemStats[k][0], AmmunitionItemStats[k][1],
                   VScaleformValue(definition.figures[static_cast<std::size_t>(k)]), 0);
  item.SetArrayElement(11, info);
  return item;
}

// The ship the player flies shows the ship's current value; another model shows the player's value
// for it, or the list price without a player.
VScaleformValue PlayerShipUISync::buildShipItem(const ShipModel& model) {
  const bool current = mShip && mShip->isInitialised() && mShip->getShipModel().mId == model.mId;
  const float value = current ? mShip->getShipValue() : (mPlayer ? mPlayer->getShipModelValue(model) : model.mPrice);
  VScaleformValue item = createArray();
  item.SetArraySize(10);
  item.SetArrayElement(0, VScaleformValue(mItemOffsets[2] + model.mId));
  if (model.mImageNumber != QuillBase::None) item.SetArrayElement(1, VScaleformValue(model.mImageNumber));
  item.SetArrayElement(2, VScaleformValue(model.mName));
  item.SetArrayElement(3, VScaleformValue(ShipItemCategory));
  item.SetArrayElement(4, VScaleformValue(value));
  item.SetArrayElement(5, VScaleformValue(true));
  for (unsigned at = 6; at < 10; at += 2) {
    item.SetArrayElement(at, VScaleformValue(-1));
    item.SetArrayElement(at + 1, VScaleformValue(0));
  }
  item.SetArrayElement(10, textValue(model.mDescriptionTextId));
  // The four figures, in the order of ShipItemStats: free cells, maximum hull, acceleration and
  // the sum of torpedo, cannon and turret slots.
  const std::int32_t figures[4] = {model.mFreeCells, static_cast<std::int32_t>(model.mMaxHull),
                                   static_cast<std::int32_t>(model.mAcceleration),
                                   model.mTorpedoSlots + model.mCannonSlots + model.mTurretSlots};
  VScaleformValue info = createArray();
  info.SetArraySize(22);
  unsigned at = 0;
  // Info layout: whether this is the current model, its description, then four integer stat lines.
  info.SetArrayElement(at++, VScaleformValue(current));
  info.SetArrayElement(at++, textValue(model.mDescriptionTextId));
  for (int k = 0; k < 4; ++k) appendStatLine(info, at, ShipItemStats[k][0], ShipItemStats[k][1], VScaleformValue(figures[k]), 0);
  item.SetArrayElement(11, info);
  return item;
}

// Items go in the order rooms in stock, every ammunition type, ships on offer; the array is sized
// for all offers, so out-of-stock offers leave its last elements unset.
void PlayerShipUISync::sendShipyardData(PlanetaryObject* planet) {
  if (!mMovie || !planet || !planet->getShipyard()) return;
  const Shipyard& shipyard = *planet->getShipyard();
  computeItemOffsets();
  VScaleformValue items = createArray();
  items.SetArraySize(static_cast<unsigned>(shipyard.shipOffers().size() + shipyard.roomOffers().size()) +
                     AmmunitionTypes);
  unsigned at = 0;
  for (const Shipyard::RoomOffer& offer : shipyard.roomOffers())
    if (offer.stock > 0 && offer.roomType) items.SetArrayElement(at++, buildRoomItem(*offer.roomType));
  for (std::int32_t type = 0; type < AmmunitionTypes; ++type) items.SetArrayElement(at++, buildAmmoItem(type));
  for (const Shipyard::ShipOffer& offer : shipyard.shipOffers())
    if (offer.count > 0 && offer.shipModel) items.SetArrayElement(at++, buildShipItem(*offer.shipModel));

  VScaleformValue infoButtons = createArray();
  infoButtons.SetArraySize(4);
  infoButtons.SetArrayElement(0, textValue(FarlaneBase::PopupQueue::OkButtonText));
  for (unsigned k = 0; k < 3; ++k) infoButtons.SetArrayElement(k + 1, textValue(InfoButtonTexts[k]));
  VScaleformValue labels = createArray();
  labels.SetArraySize(static_cast<unsigned>(std::size(LabelTexts)));
  for (unsigned k = 0; k < std::size(LabelTexts); ++k) labels.SetArrayElement(k, textValue(LabelTexts[k]));

  // A forced tick sends the current prices before the item data.
  onRealTimeTick(1.0f);
  invokeMovieMethod("_root.guiManager.InitData_Items", &items);
  invokeMovieMethod("_root.guiManager.InitData_infoOKButtonText", &infoButtons);
  invokeMovieMethod("_root.guiManager.InitData_buttonTexts", &labels);
  sendShipyardStats(&shipyard);
  sendShipStats();
  // Sent last: it tells the movie that items, button texts, labels and both stat sets are in
  // place.
  invokeMovie("_root.guiManager.InitData_Complete");
}

void PlayerShipUISync::sendShipyardStats(const Shipyard* shipyard) {
  if (!mMovie || !shipyard || !mShip) return;
  VScaleformValue stats = createArray();
  stats.SetArraySize(3);
  stats.SetArrayElement(0, VScaleformValue(0));
  // Elements: 0, the cost of a full hull repair scaled by the yard's price factor, and the current
  // model id, 0 for an uninitialised ship.
  stats.SetArrayElement(1, VScaleformValue(mShip->getHullRepairCost(1.0f) * shipyard->mPriceFactor));
  stats.SetArrayElement(2, VScaleformValue(mShip->isInitialised() ? mShip->getShipModel().mId : 0));
  invokeMovieMethod("_root.guiManager.InitData_shipyardStats", &stats);
}

void PlayerShipUISync::sendShipStats() {
  if (!mMovie || !mShip) return;
  VScaleformValue stats = createArray();
  stats.SetArraySize(5);
  stats.SetArrayElement(0, VScaleformValue(mShip->getShipName().c_str()));
  // The ship's name, its three colours and the player's uniform colour, 0 without a player.
  for (unsigned k = 0; k < 3; ++k) stats.SetArrayElement(k + 1, VScaleformValue(mShip->getColours()[k]));
  stats.SetArrayElement(4, VScaleformValue(mPlayer ? mPlayer->getUniformColour() : 0));
  invokeMovieMethod("_root.guiManager.InitData_shipStats", &stats);
}

void PlayerShipUISync::onOrbitEntered(PlanetaryObject* planet) { sendShipyardData(planet); }

// Customs scan a ship that stays docked. A fight that begins on arrival has taken the ship out of
// the orbit by now: the scan waits for the docking after it, with whatever is still aboard.
void PlayerShipUISync::onDockingEnded(PlanetaryObject* planet) {
  // The scan starts only when the ship still orbits that planet and the world has a scan due.
  if (mShip && planet && mShip->getOrbitedPlanet() == planet && mWorld &&
      mWorld->mCustomsStep == FarlaneBase::GameWorld::CustomsStep::Due)
    startCustomsScan(planet);
}

// A game loaded docked while its customs scan was open: the scan comes again, or a scan decided
// before the quit ends as it was decided (the bribe is paid, the catch drawn), never drawn anew. A
// fight the load began has taken the ship away by the first tick: the scan waits for the docking
// after it.
void PlayerShipUISync::resumeCustomsAfterLoad() {
  using Step = FarlaneBase::GameWorld::CustomsStep;
  // A due scan starts as on a new docking; a decided one is set up from the current cargo, given
  // its old decision and finished at once, which pays the fine or ends the run.
  PlanetaryObject* planet = orbitedPlanet();
  const Step step = mWorld->mCustomsStep;
  if (!planet || !mPlayer || !mShip || step == Step::None) return;
  if (step == Step::Due) {
    onDockingEnded(planet);
    return;
  }
  std::int32_t units = 0;
  // The unit count and the return value are not needed here: the restored decision, not the cargo,
  // ends this scan.
  setUpCustomsScan(*planet, units);
  planet->mCustomsScan.restoreDecision(step == Step::Caught);
  finishSmuggling();
}

void PlayerShipUISync::onShipyardChanged(PlanetaryObject* planet) { sendShipyardData(planet); }

// A ready model changes the model id in the yard stats and the ship's name and colours, so both
// are resent.
void PlayerShipUISync::onShipModelReady(PlanetaryObject* planet) {
  if (!mMovie || !planet) return;
  if (planet->getShipyard()) sendShipyardStats(planet->getShipyard());
  sendShipStats();
}

// The ammunition ids depend on the yard's highest room kind, so the offsets are recomputed; each
// item is sent separately as an update.
void PlayerShipUISync::sendAmmoItems() {
  if (!mMovie) return;
  computeItemOffsets();
  for (std::int32_t type = 0; type < AmmunitionTypes; ++type) {
    VScaleformValue item = buildAmmoItem(type);
    invokeMovieMethod("_root.guiManager.UpdateData_Item", &item);
  }
}

// Ship items are resent after a purchase because the current-model flag and the values have
// changed.
void PlayerShipUISync::sendShipItems() {
  const Shipyard* shipyard = orbitedShipyard();
  if (!mMovie || !shipyard) return;
  computeItemOffsets();
  for (const Shipyard::ShipOffer& offer : shipyard->shipOffers()) {
    if (offer.count <= 0 || !offer.shipModel) continue;
    VScaleformValue item = buildShipItem(*offer.shipModel);
    invokeMovieMethod("_root.guiManager.UpdateData_Item", &item);
  }
}

// A room with storage capacity changes how much ammunition fits, so adding or removing one resends
// the ammunition items.
bool PlayerShipUISync::isAmmunitionStore(const Room* room) { return room && room->getStorageCapacity() > 0; }

void PlayerShipUISync::onRoomAdded(Room* room) {
  if (isAmmunitionStore(room)) sendAmmoItems();
}

void PlayerShipUISync::onRoomRemoved(Room* room) {
  if (isAmmunitionStore(room)) sendAmmoItems();
  // Any removal clears the selection, since the selected room may be the one removed.
  mSelectedRoom = nullptr;
}

void PlayerShipUISync::onRoomReplaced(Room* oldRoom, Room* newRoom) {
  if (isAmmunitionStore(oldRoom)) sendAmmoItems();
  mSelectedRoom = nullptr;
  if (isAmmunitionStore(newRoom)) sendAmmoItems();
}

// ---- the ship yard: purchases ----

void PlayerShipUISync::pickRoom(std::int32_t itemId) {
  // The room offset is 0, so the item id is the kind itself.
  const std::int32_t kind = itemId - mItemOffsets[0];
  const RoomType* type = mWorld ? mWorld->mShipCatalogue.getCurrentRoomType(kind) : nullptr;
  // A kind outside the catalogue picks nothing.
  if (!type) return;
  mPickedRoomKind = kind;
  mConfigurator.setShopRoomType(*type);
  if (!mStates) return;
  // Leaving EditRooms and entering BuyRooms lets the configurator place rooms of the picked type.
  mStates->clearState(GameState::EditRooms);
  mStates->setState(GameState::BuyRooms);
}

void PlayerShipUISync::cancelRoomSelection() {
  // BuyRooms is cleared only in the yard; the room prefabs are reloaded either way, which drops
  // the rooms still being placed.
  if (isSet(GameState::ShipYard)) mStates->clearState(GameState::BuyRooms);
  if (mLinks.shipScene) mLinks.shipScene->loadRoomPrefabs();
}

void PlayerShipUISync::buyAmmo(std::int32_t itemId, std::int32_t packs) {
  computeItemOffsets();
  ShipyardAmmunition definition;
  // The item id is decoded with the ammunition offset of the current yard.
  if (packs <= 0 || !mPlayer || !mShip || !ammunition(itemId - mItemOffsets[1], definition)) return;
  if (definition.unitsPerPack <= 0) return;
  // Only what the stores and the weapon rooms still take is delivered, and only that is charged.
  std::int32_t counters = 0;
  for (std::int32_t t = 0; t < AmmunitionTypes; ++t) counters += mShip->getAmmunition(t);
  // Free shared capacity, never below 0, plus the type's free capacity: shared capacity 100 with
  // 90 used and 15 free for the type give 25, so at most 2 packs of 10 even if 5 were asked.
  const long long room = static_cast<long long>(std::max(mShip->getAmmunitionCapacity() - counters, 0)) +
                         std::max(mShip->getFreeAmmunitionCapacity(definition.typeId), 0);
  packs = static_cast<std::int32_t>(std::min<long long>(packs, room / definition.unitsPerPack));
  if (packs <= 0) return;
  // Formed in 64 bits: a huge pack count is a price nobody pays, not an overflow.
  const long long price = static_cast<long long>(packs) * definition.pricePerPack;
  // Compared as doubles so the 64-bit price and the player's money meet in one type.
  if (static_cast<double>(price) > static_cast<double>(mPlayer->getMoney())) return;
  // The player's buyAmmo carries out the delivery and the charge with the clamped pack count.
  mPlayer->buyAmmo(packs, definition.typeId, definition.unitsPerPack, definition.pricePerPack);
}

// Queues a one-button popup; a button id of 0 uses the literal "OK" instead of a text id.
void PlayerShipUISync::postPopup(std::int32_t title, std::int32_t message, std::int32_t button) {
  if (!mWorld) return;
  mWorld->mPopupQueue.addPopup(0, textOf(title), textOf(message), {button == 0 ? std::string("OK") : textOf(button)}, "");
}

// A ship with cargo, passengers or blocked cargo space cannot be sold: a popup names each reason
// instead.
void PlayerShipUISync::buyShip(VOnExternalInterfaceCall& call) {
  if (!mPlayer || !mShip || !mWorld) return;
  const bool cargo = !mPlayer->getCargo().empty();
  const bool passengers = mPlayer->getNumberOfPassengers() > 0;
  const bool blocked = mPlayer->getBlockedCargoSpace() > 0;
  if (cargo || passengers || blocked) {
    std::string message = textOf(3526);
    if (cargo) message += " " + textOf(3527);
    // Text 3533 joins a reason to one before it, so the message reads correctly with one, two or
    // three reasons.
    if (passengers) message += " " + (cargo ? textOf(3533) + " " : std::string()) + textOf(3528);
    if (blocked) message += " " + (cargo || passengers ? textOf(3533) + " " : std::string()) + textOf(3529);
    mWorld->mPopupQueue.addPopup(0, textOf(3532), message, {textOf(3531)}, "");
    return;
  }
  int itemId = 0;
  // The first argument is the ship item id, decoded with the ship offset.
  if (!IntArgument(call, 0, itemId)) return;
  computeItemOffsets();
  const std::int32_t modelId = itemId - mItemOffsets[2];
  // Only a model this yard offers, and only when its price is covered by the money and the sale.
  const Shipyard* shipyard = orbitedShipyard();
  const ShipModel* model = nullptr;
  if (shipyard)
    for (const Shipyard::ShipOffer& offer : shipyard->shipOffers())
      if (offer.count > 0 && offer.shipModel && offer.shipModel->mId == modelId) model = offer.shipModel;
  if (!model) return;
  // The model must be affordable with the money plus the value of the ship being sold.
  if (mPlayer->getShipModelValue(*model) > mPlayer->getMoney() + mShip->getShipValue()) return;
  // The catalogue's record: the ship keeps pointing to it, and the sale may rebuild the offers.
  const ShipModel* bought = mWorld->mShipCatalogue.getShipModel(model->mId);
  if (!bought) return;
  // The crew figures leave the old ship's scene before it is sold.
  if (mLinks.crewFigures) mLinks.crewFigures->detachCharactersFromShip();
  // Detached, not just removed: only a detached crew member is brought aboard the new ship.
  mPlayer->setCrewAttachedToShip(false);
  // The order matters: sell, buy, point the scene at the new ship, install the model's rooms, then
  // reattach the crew and resend the ship items.
  mPlayer->sellShip();
  mPlayer->buyShip(*bought, true);
  if (mLinks.shipScene) mLinks.shipScene->setShip(mShip);
  mWorld->installShipModelRooms(bought->mId);
  mPlayer->setCrewAttachedToShip(true);
  sendShipItems();
}

// Needs exactly five arguments: the ship's name, three unsigned colours and an integer uniform
// colour.
void PlayerShipUISync::customizeShip(VOnExternalInterfaceCall& call) {
  if (!IsCall(call, "CustomizedShip", 5) || !call.m_pArgs[0].IsString() || !call.m_pArgs[1].IsUInt() ||
      !call.m_pArgs[2].IsUInt() || !call.m_pArgs[3].IsUInt() || !call.m_pArgs[4].IsInt()) {
    hkvLog::Warning("CustomizedShip: falsche parameter anzahl oder falsche parameter typen");
    return;
  }
  if (!mShip || !mPlayer) return;
  const std::uint32_t colours[3] = {call.m_pArgs[1].GetUInt(), call.m_pArgs[2].GetUInt(), call.m_pArgs[3].GetUInt()};
  const std::int32_t uniform = call.m_pArgs[4].GetInt();
  mShip->setShipName(call.m_pArgs[0].GetString());
  mShip->setColours(colours[0], colours[1], colours[2]);
  if (mWorld) mWorld->raiseAchievementEvent(ShipCustomisedEvent);
  if (mLinks.shipScene) {
    mLinks.shipScene->setHullColours(colours[0], colours[1], colours[2]);
    mLinks.shipScene->updateShipNameTexture();
  }
  mPlayer->setUniformColour(uniform);
  // Each occupied crew slot with a figure takes the new uniform colour from the kit's catalogue.
  if (mLinks.crewFigures && mLinks.kit)
    for (std::int32_t slot = 0; slot < FarlaneBase::Player::CrewSlotCount; ++slot)
      if (mPlayer->getCrewMember(slot))
        if (CharacterComponent* figure = mLinks.crewFigures->figure(slot))
          figure->applyUniformColour(uniform, mLinks.kit->catalogue());
  if (mLinks.kit) mLinks.kit->releaseCachedCharacters(true);
}

// ---- room icons ----

void PlayerShipUISync::onRoomIconsChanged(const RoomConfigurator::IconList* icons) {
  // The old icons are cleared first; a null or empty list also stops the per-tick position
  // updates.
  invokeMovie("_root.guiManager.clearShipyardRoomIcons");
  if (!icons || icons->empty()) {
    mRoomIcons = nullptr;
    return;
  }
  mRoomIcons = icons;
  if (mMovie) {
    VScaleformValue ids = createArray();
    ids.SetArraySize(static_cast<unsigned>(icons->size()));
    // Each icon's kind is sent once here; its position is sent on every tick.
    for (unsigned k = 0; k < icons->size(); ++k) ids.SetArrayElement(k, VScaleformValue((*icons)[k].kind));
    invokeMovieMethod("_root.guiManager.initShipyardRoomIcons", &ids);
  }
  sendRoomIconPositions();
}

// Each icon's x and z, at a height of 3 in model space, are rotated and moved by the model's
// transform, then projected to the screen: two numbers per icon. Without a model the world origin
// is projected; without a render context both are 0.
void PlayerShipUISync::sendRoomIconPositions() {
  if (!mMovie || !mRoomIcons) return;
  const VisBaseEntity_cl* model = mLinks.shipScene ? mLinks.shipScene->shipModel() : nullptr;
  const VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  VScaleformValue positions = createArray();
  positions.SetArraySize(static_cast<unsigned>(mRoomIcons->size() * 2));
  unsigned at = 0;
  for (const RoomConfigurator::Icon& icon : *mRoomIcons) {
    hkvVec3 point(0.0f, 0.0f, 0.0f);
    if (model) {
      const hkvVec3 turned = model->GetRotationMatrix() * hkvVec3(icon.x, 3.0f, icon.z);
      const hkvVec3 position = model->GetPosition();
      point = hkvVec3(turned.x + position.x, turned.y + position.y, turned.z + position.z);
    }
    float x = 0.0f;
    float y = 0.0f;
    if (context) context->Project2D(point, x, y);
    positions.SetArrayElement(at++, VScaleformValue(x));
    positions.SetArrayElement(at++, VScaleformValue(y));
  }
  invokeMovieMethod("_root.guiManager.updateShipyardRoomIcons", &positions);
}

// ---- room service ----

void PlayerShipUISync::sendCleanRepairPrices() {
  if (!mShip) return;
  const float clean = mShip->getCleanAllRoomsCost();
  const float repair = mShip->getRepairAllRoomsCost();
  if (mMovie) {
    // A price is resent only when it moved by more than 1: from 100, a new 100.8 is not sent but
    // 101.5 is.
    if (std::fabs(clean - mLastCleanAllPrice) > 1.0f) {
      invokeMovie("_root.guiManager.update_CleanAllRooms_Price", clean);
      mLastCleanAllPrice = clean;
    }
    if (std::fabs(repair - mLastRepairAllPrice) > 1.0f) {
      invokeMovie("_root.guiManager.update_RepairAllRooms_Price", repair);
      mLastRepairAllPrice = repair;
    }
  }
  // Re-selecting the selected room resends its figures as well.
  onRoomSelected(mSelectedRoom);
}

// The tests run in SaleRefusal's order, and the first failure shows its popup and keeps the room:
// cargo, ammunition, passenger seats, then fixed rooms.
void PlayerShipUISync::sellRoom() {
  Room* room = mSelectedRoom;
  if (!room || !mShip || !mPlayer) return;
  if (const FarlaneBase::RoomShare* block = room->share()) {
    const FarlaneBase::RoomStats& stats = block->mContributions;
    const float factor = block->factor();
    std::int32_t counters = 0;
    for (std::int32_t t = 0; t < AmmunitionTypes; ++t) counters += mShip->getAmmunition(t);
    // The room's contributions count at its share's factor: a capacity of 120.7 truncates to 120,
    // a contribution of 40 at 0.5 leaves 100, and 105 used cargo refuses the sale.
    if (std::trunc(mShip->getCargoCapacity()) - stats.mCargoCapacity * factor <
        static_cast<float>(mPlayer->getUsedCargoSpace())) {
      postPopup(SaleRefusal[CargoRefusal].title, SaleRefusal[CargoRefusal].message, 0);
      return;
    }
    if (mShip->getAmmunitionCapacity() - static_cast<std::int32_t>(static_cast<float>(stats.mAmmunitionCapacity) * factor) <
        counters) {
      postPopup(SaleRefusal[AmmunitionRefusal].title, SaleRefusal[AmmunitionRefusal].message, 0);
      return;
    }
    if (mShip->getPassengerSeats() - static_cast<std::int32_t>(static_cast<float>(stats.mPassengerSeats) * factor) <
        mPlayer->getNumberOfPassengers()) {
      postPopup(SaleRefusal[SeatsRefusal].title, SaleRefusal[SeatsRefusal].message, 0);
      return;
    }
  }
  if (room->mFixed) {
    postPopup(SaleRefusal[FixedRefusal].title, SaleRefusal[FixedRefusal].message, 0);
    return;
  }
  const float value = room->getValue();
  // Only a positive value is paid out; the room is removed either way.
  if (value > 0.0f) mPlayer->addMoney(value, TransactionType::Ship);
  FarlaneBase::ShipInterior& interior = mShip->interior();
  interior.removeRoom(room);
  // The sold signal comes after the removal, and the selection is cleared since the room is gone.
  interior.mRoomSoldSignal.emit();
  mSelectedRoom = nullptr;
  invokeMovie("_root.guiManager.OnUpdate_SoldRoom");
}

// Repairs a share of the maximum hull, charged at the yard's price factor; nothing happens outside
// a yard.
void PlayerShipUISync::repairShip(float fraction) {
  // Only a share of the hull that can be repaired: a negative one would damage it and charge.
  if (!(fraction > 0.0f && fraction <= 1.0f) || !mShip || !mPlayer) return;
  const Shipyard* shipyard = orbitedShipyard();
  if (!shipyard || mShip->getMaxHull() <= 0.0f) return;
  // A share beyond the hull's damage repairs nothing, and is not charged.
  fraction = std::min(fraction, 1.0f - mShip->getHull() / mShip->getMaxHull());
  if (fraction > 0.0f) {
    mPlayer->addMoney(-mShip->getHullRepairCost(fraction) * shipyard->mPriceFactor, TransactionType::Ship);
    mShip->changeHull(mShip->getMaxHull() * fraction);
  }
  // The movie is told even when the hull needed no repair.
  invokeMovie("_root.guiManager.RepairedShip");
}

// ---- room info ----

void PlayerShipUISync::onRoomSelected(Room* room) {
  // In the yard a selected room's seven figures go to the movie; in ship view the info panel opens
  // for a new cell and closes for null. The selection is stored last, so the comparison sees the
  // previous room.
  if (mScreenMode == ScreenMode::ShipYard) {
    if (mMovie && room) {
      const float damage = room->damage();
      const float dirt = room->dirt();
      const VScaleformValue values[] = {
          VScaleformValue(room->mName),
          textValue(room->mNameTextId),
          VScaleformValue(static_cast<std::int32_t>(room->getValue())),
          VScaleformValue(damage),
          VScaleformValue(static_cast<std::int32_t>(room->mRepairRate * damage)),
          VScaleformValue(dirt),
          VScaleformValue(static_cast<std::int32_t>(room->mCleaningRate * dirt))};
      invokeMovieMethod("_root.guiManager.OnRoom_Selected", values, 7);
    }
  } else if (mScreenMode == ScreenMode::ShipView) {
    // A room in the cell already selected does not rebuild the panel; with nothing selected
    // before, any room does.
    const bool otherCell = !mSelectedRoom || (room && (mSelectedRoom->mColumn != room->mColumn || mSelectedRoom->mRow != room->mRow));
    if (mMovie && room && otherCell) sendRoomInfo(*room);
    if (!room) setRoomInfoVisible(false);
  }
  mSelectedRoom = room;
}

void PlayerShipUISync::sendRoomInfo(Room& room) {
  // Kept so refreshRoomInfo can tell when the shown figures are out of date.
  mLastCondition = 1.0f - room.damage();
  mLastCleanliness = 1.0f - room.dirt();
  // Row kinds: a label is [level, text], a value is [2, text, number], a checkbox is [3, text,
  // ticked or -1 when disabled, style].
  auto label = [this](std::int32_t level, const std::string& text) {
    VScaleformValue row = createArray();
    row.SetArraySize(2);
    row.SetArrayElement(0, VScaleformValue(level));
    row.SetArrayElement(1, VScaleformValue(text.c_str()));
    return row;
  };
  auto value = [this](std::int32_t text, float number) {
    VScaleformValue row = createArray();
    row.SetArraySize(3);
    row.SetArrayElement(0, VScaleformValue(2));
    row.SetArrayElement(1, textValue(text));
    row.SetArrayElement(2, VScaleformValue(number));
    return row;
  };
  auto checkbox = [this](std::int32_t text, bool ticked, std::int32_t style, bool enabled) {
    VScaleformValue row = createArray();
    row.SetArraySize(4);
    row.SetArrayElement(0, VScaleformValue(3));
    row.SetArrayElement(1, textValue(text));
    row.SetArrayElement(2, enabled ? VScaleformValue(ticked) : VScaleformValue(-1));
    row.SetArrayElement(3, VScaleformValue(style));
    return row;
  };
  const bool passengerRoom = room.mKind == PassengerCabinKind || room.mKind == PassengerBayKind;
  // Rows 2 and 3 are the values refreshRoomInfo updates; rows 5, 6, 8 and 9 are the checkboxes
  // whose indices roomInfo_Checkbox receives.
  const VScaleformValue rows[RoomInfoRows] = {
      label(0, room.mName),
      label(1, textOf(3545)),
      value(3546, mLastCondition),
      value(3547, mLastCleanliness),
      label(1, textOf(3548)),
      checkbox(3549, room.isTaskPrioritized(RepairRoomTask), 194, true),
      checkbox(3550, room.isTaskPrioritized(CleanRoomTask), 194, true),
      label(1, textOf(3551)),
      checkbox(3552, (room.mOptionFlags & Room::ClosedToCrew) != 0, 195, true),
      checkbox(3553, (room.mOptionFlags & Room::ClosedToPassengers) != 0, 195, !passengerRoom)};
  VScaleformValue table = createArray();
  table.SetArraySize(RoomInfoRows);
  for (unsigned k = 0; k < RoomInfoRows; ++k) table.SetArrayElement(k, rows[k]);
  invokeMovieMethod("_root.guiManager.roomInfo_InitData", &table);
  // The social section shows only for rooms with a socializing factor, and not while in orbit.
  const bool social = room.mSocializingFactor > 0.0f && !inOrbit();
  invokeMovie("_root.guiManager.roomInfo_InitData_Social", social);
  if (social) {
    // An active pair's two members get their portraits requested for slots 0 and 1.
    if (const FarlaneBase::SocialPair* pair = room.socialPair()) {
      requestPortrait(0, crewSlotOf(pair->mFirst));
      requestPortrait(1, crewSlotOf(pair->mSecond));
    }
    sendSocialState();
  }
  setRoomInfoVisible(true);
}

// The crew slot of a social member, -1 without a player.
std::int32_t PlayerShipUISync::crewSlotOf(const void* socialMember) const {
  return mPlayer ? mPlayer->crewSlotOfSocialMember(static_cast<const FarlaneBase::SocialMember*>(socialMember)) : -1;
}

// Only a presented crew member has a figure: its identity is kept as pending for the slot, and
// onCharacterBuilt assigns the photo once the kit has built it.
void PlayerShipUISync::requestPortrait(int slot, std::int32_t crewSlot) {
  if (!mPlayer || crewSlot < 0) return;
  const auto* crew = dynamic_cast<const FarlaneBase::PresentedCrewMember*>(mPlayer->getCrewMember(crewSlot));
  if (!crew) return;
  const FarlaneBase::FigureIdentity identity = crew->presentedIdentity();
  mPendingPortraits[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(identity.mId);
  if (mLinks.kit) mLinks.kit->constructCharacter(identity);
}

void PlayerShipUISync::refreshRoomInfo() {
  Room* room = mSelectedRoom;
  if (!room) return;
  const float condition = 1.0f - room->damage();
  // Resent only when the condition moved by at least 0.01: from 0.90, 0.895 is not sent and 0.885
  // is. The cleanliness is resent only together with it.
  if (std::fabs(mLastCondition - condition) >= 0.01f) {
    mLastCondition = condition;
    sendRoomInfoValue(2, condition);
    mLastCleanliness = 1.0f - room->dirt();
    sendRoomInfoValue(3, mLastCleanliness);
  }
  if (room->mSocializingFactor > 0.0f && !inOrbit()) sendSocialState();
}

void PlayerShipUISync::sendRoomInfoValue(std::int32_t row, float value) {
  if (mMovie) invokeMovie("_root.guiManager.roomInfo_UpdateData", row, value);
}

// With an active pair the relationship comes from the pair's two crew slots; otherwise from the
// relationship chosen in the slots. The two flags say whether each slot shows someone.
void PlayerShipUISync::sendSocialState() {
  if (!mMovie || !mSelectedRoom) return;
  const FarlaneBase::SocialPair* pair = mSelectedRoom->socialPair();
  const bool active = pair != nullptr;
  float relationship = 0.0f;
  if (active && mPlayer) {
    if (const FarlaneBase::CrewRelationship* record =
            mPlayer->getRelationship(crewSlotOf(pair->mFirst), crewSlotOf(pair->mSecond)))
      relationship = record->mValue;
  } else if (mChosenRelationship) {
    relationship = mChosenRelationship->mValue;
  }
  invokeMovie("_root.guiManager.roomInfo_UpdateData_Social", active, active || mSocialSlots[0] != -1,
              active || mSocialSlots[1] != -1, relationship);
}

// Hiding the panel also empties both social slots and the chosen relationship.
void PlayerShipUISync::setRoomInfoVisible(bool visible) {
  if (mMovie) invokeMovie("_root.guiManager.roomInfo_SetVisibility", visible);
  mRoomInfoVisible = visible;
  if (visible) return;
  setSocialSlot(0, -1);
  setSocialSlot(1, -1);
  mChosenRelationship = nullptr;
}

// Placing a crew member already in the other slot moves them: slots {3, -1} with slot 1 set to 3
// become {-1, 3}. Any other slot index changes nothing, but the portraits are still requested
// again.
void PlayerShipUISync::setSocialSlot(std::int32_t slot, std::int32_t crew) {
  if (slot == 0 || slot == 1) {
    const auto other = static_cast<std::size_t>(1 - slot);
    mSocialSlots[static_cast<std::size_t>(slot)] = crew;
    if (crew != -1 && mSocialSlots[other] == crew) mSocialSlots[other] = -1;
  }
  for (int k = 0; k < 2; ++k)
    if (mSocialSlots[static_cast<std::size_t>(k)] != -1) requestPortrait(k, mSocialSlots[static_cast<std::size_t>(k)]);
}

void PlayerShipUISync::onCharacterBuilt(BuiltCharacter* built) {
  // A character without an id, with the id -1 or without a pass photo has no portrait to give.
  if (!built || built->mId == QuillBase::None || built->mId == static_cast<std::uint32_t>(-1) || !built->mPassPhoto)
    return;
  for (std::size_t k = 0; k < 2; ++k) {
    if (mPendingPortraits[k] != static_cast<std::int32_t>(built->mId)) continue;
    // The movie shows the photo's render target under its name.
    VisRenderableTexture_cl* photo = built->mPassPhoto.get();
    // The new texture carries the photo's render target name, size and height; a reference is
    // taken before the assignment and dropped after it.
    auto* texture = new VTextureObject(photo->GetName(), photo->GetTextureWidth(), photo->GetTextureHeight());
    texture->AddRef();
    mPortraits[k].assignTexture(texture, mMovie);
    texture->Release();
    mPendingPortraits[k] = -1;
    // One built character fills at most one pending slot, the first that matches.
    return;
  }
}

// ---- customs ----

void PlayerShipUISync::fillOfficerSets() {
  // One set per officer reaction, stored by index: greet, bribe accepted, bribe refused, not
  // caught, caught. The row order must match the OfficerSet values that mOfficerSets is indexed
  // by.
  struct Animation {
    const char* name;
    const char* sound;
  };
  constexpr Animation Idle = {"idle", "station/copper/copper_idle"};
  const struct {
    Animation start, entry;
  } sets[OfficerSet::Count] = {
      {{"greet", "station/copper/copper_greet"}, Idle},
      {{"", nullptr}, {"bribepos", "station/copper/copper_bribepos"}},
      {{"bribeneg", "station/copper/copper_bribeneg"}, Idle},
      {{"uncaught", "station/copper/copper_uncaught"}, Idle},
      {{"caught", "station/copper/copper_caught"}, Idle},
  };
  for (int k = 0; k < OfficerSet::Count; ++k) {
    FarlaneBase::AnimationSet& set = mOfficerSets[static_cast<std::size_t>(k)];
    set.mStart.name = sets[k].start.name;
    set.mStart.soundEvent = sets[k].start.sound;
    // Each set is its start animation with its sound, then one entry animation with weight 1.
    set.addAnimation(sets[k].entry.name, 1.0f, 1, sets[k].entry.sound);
    set.mEntryCount = 1;
  }
}

// Resets the scan and counts what it could find: cargo lots that the planet's station lists as
// illegal, valued at its average price, and every quest good. Returns false, with the unit count
// still set, when there is neither.
bool PlayerShipUISync::setUpCustomsScan(PlanetaryObject& planet, std::int32_t& units) {
  FarlaneBase::CustomsScan& scan = planet.mCustomsScan;
  scan.reset();
  std::int32_t illegalAmount = 0;
  float illegalValue = 0.0f;
  FarlaneBase::TradingStation* station = planet.tradingStation();
  for (const FarlaneBase::CargoPacket& lot : mPlayer->getCargo()) {
    // Without a station, or for a good outside the station's list, a lot does not count.
    if (!station || lot.good < 0 || lot.good >= station->entryCount() ||
        station->entry(lot.good).stockType != FarlaneBase::StockType::Illegal)
      continue;
    illegalAmount += lot.amount;
    // Five illegal units at an average price of 20 add 100 to the illegal value.
    illegalValue += station->getAveragePrice(lot.good, lot.amount) * static_cast<float>(lot.amount);
  }
  std::int32_t questAmount = 0;
  float questValue = 0.0f;
  float questFine = 0.0f;
  float questDays = 0.0f;
  for (const FarlaneBase::QuestGoodsEntry& goods : mPlayer->mQuestGoods) {
    questAmount += goods.amount;
    questValue += static_cast<float>(goods.amount) * goods.unitValue;
    questFine += goods.fine;
    questDays += goods.banDays;
  }
  units = illegalAmount + questAmount;
  if (illegalAmount < 1 && questAmount < 1) return false;
  scan.setup(mShip->hasResearchFlag(CustomsResearch), illegalValue, questValue, mPlayer->getHackingStrength(),
             questDays, questFine);
  return true;
}

void PlayerShipUISync::startCustomsScan(PlanetaryObject* planet) {
  if (!mMovie || !planet || !mPlayer || !mShip || !mWorld) return;
  std::int32_t units = 0;
  // Nothing to find ends the customs step without a scan.
  if (!setUpCustomsScan(*planet, units)) {
    mWorld->mCustomsStep = FarlaneBase::GameWorld::CustomsStep::None;
    return;
  }
  // An open clipboard is closed so the scan screen is not hidden under it.
  if (isSet(GameState::Clipboard)) {
    mStates->clearState(GameState::Clipboard);
    mStates->clearGroup(GameStateGroup::ClipboardPage);
  }
  FarlaneBase::CustomsScan& scan = planet->mCustomsScan;
  const bool customsFlag = mShip->hasResearchFlag(CustomsResearch);

  std::string scanner;
  for (const FarlaneBase::CustomsEffect& effect : scan.getScannerEffects()) {
    FarlaneBase::CustomsEffect line = effect;
    // An effect without a name takes the localized text of its id.
    if (line.name.empty()) line.name = textOf(line.textId);
    scanner += line.line();
  }
  // The evasion lines: the base evasion, a research bonus when the ship has the flag, and the
  // player's hacking effects.
  std::vector<FarlaneBase::CustomsEffect> evasion{FarlaneBase::CustomsScan::getBaseEvasionEffect()};
  if (customsFlag) evasion.push_back(FarlaneBase::CustomsScan::getBonusEvasionEffect());
  float hackingTotal = 0.0f;
  mPlayer->collectHackingEffects(evasion, hackingTotal);
  std::string evasionText;
  for (FarlaneBase::CustomsEffect& line : evasion) {
    if (line.name.empty()) line.name = textOf(line.textId);
    evasionText += line.line();
  }
  invokeMovie("_root.guiManager.smuggle_setEffects", scan.getScanChance(), scanner.c_str(), evasionText.c_str());
  // Nine values: units, the fine rounded up, the ban days truncated, the three bribe costs and the
  // three bribe chances.
  const VScaleformValue base[] = {
      VScaleformValue(units),
      VScaleformValue(static_cast<std::int32_t>(std::ceil(scan.getFine()))),
      VScaleformValue(static_cast<std::int32_t>(scan.getBanDays())),
      VScaleformValue(scan.getBribeCost(0)),
      VScaleformValue(scan.getBribeCost(1)),
      VScaleformValue(scan.getBribeCost(2)),
      VScaleformValue(scan.getBribeChance(0)),
      VScaleformValue(scan.getBribeChance(1)),
      VScaleformValue(scan.getBribeChance(2))};
  invokeMovieMethod("_root.guiManager.smuggle_setBaseValues", base, 9);
  invokeMovie("_root.guiManager.smuggle_start");
  mStates->setState(GameState::Smuggle);
  // What a scan is and how to get through it; the fine and the ban are told when they happen.
  mWorld->mTipQueue.showTip(ScanTip, false);
  // The hacking and bribe tips pass true, unlike the scan tip.
  for (std::int32_t topic : {HackingTip, BribeTip}) mWorld->mTipQueue.showTip(topic, true);
  // Without an officer object the scan runs with no officer animation.
  if (VisObject3D_cl* officer = mLinks.customsOfficer()) {
    if (AnimationManagementComponent* animation = AnimationManagementComponent::GetOrCreate(officer))
      mOfficerPlayer.addTarget(animation);
    mOfficerPlayer.play(mOfficerSets[OfficerSet::Greet]);
  }
}

void PlayerShipUISync::sendScanResult() {
  PlanetaryObject* planet = orbitedPlanet();
  if (!planet) return;
  // The scan's draw is made here, and the world records whether the ship was caught.
  const bool caught = planet->mCustomsScan.performScan();
  if (mWorld) mWorld->decideCustoms(caught);
  if (mMovie) invokeMovie("_root.guiManager.smuggle_setScanResult", caught);
}

void PlayerShipUISync::finishSmuggling() {
  // The Smuggle state and the customs step end whatever the outcome.
  if (mStates) mStates->clearState(GameState::Smuggle);
  if (mWorld) mWorld->mCustomsStep = FarlaneBase::GameWorld::CustomsStep::None;
  PlanetaryObject* planet = orbitedPlanet();
  if (planet && planet->mCustomsScan.isCaught() && mPlayer && mShip) {
    FarlaneBase::CustomsScan& scan = planet->mCustomsScan;
    // Rounded up as the fine shown in smuggle_setBaseValues.
    mPlayer->addMoney(-std::ceil(scan.getFine()), TransactionType::Ship);
    planet->setRemainingBan(scan.getBanDays());
    if (mWorld) {
      mWorld->mTipQueue.showTip(FineTip, true);
      // The ban tip comes only when the planet's ban is positive.
      if (planet->getRemainingBan() > 0.0) mWorld->mTipQueue.showTip(BanTip, true);
    }
    mPlayer->mCustomsCaughtSignal.emit();
    mShip->leaveOrbit();
    mShip->setMovementState(2);
    // The undocking's autosave caught the ship between the two: on the course that brought it,
    // bound for the planet that has just banned it. The slot is to hold the drift.
    if (mWorld) mWorld->save();
    if (mStates) mStates->setExclusiveState(GameState::SolarView, GameStateGroup::View);
  } else {
    if (mPlayer) mPlayer->mSmuggleSucceededSignal.emit();
    if (mWorld) mWorld->raiseAchievementEvent(SmuggleFinishedEvent);
  }
  // The officer stops in both cases.
  mOfficerPlayer.stop();
}

}  // namespace Quill::Farlane
