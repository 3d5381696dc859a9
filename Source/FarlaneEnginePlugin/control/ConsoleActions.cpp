/*
 * Console commands for the running game. Each Do reads its values from the VArgList, where the
 * command's own values are numbered from 1. It checks that what it needs exists, printing why and
 * returning 0 when something is missing, and otherwise acts and returns 1. runningWorld,
 * changeState and profileOrSayWhy share the lookups and messages. Most commands need a world the
 * game manager reports available. The solar system test refuses to run while a game manager
 * exists, and the language and profile commands need no world.
 */
#include "control/ConsoleActions.h"

#include "control/GameManager.h"
#include "control/SolarSystemGenerationTask.h"
#include "control/SystemManager.h"
#include "host/UISync.h"
#include "online/PlayerProfileImpl.h"

#include "framework/GameState.h"
#include "framework/LocaDatabase.h"
#include "framework/TransactionType.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/Vision.h"

#include <array>

namespace Quill::Farlane {

namespace {

VActionManager& console() { return *Vision::GetActionManager(); }

// The world of the running game, or null after printing why there is none. A world that is being
// generated on the worker thread is not touched.
GameSession* runningWorld() {
  GameManager* manager = GameManager::Find();
  if (!manager || !manager->isWorldAvailable()) {
    console().Print("game is not yet started!?");
    return nullptr;
  }
  return manager->getWorld();
}

// The game states live with the game manager; a state number outside the 43 changes nothing.
int changeState(const VArgList& args, bool set) {
  GameManager* manager = GameManager::Find();
  if (!manager) {
    console().Print("game is not yet started!?");
    return 0;
  }
  if (args.GetArgCount() != 1 && !args.IsInt(1)) {
    console().Print(set ? "which state to set?" : "which state to unset?");
    return 0;
  }
  const int state = args.GetInt(1);
  // The bound comes from GameStateCount, so with 43 states the valid numbers are 0 to 42; anything
  // else is refused before the state machine sees it.
  if (state < 0 || state >= QuillBase::GameStateCount) {
    console().Print("there is no state %i (0 to %i)", state, QuillBase::GameStateCount - 1);
    return 0;
  }
  QuillBase::GameStateMachine& states = manager->getStateMachine();
  if (set)
    states.setState(state);
  else
    states.clearState(state);
  console().Print(set ? "State set!" : "State unset!");
  return 1;
}

PlayerProfileImpl* profileOrSayWhy() {
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  if (!profile) console().Print("there is no player profile");
  return profile;
}

}  // namespace

int MoneyCheat::Do(const VArgList& args) {
  GameSession* world = runningWorld();
  if (!world) return 0;
  FarlaneBase::Player* player = world->player();
  if (!player || (args.GetArgCount() != 1 && !args.IsInt(1))) {
    console().Print("how much do ya want??");
    return 0;
  }
  const int amount = args.GetInt(1);
  // The whole number is converted to float and booked under the Missions transaction type; a
  // negative amount is passed on as it is.
  player->addMoney(static_cast<float>(amount), FarlaneBase::TransactionType::Missions);
  console().Print("%i credits have been added to your account. nice doin business with ya!", amount);
  return 1;
}

int TimeCheat::Do(const VArgList& args) {
  GameSession* world = runningWorld();
  if (!world) return 0;
  FarlaneBase::TimeKeeper* clock = world->clock();
  if (!clock || (args.GetArgCount() != 1 && !args.IsFloat(1))) {
    console().Print("how fast do you want to go??");
    return 0;
  }
  // The value is stored in the clock as given; nothing here filters zero or negative speeds.
  clock->mSpeed = args.GetFloat(1);
  return 1;
}

int SetStateCheat::Do(const VArgList& args) { return changeState(args, true); }
int UnSetStateCheat::Do(const VArgList& args) { return changeState(args, false); }

int MusicCheat::Do(const VArgList& args) {
  if (!runningWorld()) return 0;
  SystemManager* system = SystemManager::Find();
  if (!system || (args.GetArgCount() != 1 && !args.IsString(1))) {
    console().Print("which music should i play??");
    return 0;
  }
  system->getSoundManager().playMusic(args.GetString(1));
  return 1;
}

// Only a script of the data folder: a name from the console is never an absolute path or a
// root, and the file system refuses steps out of its search paths.
int QuestCheat::Do(const VArgList& args) {
  GameSession* world = runningWorld();
  if (!world) return 0;
  const char* path = args.GetString(1);
  // A null or empty name fails, as do names starting with '/' or with ':', the prefix used for
  // named roots such as ":havok_sdk/".
  const bool inDataFolder = path && *path && path[0] != '/' && path[0] != ':';
  if (!inDataFolder || !Vision::File.Exists(path)) {
    console().Print("questfile not found!");
    return 1;
  }
  // The number of offers is 1 unless a second value is given and it is a whole number.
  const std::int32_t offers = args.GetArgCount() >= 2 && args.IsInt(2) ? args.GetInt(2) : 1;
  if (!world->spawnQuest(path, offers)) return 0;
  console().Print("quest spawned.");
  return 1;
}

int CrewStateCheat::Do(const VArgList& args) {
  GameSession* world = runningWorld();
  if (!world) return 0;
  if (args.GetArgCount() != 2) {
    console().Print("needs two arguments: crewmember index and the new state");
    return 0;
  }
  if (!world->setCrewMemberState(args.GetInt(1), args.GetInt(2))) {
    console().Print("that crewmember is not active!");
    return 0;
  }
  console().Print("changed state!");
  return 1;
}

int TestSolarSystemGeneration::Do(const VArgList& args) {
  // Any game manager counts as a game in progress, so the test runs only from the main menu.
  if (GameManager::Find()) {
    console().Print("solarsystem generation can only be done in the mainmenu!");
    return 0;
  }
  SystemManager* system = SystemManager::Find();
  // With no values the command prints the last report, if a testing module exists, and succeeds
  // either way.
  if (args.GetArgCount() == 0) {
    if (system && system->getTestingModule()) system->getTestingModule()->printReport();
    return 1;
  }
  if (args.GetArgCount() != 2 || !system) {
    console().Print("needs two arguments: solartraitID and the number of tests to be done");
    return 0;
  }
  system->runGenerationTest(args.GetInt(1), args.GetInt(2));
  return 1;
}

int ShipStateCheat::Do(const VArgList&) {
  GameSession* world = runningWorld();
  if (!world) return 0;
  FarlaneBase::SpaceShip* ship = world->playerShip();
  if (!ship) return 0;
  // Each room receives the difference to 0.9 as a delta. Dirt 0.1 gives changeDirt(0.8), and
  // damage 0.2 gives repair(-0.7); how Room applies the deltas and the true flag is decided by
  // Room.
  constexpr float Wrecked = 0.9f;
  for (const auto& room : ship->interior().rooms()) {
    room->repair(room->damage() - Wrecked, true);
    room->changeDirt(Wrecked - room->dirt(), true);
  }
  return 1;
}

int TestStartConfigGeneratorCheat::Do(const VArgList& args) {
  GameSession* world = runningWorld();
  if (!world) return 0;
  const FarlaneBase::SpaceShipCatalogue* catalogue = world->shipCatalogue();
  // Six values are required after the name: an integer ship type, then five numbers read as
  // floats.
  bool valid = catalogue && args.GetArgCount() == 6 && args.IsInt(1);
  for (int i = 2; valid && i <= 6; ++i) valid = args.IsFloat(i);
  if (!valid) {
    console().Print(
        "need 6 arguments: shiptype, turretFactor, cannonFactor, torpedoFactor, hackingFactor, shieldFactor");
    return 0;
  }
  const auto rooms = catalogue->generateStartConfig(args.GetInt(1), args.GetFloat(2), args.GetFloat(3),
                                                    args.GetFloat(4), args.GetFloat(5), args.GetFloat(6));
  // Turret, cannon, torpedo bay, hacking, shield and ammunition store, in the printed order.
  constexpr std::array<int, 6> Kinds = {12, 17, 11, 18, 24, 15};
  std::array<int, 6> counts{};
  // A room whose kind is not in Kinds is not counted, so the printed totals can add up to fewer
  // than the rooms generated.
  for (const auto& room : rooms)
    for (std::size_t k = 0; k < Kinds.size(); ++k)
      if (room.mKind == Kinds[k]) ++counts[k];
  console().Print("%i Turrets   %i Cannons   %i Torpedos   %i Hackers  %i Shields  %i Ammorooms", counts[0], counts[1],
                  counts[2], counts[3], counts[4], counts[5]);
  return 1;
}

int LanguageCheat::Do(const VArgList& args) {
  // Only the first value is read; further values are ignored.
  if (args.GetArgCount() < 1) {
    console().Print("setlanguage needs 1 int argument: the languageid!");
    return 0;
  }
  // The texts come from the UI registry, so the command works in the main menu as well as during a
  // game.
  QuillBase::LocaDatabase* texts = UISync::mRegistry.locaDatabase;
  if (!texts) {
    console().Print("setlanguage: no texts are loaded");
    return 0;
  }
  // The options keep their own language until they are applied or saved.
  texts->setLanguage(args.GetInt(1));
  return 1;
}

int RegisterGameSparksCheat::Do(const VArgList& args) {
  if (args.GetArgCount() != 3) {
    console().Print("needs 3 arguments: username, displayname and password");
    return 0;
  }
  PlayerProfileImpl* profile = profileOrSayWhy();
  if (!profile) return 0;
  // The password goes into the request only; the outcome is printed as a result code.
  profile->registerWithGamesparks(args.GetString(1), args.GetString(2), args.GetString(3));
  return 1;
}

int StartupGameSparksCheat::Do(const VArgList&) {
  PlayerProfileImpl* profile = profileOrSayWhy();
  if (!profile) {
    hkvLog::Info("!!!!!!!!!!!!!!!!!!!! startUpGamesparks aufgerufen !!!!!!!!!!!!!!!!!!!!!!");
    return 0;
  }
  profile->startUpGamesparks();
  return 1;
}

}  // namespace Quill::Farlane
