#pragma once
// The world of a game as the game manager drives it: the game's GameWorld behind the narrow
// GameSession interface, and the factory that makes such worlds for new, loaded and test games.

#include "host/GameSession.h"

#include "simulation/world/GameWorld.h"

#include <memory>

namespace Quill::Scripting {
class ScriptPassengers;
}

namespace Quill::Farlane {

class GameWorldSession : public GameSession {
public:
  // The fourth planet is where a new game's ship starts.
  static constexpr std::size_t StartPlanet = 3;
  static constexpr std::size_t ArrivalPlanet = 0;

  explicit GameWorldSession(std::unique_ptr<FarlaneBase::GameWorld> world);
  ~GameWorldSession() override;

  FarlaneBase::GameWorld& world() { return *mWorld; }

  void update(float realSeconds) override;
  double getGameTime() const override;
  void setClockSpeed(float speed) override;
  void setRunning(bool running) override;
  void setTutorialsEnabled(bool enabled) override;
  void save() override;
  SaveBytesSignal& savedSignal() override;
  void reportSaveNotWritten() override;
  bool systemSettings(std::int32_t systemIndex, FarlaneBase::SolarSystemRecord& settings) override;
  void generateSolarSystem(const FarlaneBase::SolarSystemRecord& settings, std::int32_t systemIndex,
                           const FailureDelegate* onFailure) override;
  void leaveSolarSystem() override;
  void startNewGame(GameMode::Enum mode) override;
  bool applyKeptSave(std::string* error) override;
  void showStartGuide() override;
  void beginDeparture(const FarlaneBase::SolarSystemCoordinate& destination) override;
  void enterHyperTunnel() override;
  void arriveInSolarSystem(const FarlaneBase::SolarSystemCoordinate& destination) override;
  std::uint32_t currentSystemSeed() const override;
  FarlaneBase::SolarSystemCoordinate currentCoordinate() const override;
  std::int32_t shipMovementState() const override;
  DockPlace::Enum orbitedPlace() const override;
  DockSignal& dockedSignal() override { return mDockedSignal; }
  PlainSignal& undockedSignal() override { return mUndockedSignal; }
  PlainSignal& fightStartedSignal() override;
  PlainSignal& fightEndedSignal() override;
  bool shipLostInFight() const override;
  bool checkTravelRequirements(std::vector<std::int32_t>& reasons) override;
  void stopShip() override;
  bool setCrewMemberState(std::int32_t slot, std::int32_t state) override;
  bool spawnQuest(const std::string& scriptPath, std::int32_t offers) override;
  double trajectoryEndTime() const override;
  FarlaneBase::Player* player() override;
  FarlaneBase::SpaceShip* playerShip() override;
  const FarlaneBase::SpaceShipCatalogue* shipCatalogue() const override;
  FarlaneBase::TimeKeeper* clock() override;
  FarlaneBase::PopupQueue* popups() override;
  FarlaneBase::GameWorld* gameWorld() override { return mWorld.get(); }
  void gatherReport(WorldReport& report) const override;

  static DockPlace::Enum PlaceOf(FarlaneBase::PlanetaryObject* planet);

private:
  void onOrbitEntered(FarlaneBase::PlanetaryObject* planet);
  void onOrbitLeft(FarlaneBase::PlanetaryObject* left, FarlaneBase::PlanetaryObject* destination);
  FarlaneBase::PlanetaryObject* planet(std::size_t index) const;

  std::unique_ptr<FarlaneBase::GameWorld> mWorld;
  bool mRunning = true;
  DockSignal mDockedSignal;
  PlainSignal mUndockedSignal;
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mOrbitEnteredCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject*)> mOrbitLeftCallback{0};
  std::unique_ptr<Scripting::ScriptPassengers> mScriptPassengers;
};

// Makes the worlds of games.
class GameWorldSessionFactory {
public:
  // The fixed choice every new galaxy makes for the start sector: its first system is of type 5
  // and its fourth planet carries traits 29 and 11.
  static FarlaneBase::GalaxySettings StartGalaxy(std::uint32_t seed);

  static std::unique_ptr<GameSession> CreateNew(std::uint32_t galaxySeed);
  // Null when the bytes are not a loadable save.
  static std::unique_ptr<GameSession> Load(const void* bytes, int size, std::uint32_t galaxySeed);
  // A world whose only use is generating solar systems over and over.
  static std::unique_ptr<GameSession> CreateForGenerationTest();
};

}  // namespace Quill::Farlane
