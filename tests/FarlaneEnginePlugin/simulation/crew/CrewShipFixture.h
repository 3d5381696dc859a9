#pragma once
// A crew aboard a real ship: the catalogues, a ship with its interior, the clock and the player
// with eight crew-member slots, wired the way the world wires them.

#include "CrewDataFixture.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/ProfileGenerator.h"
#include "simulation/crew/Task.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/WeaponTable.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchTables.h"
#include "simulation/world/ResearchTaskLink.h"
#include "simulation/world/TimeKeeper.h"
#include "../../../support/ShipRooms.h"  // relative: the benchmarks include this fixture too

#include <array>
#include <memory>
#include <vector>

namespace CrewTest {

using namespace Quill::FarlaneBase;

// The room kinds of the catalogue used here.
struct Kind {
  enum : int { Canteen = 1, Cabin = 2, Toilet = 4, Fitness = 5, Cockpit = 8, Turret = 12, Kitchen = 20,
               RobobayClean = 21 };
};

// The catalogues and look-ups of one game; stays where it is, the definitions point to it.
struct CrewCatalogues {
  CrewCatalogues() {
    data.activities.fill(data.services(), Need::Creators(), activityCreators.creators());
    data.tasks.fill(data.services(), data.activities, taskCreators.creators());
    weapons.fill();
    int keys = 500;
    researched.fill(keys, &shipRequests, {});
    ships.fill(keys, &shipRequests, &researched, {});
  }
  CrewCatalogues(const CrewCatalogues&) = delete;

  // The game's look-ups: a room's own ship supplies and hacks.
  ActivitySupplyShip* supplyShip(const TaskOwnerContext& c) { return c.mShip; }
  HackingShip* hackingShip(const TaskOwnerContext& c) { return c.mShip; }
  // Only the player's ship researches; the ships here are the player's.
  TaskResearch* research(const TaskOwnerContext& c) { return c.mShip ? &researchLink : nullptr; }

  RoomServices roomServices() {
    RoomServices s;
    s.mTasks = &data.tasks;
    s.mActivities = &data.activities;
    s.mShips = &ships;
    s.mWeapons = &weapons;
    return s;
  }

  CrewData data;
  CharacterActivityCreators activityCreators{SupplyShipLookup::bind<&CrewCatalogues::supplyShip>(this)};
  RoomTaskCreators taskCreators{SupplyShipLookup::bind<&CrewCatalogues::supplyShip>(this),
                                HackingShipLookup::bind<&CrewCatalogues::hackingShip>(this),
                                TaskResearchLookup::bind<&CrewCatalogues::research>(this),
                                TextLookup::bind<&FakeTexts::lookup>(&data.texts)};
  TooltipRequestSignal shipRequests;
  ResearchTables researched;  // nothing researched
  Research playerResearch;
  ResearchTaskLink researchLink{playerResearch};
  SpaceShipCatalogue ships;
  WeaponTable weapons;
};

// One game's crew life: the clock, a ship of the given model with the given rooms, the player
// (over the world's texts and achievement tracker when given).
class CrewShip : public ShipHost {
public:
  explicit CrewShip(int model = 7, PlayerWorld w = {}) {
    shipContext.mPlayer = nullptr;
    ship.initFromShipModel(*catalogues.ships.getShipModel(model), shipContext, this, &ship);
    for (auto& member : crew) member = std::make_unique<CrewMember>(services());
    w.popups = &popups;
    w.catalogue = &catalogues.ships;
    w.gameTime = decltype(w.gameTime)::bind<&CrewShip::getGameTime>(this);
    for (std::size_t i = 0; i < crew.size(); ++i) w.crew[i] = crew[i].get();
    player = std::make_unique<Player>(ship, w, 100000.0f);
    player->bindCrewContext(&ship, nullptr);
    ship.interior().mCrewTickCallback.connect(player->mCrewTickSignal);
    ship.interior().mAgeingCallback.connect(clock.mDaySignal);
    player->connectCrewClock(clock.mTenMinutesSignal, clock.mShiftChangedSignal);
    hourCallback.bind<&Player::onHourTick>(player.get());
    hourCallback.connect(clock.mHourSignal);
    player->setTaskEnvironment(TaskEnvironments::SpaceFlight);
  }
  CrewShip(const CrewShip&) = delete;

  CrewServices services() {
    CrewServices s;
    s.mActivities = &catalogues.data.activities;
    s.mTasks = &catalogues.data.tasks;
    s.mFrameSignal = &clock.mGameDeltaSignal;
    s.mGameTime = decltype(s.mGameTime)::bind<&CrewShip::getGameTime>(this);
    s.mCharacterIdCounter = &characterIds;
    s.mAchievementEvent = decltype(s.mAchievementEvent)::bind<&CrewShip::raiseAchievementEvent>(this);
    s.mTexts = TextLookup::bind<&FakeTexts::lookup>(&catalogues.data.texts);
    return s;
  }

  // ShipHost
  double getGameTime() const override { return clock.getGameTime(); }
  void raiseAchievementEvent(std::int32_t event) override { events.push_back(event); }
  float getCargoValue() const override { return 0.0f; }
  bool hasMedicOnBoard() const override { return false; }
  const PlanetaryObject* getSystemCentre() const override { return nullptr; }
  MovingSolarObject* findSolarTraveller(std::uint32_t, std::int32_t) override { return nullptr; }

  // The first free place for the kind; null when the ship has none.
  Room* place(int kind) { return OrvantaTest::placeRoom(ship.interior(), *catalogues.ships.getRoomType(kind, 0)); }

  CharacterProfile profile(std::uint32_t seed, std::uint32_t level, std::uint32_t skill0, std::uint32_t skill1,
                           std::uint32_t skill2) {
    GenerationRequest request;
    request.mSeed = seed;
    request.mLevel = level;
    request.mLowestLevel = 1;
    request.mHighestLevel = level;
    request.mSkills[0] = skill0;
    request.mSkills[1] = skill1;
    request.mSkills[2] = skill2;
    request.mRequestFlag = 1;
    CharacterProfile p;
    generateProfile(request, p, catalogues.data.activities, catalogues.data.tasks, characterIds);
    return p;
  }
  CrewMember& hire(const CharacterProfile& p) { return dynamic_cast<CrewMember&>(*player->employCrewMember(p)); }

  // Frames of one game minute each.
  void run(double days) {
    const int frames = static_cast<int>(days * 1440.0 + 0.5);
    for (int i = 0; i < frames; ++i) clock.update(60.0f);
  }

  CrewCatalogues catalogues;
  TimeKeeper clock;
  std::uint32_t characterIds = 0;
  std::vector<std::int32_t> events;
  TaskOwnerContext shipContext;
  SpaceShip ship{catalogues.roomServices(), &catalogues.ships};
  PopupQueue popups;
  std::array<std::unique_ptr<CrewMember>, 8> crew;
  std::unique_ptr<Player> player;
  Quill::QuillBase::Callback<void (*)(double)> hourCallback;
};

}  // namespace CrewTest
