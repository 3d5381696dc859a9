// The player's passengers: seats, boarding and leaving, the script operations on a quest's
// passengers, the state that follows the ship, and their part of the player's save record.

#include "orvanta.pb.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/Passenger.h"
#include "simulation/world/Player.h"

#include <algorithm>

namespace Quill::FarlaneBase {

// All or nothing: when fewer seats are free than count, nothing is added. Each passenger draws its
// own seed from the player's random stream, in order.
bool Player::addPassengers(std::int32_t count, std::uint32_t ownerScriptId) {
  if (getFreePassengerSeats() < count) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t seed = mRandom.nextUInt();
    addPassenger(std::make_unique<Passenger>(mPassengerServices, mContext, seed, ownerScriptId));
  }
  return true;
}

bool Player::addStyledPassengers(std::int32_t count, std::uint32_t style, std::uint32_t ownerScriptId,
                                 std::uint32_t type, std::uint32_t gender) {
  if (getFreePassengerSeats() < count) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t seed = mRandom.nextUInt();
    std::uint32_t own = style;
    // The default style is replaced per passenger by a draw of 0, 1 or 2, taken after that
    // passenger's seed draw; any other style is used as given.
    if (style == PassengerStyle::DefaultRandomPassenger) own = mRandom.nextUInt() % 3u;
    addPassenger(std::make_unique<Passenger>(mPassengerServices, mContext, seed, ownerScriptId, gender, own, type));
  }
  return true;
}

// Checks for a free seat again, so a direct call can't overfill. The passenger joins the list
// before boarding, with its seat cleared and needs reset; it takes a seat only when the ship is
// not in orbit, and the added signal comes last.
bool Player::addPassenger(std::unique_ptr<Passenger> passenger) {
  if (!passenger || getFreePassengerSeats() < 1) return false;
  Passenger* p = passenger.get();
  mPassengers.push_back(std::move(passenger));
  p->boardShip();
  p->setSeat(nullptr);
  p->needSystem().resetNeeds();
  if (mShip.getMovementState() != PlayerShip::MovementState::Orbit) p->takeSeat();
  mPassengerAddedSignal.emit(p);
  return true;
}

// A count of zero means every passenger of that script; if the script has none, the result is
// false. Removal follows list order and stops after count. Each passenger leaves the list before
// the removed signal and leaveShip, and is destroyed at the end of its iteration. A count above
// the matches still succeeds if any was removed.
bool Player::removePassengers(std::uint32_t ownerScriptId, std::int32_t count) {
  if (count == 0) {
    count = static_cast<std::int32_t>(std::count_if(mPassengers.begin(), mPassengers.end(),
                                                    [&](const auto& p) { return p->questId() == ownerScriptId; }));
    if (count == 0) return false;
  }
  std::int32_t removed = 0;
  for (auto it = mPassengers.begin(); it != mPassengers.end() && removed < count;) {
    if ((*it)->questId() != ownerScriptId) {
      ++it;
      continue;
    }
    std::unique_ptr<Passenger> passenger = std::move(*it);
    it = mPassengers.erase(it);
    mPassengerRemovedSignal.emit(passenger.get());
    passenger->leaveShip();
    ++removed;
  }
  return removed > 0;
}

// Appends to result without clearing it. A negative needId turns the need filter off; otherwise
// only passengers whose need system finds that need are kept.
void Player::getPassengersOfQuest(std::vector<Passenger*>& result, std::uint32_t ownerScriptId,
                                  std::int32_t needId) const {
  for (const auto& p : mPassengers) {
    if (p->questId() != ownerScriptId) continue;
    if (needId >= 0 && !p->needSystem().findNeed(static_cast<std::uint32_t>(needId))) continue;
    result.push_back(p.get());
  }
}

// Each candidate changes at most once; with a count below the candidates they are drawn at random.
template <class Change>
bool Player::changePassengers(std::uint32_t ownerScriptId, std::int32_t needId, float min, float max,
                              std::int32_t count, Change change) {
  std::vector<Passenger*> candidates;
  getPassengersOfQuest(candidates, ownerScriptId, needId);
  if (candidates.empty()) return false;
  // When max is not above min every change uses min exactly, e.g. min 5 and max 3 gives 5 each
  // time.
  const bool fixed = max <= min;
  const auto amount = [&] { return fixed ? min : mRandom.nextFloatBetween(min, max); };
  // A random subset is taken only for a positive count below the candidate count. For 2 of 5, the
  // first index is drawn from 5 and that candidate erased, then the second from the remaining 4;
  // each amount is drawn before its index. Any other count changes every candidate.
  if (count > 0 && count < static_cast<std::int32_t>(candidates.size())) {
    for (std::int32_t i = 0; i < count; ++i) {
      const float a = amount();
      const std::size_t index = mRandom.nextUInt() % candidates.size();
      change(*candidates[index], a);
      candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    }
  } else {
    // Each candidate gets its own amount draw.
    for (Passenger* p : candidates) change(*p, amount());
  }
  return true;
}

bool Player::randomizePassengerNeeds(std::uint32_t ownerScriptId, float min, float max, std::int32_t count) {
  return changePassengers(ownerScriptId, -1, min, max, count, [this](Passenger& p, float amount) {
    // The draw picks a need index from 0 to the defined count minus 2, e.g. 4 needs give indices 0
    // to 2; the draw is taken even for a passenger that is then left alone.
    const auto range = static_cast<std::uint32_t>(p.needSystem().definedNeedCount() - 1);
    const std::uint32_t draw = mRandom.nextUInt();
    // With a single need the range is empty: that passenger stays as it is.
    if (range == 0) return;
    p.needSystem().increaseNeed(draw % range, amount);
  });
}

bool Player::increasePassengerNeed(std::uint32_t ownerScriptId, std::uint32_t needId, float min, float max,
                                   std::int32_t count) {
  // The need id also filters the candidates, so only passengers that have the need are raised.
  return changePassengers(ownerScriptId, static_cast<std::int32_t>(needId), min, max, count,
                          [needId](Passenger& p, float amount) { p.needSystem().increaseNeed(needId, amount); });
}

bool Player::decreasePassengerMood(std::uint32_t ownerScriptId, float min, float max, std::int32_t count) {
  // Mood is lowered by the amount with no clamp here; candidates are filtered by quest only.
  return changePassengers(ownerScriptId, -1, min, max, count,
                          [](Passenger& p, float amount) { p.setMood(p.mood() - amount); });
}

// Average mood of the script's passengers, e.g. moods 0.4 and 0.8 give 0.6; 0 when the script has
// none.
float Player::getPassengerMoodValue(std::uint32_t ownerScriptId) const {
  float sum = 0.0f;
  std::int32_t n = 0;
  for (const auto& p : mPassengers) {
    if (p->questId() != ownerScriptId) continue;
    sum += p->mood();
    ++n;
  }
  return n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

// The script entry point: the state is applied with needs reset.
void Player::setPassengerState(std::int32_t state) { applyPassengerState(state, true); }

void Player::reseatPassengers() {
  // Orbit means AtStation and every other movement state Travelling; needs are kept as they were.
  applyPassengerState(mShip.getMovementState() == PlayerShip::MovementState::Orbit ? PassengerStates::AtStation
                                                                                  : PassengerStates::Travelling,
                      false);
}

// The state is stored even when unknown; an unknown value touches no passenger and raises no
// signal. Travelling clears and retakes seats and signals true. AtStation and None only clear
// seats and signal false, and None never resets needs.
void Player::applyPassengerState(std::int32_t state, bool freshNeeds) {
  mPassengerState = state;
  switch (state) {
    case PassengerStates::Travelling:
      for (const auto& p : mPassengers) {
        p->setSeat(nullptr);
        if (freshNeeds) p->needSystem().resetNeeds();
        p->takeSeat();
      }
      mPassengerStateChangedSignal.emit(true);
      break;
    case PassengerStates::AtStation:
      for (const auto& p : mPassengers) {
        p->setSeat(nullptr);
        if (freshNeeds) p->needSystem().resetNeeds();
      }
      mPassengerStateChangedSignal.emit(false);
      break;
    case PassengerStates::None:
      for (const auto& p : mPassengers) p->setSeat(nullptr);
      mPassengerStateChangedSignal.emit(false);
      break;
    default:
      break;
  }
}

// Replays the added signal for every passenger and the state signal for Travelling or AtStation,
// so late listeners see the current picture; None raises no state signal.
void Player::reTriggerPassengerSignals() {
  for (const auto& p : mPassengers) mPassengerAddedSignal.emit(p.get());
  if (mPassengerState == PassengerStates::Travelling) mPassengerStateChangedSignal.emit(true);
  else if (mPassengerState == PassengerStates::AtStation) mPassengerStateChangedSignal.emit(false);
}

// Acts only while travelling; each passenger re-raises its own state. connectNextUpdate runs this
// on each emit of the given signal.
void Player::reTriggerPassengerMovementState() {
  if (mPassengerState != PassengerStates::Travelling) return;
  for (const auto& p : mPassengers) p->retriggerState();
}

void Player::connectNextUpdate(QuillBase::Signal<void (*)()>& nextUpdate) {
  mNextUpdateCallback.bind<&Player::reTriggerPassengerMovementState>(this);
  mNextUpdateCallback.connect(nextUpdate);
}

// The record's passenger list is rebuilt in the player's order, indexed from 0; the passenger
// state is not written here.
void Player::savePassengers(OrvantaPB::Player& message) const {
  message.clear_passengers();
  std::uint32_t index = 0;
  for (const auto& p : mPassengers) {
    OrvantaPB::PlayersPassenger* record = message.add_passengers();
    record->set_index(index++);
    p->save(*record->mutable_passenger());
  }
}

void Player::loadPassengers(const OrvantaPB::Player& message, std::uint32_t saveVersion,
                            const std::vector<std::uint32_t>& restoredScriptIds,
                            std::int32_t restoredPassengerCount) {
  mPassengerState = static_cast<std::int32_t>(message.passenger_state());
  // When the save holds more passengers than restoredPassengerCount, only those whose owner script
  // is in restoredScriptIds are loaded; otherwise all are. They are appended to the present list
  // without an added signal.
  const bool onlyRestoredScripts = message.passengers_size() > restoredPassengerCount;
  for (const OrvantaPB::PlayersPassenger& record : message.passengers()) {
    const OrvantaPB::Passenger& saved = record.passenger();
    if (onlyRestoredScripts && std::find(restoredScriptIds.begin(), restoredScriptIds.end(),
                                         saved.owner_script_id()) == restoredScriptIds.end())
      continue;
    auto passenger = std::make_unique<Passenger>(mPassengerServices, mContext, saved.seed(), saved.owner_script_id(),
                                                 saved.gender(), saved.passenger_style(), saved.passenger_type());
    passenger->setContext(mContext);
    passenger->boardShip();
    passenger->loadNeeds(saved.need_system(), saveVersion);
    passenger->setBoardingTime(saved.boarding_time());
    passenger->setIdentity(saved.passenger_type(), saved.gender(), saved.seed(), saved.passenger_style(),
                           saved.owner_script_id());
    // Without a saved mood the constructor's mood stays.
    if (saved.has_mood()) passenger->setMood(saved.mood());
    mPassengers.push_back(std::move(passenger));
  }
  // A continued game goes on from the save: a passenger hungry or cross at the quit still is.
  applyPassengerState(mPassengerState, false);
}

}  // namespace Quill::FarlaneBase
