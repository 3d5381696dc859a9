#pragma once
// The running game as the module's functions reach it: the world, plus what the world's members
// do not hold themselves yet. The host binds it while a world runs and unbinds it before the
// world goes; scripts called without a bound game get a script error.

#include "framework/Signal.h"

#include <cstdint>

namespace Quill::FarlaneBase {
class GameWorld;
class SolarTraveller;
}

namespace Quill::Scripting {

// The player's passengers, changed by scripts; every passenger carries the id of the quest that
// boarded it. The player's passenger code answers.
class ScriptPassengers {
public:
  virtual ~ScriptPassengers() = default;
  // False when fewer than count seats are free.
  virtual bool addPassengers(std::uint32_t questId, std::int32_t count) = 0;
  // Count 0: all of the quest's passengers. True when at least one left.
  virtual bool removePassengers(std::uint32_t questId, std::int32_t count) = 0;
  virtual bool randomizePassengerNeeds(std::uint32_t questId, float min, float max, std::int32_t count) = 0;
  virtual bool increasePassengerNeed(std::uint32_t questId, std::int32_t need, float min, float max,
                                     std::int32_t count) = 0;
  virtual bool decreasePassengerMood(std::uint32_t questId, float min, float max, std::int32_t count) = 0;
  // Mean mood of the quest's passengers; 0 when there are none.
  virtual float getPassengerMoodValue(std::uint32_t questId) = 0;
};

struct ScriptGame {
  FarlaneBase::GameWorld* world = nullptr;
  ScriptPassengers* passengers = nullptr;
  // Text of a string identifier in the current language; null or empty when it has none.
  QuillBase::Delegate<const char* (*)(const char*)> textByIdentifier;
  // The world's running character-id counter; unique characters hired by scripts take its next value.
  std::uint32_t* characterIdCounter = nullptr;
  // Starts the space fight against a quest's traveller, its loot the fight's loot.
  QuillBase::Delegate<void (*)(FarlaneBase::SolarTraveller*)> startFightWithTraveller;
};

void bindScriptGame(const ScriptGame& game);
// Clears the binding when it names this world.
void unbindScriptGame(const FarlaneBase::GameWorld* world);
const ScriptGame& scriptGame();

}  // namespace Quill::Scripting
