// Storefront stand-in, crash reports, message boxes and the storage folder.
#include "Platform/engine/Log.h"
#include "Platform/os/MessageBox.h"
#include "Platform/os/StorageFolder.h"
#include "Platform/storefront/Storefront.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using OrvantaTest::TestHome;

// While the failure variable is set, Init fails and remote storage is null. Unsetting it lets the
// very next Init succeed.
TEST(Storefront, FailsToStartWhenAskedTo) {
  TestHome home;
  OrvantaTest::KeptEnvironment environment{"ORVANTA_STOREFRONT_FAIL"};
  setenv("ORVANTA_STOREFRONT_FAIL", "1", 1);
  EXPECT_FALSE(SteamAPI_Init());
  EXPECT_EQ(SteamRemoteStorage(), nullptr);
  unsetenv("ORVANTA_STOREFRONT_FAIL");
  EXPECT_TRUE(SteamAPI_Init());
  EXPECT_NE(SteamRemoteStorage(), nullptr);
  SteamAPI_Shutdown();
  EXPECT_FALSE(SteamAPI_IsRunning());
}

// Names are flat files in home + "remote/". An empty name, "..", or a name with a "/" or ".." path
// part is refused by write, exists and delete alike. A zero-length write still creates a file of
// size 0.
TEST(Storefront, RemoteStorageKeepsFlatFilesUnderTheStorageFolder) {
  TestHome home;
  ASSERT_TRUE(SteamAPI_Init());
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  EXPECT_EQ(storage->GetFolder(), home.path() + "remote/");
  EXPECT_FALSE(storage->FileExists("saveslot0.sav"));
  ASSERT_TRUE(storage->FileWrite("saveslot0.sav", "\x01\x00\x02", 3));
  EXPECT_TRUE(storage->FileExists("saveslot0.sav"));
  EXPECT_EQ(storage->GetFileSize("saveslot0.sav"), 3);
  char buffer[8] = {};
  // The read returns the 3 bytes stored even though the buffer holds 8. They include a zero byte,
  // so both sides are built with an explicit length of 3.
  EXPECT_EQ(storage->FileRead("saveslot0.sav", buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), std::string("\x01\x00\x02", 3));
  EXPECT_TRUE(storage->FileWrite("playerprofile", "", 0));
  EXPECT_EQ(storage->GetFileSize("playerprofile"), 0);
  for (const char* name : {"../escape", "a/b", "", ".."}) {
    EXPECT_FALSE(storage->FileWrite(name, "x", 1)) << name;
    EXPECT_FALSE(storage->FileExists(name)) << name;
    EXPECT_FALSE(storage->FileDelete(name)) << name;
  }
  EXPECT_TRUE(storage->FileDelete("saveslot0.sav"));
  EXPECT_FALSE(storage->FileExists("saveslot0.sav"));
  // Deleting a file that is already gone answers false.
  EXPECT_FALSE(storage->FileDelete("saveslot0.sav"));
  SteamAPI_Shutdown();
}

// The storage in memory (for fuzzing) answers every call as the folder does, and writes nothing
// there; switching back finds the folder as it was.
TEST(Storefront, RemoteStorageInMemoryAnswersAsTheFolderDoes) {
  // The same steps run once on disk and once in memory, and their answers must match one for one.
  // "kept.sav" is written to disk before the switch to check that memory neither sees it nor
  // disturbs it.
  TestHome home;
  ASSERT_TRUE(SteamAPI_Init());
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  ASSERT_TRUE(storage->FileWrite("kept.sav", "disk", 4));
  // Each step's answers: write, exists, size, read (up to 4 bytes), delete of a second name.
  const auto steps = [storage] {
    std::vector<std::string> answers;
    const auto say = [&answers](auto value) { answers.push_back(std::to_string(value)); };
    say(storage->FileWrite("saveslot0.sav", "\x01\x00\x02\x03\x04", 5));
    say(storage->FileExists("saveslot0.sav"));
    say(storage->GetFileSize("saveslot0.sav"));
    char buffer[4] = {};
    say(storage->FileRead("saveslot0.sav", buffer, sizeof buffer));
    // All 4 buffer bytes are kept, so the content of the read is compared too: the first 4 of the
    // 5 bytes written, zero byte included.
    answers.emplace_back(buffer, sizeof buffer);
    say(storage->FileWrite("saveslot0.sav", "", 0));
    say(storage->GetFileSize("saveslot0.sav"));
    say(storage->FileRead("saveslot0.sav", buffer, sizeof buffer));
    say(storage->FileRead("missing", buffer, sizeof buffer));
    for (const char* name : {"../escape", "a/b", "", ".."}) {
      say(storage->FileWrite(name, "x", 1));
      say(storage->FileExists(name));
      say(storage->FileDelete(name));
    }
    say(storage->FileDelete("saveslot0.sav"));
    say(storage->FileExists("saveslot0.sav"));
    say(storage->FileDelete("saveslot0.sav"));
    // "left.sav" marks where each run writes. It is removed from disk before the memory run, so
    // that run starts from the same folder. In memory it stays, yet it never appears in the
    // folder.
    say(storage->FileWrite("left.sav", "x", 1));
    return answers;
  };
  const std::vector<std::string> onDisk = steps();
  ASSERT_TRUE(storage->FileDelete("left.sav"));

  storage->SetInMemory(true);
  EXPECT_FALSE(storage->FileExists("kept.sav")) << "memory starts without files";
  EXPECT_EQ(steps(), onDisk);
  EXPECT_TRUE(storage->FileExists("left.sav"));
  EXPECT_FALSE(std::filesystem::exists(home.path() + "remote/left.sav"));

  // Switching back drops the memory's files, and the folder's "kept.sav" still reads "disk".
  storage->SetInMemory(false);
  EXPECT_FALSE(storage->FileExists("left.sav"));
  EXPECT_EQ(OrvantaTest::readFile(home.path() + "remote/kept.sav"), "disk");
  SteamAPI_Shutdown();
}

// The report goes to a "crash-" file under the home folder, holding the code, then the comment,
// then a backtrace.
TEST(Storefront, CrashReportHoldsTheCommentAndABacktrace) {
  TestHome home;
  ASSERT_TRUE(SteamAPI_Init());
  SteamAPI_SetMiniDumpComment("Orvanta version1.1.9.355\n");
  SteamAPI_WriteMiniDump(11, nullptr, 0);
  std::string path = SteamAPI_LastMiniDumpPath();
  ASSERT_EQ(path.rfind(home.path() + "crash-", 0), 0u) << path;
  std::string report = OrvantaTest::readFile(path);
  EXPECT_NE(report.find("code: 11\n"), std::string::npos);
  EXPECT_NE(report.find("comment: Orvanta version1.1.9.355\nbacktrace:\n"), std::string::npos);
  // "backtrace:\n" is 11 characters, so the report must run more than one character past it.
  EXPECT_GT(report.size(), report.find("backtrace:\n") + 12);  // at least one frame
  SteamAPI_Shutdown();
}

// The box answers IDOK and writes one log line, "MessageBox [caption] text", with the tabs and
// double spaces of both left as given.
TEST(MessageBox, IsOneLineWithCaptionAndTextKeptExactly) {
  TestHome home;
  ASSERT_TRUE(hkvLog::OpenLogFile(home.path() + "orvanta.log"));
  EXPECT_EQ(MessageBoxA(nullptr, "a\t\t b  c", "Caption  x", MB_ICONWARNING), IDOK);
  hkvLog::CloseLogFile();
  EXPECT_EQ(OrvantaTest::readFile(home.path() + "orvanta.log"), "MessageBox [Caption  x] a\t\t b  c\n");
}

// Precedence goes from ORVANTA_HOME to XDG_DATA_HOME plus a fixed folder name, then to HOME plus
// ".local/share/" and that name. Each variable is unset before the next is tried, and every answer
// ends with "/".
TEST(StorageFolder, FollowsTheEnvironmentAndIsCreated) {
  OrvantaTest::KeptEnvironment environment{"XDG_DATA_HOME", "HOME"};
  TestHome home;
  std::string saved = home.path();
  setenv("ORVANTA_HOME", (saved + "nested/home").c_str(), 1);
  EXPECT_EQ(Platform::OS::userStorageFolder(), saved + "nested/home/");
  unsetenv("ORVANTA_HOME");
  setenv("XDG_DATA_HOME", (saved + "xdg").c_str(), 1);
  EXPECT_EQ(Platform::OS::userStorageFolder(), saved + "xdg/Orvanta/");
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", (saved + "user").c_str(), 1);
  EXPECT_EQ(Platform::OS::userStorageFolder(), saved + "user/.local/share/Orvanta/");
}

namespace {
// Takes the permission bits, including setuid, setgid and sticky, and gives 0 when stat fails, so
// a missing path never equals an expected mode such as 0700.
unsigned modeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}
}  // namespace

// The profile in remote storage holds a password: nobody but the user may read it, also when an
// older version left it readable by everyone.
TEST(Storefront, RemoteFilesAreTheUsersAloneAndOlderWiderOnesAreNarrowed) {
  // Init narrows the existing 0755 folder to 0700 and the old 0644 profile to 0600, and a new file
  // is written as 0600. Writes go through "name.partial", which is gone after success. A folder
  // standing at that name makes the write fail while the earlier content stays.
  TestHome home;
  std::filesystem::create_directories(home.path() + "remote");
  ::chmod((home.path() + "remote").c_str(), 0755);
  OrvantaTest::writeFile(home.path() + "remote/playerprofile", "old");
  ::chmod((home.path() + "remote/playerprofile").c_str(), 0644);

  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_EQ(modeOf(home.path() + "remote"), 0700u);
  EXPECT_EQ(modeOf(home.path() + "remote/playerprofile"), 0600u);
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  ASSERT_TRUE(storage->FileWrite("saveslot1.sav", "save", 4));
  EXPECT_EQ(modeOf(home.path() + "remote/saveslot1.sav"), 0600u);
  EXPECT_FALSE(std::filesystem::exists(home.path() + "remote/saveslot1.sav.partial"));
  // A write that cannot finish leaves the earlier file whole and no temporary behind.
  std::filesystem::create_directories(home.path() + "remote/saveslot1.sav.partial");
  EXPECT_FALSE(storage->FileWrite("saveslot1.sav", "other", 5));
  EXPECT_EQ(OrvantaTest::readFile(home.path() + "remote/saveslot1.sav"), "save");
  SteamAPI_Shutdown();
}

// A kill during a write leaves the ".partial" beside the whole earlier file; the next start clears it.
TEST(Storefront, TheStartRemovesWritesCutShort) {
  // Init removes each leftover ".partial" file it finds, whatever the name, and leaves the whole
  // "saveslot2.sav" untouched.
  TestHome home;
  std::filesystem::create_directories(home.path() + "remote");
  OrvantaTest::writeFile(home.path() + "remote/saveslot2.sav", "save");
  OrvantaTest::writeFile(home.path() + "remote/saveslot2.sav.partial", "sa");
  OrvantaTest::writeFile(home.path() + "remote/userstats.json.partial", "{");
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_FALSE(std::filesystem::exists(home.path() + "remote/saveslot2.sav.partial"));
  EXPECT_FALSE(std::filesystem::exists(home.path() + "remote/userstats.json.partial"));
  EXPECT_EQ(OrvantaTest::readFile(home.path() + "remote/saveslot2.sav"), "save");
  SteamAPI_Shutdown();
}

// Links planted at the temporary names (dangling, or to a file outside the folder) are removed,
// never written through: at the start and at a write made while one stands there.
TEST(Storefront, WritesNeverFollowLinksAtTheirTemporaryNames) {
  // A dangling link planted before Init is removed at start. Links planted afterwards are removed
  // by the write itself: the outside file keeps its text, the dangling target is never created,
  // and "saveslot2.sav" ends as a regular file.
  TestHome home;
  const std::string remote = home.path() + "remote/";
  std::filesystem::create_directories(remote);
  const std::string outside = home.path() + "outside";
  OrvantaTest::writeFile(outside, "not the game's");
  std::filesystem::create_symlink(home.path() + "dangling", remote + "saveslot0.sav.partial");
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_FALSE(std::filesystem::is_symlink(remote + "saveslot0.sav.partial"));
  std::filesystem::create_symlink(outside, remote + "saveslot1.sav.partial");
  std::filesystem::create_symlink(home.path() + "dangling", remote + "saveslot2.sav.partial");
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  ASSERT_TRUE(storage->FileWrite("saveslot1.sav", "save", 4));
  ASSERT_TRUE(storage->FileWrite("saveslot2.sav", "save", 4));
  EXPECT_EQ(OrvantaTest::readFile(outside), "not the game's");
  EXPECT_FALSE(std::filesystem::exists(home.path() + "dangling"));
  EXPECT_EQ(OrvantaTest::readFile(remote + "saveslot1.sav"), "save");
  EXPECT_FALSE(std::filesystem::is_symlink(remote + "saveslot2.sav"));
  SteamAPI_Shutdown();
}

// One launcher a folder: the lock is refused while another process holds it, and taken after.
// Each attempt runs in a child, as the lock lasts the process that takes it.
TEST(StorageFolder, IsLockedForOneProcessAtATime) {
  TestHome home;
  // The child's exit status carries the StorageLock value back to the parent, and a child that
  // does not exit normally counts as Failed.
  const auto lockInChild = [&home] {
    const pid_t child = fork();
    if (child == 0) _exit(static_cast<int>(Platform::OS::lockStorageFolder(home.path())));
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<Platform::OS::StorageLock>(WEXITSTATUS(status)) : Platform::OS::StorageLock::Failed;
  };
  const int held = ::open((home.path() + "orvanta.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  // LOCK_NB makes this take the lock at once or fail, so the test never blocks. While this
  // descriptor holds it, the child gets Busy; once it is closed, the child gets Held.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(lockInChild(), Platform::OS::StorageLock::Busy);
  ::close(held);
  EXPECT_EQ(lockInChild(), Platform::OS::StorageLock::Held);
  std::string error;
  // A lock in a folder that does not exist fails, and the error names the lock file's path.
  EXPECT_EQ(Platform::OS::lockStorageFolder(home.path() + "missing/", &error), Platform::OS::StorageLock::Failed);
  EXPECT_NE(error.find("missing/orvanta.lock"), std::string::npos) << error;
}

// A new folder is created as 0700 with an empty error, and an existing 0755 one is narrowed to
// 0700. A path that is a plain file yields an empty folder and an error saying why.
TEST(StorageFolder, IsPrivateToTheUserAndUnusableOnesSayWhy) {
  TestHome home;
  const std::string saved = home.path();
  std::string error;
  setenv("ORVANTA_HOME", (saved + "fresh").c_str(), 1);
  EXPECT_EQ(Platform::OS::userStorageFolder(&error), saved + "fresh/");
  EXPECT_EQ(modeOf(saved + "fresh"), 0700u);
  EXPECT_EQ(error, "");

  std::filesystem::create_directories(saved + "wide");
  ::chmod((saved + "wide").c_str(), 0755);
  setenv("ORVANTA_HOME", (saved + "wide").c_str(), 1);
  EXPECT_EQ(Platform::OS::userStorageFolder(&error), saved + "wide/");
  EXPECT_EQ(modeOf(saved + "wide"), 0700u);

  OrvantaTest::writeFile(saved + "file", "x");
  setenv("ORVANTA_HOME", (saved + "file").c_str(), 1);
  EXPECT_EQ(Platform::OS::userStorageFolder(&error), "");
  EXPECT_EQ(error, "storage folder \"" + saved + "file\" is not a folder");
  // Points the variable back at this test's home instead of the plain file.
  setenv("ORVANTA_HOME", saved.c_str(), 1);
}
