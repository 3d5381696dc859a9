/*
 * Stands in for a game session in the game manager's tests. Every override either changes a few
 * public fields or bumps a counter, so a test arranges a world through the setup fields and
 * asserts on the fields under "What happened". busy stays true until startNewGame or applyKeptSave
 * clears it, and save is a no-op until then. generateSolarSystem can block on a mutex and
 * condition variable until releaseGeneration is called from another thread. WorldDoubleFactory
 * copies its own setup fields into every world it makes and keeps a raw pointer to the newest one.
 */
#pragma once
// A world for the game manager's tests: it keeps a clock, a ship position and a save of its own
// making, records what the manager asked of it, and can hold its generation until the test lets
// it go. Its saves are "save:<game time>:<sector x>,<sector y>,<system>".

#include "host/GameSession.h"

#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"

#include "../simulation/world/PlayerFixture.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OrvantaTest {

class WorldDouble : public Quill::Farlane::GameSession {
public:
  using DockPlace = Quill::Farlane::DockPlace;
  using GameMode = Quill::Farlane::GameMode;

  // thePlayer is built over ship. This works because ship is declared above thePlayer and is
  // constructed first, so that declaration order must be kept.
  WorldDouble() : thePlayer(ship, Quill::FarlaneBase::PlayerWorld{}, 0.0f) {}

  // Counts the calls and advances clockKeeper by the real seconds given; getGameTime and the save
  // text read their time from it.
  void update(float realSeconds) override {
    ++updates;
    clockKeeper.update(realSeconds);
  }
  double getGameTime() const override { return clockKeeper.getGameTime(); }
  void setClockSpeed(float speed) override { clockKeeper.mSpeed = speed; }
  void setRunning(bool value) override { running = value; }
  void setTutorialsEnabled(bool enabled) override { tutorials = enabled; }

  // Ignored while busy, so no bytes are emitted before a game is started or a save applied.
  // Otherwise the text is emitted as raw bytes. For example, game time 12.5 at sector 1,2 in
  // system 3 gives "save:12.500000:1,2,3".
  void save() override {
    if (busy) return;
    ++saves;
    const std::string bytes = saveText();
    saved.emit(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::string saveText() const {
    return "save:" + std::to_string(getGameTime()) + ":" + std::to_string(coordinate.sectorX) + "," +
           std::to_string(coordinate.sectorY) + "," + std::to_string(coordinate.systemIndex);
  }
  SaveBytesSignal& savedSignal() override { return saved; }

  // The seed is 1000 plus the system index. CurrentSystem resolves to the current coordinate's
  // index, so with systemIndex 2 it yields 1002, and index 4 yields 1004. Lookup never fails.
  bool systemSettings(std::int32_t systemIndex, Quill::FarlaneBase::SolarSystemRecord& settings) override {
    settings.seed =
        1000u + static_cast<std::uint32_t>(systemIndex == CurrentSystem ? coordinate.systemIndex : systemIndex);
    return true;
  }
  // Records the calling thread before waiting, so a test can check where generation ran even while
  // it is held. The predicate wait returns at once if release came first and rides out spurious
  // wakeups. Each failure name goes to onFailure only if a delegate was passed and it is bound.
  // The atomic count is bumped last.
  void generateSolarSystem(const Quill::FarlaneBase::SolarSystemRecord& settings, std::int32_t systemIndex,
                           const FailureDelegate* onFailure) override {
    generatorThread = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(gateMutex);
    gateOpen.wait(lock, [this] { return !holdGeneration; });
    generatedSeed = settings.seed;
    generatedIndex = systemIndex;
    for (const char* name : failuresToReport)
      if (onFailure && *onFailure) (*onFailure)(name);
    ++generations;
  }
  // The flag is cleared under the mutex, so a generator between its check and its wait cannot miss
  // it. Notifying after the lock is released wakes it without contention.
  void releaseGeneration() {
    {
      std::lock_guard<std::mutex> lock(gateMutex);
      holdGeneration = false;
    }
    gateOpen.notify_all();
  }
  void leaveSolarSystem() override { ++systemsLeft; }

  // Stores the mode as an int and copies the start movement and place. It also clears busy, which
  // lets save emit from now on.
  void startNewGame(GameMode::Enum mode) override {
    startedMode = static_cast<int>(mode);
    movement = startMovement;
    place = startPlace;
    busy = false;
  }
  // Counts the apply, then does the same as startNewGame: start movement and place are copied and
  // busy is cleared.
  void applyKeptSave() override {
    ++savesApplied;
    movement = startMovement;
    place = startPlace;
    busy = false;
  }

  void showStartGuide() override { ++guidesShown; }
  // The coordinate changes at departure already, so a save taken mid-trip names the destination.
  void beginDeparture(const Quill::FarlaneBase::SolarSystemCoordinate& destination) override {
    coordinate = destination;
    ++departures;
  }
  void enterHyperTunnel() override {
    movement = 5;
    place = DockPlace::None;
  }
  // Arrival zeroes movement, docks at a trading station and emits docked with that place, so
  // listeners see a dock right after the tunnel.
  void arriveInSolarSystem(const Quill::FarlaneBase::SolarSystemCoordinate& destination) override {
    coordinate = destination;
    movement = 0;
    place = DockPlace::TradingStation;
    docked.emit(place);
  }
  // Fixed at 77 and independent of the coordinate, unlike the seeds handed out by systemSettings.
  std::uint32_t currentSystemSeed() const override { return 77u; }
  Quill::FarlaneBase::SolarSystemCoordinate currentCoordinate() const override { return coordinate; }

  std::int32_t shipMovementState() const override { return movement; }
  DockPlace::Enum orbitedPlace() const override { return place; }
  DockSignal& dockedSignal() override { return docked; }
  PlainSignal& undockedSignal() override { return undocked; }
  PlainSignal& fightStartedSignal() override { return fightStarted; }
  PlainSignal& fightEndedSignal() override { return fightEnded; }
  // Hands back a copy of missingRequirements and passes only when that list is empty. Each call is
  // counted.
  bool checkTravelRequirements(std::vector<std::int32_t>& reasons) override {
    ++requirementChecks;
    reasons = missingRequirements;
    return missingRequirements.empty();
  }
  void stopShip() override { movement = 2; }
  double trajectoryEndTime() const override { return trajectoryEnd; }
  // With the default {0, -1}: slot 0 takes the new state, slot 1 is refused, and slot 2 or a
  // negative slot is out of range.
  bool setCrewMemberState(std::int32_t slot, std::int32_t state) override {
    if (slot < 0 || slot >= static_cast<int>(crewStates.size()) || crewStates[slot] < 0) return false;
    crewStates[slot] = state;
    return true;
  }

  Quill::FarlaneBase::Player* player() override { return &thePlayer; }
  // These two return null; of the pointer getters, only the player, clock and popup queue point at
  // real objects.
  Quill::FarlaneBase::SpaceShip* playerShip() override { return nullptr; }
  const Quill::FarlaneBase::SpaceShipCatalogue* shipCatalogue() const override { return nullptr; }
  Quill::FarlaneBase::TimeKeeper* clock() override { return &clockKeeper; }
  Quill::FarlaneBase::PopupQueue* popups() override { return &popupQueue; }
  // Reports the current game time and a fixed 2 in ringPlanets[0] that a test can look for.
  void gatherReport(Quill::Farlane::WorldReport& report) const override {
    report.gameTime = getGameTime();
    report.ringPlanets[0] = 2;
  }

  // What the test sets up.
  std::int32_t startMovement = 0;
  DockPlace::Enum startPlace = DockPlace::TradingStation;
  std::vector<std::int32_t> missingRequirements;
  double trajectoryEnd = 0.0;
  // A non-negative entry is a slot that setCrewMemberState may change.
  std::vector<int> crewStates{0, -1};  // -1: the slot holds no active member
  std::vector<const char*> failuresToReport;
  // Read under gateMutex by generateSolarSystem; set it before generation starts, then let it go
  // with releaseGeneration.
  bool holdGeneration = false;

  // What happened.
  Quill::FarlaneBase::SolarSystemCoordinate coordinate{0, 0, 0};
  std::int32_t movement = 0;
  DockPlace::Enum place = DockPlace::None;
  // Starts true so that a save before any game exists emits nothing.
  bool busy = true;
  bool running = true;
  bool tutorials = false;
  int updates = 0;
  int saves = 0;
  int savesApplied = 0;
  int startedMode = -1;
  int departures = 0;
  int guidesShown = 0;
  int systemsLeft = 0;
  int requirementChecks = 0;
  // Atomic because generation may run on another thread while the test thread reads the count.
  std::atomic<int> generations{0};
  std::uint32_t generatedSeed = 0;
  std::int32_t generatedIndex = -1;
  std::thread::id generatorThread;

  RecordingShip ship;
  Quill::FarlaneBase::Player thePlayer;
  Quill::FarlaneBase::TimeKeeper clockKeeper;
  Quill::FarlaneBase::PopupQueue popupQueue;
  SaveBytesSignal saved;
  DockSignal docked;
  PlainSignal undocked;
  PlainSignal fightStarted;
  PlainSignal fightEnded;

private:
  std::mutex gateMutex;
  std::condition_variable gateOpen;
};

// Makes WorldDoubles and keeps a pointer to the last one; a save loads when it starts with "save:".
class WorldDoubleFactory : public Quill::Farlane::GameSessionFactory {
public:
  // Records the galaxy seed and marks the session as new, not loaded.
  std::unique_ptr<Quill::Farlane::GameSession> createNew(std::uint32_t galaxySeed) override {
    seed = galaxySeed;
    loaded = false;
    return make();
  }
  // The size bytes are copied into a string, and only a "save:" prefix is checked. Anything else
  // returns null and leaves seed, loaded and loadedText as they were.
  std::unique_ptr<Quill::Farlane::GameSession> load(const void* bytes, int size, std::uint32_t galaxySeed) override {
    const std::string text(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    if (text.rfind("save:", 0) != 0) return nullptr;
    seed = galaxySeed;
    loaded = true;
    loadedText = text;
    return make();
  }
  // Leaves seed and loaded untouched, unlike the other two ways in.
  std::unique_ptr<Quill::Farlane::GameSession> createForGenerationTest() override { return make(); }

  // Copies the factory's setup into the new world, so those fields must be set before the manager
  // creates a session. last points into the object owned by the returned pointer and is only valid
  // while that session lives.
  std::unique_ptr<WorldDouble> make() {
    auto world = std::make_unique<WorldDouble>();
    world->holdGeneration = holdGeneration;
    world->startMovement = startMovement;
    world->startPlace = startPlace;
    world->failuresToReport = failuresToReport;
    last = world.get();
    return world;
  }

  std::uint32_t seed = 0;
  bool loaded = false;
  std::string loadedText;
  WorldDouble* last = nullptr;
  bool holdGeneration = false;
  std::int32_t startMovement = 0;
  Quill::Farlane::DockPlace::Enum startPlace = Quill::Farlane::DockPlace::TradingStation;
  std::vector<const char*> failuresToReport;
};

}  // namespace OrvantaTest
