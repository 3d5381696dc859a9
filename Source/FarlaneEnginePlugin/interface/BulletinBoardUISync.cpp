/*
 * Fills the bar's mission board from the orbited planet's BulletinBoard and handles the movie's
 * MissionAccepted call. The orbit signals bind or drop mBoard. Opening the screen connects to the
 * board's change signal and resends the offers, and closing it disconnects. sendOffers uses
 * tripDays to drop offers whose deadline the ship cannot meet, records the script ids it shows in
 * mShown, and builds each entry with fillMissionEntry, which banNote extends. accept maps the
 * movie's index back through mShown to the live offer, then either hands the quest to the player
 * or queues a refusal popup.
 */
#include "interface/BulletinBoardUISync.h"

#include "host/Game.h"

#include "framework/QuillLog.h"
#include "framework/TextFormatter.h"
#include "scripting/LuaHelper.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/ships/TrajectoryPlanner.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Quest.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

namespace Quill::Farlane {

BulletinBoardUISync::BulletinBoardUISync(VScaleformMovieInstance* movie, const BulletinBoardUISyncLinks& links)
    : ScreenUISync(movie, links.states, {QuillBase::GameState::BulletinBoard}), mLinks(links) {
  mMovieCallback.bind<&BulletinBoardUISync::onMovieCall>(this);
  mOffersCallback.bind<&BulletinBoardUISync::sendOffers>(this);
  mDockedCallback.bind<&BulletinBoardUISync::onDocked>(this);
  mUndockedCallback.bind<&BulletinBoardUISync::onUndocked>(this);
  Game::ScaleformSignal.connect(mMovieCallback);
  // Without a world, no orbit signals are connected and refreshBoard below binds no board.
  if (mLinks.world) {
    mLinks.world->mPlayerShip.mOrbitEnteredSignal.connect(mDockedCallback);
    mLinks.world->mPlayerShip.mOrbitLeftSignal.connect(mUndockedCallback);
  }
  // A screen built while the ship is already docked binds the current board now, since no
  // orbit-entered signal will come for that planet.
  refreshBoard();
}

// Each callback is disconnected so that none of the signals it joined calls into the deleted
// object.
BulletinBoardUISync::~BulletinBoardUISync() {
  mMovieCallback.disconnectAll();
  mOffersCallback.disconnectAll();
  mDockedCallback.disconnectAll();
  mUndockedCallback.disconnectAll();
}

UISync* BulletinBoardUISync::Create(VScaleformMovieInstance* movie) {
  const UISyncGameLinks& game = mRegistry.game;
  if (!game.world || !game.states) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "BulletinBoardUISync: no world or game states");
    return nullptr;
  }
  // With nothrow new, a failed allocation answers null and CreateUISync leaves the slot empty.
  return new (std::nothrow) BulletinBoardUISync(movie, BulletinBoardUISyncLinks{game.world, game.states});
}

namespace {

// Every `marker` of `text` replaced by `value`.
std::string filled(std::string text, const std::string& marker, const std::string& value) {
  // The search resumes after the inserted value, so a value that contains the marker is not
  // replaced again; filled("%P% and %P%", "%P%", "Mars") finds the second marker at 9 and gives
  // "Mars and Mars".
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
  return text;
}

}  // namespace

std::string BulletinBoardUISync::banNote(const FarlaneBase::GameWorld& world, const FarlaneBase::Quest& quest) {
  // Only LuaHelper quests carry planet requirements; any other quest gets no note.
  const auto* script = dynamic_cast<const FarlaneBase::LuaHelper*>(&quest);
  if (!script) return {};
  std::string note;
  for (const FarlaneBase::PlanetRequirement& stop : script->mPlanetRequirements) {
    // The planet index refers to the active system's planets, so stops in other systems are
    // skipped.
    if (!(stop.solarSystem == world.mCurrentSolarSystem)) continue;
    const FarlaneBase::PlanetaryObject* planet =
        world.mActiveSolarSystem.getPlanet(static_cast<std::size_t>(stop.planetIndex));
    // A missing planet counts as unbanned and is skipped, so `planet` is non-null below.
    const double ban = planet ? planet->getRemainingBan() : 0.0;
    if (ban <= 0.0) continue;
    // A ban at or above NoBan is permanent and uses the text without days.
    const bool forGood = ban >= FarlaneBase::PlanetaryObject::NoBan;
    const std::string text =
        filled(LocalizedText(forGood ? BannedForGoodText : BannedText), "%PLANET%", planet->getName());
    // The days are rounded up, so 2.3 days left shows as 3; a text without %DAYS% passes through
    // unchanged.
    note += "\n" + filled(text, "%DAYS%", QuillBase::formatWhole(static_cast<long long>(std::ceil(ban)), Numbers()));
  }
  return note;
}

void BulletinBoardUISync::fillMissionEntry(VScaleformMovieInstance* movie, const FarlaneBase::Quest* quest,
                                           VScaleformValue& value) {
  if (movie) movie->createScaleformArray(value);
  // The array is sized before the early return, so a missing quest still gives the movie four
  // places to index.
  value.SetArraySize(EntrySize);
  if (!quest || quest->getUniqueLuaScriptID() == 0) return;
  value.SetArrayElement(0, VScaleformValue(static_cast<unsigned>(quest->getUniqueLuaScriptID())));
  value.SetArrayElement(1, VScaleformValue(static_cast<unsigned>(quest->getIconId())));
  value.SetArrayElement(2, VScaleformValue(quest->getName().c_str()));
  std::string description =
      quest->isInterSolarOrSuspended() ? quest->getInterstellarDescription() : quest->getDescription();
  // A stop that bars the player is told where the mission is read, on the board and in the clipboard.
  if (mRegistry.game.world && !quest->isInterSolarOrSuspended()) description += banNote(*mRegistry.game.world, *quest);
  value.SetArrayElement(3, VScaleformValue(description.c_str()));
}

void BulletinBoardUISync::refreshBoard() {
  FarlaneBase::PlanetaryObject* planet = mLinks.world ? mLinks.world->mPlayerShip.getOrbitedPlanet() : nullptr;
  // Cataports have no board: theirs was never set up.
  if (!planet || !mMovie || !planet->getBulletinBoard().isInitialised()) {
    mBoard = nullptr;
    mOffersCallback.disconnectAll();
    return;
  }
  mBoard = &planet->getBulletinBoard();
  sendBoard();
}

void BulletinBoardUISync::sendBoard() {
  FarlaneBase::BulletinBoard::Offers offers{};
  // All MaxOffers slots are copied, but sendOffers reads only the first getOfferCount of them.
  for (std::int32_t slot = 0; slot < FarlaneBase::BulletinBoard::MaxOffers; ++slot)
    offers[static_cast<std::size_t>(slot)] = mBoard->getOffer(slot);
  sendOffers(offers.data(), mBoard->getOfferCount());
}

void BulletinBoardUISync::onDocked(FarlaneBase::PlanetaryObject*) { refreshBoard(); }

// The offers Callback stays connected: the screen's closing lets go of it.
void BulletinBoardUISync::onUndocked(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject*) { mBoard = nullptr; }

void BulletinBoardUISync::onScreenStateChanged(int value) {
  // 1 means the screen opened; any other value is treated as closing.
  if (value == 1) {
    // Opened while no board is bound: nothing is connected or sent.
    if (!mBoard) return;
    mBoard->mChangedSignal.connect(mOffersCallback);
    // The board went on refreshing while the screen was closed: the player sees today's offers.
    sendBoard();
  } else {
    mOffersCallback.disconnectAll();
  }
}

float BulletinBoardUISync::tripDays(FarlaneBase::GameWorld& world, const FarlaneBase::Quest& quest) {
  const auto* script = dynamic_cast<const FarlaneBase::LuaHelper*>(&quest);
  FarlaneBase::PlanetaryObject* from = world.mPlayerShip.getOrbitedPlanet();
  if (!script || !from) return 0.0f;
  // The ship's acceleration is scaled by the player's piloting efficiency, as the travel plan uses
  // it.
  const float acceleration = world.mPlayerShip.getAcceleration() * world.mPlayer.getPilotingEfficiency(-1.0f);
  float days = 0.0f;
  for (const FarlaneBase::PlanetRequirement& stop : script->mPlanetRequirements) {
    if (!(stop.solarSystem == world.mCurrentSolarSystem)) continue;
    FarlaneBase::PlanetaryObject* to = world.mActiveSolarSystem.getPlanet(static_cast<std::size_t>(stop.planetIndex));
    // A missing planet and the planet the leg would leave from need no flight.
    if (!to || to == from) continue;
    // No course leads to a planet that bars the player: the leg starts when the ban ends.
    const double ban = to->getRemainingBan();
    // One permanent ban on the way makes the whole trip Unreachable.
    if (ban >= FarlaneBase::PlanetaryObject::NoBan) return Unreachable;
    // A leg waits for the ban to end: two days travelled with a five-day ban starts the leg at day
    // 5, with a one-day ban still at day 2.
    days = std::max(days, static_cast<float>(ban));
    // Each leg leaves the previous planet where that planet will be when the ship arrives there.
    const FarlaneBase::Trajectory leg = FarlaneBase::TrajectoryPlanner::planToPlanet(
        to, acceleration, days, from->getPolarPosition(days), from->getPolarVelocity(days));
    if (!leg.isPlanned()) return Unreachable;
    // A three-day leg that starts at day 5 brings the running total to 8.
    days += leg.mTotalDuration;
    from = to;
  }
  return days;
}

void BulletinBoardUISync::sendOffers(FarlaneBase::Quest* const* offers, std::int32_t count) {
  if (!mMovie) return;
  // mShown is rebuilt on every send, so the movie's indexes always refer to this list.
  mShown.clear();
  std::vector<const FarlaneBase::Quest*> shown;
  for (std::int32_t i = 0; offers && i < count; ++i) {
    const FarlaneBase::Quest* offer = offers[i];
    if (!offer) continue;
    // An offer carries its deadline: one the ship cannot meet is not offered.
    const float deadline = offer->getRemainingTimeToEvent();
    // A deadline of 0 or less counts as none; Unreachable (1e9) is larger than any real deadline,
    // so it always filters the offer.
    if (mLinks.world && deadline > 0.0f && tripDays(*mLinks.world, *offer) > deadline) continue;
    shown.push_back(offer);
    mShown.push_back(offer->getUniqueLuaScriptID());
  }
  VScaleformValue entries = createArray();
  entries.SetArraySize(static_cast<unsigned>(shown.size()));
  for (unsigned i = 0; i < shown.size(); ++i) {
    VScaleformValue entry;
    fillMissionEntry(mMovie, shown[i], entry);
    entries.SetArrayElement(i, entry);
  }
  invokeMovieMethod("_root.guiManager.InitData_Missions", &entries);
}

void BulletinBoardUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  int index = 0;
  if (IsCall(call, "MissionAccepted")) {
    // A missing or non-int argument makes the call do nothing.
    if (IntArgument(call, 0, index)) accept(index);
  }
}

void BulletinBoardUISync::accept(std::int32_t shownIndex) {
  // Ignored when no board is bound or the index lies outside the list last sent.
  if (!mBoard || shownIndex < 0 || shownIndex >= static_cast<std::int32_t>(mShown.size())) return;
  const std::int32_t id = mShown[static_cast<std::size_t>(shownIndex)];
  std::int32_t index = 0;
  while (index < mBoard->getOfferCount() && mBoard->getOffer(index)->getUniqueLuaScriptID() != id) ++index;
  // The offer the player picked left the board meanwhile: the board shows what it offers now.
  if (index == mBoard->getOfferCount()) {
    // The resend gives the player the board as it stands now.
    refreshBoard();
    return;
  }
  FarlaneBase::Quest* quest = mBoard->getOffer(index);
  FarlaneBase::Player& player = mLinks.world->mPlayer;
  const std::int32_t cargo = quest->getRequiredCargoAmount();
  const std::int32_t seats = quest->getRequiredPassengerSeats();
  // Compared with the player's free space: a quest needing 20 cargo with 15 free is refused.
  const bool cargoFits = cargo <= player.getFreeCargoSpace();
  const bool seatsFit = seats <= player.getFreePassengerSeats();
  if (cargoFits && seatsFit) {
    // The board hands the quest over; its change signal brings the open screen the new list.
    mBoard->removeOffer(index, false);
    // The player takes ownership of the quest through the unique_ptr before its script is started.
    player.addQuest(std::unique_ptr<FarlaneBase::Quest>(quest));
    quest->kickOffScript();
    return;
  }
  auto text = [](std::int32_t id) { return std::string(LocalizedText(id)); };
  const std::string cargoText =
      cargoFits ? std::string() : QuillBase::formatText(text(MissingCargoText).c_str(), {cargo}, Numbers());
  const std::string seatsText =
      seatsFit ? std::string() : QuillBase::formatText(text(MissingSeatsText).c_str(), {seats}, Numbers());
  // When only one is missing, the joiner and the other part stay empty; when both are missing, the
  // joiner text is padded with spaces.
  const std::string joiner = !cargoFits && !seatsFit ? " " + text(JoinerText) + " " : std::string();
  const std::string message = QuillBase::formatText(text(RefusalMessageText).c_str(), {cargoText, joiner, seatsText});
  // The refusal shows as a popup with one OK button.
  mLinks.world->mPopupQueue.addPopup(0, text(RefusalTitleText), message, {"OK"}, std::string());
}

}  // namespace Quill::Farlane
