/*
 * Adapts the scripts' passenger interface onto one player. Each override hands its quest id,
 * counts and ranges to the matching player method and returns that result unchanged. The one
 * exception is a negative need index, which is refused before the player is asked. The adapter
 * keeps only a reference, so the player must outlive it.
 */
#pragma once
// The scripts' passenger calls answered by the player's own passenger code.

#include "scripting/ScriptGame.h"
#include "simulation/world/Player.h"

namespace Quill::Scripting {

class PlayerScriptPassengers final : public ScriptPassengers {
public:
  explicit PlayerScriptPassengers(FarlaneBase::Player& player) : mPlayer(player) {}

  bool addPassengers(std::uint32_t questId, std::int32_t count) override {
    return mPlayer.addPassengers(count, questId);
  }
  bool removePassengers(std::uint32_t questId, std::int32_t count) override {
    return mPlayer.removePassengers(questId, count);
  }
  bool randomizePassengerNeeds(std::uint32_t questId, float min, float max, std::int32_t count) override {
    return mPlayer.randomizePassengerNeeds(questId, min, max, count);
  }
  // A negative need names none: nobody's need rises.
  bool increasePassengerNeed(std::uint32_t questId, std::int32_t need, float min, float max,
                             std::int32_t count) override {
    return need >= 0 && mPlayer.increasePassengerNeed(questId, static_cast<std::uint32_t>(need), min, max, count);
  }
  bool decreasePassengerMood(std::uint32_t questId, float min, float max, std::int32_t count) override {
    return mPlayer.decreasePassengerMood(questId, min, max, count);
  }
  float getPassengerMoodValue(std::uint32_t questId) override { return mPlayer.getPassengerMoodValue(questId); }

private:
  // Not owned, and bound once at construction, so the adapter can never be pointed at another
  // player.
  FarlaneBase::Player& mPlayer;
};

}  // namespace Quill::Scripting
