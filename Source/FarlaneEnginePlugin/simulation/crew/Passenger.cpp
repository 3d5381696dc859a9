/*
 * Runs one passenger aboard a ship. Boarding hooks it to the clock's game-time signal, the flight
 * environment's removal signal and the interior's room-moved signal, builds its needs and mood
 * list, and places its walker. Each tick advances the need system, folds the mood modifiers into a
 * mood clamped to 0..1, and steps the seat's activity; when that activity's time runs out, the
 * need system picks what comes next. Walking, arrival and queue progress move the passenger
 * between Walking, Queueing and AtActivity. The seat pointer doubles as the need system's target,
 * and a Sitting seat's availability flag follows whoever holds it.
 */
#include "simulation/crew/Passenger.h"

#include "orvanta.pb.h"
#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/Need.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/PopupQueue.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

Passenger::Passenger(const PassengerServices& services, const TaskOwnerContext& context, std::uint32_t seed,
                     std::uint32_t questId)
    : Character(Kind::Passenger), mServices(services), mContext(context), mSeed(seed), mNeedSystem(this),
      mQuestId(questId) {
  init();
  // Low bit of the first draw after seeding, so the same seed always gives the same gender. The
  // other constructor skips this draw, so the same seed gives that passenger different need rates
  // in setupNeeds.
  mGender = mRandom.nextUInt() & 1u;
}

Passenger::Passenger(const PassengerServices& services, const TaskOwnerContext& context, std::uint32_t seed,
                     std::uint32_t questId, std::uint32_t gender, std::uint32_t style, std::uint32_t type)
    : Character(Kind::Passenger), mServices(services), mContext(context), mType(type), mGender(gender),
      mStyle(style), mSeed(seed), mNeedSystem(this), mQuestId(questId) {
  init();
}

// Seeds the generator and binds all four callbacks, but connects only the walker's arrival here;
// the tick, removal and room-moved callbacks are connected in boardShip.
void Passenger::init() {
  mRandom.seed(mSeed);
  mTickCallback.bind<&Passenger::tick>(this);
  mArrivedCallback.bind<&Passenger::onArrived>(this);
  mArrivedCallback.connect(mWalker.mArrivedSignal);
  mActivityRemovedCallback.bind<&Passenger::onActivityRemoved>(this);
  mRoomMovedCallback.bind<&Passenger::onRoomMoved>(this);
}

Passenger::~Passenger() {
  // If the passenger is destroyed inside its own tick, this clears the flag on that tick's stack
  // so the tick returns without touching freed members.
  if (mTickAlive) *mTickAlive = false;
  mTickCallback.disconnectAll();
  mArrivedCallback.disconnectAll();
  mActivityRemovedCallback.disconnectAll();
  mRoomMovedCallback.disconnectAll();
  // A held Sitting seat is handed back for others to take; a seat of any other activity kind is
  // left as it is.
  if (mSeat && mSeat->mActivityId == TempActivities::Sitting) mSeat->mAvailable = true;
  mSeat = nullptr;
}

void Passenger::setIdentity(std::uint32_t type, std::uint32_t gender, std::uint32_t seed, std::uint32_t style,
                            std::uint32_t questId) {
  mType = type;
  mGender = gender;
  mSeed = seed;
  mStyle = style;
  mQuestId = questId;
}

void Passenger::setMood(float mood) { mMood = std::clamp(mood, 0.0f, 1.0f); }

void Passenger::setState(std::uint32_t state) {
  // Repeated states are dropped, so listeners hear only real changes; retriggerState is the way to
  // re-emit the current one.
  if (state == mState) return;
  mState = state;
  mStateChangedSignal.emit(this, state);
}

void Passenger::boardShip() {
  if (mServices.mGameTimeSignal) mTickCallback.connect(*mServices.mGameTimeSignal);
  // The first tick's dt is measured from this time, so time spent before boarding does not count
  // against needs or mood.
  mBoardingTime = mServices.mGameTime ? mServices.mGameTime() : 0.0;
  mEnvironment = mContext.mShip ? mContext.mShip->flightEnvironment() : nullptr;
  // Disconnecting first keeps a second boarding from connecting these two callbacks twice.
  mActivityRemovedCallback.disconnectAll();
  if (mEnvironment) mActivityRemovedCallback.connect(mEnvironment->mRemovalSignal);
  mRoomMovedCallback.disconnectAll();
  if (mContext.mShip) mRoomMovedCallback.connect(mContext.mShip->interior().mRoomMovedSignal);
  // Needs come first because the mood list points into the need system's needs.
  setupNeeds();
  setupMoodList();
  placeAt(nullptr);
}

void Passenger::setupNeeds() {
  if (!mServices.mActivities) return;
  const ActivityCatalogue& catalogue = *mServices.mActivities;
  NeedEntry entries[NeedCount];
  entries[0].mDefinition = catalogue.need(TempNeeds::NeedForFood);
  // Food and toilet rates vary per passenger between 0.5 and 1.5 times the base; the sitting rate
  // is fixed at SittingRateFactor.
  entries[0].mRateMultiplier = mRandom.nextFloatBetween(0.5f, 1.5f);
  entries[1].mDefinition = catalogue.need(TempNeeds::NeedForToilet);
  entries[1].mRateMultiplier = mRandom.nextFloatBetween(0.5f, 1.5f);
  entries[2].mDefinition = catalogue.need(TempNeeds::NeedForSitting);
  entries[2].mRateMultiplier = SittingRateFactor;
  std::vector<ActivityDefinition> activities;
  for (std::int32_t id : Activities) activities.push_back(catalogue.activity(id));
  mNeedSystem.setup(mRandom.nextUInt(), mContext, entries, NeedCount, activities);
  mNeedSystem.setEnvironment(mEnvironment);
  // Capped at NeedCount, and lower when the system defines fewer needs: with two defined, only two
  // are active.
  mNeedSystem.setActiveNeedCount(std::min(mNeedSystem.definedNeedCount(), NeedCount));
}

void Passenger::loadNeeds(const OrvantaPB::NeedSystem& message, std::uint32_t saveVersion) {
  if (!mServices.mActivities) return;
  mNeedSystem.load(message, saveVersion, *mServices.mActivities);
  setupMoodList();
}

void Passenger::setupMoodList() {
  // The list holds raw pointers into the need system and into this passenger's own three
  // modifiers, so it must be rebuilt whenever the needs are set up or loaded again.
  mMoodList.clear();
  for (int i = 0; i < NeedCount; ++i)
    if (Need* need = mNeedSystem.need(i)) mMoodList.push_back(&need->mMoraleModifier);
  mMoodList.push_back(&mInherentModifier);
  mMoodList.push_back(&mDirtModifier);
  mMoodList.push_back(&mDamageModifier);
}

// At the activity's standing point, or at cell (0, 0) without one.
void Passenger::placeAt(const CharacterActivity* activity) {
  ShipInterior* interior = mContext.mShip ? &mContext.mShip->interior() : nullptr;
  std::int32_t column = 0;
  std::int32_t row = 0;
  float offset[2] = {0.0f, 0.0f};
  if (activity) {
    column = static_cast<std::int32_t>(activity->mGridPosition[0]);
    row = static_cast<std::int32_t>(activity->mGridPosition[1]);
    offset[0] = activity->mLocalOffset[0];
    offset[1] = activity->mLocalOffset[1];
    const float width = interior ? interior->getCellWidth() : 0.0f;
    // Folds the horizontal offset into whole cells. With width 100 and offset 250, k is 2, the
    // column moves two to the right and 50 remains; an offset of -30 gives k = -1 and leaves 70. A
    // zero width leaves the offset untouched.
    if (width != 0.0f) {
      const float k = std::floor(offset[0] / width);
      column += static_cast<std::int32_t>(k);
      offset[0] -= k * width;
    }
  }
  mWalker.init(mContext, {interior, mServices.mFrameSignal}, WalkingSpeed, LiftSpeed, column, row, offset);
}

Room* Passenger::roomAt(const CharacterActivity& activity) const {
  if (!mContext.mShip) return nullptr;
  return mContext.mShip->interior().getRoomAt(static_cast<std::int32_t>(activity.mGridPosition[0]),
                                              static_cast<std::int32_t>(activity.mGridPosition[1]));
}

bool Passenger::takeSeat() {
  // Forgets any queue place left over from an earlier activity.
  mLastParticipantIndex = -1;
  CharacterActivity* seat = mNeedSystem.findFreeSeat();
  if (!seat) {
    reportNoSeat();
    return false;
  }
  setSeat(seat);
  mContext.mRoom = roomAt(*seat);
  placeAt(seat);
  setState(PassengerState::Walking);
  // Emitted by hand because placeAt already stood the passenger at the seat; onArrived sees
  // Walking and joins the seat's activity at once.
  mWalker.mArrivedSignal.emit(mWalker.mPath);
  return true;
}

void Passenger::setSeat(CharacterActivity* activity) {
  // The old Sitting seat is freed before the new one is claimed, so setting the same seat again
  // still leaves it taken.
  if (mSeat && mSeat->mActivityId == TempActivities::Sitting) mSeat->mAvailable = true;
  mSeat = activity;
  mNeedSystem.setTargetActivity(activity);
  if (activity && activity->mActivityId == TempActivities::Sitting) activity->mAvailable = false;
}

void Passenger::leaveShip() {
  // Frees a held Sitting seat and clears the need system's target before the needs are reset.
  setSeat(nullptr);
  mNeedSystem.reset();
  mTickCallback.disconnectAll();
  mActivityRemovedCallback.disconnectAll();
  mRoomMovedCallback.disconnectAll();
  mEnvironment = nullptr;
  mBoardingTime = 0.0;
  mMoodList.clear();
}

void Passenger::save(OrvantaPB::Passenger& message) const {
  mNeedSystem.save(*message.mutable_need_system());
  message.set_boarding_time(mBoardingTime);
  message.set_passenger_type(mType);
  message.set_gender(mGender);
  message.set_seed(mSeed);
  message.set_unused_flag(false);
  mWalker.mPath.save(*message.mutable_movement_path());
  message.set_owner_script_id(mQuestId);
  message.set_passenger_style(mStyle);
  message.set_mood(mMood);
}

void Passenger::reportNoSeat() {
  // Without a popup queue, a missing seat goes unreported.
  if (!mServices.mPopups) return;
  const std::string text =
      std::string("The passenger seat allocation system could not find a free seat for a passenger. Please report "
                  "this to ") +
      SupportAddress +
      " with the mission name you where doing. Attaching the current save game would be very helpful, too. The "
      "Passenger was temporary removed. We recommend to cancel open this missions, when continuing the game.";
  mServices.mPopups->addPopup(0, "Error in passenger system", text, {"Ok"}, "");
}

bool Passenger::returnToSeat() {
  CharacterActivity* seat = mNeedSystem.findFreeSeat();
  if (!seat) {
    reportNoSeat();
    // With no target left, tick does nothing until a seat is taken again.
    setSeat(nullptr);
    mNeedSystem.resetNeeds();
    return false;
  }
  setSeat(seat);
  mContext.mRoom = roomAt(*seat);
  // Unlike takeSeat, the passenger walks there, and onArrived joins the seat on arrival.
  mWalker.walkToActivity(*seat);
  setState(PassengerState::Walking);
  return true;
}

Room* Passenger::roomUnderSeat() const { return mSeat ? roomAt(*mSeat) : nullptr; }

void Passenger::tick(double gameTime) {
  // dt is the game time since the previous tick, or since boarding. The stored time is then
  // overwritten, so after the first tick it holds the latest tick's time, and that is what save
  // writes.
  const auto dt = static_cast<float>(gameTime - mBoardingTime);
  mBoardingTime = gameTime;
  // Without a target, the stored time still advances, but needs and mood stand still.
  if (!mNeedSystem.targetActivity()) return;
  mNeedSystem.update(dt);

  // The seat's room: its dirt and damage spoil the mood.
  if (const Room* room = roomUnderSeat()) {
    mDirtModifier.setValue(-room->dirt());
    mDamageModifier.setValue(-room->damage());
  }
  float change = 0.0f;
  // Each modifier adds value × factor × dt. Over dt 2, the inherent modifier (1, 0.1) adds 0.2,
  // while dirt 0.5 gives value -0.5 at factor 0.4 and takes 0.4 away; setMood then clamps the sum.
  for (const MoodModifier* modifier : mMoodList) change += modifier->value() * modifier->factor() * dt;
  setMood(mMood + change);

  if (mState == PassengerState::AtActivity && mSeat) {
    // The seat's update can end with this passenger destroyed; the destructor clears this local
    // flag, and returning at once avoids using freed members.
    bool alive = true;
    mTickAlive = &alive;
    mSeat->update(dt, 1.0f, 1.0f);
    if (!alive) return;
    mTickAlive = nullptr;
    // Only an activity whose time has run out leads on; the seat may also have been cleared during
    // its update.
    if (!mSeat || mSeat->mRemainingTime > 0.0f) return;
    CharacterActivity* next = nullptr;
    if (mNeedSystem.chooseServedNeed() == QuillBase::BTStatus::Success && mNeedSystem.servedNeed())
      next = mNeedSystem.updateBestActivity(mNeedSystem.servedNeed()->needId());
    // A different activity with at most MaxParticipants users is walked to; otherwise a Sitting
    // seat starts again, and any other finished activity sends the passenger back to a free seat.
    if (next && next != mSeat && next->participants().size() <= MaxParticipants) {
      setSeat(next);
      mWalker.walkToActivity(*next);
      setState(PassengerState::Walking);
    } else if (mSeat->mActivityId == TempActivities::Sitting) {
      mSeat->start();
    } else {
      returnToSeat();
    }
  } else if (mState == PassengerState::Queueing && mSeat) {
    const std::int32_t index = mSeat->getParticipantIndex(&mNeedSystem);
    if (index != mLastParticipantIndex) mLastParticipantIndex = index;
    // A queue moves up when the one ahead leaves; the new leader starts at once.
    mNeedSystem.startTargetActivity();
    // The re-emitted arrival reaches other listeners; onArrived itself ignores it, because the
    // state is no longer Walking.
    if (mNeedSystem.approachState() == ActivityState::Doing) {
      mLastParticipantIndex = -1;
      setState(PassengerState::AtActivity);
      mWalker.mArrivedSignal.emit(mWalker.mPath);
    }
  }
}

void Passenger::onActivityRemoved(CharacterActivity* activity) {
  // Only removal of this passenger's own seat matters; every other removal is ignored.
  if (!activity || activity != mSeat) return;
  // The need system lets go of its target by itself; the seat is not marked free, it is going.
  mSeat = nullptr;
  mNeedSystem.setTargetActivity(nullptr);
  mContext.mRoom = nullptr;
  setState(PassengerState::Walking);
  // Another free seat is taken quietly; without one the passenger waits for the next seating.
  if (mNeedSystem.findFreeSeat()) returnToSeat();
}

void Passenger::onRoomMoved(Room* room) {
  // Reacts only when the moved room is the one under its seat: the context takes the room and the
  // passenger walks to the seat's new place.
  if (!mSeat || !room || roomAt(*mSeat) != room) return;
  mContext.mRoom = room;
  mWalker.walkToActivity(*mSeat);
  setState(PassengerState::Walking);
}

void Passenger::onArrived(MovementPath&) {
  // Arrivals count only while Walking, so an emission in any other state does nothing.
  if (mState != PassengerState::Walking) return;
  CharacterActivity* target = mNeedSystem.targetActivity();
  if (!target) return;
  target->addParticipant(&mNeedSystem);
  // Joins as Waiting; startTargetActivity may move it straight to Doing, and that choice decides
  // between AtActivity and Queueing.
  mNeedSystem.setApproachState(ActivityState::Waiting);
  mNeedSystem.startTargetActivity();
  setState(mNeedSystem.approachState() == ActivityState::Doing ? PassengerState::AtActivity
                                                                 : PassengerState::Queueing);
}

}  // namespace Quill::FarlaneBase
