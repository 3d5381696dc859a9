#pragma once
// What the game manager drives of the world of one game. The world implements it (directly or
// through a thin adapter); the game manager reaches the world through nothing else.

#include "host/GameMode.h"

#include "framework/Signal.h"
#include "simulation/planets/GalaxySector.h"
#include "simulation/world/SolarSystemCoordinate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {
class GameWorld;
class Player;
class PopupQueue;
class SpaceShip;
class SpaceShipCatalogue;
class TimeKeeper;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

// What the developer dump writes about the world; the world fills it, the game manager lays it out.
struct WorldReport {
  struct Trait {
    std::string name;
    int count = 0;
    int older = 0;  // carried for more than ten game days
  };
  struct Good {
    std::string name;
    float stock = 0.0f;
    int produced = 0;  // market state 0
    int consumed = 0;  // market state 1
    int ignored = 0;   // market state 3
  };
  struct Trader {
    bool active = false;
    std::string block;
  };
  double gameTime = 0.0;
  int ringPlanets[3] = {0, 0, 0};
  std::vector<std::string> planetBlocks;  // every planet but the first
  std::vector<Trait> traits;              // only those that occur
  std::vector<Good> goods;
  std::vector<Trader> traders;

  std::string format() const;
};

// Where the player's ship is docked, as the game speed and the views need it.
struct DockPlace {
  enum Enum { None = 0, TradingStation = 1, Cataport = 2 };
};

class GameSession {
public:
  using SaveBytesSignal = QuillBase::Signal<void (*)(const std::uint8_t*, std::size_t)>;
  using DockSignal = QuillBase::Signal<void (*)(DockPlace::Enum)>;
  using PlainSignal = QuillBase::Signal<void (*)()>;
  // Called on the generating thread with the name of a constraint that failed.
  using FailureDelegate = QuillBase::Delegate<void (*)(const char*)>;

  virtual ~GameSession() = default;

  // ---- the frame and the clock ----
  virtual void update(float realSeconds) = 0;
  virtual double getGameTime() const = 0;
  // Game seconds per real second; 0 while paused.
  virtual void setClockSpeed(float speed) = 0;
  // False while paused; also holds an active fight arena.
  virtual void setRunning(bool running) = 0;
  virtual void setTutorialsEnabled(bool enabled) = 0;

  // ---- saving ----
  // Raises savedSignal() with the serialised game, or nothing while the world is busy.
  virtual void save() = 0;
  virtual SaveBytesSignal& savedSignal() = 0;
  // The bytes of a save could not be written to the slot: the player is told (a popup).
  virtual void reportSaveNotWritten() = 0;

  // ---- generation (generateSolarSystem runs on a worker thread; nothing else runs meanwhile) ----
  // Generates the galaxy sector of the current coordinate and answers the record of its system
  // `systemIndex` (CurrentSystem: the current one); false when the sector has no such system.
  static constexpr std::int32_t CurrentSystem = -1;
  virtual bool systemSettings(std::int32_t systemIndex, FarlaneBase::SolarSystemRecord& settings) = 0;
  virtual void generateSolarSystem(const FarlaneBase::SolarSystemRecord& settings, std::int32_t systemIndex,
                                   const FailureDelegate* onFailure) = 0;
  // The test world leaves the system it generated, so the next run starts empty.
  virtual void leaveSolarSystem() = 0;

  // ---- after the first generation ----
  // New game: the start ship for free with its rooms, in orbit of the fourth planet (none when
  // there are three or fewer), the start money and quest, then the system is entered.
  virtual void startNewGame(GameMode::Enum mode) = 0;
  // Loaded game: the kept save is applied and then dropped. False (with the reason) when the save
  // was refused on the way: the world is then half-built and must not be played or saved.
  virtual bool applyKeptSave(std::string* error) = 0;
  // When the game is ready: the guide's first topic, then the second appended.
  virtual void showStartGuide() = 0;

  // ---- travel to another solar system ----
  // The current coordinate becomes the destination; departure and quests-changed are raised.
  virtual void beginDeparture(const FarlaneBase::SolarSystemCoordinate& destination) = 0;
  // The crew works in flight, passengers travel, the old system is left.
  virtual void enterHyperTunnel() = 0;
  // The new system is entered and made current; the ship enters the orbit of its first planet.
  virtual void arriveInSolarSystem(const FarlaneBase::SolarSystemCoordinate& destination) = 0;
  virtual std::uint32_t currentSystemSeed() const = 0;
  virtual FarlaneBase::SolarSystemCoordinate currentCoordinate() const = 0;

  // ---- the player's ship ----
  // 0 in orbit, 1 and 4 on a trajectory, 2 and 3 drifting, 5 in the hyper tube.
  virtual std::int32_t shipMovementState() const = 0;
  virtual DockPlace::Enum orbitedPlace() const = 0;
  virtual DockSignal& dockedSignal() = 0;
  virtual PlainSignal& undockedSignal() = 0;
  virtual PlainSignal& fightStartedSignal() = 0;
  virtual PlainSignal& fightEndedSignal() = 0;
  // The last fight destroyed the ship: the journey is over, whatever it still lacks to travel.
  virtual bool shipLostInFight() const = 0;
  // The player's travel requirement test: true when the ship may travel; else the reasons.
  virtual bool checkTravelRequirements(std::vector<std::int32_t>& reasons) = 0;
  // Stops the ship (movement state 2).
  virtual void stopShip() = 0;
  // Sets the crew state of the member in the crew slot; false when the slot holds no active member.
  virtual bool setCrewMemberState(std::int32_t slot, std::int32_t state) = 0;
  // The developer's quest test: the script becomes the only regular quest, and the board of the
  // orbited planet is drawn again with that many offers. False when no world takes it.
  virtual bool spawnQuest(const std::string& scriptPath, std::int32_t offers) { return false; }
  // Duration plus start time of the current trajectory, in game days.
  virtual double trajectoryEndTime() const = 0;

  // ---- members the console reaches (null where the world has none) ----
  virtual FarlaneBase::Player* player() = 0;
  virtual FarlaneBase::SpaceShip* playerShip() = 0;
  virtual const FarlaneBase::SpaceShipCatalogue* shipCatalogue() const = 0;
  virtual FarlaneBase::TimeKeeper* clock() = 0;
  virtual FarlaneBase::PopupQueue* popups() = 0;
  // The whole world, for the interface screens that mirror it (the fight screen too); null for a
  // world that is no GameWorld.
  virtual FarlaneBase::GameWorld* gameWorld() { return nullptr; }
  // The developer dump's data ("solarsystem.txt").
  virtual void gatherReport(WorldReport& report) const = 0;
};

}  // namespace Quill::Farlane
