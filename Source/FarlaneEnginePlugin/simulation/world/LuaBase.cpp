/*
 * Implements the undo-able requests a script makes of the player (blocked cargo, boarded
 * passengers, quest goods), each counted in a member so that cleanUp can give back exactly what
 * was taken. Planet look-ups go through the context and answer only while the player is in the
 * matching system. The deadline is checked against game time in updateTimer, while the real timer
 * and the passenger-mood check run from updateRealTimer; both are reached through the callbacks
 * that the constructor binds. Every host-specific reaction, such as timedEvent, lowPassengerMood
 * or finish, is a pure virtual call made from here.
 */
#include "simulation/world/LuaBase.h"

#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/SavedValues.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Quill::FarlaneBase {

namespace {

// Null without a world, while suspended, for NoPlanet or a negative index, or when the player is
// in another system; otherwise the index goes to the active system's getPlanet.
PlanetaryObject* planetOf(const LuaBaseContext& context, const SolarSystemCoordinate& system, std::int32_t index) {
  if (!context.world || context.suspended || index == LuaBaseContext::NoPlanet) return nullptr;
  if (!(context.world->mCurrentSolarSystem == system) || index < 0) return nullptr;
  return context.world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(index));
}

}  // namespace

PlanetaryObject* LuaBaseContext::getStartingPlanet() const { return planetOf(*this, startSolarSystem, startPlanet); }

PlanetaryObject* LuaBaseContext::getTargetPlanet() const { return planetOf(*this, targetSolarSystem, targetPlanet); }

// Binding only ties each callback to this object; connecting it to a signal is left to the host.
// clearConditionalEvent sets every condition bit, so a fresh script has no pending conditions.
LuaBase::LuaBase() {
  mDeadlineCallback.bind<&LuaBase::updateTimer>(this);
  mRealTimerCallback.bind<&LuaBase::updateRealTimer>(this);
  mFinishCallback.bind<&LuaBase::finish>(this);
  clearConditionalEvent();
}

LuaBase::~LuaBase() = default;

std::int32_t LuaBase::freeCargoSpace() const {
  return mContext.world ? mContext.world->mPlayer.getFreeCargoSpace() : 0;
}

std::int32_t LuaBase::freePassengerSeats() const {
  if (!mContext.world) return 0;
  const Player& player = mContext.world->mPlayer;
  return mContext.world->mPlayerShip.getPassengerSeats() - player.getNumberOfPassengers();
}

// Succeeds only for a positive requirement that fits into the current free space. The requirement
// moves into mBlockedCargo, which adds up over repeated calls, and is zeroed so that a second call
// fails. The cargo signal lets displays see the smaller free space.
bool LuaBase::blockRequiredCargo() {
  if (!mContext.world || mRequiredCargo <= 0 || mRequiredCargo > freeCargoSpace()) return false;
  Player& player = mContext.world->mPlayer;
  player.setBlockedCargoSpace(player.getBlockedCargoSpace() + mRequiredCargo);
  player.mCargoChangedSignal.emit(&player.getCargo());
  mBlockedCargo += mRequiredCargo;
  mRequiredCargo = 0;
  return true;
}

// Gives back everything this script blocked in one step; returns false when nothing is held, which
// keeps cleanUp harmless on scripts that never blocked cargo.
bool LuaBase::unblockCargoSpace() {
  if (!mContext.world || mBlockedCargo <= 0) return false;
  Player& player = mContext.world->mPlayer;
  player.setBlockedCargoSpace(player.getBlockedCargoSpace() - mBlockedCargo);
  player.mCargoChangedSignal.emit(&player.getCargo());
  mBlockedCargo = 0;
  return true;
}

// Seats free means the ship's passenger seats minus all passengers already aboard, including those
// of other scripts.
bool LuaBase::passengerSeatsFit() const {
  return mContext.world && mRequiredPassengerSeats > 0 && mRequiredPassengerSeats <= freePassengerSeats();
}

bool LuaBase::addRequiredPassengers() {
  // Passengers are tagged with the script id, so removeAddedPassengers takes back only this
  // script's travellers.
  if (!passengerSeatsFit()) return false;
  mContext.world->mPlayer.addPassengers(mRequiredPassengerSeats, static_cast<std::uint32_t>(mUniqueLuaScriptID));
  mAddedPassengers += mRequiredPassengerSeats;
  mRequiredPassengerSeats = 0;
  return true;
}

bool LuaBase::addRequiredPassengers2(std::int32_t gender, std::int32_t style, std::int32_t type) {
  if (!passengerSeatsFit()) return false;
  mContext.world->mPlayer.addStyledPassengers(mRequiredPassengerSeats, static_cast<std::uint32_t>(style),
                                              static_cast<std::uint32_t>(mUniqueLuaScriptID),
                                              static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(gender));
  mAddedPassengers += mRequiredPassengerSeats;
  mRequiredPassengerSeats = 0;
  return true;
}

bool LuaBase::addRequiredPassengers3(std::int32_t males, std::int32_t females, std::int32_t style, std::int32_t type) {
  // The two counts must add up to the required seats exactly, e.g. 2 + 1 for 3 seats. Gender codes
  // are 0 for male and 1 for female, and both calls are made even when one of the counts is zero.
  if (!passengerSeatsFit() || males + females != mRequiredPassengerSeats) return false;
  constexpr std::uint32_t kMale = 0;
  constexpr std::uint32_t kFemale = 1;
  const auto owner = static_cast<std::uint32_t>(mUniqueLuaScriptID);
  Player& player = mContext.world->mPlayer;
  player.addStyledPassengers(males, static_cast<std::uint32_t>(style), owner, static_cast<std::uint32_t>(type), kMale);
  player.addStyledPassengers(females, static_cast<std::uint32_t>(style), owner, static_cast<std::uint32_t>(type),
                             kFemale);
  mAddedPassengers += mRequiredPassengerSeats;
  mRequiredPassengerSeats = 0;
  return true;
}

bool LuaBase::removeAddedPassengers() {
  if (!mContext.world || mAddedPassengers <= 0) return false;
  mContext.world->mPlayer.removePassengers(static_cast<std::uint32_t>(mUniqueLuaScriptID), mAddedPassengers);
  mAddedPassengers = 0;
  return true;
}

void LuaBase::addQuestGoods(const char* name, std::int32_t amount, std::int32_t value, std::int32_t extraFine,
                            std::int32_t customsPoints) {
  // Quest goods take no hold space here; they are only listed under the script id so that
  // freeIllegalCargo can find them again.
  if (amount <= 0 || !mContext.world) return;
  QuestGoodsEntry entry;
  entry.ownerScriptId = static_cast<std::uint32_t>(mUniqueLuaScriptID);
  entry.name = name ? name : "";
  entry.amount = amount;
  entry.unitValue = static_cast<float>(value);
  entry.fine = static_cast<float>(extraFine);
  entry.banDays = static_cast<float>(customsPoints);
  mContext.world->mPlayer.mQuestGoods.push_back(std::move(entry));
}

void LuaBase::blockIllegalCargo1(const char* name, std::int32_t amount) {
  addQuestGoods(name, amount, DefaultIllegalCargoValue, 0, DefaultCustomsPoints);
}

void LuaBase::blockIllegalCargo2(const char* name, std::int32_t amount, std::int32_t value) {
  addQuestGoods(name, amount, value, 0, DefaultCustomsPoints);
}

void LuaBase::blockIllegalCargo3(const char* name, std::int32_t amount, std::int32_t extraFine,
                                 std::int32_t customsPoints, std::int32_t value) {
  addQuestGoods(name, amount, value, extraFine, customsPoints);
}

void LuaBase::freeIllegalCargo() {
  if (mContext.world) mContext.world->mPlayer.removeQuestGoods(static_cast<std::uint32_t>(mUniqueLuaScriptID));
}

// Example: a = 3, b = 5 gives a modulus of 3, so the result is 3 + v % 3, in 3..5.
std::int32_t LuaBase::getRandomNumber(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t v = mRandom.nextUInt();
  return static_cast<std::int32_t>(a + v % (b - a + 1u));
}

float LuaBase::getRandomFloat(float a, float b) {
  return static_cast<float>(a + mRandom.nextFloat() * (b - a));
}

// Falls back to the planet the ship orbits when the context planet is unavailable, and then to a
// marker text.
std::string LuaBase::getStartingPlanetName() const {
  if (const PlanetaryObject* planet = mContext.getStartingPlanet()) return planet->getName();
  if (mContext.world) {
    if (const PlanetaryObject* orbited = mContext.world->mPlayerShip.getOrbitedPlanet()) return orbited->getName();
  }
  return "ERR:NoStartingPlanet";
}

// Falls back to the ship's own target planet, then to a marker text.
std::string LuaBase::getTargetPlanetName() const {
  if (const PlanetaryObject* planet = mContext.getTargetPlanet()) return planet->getName();
  if (mContext.world) {
    if (const PlanetaryObject* target = mContext.world->mPlayerShip.getTargetPlanet()) return target->getName();
  }
  return "ERR:NoTargetPlanet";
}

bool LuaBase::isAtInitSolarSystem() const {
  return mContext.world && mContext.world->mCurrentSolarSystem == mContext.startSolarSystem;
}

// A start sector missing from the cache is generated by the world's look-up rather than left
// without a name.
std::string LuaBase::getInitSystemName() const {
  if (!mContext.world) return {};
  const SolarSystemCoordinate& start = mContext.startSolarSystem;
  const SolarSystemRecord* record =
      mContext.world->getSolarSystemName(start.sectorX, start.sectorY, start.systemIndex);
  // Empty when the look-up yields no record.
  return record ? record->name : std::string();
}

void LuaBase::setInterstellarDescription(const char* text) {
  mInterstellarDescription = text ? text : "";
  mInterstellarDescriptionSet = true;
}

// Puts the mask back to all thirteen bits and empties every condition list. The event therefore
// counts as fulfilled until new conditions clear their bits.
void LuaBase::clearConditionalEvent() {
  mConditionMask = AllConditions;
  mConditionalEventActive = false;
  mRequiredFreeCargo = 0;
  mRequiredFreeSeats = 0;
  mRequiredPassengersLoaded = 0;
  mGoodConditions.clear();
  mPlanetConditions.clear();
  mSolarSystemConditions.clear();
  mActivityConditions.clear();
  mSmuggleConditions.clear();
  mTaskConditions.clear();
  mSkillConditions.clear();
  mRingConditions.clear();
  mResearchedSystemConditions.clear();
}

// Rounds half up to tenths: 2.345 becomes 23.95, floors to 23 and gives 2.3; -0.04 becomes 0.1,
// floors to 0 and gives 0.0.
float LuaBase::roundToOneDecimal(double x) const {
  const float scaled = static_cast<float>(x * 10.0 + 0.5);
  return static_cast<float>(std::floor(scaled) / 10.0);
}

void LuaBase::updateTimer(double gameTime) {
  // The deadline is reset before timedEvent, so the event fires once and a timer that the handler
  // sets is kept.
  if (mDeadline == NoDeadline) return;
  if (gameTime >= mDeadline) {
    mDeadline = NoDeadline;
    timedEvent();
    return;
  }
  // The host is told only when the rounded value changes, at most once per tenth of a time unit.
  const float remaining = roundToOneDecimal(mDeadline - gameTime);
  if (remaining != mRemainingTimeToEvent) {
    mRemainingTimeToEvent = remaining;
    timedEventRemainingChanged();
  }
}

void LuaBase::updateRealTimer(float realSeconds) {
  if (mRealTimer != NoRealTimer) {
    mRealTimer -= realSeconds;
    if (mRealTimer <= 0.0f) {
      mRealTimer = NoRealTimer;
      realTimedEvent();
    }
  }
  // This check runs on every real-time update whether or not the timer is armed, and it calls
  // lowPassengerMood again on each update while the mood stays below the threshold.
  if (mAddedPassengers > 0 && mContext.world) {
    const float mood = mContext.world->mPlayer.getPassengerMoodValue(static_cast<std::uint32_t>(mUniqueLuaScriptID));
    if (mPassengerMoodThreshold > mood) lowPassengerMood();
  }
}

// A script's timer of any length stays a moment a save holds.
void LuaBase::setDeadline(double duration, double now) {
  // Limiting the duration to the range from -Moment - now to Moment - now keeps now + held within
  // plus or minus Moment.
  const double held = std::clamp(duration, -SavedValueLimits::Moment - now, SavedValueLimits::Moment - now);
  mDeadline = now + held;
  mRemainingTimeToEvent = roundToOneDecimal(held);
}

// Each undo step returns early when nothing is held, so cleanUp may run on any script. The
// deadline and conditions are reset afterwards; the real timer is left as it is.
void LuaBase::cleanUp() {
  unblockCargoSpace();
  removeAddedPassengers();
  freeIllegalCargo();
  mDeadline = NoDeadline;
  clearConditionalEvent();
}

// Without a world the deadline counts from time zero.
void LuaBase::setTimer(double duration) { setDeadline(duration, mContext.world ? mContext.world->getGameTime() : 0.0); }

void LuaBase::setRealTimer(float seconds) {
  constexpr auto limit = static_cast<float>(SavedValueLimits::Magnitude);
  mRealTimer = std::clamp(seconds, -limit, limit);
}

// Thirteen is the number of bits in AllConditions, so the check passes only when the mask is full.
bool LuaBase::areAllConditionsFullfilled() const { return std::popcount(mConditionMask) == 13; }

void LuaBase::finishOnNextUpdate() {
  if (mContext.world) mFinishCallback.connect(mContext.world->mClock.mNextUpdateSignal);
}

}  // namespace Quill::FarlaneBase
