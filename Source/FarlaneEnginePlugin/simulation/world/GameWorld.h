#pragma once
// The simulation of one game. The world owns every simulated object of the game, builds them in a
// fixed order, wires them to each other once, advances them on its clock, and saves and rebuilds
// them. Nothing of the simulation lives outside it; other parts reach its members here.

#include "framework/Signal.h"
#include "simulation/planets/GalaxySector.h"
#include "simulation/planets/SolarSystemGenerator.h"
#include "simulation/world/ComposedText.h"
#include "simulation/world/PlayerCrewMember.h"
#include "simulation/world/QuestScriptDatabase.h"
#include "simulation/world/RandomEventDatabase.h"
#include "simulation/world/ScriptServices.h"
#include "simulation/world/SolarSystemCoordinate.h"
#include "simulation/world/TooltipRegistry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvantaPB {
class Game;
}

namespace Quill::FarlaneBase {

class AchievementTracker;
class ActiveSolarSystem;
class ActivityCatalogue;
class ActivitySupplyShip;
class CharacterActivityCreators;
class CombatTaskCreators;
class ContactInfo;
class CrewMember;
class CrewProfileSource;
class DescriptionSource;
class EconomySimulation;
class EconomyTables;
class GalaxyCache;
class HackingShip;
class HexDirections;
class MovingSolarObject;
class Pirate;
class PirateManager;
class PlanetaryObject;
class Player;
class PlayerInteriorOwner;
class PlayerShipHost;
class PopupQueue;
class RandomEventManager;
class RandomPirateContact;
class Research;
class ResearchTables;
class ResearchTaskLink;
class RoomRobotCreator;
class RoomTaskCreators;
class SolarTraveller;
class SolarTravellerPool;
class SpaceFightDiplomacy;
class SpaceFightOpponent;
class SpaceShip;
class SpaceShipCatalogue;
class SpacefightArena;
class SpecialMakers;
class Statistics;
class StationWorker;
class TaskCatalogue;
class TaskResearch;
class TimeKeeper;
class TipQueue;
class Trader;
class TradingStation;
class Trajectory;
class WeaponTable;
class WorldAchievements;
class WorldGenerationHost;
struct CrewServices;
struct GoodAmount;
struct NpcShipWorld;
struct PlayerWorld;
struct RelationshipProfile;
struct ResearchProject;
struct RoomServices;
struct RoomType;
struct StatisticsContext;
struct TaskOwnerContext;

// A world's fixed choices for the galaxy: one per (sector, system), read by the sector generator.
using GalaxyGenerationRule = SolarSystemOverride;

struct GalaxySettings {
  std::uint32_t mSeed = 0;
  std::vector<GalaxyGenerationRule> mRules;
};

// How a game begins; the values of the game manager's modes.
struct WorldStartMode {
  enum Enum : std::int32_t { NewGame = 0, NewCampaignGame = 1, LoadGame = 2, NewEpicQuestGame = 3 };
};

// Rewards that scripts grant.
struct GameReward {
  enum Enum : std::int32_t { UnlockPirateShipI = 0, FinishedCampaign = 1 };
};

// The class the world keeps for the protobuf library has no data or behaviour.
class RakNetManager {
public:
  virtual ~RakNetManager() = default;
};

class GameWorld {
public:
  using SolarSystemChangedSignal = QuillBase::Signal<void (*)(std::int32_t, std::int32_t, std::int32_t)>;
  using PlainSignal = QuillBase::Signal<void (*)()>;
  using ResearchFinishedSignal = QuillBase::Signal<void (*)(const ResearchProject*)>;
  using GameSavedSignal = QuillBase::Signal<void (*)(const std::uint8_t*, std::size_t)>;
  using ResearchAppliedSignal = QuillBase::Signal<void (*)(std::int32_t, const RoomType*)>;
  using UpdateSignal = QuillBase::Signal<void (*)(float)>;

  static constexpr std::uint32_t CurrentSaveVersion = 20;
  static constexpr std::int32_t CurrentGenerationVersion = 20;
  // Below this generation version the last galaxy rule loses its system type.
  static constexpr std::int32_t RuleTypeVersion = 15;
  // Saves before this version hold no pirates: new ones are spawned.
  static constexpr std::int32_t PirateSaveVersion = 2;
  static constexpr std::uint32_t CampaignSeed = 0x556afe71u;
  static constexpr std::uint32_t EpicQuestSeed = 13541846u;
  static constexpr float StartCapital = 20000.0f;
  // Sector coordinates a save may name: far beyond what research reaches in any game.
  static constexpr std::int32_t GalaxyRadius = 1000;
  static constexpr std::int32_t PirateShipModel = 5;  // PirateLv1
  static constexpr float SectorResearchTime = 3.0f;
  static constexpr float RingResearchTimes[3] = {0.4f, 0.75f, 1.5f};
  static constexpr std::int32_t RingNameTexts[3] = {3682, 3683, 3684};
  // Room research that lets the ship scan rings 1 and 2 at once.
  static constexpr std::int32_t RingScanResearch = 3;
  // Achievement events the world raises.
  static constexpr std::int32_t ResearchFinishedEvent = 9;
  static constexpr std::int32_t SolarSystemEnteredEvent = 14;
  static constexpr std::int32_t DockedEvent = 15;
  static constexpr std::int32_t UndockedEvent = 3;

  // The rules of the galaxy the current world was created with: 20 for new worlds, the saved value
  // for loaded ones. Read by the generators and loaders.
  static std::int32_t WorldGenerationVersion;
  // The version of the save being applied; kept after the load for the loaders of other parts.
  static std::int32_t LoadedSaveVersion;
  // Localised text by id for everything the world fills; bound by the host before a world is
  // made. Empty: every text is empty.
  static TextLookup LocalizedText;
  // The same by a script's text identifier: what a script's message is written from.
  static IdentifierTextLookup TextByIdentifier;
  // How the shown language writes the numbers scripts fill into texts; unbound, plain digits.
  static QuillBase::Delegate<QuillBase::NumberStyle (*)()> ShownNumbers;
  static QuillBase::NumberStyle shownNumbers() {
    return ShownNumbers.empty() ? QuillBase::NumberStyle{} : ShownNumbers();
  }
  // The loaders of the quest and random-event scripts; bound by the host before a world is made.
  // Unbound, no script can be loaded: boards stay empty and no event starts.
  static QuestLoader QuestScriptLoader;
  static RandomEventLoader RandomEventScriptLoader;

  // A new world; `coordinate` none starts in sector (0, 0), researched, at system (0, 0, 0).
  // The world stays busy (no saves) until a new game starts or a save is applied.
  static std::unique_ptr<GameWorld> Create(const GalaxySettings& settings, const SolarSystemCoordinate& coordinate);
  // Every new game: the current generation rules, then Create without a coordinate.
  static std::unique_ptr<GameWorld> CreateNew(const GalaxySettings& settings);
  // The world of the solar-system generation test: at (0, 0, 0), no seed, no sector.
  static std::unique_ptr<GameWorld> CreateForGenerationTest(std::int32_t mode);
  // Parses a save and rebuilds an empty world from its seed and coordinate, keeping the parsed
  // save for applySave. Null with a reason in `error` when the bytes are no usable save.
  static std::unique_ptr<GameWorld> Load(const void* bytes, std::size_t count, GalaxySettings settings,
                                         std::string* error = nullptr);

  GameWorld();
  ~GameWorld();
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  // After the saved system was generated: applies the kept save. False with a reason when the
  // save does not fit the world (an index outside its lists); the world stays busy then.
  bool applySave(std::string* error = nullptr);
  bool applySave(const OrvantaPB::Game& game, std::string* error = nullptr);
  const OrvantaPB::Game* keptSave() const { return mKeptSave.get(); }
  // The game manager drops the kept save once it is applied.
  void releaseKeptSave();

  // Raises mGameSavedSignal with the serialised save; nothing while the world is busy, nor when
  // its own load would refuse the save (the player is told then). Always 0.
  int save();
  void writeSave(OrvantaPB::Game& game) const;

  // Why a save did not reach its slot: refused by the game's own load check (or too large for a
  // save record), or not written by the storage. The previous slot is kept either way.
  enum class SaveFailure { Refused, NotWritten };
  static constexpr std::int32_t SaveFailedTitleText = 3741;
  static constexpr std::int32_t SaveRefusedText = 3742;
  static constexpr std::int32_t SaveNotWrittenText = 3743;
  static constexpr std::int32_t SaveFailedButtonText = 3744;
  // A popup of the failure and what to do; not again while the same one still waits to be read.
  void reportSaveFailure(SaveFailure failure);

  // One running frame of real time.
  void update(float realSeconds);

  // After the first generation of a new game: start capital, start quest, finance log; saves
  // are allowed from then on.
  void startNewGame(std::int32_t mode);
  void installShipModelRooms(std::int32_t shipModel);

  // The jump: the coordinate is the destination's from now on, though the planets stay those of
  // the system left until the arrival (setCurrentSolarSystem); nothing is saved meanwhile.
  void beginDeparture(const SolarSystemCoordinate& destination);
  void setCurrentSolarSystem(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex);
  void leaveSolarSystem();
  // Traders and pirates start in the generated system; the stations came with the generation.
  void enterSolarSystem();
  // The pool's traveller whose contact seed is `id`, an active one of owner `kind` first (a pirate
  // may carry a trader's seed; -1: any owner); null when none.
  SolarTraveller* findSolarTraveller(std::uint32_t id, std::int32_t kind = -1);
  // What the generator reads and fills of this world.
  SolarSystemGenerationTarget generationTarget();
  // Generates the bodies of the current solar system (on the generation task's thread, while
  // nothing else touches the world). False when the coordinate names no system.
  bool generateCurrentSolarSystem(SolarSystemGenerator::DebugCallback debug = {});
  // Called by the generator for the new bodies: every planet without a cataport gets its board
  // of 3 to 8 offers.
  void initBulletinBoards();
  // Called by the generator for the new bodies: the first (the cataport) builds its cataport
  // places, every other body its station places.
  void linkStationActivities();
  std::vector<PlanetaryObject*> getPlanetaryObjects() const { return mPlanetaryObjects; }

  // Fights. A random pirate of model PirateShipSmall with the same five room shares every time.
  void spawnPirateShip();
  // A fight against a traveller's ship: its contact and its loot (empty slots skipped).
  void startSpaceFight(SpaceShip& enemy, ContactInfo& contact, const std::vector<GoodAmount>& loot);
  // The pirates' and the economy's fight requests: the traveller's ship, captain and loot.
  void startTravellerFight(SolarTraveller* traveller);
  void beginSpaceFight(SpaceShip& enemy);
  void onSpaceFightResult(std::int32_t result);
  // A fight is on and has no result yet: nothing may be saved.
  bool isFightUndecided() const;
  // The last fight destroyed the player's ship: the game is over, and nothing after it is kept.
  bool isFightLost() const;
  void installPirateRooms(SpaceShip& ship);

  void onResearchProjectFinished(ResearchProject project);
  void reapplyResearch();
  // A technology's effects on the player's ship and research.
  void applyTechnology(std::int32_t technology);
  void unlockReward(std::int32_t reward);

  // The galaxy cache.
  void addGalaxySector(std::int32_t x, std::int32_t y, std::int32_t state);
  GalaxySector& setSolarSystemState(GalaxySector& sector, std::int32_t state);
  // The last neighbour visited; null when nothing was visited.
  GalaxySector* revealNeighbourSectors(std::int32_t x, std::int32_t y, std::int32_t state);
  const ResearchProject* registerSectorResearch(const GalaxySector& sector);
  void applySectorResearch(const ResearchProject& project);
  // Generates the sector first when it is not cached; null for a system index outside it.
  const SolarSystemRecord* getSolarSystemName(std::int32_t x, std::int32_t y, std::int32_t systemIndex);
  void collectSectorsInRings(std::vector<GalaxySector*>& result, std::int32_t centreX, std::int32_t centreY,
                             std::int32_t firstRing, std::int32_t lastRing);
  // What the sector generator reads of this world.
  GalaxyGeneration galaxyGeneration() const;

  bool isBusy() const { return mBusy; }
  // The achievement tracker's events.
  void raiseAchievementEvent(std::int32_t event);
  void raiseAchievementEventWithValue(std::int32_t event, std::int32_t value);
  double getGameTime() const;
  // The trading station of the planet the player's ship orbits; null in flight or without one.
  TradingStation* orbitedTradingStation();
  // The player's research.
  Research& research() { return mPlayerResearch; }

private:
  // The parts themselves, by value in one block (GameWorld.cpp), so that a unit that reaches the
  // world needs the headers of only the parts it uses. Declared first: built before the names
  // below are bound to them, destroyed after everything else.
  struct Parts;
  std::unique_ptr<Parts> mParts;

public:
  // Members 1 to 25, in construction order; destroyed in reverse.
  TimeKeeper& mClock;                       // 1
  ActiveSolarSystem& mActiveSolarSystem;    // 2
  EconomySimulation& mEconomy;              // 3: the stations now, the traders with the trade routes
  // 4: the player: its ship, its research, its eight crew members, then the rest of its state.
  SpaceShip& mPlayerShip;
  Research& mPlayerResearch;
  // The science rooms' view of it.
  ResearchTaskLink& mResearchTaskLink;
  std::array<CrewMember, CrewSlotCount>& mCrewMembers;
  Player& mPlayer;
  SpaceShipCatalogue& mShipCatalogue;       // 5
  TaskCatalogue& mTaskCatalogue;            // 6
  ActivityCatalogue& mActivityCatalogue;    // 7
  QuestScriptDatabase& mQuestScripts;       // 8
  RandomEventDatabase& mRandomEventScripts; // 9
  WeaponTable& mWeaponTable;                // 10
  EconomyTables& mEconomyTables;            // 11
  ResearchTables& mResearchTables;          // 12
  Statistics& mStatistics;                  // 13
  PopupQueue& mPopupQueue;                  // 14
  DescriptionSource& mDescriptionSource;    // 15
  TipQueue& mTipQueue;                      // 16
  AchievementTracker& mAchievementTracker;  // 17
  RakNetManager& mRakNetManager;            // 18
  SpaceFightDiplomacy& mSpaceFightDiplomacy;  // 19: hails and the enemy's lines
  SpaceFightOpponent& mSpaceFightOpponent;  // 20
  RandomEventManager& mRandomEventManager;  // 21
  PirateManager& mPirates;                  // 22
  SolarTravellerPool& mTravellerPool;       // 23
  SpacefightArena& mSpacefightArena;        // 24
  HexDirections& mHexDirections;            // 25

  // The world's own fields.
  ScriptServices& mScriptServices;
  // The ship of a random pirate fight; freed once the arena has let go of it (after its clean-up),
  // and by the world's end.
  std::unique_ptr<SpaceShip>& mPirateShip;
  // The captain of random pirates.
  RandomPirateContact& mRandomPirateContact;
  // The player's flight when the current fight began, for the flight to resume afterwards; no
  // target when the fight is against the very traveller the player flew to.
  Trajectory& mFlightBeforeFight;
  PlainSignal& mSpaceFightStartedSignal;
  SolarSystemChangedSignal& mSolarSystemChangedSignal;
  PlainSignal& mDepartureSignal;
  ResearchFinishedSignal& mResearchFinishedSignal;
  GameSavedSignal& mGameSavedSignal;
  std::uint32_t& mGameSeed;
  std::uint32_t& mGameId;
  GalaxySettings& mGalaxySettings;

private:
  bool& mBusy;
  bool& mBetweenSystems;

public:
  SolarSystemCoordinate& mCurrentSolarSystem;

private:
  std::unique_ptr<OrvantaPB::Game>& mKeptSave;
  QuillBase::Callback<void (*)(ResearchProject)>& mResearchCallback;

public:
  ResearchAppliedSignal& mResearchAppliedSignal;

private:
  // The autosaves run after every other listener of the docking and undocking.
  QuillBase::Callback<void (*)(PlanetaryObject*)>& mDockedCallback;
  QuillBase::Callback<void (*)(PlanetaryObject*, PlanetaryObject*)>& mUndockedCallback;
  // From the first to the last listener of a docking; a traveller fight asked for meanwhile waits
  // for the docking's end.
  QuillBase::Callback<void (*)(PlanetaryObject*)>& mDockingCallback;
  bool& mDocking;
  SolarTraveller*& mFightAfterDocking;

public:
  // The docked ship's customs scan: due from the docking (whose save comes before the scan) until
  // it finds nothing or decides; a decision stands until its screen ends. Saved, so that a load
  // there scans the ship again, or ends the scan as it was decided, once (mCustomsAfterLoad).
  enum class CustomsStep : std::uint8_t { None = 0, Due = 1, Passed = 2, Caught = 3 };
  CustomsStep& mCustomsStep;
  bool& mCustomsAfterLoad;
  // The scan decided (a bribe taken or the scan run): kept at once, so that no quit scans again.
  void decideCustoms(bool caught);

private:

public:
  // Flat, in the generator's order; owned by the active system's sun.
  std::vector<PlanetaryObject*>& mPlanetaryObjects;
  GalaxyCache& mGalaxyCache;
  UpdateSignal& mUpdateSignal;
  bool& mPirateShipUnlocked;

private:
  // Look-ups the catalogues' creators and the rooms use to find their world.
  ActivitySupplyShip* supplyShipOf(const TaskOwnerContext& context);
  HackingShip* hackingShipOf(const TaskOwnerContext& context);
  TaskResearch* researchOf(const TaskOwnerContext& context);
  bool hullResearchedOf(const TaskOwnerContext& context);
  RoomServices roomServices();
  StatisticsContext statisticsContext();
  const char* localizedText(std::int32_t id);
  void applyRingResearch();
  // The shipyard of the orbited planet changed its offers.
  void announceShipyardChange();
  void onDockingBegun(PlanetaryObject* planet);
  void onDocked(PlanetaryObject* planet);
  void onUndocked(PlanetaryObject* left, PlanetaryObject* destination);
  // The crew side (GameWorldCrew.cpp).
  CrewServices crewServices();
  StationWorker* stationWorkerOf(CrewMember* member);
  RelationshipProfile relationshipProfileOf(PlayerCrewMember* member);
  void joinCrew();
  void fillTables();
  void saveScripts(OrvantaPB::Game& game) const;
  void loadScripts(const OrvantaPB::Game& game);
  // Saved quests (their records' bytes) whose script would not load: written back unchanged, so
  // a script that fails today does not cost the player the quest for good.
  std::vector<std::string>& mUnloadedQuests;
  void wire();
  // Traders' and pirates' context: the player and the world.
  TaskOwnerContext npcContext();
  MovingSolarObject* findTravellerBody(std::uint32_t id);
  float playerCargoPaid() const;
  void seedForGame(std::uint32_t schedulerSeed);
  void releasePirateShip();
  // The scripts' hooks on the pool, the fight relays and the achievements (GameWorldScriptServices.cpp).
  void bindScriptServices();
  SolarTraveller* acquireQuestTraveller(std::int32_t shipTemplate, const float* factors);
  void releaseQuestTraveller(SolarTraveller* traveller);
  void relayFightFinished(std::int32_t result) { mScriptServices.mSpaceFightFinishedSignal.emit(result); }
  void relayPirateDefeated(Pirate*) { mScriptServices.mPirateDefeatedSignal.emit(); }
  void relayTraderDefeated(Trader*) { mScriptServices.mTraderDefeatedSignal.emit(); }

  PlayerShipHost& mShipHost;
  WorldGenerationHost& mGenerationHost;
  QuillBase::Callback<void (*)(double)>& mPlayerHourCallback;
  CharacterActivityCreators& mActivityCreators;
  RoomTaskCreators& mTaskCreators;
  // The crew's makers, look-ups and answers.
  std::uint32_t& mCharacterIds;
  CombatTaskCreators& mCombatTaskCreators;
  SpecialMakers& mSpecialMakers;
  RoomRobotCreator& mRobotCreator;
  CrewProfileSource& mProfileSource;
  PlayerInteriorOwner& mInteriorOwner;
  WorldAchievements& mAchievements;
  QuillBase::Callback<void (*)()>& mPirateSpawnCallback;
  QuillBase::Callback<void (*)(std::int32_t)>& mFightResultCallback;
  QuillBase::Callback<void (*)(std::int32_t, bool, bool, float)>& mEnemyDestroyedCallback;
  QuillBase::Callback<void (*)()>& mArenaCleanedCallback;
  QuillBase::Callback<void (*)(SolarTraveller*)>& mFightRequestCallback;
  QuillBase::Callback<void (*)(std::int32_t)>& mScriptFightRelay;
  QuillBase::Callback<void (*)(Pirate*)>& mScriptPirateRelay;
  QuillBase::Callback<void (*)(Trader*)>& mScriptTraderRelay;
  std::int32_t& mTooltipKeys;
};

}  // namespace Quill::FarlaneBase
