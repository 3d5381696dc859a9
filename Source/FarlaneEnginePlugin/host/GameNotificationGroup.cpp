/*
 * Stops the player's ship when a travel requirement fails while it is flying. connect hooks
 * checkFlightRequirements to the world's fight end, and the notifiers call it directly. The check
 * runs only in the PlayerShipFlying state and for a ship not lost in a fight. stopShip then stops
 * the ship, turns off its thrusters, records the remaining trajectory time and queues a popup
 * built from localized texts. The destructor disconnects, so the callback never outlives the
 * group.
 */
#include "host/GameNotificationGroup.h"

#include "host/GamePresentation.h"
#include "host/GameSession.h"
#include "host/UISync.h"

#include "simulation/world/PopupQueue.h"

namespace Quill::Farlane {

GameNotificationGroup::GameNotificationGroup(const QuillBase::GameStateMachine* states) : mStates(states) {
  // The callback is bound once here; connect only attaches it to a world's signal.
  mFightEndedCallback.bind<&GameNotificationGroup::checkFlightRequirements>(this);
}

GameNotificationGroup::~GameNotificationGroup() { disconnect(); }

std::int32_t GameNotificationGroup::reasonText(std::int32_t reason) {
  // Reasons 0 to 2 get their own text; any other value, negative or 3 and up, gets the last one.
  // For example, reason 5 maps to 3271.
  return reason >= 0 && reason < 3 ? ReasonTexts[reason] : ReasonTexts[3];
}

std::string GameNotificationGroup::composeMessage(const std::vector<std::int32_t>& reasons) {
  // The message is a header line, one line per reason, then the remaining-time text, so two
  // reasons give four lines.
  std::string message = UISync::LocalizedText(MessageText);
  message += "\n";
  for (std::int32_t reason : reasons) {
    message += UISync::LocalizedText(reasonText(reason));
    message += "\n";
  }
  message += UISync::LocalizedText(RemainingTimeText);
  return message;
}

void GameNotificationGroup::connect(GameSession* world, PlayerShipPresenter* ship) {
  // Disconnecting first keeps a second connect from leaving the callback on the previous world's
  // signal.
  disconnect();
  mWorld = world;
  mShip = ship;
  if (mWorld) mFightEndedCallback.connect(mWorld->fightEndedSignal());
}

void GameNotificationGroup::disconnect() {
  mFightEndedCallback.disconnectAll();
  mWorld = nullptr;
  mShip = nullptr;
}

void GameNotificationGroup::checkFlightRequirements() {
  // Without a world, a state machine or the flying state, nothing is checked.
  if (!mWorld || !mStates || !mStates->isSet(QuillBase::GameState::PlayerShipFlying)) return;
  // A wreck is not told to set a new course: the game over says what happened.
  if (mWorld->shipLostInFight()) return;
  std::vector<std::int32_t> reasons;
  // A passing test returns at once; the reasons are only filled on failure.
  if (mWorld->checkTravelRequirements(reasons)) return;
  stopShip(reasons);
}

void GameNotificationGroup::stopShip(const std::vector<std::int32_t>& reasons) {
  const std::int32_t state = mWorld->shipMovementState();
  // Movement states 2, 3 and 4 return with no stop and no popup; states 0, 1 and 5 go on.
  if (state == 2 || state == 3 || state == 4) return;  // already stopped
  mWorld->stopShip();
  if (mShip) mShip->updateThrusterEffects(false);
  // Twice the trajectory end minus the game time: an end of 12.5 at time 10.0 gives 5.0, and 500.0
  // for the hundredfold field.
  const double remaining = 2.0 * (mWorld->trajectoryEndTime() - mWorld->getGameTime());
  mRemainingDoubled = static_cast<float>(remaining);
  mRemainingTimesHundred = mRemainingDoubled * 100.0f;
  if (FarlaneBase::PopupQueue* popups = mWorld->popups()) {
    // Each text is copied at once: a look-up reuses its buffer after a few more.
    const std::string message = composeMessage(reasons);
    const std::string title = UISync::LocalizedText(TitleText);
    const std::string button = UISync::LocalizedText(ButtonText);
    // The popup has a single button and an empty last argument.
    popups->addPopup(PopupKind, title, message, {button}, std::string());
  }
}

}  // namespace Quill::Farlane
