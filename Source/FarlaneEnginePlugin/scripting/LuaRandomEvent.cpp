#include "scripting/LuaRandomEvent.h"

#include "framework/QuillLog.h"
#include "scripting/QuillModule.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/RandomEventDatabase.h"

namespace Quill::FarlaneBase {

std::unique_ptr<RandomEvent> LuaRandomEvent::CreateFromScript(const RandomEventScriptEntry* entry, std::uint32_t seed,
                                                              LuaBaseContext* context) {
  if (!entry || !context) return nullptr;
  IVScriptInstance* instance = LoadScriptInstance(entry->scriptPath, "RandomEventScript");
  if (!instance) return nullptr;
  auto event = std::make_unique<LuaRandomEvent>();
  event->setScriptInstance(instance);
  AdoptContext(*event, *context, seed);
  event->mEventType = entry->kind;
  event->mEventIndex = entry->index;
  event->initScriptRequirements();
  return event;
}

LuaRandomEvent::LuaRandomEvent() {
  mSolarSystemChangedCallback.bind<&LuaRandomEvent::onSolarSystemChanged>(this);
  mDepartureCallback.bind<&LuaRandomEvent::onDeparture>(this);
  mOrbitEnteredCallback.bind<&LuaRandomEvent::onOrbitEntered>(this);
  mPopupClosedCallback.bind<&LuaRandomEvent::onPopupClosed>(this);
}

LuaRandomEvent::~LuaRandomEvent() { disposeScriptInstance(); }

const VType* LuaRandomEvent::GetTypeId() const { return &Quill::Farlane::gLuaRandomEventEngineType; }

bool LuaRandomEvent::canCallScriptFunction(const char* name) {
  return mEventState == State::Running && hasScriptFunction(name);
}

void LuaRandomEvent::initScriptRequirements() { callScript("InitScriptRequirements"); }

void LuaRandomEvent::initScriptBaseValues() {
  if (getUniqueLuaScriptID() == 0 && mContext.world) {
    Player& player = mContext.world->mPlayer;
    player.setLastUniqueScriptId(player.getLastUniqueScriptId() + 1);
    setUniqueLuaScriptID(static_cast<std::int32_t>(player.getLastUniqueScriptId()));
  }
  callScript("InitScriptBaseValues");
}

void LuaRandomEvent::kickOffScript() {
  initScriptBaseValues();
  connectSignals();
  callScript("KickOffScript");
}

void LuaRandomEvent::reloadScript() {
  connectSignals();
  if (isSuspended()) suspend();
  callScript("ReloadScript");
}

void LuaRandomEvent::lowPassengerMood() { callScript("LowPassengerMood"); }

void LuaRandomEvent::timedEvent() {
  if (canCallScriptFunction("TimedEvent")) callScript("TimedEvent");
}

void LuaRandomEvent::timedEventRemainingChanged() {
  if (canCallScriptFunction("TimedEventRemainingChanged")) callScript("TimedEventRemainingChanged");
}

void LuaRandomEvent::realTimedEvent() {
  if (canCallScriptFunction("RealTimedEvent")) callScript("RealTimedEvent");
}

void LuaRandomEvent::connectSignals() {
  GameWorld* world = mContext.world;
  if (!world) return;
  mDeadlineCallback.connect(world->mClock.mTenMinutesSignal);
  mRealTimerCallback.connect(world->mClock.mLateRealTimeSignal);
  mPopupClosedCallback.connect(world->mPopupQueue.mPopupClosedSignal);
  mOrbitEnteredCallback.connect(world->mPlayerShip.mOrbitEnteredSignal);
  mSolarSystemChangedCallback.connect(world->mSolarSystemChangedSignal);
  mDepartureCallback.connect(world->mDepartureSignal);
}

void LuaRandomEvent::finish() {
  mDeadlineCallback.disconnectAll();
  mRealTimerCallback.disconnectAll();
  mPopupClosedCallback.disconnectAll();
  mOrbitEnteredCallback.disconnectAll();
  mSolarSystemChangedCallback.disconnectAll();
  mDepartureCallback.disconnectAll();
  mDeadline = NoDeadline;
  mRealTimer = NoRealTimer;
}

void LuaRandomEvent::eventFinished() {
  cleanUp();
  setEventState(State::Finished);
  finishOnNextUpdate();
}

void LuaRandomEvent::suspend() {
  mContext.suspended = true;
  mOrbitEnteredCallback.disconnectAll();
}

// Picks the requirements again in the system the player came back to, keeping the script's values.
void LuaRandomEvent::resume() {
  mContext.suspended = false;
  if (GameWorld* world = mContext.world) {
    mOrbitEnteredCallback.connect(world->mPlayerShip.mOrbitEnteredSignal);
    mDepartureCallback.connect(world->mDepartureSignal);
  }
  OrvantaPB::RandomEvent scratch;
  save(scratch);
  mRandom.seed(mSeed);
  initScriptRequirements();
  load(scratch);
}

void LuaRandomEvent::onSolarSystemChanged(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) {
  const SolarSystemCoordinate coordinate{sectorX, sectorY, systemIndex};
  if (coordinate == mContext.startSolarSystem && isSuspended()) {
    resume();
  } else if (isSuspended()) {
    mDepartureCallback.disconnectAll();
  }
  if (const SolarSystemRequirement* requirement = findSolarSystemRequirementAt(coordinate)) {
    if (canCallScriptFunction("ArrivedAtRequiredSolarsystem")) {
      callScript("ArrivedAtRequiredSolarsystem", requirement->id);
    }
    return;
  }
  if (canCallScriptFunction("ArrivedAtSolarsystem")) callScript("ArrivedAtSolarsystem");
}

void LuaRandomEvent::onDeparture() {
  if (isInterSolar() || !mContext.world) return;
  if (!(mContext.world->mCurrentSolarSystem == mContext.startSolarSystem)) suspend();
}

void LuaRandomEvent::onOrbitEntered(PlanetaryObject* planet) {
  if (planet && canCallScriptFunction("PlayerArrivedInOrbit")) callScript("PlayerArrivedInOrbit", planet->getIndex());
}

void LuaRandomEvent::onPopupClosed(const Popup* popup, std::int32_t button) {
  if (!popup) return;
  if (closeGameOver(popup->id)) return;
  if (popup->id == mMessagePopupId && canCallScriptFunction("MessageAccepted")) {
    callScript("MessageAccepted", mMessagePopupId, button);
  }
}

}  // namespace Quill::FarlaneBase
