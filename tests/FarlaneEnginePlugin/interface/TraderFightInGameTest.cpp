// A trader fight played in a running campaign game as a player plays it: the trader's marker
// picked on the solar map, the travel panel's start pressed, the trader reached; then the fight's
// dialogue or its guns, the loot screen, and the trader sent on as the fight's end sends it. A quit
// with the trader's loot on screen continues to the same trader and the same loot. A raider bought
// and crewed in the yard shoots a trader to pieces with its crew at the stations.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "control/SystemManager.h"
#include "interface/PlayerShipUISync.h"
#include "interface/SolarSystemUISync.h"
#include "presentation/SolarTravellerMarkerPool.h"
#include "presentation/SpacePresentation.h"
#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/EconomySimulation.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/Trader.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/ArenaShip.h"
#include "simulation/spacefight/Projectile.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/SpaceFightOpponent.h"

#include "framework/GameState.h"
#include "framework/TransactionType.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace Quill::Farlane;

namespace {

namespace Base = Quill::FarlaneBase;
using Base::SpaceFightResult;
using Quill::QuillBase::GameState;

constexpr int TraderFightSlot = 5;
constexpr const char* TraderLootData = "_root.guiManager.setData_LootData";
// The ship's course to the trader must end well before the trader's own: a trader that reaches
// its planet first changes course, which is another story.
constexpr double CourseMargin = 0.5;

// The navigation bar's button that opens the yard, the icon of a free cell there, the pilot's
// fly-by among the fight's commands.
constexpr int YardButton = 7;
constexpr int FreeCellIcon = 1;
constexpr int FlyByOrder = 3;
// The aim a cannon's button shows: at the distances a fly-by keeps it seldom rises above 0.6, the
// range counting against it; above this the player fires.
constexpr float GoodAim = 0.45f;
// A fight's frames of 0.2 s: about twenty minutes of fighting.
constexpr int FightFrames = 6000;

// A trader's loot: good -> amount.
using Goods = std::map<std::int32_t, std::int32_t>;

class TraderFight : public OrvantaTest::RunningScreens {
protected:
  TraderFight() : RunningScreens(TraderFightSlot) {}
  // Picks on the map reach the game through the system manager's input; its sound manager loads
  // the sound project itself.
  void beforeGame() override {
    mSound.reset();
    protobufShutdown = SystemManager::ShutdownProtobufLibrary;
    SystemManager::ShutdownProtobufLibrary = [] {};  // later tests still use the records
    SystemManager::CreateSystemManager("en");
  }
  void TearDown() override {
    GameManager::DestroyGameManager();
    SystemManager::DestroySystemManager();
    if (protobufShutdown) SystemManager::ShutdownProtobufLibrary = protobufShutdown;
    VFmodManager::GlobalManager().Reset();
    RunningScreens::TearDown();
  }

  SolarSystemUISync& navigation() { return *UISync::mRegistry.get<SolarSystemUISync>(UISyncType::SolarSystem); }
  Base::EconomySimulation& economy() { return world->mEconomy; }
  Base::Trader& trader() { return economy().trader(slot); }
  Base::SolarTraveller& traveller() { return *trader().traveller(); }

  // The traveller's marker picked on the solar map, as the input raises a click on it.
  bool pickMarkerOf(Base::SolarTraveller& target) {
    auto* markers = dynamic_cast<TravellerMarkers*>(manager->getPresentation().travellerMarkers.get());
    SolarTravellerMarker* marker = markers ? markers->markerOf(&target) : nullptr;
    if (!marker) return false;
    SystemManager::Get().getInputManager().mTravellerPickedSignal.emit(marker);
    frames(1);
    return navigation().selectedTraveller() == &target;
  }
  // A hold for the loot, as the yard installs one, and a pilot at the helm on every shift: no
  // chase without one.
  void readyForAChase() {
    ASSERT_NE(installRoom([](const Base::RoomType& type) { return type.mStats.mCargoCapacity > 0; }), nullptr);
    pilot = hireCrewMember(Base::TempSkills::PilotingSkill);
    ASSERT_NE(pilot, nullptr);
    const std::uint32_t helm = Base::TempTask::PilotShipTask;
    pilot->setShiftPlan(Base::TaskEnvironments::SpaceFlight, {helm, helm, helm, helm});
  }
  // A trader the travel panel offers a chase to, as the navigation screen shows it.
  struct Quarry {
    std::size_t slot;
    std::uint32_t captain;
    double margin;  // days its own course outlasts the chase
    double days;    // the chase the panel promises
    int shieldRooms;
    int hackingRooms;
    bool laden;
  };
  // On the navigation screen every flying trader's marker is picked.
  std::vector<Quarry> tradersOnOffer() {
    call("solarMapNavigation_pressed", {VScaleformValue(2)});
    frames(1);
    std::vector<Quarry> offered;
    for (std::size_t i = 0; i < Base::EconomySimulation::TraderCount; ++i) {
      Base::SolarTraveller* flying = economy().trader(i).traveller();
      if (!flying || !flying->isActive() || !flying->isTravelling() || !pickMarkerOf(*flying)) continue;
      const FlightPlan& plan = navigation().plannedFlight();
      if (plan.kind != FlightTargetKind::Traveller || plan.status != FlightPlanStatus::Ready) continue;
      Quarry quarry{i, economy().trader(i).seed(), flying->remainingFlightTime() - plan.trajectory.mTotalDuration,
                    plan.trajectory.mTotalDuration, 0, 0, false};
      for (const auto& room : flying->ship().interior().rooms()) {
        quarry.shieldRooms += room->mKind == Base::TempRooms::ShieldRoom;
        quarry.hackingRooms += room->mKind == Base::TempRooms::HackingRoom;
      }
      for (const Base::TraderCargoSlot& hold : economy().trader(i).cargo())
        quarry.laden = quarry.laden || (hold.used() && hold.amount > 0);
      offered.push_back(quarry);
    }
    return offered;
  }
  // The flight the travel panel offers to the trader in `slot` is started, at fast speed.
  void chase(std::size_t chased) {
    slot = chased;
    ASSERT_TRUE(pickMarkerOf(traveller()));
    // What the trader carries as it is chased: its loot is its hold, three times over.
    carried.clear();
    for (const Base::TraderCargoSlot& hold : trader().cargo())
      if (hold.used() && hold.amount > 0) carried[hold.good] += hold.amount * Base::Trader::LootPerUnit;
    ASSERT_FALSE(carried.empty()) << "an empty trader proves nothing of its loot";
    call("flightPlanStartFlightButtonPressed");
    frames(1);
    call("SetSpeed", {VScaleformValue(1)});
  }
  // The trader the panel's ship catches longest before the trader's own flight ends is chased.
  void chaseATrader() {
    readyForAChase();
    if (HasFatalFailure()) return;
    std::size_t chosen = Base::EconomySimulation::TraderCount;
    double best = CourseMargin;
    for (const Quarry& quarry : tradersOnOffer())
      if (quarry.margin > best) {
        best = quarry.margin;
        chosen = quarry.slot;
      }
    ASSERT_LT(chosen, Base::EconomySimulation::TraderCount) << "no trader the ship can catch on its course";
    chase(chosen);
  }
  // The chase ends at the trader: its fight starts.
  void reachTheTrader() {
    chaseATrader();
    if (HasFatalFailure()) return;
    reachTheChasedTrader();
  }
  void reachTheChasedTrader() {
    ASSERT_TRUE(framesUntil([&] { return world->mSpacefightArena.hasFight(); }, 4000)) << "the trader is never reached";
    ASSERT_TRUE(world->isFightUndecided());
    frames(2);  // the fight's screen comes up
    ASSERT_EQ(world->mSpaceFightOpponent.mContact, static_cast<Base::ContactInfo*>(&traveller()));
    ASSERT_EQ(economy().selectedTrader(), static_cast<std::int32_t>(slot));
  }
  // The enemy ship shot to pieces; its loot is asked about on screen.
  void destroyTheTrader() {
    mAnswerPopups = false;
    world->mSpacefightArena.mEnemyShip->takeDamage(1.0e9f);
    frames(3);
    ASSERT_EQ(world->mSpacefightArena.result(), SpaceFightResult::EnemyShipDestroyed);
    ASSERT_TRUE(world->mPopupQueue.isPopupOpen()) << "the loot is asked about";
  }
  // The loot amounts of the last loot screen, row by row.
  std::vector<std::int32_t> lootColumn() {
    std::vector<std::int32_t> amounts;
    const auto screens = invokes(TraderLootData);
    if (screens.empty()) return amounts;
    for (unsigned row = 0; row < screens.back()[3].GetArraySize(); ++row)
      amounts.push_back(screens.back()[3].GetArrayElement(row).GetInt());
    return amounts;
  }
  // The goods rows with loot on the last loot screen, in the screen's order.
  std::vector<std::int32_t> goodsOffered() {
    std::vector<std::int32_t> amounts;
    const auto screens = invokes(TraderLootData);
    if (screens.empty()) return amounts;
    const auto& screen = screens.back();
    for (unsigned row = 0; row < screen[3].GetArraySize(); ++row)
      if (screen[1].GetArrayElement(row).GetInt() == 0 && screen[3].GetArrayElement(row).GetInt() > 0)
        amounts.push_back(screen[3].GetArrayElement(row).GetInt());
    return amounts;
  }
  std::int32_t held(std::int32_t good) {
    std::int32_t amount = 0;
    for (const Base::CargoPacket& packet : world->mPlayer.getCargo())
      if (packet.good == good) amount += packet.amount;
    return amount;
  }
  // Won by the player: mended, its cargo gone with the fight, and put at its next route's start,
  // where it buys for that route and sets out; without one, at a planet where it waits.
  void expectSentOnAfterAWin(const Base::TradeRoute& next) {
    const Base::SpaceShip& ship = traveller().ship();
    EXPECT_EQ(ship.getHull(), ship.getMaxHull()) << "mended";
    EXPECT_EQ(economy().selectedTrader(), -1);
    EXPECT_TRUE(traveller().isActive());
    if (next.hasGood()) {
      EXPECT_EQ(trader().currentRoute().start, next.start) << "on its next route";
      EXPECT_EQ(trader().currentRoute().target, next.target) << "on its next route";
      for (const Base::TraderCargoSlot& hold : trader().cargo())
        if (hold.used()) {
          EXPECT_EQ(hold.good, next.good) << "only what it bought for the next route";
        }
    } else {
      EXPECT_EQ(trader().state(), Base::Trader::State::Waiting);
      EXPECT_NE(ship.getOrbitedPlanet(), nullptr);
      EXPECT_TRUE(traderEmpty());
    }
  }
  bool traderEmpty() {
    for (const Base::TraderCargoSlot& hold : trader().cargo())
      if (hold.used()) return false;
    return traveller().lootCount() == 0;
  }

  // Back to the menu without a save, and the slot's last save continued; the trader chased is
  // found by its captain, since a load fills the slots in order.
  void continueTheSave() {
    const std::uint32_t captain = trader().seed();
    GameManager::DestroyGameManager();
    manager = &running(GameMode::LoadGame, TraderFightSlot);
    world = &RunningGame::world();
    slot = Base::EconomySimulation::TraderCount;
    for (std::size_t i = 0; i < Base::EconomySimulation::TraderCount; ++i)
      if (economy().trader(i).state() != Base::Trader::State::Inactive && economy().trader(i).seed() == captain)
        slot = i;
    ASSERT_LT(slot, Base::EconomySimulation::TraderCount) << "the trader is gone";
  }
  // Where the trader is and is bound, and what it does; planets by their number, which a load keeps.
  struct Whereabouts {
    std::int32_t state;
    std::int32_t orbited;
    std::int32_t bound;
    std::int32_t routeStart;
    std::int32_t routeTarget;
    bool operator==(const Whereabouts&) const = default;
  };
  Whereabouts whereabouts() {
    auto number = [](const Base::PlanetaryObject* planet) { return planet ? planet->getIndex() : -1; };
    const Base::SpaceShip& ship = traveller().ship();
    return {trader().state(), number(ship.getOrbitedPlanet()), number(ship.getTargetPlanet()),
            number(trader().currentRoute().start), number(trader().currentRoute().target)};
  }


  // The crew slot of a hired crew member, as the crew bar and the fight's buttons count them.
  std::int32_t slotOf(const Base::CrewMember* member) const {
    std::int32_t at = 0;
    while (at < Base::Player::CrewSlotCount && world->mPlayer.getCrewMember(at) != member) ++at;
    return at;
  }
  // The task page's fight plan: one task in every shift.
  void planFight(const Base::CrewMember* member, std::int32_t task) {
    VScaleformValue plan;
    plan.SetEmptyArray();
    plan.SetArraySize(4);
    for (unsigned shift = 0; shift < 4; ++shift) plan.SetArrayElement(shift, VScaleformValue(task));
    call("taskManagerArrayUpdate", {VScaleformValue(slotOf(member)), VScaleformValue(1), plan});
  }
  // Rooms of a kind picked in the yard's list, dropped on the first free cell its icons mark, and
  // paid.
  void buyRooms(std::int32_t kind, int count) {
    call("PickedRoom", {VScaleformValue(kind)});
    frames(1);
    for (int n = 0; n < count; ++n) {
      const auto icons = invokes("_root.guiManager.initShipyardRoomIcons");
      ASSERT_FALSE(icons.empty()) << "room kind " << kind;
      int cell = -1;
      for (unsigned i = 0; i < icons.back()[0].GetArraySize() && cell < 0; ++i)
        if (icons.back()[0].GetArrayElement(i).GetInt() == FreeCellIcon) cell = static_cast<int>(i);
      ASSERT_GE(cell, 0) << "no free cell for room kind " << kind;
      call("roomIconUp", {VScaleformValue(cell)});
    }
    call("BoughtRooms");
    frames(1);
  }
  // At the start planet's yard, with the money a player earns first: the raider, its cannons and
  // torpedo bay, a turret, ammunition stores and shields, then rounds for every gun: a turret
  // load, a dozen torpedoes and cannonballs for the rest of the stores.
  void buyAndArmARaider() {
    auto* yardScreen = UISync::mRegistry.get<PlayerShipUISync>(UISyncType::PlayerShip);
    ASSERT_NE(yardScreen, nullptr);
    Base::PlanetaryObject* planet = world->mPlayerShip.getOrbitedPlanet();
    Base::Shipyard* yard = planet ? planet->getShipyard() : nullptr;
    ASSERT_NE(yard, nullptr) << "the campaign starts at a yard";
    const Base::ShipModel* raider = nullptr;
    for (const Base::Shipyard::ShipOffer& offer : yard->shipOffers())
      if (offer.count > 0 && offer.shipModel && offer.shipModel->mId == Base::TempShips::RaiderLvl1) raider = offer.shipModel;
    ASSERT_NE(raider, nullptr) << "the yard sells the raider";
    world->mPlayer.addMoney(raider->mPrice + 200000.0f, Base::TransactionType::Trade);
    call("solarMapNavigation_pressed", {VScaleformValue(YardButton)});
    frames(1);
    call("BoughtShip", {VScaleformValue(yardScreen->shipOffset() + raider->mId)});
    ASSERT_EQ(world->mPlayerShip.getShipModel().mId, raider->mId) << "the raider is bought";
    for (const auto& [kind, count] : {std::pair{Base::TempRooms::Cannon, 2}, {Base::TempRooms::TorpedoBay, 1},
                                      {Base::TempRooms::AmmunitionSmall, 4}, {Base::TempRooms::Turret, 1},
                                      {Base::TempRooms::ShieldRoom, 2}}) {
      ASSERT_NO_FATAL_FAILURE(buyRooms(kind, count));
    }
    const std::int32_t rounds = yardScreen->ammunitionOffset();
    call("BoughtAmmo", {VScaleformValue(rounds + Base::ProjectileKind::TurretBullet), VScaleformValue(60)});
    call("BoughtAmmo", {VScaleformValue(rounds + Base::ProjectileKind::Torpedo), VScaleformValue(12)});
    call("BoughtAmmo", {VScaleformValue(rounds + Base::ProjectileKind::Cannonball), VScaleformValue(1000)});
    ASSERT_GT(world->mPlayerShip.getAmmunition(Base::ProjectileKind::Cannonball), 0) << "no cannonballs in the stores";
  }
  // Hired at the bar and put at the stations by the task page: a gunner for every gun, an operator
  // for every shield. A fight goes on across shifts, so each keeps its station in all of them.
  void manTheStations() {
    std::uint32_t seed = 100;
    for (const auto& room : world->mPlayerShip.interior().rooms()) {
      std::int32_t task = -1;
      std::int32_t skill = Base::TempSkills::ManTurretSkill;
      switch (room->mKind) {
        case Base::TempRooms::Cannon: task = Base::TempTask::ManCannonTask; break;
        case Base::TempRooms::TorpedoBay: task = Base::TempTask::ManTorpedoTurretTask; break;
        case Base::TempRooms::Turret: task = Base::TempTask::ManGunTurretTask; break;
        case Base::TempRooms::ShieldRoom:
          task = Base::TempTask::ActivateShieldTask;
          skill = Base::TempSkills::DoScienceSkill;
          break;
        default: continue;
      }
      Base::CrewMember* member = hireCrewMember(skill, seed++);
      ASSERT_NE(member, nullptr);
      planFight(member, task);
      ASSERT_EQ(member->taskPlan(Base::TaskEnvironments::SpaceFight).mTaskTypes.front(), static_cast<std::uint32_t>(task));
      stations.push_back(slotOf(member));
    }
  }
  // The fight as the player fights it from its screen, to its end: the pilot told to fly by the
  // trader; a cannon or the turret fired when its button shows the aim good, the torpedo when the
  // bow points at the trader close by, a shield raised when a shot of the trader's is about to
  // strike. Returns the fight's seconds.
  float fightItOut() {
    mAnswerPopups = false;  // the loot question stays for the player
    std::map<std::int32_t, float> shownAim;
    bool flyingBy = false;
    framesUntil(
        [&] {
          // The buttons' figures of the frame; the movie keeps only so much of its history.
          for (const auto& record : mMovie->GetInvokes())
            if (record.path == "_root.guiManager.updateCommandButtonStats")
              shownAim[record.args[0].GetInt()] = record.args[1].GetArrayElement(0).GetNumber();
          mMovie->ClearInvokes();
          const Base::SpacefightArena& arena = world->mSpacefightArena;
          if (!arena.mPlayerShip || !arena.mEnemyShip) return true;
          if (!flyingBy && dynamic_cast<Base::PilotTask*>(pilot->currentTask())) {
            call("crewCommandFired", {VScaleformValue(slotOf(pilot)), VScaleformValue(FlyByOrder)});
            flyingBy = true;
          }
          const b2Body& own = *arena.mPlayerShip->mBody;
          b2Vec2 toTrader = arena.mEnemyShip->mBody->GetPosition() - own.GetPosition();
          const float distance = toTrader.Normalize();
          const bool facing = distance < 200.0f && b2Dot(toTrader, b2Rot(own.GetAngle()).GetXAxis()) > 0.8f;
          bool incoming = false;
          for (const auto& group : arena.mProjectileGroups)
            for (const Base::Projectile& shot : group->mProjectiles)
              incoming = incoming || (shot.mActive && shot.mTarget == arena.mPlayerShip.get() &&
                                      (shot.mBody->GetPosition() - own.GetPosition()).Length() < 40.0f);
          for (std::int32_t at : stations) {
            auto* member = dynamic_cast<Base::CrewMember*>(world->mPlayer.getCrewMember(at));
            const Base::Task* task = member ? member->currentTask() : nullptr;
            const Base::Room* room = task ? task->mOwnerContext.mRoom : nullptr;
            if (!room) continue;
            bool fire = shownAim[at] > GoodAim;
            if (room->mKind == Base::TempRooms::TorpedoBay) fire = facing;
            if (room->mKind == Base::TempRooms::ShieldRoom) fire = incoming;
            if (fire) call("crewCommandFired", {VScaleformValue(at), VScaleformValue(0)});
          }
          return !world->isFightUndecided();
        },
        FightFrames);
    return world->mSpacefightArena.mFightTime;
  }

  std::vector<std::int32_t> stations;  // crew slots at the guns and shields
  Base::CrewMember* pilot = nullptr;

  std::size_t slot = Base::EconomySimulation::TraderCount;
  Goods carried;
  void (*protobufShutdown)() = nullptr;
};

// Shot to pieces: the loot question, then the loot screen lists the trader's hold three times over;
// the player takes what fits. The trader comes back mended and empty, in orbit where the fight's end
// puts it, and its trade goes on from there.
TEST_F(TraderFight, ADestroyedTraderLeavesItsHoldAsLootAndTradesOnEmptyAndMended) {
  reachTheTrader();
  if (HasFatalFailure()) return;
  EXPECT_EQ(world->mSpaceFightOpponent.mCargo.size(), carried.size());
  for (const Base::GoodAmount& line : world->mSpaceFightOpponent.mCargo)
    EXPECT_EQ(line.amount, carried[line.good]) << "good " << line.good;
  const Base::TradeRoute next = trader().nextRoute();
  destroyTheTrader();
  if (HasFatalFailure()) return;

  const std::size_t shown = invokes(TraderLootData).size();
  answerPopups();
  frames(1);
  ASSERT_EQ(invokes(TraderLootData).size(), shown + 1) << "the loot screen opens";
  EXPECT_TRUE(manager->getStateMachine().isSet(GameState::Loot));
  std::vector<std::int32_t> expected;
  for (const Base::GoodAmount& line : world->mSpaceFightOpponent.mCargo) expected.push_back(line.amount);
  EXPECT_EQ(goodsOffered(), expected) << "every good of the hold, three times over";

  std::map<std::int32_t, std::int32_t> before;
  for (const auto& [good, amount] : carried) before[good] = held(good);
  const float free = world->mPlayer.getFreeCargoSpace();
  call("loot_cargo");
  call("loot_finish");
  mAnswerPopups = true;
  ASSERT_TRUE(framesUntil([&] { return !world->mSpacefightArena.hasFight(); }, 600));
  std::int32_t taken = 0;
  for (const auto& [good, amount] : carried) {
    EXPECT_LE(held(good) - before[good], amount) << "good " << good;
    taken += held(good) - before[good];
  }
  EXPECT_GT(taken, 0) << "the loot went into the hold";
  EXPECT_LE(static_cast<float>(taken), free);

  expectSentOnAfterAWin(next);
  const Base::SpaceShip& ship = traveller().ship();
  // It trades on: within days it flies again, or waits at a planet for a route.
  const double from = world->getGameTime();
  ASSERT_TRUE(framesUntil([&] { return world->getGameTime() > from + 1.0; }, 4000));
  EXPECT_FALSE(world->mSpacefightArena.hasFight());
  EXPECT_TRUE(ship.getMovementState() == Base::SpaceShip::MovementState::OnTrajectory ||
              ship.getOrbitedPlanet() != nullptr)
      << "movement state " << ship.getMovementState();
}

// Talked to over the intercom: the enemy answers with its demand, the player accepts it and the
// money changes hands. A trader paid off keeps its cargo and sells it where it was bound; one that
// paid the player loses it.
TEST_F(TraderFight, ATraderTalkedToSettlesTheDemandTheDialogueShows) {
  reachTheTrader();
  if (HasFatalFailure()) return;
  const Base::TradeRoute current = trader().currentRoute();
  const Base::TradeRoute next = trader().nextRoute();
  ASSERT_NE(current.target, nullptr);
  Base::TradingStation* market = current.target->tradingStation();
  ASSERT_NE(market, nullptr);
  // Enough to pay whatever the trader asks.
  world->mPlayer.addMoney(100000.0f, Base::TransactionType::Missions);

  // The player calls, or answers the captain's call when it comes first (the call button does
  // nothing then); either way the dialogue opens and greets with the captain's name.
  ASSERT_TRUE(framesUntil([&] {
    if (manager->getStateMachine().isSet(GameState::Diplomacy)) return true;
    call("CallAnswered");
    call("CallingShip");
    return false;
  }, 300));
  const auto greeting = invokes("_root.guiManager.diplomacy_initData");
  ASSERT_FALSE(greeting.empty());
  EXPECT_EQ(greeting.back()[0].GetArrayElement(0).GetString(), traveller().getName());
  call("diplomacy_respond");
  const auto lists = invokes("_root.guiManager.diplomacy_fillList");
  ASSERT_EQ(lists.size(), 2u);
  auto moneyIn = [](const VScaleformValue& groups) {
    for (unsigned i = 0; i + 3 < groups.GetArraySize(); i += 4)
      if (groups.GetArrayElement(i).GetInt() == 0) return groups.GetArrayElement(i + 3).GetInt();
    return 0;
  };
  const std::int32_t paid = moneyIn(lists[0][1]);
  const std::int32_t received = moneyIn(lists[1][1]);
  ASSERT_NE(paid + received, 0) << "the enemy named a sum";
  // What it holds when met: a chase longer than planned may meet it after its course ended, sold
  // and on its next route.
  std::map<std::int32_t, float> stock;
  for (const Base::TraderCargoSlot& hold : trader().cargo())
    if (hold.used() && hold.amount > 0) stock[hold.good] = market->getStock(hold.good);
  const float money = world->mPlayer.getMoney();
  call("diplomacy_accept");
  call("diplomacy_close");
  ASSERT_TRUE(framesUntil([&] { return !world->mSpacefightArena.hasFight(); }, 600));
  EXPECT_EQ(world->mPlayer.getMoney() - money, static_cast<float>(received - paid));

  if (received > 0) {
    expectSentOnAfterAWin(next);
  } else {
    // Paid off: mended, it arrived where it was bound and sold its hold there.
    const Base::SpaceShip& ship = traveller().ship();
    EXPECT_EQ(ship.getHull(), ship.getMaxHull()) << "mended";
    EXPECT_EQ(economy().selectedTrader(), -1);
    for (const auto& [good, before] : stock)
      EXPECT_GT(market->getStock(good), before) << "good " << good << " sold at the route's target";
  }
}

// Shot to pieces, its loot screen on screen at the quit: the save holds the fight decided and the
// trader not yet sent on. Continued, the trader is where the fight's end puts it without the quit,
// mended and empty, and trades on; the loot is offered again, once.
TEST_F(TraderFight, AQuitWithATradersLootOnScreenContinuesWithTheTraderSentOnAndTheLootOfferedAgain) {
  reachTheTrader();
  if (HasFatalFailure()) return;
  destroyTheTrader();
  if (HasFatalFailure()) return;
  answerPopups();
  frames(1);
  ASSERT_TRUE(manager->getStateMachine().isSet(GameState::Loot)) << "the loot screen is open";
  const std::vector<std::int32_t> offered = lootColumn();
  GameManager::TryToSaveContinueFile();
  // The game played on without the quit: the loot left, the fight's end sends the trader on.
  call("loot_finish");
  mAnswerPopups = true;
  ASSERT_TRUE(framesUntil([&] { return !world->mSpacefightArena.hasFight(); }, 600));
  const Whereabouts expected = whereabouts();
  const auto hold = trader().cargo();

  continueTheSave();
  if (HasFatalFailure()) return;
  EXPECT_EQ(whereabouts(), expected) << "sent on as the fight's end sends it";
  for (std::size_t i = 0; i < hold.size(); ++i) {
    EXPECT_EQ(trader().cargo()[i].good, hold[i].good) << "its cargo went with the fight";
    EXPECT_EQ(trader().cargo()[i].amount, hold[i].amount) << "its cargo went with the fight";
  }
  const Base::SpaceShip& ship = traveller().ship();
  EXPECT_EQ(ship.getHull(), ship.getMaxHull()) << "mended";
  EXPECT_EQ(economy().selectedTrader(), -1);

  // The loot, asked about again, lists what was left on the screen.
  ASSERT_TRUE(world->mPopupQueue.isPopupOpen()) << "the loot is asked about again";
  const std::size_t shown = invokes(TraderLootData).size();
  answerPopups();
  frames(1);
  ASSERT_EQ(invokes(TraderLootData).size(), shown + 1) << "the loot screen opens";
  EXPECT_EQ(lootColumn(), offered) << "the same loot";
  call("loot_finish");
  frames(1);
  // It trades on: within a day it flies, or waits at a planet for a route; no fight comes of it.
  const double from = world->getGameTime();
  ASSERT_TRUE(framesUntil([&] { return world->getGameTime() > from + 1.0; }, 4000));
  EXPECT_FALSE(world->mSpacefightArena.hasFight());
  EXPECT_TRUE(ship.getMovementState() == Base::SpaceShip::MovementState::OnTrajectory || ship.getOrbitedPlanet())
      << "movement state " << ship.getMovementState();
  // Left on the screen, the loot is not offered a second time.
  GameManager::TryToSaveContinueFile();
  continueTheSave();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(world->mPopupQueue.isPopupOpen());
}


// Fought as a player fights it: the yard's raider bought and fitted with guns, stores and shields,
// filled with the yard's rounds, its crew put at the stations on the task page; the pilot flies by
// the trader and the guns fire from the fight's buttons. A trader's raised shields block most
// shots and its hackers keep the raider from its helm and guns, so the weakest are hunted first:
// fewest shield rooms, then fewest hacking rooms, then the nearest. Most hunts end with the trader
// fled and away, the raider shot down or the fight still on after twenty minutes; the player then
// goes on from the save made before the hunt, with the next trader. One is shot to pieces with
// goods aboard, its hold is looted from the loot screen, and it comes back mended and empty on its
// way.
TEST_F(TraderFight, ARaiderCrewedAtItsGunsShootsATraderToPiecesAndLootsItsHold) {
  ASSERT_NO_FATAL_FAILURE(buyAndArmARaider());
  ASSERT_NO_FATAL_FAILURE(manTheStations());
  ASSERT_NO_FATAL_FAILURE(readyForAChase());
  const std::int32_t helm = slotOf(pilot);
  std::vector<Quarry> hunted = tradersOnOffer();
  std::erase_if(hunted, [](const Quarry& quarry) { return !quarry.laden; });
  std::stable_sort(hunted.begin(), hunted.end(), [](const Quarry& a, const Quarry& b) {
    return std::tie(a.shieldRooms, a.hackingRooms, a.days) < std::tie(b.shieldRooms, b.hackingRooms, b.days);
  });
  ASSERT_FALSE(hunted.empty()) << "no laden trader the ship can catch";
  GameManager::TryToSaveContinueFile();

  std::string escaped;
  bool laden = false;
  for (std::size_t hunt = 0; hunt < hunted.size() && !laden; ++hunt) {
    if (hunt > 0) {
      GameManager::DestroyGameManager();
      manager = &running(GameMode::LoadGame, TraderFightSlot);
      world = &RunningGame::world();
      pilot = dynamic_cast<Base::CrewMember*>(world->mPlayer.getCrewMember(helm));
      ASSERT_NE(pilot, nullptr) << "the pilot is aboard after the load";
    }
    std::size_t chased = Base::EconomySimulation::TraderCount;
    for (const Quarry& quarry : tradersOnOffer())
      if (quarry.captain == hunted[hunt].captain) chased = quarry.slot;
    ASSERT_LT(chased, Base::EconomySimulation::TraderCount) << "the save offers the same traders";
    chase(chased);
    if (HasFatalFailure()) return;
    reachTheChasedTrader();
    if (HasFatalFailure()) return;
    planFight(pilot, Base::TempTask::PilotShipSpaceFightTask);
    const float seconds = fightItOut();
    // A trader met after it sold its goods leaves nothing to loot.
    laden = world->mSpacefightArena.result() == SpaceFightResult::EnemyShipDestroyed &&
            !world->mSpaceFightOpponent.mCargo.empty();
    escaped += "trader with " + std::to_string(hunted[hunt].shieldRooms) + " shield and " +
               std::to_string(hunted[hunt].hackingRooms) + " hacking rooms: result " +
               std::to_string(world->mSpacefightArena.result()) + " after " + std::to_string(seconds) + " s, " +
               std::to_string(world->mSpaceFightOpponent.mCargo.size()) + " goods aboard, the raider's hull " +
               std::to_string(world->mPlayerShip.getHull()) + "\n";
  }
  ASSERT_TRUE(laden) << "no trader shot to pieces with goods aboard:\n" << escaped;

  // Where the trader goes next is settled when it is sent on; the fight took days.
  const Base::TradeRoute next = trader().nextRoute();
  EXPECT_GT(world->mPlayerShip.getHull(), 0.0f);
  ASSERT_TRUE(world->mPopupQueue.isPopupOpen()) << "the loot is asked about";

  answerPopups();
  frames(1);
  ASSERT_TRUE(manager->getStateMachine().isSet(GameState::Loot)) << "the loot screen opens";
  std::vector<std::int32_t> hold;
  for (const Base::GoodAmount& line : world->mSpaceFightOpponent.mCargo) hold.push_back(line.amount);
  EXPECT_EQ(goodsOffered(), hold) << "the trader's hold, three times over";

  // What it carries when it is met: it may have sold and bought since the chase began.
  std::map<std::int32_t, std::int32_t> before;
  for (const Base::GoodAmount& line : world->mSpaceFightOpponent.mCargo) before[line.good] = held(line.good);
  call("loot_cargo");
  call("loot_finish");
  mAnswerPopups = true;
  ASSERT_TRUE(framesUntil([&] { return !world->mSpacefightArena.hasFight(); }, 600));
  std::int32_t taken = 0;
  for (const auto& [good, amount] : before) taken += held(good) - amount;
  EXPECT_GT(taken, 0) << "the loot went into the hold";
  expectSentOnAfterAWin(next);
}

}  // namespace
