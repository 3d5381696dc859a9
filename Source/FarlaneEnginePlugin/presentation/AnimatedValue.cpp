/*
 * Implements the non-inline calls of the 0-to-1 phase: clamping the duration, starting forward,
 * resetting, finishing, and a cubic ease of the current value.
 */
#include "presentation/AnimatedValue.h"

#include <algorithm>

namespace Quill::Farlane {

// The floor keeps update's division by mDuration finite; a duration of 0 becomes 0.00001.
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

}  // namespace Quill::Farlane
