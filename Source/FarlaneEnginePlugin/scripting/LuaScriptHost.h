#pragma once
// What the quest host and the random-event host share: a script bound to a quest or an event,
// with the engine object first, the simulation's quest or event second and the requirement
// helper third. It answers the helper from the owner's members, loads a script for a new host,
// hands out the script id, makes the calls of game events only while the host runs, keeps the
// six connections every host has and pauses a host bound to its start system when the player
// leaves that system.

#include "Platform/engine/SceneObjects.h"
#include "scripting/LuaHelper.h"
#include "simulation/world/Quest.h"
#include "simulation/world/RandomEvent.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OrvantaPB {
class Quest;
class RandomEvent;
}

namespace Quill::FarlaneBase {

class PlanetaryObject;
struct Popup;

// Owner is the quest or the event; Message its save message.
template <class Owner, class Message> class LuaScriptHost : public VTypedObject, public Owner, public LuaHelper {
public:
  ~LuaScriptHost() override;

  // LuaHelper.
  LuaBaseContext& getContext() override { return this->mContext; }
  QuillBase::QuillRandom& getRandom() override { return this->mRandom; }
  void setRequirementsInvalid(bool invalid) override { this->mRequirementsInvalid = invalid; }
  VTypedObject* getScriptObject() override { return this; }

  void lowPassengerMood() override;
  void timedEvent() override;
  void timedEventRemainingChanged() override;
  void realTimedEvent() override;

  // Game events.
  virtual void onOrbitEntered(PlanetaryObject* planet) = 0;
  virtual void onSolarSystemChanged(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) = 0;
  void onDeparture();
  // "MessageAccepted" for the popup the script showed last; a game-over popup returns to the menu.
  void onPopupClosed(const Popup* popup, std::int32_t button);

  QuillBase::Callback<void (*)(PlanetaryObject*)> mOrbitEnteredCallback{-1};
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, std::int32_t)> mSolarSystemChangedCallback{-2};
  QuillBase::Callback<void (*)()> mDepartureCallback{0};

protected:
  LuaScriptHost();

  // A new host of the script at path with the context copied in and the generator seeded; null
  // (and "<kind> <path> could not be loaded!") when there is no script.
  template <class Host>
  static std::unique_ptr<Host> LoadHost(const std::string& path, const char* kind, std::uint32_t seed,
                                        LuaBaseContext* context) {
    if (!context) return nullptr;
    IVScriptInstance* instance = LoadScriptInstance(path, kind);
    if (!instance) return nullptr;
    auto host = std::make_unique<Host>();
    host->setScriptInstance(instance);
    AdoptContext(*host, *context, seed);
    return host;
  }

  // The player's script-id counter grows by one for a host without an id, which takes its value.
  void takeUniqueScriptId();
  // Timers, popup answers, orbit entered, system changed and departure.
  void connectHostSignals();
  void disconnectHostSignals();
  // The host in the system the player came back to: its requirements picked again from its seed,
  // its saved values put back on.
  void pickRequirementsAgain();
  // What goes before the requirements are picked again.
  virtual void dropRequirements() {}
  // A popup of the host's own answered; true when that was one.
  virtual bool answerOwnPopup(std::int32_t popupId, std::int32_t button) {
    (void)popupId;
    (void)button;
    return false;
  }
};

extern template class LuaScriptHost<Quest, OrvantaPB::Quest>;
extern template class LuaScriptHost<RandomEvent, OrvantaPB::RandomEvent>;

}  // namespace Quill::FarlaneBase
