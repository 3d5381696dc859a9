#pragma once
// A phase that runs from 0 to 1 and back, for fades and blends. The fields are open: a user plays
// the value backwards by setting mEndValue 0 and mDirection -1.

#include <cmath>
#include <cstdint>

namespace Quill::Farlane {

class AnimatedValue {
public:
  struct Mode {
    enum Enum : std::int32_t { Stop = 0, Loop = 1, PingPong = 2 };
  };

  // Never below 0.00001 seconds.
  void setDuration(float duration);
  // Keeps the value, so a fade that was running backwards reverses from where it is.
  void playForward();
  void reset();
  void finish();
  float getValue() const { return mValue; }
  // (1 - s)v + (2s + 1)v^2 - (1 + s)v^3: 0 and 1 at the ends, flat at 1, starting with slope
  // 1 - s; s = 1 is smoothstep.
  float getEasedValue(float s) const;
  // Inline: every room and figure runs one each frame, some sixty calls.
  void update(float dt) {
    mValue += dt * mDirection / mDuration;
    if (mValue > mEndValue && mDirection == 1.0f) {
      if (mMode == Mode::PingPong) {
        mDirection = -1.0f;
        mValue = 2.0f * mEndValue - mValue;
        mEndValue = 0.0f;
      } else if (mMode == Mode::Loop) {
        mValue -= mEndValue;
      } else {
        mValue = mEndValue;
        mDirection = 0.0f;
      }
    } else if (mValue < mEndValue && mDirection == -1.0f) {
      if (mMode == Mode::PingPong) {
        mDirection = 1.0f;
        mValue = std::fmod(2.0f * mEndValue - mValue, 1.0f);
        mEndValue = 1.0f;
      } else if (mMode == Mode::Loop) {
        mValue += 1.0f;
      } else {
        mValue = mEndValue;
        mDirection = 0.0f;
      }
    }
  }

  float mDuration = 1.0f;  // seconds for a full run from 0 to 1
  float mValue = 0.0f;
  float mEndValue = 0.0f;   // 1 running forward, 0 backward
  float mDirection = 0.0f;  // +1, -1, or 0 when stopped
  std::int32_t mMode = Mode::Stop;
};

}  // namespace Quill::Farlane
