// The test programs' scripts run without the processor-time limit: under the sanitizers, or on a
// machine whose other work crowds its caches, an ordinary test's loops can cost more than the
// game's second, and the test would fail on the clock instead of on what it checks. A test whose
// subject is the time limit sets its own.
#include "support/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const bool kScriptsUntimed = [] {
  VScriptLimits::SetDefaultTimeLimitSeconds(OrvantaTest::kNoTimeLimit);
  return true;
}();

// A manager starts with the time limit its program chose when it was made: every manager of a test
// (its own, the running game's) runs untimed, and one made under a shorter default is stopped by it.
TEST(UntimedScripts, ManagersStartWithTheTimeLimitTheirProgramChose) {
  ASSERT_TRUE(kScriptsUntimed);
  EXPECT_EQ(VScriptLimits{}.timeLimitSeconds, OrvantaTest::kNoTimeLimit);
  EXPECT_EQ(OrvantaTest::ScriptHost{}.manager.GetLimits().timeLimitSeconds, OrvantaTest::kNoTimeLimit);

  VScriptLimits::SetDefaultTimeLimitSeconds(0.05);
  OrvantaTest::ScriptHost timed;
  VScriptLimits::SetDefaultTimeLimitSeconds(OrvantaTest::kNoTimeLimit);
  // Comparing long texts is work no instruction count sees: only the clock stops it.
  ASSERT_TRUE(timed.load("function Spin(self) local s = string.rep('x', 2^20) local b, c = s .. 'y', s .. 'z'\n"
                         "while true do local t = b < c end end"));
  const std::string error = timed.call("Spin");
  EXPECT_NE(error.find("time limit exceeded"), std::string::npos) << error;
}

}  // namespace
