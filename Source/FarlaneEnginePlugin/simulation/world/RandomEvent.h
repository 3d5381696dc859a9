#pragma once
// A short script the random-event scheduler starts during play; the player keeps it until its
// script ends it. The concrete host answers the script operations.

#include "framework/Signal.h"
#include "simulation/world/LuaBase.h"

#include <cstdint>

namespace OrvantaPB {
class RandomEvent;
}

namespace Quill::FarlaneBase {

class RandomEvent : public LuaBase {
public:
  struct State {
    enum Enum : std::int32_t { Created = 0, Running = 1, Finished = 2 };
  };

  static QuillBase::Signal<void (*)(RandomEvent*)> StateChangedSignal;

  RandomEvent() = default;

  void setEventState(std::int32_t state);
  std::int32_t getEventState() const { return mEventState; }
  void setDescription(const char* text) override;
  void setInterstellarDescription(const char* text) override;

  // Restores the values, runs the script's base values and reload, then the saved generator.
  void load(const OrvantaPB::RandomEvent& message);
  void save(OrvantaPB::RandomEvent& message) const;

  std::int32_t mEventIndex = 0;
  std::int32_t mEventType = 0;  // RandomEventTypes
  std::int32_t mEventState = State::Created;

private:
  void notifyEventsChanged();
};

}  // namespace Quill::FarlaneBase
