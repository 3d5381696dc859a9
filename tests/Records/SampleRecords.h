/*
 * Builds every sample record from one seeded generator. makeGame makes a Values from its seed and
 * hands it down through the fill overloads, one per message type. Each overload sets its fields
 * and recurses into nested messages in a fixed order. Since every drawn value comes from that one
 * stream, the same shape and seed always yield the same Game, and adding, removing or reordering a
 * draw anywhere shifts every value drawn after it. GameShape only sets how many repeated messages
 * are made, while makeProfile and makeOptions use literals alone and never vary.
 */
#pragma once
// Fully populated records for the record tests, the fuzz seed corpus and the benchmark: every message
// of the save-game file occurs and every field is set, so a byte-exact round trip covers them all.

#include "OptionsSave.pb.h"
#include "PlayerprofileSave.pb.h"
#include "orvanta.pb.h"

#include <cstdint>
#include <string>

namespace OrvantaSamples {

// Counts of the repeated parts makeGame builds: rooms of the player's ship, crew members, planets
// of the active system, traders and pirates.
struct GameShape {
  int rooms = 6;
  int crew = 2;
  int planets = 2;
  int traders = 1;
  int pirates = 1;
};

// Distinct, reproducible values so that a field written into the wrong place shows.
class Values {
public:
  // A zero state would make next() return zero forever; seed 0 maps to state 1 here.
  explicit Values(std::uint32_t seed) : mState(seed * 2654435761u + 1u) {}
  // Result lies in [0, below), so below must not be zero; u(12) gives 0..11 and u(0xffffffffu)
  // never reaches 0xffffffff.
  std::uint32_t u(std::uint32_t below = 1000) { return next() % below; }
  // 2001 residues shifted down by 1000 give -1000..1000.
  std::int32_t i() { return static_cast<std::int32_t>(next() % 2001) - 1000; }
  // From 0 up to 99999/997, about 100.3, in steps of 1/997.
  float f() { return static_cast<float>(next() % 100000) / 997.0f; }
  // From 0 up to 9999999/8191, about 1220.8.
  double d() { return static_cast<double>(next() % 10000000) / 8191.0; }
  // Only the lowest bit of the next state decides.
  bool b() { return (next() & 1u) != 0; }

private:
  // Each call advances the one shared state, so a value depends on how many draws came before it.
  std::uint32_t next() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return mState;
  }
  std::uint32_t mState;
};

inline void fill(OrvantaPB::Vector2* v, Values& r) {
  v->set_x(r.f());
  // x is never negative and y never positive, so a swapped pair shows.
  v->set_y(-r.f());
}

inline void fill(OrvantaPB::Vector3* v, Values& r) {
  v->set_x(r.f());
  v->set_y(r.f());
  v->set_z(-r.f());
}

inline void fill(OrvantaPB::PolarCoordinate* p, Values& r) {
  p->set_radius(r.f());
  p->set_angle(r.f());
}

// Only the four status words are drawn; the other three fields are fixed literals.
inline void fill(OrvantaPB::QuillRandom* q, Values& r) {
  q->set_status0(r.u(0xffffffffu));
  q->set_status1(r.u(0xffffffffu));
  q->set_status2(r.u(0xffffffffu));
  q->set_status3(r.u(0xffffffffu));
  q->set_mat1(0x64c40c98u);
  q->set_mat2(0x50881423u);
  q->set_tmat(0xa5c6b7ffu);
}

inline void fill(OrvantaPB::SolarSystemCoordinate* c, Values& r) {
  c->set_sector_x(r.i());
  c->set_sector_y(r.i());
  c->set_system_index(static_cast<std::int32_t>(r.u(12)));
}

// Appends `nodes` nodes, 4 by default, to what the path already holds, then sets the scalar and
// vector fields once; segment_progress and segment_rate are literals.
inline void fill(OrvantaPB::MovementPath* path, Values& r, int nodes = 4) {
  for (int n = 0; n < nodes; ++n) {
    OrvantaPB::PathNode* node = path->add_nodes();
    node->set_column(r.u(30));
    node->set_row(r.u(4));
    fill(node->mutable_offset(), r);
    node->set_segment_type(r.u(2));
  }
  path->set_walk_speed(r.f());
  path->set_lift_speed(r.f());
  path->set_segment_index(r.u(4));
  path->set_segment_progress(0.25f);
  fill(path->mutable_position(), r);
  fill(path->mutable_segment_direction(), r);
  path->set_segment_length(r.f());
  path->set_segment_rate(99999.0f);
}

// `index` is the room's place in the ship. It fixes room_kind (index mod 27), upgrade_variant
// (index mod 4) and room_id (index + 1), and it decides whether the room has a robot.
inline void fill(OrvantaPB::Room* room, Values& r, int index) {
  room->set_room_kind(index % 27);
  room->set_column(static_cast<std::int32_t>(r.u(30)));
  room->set_row(static_cast<std::int32_t>(r.u(4)));
  room->set_damage(0.5f);
  room->set_dirt(0.125f);
  // Rooms 0, 5, 10 and so on get a robot. A ship of six rooms holds two robots (rooms 0 and 5),
  // and ships of two or three rooms hold one, so rooms without a robot occur as well.
  if (index % 5 == 0) {
    OrvantaPB::RoomRobot* robot = room->mutable_robot();
    robot->set_state(r.u(6));
    fill(robot->mutable_path(), r, 3);
    robot->set_extra_value(r.d());
  }
  room->set_repair_prioritized(r.b());
  room->set_cleaning_prioritized(r.b());
  room->set_room_option_1(r.b());
  room->set_room_option_2(r.b());
  room->set_room_id(static_cast<std::uint32_t>(index + 1));
  room->set_stored_amount(r.i());
  room->set_upgrade_variant(index % 4);
  room->set_social_member_1(r.u(8));
  room->set_social_member_2(0xffffffffu);
}

// The eight radial and angular fields are set only when olderLayout is true. The phases are filled
// either way, so a record made with true carries both sets.
inline void fill(OrvantaPB::Trajectory* t, Values& r, bool olderLayout) {
  if (olderLayout) {
    t->set_radial_duration_1(2.0f);
    t->set_radial_duration_2(1.5f);
    t->set_radial_acceleration_1(r.f());
    t->set_radial_acceleration_2(-r.f());
    t->set_angular_duration_1(3.0f);
    t->set_angular_duration_2(1.0f);
    t->set_angular_acceleration_1(r.f());
    t->set_angular_acceleration_2(-r.f());
  }
  t->set_target_planet(-1);
  t->set_start_time(r.d());
  fill(t->mutable_start_position(), r);
  fill(t->mutable_start_velocity(), r);
  // Three phases, each with an acceleration vector and a drawn duration.
  for (int p = 0; p < 3; ++p) {
    OrvantaPB::ManouverPhase* phase = t->add_phases();
    fill(phase->mutable_acceleration(), r);
    phase->set_duration(r.f());
  }
  t->set_target_traveller_id(r.u());
}

// `rooms` Room messages are appended, and last_room_id equals that count, which matches the
// highest room_id fill(Room) gives (index + 1), for example 6 for six rooms.
inline void fill(OrvantaPB::SpaceShip* ship, Values& r, int rooms, bool olderTrajectory = false) {
  ship->set_model_id(r.u(15));
  // Within these records, only the quest traveller's ship passes true here.
  fill(ship->mutable_trajectory(), r, olderTrajectory);
  ship->set_orbit_planet(-1);
  for (int i = 0; i < rooms; ++i) fill(ship->add_rooms(), r, i);
  ship->set_movement_state(static_cast<std::int32_t>(r.u(6)));
  fill(ship->mutable_polar_position(), r);
  fill(ship->mutable_polar_velocity(), r);
  fill(ship->mutable_position(), r);
  fill(ship->mutable_heading(), r);
  ship->set_medical_supplies(r.f());
  ship->set_medical_supplies_max(r.f());
  ship->set_movement_time(r.d());
  ship->set_navigation_system_state(1.0f);
  // Three ammunition counts, each in 0..199.
  for (int a = 0; a < 3; ++a) ship->add_ammunition(r.u(200));
  ship->set_food_supplies(r.f());
  ship->set_food_supplies_max(r.f());
  ship->set_hull(r.f());
  ship->set_name("Kestrel " + std::to_string(r.u(100)));
  ship->set_hull_colour_primary(0xff8800u);
  ship->set_hull_colour_secondary(0x0088ffu);
  ship->set_hull_colour_detail(0x123456u);
  ship->set_last_room_id(static_cast<std::uint32_t>(rooms));
  ship->set_last_planet(3);
  fill(ship->mutable_interior_random(), r);
  ship->set_invincible(r.b());
}

inline void fill(OrvantaPB::NeedSystem* needs, Values& r) {
  // Nine needs with ids 0..8 in order, each with rate factor 1.
  for (std::uint32_t n = 0; n < 9; ++n) {
    OrvantaPB::Need* need = needs->add_needs();
    need->set_need_id(n);
    need->set_value(r.f());
    need->set_rate_factor(1.0f);
  }
  needs->set_activity_state(r.u(4));
  needs->set_urgent_need_index(0xffffffffu);
  needs->set_target_changed(r.b());
  needs->set_urgent_need_satisfied(r.b());
  needs->set_activity_flag(r.b());
}

inline void fill(OrvantaPB::CrewMember* crew, Values& r) {
  crew->set_profile_seed(r.u(0xffffffffu));
  crew->set_wage(r.f());
  fill(crew->mutable_need_system(), r);
  // Skill ids 0, 2 and 4.
  for (std::uint32_t s = 0; s < 3; ++s) {
    OrvantaPB::Skill* skill = crew->add_skills();
    skill->set_skill_id(s * 2);
    skill->set_value(0.6f);
    skill->set_flag(r.b());
  }
  crew->set_work_state(r.u(5));
  crew->set_space_fight_duty(r.b());
  // Three task lists of four ids each: shifts 0..2 draw 0..19, and shift 3 is always 9999.
  for (int e = 0; e < 3; ++e) {
    OrvantaPB::TaskList* tasks = crew->add_task_lists();
    for (int shift = 0; shift < 4; ++shift) tasks->add_task_ids(shift == 3 ? 9999u : r.u(20));
  }
  crew->set_last_update_time(r.d());
  crew->set_promotion_wage(r.f());
  crew->set_promotion_cost(r.f());
  crew->set_fetching_ammo(r.b());
  crew->set_level(r.u(11));
  crew->set_crew_bar_position(-1);
  crew->set_crew_state(r.u(4));
  crew->set_crew_state_days_left(r.f());
  crew->set_strike_days(r.f());
  fill(crew->mutable_random(), r);
  crew->set_experience(r.f());
  crew->set_morale(0.75f);
  crew->set_profile_level(r.u(11));
  fill(crew->mutable_movement_path(), r);
  crew->set_profile_flag(r.u(2));
  crew->set_unique_crew_member(9999u);
}

inline void fill(OrvantaPB::Passenger* passenger, Values& r) {
  fill(passenger->mutable_need_system(), r);
  passenger->set_boarding_time(r.d());
  passenger->set_passenger_type(r.u(2));
  passenger->set_gender(r.u(2));
  passenger->set_seed(r.u(0xffffffffu));
  passenger->set_unused_flag(false);
  fill(passenger->mutable_movement_path(), r, 2);
  passenger->set_owner_script_id(r.u());
  passenger->set_passenger_style(r.u(6));
}

// The fields that Quest and RandomEvent share under the same numbers.
template <class Script> void fillScriptCommon(Script* s, Values& r) {
  // The setters are matched by name, so any message that has them all fits. Quest sets its literal
  // script_id before calling this, while RandomEvent draws trigger_kind first, so the draws here
  // start one value later for an event.
  s->set_seed(r.u(0xffffffffu));
  s->set_start_planet(0xffffffffu);
  s->set_lua_step(r.u(20));
  s->set_deadline(999999999.0);
  s->set_state(1);
  s->set_custom_double_1(r.d());
  s->set_custom_double_2(-r.d());
  s->set_custom_double_3(r.d());
  s->set_custom_int_1(r.i());
  s->set_custom_int_2(-1);
  s->set_custom_int_3(r.i());
  fill(s->mutable_random(), r);
  s->set_required_cargo(r.u(50));
  s->set_required_passengers(r.u(4));
  s->set_added_passengers(r.u(4));
  s->set_blocked_cargo(r.u(50));
  s->set_unique_script_id(r.u());
  // One entry each in the affected crew members and affected rooms lists.
  s->add_affected_crew_members()->set_crew_member_id(r.u());
  s->add_affected_rooms()->set_room_id(r.u(40));
  fill(s->mutable_solar_system_coordinate(), r);
  s->set_inter_solar(r.b());
  s->set_start_ring_level(r.u(3));
}

inline void fill(OrvantaPB::Quest* quest, Values& r) {
  quest->set_script_id(77777u);
  fillScriptCommon(quest, r);
  quest->set_real_timer(999999.0f);
  // A single traveller whose ship has two rooms and the radial and angular trajectory fields set.
  OrvantaPB::QuestSolarTraveller* traveller = quest->add_quest_solar_traveller();
  fill(traveller->mutable_ship(), r, 2, true);
  traveller->set_seed(r.u(0xffffffffu));
  traveller->set_name("Vessa Roon");
  traveller->set_race(r.u(4));
  traveller->set_gender(r.u(2));
  // Three loot objects, with goods 0..36 and amounts 0..29.
  for (int l = 0; l < 3; ++l) {
    OrvantaPB::LootObject* loot = traveller->add_loot();
    loot->set_good(r.u(37));
    loot->set_amount(r.u(30));
  }
  traveller->set_ship_model(r.u(15));
  traveller->set_turret_factor(r.f());
  traveller->set_cannon_factor(r.f());
  traveller->set_torpedo_factor(r.f());
  traveller->set_hacking_factor(r.f());
  traveller->set_shield_factor(r.f());
  traveller->set_no_diplomacy(true);
}

inline void fill(OrvantaPB::RandomEvent* event, Values& r) {
  event->set_trigger_kind(r.u(20));
  fillScriptCommon(event, r);
  event->set_script_index(static_cast<std::int32_t>(r.u(20)));
  event->set_real_timer(r.f());
}

// Makes shape.crew crew slots and a ship of shape.rooms rooms. Cargo gets three entries; quests,
// passengers, random events, loans and relationships get one each.
inline void fill(OrvantaPB::Player* player, Values& r, const GameShape& shape) {
  player->set_money(r.f());
  player->set_next_payday(r.d());
  for (int c = 0; c < 3; ++c) {
    OrvantaPB::CargoPacket* cargo = player->add_cargo();
    cargo->set_good(r.u(37));
    cargo->set_amount(r.u(100));
    cargo->set_total_price(r.f());
  }
  fill(player->add_quests(), r);
  // Slots run 0..crew-1 and unique ids 100..99+crew; last_crew_unique_id below is 100+crew, which
  // is 102 for the default two crew.
  for (int c = 0; c < shape.crew; ++c) {
    OrvantaPB::PlayersCrewMember* slot = player->add_crew_members();
    slot->set_slot(static_cast<std::uint32_t>(c));
    fill(slot->mutable_crew_member(), r);
    slot->set_unique_id(static_cast<std::uint32_t>(100 + c));
  }
  fill(player->mutable_ship(), r, shape.rooms);
  fill(player->mutable_random(), r);
  player->set_reserved_8(0.0f);
  player->set_reserved_9(0.0);
  player->set_task_environment(r.u(3));
  OrvantaPB::Research* research = player->mutable_research();
  // Four projects of types 0..3. Type 2 has a zero second time and type 1 a key of -1, so zero and
  // negative values stand beside drawn ones.
  for (std::uint32_t type = 0; type < 4; ++type) {
    OrvantaPB::ResearchProject* project = research->add_projects();
    project->set_type(type);
    project->set_remaining_time(r.f());
    project->set_second_remaining_time(type == 2 ? 0.0f : r.f());
    project->set_key(type == 1 ? -1 : static_cast<std::int32_t>(r.u(27)));
    fill(project->mutable_solar_system(), r);
  }
  research->set_current_type(5);
  research->set_current_index(0);
  player->set_blocked_cargo_space(r.u(50));
  OrvantaPB::PlayersPassenger* passenger = player->add_passengers();
  passenger->set_index(0);
  fill(passenger->mutable_passenger(), r);
  player->set_passenger_state(9999u);
  player->set_uniform_colour(static_cast<std::int32_t>(r.u(10)));
  player->set_last_unique_script_id(r.u());
  fill(player->add_random_events(), r);
  OrvantaPB::PlayerLoan* loan = player->add_loans();
  loan->set_loan_type(r.u(5));
  loan->set_due_time(r.f());
  player->set_last_crew_unique_id(static_cast<std::uint32_t>(100 + shape.crew));
  player->set_piloting_efficiency(r.f());
  player->set_required_piloting_work(r.f());
  OrvantaPB::CrewmemberRelationship* relation = player->add_relationships();
  relation->set_first_slot(0);
  relation->set_second_slot(0xffffffffu);
  relation->set_value(0.5f);
}

// `index` only decides player_ban_time: planet 0 gets 9999 and every other planet 0.
inline void fill(OrvantaPB::Planet* planet, Values& r, int index) {
  fill(planet->mutable_random(), r);
  OrvantaPB::TradingStation* station = planet->mutable_trading_station();
  // 37 drawn stock counts, then 37 fractions good/37 running from 0 to 36/37.
  for (int good = 0; good < 37; ++good) station->add_stock(r.u(5000));
  for (int good = 0; good < 37; ++good) station->add_stock_fraction(static_cast<float>(good) / 37.0f);
  station->set_changed(true);
  OrvantaPB::BulletinBoard* board = planet->mutable_bulletin_board();
  for (int o = 0; o < 5; ++o) board->add_offer_seeds(r.u(0xffffffffu));
  board->set_target_offer_count(5);
  fill(board->mutable_random(), r);
  board->set_next_refresh_time(r.d());
  OrvantaPB::JobBoard* jobs = planet->mutable_job_board();
  // Four applicants: applicant 0 has leave_time 99999 and the rest draw one. max_level lies in
  // 1..10, so it is never below min_level 1.
  for (int a = 0; a < 4; ++a) {
    OrvantaPB::ApplicantSaveData* applicant = jobs->add_applicants();
    applicant->set_seed(r.u(0xffffffffu));
    applicant->set_min_level(1);
    applicant->set_max_level(r.u(10) + 1);
    applicant->set_skill_1(r.u(8));
    applicant->set_skill_2(r.u(8));
    applicant->set_skill_3(r.u(8));
    applicant->set_leave_time(a == 0 ? 99999.0 : r.d());
    applicant->set_marked(r.b());
  }
  for (int s = 0; s < 8; ++s) jobs->add_skill_weights(1.0f);
  fill(jobs->mutable_random(), r);
  jobs->set_next_refresh_time(r.d());
  jobs->set_character_id_counter(r.u());
  jobs->set_generated_applicants(r.u(40));
  // Two traits, each with only a drawn production time.
  for (int t = 0; t < 2; ++t) planet->add_traits()->set_next_production_time(r.d());
  planet->set_last_update_time(r.d());
  planet->set_player_ban_time(index == 0 ? 9999.0 : 0.0);
}

inline void fill(OrvantaPB::TradeRoute* route, Values& r) {
  route->set_start_planet(r.u(20));
  route->set_target_planet(9999u);
  route->set_good(r.u(37));
  route->set_amount(r.f());
}

// The draws follow the order written here: game time, system coordinate, planets, player, traders,
// and then the managers. The default makeGame() therefore always returns the same record, and
// another seed changes every drawn field but none of the counts or literals.
inline OrvantaPB::Game makeGame(const GameShape& shape = {}, std::uint32_t seed = 1) {
  Values r(seed);
  OrvantaPB::Game game;
  game.set_game_time(r.d());
  OrvantaPB::ActiveSolarSystem* system = game.mutable_active_solar_system();
  fill(system->mutable_coordinate(), r);
  for (int p = 0; p < shape.planets; ++p) fill(system->add_planets(), r, p);
  fill(game.mutable_player(), r, shape);
  OrvantaPB::EconomySimulation* economy = game.mutable_economy_simulation();
  for (int t = 0; t < shape.traders; ++t) {
    OrvantaPB::Trader* trader = economy->add_traders();
    fill(trader->mutable_ship(), r, 3);
    trader->set_state(r.u(4));
    fill(trader->mutable_next_route(), r);
    fill(trader->mutable_current_route(), r);
    // Eight cargo packets: the first two carry a drawn good 0..36 and the other six good 9999, all
    // with a drawn amount and price.
    for (int c = 0; c < 8; ++c) {
      OrvantaPB::CargoPacket* cargo = trader->add_cargo();
      cargo->set_good(c < 2 ? r.u(37) : 9999u);
      cargo->set_amount(r.u(100));
      cargo->set_total_price(r.f());
    }
    trader->set_name_seed(r.u(0xffffffffu));
  }
  fill(economy->mutable_random(), r);
  game.set_save_version(20);
  OrvantaPB::RandomEventManager* events = game.mutable_random_event_manager();
  events->set_last_update_time(r.d());
  events->set_reserved_2(0.0f);
  fill(events->mutable_random(), r);
  events->set_reserved_4(0.0f);
  OrvantaPB::PirateManager* pirates = game.mutable_pirate_manager();
  for (int p = 0; p < shape.pirates; ++p) {
    OrvantaPB::Pirate* pirate = pirates->add_pirates();
    fill(pirate->mutable_ship(), r, 2);
    // Pirate state is 1..3, never 0.
    pirate->set_state(r.u(3) + 1);
    pirate->set_seed(r.u(0xffffffffu));
    pirate->set_target_planet(r.u(20));
  }
  fill(pirates->mutable_random(), r);
  OrvantaPB::RandomEventDatabase* pools = game.mutable_random_event_database();
  // Twenty event lists, each holding only its random state.
  for (int l = 0; l < 20; ++l) fill(pools->add_event_lists()->mutable_random(), r);
  game.set_pirate_ship_unlocked(true);
  game.set_game_seed(r.u(0xffffffffu));
  // The explicit length keeps the bytes after the embedded NUL. A C-string constructor would stop
  // after 15 bytes; 20 also takes in the literal's own closing NUL.
  game.mutable_statistics()->set_database_image(std::string("SQLite format 3\0\x01\x02\xff", 20));
  game.set_game_id(r.u(0xffffffffu));
  game.set_world_generation_version(20);
  return game;
}

// Built from literals with no seed, so every call returns the same profile. Each repeated list has
// one entry, except shown_tutorials with three and the unique achievement with two values.
inline OrvantaPB::PlayerProfile makeProfile() {
  OrvantaPB::PlayerProfile profile;
  profile.mutable_credentials()->set_user_name("pilot");
  profile.mutable_credentials()->set_password("hunter2");
  profile.set_registered(true);
  for (std::uint32_t tip : {0u, 4u, 60u}) profile.add_shown_tutorials(tip);
  OrvantaPB::SavegameInfos* slot = profile.add_synced_slots();
  slot->set_slot(2);
  slot->set_game_id(0xdeadbeefu);
  slot->set_play_time(12.5f);
  profile.set_save_sync_counter(7);
  OrvantaPB::AchievementValue* progress = profile.add_achievement_progress();
  progress->set_achievement(3);
  progress->set_value(12);
  OrvantaPB::UniqueAchievementValue* unique = profile.add_unique_achievement_values();
  unique->set_achievement(5);
  // The -1 puts a negative entry in the list.
  unique->add_values(3);
  unique->add_values(-1);
  profile.add_unlocked_achievements(30);
  OrvantaPB::AchievementValue* baseline = profile.add_achievement_sync_baseline();
  baseline->set_achievement(3);
  baseline->set_value(10);
  return profile;
}

// Built from literals only, as in makeProfile, so every call returns equal options.
inline OrvantaOptions::Options makeOptions() {
  OrvantaOptions::Options options;
  options.set_width(1920);
  options.set_height(1080);
  options.set_fullscreen(true);
  options.set_gamma(0.5f);
  options.set_fxaa(1);
  options.set_texture_filter(1);
  options.set_multisampling(2);
  options.set_glow(1);
  options.set_vsync(true);
  options.set_effects_volume(0.8f);
  options.set_music_volume(0.6f);
  options.set_version(2);
  options.set_last_save_slot(3);
  options.set_scanlines(true);
  options.set_hardware_cursor(false);
  options.set_cross_save_auto_sync(true);
  options.set_language(2);
  return options;
}

}  // namespace OrvantaSamples
