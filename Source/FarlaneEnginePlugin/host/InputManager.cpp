/*
 * Turns touch, mouse, keyboard and pad input into camera triggers and signals.
 * QuillMultiTouchInput follows up to two touches at each scene update as a three-state machine:
 * idle, a one-finger drag or a two-finger pinch. Each frame, InputManager::update reads that state
 * or the mouse and feeds the cursor to the Scaleform movies. It then raises the press, drag,
 * click, release, move and zoom signals. A click in the solar view casts a ray onto the plane z =
 * 0 to pick a planet or a traveller marker. The constructor takes over the movies' cursor
 * handling, and the destructor gives it back.
 */
#include "host/InputManager.h"

#include "host/Game.h"

#include "Platform/engine/Renderer.h"

#include <cmath>

namespace Quill::Farlane {

namespace {

// Camera triggers (1-4 pan, 5-6 zoom): keyboard control, pad 0 control.
struct TriggerBinding {
  int trigger;
  unsigned int key;
  unsigned int padControl;
  float padDeadZone;
};
// Each trigger is bound to a keyboard key and to a pad 0 control; the four pan controls ignore
// stick deflection below 0.25, and the zoom controls have no dead zone.
constexpr TriggerBinding kTriggerBindings[] = {
    {1, 157, 7, 0.25f}, {2, 158, 8, 0.25f}, {3, 159, 9, 0.25f},
    {4, 160, 10, 0.25f}, {5, 142, 26, 0.0f}, {6, 137, 27, 0.0f},
};

constexpr const char* kIsGuiElementAtPos = "_root.guiManager.isGUIElementAtPos";
constexpr const char* kHideTooltip = "_root.guiManager.hideTooltip";

float squaredDistance(float ax, float ay, float bx, float by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

}  // namespace

// ---- touch ----

QuillMultiTouchInput::QuillMultiTouchInput() {
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  const float width = static_cast<float>(Vision::Video.GetXRes());
  const float height = static_cast<float>(Vision::Video.GetYRes());
  // The diagonal scales pinch deltas; a 1920 by 1080 screen gives about 2202.9.
  screenDiagonal = std::sqrt(width * width + height * height);
  VMultiTouchInput& touch = VInputManager::GetMultiTouchInput();
  if (touch.IsDeviceAvailable()) touch.SetEnabled(true);
}

QuillMultiTouchInput::~QuillMultiTouchInput() { Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this); }

void QuillMultiTouchInput::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the scene-begin callback advances the state; other senders are ignored.
  if (!data || data->m_pSender != &Vision::Callbacks.OnUpdateSceneBegin) return;
  const VMultiTouchInput& touch = VInputManager::GetMultiTouchInput();
  int found[2] = {-1, -1};
  int foundCount = 0;
  // Takes the first two active touch slots in index order and stops looking after two.
  for (int i = 0; i < touch.GetMaximumNumberOfTouchPoints() && foundCount < 2; ++i)
    if (touch.IsActiveTouch(i)) found[foundCount++] = i;
  // The device's own count can differ from the slots found; a pinch needs both a count of 2 and
  // two found slots.
  const int n = touch.GetNumberOfTouchPoints();
  const bool hasA = foundCount >= 1, hasB = foundCount >= 2;
  const float ax = hasA ? touch.GetTouchPointX(found[0]) : 0.0f, ay = hasA ? touch.GetTouchPointY(found[0]) : 0.0f;
  const float bx = hasB ? touch.GetTouchPointX(found[1]) : 0.0f, by = hasB ? touch.GetTouchPointY(found[1]) : 0.0f;

  switch (state) {
    case Idle:
      // From Idle, exactly two touches start a pinch with zero delta; otherwise one touch starts a
      // drag with zero delta, so the first frame never moves the view.
      if (n == 2 && hasA && hasB) {
        pinchDistance = std::sqrt(squaredDistance(ax, ay, bx, by));
        pinchDelta = 0.0f;
        pinchCentreX = (ax + bx) * 0.5f;
        pinchCentreY = (ay + by) * 0.5f;
        state = TwoFingers;
      } else if (hasA) {
        touchX = ax;
        touchY = ay;
        dragX = dragY = 0.0f;
        state = OneFinger;
      }
      break;
    case OneFinger:
      // A second finger or a lift ends the drag through Idle, so switching from a drag to a pinch
      // takes one frame with no movement.
      if (hasA && n != 2) {
        dragX = ax - touchX;
        dragY = ay - touchY;
        touchX = ax;
        touchY = ay;
      } else {
        dragX = dragY = 0.0f;
        state = Idle;
      }
      break;
    case TwoFingers:
      if (n == 2 && hasA && hasB) {
        const float d = std::sqrt(squaredDistance(ax, ay, bx, by));
        // The delta is twice the change in distance: fingers going from 300 to 310 apart give 20.
        pinchDelta = 2.0f * (d - pinchDistance);
        pinchDistance = d;
        pinchCentreX = (ax + bx) * 0.5f;
        pinchCentreY = (ay + by) * 0.5f;
      } else {
        state = Idle;
      }
      break;
  }
}

// ---- input manager ----

InputManager::InputManager() {
  mMovieCallback.bind<&InputManager::onMovieCall>(this);
  mMovieCallback.connect(Game::ScaleformSignal);
  VisKey_cl& keyboard = VInputManager::GetKeyboard();
  VGamepad& pad = VInputManager::GetPad(0);
  for (const TriggerBinding& b : kTriggerBindings) {
    mInputMap.MapTrigger(b.trigger, keyboard, b.key);
    VInputOptions options;
    options.deadZone = b.padDeadZone;
    mInputMap.MapTrigger(b.trigger, pad, b.padControl, options);
  }
  VScaleformManager& movies = VScaleformManager::GlobalManager();
  // The manager's previous cursor settings are kept for the destructor to restore.
  mMoviesHandledCursor = movies.GetHandleCursorInput();
  mMoviesAbsoluteCursor = movies.IsAbsoluteCursorPositioning();
  // The manager stops reading the cursor itself; update hands it the position each frame through
  // SetCursorPos.
  movies.SetAbsoluteCursorPositioning(true);
  movies.SetHandleCursorInput(false);
  mCursorTexture = Vision::TextureManager.Load2DTexture(CursorTexturePath);
}

InputManager::~InputManager() {
  // The render hook is dropped in case cursor drawing was still on.
  Vision::Callbacks.OnRenderHook.DeregisterCallback(this);
  // Nobody feeds the movies' cursor any more: they follow the mouse again.
  VScaleformManager& movies = VScaleformManager::GlobalManager();
  movies.SetHandleCursorInput(mMoviesHandledCursor);
  movies.SetAbsoluteCursorPositioning(mMoviesAbsoluteCursor);
}

void InputManager::setCursorDrawing(bool on) {
  if (on) Vision::Callbacks.OnRenderHook.RegisterCallback(this);
  else Vision::Callbacks.OnRenderHook.DeregisterCallback(this);
}

bool InputManager::isCursorDrawing() const { return Vision::Callbacks.OnRenderHook.IsRegistered(this); }

void InputManager::onMovieCall(VOnExternalInterfaceCall& call) {
  if (call.m_sMethodName == "isMouseOver") {
    // Only a bool first argument changes mOverGui; any other call keeps the last answer.
    if (call.m_iArgCount >= 1 && call.m_pArgs && call.m_pArgs[0].IsBool()) mOverGui = call.m_pArgs[0].GetBool();
  } else if (call.m_sMethodName == "ShowTooltip") {
    mTooltipShown = true;
    // The tooltip is anchored where the cursor is now; update hides it once the cursor moves more
    // than TooltipDistance from this point.
    mTooltipX = mCurrentX;
    mTooltipY = mCurrentY;
  }
}

bool InputManager::isOverGui(float x, float y) {
  // Without a movie, or when the movie's answer is not a bool, the last isMouseOver report
  // decides.
  if (!mMovie) return mOverGui;
  VScaleformValue args[2] = {VScaleformValue(x), VScaleformValue(y)};
  VScaleformValue answer = mMovie->Invoke(kIsGuiElementAtPos, args, 2);
  return answer.IsBool() ? answer.GetBool() : mOverGui;
}

void InputManager::update(float frameTime) {
  const VMouse& mouse = VInputManager::GetMouse();
  const float width = static_cast<float>(Vision::Video.GetXRes());
  const float height = static_cast<float>(Vision::Video.GetYRes());
  bool pressed = false;
  float dx = 0.0f, dy = 0.0f;

  // Only one source sets position and deltas per frame, in this order: a one-finger drag, then a
  // pinch (which moves nothing), then mouse movement.
  if (mTouch.state == QuillMultiTouchInput::OneFinger) {
    pressed = true;
    mCurrentX = mTouch.touchX;
    mCurrentY = mTouch.touchY;
    dx = mTouch.dragX;
    dy = mTouch.dragY;
  } else if (mTouch.state == QuillMultiTouchInput::TwoFingers) {
    // Without a screen size at start-up there is no scale for the pinch; better no zoom than an infinite one.
    if (mTouch.screenDiagonal > 0.0f)
      mZoomSignal.emit(mTouch.pinchDelta / mTouch.screenDiagonal, width * 0.5f - mTouch.pinchCentreX,
                       height * 0.5f - mTouch.pinchCentreY);
  } else if (mouse.HasMoved()) {
    mCurrentX = mouse.GetX();
    mCurrentY = mouse.GetY();
    // The mouse delta is measured from the position stored at the end of every update, touch
    // frames included.
    dx = mCurrentX - mLastX;
    dy = mCurrentY - mLastY;
  }

  const float wheel = mouse.GetWheelDelta();
  // The wheel zooms about the cursor's offset from the screen centre, unless the cursor is over
  // the interface.
  if (wheel != 0.0f && !isOverGui(mCurrentX, mCurrentY))
    mZoomSignal.emit(wheel * WheelZoomStep, width * 0.5f - mCurrentX, height * 0.5f - mCurrentY);

  if (mouse.IsButtonPressed(0) || mouse.IsButtonPressed(1)) pressed = true;

  // The last flag passes the right button alone; `pressed` includes a touch and either mouse
  // button.
  VScaleformManager::GlobalManager().SetCursorPos(mCurrentX, mCurrentY, wheel, pressed, mouse.IsButtonPressed(1));
  mLastX = mCurrentX;
  mLastY = mCurrentY;

  InputEvent event{mCurrentX, mCurrentY, dx, dy, frameTime};
  if (pressed) {
    // Drag is raised only from the second pressed frame on, because mDragging is set after this
    // check; a press that starts over the interface never drags.
    if (mDragging) mDragSignal.emit(&event);
    if (!mPressed) {
      mPressX = mCurrentX;
      mPressY = mCurrentY;
      mDragging = !isOverGui(mCurrentX, mCurrentY);
      mPressSignal.emit(&event);
    }
    mPressed = true;
  } else if (mPressed) {
    // A click needs a press that started outside the interface and a release within ClickDistance
    // of the press point; release is raised either way.
    if (!isOverGui(mPressX, mPressY) &&
        squaredDistance(mPressX, mPressY, mCurrentX, mCurrentY) < ClickDistance * ClickDistance) {
      mClickSignal.emit(&event);
      // Picking also needs a pick source with states, and the SolarView state set.
      if (mPickSource && mPickSource->states && mPickSource->states->current.test(QuillBase::GameState::SolarView))
        pickInSolarView(mCurrentX, mCurrentY);
    }
    mReleaseSignal.emit(&event);
    mPressed = false;
    mDragging = false;
  }

  mMoveSignal.emit(&event);
  if (mTooltipShown &&
      squaredDistance(mTooltipX, mTooltipY, mCurrentX, mCurrentY) > TooltipDistance * TooltipDistance) {
    if (mMovie) mMovie->Invoke(kHideTooltip);
    mTooltipShown = false;
    mTooltipX = mTooltipY = 0.0f;
  }
}

void InputManager::pickInSolarView(float x, float y) {
  VisContextCamera_cl* camera = VisRenderer_cl::GetMainRenderContext()->GetCamera();
  hkvVec3 dir;
  // A ray parallel to the plane z = 0, or a screen position with no direction, picks nothing.
  if (!camera->GetTraceDirFromScreenPos(x, y, dir) || dir.z == 0.0f) return;
  const hkvVec3& origin = camera->GetPosition();
  // t solves origin.z + dir.z * t = 0: a camera at z 100 with dir.z -0.5 gives t 200.
  const float t = -origin.z / dir.z;
  if (t < 0.0f) return;  // the ray leaves the plane behind
  const float hitX = origin.x + dir.x * t;
  const float hitY = origin.y + dir.y * t;
  // The near radius is tried before the far one, and at each radius a planet wins over a marker.
  for (float radius : {NearPickRadius, FarPickRadius}) {
    if (Planet* planet = mPickSource->findNearestPlanet(radius, hitX, hitY)) {
      mPlanetPickedSignal.emit(planet);
      return;
    }
    if (SolarTravellerMarker* marker = mPickSource->findNearestMarker(radius, hitX, hitY)) {
      mTravellerPickedSignal.emit(marker);
      return;
    }
  }
}

void InputManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vision::Callbacks.OnRenderHook || !mCursorTexture) return;
  // Drawing only at the overlay entry puts the cursor above the scene; the quad is the texture's
  // pixel size, with its top-left corner at the cursor position read back from the manager.
  if (static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntryConst != VRH_OVERLAY) return;
  float x = 0.0f, y = 0.0f;
  VScaleformManager::GlobalManager().GetCursorPos(x, y);
  Vision::Renderer2D.DrawTexturedQuad(x, y, x + static_cast<float>(mCursorTexture->GetTextureWidth()),
                                      y + static_cast<float>(mCursorTexture->GetTextureHeight()),
                                      mCursorTexture.get(), 0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace Quill::Farlane
