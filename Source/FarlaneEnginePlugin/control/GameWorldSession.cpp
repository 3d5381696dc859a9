/*
 * Wraps a FarlaneBase::GameWorld in the GameSession interface that the game manager drives. The
 * factory binds the world's static text, number and script-loader hooks, then builds, loads or
 * test-creates a world and hands it to a GameWorldSession. The session's constructor turns the
 * player ship's orbit signals into docked and undocked signals, points fading sounds at this
 * world's update signal and binds the scripts' game. The destructor undoes these before the world
 * is destroyed. Starting a game or applying a kept save connects the player's orbit handling and
 * random events last. Travel runs through beginDeparture, enterHyperTunnel and arriveInSolarSystem
 * in that order.
 */
#include "control/GameWorldSession.h"

#include "host/FadingSoundEvent.h"
#include "host/UISync.h"
#include "framework/LocaDatabase.h"
#include "scripting/LuaQuest.h"
#include "scripting/LuaRandomEvent.h"
#include "scripting/PlayerScriptPassengers.h"
#include "scripting/ScriptGame.h"
#include "control/SystemManager.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/RandomEventManager.h"
#include "simulation/world/TimeKeeper.h"
#include "simulation/world/TipQueue.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/ScriptManager.h"

#include <sstream>

namespace Quill::Farlane {

using FarlaneBase::GameWorld;

namespace {
// Each hook is a function paired with a context pointer; the context is ignored here, and the
// texts come from the UI registry.
const char* localizedText(void*, std::int32_t id) { return UISync::LocalizedText(id); }
const char* textByIdentifier(void*, const char* identifier) {
  // Without a loca database the hook returns an empty string, so callers never receive null.
  QuillBase::LocaDatabase* texts = UISync::mRegistry.locaDatabase;
  return texts ? texts->getLocalizedString(identifier) : "";
}
QuillBase::NumberStyle shownNumbers(void*) { return UISync::Numbers(); }

// Texts and the script loaders every world uses.
void bindWorldStatics() {
  // These are statics shared by every world, and each factory path calls this before a world is
  // built.
  GameWorld::LocalizedText = {&localizedText, nullptr};
  GameWorld::TextByIdentifier = {&textByIdentifier, nullptr};
  GameWorld::ShownNumbers = {&shownNumbers, nullptr};
  GameWorld::QuestScriptLoader = {&FarlaneBase::LuaQuest::Loader, nullptr};
  GameWorld::RandomEventScriptLoader = {&FarlaneBase::LuaRandomEvent::Loader, nullptr};
}

// A script's game-over popup closes into the main menu, as the fight's does.
void returnToMainMenu(void*) {
  // When no system manager exists, the request is dropped.
  if (SystemManager* system = SystemManager::Find()) system->scheduleReturnToMainMenu();
}
}  // namespace

// The callbacks are bound to this session before they are connected, so the first orbit signal
// already reaches it.
GameWorldSession::GameWorldSession(std::unique_ptr<GameWorld> world) : mWorld(std::move(world)) {
  mOrbitEnteredCallback.bind<&GameWorldSession::onOrbitEntered>(this);
  mOrbitLeftCallback.bind<&GameWorldSession::onOrbitLeft>(this);
  mOrbitEnteredCallback.connect(mWorld->mPlayerShip.mOrbitEnteredSignal);
  mOrbitLeftCallback.connect(mWorld->mPlayerShip.mOrbitLeftSignal);
  // Sound fades (ambience, station rooms, intercom) advance with this world's updates.
  FadingSoundEvent::WorldUpdateSignal = &mWorld->mUpdateSignal;
  // The running game of the scripts' module functions.
  Scripting::ScriptGame game;
  game.world = mWorld.get();
  game.textByIdentifier = {&textByIdentifier, nullptr};
  // The session owns the passengers object, so the pointer handed to the script game stays valid
  // until the destructor unbinds it.
  mScriptPassengers = std::make_unique<Scripting::PlayerScriptPassengers>(mWorld->mPlayer);
  game.passengers = mScriptPassengers.get();
  // The script game receives the world's character id counter as it stands here.
  game.characterIdCounter = mWorld->mScriptServices.characterIdCounter;
  // A script's traveller fight starts on this session's world.
  game.startFightWithTraveller =
      decltype(game.startFightWithTraveller)::bind<&GameWorld::startTravellerFight>(mWorld.get());
  Scripting::bindScriptGame(game);
  mWorld->mScriptServices.returnToMainMenu = {&returnToMainMenu, nullptr};
}

// The orbit callbacks are disconnected first so no signal reaches a half-destroyed session. The
// fade signal is cleared only if it still points at this world, because a newer session may have
// replaced it. The world is destroyed last.
GameWorldSession::~GameWorldSession() {
  mOrbitEnteredCallback.disconnectAll();
  mOrbitLeftCallback.disconnectAll();
  Scripting::unbindScriptGame(mWorld.get());
  if (FadingSoundEvent::WorldUpdateSignal == &mWorld->mUpdateSignal) FadingSoundEvent::WorldUpdateSignal = nullptr;
  mWorld.reset();
}

// A station wins over a cataport: a planet with both yields TradingStation. A null planet, or one
// with neither, yields None.
DockPlace::Enum GameWorldSession::PlaceOf(FarlaneBase::PlanetaryObject* planet) {
  if (!planet) return DockPlace::None;
  if (planet->tradingStation()) return DockPlace::TradingStation;
  return planet->isCataport() ? DockPlace::Cataport : DockPlace::None;
}

void GameWorldSession::onOrbitEntered(FarlaneBase::PlanetaryObject* planet) { mDockedSignal.emit(PlaceOf(planet)); }
// Both planets are ignored; any orbit exit counts as undocking.
void GameWorldSession::onOrbitLeft(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject*) {
  mUndockedSignal.emit();
}

// An index past the end yields null instead of reading out of range.
FarlaneBase::PlanetaryObject* GameWorldSession::planet(std::size_t index) const {
  const auto& planets = mWorld->mPlanetaryObjects;
  return index < planets.size() ? planets[index] : nullptr;
}

void GameWorldSession::update(float realSeconds) { mWorld->update(realSeconds); }
double GameWorldSession::getGameTime() const { return mWorld->getGameTime(); }
// The clock's speed field is written directly, with no further check.
void GameWorldSession::setClockSpeed(float speed) { mWorld->mClock.mSpeed = speed; }
// A pause holds the fight arena too; a decided fight stays stopped when the game resumes.
void GameWorldSession::setRunning(bool running) {
  // The flag is stored even when there is no world; the arena is touched only when a world exists.
  mRunning = running;
  if (!mWorld) return;
  if (running) mWorld->mSpacefightArena.resume();
  else mWorld->mSpacefightArena.pause();
}
void GameWorldSession::setTutorialsEnabled(bool enabled) { mWorld->mTipQueue.mEnabled = enabled; }
void GameWorldSession::save() { mWorld->save(); }
GameSession::SaveBytesSignal& GameWorldSession::savedSignal() { return mWorld->mGameSavedSignal; }
void GameWorldSession::reportSaveNotWritten() {
  mWorld->reportSaveFailure(FarlaneBase::GameWorld::SaveFailure::NotWritten);
}

// CurrentSystem stands for the current system's index. Any other index is still looked up in the
// current sector. For example, at sector (2,3), CurrentSystem resolves to (2,3,current index),
// while index 7 resolves to (2,3,7). When no record exists, the function returns false and leaves
// settings untouched.
bool GameWorldSession::systemSettings(std::int32_t systemIndex, FarlaneBase::SolarSystemRecord& settings) {
  const FarlaneBase::SolarSystemCoordinate& at = mWorld->mCurrentSolarSystem;
  const std::int32_t index = systemIndex == CurrentSystem ? at.systemIndex : systemIndex;
  const FarlaneBase::SolarSystemRecord* record = mWorld->getSolarSystemName(at.sectorX, at.sectorY, index);
  if (!record) return false;
  settings = *record;
  return true;
}

void GameWorldSession::generateSolarSystem(const FarlaneBase::SolarSystemRecord& settings, std::int32_t,
                                           const FailureDelegate* onFailure) {
  // An out-of-range type is logged and nothing is generated; the second parameter is unused.
  if (settings.type < 0 || settings.type >= FarlaneBase::kSolarSystemTypeCount) {
    hkvLog::Error("No solar system of type %d can be generated", settings.type);
    return;
  }
  FarlaneBase::SolarSystemGenerationTarget target = mWorld->generationTarget();
  FarlaneBase::SolarSystemGenerator::generateSolarSystem(target, settings,
                                                         mWorld->mEconomyTables.solarSystemType(settings.type),
                                                         onFailure ? *onFailure : FailureDelegate());
  // Every board refreshes in one frame a few days on, drawing scripts its first offers did not:
  // compiled here, off the frame, that frame only runs them. After the boards' first draws, so
  // that those run exactly as before.
  if (IVScriptManager* scripts = Vision::GetScriptManager()) {
    // Only the regular quest scripts are prepared.
    for (const FarlaneBase::QuestScriptEntry& entry : mWorld->mQuestScripts.regular())
      scripts->PrepareScriptFile(entry.scriptPath.c_str());
  }
}

void GameWorldSession::leaveSolarSystem() { mWorld->leaveSolarSystem(); }

// The order is: buy the entry ship and install its rooms, orbit the start planet, start the world,
// then enter the system. When the ship model is missing, the error is logged and the game still
// starts.
void GameWorldSession::startNewGame(GameMode::Enum mode) {
  FarlaneBase::Player& player = mWorld->mPlayer;
  if (const FarlaneBase::ShipModel* start = mWorld->mShipCatalogue.getShipModel(FarlaneBase::TempShips::EntryShip)) {
    player.buyShip(*start, false);
    mWorld->installShipModelRooms(FarlaneBase::TempShips::EntryShip);
  } else {
    hkvLog::Error("The start ship model is missing from the ship catalogue");
  }
  mWorld->mPlayerShip.enterOrbit(planet(StartPlanet));
  mWorld->startNewGame(static_cast<std::int32_t>(mode));
  mWorld->enterSolarSystem();
  // From now on the player follows its ship's dockings (crew environment, passengers).
  player.connectShipOrbitSignals();
  // Random events connect only after the game is set up, as in applyKeptSave.
  mWorld->mRandomEventManager.connectSignals();
}

// The kept save is released whether or not applying it succeeded. The player and event signals are
// connected only on success.
bool GameWorldSession::applyKeptSave(std::string* error) {
  const bool applied = mWorld->applySave(error);
  mWorld->releaseKeptSave();
  if (!applied) return false;
  mWorld->mPlayer.connectShipOrbitSignals();
  mWorld->mRandomEventManager.connectSignals();
  return true;
}

// The board is rebuilt only while the ship orbits a planet whose board is already initialised. It
// uses the fixed seed so the offers repeat from run to run. An offer count of zero or less becomes
// 1. The result is true in every case.
bool GameWorldSession::spawnQuest(const std::string& scriptPath, std::int32_t offers) {
  constexpr std::uint32_t kBoardSeed = 42;
  mWorld->mQuestScripts.replaceRegularScripts(scriptPath, GameWorld::QuestScriptLoader);
  FarlaneBase::PlanetaryObject* planet = mWorld->mPlayerShip.getOrbitedPlanet();
  if (planet && planet->getBulletinBoard().isInitialised()) {
    FarlaneBase::BulletinBoard& board = planet->getBulletinBoard();
    board.clearOffers();
    board.init(mWorld.get(), kBoardSeed, &mWorld->mPlayer, planet, offers > 0 ? offers : 1);
  }
  return true;
}

void GameWorldSession::showStartGuide() {
  // Tip 0 is shown before tip 1; only the second call passes true.
  mWorld->mTipQueue.showTip(0, false);
  mWorld->mTipQueue.showTip(1, true);
}

void GameWorldSession::beginDeparture(const FarlaneBase::SolarSystemCoordinate& destination) {
  mWorld->beginDeparture(destination);
  // Quest listeners are told after the departure has begun, so they see its state.
  mWorld->mPlayer.emitQuestsChanged();
}

void GameWorldSession::enterHyperTunnel() {
  FarlaneBase::Player& player = mWorld->mPlayer;
  // The tunnel is a flight: the crew works its flight plan and the passengers take their seats, as
  // an undocking would have had them (the ship never leaves an orbit here).
  player.setTaskEnvironment(FarlaneBase::TaskEnvironments::SpaceFlight);
  player.setPassengerState(FarlaneBase::Player::PassengerStates::Travelling);
  // The system is left only after the crew and passengers have been switched to flight.
  mWorld->leaveSolarSystem();
  mWorld->mPlayerShip.setMovementState(5);
}

// The arrival planet is looked up only after the system has been entered and its coordinate set.
void GameWorldSession::arriveInSolarSystem(const FarlaneBase::SolarSystemCoordinate& destination) {
  mWorld->enterSolarSystem();
  mWorld->setCurrentSolarSystem(destination.sectorX, destination.sectorY, destination.systemIndex);
  mWorld->mPlayerShip.enterOrbit(planet(ArrivalPlanet));
}

std::uint32_t GameWorldSession::currentSystemSeed() const {
  FarlaneBase::SolarSystemRecord record;
  // systemSettings is non-const, hence the cast. The result is 0 when no record exists for the
  // current system.
  return const_cast<GameWorldSession*>(this)->systemSettings(CurrentSystem, record) ? record.seed : 0u;
}

FarlaneBase::SolarSystemCoordinate GameWorldSession::currentCoordinate() const { return mWorld->mCurrentSolarSystem; }
std::int32_t GameWorldSession::shipMovementState() const { return mWorld->mPlayerShip.getMovementState(); }
DockPlace::Enum GameWorldSession::orbitedPlace() const { return PlaceOf(mWorld->mPlayerShip.getOrbitedPlanet()); }
GameSession::PlainSignal& GameWorldSession::fightStartedSignal() { return mWorld->mSpaceFightStartedSignal; }
GameSession::PlainSignal& GameWorldSession::fightEndedSignal() { return mWorld->mPlayer.mSpaceFightEndedSignal; }

bool GameWorldSession::shipLostInFight() const { return mWorld->isFightLost(); }

bool GameWorldSession::checkTravelRequirements(std::vector<std::int32_t>& reasons) {
  return mWorld->mPlayer.checkTravelRequirements(&reasons);
}

void GameWorldSession::stopShip() { mWorld->mPlayerShip.setMovementState(2); }

bool GameWorldSession::setCrewMemberState(std::int32_t slot, std::int32_t state) {
  // A slot that holds no CrewMember, or holds one that is not employed, yields false and changes
  // nothing.
  auto* member = dynamic_cast<FarlaneBase::CrewMember*>(mWorld->mPlayer.getCrewMember(slot));
  if (!member || !member->isEmployed()) return false;
  // The typed value goes on as it is; the crew member refuses a state that does not exist.
  member->setCrewState(static_cast<std::uint32_t>(state));
  return true;
}

double GameWorldSession::trajectoryEndTime() const {
  const FarlaneBase::Trajectory& trajectory = mWorld->mPlayerShip.getTrajectory();
  // The trajectory ends at its start time plus its duration; a start of 100.0 and a duration of
  // 2.5 give 102.5.
  return static_cast<double>(trajectory.mTotalDuration) + trajectory.mStartTime;
}

FarlaneBase::Player* GameWorldSession::player() { return &mWorld->mPlayer; }
FarlaneBase::SpaceShip* GameWorldSession::playerShip() { return &mWorld->mPlayerShip; }
const FarlaneBase::SpaceShipCatalogue* GameWorldSession::shipCatalogue() const { return &mWorld->mShipCatalogue; }
FarlaneBase::TimeKeeper* GameWorldSession::clock() { return &mWorld->mClock; }
FarlaneBase::PopupQueue* GameWorldSession::popups() { return &mWorld->mPopupQueue; }

void GameWorldSession::gatherReport(WorldReport& report) const {
  // A trait whose production has not succeeded for this long has its requirements unmet.
  constexpr double UnmetDays = 10.0;
  QuillBase::LocaDatabase* loca = UISync::mRegistry.locaDatabase;
  // Without a loca database, every name in the report is empty.
  auto text = [loca](std::int32_t id) { return std::string(loca ? loca->getLocalizedString(id) : ""); };
  const FarlaneBase::EconomyTables& tables = mWorld->mEconomyTables;
  const double now = mWorld->getGameTime();
  report.gameTime = now;
  // Exactly three ring counts are copied.
  for (int ring = 0; ring < 3; ++ring) report.ringPlanets[ring] = mWorld->mActiveSolarSystem.mRingPlanetCounts[ring];

  // There is one slot per trait index; only the slots that were counted reach the report.
  std::vector<WorldReport::Trait> traits(FarlaneBase::kPlanetTraitCount);
  report.goods.assign(FarlaneBase::kGoodCount, {});
  for (std::size_t g = 0; g < report.goods.size(); ++g)
    report.goods[g].name = text(tables.good(static_cast<std::int32_t>(g)).nameTextId);
  // The system's planets, the sun being the first body.
  const FarlaneBase::ActiveSolarSystem& system = mWorld->mActiveSolarSystem;
  for (std::size_t n = 0; n < system.getPlanetCount(); ++n) {
    FarlaneBase::PlanetaryObject* planet = system.getPlanet(n);
    if (!planet) continue;
    std::ostringstream block;
    planet->info(block, tables, loca, now);
    report.planetBlocks.push_back(block.str());
    for (std::size_t t = 0; t < planet->getTraitCount(); ++t) {
      const FarlaneBase::PlanetTrait* trait = planet->getTrait(t);
      // Null traits and indices outside the table are skipped, not counted.
      if (!trait || trait->traitIndex < 0 || trait->traitIndex >= FarlaneBase::kPlanetTraitCount) continue;
      WorldReport::Trait& entry = traits[static_cast<std::size_t>(trait->traitIndex)];
      entry.name = text(trait->nameTextId);
      ++entry.count;
      // For example, with now at 25 and the last production at 12, the gap of 13 exceeds 10, so
      // the trait counts as unmet.
      if (now - trait->lastProductionTime > UnmetDays) ++entry.older;
    }
    const FarlaneBase::TradingStation* station = planet->tradingStation();
    if (!station) continue;
    // The loop is bounded by both the station's entries and the good table, so a station with
    // extra entries cannot index past the goods.
    for (std::int32_t g = 0; g < station->entryCount() && g < FarlaneBase::kGoodCount; ++g) {
      const FarlaneBase::MarketEntry& market = station->entry(g);
      WorldReport::Good& good = report.goods[static_cast<std::size_t>(g)];
      good.stock += market.stock;
      // Any other stock type adds only to the stock total.
      if (market.stockType == FarlaneBase::StockType::Producer) ++good.produced;
      else if (market.stockType == FarlaneBase::StockType::Consumer) ++good.consumed;
      else if (market.stockType == FarlaneBase::StockType::Illegal) ++good.ignored;
    }
  }
  for (WorldReport::Trait& trait : traits)
    if (trait.count > 0) report.traits.push_back(std::move(trait));
  // Every trader slot gets an entry, and inactive traders get an empty block, so the list length
  // equals TraderCount.
  for (std::size_t slot = 0; slot < FarlaneBase::EconomySimulation::TraderCount; ++slot) {
    const FarlaneBase::Trader& trader = mWorld->mEconomy.trader(slot);
    WorldReport::Trader entry;
    entry.active = trader.state() != FarlaneBase::Trader::State::Inactive;
    if (entry.active) {
      std::ostringstream block;
      trader.describe(block);
      entry.block = block.str();
    }
    report.traders.push_back(std::move(entry));
  }
}

// ---- the factory ----

FarlaneBase::GalaxySettings GameWorldSessionFactory::StartGalaxy(std::uint32_t seed) {
  // A single rule fixes system 0 of sector (0,0), with the given type and trait presets in slot 3;
  // the seed goes into the settings.
  FarlaneBase::GalaxySettings settings;
  settings.mSeed = seed;
  FarlaneBase::GalaxyGenerationRule start;
  start.sectorX = 0;
  start.sectorY = 0;
  start.systemIndex = 0;
  start.type = 5;
  start.traitPresets[3] = {29, 11, -1, -1, -1};
  settings.mRules.push_back(start);
  return settings;
}

// The statics are bound before GameWorld::CreateNew runs.
std::unique_ptr<GameSession> GameWorldSessionFactory::CreateNew(std::uint32_t galaxySeed) {
  bindWorldStatics();
  return std::make_unique<GameWorldSession>(GameWorld::CreateNew(StartGalaxy(galaxySeed)));
}

std::unique_ptr<GameSession> GameWorldSessionFactory::Load(const void* bytes, int size, std::uint32_t galaxySeed) {
  bindWorldStatics();
  std::string error;
  std::unique_ptr<GameWorld> world =
      size > 0 ? GameWorld::Load(bytes, static_cast<std::size_t>(size), StartGalaxy(galaxySeed), &error) : nullptr;
  if (!world) {
    hkvLog::Warning("The save is not loadable: %s", error.empty() ? "empty" : error.c_str());
    return nullptr;
  }
  return std::make_unique<GameWorldSession>(std::move(world));
}

std::unique_ptr<GameSession> GameWorldSessionFactory::CreateForGenerationTest() {
  bindWorldStatics();
  // The test world is built with the argument 0.
  return std::make_unique<GameWorldSession>(GameWorld::CreateForGenerationTest(0));
}

}  // namespace Quill::Farlane
