// A long headless game keeps flat memory: three hundred game days at speed-up peak within 1 MiB of
// one game day (0-0.25 MiB in practice, though the job and bulletin boards fill during the first
// weeks, and the board offers' quest scripts with them).
#include "orvanta.pb.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OrvantaTest::runCommand;
using OrvantaTest::shellQuote;
using OrvantaTest::TestHome;
using OrvantaTest::writeFile;

const std::string kLauncher = std::string(ORVANTA_BIN_DIR) + "/orvanta";

// A new campaign game at speed-up (8000 game seconds a real second) for `days` game days of
// 1/60 s frames; answers the launcher's peak memory in kB, or -1.
long peakMemoryAfter(double days) {
  TestHome home;
  writeFile(home.path() + "run.script",
            "1 call guiLoaded_base\n"
            "2 call MainMenu_GameSlotNew 0 1\n"
            "60 call guiLoaded_main\n"
            "61 call PopupButtonClicked 0\n"
            "62 call SetSpeed 1\n");
  const int frames = 62 + static_cast<int>(days * 86400.0 / 8000.0 * 60.0) + 1;
  // In the sanitizer build freed memory would wait in the address checker's quarantine and count
  // as the peak; without the quarantine it is reused as in the release build. One allocator arena:
  // how many the worker threads open depends on how they meet, which the machine's load decides.
  auto result = runCommand("ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\" MALLOC_ARENA_MAX=1 "
                           "ORVANTA_REPORT_PEAK_MEMORY=1 " +
                           shellQuote(kLauncher) + " --script " +
                           shellQuote(home.path() + "run.script") + " --fixed-step 0.0166666667 --frames " +
                           std::to_string(frames));
  EXPECT_EQ(result.exitCode, 0) << result.output;
  long peak = -1;
  const std::string marker = "Peak memory: ";
  const std::size_t at = result.output.rfind(marker);
  if (at != std::string::npos) peak = std::stol(result.output.substr(at + marker.size()));
  // Leaving the game saved it: the save tells how far the game got.
  OrvantaPB::Game save;
  EXPECT_TRUE(save.ParseFromString(OrvantaTest::readFile(home.path() + "remote/saveslot0.sav")));
  EXPECT_GE(save.game_time(), days);
  EXPECT_LT(save.game_time(), days + 0.5);
  return peak;
}

TEST(LongRunMemory, ThreeHundredGameDaysPeakWithinAMebibyteOfOne) {
#ifdef ORVANTA_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator and shadow memory decide the peak; their leak check runs instead";
#endif
  const long oneDay = peakMemoryAfter(1.0);
  const long manyDays = peakMemoryAfter(300.0);
  ASSERT_GT(oneDay, 0);
  ASSERT_GT(manyDays, 0);
  EXPECT_LT(manyDays - oneDay, 1024) << "one day: " << oneDay << " kB, three hundred: " << manyDays << " kB";
}

}  // namespace
