#pragma once
// Input devices, headless: the keyboard, the mouse, pad 0 and the touch screen keep the state that
// tests and the launcher's script feed them. The engine closes each frame's input after the scene
// update, so wheel steps and the moved flag count what happened since the previous frame.

#include <array>
#include <string>
#include <vector>

// A device whose controls an input map can read: each control answers a value (0 = at rest).
class IVInputDevice {
public:
  virtual ~IVInputDevice() = default;
  virtual float GetControlValue(unsigned int control) const = 0;
};

// Keyboard: control codes are key codes 0-255.
class VisKey_cl : public IVInputDevice {
public:
  static constexpr unsigned int KeyCount = 256;

  // True while the key is down; a single-hit key answers true only once per press.
  bool IsPressed(unsigned int key);
  // flag != 0 makes the key single-hit.
  void SetSingleHit(unsigned int key, int flag);
  float GetControlValue(unsigned int control) const override;

  void SetKeyDown(unsigned int key, bool down);
  void Reset();

private:
  std::array<bool, KeyCount> mDown{};
  std::array<bool, KeyCount> mSingleHit{};
  std::array<bool, KeyCount> mHitTaken{};
};

// Mouse: position in screen pixels, buttons 0 (left) and 1 (right), wheel in steps.
class VMouse {
public:
  float GetX() const { return mX; }
  float GetY() const { return mY; }
  // The position changed since the previous frame.
  bool HasMoved() const { return mMoved; }
  // Wheel steps since the previous frame, positive away from the user.
  float GetWheelDelta() const { return mWheel; }
  bool IsButtonPressed(int button) const { return button >= 0 && button < 2 && mButtons[button]; }

  void SetPosition(float x, float y);
  void SetButton(int button, bool down);
  void Scroll(float steps) { mWheel += steps; }
  void EndFrame();
  void Reset() { *this = VMouse(); }

private:
  float mX = 0.0f, mY = 0.0f, mWheel = 0.0f;
  bool mMoved = false;
  bool mButtons[2] = {false, false};
};

// Pad 0: every control holds a value, sticks as half-axes 0..1.
class VGamepad : public IVInputDevice {
public:
  static constexpr unsigned int ControlCount = 64;
  float GetControlValue(unsigned int control) const override {
    return control < ControlCount ? mValues[control] : 0.0f;
  }
  void SetControlValue(unsigned int control, float value) {
    if (control < ControlCount) mValues[control] = value;
  }
  void Reset() { mValues.fill(0.0f); }

private:
  std::array<float, ControlCount> mValues{};
};

// Touch screen: numbered touch slots, each active with a position in screen pixels while a finger
// rests on it. Reports nothing until enabled; enabling needs an available device.
class VMultiTouchInput {
public:
  static constexpr int MaxTouchPoints = 10;

  bool IsDeviceAvailable() const { return mAvailable; }
  bool IsEnabled() const { return mEnabled; }
  // False when the device is not available.
  bool SetEnabled(bool enabled);
  int GetMaximumNumberOfTouchPoints() const { return MaxTouchPoints; }
  int GetNumberOfTouchPoints() const;
  bool IsActiveTouch(int index) const;
  float GetTouchPointX(int index) const;
  float GetTouchPointY(int index) const;

  void SetDeviceAvailable(bool available);
  // A finger lands on or moves over slot index; false for a slot outside 0..MaxTouchPoints-1.
  bool SetTouch(int index, float x, float y);
  bool ReleaseTouch(int index);
  void Reset();

private:
  struct Point {
    bool active = false;
    float x = 0.0f, y = 0.0f;
  };
  std::array<Point, MaxTouchPoints> mPoints{};
  bool mAvailable = false;
  bool mEnabled = false;
};

struct VInputOptions {
  // Values whose size is below it read 0.
  float deadZone = 0.0f;
};

// Named triggers, each read from up to a fixed number of alternative device controls.
class VInputMap {
public:
  VInputMap(int triggerCount, int alternativeCount);
  // The alternative's index, or -1 when the trigger is outside the map or has no free alternative.
  int MapTrigger(int trigger, IVInputDevice& device, unsigned int control, const VInputOptions& options = {});
  // The largest value of the trigger's alternatives; 0 for an unmapped trigger.
  float GetTrigger(int trigger) const;
  int GetTriggerCount() const { return mTriggerCount; }

private:
  struct Alternative {
    IVInputDevice* device = nullptr;
    unsigned int control = 0;
    VInputOptions options;
  };
  int mTriggerCount;
  int mAlternativeCount;
  std::vector<Alternative> mAlternatives;
};

// Everything the headless script and tests can do to the devices, in one line of text:
//   mouse-move X Y | mouse-down [BUTTON] | mouse-up [BUTTON] | wheel STEPS
//   key-down CODE | key-up CODE | touch-down SLOT X Y | touch-move SLOT X Y | touch-up SLOT
//   touch-screen on|off  (device available and enabled, or gone)
struct VInputEvent {
  enum class Kind { MouseMove, MouseDown, MouseUp, Wheel, KeyDown, KeyUp, TouchDown, TouchMove, TouchUp, TouchScreen };
  Kind kind = Kind::MouseMove;
  int index = 0;  // button, key code or touch slot
  float x = 0.0f, y = 0.0f;
  bool on = false;

  // False with a reason when the text is no event.
  static bool Parse(const std::string& text, VInputEvent& event, std::string& error);
};

class VInputManager {
public:
  static VisKey_cl& GetKeyboard();
  static VMouse& GetMouse();
  static VGamepad& GetPad(int index);  // only pad 0 exists; every index answers it
  static VMultiTouchInput& GetMultiTouchInput();

  static void Apply(const VInputEvent& event);
  // Called by the engine after each frame's scene update.
  static void EndFrame();
  // Every device back to rest (tests).
  static void ResetAll();
};

namespace Vision {
extern VisKey_cl& Key;
}
