/*
 * Tests the file layer of RecordFile. A write stores exactly the serialized bytes. A refused or
 * failed write leaves the previous file intact and no temporary file behind. A failed read clears
 * the target record, gives a reason that names the file, and logs that reason once. Each test
 * works in its own temporary folder, and child processes keep the file-size limit and the library
 * shutdown away from the rest of the run.
 */
#include "RecordLogCapture.h"
#include "SampleRecords.h"

#include "framework/RecordFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Quill::QuillBase::RecordFile;

namespace {

class RecordFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name make the folder unique per test and per concurrent run;
    // removing it first clears anything left by a run that crashed.
    mFolder = std::filesystem::temp_directory_path() /
              ("orvanta_records_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directories(mFolder);
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }

  std::string path(const char* name) const { return (mFolder / name).string(); }
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void put(const std::string& file, const std::string& data) {
    // Truncates the file, so a shorter write never leaves old bytes behind.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
  }

  std::filesystem::path mFolder;
};

TEST_F(RecordFileTest, WritesExactlyTheMessageAndReadsItBack) {
  const OrvantaPB::Game game = OrvantaSamples::makeGame();
  const std::string file = path("saveslot0.sav");
  ASSERT_TRUE(RecordFile::writeFile(file, game).ok);
  EXPECT_EQ(contents(file), game.SerializeAsString());  // no header, prefix or trailer

  OrvantaPB::Game back;
  const auto result = RecordFile::readFile(file, back);
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_TRUE(result.reason.empty());
  EXPECT_EQ(back.SerializeAsString(), game.SerializeAsString());
}

TEST_F(RecordFileTest, NewPlayersProfileIsFourBytes) {
  OrvantaPB::PlayerProfile profile;
  profile.set_registered(false);
  profile.set_save_sync_counter(0);
  const std::string file = path("playerprofile");
  ASSERT_TRUE(RecordFile::writeFile(file, profile).ok);
  // Both fields are set to their defaults, yet each is still written at two bytes apiece, which
  // gives four bytes in all.
  EXPECT_EQ(contents(file), std::string("\x10\x00\x28\x00", 4));
}

// A writer that forgot a required field would otherwise replace a readable save with one that can
// never be loaded again.
TEST_F(RecordFileTest, IncompleteRecordIsNotWrittenAndLeavesTheOldFile) {
  const std::string file = path("options");
  const OrvantaOptions::Options good = OrvantaSamples::makeOptions();
  ASSERT_TRUE(RecordFile::writeFile(file, good).ok);
  OrvantaOptions::Options incomplete = good;
  incomplete.clear_version();
  const auto result = RecordFile::writeFile(file, incomplete);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("OrvantaOptions.Options"), std::string::npos);
  EXPECT_EQ(contents(file), good.SerializeAsString());

  // Prefilled, so the check below shows that a refused serialize empties the output rather than
  // keeping its old contents.
  std::vector<std::uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(RecordFile::serialize(incomplete, bytes).ok);
  EXPECT_TRUE(bytes.empty());
}

// A write cut short (here by a file-size limit, as a full disk would) must keep the old save whole.
TEST_F(RecordFileTest, FailedWriteKeepsTheOldFileWhole) {
  const std::string file = path("saveslot1.sav");
  OrvantaOptions::Options small = OrvantaSamples::makeOptions();
  ASSERT_TRUE(RecordFile::writeFile(file, small).ok);
  const OrvantaPB::Game big = OrvantaSamples::makeGame();
  ASSERT_GT(big.ByteSizeLong(), 4096u);

  // The limit is set in a child, so it never touches the test process or later writes. The exit
  // code carries the verdict: 1 if the write claimed success, 2 if the reason lacks the EFBIG
  // text, and 0 otherwise.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the child.
    std::signal(SIGXFSZ, SIG_IGN);
    // 4096 bytes is less than the game's size, as checked above, so the big write must be cut
    // short.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // A full disk and a file-size limit fail the same write; the reason must name the system's cause.
    const auto result = RecordFile::writeFile(file, big);
    ::_exit(result.ok ? 1 : result.reason.find(std::strerror(EFBIG)) == std::string::npos ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short write must report failure with its cause";
  EXPECT_EQ(contents(file), small.SerializeAsString());
  // The failed write must also leave no sibling file with the .tmp suffix.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST_F(RecordFileTest, UnreadableFilesFailWithTheReasonAndKeepNothing) {
  const std::string game = OrvantaSamples::makeGame().SerializeAsString();
  struct Case {
    const char* name;
    std::string data;
    bool create;  // false: no file at all
    const char* reason;
  };
  // Each case gives text the reason must contain. An empty file parses as a record with no fields,
  // so it fails the required-field check rather than being reported as malformed.
  const std::vector<Case> cases = {
      {"missing file", "", false, "cannot open"},
      {"empty file", "", true, "a required field is missing"},
      {"truncated", game.substr(0, game.size() / 2), true, "malformed or truncated"},
      {"trailing garbage", game + std::string("\x07", 1), true, "malformed or truncated"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case clears the earlier lines, so the last check sees only this
    // read's log.
    RecordLogCapture log;
    const std::string file = path("saveslot3.sav");
    std::filesystem::remove(file);
    if (c.create) put(file, c.data);
    // The record starts populated, so the size check below proves that a failed read clears it.
    OrvantaPB::Game record = OrvantaSamples::makeGame();
    const auto result = RecordFile::readFile(file, record);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.name << ": " << result.reason;
    EXPECT_NE(result.reason.find(file), std::string::npos) << c.name << ": " << result.reason;
    EXPECT_EQ(record.ByteSizeLong(), 0u) << c.name;
    EXPECT_EQ(log.lines(), std::vector<std::string>{result.reason}) << c.name;
  }
}

TEST_F(RecordFileTest, OversizeFileIsRefusedBeforeReading) {
  const std::string file = path("huge");
  put(file, "");
  // Resizing an empty file to one byte past the limit creates it without writing any data; the
  // read must refuse it on size alone.
  std::filesystem::resize_file(file, RecordFile::MaxRecordBytes + 1);  // sparse: costs no disk
  std::vector<std::uint8_t> bytes;
  const auto result = RecordFile::readBytes(file, bytes);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("limit"), std::string::npos);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(RecordFileTest, WriteIntoMissingFolderFails) {
  const auto result = RecordFile::writeFile(path("no-such-folder/options"), OrvantaSamples::makeOptions());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("cannot create"), std::string::npos);
}

TEST(RecordLibrary, RegistersAndShutsDownOnceOnly) {
  // Shutting the library down ends record use for the whole process, so this runs in a child: a
  // fresh one, as threads of earlier tests in this process would not survive a bare fork, and it
  // leaves without the program's exit handlers, which would wait for those threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Calling register and shutdown twice each must do no harm; the child exits 0 only if
  // serializing worked between those calls.
  EXPECT_EXIT(
      {
        Quill::QuillBase::registerRecordLibrary();
        Quill::QuillBase::registerRecordLibrary();
        std::vector<std::uint8_t> bytes;
        const bool stored = RecordFile::serialize(OrvantaSamples::makeProfile(), bytes).ok;
        Quill::QuillBase::shutdownRecordLibrary();
        Quill::QuillBase::shutdownRecordLibrary();
        ::_exit(stored ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RecordFileTest, AFolderWhereTheFileBelongsIsNamedAsSuch) {
  std::filesystem::create_directories(path("options"));
  OrvantaOptions::Options options;
  const auto read = RecordFile::readFile(path("options"), options);
  EXPECT_FALSE(read.ok);
  // Reading a folder must give exactly this sentence, not an open error or a parse error.
  EXPECT_EQ(read.reason, "\"" + path("options") + "\" is a folder, not a file");
  const auto write = RecordFile::writeFile(path("options"), OrvantaSamples::makeOptions());
  EXPECT_FALSE(write.ok);
  EXPECT_NE(write.reason.find("cannot replace \"" + path("options") + "\": Is a directory"), std::string::npos)
      << write.reason;
  // A write refused because a folder stands at the path must also leave no .tmp file.
  EXPECT_FALSE(std::filesystem::exists(path("options") + ".tmp"));
}

}  // namespace
