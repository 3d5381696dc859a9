/*
 * Recording doubles of the player's ship, crew member and quest interfaces. Each answers from
 * public fields the test sets and records what the player asks of it, either in a call log or in
 * counters, without running the real behaviour. PlayerFixture builds a Player on a RecordingShip
 * with eight RecordingCrewMembers ready for its slots, a popup queue and an achievement log.
 * Members are declared so the player is built last, after everything it receives.
 */
#pragma once
// A player on a ship whose capacities the test sets, with a popup queue and a record of what the
// player asked of its ship, quests and achievements.

#include "PlayerAboard.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace OrvantaPB {
// A forward declaration of the save message is enough for the reference parameters of save,
// checkSave and load.
class SpaceShip;
}
#include <utility>
#include <vector>

namespace OrvantaTest {

using namespace Quill::FarlaneBase;

class RecordingShip : public PlayerShip {
public:
  float getCargoCapacity() const override { return cargoCapacity; }
  std::int32_t getPassengerSeats() const override { return seats; }
  std::int32_t getAmmunitionCapacity() const override { return ammunitionCapacity; }
  // The type indexes a three-entry array without a bound check, so only 0, 1 and 2 are valid.
  std::int32_t getAmmunition(std::int32_t type) const override { return ammunition[static_cast<std::size_t>(type)]; }
  void setAmmunition(std::int32_t type, std::int32_t amount) override {
    ammunition[static_cast<std::size_t>(type)] = amount;
  }
  // Counts requests to emit instead of emitting anything.
  void emitAmmunitionChanged() override { ++ammunitionSignals; }
  // Records the request only, so getAmmunition does not reflect amounts added this way.
  void addAmmunition(std::int32_t type, std::int32_t amount) override { added.emplace_back(type, amount); }
  // Zeroes every type and logs the call, so its order relative to initFromShipModel and
  // removeAllRooms can be checked.
  void clearAmmunition() override {
    ammunition = {};
    calls.push_back("clearAmmunition");
  }
  float getShipValue() const override { return value; }
  // Keeps the model id and the owning player for the test to compare, and logs the call.
  void initFromShipModel(const ShipModel& model, const TaskOwnerContext& owner) override {
    modelId = model.mId;
    owningPlayer = owner.mPlayer;
    calls.push_back("initFromShipModel");
  }
  void removeAllRooms() override { calls.push_back("removeAllRooms"); }
  RoomDestroyedSignal& roomDestroyedRelay() override { return relay; }
  TaskEnvironment* flightEnvironment() override { return flight; }
  TaskEnvironment* fightEnvironment() override { return fight; }
  TaskEnvironment* stationEnvironment() override { return station; }
  void attachToTaskRegistries(PlayerCrewMember& member) override { attached.push_back(&member); }
  void setInteriorSpeedFactor(float factor) override { speedFactor = factor; }
  // Counts matching entries in roomKinds, so a test lists one entry per room it wants the ship to
  // have.
  std::int32_t countRoomsOfKind(std::int32_t kind) const override {
    return static_cast<std::int32_t>(std::count(roomKinds.begin(), roomKinds.end(), kind));
  }
  // Every room type is reported intact.
  bool hasIntactRoomOfType(std::int32_t) const override { return true; }
  // Flight: a ship that stays where it is; the flight itself is tested on the real ship.
  std::int32_t getMovementState() const override { return movementState; }
  double getShipTime() const override { return 0.0; }
  Trajectory& getTrajectory() override { return trajectory; }
  void startTrajectory(const Trajectory& t, bool) override { trajectory = t; }
  Trajectory calculateTrajectoryToPlanet(MovingSolarObject*, float, float) override { return {}; }
  Trajectory& recalculateTrajectory(float) override { return trajectory; }
  float getPilotingWork() const override { return pilotingWork; }
  void setPilotingWork(float work) override { pilotingWork = work; }
  OrbitEnteredSignal& orbitEnteredSignal() override { return orbitEntered; }
  OrbitLeftSignal& orbitLeftSignal() override { return orbitLeft; }
  TrajectorySignal& trajectoryEndSignal() override { return trajectoryEnd; }
  // Saving writes nothing, and checkSave and load always report success, so a player round trip
  // never fails on the ship.
  void save(OrvantaPB::SpaceShip&) const override {}
  Quill::QuillBase::LoadResult checkSave(const OrvantaPB::SpaceShip&) const override {
    return Quill::QuillBase::LoadResult::loaded();
  }
  Quill::QuillBase::LoadResult load(const OrvantaPB::SpaceShip&, bool, bool) override {
    return Quill::QuillBase::LoadResult::loaded();
  }

  float cargoCapacity = 100.0f;
  std::int32_t seats = 0;
  std::int32_t ammunitionCapacity = 0;
  std::array<std::int32_t, 3> ammunition{};
  int ammunitionSignals = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> added;
  float value = 0.0f;
  // Stays -1 until initFromShipModel is called.
  int modelId = -1;
  Player* owningPlayer = nullptr;
  std::vector<std::string> calls;
  RoomDestroyedSignal relay;
  TaskEnvironment* flight = nullptr;
  TaskEnvironment* fight = nullptr;
  TaskEnvironment* station = nullptr;
  std::vector<PlayerCrewMember*> attached;
  // Starts at 1.0, the value a player in flight sets.
  float speedFactor = 1.0f;
  std::vector<std::int32_t> roomKinds;
  std::int32_t movementState = 0;
  Trajectory trajectory;
  float pilotingWork = 0.0f;
  OrbitEnteredSignal orbitEntered;
  OrbitLeftSignal orbitLeft;
  TrajectorySignal trajectoryEnd;
};

class RecordingCrewMember : public PlayerCrewMember {
public:
  bool isEmployed() const override { return employed; }
  void setEmployed(bool e) override { employed = e; }
  bool isDetached() const override { return detached; }
  void setDetached(bool d) override { detached = d; }
  void setInFight(bool f) override { inFight = f; }
  std::uint32_t getUniqueId() const override { return uniqueId; }
  void setUniqueId(std::uint32_t id) override { uniqueId = id; }
  const std::string& getName() const override { return name; }
  std::int32_t getGender() const override { return gender; }
  float getWage() const override { return wage; }
  std::uint32_t getCrewState() const override { return crewState; }
  // Returns the first entry for the skill in entry order and leaves `value` untouched when there
  // is none.
  bool findSkillValue(std::int32_t skill, float& value) const override {
    for (const auto& [id, v] : skills) {
      if (id != skill) continue;
      value = v;
      return true;
    }
    return false;
  }
  // Stores the clock signals instead of connecting to them, so a test can check which ones the
  // player passed.
  void connectClock(TickSignal& tick, ShiftSignal& shift) override {
    tickSignal = &tick;
    shiftSignal = &shift;
  }
  EventSignal& diedSignal() override { return died; }
  EventSignal& quitSignal() override { return quit; }
  EventSignal& promotedSignal() override { return promoted; }
  // Ignores the profile. It only marks the member employed and records the player from the
  // context.
  void initFromProfile(const CharacterProfile&, const TaskOwnerContext& context) override {
    employed = true;
    owner = context.mPlayer;
  }
  void initMoodModifiers() override {}
  // Counts every binding, including bindings to nullptr, so repeated rebinds show up.
  void bindTaskEnvironment(TaskEnvironment* e) override {
    environment = e;
    ++bindings;
  }
  void setTaskEnvironment(std::uint32_t e) override { environmentKind = e; }
  // Removal clears employment and is counted. returnToShip only counts and leaves `employed` as it
  // is.
  void removeFromShip() override {
    employed = false;
    ++removals;
  }
  void returnToShip() override { ++returns; }
  void removeSpecials() override { ++specialsRemoved; }
  void setTaskRegistries(ShipTaskRegistry* f, ShipTaskRegistry* g) override {
    flightTasks = f;
    fightTasks = g;
  }
  bool hasMoodModifier(const MoodModifier* m) const override {
    return std::find(modifiers.begin(), modifiers.end(), m) != modifiers.end();
  }
  // A modifier already held is not added twice.
  void addMoraleEffect(MoodModifier* m) override {
    if (!hasMoodModifier(m)) modifiers.push_back(m);
  }
  // Removes the first match only and does nothing for a modifier the member lacks.
  void removeMoodModifier(const MoodModifier* m) override {
    auto it = std::find(modifiers.begin(), modifiers.end(), m);
    if (it != modifiers.end()) modifiers.erase(it);
  }

  bool employed = false;
  bool detached = false;
  bool inFight = false;
  std::uint32_t uniqueId = 0;
  std::string name = "Vela";
  std::int32_t gender = 1;
  float wage = 0.0f;
  std::uint32_t crewState = 0;
  std::vector<std::pair<std::int32_t, float>> skills;  // {TempSkills, value} in entry order
  TickSignal* tickSignal = nullptr;
  ShiftSignal* shiftSignal = nullptr;
  EventSignal died, quit, promoted;
  Player* owner = nullptr;
  TaskEnvironment* environment = nullptr;
  int bindings = 0;
  // Stays 9999 until setTaskEnvironment is called.
  std::uint32_t environmentKind = 9999;
  int removals = 0;
  int returns = 0;
  int specialsRemoved = 0;
  ShipTaskRegistry* flightTasks = nullptr;
  ShipTaskRegistry* fightTasks = nullptr;
  std::vector<MoodModifier*> modifiers;
};

// Answers with the id, blocked cargo and passenger count it was built with, and counts failures
// into an int the test owns.
class RecordingQuest : public PlayerQuest {
public:
  RecordingQuest(std::uint32_t id, std::int32_t blocked, std::int32_t passengers, int* failures)
      : id(id), blocked(blocked), passengers(passengers), failures(failures) {}
  std::uint32_t getQuestId() const override { return id; }
  void setQuestState(std::int32_t s) override { state = s; }
  std::int32_t getBlockedCargo() const override { return blocked; }
  std::int32_t getPassengerCount() const override { return passengers; }
  // A failed quest gives up what it reserved.
  void questFailed() override {
    // Increments through the pointer, so `failures` must point to an int that outlives the quest.
    ++*failures;
    blocked = 0;
    passengers = 0;
  }

  std::uint32_t id;
  std::int32_t blocked;
  std::int32_t passengers;
  int* failures;
  std::int32_t state = 0;
};

struct PlayerFixture : ::testing::Test {
  // The player is declared last, so the ship, popups and events that world() and the constructor
  // use already exist.
  PlayerFixture() : player(ship, world()) {}

  // Pointers to the eight recording members in slot order.
  std::array<PlayerCrewMember*, 8> crewSlots() {
    std::array<PlayerCrewMember*, 8> slots{};
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = &crew[i];
    return slots;
  }

  // The achievement record plus this fixture's popup queue. Unlike PlayerAboard, no ship catalogue
  // is set.
  PlayerWorld world() {
    PlayerWorld w = recordingPlayerWorld(events);
    w.popups = &popups;
    return w;
  }

  std::array<RecordingCrewMember, 8> crew;
  RecordingShip ship;
  PopupQueue popups;
  AchievementLog events;
  Player player;
};

}  // namespace OrvantaTest
