// Every quest and event script of the game, created as the boards and the scheduler create them
// on systems of several seeds: its requirement and base-value functions run without a script
// error; the campaign and the epic quest start their quests; an event's open question is asked
// again after a load.

#include "ScriptWorld.h"

#include "Platform/engine/ScriptManager.h"
#include "Platform/engine/Vision.h"
#include "scripting/LuaHelper.h"
#include "scripting/LuaQuest.h"
#include "scripting/LuaRandomEvent.h"
#include "scripting/QuillModule.h"
#include "scripting/ScriptGame.h"
#include "framework/LocaDatabase.h"
#include "orvanta.pb.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/PopupQueue.h"
#include "support/KeptSearchPaths.h"
#include "support/LogCapture.h"
#include "support/ShippedTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace Quill::FarlaneBase;
using OrvantaTest::LogCapture;

// Fixture parameterized by a system seed; SetUp and TearDown mirror each other step for step, so
// each test gets its own script manager, loaders, world and script binding, and all of them are
// undone in reverse order.
struct ShippedScriptRuns : ::testing::TestWithParam<std::uint32_t> {
  void SetUp() override {
    // Emplaced first in SetUp and reset last in TearDown, so it spans every other setup and
    // teardown step.
    previous.emplace();
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    loca.setLanguage(Quill::QuillBase::Language::English);
    QuillLUACallbackHelper::Create();
    // The hosts load their scripts through the engine's manager: this test's own.
    previousManager = Vision::GetScriptManager();
    // A fresh manager per test; the one it replaces is kept in previousManager and put back in
    // TearDown before this one is destroyed.
    manager = std::make_unique<IVScriptManager>();
    Vision::SetScriptManager(manager.get());
    // Both loaders are set before StartedScriptWorld runs and cleared in TearDown only after the
    // world is gone.
    GameWorld::QuestScriptLoader = {&LuaQuest::Loader, nullptr};
    GameWorld::RandomEventScriptLoader = {&LuaRandomEvent::Loader, nullptr};
    world = OrvantaTest::StartedScriptWorld(GetParam());
    Quill::Scripting::ScriptGame game;
    game.world = world.get();
    // The callback gets the void pointer paired with it below and casts it back to the
    // LocaDatabase; loca is a fixture member, so it outlives the binding.
    game.textByIdentifier = {[](void* loca, const char* id) {
                               return static_cast<Quill::QuillBase::LocaDatabase*>(loca)->getLocalizedString(id);
                             },
                             &loca};
    Quill::Scripting::bindScriptGame(game);
  }
  void TearDown() override {
    // Unbinds before world.reset() because the binding was made with this world's pointer.
    Quill::Scripting::unbindScriptGame(world.get());
    world.reset();
    GameWorld::QuestScriptLoader = {};
    GameWorld::RandomEventScriptLoader = {};
    Vision::SetScriptManager(previousManager);
    manager.reset();
    QuillLUACallbackHelper::Destroy();
    previous.reset();
  }
  // Builds the context a board or scheduler would give: the world's current solar system, with the
  // offer made at the given planet index (3 for quests, 1 for events in these tests).
  LuaBaseContext offeredAt(std::int32_t planet) {
    LuaBaseContext context;
    context.world = world.get();
    context.startSolarSystem = world->mCurrentSolarSystem;
    context.startPlanet = planet;
    return context;
  }
  // rfind(…, 0) == 0 is a prefix test: an Error-level line counts if it starts with "Script " or
  // contains "LUA Error" anywhere.
  std::vector<std::string> scriptErrors(const LogCapture& log) {
    std::vector<std::string> errors;
    for (const std::string& line : log.texts(hkvLog::Level::Error))
      if (line.rfind("Script ", 0) == 0 || line.find("LUA Error") != std::string::npos)
        errors.push_back(line);
    return errors;
  }
  std::optional<OrvantaTest::KeptSearchPaths> previous;
  IVScriptManager* previousManager = nullptr;
  std::unique_ptr<IVScriptManager> manager;
  // image is declared before loca, so it is initialized first; loca reads image.data() and
  // image.size(), and swapping these two fields would hand it an empty buffer.
  std::vector<char> image = OrvantaTest::shippedLocadb();
  Quill::QuillBase::LocaDatabase loca{image.data(), image.size()};
  std::unique_ptr<GameWorld> world;
};

// Covers every entry kind: regular quests, chapters, the campaign and the epic quest. Each is
// created with seed + 17 at planet 3. Base values run even when the requirements fail, so both
// script functions are exercised.
TEST_P(ShippedScriptRuns, QuestsStateTheirRequirementsAndBaseValues) {
  LogCapture log;
  std::vector<const QuestScriptEntry*> entries;
  for (const QuestScriptEntry& entry : world->mQuestScripts.regular()) entries.push_back(&entry);
  for (const QuestScriptEntry& entry : world->mQuestScripts.chapters()) entries.push_back(&entry);
  entries.push_back(&world->mQuestScripts.campaign());
  entries.push_back(&world->mQuestScripts.epic());
  int valid = 0;
  for (const QuestScriptEntry* entry : entries) {
    LuaBaseContext context = offeredAt(3);
    std::unique_ptr<Quest> quest = entry->create(GetParam() + 17, context);
    ASSERT_TRUE(quest) << entry->scriptPath;
    if (quest->areRequirementsValid()) ++valid;
    quest->initScriptBaseValues();
    EXPECT_FALSE(quest->getName().empty()) << entry->scriptPath;
    // Errors are checked and the log cleared after each entry, so a failure names exactly one
    // script.
    EXPECT_EQ(scriptErrors(log), std::vector<std::string>{}) << entry->scriptPath;
    log.lines.clear();
  }
  // Only counts entries whose requirements hold on this system; more than 40 must qualify for each
  // seed.
  EXPECT_GT(valid, 40) << "most quests can be offered on a started system";
}

// A board's offer, which the mission list shows unchanged once accepted, tells in every language
// how many days the script gives (its own number) and names every planet it must visit.
TEST_P(ShippedScriptRuns, EveryOfferNamesItsDeadlineAndEveryStopInEveryLanguage) {
  using Quill::QuillBase::Language;
  // regex_search finds the first "days = N" in the source; group 1 holds the digits, for example
  // "14" from "days = 14".
  const std::regex daysIn("days = ([0-9]+)");
  for (int language : {Language::English, Language::German, Language::Russian, Language::French, Language::Spanish}) {
    SCOPED_TRACE(Language::Code(language));
    // Every language reuses the same quests and seed; only the localized texts differ.
    loca.setLanguage(language);
    const std::string deadlineText = loca.getLocalizedString("QST_DEADLINE");
    ASSERT_NE(deadlineText.find("%DAYS%"), std::string::npos);
    int checked = 0;
    for (const QuestScriptEntry& entry : world->mQuestScripts.regular()) {
      std::ifstream in(std::string(ORVANTA_DATA_DIR) + "/" + entry.scriptPath);
      const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::smatch days;
      ASSERT_TRUE(std::regex_search(source, days, daysIn)) << entry.scriptPath;
      LuaBaseContext context = offeredAt(3);
      std::unique_ptr<Quest> quest = entry.create(GetParam() + 17, context);
      ASSERT_TRUE(quest) << entry.scriptPath;
      // Quests that cannot be offered at planet 3 are skipped and not counted in checked.
      if (!quest->areRequirementsValid()) continue;
      quest->initScriptBaseValues();
      ++checked;
      const std::string& description = quest->getDescription();
      std::string deadline = deadlineText;
      // Six is the length of "%DAYS%". With a deadline text "Deliver within %DAYS% days" and "days
      // = 14" in the source, the expected substring is "Deliver within 14 days".
      deadline.replace(deadline.find("%DAYS%"), 6, days[1].str());
      EXPECT_NE(description.find(deadline), std::string::npos) << entry.scriptPath << ": " << description;
      // The remaining time must equal the script's own number exactly; std::stof("14") gives
      // 14.0f.
      EXPECT_EQ(quest->getRemainingTimeToEvent(), std::stof(days[1].str())) << entry.scriptPath;
      const auto* script = dynamic_cast<const LuaHelper*>(quest.get());
      ASSERT_NE(script, nullptr);
      ASSERT_FALSE(script->mPlanetRequirements.empty()) << entry.scriptPath;
      for (const PlanetRequirement& stop : script->mPlanetRequirements) {
        // Each stop's planetIndex is looked up in the active system and must name a real planet,
        // whose name must then appear in the description.
        const PlanetaryObject* planet = world->mActiveSolarSystem.getPlanet(static_cast<std::size_t>(stop.planetIndex));
        ASSERT_NE(planet, nullptr) << entry.scriptPath;
        EXPECT_NE(description.find(planet->getName()), std::string::npos)
            << entry.scriptPath << ": " << planet->getName() << " in " << description;
      }
    }
    EXPECT_GT(checked, 40);
  }
  loca.setLanguage(Language::English);
}

TEST_P(ShippedScriptRuns, EventsStateTheirRequirementsAndBaseValues) {
  LogCapture log;
  // Walks both event pools, LeftOrbit and DuringFlight; events are offered at planet 1 with seed +
  // 3.
  for (std::int32_t kind : {RandomEventTypes::LeftOrbit, RandomEventTypes::DuringFlight}) {
    for (const RandomEventScriptEntry& entry : world->mRandomEventScripts.pool(kind).mScripts) {
      LuaBaseContext context = offeredAt(1);
      std::unique_ptr<RandomEvent> event = entry.create(GetParam() + 3, context);
      ASSERT_TRUE(event) << entry.scriptPath;
      event->initScriptBaseValues();
      EXPECT_FALSE(event->getName().empty()) << entry.scriptPath;
      EXPECT_EQ(scriptErrors(log), std::vector<std::string>{}) << entry.scriptPath;
      log.lines.clear();
    }
  }
}

// The campaign and epic quest use the seed unchanged. The raw pointer is taken before addQuest
// takes ownership, and kickOffScript runs only once the quest is in the player's log.
TEST_P(ShippedScriptRuns, TheCampaignHandsOverToItsFirstChapterAndTheEpicQuestStarts) {
  LogCapture log;
  for (const QuestScriptEntry* entry : {&world->mQuestScripts.campaign(), &world->mQuestScripts.epic()}) {
    LuaBaseContext context = offeredAt(3);
    std::unique_ptr<Quest> quest = entry->create(GetParam(), context);
    ASSERT_TRUE(quest) << entry->scriptPath;
    Quest* started = quest.get();
    started->initScriptBaseValues();
    world->mPlayer.addQuest(std::move(quest));
    started->kickOffScript();
    // A step of 1 or more shows that the start function ran and advanced the script.
    EXPECT_GE(started->mLuaStep, 1u) << entry->scriptPath;
  }
  std::vector<std::int32_t> ids;
  const Quest* chapter = nullptr;
  // Scans the whole quest log, because the first chapter is added by the campaign script and is
  // not one of the two quests created here.
  for (const auto& entry : world->mPlayer.getQuests()) {
    auto* quest = dynamic_cast<const Quest*>(entry.get());
    ids.push_back(quest->mQuestScriptId);
    if (quest->mQuestScriptId == QuestScriptDatabase::FirstChapterId) chapter = quest;
  }
  ASSERT_NE(chapter, nullptr) << "the first chapter joined the quest log";
  EXPECT_EQ(chapter->mCampaignPart, 1u);
  EXPECT_EQ(chapter->getQuestState(), Quest::State::Accepted);
  EXPECT_EQ(scriptErrors(log), std::vector<std::string>{});
}

// Three seeds give three different started systems for every test above.
INSTANTIATE_TEST_SUITE_P(Seeds, ShippedScriptRuns, ::testing::Values(13541846u, 7u, 20261214u));

// Popups are not saved: an event restored by a load while its question is open asks it again, and
// the answer ends it.
struct ShippedEventsReloaded : ShippedScriptRuns {};

TEST_P(ShippedEventsReloaded, EveryEventsOpenQuestionIsAskedAgainAfterALoad) {
  LogCapture log;
  PopupQueue& popups = world->mPopupQueue;
  // Returns a pointer into the queue's own storage, which is why the question is copied into
  // before (222) before the queue is cleared.
  auto waiting = [&](std::int32_t id) -> const Popup* {
    for (const Popup& popup : popups.getPopups())
      if (popup.id == id) return &popup;
    return nullptr;
  };
  std::size_t events = 0, asked = 0;
  for (std::int32_t kind : {RandomEventTypes::LeftOrbit, RandomEventTypes::DuringFlight}) {
    for (const RandomEventScriptEntry& entry : world->mRandomEventScripts.pool(kind).mScripts) {
      SCOPED_TRACE(entry.scriptPath);
      ++events;
      LuaBaseContext context = offeredAt(1);
      std::unique_ptr<RandomEvent> created = entry.create(GetParam(), context);
      ASSERT_TRUE(created);
      auto& started = dynamic_cast<LuaRandomEvent&>(*created);
      world->mPlayer.addRandomEvent(std::move(created));
      started.kickOffScript();
      const Popup* question = waiting(started.mMessagePopupId);
      // Events that open no question are still counted in events, so the final check fails if any
      // event skips the question.
      if (!question) continue;
      ++asked;
      const Popup before = *question;
      OrvantaPB::RandomEvent saved;
      // Only the protobuf state survives; the event object and its popup are discarded next.
      started.save(saved);
      // The quit: the event and its popup go with the session.
      world->mPlayer.clearQuestsAndEvents();
      popups.release();
      popups.closePopup(0);
      // After release and closePopup(0) the queue must be empty, so any popup seen later must come
      // from the restored event.
      ASSERT_TRUE(popups.getPopups().empty());

      LuaBaseContext restoredContext = offeredAt(1);
      // Recreated from the saved seed, so the script draws the same values it drew before the
      // save.
      std::unique_ptr<RandomEvent> loaded = entry.create(saved.seed(), restoredContext);
      ASSERT_TRUE(loaded);
      auto& restored = dynamic_cast<LuaRandomEvent&>(*loaded);
      // load comes before restoreRandomEvent; the test requires the question to be back in the
      // queue once restoreRandomEvent returns.
      restored.load(saved);
      world->mPlayer.restoreRandomEvent(std::move(loaded));
      const Popup* again = waiting(restored.mMessagePopupId);
      ASSERT_NE(again, nullptr) << "the question is asked again";
      EXPECT_EQ(again->title, before.title);
      EXPECT_EQ(again->text, before.text);
      EXPECT_EQ(again->buttons, before.buttons);
      popups.release();
      popups.closePopup(0);
      // Closing the re-asked popup with 0 is the player's answer, and it must leave the event
      // Finished.
      EXPECT_EQ(restored.mEventState, RandomEvent::State::Finished) << "the answer ended the event";
      EXPECT_EQ(scriptErrors(log), std::vector<std::string>{});
      // Clears the event and log so the next script starts with an empty quest and event list and
      // an empty log.
      world->mPlayer.clearQuestsAndEvents();
      log.lines.clear();
    }
  }
  EXPECT_EQ(asked, events) << "every shipped event asks the player";
}

// One seed is enough here because every event in both pools is reloaded once.
INSTANTIATE_TEST_SUITE_P(Seed, ShippedEventsReloaded, ::testing::Values(13541846u));

}  // namespace
