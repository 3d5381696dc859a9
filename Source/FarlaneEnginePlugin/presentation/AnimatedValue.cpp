#include "presentation/AnimatedValue.h"

#include <algorithm>
#include <cmath>

namespace Quill::Farlane {

void AnimatedValue::setDuration(float duration) { mDuration = std::max(0.00001f, duration); }

void AnimatedValue::playForward() {
  mEndValue = 1.0f;
  mDirection = 1.0f;
}

void AnimatedValue::reset() {
  mValue = 0.0f;
  mEndValue = 0.0f;
  mDirection = 0.0f;
}

void AnimatedValue::finish() {
  mValue = 1.0f;
  mEndValue = 1.0f;
  mDirection = 0.0f;
}

float AnimatedValue::getEasedValue(float s) const {
  const float v = mValue;
  return (1.0f - s) * v + (2.0f * s + 1.0f) * v * v - (1.0f + s) * v * v * v;
}

void AnimatedValue::update(float dt) {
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

}  // namespace Quill::Farlane
