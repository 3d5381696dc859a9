#pragma once
// Chooses the music from the game state (menu, station, flight, fight) and gives the music the
// mood of the place the player's ship docks at or leaves. Lives as long as a game.

#include <array>

#include "framework/GameState.h"
#include "framework/QuillRandom.h"
#include "framework/Signal.h"

namespace Quill::FarlaneBase {
class PlanetaryObject;
}

namespace Quill::Farlane {

class MusicManager : public QuillBase::GameStateHolder {
public:
  static constexpr int NoCue = 4;
  static constexpr unsigned int PlaceParameter = 2;
  static constexpr float InnerOrbitRadius = 10000.0f;

  explicit MusicManager(QuillBase::GameStateMachine* stateMachine);

  // Plays the cue of the handler value when it differs from the one playing.
  int onStateChanged(int index) override;
  // The ship entered the planet's orbit.
  void onDocked(FarlaneBase::PlanetaryObject* planet);
  // The ship left orbit towards `target`, a body of the system (null when it heads for a ship:
  // then nothing changes). Inner bodies and outer ones sound different.
  void onUndocked(FarlaneBase::PlanetaryObject* left, FarlaneBase::PlanetaryObject* target);

  QuillBase::QuillRandom mRandom{42};
  const std::array<const char*, 4> mCueNames = {"menu", "spacestation", "flight", "fight"};
  int mCurrent = NoCue;
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mDockedCallback;
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject*)> mUndockedCallback;
};

}  // namespace Quill::Farlane
