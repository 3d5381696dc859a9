/*
 * Builds the game world: every member lives in one Parts object, and the world reaches each
 * through a reference bound in its constructor. The constructor then fills the static tables and
 * wires the clock, research, docking, fight and traveller signals in order. Load parses and checks
 * a save and keeps it. applySave then restores the player, research, crew, system, economy,
 * pirates, scripts, statistics, customs and loot in turn. The galaxy cache grows on demand:
 * looking up or revealing a sector generates it and registers its research projects. Fights asked
 * for while docking or busy wait in a single slot and then in a line drained once per real-time
 * frame.
 */
#include "simulation/world/GameWorld.h"

#include "framework/QuillLog.h"
#include "framework/Statistics.h"
#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewProfileSource.h"
#include "simulation/crew/RoomRobot.h"
#include "simulation/crew/Specials.h"
#include "simulation/crew/Task.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/RandomPirateContact.h"
#include "simulation/spacefight/SpaceFightDiplomacy.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/spacefight/WeaponTable.h"
#include "simulation/world/AchievementTracker.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/DescriptionSource.h"
#include "simulation/world/GalaxyCache.h"
#include "simulation/world/HexDirections.h"
#include "simulation/world/Player.h"
#include "simulation/world/PlayerInteriorOwner.h"
#include "simulation/world/PlayerShipHost.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/RandomEventManager.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchProject.h"
#include "simulation/world/ResearchTables.h"
#include "simulation/world/ResearchTaskLink.h"
#include "simulation/world/SpaceFightOpponent.h"
#include "simulation/world/TimeKeeper.h"
#include "simulation/world/TipQueue.h"
#include "simulation/world/WorldAchievements.h"
#include "simulation/world/WorldGenerationHost.h"
#include "framework/QuillRandom.h"
#include "framework/RecordFile.h"
#include "simulation/crew/Need.h"
#include "simulation/planets/SolarSystemGenerator.h"
#include "simulation/world/Quest.h"
#include "simulation/world/SavedValues.h"

#include "orvanta.pb.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <utility>

namespace Quill::FarlaneBase {

// Process-wide: set by CreateNew, CreateForGenerationTest and Load, and read by galaxy generation,
// system generation and writeSave.
std::int32_t GameWorld::WorldGenerationVersion = GameWorld::CurrentGenerationVersion;
std::int32_t GameWorld::LoadedSaveVersion = static_cast<std::int32_t>(GameWorld::CurrentSaveVersion);
TextLookup GameWorld::LocalizedText;
IdentifierTextLookup GameWorld::TextByIdentifier;
QuillBase::Delegate<QuillBase::NumberStyle (*)()> GameWorld::ShownNumbers;
QuestLoader GameWorld::QuestScriptLoader;
RandomEventLoader GameWorld::RandomEventScriptLoader;

namespace {

// The current time cut to 32 bits, so two seeds drawn in the same second are equal.
std::uint32_t CalendarSeed() { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr))); }

bool IsNone(const SolarSystemCoordinate& c) {
  return c.sectorX == SolarSystemCoordinate::None && c.sectorY == SolarSystemCoordinate::None &&
         c.systemIndex == SolarSystemCoordinate::None;
}

// Sectors far beyond any reachable by research would overflow the sector seed arithmetic.
bool IsValidSystem(const SolarSystemCoordinate& c) {
  // Both sector coordinates may reach GalaxyRadius on either side, inclusive; the system index
  // must lie in 0 to MaxSystems - 1.
  const auto inGalaxy = [](std::int32_t v) { return v >= -GameWorld::GalaxyRadius && v <= GameWorld::GalaxyRadius; };
  return inGalaxy(c.sectorX) && inGalaxy(c.sectorY) && c.systemIndex >= 0 && c.systemIndex < GalaxySector::MaxSystems;
}

// Always logs the reason; it is moved into the caller's string only when one is given.
void Fail(std::string* error, std::string reason) {
  QuillBase::quillLog(QuillBase::LogLevel::Error, "GameWorld: %s", reason.c_str());
  if (error) *error = std::move(reason);
}

}  // namespace

// Every member of the world, in the order it had when the world held them itself: built in this
// order, destroyed in reverse, each free to take the address of one declared after it.
struct GameWorld::Parts {
  explicit Parts(GameWorld& world);
  RoomServices roomServices(GameWorld& world);
  PlayerWorld playerWorld(GameWorld& world);
  NpcShipWorld npcShipWorld(GameWorld& world);

  TimeKeeper mClock;
  ActiveSolarSystem mActiveSolarSystem;
  EconomySimulation mEconomy;
  SpaceShip mPlayerShip;
  Research mPlayerResearch;
  // Bound to mPlayerResearch, which is declared and built before it.
  ResearchTaskLink mResearchTaskLink{mPlayerResearch};
  std::array<CrewMember, CrewSlotCount> mCrewMembers;
  Player mPlayer;
  SpaceShipCatalogue mShipCatalogue;
  TaskCatalogue mTaskCatalogue;
  ActivityCatalogue mActivityCatalogue;
  QuestScriptDatabase mQuestScripts;
  RandomEventDatabase mRandomEventScripts;
  WeaponTable mWeaponTable;
  EconomyTables mEconomyTables;
  ResearchTables mResearchTables;
  Statistics mStatistics;
  PopupQueue mPopupQueue;
  DescriptionSource mDescriptionSource;
  TipQueue mTipQueue;
  AchievementTracker mAchievementTracker;
  RakNetManager mRakNetManager;
  SpaceFightDiplomacy mSpaceFightDiplomacy;
  SpaceFightOpponent mSpaceFightOpponent;
  RandomEventManager mRandomEventManager;
  PirateManager mPirates;
  SolarTravellerPool mTravellerPool;
  SpacefightArena mSpacefightArena{mClock.mNextUpdateSignal, mClock.mSpaceFightStepSignal};
  HexDirections mHexDirections;

  ScriptServices mScriptServices;
  std::unique_ptr<SpaceShip> mPirateShip;
  RandomPirateContact mRandomPirateContact;
  Trajectory mFlightBeforeFight;
  PlainSignal mSpaceFightStartedSignal;
  SolarSystemChangedSignal mSolarSystemChangedSignal;
  PlainSignal mDepartureSignal;
  ResearchFinishedSignal mResearchFinishedSignal;
  GameSavedSignal mGameSavedSignal;
  std::uint32_t mGameSeed = 0;
  std::uint32_t mGameId = 0;
  GalaxySettings mGalaxySettings;
  // Starts true, so saves are refused and fights wait until startNewGame or applySave clears it; a
  // failed applySave leaves it set.
  bool mBusy = true;
  bool mBetweenSystems = false;
  SolarSystemCoordinate mCurrentSolarSystem;
  std::unique_ptr<OrvantaPB::Game> mKeptSave;
  QuillBase::Callback<void (*)(ResearchProject)> mResearchCallback{0};
  ResearchAppliedSignal mResearchAppliedSignal;
  QuillBase::Callback<void (*)(PlanetaryObject*)> mDockedCallback{-10};
  QuillBase::Callback<void (*)(PlanetaryObject*, PlanetaryObject*)> mUndockedCallback{-10};
  // onDockingBegun sets mDocking and onDocked clears it on the same orbit-entered signal. If
  // onDocked ran first, mDocking would stay true and every later fight request would wait.
  QuillBase::Callback<void (*)(PlanetaryObject*)> mDockingCallback{100};
  bool mDocking = false;
  // The first fight asked for while docking or busy; onDocked or the next update starts it.
  SolarTraveller* mFightAfterDocking = nullptr;
  // The other fights asked for on the same arrival (or load), in the order asked for: each begins
  // once the fight before it is cleaned up, looked for every frame while any waits.
  std::vector<SolarTraveller*> mFightsInLine;
  // Connected to the real-time signal only while mFightsInLine holds an enemy.
  QuillBase::Callback<void (*)(float)> mFightInLineCallback{0};
  static void startFightInLine(void* world, float);
  CustomsStep mCustomsStep = CustomsStep::None;
  bool mCustomsAfterLoad = false;
  std::vector<PlanetaryObject*> mPlanetaryObjects;
  GalaxyCache mGalaxyCache;
  UpdateSignal mUpdateSignal;
  bool mPirateShipUnlocked = false;
  std::vector<std::string> mUnloadedQuests;

  PlayerShipHost mShipHost;
  WorldGenerationHost mGenerationHost;
  QuillBase::Callback<void (*)(double)> mPlayerHourCallback{0};
  CharacterActivityCreators mActivityCreators;
  RoomTaskCreators mTaskCreators;
  std::uint32_t mCharacterIds = 0;
  CombatTaskCreators mCombatTaskCreators;
  SpecialMakers mSpecialMakers;
  RoomRobotCreator mRobotCreator{mClock};
  CrewProfileSource mProfileSource;
  PlayerInteriorOwner mInteriorOwner{mPlayer, mPlayerShip};
  WorldAchievements mAchievements;
  QuillBase::Callback<void (*)()> mPirateSpawnCallback{0};
  QuillBase::Callback<void (*)(std::int32_t)> mFightResultCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, bool, bool, float)> mEnemyDestroyedCallback{0};
  QuillBase::Callback<void (*)()> mArenaCleanedCallback{0};
  QuillBase::Callback<void (*)(SolarTraveller*)> mFightRequestCallback{0};
  QuillBase::Callback<void (*)(std::int32_t)> mScriptFightRelay{-1};
  QuillBase::Callback<void (*)(Pirate*)> mScriptPirateRelay{0};
  QuillBase::Callback<void (*)(Trader*)> mScriptTraderRelay{0};
  std::int32_t mTooltipKeys = 0;
};

// The world's names are not bound yet: only the parts' own members and the world's address are
// used while they are built.
GameWorld::Parts::Parts(GameWorld& world)
    : mPlayerShip(roomServices(world), &mShipCatalogue),
      mPlayer(mPlayerShip, playerWorld(world), 0.0f),
      mAchievementTracker(mAchievements, WorldAchievements::ProfileHooks()),
      mSpaceFightDiplomacy(&mEconomy, &mEconomyTables, mSpaceFightOpponent,
                           TextLookup::bind<&GameWorld::localizedText>(&world)),
      mTravellerPool(roomServices(world), &mShipCatalogue, npcShipWorld(world)),
      mShipHost(world),
      mGenerationHost(world),
      mActivityCreators(SupplyShipLookup::bind<&GameWorld::supplyShipOf>(&world)),
      mTaskCreators(SupplyShipLookup::bind<&GameWorld::supplyShipOf>(&world),
                    HackingShipLookup::bind<&GameWorld::hackingShipOf>(&world),
                    TaskResearchLookup::bind<&GameWorld::researchOf>(&world),
                    TextLookup::bind<&GameWorld::localizedText>(&world)),
      mCombatTaskCreators(&mClock, StationWorkerLookup::bind<&GameWorld::stationWorkerOf>(&world),
                          TextLookup::bind<&GameWorld::localizedText>(&world)),
      mSpecialMakers(&NeedSystem::ActivityChangedSignal, {}, TextLookup::bind<&GameWorld::localizedText>(&world)),
      mProfileSource(mCharacterIds, TextLookup::bind<&GameWorld::localizedText>(&world)),
      mAchievements(world) {}

// Each reference member is bound to the matching member of Parts, so mParts must be built before
// any of them.
GameWorld::GameWorld()
    : mParts(std::make_unique<Parts>(*this)),
      mClock(mParts->mClock),
      mActiveSolarSystem(mParts->mActiveSolarSystem),
      mEconomy(mParts->mEconomy),
      mPlayerShip(mParts->mPlayerShip),
      mPlayerResearch(mParts->mPlayerResearch),
      mResearchTaskLink(mParts->mResearchTaskLink),
      mCrewMembers(mParts->mCrewMembers),
      mPlayer(mParts->mPlayer),
      mShipCatalogue(mParts->mShipCatalogue),
      mTaskCatalogue(mParts->mTaskCatalogue),
      mActivityCatalogue(mParts->mActivityCatalogue),
      mQuestScripts(mParts->mQuestScripts),
      mRandomEventScripts(mParts->mRandomEventScripts),
      mWeaponTable(mParts->mWeaponTable),
      mEconomyTables(mParts->mEconomyTables),
      mResearchTables(mParts->mResearchTables),
      mStatistics(mParts->mStatistics),
      mPopupQueue(mParts->mPopupQueue),
      mDescriptionSource(mParts->mDescriptionSource),
      mTipQueue(mParts->mTipQueue),
      mAchievementTracker(mParts->mAchievementTracker),
      mRakNetManager(mParts->mRakNetManager),
      mSpaceFightDiplomacy(mParts->mSpaceFightDiplomacy),
      mSpaceFightOpponent(mParts->mSpaceFightOpponent),
      mRandomEventManager(mParts->mRandomEventManager),
      mPirates(mParts->mPirates),
      mTravellerPool(mParts->mTravellerPool),
      mSpacefightArena(mParts->mSpacefightArena),
      mHexDirections(mParts->mHexDirections),
      mScriptServices(mParts->mScriptServices),
      mPirateShip(mParts->mPirateShip),
      mRandomPirateContact(mParts->mRandomPirateContact),
      mFlightBeforeFight(mParts->mFlightBeforeFight),
      mSpaceFightStartedSignal(mParts->mSpaceFightStartedSignal),
      mSolarSystemChangedSignal(mParts->mSolarSystemChangedSignal),
      mDepartureSignal(mParts->mDepartureSignal),
      mResearchFinishedSignal(mParts->mResearchFinishedSignal),
      mGameSavedSignal(mParts->mGameSavedSignal),
      mGameSeed(mParts->mGameSeed),
      mGameId(mParts->mGameId),
      mGalaxySettings(mParts->mGalaxySettings),
      mBusy(mParts->mBusy),
      mBetweenSystems(mParts->mBetweenSystems),
      mCurrentSolarSystem(mParts->mCurrentSolarSystem),
      mKeptSave(mParts->mKeptSave),
      mResearchCallback(mParts->mResearchCallback),
      mResearchAppliedSignal(mParts->mResearchAppliedSignal),
      mDockedCallback(mParts->mDockedCallback),
      mUndockedCallback(mParts->mUndockedCallback),
      mDockingCallback(mParts->mDockingCallback),
      mDocking(mParts->mDocking),
      mFightAfterDocking(mParts->mFightAfterDocking),
      mCustomsStep(mParts->mCustomsStep),
      mCustomsAfterLoad(mParts->mCustomsAfterLoad),
      mPlanetaryObjects(mParts->mPlanetaryObjects),
      mGalaxyCache(mParts->mGalaxyCache),
      mUpdateSignal(mParts->mUpdateSignal),
      mPirateShipUnlocked(mParts->mPirateShipUnlocked),
      mUnloadedQuests(mParts->mUnloadedQuests),
      mShipHost(mParts->mShipHost),
      mGenerationHost(mParts->mGenerationHost),
      mPlayerHourCallback(mParts->mPlayerHourCallback),
      mActivityCreators(mParts->mActivityCreators),
      mTaskCreators(mParts->mTaskCreators),
      mCharacterIds(mParts->mCharacterIds),
      mCombatTaskCreators(mParts->mCombatTaskCreators),
      mSpecialMakers(mParts->mSpecialMakers),
      mRobotCreator(mParts->mRobotCreator),
      mProfileSource(mParts->mProfileSource),
      mInteriorOwner(mParts->mInteriorOwner),
      mAchievements(mParts->mAchievements),
      mPirateSpawnCallback(mParts->mPirateSpawnCallback),
      mFightResultCallback(mParts->mFightResultCallback),
      mEnemyDestroyedCallback(mParts->mEnemyDestroyedCallback),
      mArenaCleanedCallback(mParts->mArenaCleanedCallback),
      mFightRequestCallback(mParts->mFightRequestCallback),
      mScriptFightRelay(mParts->mScriptFightRelay),
      mScriptPirateRelay(mParts->mScriptPirateRelay),
      mScriptTraderRelay(mParts->mScriptTraderRelay),
      mTooltipKeys(mParts->mTooltipKeys) {
  // A default galaxy seed from the clock; Create replaces it with the settings' seed.
  mGalaxySettings.mSeed = CalendarSeed();
  mPlayerShip.setHost(&mShipHost, &mInteriorOwner);
  // The economy and the pirates share one traveller pool.
  mEconomy.assignTravellers(mTravellerPool);
  mPirates.assignTravellers(mTravellerPool);
  mEconomy.setWorld({&mActiveSolarSystem, &mShipCatalogue});
  PirateWorld pirates;
  pirates.system = &mActiveSolarSystem;
  pirates.catalogue = &mShipCatalogue;
  pirates.playerShip = &mPlayerShip;
  pirates.passengerCount = QuillBase::Delegate<std::int32_t (*)()>::bind<&Player::getNumberOfPassengers>(&mPlayer);
  // Read through a delegate at use time, so the pirates see the current cargo.
  pirates.cargoPaid = QuillBase::Delegate<float (*)()>::bind<&GameWorld::playerCargoPaid>(this);
  mPirates.setWorld(pirates);
  // Tables are filled before wire connects any signal.
  fillTables();
  wire();
}

GameWorld::~GameWorld() {
  // Disconnected first, so no update reaches members while they are torn down; the rest of Parts
  // goes in reverse declaration order after the body.
  mUpdateSignal.disconnectAll();
  // The arena's ships point at the pirate ship: the fight goes first.
  mSpacefightArena.cleanUp();
  mPirateShip.reset();
}

// Steps 29 to 35 of the construction: the static tables, each joining the description source.
void GameWorld::fillTables() {
  // The description source gets its lookup before any table registers with it.
  const TextLookup texts = TextLookup::bind<&GameWorld::localizedText>(this);
  mDescriptionSource.setLocalizedText(texts);
  CrewDataServices crew;
  crew.tooltipKeyCounter = &mDescriptionSource.mKeyCounter;
  crew.tooltipRequests = &mDescriptionSource.mRequestSignal;
  crew.texts = texts;
  // Each table draws tooltip keys from the shared counter, so the fill order decides which keys
  // its entries get. The activities are filled before the tasks, which take them, and the research
  // tables before the room projects and the ship catalogue, which read them.
  mActivityCatalogue.fill(crew, Need::Creators(), mActivityCreators.creators());
  mTaskCatalogue.fill(crew, mActivityCatalogue, mCombatTaskCreators.creators(mTaskCreators.creators()),
                      mSpecialMakers.creators());
  mWeaponTable.fill();
  mResearchTables.fill(mDescriptionSource.mKeyCounter, &mDescriptionSource.mRequestSignal, texts);
  mPlayerResearch.createRoomProjects(mResearchTables);
  mShipCatalogue.fill(mDescriptionSource.mKeyCounter, &mDescriptionSource.mRequestSignal, &mResearchTables, texts);
  mEconomyTables.setTextLookup(texts);
  mEconomyTables.fill(mDescriptionSource.mRequestSignal, mDescriptionSource.mKeyCounter);
  mTipQueue.setLocalizedText(texts);
}

// The connections between the clock, the world and its members, in this order.
void GameWorld::wire() {
  mClock.mHourSignal.connect(mActiveSolarSystem.mHourCallback);
  mUpdateSignal.connect(mClock.mUpdateCallback);
  // Each callback is bound before it is connected, so a signal never reaches an unbound callback.
  mPlayerHourCallback.bind<&Player::onHourTick>(&mPlayer);
  mClock.mHourSignal.connect(mPlayerHourCallback);
  joinCrew();
  mClock.mGameTimeSignal.connect(mPlayerShip.mTimeCallback);
  mClock.mDaySignal.connect(mPlayerShip.interior().mAgeingCallback);
  mResearchCallback.bind<&GameWorld::onResearchProjectFinished>(this);
  mPlayerResearch.mProjectFinishedSignal.connect(mResearchCallback);
  mDockingCallback.bind<&GameWorld::onDockingBegun>(this);
  mPlayerShip.mOrbitEnteredSignal.connect(mDockingCallback);
  mDockedCallback.bind<&GameWorld::onDocked>(this);
  mPlayerShip.mOrbitEnteredSignal.connect(mDockedCallback);
  mUndockedCallback.bind<&GameWorld::onUndocked>(this);
  mPlayerShip.mOrbitLeftSignal.connect(mUndockedCallback);
  mPirateSpawnCallback.bind<&GameWorld::spawnPirateShip>(this);
  mPlayer.mPirateSpawnSignal.connect(mPirateSpawnCallback);
  mFightResultCallback.bind<&GameWorld::onSpaceFightResult>(this);
  mSpacefightArena.mSpaceFightFinishedSignal.connect(mFightResultCallback);
  mEnemyDestroyedCallback.bind<&AchievementTracker::onEnemyShipDestroyed>(&mAchievementTracker);
  mSpacefightArena.mEnemyShipDestroyedSignal.connect(mEnemyDestroyedCallback);
  mArenaCleanedCallback.bind<&GameWorld::releasePirateShip>(this);
  mSpacefightArena.mCleanedUpSignal.connect(mArenaCleanedCallback);
  mFightRequestCallback.bind<&GameWorld::startTravellerFight>(this);
  // Only bound here; startTravellerFight connects it when an enemy joins the line.
  mParts->mFightInLineCallback.delegate = {&Parts::startFightInLine, this};
  // A reached traveller goes to both the pirates' encounter handler and the economy's trader
  // selection.
  mPlayer.mTravellerReachedSignal.connect(mPirates.mEncounterCallback);
  mPlayer.mTravellerReachedSignal.connect(mEconomy.mSelectionCallback);
  bindScriptServices();
  // An engaged pirate or a met trader is fought at once.
  mPirates.mPirateEngagedSignal.connect(mFightRequestCallback);
  mEconomy.mTraderSelectedSignal.connect(mFightRequestCallback);
}

// The delegates are bound to the owning world and are called only later, once the world is
// complete.
NpcShipWorld GameWorld::Parts::npcShipWorld(GameWorld& owner) {
  NpcShipWorld world;
  world.gameTime = QuillBase::Delegate<double (*)()>::bind<&GameWorld::getGameTime>(&owner);
  world.systemCentre = &mActiveSolarSystem.mSun;
  world.findTraveller =
      QuillBase::Delegate<MovingSolarObject* (*)(std::uint32_t)>::bind<&GameWorld::findTravellerBody>(&owner);
  return world;
}

double GameWorld::getGameTime() const { return mClock.getGameTime(); }
SolarTraveller* GameWorld::findSolarTraveller(std::uint32_t id, std::int32_t kind) {
  return mTravellerPool.findBySeed(id, kind);
}
MovingSolarObject* GameWorld::findTravellerBody(std::uint32_t id) { return findSolarTraveller(id); }
// Only the player and the world are set; NPC tasks see no ship here.
TaskOwnerContext GameWorld::npcContext() { return {nullptr, nullptr, &mPlayer, nullptr, nullptr, this}; }

// The sum of every cargo packet's total price; 0 with no cargo.
float GameWorld::playerCargoPaid() const {
  float paid = 0.0f;
  for (const CargoPacket& packet : mPlayer.getCargo()) paid += packet.totalPrice;
  return paid;
}

std::unique_ptr<GameWorld> GameWorld::Create(const GalaxySettings& settings, const SolarSystemCoordinate& coordinate) {
  auto world = std::make_unique<GameWorld>();
  // The boards' refresh counts start over with each game, as in a fresh program: what an earlier
  // game of this program drew must not change what a Continue offers.
  BulletinBoard::sRandom.seed(BulletinBoard::ConstructionSeed);
  world->mGameSeed = settings.mSeed;
  world->mGalaxySettings = settings;
  world->seedForGame(settings.mSeed);
  // A fresh id for every game; Load replaces it with the saved one when the save has it.
  world->mGameId = QuillBase::QuillRandom(CalendarSeed()).nextUInt();
  world->mEconomy.addGoods(world->mEconomyTables);
  // With no coordinate, sector (0, 0) is generated as Researched, which also generates each
  // missing neighbour one state lower. A loaded coordinate adds no sector here.
  if (IsNone(coordinate)) {
    world->addGalaxySector(0, 0, ResearchState::Researched);
    world->mCurrentSolarSystem = {0, 0, 0};
  } else {
    world->mCurrentSolarSystem = coordinate;
  }
  return world;
}

std::unique_ptr<GameWorld> GameWorld::CreateNew(const GalaxySettings& settings) {
  // Reset because an earlier Load in this process may have lowered it.
  WorldGenerationVersion = CurrentGenerationVersion;
  return Create(settings, SolarSystemCoordinate{});
}

std::unique_ptr<GameWorld> GameWorld::CreateForGenerationTest(std::int32_t mode) {
  const std::uint32_t now = CalendarSeed();
  WorldGenerationVersion = CurrentGenerationVersion;
  auto world = std::make_unique<GameWorld>();
  world->mCurrentSolarSystem = {0, 0, 0};
  // An epic quest test uses the fixed EpicQuestSeed for the scheduler; any other mode uses the
  // clock.
  world->seedForGame(mode == WorldStartMode::NewEpicQuestGame ? EpicQuestSeed : now);
  world->mEconomy.addGoods(world->mEconomyTables);
  return world;
}

void GameWorld::seedForGame(std::uint32_t schedulerSeed) {
  // The manager is seeded and given the world before the pools exist; the pools are reseeded only
  // after they are filled.
  mRandomEventManager.seed(schedulerSeed);
  mRandomEventManager.setWorld(this, &mPlayer);
  mQuestScripts.fill(QuestScriptLoader);
  mRandomEventScripts.fillScriptPools(RandomEventScriptLoader);
  mRandomEventManager.reseedScriptPools();
}

void GameWorld::update(float realSeconds) {
  // The fight a quest asked for while the world was loading, unless its enemy went meanwhile.
  if (mFightAfterDocking && !mDocking) {
    // Cleared before the fight starts, so a fight request made during the start does not find it
    // still set. An enemy already back in the pool is dropped.
    SolarTraveller* enemy = std::exchange(mFightAfterDocking, nullptr);
    if (!mTravellerPool.isFree(enemy)) startTravellerFight(enemy);
  }
  // The deferred fight is handled before the frame's update signal.
  mUpdateSignal.emit(realSeconds);
}

GalaxyGeneration GameWorld::galaxyGeneration() const {
  GalaxyGeneration galaxy;
  galaxy.seed = mGalaxySettings.mSeed;
  galaxy.overrides = mGalaxySettings.mRules;
  galaxy.worldGenerationVersion = WorldGenerationVersion;
  galaxy.texts = LocalizedText;
  return galaxy;
}

// The galaxy cache.

void GameWorld::addGalaxySector(std::int32_t x, std::int32_t y, std::int32_t state) {
  GalaxySector generated;
  SolarSystemGenerator::createGalaxySector(galaxyGeneration(), mEconomyTables, generated, x, y);
  // The reference stays valid while revealNeighbourSectors appends more sectors, because the cache
  // is a deque.
  GalaxySector& sector = mGalaxyCache.append(std::move(generated));
  switch (state) {
    case ResearchState::NotAvailable:
      sector.state = ResearchState::NotAvailable;
      break;
    case ResearchState::Discovered:
      sector.state = ResearchState::Discovered;
      // A Discovered sector only registers its research; a Researched one also finishes its sector
      // project when one was found.
      registerSectorResearch(sector);
      revealNeighbourSectors(x, y, ResearchState::Discovered);
      break;
    case ResearchState::Researched: {
      sector.state = ResearchState::Researched;
      if (const ResearchProject* project = registerSectorResearch(sector)) mPlayerResearch.finishProject(*project);
      revealNeighbourSectors(x, y, ResearchState::Researched);
      break;
    }
    default:
      sector.state = state;
      break;
  }
}

GalaxySector& GameWorld::setSolarSystemState(GalaxySector& sector, std::int32_t state) {
  // Setting the same state again does nothing. Only Discovered and Researched act; any other state
  // leaves the sector untouched.
  if (sector.state == state) return sector;
  if (state == ResearchState::Discovered) {
    sector.state = state;
    registerSectorResearch(sector);
    revealNeighbourSectors(sector.x, sector.y, state);
  } else if (state == ResearchState::Researched) {
    sector.state = state;
    // Registers nothing; it finishes the sector's project only when one is already there.
    if (const ResearchProject* project = mPlayerResearch.findSectorProject(sector.x, sector.y))
      mPlayerResearch.finishProject(*project);
    revealNeighbourSectors(sector.x, sector.y, state);
  }
  return sector;
}

GalaxySector* GameWorld::revealNeighbourSectors(std::int32_t x, std::int32_t y, std::int32_t state) {
  // NotAvailable reveals nothing and returns null; otherwise the result is the last neighbour
  // visited.
  if (state == ResearchState::NotAvailable) return nullptr;
  GalaxySector* last = nullptr;
  for (const SectorCoordinate& n : HexDirections::Neighbours(x, y)) {
    GalaxySector* neighbour = mGalaxyCache.find(n.x, n.y);
    if (!neighbour) {
      // A new neighbour is generated one state lower, which may in turn generate its own
      // neighbours.
      addGalaxySector(n.x, n.y, state - 1);
      neighbour = mGalaxyCache.find(n.x, n.y);
    } else if (neighbour->state == ResearchState::NotAvailable && state == ResearchState::Researched) {
      setSolarSystemState(*neighbour, ResearchState::Discovered);
    }
    last = neighbour;
  }
  return last;
}

const ResearchProject* GameWorld::registerSectorResearch(const GalaxySector& sector) {
  ResearchProject project;
  project.type = ResearchType::GalaxySector;
  project.key = -1;
  // The sector project has key -1 and no system index; the ring projects carry the system.
  project.coordinate = {sector.x, sector.y, SolarSystemCoordinate::None};
  project.name = sector.label;
  project.initialTime = project.remainingTime = SectorResearchTime;
  mPlayerResearch.addProject(project);

  const bool ringScan = mPlayerShip.hasResearchFlag(RingScanResearch);
  // One sector project plus three ring projects per system: a sector of 4 systems adds 1 + 12
  // projects.
  for (std::int32_t system = 0; system < sector.count; ++system) {
    for (std::int32_t ring = 0; ring < 3; ++ring) {
      ResearchProject rings;
      rings.type = ResearchType::SolarSystemRing;
      rings.key = ring;
      rings.coordinate = {sector.x, sector.y, system};
      const char* name = localizedText(RingNameTexts[ring]);
      rings.name = name ? name : "";
      rings.initialTime = RingResearchTimes[ring];
      // With the ring scan, rings 1 and 2 start with no time left while ring 0 keeps its full
      // time; the initial time stays full for all three.
      rings.remainingTime = ringScan && ring > 0 ? 0.0f : RingResearchTimes[ring];
      mPlayerResearch.addProject(rings);
    }
  }
  // The project as the research holds it, not the local copy; null when it was not stored.
  return mPlayerResearch.findSectorProject(sector.x, sector.y);
}

void GameWorld::applySectorResearch(const ResearchProject& project) {
  if (project.type != ResearchType::GalaxySector) return;
  const std::int32_t x = project.coordinate.sectorX;
  const std::int32_t y = project.coordinate.sectorY;
  // A sector not yet in the cache is generated straight as Researched.
  if (GalaxySector* sector = mGalaxyCache.find(x, y)) setSolarSystemState(*sector, ResearchState::Researched);
  else addGalaxySector(x, y, ResearchState::Researched);
}

const SolarSystemRecord* GameWorld::getSolarSystemName(std::int32_t x, std::int32_t y, std::int32_t systemIndex) {
  const GalaxySector* sector = mGalaxyCache.find(x, y);
  if (!sector) {
    // A missing sector is generated unavailable, so a name lookup never leaves a hole in the
    // cache.
    addGalaxySector(x, y, ResearchState::NotAvailable);
    sector = mGalaxyCache.find(x, y);
  }
  // Null for a negative index or one at or past the sector's system count.
  if (!sector || systemIndex < 0 || systemIndex >= sector->count) return nullptr;
  return &sector->systems[static_cast<std::size_t>(systemIndex)];
}

void GameWorld::collectSectorsInRings(std::vector<GalaxySector*>& result, std::int32_t centreX, std::int32_t centreY,
                                      std::int32_t firstRing, std::int32_t lastRing) {
  const CubeCoordinate centre = HexDirections::ToCube({centreX, centreY});
  std::vector<CubeCoordinate> ring;
  // A negative first ring starts at 0. A last ring below the first adds nothing.
  for (std::int32_t radius = std::max(firstRing, 0); radius <= lastRing; ++radius) {
    ring.clear();
    mHexDirections.getRing(ring, centre, radius);
    for (const CubeCoordinate& position : ring) {
      const SectorCoordinate s = HexDirections::ToSector(position);
      GalaxySector* sector = mGalaxyCache.find(s.x, s.y);
      if (!sector) {
        addGalaxySector(s.x, s.y, ResearchState::NotAvailable);
        sector = mGalaxyCache.find(s.x, s.y);
      }
      // Pointers into the deque stay valid while later sectors are appended.
      result.push_back(sector);
    }
  }
}

// Services.

void GameWorld::beginDeparture(const SolarSystemCoordinate& destination) {
  // The coordinate is already the destination's while the ship is between systems; save refuses to
  // store that state.
  mCurrentSolarSystem = destination;
  mBetweenSystems = true;
  mDepartureSignal.emit();
}

void GameWorld::setCurrentSolarSystem(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) {
  mCurrentSolarSystem = {sectorX, sectorY, systemIndex};
  mBetweenSystems = false;
  // Rings are marked before the changed signal, so its listeners see the new system's researched
  // rings.
  applyRingResearch();
  mSolarSystemChangedSignal.emit(sectorX, sectorY, systemIndex);
  mPlayer.emitQuestsChanged();
  raiseAchievementEvent(SolarSystemEnteredEvent);
}

void GameWorld::applyRingResearch() {
  for (std::int32_t ring = 0; ring < 3; ++ring) {
    const int n = mPlayerResearch.findProject(ResearchType::SolarSystemRing, ring, mCurrentSolarSystem.sectorX,
                                              mCurrentSolarSystem.sectorY, mCurrentSolarSystem.systemIndex);
    // Rings with no project, or an unfinished one, stay unmarked.
    if (n < 0) continue;
    if (mPlayerResearch.projects(ResearchType::SolarSystemRing)[static_cast<std::size_t>(n)].isFinished())
      mActiveSolarSystem.markRingResearched(ring);
  }
}

void GameWorld::leaveSolarSystem() {
  // The NPCs and planets of the left system are dropped; the active system is cleared last.
  mPlayerShip.setMovementState(SpaceShip::MovementState::Drift);
  mEconomy.reset();
  mPirates.reset();
  mTravellerPool.clearSystemTravellers();
  mPlanetaryObjects.clear();
  mActiveSolarSystem.clear();
}

void GameWorld::enterSolarSystem() {
  const std::size_t planets = mActiveSolarSystem.getPlanetCount();
  mEconomy.initialize(npcContext(), mClock.mDaySignal, mClock.mGameTimeSignal);
  // Traders start only when the planet count yields at least one.
  if (const std::int32_t traders = traderCountForPlanets(planets); traders > 0)
    mEconomy.startTraders(traders, TempShips::CargoFreighterLvl1);
  mPirates.initialize(mClock.mHourSignal, mClock.mGameTimeSignal, npcContext());
  mPirates.spawnPirates(pirateCountForPlanets(planets), TempShips::PirateShipSmall);
}

void GameWorld::linkStationActivities() {
  for (std::size_t n = 0; n < mPlanetaryObjects.size(); ++n) {
    PlanetaryObject* body = mPlanetaryObjects[n];
    // The first body uses its cataport environment; each later one uses its station environment.
    SpaceStationEnvironment& places = n == 0 ? body->getCataportEnvironment() : body->getStationEnvironment();
    places.mOwnerPlanet = body;
    places.mCatalogue = &mActivityCatalogue;
    places.createActivities();
  }
}

SolarSystemGenerationTarget GameWorld::generationTarget() {
  SolarSystemGenerationTarget target;
  target.sun = &mActiveSolarSystem.mSun;
  target.economy = &mEconomy;
  target.taskCatalogue = &mTaskCatalogue;
  target.activityCatalogue = &mActivityCatalogue;
  target.shipCatalogue = &mShipCatalogue;
  target.hourSignal = &mClock.mHourSignal;
  target.planetaryObjects = &mPlanetaryObjects;
  target.texts = LocalizedText;
  target.host = &mGenerationHost;
  target.profileSource = &mProfileSource;
  target.worldGenerationVersion = WorldGenerationVersion;
  return target;
}

bool GameWorld::generateCurrentSolarSystem(SolarSystemGenerator::DebugCallback debug) {
  const SolarSystemRecord* record =
      getSolarSystemName(mCurrentSolarSystem.sectorX, mCurrentSolarSystem.sectorY, mCurrentSolarSystem.systemIndex);
  // The type is checked before it indexes the system-type table; an unknown system logs and
  // generates nothing.
  if (!record || record->type < 0 || record->type >= kSolarSystemTypeCount) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "GameWorld: no solar system at (%d, %d, %d) to generate",
                        mCurrentSolarSystem.sectorX, mCurrentSolarSystem.sectorY, mCurrentSolarSystem.systemIndex);
    return false;
  }
  SolarSystemGenerationTarget target = generationTarget();
  SolarSystemGenerator::generateSolarSystem(target, *record, mEconomyTables.solarSystemType(record->type), debug);
  return true;
}

void GameWorld::onResearchProjectFinished(ResearchProject project) {
  // Each handled type finds the stored project's position; any other type returns with no signal
  // or event.
  int position = -1;
  switch (project.type) {
    case ResearchType::GalaxySector:
      position = mPlayerResearch.findProject(project.type, project.key, project.coordinate.sectorX,
                                             project.coordinate.sectorY, project.coordinate.systemIndex);
      applySectorResearch(project);
      break;
    case ResearchType::Rooms: {
      position = mPlayerResearch.findProject(project.type, project.key, project.coordinate.sectorX,
                                             project.coordinate.sectorY, project.coordinate.systemIndex);
      std::vector<const ResearchTechnology*> technologies;
      // Collects the technologies this material completes; each is applied and then its room types
      // are offered.
      mResearchTables.markMaterialResearched(project.key, technologies);
      bool handled = false;
      for (const ResearchTechnology* technology : technologies) {
        applyTechnology(technology->key);
        std::vector<const RoomType*> types;
        mShipCatalogue.getRoomTypesOfResearch(technology->key, types);
        for (const RoomType* type : types) {
          // Types with no text key are skipped.
          if (!type || type->mTextKey == 0) continue;
          // The ship's rooms are upgraded only when it already has a room of this kind.
          if (mPlayerShip.interior().hasRoomsOfKind(type->mKind, 1, true)) mPlayerShip.interior().upgradeRooms(*type);
          mResearchAppliedSignal.emit(technology->key, type);
          for (PlanetaryObject* body : mPlanetaryObjects)
            if (Shipyard* shipyard = body->getShipyard()) shipyard->updateRoomTypeOffer(type, 1.0f);
          handled = true;
        }
      }
      // Announced once, after all types, and only when at least one type was handled.
      if (handled) announceShipyardChange();
      break;
    }
    case ResearchType::SolarSystemRing:
      position = mPlayerResearch.findProject(project.type, project.key, project.coordinate.sectorX,
                                             project.coordinate.sectorY, project.coordinate.systemIndex);
      mActiveSolarSystem.markRingResearched(project.key);
      break;
    default:
      return;
  }
  // A project the research does not hold raises no signal and no event.
  if (position < 0) return;
  // A local copy is passed, so the pointer that listeners get does not point into the research's
  // own list.
  const ResearchProject stored = mPlayerResearch.projects(project.type)[static_cast<std::size_t>(position)];
  mResearchFinishedSignal.emit(&stored);
  raiseAchievementEvent(ResearchFinishedEvent);
}

void GameWorld::applyTechnology(std::int32_t technology) {
  mPlayerShip.applyResearch(technology);
  if (technology == ResearchTables::TechnologyKey::QuickTech) mPlayerResearch.setQuickTech();
  // The solar unlock finishes the projects of the current system.
  if (technology == ResearchTables::TechnologyKey::SolarUnlock)
    mPlayerResearch.completeSectorProjects(mCurrentSolarSystem.sectorX, mCurrentSolarSystem.sectorY,
                                           mCurrentSolarSystem.systemIndex);
}

void GameWorld::reapplyResearch() {
  // Copies of the lists are iterated, so changes that replay makes to the research lists do not
  // disturb the loop. Rooms replay with their signals and events, then rings, then sectors.
  const std::vector<ResearchProject> rooms = mPlayerResearch.projects(ResearchType::Rooms);
  for (const ResearchProject& project : rooms)
    if (project.isFinished()) onResearchProjectFinished(project);
  applyRingResearch();
  const std::vector<ResearchProject> sectors = mPlayerResearch.projects(ResearchType::GalaxySector);
  for (const ResearchProject& project : sectors)
    if (project.isFinished()) applySectorResearch(project);
}

// The campaign's reward is an achievement.
void GameWorld::unlockReward(std::int32_t reward) {
  // Only the campaign reward reaches the tracker; every reward but the pirate ship stops here.
  if (reward == GameReward::FinishedCampaign) mAchievementTracker.unlockReward(reward);
  if (reward != GameReward::UnlockPirateShipI) return;
  const ShipModel* pirateShip = mShipCatalogue.getShipModel(PirateShipModel);
  for (PlanetaryObject* body : mPlanetaryObjects) {
    Shipyard* shipyard = body->getShipyard();
    // Offered only at planets that have both a shipyard and a trading station.
    if (shipyard && body->tradingStation()) shipyard->addShipModelOffer(pirateShip, 1.0f);
  }
  mPirateShipUnlocked = true;
  announceShipyardChange();
}

void GameWorld::announceShipyardChange() {
  PlanetaryObject* planet = mPlayerShip.getOrbitedPlanet();
  // Only a shipyard at the orbited planet hears of it.
  if (planet && planet->getShipyard()) mPlayerShip.mShipyardOfferSignal.emit(planet);
}

void GameWorld::installShipModelRooms(std::int32_t shipModel) {
  for (int slot = 0; slot < SpaceShipCatalogue::StartRoomSlots; ++slot) {
    const StartRoomPlacement& placement = mShipCatalogue.startRoom(shipModel, slot);
    // A slot with column or row -1 holds no room; the kind's current type, after any research
    // upgrades, is installed.
    if (placement.mColumn == -1 || placement.mRow == -1) continue;
    const RoomType* type = mShipCatalogue.getCurrentRoomType(placement.mKind);
    if (!type) continue;
    mPlayerShip.interior().addRoom(placement.mColumn, placement.mRow, *type, true);
  }
}

void GameWorld::startNewGame(std::int32_t mode) {
  // Every mode gets the start capital and fresh statistics; only campaign and epic-quest modes go
  // on to a start quest.
  mPlayer.addMoney(StartCapital, TransactionType::StartCapital);
  mStatistics.open(statisticsContext());
  mBusy = false;
  // A new game begins docked, never at customs.
  mCustomsStep = CustomsStep::None;
  mCustomsAfterLoad = false;
  if (mode != WorldStartMode::NewCampaignGame && mode != WorldStartMode::NewEpicQuestGame) return;
  LuaBaseContext context;
  context.world = this;
  // The start planet is set only while the ship orbits one.
  if (PlanetaryObject* planet = mPlayerShip.getOrbitedPlanet()) context.startPlanet = planet->getIndex();
  std::unique_ptr<Quest> quest;
  if (mode == WorldStartMode::NewCampaignGame) {
    quest = mQuestScripts.campaign().create(mGameSeed, context);
    if (quest) quest->initSolarRequirements(-1);
  } else {
    // The epic quest starts with the start system's middle ring already explored.
    const std::vector<ResearchProject>& rings = mPlayerResearch.projects(ResearchType::SolarSystemRing);
    if (rings.size() > 1) {
      ResearchProject middle = rings[1];
      mPlayerResearch.finishProject(middle);
      // The copy is zeroed before the emit, so listeners see it finished; the emit reaches
      // onResearchProjectFinished, which marks the ring.
      middle.remainingTime = middle.remainingSecondValue = 0.0f;
      mPlayerResearch.mProjectFinishedSignal.emit(middle);
    }
    quest = mQuestScripts.epic().create(mGameSeed, context);
  }
  // Without its quest the game still starts; the failure is only logged.
  if (!quest) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "GameWorld: the start quest of game mode %d cannot be loaded", mode);
    return;
  }
  // The raw pointer is taken before the player takes ownership. Base values are set before the
  // quest is added, and the script is kicked off only after.
  Quest* started = quest.get();
  started->initScriptBaseValues();
  mPlayer.addQuest(std::move(quest));
  started->kickOffScript();
}

// Save and load.

// A record that could not be read back is not handed out: it would replace a readable slot.
// So is a record that the load would refuse: every later load of the slot would refuse it, and
// the game the player last saved would be gone.
int GameWorld::save() {
  // A fight cannot be stored, nor a ship between systems (the coordinate is already the
  // destination's, the planets still the left system's), nor the wreck a lost fight leaves: the
  // save before it stays the one to continue from. A decided fight is over for the world, and is
  // kept with its decision even while its loot screen is open.
  if (mBusy || mBetweenSystems || isFightUndecided() || isFightLost()) return 0;
  OrvantaPB::Game game;
  writeSave(game);
  // The check that Load applies, run on the freshly written message.
  if (QuillBase::LoadResult values = CheckSavedValues(game); !values) {
    QuillBase::quillLog(QuillBase::LogLevel::Error,
                        "The game is not saved, its load would refuse it (%s); the previous save is kept",
                        values.reason().c_str());
    reportSaveFailure(SaveFailure::Refused);
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  if (!QuillBase::RecordFile::serialize(game, bytes)) {
    reportSaveFailure(SaveFailure::Refused);
    return 0;
  }
  // The bytes reach listeners only through this signal; the result is 0 on every path.
  mGameSavedSignal.emit(bytes.data(), bytes.size());
  return 0;
}

void GameWorld::reportSaveFailure(SaveFailure failure) {
  auto text = [this](std::int32_t id) {
    const char* found = localizedText(id);
    return std::string(found ? found : "");
  };
  const std::string title = text(SaveFailedTitleText);
  // Any failure other than Refused shows the not-written text.
  const std::string message = text(failure == SaveFailure::Refused ? SaveRefusedText : SaveNotWrittenText);
  // An identical popup already waiting suppresses the new one.
  for (const Popup& waiting : mPopupQueue.getPopups())
    if (waiting.title == title && waiting.text == message) return;
  mPopupQueue.postPopupWithNotification(title, message, {text(SaveFailedButtonText)}, {});
}

void GameWorld::writeSave(OrvantaPB::Game& game) const {
  // The current generation version is written, which Load reads back before it regenerates the
  // galaxy.
  game.set_world_generation_version(static_cast<std::uint32_t>(WorldGenerationVersion));
  game.set_save_version(CurrentSaveVersion);
  game.set_game_seed(mGameSeed);
  game.set_game_id(mGameId);
  game.set_game_time(mClock.getGameTime());
  OrvantaPB::ActiveSolarSystem* system = game.mutable_active_solar_system();
  mActiveSolarSystem.save(*system);
  // Written after the active system's own save, so this coordinate is the one stored.
  OrvantaPB::SolarSystemCoordinate* coordinate = system->mutable_coordinate();
  coordinate->set_sector_x(mCurrentSolarSystem.sectorX);
  coordinate->set_sector_y(mCurrentSolarSystem.sectorY);
  coordinate->set_system_index(mCurrentSolarSystem.systemIndex);
  OrvantaPB::Player* player = game.mutable_player();
  mPlayer.save(*player);
  mPlayer.saveCrew(*player);
  mPlayer.savePassengers(*player);
  saveScripts(game);
  // Written only when an earlier step has not already filled the research.
  if (!player->has_research()) mPlayerResearch.save(*player->mutable_research());
  // A decided fight is saved before its end: its trader keeps what the end must do to it.
  if (mSpacefightArena.hasFight() && mSpacefightArena.isDecided())
    mEconomy.save(*game.mutable_economy_simulation(), mSpaceFightOpponent.mContact, mSpacefightArena.result());
  else
    mEconomy.save(*game.mutable_economy_simulation());
  mRandomEventManager.save(*game.mutable_random_event_manager());
  mPirates.save(*game.mutable_pirate_manager());
  game.set_pirate_ship_unlocked(mPirateShipUnlocked);
  mStatistics.save(*game.mutable_statistics());
  // The customs step is stored only while the ship orbits, matching applySave, which ignores it
  // otherwise.
  if (mCustomsStep != CustomsStep::None && mPlayerShip.getOrbitedPlanet())
    game.set_customs_step(static_cast<std::uint32_t>(mCustomsStep));
  if (const std::optional<LootRecord>& loot = mSpacefightArena.mUnsettledLoot) {
    OrvantaPB::UnsettledLoot& saved = *game.mutable_unsettled_loot();
    auto line = [](auto* entry, std::int32_t id, std::int32_t amount) {
      entry->set_good(static_cast<std::uint32_t>(id));
      entry->set_amount(static_cast<std::uint32_t>(amount));
    };
    // Entries with a negative id or a non-positive amount are dropped; ammunition uses the same
    // good and amount fields that load reads back.
    for (const LootGoods& goods : loot->goods)
      if (goods.good >= 0 && goods.amount > 0) line(saved.add_goods(), goods.good, goods.amount);
    for (const LootAmmunition& packs : loot->ammunition)
      if (packs.type >= 0 && packs.amount > 0) line(saved.add_ammunition(), packs.type, packs.amount);
    saved.set_money(loot->money);
    saved.set_kind(static_cast<std::uint32_t>(loot->kind));
  }
}

std::unique_ptr<GameWorld> GameWorld::Load(const void* bytes, std::size_t count, GalaxySettings settings,
                                           std::string* error) {
  auto game = std::make_unique<OrvantaPB::Game>();
  // The parse is checked before the values, and each refusal leaves its reason in `error`.
  if (QuillBase::RecordResult parsed = QuillBase::RecordFile::parse(*game, bytes, count); !parsed) {
    Fail(error, "the save cannot be read: " + parsed.reason);
    return nullptr;
  }
  if (QuillBase::LoadResult values = CheckSavedValues(*game); !values) {
    Fail(error, "the save is refused: " + values.reason());
    return nullptr;
  }
  // A save without the field counts as version 0, and the global is set before Create so the
  // galaxy is regenerated as that save made it.
  WorldGenerationVersion =
      game->has_world_generation_version() ? static_cast<std::int32_t>(game->world_generation_version()) : 0;
  // For saves older than the rule type, only the last rule's type is reset, in the caller's copy
  // of the settings.
  if (WorldGenerationVersion < RuleTypeVersion && !settings.mRules.empty()) settings.mRules.back().type = 0;
  // The saved seed replaces the settings' seed, so the same galaxy comes back.
  settings.mSeed = game->game_seed();
  SolarSystemCoordinate coordinate;
  if (game->active_solar_system().has_coordinate()) {
    const OrvantaPB::SolarSystemCoordinate& saved = game->active_solar_system().coordinate();
    coordinate = {saved.sector_x(), saved.sector_y(), saved.system_index()};
  }
  // Having no coordinate is allowed and starts at sector (0, 0). A sector coordinate of
  // GalaxyRadius + 1 is refused.
  if (!IsNone(coordinate) && !IsValidSystem(coordinate)) {
    Fail(error, "the save's solar system (" + std::to_string(coordinate.sectorX) + ", " +
                    std::to_string(coordinate.sectorY) + ", " + std::to_string(coordinate.systemIndex) +
                    ") lies outside the galaxy");
    return nullptr;
  }
  auto world = Create(settings, coordinate);
  // Kept for applySave; releaseKeptSave frees it.
  world->mKeptSave = std::move(game);
  if (world->mKeptSave->has_game_id()) world->mGameId = world->mKeptSave->game_id();
  return world;
}

void GameWorld::releaseKeptSave() { mKeptSave.reset(); }

bool GameWorld::applySave(std::string* error) {
  if (!mKeptSave) {
    Fail(error, "no save to apply");
    return false;
  }
  return applySave(*mKeptSave, error);
}

bool GameWorld::applySave(const OrvantaPB::Game& game, std::string* error) {
  // Set first, because the research, crew and pirate loads below depend on it.
  LoadedSaveVersion = static_cast<std::int32_t>(game.save_version());
  mClock.setGameTime(game.game_time());
  // A refused player stops the apply with mBusy still set.
  if (QuillBase::LoadResult player = mPlayer.load(game.player()); !player) {
    Fail(error, player.reason());
    return false;
  }
  if (game.player().has_research()) {
    mPlayerResearch.load(game.player().research(), LoadedSaveVersion, TextLookup::bind<&GameWorld::localizedText>(this));
    // The replay follows the research load, so the ship, shipyards and sectors reflect finished
    // projects before the crew loads.
    reapplyResearch();
  }
  mPlayer.loadCrew(game.player(), game.save_version());
  mPlayerShip.interior().restoreSocialPairs(game.player().ship());
  // Saved planets are loaded only when they belong to the saved system; otherwise the system
  // starts fresh.
  if (mActiveSolarSystem.holdsSavedPlanets(game.active_solar_system())) {
    mActiveSolarSystem.loadPlanets(game.active_solar_system());
    mEconomy.initialize(npcContext(), mClock.mDaySignal, mClock.mGameTimeSignal);
    mEconomy.load(game.economy_simulation());
    mPirates.initialize(mClock.mHourSignal, mClock.mGameTimeSignal, npcContext());
    // Older saves without pirates get a full fresh set.
    if (LoadedSaveVersion >= PirateSaveVersion) mPirates.load(game.pirate_manager());
    else mPirates.spawnPirates(static_cast<std::int32_t>(PirateManager::PirateCount), TempShips::PirateShipSmall);
  } else {
    // Saved during a jump by an earlier version: the coordinate is the destination's, the planets,
    // traders and pirates the system's that was left. A finished jump leaves those behind too; the
    // destination starts as on arrival.
    QuillBase::quillLog(QuillBase::LogLevel::Warning,
                        "GameWorld: the saved planets are not those of system (%d, %d, %d); it starts as on arrival",
                        mCurrentSolarSystem.sectorX, mCurrentSolarSystem.sectorY, mCurrentSolarSystem.systemIndex);
    enterSolarSystem();
  }
  mRandomEventManager.load(game.random_event_manager());
  loadScripts(game);
  // Relinked after the scripts are loaded.
  mPlayer.relinkPursuedTraveller();
  if (game.has_pirate_ship_unlocked()) {
    mPirateShipUnlocked = game.pirate_ship_unlocked();
    // The pirate-ship offer is rebuilt at the shipyards; saves below version 6 get it regardless
    // of the flag.
    if (mPirateShipUnlocked) unlockReward(GameReward::UnlockPirateShipI);
  }
  if (LoadedSaveVersion < 6) unlockReward(GameReward::UnlockPirateShipI);
  if (game.has_statistics()) {
    std::string refusal;
    // No database image means attach to the statistics; a failed image load stops the apply, and a
    // save without statistics opens fresh ones.
    if (!game.statistics().has_database_image()) {
      mStatistics.attach(statisticsContext());
    } else if (!mStatistics.load(statisticsContext(), game.statistics(), &refusal)) {
      Fail(error, refusal);
      return false;
    }
  } else {
    mStatistics.open(statisticsContext());
  }
  // A customs step counts only while orbiting; a set step also marks the customs as coming from a
  // load.
  mCustomsStep = mPlayerShip.getOrbitedPlanet() ? static_cast<CustomsStep>(game.customs_step()) : CustomsStep::None;
  mCustomsAfterLoad = mCustomsStep != CustomsStep::None;
  // Cleared first, so no loot from an earlier apply survives.
  mSpacefightArena.mUnsettledLoot.reset();
  if (game.has_unsettled_loot()) {
    const OrvantaPB::UnsettledLoot& saved = game.unsettled_loot();
    LootRecord loot;
    for (const OrvantaPB::LootObject& goods : saved.goods())
      loot.goods.push_back({static_cast<std::int32_t>(goods.good()), static_cast<std::int32_t>(goods.amount())});
    for (const OrvantaPB::LootObject& packs : saved.ammunition())
      loot.ammunition.push_back({static_cast<std::int32_t>(packs.good()), static_cast<std::int32_t>(packs.amount())});
    loot.money = saved.money();
    loot.kind = static_cast<std::int32_t>(saved.kind());
    mSpacefightArena.mUnsettledLoot = std::move(loot);
  }
  mSpacefightArena.mUnsettledLootLoaded = mSpacefightArena.mUnsettledLoot.has_value();
  // Cleared last, so saves and fights stay blocked until every step above has succeeded.
  mBusy = false;
  return true;
}

// Look-ups.

ActivitySupplyShip* GameWorld::supplyShipOf(const TaskOwnerContext& context) { return context.mShip; }
HackingShip* GameWorld::hackingShipOf(const TaskOwnerContext& context) { return context.mShip; }
// Only the player's ship researches: an NPC ship's science lab has nothing to work on.
TaskResearch* GameWorld::researchOf(const TaskOwnerContext& context) {
  return context.mShip == &mPlayerShip ? &mResearchTaskLink : nullptr;
}
// The answer ignores the context: hull research is the player's for every ship.
bool GameWorld::hullResearchedOf(const TaskOwnerContext&) { return mResearchTables.isResearched(Room::HullTechnology); }

// Used while Parts is being built, before the world's references are bound; it takes only the
// addresses of Parts members.
RoomServices GameWorld::Parts::roomServices(GameWorld& world) {
  RoomServices services;
  services.mTasks = &mTaskCatalogue;
  services.mActivities = &mActivityCatalogue;
  services.mShips = &mShipCatalogue;
  services.mWeapons = &mWeaponTable;
  services.mHullResearched = HullResearchLookup::bind<&GameWorld::hullResearchedOf>(&world);
  services.mRobots = mRobotCreator.factory();
  return services;
}

RoomServices GameWorld::roomServices() { return mParts->roomServices(*this); }

PlayerWorld GameWorld::Parts::playerWorld(GameWorld& owner) {
  PlayerWorld world;
  world.popups = &mPopupQueue;
  world.localizedText = TextLookup::bind<&GameWorld::localizedText>(&owner);
  world.catalogue = &mShipCatalogue;
  world.gameTime = QuillBase::Delegate<double (*)()>::bind<&GameWorld::getGameTime>(&owner);
  world.findSolarTraveller =
      QuillBase::Delegate<SolarTraveller* (*)(std::uint32_t, std::int32_t)>::bind<&GameWorld::findSolarTraveller>(&owner);
  world.achievementEvent = QuillBase::Delegate<void (*)(std::int32_t)>::bind<&GameWorld::raiseAchievementEvent>(&owner);
  world.achievementEventWithValue =
      QuillBase::Delegate<void (*)(std::int32_t, std::int32_t)>::bind<&GameWorld::raiseAchievementEventWithValue>(&owner);
  // Every crew slot gets its member's address.
  for (std::size_t slot = 0; slot < mCrewMembers.size(); ++slot) world.crew[slot] = &mCrewMembers[slot];
  world.relationshipProfiles = RelationshipProfileLookup::bind<&GameWorld::relationshipProfileOf>(&owner);
  // The player is built before the world fills its own table; the table's values are constants.
  WeaponTable weapons;
  weapons.fill();
  // Weapon slots with no definition keep their default entry.
  for (std::size_t t = 0; t < world.weaponAmmunition.size(); ++t)
    if (const WeaponDefinition* weapon = weapons.getWeapon(static_cast<int>(t)))
      world.weaponAmmunition[t] = {weapon->mProjectile.mKind, weapon->capacity()};
  return world;
}

StatisticsContext GameWorld::statisticsContext() {
  StatisticsContext context;
  context.gameTime = QuillBase::Delegate<double (*)()>::bind<&GameWorld::getGameTime>(this);
  context.money = QuillBase::Delegate<float (*)()>::bind<&Player::getMoney>(&mPlayer);
  context.moneyChangedSignal = &mPlayer.mMoneyChangedSignal;
  return context;
}

// Forwards to the process-wide lookup; null when it has no text.
const char* GameWorld::localizedText(std::int32_t id) { return LocalizedText(id); }

TradingStation* GameWorld::orbitedTradingStation() {
  PlanetaryObject* planet = mPlayerShip.getOrbitedPlanet();
  return planet ? planet->tradingStation() : nullptr;
}

void GameWorld::raiseAchievementEvent(std::int32_t event) { mAchievementTracker.onEvent(event); }
void GameWorld::raiseAchievementEventWithValue(std::int32_t event, std::int32_t value) {
  mAchievementTracker.onEventWithValue(event, value);
}

void GameWorld::onDockingBegun(PlanetaryObject*) {
  mDocking = true;
  // Every docking makes customs due again.
  mCustomsStep = CustomsStep::Due;
}

// The saved-value check limits the stored step by this bound, so a new last step needs the bound
// moved with it.
static_assert(static_cast<unsigned>(GameWorld::CustomsStep::Caught) == SavedValueLimits::CustomsStep);

static_assert(LootRecord::Kind::Ask == SavedValueLimits::LootKind);
static_assert(SpaceFightResult::ArrivedAtSpaceStation == SavedValueLimits::FightResult);

void GameWorld::decideCustoms(bool caught) {
  // Saved at once; a refused save leaves nothing stored.
  mCustomsStep = caught ? CustomsStep::Caught : CustomsStep::Passed;
  save();
}

// The last listener of a docking: the arrival is saved as a docking, and a fight asked for on
// arrival begins only now, so that no listener sees the ship docked after it has left again.
void GameWorld::onDocked(PlanetaryObject*) {
  // Cleared before the save and before the deferred fight, because startTravellerFight only defers
  // while mDocking is set.
  mDocking = false;
  save();
  raiseAchievementEvent(DockedEvent);
  if (SolarTraveller* enemy = std::exchange(mFightAfterDocking, nullptr)) startTravellerFight(enemy);
}

// The next enemy in the line once no fight is set up; one handed back meanwhile is skipped.
void GameWorld::Parts::startFightInLine(void* context, float) {
  auto& world = *static_cast<GameWorld*>(context);
  std::vector<SolarTraveller*>& line = world.mParts->mFightsInLine;
  // Stops once a fight is set up, or while docking, busy or another fight is deferred; enemies
  // that are no longer active are dropped.
  while (!line.empty() && !world.mDocking && !world.mBusy && !world.mFightAfterDocking &&
         !world.mSpacefightArena.hasFight()) {
    SolarTraveller* next = line.front();
    line.erase(line.begin());
    if (next->isActive()) world.startTravellerFight(next);
  }
  // Disconnected only once the line is empty, so the check runs every frame until then.
  if (line.empty()) world.mParts->mFightInLineCallback.disconnectAll();
}

// A traveller handed back (its quest ended) is nobody's enemy in line any more.
void GameWorld::releaseQuestTraveller(SolarTraveller* traveller) {
  // Removed from both waiting places before it goes back to the pool, so neither can start a fight
  // against a freed traveller.
  std::erase(mParts->mFightsInLine, traveller);
  if (mFightAfterDocking == traveller) mFightAfterDocking = nullptr;
  mTravellerPool.release(traveller);
}

// Two fight jobs at one planet meet both enemies: every enemy asked for on an arrival is fought.
void GameWorld::startTravellerFight(SolarTraveller* traveller) {
  if (!traveller) return;
  // Asked for by a quest loaded at its fight (the save of an arrival is made before the fight
  // the arrival starts): the fight begins with the loaded game's first update.
  if (mDocking || mBusy) {
    // The first deferred enemy takes the single slot; later ones join the line once each, and
    // repeats are ignored.
    std::vector<SolarTraveller*>& line = mParts->mFightsInLine;
    if (!mFightAfterDocking) {
      mFightAfterDocking = traveller;
    } else if (traveller != mFightAfterDocking && std::find(line.begin(), line.end(), traveller) == line.end()) {
      line.push_back(traveller);
      mParts->mFightInLineCallback.connect(mClock.mRealTimeSignal);
    }
    return;
  }
  if (mSpacefightArena.hasFight()) {
    // One fight at a time; a decided one only waits for its clean-up.
    if (!mSpacefightArena.isDecided()) {
      QuillBase::quillLog(QuillBase::LogLevel::Warning, "GameWorld: a fight is on, the fight request is refused");
      return;
    }
    mSpacefightArena.cleanUp();
  }
  std::vector<GoodAmount> loot;
  // Copies the traveller's first lootCount entries as the fight's loot.
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(traveller->lootCount()); ++slot)
    loot.push_back({traveller->loot()[slot].good, traveller->loot()[slot].amount});
  startSpaceFight(traveller->ship(), *traveller, loot);
}

void GameWorld::onUndocked(PlanetaryObject*, PlanetaryObject*) {
  // Customs are cleared before the save, so an undocked save never carries a customs step.
  mCustomsStep = CustomsStep::None;
  save();
  raiseAchievementEventWithValue(UndockedEvent, mPlayer.getNumberOfPassengers());
}

}  // namespace Quill::FarlaneBase
