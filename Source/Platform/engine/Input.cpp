/*
 * Keeps headless input state for one keyboard, mouse, pad and touch screen in file-scope objects,
 * which VInputManager hands out and changes. Text events parsed by VInputEvent::Parse reach the
 * devices through Apply. VInputMap reads triggers from the control values of any IVInputDevice. A
 * single-hit key press is used up by IsPressed and rearmed by the next key-down transition. The
 * mouse's moved flag and wheel sum last until EndFrame.
 */
#include "Platform/engine/Input.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

// ---- keyboard ----

bool VisKey_cl::IsPressed(unsigned int key) {
  if (key >= KeyCount || !mDown[key]) return false;
  // A key that is not single-hit answers true on every query while it is down.
  if (!mSingleHit[key]) return true;
  if (mHitTaken[key]) return false;
  // The first query of this press uses up the hit, so later calls answer false until SetKeyDown
  // sees a fresh press.
  mHitTaken[key] = true;
  return true;
}

void VisKey_cl::SetSingleHit(unsigned int key, int flag) {
  if (key < KeyCount) mSingleHit[key] = flag != 0;
}

float VisKey_cl::GetControlValue(unsigned int control) const {
  // Reads the raw down state: single-hit is ignored and no hit is used up.
  return control < KeyCount && mDown[control] ? 1.0f : 0.0f;
}

// A repeated key-down while the key is held does not rearm a single-hit key, because only a change
// from up to down clears mHitTaken.
void VisKey_cl::SetKeyDown(unsigned int key, bool down) {
  if (key >= KeyCount) return;
  // A new press may be taken again.
  if (down && !mDown[key]) mHitTaken[key] = false;
  mDown[key] = down;
}

void VisKey_cl::Reset() {
  mDown.fill(false);
  // Reset also drops the single-hit settings, not just the key states.
  mSingleHit.fill(false);
  mHitTaken.fill(false);
}

// ---- mouse ----

void VMouse::SetPosition(float x, float y) {
  // The flag is raised only by an actual change, so setting the same position again leaves it as
  // it was.
  if (x != mX || y != mY) mMoved = true;
  mX = x;
  mY = y;
}

void VMouse::SetButton(int button, bool down) {
  if (button >= 0 && button < 2) mButtons[button] = down;
}

void VMouse::EndFrame() {
  // Only per-frame values clear here; position and buttons persist.
  mMoved = false;
  mWheel = 0.0f;
}

// ---- touch screen ----

bool VMultiTouchInput::SetEnabled(bool enabled) {
  // Disabling always succeeds, but enabling needs SetDeviceAvailable(true) first.
  if (enabled && !mAvailable) return false;
  mEnabled = enabled;
  return true;
}

int VMultiTouchInput::GetNumberOfTouchPoints() const {
  // A disabled screen reports 0 touches even though slots set through SetTouch are kept.
  if (!mEnabled) return 0;
  int n = 0;
  for (const Point& p : mPoints) n += p.active ? 1 : 0;
  return n;
}

bool VMultiTouchInput::IsActiveTouch(int index) const {
  return mEnabled && index >= 0 && index < MaxTouchPoints && mPoints[index].active;
}

float VMultiTouchInput::GetTouchPointX(int index) const { return IsActiveTouch(index) ? mPoints[index].x : 0.0f; }
float VMultiTouchInput::GetTouchPointY(int index) const { return IsActiveTouch(index) ? mPoints[index].y : 0.0f; }

void VMultiTouchInput::SetDeviceAvailable(bool available) {
  // A device that goes away takes its touches and its enabled state with it.
  if (!available) Reset();
  mAvailable = available;
}

bool VMultiTouchInput::SetTouch(int index, float x, float y) {
  if (index < 0 || index >= MaxTouchPoints) return false;
  // Slots are recorded whether or not the device is available or enabled.
  mPoints[index] = {true, x, y};
  return true;
}

bool VMultiTouchInput::ReleaseTouch(int index) {
  if (index < 0 || index >= MaxTouchPoints) return false;
  mPoints[index].active = false;
  return true;
}

void VMultiTouchInput::Reset() {
  mPoints.fill({});
  // Reset also marks the device unavailable, so a later enable needs SetDeviceAvailable(true)
  // again.
  mAvailable = false;
  mEnabled = false;
}

// ---- input map ----

VInputMap::VInputMap(int triggerCount, int alternativeCount)
    : mTriggerCount(triggerCount > 0 ? triggerCount : 0),
      mAlternativeCount(alternativeCount > 0 ? alternativeCount : 0),
      mAlternatives(static_cast<size_t>(mTriggerCount) * static_cast<size_t>(mAlternativeCount)) {}

int VInputMap::MapTrigger(int trigger, IVInputDevice& device, unsigned int control, const VInputOptions& options) {
  if (trigger < 0 || trigger >= mTriggerCount) return -1;
  for (int a = 0; a < mAlternativeCount; ++a) {
    // Slots are stored row by row: with 3 alternatives, trigger 2 owns slots 6, 7 and 8.
    Alternative& slot = mAlternatives[static_cast<size_t>(trigger * mAlternativeCount + a)];
    // Occupied slots are skipped, and mapping the same control twice takes two slots. No code
    // shown frees a slot, so a full trigger keeps returning -1.
    if (slot.device) continue;
    slot = {&device, control, options};
    return a;
  }
  return -1;
}

float VInputMap::GetTrigger(int trigger) const {
  if (trigger < 0 || trigger >= mTriggerCount) return 0.0f;
  float best = 0.0f;
  for (int a = 0; a < mAlternativeCount; ++a) {
    const Alternative& slot = mAlternatives[static_cast<size_t>(trigger * mAlternativeCount + a)];
    if (!slot.device) continue;
    float v = slot.device->GetControlValue(slot.control);
    // The dead zone is applied to each alternative with its own options.
    if (std::fabs(v) < slot.options.deadZone) v = 0.0f;
    // Keeps the largest magnitude with its sign, and the strict > lets the earlier alternative win
    // ties: 0.3 and -0.8 give -0.8.
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

// ---- script form ----

bool VInputEvent::Parse(const std::string& text, VInputEvent& event, std::string& error) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) {
    error = "input event expected";
    return false;
  }
  struct Form {
    const char* name;
    Kind kind;
    const char* args;  // i = integer, f = number, b = on/off; a trailing '?' makes the last optional
  };
  static const Form forms[] = {
      {"mouse-move", Kind::MouseMove, "ff"}, {"mouse-down", Kind::MouseDown, "i?"},
      {"mouse-up", Kind::MouseUp, "i?"},     {"wheel", Kind::Wheel, "f"},
      {"key-down", Kind::KeyDown, "i"},      {"key-up", Kind::KeyUp, "i"},
      {"touch-down", Kind::TouchDown, "iff"}, {"touch-move", Kind::TouchMove, "iff"},
      {"touch-up", Kind::TouchUp, "i"},      {"touch-screen", Kind::TouchScreen, "b"},
  };
  const Form* form = nullptr;
  for (const Form& f : forms)
    if (words[0] == f.name) form = &f;
  if (!form) {
    error = "unknown input event \"" + words[0] + "\"";
    return false;
  }
  std::string pattern = form->args;
  // For "i?", pattern becomes "i" with optional set, so the one value may be left out.
  bool optional = !pattern.empty() && pattern.back() == '?';
  if (optional) pattern.pop_back();
  size_t given = words.size() - 1;
  // "mouse-down" with no value has given 0 against a size of 1, which is allowed as optional, so
  // index stays 0. "touch-down 1 2" has given 2 against 3 and fails with "touch-down takes 3
  // value(s)".
  if (given > pattern.size() || (given < pattern.size() && !(optional && given + 1 == pattern.size()))) {
    error = words[0] + " takes " + (optional ? "at most " : "") + std::to_string(pattern.size()) + " value(s)";
    return false;
  }
  VInputEvent e;
  e.kind = form->kind;
  std::vector<float> numbers;
  for (size_t i = 0; i < given; ++i) {
    const std::string& w = words[i + 1];
    char* stop = nullptr;
    // Cleared before parsing each word, because strtol sets errno only on overflow and never
    // clears it.
    errno = 0;
    if (pattern[i] == 'b') {
      if (w != "on" && w != "off") {
        error = "expected on or off, found \"" + w + "\"";
        return false;
      }
      e.on = w == "on";
    } else if (pattern[i] == 'i') {
      long v = std::strtol(w.c_str(), &stop, 10);
      // The *stop check rejects trailing text such as "12a". The 0-255 range matches
      // VisKey_cl::KeyCount.
      if (*stop != '\0' || errno == ERANGE || v < 0 || v > 255) {
        error = "expected a whole number 0-255, found \"" + w + "\"";
        return false;
      }
      e.index = static_cast<int>(v);
    } else {
      float v = std::strtof(w.c_str(), &stop);
      // isfinite rejects "inf", "nan" and values that overflow to infinity.
      if (*stop != '\0' || !std::isfinite(v)) {
        error = "expected a number, found \"" + w + "\"";
        return false;
      }
      numbers.push_back(v);
    }
  }
  // Numbers fill x and then y in order, so the single value of wheel lands in x.
  if (!numbers.empty()) e.x = numbers[0];
  if (numbers.size() > 1) e.y = numbers[1];
  // These per-kind limits run after parsing: "mouse-down 2" passes the 0-255 check but fails here.
  if ((e.kind == Kind::MouseDown || e.kind == Kind::MouseUp) && e.index > 1) {
    error = "mouse buttons are 0 and 1";
    return false;
  }
  if ((e.kind == Kind::TouchDown || e.kind == Kind::TouchMove || e.kind == Kind::TouchUp) &&
      e.index >= VMultiTouchInput::MaxTouchPoints) {
    error = "touch slots are 0-" + std::to_string(VMultiTouchInput::MaxTouchPoints - 1);
    return false;
  }
  // The output event is written only on success; on failure it keeps its earlier contents.
  event = e;
  return true;
}

// ---- devices ----

namespace {
VisKey_cl gKeyboard;
VMouse gMouse;
VGamepad gPad;
VMultiTouchInput gTouch;
}  // namespace

// Vision::Key and GetKeyboard refer to the same keyboard object.
VisKey_cl& Vision::Key = gKeyboard;

VisKey_cl& VInputManager::GetKeyboard() { return gKeyboard; }
VMouse& VInputManager::GetMouse() { return gMouse; }
VGamepad& VInputManager::GetPad(int) { return gPad; }
VMultiTouchInput& VInputManager::GetMultiTouchInput() { return gTouch; }

void VInputManager::Apply(const VInputEvent& e) {
  using K = VInputEvent::Kind;
  switch (e.kind) {
    case K::MouseMove: gMouse.SetPosition(e.x, e.y); break;
    case K::MouseDown: gMouse.SetButton(e.index, true); break;
    case K::MouseUp: gMouse.SetButton(e.index, false); break;
    case K::Wheel: gMouse.Scroll(e.x); break;
    case K::KeyDown: gKeyboard.SetKeyDown(static_cast<unsigned>(e.index), true); break;
    case K::KeyUp: gKeyboard.SetKeyDown(static_cast<unsigned>(e.index), false); break;
    case K::TouchDown:
    // Down and move are the same operation: both place the slot at x, y and mark it active.
    case K::TouchMove: gTouch.SetTouch(e.index, e.x, e.y); break;
    case K::TouchUp: gTouch.ReleaseTouch(e.index); break;
    case K::TouchScreen:
      // Availability must come first, or SetEnabled(true) would fail. Going off resets the slots
      // and the enabled flag, after which SetEnabled(false) succeeds.
      gTouch.SetDeviceAvailable(e.on);
      gTouch.SetEnabled(e.on);
      break;
  }
}

// Only the mouse keeps per-frame values; key, pad and touch states carry over between frames.
void VInputManager::EndFrame() { gMouse.EndFrame(); }

void VInputManager::ResetAll() {
  gKeyboard.Reset();
  gMouse.Reset();
  gPad.Reset();
  gTouch.Reset();
}
