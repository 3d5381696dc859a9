#pragma once
// Binds one random event to one script: the twin of the quest host with a smaller signal set and
// no conditional event.

#include "scripting/LuaScriptHost.h"
#include "simulation/world/RandomEvent.h"

#include <cstdint>
#include <memory>

namespace Quill::FarlaneBase {

class PlanetaryObject;
struct RandomEventScriptEntry;

class LuaRandomEvent : public LuaScriptHost<RandomEvent, OrvantaPB::RandomEvent> {
public:
  // The loader of every random-event script entry; null (and an error line) when the script
  // cannot be loaded.
  static std::unique_ptr<RandomEvent> CreateFromScript(const RandomEventScriptEntry* entry, std::uint32_t seed,
                                                       LuaBaseContext* context);
  static std::unique_ptr<RandomEvent> Loader(void*, const RandomEventScriptEntry* entry, std::uint32_t seed,
                                             LuaBaseContext* context) {
    return CreateFromScript(entry, seed, context);
  }

  const VType* GetTypeId() const override;

  bool canCallScriptFunction(const char* name) override;

  void initScriptRequirements() override;
  void initScriptBaseValues() override;
  void kickOffScript() override;
  void reloadScript() override;
  void finish() override;
  void connectSignals() override;
  void suspend() override;
  void resume() override;

  // From the script interface.
  // The script's end: clean-up, state 2, and finish on the next update.
  void eventFinished();

  void onOrbitEntered(PlanetaryObject* planet) override;
  void onSolarSystemChanged(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) override;
};

}  // namespace Quill::FarlaneBase
