#pragma once
// The ambience of the player's ship while its view is open: the engine loop when docked or
// flying, the alarm loop on top in a space fight, and the positioned 3-D sound category opened or
// silenced. The closer the ship view is zoomed in, the louder the ambience. The loops only ever
// fade: a faded-out loop keeps playing silently, so the next fade-in picks it up where it is.

#include "framework/GameState.h"
#include "framework/Signal.h"
#include "host/FadingSoundEvent.h"
#include "host/GamePresentation.h"

#include "Platform/sound/Fmod.h"

#include <cstdint>
#include <memory>

namespace Quill::Farlane {

class GameStateCamera;

class AtmoSounds : public QuillBase::GameStateHolder, public AtmosphereSoundPresenter {
public:
  static constexpr const char* EngineEvent = "rooms/engine";
  static constexpr const char* AlarmEvent = "ambient/alarm";
  static constexpr const char* Category = "sfx/3d";
  static constexpr int EventFlags = 4;
  static constexpr float DockedFactor = 0.8f;
  static constexpr float FlyingFactor = 1.0f;

  struct Value {
    enum Enum : std::int32_t { Silent = 0, Docked = 1, Flying = 2, Fight = 3 };
  };

  using ZoomInput = QuillBase::Signal<void (*)(float, float, float)>;

  // The camera gives the ship view's zoom; it must join the zoom input before initSounds does.
  AtmoSounds(QuillBase::GameStateMachine& machine, ZoomInput* zoomInput, const GameStateCamera* camera);
  ~AtmoSounds() override;

  // AtmosphereSoundPresenter: joins the zoom input and makes both loops, silent.
  void initSounds() override;
  int onStateChanged(int value) override;
  void onZoom(float step, float x, float y);

  // 0.3 at zoom 0 to 1.0 fully zoomed in.
  float volumeBase() const;
  std::int32_t value() const { return mValue; }
  float factor() const { return mFactor; }
  FadingSoundEvent* engineLoop() const { return mEngine.get(); }
  FadingSoundEvent* alarmLoop() const { return mAlarm.get(); }
  FMOD::EventCategory* category() const { return mCategory; }

private:
  QuillBase::GameStateMachine* mMachine;
  ZoomInput* mZoomInput;
  const GameStateCamera* mCamera;
  std::int32_t mValue = Value::Silent;
  float mFactor = DockedFactor;
  std::unique_ptr<FadingSoundEvent> mEngine;
  std::unique_ptr<FadingSoundEvent> mAlarm;
  FMOD::EventCategory* mCategory = nullptr;
  QuillBase::Callback<void (*)(float, float, float)> mZoomCallback{0};
};

}  // namespace Quill::Farlane
