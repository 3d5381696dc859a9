/*
 * Checks a parsed save before any of it is applied. CheckSavedValues walks the game, player, ship,
 * crew, scripts, planets, traders, pirates, loot and script messages, all through one Check. Check
 * keeps only the first failure, and once it has one, every later test returns false without
 * evaluating, so the LoadResult names the earliest problem in walk order. A trajectory has its
 * counts and durations bounded first and is only then flown phase by phase, because flying an
 * unbounded course would itself overflow.
 */
#include "simulation/world/SavedValues.h"

#include "framework/NoneValue.h"
#include "orvanta.pb.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/ships/Trajectory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <set>
#include <string>

namespace Quill::FarlaneBase {

using Quill::QuillBase::LoadResult;

namespace {

// Collects the first lie; every later check is then skipped.
class Check {
public:
  // Finite and within the limit; any other saved float is held to SavedValueLimits::Magnitude.
  bool within(double value, double limit, const std::string& what) {
    // After a failure nothing more is evaluated or recorded, so callers can keep calling without
    // checking the result.
    if (!mReason.empty()) return false;
    // NaN would also fail the range test below, but this gives it its own reason.
    if (std::isnan(value)) return fail(what + " is not a number");
    if (std::isinf(value)) return fail(what + (value > 0 ? " is +infinity" : " is -infinity"));
    // The limit is inclusive and is applied to the magnitude, so with a limit of 1, both -1 and 1
    // pass while -1.5 fails.
    if (std::fabs(value) <= limit) return true;
    char text[32];
    // %g keeps the text short, such as 1e+13, so it fits the 32-byte buffer.
    std::snprintf(text, sizeof text, "%g", value);
    return fail(what + " " + text + " is out of range");
  }
  bool finite(double value, const std::string& what) { return within(value, SavedValueLimits::Magnitude, what); }
  bool time(double value, const std::string& what) { return within(value, SavedValueLimits::Moment, what); }
  bool atMost(std::uint64_t value, std::uint64_t limit, const std::string& what) {
    // True only while nothing has failed and value ≤ limit; after an earlier failure it returns
    // false and keeps the old reason.
    if (!mReason.empty() || value <= limit) return mReason.empty();
    return fail(what + " " + std::to_string(value) + " is out of range");
  }
  // False (and the reason) when the id was seen before in the same set.
  bool unique(std::set<std::uint64_t>& seen, std::uint64_t id, const char* what) {
    // The id is inserted only while nothing has failed; insert's second is false when the id was
    // already in the set.
    if (!mReason.empty() || seen.insert(id).second) return mReason.empty();
    return fail(std::string(what) + " " + std::to_string(id) + " appears twice");
  }
  // Always false, so callers can write return fail(...); a later reason never replaces the first.
  bool fail(std::string reason) {
    if (mReason.empty()) mReason = std::move(reason);
    return false;
  }
  bool passed() const { return mReason.empty(); }
  LoadResult result() const { return mReason.empty() ? LoadResult::loaded() : LoadResult::refused(mReason); }

private:
  std::string mReason;
};

void checkPolar(Check& check, const OrvantaPB::PolarCoordinate& p, const std::string& what) {
  // Both components share one label, so the reason does not say which one failed.
  check.finite(p.radius(), what);
  check.finite(p.angle(), what);
}

void checkVector(Check& check, const OrvantaPB::Vector2& v, const std::string& what) {
  check.finite(v.x(), what);
  check.finite(v.y(), what);
}

// Where the course takes the ship, phase by phase as it is flown (the older record merged into
// phases as the load merges it): every position and speed on the way is one a save of the ship
// there takes, or the game that flies it could never be saved again.
void checkFlight(Check& check, const OrvantaPB::Trajectory& saved, const std::string& what) {
  // The course is a local scratch object, so nothing of the save reaches the world here.
  Trajectory course;
  course.load(saved, nullptr);
  double position[2] = {course.mStartPosition.radius, course.mStartPosition.angle};
  double velocity[2] = {course.mStartVelocity.radius, course.mStartVelocity.angle};
  for (const ManouverPhase& phase : course.mPhases) {
    const double dt = phase.duration;
    const double acceleration[2] = {phase.acceleration.x, phase.acceleration.y};
    // The two axes are integrated independently, each under constant acceleration within a phase.
    for (int axis = 0; axis < 2; ++axis) {
      const double p = position[axis];
      const double v = velocity[axis];
      const double a = acceleration[axis];
      // For example, with p=0, v=4, a=-2 and dt=3, the speed turns at t=2 with at(2)=4, the peak;
      // the phase ends at at(3)=3 with velocity -2.
      const auto at = [p, v, a](double t) { return p + v * t + 0.5 * a * t * t; };
      // Within a phase a coordinate lies farthest out at the phase's end or where its speed turns.
      if (a != 0.0) {
        const double turn = -v / a;
        // The bounds are strict because the phase's ends are checked anyway: the start is the
        // previous end, and the end is checked below. Using min and max keeps the interval valid
        // for a negative dt.
        if (turn > std::min(0.0, dt) && turn < std::max(0.0, dt)) check.finite(at(turn), what + " position");
      }
      // The end position and velocity become the next phase's start.
      position[axis] = at(dt);
      velocity[axis] = v + a * dt;
      check.finite(position[axis], what + " position");
      check.finite(velocity[axis], what + " velocity");
    }
  }
}

// A load evaluates the whole flight (and the map draws it): its phases and days stay few.
void checkTrajectory(Check& check, const OrvantaPB::Trajectory& t, const std::string& ship) {
  const std::string what = ship + ": trajectory";
  check.time(t.start_time(), what + " start");
  checkPolar(check, t.start_position(), what + " start position");
  checkPolar(check, t.start_velocity(), what + " start velocity");
  // Each of the four older accelerations must be finite.
  for (float value : {t.radial_acceleration_1(), t.radial_acceleration_2(), t.angular_acceleration_1(),
                      t.angular_acceleration_2()})
    check.finite(value, what);
  for (float value : {t.radial_duration_1(), t.radial_duration_2(), t.angular_duration_1(), t.angular_duration_2()})
    check.within(value, SavedValueLimits::TrajectoryDays, what + " duration");
  check.atMost(static_cast<std::uint64_t>(t.phases_size()), SavedValueLimits::TrajectoryPhases, what + " phases");
  // The older durations count as the longer of the radial and angular sums: radial 3+4 and angular
  // 2+2 give 7 days.
  double days = std::max(std::fabs(t.radial_duration_1()) + std::fabs(t.radial_duration_2()),
                         std::fabs(t.angular_duration_1()) + std::fabs(t.angular_duration_2()));
  for (const OrvantaPB::ManouverPhase& phase : t.phases()) {
    checkVector(check, phase.acceleration(), what + " acceleration");
    // A duration is added only when it passes on its own, so days stays a finite sum.
    if (check.within(phase.duration(), SavedValueLimits::TrajectoryDays, what + " phase duration"))
      days += std::fabs(phase.duration());
  }
  // Older and phase days share one limit; for example, 999 older days plus two one-day phases
  // gives 1001 and is refused.
  check.within(days, SavedValueLimits::TrajectoryDays, what + " duration");
  // Only a course of few phases and finite values is flown to see where it goes.
  if (check.passed()) checkFlight(check, t, what);
}

void checkPath(Check& check, const OrvantaPB::MovementPath& path, const std::string& what) {
  // The node count is bounded before the nodes are walked.
  check.atMost(static_cast<std::uint64_t>(path.nodes_size()), SavedValueLimits::PathNodes, what + " nodes");
  for (const OrvantaPB::PathNode& node : path.nodes()) {
    check.atMost(node.column(), SavedValueLimits::GridCells, what + " column");
    check.atMost(node.row(), SavedValueLimits::GridCells, what + " row");
    check.within(node.offset().x(), SavedValueLimits::ShipDistance, what + " offset");
    check.within(node.offset().y(), SavedValueLimits::ShipDistance, what + " offset");
  }
  // A segment index up to and including the node count is accepted.
  check.atMost(path.segment_index(), static_cast<std::uint64_t>(path.nodes_size()), what + " segment");
  for (float value : {path.walk_speed(), path.lift_speed(), path.segment_progress(), path.segment_length(),
                      path.segment_rate(), path.position().x(), path.position().y(), path.position().z(),
                      path.segment_direction().x(), path.segment_direction().y(), path.segment_direction().z()})
    check.within(value, SavedValueLimits::ShipDistance, what);
}

void checkShip(Check& check, const OrvantaPB::SpaceShip& ship, const std::string& name) {
  // The trajectory comes first, so a failure there is the reason reported for this ship.
  checkTrajectory(check, ship.trajectory(), name);
  checkPolar(check, ship.polar_position(), name + ": position");
  checkPolar(check, ship.polar_velocity(), name + ": velocity");
  checkVector(check, ship.position(), name + ": position");
  checkVector(check, ship.heading(), name + ": heading");
  for (float value : {ship.medical_supplies(), ship.medical_supplies_max(), ship.food_supplies(), ship.food_supplies_max(),
                      ship.navigation_system_state(), ship.hull()})
    check.finite(value, name + ": supplies or hull");
  check.time(ship.movement_time(), name + ": movement time");
  for (std::uint32_t count : ship.ammunition())
    check.atMost(count, SavedValueLimits::AmmunitionUnits, name + ": ammunition");
  // Room ids need only be unique within this ship, since the set is local to each call. A room
  // with no id or an id of 0 is not counted.
  std::set<std::uint64_t> roomIds;
  for (const OrvantaPB::Room& room : ship.rooms()) {
    check.finite(room.damage(), name + ": room damage");
    check.finite(room.dirt(), name + ": room dirt");
    if (room.has_room_id() && room.room_id() != 0) check.unique(roomIds, room.room_id(), "ship: room id");
    // Only a room that has a robot has a walk to check.
    if (room.has_robot()) checkPath(check, room.robot().path(), name + ": robot walk");
  }
}

void checkNeeds(Check& check, const OrvantaPB::NeedSystem& needs, const char* what) {
  for (const OrvantaPB::Need& need : needs.needs()) {
    check.within(need.value(), SavedValueLimits::NeedValue, std::string(what) + ": need");
    check.within(need.rate_factor(), SavedValueLimits::NeedRate, std::string(what) + ": need rate");
  }
}

void checkCrew(Check& check, const OrvantaPB::Player& player) {
  // Slots must be unique for every entry. Member ids are compared only when present and nonzero,
  // and in a separate set, so a slot number may equal an id.
  std::set<std::uint64_t> slots;
  std::set<std::uint64_t> ids;
  for (const OrvantaPB::PlayersCrewMember& entry : player.crew_members()) {
    check.unique(slots, entry.slot(), "crew: slot");
    if (entry.has_unique_id() && entry.unique_id() != 0) check.unique(ids, entry.unique_id(), "crew: member id");
    const OrvantaPB::CrewMember& member = entry.crew_member();
    // Wages, costs, experience and morale are all held to the money limit.
    for (float value : {member.wage(), member.promotion_wage(), member.promotion_cost(), member.experience(), member.morale()})
      check.within(value, SavedValueLimits::Money, "crew: wage, experience or morale");
    check.time(member.crew_state_days_left(), "crew: days of illness");
    check.time(member.strike_days(), "crew: days of strike");
    for (const OrvantaPB::Skill& skill : member.skills())
      check.within(skill.value(), SavedValueLimits::SkillValue, "crew: skill");
    checkNeeds(check, member.need_system(), "crew");
    if (member.has_movement_path()) checkPath(check, member.movement_path(), "crew: walk");
    check.time(member.last_update_time(), "crew: last update");
  }
  for (const OrvantaPB::CrewmemberRelationship& relationship : player.relationships())
    check.finite(relationship.value(), "crew: relationship");
  for (const OrvantaPB::PlayersPassenger& entry : player.passengers()) {
    checkNeeds(check, entry.passenger().need_system(), "passenger");
    // The passenger's path is checked whether or not it is set; an unset protobuf message reads as
    // defaults, with no nodes and zero values, and passes.
    checkPath(check, entry.passenger().movement_path(), "passenger: walk");
    check.finite(entry.passenger().mood(), "passenger: mood");
    check.time(entry.passenger().boarding_time(), "passenger: boarding time");
  }
}

void checkScripts(Check& check, const OrvantaPB::Player& player) {
  // Quests and random events draw their ids from one counter.
  std::set<std::uint64_t> ids;
  for (const OrvantaPB::Quest& quest : player.quests()) {
    // A quest's id is compared only when present, but a random event's id is always compared, in
    // the same set.
    if (quest.has_unique_script_id()) check.unique(ids, quest.unique_script_id(), "quest: script id");
    check.time(quest.deadline(), "quest: deadline");
    check.finite(quest.real_timer(), "quest: timer");
    for (const OrvantaPB::QuestSolarTraveller& traveller : quest.quest_solar_traveller())
      checkShip(check, traveller.ship(), "traveller ship");
  }
  for (const OrvantaPB::RandomEvent& event : player.random_events()) {
    check.unique(ids, event.unique_script_id(), "random event: script id");
    check.time(event.deadline(), "random event: deadline");
    check.finite(event.real_timer(), "random event: timer");
  }
}

void checkPlayer(Check& check, const OrvantaPB::Player& player) {
  check.within(player.money(), SavedValueLimits::Money, "player: money");
  check.time(player.next_payday(), "player: next payday");
  // Amounts are summed in 64 bits and the total is checked, so packets of 60000 units each pass
  // alone but two of them sum to 120000 and are refused.
  std::uint64_t units = 0;
  for (const OrvantaPB::CargoPacket& packet : player.cargo()) {
    units += packet.amount();
    check.within(packet.total_price(), SavedValueLimits::Money, "player: cargo price");
  }
  check.atMost(units, SavedValueLimits::CargoUnits, "player: cargo units");
  check.atMost(player.blocked_cargo_space(), SavedValueLimits::CargoUnits, "player: blocked cargo space");
  for (const OrvantaPB::PlayerLoan& loan : player.loans()) check.time(loan.due_time(), "player: loan due time");
  check.finite(player.piloting_efficiency(), "player: piloting efficiency");
  check.finite(player.required_piloting_work(), "player: piloting work");
  check.finite(player.piloting_work_done(), "player: piloting work done");
  // Ship, then crew, then scripts: this order decides which reason is reported when several checks
  // would fail.
  checkShip(check, player.ship(), "ship");
  checkCrew(check, player);
  checkScripts(check, player);
}

void checkPlanets(Check& check, const OrvantaPB::ActiveSolarSystem& system) {
  for (const OrvantaPB::Planet& planet : system.planets()) {
    check.time(planet.last_update_time(), "planet: last update");
    check.time(planet.player_ban_time(), "planet: ban time");
    for (std::uint32_t stock : planet.trading_station().stock())
      check.atMost(stock, SavedValueLimits::StockUnits, "trading station: stock");
    // The limit applies to magnitude, so fractions from -1 to 1 pass.
    for (float fraction : planet.trading_station().stock_fraction()) check.within(fraction, 1.0, "trading station: stock part");
    // Only a planet that has a bulletin board gets its refresh time and target checked.
    if (planet.has_bulletin_board()) {
      check.time(planet.bulletin_board().next_refresh_time(), "bulletin board: refresh");
      check.atMost(planet.bulletin_board().target_offer_count(), SavedValueLimits::BoardTarget,
                   "bulletin board: target");
    }
  }
}

}  // namespace

LoadResult CheckSavedValues(const OrvantaPB::Game& game) {
  Check check;
  // Range is checked first, so NaN, infinity and huge values get that reason. A negative time is
  // only rejected after it passes the range test: -3 passes the range test and then fails as
  // negative.
  if (check.within(game.game_time(), SavedValueLimits::GameTime, "game time") && game.game_time() < 0.0)
    check.fail("game time is negative");
  checkPlayer(check, game.player());
  checkPlanets(check, game.active_solar_system());
  for (const OrvantaPB::Trader& trader : game.economy_simulation().traders()) {
    checkShip(check, trader.ship(), "trader ship");
    // Cargo units are counted per trader, each against the same hold limit as the player.
    std::uint64_t units = 0;
    // A trader's goods index the stations' markets, at its arrival or as a fight's end puts it somewhere.
    const auto checkGood = [&check](std::uint32_t good, const char* what) {
      // A good of None is allowed. Any other good must be a valid index, from 0 to kGoodCount - 1.
      if (good != static_cast<std::uint32_t>(QuillBase::None)) check.atMost(good, kGoodCount - 1, what);
    };
    for (const OrvantaPB::CargoPacket& packet : trader.cargo()) {
      units += packet.amount();
      checkGood(packet.good(), "trader: cargo good");
      check.within(packet.total_price(), SavedValueLimits::Money, "trader: cargo price");
    }
    check.atMost(units, SavedValueLimits::CargoUnits, "trader: cargo units");
    // Both the next and the current route get the same amount and good checks.
    for (const OrvantaPB::TradeRoute& route : {trader.next_route(), trader.current_route()}) {
      check.within(route.amount(), SavedValueLimits::CargoUnits, "trader: route amount");
      checkGood(route.good(), "trader: route good");
    }
    check.atMost(trader.fight_result(), SavedValueLimits::FightResult, "trader: fight result");
  }
  for (const OrvantaPB::Pirate& pirate : game.pirate_manager().pirates()) checkShip(check, pirate.ship(), "pirate ship");
  check.atMost(game.customs_step(), SavedValueLimits::CustomsStep, "customs step");
  const OrvantaPB::UnsettledLoot& loot = game.unsettled_loot();
  // Row counts are bounded before the rows are walked.
  check.atMost(static_cast<std::uint64_t>(loot.goods_size()), SavedValueLimits::LootRows, "loot: goods rows");
  check.atMost(static_cast<std::uint64_t>(loot.ammunition_size()), SavedValueLimits::LootRows, "loot: ammunition rows");
  for (const OrvantaPB::LootObject& goods : loot.goods())
    check.atMost(goods.amount(), SavedValueLimits::CargoUnits, "loot: goods");
  for (const OrvantaPB::LootObject& packs : loot.ammunition())
    check.atMost(packs.amount(), SavedValueLimits::AmmunitionUnits, "loot: ammunition");
  // The limit applies to magnitude, so loot money from -LootMoney to LootMoney passes.
  check.within(loot.money(), SavedValueLimits::LootMoney, "loot: money");
  check.atMost(loot.kind(), SavedValueLimits::LootKind, "loot: kind");
  check.atMost(static_cast<std::uint64_t>(game.ended_script_messages_size()), SavedValueLimits::ScriptMessages,
               "script messages");
  // Each ended message is held to the button limit separately.
  for (const OrvantaPB::ScriptMessage& message : game.ended_script_messages())
    check.atMost(static_cast<std::uint64_t>(message.buttons_size()), SavedValueLimits::MessageButtons,
                 "script message: buttons");
  // Loaded when nothing failed; otherwise refused with the first reason.
  return check.result();
}

}  // namespace Quill::FarlaneBase
