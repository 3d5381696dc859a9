#pragma once
// What the script-driven quests and events reach through hooks rather than through members of
// the world: the achievement tracker's quest counters, the pool of solar travellers and the
// return to the main menu. Each is bound by the part that owns it; an
// unbound hook does nothing and answers 0 or none.

#include "framework/Signal.h"

#include <cstdint>

namespace OrvantaPB {
class QuestSolarTraveller;
}

namespace Quill::FarlaneBase {

class SolarTraveller;
class Trajectory;

struct ScriptAchievementHooks {
  QuillBase::Delegate<void (*)()> questSucceeded;
  QuillBase::Delegate<void (*)(std::int32_t passengers)> questPassengers;
};

// The world's fixed pool of travellers that quest scripts borrow.
struct SolarTravellerHooks {
  // A traveller of the pool set up with the ship template and the five start-room factors and
  // activated; null when the pool is empty.
  QuillBase::Delegate<SolarTraveller* (*)(std::int32_t shipTemplate, const float* factors)> acquire;
  // Deactivates the traveller and hands it back to the pool.
  QuillBase::Delegate<void (*)(SolarTraveller*)> release;
  // The traveller's ship, contact and loot into a save record (fields 1 to 6 and 13).
  QuillBase::Delegate<void (*)(const SolarTraveller*, OrvantaPB::QuestSolarTraveller*)> write;
  // The same fields back onto a freshly acquired traveller.
  QuillBase::Delegate<void (*)(SolarTraveller*, const OrvantaPB::QuestSolarTraveller*)> restore;
  // Connects the callback to the traveller ship's arrival at the target of its trajectory.
  QuillBase::Delegate<void (*)(SolarTraveller*, QuillBase::Callback<void (*)(Trajectory*)>*)> connectArrival;
  // Clears the no-diplomacy flag; answers whether it was set.
  QuillBase::Delegate<bool (*)(SolarTraveller*)> allowDiplomacy;
};

struct ScriptServices {
  // Relays the quests listen to; the fight arena, the pirates and the traders raise them.
  QuillBase::Signal<void (*)(std::int32_t)> mSpaceFightFinishedSignal;  // SpaceFightResult
  QuillBase::Signal<void (*)()> mPirateDefeatedSignal;
  QuillBase::Signal<void (*)()> mTraderDefeatedSignal;
  ScriptAchievementHooks achievements;
  SolarTravellerHooks travellers;
  QuillBase::Delegate<void (*)()> returnToMainMenu;
  // The world's running character-id counter, shared by crew members, applicants and the crew
  // scripts hire: its next value is the next character's id.
  std::uint32_t* characterIdCounter = nullptr;
};

}  // namespace Quill::FarlaneBase
