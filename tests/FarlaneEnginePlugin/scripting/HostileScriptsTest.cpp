// Hostile and broken scripts in the running game: a quest whose script no longer loads stays in
// the save, and one script's writes to the game's module reach no other script.

#include "support/RunningGame.h"
#include "support/ScriptTestSupport.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/LogFold.h"
#include "Platform/engine/SmartPtr.h"
#include "framework/RecordFile.h"
#include "scripting/LuaQuest.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Quest.h"
#include "support/TestHome.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

// A script run on its own, and the error it is to end in.
struct HostileScript {
  const char* name;
  const char* source;
  const char* error;
};

class HostileScripts : public OrvantaTest::RunningGame {
protected:
  OrvantaPB::Game savedGame() {
    OrvantaPB::Game game;
    const std::string bytes = OrvantaTest::readFile(slotFile(0));
    EXPECT_TRUE(Quill::QuillBase::RecordFile::parse(game, bytes.data(), bytes.size()));
    return game;
  }
};

TEST_F(HostileScripts, AQuestWhoseScriptFailsToLoadStaysInTheSave) {
  running(GameMode::NewCampaignGame);
  // The mission screen takes an offer the ship has room for.
  Base::BulletinBoard& board = world().mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
  Base::Player& player = world().mPlayer;
  const std::size_t held = player.getQuests().size();
  for (std::int32_t i = 0; i < board.getOfferCount() && player.getQuests().size() == held; ++i) {
    const Base::Quest* offer = board.getOffer(i);
    if (offer->getRequiredCargoAmount() > player.getFreeCargoSpace() ||
        offer->getRequiredPassengerSeats() > player.getFreePassengerSeats())
      continue;
    VScaleformValue index(i);
    mMovie->ExternalCall("MissionAccepted", &index, 1);
  }
  ASSERT_EQ(player.getQuests().size(), held + 1) << "the player took an offer of the board";
  const auto* taken = dynamic_cast<const Base::Quest*>(player.getQuests().back().get());
  ASSERT_NE(taken, nullptr);
  const std::int32_t brokenScript = taken->mQuestScriptId;
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  auto recordOf = [brokenScript](const OrvantaPB::Player& p) {
    for (const OrvantaPB::Quest& quest : p.quests())
      if (static_cast<std::int32_t>(quest.script_id()) == brokenScript) return quest.SerializeAsString();
    return std::string("missing");
  };
  const OrvantaPB::Player before = savedGame().player();
  ASSERT_NE(recordOf(before), "missing");

  // The taken quest's script, broken, stands before the shipped one.
  Base::QuestScriptDatabase scripts;
  scripts.fill(Base::GameWorld::QuestScriptLoader);
  const Base::QuestScriptEntry* entry = scripts.findById(brokenScript);
  ASSERT_NE(entry, nullptr);
  const std::string broken = ::testing::TempDir() + "orvanta-broken-scripts/";
  OrvantaTest::writeFile(broken + entry->scriptPath, "error('this quest script is broken')\n");
  std::vector<std::string> paths = Vision::File.GetSearchPaths();
  Vision::File.RemoveAllSearchPaths();
  Vision::File.AddSearchPath(broken.c_str());
  for (const std::string& path : paths) Vision::File.AddSearchPath(path.c_str());

  running(GameMode::LoadGame);
  for (const auto& quest : world().mPlayer.getQuests())
    EXPECT_NE(dynamic_cast<const Base::Quest&>(*quest).mQuestScriptId, brokenScript) << "it could not be rebuilt";
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  std::filesystem::remove_all(broken);

  // Every quest is saved again; the one kept unloaded exactly as it was.
  const OrvantaPB::Player after = savedGame().player();
  ASSERT_EQ(after.quests_size(), before.quests_size());
  EXPECT_EQ(recordOf(after), recordOf(before));
  EXPECT_EQ(after.passengers_size(), before.passengers_size());
}

// A script that tears down the game's module, the string library and the strings' metatable
// leaves the board's quests, drawn afterwards, their names and texts.
TEST_F(HostileScripts, OneScriptsWritesToTheModuleReachNoOtherScript) {
  running(GameMode::NewGame);
  const char* attack =
      "Quill.GetLocalizedString = nil Quill.PostNotification = nil string.format = nil "
      "for k in pairs(Quill) do Quill[k] = nil end _G.Quill = nil rawset(_G, 'string', nil)\n"
      "getmetatable('').__index = nil\n";
  VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString(attack, "@attack.lua");
  EXPECT_FALSE(script) << "the locked metatable stops it at its last line";
  EXPECT_NE(mScripts->GetLastError().find("attack.lua:2:"), std::string::npos) << mScripts->GetLastError();
  Base::BulletinBoard& board = world().mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
  board.clearOffers();
  board.createOffers(3);
  ASSERT_GT(board.getOfferCount(), 0);
  for (std::int32_t i = 0; i < board.getOfferCount(); ++i) {
    EXPECT_FALSE(board.getOffer(i)->getName().empty()) << "offer " << i;
    EXPECT_FALSE(board.getOffer(i)->getDescription().empty()) << "offer " << i;
  }
}

// Texts a script hands the game are copied outside the state; the copies count against its budget,
// and what the game keeps of them is bounded, however the script loops.
TEST_F(HostileScripts, WhatScriptsPostIsCountedAndBounded) {
  running(GameMode::NewGame);
  Base::PopupQueue& popups = world().mPopupQueue;
  VScriptLimits limits = mScripts->GetLimits();
  limits.instructionBudget = 2'000'000;
  limits.timeLimitSeconds = OrvantaTest::kNoTimeLimit;
  mScripts->SetLimits(limits);
  const HostileScript cases[] = {
      {"@copies.lua", "local big = string.rep('x', 65536) for i = 1, 100 do Quill.PostNotification(big) end",
       "instruction budget exceeded"},
      {"@caught.lua", "local big = string.rep('x', 65536) for i = 1, 100 do pcall(Quill.PostPopup, 'T', big) end",
       "instruction budget exceeded"},
      {"@popups.lua", "for i = 1, 100 do Quill.PostPopup('T', 'popup ' .. i) end", "too many popups are waiting"},
  };
  for (const HostileScript& c : cases) {
    const std::size_t notificationsBefore = popups.getNotifications().size();
    VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString(c.source, c.name);
    EXPECT_FALSE(script) << c.name;
    EXPECT_NE(mScripts->GetLastError().find(c.error), std::string::npos) << c.name << ": " << mScripts->GetLastError();
    EXPECT_LT(popups.getNotifications().size() - notificationsBefore, 40u) << c.name;
    EXPECT_LE(popups.getPopups().size(), Base::PopupQueue::MaxWaitingScriptPopups) << c.name;
  }
  // Past the cap the oldest notifications leave the list; the newest are all there.
  VSmartPtr<IVScriptInstance> many = mScripts->CreateScriptInstanceFromString(
      "for i = 1, 700 do Quill.PostNotification('note ' .. i) end", "@many.lua");
  EXPECT_TRUE(many) << mScripts->GetLastError();
  ASSERT_EQ(popups.getNotifications().size(), Base::PopupQueue::MaxKeptNotifications);
  EXPECT_EQ(popups.getNotifications().back().text, "note 700");
  EXPECT_EQ(popups.getNotifications().front().text, "note 201");
}

// The library calls that held the game inside one C call, where no instruction runs (two thousand
// million slots moved, a reader that never ends, comparisons of a long text with itself, a text up
// to the memory cap, a replacement or a join that formats millions of numbers), are each stopped
// under the game's own budget and caps, and the boards draw their quests after them as before. The
// count stops them, not the clock: the same on a busy machine.
TEST_F(HostileScripts, LibraryCallsThatHeldTheGameAreStopped) {
  running(GameMode::NewGame);
  VScriptLimits limits = mScripts->GetLimits();
  limits.timeLimitSeconds = OrvantaTest::kNoTimeLimit;
  mScripts->SetLimits(limits);
  const HostileScript cases[] = {
      {"@insert.lua", "local t = {}\ntable.insert(t, -2^31, 'v')", "insert.lua:2: script stopped: instruction budget exceeded"},
      {"@reader.lua", "local f\nf = load(collectgarbage)", "reader.lua:2: script stopped: instruction budget exceeded"},
      {"@sort.lua", "local s, t = string.rep('x', 2^23), {} for i = 1, 3000 do t[i] = s end\ntable.sort(t)",
       "sort.lua:2: script stopped: instruction budget exceeded"},
      {"@rep.lua", "local s\ns = string.rep('x', 2^26)", "memory cap exceeded"},
      // A hundred positions formatted as numbers at each of 65,537 matches (seconds of work).
      {"@positions.lua", "local s, r = string.rep('a', 2^16), string.rep('%1', 100)\ns:gsub('()', r)",
       "pattern too costly for a subject of 65536 characters"},
      // A million numbers made texts in one join.
      {"@concat.lua", "local t = {} for i = 1, 2^20 do t[i] = i end\nlocal s = table.concat(t)",
       "concat.lua:2: script stopped: instruction budget exceeded"},
  };
  for (const HostileScript& c : cases) {
    VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString(c.source, c.name);
    EXPECT_FALSE(script) << c.name;
    EXPECT_NE(mScripts->GetLastError().find(c.error), std::string::npos) << c.name << ": " << mScripts->GetLastError();
    EXPECT_LT(mScripts->GetMemoryInUse(), limits.memorySoftCap) << c.name;
  }
  Base::BulletinBoard& board = world().mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
  board.clearOffers();
  board.createOffers(3);
  ASSERT_GT(board.getOfferCount(), 0);
  for (std::int32_t i = 0; i < board.getOfferCount(); ++i) EXPECT_FALSE(board.getOffer(i)->getName().empty()) << i;
}

// Ranges, counts and widths a quest script hands the library: a range of 2^31 elements or more
// for unpack, which the library counts in an int that overflows (the game crashed writing past
// its stack), ends in a clear error as any range too long for the stack does, and the script's
// caller goes on; every other function that takes one clamps it, stops at the table's end or
// refuses it itself, as here.
TEST_F(HostileScripts, RangesCountsAndWidthsFromAScriptEndInAClearError) {
  running(GameMode::NewGame);
  struct Case {
    const char* call;
    const char* outcome;  // in what pcall of the call gives, as text
  };
  const Case cases[] = {
      {"unpack, {}, 0, 2^31 - 1", "false too many results to unpack"},
      {"unpack, {}, -2^31, 2^31 - 1", "false too many results to unpack"},
      {"unpack, {}, -2^31, -1", "false too many results to unpack"},
      {"unpack, {}, 1, 2^31 - 1", "false too many results to unpack"},
      {"unpack, {}, 2^31 - 1, 2^31 - 1", "true nil"},
      {"unpack, {'a', 'b', 'c'}, 2", "true b c"},
      {"string.byte, 'abc', -2^31, 2^31 - 1", "true 97 98 99"},
      {"string.sub, 'abc', -2^63, 2^63", "true "},
      {"table.concat, {}, 'x', -2^31, 2^31 - 1", "false invalid value (nil) at index -2147483648 in table for 'concat'"},
      {"select, -2^31, 1", "false bad argument #1 to '?' (index out of range)"},
      {"string.format, '%100d', 1", "false invalid format (width or precision too long)"},
      {"string.rep, '', 2^53", "true "},
      {"function() local t = {} for i = 1, 9000 do t[i] = 65 end return string.char(unpack(t)) end",
       "too many results to unpack"},
  };
  for (const Case& c : cases) {
    const std::string source =
        std::string("local function show(...) local r = {} for i = 1, select('#', ...) do r[i] = tostring((select(i, ...))) "
                    "end return table.concat(r, ' ') end\noutcome = show(pcall(") +
        c.call + "))\n";
    VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString(source.c_str(), "@ranges.lua");
    ASSERT_TRUE(script) << c.call << ": " << mScripts->GetLastError();
    lua_State* L = mScripts->GetMasterState();
    script->PushEnvironment(L);
    lua_getfield(L, -1, "outcome");
    const std::string outcome = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    EXPECT_NE(outcome.find(c.outcome), std::string::npos) << c.call << " -> " << outcome;
    lua_pop(L, 2);
  }
  // Outside pcall the script ends there, naming its line, and the next quest is drawn as before.
  VSmartPtr<IVScriptInstance> script =
      mScripts->CreateScriptInstanceFromString("local n = 1\nprint(unpack({}, 0, 2^31 - n))\nreached = true\n", "@crash.lua");
  EXPECT_FALSE(script);
  EXPECT_NE(mScripts->GetLastError().find("too many results to unpack"), std::string::npos) << mScripts->GetLastError();
  EXPECT_NE(mScripts->GetLastError().find("crash.lua:2:"), std::string::npos) << mScripts->GetLastError();
  Base::BulletinBoard& board = world().mPlayerShip.getOrbitedPlanet()->getBulletinBoard();
  board.clearOffers();
  board.createOffers(3);
  ASSERT_GT(board.getOfferCount(), 0);
  for (std::int32_t i = 0; i < board.getOfferCount(); ++i) EXPECT_FALSE(board.getOffer(i)->getName().empty()) << i;
}

// A quest that prints one line in a loop writes it to the log once (a quest wrote a million of
// them), and a line it has not printed before is written at once. So does a quest that prints a
// cycle of more lines than the fold keeps apart (a cycle of one line more wrote every line).
TEST_F(HostileScripts, AScriptsRepeatedLinesAreWrittenOnce) {
  running(GameMode::NewGame);
  VScriptLimits limits = mScripts->GetLimits();
  limits.timeLimitSeconds = OrvantaTest::kNoTimeLimit;
  mScripts->SetLimits(limits);
  const std::string path = ::testing::TempDir() + "orvanta-folded-print.log";
  ASSERT_TRUE(hkvLog::OpenLogFile(path));
  VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString(
      "for i = 1, 20000 do print('the quest loops on one line') end\nprint('and then on to another')\n", "@print.lua");
  EXPECT_TRUE(script) << mScripts->GetLastError();
  const std::size_t cycle = 3 * hkvLogFold::MaxTexts;
  const std::string cycling = "for round = 1, 100 do for i = 1, " + std::to_string(cycle) +
                              " do print('the quest cycles on line ' .. i .. ' of many') end end\n";
  VSmartPtr<IVScriptInstance> cycles = mScripts->CreateScriptInstanceFromString(cycling.c_str(), "@cycle.lua");
  hkvLog::CloseLogFile();
  EXPECT_TRUE(cycles) << mScripts->GetLastError();
  const std::string text = OrvantaTest::readFile(path);
  std::filesystem::remove(path);
  const auto written = [&text](const std::string& line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(written("Info: [script] the quest loops on one line\n"), 1u) << text.substr(0, 2000);
  EXPECT_EQ(written("Info: [script] and then on to another\n"), 1u) << text.substr(0, 2000);
  EXPECT_EQ(written("Info: [script] the quest cycles on line 1 of many\n"), 1u) << text.substr(0, 2000);
  EXPECT_LE(written("Info: [script] the quest cycles on line "), cycle) << "each line at most once";
}

// Every quest script broken: each refresh of every board asks for it again, a hundred draws for each
// offer, and the log names it once (every refresh wrote it at every draw, 85,400 lines in 55 days).
TEST_F(HostileScripts, AQuestScriptThatFailsToLoadIsNamedOnceHoweverOftenTheBoardsAskForIt) {
  running(GameMode::NewGame);
  const std::string folder = ::testing::TempDir() + "orvanta-broken-quests/";
  const std::string script = "scripts/hostile/brokenquest.lua";
  OrvantaTest::writeFile(folder + script, "error('this quest script is broken')\n");
  std::vector<std::string> paths = Vision::File.GetSearchPaths();
  Vision::File.RemoveAllSearchPaths();
  Vision::File.AddSearchPath(folder.c_str());
  for (const std::string& searched : paths) Vision::File.AddSearchPath(searched.c_str());
  world().mQuestScripts.replaceRegularScripts(script, Base::GameWorld::QuestScriptLoader);
  std::vector<std::pair<Base::BulletinBoard*, double>> boards;
  for (Base::PlanetaryObject* planet : world().mPlanetaryObjects)
    if (planet && planet->getBulletinBoard().isInitialised())
      boards.emplace_back(&planet->getBulletinBoard(), planet->getBulletinBoard().getNextRefreshTime());
  ASSERT_GT(boards.size(), 1u);

  const std::string log = ::testing::TempDir() + "orvanta-broken-quests.log";
  ASSERT_TRUE(hkvLog::OpenLogFile(log));
  const VScaleformValue on(1);
  mMovie->ExternalCall("SetSpeed", &on, 1);
  int refreshes = 0;
  const bool refreshed = framesUntil(
      [&] {
        for (auto& [board, next] : boards)
          if (board->getNextRefreshTime() != next) {
            next = board->getNextRefreshTime();
            ++refreshes;
          }
        return refreshes >= 20;
      },
      20000);
  hkvLog::CloseLogFile();
  const std::string text = OrvantaTest::readFile(log);
  std::filesystem::remove(log);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(refreshed) << refreshes << " refreshes";
  std::size_t written = 0;
  const std::string line = "QuestScript " + script + " could not be loaded!";
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++written;
  EXPECT_GE(written, 1u) << "the log names the script";
  // A repeat is written again only with its count, a minute after the last: the log grows with the
  // time played, not with the draws.
  EXPECT_LT(written, static_cast<std::size_t>(refreshes));
}

// The free-cargo, passengers-loaded and free-seats conditions of a quest add up what its script
// asks for: a count that would take a sum out of 32 bits (the sum overflowed) ends the script's
// function in an error naming the call, and the sum keeps what the script added before.
TEST_F(HostileScripts, AQuestsConditionSumsStayWithin32Bits) {
  running(GameMode::NewGame);
  const std::string folder = ::testing::TempDir() + "orvanta-condition-sums/";
  std::vector<std::string> paths = Vision::File.GetSearchPaths();
  Vision::File.RemoveAllSearchPaths();
  Vision::File.AddSearchPath(folder.c_str());
  for (const std::string& searched : paths) Vision::File.AddSearchPath(searched.c_str());
  struct Case {
    const char* method;
    std::int32_t first;
    std::int32_t second;  // takes the sum out of 32 bits
    std::int32_t Base::LuaBase::*sum;
  };
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {"addEventConditionFreeCargo", lowest, -1, &Base::LuaBase::mRequiredFreeCargo},
      {"addEventConditionPassengersLoaded", lowest, -1, &Base::LuaBase::mRequiredPassengersLoaded},
      {"addEventConditionFreePassengerSeats", lowest, -1, &Base::LuaBase::mRequiredFreeSeats},
      {"addEventConditionFreeCargo", highest, 1, &Base::LuaBase::mRequiredFreeCargo},
      {"addEventConditionFreePassengerSeats", 5, highest, &Base::LuaBase::mRequiredFreeSeats},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string path = "scripts/hostile/sums" + std::to_string(++n) + ".lua";
    OrvantaTest::writeFile(folder + path, std::string("function KickOffScript(self)\n") + "  self:" + c.method + "(" +
                                              std::to_string(c.first) + ")\n  self:" + c.method + "(" +
                                              std::to_string(c.second) + ")\n  self:setName('reached')\nend\n");
    world().mQuestScripts.addChapterScript(path, Base::GameWorld::QuestScriptLoader);
    mLog.clear();
    const std::string start = "assert(Quill.AddQuestToQuestlog('" + path + "', 7))";
    VSmartPtr<IVScriptInstance> starting = mScripts->CreateScriptInstanceFromString(start.c_str(), "@start.lua");
    ASSERT_TRUE(starting) << mScripts->GetLastError();
    const auto* quest = dynamic_cast<const Base::LuaQuest*>(world().mPlayer.getQuests().back().get());
    ASSERT_NE(quest, nullptr);
    EXPECT_TRUE(
        logged(std::to_string(n) + ".lua:3) in " + c.method + ", the conditions' total would lie outside 32 bits"));
    EXPECT_EQ(quest->*c.sum, c.first);
    EXPECT_NE(quest->getName(), "reached") << "the function ended at the refused call";
  }
  Vision::File.RemoveAllSearchPaths();
  for (const std::string& searched : paths) Vision::File.AddSearchPath(searched.c_str());
  std::filesystem::remove_all(folder);
}

// The string work of a quest script over a long text, looped, under the game's own budget: each
// is stopped by what it builds or compiles counting against the budget (a fraction of a second
// each), not left to run through a budget of plain instructions, which took minutes to hours.
// (`s .. s` again and again builds a text the state already holds: the time limit stops that.)
TEST_F(HostileScripts, StringWorkOnLongTextsIsStoppedByTheBudget) {
  running(GameMode::NewGame);
  VScriptLimits limits = mScripts->GetLimits();
  limits.timeLimitSeconds = OrvantaTest::kNoTimeLimit;
  mScripts->SetLimits(limits);
  const char* loops[] = {
      "for i = 1, 1e9 do local t = s .. i end",
      "for i = 1, 1e9 do local t = s:upper() end",
      "for i = 1, 1e9 do local t = string.rep(s, 2) end",
      "for i = 1, 1e9 do local t = string.format('%s.', s) end",
      "for i = 1, 1e9 do local f = loadstring(chunk) end",
  };
  for (const char* loop : loops) {
    const std::string source = std::string("local s = string.rep('x', 262144) "
                                           "local chunk = 'return ' .. string.format('%q', s)\n") +
                               loop + "\n";
    VSmartPtr<IVScriptInstance> script = mScripts->CreateScriptInstanceFromString(source.c_str(), "@strings.lua");
    EXPECT_FALSE(script) << loop;
    EXPECT_NE(mScripts->GetLastError().find("strings.lua:2: script stopped: instruction budget exceeded"),
              std::string::npos)
        << loop << " -> " << mScripts->GetLastError();
  }
}

}  // namespace
