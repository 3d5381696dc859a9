#pragma once
// How long a test waits for another thread or the loopback network before it reports a hang. It
// asserts no speed: only a wait that never ends reaches it, however busy the machine, and it stays
// below the test command's own time-out so that the report names the wait.
#include <chrono>

namespace OrvantaTest {

inline constexpr std::chrono::seconds HangGuard{120};

}  // namespace OrvantaTest
