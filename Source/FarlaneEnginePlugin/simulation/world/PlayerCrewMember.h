#pragma once
// What the player's state needs of the crew member in each of its eight slots. The crew-member
// class implements it; the slot objects exist for the whole game, occupied or not.

#include "framework/Signal.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

struct CharacterProfile;
struct MoodModifier;
struct TaskOwnerContext;
class ShipTaskRegistry;
class TaskEnvironment;

// The player's crew slots.
inline constexpr std::int32_t CrewSlotCount = 8;

class PlayerCrewMember {
public:
  using EventSignal = QuillBase::Signal<void (*)(PlayerCrewMember*)>;
  using TickSignal = QuillBase::Signal<void (*)(double)>;
  using ShiftSignal = QuillBase::Signal<void (*)(std::int32_t)>;

  virtual ~PlayerCrewMember() = default;

  virtual bool isEmployed() const = 0;
  virtual void setEmployed(bool employed) = 0;
  virtual bool isDetached() const = 0;
  virtual void setDetached(bool detached) = 0;
  virtual void setInFight(bool inFight) = 0;
  virtual std::uint32_t getUniqueId() const = 0;
  virtual void setUniqueId(std::uint32_t id) = 0;
  virtual const std::string& getName() const = 0;
  virtual std::int32_t getGender() const = 0;
  virtual float getWage() const = 0;
  virtual std::uint32_t getCrewState() const = 0;  // CrewState
  // The value of the member's first entry of a skill (TempSkills); false when it has none.
  virtual bool findSkillValue(std::int32_t skill, float& value) const = 0;

  // Connects its update and shift callbacks, each only when not yet connected.
  virtual void connectClock(TickSignal& tick, ShiftSignal& shift) = 0;
  virtual EventSignal& diedSignal() = 0;
  virtual EventSignal& quitSignal() = 0;
  virtual EventSignal& promotedSignal() = 0;

  // Sets the employed flag.
  virtual void initFromProfile(const CharacterProfile& profile, const TaskOwnerContext& context) = 0;
  virtual void initMoodModifiers() = 0;
  // The need system's environment, then the environment signal.
  virtual void bindTaskEnvironment(TaskEnvironment* environment) = 0;
  virtual void setTaskEnvironment(std::uint32_t environment) = 0;
  // Stops work and walking, disconnects its listeners and clears the employed flag.
  virtual void removeFromShip() = 0;
  // Back aboard a (new) ship after removeFromShip: standing on its first free cell, active again.
  virtual void returnToShip() = 0;
  virtual void removeSpecials() = 0;
  // The ship's flight and fight task registries, whose tasks the crew member takes.
  virtual void setTaskRegistries(ShipTaskRegistry* flight, ShipTaskRegistry* fight) = 0;

  virtual bool hasMoodModifier(const MoodModifier* modifier) const = 0;
  virtual void addMoraleEffect(MoodModifier* modifier) = 0;  // unless already held
  virtual void removeMoodModifier(const MoodModifier* modifier) = 0;  // the first occurrence
};

}  // namespace Quill::FarlaneBase
