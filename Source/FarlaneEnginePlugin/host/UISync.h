#pragma once
// Interface synchronisers: each keeps one area of the interface movie in step with the game.
// Every part of the game reaches them (and the localisation database) through the registry.
//
// Calls into the movie name the function by its full literal path ("_root.guiManager.xyz");
// calls out of the movie arrive through Game::ScaleformSignal, where each handler compares the
// method name and checks the argument types before reading them.

#include "Platform/engine/RefCounter.h"
#include "Platform/movie/Scaleform.h"

#include "framework/GameState.h"
#include "framework/MissingLinks.h"
#include "framework/Signal.h"
#include "framework/TextFormatter.h"

#include <array>
#include <cstdint>
#include <string>

namespace Quill::QuillBase {
class LocaDatabase;
}
namespace Quill::FarlaneBase {
class GameWorld;
}

namespace Quill::Farlane {

struct UISyncType {
  // A fixed type: a slot number from outside the table is still a value the registry can refuse.
  enum Enum : int {
    GameState = 0,
    GameTime = 1,
    Player = 2,
    PlayerShip = 3,
    Economy = 4,
    SolarSystem = 5,
    Crew = 6,
    Emploment = 7,
    BulletinBoard = 8,
    Options = 9,
    SpaceFight = 10,
    Research = 11,
    LocaDatabase = 12,  // not a synchroniser: the texts live in the last slot
    Count = 13
  };
};

class UISync;
struct GameTimeUISyncLinks;
struct EconomyUISyncLinks;
class PlayerPageSources;
struct SpaceFightUISyncLinks;
struct SolarSystemUISyncLinks;
struct CrewUISyncLinks;
struct PlayerShipUISyncLinks;
class PortraitBuilder;

// Calls the movie function at `path` (full path from "_root.") with the N values; answers the
// movie's result, undefined without a movie.
VScaleformValue invokeMovie(VScaleformMovieInstance* movie, const char* path);
template <unsigned N>
VScaleformValue invokeMovie(VScaleformMovieInstance* movie, const char* path, const VScaleformValue (&args)[N]) {
  if (!movie) return VScaleformValue();
  return movie->Invoke(path, args, N);
}
// The two calls whose name is fixed as well.
VScaleformValue invokePauseMenuSetTip(VScaleformMovieInstance* movie, const VScaleformValue& tip);
VScaleformValue invokeInitClipboardCrew(VScaleformMovieInstance* movie, const VScaleformValue (&args)[4]);

// What of a running game the game-time synchronisers are made with. The owner of the game fills
// it before it creates them and empties it when the game ends; a synchroniser that needs a link
// that is missing is not created.
struct UISyncGameLinks {
  QuillBase::GameStateMachine* states = nullptr;
  // Raised after a state commit that changed the bits.
  QuillBase::Signal<void (*)(void)>* statesChangedSignal = nullptr;
  const GameTimeUISyncLinks* gameTime = nullptr;  // the time bar's clock, ship and game speed
  const EconomyUISyncLinks* economy = nullptr;  // the merchant screen's player and market
  // The running game's world: the player's, the navigation's and the job market's screens read it.
  FarlaneBase::GameWorld* world = nullptr;
  // The crew's best pilots and the fight catalogue's ammunition for the clipboard (null: unknown).
  const PlayerPageSources* playerPages = nullptr;
  const SpaceFightUISyncLinks* spaceFight = nullptr;  // the fight screen's world and pause
  // The navigation screen's world, picks, camera and the departure to another system.
  const SolarSystemUISyncLinks* solarSystem = nullptr;
  // The crew screens' figures, portraits, camera and pause (null: none of them).
  const CrewUISyncLinks* crew = nullptr;
  // The ship screen's world, scene ship, input, kit and pause; created before the crew screens,
  // so it serves the calls both take first.
  const PlayerShipUISyncLinks* playerShip = nullptr;
  // The job market's applicant portraits (null: none are shown).
  PortraitBuilder* portraits = nullptr;

  // The portraits may be absent in a build without the presentation; the rest a running game binds.
  void requireLinks(QuillBase::MissingLinks& missing) const {
    missing.require("UISyncGameLinks", "states", states);
    missing.require("UISyncGameLinks", "statesChangedSignal", statesChangedSignal);
    missing.require("UISyncGameLinks", "gameTime", gameTime);
    missing.require("UISyncGameLinks", "economy", economy);
    missing.require("UISyncGameLinks", "world", world);
    missing.require("UISyncGameLinks", "playerPages", playerPages);
    missing.require("UISyncGameLinks", "spaceFight", spaceFight);
    missing.require("UISyncGameLinks", "solarSystem", solarSystem);
    missing.require("UISyncGameLinks", "crew", crew);
    missing.require("UISyncGameLinks", "playerShip", playerShip);
    if (missing.withScene) missing.require("UISyncGameLinks", "portraits", portraits);
  }
};

// Slots 0..11 hold the synchronisers by type, slot 12 the localisation database. The registry
// owns what it points to; every reader copes with an empty slot.
struct UISyncRegistry {
  std::array<UISync*, UISyncType::LocaDatabase> synchronisers{};
  QuillBase::LocaDatabase* locaDatabase = nullptr;
  UISyncGameLinks game;

  // Null for an empty slot and for any type that is not a synchroniser.
  UISync* operator[](int type) const;
  // The synchroniser of the type when it is a T, else null.
  template <class T> T* get(UISyncType::Enum type) const;
};

class UISync : public VRefCounter {
public:
  using Creator = UISync* (*)(VScaleformMovieInstance* movie);

  // Priority of most synchronisers' movie-call handlers: after the managers.
  static constexpr std::int8_t MovieCallPriority = -1;

  static UISyncRegistry mRegistry;

  // Creates the synchroniser of the type into its empty slot. An existing synchroniser stays;
  // the localisation database's slot and unknown types are ignored.
  static void CreateUISync(VScaleformMovieInstance* movie, UISyncType::Enum type);
  // Deletes what the slot holds (the localisation database too) and empties it.
  static void DestroyUISync(UISyncType::Enum type);
  // Replaces how a type is made; answers the previous creator. Synchronisers not in this build
  // have none, and creating them only logs.
  static Creator SetCreator(UISyncType::Enum type, Creator creator);

  explicit UISync(VScaleformMovieInstance* movie) : mMovie(movie) {}
  ~UISync() override;

  VScaleformMovieInstance* getMovie() const { return mMovie; }
  // The movie was unloaded: later calls into it are skipped.
  void detachMovie() { mMovie = nullptr; }

  // Calls the movie function at `path` with one argument (none for null); the answer is dropped.
  // Without a movie nothing happens.
  void invokeMovieMethod(const char* path, const VScaleformValue* argument);
  // The same with `count` arguments (none for null).
  void invokeMovieMethod(const char* path, const VScaleformValue* arguments, unsigned count);
  // Calls with the listed values (bool, int, float, text or prepared values).
  template <class... Values> void invokeMovie(const char* path, const Values&... values) {
    if constexpr (sizeof...(Values) == 0) {
      invokeMovieMethod(path, nullptr, 0u);
    } else {
      const VScaleformValue arguments[] = {VScaleformValue(values)...};
      invokeMovieMethod(path, arguments, static_cast<unsigned>(sizeof...(Values)));
    }
  }
  // The localised text of an id, "" without texts; copy it before the next ten look-ups.
  static const char* LocalizedText(int id);
  // The same for an id where 0 stands for no text: "" then, without asking the texts.
  static const char* OptionalText(int id) { return id == 0 ? "" : LocalizedText(id); }
  // How the shown language writes numbers: every number a screen fills into a text is written so,
  // and follows a switch of the language.
  static QuillBase::NumberStyle Numbers();
  // "label: value" with the shown language's punctuation ("Moral : 0,70" in French), for the texts
  // a screen puts together from a label of the database and a value.
  static std::string Labelled(const std::string& label, const std::string& value);

  // An empty movie array (an empty array value also without a movie, so callers need not care).
  VScaleformValue createArray() const;

  // The call is `name` (exact, case-sensitive) with exactly `count` arguments.
  static bool IsCall(const VOnExternalInterfaceCall& call, const char* name, unsigned count);
  // The call is `name`, whatever its arguments.
  static bool IsCall(const VOnExternalInterfaceCall& call, const char* name);
  // The argument at `index` when it exists and is an int.
  static bool IntArgument(const VOnExternalInterfaceCall& call, unsigned index, int& value);

protected:
  VScaleformMovieInstance* mMovie;  // not owned, no reference taken
};

template <class T> T* UISyncRegistry::get(UISyncType::Enum type) const {
  return dynamic_cast<T*>((*this)[type]);
}

}  // namespace Quill::Farlane
