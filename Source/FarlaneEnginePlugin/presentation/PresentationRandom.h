#pragma once
// The generator of presentation effects that need not repeat (bubbles, animation picks).

#include "framework/QuillRandom.h"

namespace Quill::Farlane {
// Seeded 24 at load; each new game re-seeds it from the clock.
extern QuillBase::QuillRandom gPresentationRandom;
}
