#pragma once
// The game's notification feeds and the check that follows them: whenever something may have
// made the player's ship unable to travel while it is under way (a crew or ship notification,
// the end of a space fight), the player's travel requirement test runs; when it fails, the ship
// is stopped, its thrusters go out and a popup names what is missing.
//
// The crew and ship event notifiers are the interface's; each calls checkFlightRequirements after
// it posted a notification.

#include "framework/GameState.h"
#include "framework/Signal.h"

#include <cstdint>
#include <string>
#include <vector>

class VScaleformMovieInstance;

namespace Quill::Farlane {

class GameSession;
class PlayerShipPresenter;

class GameNotificationGroup {
public:
  static constexpr std::int32_t PopupKind = 3;
  static constexpr std::int32_t MessageText = 3267;
  static constexpr std::int32_t ReasonTexts[4] = {3268, 3269, 3270, 3271};
  static constexpr std::int32_t RemainingTimeText = 3272;
  static constexpr std::int32_t ButtonText = 3273;
  static constexpr std::int32_t TitleText = 3274;

  explicit GameNotificationGroup(const QuillBase::GameStateMachine* states);
  ~GameNotificationGroup();
  GameNotificationGroup(const GameNotificationGroup&) = delete;
  GameNotificationGroup& operator=(const GameNotificationGroup&) = delete;

  // The text id of a reason of the travel requirement test.
  static std::int32_t reasonText(std::int32_t reason);
  // The popup's message for the reasons, in their order.
  static std::string composeMessage(const std::vector<std::int32_t>& reasons);

  void setMovie(VScaleformMovieInstance* movie) { mMovie = movie; }
  // Listens to the world's fight end; null world: listens to nothing.
  void connect(GameSession* world, PlayerShipPresenter* ship);
  void disconnect();

  void checkFlightRequirements();

  float mRemainingDoubled = 0.0f;
  float mRemainingTimesHundred = 0.0f;

private:
  void stopShip(const std::vector<std::int32_t>& reasons);

  const QuillBase::GameStateMachine* mStates;
  GameSession* mWorld = nullptr;
  PlayerShipPresenter* mShip = nullptr;
  VScaleformMovieInstance* mMovie = nullptr;
  QuillBase::Callback<void (*)()> mFightEndedCallback{0};
};

}  // namespace Quill::Farlane
