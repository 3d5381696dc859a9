// The world's quests, random events and bulletin boards: set-up, save and rebuild.

#include "framework/QuillLog.h"
#include "simulation/planets/Planet.h"
#include "simulation/world/ComposedText.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/LuaBaseSave.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Quest.h"
#include "simulation/world/RandomEvent.h"
#include "simulation/world/RandomEventManager.h"
#include "simulation/world/SavedValues.h"
#include "simulation/world/TimeKeeper.h"

#include "orvanta.pb.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

namespace {

constexpr std::int32_t kMinBoardTarget = 3;
constexpr std::uint32_t kBoardTargetSpread = 6;

SolarSystemCoordinate coordinateOf(const OrvantaPB::SolarSystemCoordinate& saved) {
  return {saved.sector_x(), saved.sector_y(), saved.system_index()};
}

// The context a saved script is re-created with: its start, its inter-solar flag, and suspended
// when it is bound to a system the player is not in. The rings researched at its start go with
// it, so that it picks the planets it picked then, whatever was researched since.
template <class Message> LuaBaseContext contextOf(GameWorld& world, const Message& message) {
  LuaBaseContext context;
  context.world = &world;
  context.interSolar = message.inter_solar();
  context.startSolarSystem = coordinateOf(message.solar_system_coordinate());
  if (message.has_start_planet()) context.startPlanet = static_cast<std::int32_t>(message.start_planet());
  if (message.has_start_ring_level()) {
    context.startRingLevel = SavedStartRingLevel(message.start_ring_level());
    context.savedStartRingLevel = true;
  }
  context.suspended = !context.interSolar && !(context.startSolarSystem == world.mCurrentSolarSystem);
  return context;
}

static_assert(PopupQueue::MaxWaitingScriptPopups == SavedValueLimits::ScriptMessages);

}  // namespace

void GameWorld::initBulletinBoards() {
  for (PlanetaryObject* planet : mPlanetaryObjects) {
    if (!planet || planet->isCataport()) continue;
    const std::int32_t target = kMinBoardTarget + static_cast<std::int32_t>(planet->mRandom.nextUInt() % kBoardTargetSpread);
    BulletinBoard& board = planet->getBulletinBoard();
    board.mUpdateCallback.connect(mClock.mDaySignal);
    board.init(this, planet->getSeed(), &mPlayer, planet, target);
  }
}

// Offered and accepted quests and running events are saved; finished ones stay behind. So does a
// quest that failed and ends at the next update (its message may be on screen at a quit), with
// the hold space and the passengers its end gives back.
void GameWorld::saveScripts(OrvantaPB::Game& game) const {
  OrvantaPB::Player& player = *game.mutable_player();
  player.clear_quests();
  for (const auto& owned : mPlayer.getQuests()) {
    const auto* quest = dynamic_cast<const Quest*>(owned.get());
    if (!quest || quest->mState > Quest::State::Accepted) continue;
    if (quest->mFinishCallback.connectionCount() == 0) {
      quest->save(*player.add_quests());
      continue;
    }
    const auto held = static_cast<std::uint32_t>(std::max(quest->mBlockedCargo, 0));
    player.set_blocked_cargo_space(player.blocked_cargo_space() - std::min(held, player.blocked_cargo_space()));
    const auto owner = static_cast<std::uint32_t>(quest->mUniqueLuaScriptID);
    auto* passengers = player.mutable_passengers();
    passengers->erase(std::remove_if(passengers->begin(), passengers->end(),
                                     [owner](const OrvantaPB::PlayersPassenger& record) {
                                       return record.passenger().owner_script_id() == owner;
                                     }),
                      passengers->end());
  }
  for (const std::string& bytes : mUnloadedQuests) player.add_quests()->ParseFromString(bytes);
  player.clear_random_events();
  for (const auto& event : mPlayer.getRandomEvents()) {
    if (event->mEventState != RandomEvent::State::Finished) event->save(*player.add_random_events());
  }
  mRandomEventScripts.save(*game.mutable_random_event_database());
  // The message of a script that stays behind, a job's closing words shown behind a fight's loot,
  // is still to be read: the save keeps it in its place.
  std::set<std::int32_t> saved;
  for (const OrvantaPB::Quest& quest : player.quests()) saved.insert(static_cast<std::int32_t>(quest.unique_script_id()));
  for (const OrvantaPB::RandomEvent& event : player.random_events())
    saved.insert(static_cast<std::int32_t>(event.unique_script_id()));
  game.clear_ended_script_messages();
  for (const Popup& popup : mPopupQueue.getPopups()) {
    if (popup.poster == 0 || popup.kind != 0 || saved.contains(popup.poster)) continue;
    OrvantaPB::ScriptMessage& message = *game.add_ended_script_messages();
    message.ParseFromString(popup.composition);
    message.set_title(popup.title);
    message.set_text(popup.text);
    for (const std::string& button : popup.buttons) message.add_buttons(button);
    message.set_picture(popup.picture);
  }
}

namespace {

// Saves up to version 3 knew quest scripts 12 to 19 that later versions retired.
bool IsRetiredQuest(const OrvantaPB::Quest& saved) {
  constexpr std::int32_t LastVersionWithRetiredQuests = 3;
  return GameWorld::LoadedSaveVersion <= LastVersionWithRetiredQuests && saved.script_id() >= 12 &&
         saved.script_id() <= 19;
}

// A waiting message as a load shows it: written again in the shown language from what it was made
// of, or as saved when it is the poster's own words or cannot be written in that language.
struct WaitingMessage {
  std::string title;
  std::string text;
  std::string composition;
};

WaitingMessage Rewritten(const OrvantaPB::ScriptMessage& saved) {
  if (!saved.has_composed_title() && !saved.has_composed_text()) return {saved.title(), saved.text(), {}};
  const auto write = [](bool composed, const OrvantaPB::ComposedText& parts, const std::string& asSaved) {
    return composed ? writeComposedText(parts, GameWorld::TextByIdentifier, GameWorld::shownNumbers(), MissingText::Refused)
                    : std::optional<std::string>(asSaved);
  };
  std::optional<std::string> title = write(saved.has_composed_title(), saved.composed_title(), saved.title());
  std::optional<std::string> text = write(saved.has_composed_text(), saved.composed_text(), saved.text());
  if (!title || !text) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning,
                        "A saved message could not be written in the shown language; it is shown as saved");
    return {saved.title(), saved.text(), {}};
  }
  OrvantaPB::ScriptMessage parts;
  if (saved.has_composed_title()) *parts.mutable_composed_title() = saved.composed_title();
  if (saved.has_composed_text()) *parts.mutable_composed_text() = saved.composed_text();
  return {std::move(*title), std::move(*text), parts.SerializeAsString()};
}

}  // namespace

void GameWorld::loadScripts(const OrvantaPB::Game& game) {
  if (game.has_random_event_database()) {
    mRandomEventScripts.load(game.random_event_database());
  } else {
    mRandomEventManager.reseedScriptPools();
  }
  mPlayer.clearQuestsAndEvents();
  mUnloadedQuests.clear();
  // Posted before the save, they come before what the restored scripts post, and as a script's
  // message is posted: one saved without buttons gets the "OK" that closes it, or it would hold
  // the clock for good. One with nothing to read would be an empty box and is left out.
  for (const OrvantaPB::ScriptMessage& saved : game.ended_script_messages()) {
    WaitingMessage message = Rewritten(saved);
    if (message.title.empty() && message.text.empty()) {
      QuillBase::quillLog(QuillBase::LogLevel::Warning, "A saved message with neither title nor text was dropped");
      continue;
    }
    std::array<const char*, SavedValueLimits::MessageButtons> buttons{};
    for (std::size_t b = 0; b < buttons.size() && b < static_cast<std::size_t>(saved.buttons_size()); ++b)
      buttons[b] = saved.buttons(static_cast<int>(b)).c_str();
    const std::int32_t id = mPopupQueue.postPopup(saved.picture().c_str(), message.title.c_str(), message.text.c_str(),
                                                  buttons[0], buttons[1], buttons[2], buttons[3]);
    mPopupQueue.setPoster(id, PopupQueue::EndedScript);
    mPopupQueue.setComposition(id, std::move(message.composition));
  }
  // The scripts whose passengers come back aboard, and how many those added.
  std::vector<std::uint32_t> restoredScripts;
  std::int32_t restoredPassengers = 0;
  for (const OrvantaPB::Quest& saved : game.player().quests()) {
    if (IsRetiredQuest(saved)) {
      QuillBase::quillLog(QuillBase::LogLevel::Info, "A quest of the retired script %u was dropped from an old save",
                          saved.script_id());
      continue;
    }
    const QuestScriptEntry* entry = mQuestScripts.findById(static_cast<std::int32_t>(saved.script_id()));
    if (!entry) {
      QuillBase::quillLog(QuillBase::LogLevel::Error, "A saved quest of unknown script %u was dropped",
                          saved.script_id());
      continue;
    }
    LuaBaseContext context = contextOf(*this, saved);
    std::unique_ptr<Quest> quest = entry->create(saved.seed(), context);
    if (!quest) {
      QuillBase::quillLog(QuillBase::LogLevel::Error, "A saved quest of script %u is kept unloaded", saved.script_id());
      mUnloadedQuests.push_back(saved.SerializeAsString());
      restoredScripts.push_back(saved.unique_script_id());
      restoredPassengers += static_cast<std::int32_t>(saved.added_passengers());
      continue;
    }
    quest->load(saved);
    mPlayer.restoreQuest(std::move(quest));
  }
  // The saved kind and index name the script; one that names none cannot be rebuilt.
  for (const OrvantaPB::RandomEvent& saved : game.player().random_events()) {
    const RandomEventScriptEntry* entry = mRandomEventScripts.getScriptEntry(
        static_cast<std::int32_t>(saved.trigger_kind()), saved.script_index());
    if (!entry) {
      QuillBase::quillLog(QuillBase::LogLevel::Error,
                          "A saved random event of unknown kind %u or index %d was dropped", saved.trigger_kind(),
                          saved.script_index());
      continue;
    }
    LuaBaseContext context = contextOf(*this, saved);
    std::unique_ptr<RandomEvent> event = entry->create(saved.seed(), context);
    if (!event) continue;
    event->load(saved);
    mPlayer.restoreRandomEvent(std::move(event));
  }
  mPlayer.emitQuestsChanged();
  mPlayer.emitRandomEventsChanged();
  // The passengers come back for the quests and events that were restored.
  for (const auto& quest : mPlayer.getQuests()) {
    if (const auto* script = dynamic_cast<const Quest*>(quest.get())) {
      restoredScripts.push_back(static_cast<std::uint32_t>(script->getUniqueLuaScriptID()));
      restoredPassengers += script->mAddedPassengers;
    }
  }
  for (const auto& event : mPlayer.getRandomEvents()) {
    restoredScripts.push_back(static_cast<std::uint32_t>(event->getUniqueLuaScriptID()));
    restoredPassengers += event->mAddedPassengers;
  }
  mPlayer.loadPassengers(game.player(), game.save_version(), restoredScripts, restoredPassengers);
}

}  // namespace Quill::FarlaneBase
