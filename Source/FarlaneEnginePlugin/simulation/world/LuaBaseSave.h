#pragma once
// The save fields that quests and random events share: their messages differ only in the
// script's id, the state, the real timer and the quest's travellers.

#include "simulation/planets/EconomyTypes.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/LuaBase.h"

#include "orvanta.pb.h"

#include <algorithm>
#include <cstdint>

namespace Quill::FarlaneBase {

// A saved start ring level: one past the outer ring opens every ring, as the outer ring does.
inline std::int32_t SavedStartRingLevel(std::uint32_t level) {
  return static_cast<std::int32_t>(std::min(level, static_cast<std::uint32_t>(OrbitRing::OuterRing)));
}

// The saved member fields that quests and random events share.
template <class Message> inline void saveLuaBaseFields(const LuaBase& script, Message& message) {
  message.set_seed(script.mSeed);
  message.set_start_planet(static_cast<std::uint32_t>(script.mContext.startPlanet));
  message.set_lua_step(script.mLuaStep);
  message.set_deadline(script.mDeadline);
  message.set_custom_double_1(script.mCustomDouble1);
  message.set_custom_double_2(script.mCustomDouble2);
  message.set_custom_double_3(script.mCustomDouble3);
  message.set_custom_int_1(script.mCustomInt1);
  message.set_custom_int_2(script.mCustomInt2);
  message.set_custom_int_3(script.mCustomInt3);
  script.mRandom.save(*message.mutable_random());
  message.set_required_cargo(static_cast<std::uint32_t>(script.mRequiredCargo));
  message.set_required_passengers(static_cast<std::uint32_t>(script.mRequiredPassengerSeats));
  message.set_added_passengers(static_cast<std::uint32_t>(script.mAddedPassengers));
  message.set_blocked_cargo(static_cast<std::uint32_t>(script.mBlockedCargo));
  message.set_unique_script_id(static_cast<std::uint32_t>(script.getUniqueLuaScriptID()));
  message.clear_affected_crew_members();
  for (std::int32_t id : script.mContext.affectedCrewMembers) {
    message.add_affected_crew_members()->set_crew_member_id(static_cast<std::uint32_t>(id));
  }
  message.clear_affected_rooms();
  for (std::int32_t id : script.mContext.affectedRooms) {
    message.add_affected_rooms()->set_room_id(static_cast<std::uint32_t>(id));
  }
  const SolarSystemCoordinate start = script.getInitSolarSystem();
  OrvantaPB::SolarSystemCoordinate* coordinate = message.mutable_solar_system_coordinate();
  coordinate->set_sector_x(start.sectorX);
  coordinate->set_sector_y(start.sectorY);
  coordinate->set_system_index(start.systemIndex);
  message.set_inter_solar(script.isInterSolar());
  message.set_start_ring_level(static_cast<std::uint32_t>(script.mContext.startRingLevel));
}

// Everything but the state, the real timer and the generator, which differ by message.
template <class Message> inline void loadLuaBaseFields(LuaBase& script, const Message& message) {
  script.mCustomInt1 = message.custom_int_1();
  script.mCustomInt2 = message.custom_int_2();
  script.mCustomInt3 = message.custom_int_3();
  script.mCustomDouble1 = message.custom_double_1();
  script.mCustomDouble2 = message.custom_double_2();
  script.mCustomDouble3 = message.custom_double_3();
  script.mLuaStep = message.lua_step();
  script.mDeadline = message.deadline();
  if (script.mDeadline != LuaBase::NoDeadline) {
    const double now = script.mContext.world ? script.mContext.world->getGameTime() : 0.0;
    script.mRemainingTimeToEvent = script.roundToOneDecimal(script.mDeadline - now);
  }
  script.mRequiredCargo = static_cast<std::int32_t>(message.required_cargo());
  if (message.has_blocked_cargo()) script.mBlockedCargo = static_cast<std::int32_t>(message.blocked_cargo());
  script.mAddedPassengers = static_cast<std::int32_t>(message.added_passengers());
  script.mRequiredPassengerSeats = static_cast<std::int32_t>(message.required_passengers());
  script.setUniqueLuaScriptID(static_cast<std::int32_t>(message.unique_script_id()));
  // Replaced rather than appended: a quest that resumes reloads itself over its own lists.
  script.mContext.affectedCrewMembers.clear();
  script.mContext.affectedRooms.clear();
  for (const auto& crew : message.affected_crew_members()) {
    script.mContext.affectedCrewMembers.push_back(static_cast<std::int32_t>(crew.crew_member_id()));
  }
  for (const auto& room : message.affected_rooms()) {
    script.mContext.affectedRooms.push_back(static_cast<std::int32_t>(room.room_id()));
  }
  if (message.has_start_ring_level()) script.mContext.startRingLevel = SavedStartRingLevel(message.start_ring_level());
}

}  // namespace Quill::FarlaneBase
