#pragma once
// Quests and random events whose "script" is C++: they let the boards, the scheduler and the
// world's save be tested without Lua. What each one answers is set per test in ScriptlessRules:
// the title an offer gets from its seed, which seeds fail their requirements, which entries
// cannot be loaded. Every script operation is recorded by name.

#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/Quest.h"
#include "simulation/world/QuestScriptDatabase.h"
#include "simulation/world/RandomEvent.h"
#include "simulation/world/RandomEventDatabase.h"
#include "simulation/world/TimeKeeper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvantaTest {

struct ScriptlessRules {
  // Offers with equal title from one entry are duplicates; the default gives every seed its own.
  std::function<std::string(std::uint32_t seed)> title = [](std::uint32_t seed) { return std::to_string(seed); };
  std::function<bool(std::uint32_t seed)> invalid = [](std::uint32_t) { return false; };
  std::function<bool(std::int32_t entryId)> unloadable = [](std::int32_t) { return false; };
  int created = 0;
};

inline ScriptlessRules& Rules() {
  static ScriptlessRules rules;
  return rules;
}

template <class Base> struct Scriptless : Base {
  std::vector<std::string> calls;
  void record(const char* name) { calls.emplace_back(name); }
  void initScriptRequirements() override {
    record("InitScriptRequirements");
    this->mRequirementsInvalid = Rules().invalid(this->mSeed);
  }
  void initScriptBaseValues() override {
    record("InitScriptBaseValues");
    this->setName(Rules().title(this->mSeed).c_str());
  }
  void kickOffScript() override { record("KickOffScript"); }
  void reloadScript() override { record("ReloadScript"); }
  void lowPassengerMood() override { record("LowPassengerMood"); }
  void timedEvent() override { record("TimedEvent"); }
  void timedEventRemainingChanged() override { record("TimedEventRemainingChanged"); }
  void realTimedEvent() override { record("RealTimedEvent"); }
  void finish() override { record("finish"); }
  void connectSignals() override {
    if (Quill::FarlaneBase::GameWorld* world = this->mContext.world) {
      this->mDeadlineCallback.connect(world->mClock.mTenMinutesSignal);
      this->mRealTimerCallback.connect(world->mClock.mLateRealTimeSignal);
    }
  }
  void suspend() override { this->mContext.suspended = true; }
  void resume() override { this->mContext.suspended = false; }
};

struct ScriptlessQuest : Scriptless<Quill::FarlaneBase::Quest> {
  void questFailed() override { record("QuestFailed"); }
  void questCanceled() override { record("QuestCanceled"); }
  void confirmQuestCanceled() override { record("confirmQuestCanceled"); }
  void initSolarRequirements(std::int32_t) override { record("InitSolarRequirements"); }
};

using ScriptlessEvent = Scriptless<Quill::FarlaneBase::RandomEvent>;

template <class Object> void Start(Object& object, std::uint32_t seed, Quill::FarlaneBase::LuaBaseContext& context) {
  if (context.startSolarSystem == Quill::FarlaneBase::SolarSystemCoordinate{} && context.world) {
    context.startSolarSystem = context.world->mCurrentSolarSystem;
  }
  object.mRandom.seed(seed);
  object.mSeed = seed;
  object.mContext = context;
  ++Rules().created;
}

inline std::unique_ptr<Quill::FarlaneBase::Quest> LoadScriptlessQuest(void*, const Quill::FarlaneBase::QuestScriptEntry* entry,
                                                                   std::uint32_t seed,
                                                                   Quill::FarlaneBase::LuaBaseContext* context) {
  if (Rules().unloadable(entry->id)) return nullptr;
  auto quest = std::make_unique<ScriptlessQuest>();
  Start(*quest, seed, *context);
  quest->mQuestScriptId = entry->id;
  quest->initScriptRequirements();
  return quest;
}

inline std::unique_ptr<Quill::FarlaneBase::RandomEvent> LoadScriptlessEvent(
    void*, const Quill::FarlaneBase::RandomEventScriptEntry* entry, std::uint32_t seed,
    Quill::FarlaneBase::LuaBaseContext* context) {
  if (Rules().unloadable(entry->index)) return nullptr;
  auto event = std::make_unique<ScriptlessEvent>();
  Start(*event, seed, *context);
  event->mEventType = entry->kind;
  event->mEventIndex = entry->index;
  event->initScriptRequirements();
  return event;
}

// For one test: worlds made meanwhile load the scriptless scripts, and the rules start afresh.
struct ScriptlessLoaders {
  ScriptlessLoaders() {
    Rules() = ScriptlessRules{};
    Quill::FarlaneBase::GameWorld::QuestScriptLoader = {&LoadScriptlessQuest, nullptr};
    Quill::FarlaneBase::GameWorld::RandomEventScriptLoader = {&LoadScriptlessEvent, nullptr};
  }
  ~ScriptlessLoaders() {
    Quill::FarlaneBase::GameWorld::QuestScriptLoader = {};
    Quill::FarlaneBase::GameWorld::RandomEventScriptLoader = {};
    Rules() = ScriptlessRules{};
  }
};

// The settings the game manager makes for a new game: one rule for the start system.
inline Quill::FarlaneBase::GalaxySettings ScriptWorldSettings(std::uint32_t seed) {
  Quill::FarlaneBase::GalaxySettings settings;
  settings.mSeed = seed;
  Quill::FarlaneBase::GalaxyGenerationRule rule;
  rule.sectorX = 0;
  rule.sectorY = 0;
  rule.systemIndex = 0;
  rule.type = 5;
  rule.traitPresets[3] = {29, 11, -1, -1, -1};
  settings.mRules.push_back(rule);
  return settings;
}

// A started free game on a fixed seed, its boards filled with the loaders bound now.
inline std::unique_ptr<Quill::FarlaneBase::GameWorld> ScriptWorld(std::uint32_t seed = 13541846u) {
  using namespace Quill::FarlaneBase;
  auto world = GameWorld::CreateNew(ScriptWorldSettings(seed));
  world->generateCurrentSolarSystem();
  world->mPlayer.buyShip(*world->mShipCatalogue.getShipModel(0), false);
  world->installShipModelRooms(0);
  world->startNewGame(WorldStartMode::NewGame);
  world->mPlayerShip.enterOrbit(world->mActiveSolarSystem.getPlanet(1));
  return world;
}

// Places a room of the kind at the first cell that takes it; null when none does.
inline Quill::FarlaneBase::Room* AddRoom(Quill::FarlaneBase::GameWorld& world, std::int32_t kind) {
  const Quill::FarlaneBase::RoomType* type = world.mShipCatalogue.getCurrentRoomType(kind);
  Quill::FarlaneBase::ShipInterior& interior = world.mPlayerShip.interior();
  for (std::int32_t row = 0; type && row < interior.rows(); ++row) {
    for (std::int32_t column = 0; column < interior.columns(); ++column) {
      if (interior.canPlaceRoom(column, type->mPlacementFlag, row, type->mWidth, nullptr)) {
        return interior.addRoom(column, row, *type, true);
      }
    }
  }
  return nullptr;
}

}  // namespace OrvantaTest
