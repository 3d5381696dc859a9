#pragma once
// Turns what the player does into tutorial tips: it hears the movie's calls after every other
// listener (so it sees the state they produced) and a few game signals, and asks the world's tip
// queue for guide topics by number; the queue's pages become the movie's tip box. It also keeps
// the player's choice of tips on or off in the options.

#include "host/UISync.h"

#include "framework/Signal.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {
class CrewMember;
struct SolarSystemRecord;
class GameWorld;
class PlanetaryObject;
class Room;
struct Notification;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class InputManager;
class OptionsManager;
class Planet;
class SolarTravellerMarker;

class TutorialTipbox {
public:
  static constexpr std::int8_t MovieCallPriority = -100;
  static constexpr float AdvanceDelay = 0.2f;
  // A room this worn is close to breaking down: its lights burn.
  static constexpr float NearBreakdownDamage = 0.75f;
  // The galaxy map's choice of a system: sector x, sector y, system index, record.
  using GalaxySelectionSignal =
      QuillBase::Signal<void (*)(std::int32_t, std::int32_t, std::int32_t, const FarlaneBase::SolarSystemRecord*)>;

  TutorialTipbox();
  ~TutorialTipbox();
  TutorialTipbox(const TutorialTipbox&) = delete;
  TutorialTipbox& operator=(const TutorialTipbox&) = delete;

  // When a game starts. Options and their folder may be null (no choice is then kept).
  void init(VScaleformMovieInstance* movie, FarlaneBase::GameWorld& world, OptionsManager* options,
            const std::string* optionsFolder);
  void disconnect();
  // The solar map's picks: a planet's and a traveller's tips.
  void connectInput(InputManager& input);
  // The galaxy map's system choices.
  void connectGalaxyMap(GalaxySelectionSignal& systemSelected);

  void onMovieCall(VOnExternalInterfaceCall& call);
  void showClipboardPageTips(std::int32_t page, bool append);
  void onCrewStateChanged(FarlaneBase::CrewMember* member, std::uint32_t previous, std::uint32_t state);
  void onSpaceFightStarted();
  void onPlanetPicked(Planet* planet);
  void onTravellerPicked(SolarTravellerMarker* traveller);
  void onGalaxySystemSelected(std::int32_t x, std::int32_t y, std::int32_t index,
                              const FarlaneBase::SolarSystemRecord* record);
  void onEnemyHail();
  void showTipbox(const std::string& topic, const std::string& page, const std::string& button, float x, float y);
  void hideTipbox();

  float getAdvanceDelay() const { return mAdvanceDelay; }
  std::int32_t getClipboardPage() const { return mClipboardPage; }

private:
  void showTip(std::int32_t topic, bool append);
  void clearTips();
  void onRealTime(float seconds);
  void onNotificationAdded(const FarlaneBase::Notification* notification);
  void onDocked(FarlaneBase::PlanetaryObject* planet);
  void onHour(double gameTime);
  void onRoomDestroyed(FarlaneBase::Room* room);
  void onTipboxOk(const VOnExternalInterfaceCall& call);

  VScaleformMovieInstance* mMovie = nullptr;
  FarlaneBase::GameWorld* mWorld = nullptr;
  OptionsManager* mOptions = nullptr;
  const std::string* mOptionsFolder = nullptr;
  std::int32_t mClipboardPage = 0;
  float mAdvanceDelay = 0.0f;
  bool mRoomNearBreakdown = false;  // at the last hourly look

  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{MovieCallPriority};
  QuillBase::Callback<void (*)(const std::string&, const std::string&, const std::string&, float, float)> mShowCallback{0};
  QuillBase::Callback<void (*)()> mClearedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::CrewMember*, std::uint32_t, std::uint32_t)> mCrewStateCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Notification*)> mNotificationCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mDockedCallback{0};
  QuillBase::Callback<void (*)()> mFightCallback{0};
  QuillBase::Callback<void (*)(float)> mRealTimeCallback{0};
  QuillBase::Callback<void (*)(Planet*)> mPlanetPickedCallback{0};
  QuillBase::Callback<void (*)(SolarTravellerMarker*)> mTravellerPickedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, std::int32_t, const FarlaneBase::SolarSystemRecord*)>
      mGalaxySelectedCallback{0};
  QuillBase::Callback<void (*)()> mHailCallback{0};
  QuillBase::Callback<void (*)(double)> mHourCallback{0};
  // After the ship's notification of the room (priority 0), whose tip replaces the queue.
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomDestroyedCallback{-1};
};

}  // namespace Quill::Farlane
