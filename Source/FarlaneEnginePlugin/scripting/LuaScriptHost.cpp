/*
 * Holds the behaviour that quest and random-event hosts share. The constructor binds four
 * callbacks to this host's handlers once. connectHostSignals then attaches them, together with the
 * deadline and real-time callbacks, to the world's signals, and disconnectHostSignals detaches all
 * six. Timer and mood notifications are forwarded to named script functions. A departure away from
 * the start system suspends a host that is not inter-solar. pickRequirementsAgain reruns
 * requirement picking from the seed, wrapped in a save and load so the script's progress survives.
 * Both owner/message pairs are instantiated explicitly at the end.
 */
#include "scripting/LuaScriptHost.h"

#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"

#include "orvanta.pb.h"

namespace Quill::FarlaneBase {

// Binding happens here so that later connect calls only name the signal; the handlers always
// target this object.
template <class Owner, class Message> LuaScriptHost<Owner, Message>::LuaScriptHost() {
  mOrbitEnteredCallback.bind<&LuaScriptHost::onOrbitEntered>(this);
  mSolarSystemChangedCallback.bind<&LuaScriptHost::onSolarSystemChanged>(this);
  mDepartureCallback.bind<&LuaScriptHost::onDeparture>(this);
  mPopupClosedCallback.bind<&LuaScriptHost::onPopupClosed>(this);
}

// The script instance is released together with the host.
template <class Owner, class Message> LuaScriptHost<Owner, Message>::~LuaScriptHost() { disposeScriptInstance(); }

template <class Owner, class Message> void LuaScriptHost<Owner, Message>::lowPassengerMood() {
  callScript("LowPassengerMood");
}

template <class Owner, class Message> void LuaScriptHost<Owner, Message>::timedEvent() { callScriptEvent("TimedEvent"); }

template <class Owner, class Message> void LuaScriptHost<Owner, Message>::timedEventRemainingChanged() {
  callScriptEvent("TimedEventRemainingChanged");
}

template <class Owner, class Message> void LuaScriptHost<Owner, Message>::realTimedEvent() {
  callScriptEvent("RealTimedEvent");
}

template <class Owner, class Message> void LuaScriptHost<Owner, Message>::onDeparture() {
  GameWorld* world = this->mContext.world;
  // Without a world, or for an inter-solar host, departure does nothing.
  if (!world || this->isInterSolar()) return;
  // With start (0,0,2) and current system (0,0,5), the host suspends. In its start system it keeps
  // running.
  if (!(world->mCurrentSolarSystem == this->mContext.startSolarSystem)) this->suspend();
}

template <class Owner, class Message>
void LuaScriptHost<Owner, Message>::onPopupClosed(const Popup* popup, std::int32_t button) {
  if (!popup) return;
  const std::int32_t id = popup->id;
  // A game-over popup is handled first. After that, only the popup whose id matches
  // mMessagePopupId is passed on.
  if (closeGameOver(id) || id != mMessagePopupId) return;
  // A subclass that consumes the answer stops it from reaching the script.
  if (answerOwnPopup(id, button)) return;
  callScriptEvent("MessageAccepted", id, button);
}

template <class Owner, class Message> void LuaScriptHost<Owner, Message>::takeUniqueScriptId() {
  GameWorld* world = this->mContext.world;
  // A nonzero id means the host already has one, so a repeated call does not use up another
  // number.
  if (this->getUniqueLuaScriptID() != 0 || !world) return;
  Player& player = world->mPlayer;
  // If the counter stands at 41, it becomes 42 and the host takes 42.
  player.setLastUniqueScriptId(player.getLastUniqueScriptId() + 1);
  this->setUniqueLuaScriptID(static_cast<std::int32_t>(player.getLastUniqueScriptId()));
}

template <class Owner, class Message> void LuaScriptHost<Owner, Message>::connectHostSignals() {
  GameWorld* world = this->mContext.world;
  if (!world) return;
  // Deadlines are checked on the clock's ten-minute signal and real timers on its late real-time
  // signal.
  this->mDeadlineCallback.connect(world->mClock.mTenMinutesSignal);
  this->mRealTimerCallback.connect(world->mClock.mLateRealTimeSignal);
  mPopupClosedCallback.connect(world->mPopupQueue.mPopupClosedSignal);
  mOrbitEnteredCallback.connect(world->mPlayerShip.mOrbitEnteredSignal);
  mSolarSystemChangedCallback.connect(world->mSolarSystemChangedSignal);
  mDepartureCallback.connect(world->mDepartureSignal);
}

template <class Owner, class Message> void LuaScriptHost<Owner, Message>::disconnectHostSignals() {
  this->mDeadlineCallback.disconnectAll();
  this->mRealTimerCallback.disconnectAll();
  mPopupClosedCallback.disconnectAll();
  mOrbitEnteredCallback.disconnectAll();
  mSolarSystemChangedCallback.disconnectAll();
  mDepartureCallback.disconnectAll();
}

// The script picks from its own generator: restarted from the seed it picks the same planets in
// the same system, and the save message carries its progress over the new picks.
template <class Owner, class Message> void LuaScriptHost<Owner, Message>::pickRequirementsAgain() {
  Message scratch;
  // Saving first keeps the script's progress before the requirements are dropped.
  this->save(scratch);
  dropRequirements();
  // Reseeding makes the generator repeat the same sequence, so the same requirements are picked.
  this->mRandom.seed(this->mSeed);
  this->initScriptRequirements();
  // Loading comes last, so the saved values overwrite what initScriptRequirements just set.
  this->load(scratch);
}

// These are the only two pairings; the header declares them extern, so their code is generated
// here.
template class LuaScriptHost<Quest, OrvantaPB::Quest>;
template class LuaScriptHost<RandomEvent, OrvantaPB::RandomEvent>;

}  // namespace Quill::FarlaneBase
