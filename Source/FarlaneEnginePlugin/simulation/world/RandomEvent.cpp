#include "simulation/world/RandomEvent.h"

#include "simulation/world/GameWorld.h"
#include "simulation/world/LuaBaseSave.h"
#include "simulation/world/Player.h"

#include "orvanta.pb.h"

namespace Quill::FarlaneBase {

QuillBase::Signal<void (*)(RandomEvent*)> RandomEvent::StateChangedSignal;

void RandomEvent::notifyEventsChanged() {
  if (mContext.world) mContext.world->mPlayer.emitRandomEventsChanged();
}

void RandomEvent::setEventState(std::int32_t state) {
  mEventState = state;
  StateChangedSignal.emit(this);
  notifyEventsChanged();
}

void RandomEvent::setDescription(const char* text) {
  LuaBase::setDescription(text);
  notifyEventsChanged();
}

void RandomEvent::setInterstellarDescription(const char* text) {
  LuaBase::setInterstellarDescription(text);
  notifyEventsChanged();
}

void RandomEvent::save(OrvantaPB::RandomEvent& message) const {
  message.set_trigger_kind(static_cast<std::uint32_t>(mEventType));
  message.set_state(static_cast<std::uint32_t>(mEventState));
  message.set_script_index(mEventIndex);
  message.set_real_timer(mRealTimer);
  saveLuaBaseFields(*this, message);
}

// The base values and the reload draw from the generator: the saved state is restored after them,
// so the event goes on with the numbers it would have drawn.
void RandomEvent::load(const OrvantaPB::RandomEvent& message) {
  loadLuaBaseFields(*this, message);
  if (message.has_real_timer()) mRealTimer = message.real_timer();
  mEventState = static_cast<std::int32_t>(message.state());
  initScriptBaseValues();
  reloadScript();
  mRandom.load(message.random());
}

}  // namespace Quill::FarlaneBase
