#pragma once
// Binds one random event to one script: the twin of the quest host with a smaller signal set and
// no conditional event.

#include "Platform/engine/SceneObjects.h"
#include "scripting/LuaHelper.h"
#include "simulation/world/RandomEvent.h"

#include <cstdint>
#include <memory>

namespace Quill::FarlaneBase {

class PlanetaryObject;
struct RandomEventScriptEntry;

class LuaRandomEvent : public VTypedObject, public RandomEvent, public LuaHelper {
public:

  // The loader of every random-event script entry; null (and an error line) when the script
  // cannot be loaded.
  static std::unique_ptr<RandomEvent> CreateFromScript(const RandomEventScriptEntry* entry, std::uint32_t seed,
                                                       LuaBaseContext* context);
  static std::unique_ptr<RandomEvent> Loader(void*, const RandomEventScriptEntry* entry, std::uint32_t seed,
                                             LuaBaseContext* context) {
    return CreateFromScript(entry, seed, context);
  }

  LuaRandomEvent();
  ~LuaRandomEvent() override;

  const VType* GetTypeId() const override;

  LuaBaseContext& getContext() override { return mContext; }
  QuillBase::QuillRandom& getRandom() override { return mRandom; }
  void setRequirementsInvalid(bool invalid) override { mRequirementsInvalid = invalid; }
  bool canCallScriptFunction(const char* name) override;
  VTypedObject* getScriptObject() override { return this; }

  void initScriptRequirements() override;
  void initScriptBaseValues() override;
  void kickOffScript() override;
  void reloadScript() override;
  void lowPassengerMood() override;
  void timedEvent() override;
  void timedEventRemainingChanged() override;
  void realTimedEvent() override;
  void finish() override;
  void connectSignals() override;
  void suspend() override;
  void resume() override;

  // From the script interface.
  // The script's end: clean-up, state 2, and finish on the next update.
  void eventFinished();

  void onOrbitEntered(PlanetaryObject* planet);
  void onSolarSystemChanged(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex);
  void onDeparture();
  void onPopupClosed(const Popup* popup, std::int32_t button);

  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, std::int32_t)> mSolarSystemChangedCallback{-2};
  QuillBase::Callback<void (*)()> mDepartureCallback{0};
  QuillBase::Callback<void (*)(PlanetaryObject*)> mOrbitEnteredCallback{-1};
};

}  // namespace Quill::FarlaneBase
