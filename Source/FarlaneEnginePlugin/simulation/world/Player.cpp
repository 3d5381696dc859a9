/*
 * Keeps the player's purse, cargo packets and blocked cargo space, loans, crew slots, quests and
 * random events for the one player ship. Every change of money goes through addMoney, which clamps
 * the balance and emits signals for the finance log and for achievements. When the ship reports a
 * destroyed room, shedCargo, shedPassengers and shedAmmunition bring the contents back within its
 * capacity, in that order. Hiring wires each crew member to the player's signals and to the
 * current task environment, and setTaskEnvironment later rebinds everyone. save and load mirror
 * each other over the player message, and load refuses a bad environment or ship before it touches
 * anything.
 */
#include "simulation/world/Player.h"

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/RandomEvent.h"
#include "simulation/world/SavedValues.h"

#include <algorithm>
#include <string>

namespace Quill::FarlaneBase {

// The fixed seed makes shedding choices repeat until a load replaces the generator state. Only the
// room-destroyed callback is connected here; the crew callbacks are connected for each member in
// wireCrewMember. The station modifier goes into the shared list so that every later hire receives
// it.
Player::Player(PlayerShip& ship, const PlayerWorld& world, float initialMoney)
    : mShip(ship), mWorld(world), mMoney(initialMoney), mCrew(world.crew) {
  mRandom.seed(RandomSeed);
  mCargo.reserve(ReservedCargoPackets);
  mContext.mPlayer = this;
  mCrewDiedCallback.bind<&Player::onCrewMemberDied>(this);
  mCrewPromotedCallback.bind<&Player::onCrewMemberPromoted>(this);
  mCrewQuitCallback.bind<&Player::onCrewMemberQuit>(this);
  mRoomDestroyedCallback.bind<&Player::onShipCapacityChanged>(this);
  mRoomDestroyedCallback.connect(mShip.roomDestroyedRelay());
  mStationMoodModifier.setFactor(1.0f);
  mStationMoodModifier.setValue(StationMoralePerDay);
  mStationMoodModifier.mDescription = localizedText(StationModifierText);
  mMoodModifiers.push_back(&mStationMoodModifier);
  initFlight();
}

Player::~Player() = default;

// The purse stays within what a save holds, however often a script pays: the change is what was
// applied, so the finance log adds up to the balance.
void Player::addMoney(float amount, TransactionType::Enum reason) {
  constexpr auto limit = static_cast<float>(SavedValueLimits::Money);
  const float before = mMoney;
  mMoney = std::clamp(mMoney + amount, -limit, limit);
  // Example with a limit of 100: a balance of 90 plus 30 clamps to 100, so applied is 10 and not
  // 30.
  const float applied = mMoney - before;
  mChangedSignal.emit();
  mMoneyChangedSignal.emit(applied, static_cast<int>(reason));
  mWorld.achievementEvent(MoneyChangedEvent);
}

std::int32_t Player::packetUnits() const {
  std::int32_t units = 0;
  for (const CargoPacket& packet : mCargo) units += packet.amount;
  return units;
}

// Can go negative when the capacity shrinks below what is held; shedCargo relies on that.
std::int32_t Player::getFreeCargoSpace() const {
  return static_cast<std::int32_t>(mShip.getCargoCapacity()) - mBlockedCargoSpace - packetUnits();
}

std::int32_t Player::getUsedCargoSpace() const { return packetUnits() + mBlockedCargoSpace; }

// addCargo merges into the first packet of the same good, so play keeps at most one packet per
// good.
Player::CargoList::iterator Player::findPacket(std::int32_t good) {
  return std::find_if(mCargo.begin(), mCargo.end(), [good](const CargoPacket& p) { return p.good == good; });
}

const CargoPacket* Player::findCargo(std::int32_t good) const {
  auto it = std::find_if(mCargo.begin(), mCargo.end(), [good](const CargoPacket& p) { return p.good == good; });
  return it == mCargo.end() ? nullptr : &*it;
}

// This is what was paid for the packet, reduced at the average price by each take; it is not a
// market value.
float Player::getCargoValue(std::int32_t good) const {
  const CargoPacket* packet = findCargo(good);
  return packet ? packet->totalPrice : 0.0f;
}

std::vector<CargoLotView> Player::getCargoLots() const {
  std::vector<CargoLotView> lots;
  lots.reserve(mCargo.size());
  for (const CargoPacket& packet : mCargo) lots.push_back({packet.good, packet.amount});
  return lots;
}

// Example: 5 units at 12 cost 60, which is added to the packet's total price and taken from the
// purse unless `free`.
bool Player::addCargo(std::int32_t good, std::int32_t amount, float unitPrice, bool free) {
  if (amount <= 0) {
    // Scripts pass their own numbers; a packet of no or negative units would corrupt the hold.
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "Player: cannot add %d units of good %d", amount, good);
    return false;
  }
  // Either the whole amount fits or nothing is added; there is no partial load.
  if (getFreeCargoSpace() < amount) return false;
  const float cost = static_cast<float>(amount) * unitPrice;
  auto packet = findPacket(good);
  if (packet != mCargo.end()) {
    packet->amount += amount;
    packet->totalPrice += cost;
    if (!free) addMoney(-cost, TransactionType::Trade);
    mChangedSignal.emit();
  } else {
    mCargo.push_back({good, amount, cost});
    if (!free) addMoney(-cost, TransactionType::Trade);
  }
  mCargoChangedSignal.emit(&mCargo);
  return true;
}

// Removes units at the packet's average price: 10 units worth 100 less 4 leaves 6 units worth 60.
// An emptied packet is erased. Nothing is emitted here, which is left to the callers.
bool Player::takeCargo(std::int32_t good, std::int32_t amount) {
  if (amount <= 0) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "Player: cannot take %d units of good %d", amount, good);
    return false;
  }
  auto packet = findPacket(good);
  if (packet == mCargo.end() || packet->amount < amount) return false;
  packet->totalPrice -= static_cast<float>(amount) * (packet->totalPrice / static_cast<float>(packet->amount));
  packet->amount -= amount;
  if (packet->amount == 0) mCargo.erase(packet);
  return true;
}

bool Player::removeCargo(std::int32_t good, std::int32_t amount, float unitPrice) {
  if (!takeCargo(good, amount)) return false;
  // The sale credits amount x the given unit price, whatever the packet had cost.
  addMoney(static_cast<float>(amount) * unitPrice, TransactionType::Trade);
  mCargoChangedSignal.emit(&mCargo);
  return true;
}

bool Player::dumpCargo(std::int32_t good, std::int32_t amount) {
  if (!takeCargo(good, amount)) return false;
  mCargoChangedSignal.emit(&mCargo);
  return true;
}

// The model's price plus the current price of the room type in each start slot; without a
// catalogue, just the price.
float Player::getShipModelValue(const ShipModel& model) const {
  float value = model.mPrice;
  if (!mWorld.catalogue) return value;
  for (int slot = 0; slot < SpaceShipCatalogue::StartRoomSlots; ++slot) {
    const StartRoomPlacement& room = mWorld.catalogue->startRoom(model.mId, slot);
    if (room.mKind == CatalogueNone) continue;
    if (const RoomType* type = mWorld.catalogue->getCurrentRoomType(room.mKind)) value += type->mPrice;
  }
  return value;
}

void Player::buyShip(const ShipModel& model, bool pay) {
  if (pay) addMoney(-getShipModelValue(model), TransactionType::Ship);
  mWorld.achievementEventWithValue(ShipBoughtEvent, model.mId);
  mShip.initFromShipModel(model, mContext);
}

void Player::sellShip() {
  // The value is read before ammunition and rooms are cleared.
  addMoney(mShip.getShipValue(), TransactionType::Ship);
  mShip.clearAmmunition();
  mShip.removeAllRooms();
}

// The price is packs x pricePerPack; the units added are packs x unitsPerPack.
void Player::buyAmmo(std::int32_t packs, std::int32_t type, std::int32_t unitsPerPack, std::int32_t pricePerPack) {
  mShip.addAmmunition(type, packs * unitsPerPack);
  addMoney(-static_cast<float>(packs * pricePerPack), TransactionType::Ship);
}

// The room argument is not used: every capacity is rechecked.
void Player::onShipCapacityChanged(std::int32_t) {
  shedCargo();
  shedPassengers();
  shedAmmunition();
}

// Loose cargo goes first, one random unit per pass, so 2 units over takes two passes. Only once no
// packets remain are quests with blocked cargo failed, and the campaign quest is never failed,
// though its blocked amount still counts towards free. The early return means the popup appears
// only after an actual overflow.
void Player::shedCargo() {
  std::int32_t free = getFreeCargoSpace();
  if (free >= 0) return;
  while (free < 0) {
    if (!mCargo.empty()) {
      const std::uint32_t u = mRandom.nextUInt();
      auto packet = mCargo.begin() + static_cast<std::ptrdiff_t>(u % mCargo.size());
      if (--packet->amount == 0) mCargo.erase(packet);
      ++free;
      continue;
    }
    auto quest = mBlockedCargoSpace > 0
                     ? std::find_if(mQuests.begin(), mQuests.end(), [](const auto& q) { return q->getBlockedCargo() > 0; })
                     : mQuests.end();
    // What is left belongs to random events, which nothing here can take back: it stays.
    if (quest == mQuests.end()) break;
    const std::int32_t blocked = (*quest)->getBlockedCargo();
    if ((*quest)->getQuestId() != PlayerQuest::CampaignQuestId) (*quest)->questFailed();
    free += blocked;
  }
  mCargoChangedSignal.emit(&mCargo);
  postCapacityPopup(CargoLostTitleText, CargoLostText, CargoLostButtonText);
}

// Passengers belong to quests here, so each pass fails the first quest that carries any (never the
// campaign quest) and counts its seats as freed. No popup is posted.
void Player::shedPassengers() {
  std::int32_t seats = mShip.getPassengerSeats() - getNumberOfPassengers();
  while (seats < 0) {
    auto quest = std::find_if(mQuests.begin(), mQuests.end(), [](const auto& q) { return q->getPassengerCount() > 0; });
    if (quest == mQuests.end()) break;  // the rest travel for random events
    const std::int32_t passengers = (*quest)->getPassengerCount();
    if ((*quest)->getQuestId() != PlayerQuest::CampaignQuestId) (*quest)->questFailed();
    seats += passengers;
  }
}

std::int32_t Player::ammunitionOnBoard() const {
  std::int32_t sum = 0;
  for (std::int32_t type = 0; type < PlayerShip::AmmunitionTypeCount; ++type) sum += mShip.getAmmunition(type);
  return sum;
}

// Each pass picks one of the first three weapon entries and removes up to its batch from that
// type. For example, a counter of 7 with a batch of 5 leaves 2, and a batch of 0 still removes 1.
// The loop ends once the ammunition fits or none is left.
void Player::shedAmmunition() {
  if (mShip.getAmmunitionCapacity() - ammunitionOnBoard() >= 0) return;
  while (ammunitionOnBoard() > 0) {
    const WeaponAmmunition& weapon = mWorld.weaponAmmunition[mRandom.nextUInt() % 3];
    const std::int32_t counter = mShip.getAmmunition(weapon.type);
    if (counter > 0) {
      // A batch of at least one unit, so the loop always gets nearer its end.
      const std::int32_t n = std::min(counter, std::max(weapon.batch, 1));
      mShip.setAmmunition(weapon.type, std::max(0, counter - n));
      mShip.emitAmmunitionChanged();
    }
    if (mShip.getAmmunitionCapacity() - ammunitionOnBoard() >= 0) break;
  }
  postCapacityPopup(AmmunitionLostTitleText, AmmunitionLostText, AmmunitionLostButtonText);
}

// Nothing is posted without a popup queue; the popup has the one localized button.
void Player::postCapacityPopup(std::int32_t titleText, std::int32_t messageText, std::int32_t buttonText) {
  if (!mWorld.popups) return;
  const std::string title = localizedText(titleText);
  const std::string message = localizedText(messageText);
  mWorld.popups->postPopupWithNotification(title, message, {localizedText(buttonText)}, {});
}

// An unknown id gives an empty string rather than null.
std::string Player::localizedText(std::int32_t id) const {
  const char* text = mWorld.localizedText(id);
  return text ? text : "";
}

std::vector<PlayerLoan>::const_iterator Player::findLoan(std::int32_t loanType) const {
  return std::find_if(mLoans.begin(), mLoans.end(), [loanType](const PlayerLoan& l) { return l.loanType == loanType; });
}

bool Player::hasLoan(std::int32_t loanType) const { return findLoan(loanType) != mLoans.end(); }

// One loan per type; the net worth is the ship's value plus cash, e.g. a ship of 5000 and cash of
// 1000 meet a requirement of 6000.
bool Player::canTakeLoan(const LoanOffer& offer) const {
  if (hasLoan(offer.loanType)) return false;
  return offer.requiredNetWorth <= mShip.getShipValue() + mMoney;
}

void Player::takeLoan(const LoanOffer& offer) {
  // The due time is absolute game time, stored as a float.
  mLoans.push_back({offer.loanType, static_cast<float>(mWorld.gameTime() + offer.duration)});
  addMoney(offer.amount, TransactionType::Loans);
}

void Player::repayLoan(const LoanOffer& offer) {
  auto loan = findLoan(offer.loanType);
  if (loan == mLoans.end()) return;
  mLoans.erase(loan);
  // Repays amount x (1 + interest): 1000 at 0.1 costs 1100. Without a matching loan nothing
  // happens.
  addMoney(-(offer.interest + 1.0f) * offer.amount, TransactionType::Loans);
}

float Player::getLoanRemainingTime(std::int32_t loanType) const {
  auto loan = findLoan(loanType);
  if (loan == mLoans.end()) return 0.0f;
  // Negative once the loan is overdue.
  return static_cast<float>(loan->dueTime - mWorld.gameTime());
}

void Player::onHourTick(double now) {
  // Payday moves on by one unit per hourly tick that passes it, so missed days are caught up one
  // tick at a time.
  if (now > mNextPayday) {
    float wages = 0.0f;
    for (PlayerCrewMember* member : mCrew) {
      if (member && member->isEmployed()) wages += member->getWage();
    }
    if (wages > 0.0f) addMoney(-wages, TransactionType::Crew);
    mNextPayday += 1.0;
  }
  // Overdue loans are not removed here: the signal repeats every tick until the loan is repaid.
  for (const PlayerLoan& loan : mLoans) {
    if (loan.dueTime < now) mLoanDueSignal.emit(loan.loanType);
  }
}

// -1 for null or for a member in no slot.
std::int32_t Player::slotOf(const PlayerCrewMember* crewMember) const {
  if (!crewMember) return -1;
  for (std::int32_t slot = 0; slot < CrewSlotCount; ++slot) {
    if (mCrew[static_cast<std::size_t>(slot)] == crewMember) return slot;
  }
  return -1;
}

PlayerCrewMember* Player::getCrewMember(std::int32_t slot) const {
  if (slot < 0 || slot >= CrewSlotCount) return nullptr;
  return mCrew[static_cast<std::size_t>(slot)];
}

void Player::wireCrewMember(PlayerCrewMember& crewMember) {
  crewMember.connectClock(mCrewTickSignal, mShiftChangedSignal);
  mCrewDiedCallback.connect(crewMember.diedSignal());
  mCrewQuitCallback.connect(crewMember.quitSignal());
  mCrewPromotedCallback.connect(crewMember.promotedSignal());
}

PlayerCrewMember* Player::employCrewMember(const CharacterProfile& profile) {
  std::int32_t slot = 0;
  // Takes the first slot that holds a member object that is not employed; empty slots are passed
  // over, and null is returned when none is free.
  while (slot < CrewSlotCount && (!mCrew[static_cast<std::size_t>(slot)] || mCrew[static_cast<std::size_t>(slot)]->isEmployed()))
    ++slot;
  if (slot == CrewSlotCount) return nullptr;
  PlayerCrewMember& member = *mCrew[static_cast<std::size_t>(slot)];
  // Signals are wired before the profile is applied, and the environment is bound before the ship
  // registries attach the member.
  wireCrewMember(member);
  member.initFromProfile(profile, mContext);
  member.initMoodModifiers();
  member.bindTaskEnvironment(getCurrentTaskEnvironment());
  mShip.attachToTaskRegistries(member);
  member.setTaskEnvironment(mTaskEnvironment);
  // The counter is incremented first, so after a fresh start the first hire gets id 1.
  member.setUniqueId(++mLastCrewUniqueId);
  for (MoodModifier* modifier : mMoodModifiers) {
    if (!member.hasMoodModifier(modifier)) member.addMoraleEffect(modifier);
  }
  updateCrewMemberIndices();
  // Relationships are created only for pairs that do not have one yet.
  mRelationships.createMissing(mCrew);
  mCrewMemberHiredSignal.emit(slot, &member);
  mWorld.achievementEvent(CrewMemberHiredEvent);
  return &member;
}

void Player::leave(std::int32_t slot) {
  PlayerCrewMember* member = getCrewMember(slot);
  if (!member) return;
  // A dead member keeps its specials.
  if (member->getCrewState() != 4) member->removeSpecials();  // CrewState::Dead
  if (member->isEmployed()) {
    member->removeFromShip();
    mRelationships.remove(member);
    mCrewMemberFiredSignal.emit(slot, member);
  }
  // Indices are refreshed even when the member was no longer employed.
  updateCrewMemberIndices();
}

void Player::fireCrewMemberInSlot(std::int32_t slot) { leave(slot); }

void Player::onCrewMemberQuit(PlayerCrewMember* crewMember) {
  const std::int32_t slot = slotOf(crewMember);
  if (slot < 0) return;
  if (mWorld.popups) {
    const std::int32_t gender = crewMember->getGender();
    // The name goes into the text's one string place; the text itself is never a format.
    std::string message = localizedText(CrewQuitTexts[gender == 0 ? 0 : gender == 1 ? 1 : 2]);
    // Only the first "%s" is replaced; the result is cut to 254 characters.
    if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, crewMember->getName());
    if (message.size() > 254) message.resize(254);
    const std::string title = localizedText(CrewQuitTitleText);
    mWorld.popups->postPopupWithNotification(title, message, {localizedText(CrewQuitButtonText)}, {});
  }
  // The popup is built first, while the member is still in its slot.
  leave(slot);
}

void Player::onCrewMemberPromoted(PlayerCrewMember* crewMember) {
  const std::int32_t slot = slotOf(crewMember);
  if (slot < 0) return;
  mCrewMemberPromotedSignal.emit(slot, crewMember);
  mRelationships.updateCompatibility(crewMember, mCrew);
  mWorld.achievementEvent(CrewMemberPromotedEvent);
}

void Player::updateCrewMemberIndices() {
  mEmployedSlots.clear();
  for (std::int32_t slot = 0; slot < CrewSlotCount; ++slot) {
    const PlayerCrewMember* member = mCrew[static_cast<std::size_t>(slot)];
    // Slots are listed in ascending order.
    if (member && member->isEmployed()) mEmployedSlots.push_back(slot);
  }
}

PlayerCrewMember* Player::findCrewMember(std::uint32_t uniqueId) const {
  for (PlayerCrewMember* member : mCrew) {
    if (member && member->isEmployed() && member->getUniqueId() == uniqueId) return member;
  }
  return nullptr;
}

std::int32_t Player::getNumberOfCrewMembers() const {
  std::int32_t count = 0;
  // Members without an employment are never counted.
  for (const PlayerCrewMember* member : mCrew) count += member && member->isEmployed() ? 1 : 0;
  return count;
}

std::int32_t Player::getNumberOfLivingCrewMembers() const {
  std::int32_t count = 0;
  // State 4 marks a dead member, as in leave.
  for (const PlayerCrewMember* member : mCrew) count += member && member->isEmployed() && member->getCrewState() != 4 ? 1 : 0;
  return count;
}

void Player::setCrewAttachedToShip(bool attach) {
  for (PlayerCrewMember* member : mCrew) {
    if (!member) continue;
    if (!attach) {
      // Detaching flags employed members only, so that re-attaching restores just those.
      if (!member->isEmployed()) continue;
      member->setDetached(true);
      member->removeFromShip();
    } else if (member->isDetached()) {
      // Re-attaching repeats the hiring steps except profile, mood modifiers and a new id.
      wireCrewMember(*member);
      member->bindTaskEnvironment(getCurrentTaskEnvironment());
      mShip.attachToTaskRegistries(*member);
      member->setTaskEnvironment(mTaskEnvironment);
      member->setDetached(false);
      member->setEmployed(true);
      member->returnToShip();
    }
  }
}

TaskEnvironment* Player::getCurrentTaskEnvironment() {
  // Codes: 0 flight, 1 fight, 2 station; any other code has no environment.
  switch (mTaskEnvironment) {
    case 0: return mShip.flightEnvironment();
    case 1: return mShip.fightEnvironment();
    case 2: return mShip.stationEnvironment();
    default: return nullptr;
  }
}

void Player::setTaskEnvironment(std::uint32_t environment) {
  constexpr std::uint32_t Fight = 1, Station = 2;
  const std::uint32_t old = mTaskEnvironment;
  if (environment == old) return;
  mTaskEnvironment = environment;
  // Members are rebound, and the signal emitted, only when the new code has an environment.
  if (TaskEnvironment* current = getCurrentTaskEnvironment()) {
    for (PlayerCrewMember* member : mCrew) {
      if (!member || !member->isEmployed()) continue;
      member->bindTaskEnvironment(current);
      member->setTaskEnvironment(environment);
    }
    mTaskEnvironmentChangedSignal.emit(static_cast<std::int32_t>(environment));
  }
  if (old == Fight || environment == Fight) {
    for (PlayerCrewMember* member : mCrew) {
      // old != Fight is true on entering a fight and false on leaving one, which sets the flag for
      // each employed member accordingly.
      if (member && member->isEmployed()) member->setInFight(old != Fight);
    }
  }
  // The station morale applies only at a station; the interior runs twice as fast during a fight.
  mStationMoodModifier.setFactor(environment == Station ? 1.0f : 0.0f);
  mShip.setInteriorSpeedFactor(environment == Fight ? 2.0f : 1.0f);
}

void Player::addModificator(MoodModifier* modifier) {
  // Later hires receive the modifier from this list in employCrewMember.
  mMoodModifiers.push_back(modifier);
  for (PlayerCrewMember* member : mCrew) {
    if (member && member->isEmployed() && !member->hasMoodModifier(modifier)) member->addMoraleEffect(modifier);
  }
}

void Player::removeModificator(MoodModifier* modifier) {
  std::erase(mMoodModifiers, modifier);
  for (PlayerCrewMember* member : mCrew) {
    // Removal reaches every member, employed or not.
    if (member) member->removeMoodModifier(modifier);
  }
}

void Player::addQuest(std::unique_ptr<PlayerQuest> quest) {
  if (!quest) return;
  // Null quests are ignored; state 1 is set before the quest joins the list.
  quest->setQuestState(1);
  mQuests.push_back(std::move(quest));
  emitQuestsChanged();
}

void Player::emitQuestsChanged() { mQuestsChangedSignal.emit(&mQuests); }

void Player::addRandomEvent(std::unique_ptr<RandomEvent> event) {
  if (!event) return;
  // The reference is taken before the move, so the state can be set once the event is owned by the
  // list. No change signal is emitted here.
  RandomEvent& added = *event;
  mRandomEvents.push_back(std::move(event));
  added.setEventState(RandomEvent::State::Running);
}

void Player::emitRandomEventsChanged() { mRandomEventsChangedSignal.emit(&mRandomEvents); }

// Used on load: the event keeps whatever state it brings.
void Player::restoreRandomEvent(std::unique_ptr<RandomEvent> event) { mRandomEvents.push_back(std::move(event)); }

void Player::clearQuestsAndEvents() {
  mQuests.clear();
  mRandomEvents.clear();
}

void Player::save(OrvantaPB::Player& message) const {
  message.set_money(mMoney);
  message.set_next_payday(mNextPayday);
  message.clear_cargo();
  for (const CargoPacket& packet : mCargo) {
    OrvantaPB::CargoPacket* saved = message.add_cargo();
    saved->set_good(static_cast<std::uint32_t>(packet.good));
    saved->set_amount(static_cast<std::uint32_t>(packet.amount));
    saved->set_total_price(packet.totalPrice);
  }
  message.set_last_unique_script_id(mLastUniqueScriptId);
  // Quests, random events and crew follow here, written by their owners.
  saveFlight(message);
  mRandom.save(*message.mutable_random());
  message.set_reserved_8(0.0f);
  message.set_reserved_9(0.0);
  message.set_task_environment(static_cast<std::uint32_t>(mTaskEnvironment));
  message.set_passenger_state(static_cast<std::uint32_t>(mPassengerState));
  message.set_blocked_cargo_space(static_cast<std::uint32_t>(mBlockedCargoSpace));
  message.set_uniform_colour(mUniformColour);
  message.set_last_crew_unique_id(mLastCrewUniqueId);
  message.clear_loans();
  for (const PlayerLoan& loan : mLoans) {
    OrvantaPB::PlayerLoan* saved = message.add_loans();
    saved->set_loan_type(static_cast<std::uint32_t>(loan.loanType));
    saved->set_due_time(loan.dueTime);
  }
  message.clear_relationships();
  mRelationships.save(message, mCrew);
}

QuillBase::LoadResult Player::load(const OrvantaPB::Player& message) {
  if (message.task_environment() > 2)
    return QuillBase::LoadResult::refused("player: unknown task environment " +
                                          std::to_string(message.task_environment()));
  if (QuillBase::LoadResult checked = mShip.checkSave(message.ship()); !checked) return checked;
  mMoney = message.money();
  mNextPayday = message.next_payday();
  // The generator state is kept when the save has none.
  if (message.has_random()) mRandom.load(message.random());
  mTaskEnvironment = message.task_environment();
  // Set directly rather than through setTaskEnvironment, so the crew is not rebound here.
  mStationMoodModifier.setFactor(mTaskEnvironment == 2 ? 1.0f : 0.0f);
  // A failing ship load returns after money, payday, generator and environment were already taken
  // over.
  if (QuillBase::LoadResult ship = mShip.load(message.ship(), true, true); !ship) return ship;
  mCargo.clear();
  for (const OrvantaPB::CargoPacket& saved : message.cargo()) {
    const auto amount = static_cast<std::int32_t>(saved.amount());
    // An empty packet cannot arise in play; keeping one would break the hold's bookkeeping.
    if (amount == 0) {
      QuillBase::quillLog(QuillBase::LogLevel::Warning, "Player: empty cargo packet of good %u skipped", saved.good());
      continue;
    }
    mCargo.push_back({static_cast<std::int32_t>(saved.good()), amount, saved.total_price()});
  }
  mBlockedCargoSpace = static_cast<std::int32_t>(message.blocked_cargo_space());
  // Optional fields keep their current values when they are absent.
  if (message.has_last_crew_unique_id()) mLastCrewUniqueId = message.last_crew_unique_id();
  if (message.has_uniform_colour()) mUniformColour = message.uniform_colour();
  mLastUniqueScriptId = message.last_unique_script_id();
  mPassengerState = static_cast<std::int32_t>(message.passenger_state());
  mLoans.clear();
  for (const OrvantaPB::PlayerLoan& saved : message.loans())
    mLoans.push_back({static_cast<std::int32_t>(saved.loan_type()), saved.due_time()});
  loadFlightFields(message);
  // These run only after every field is loaded.
  returnFromStoredFight();
  driftOffUnflyableCourse();
  return QuillBase::LoadResult::loaded();
}

}  // namespace Quill::FarlaneBase
