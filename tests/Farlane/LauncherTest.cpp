// The launcher program, run as a subprocess with its own storage folder.
#include "support/LocaTexts.h"
#include "support/TestHome.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using OrvantaTest::readFile;
using OrvantaTest::readLines;
using OrvantaTest::runCommand;
using OrvantaTest::shellQuote;
using OrvantaTest::TestHome;
using OrvantaTest::writeFile;

namespace {

const std::string kProgram = std::string(ORVANTA_BIN_DIR) + "/orvanta";

struct LauncherFixture : ::testing::Test {
  TestHome home;
  OrvantaTest::ProgramResult run(const std::string& args, const std::string& env = "") {
    return runCommand(env + " " + shellQuote(kProgram) + " " + args);
  }
  std::vector<std::string> log() { return readLines(home.path() + "orvanta.log"); }
  // Index of the first log line equal to text, or -1.
  int logIndex(const std::string& text) {
    auto lines = log();
    auto it = std::find(lines.begin(), lines.end(), text);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
  }
};

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

TEST_F(LauncherFixture, HeadlessRunStartsInOrderAndShutsDownInReverse) {
  auto result = run("--frames 120 --fixed-step 0.016");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::vector<std::string> order = {
      "Info: Storefront started",
      "Info: Plugin loaded: vFmodEnginePlugin",
      "Info: Plugin loaded: vScaleformPlugin",
      "Info: Plugin loaded: OrvantaEnginePlugin",
      "Info: ------------- QuillAnarchyApp Init -----------",
      "Info: Scene loaded: scenes/emptyScene.vscene",
      "Info: SystemManager created (language en)",
      "Info: Movie loaded: scaleform/GUIManager.gfx",
      // First start: no options file yet, which is no error.
      "Info: No options file \"" + home.path() + "options\" yet: the settings keep their defaults",
      "Info: SystemManager destroyed",
      "Info: Plugin unloaded: OrvantaEnginePlugin",
      "Info: Plugin unloaded: vScaleformPlugin",
      "Info: Plugin unloaded: vFmodEnginePlugin",
      "Info: Storefront shut down",
  };
  // The profile's first frame delivers the storefront statistics, which report each achievement.
  std::vector<std::string> lifecycle = log();
  std::erase_if(lifecycle, [](const std::string& line) { return line.rfind("Info: Checking achievement", 0) == 0; });
  EXPECT_EQ(lifecycle, order);
}

TEST_F(LauncherFixture, StorefrontFailureShowsTheWarningBoxAndNeverStartsTheEngine) {
  auto result = run("--frames 5", "ORVANTA_STOREFRONT_FAIL=1");
  EXPECT_EQ(result.exitCode, 0);
  const std::string box = "MessageBox [Couldn't init Steam API] Couldn't connect to the Steam API. Please launch" +
                          std::string(7, '\t') + " " + std::string(8, '\t') + "  Orvanta via Steam.";
  EXPECT_EQ(result.output, box + "\n");
  EXPECT_EQ(log(), std::vector<std::string>{box});
}

TEST_F(LauncherFixture, PluginThatDoesNotResolveIsFatalAndShutsDownInOrder) {
  // A copy of the launcher's programs in a folder without the game plug-in file: the engine's load
  // by name fails, while the game program's own link to the plug-in still resolves through the
  // build folder.
  std::string folder = home.path() + "bin/";
  std::filesystem::create_directories(folder);
  for (const char* file : {"orvanta", "orvanta-game", "libOrvantaPlatform.so"})
    std::filesystem::copy_file(std::string(ORVANTA_BIN_DIR) + "/" + file, folder + file);
  auto result = runCommand("LD_LIBRARY_PATH=" + shellQuote(ORVANTA_BIN_DIR) + " " + shellQuote(folder + "orvanta") +
                           " --frames 5 --data " + shellQuote(ORVANTA_DATA_DIR));
  EXPECT_NE(result.exitCode, 0);
  int fatal = logIndex("Fatal: Could not load OrvantaEnginePlugin.vPlugin(D)");
  ASSERT_GE(fatal, 0) << result.output;
  EXPECT_EQ(logIndex("Info: !!!!!!!!!!!!!!! Init failed!!!!!!!!!!!!!"), fatal + 1);
  EXPECT_EQ(logIndex("Info: ------------- QuillAnarchyApp Init -----------"), -1);
  EXPECT_LT(logIndex("Info: Plugin unloaded: vScaleformPlugin"), logIndex("Info: Plugin unloaded: vFmodEnginePlugin"));
  EXPECT_EQ(log().back(), "Info: Storefront shut down");
  EXPECT_EQ(countOf(readFile(home.path() + "orvanta.log"), "Fatal:"), 1);
}

TEST_F(LauncherFixture, BadCommandLinesAreRefusedBeforeTheEngineStarts) {
  writeFile(home.path() + "bad.script", "# calls\n3 call guiLoaded_base\n\n4 call x [1, 2\n");
  writeFile(home.path() + "kind.script", "1 jump now\n");
  writeFile(home.path() + "frame.script", "0 console givemoney\n");
  writeFile(home.path() + "empty.script", "# nothing to run\n\n");
  writeFile(home.path() + "input.script", "1 input mouse-move 10 20\n2 input touch-down 12 5 5\n");
  writeFile(home.path() + "nul.script", std::string("1 call guiLoaded_base\n2 call a\0b\n", 33));
  writeFile(home.path() + "long.script", "1 " + std::string(500, 'j') + "\x01\n");
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--bogus", "orvanta: unknown option \"--bogus\""},
      {"--frames", "orvanta: option --frames needs a value"},
      {"--frames 0", "orvanta: --frames needs a whole number of at least 1, not \"0\""},
      {"--frames 12x", "orvanta: --frames needs a whole number of at least 1, not \"12x\""},
      {"--fixed-step -1", "orvanta: --fixed-step needs seconds above 0 and at most 10, not \"-1\""},
      {"--language english", "orvanta: --language needs a two-letter lower-case code such as en, not \"english\""},
      {"--data /nonexistent/orvanta", "orvanta: data folder \"/nonexistent/orvanta\" does not exist"},
      {"--script " + home.path() + "missing.script", "orvanta: cannot read script \"" + home.path() + "missing.script\""},
      {"--script " + home.path() + "bad.script",
       "orvanta: " + home.path() + "bad.script:4: bad call arguments: missing ] at column 6"},
      {"--script " + home.path() + "kind.script",
       "orvanta: " + home.path() + "kind.script:1: expected \"call\", \"console\" or \"input\" after the frame, found \"jump\""},
      {"--script " + home.path() + "input.script",
       "orvanta: " + home.path() + "input.script:2: bad input: touch slots are 0-9"},
      {"--script " + home.path() + "frame.script",
       "orvanta: " + home.path() + "frame.script:1: expected a frame number of at least 1, found \"0\""},
      {"--script " + home.path(), "orvanta: cannot read script \"" + home.path() + "\""},
      {"--script " + home.path() + "nul.script", "orvanta: " + home.path() + "nul.script:2: the line holds a NUL byte"},
      {"--script " + home.path() + "long.script",
       "orvanta: " + home.path() + "long.script:1: expected \"call\", \"console\" or \"input\" after the frame, found \"" +
           std::string(32, 'j') + "...\""},
      {"--script " + home.path() + "empty.script",
       "orvanta: script \"" + home.path() + "empty.script\" has no calls or console commands; give --frames to run it"},
      {"--movie-log /nonexistent/dir/movie.jsonl", "orvanta: cannot write movie log \"/nonexistent/dir/movie.jsonl\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto result = run(c.args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, c.message + "\nTry 'orvanta --help'.\n");
  }
  EXPECT_FALSE(std::filesystem::exists(home.path() + "orvanta.log"));  // nothing started
  auto help = run("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--fixed-step SECONDS"), std::string::npos);
}

// A data folder like the shipped one, with some of its entries replaced or left out.
std::string dataFolderWithout(const TestHome& home, const std::vector<std::string>& leftOut) {
  const std::string folder = home.path() + "data/";
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(ORVANTA_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end())
      std::filesystem::create_symlink(entry.path(), folder + name);
  }
  return folder;
}

TEST_F(LauncherFixture, UnusableStorageOrStartSceneExitNonZeroWithTheirReason) {
  writeFile(home.path() + "plainfile", "not a folder");
  auto storage = run("--frames 5", "ORVANTA_HOME=" + shellQuote(home.path() + "plainfile"));
  EXPECT_EQ(storage.exitCode, 1);
  EXPECT_EQ(storage.output, "orvanta: storage folder \"" + home.path() + "plainfile\" is not a folder\n");

  const std::string data = dataFolderWithout(home, {"scenes"});
  auto scene = run("--frames 5 --fixed-step 0.016 --data " + shellQuote(data));
  EXPECT_EQ(scene.exitCode, 1) << scene.output;
  EXPECT_GE(logIndex("Error: The start scene could not be loaded: shutting down"), 0);
  EXPECT_EQ(log().back(), "Info: Storefront shut down");

  // A damaged start scene is a reason like a missing one, not a crash.
  for (const std::string& text : {std::string("vscene 1\nname \n"), std::string("\x7f\x45\x4c\x46 \x02\x01")}) {
    writeFile(data + "scenes/emptyScene.vscene", text);
    auto damaged = run("--frames 5 --fixed-step 0.016 --data " + shellQuote(data));
    EXPECT_EQ(damaged.exitCode, 1) << damaged.output;
    EXPECT_GE(logIndex("Error: The start scene could not be loaded: shutting down"), 0) << damaged.output;
  }
}

namespace {

// Another launcher holds the storage folder (the test takes its lock as a running one does): a
// second one says so and stops before it touches the first one's log or unfinished writes.
TEST_F(LauncherFixture, ASecondLauncherOnTheStorageFolderSaysSoAndStops) {
  const std::string partial = home.path() + "remote/saveslot0.sav.partial";
  writeFile(partial, "the first launcher's save, being written");
  writeFile(home.path() + "orvanta.log", "Info: the first launcher's log\n");
  writeFile(home.path() + "options.tmp", "the first launcher's options, being written");
  const int lock = ::open((home.path() + "orvanta.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  auto second = run("--frames 5 --fixed-step 0.016");
  EXPECT_EQ(second.exitCode, 3);
  EXPECT_EQ(countOf(second.output, "MessageBox [Orvanta is already running] Orvanta is already running with the "
                                   "storage folder \"" + home.path() + "\""), 1) << second.output;
  EXPECT_EQ(countOf(second.output, "Error: The storage folder " + home.path() + " is in use by another launcher"), 1)
      << second.output;
  EXPECT_EQ(readFile(partial), "the first launcher's save, being written");
  EXPECT_TRUE(std::filesystem::exists(home.path() + "options.tmp"));
  EXPECT_EQ(log(), std::vector<std::string>{"Info: the first launcher's log"});

  // Once the first has ended, the folder is the next launcher's.
  ::close(lock);
  auto next = run("--frames 5 --fixed-step 0.016");
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_FALSE(std::filesystem::exists(home.path() + "options.tmp")) << "what a kill left is cleared at the start";
}

// A pipe planted as the log, read or not, is refused like any file that is not a plain one: the
// game starts and ends without it instead of waiting on the pipe with the folder locked.
TEST_F(LauncherFixture, ALogThatIsNotAPlainFileIsRefusedAndTheGameRuns) {
  const std::string logPath = home.path() + "orvanta.log";
  ASSERT_EQ(::mkfifo(logPath.c_str(), 0600), 0);
  for (bool read : {false, true}) {
    SCOPED_TRACE(read ? "a reader holds the pipe" : "nobody reads the pipe");
    const int reader = read ? ::open(logPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    ASSERT_EQ(reader >= 0, read);
    // A launcher that waits on the pipe is ended by the time-out (status 124).
    auto result = run("--frames 5 --fixed-step 0.016", "timeout 60");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(countOf(result.output, "orvanta: cannot write the log file \"" + logPath + "\": not a regular file\n"), 1)
        << result.output;
    EXPECT_NE(result.output.find("Info: Storefront shut down"), std::string::npos) << "the lines go to stderr";
    if (reader >= 0) {
      char byte = 0;
      EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written into the pipe";
      ::close(reader);
    }
  }
  struct stat info {};
  ASSERT_EQ(::lstat(logPath.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace

TEST_F(LauncherFixture, BadTextDatabasesAndLanguagesAreReportedAtStart) {
  const std::string data = dataFolderWithout(home, {"locadb"});
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string line;
  } cases[] = {
      {"missing", [](const std::string&) {}, "Error: Could not load locadb: the file locadb is missing from the data folder"},
      {"oversize",
       [](const std::string& path) {
         // Sparse: the size is real, the disk space is not used.
         std::ofstream(path).close();
         std::filesystem::resize_file(path, 0x80000001ull);
       },
       "Error: Could not load locadb: 2147483649 bytes is more than the 2147483648 bytes a text database may hold"},
      {"garbage", [](const std::string& path) { writeFile(path, std::string(4096, 'x')); },
       "Error: Could not load locadb: it is not a text database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(data + "locadb");
    c.make(data + "locadb");
    std::filesystem::remove(home.path() + "orvanta.log");
    auto result = run("--frames 3 --fixed-step 0.016 --data " + shellQuote(data));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_GE(logIndex(c.line), 0) << result.output;
  }
  std::filesystem::remove(data + "locadb");

  std::filesystem::remove(home.path() + "orvanta.log");
  auto unknown = run("--frames 3 --fixed-step 0.016 --language xx");
  EXPECT_EQ(unknown.exitCode, 0);
  EXPECT_GE(logIndex("Warning: Unknown language \"xx\": keeping language 2"), 0) << unknown.output;
}

TEST_F(LauncherFixture, CrashWritesTheReportShowsTheApologyAndExitsWith255) {
  const std::string box =
      "MessageBox [Woah! Orvanta vanished in space! :(] Unfortunately Orvanta seems to have crashed, we're very sorry "
      "for that. A minidump has been written and should reach us via Steam. It would be very helpful if you could "
      "leave a message in our Community Hub on Steam, especially if the crash is reproducible. Thanks!";
  for (const char* signal : {"SIGSEGV", "SIGABRT", "SIGFPE", "SIGILL", "SIGBUS"}) {
    SCOPED_TRACE(signal);
    TestHome crashHome;
    auto result = run("--frames 10 --fixed-step 0.016", std::string("ORVANTA_TEST_CRASH=") + signal);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.output.find(box + "\n"), std::string::npos) << result.output;
    auto lines = readLines(crashHome.path() + "orvanta.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), box);
    std::vector<std::string> reports;
    for (const auto& entry : std::filesystem::directory_iterator(crashHome.path()))
      if (entry.path().filename().string().rfind("crash-", 0) == 0) reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    std::string report = readFile(reports[0]);
    EXPECT_NE(report.find("comment: Orvanta version1.1.9.355\nbacktrace:\n"), std::string::npos) << report;
  }
}

// Scripts run from files are scenarios: tests/scenarios/, run by ScenarioTest.cpp.

TEST_F(LauncherFixture, ScriptFromStandardInput) {
  writeFile(home.path() + "stdin.script", "1 console setlanguage 4\n2 console setlanguage\n");
  auto result = run("--script - < " + shellQuote(home.path() + "stdin.script"));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("setlanguage needs 1 int argument: the languageid!\n"), std::string::npos);
  EXPECT_EQ(result.output.find("not available"), std::string::npos) << result.output;
}

// Starts the launcher with the arguments, its output discarded; `beforeStart` runs in the new
// process just before the program starts. The process id, or -1.
pid_t startLauncher(const std::vector<std::string>& args, const std::function<void()>& beforeStart = {}) {
  std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (beforeStart) beforeStart();
    execv(kProgram.c_str(), argv.data());
    _exit(127);
  }
  return child < 0 ? -1 : child;
}

// Runs the launcher with the arguments and the storage folder of home, waits until its log holds
// text (however long a busy machine takes), then sends it the signal, as closing its window does;
// a launcher that ended before is not signalled. Its exit status as waitpid gives it.
int signalWhenLogged(const TestHome& home, const std::vector<std::string>& args, const std::string& text, int signal) {
  const pid_t child = startLauncher(args);
  if (child < 0) return -1;
  const std::string logPath = home.path() + "orvanta.log";
  int status = 0;
  pid_t ended = 0;
  while (readFile(logPath).find(text) == std::string::npos && (ended = waitpid(child, &status, WNOHANG)) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended == 0) {
    kill(child, signal);
    waitpid(child, &status, 0);
  }
  return status;
}

// The log of a launcher that was asked to quit and shut down in order.
void expectQuitInOrder(const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 1], "Info: Storefront shut down");
  auto destroyed = std::find(lines.begin(), lines.end(), "Info: SystemManager destroyed");
  auto quit = std::find(lines.begin(), lines.end(), "Info: Quit requested, shutting down");
  EXPECT_LT(quit, destroyed);
  EXPECT_NE(destroyed, lines.end());
}

// SIGHUP is what closing the launcher's terminal sends: it quits like the others.
TEST_F(LauncherFixture, TerminationSignalsShutDownInOrder) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    TestHome runHome;
    const int status = signalWhenLogged(runHome, {}, "SystemManager created", signal);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expectQuitInOrder(readLines(runHome.path() + "orvanta.log"));
  }
}

// A quit signal that comes before the launcher has run any code of its own (here: one already
// waiting when the program starts) is not lost and does not end it at once: the launcher takes it
// as soon as it can, and the game shuts down in order without running a frame.
TEST_F(LauncherFixture, AQuitSignalFromTheFirstMomentEndsTheGameInOrder) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TestHome runHome;
    const pid_t child = startLauncher({"--frames", "600", "--fixed-step", "0.016"}, [signal] {
      // Held and sent before the program starts: it waits in the new program until that lets it in.
      sigset_t held;
      sigemptyset(&held);
      sigaddset(&held, signal);
      sigprocmask(SIG_BLOCK, &held, nullptr);
      kill(getpid(), signal);
    });
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<std::string> lines = readLines(runHome.path() + "orvanta.log");
    expectQuitInOrder(lines);
    // The profile's first frame would report the storefront's achievements.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("Info: Checking achievement", 0) == 0; }))
        << "a frame ran";
  }
}

namespace {

// The program image the traced process was just started with is linked by the dynamic loader:
// the kernel mapped the loader beside it.
bool startsWithTheDynamicLoader(pid_t process) {
  for (const std::string& line : readLines("/proc/" + std::to_string(process) + "/maps"))
    if (line.find("/ld-linux") != std::string::npos) return true;
  return false;
}

bool quitSignalsHeld(pid_t process) {
  for (const std::string& line : readLines("/proc/" + std::to_string(process) + "/status"))
    if (line.rfind("SigBlk:", 0) == 0) {
      const unsigned long long held = std::stoull(line.substr(7), nullptr, 16);
      const int quit[] = {SIGINT, SIGTERM, SIGHUP};
      return std::all_of(std::begin(quit), std::end(quit), [held](int signal) { return (held >> (signal - 1)) & 1u; });
    }
  return false;
}

}  // namespace

// The dynamic loader maps and links the game's libraries before any code of its program runs, a
// time a busy machine stretches to half a second. Traced from its first instruction, the launcher
// is stopped at every program it starts; at the first one the dynamic loader links, the quit
// signals are held already, and a SIGTERM sent there waits for the handler: the game ends in
// order without running a frame.
TEST_F(LauncherFixture, AQuitSignalWhileTheLibrariesLoadEndsTheGameInOrder) {
  const pid_t child =
      startLauncher({"--frames", "600", "--fixed-step", "0.016"}, [] { ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); });
  ASSERT_GT(child, 0);
  struct Reaper {
    pid_t child;
    bool done = false;
    ~Reaper() {
      if (done) return;
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  } reaper{child};
  int status = 0;
  // Stopped at its first instruction; from then on at each program it starts.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXEC), 0);
  for (bool first = true;; first = false) {
    ASSERT_TRUE(WIFSTOPPED(status)) << "ended before the game's program started: status " << status;
    const bool started = WSTOPSIG(status) == SIGTRAP && (first || (status >> 16) == PTRACE_EVENT_EXEC);
    if (started && startsWithTheDynamicLoader(child)) {
      EXPECT_TRUE(quitSignalsHeld(child)) << "the game's program starts with the quit signals open";
      kill(child, SIGTERM);
      ASSERT_EQ(ptrace(PTRACE_DETACH, child, nullptr, nullptr), 0);
      break;
    }
    // Any other signal goes on to the program.
    ASSERT_EQ(ptrace(PTRACE_CONT, child, nullptr, started ? 0 : WSTOPSIG(status)), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
  ASSERT_EQ(waitpid(child, &status, 0), child);
  reaper.done = true;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> lines = log();
  expectQuitInOrder(lines);
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("Info: Checking achievement", 0) == 0; }))
      << "a frame ran";
}

// Every quest script of this data folder runs for as long as it is let, in its own instructions
// (comparing megabyte texts) or inside library calls that no instruction count sees (a load fed
// by a C function, which never ends; pattern searches of a second each, one after another): a
// signal while the new game's first one runs stops it and every one after it at once, and the game
// shuts down as on any quit, saving the new game into its slot.
TEST_F(LauncherFixture, ASignalWhileAScriptRunsEndsTheGameWithItsSave) {
  const struct {
    const char* what;
    const char* body;
    int signal;
  } bodies[] = {
      {"instructions", "local a = 'x' for i = 1, 20 do a = a .. a end\n"
                       "local b, c = a .. 'y', a .. 'z'\nwhile true do local t = b < c end\n", SIGTERM},
      {"one library call", "load(collectgarbage)\n", SIGTERM},
      // Each search reads a set of 20,000 entries at every position, inside one library call.
      {"pattern searches", "local set, s = '[' .. string.rep('b', 20000) .. ']', string.rep('a', 2000)\n"
                           "while true do string.find(s, set) end\n", SIGHUP},
  };
  for (const auto& [what, body, signal] : bodies) {
    SCOPED_TRACE(what);
    TestHome runHome;
    const std::string data = dataFolderWithout(runHome, {"scripts"});
    const std::string shipped = std::string(ORVANTA_DATA_DIR) + "/scripts/";
    std::filesystem::create_directories(data + "scripts");
    for (const char* kept : {"lib", "randomEvents"}) std::filesystem::create_symlink(shipped + kept, data + "scripts/" + kept);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped + "quests")) {
      if (entry.path().extension() != ".lua") continue;
      writeFile(data + "scripts/" + std::filesystem::relative(entry.path(), shipped).string(),
                std::string("print('hostile quest running')\n") + body);
    }
    writeFile(runHome.path() + "new.script", "1 call guiLoaded_base\n2 call MainMenu_GameSlotNew 0 1\n60 call guiLoaded_main\n");
    const int status = signalWhenLogged(
        runHome, {"--fixed-step", "0.016", "--data", data, "--script", runHome.path() + "new.script"},
        "[script] hostile quest running", signal);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = readFile(runHome.path() + "orvanta.log");
    EXPECT_NE(text.find(": script stopped: the game is quitting\n"), std::string::npos) << text.substr(0, 4000);
    expectQuitInOrder(readLines(runHome.path() + "orvanta.log"));
    OrvantaPB::Game game;
    EXPECT_TRUE(game.ParseFromString(readFile(runHome.path() + "remote/saveslot0.sav"))) << "the new game was saved";
  }
}

// The demo that the run command plays: a hold is fitted, a load bought, flown to Geiltis and sold
// there, another load taken on; the summary shows where the game got.
TEST_F(LauncherFixture, ShippedDemoTradesAndEndsWithASummary) {
  auto result = run("--fixed-step 0.016 --summary --script " +
                    shellQuote(std::string(ORVANTA_DATA_DIR) + "/demo/first_days.script"));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const std::size_t at = result.output.find("Game day ");
  ASSERT_NE(at, std::string::npos) << result.output;
  double day = 0.0;
  long long thousands = 0, units = 0;
  ASSERT_EQ(std::sscanf(result.output.c_str() + at, "Game day %lf\nMoney: %lld,%lld credits", &day, &thousands, &units), 3)
      << result.output.substr(at);
  EXPECT_GT(day, 2.0);
  // 20,000 at the start, less the hold, the fees and the second load.
  EXPECT_LT(thousands * 1000 + units, 18800 - 6 * 1000);
  EXPECT_NE(result.output.find("\nCargo: 6 ", at), std::string::npos) << result.output.substr(at);
  EXPECT_NE(result.output.find("\nCrew: none\n", at), std::string::npos) << result.output.substr(at);
}

// A damaged slot in the program's menu: deleting it asks about a damaged savegame, with no ship or
// day to name, and the confirm button frees the slot.
TEST_F(LauncherFixture, ADamagedSlotIsAskedAboutAsDamagedAndDeleted) {
  std::filesystem::create_directories(home.path() + "remote");
  const std::string slot = home.path() + "remote/saveslot2.sav";
  writeFile(slot, "\xff\xff\xff\xffnot a save");
  writeFile(home.path() + "delete.script",
            "1 call guiLoaded_base\n5 call MainMenu_GameSlotDelete 2\n10 call PopupButtonClicked 0\n");
  auto ran = run("--frames 20 --fixed-step 0.016 --movie-log " + shellQuote(home.path() + "movie.jsonl") +
                 " --script " + shellQuote(home.path() + "delete.script"));
  ASSERT_EQ(ran.exitCode, 0) << ran.output;
  const std::string movie = readFile(home.path() + "movie.jsonl");
  EXPECT_NE(movie.find("Delete the damaged savegame in slot 3? This cannot be undone."), std::string::npos) << movie;
  EXPECT_EQ(movie.find("day 0"), std::string::npos) << movie;
  EXPECT_FALSE(std::filesystem::exists(slot));
}

// A slot whose save the world refuses: no game starts in it, the menu comes back and says that the
// save could not be loaded, and the player's file is as it was, also after leaving the game.
TEST_F(LauncherFixture, ARefusedSaveIsReportedAndItsFileKept) {
  writeFile(home.path() + "new.script",
            "1 call guiLoaded_base\n2 call MainMenu_GameSlotNew 0 1\n60 call guiLoaded_main\n"
            "120 call PauseMainButtonPressed 2\n125 call guiLoaded_base\n");
  auto made = run("--frames 130 --fixed-step 0.016 --script " + shellQuote(home.path() + "new.script"));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const std::string slot = home.path() + "remote/saveslot0.sav";
  OrvantaPB::Game game;
  ASSERT_TRUE(game.ParseFromString(readFile(slot)));
  game.set_game_time(1e300);
  const std::string hostile = game.SerializeAsString();
  writeFile(slot, hostile);

  writeFile(home.path() + "load.script",
            "1 call guiLoaded_base\n2 call MainMenu_GameSlotLoad 0\n80 call guiLoaded_base\n");
  auto loaded = run("--frames 100 --fixed-step 0.016 --movie-log " + shellQuote(home.path() + "movie.jsonl") +
                    " --script " + shellQuote(home.path() + "load.script"));
  EXPECT_EQ(loaded.exitCode, 0) << loaded.output;
  EXPECT_NE(loaded.output.find("Save slot 0 is refused (it is not a loadable game); its file is kept"), std::string::npos)
      << loaded.output;
  EXPECT_EQ(countOf(loaded.output, "SolarSystemGenerationTask finished!"), 0) << "no game started";
  const std::string movie = readFile(home.path() + "movie.jsonl");
  EXPECT_NE(movie.find(OrvantaTest::shippedTextNamed("MAINMENU_COULD_NOT_LOAD")), std::string::npos);
  EXPECT_EQ(readFile(slot), hostile);
}

}  // namespace
