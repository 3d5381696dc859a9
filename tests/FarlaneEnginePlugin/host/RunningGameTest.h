#pragma once
// The running-game fixture's former place, kept for tests that still include it; new tests
// include support/RunningGame.h.
#include "support/RunningGame.h"
