/*
 * Runs one random event through its script. CreateFromScript loads the script, stamps the event
 * with the entry's kind and index, and then lets the script declare its requirements. Kick-off
 * takes a script id, sets base values, connects the host signals and starts the script. Reload
 * reconnects the signals and then re-applies any suspension. Suspending drops only the
 * orbit-entered link. Resuming restores the orbit and departure links and picks requirements again
 * from the seed.
 */
#include "scripting/LuaRandomEvent.h"

#include "scripting/QuillModule.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/RandomEventDatabase.h"

namespace Quill::FarlaneBase {

std::unique_ptr<RandomEvent> LuaRandomEvent::CreateFromScript(const RandomEventScriptEntry* entry, std::uint32_t seed,
                                                              LuaBaseContext* context) {
  // A missing entry, a missing context or a script that fails to load all give null, so the caller
  // gets no half-built event.
  if (!entry) return nullptr;
  auto event = LoadHost<LuaRandomEvent>(entry->scriptPath, "RandomEventScript", seed, context);
  if (!event) return nullptr;
  event->mEventType = entry->kind;
  event->mEventIndex = entry->index;
  // This runs last, once mEventType and mEventIndex already hold the entry's values.
  event->initScriptRequirements();
  return event;
}

const VType* LuaRandomEvent::GetTypeId() const { return &Quill::Farlane::gLuaRandomEventEngineType; }

bool LuaRandomEvent::canCallScriptFunction(const char* name) {
  // A script function is reachable only while the event is Running; after eventFinished it is not.
  return mEventState == State::Running && hasScriptFunction(name);
}

void LuaRandomEvent::initScriptRequirements() { callScript("InitScriptRequirements"); }

void LuaRandomEvent::initScriptBaseValues() {
  takeUniqueScriptId();
  callScript("InitScriptBaseValues");
}

void LuaRandomEvent::kickOffScript() {
  initScriptBaseValues();
  connectSignals();
  callScript("KickOffScript");
}

void LuaRandomEvent::reloadScript() {
  connectSignals();
  // connectSignals has just reconnected orbit-entered, so calling suspend again drops that link
  // for an event that was already suspended.
  if (isSuspended()) suspend();
  callScript("ReloadScript");
}

void LuaRandomEvent::connectSignals() { connectHostSignals(); }

void LuaRandomEvent::finish() {
  disconnectHostSignals();
  mDeadline = NoDeadline;
  // The timers are cleared along with the signals, so a finished event keeps no pending deadline
  // or real-time timer.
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

void LuaRandomEvent::resume() {
  mContext.suspended = false;
  if (GameWorld* world = mContext.world) {
    mOrbitEnteredCallback.connect(world->mPlayerShip.mOrbitEnteredSignal);
    mDepartureCallback.connect(world->mDepartureSignal);
  }
  pickRequirementsAgain();
}

void LuaRandomEvent::onSolarSystemChanged(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) {
  const SolarSystemCoordinate coordinate{sectorX, sectorY, systemIndex};
  // With start system (1,2,3), arriving at (1,2,3) while suspended resumes the event. Arriving
  // anywhere else while suspended drops the departure link.
  if (coordinate == mContext.startSolarSystem && isSuspended()) {
    resume();
  } else if (isSuspended()) {
    mDepartureCallback.disconnectAll();
  }
  // A required system takes precedence, so the script gets only one of the two arrival events.
  if (const SolarSystemRequirement* requirement = findSolarSystemRequirementAt(coordinate)) {
    callScriptEvent("ArrivedAtRequiredSolarsystem", requirement->id);
    return;
  }
  callScriptEvent("ArrivedAtSolarsystem");
}

void LuaRandomEvent::onOrbitEntered(PlanetaryObject* planet) {
  if (planet) callScriptEvent("PlayerArrivedInOrbit", planet->getIndex());
}

}  // namespace Quill::FarlaneBase
