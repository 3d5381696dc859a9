/*
 * Ties the ship ambience to game-state rules and to zoom input. The constructor registers four
 * rules that give sets of game states a value. onStateChanged turns each new value into a loudness
 * factor, mutes or opens the category and fades the engine and alarm loops. onZoom rescales the
 * same volume while the ship view is committed. The loops exist only once initSounds has run, so
 * every step checks them for null first.
 */
#include "presentation/AtmoSounds.h"

#include "presentation/GameStateCamera.h"

#include <algorithm>

namespace Quill::Farlane {

namespace {
using QuillBase::GameStateBits;
using GS = QuillBase::GameState;

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
}  // namespace

AtmoSounds::AtmoSounds(QuillBase::GameStateMachine& machine, ZoomInput* zoomInput, const GameStateCamera* camera)
    : QuillBase::GameStateHolder(&machine), mMachine(&machine), mZoomInput(zoomInput), mCamera(camera) {
  // clang-format off
  // states                                                           value            default
  addRule(GameStateBits::Of({GS::PlayerShipDocked, GS::ShipView}),                Value::Docked, false);
  addRule(GameStateBits::Of({GS::CataportView, GS::PlayerShipDockedAtCataport}),  Value::Docked, false);
  addRule(GameStateBits::Of({GS::PlayerShipFlying, GS::ShipView}),                Value::Flying, false);
  addRule(GameStateBits::Of({GS::PlayerShipFlying, GS::ShipView, GS::SpaceFight}), Value::Fight, false);
  // clang-format on
  mZoomCallback.bind<&AtmoSounds::onZoom>(this);
}

AtmoSounds::~AtmoSounds() {
  mEngine.reset();
  mAlarm.reset();
  mZoomCallback.disconnectAll();
}

void AtmoSounds::initSounds() {
  if (mZoomInput) mZoomCallback.connect(*mZoomInput);
  mFactor = DockedFactor;
  mEngine = std::make_unique<FadingSoundEvent>(EngineEvent, EventFlags);
  mAlarm = std::make_unique<FadingSoundEvent>(AlarmEvent, EventFlags);
  VFmodManager::GlobalManager().GetEventSystem()->getCategory(Category, &mCategory);
  for (FadingSoundEvent* loop : {mEngine.get(), mAlarm.get()}) {
    if (!loop->mEvent) continue;
    loop->fullVolume = 0.0f;
    loop->mEvent->SetVolume(0.0f);
  }
}

float AtmoSounds::volumeBase() const { return 0.3f + 0.7f * (mCamera ? mCamera->shipViewZoom() : 0.0f); }

int AtmoSounds::onStateChanged(int value) {
  // A repeated value returns before any fade, so a repeated notification does not restart a fade.
  if (value == mValue) return value;
  bool muted = true;
  // Docked keeps the category muted but still fades the engine in further down. Silent, and any
  // unknown value, fades both loops out and mutes the category.
  switch (value) {
    case Value::Docked:
      mFactor = DockedFactor;
      break;
    case Value::Flying:
    case Value::Fight:
      mFactor = FlyingFactor;
      muted = false;
      break;
    default:
      if (mEngine) mEngine->fadeOut();
      if (mAlarm) mAlarm->fadeOut();
      break;
  }
  if (mCategory) mCategory->setMute(muted);
  mValue = value;
  if (value >= Value::Docked && value <= Value::Fight) {
    const float volume = mFactor * volumeBase();
    if (mEngine) mEngine->fullVolume = clamp01(volume);
    // The alarm's fullVolume changes only in Fight; otherwise it keeps the volume of the last
    // fight.
    if (value == Value::Fight && mAlarm) mAlarm->fullVolume = clamp01(volume);
    if (mCategory) mCategory->setVolume(clamp01(volume));
    if (mEngine) mEngine->fadeIn();
  }
  // The alarm fades in only in Fight; Docked and Flying fade it out as well.
  if (mAlarm) {
    if (value == Value::Fight)
      mAlarm->fadeIn();
    else
      mAlarm->fadeOut();
  }
  return value;
}

void AtmoSounds::onZoom(float /*step*/, float /*x*/, float /*y*/) {
  // Outside a committed ship view only the category is silenced; the loops keep their volumes.
  if (!mMachine || !mMachine->isCommitted(GS::ShipView)) {
    if (mCategory) mCategory->setVolume(0.0f);
    return;
  }
  const float volume = clamp01(mFactor * volumeBase());
  // A silent ship view (the hyper tunnel) keeps its loops faded out: zooming must not wake them.
  const bool playing = mValue >= Value::Docked && mValue <= Value::Fight;
  // A null entry skips a loop: the engine is skipped when the value is silent, and the alarm is
  // skipped outside a fight.
  for (FadingSoundEvent* loop : {playing ? mEngine.get() : nullptr, mValue == Value::Fight ? mAlarm.get() : nullptr}) {
    if (!loop) continue;
    loop->fullVolume = volume;
    if (loop->mEvent) loop->mEvent->SetVolume(volume);
  }
  if (mCategory) mCategory->setVolume(volume);
}

}  // namespace Quill::Farlane
