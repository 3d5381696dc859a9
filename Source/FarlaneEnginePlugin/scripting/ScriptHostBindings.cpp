// What quest and random-event scripts see of their own object: the classes LuaQuest and
// LuaRandomEvent with their methods and attributes. The methods both classes share are built once
// for each class from the same thunks; each thunk reads arguments the checker has already
// converted and reaches the host, its LuaBase part or its LuaHelper part.

#include "scripting/ScriptHostBindings.h"

#include "scripting/LuaQuest.h"
#include "scripting/LuaRandomEvent.h"
#include "scripting/ScriptGame.h"
#include "simulation/world/ComposedText.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/PopupQueue.h"

#include "orvanta.pb.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

namespace Quill::Scripting {

namespace {

using namespace Quill::FarlaneBase;

// Each rule pairs the kind the checker converts an argument to with the argument's type written as
// text; the thunks below read the converted value, never the raw script value.
const ArgRule kInt{ArgKind::Int, "int"};
const ArgRule kUInt{ArgKind::UInt, "unsigned int"};
const ArgRule kFloat{ArgKind::Float, "float"};
const ArgRule kDouble{ArgKind::Double, "double"};
const ArgRule kBool{ArgKind::Bool, "bool"};
const ArgRule kText{ArgKind::Text, "char const *"};
// Words, a number or a table: readComposedText reads it.
const ArgRule kComposed{ArgKind::Any, "composed text"};
// The enumeration arguments are converted as plain Int, like kInt; only the text naming the type
// differs.
const ArgRule kQuestType{ArgKind::Int, "QuestTypes::Enum"};
const ArgRule kGender{ArgKind::Int, "TempGender::Enum"};
const ArgRule kStyle{ArgKind::Int, "PassengerStyle::Enum"};
const ArgRule kPassengerType{ArgKind::Int, "PassengerType::Enum"};
const ArgRule kShip{ArgKind::Int, "TempShips::Enum"};
const ArgRule kRace{ArgKind::Int, "TempRace::Enum"};
const ArgRule kQuoteType{ArgKind::Int, "SolarTravellerQuoteType::Enum"};
const ArgRule kAIType{ArgKind::Int, "EnemyAIType::Enum"};
const ArgRule kGood{ArgKind::Int, "TempTradingGood::Enum"};

// Passed to setType in place of a second or third quest type the script left out.
constexpr std::int32_t SkippedType = QuestTypes::InvalidQuestType;
constexpr std::int32_t QuestMoneyEvent = 0;  // AchievementEvent::QuestMoney
// The ban length bannPlayerFromPlanet gets when the script gives no second argument.
constexpr double PermanentBan = QuillBase::None;

// Names built at start-up ("LuaQuest_setName"); they live as long as the tables.
const char* keep(std::string name) {
  // A deque keeps every stored string where it is when more are pushed at the back, so each
  // pointer returned earlier stays valid; the tables hold these pointers for the program's whole
  // run.
  static std::deque<std::string> names;
  names.push_back(std::move(name));
  return names.back().c_str();
}

// Per-class facts the shared templates need: the class's script name (the prefix of each built
// name), the self type as text, the type object the checker matches self against, and the
// transaction reason givePlayerMoney books the money under.
template <class Host> struct HostClass;
template <> struct HostClass<LuaQuest> {
  static constexpr const char* name = "LuaQuest";
  static constexpr const char* selfText = "LuaQuest *";
  static ScriptType* type() { return &gTypeLuaQuest; }
  static constexpr TransactionType::Enum moneyReason = TransactionType::Missions;
};
template <> struct HostClass<LuaRandomEvent> {
  static constexpr const char* name = "LuaRandomEvent";
  static constexpr const char* selfText = "LuaRandomEvent *";
  static ScriptType* type() { return &gTypeLuaRandomEvent; }
  static constexpr TransactionType::Enum moneyReason = TransactionType::RandomEvents;
};

// Argument 0 is always self, already checked against HostClass<Host>::type(); its pointer is taken
// as a VTypedObject first, then cast down to the host class.
template <class Host> Host& H(Call& c) { return *static_cast<Host*>(static_cast<VTypedObject*>(c.a[0].ptr)); }

// The readers take c.a by the 0-based argument index (0 is self) and truncate the checker's
// double, so 3.0 gives 3.
std::int32_t I(Call& c, int i) { return static_cast<std::int32_t>(c.a[static_cast<size_t>(i)].num); }
std::uint32_t U(Call& c, int i) { return static_cast<std::uint32_t>(c.a[static_cast<size_t>(i)].num); }
double D(Call& c, int i) { return c.a[static_cast<size_t>(i)].num; }
bool B(Call& c, int i) { return c.a[static_cast<size_t>(i)].flag; }
// An optional argument: its value when given, else the default.
double Opt(Call& c, int i, double fallback) { return i < c.count ? D(c, i) : fallback; }
bool OptB(Call& c, int i, bool fallback) { return i < c.count ? B(c, i) : fallback; }
// A text the game needs: nil counts as empty.
const char* Tx(Call& c, int i) {
  // A nil text argument arrives as a null pointer; host methods get an empty string instead.
  const char* text = c.a[static_cast<size_t>(i)].text;
  return text ? text : "";
}
// An optional button: absent or nil ends the list.
const char* Button(Call& c, int i) { return i < c.count ? c.a[static_cast<size_t>(i)].text : nullptr; }

// Each push helper returns 1, the number of results the call leaves for the script; thunks that
// return 0 give the script nothing back.
int pushNumber(Call& c, double value) {
  lua_pushnumber(c.L, value);
  return 1;
}
int pushBool(Call& c, bool value) {
  lua_pushboolean(c.L, value ? 1 : 0);
  return 1;
}
// The length is passed along, so a string with zero bytes inside reaches the script whole.
int pushText(Call& c, const std::string& text) {
  lua_pushlstring(c.L, text.data(), text.size());
  return 1;
}

// One method: self first, then the given arguments; `optional` of them may be left out.
template <class Host> Binding method(const char* name, std::vector<ArgRule> args, Thunk thunk, int optional = 0) {
  // Self is put first, so the script's first argument (the object before the colon) is matched
  // against the class's type.
  std::vector<ArgRule> all{ArgRule{ArgKind::Object, HostClass<Host>::selfText, HostClass<Host>::type()}};
  all.insert(all.end(), args.begin(), args.end());
  int max = static_cast<int>(all.size());
  return Binding{name,
                 {Form{name, keep(std::string(HostClass<Host>::name) + "_" + name), max - optional, max, all, thunk, {},
                       true}}};
}

// The getter takes self only and pushes the field; the setter takes self and one value of `rule`;
// their built names are, for instance, "LuaQuest_LuaStep_get" and "LuaQuest_LuaStep_set".
template <class Host> Attribute attribute(const char* name, ArgRule rule, Thunk get, Thunk set) {
  ArgRule self{ArgKind::Object, HostClass<Host>::selfText, HostClass<Host>::type()};
  std::string prefix = std::string(HostClass<Host>::name) + "_" + name;
  return Attribute{name,
                   Binding{name, {Form{name, keep(prefix + "_get"), 1, 1, {self}, get, {}, true}}},
                   Binding{name, {Form{name, keep(prefix + "_set"), 2, 2, {self, rule}, set, {}, true}}}};
}

// The world of a script that posts a message, with room for it.
template <class Host> GameWorld& messageWorld(Call& c, const char* name) {
  // failure ends the call, so the returned reference is only reached with a bound world that has
  // room; the world is checked before the queue's room.
  GameWorld* world = H<Host>(c).world();
  if (!world) failure(c.L, name, "the script has no game");
  if (!world->mPopupQueue.hasRoomForScriptPopup()) failure(c.L, name, "too many popups are waiting");
  return *world;
}

// The popup of the script's message methods; its id is the one whose closing the script hears.
// The buttons are the arguments from `at` on.
template <class Host> std::int32_t postScriptPopup(Call& c, GameWorld& world, const char* picture, const char* title,
                                             const char* text, int at) {
  Host& host = H<Host>(c);
  // Up to four buttons are read; they stop at the first one absent or nil, so ("Yes", nil, "No")
  // posts one button and "No" is dropped, and the unread ones stay null.
  const char* buttons[4] = {};
  for (int b = 0; b < 4; ++b) {
    buttons[b] = Button(c, at + b);
    if (!buttons[b]) break;
  }
  // The id is also kept on the host, replacing any earlier one, so only the latest message's
  // closing is matched.
  host.mMessagePopupId = world.mPopupQueue.postPopup(picture, title, text, buttons[0], buttons[1], buttons[2], buttons[3]);
  // A message can outlive its script (a job's closing words): a save keeps what it must show again.
  world.mPopupQueue.setPoster(host.mMessagePopupId, host.getUniqueLuaScriptID());
  return host.mMessagePopupId;
}

template <class Host> int postMessage(Call& c, bool withImage) {
  // The name passed is the one failure reports, so a refusal names the method the script called.
  GameWorld& world = messageWorld<Host>(c, withImage ? "showMessageWithImage" : "showMessage");
  // With an image, argument 1 is the picture and title, text and buttons move up one: title at 2,
  // text at 3, buttons from 4; without one they are at 1, 2 and from 3.
  int at = withImage ? 2 : 1;
  // The popup's id goes back to the script as a number.
  return pushNumber(c, postScriptPopup<Host>(c, world, withImage ? Tx(c, 1) : "", Tx(c, at), Tx(c, at + 1), at + 2));
}

// Every whole number below 2^53 is exact, and written as its digits.
constexpr double WholeNumberLimit = 9007199254740992.0;

// A script's composed text at `index`: words (a string or a number); {id = identifier, values =
// {MARKER = text, ...}}, a text by its identifier with the values of its markers; or a list of
// texts, written one after the other. Raw reads: no script code runs while it is read. The reason
// it is refused, or null.
const char* readComposedText(lua_State* L, int index, OrvantaPB::ComposedText& out, unsigned depth, unsigned& parts,
                             std::size_t& bytes) {
  // depth starts at 1 for a whole argument and grows by one for each list element or marker value;
  // parts counts every value read, tables included, and is shared by the whole walk.
  if (depth > ComposedTextLimits::Depth) return "a text lies deeper within texts than texts may";
  if (++parts > ComposedTextLimits::Parts) return "a text has more parts than texts may";
  const int type = lua_type(L, index);
  // A whole number is kept as one: it is written as the language the message is shown in writes
  // numbers ("2,200" in English, "2200" in German), also after a Continue in another language.
  if (type == LUA_TNUMBER) {
    const double number = lua_tonumber(L, index);
    // 2200 is kept as a number; 2.5, an infinity, a NaN or 1e300 fall through and are kept as
    // words the way tostring writes them.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < WholeNumberLimit) {
      out.set_number(number);
      return nullptr;
    }
  }
  // A string, or a number that is not a whole number below the limit, is kept as words.
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    // A copy is turned into words, as tostring writes a number: the argument itself stays as it is.
    lua_pushvalue(L, index);
    std::size_t length = 0;
    // lua_tolstring turns a number into a string in place, which is why the copy pushed above is
    // the one converted and then popped.
    const char* words = lua_tolstring(L, -1, &length);
    out.set_words(words, length);
    lua_pop(L, 1);
    // bytes adds up the length of every words, identifier and marker read, over the title and the
    // text together; postComposedMessage charges it to the script's budget.
    bytes += length;
    return nullptr;
  }
  // Only tables are left here; booleans, functions, nil and all other kinds are refused.
  if (type != LUA_TTABLE) return "a text is neither words, a number nor a table";
  lua_pushliteral(L, "id");
  // A raw read: a table with an __index metamethod does not run it, and an id it would supply is
  // not seen.
  lua_rawget(L, index);
  const int idType = lua_type(L, -1);
  // A table without an id is a list: its elements 1 to the table's length are read in order, each
  // as its own piece, one level deeper.
  if (idType == LUA_TNIL) {
    lua_pop(L, 1);
    const std::size_t count = lua_objlen(L, index);
    for (std::size_t i = 1; i <= count; ++i) {
      lua_rawgeti(L, index, static_cast<int>(i));
      // The element lies on top of the stack; its index is passed as an absolute one, since the
      // recursion pushes more values and a relative index would move.
      const char* refused = readComposedText(L, lua_gettop(L), *out.add_pieces(), depth + 1, parts, bytes);
      lua_pop(L, 1);
      if (refused) return refused;
    }
    return nullptr;
  }
  // An id that is a number, a table or anything else but a string is refused rather than
  // converted.
  if (idType != LUA_TSTRING) return "a text's id is not a text identifier";
  std::size_t length = 0;
  const char* identifier = lua_tolstring(L, -1, &length);
  out.set_identifier(identifier, length);
  bytes += length;
  lua_pop(L, 1);
  lua_pushliteral(L, "values");
  lua_rawget(L, index);
  // The values table's absolute index: the key and value lua_next pushes sit above it.
  const int values = lua_gettop(L);
  if (lua_isnil(L, values)) {
    lua_pop(L, 1);
    return nullptr;
  }
  // Any other kind than nil or a table is refused; nil means a text without values.
  if (!lua_istable(L, values)) return "a text's values are not a table";
  lua_pushnil(L);
  // Each step of lua_next leaves the key at -2 and the value at -1.
  while (lua_next(L, values) != 0) {
    // The key is read as it is: converting it in place would lose the table walk.
    if (lua_type(L, -2) != LUA_TSTRING) return "a text's value is named by no marker";
    // Keys are unique in a Lua table, so each marker appears once in the result.
    OrvantaPB::ComposedValue& value = *out.add_values();
    const char* marker = lua_tolstring(L, -2, &length);
    value.set_marker(marker, length);
    bytes += length;
    // The value's text is read as a whole composed text, so it may itself be words, a number, an
    // identified text or a list.
    const char* refused = readComposedText(L, lua_gettop(L), *value.mutable_text(), depth + 1, parts, bytes);
    // Only the value is popped: the key stays on the stack for the next lua_next.
    lua_pop(L, 1);
    if (refused) return refused;
  }
  // Pops the values table, leaving the stack as it was before "id" was read.
  lua_pop(L, 1);
  // In the order of their markers: the table's own order is no order a save should follow.
  std::sort(out.mutable_values()->begin(), out.mutable_values()->end(),
            [](const OrvantaPB::ComposedValue& a, const OrvantaPB::ComposedValue& b) { return a.marker() < b.marker(); });
  return nullptr;
}

// A message whose title and text are composed texts (readComposedText): written in the shown
// language, and kept as they were made, so that a load writes them again in its own.
template <class Host> int postComposedMessage(Call& c) {
  constexpr const char* name = "showComposedMessage";
  GameWorld& world = messageWorld<Host>(c, name);
  // Every value the reading makes goes before a refusal leaves this function.
  const char* refused = nullptr;
  // Stays 0 unless the message is posted; on a refusal failure ends the call before it is pushed.
  std::int32_t popup = 0;
  {
    // Holds both the composed title and the composed text; it is stored beside the popup so the
    // message can be written again from it.
    OrvantaPB::ScriptMessage parts;
    unsigned count = 0;
    std::size_t bytes = 0;
    // Each level of the walk keeps a few values on the stack (a values table, a key, a value, or a
    // list element), so room is asked for up to Depth levels before the recursive reads start.
    lua_checkstack(c.L, 4 * static_cast<int>(ComposedTextLimits::Depth) + 4);
    // Stack index 2 is the title and 3 the text, self being at 1; count is set back to 0 between
    // them, so each gets its own allowance of parts, while bytes keeps adding up over both.
    refused = readComposedText(c.L, 2, *parts.mutable_composed_title(), 1, count, bytes);
    count = 0;
    if (!refused) refused = readComposedText(c.L, 3, *parts.mutable_composed_text(), 1, count, bytes);
    std::optional<std::string> title, text;
    // When the work the read bytes stand for is more than the script may still spend, the message
    // is refused with the budget's own reason.
    if (!refused && !IVScriptManager::ChargeHostWork(c.L, bytes)) refused = "script stopped: instruction budget exceeded";
    if (!refused) {
      // From the texts the script's own look-ups give; one missing in this language leaves a gap
      // rather than the script's message unsaid.
      const IdentifierTextLookup texts = scriptGame().textByIdentifier;
      // Numbers are written the way the shown language writes them; a missing identifier gives an
      // empty text rather than a refusal.
      title = writeComposedText(parts.composed_title(), texts, GameWorld::shownNumbers(), MissingText::Empty);
      text = writeComposedText(parts.composed_text(), texts, GameWorld::shownNumbers(), MissingText::Empty);
      // writeComposedText gives no value when the written text would be too long; both title and
      // text must succeed before anything is posted.
      if (!title || !text) refused = "a text is longer than texts may be";
    }
    if (!refused) {
      // The buttons are ordinary text arguments from index 3 on, after self, title and text, as in
      // showMessage.
      popup = postScriptPopup<Host>(c, world, "", title->c_str(), text->c_str(), 3);
      // The serialized parts go with the popup, so a loaded game can write the title and text
      // again in its own language.
      world.mPopupQueue.setComposition(popup, parts.SerializeAsString());
    }
  }
  // failure is only called after the block has closed, so the message and both strings are
  // destroyed before the call ends.
  if (refused) failure(c.L, name, refused);
  return pushNumber(c, popup);
}

// A condition whose count the quest adds to a sum: a count that would take the sum out of 32 bits
// is refused.
int addToConditionSum(Call& c, bool (LuaQuest::*add)(std::int32_t), const char* name) {
  // The quest's adder returns false when the new sum would not fit in 32 bits, and the script then
  // gets an error naming the method.
  if (!(H<LuaQuest>(c).*add)(I(c, 1))) failure(c.L, name, "the conditions' total would lie outside 32 bits");
  return 0;
}

// The methods both classes offer, under the same names and arguments.
template <class Host> std::vector<Binding> sharedMethods() {
  return {
      // Requirements
      method<Host>("requireTraitOnStartPlanet", {kInt}, [](Call& c) { H<Host>(c).requireTraitOnStartPlanet(I(c, 1)); return 0; }),
      // Kept as it always was: the same operation as requireTraitOnStartPlanet.
      method<Host>("requireTraitIsNotOnStartPlanet", {kInt}, [](Call& c) { H<Host>(c).requireTraitOnStartPlanet(I(c, 1)); return 0; }),
      method<Host>("requireStartPlanetIsNotOnRing", {kInt}, [](Call& c) { H<Host>(c).requireStartPlanetIsNotOnRing(I(c, 1)); return 0; }),
      method<Host>("requireRandomPlanet", {kInt, kInt, kInt, kInt, kBool, kBool}, [](Call& c) {
        // All six arguments may be left out: the four numbers then default to -1, the first flag
        // to true and the second to false; the host's result goes back as a number.
        return pushNumber(c, H<Host>(c).requireRandomPlanet(static_cast<std::int32_t>(Opt(c, 1, -1)), static_cast<std::int32_t>(Opt(c, 2, -1)),
                                                           static_cast<std::int32_t>(Opt(c, 3, -1)), static_cast<std::int32_t>(Opt(c, 4, -1)),
                                                           OptB(c, 5, true), OptB(c, 6, false)));
      }, 6),
      method<Host>("requireSolarSystem", {kInt, kInt, kInt}, [](Call& c) {
        // All three may be left out, defaulting to -1, 0 and 1.
        return pushNumber(c, H<Host>(c).requireSolarSystem(static_cast<std::int32_t>(Opt(c, 1, -1)), static_cast<std::int32_t>(Opt(c, 2, 0)),
                                                          static_cast<std::int32_t>(Opt(c, 3, 1))));
      }, 3),
      method<Host>("requireCataport", {}, [](Call& c) { return pushNumber(c, H<Host>(c).requireCataport()); }),
      method<Host>("requireRandomCrewMember", {kInt}, [](Call& c) {
        // With no argument the host gets -1.
        return pushNumber(c, H<Host>(c).requireRandomCrewMember(static_cast<std::int32_t>(Opt(c, 1, -1))));
      }, 1),
      method<Host>("requireCrewMemberCount", {kInt}, [](Call& c) { H<Host>(c).requireCrewMemberCount(static_cast<std::uint32_t>(I(c, 1))); return 0; }),
      method<Host>("requireRoomOnShip", {kBool, kInt, kInt, kInt}, [](Call& c) {
        // The flag and the first number must be given; the last two default to -1.
        return pushNumber(c, H<Host>(c).requireRoomOnShip(B(c, 1), I(c, 2), static_cast<std::int32_t>(Opt(c, 3, -1)),
                                                         static_cast<std::int32_t>(Opt(c, 4, -1))));
      }, 2),
      method<Host>("requireFreeCargoSpace", {kInt}, [](Call& c) { H<Host>(c).requireFreeCargoSpace(I(c, 1)); return 0; }),
      method<Host>("requireFreePassengerSeats", {kInt}, [](Call& c) { H<Host>(c).requireFreePassengerSeats(I(c, 1)); return 0; }),
      // Identity, state and random numbers
      method<Host>("getUniqueLuaScriptID", {}, [](Call& c) {
        // Cast to unsigned 32 bits before being pushed, so the script sees the id as a
        // non-negative number.
        return pushNumber(c, static_cast<std::uint32_t>(H<Host>(c).getUniqueLuaScriptID()));
      }),
      method<Host>("isAtInitSolarSystem", {}, [](Call& c) { return pushBool(c, H<Host>(c).isAtInitSolarSystem()); }),
      method<Host>("isSuspended", {}, [](Call& c) { return pushBool(c, H<Host>(c).isSuspended()); }),
      method<Host>("getRandomNumber", {kInt, kInt}, [](Call& c) {
        // The draw is taken modulo the range's size: it must be one that 32 bits can count.
        if (I(c, 2) < I(c, 1)) failure(c.L, "getRandomNumber", "the high end lies below the low end");
        // A range from -2147483648 to 2147483647 has high minus low equal to 0xFFFFFFFF as
        // unsigned numbers; its size, one more, would wrap to 0 in 32 bits, so it is refused.
        if (static_cast<std::uint32_t>(I(c, 2)) - static_cast<std::uint32_t>(I(c, 1)) == 0xFFFFFFFFu)
          failure(c.L, "getRandomNumber", "the range is wider than 32 bits");
        // Both ends are passed as unsigned 32-bit numbers: a negative end keeps its bits, -5
        // becoming 4294967291.
        return pushNumber(c, H<Host>(c).getRandomNumber(static_cast<std::uint32_t>(I(c, 1)), static_cast<std::uint32_t>(I(c, 2))));
      }),
      method<Host>("getRandomFloat", {kFloat, kFloat}, [](Call& c) {
        return pushNumber(c, H<Host>(c).getRandomFloat(static_cast<float>(D(c, 1)), static_cast<float>(D(c, 2))));
      }),
      method<Host>("setInterSolar", {kBool}, [](Call& c) { H<Host>(c).setInterSolar(B(c, 1)); return 0; }),
      // Solar systems and planets
      method<Host>("getPlanetName", {kInt}, [](Call& c) { return pushText(c, H<Host>(c).getPlanetName(I(c, 1))); }),
      method<Host>("getStartingPlanetName", {}, [](Call& c) { return pushText(c, H<Host>(c).getStartingPlanetName()); }),
      method<Host>("getTargetPlanetName", {}, [](Call& c) { return pushText(c, H<Host>(c).getTargetPlanetName()); }),
      method<Host>("isCurrentSolarSystem", {kInt}, [](Call& c) { return pushBool(c, H<Host>(c).isCurrentSolarSystem(I(c, 1))); }),
      method<Host>("getSolarSystemName", {kInt}, [](Call& c) { return pushText(c, H<Host>(c).getSolarSystemName(I(c, 1))); }),
      method<Host>("getInitSystemName", {}, [](Call& c) { return pushText(c, H<Host>(c).getInitSystemName()); }),
      method<Host>("getSectorCordX", {kInt}, [](Call& c) { return pushNumber(c, H<Host>(c).getSectorCordX(I(c, 1))); }),
      method<Host>("getSectorCordY", {kInt}, [](Call& c) { return pushNumber(c, H<Host>(c).getSectorCordY(I(c, 1))); }),
      method<Host>("hasSolarSystemResearched", {kInt}, [](Call& c) { return pushBool(c, H<Host>(c).hasSolarSystemResearched(I(c, 1))); }),
      method<Host>("bannPlayerFromPlanet", {kInt, kDouble}, [](Call& c) {
        // The script gives the planet first and the length second; the host takes them the other
        // way round.
        H<Host>(c).bannPlayerFromPlanet(Opt(c, 2, PermanentBan), I(c, 1));
        return 0;
      }, 1),
      method<Host>("removeBannFromPlanet", {kInt}, [](Call& c) { H<Host>(c).removeBannFromPlanet(I(c, 1)); return 0; }),
      method<Host>("getPlanetBanDays", {kInt}, [](Call& c) { return pushNumber(c, H<Host>(c).getPlanetBanDays(I(c, 1))); }),
      // Timers
      method<Host>("getRemainingTimeToEvent", {}, [](Call& c) { return pushNumber(c, H<Host>(c).getRemainingTimeToEvent()); }),
      method<Host>("setTimer", {kDouble}, [](Call& c) { H<Host>(c).setTimer(D(c, 1)); return 0; }),
      method<Host>("clearTimer", {}, [](Call& c) { H<Host>(c).clearTimer(); return 0; }),
      method<Host>("setRealTimer", {kFloat}, [](Call& c) { H<Host>(c).setRealTimer(static_cast<float>(D(c, 1))); return 0; }),
      method<Host>("clearRealTimer", {}, [](Call& c) { H<Host>(c).clearRealTimer(); return 0; }),
      // Texts
      method<Host>("setName", {kText}, [](Call& c) { H<Host>(c).setName(Tx(c, 1)); return 0; }),
      method<Host>("setDescription", {kText}, [](Call& c) { H<Host>(c).setDescription(Tx(c, 1)); return 0; }),
      method<Host>("setInterstellarDescription", {kText}, [](Call& c) { H<Host>(c).setInterstellarDescription(Tx(c, 1)); return 0; }),
      // Messages
      method<Host>("showMessage", {kText, kText, kText, kText, kText, kText}, [](Call& c) { return postMessage<Host>(c, false); }, 4),
      method<Host>("showMessageWithImage", {kText, kText, kText, kText, kText, kText, kText}, [](Call& c) { return postMessage<Host>(c, true); }, 4),
      method<Host>("showComposedMessage", {kComposed, kComposed, kText, kText, kText, kText}, [](Call& c) { return postComposedMessage<Host>(c); }, 4),
      method<Host>("showGameOver", {kText, kText, kText}, [](Call& c) { return pushNumber(c, H<Host>(c).showGameOver(Tx(c, 1), Tx(c, 2), Tx(c, 3))); }),
      // Money, cargo and passengers
      method<Host>("givePlayerMoney", {kInt}, [](Call& c) {
        // Without a bound world nothing is paid and no error is raised.
        Host& host = H<Host>(c);
        if (GameWorld* world = host.world()) {
          world->mPlayer.addMoney(static_cast<float>(I(c, 1)), HostClass<Host>::moneyReason);
          // if constexpr drops this line for random events: only quests raise the money
          // achievement event, with the same amount that was paid.
          if constexpr (std::is_same_v<Host, LuaQuest>) world->raiseAchievementEventWithValue(QuestMoneyEvent, I(c, 1));
        }
        return 0;
      }),
      method<Host>("blockRequiredCargo", {}, [](Call& c) { return pushBool(c, H<Host>(c).blockRequiredCargo()); }),
      method<Host>("unblockCargoSpace", {}, [](Call& c) { return pushBool(c, H<Host>(c).unblockCargoSpace()); }),
      method<Host>("addRequiredPassengers", {}, [](Call& c) { return pushBool(c, H<Host>(c).addRequiredPassengers()); }),
      method<Host>("addRequiredPassengers2", {kGender, kStyle, kPassengerType}, [](Call& c) {
        return pushBool(c, H<Host>(c).addRequiredPassengers2(I(c, 1), I(c, 2), I(c, 3)));
      }),
      method<Host>("addRequiredPassengers3", {kInt, kInt, kStyle, kPassengerType}, [](Call& c) {
        return pushBool(c, H<Host>(c).addRequiredPassengers3(I(c, 1), I(c, 2), I(c, 3), I(c, 4)));
      }),
      method<Host>("removeAddedPassengers", {}, [](Call& c) { return pushBool(c, H<Host>(c).removeAddedPassengers()); }),
      method<Host>("setPassengerMoodThreshold", {kFloat}, [](Call& c) { H<Host>(c).setPassengerMoodThreshold(static_cast<float>(D(c, 1))); return 0; }),
      method<Host>("blockIllegalCargo1", {kText, kInt}, [](Call& c) { H<Host>(c).blockIllegalCargo1(Tx(c, 1), I(c, 2)); return 0; }),
      method<Host>("blockIllegalCargo2", {kText, kInt, kInt}, [](Call& c) { H<Host>(c).blockIllegalCargo2(Tx(c, 1), I(c, 2), I(c, 3)); return 0; }),
      method<Host>("blockIllegalCargo3", {kText, kInt, kInt, kInt, kInt}, [](Call& c) {
        H<Host>(c).blockIllegalCargo3(Tx(c, 1), I(c, 2), I(c, 3), I(c, 4), I(c, 5));
        return 0;
      }),
      method<Host>("freeIllegalCargo", {}, [](Call& c) { H<Host>(c).freeIllegalCargo(); return 0; }),
  };
}

// The script-owned values both classes carry.
template <class Host> std::vector<Attribute> sharedAttributes() {
  // Each getter pushes the field as a number; each setter stores the checker's converted value,
  // truncated for the integer fields, so 7.9 becomes 7.
  return {
      attribute<Host>("LuaStep", kUInt, [](Call& c) { return pushNumber(c, H<Host>(c).mLuaStep); },
                      [](Call& c) { H<Host>(c).mLuaStep = U(c, 1); return 0; }),
      attribute<Host>("CampaignPart", kUInt, [](Call& c) { return pushNumber(c, H<Host>(c).mCampaignPart); },
                      [](Call& c) { H<Host>(c).mCampaignPart = U(c, 1); return 0; }),
      attribute<Host>("CustomInt1", kInt, [](Call& c) { return pushNumber(c, H<Host>(c).mCustomInt1); },
                      [](Call& c) { H<Host>(c).mCustomInt1 = I(c, 1); return 0; }),
      attribute<Host>("CustomInt2", kInt, [](Call& c) { return pushNumber(c, H<Host>(c).mCustomInt2); },
                      [](Call& c) { H<Host>(c).mCustomInt2 = I(c, 1); return 0; }),
      attribute<Host>("CustomInt3", kInt, [](Call& c) { return pushNumber(c, H<Host>(c).mCustomInt3); },
                      [](Call& c) { H<Host>(c).mCustomInt3 = I(c, 1); return 0; }),
      attribute<Host>("CustomDouble1", kDouble, [](Call& c) { return pushNumber(c, H<Host>(c).mCustomDouble1); },
                      [](Call& c) { H<Host>(c).mCustomDouble1 = D(c, 1); return 0; }),
      attribute<Host>("CustomDouble2", kDouble, [](Call& c) { return pushNumber(c, H<Host>(c).mCustomDouble2); },
                      [](Call& c) { H<Host>(c).mCustomDouble2 = D(c, 1); return 0; }),
      attribute<Host>("CustomDouble3", kDouble, [](Call& c) { return pushNumber(c, H<Host>(c).mCustomDouble3); },
                      [](Call& c) { H<Host>(c).mCustomDouble3 = D(c, 1); return 0; }),
  };
}

using Q = LuaQuest;

std::vector<Binding> questMethods() {
  // The shared methods come first and the quest's own are appended after them.
  std::vector<Binding> methods = sharedMethods<Q>();
  std::vector<Binding> own = {
      method<Q>("suspendIntersolarScript", {}, [](Call& c) { H<Q>(c).suspendIntersolarScript(); return 0; }),
      method<Q>("resumeIntersolarScript", {}, [](Call& c) { H<Q>(c).resumeIntersolarScript(); return 0; }),
      method<Q>("setType", {kQuestType, kQuestType, kQuestType}, [](Call& c) {
        // The first type is required; a left-out second or third is passed as SkippedType. The
        // host returns false when a type lies outside 0 to 5.
        if (!H<Q>(c).setType(I(c, 1), static_cast<std::int32_t>(Opt(c, 2, SkippedType)),
                             static_cast<std::int32_t>(Opt(c, 3, SkippedType))))
          failure(c.L, "setType", "a quest type lies outside 0 to 5");
        return 0;
      }, 2),
      // Outcome
      method<Q>("questFail", {}, [](Call& c) { H<Q>(c).questFail(); return 0; }),
      method<Q>("questSuccess", {}, [](Call& c) { H<Q>(c).questSuccess(); return 0; }),
      // Solar travellers
      method<Q>("spawnSolarTraveller", {kShip, kFloat, kFloat, kFloat, kFloat, kFloat}, [](Call& c) {
        // All six arguments are required; the host's result goes back to the script as a number.
        return pushNumber(c, H<Q>(c).spawnSolarTraveller(I(c, 1), static_cast<float>(D(c, 2)), static_cast<float>(D(c, 3)),
                                                         static_cast<float>(D(c, 4)), static_cast<float>(D(c, 5)),
                                                         static_cast<float>(D(c, 6))));
      }),
      method<Q>("removeSolarTraveller", {kInt}, [](Call& c) { H<Q>(c).removeSolarTraveller(I(c, 1)); return 0; }),
      method<Q>("removeAllSolarTravelers", {}, [](Call& c) { H<Q>(c).removeAllSolarTravelers(); return 0; }),
      method<Q>("solarTravellerSetRandomSeed", {kInt, kUInt}, [](Call& c) {
        // The seed arrives unsigned and is passed as a signed 32-bit value with the same bits:
        // 4294967295 becomes -1.
        H<Q>(c).solarTravellerSetRandomSeed(I(c, 1), static_cast<std::int32_t>(U(c, 2)));
        return 0;
      }),
      method<Q>("solarTravellerSetGender", {kInt, kGender}, [](Call& c) { H<Q>(c).solarTravellerSetGender(I(c, 1), I(c, 2)); return 0; }),
      method<Q>("solarTravellerSetRace", {kInt, kRace}, [](Call& c) { H<Q>(c).solarTravellerSetRace(I(c, 1), I(c, 2)); return 0; }),
      method<Q>("solarTravellerSetName", {kInt, kText}, [](Call& c) { H<Q>(c).solarTravellerSetName(I(c, 1), Tx(c, 2)); return 0; }),
      method<Q>("solarTravellerSetQuoteType", {kInt, kQuoteType}, [](Call& c) { H<Q>(c).solarTravellerSetQuoteType(I(c, 1), I(c, 2)); return 0; }),
      method<Q>("solarTravellerOverrideQuote", {kInt, kText}, [](Call& c) { H<Q>(c).solarTravellerOverrideQuote(I(c, 1), Tx(c, 2)); return 0; }),
      method<Q>("solarTravellerSetEnemyAIType", {kInt, kAIType}, [](Call& c) { H<Q>(c).solarTravellerSetEnemyAIType(I(c, 1), I(c, 2)); return 0; }),
      method<Q>("solarTravellerSetToOrbit", {kInt, kInt}, [](Call& c) { H<Q>(c).solarTravellerSetToOrbit(I(c, 1), I(c, 2)); return 0; }),
      method<Q>("solarTravellerOffsetPosition", {kInt, kFloat, kFloat}, [](Call& c) {
        H<Q>(c).solarTravellerOffsetPosition(I(c, 1), static_cast<float>(D(c, 2)), static_cast<float>(D(c, 3)));
        return 0;
      }),
      method<Q>("solarTravellerTravelToPlanet", {kInt, kInt}, [](Call& c) { H<Q>(c).solarTravellerTravelToPlanet(I(c, 1), I(c, 2)); return 0; }),
      method<Q>("solarTravellerAddLoot", {kInt, kGood, kInt}, [](Call& c) { H<Q>(c).solarTravellerAddLoot(I(c, 1), I(c, 2), I(c, 3)); return 0; }),
      method<Q>("solarTravellerSetNoDiplomacy", {kInt}, [](Call& c) { H<Q>(c).solarTravellerSetNoDiplomacy(I(c, 1)); return 0; }),
      method<Q>("solarTravellerSetNoFlee", {kInt}, [](Call& c) { H<Q>(c).solarTravellerSetNoFlee(I(c, 1)); return 0; }),
      method<Q>("solarTravellerKeepAmmunitionStores", {kInt, kInt}, [](Call& c) {
        H<Q>(c).solarTravellerKeepAmmunitionStores(I(c, 1), I(c, 2));
        return 0;
      }),
      method<Q>("solarTravellerSetInvincible", {kInt, kBool}, [](Call& c) { H<Q>(c).solarTravellerSetInvincible(I(c, 1), B(c, 2)); return 0; }),
      method<Q>("triggerFightWithSolarTraveller", {kInt}, [](Call& c) { H<Q>(c).triggerFightWithSolarTraveller(I(c, 1)); return 0; }),
      method<Q>("getSolarTraveller", {kInt}, [](Call& c) { return pushNumber(c, H<Q>(c).getSolarTraveller(I(c, 1))); }),
      method<Q>("getSolarTravellerName", {kInt}, [](Call& c) { return pushText(c, H<Q>(c).getSolarTravellerName(I(c, 1))); }),
      // Conditional events
      method<Q>("clearConditionalEvent", {}, [](Call& c) { H<Q>(c).clearConditionalEvent(); return 0; }),
      method<Q>("areAllConditionsFullfilled", {}, [](Call& c) { return pushBool(c, H<Q>(c).areAllConditionsFullfilled()); }),
      method<Q>("checkAndTriggerConditionalEvent", {}, [](Call& c) { H<Q>(c).checkAndTriggerConditionalEvent(); return 0; }),
      method<Q>("addEventConditionPlayerOnPlanet", {kInt}, [](Call& c) { H<Q>(c).addEventConditionPlayerOnPlanet(I(c, 1)); return 0; }),
      method<Q>("addEventConditionPlayerArrivedAtSolarSys", {kInt}, [](Call& c) { H<Q>(c).addEventConditionPlayerArrivedAtSolarSys(I(c, 1)); return 0; }),
      method<Q>("addEventConditionGood", {kInt, kInt}, [](Call& c) { H<Q>(c).addEventConditionGood(I(c, 1), I(c, 2)); return 0; }),
      method<Q>("addEventConditionFreeCargo", {kInt}, [](Call& c) { return addToConditionSum(c, &LuaQuest::addEventConditionFreeCargo, "addEventConditionFreeCargo"); }),
      method<Q>("addEventConditionPassengersLoaded", {kInt}, [](Call& c) { return addToConditionSum(c, &LuaQuest::addEventConditionPassengersLoaded, "addEventConditionPassengersLoaded"); }),
      method<Q>("addEventConditionFreePassengerSeats", {kInt}, [](Call& c) { return addToConditionSum(c, &LuaQuest::addEventConditionFreePassengerSeats, "addEventConditionFreePassengerSeats"); }),
      method<Q>("addEventConditionActivityOnBoard", {kInt}, [](Call& c) { H<Q>(c).addEventConditionActivityOnBoard(I(c, 1)); return 0; }),
      method<Q>("addEventConditionTaskOnBoard", {kInt}, [](Call& c) { H<Q>(c).addEventConditionTaskOnBoard(I(c, 1)); return 0; }),
      method<Q>("addEventConditionSkillOnBoard", {kInt}, [](Call& c) { H<Q>(c).addEventConditionSkillOnBoard(I(c, 1)); return 0; }),
      method<Q>("addEventConditionRingResearched", {kInt}, [](Call& c) { H<Q>(c).addEventConditionRingResearched(I(c, 1)); return 0; }),
      method<Q>("addEventConditionSolarSystemResearched", {kInt}, [](Call& c) { H<Q>(c).addEventConditionSolarSystemResearched(I(c, 1)); return 0; }),
      method<Q>("addEventConditionSmuggleToTargetSucceeded", {kInt}, [](Call& c) { H<Q>(c).addEventConditionSmuggleToTargetSucceeded(I(c, 1)); return 0; }),
  };
  // The own bindings are moved in after the shared ones rather than copied.
  methods.insert(methods.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  return methods;
}

using E = LuaRandomEvent;

std::vector<Binding> eventMethods() {
  // Random events get every shared method plus the two added here.
  std::vector<Binding> methods = sharedMethods<E>();
  methods.push_back(method<E>("getCrewEnvironment", {}, [](Call& c) {
    GameWorld* world = H<E>(c).world();
    // Without a bound world the script gets 0 instead of an error.
    return pushNumber(c, world ? world->mPlayer.getTaskEnvironmentKind() : 0);
  }));
  methods.push_back(method<E>("eventFinished", {}, [](Call& c) { H<E>(c).eventFinished(); return 0; }));
  return methods;
}

// The event's three ids are the script's own: not saved, 0 on every new event (a loaded one too).
// They live beside the event's script object, in a table that forgets the object with it.
void pushEventValues(lua_State* L, const char* attribute) {
  // One table for each attribute name, such as "orvanta.event.EventRoomUniqueID", kept in the
  // registry.
  std::string key = std::string("orvanta.event.") + attribute;
  lua_getfield(L, LUA_REGISTRYINDEX, key.c_str());
  // A table made earlier is left on the stack as it is.
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  // The new table gets a metatable whose __mode is "k": its keys are weak, so an entry goes when
  // the event object it is keyed by is collected.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  // A copy goes into the registry and the table stays on the stack; either way the function leaves
  // exactly one value pushed.
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, key.c_str());
}

// Each attribute name is its own instantiation, so each attribute reads its own table.
template <const char* Name> int readEventValue(Call& c) {
  pushEventValues(c.L, Name);
  // Stack index 1 is the event object itself, used as the key; the raw get runs no metamethod.
  lua_pushvalue(c.L, 1);
  lua_rawget(c.L, -2);
  // An object with no entry yet reads 0, which is why every new or loaded event starts at 0.
  double value = lua_isnumber(c.L, -1) ? lua_tonumber(c.L, -1) : 0.0;
  // Pops the value read and the table.
  lua_pop(c.L, 2);
  return pushNumber(c, value);
}

template <const char* Name> int writeEventValue(Call& c) {
  pushEventValues(c.L, Name);
  lua_pushvalue(c.L, 1);
  // Argument 1 (0-based, self at 0) is the new value, stored as a number under the event object;
  // the raw set lands in the table at -3.
  lua_pushnumber(c.L, U(c, 1));
  lua_rawset(c.L, -3);
  lua_pop(c.L, 1);
  return 0;
}

// Named arrays rather than literals: a string literal cannot be a template argument, but an array
// with static storage can.
constexpr char kCrewMember[] = "EventCrewMemberUniqueID";
constexpr char kRoom[] = "EventRoomUniqueID";
constexpr char kPlanet[] = "EventPlanetUniqueID";

std::vector<Attribute> eventAttributes() {
  std::vector<Attribute> attributes = sharedAttributes<E>();
  // Random events carry the shared attributes and three more held in the weak tables rather than
  // on the event object.
  attributes.push_back(attribute<E>(kCrewMember, kUInt, readEventValue<kCrewMember>, writeEventValue<kCrewMember>));
  attributes.push_back(attribute<E>(kRoom, kUInt, readEventValue<kRoom>, writeEventValue<kRoom>));
  attributes.push_back(attribute<E>(kPlanet, kUInt, readEventValue<kPlanet>, writeEventValue<kPlanet>));
  return attributes;
}

}  // namespace

const ScriptClass& luaQuestClass() {
  // The tables are function-local statics, built once on the first call; the class keeps pointers
  // to them, so they must outlive it.
  static const std::vector<Binding> methods = questMethods();
  // Quests carry only the shared attributes.
  static const std::vector<Attribute> attributes = sharedAttributes<Q>();
  static const ScriptClass cls{"LuaQuest", &gTypeLuaQuest, nullptr, nullptr, &methods, &attributes};
  return cls;
}

const ScriptClass& luaRandomEventClass() {
  // Built like luaQuestClass, from the event's method and attribute lists.
  static const std::vector<Binding> methods = eventMethods();
  static const std::vector<Attribute> attributes = eventAttributes();
  static const ScriptClass cls{"LuaRandomEvent", &gTypeLuaRandomEvent, nullptr, nullptr, &methods, &attributes};
  return cls;
}

}  // namespace Quill::Scripting
