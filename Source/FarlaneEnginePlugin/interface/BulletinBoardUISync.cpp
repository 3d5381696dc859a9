#include "interface/BulletinBoardUISync.h"

#include "host/Game.h"

#include "framework/QuillLog.h"
#include "framework/TextFormatter.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/BulletinBoard.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Quest.h"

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
  if (mLinks.world) {
    mLinks.world->mPlayerShip.mOrbitEnteredSignal.connect(mDockedCallback);
    mLinks.world->mPlayerShip.mOrbitLeftSignal.connect(mUndockedCallback);
  }
  refreshBoard();
}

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
  return new (std::nothrow) BulletinBoardUISync(movie, BulletinBoardUISyncLinks{game.world, game.states});
}

void BulletinBoardUISync::fillMissionEntry(VScaleformMovieInstance* movie, const FarlaneBase::Quest* quest,
                                           VScaleformValue& value) {
  if (movie) movie->createScaleformArray(value);
  value.SetArraySize(EntrySize);
  if (!quest || quest->getUniqueLuaScriptID() == 0) return;
  value.SetArrayElement(0, VScaleformValue(static_cast<unsigned>(quest->getUniqueLuaScriptID())));
  value.SetArrayElement(1, VScaleformValue(static_cast<unsigned>(quest->getIconId())));
  value.SetArrayElement(2, VScaleformValue(quest->getName().c_str()));
  const std::string& description =
      quest->isInterSolarOrSuspended() ? quest->getInterstellarDescription() : quest->getDescription();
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
  FarlaneBase::BulletinBoard::Offers offers{};
  for (std::int32_t slot = 0; slot < FarlaneBase::BulletinBoard::MaxOffers; ++slot)
    offers[static_cast<std::size_t>(slot)] = mBoard->getOffer(slot);
  sendOffers(offers.data(), mBoard->getOfferCount());
}

void BulletinBoardUISync::onDocked(FarlaneBase::PlanetaryObject*) { refreshBoard(); }

// The offers Callback stays connected: the screen's closing lets go of it.
void BulletinBoardUISync::onUndocked(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject*) { mBoard = nullptr; }

void BulletinBoardUISync::onScreenStateChanged(int value) {
  if (value == 1) {
    if (mBoard) mBoard->mChangedSignal.connect(mOffersCallback);
  } else {
    mOffersCallback.disconnectAll();
  }
}

void BulletinBoardUISync::sendOffers(FarlaneBase::Quest* const* offers, std::int32_t count) {
  if (!mMovie) return;
  VScaleformValue entries = createArray();
  const unsigned size = offers && count > 0 ? static_cast<unsigned>(count) : 0u;
  entries.SetArraySize(size);
  for (unsigned i = 0; i < size; ++i) {
    VScaleformValue entry;
    fillMissionEntry(mMovie, offers[i], entry);
    entries.SetArrayElement(i, entry);
  }
  invokeMovieMethod("_root.guiManager.InitData_Missions", &entries);
}

void BulletinBoardUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  int index = 0;
  if (IsCall(call, "MissionAccepted")) {
    if (IntArgument(call, 0, index)) accept(index);
  }
}

void BulletinBoardUISync::accept(std::int32_t index) {
  if (!mBoard || index < 0 || index >= mBoard->getOfferCount()) return;
  FarlaneBase::Quest* quest = mBoard->getOffer(index);
  if (!quest) return;
  FarlaneBase::Player& player = mLinks.world->mPlayer;
  const std::int32_t cargo = quest->getRequiredCargoAmount();
  const std::int32_t seats = quest->getRequiredPassengerSeats();
  const bool cargoFits = cargo <= player.getFreeCargoSpace();
  const bool seatsFit = seats <= player.getFreePassengerSeats();
  if (cargoFits && seatsFit) {
    // The board hands the quest over; its change signal brings the open screen the new list.
    mBoard->removeOffer(index, false);
    player.addQuest(std::unique_ptr<FarlaneBase::Quest>(quest));
    quest->kickOffScript();
    return;
  }
  auto text = [](std::int32_t id) { return std::string(LocalizedText(id)); };
  const std::string cargoText = cargoFits ? std::string() : QuillBase::formatText(text(MissingCargoText).c_str(), {cargo});
  const std::string seatsText = seatsFit ? std::string() : QuillBase::formatText(text(MissingSeatsText).c_str(), {seats});
  const std::string joiner = !cargoFits && !seatsFit ? " " + text(JoinerText) + " " : std::string();
  const std::string message = QuillBase::formatText(text(RefusalMessageText).c_str(), {cargoText, joiner, seatsText});
  mLinks.world->mPopupQueue.addPopup(0, text(RefusalTitleText), message, {"OK"}, std::string());
}

}  // namespace Quill::Farlane
