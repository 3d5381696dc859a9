// The navigation screen on a started world: the navigation bar, destinations and their flight
// plans, the travel panel, the start of a flight, and the planet and system labels.
#include "interface/SolarSystemUISync.h"
#include "framework/TransactionType.h"

#include "FarlaneEnginePlugin/interface/ScreenWorld.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/crew/ProfileGenerator.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GalaxyCache.h"
#include "simulation/world/Player.h"

#include "Platform/engine/Renderer.h"

#include <cmath>

using namespace Quill::Farlane;
using Quill::FarlaneBase::PlanetaryObject;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateGroup;

namespace {

// The travel panel's go-button invoke. lastGoButton reads the arguments of its latest call, and
// the tests read those five values as target kind, plan status, time, message and fee.
constexpr const char* GoButton = "_root.guiManager.setTravelInfoGoButton";

// Fixture over ScreenWorld. SetUp picks three bodies of the started world and docks the ship at
// one of them. make builds the sync under test on the fixture's movie and states, so each test
// decides whether state changes happen before or after construction.
class Navigation : public OrvantaTest::ScreenWorld {
protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    // If the base setup failed fatally, world cannot be relied on, so returning here keeps the
    // planet scan from running.
    if (HasFatalFailure()) return;
    for (PlanetaryObject* planet : world->getPlanetaryObjects()) {
      // Cataports never become home, other or unexplored. Tests that need one take the first
      // planetary object, and FlightPlansByDestination asserts that it is a cataport.
      if (planet->isCataport()) continue;
      // The first explored body with a trading station becomes home and the second becomes other.
      // The first unexplored body becomes unexplored, which may stay null, so tests that use it
      // skip or guard that case.
      if (planet->mExplored && planet->tradingStation() && !home) home = planet;
      else if (planet->mExplored && planet->tradingStation() && !other) other = planet;
      else if (!planet->mExplored && !unexplored) unexplored = planet;
    }
    ASSERT_NE(home, nullptr);
    ASSERT_NE(other, nullptr);
    // Orbiting home is why picking home plans AlreadyThere, and why home is the location shown
    // when the sync is built while docked.
    world->mPlayerShip.enterOrbit(home);
  }
  void TearDown() override {
    // The sync was built from raw pointers to the base's movie, world and states, so it is
    // released before the base tears them down.
    sync.reset();
    ScreenWorld::TearDown();
  }
  // Each call replaces any earlier sync, and construction itself sends invokes. For that reason,
  // some tests set states or clear invokes before calling make.
  SolarSystemUISync& make() {
    SolarSystemUISyncLinks links;
    links.world = world.get();
    links.states = &states;
    sync = std::make_unique<SolarSystemUISync>(movie.get(), links);
    return *sync;
  }
  // Docked (or flying) in the given view, committed.
  void show(GameState::Enum ship, GameState::Enum view) {
    // Exclusive within each group, so the previous ship state and view are replaced rather than
    // added to. The sync reacts on commit, which is when the invokes the tests inspect are sent.
    states.setExclusiveState(ship, GameStateGroup::Ship);
    states.setExclusiveState(view, GameStateGroup::View);
    states.commit();
  }
  std::vector<VScaleformValue> lastGoButton() const {
    const auto found = invokes(GoButton);
    // Yields an empty vector if the button was never sent, so callers that index into it rely on a
    // pick or construction having sent it.
    return found.empty() ? std::vector<VScaleformValue>() : found.back();
  }
  // The sync's own number for a body. The label-press callback takes this number, and the location
  // and label invokes use it too.
  std::int32_t number(const PlanetaryObject* planet) const { return sync->planetNumber(planet); }
  void pick(const PlanetaryObject* planet) { call("solarMapPlanetLabel_pressed", {VScaleformValue(number(planet))}); }
  // A pilot (or any skill) aboard, with the task on its shift plan as the crew does it.
  void hire(std::uint32_t skill) {
    Quill::FarlaneBase::GenerationRequest request;
    // A seed per skill makes the generated profile repeat from run to run. All three skill slots
    // carry the one requested skill.
    request.mSeed = 77 + skill;
    request.mLevel = 3;
    request.mLowestLevel = 1;
    request.mHighestLevel = 3;
    request.mSkills[0] = skill;
    request.mSkills[1] = skill;
    request.mSkills[2] = skill;
    request.mRequestFlag = 1;
    Quill::FarlaneBase::CharacterProfile profile;
    world->generationTarget().profileSource->generateProfile(request, profile, &world->mActivityCatalogue,
                                                             &world->mTaskCatalogue);
    auto* member = dynamic_cast<Quill::FarlaneBase::CrewMember*>(world->mPlayer.employCrewMember(profile));
    ASSERT_NE(member, nullptr);
    // Only a pilot gets a shift plan; any other skill is simply employed.
    if (skill != Quill::FarlaneBase::TempSkills::PilotingSkill) return;
    // Piloting in every shift of the flight plan, which the ship flies with from the station on.
    const std::uint32_t pilot = Quill::FarlaneBase::TempTask::PilotShipTask;
    member->setShiftPlan(Quill::FarlaneBase::TaskEnvironments::SpaceFlight, {pilot, pilot, pilot, pilot});
  }
  // Scans column by column over columns 0 to 39, and every row in each, and stops at the first
  // cell where addRoom succeeds. FAIL returns only from this helper, so the calling test keeps
  // running after it.
  void addHackingRoom() {
    const auto* type = world->mShipCatalogue.getRoomType(Quill::FarlaneBase::TempRooms::HackingRoom, 0);
    ASSERT_NE(type, nullptr);
    auto& interior = world->mPlayerShip.interior();
    for (int column = 0; column < 40; ++column)
      for (int row = 0; row < interior.rows(); ++row)
        if (interior.addRoom(column, row, *type, false)) return;
    FAIL() << "no place for a hacking room";
  }

  PlanetaryObject* home = nullptr;
  PlanetaryObject* other = nullptr;
  PlanetaryObject* unexplored = nullptr;
  std::unique_ptr<SolarSystemUISync> sync;
};

// The test changes views and picks a destination before reading, yet it still expects exactly four
// addSubMenu calls, one for each row index 0 to 3.
TEST_F(Navigation, TheNavigationRowsAreSentOnceWithTheirButtons) {
  make();
  show(GameState::PlayerShipDocked, GameState::SolarView);
  pick(other);
  show(GameState::PlayerShipDocked, GameState::GalaxyTravelViewe);
  const auto rows = invokes("_root.guiManager.solarMapNavigation_addSubMenu");
  ASSERT_EQ(rows.size(), 4u);
  const struct {
    int header;
    std::vector<int> texts, buttons;
  } expected[4] = {{213, {219, 220, 212, 216, 209, 211, 217, 210}, {4, 5, 6, 7, 9, 8, 2, 3}},
                   {208, {214, 218, 217, 210}, {0, 1, 2, 3}},
                   {213, {223, 217, 210}, {10, 2, 3}},
                   {210, {214}, {11}}};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const auto& args = rows[static_cast<std::size_t>(row)];
    // The five arguments are the row index, the header text id, and three parallel arrays: text
    // ids, button ids, and a third array whose entries are all expected to be -1.
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0].GetInt(), row);
    EXPECT_EQ(args[1].GetInt(), expected[row].header);
    ASSERT_EQ(args[2].GetArraySize(), expected[row].texts.size());
    for (unsigned i = 0; i < args[2].GetArraySize(); ++i) {
      EXPECT_EQ(args[2].GetArrayElement(i).GetInt(), expected[row].texts[i]);
      EXPECT_EQ(args[3].GetArrayElement(i).GetInt(), expected[row].buttons[i]);
      EXPECT_EQ(args[4].GetArrayElement(i).GetInt(), -1);
    }
  }
}

// Each case wipes states.current so that only its listed states are set. Clearing invokes just
// before commit isolates the single setCurrentState call that each commit must send.
TEST_F(Navigation, EachStateMarksItsButtonAndShowsItsLabels) {
  make();
  const struct {
    std::vector<GameState::Enum> states;
    int row, button;
    bool planetLabels, systemLabels;
  } cases[] = {
      {{GameState::PlayerShipDocked, GameState::SpaceStationView}, 0, 4, false, false},
      {{GameState::PlayerShipDocked, GameState::ShipView, GameState::ShipYard}, 0, 7, false, false},
      {{GameState::PlayerShipDocked, GameState::SolarView}, 0, 2, true, false},
      {{GameState::PlayerShipFlying, GameState::GalaxyTravelViewe}, 1, 3, false, true},
      {{GameState::PlayerShipFlying, GameState::SpaceFightView}, 1, 1, false, false},
      {{GameState::PlayerShipDockedAtCataport, GameState::CataportView}, 2, 10, false, false},
      {{GameState::PlayerShipDockedAtCataport, GameState::SolarView}, 2, 2, true, false},
      {{GameState::PlayerShipHyperTunnel}, 3, 11, false, false},
      {{GameState::Trade}, 1, 0, false, false},  // no rule: the fallback, flying in the ship view
  };
  for (const auto& c : cases) {
    // The trace key combines row and button; for example, row 2 with button 10 prints 210.
    SCOPED_TRACE(c.row * 100 + c.button);
    states.current = {};
    for (GameState::Enum state : c.states) states.setState(state);
    movie->ClearInvokes();
    states.commit();
    const auto marked = invokes("_root.guiManager.solarMapNavigation_setCurrentState");
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0][0].GetInt(), c.row);
    EXPECT_EQ(marked[0][1].GetInt(), c.button);
    EXPECT_EQ(marked[0][2].GetInt(), 1);
    // Mode 0 means planet labels, 1 means system labels and 2 means neither, as the nested
    // conditional maps each case's flags.
    EXPECT_EQ(sync->labelMode(), c.planetLabels ? 0 : c.systemLabels ? 1 : 2);
  }
  // The hyper tunnel shows one of its 62 tips.
  states.current = {};
  states.setState(GameState::PlayerShipDocked);
  states.commit();
  movie->ClearInvokes();
  // Going from docked into the hyper tunnel must send exactly one loading-screen tip, with 1 as
  // its second argument.
  states.setExclusiveState(GameState::PlayerShipHyperTunnel, GameStateGroup::Ship);
  states.commit();
  const auto tips = invokes("_root.guiManager.loadingScreenSetTip");
  ASSERT_EQ(tips.size(), 1u);
  bool known = false;
  // The tip passes if it equals the text of any id from 1089 to 1150 inclusive, which is 62 ids.
  for (int id = 1089; id <= 1150; ++id) known = known || text(id) == tips[0][0].GetString();
  EXPECT_TRUE(known) << tips[0][0].GetString();
  EXPECT_EQ(tips[0][1].GetInt(), 1);
}

// Going from docked solar to docked galaxy flips both label sets with one call each. Changing only
// the ship state afterwards keeps the view, so no planet-label call is sent.
TEST_F(Navigation, SwitchingBetweenMapsTogglesEachLabelSetWithOneCall) {
  make();
  show(GameState::PlayerShipDocked, GameState::SolarView);
  movie->ClearInvokes();
  show(GameState::PlayerShipDocked, GameState::GalaxyTravelViewe);
  ASSERT_EQ(invokes("_root.guiManager.setPlanetLabelsVisibility").size(), 1u);
  EXPECT_FALSE(invokes("_root.guiManager.setPlanetLabelsVisibility")[0][0].GetBool());
  EXPECT_TRUE(invokes("_root.guiManager.setSystemLabelsVisibility")[0][0].GetBool());
  movie->ClearInvokes();
  show(GameState::PlayerShipFlying, GameState::GalaxyTravelViewe);
  EXPECT_TRUE(invokes("_root.guiManager.setPlanetLabelsVisibility").empty());
}

TEST_F(Navigation, FlightPlansByDestination) {
  // The hired pilot makes checkTravelRequirements pass, so the reachable destinations come out
  // Ready instead of RequirementsMissing.
  hire(Quill::FarlaneBase::TempSkills::PilotingSkill);
  ASSERT_TRUE(world->mPlayer.checkTravelRequirements(nullptr));
  make();
  show(GameState::PlayerShipDocked, GameState::SolarView);
  PlanetaryObject* cataport = world->getPlanetaryObjects()[0];
  ASSERT_TRUE(cataport->isCataport());
  PlanetaryObject* banned = nullptr;
  for (PlanetaryObject* planet : world->getPlanetaryObjects())
    if (planet != home && planet != other && planet->mExplored && !planet->isCataport()) banned = planet;
  ASSERT_NE(banned, nullptr);
  // The ban's remaining days, 3.5 here and 9999 further on, reach the go button as its time value.
  banned->setRemainingBan(3.5);

  const struct {
    const char* name;
    PlanetaryObject* planet;
    int kind, status, message;
    bool canStart;
  } cases[] = {
      {"orbited", home, FlightTargetKind::Planet, FlightPlanStatus::AlreadyThere, 0, false},
      {"banned", banned, FlightTargetKind::Planet, FlightPlanStatus::Banned, 4958, false},
      {"cataport", cataport, FlightTargetKind::Cataport, FlightPlanStatus::Ready, 5188, true},
      {"other", other, FlightTargetKind::Planet, FlightPlanStatus::Ready, 5188, true},
      {"unexplored", unexplored, FlightTargetKind::Planet, FlightPlanStatus::Refused, 5190, false},
  };
  for (const auto& c : cases) {
    // unexplored is null when every non-cataport body is explored, and that case is then skipped.
    if (!c.planet) continue;
    SCOPED_TRACE(c.name);
    pick(c.planet);
    const FlightPlan& plan = sync->plannedFlight();
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.status, c.status);
    EXPECT_EQ(plan.canStart, c.canStart);
    // A zero message in the table means the plan's message must be the empty string.
    EXPECT_EQ(plan.message, c.message ? text(c.message) : std::string());
    EXPECT_EQ(plan.valid(), c.canStart);
    const auto go = lastGoButton();
    ASSERT_EQ(go.size(), 5u);
    EXPECT_EQ(go[0].GetInt(), c.kind);
    EXPECT_EQ(go[1].GetInt(), c.status);
    EXPECT_EQ(go[4].GetInt(), plan.fee);
    // Each status fills the time slot in its own way. AlreadyThere leaves both time and message
    // undefined, Refused sends -1, Banned sends the ban days, and Ready sends the trajectory's
    // duration.
    if (c.status == FlightPlanStatus::AlreadyThere) {
      // Time and message stay unset.
      EXPECT_TRUE(go[2].IsUndefined());
      EXPECT_TRUE(go[3].IsUndefined());
    } else if (c.status == FlightPlanStatus::Refused) {
      EXPECT_FLOAT_EQ(go[2].GetNumber(), -1.0f);
    } else if (c.status == FlightPlanStatus::Banned) {
      // The ban's remaining days stand as the flight time.
      EXPECT_FLOAT_EQ(go[2].GetNumber(), 3.5f);
    } else {
      EXPECT_FLOAT_EQ(go[2].GetNumber(), plan.trajectory.mTotalDuration);
      EXPECT_GT(plan.trajectory.mTotalDuration, 0.0f);
    }
  }
  // A much longer ban passes through unchanged: 9999 days are shown as 9999.
  banned->setRemainingBan(9999.0);
  pick(banned);
  EXPECT_FLOAT_EQ(lastGoButton()[2].GetNumber(), 9999.0f);
  // A ready flight costs nothing and flies on the crew's piloting.
  pick(other);
  const float money = world->mPlayer.getMoney();
  // With a pilot aboard, starting a Ready flight leaves the money unchanged and sets the ship on
  // its trajectory with other as the target.
  call("flightPlanStartFlightButtonPressed");
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), money);
  EXPECT_EQ(world->mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::OnTrajectory);
  EXPECT_EQ(world->mPlayerShip.getTargetPlanet(), other);
}

TEST_F(Navigation, WithoutWhatAFlightNeedsTheFlightCostsItsFeeWhateverTheBalance) {
  // With no pilot hired, the requirements check fails, so the plan is RequirementsMissing rather
  // than Ready.
  ASSERT_FALSE(world->mPlayer.checkTravelRequirements(nullptr));  // nobody pilots
  make();
  show(GameState::PlayerShipDocked, GameState::SolarView);
  pick(other);
  const FlightPlan plan = sync->plannedFlight();
  ASSERT_EQ(plan.status, FlightPlanStatus::RequirementsMissing);
  // The fee is 300 per planned day of the trajectory, truncated to an int.
  EXPECT_EQ(plan.fee, static_cast<int>(plan.trajectory.mTotalDuration * 300.0f));
  EXPECT_GT(plan.fee, 0);
  // The slower 0.3 share of the acceleration: longer than a piloted flight.
  const auto piloted = world->mPlayerShip.calculateTrajectoryToPlanet(other, 1.0f, 0.0f);
  EXPECT_GT(plan.trajectory.mTotalDuration, piloted.mTotalDuration);

  // The balance is set to exactly 10 by adding its negation plus 10. The fee is still taken in
  // full, so the expected result is 10 minus the fee, even when that falls below zero.
  world->mPlayer.addMoney(-world->mPlayer.getMoney() + 10.0f, Quill::FarlaneBase::TransactionType::Ship);
  movie->ClearInvokes();
  call("flightPlanStartFlightButtonPressed");
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), 10.0f - static_cast<float>(plan.fee));
  // Without the requirements, the flight starts as FlaggedTrajectory instead of OnTrajectory.
  EXPECT_EQ(world->mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::FlaggedTrajectory);
  // Undocked, and the panel now says the ship is on its way there.
  ASSERT_FALSE(invokes("_root.guiManager.setPlayerLocationPlanet").empty());
  // A location of -1 means the ship orbits no planet once it has undocked.
  EXPECT_EQ(invokes("_root.guiManager.setPlayerLocationPlanet").back()[0].GetInt(), -1);
  // Once under way, the same destination is re-planned as Refused with text 3603. That is why the
  // second press below neither starts nor charges.
  EXPECT_EQ(sync->plannedFlight().status, FlightPlanStatus::Refused);
  EXPECT_EQ(sync->plannedFlight().message, text(3603));
  // A second press does not start or charge again.
  const float money = world->mPlayer.getMoney();
  call("flightPlanStartFlightButtonPressed");
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), money);
}

// FlightFee truncates. For example, 0.0033 days gives 0.99, which becomes 0; 15.3334 days gives
// 4600.02, which becomes 4600; and 2.5 days gives exactly 750.
TEST_F(Navigation, FlightFeeIsThreeHundredAPlannedDayTruncated) {
  const struct {
    float days;
    int fee;
  } cases[] = {{0.0f, 0}, {0.0033f, 0}, {15.3334f, 4600}, {2.5f, 750}};
  for (const auto& c : cases) EXPECT_EQ(SolarSystemUISync::FlightFee(c.days), c.fee) << c.days;
}

TEST_F(Navigation, DuringAFightEveryPlanIsRefused) {
  make();
  show(GameState::PlayerShipFlying, GameState::SolarView);
  // SavedDrift is set directly as the movement state of a fight. While it holds, every pick plans
  // Refused with text 3608.
  world->mPlayerShip.setMovementState(Quill::FarlaneBase::PlayerShip::MovementState::SavedDrift);
  pick(other);
  EXPECT_EQ(sync->plannedFlight().status, FlightPlanStatus::Refused);
  EXPECT_EQ(sync->plannedFlight().message, text(3608));
  EXPECT_FALSE(sync->plannedFlight().canStart);
  EXPECT_FALSE(sync->plannedFlight().valid());
}

// Without a scanner, a pick sends these eight invokes in this order. With hacking crew, a hacking
// room and research flag 9, a stock invoke is inserted before the last two.
TEST_F(Navigation, TheTravelPanelComesInItsOrderWithTheGoButtonLast) {
  make();
  show(GameState::PlayerShipDocked, GameState::SolarView);
  const std::vector<std::string> plain = {
      "_root.guiManager.setSelectedPlanet",         "_root.guiManager.setTravelInfoPlanetName",
      "_root.guiManager.setTravelInfoPlanetInfo",   "_root.guiManager.setTravelInfoTraits",
      "_root.guiManager.setTravelInfoTraitsDetails", "_root.guiManager.setTravelInfoIllegalGoods",
      "_root.guiManager.setTravelInfoGoButton",     "_root.guiManager.setTravelInfoVisibility"};
  std::vector<std::string> scanned = plain;
  // end() minus 2 places the stock call just before the go button and the visibility call.
  scanned.insert(scanned.end() - 2, "_root.guiManager.setTravelInfoStock");
  // The scanner pass builds on the plain one, and its crew and room stay, so the stock checks
  // after the loop see a scanned pick.
  for (bool scanner : {false, true}) {
    SCOPED_TRACE(scanner);
    if (scanner) {
      hire(Quill::FarlaneBase::TempSkills::HackingSkill);
      addHackingRoom();
      world->mPlayerShip.setResearchFlag(9, true);
    }
    movie->ClearInvokes();
    pick(other);
    EXPECT_EQ(paths(), scanner ? scanned : plain);
  }
  // Name, description, four values per trait and the goods each trait makes and uses.
  EXPECT_EQ(invokes("_root.guiManager.setTravelInfoPlanetName")[0][0].GetString(), other->getName());
  const VScaleformValue traits = invokes("_root.guiManager.setTravelInfoTraits")[0][0];
  const VScaleformValue details = invokes("_root.guiManager.setTravelInfoTraitsDetails")[0][0];
  // Each trait takes four slots in the traits array: icon, an unchecked value, name text and -1.
  // It takes two arrays in the details.
  ASSERT_EQ(traits.GetArraySize(), 4 * other->getTraitCount());
  ASSERT_EQ(details.GetArraySize(), 2 * other->getTraitCount());
  for (unsigned n = 0; n < other->getTraitCount(); ++n) {
    const auto* trait = other->getTrait(n);
    EXPECT_EQ(traits.GetArrayElement(4 * n).GetInt(), trait->iconNumber);
    EXPECT_EQ(traits.GetArrayElement(4 * n + 2).GetString(), text(trait->nameTextId));
    EXPECT_EQ(traits.GetArrayElement(4 * n + 3).GetInt(), -1);
    // Only goods-list entries of kind 0 count. An entry with stockType 0 counts as made and one
    // with stockType 1 as used, and each counted good fills two slots of its array.
    unsigned made = 0, used = 0;
    for (const auto& entry : *world->mEconomyTables.traitDefinition(trait->traitIndex).goodsList()) {
      if (entry.kind != 0) continue;
      made += entry.stockType == 0;
      used += entry.stockType == 1;
    }
    EXPECT_EQ(details.GetArrayElement(2 * n).GetArraySize(), 2 * made);
    EXPECT_EQ(details.GetArrayElement(2 * n + 1).GetArraySize(), 2 * used);
  }
  // The five fullest goods, fullest first.
  const VScaleformValue stock = invokes("_root.guiManager.setTravelInfoStock")[0][0];
  // 15 values means five goods with three values each. The third value of each triple must not
  // increase from one good to the next.
  ASSERT_EQ(stock.GetArraySize(), 15u);
  for (unsigned n = 1; n < 5; ++n)
    EXPECT_GE(stock.GetArrayElement(3 * (n - 1) + 2).GetNumber(), stock.GetArrayElement(3 * n + 2).GetNumber());
}

TEST_F(Navigation, IllegalGoodsComeFromThePlanetsStationRecordAndNoneWithoutOne) {
  make();
  show(GameState::PlayerShipDocked, GameState::SolarView);
  Quill::FarlaneBase::TradingStation* station = other->tradingStation();
  std::int32_t illegal = -1;
  // With several illegal goods, the last one found is checked. With none, good 2 is made illegal
  // so there is something to find.
  for (std::int32_t good = 0; good < station->entryCount(); ++good)
    if (station->entry(good).stockType == Quill::FarlaneBase::StockType::Illegal) illegal = good;
  if (illegal < 0) {
    illegal = 2;
    station->setStockType(illegal, Quill::FarlaneBase::StockType::Illegal);
  }
  pick(other);
  const VScaleformValue goods = invokes("_root.guiManager.setTravelInfoIllegalGoods").back()[0];
  bool shown = false;
  const auto& definition = world->mEconomyTables.good(illegal);
  // Illegal goods arrive as pairs of icon number and tooltip key. The chosen good passes if any
  // pair matches both values.
  for (unsigned i = 0; i + 1 < goods.GetArraySize(); i += 2)
    shown = shown || (goods.GetArrayElement(i).GetInt() == definition.iconNumber &&
                      goods.GetArrayElement(i + 1).GetInt() == definition.tooltipKey);
  EXPECT_TRUE(shown);

  // With no station the list is empty. The station is set back afterwards, leaving the planet as
  // it was found.
  other->setTradingStation(nullptr);
  pick(other);
  EXPECT_EQ(invokes("_root.guiManager.setTravelInfoIllegalGoods").back()[0].GetArraySize(), 0u);
  other->setTradingStation(station);
}

TEST_F(Navigation, AnotherSystemIsReachedOnlyFromTheCataport) {
  make();
  const auto& cache = world->mGalaxyCache;
  const Quill::FarlaneBase::GalaxySector* sector = nullptr;
  for (const auto& s : cache)
    if (s.state == 2 && s.count > 1) sector = &s;
  ASSERT_NE(sector, nullptr);
  const auto current = world->mCurrentSolarSystem;
  // Uses system 1 if the current system is system 0 of that very sector, and system 0 otherwise.
  const std::int32_t elsewhere = current.sectorX == sector->x && current.sectorY == sector->y && current.systemIndex == 0 ? 1 : 0;
  show(GameState::PlayerShipDocked, GameState::GalaxyTravelViewe);
  const struct {
    const char* name;
    bool atCataport, here;
    int status, message;
  } cases[] = {{"from a planet", false, false, FlightPlanStatus::Refused, 3607},
               {"from the cataport", true, false, FlightPlanStatus::Ready, 5188},
               {"the current system", true, true, FlightPlanStatus::AlreadyThere, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Orbiting the cataport or home is the only difference between the first two cases. The third
    // selects the current system itself from the cataport.
    world->mPlayerShip.enterOrbit(c.atCataport ? world->getPlanetaryObjects()[0] : home);
    const auto* record = c.here ? world->getSolarSystemName(current.sectorX, current.sectorY, current.systemIndex)
                                : &sector->systems[static_cast<std::size_t>(elsewhere)];
    const auto coordinate = c.here ? current : Quill::FarlaneBase::SolarSystemCoordinate{sector->x, sector->y, elsewhere};
    // Selects directly through the sync's galaxy handler with the system's record, without going
    // through the galaxy map.
    sync->onGalaxySystemSelected(coordinate.sectorX, coordinate.sectorY, coordinate.systemIndex, record);
    EXPECT_EQ(sync->plannedFlight().kind, FlightTargetKind::SolarSystem);
    EXPECT_EQ(sync->plannedFlight().status, c.status);
    EXPECT_EQ(sync->plannedFlight().message, c.message ? text(c.message) : std::string());
    const auto go = lastGoButton();
    // The go button's time is 2 in every system case, including Refused and AlreadyThere.
    EXPECT_FLOAT_EQ(go[2].GetNumber(), 2.0f);
    EXPECT_EQ(invokes("_root.guiManager.setTravelInfoPlanetName").back()[0].GetString(), record->name);
  }
}

TEST_F(Navigation, MovieCallsThatChangeTheStatesAndThoseIgnored) {
  make();
  const struct {
    const char* name;
    std::vector<VScaleformValue> args;
    std::vector<GameState::Enum> before, after;
  } cases[] = {
      {"OrbitButtonPressed", {VScaleformValue(0)}, {GameState::Trade}, {GameState::SpaceStation, GameState::SpaceStationView}},
      {"OrbitButtonPressed", {VScaleformValue(1)}, {GameState::Trade}, {GameState::Trade}},
      {"OrbitButtonPressed", {VScaleformValue(0.0f)}, {GameState::Trade}, {GameState::Trade}},
      {"solarMapNavigation_pressed", {VScaleformValue(11)},
       {GameState::Trade, GameState::EditRooms, GameState::Clipboard, GameState::ClipboardCrew, GameState::ShipView},
       {GameState::Trade, GameState::ShipView}},
      {"solarMapNavigation_pressed", {}, {GameState::Trade, GameState::EditRooms}, {GameState::Trade, GameState::EditRooms}},
      {"solarMapNavigation_pressed", {VScaleformValue(7)}, {GameState::Trade, GameState::SolarView},
       {GameState::ShipYard, GameState::EditRooms, GameState::ShipView}},
      {"solarMapNavigation_pressed", {VScaleformValue(3)}, {GameState::Trade, GameState::SolarView},
       {GameState::GalaxyTravelViewe}},
      {"cancel", {}, {GameState::Trade, GameState::ShipView}, {GameState::ShipView}},
      {"close", {}, {GameState::Trade, GameState::EditRooms, GameState::ShipView},
       {GameState::SpaceStation, GameState::SpaceStationView}},
      {"close", {}, {GameState::Loot, GameState::Trade}, {GameState::Loot, GameState::Trade}},
  };
  // Each case starts from only its before states, calls one movie callback and compares the
  // complete state bits. A missing argument, a float where an int is expected, or an unhandled
  // value leaves the states exactly as they were.
  for (const auto& c : cases) {
    // The trace names the callback and its first argument, or a dash when there is none.
    SCOPED_TRACE(c.name + std::string(" ") + (c.args.empty() ? "-" : c.args[0].ToText()));
    states.current = {};
    for (GameState::Enum state : c.before) states.setState(state);
    call(c.name, c.args);
    Quill::QuillBase::GameStateBits expected;
    for (GameState::Enum state : c.after) expected.set(state);
    EXPECT_EQ(states.current, expected);
  }
}

TEST_F(Navigation, ClosingThePanelForgetsTheDestination) {
  make();
  show(GameState::PlayerShipDocked, GameState::SolarView);
  pick(other);
  ASSERT_EQ(sync->selectedPlanet(), other);
  movie->ClearInvokes();
  // Closing the travel panel clears the selection, sends -1 as the selected planet and hides the
  // panel.
  call("close_PlanetTravelInfo");
  EXPECT_EQ(sync->selectedPlanet(), nullptr);
  EXPECT_EQ(invokes("_root.guiManager.setSelectedPlanet").back()[0].GetInt(), -1);
  EXPECT_FALSE(invokes("_root.guiManager.setTravelInfoVisibility").back()[0].GetBool());
  // Outside the solar views a pick selects nothing.
  show(GameState::PlayerShipDocked, GameState::ShipView);
  pick(other);
  EXPECT_EQ(sync->selectedPlanet(), nullptr);
}

// PlayerShipDocked is set before make, so construction alone selects home, sends one location
// invoke carrying home's number, and plans AlreadyThere.
TEST_F(Navigation, DockedAtStartTheOrbitedPlanetIsShownAsWhereTheShipIs) {
  states.setState(GameState::PlayerShipDocked);
  movie->ClearInvokes();
  make();
  EXPECT_EQ(sync->selectedPlanet(), home);
  const auto location = invokes("_root.guiManager.setPlayerLocationPlanet");
  ASSERT_EQ(location.size(), 1u);
  EXPECT_EQ(location[0][0].GetInt(), number(home));
  EXPECT_EQ(lastGoButton()[1].GetInt(), FlightPlanStatus::AlreadyThere);
}

TEST_F(Navigation, AFightKeepsTheDestinationAndTheFlightResumesWithoutAFee) {
  make();
  show(GameState::PlayerShipDocked, GameState::SolarView);
  pick(other);
  // The fee-free start with a pilot is not needed here. The test checks that the money stays
  // unchanged across the fight, whatever it was after the start.
  call("flightPlanStartFlightButtonPressed");
  const float money = world->mPlayer.getMoney();
  world->mSpaceFightStartedSignal.emit();
  // SavedDrift and then Drift are set by hand as a fight's movement states before the fight-ended
  // signal. After the signal, the ship must have left Drift and still be heading for other.
  world->mPlayerShip.setMovementState(Quill::FarlaneBase::PlayerShip::MovementState::SavedDrift);
  world->mPlayerShip.setMovementState(Quill::FarlaneBase::PlayerShip::MovementState::Drift);
  world->mPlayer.mSpaceFightEndedSignal.emit();
  EXPECT_EQ(world->mPlayerShip.getTargetPlanet(), other);
  EXPECT_NE(world->mPlayerShip.getMovementState(), Quill::FarlaneBase::PlayerShip::MovementState::Drift);
  EXPECT_FLOAT_EQ(world->mPlayer.getMoney(), money);
  const auto fight = invokes("_root.guiManager.solarMapNavigation_setCurrentState");
  ASSERT_GE(fight.size(), 2u);
  // The third argument of the last two setCurrentState calls is expected as 0 and then -1, around
  // the fight's end.
  EXPECT_EQ(fight[fight.size() - 2][2].GetInt(), 0);
  EXPECT_EQ(fight.back()[2].GetInt(), -1);
}

TEST(NavigationLabels, ScaleShrinksWithDepthBetweenItsLimits) {
  // The expected scale is size times 0.24 times f to the fourth power. f is 1.3 at depth 5000 or
  // less and 0.3 at 150000 or more, and size 0 gives 0 at any depth.
  const float near = 0.24f * std::pow(1.3f, 4.0f);
  const float far = 0.24f * std::pow(0.3f, 4.0f);
  const struct {
    float size, depth, scale;
  } cases[] = {{1.0f, 0.0f, near},           {1.0f, 5000.0f, near},   {2.0f, 77500.0f, 2.0f * 0.24f * std::pow(0.8f, 4.0f)},
               {1.0f, 150000.0f, far},       {1.0f, 900000.0f, far},  {0.0f, 5000.0f, 0.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(SolarSystemUISync::LabelScale(c.size, c.depth), c.scale, 1e-5f) << c.size << " " << c.depth;
}

TEST_F(Navigation, LabelZoomSwitchesOnlyWhenCrossingItsThreshold) {
  make();
  const struct {
    int preset;
    float zoom;
    std::vector<float> sent;
  } steps[] = {{1, 0.6f, {}}, {1, 0.8f, {1.0f}}, {1, 0.9f, {}}, {0, 0.2f, {}}, {1, 0.5f, {0.0f}}, {1, 0.65f, {}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.zoom);
    movie->ClearInvokes();
    sync->onCameraZoomChanged(step.preset, step.zoom);
    const auto zooms = invokes("_root.guiManager.setPlanetLabelZoom");
    ASSERT_EQ(zooms.size(), step.sent.size());
    for (std::size_t i = 0; i < zooms.size(); ++i) EXPECT_FLOAT_EQ(zooms[i][0].GetNumber(), step.sent[i]);
  }
}

TEST_F(Navigation, PlanetLabelsFollowThePlanetsAndShrinkInTheFarLook) {
  // The movie's label clips, one per body and a few more than the 30 slots.
  auto& bodies = world->mPlanetaryObjects;
  PlanetaryObject* sun = bodies[0]->getParent();
  ASSERT_NE(sun, nullptr);
  while (bodies.size() < 34) bodies.push_back(sun->createChild(900000.0f + 1000.0f * static_cast<float>(bodies.size()), 50.0f, 0.5f, "extra", "", 1.5f, 3.0f, 7u));
  VScaleformValue clips;
  clips.SetEmptyArray();
  clips.SetArraySize(static_cast<unsigned>(bodies.size()));
  for (unsigned i = 0; i < bodies.size(); ++i)
    clips.SetArrayElement(i, VScaleformValue::DisplayObject(movie.get(), "label" + std::to_string(i)));
  movie->SetVariable("_root.guiManager.planet_labels.planet_labels.planetLabels", clips);
  make();
  EXPECT_EQ(sync->planetLabelSlotCount(), bodies.size());
  const auto labels = invokes("_root.guiManager.initPlanetLabels");
  ASSERT_EQ(labels.back()[0].GetArraySize(), bodies.size());
  // Without an unexplored body the text check is skipped. With one, its label's first value must
  // be text 3602.
  if (unexplored) {
    EXPECT_EQ(labels.back()[0].GetArrayElement(static_cast<unsigned>(number(unexplored))).GetArrayElement(0).GetString(),
              text(3602));
  }

  VisContextCamera_cl* camera = VisRenderer_cl::GetMainRenderContext()->GetCamera();
  // The camera sits 20000 units above the plane and looks straight down, so the far-look scale
  // below uses 20000 as the depth.
  camera->Set(hkvVec3(0.0f, 0.0f, 20000.0f), hkvVec3(0.0f, 0.0f, -1.0f), hkvVec3(0.0f, 1.0f, 0.0f), 60.0f);
  show(GameState::PlayerShipDocked, GameState::SolarView);
  const std::size_t last = bodies.size() - 1;
  const std::string clip = "label" + std::to_string(last);
  for (float zoom : {0.5f, 0.8f}) {
    SCOPED_TRACE(zoom);
    sync->onCameraZoomChanged(1, zoom);
    // One update moves the last clip onto the projected position of its body, with z taken as 0.
    sync->update(0.016f);
    float x = 0.0f, y = 0.0f;
    VisRenderer_cl::GetMainRenderContext()->Project2D(
        hkvVec3(bodies[last]->getPosition().x, bodies[last]->getPosition().y, 0.0f), x, y);
    EXPECT_FLOAT_EQ(movie->GetVariable((clip + ".x").c_str()).GetNumber(), x);
    EXPECT_FLOAT_EQ(movie->GetVariable((clip + ".y").c_str()).GetNumber(), y);
    // At zoom 0.5 the labels keep scale 1. Past the 0.7 switch they shrink to LabelScale of the
    // body's display size at the camera's depth.
    const float scale = zoom > 0.7f ? SolarSystemUISync::LabelScale(bodies[last]->getDisplaySize(), 20000.0f) : 1.0f;
    EXPECT_FLOAT_EQ(movie->GetVariable((clip + ".scaleX").c_str()).GetNumber(), scale);
    EXPECT_FLOAT_EQ(movie->GetVariable((clip + ".scaleY").c_str()).GetNumber(), scale);
  }
}

TEST_F(Navigation, SystemLabelsListTheResearchedSectorsAndMarkTheCurrentSystem) {
  make();
  std::size_t systems = 0;
  // Only sectors with state 2 contribute, each with its full count of systems, to the expected
  // number of labels.
  for (const auto& sector : world->mGalaxyCache)
    if (sector.state == 2) systems += static_cast<std::size_t>(sector.count);
  ASSERT_GT(systems, 0u);
  EXPECT_EQ(invokes("_root.guiManager.initSystemLabels").back()[0].GetArraySize(), systems);
  EXPECT_EQ(sync->systemLabels().size(), systems);
  EXPECT_GE(invokes("_root.guiManager.setPlayerLocationSystem").back()[0].GetInt(), 0);
  // A current system in no researched sector is marked nowhere.
  world->mCurrentSolarSystem = {500, 500, 0};
  // initSystemLabels is called again by hand so that the location is resent for the moved current
  // system.
  sync->initSystemLabels();
  EXPECT_EQ(invokes("_root.guiManager.setPlayerLocationSystem").back()[0].GetInt(), -1);
}

}  // namespace
