#pragma once
// The mission board in the bar of a planet's space station: the quest offers of the orbited
// planet's board, and accepting the one the player picks when the ship has the hold space and the
// passenger seats it needs (a popup says what is missing otherwise). Open while the BulletinBoard
// state is set. Its mission entry also fills the clipboard's list of accepted missions.
// The board leaves out what the ship cannot fly in time, and the movie's index names the offer
// that was sent, whatever changed on the board since.

#include "interface/ScreenUISync.h"

#include "framework/Signal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {
class BulletinBoard;
class GameWorld;
class PlanetaryObject;
class Quest;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

struct BulletinBoardUISyncLinks {
  FarlaneBase::GameWorld* world = nullptr;
  QuillBase::GameStateMachine* states = nullptr;
};

class BulletinBoardUISync : public ScreenUISync {
public:
  static constexpr std::int8_t MovieCallPriority = 0;
  static constexpr std::int32_t EntrySize = 4;
  static constexpr std::int32_t RefusalMessageText = 3276;  // cargo text, joiner, seats text
  static constexpr std::int32_t MissingCargoText = 3277;    // the required cargo amount
  static constexpr std::int32_t MissingSeatsText = 3278;    // the required seats
  static constexpr std::int32_t JoinerText = 3279;
  static constexpr std::int32_t RefusalTitleText = 3280;
  static constexpr std::int32_t BannedText = 92986;         // the planet, the days of the ban left
  static constexpr std::int32_t BannedForGoodText = 92987;  // the planet

  BulletinBoardUISync(VScaleformMovieInstance* movie, const BulletinBoardUISyncLinks& links);
  ~BulletinBoardUISync() override;

  // The registry's creator: needs UISyncRegistry::game.world and the game's states.
  static UISync* Create(VScaleformMovieInstance* movie);

  // `value` becomes the quest's entry: [script id, icon id, title, description]. A missing quest
  // or one without a script id gives an array of four empty places.
  static void fillMissionEntry(VScaleformMovieInstance* movie, const FarlaneBase::Quest* quest, VScaleformValue& value);

  // Binds the orbited planet's board and sends its offers; without one lets go of any board.
  void refreshBoard();
  void sendOffers(FarlaneBase::Quest* const* offers, std::int32_t count);
  // Days the player's ship needs from the orbited planet through the quest's planets of this
  // system, in order, as the travel panel plans each flight; 0 when there is none to fly to, and
  // Unreachable when no course leads there. A leg to a planet that bars the player starts when
  // the ban ends.
  static float tripDays(FarlaneBase::GameWorld& world, const FarlaneBase::Quest& quest);
  // One line for each of the quest's planets of this system that bars the player, each after a
  // line break; empty when none does.
  static std::string banNote(const FarlaneBase::GameWorld& world, const FarlaneBase::Quest& quest);
  static constexpr float Unreachable = 1.0e9f;
  void onMovieCall(VOnExternalInterfaceCall& call);

  FarlaneBase::BulletinBoard* getBoard() const { return mBoard; }

protected:
  void onScreenStateChanged(int value) override;

private:
  // The index is the offer's place in the list last sent.
  void accept(std::int32_t shownIndex);
  // Sends the bound board's offers.
  void sendBoard();
  void onDocked(FarlaneBase::PlanetaryObject* planet);
  void onUndocked(FarlaneBase::PlanetaryObject* left, FarlaneBase::PlanetaryObject* destination);

  BulletinBoardUISyncLinks mLinks;
  FarlaneBase::BulletinBoard* mBoard = nullptr;
  // The script ids of the offers last sent, in the movie's order.
  std::vector<std::int32_t> mShown;

  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{MovieCallPriority};
  QuillBase::Callback<void (*)(FarlaneBase::Quest* const*, std::int32_t)> mOffersCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mDockedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject*)> mUndockedCallback{0};
};

}  // namespace Quill::Farlane
