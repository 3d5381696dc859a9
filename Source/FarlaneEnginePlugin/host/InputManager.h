#pragma once
// Turns the mouse, the touch screen and the interface movie's pointer into the game's pointer
// signals: move every frame, press, drag, release, click, zoom, and the two picks of the solar
// view. Input over the interface (as the movie reports it) neither clicks nor zooms the scene.

#include "framework/GameState.h"
#include "framework/Signal.h"

#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"

namespace Quill::Farlane {

class Planet;
class SolarTravellerMarker;

struct InputEvent {
  float x = 0.0f, y = 0.0f;    // pointer position, screen pixels
  float dx = 0.0f, dy = 0.0f;  // movement since the last frame
  float frameTime = 0.0f;
};

// Reduces the touch screen, once per frame, to a one-finger drag or a two-finger pinch.
class QuillMultiTouchInput : public IVisCallbackHandler_cl {
public:
  enum State { Idle = 0, OneFinger = 1, TwoFingers = 2 };

  QuillMultiTouchInput();
  ~QuillMultiTouchInput() override;
  QuillMultiTouchInput(const QuillMultiTouchInput&) = delete;
  QuillMultiTouchInput& operator=(const QuillMultiTouchInput&) = delete;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // Ahead of the game's own update listeners, so a frame's touches count in that frame.
  int64_t GetCallbackSortingKey(VCallback*) override { return -1; }

  float pinchDistance = 0.0f;
  float pinchDelta = 0.0f;
  float screenDiagonal = 0.0f;
  float pinchCentreX = 0.0f, pinchCentreY = 0.0f;
  float touchX = 0.0f, touchY = 0.0f;
  float dragX = 0.0f, dragY = 0.0f;
  int state = Idle;
};

// What the solar-view pick needs of the running game: its state machine, its solar map's and its
// traveller-marker pool's nearest-object searches (radius, x, y -> object or null). The game
// manager hands one over while a game runs; without one the pick is skipped.
struct SolarViewPickSource {
  const QuillBase::GameStateMachine* states = nullptr;
  QuillBase::Delegate<Planet* (*)(float, float, float)> findNearestPlanet;
  QuillBase::Delegate<SolarTravellerMarker* (*)(float, float, float)> findNearestMarker;
};

class InputManager : public IVisCallbackHandler_cl {
public:
  static constexpr const char* CursorTexturePath = "textures/general/cursor.tga";
  // Presses that end within this many pixels of where they began are clicks.
  static constexpr float ClickDistance = 5.0f;
  // A shown tooltip hides once the pointer is this many pixels away from where it appeared.
  static constexpr float TooltipDistance = 10.0f;
  static constexpr float WheelZoomStep = 0.075f;
  static constexpr float NearPickRadius = 1000.0f;
  static constexpr float FarPickRadius = 2500.0f;

  InputManager();
  ~InputManager() override;
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  void update(float frameTime);
  void onMovieCall(VOnExternalInterfaceCall& call);
  bool isOverGui(float x, float y);
  // The drawn cursor, in the overlay pass while it is registered on the render hook.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The interface movie for hit tests and tooltips; null when none is loaded.
  void setMovie(VScaleformMovieInstance* movie) { mMovie = movie; }
  // The options turn the drawn cursor on while the system cursor is hidden.
  void setCursorDrawing(bool on);
  bool isCursorDrawing() const;
  void setSolarViewPickSource(const SolarViewPickSource* source) { mPickSource = source; }

  const VInputMap& getInputMap() const { return mInputMap; }
  const QuillMultiTouchInput& getTouch() const { return mTouch; }
  float getPointerX() const { return mCurrentX; }
  float getPointerY() const { return mCurrentY; }
  bool isPressed() const { return mPressed; }
  bool isDragging() const { return mDragging; }
  bool isTooltipShown() const { return mTooltipShown; }

  QuillBase::Signal<void (*)(InputEvent*)> mMoveSignal;
  QuillBase::Signal<void (*)(InputEvent*)> mDragSignal;
  QuillBase::Signal<void (*)(float, float, float)> mZoomSignal;
  QuillBase::Signal<void (*)(InputEvent*)> mClickSignal;
  QuillBase::Signal<void (*)(InputEvent*)> mPressSignal;
  QuillBase::Signal<void (*)(InputEvent*)> mReleaseSignal;
  QuillBase::Signal<void (*)(Planet*)> mPlanetPickedSignal;
  QuillBase::Signal<void (*)(SolarTravellerMarker*)> mTravellerPickedSignal;

private:
  void pickInSolarView(float x, float y);

  bool mOverGui = false;
  bool mPressed = false;
  bool mDragging = false;
  float mPressX = 0.0f, mPressY = 0.0f;
  QuillMultiTouchInput mTouch;
  float mLastX = 0.0f, mLastY = 0.0f;
  float mCurrentX = 0.0f, mCurrentY = 0.0f;
  VInputMap mInputMap{7, 2};
  VScaleformMovieInstancePtr mMovie;
  bool mTooltipShown = false;
  float mTooltipX = 0.0f, mTooltipY = 0.0f;
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{0};
  VTextureObjectPtr mCursorTexture;
  const SolarViewPickSource* mPickSource = nullptr;
  // How the movies took their cursor before this manager fed it; given back at its end.
  bool mMoviesHandledCursor = true;
  bool mMoviesAbsoluteCursor = false;
};

}  // namespace Quill::Farlane
