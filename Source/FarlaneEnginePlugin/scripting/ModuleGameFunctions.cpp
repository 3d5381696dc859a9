// The module's game functions: what quest and event scripts ask of and change in the running
// game. Each is one descriptor; the checker has converted every argument before a thunk runs, so
// a thunk only reads the game and pushes its answer.

#include "scripting/ModuleGameFunctions.h"

#include "framework/WeightedRandomPicker.h"
#include "scripting/ScriptGame.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Quest.h"
#include "simulation/world/RandomEvent.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchProject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

namespace Quill::Scripting {

namespace {

using namespace Quill::FarlaneBase;

// The game the functions act on. bindScriptGame copies it in, and unbindScriptGame resets it to
// empty.
ScriptGame gGame;

// Each rule pairs an argument kind with the type name shown for it.
const ArgRule kInt{ArgKind::Int, "int"};
const ArgRule kUInt{ArgKind::UInt, "unsigned int"};
const ArgRule kFloat{ArgKind::Float, "float"};
const ArgRule kText{ArgKind::Text, "char const *"};

// Module functions report under their bare names.
Binding fn(const char* name, int min, int max, std::vector<ArgRule> args, Thunk thunk) {
  // A binding with one form, in which the script name and the reported name are the same bare
  // name.
  return Binding{name, {Form{name, name, min, max, std::move(args), thunk}}};
}
// The fixed-arity form: minimum and maximum both equal the rule count, so {kInt, kInt} takes
// exactly two arguments.
Binding fn(const char* name, std::vector<ArgRule> args, Thunk thunk) {
  int n = static_cast<int>(args.size());
  return fn(name, n, n, std::move(args), thunk);
}

// The name of the binding running now (the closure's upvalue).
const char* runningName(lua_State* L) {
  // Upvalue 1 of every bound closure holds its Binding, and the binding's scriptName labels
  // failures.
  return static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)))->scriptName;
}

GameWorld& world(Call& c) {
  // Every accessor below goes through this check, so any game function called with no world bound
  // reports "no game is running".
  if (!gGame.world) failure(c.L, runningName(c.L), "no game is running");
  return *gGame.world;
}
Player& player(Call& c) { return world(c).mPlayer; }
SpaceShip& ship(Call& c) { return world(c).mPlayerShip; }
ScriptPassengers& passengers(Call& c) {
  // Calling world first reports a missing game before a missing passenger system.
  world(c);
  if (!gGame.passengers) failure(c.L, runningName(c.L), "the game has no passengers");
  return *gGame.passengers;
}

// A double such as 3.9 truncates to 3.
std::int32_t I(Call& c, int i) { return static_cast<std::int32_t>(c.a[static_cast<size_t>(i)].num); }
std::uint32_t U(Call& c, int i) {
  // Ints keep their bits (a crew id), unsigned values their whole range (a seed).
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(c.a[static_cast<size_t>(i)].num));
}
float F(Call& c, int i) { return static_cast<float>(c.a[static_cast<size_t>(i)].num); }
// This is null when the script passed nil.
const char* T(Call& c, int i) { return c.a[static_cast<size_t>(i)].text; }
// A text the game needs: nil counts as empty.
const char* TextOrEmpty(Call& c, int i) { return T(c, i) ? T(c, i) : ""; }

// Each push helper returns 1, the count of results handed back to Lua.
int pushBool(lua_State* L, bool value) {
  lua_pushboolean(L, value ? 1 : 0);
  return 1;
}
int pushNumber(lua_State* L, double value) {
  lua_pushnumber(L, value);
  return 1;
}
// "Nothing found" is one value, nil: returning none would break `tostring(f(x))` and argument lists.
int pushNil(lua_State* L) {
  lua_pushnil(L);
  return 1;
}

bool flying(Call& c) {
  // Orbiting and any other state count as not flying.
  std::int32_t state = ship(c).getMovementState();
  return state == PlayerShip::MovementState::OnTrajectory || state == PlayerShip::MovementState::FlaggedTrajectory ||
         state == PlayerShip::MovementState::Drift;
}

// With 6 seats and 4 passengers, this gives 2.
std::int32_t freeSeats(Call& c) { return ship(c).getPassengerSeats() - player(c).getNumberOfPassengers(); }

// ---- crew ----

CrewMember* crewMember(Call& c, std::uint32_t id) { return dynamic_cast<CrewMember*>(player(c).findCrewMember(id)); }

// A null member counts as not living.
bool living(const CrewMember* member) { return member && member->getCrewState() != CrewState::Dead; }

bool lowerMorale(CrewMember* member, float amount) {
  if (!living(member)) return false;
  // Morale stays within 0 to 1. Morale 0.3 with amount 0.5 gives 0, and a negative amount raises
  // morale.
  member->setMorale(std::clamp(member->morale() - amount, 0.0f, 1.0f));
  return true;
}

bool raiseNeed(CrewMember* member, std::int32_t need, float amount) {
  // Need indices of 10 and above are refused, and so is a dead or missing member.
  if (need >= 10 || !living(member)) return false;
  return member->needSystem().increaseNeed(static_cast<std::uint32_t>(need), amount);
}

bool makeSick(CrewMember* member, float days) {
  if (!member) return false;
  switch (member->getCrewState()) {
    case CrewState::Normal:
    case CrewState::OnFire:
      member->setCrewState(CrewState::Sick);
      // Becoming sick draws a recovery time; the script's days replace it exactly.
      member->shortenRecovery(member->recoveryTime() - days);
      return true;
    case CrewState::Sick:
      // A member who is already sick has their recovery extended by the given days.
      member->shortenRecovery(-days);
      return true;
    default:
      // Every other state, such as Dead, is left unchanged and returns false.
      return false;
  }
}

bool heal(CrewMember* member) {
  // Only a sick member can be healed; any other state returns false.
  if (!member || member->getCrewState() != CrewState::Sick) return false;
  member->setCrewState(CrewState::Normal);
  return true;
}

// Up to `count` distinct employed crew members for which `eligible` holds, picked at random
// with the player's generator; each is treated. Returns how many were treated.
template <class Eligible, class Treat> std::int32_t treatRandomCrew(Call& c, std::int32_t count, Eligible eligible,
                                                                    Treat treat) {
  Player& p = player(c);
  const std::vector<std::int32_t> slots = p.getEmployedSlots();
  QuillBase::WeightedRandomPicker<Player::CrewSlotCount> picker(0);
  std::vector<CrewMember*> members;
  for (std::int32_t slot : slots) {
    auto* member = dynamic_cast<CrewMember*>(p.getCrewMember(slot));
    members.push_back(member);
    // members and the picker's weights are filled in the same order, so a picked index is also the
    // member's index. Ineligible or missing members get weight 0.
    picker.addWeight(member && eligible(member) ? 1.0f : 0.0f);
  }
  std::int32_t treated = 0;
  // The loop stops when count is reached, when no weight remains, or when the pick lands on a zero
  // weight. A count of 0 or less treats nobody.
  while (treated < count) {
    if (picker.dirty) picker.updateSums();
    if (!(picker.total > 0.0f)) break;
    // The draw uses the player's generator, so the picks follow that generator's state.
    int index = picker.pick(static_cast<float>(p.random().nextFloat()));
    if (index < 0 || picker.slots[index].weight == 0.0f) break;
    treat(members[static_cast<size_t>(index)]);
    ++treated;
    // Zeroing the picked weight means no member is treated twice. With count 3 and only 2 eligible
    // members, the result is 2.
    picker.setWeight(index, 0.0f);
  }
  return treated;
}

// ---- popups ----

// Posts a popup from the arguments starting at `first` (picture only when withImage), buttons
// up to the first nil; a notification of the text first when asked.
int postPopup(Call& c, bool withImage, bool notify) {
  // In PostPopupWithImage("pic","T","body","OK"), the picture is argument 0, the title 1, the text
  // 2, and the buttons start at 3.
  int at = withImage ? 1 : 0;
  const char* picture = withImage ? TextOrEmpty(c, 0) : "";
  const char* title = TextOrEmpty(c, at);
  const char* text = TextOrEmpty(c, at + 1);
  const char* buttons[4] = {};
  // Up to four buttons are read, stopping at the last argument or at the first nil. Any unused
  // button stays null.
  for (int b = 0; b < 4 && at + 2 + b < c.count; ++b) {
    buttons[b] = T(c, at + 2 + b);
    if (!buttons[b]) break;
  }
  PopupQueue& popups = world(c).mPopupQueue;
  // Room is checked before anything is posted, so a refused call does not post the notification
  // either.
  if (!popups.hasRoomForScriptPopup()) failure(c.L, runningName(c.L), "too many popups are waiting");
  if (notify) popups.postNotification(text, 1);
  // The script gets the value returned by the popup queue's postPopup.
  return pushNumber(c.L, popups.postPopup(picture, title, text, buttons[0], buttons[1], buttons[2], buttons[3]));
}

// ---- quests ----

// The first accepted quest, else the first running event, with that unique script id.
LuaBase* runningScript(Player& p, std::uint32_t scriptId) {
  // Quests are searched first and count only when Accepted. Events count only when Running.
  for (const auto& entry : p.getQuests()) {
    auto* quest = dynamic_cast<Quest*>(entry.get());
    if (quest && quest->getQuestState() == Quest::State::Accepted &&
        static_cast<std::uint32_t>(quest->getUniqueLuaScriptID()) == scriptId)
      return quest;
  }
  for (const auto& event : p.getRandomEvents())
    if (event->getEventState() == RandomEvent::State::Running &&
        static_cast<std::uint32_t>(event->getUniqueLuaScriptID()) == scriptId)
      return event.get();
  return nullptr;
}

// A quest of the first chapter or regular entry whose path holds `path`, accepted and started at
// once; null when no entry matches or its script does not load.
VTypedObject* startQuest(GameWorld& w, const char* path, std::uint32_t seed) {
  // An unknown path gives null, which makes AddQuestToQuestlog return nil.
  const QuestScriptEntry* entry = w.mQuestScripts.findByPath(path);
  if (!entry) return nullptr;
  // The new quest's context carries only this world.
  LuaBaseContext context;
  context.world = &w;
  std::unique_ptr<Quest> quest = entry->create(seed, context);
  if (!quest) return nullptr;
  Quest* started = quest.get();
  // Base values and solar requirements are set before the player owns the quest, and kickOffScript
  // runs after addQuest.
  started->initScriptBaseValues();
  started->initSolarRequirements(-1);
  w.mPlayer.addQuest(std::move(quest));
  started->kickOffScript();
  // The result is returned as a VTypedObject so AddQuestToQuestlog can push a proxy for it.
  return dynamic_cast<VTypedObject*>(started);
}

// ---- rooms ----

constexpr std::int32_t LastRoomKind = 26;

// clang-format off
const std::vector<Binding> kGameFunctions = {
    // Cargo
    fn("HasPlayerFreeCargoSpace", {kInt}, [](Call& c) { return pushBool(c.L, player(c).getFreeCargoSpace() >= I(c, 0)); }),
    fn("GetPlayerFreeCargoSpace", {}, [](Call& c) { return pushNumber(c.L, player(c).getFreeCargoSpace()); }),
    fn("RemoveCargoFromPlayer", {kInt, kInt}, [](Call& c) { return pushBool(c.L, player(c).removeCargo(I(c, 0), I(c, 1), 0.0f)); }),
    fn("AddCargoToPlayer", {kInt, kInt}, [](Call& c) { return pushBool(c.L, player(c).addCargo(I(c, 0), I(c, 1), 0.0f, false)); }),
    fn("GetPlayerCargoAmount", {kInt}, [](Call& c) {
      // A cargo kind the player does not hold reads as amount 0.
      const CargoPacket* packet = player(c).findCargo(I(c, 0));
      return pushNumber(c.L, packet ? packet->amount : 0);
    }),
    // Passengers
    fn("AddPassengers", {kInt, kInt}, [](Call& c) { return pushBool(c.L, passengers(c).addPassengers(U(c, 0), I(c, 1))); }),
    fn("RemovePassengers", {kInt, kInt}, [](Call& c) { return pushBool(c.L, passengers(c).removePassengers(U(c, 0), I(c, 1))); }),
    fn("HasAmountOfFreePassengerSeats", {kInt}, [](Call& c) { return pushBool(c.L, freeSeats(c) >= I(c, 0)); }),
    fn("GetAmountOfFreePassengerSeats", {}, [](Call& c) { return pushNumber(c.L, freeSeats(c)); }),
    fn("HasAmmountOfPassengersOnBoard", {kInt}, [](Call& c) { return pushBool(c.L, player(c).getNumberOfPassengers() >= I(c, 0)); }),
    fn("GetAmountOfPassengerOnBoard", {}, [](Call& c) { return pushNumber(c.L, player(c).getNumberOfPassengers()); }),
    fn("RandomizePassengerNeeds", {kInt, kFloat, kFloat, kInt}, [](Call& c) {
      return pushBool(c.L, passengers(c).randomizePassengerNeeds(U(c, 0), F(c, 1), F(c, 2), I(c, 3)));
    }),
    fn("IncreasePassengerNeed", {kInt, kInt, kFloat, kFloat, kInt}, [](Call& c) {
      return pushBool(c.L, passengers(c).increasePassengerNeed(U(c, 0), I(c, 1), F(c, 2), F(c, 3), I(c, 4)));
    }),
    fn("DecreasePassengerMood", {kInt, kFloat, kFloat, kInt}, [](Call& c) {
      return pushBool(c.L, passengers(c).decreasePassengerMood(U(c, 0), F(c, 1), F(c, 2), I(c, 3)));
    }),
    fn("GetPassengerMoodValue", {kInt}, [](Call& c) { return pushNumber(c.L, passengers(c).getPassengerMoodValue(U(c, 0))); }),
    fn("SetPassengerMoodThreshold", {kInt, kFloat}, [](Call& c) {
      // The threshold goes to the running quest or event with this unique script id. The result is
      // false when there is none.
      LuaBase* owner = runningScript(player(c), U(c, 0));
      if (owner) owner->setPassengerMoodThreshold(F(c, 1));
      return pushBool(c.L, owner != nullptr);
    }),
    // Money
    fn("HasPlayerCreditAmount", {kInt}, [](Call& c) { return pushBool(c.L, player(c).getMoney() >= static_cast<float>(I(c, 0))); }),
    fn("GetPlayerCreditAmount", {}, [](Call& c) { return pushNumber(c.L, std::trunc(player(c).getMoney())); }),
    // Ship, crew capabilities, planet and research
    fn("HasActivityOnBoard", {kInt}, [](Call& c) { return pushBool(c.L, ship(c).flightEnvironment()->hasActivity(I(c, 0))); }),
    fn("HasTaskOnBoard", {kInt}, [](Call& c) {
      ShipInterior& interior = ship(c).interior();
      // The task counts if it is in either the flight list or the fight list.
      return pushBool(c.L, interior.mFlightTasks.hasTask(I(c, 0)) || interior.mFightTasks.hasTask(I(c, 0)));
    }),
    fn("HasSkillOnBoard", {kInt}, [](Call& c) {
      Player& p = player(c);
      bool found = false;
      for (std::int32_t slot : p.getEmployedSlots()) {
        PlayerCrewMember* member = p.getCrewMember(slot);
        float level = 0.0f;
        // The loop does not stop at the first match; any living employed member with the skill
        // makes the result true.
        if (member && member->getCrewState() != CrewState::Dead && member->findSkillValue(I(c, 0), level)) found = true;
      }
      return pushBool(c.L, found);
    }),
    fn("HasCurrentOrbitingPlanetTrait", {kInt}, [](Call& c) {
      // Outside Orbit there is no planet, so the result is false.
      const PlanetaryObject* planet = ship(c).getMovementState() == PlayerShip::MovementState::Orbit ? ship(c).getOrbitedPlanet() : nullptr;
      bool found = false;
      for (size_t t = 0; planet && t < planet->getTraitCount(); ++t) found = found || planet->getTrait(t)->traitIndex == I(c, 0);
      return pushBool(c.L, found);
    }),
    fn("HasRingResearched", {kInt}, [](Call& c) {
      GameWorld& w = world(c);
      const SolarSystemCoordinate& at = w.mCurrentSolarSystem;
      // The ring project is looked up in the current system. A negative index means none was
      // found, which gives false.
      int index = w.research().findProject(ResearchType::SolarSystemRing, I(c, 0), at.sectorX, at.sectorY, at.systemIndex);
      const auto& rings = w.research().projects(ResearchType::SolarSystemRing);
      return pushBool(c.L, index >= 0 && rings[static_cast<size_t>(index)].isFinished());
    }),
    // Space fight
    fn("TriggerSpaceFight", {}, [](Call& c) { return pushBool(c.L, flying(c) && player(c).triggerSpaceFight()); }),
    fn("SpaceFightIsPossible", {}, [](Call& c) { return pushBool(c.L, flying(c)); }),
    // Popups and notifications
    fn("PostNotification", {kText}, [](Call& c) { return pushNumber(c.L, world(c).mPopupQueue.postNotification(TextOrEmpty(c, 0), 1)); }),
    fn("PostPopup", 2, 6, {kText, kText, kText, kText, kText, kText}, [](Call& c) { return postPopup(c, false, false); }),
    fn("PostPopupWithImage", 3, 7, {kText, kText, kText, kText, kText, kText, kText}, [](Call& c) { return postPopup(c, true, false); }),
    fn("PostPopupAndNotification", 2, 6, {kText, kText, kText, kText, kText, kText}, [](Call& c) { return postPopup(c, false, true); }),
    fn("PostPopupAndNotificationWithImage", 3, 7, {kText, kText, kText, kText, kText, kText, kText}, [](Call& c) { return postPopup(c, true, true); }),
    // Crew
    fn("GetCrewMemberName", {kInt}, [](Call& c) {
      PlayerCrewMember* member = player(c).findCrewMember(U(c, 0));
      // An unknown id returns nil rather than an empty name.
      if (!member) return pushNil(c.L);
      lua_pushlstring(c.L, member->getName().data(), member->getName().size());
      return 1;
    }),
    fn("GetCrewMemberLevel", {kInt}, [](Call& c) {
      CrewMember* member = crewMember(c, U(c, 0));
      // An unknown id, or a member that is not a CrewMember, gives -1.
      return pushNumber(c.L, member ? member->level() : -1);
    }),
    fn("GetGenderByUniqueID", {kInt}, [](Call& c) {
      PlayerCrewMember* member = player(c).findCrewMember(U(c, 0));
      return pushNumber(c.L, member ? member->getGender() : -1);
    }),
    fn("DecreaseCrewMemberMoral", {kInt, kFloat}, [](Call& c) { return pushBool(c.L, lowerMorale(crewMember(c, U(c, 0)), F(c, 1))); }),
    fn("DecreaseCrewMoral", {kInt, kFloat}, [](Call& c) {
      float amount = F(c, 1);
      // The chosen members are random, living, employed members. The result is how many were
      // chosen.
      return pushNumber(c.L, treatRandomCrew(c, I(c, 0), living, [amount](CrewMember* m) { lowerMorale(m, amount); }));
    }),
    fn("IncreaseCrewMemberNeed", {kInt, kInt, kFloat}, [](Call& c) { return pushBool(c.L, raiseNeed(crewMember(c, U(c, 0)), I(c, 1), F(c, 2))); }),
    fn("IncreaseCrewNeed", {kInt, kInt, kFloat}, [](Call& c) {
      std::int32_t need = I(c, 1);
      float amount = F(c, 2);
      // An out-of-range need returns 0 before any member is picked.
      if (need >= 10) return pushNumber(c.L, 0);
      // Only living members that already have the need are eligible.
      auto hasNeed = [need](CrewMember* m) { return living(m) && m->needSystem().findNeed(static_cast<std::uint32_t>(need)); };
      return pushNumber(c.L, treatRandomCrew(c, I(c, 0), hasNeed, [need, amount](CrewMember* m) { raiseNeed(m, need, amount); }));
    }),
    fn("MakeCrewMemberSick", {kInt, kFloat}, [](Call& c) { return pushBool(c.L, makeSick(crewMember(c, U(c, 0)), F(c, 1))); }),
    fn("MakeCrewSick", {kInt, kFloat}, [](Call& c) {
      float days = F(c, 1);
      // A member who is already sick can be picked again, in which case their recovery is
      // extended.
      auto canFall = [](CrewMember* m) { return m->getCrewState() != CrewState::Dead && m->getCrewState() != CrewState::OnStrike; };
      return pushNumber(c.L, treatRandomCrew(c, I(c, 0), canFall, [days](CrewMember* m) { makeSick(m, days); }));
    }),
    fn("HealCrewMember", {kInt}, [](Call& c) { return pushBool(c.L, heal(crewMember(c, U(c, 0)))); }),
    fn("HealCrew", {kInt}, [](Call& c) {
      auto sick = [](CrewMember* m) { return m->getCrewState() == CrewState::Sick; };
      return pushNumber(c.L, treatRandomCrew(c, I(c, 0), sick, heal));
    }),
    fn("FireCrewMember", {kInt}, [](Call& c) {
      Player& p = player(c);
      PlayerCrewMember* member = p.findCrewMember(U(c, 0));
      // A member is fired only if they sit in one of the employed slots; otherwise the result is
      // false.
      for (std::int32_t slot : p.getEmployedSlots())
        if (member && p.getCrewMember(slot) == member) {
          p.fireCrewMemberInSlot(slot);
          return pushBool(c.L, true);
        }
      return pushBool(c.L, false);
    }),
    fn("FireCrew", {kInt}, [](Call& c) { return pushNumber(c.L, I(c, 0) > 0 ? player(c).fireCrew(I(c, 0)) : 0); }),
    fn("GetNumberOfCrewMembers", {}, [](Call& c) { return pushNumber(c.L, player(c).getNumberOfCrewMembers()); }),
    fn("GetNumberOfFreeCrewMemberSlots", {}, [](Call& c) {
      return pushNumber(c.L, Player::CrewSlotCount - player(c).getNumberOfCrewMembers());
    }),
    fn("AddUniqueCrewMember", {kInt}, [](Call& c) {
      GameWorld& w = world(c);
      auto unique = static_cast<std::uint32_t>(I(c, 0));
      // A negative index becomes a large unsigned value (-1 becomes 4294967295), so it fails this
      // check and returns 0.
      if (unique >= static_cast<std::uint32_t>(TaskCatalogue::UniqueCount)) return pushNumber(c.L, 0);
      CharacterProfile profile = w.mTaskCatalogue.uniqueProfile(static_cast<std::int32_t>(unique));
      // When a counter is bound, the profile gets the next character id from it.
      if (gGame.characterIdCounter) profile.mIdentity.mCharacterId = ++*gGame.characterIdCounter;
      PlayerCrewMember* hired = w.mPlayer.employCrewMember(profile);
      // A failed hire gives 0.
      return pushNumber(c.L, hired ? hired->getUniqueId() : 0);
    }),
    // Hull and rooms
    fn("DamageShipHull", {kInt}, [](Call& c) { ship(c).changeHull(-static_cast<float>(I(c, 0))); return 0; }),
    fn("DamageShipHullPercentage", {kFloat}, [](Call& c) { ship(c).changeHullByFactor(-F(c, 0)); return 0; }),
    fn("IncreaseRoomDamage", {kInt, kFloat}, [](Call& c) { return pushBool(c.L, ship(c).interior().increaseRoomDamage(U(c, 0), F(c, 1), false)); }),
    fn("IncreaseRoomDamagePercentage", {kInt, kFloat}, [](Call& c) { return pushBool(c.L, ship(c).interior().increaseRoomDamagePercentage(U(c, 0), F(c, 1))); }),
    fn("IncreaseRoomTypeDamage", {kInt, kFloat, kInt}, [](Call& c) {
      // The result is 0 for a kind above LastRoomKind; otherwise it is whatever the interior
      // returns.
      return pushNumber(c.L, I(c, 0) > LastRoomKind ? 0 : ship(c).interior().increaseRoomTypeDamage(I(c, 0), F(c, 1), I(c, 2), false));
    }),
    fn("IncreaseRoomTypeDamagePercentage", {kInt, kFloat, kInt}, [](Call& c) {
      return pushNumber(c.L, I(c, 0) > LastRoomKind ? 0 : ship(c).interior().increaseRoomTypeDamagePercentage(I(c, 0), F(c, 1), I(c, 2)));
    }),
    fn("IncreaseRoomDirt", {kInt, kFloat}, [](Call& c) { return pushBool(c.L, ship(c).interior().increaseRoomDirt(U(c, 0), F(c, 1), false)); }),
    fn("IncreaseRoomDirtPercentage", {kInt, kFloat}, [](Call& c) { return pushBool(c.L, ship(c).interior().increaseRoomDirtPercentage(U(c, 0), F(c, 1))); }),
    fn("IncreaseRoomTypeDirt", {kInt, kFloat, kInt}, [](Call& c) {
      return pushNumber(c.L, I(c, 0) > LastRoomKind ? 0 : ship(c).interior().increaseRoomTypeDirt(I(c, 0), F(c, 1), I(c, 2), false));
    }),
    fn("IncreaseRoomTypeDirtPercentage", {kInt, kFloat, kInt}, [](Call& c) {
      return pushNumber(c.L, I(c, 0) > LastRoomKind ? 0 : ship(c).interior().increaseRoomTypeDirtPercentage(I(c, 0), F(c, 1), I(c, 2)));
    }),
    // Rewards, texts and the quest log
    fn("UnlockReward", {kInt}, [](Call& c) { world(c).unlockReward(I(c, 0)); return 0; }),
    // Texts need no running game: the boards' offers ask for theirs while a system is generated.
    fn("GetLocalizedString", {kText}, [](Call& c) {
      // A nil identifier, or no lookup being bound, yields "" rather than nil.
      const char* text = T(c, 0) && !gGame.textByIdentifier.empty() ? gGame.textByIdentifier(T(c, 0)) : nullptr;
      lua_pushstring(c.L, text ? text : "");
      return 1;
    }),
    // A number a script fills into a text ("Reward: 2,200 cr."), in whole units, as the current
    // language writes numbers.
    fn("GetLocalizedNumber", {kFloat}, [](Call& c) {
      // The number is formatted with zero decimal places.
      lua_pushstring(c.L, QuillBase::formatDecimal(c.a[0].num, 0, GameWorld::shownNumbers()).c_str());
      return 1;
    }),
    fn("AddQuestToQuestlog", {kText, kUInt}, [](Call& c) {
      // A nil path gives nil without touching the world.
      VTypedObject* quest = T(c, 0) ? startQuest(world(c), T(c, 0), U(c, 1)) : nullptr;
      if (!quest) return pushNil(c.L);
      LUA_PushObjectProxy(c.L, quest);
      return 1;
    }),
};
// clang-format on

}  // namespace

const std::vector<Binding>& moduleGameFunctions() { return kGameFunctions; }

void bindScriptGame(const ScriptGame& game) { gGame = game; }

void unbindScriptGame(const FarlaneBase::GameWorld* world) {
  // The game is cleared only when it belongs to this world, so unbinding an older world leaves a
  // newer binding in place.
  if (gGame.world == world) gGame = ScriptGame{};
}

const ScriptGame& scriptGame() { return gGame; }

}  // namespace Quill::Scripting
