// Save files to and from the backend's file storage over HTTPS, against the loopback backend.
#include "online/PlayerProfileImpl.h"
#include "online/QuillHttpsTasks.h"

#include "LoopbackBackend.h"
#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"
#include "support/TestHome.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>

using OrvantaTools::LoopbackBackend;
using Quill::Farlane::QuillHttpsDownloadTask;
using Quill::Farlane::QuillHttpsTransferTask;
using Quill::Farlane::QuillHttpsUploadTask;
using Fault = LoopbackBackend::Fault;

namespace {

// Each byte depends only on its index, so the same size always gives the same bytes and a shifted
// or lost byte breaks equality. For example, index 7 gives (7*131 + 7/7) & 0xFF = 918 & 255 = 150.
std::string sampleSave(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

// Copies exactly buffer.size bytes. The pattern saves contain zero bytes, so a length-less
// C-string copy would cut them short.
std::string bufferText(const Quill::QuillBase::ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.size);
}

class HttpsTransferTest : public ::testing::Test {
protected:
  // curl's global init runs once, before any test schedules a task on a worker thread, because
  // that init must not race with transfers.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }

  void SetUp() override {
    // Task threads log while the test thread reads, so every append and read goes through
    // mLogMutex. TearDown removes the listener so no later log line calls into a destroyed
    // fixture.
    hkvLog::SetListener([this](hkvLog::Level, const std::string& line) {
      std::lock_guard<std::mutex> lock(mLogMutex);
      mLog += line + "\n";
    });
  }
  void TearDown() override { hkvLog::SetListener(nullptr); }

  // Trust is pinned to the loopback backend's own CA file. curl's low-speed limit aborts a
  // transfer that stays under 1024 bytes per second for 1 second, so a Stall fault ends in about a
  // second instead of hanging the test.
  void prepare(QuillHttpsTransferTask& task, const std::string& url) {
    task.url = url;
    task.limits.caFile = mBackend.caFile();
    task.limits.connectTimeoutMs = 2000;
    task.limits.lowSpeedSeconds = 1;
    task.limits.lowSpeedBytesPerSecond = 1024;
  }
  void prepareUpload(QuillHttpsUploadTask& task, const std::string& url, const std::string& bytes) {
    prepare(task, url);
    task.formFieldName = "file";
    task.fileName = "saveslot2.sav";
    task.contentType = "application/octet-stream";
    // The reserve must succeed before the memcpy writes into task.data. The size is set only after
    // the copy.
    ASSERT_TRUE(task.data.reserve(bytes.size()));
    std::memcpy(task.data.data, bytes.data(), bytes.size());
    task.data.size = static_cast<std::uint32_t>(bytes.size());
  }
  // As the profile does: schedule with priority 4, then poll the task's state.
  void run(VThreadedTask& task) {
    mThreads.ScheduleTask(&task, 4);
    mThreads.WaitForTask(&task);
    // A failed transfer still reaches TASKSTATE_FINISHED. Whether it worked is read from
    // succeeded(), never from the task state.
    ASSERT_EQ(task.GetState(), TASKSTATE_FINISHED);
  }
  std::string log() {
    std::lock_guard<std::mutex> lock(mLogMutex);
    return mLog;
  }

  // Members are destroyed in reverse order, so mThreads stops its two workers before mBackend
  // shuts its server down.
  LoopbackBackend mBackend;
  VThreadManager mThreads{2};
  std::mutex mLogMutex;
  std::string mLog;
};

TEST_F(HttpsTransferTest, UploadThenDownloadKeepsEveryByte) {
  // 300 KiB plus 17 gives 307217 bytes. A size that is not a round number makes a dropped or
  // doubled final chunk change the comparison.
  const std::string save = sampleSave(300 * 1024 + 17);
  QuillHttpsUploadTask upload;
  const std::string uploadUrl = mBackend.issueUploadUrl("ann/slot2");
  prepareUpload(upload, uploadUrl, save);
  run(upload);
  EXPECT_TRUE(upload.succeeded());
  EXPECT_EQ(upload.httpStatus(), 200);
  // After a successful upload the task has released its data buffer: size 0 and data null.
  EXPECT_EQ(upload.data.size, 0u);
  EXPECT_EQ(upload.data.data, nullptr);
  ASSERT_TRUE(mBackend.file("ann/slot2"));
  EXPECT_TRUE(*mBackend.file("ann/slot2") == save);

  QuillHttpsDownloadTask download;
  const std::string downloadUrl = mBackend.issueDownloadUrl("ann/slot2");
  prepare(download, downloadUrl);
  run(download);
  EXPECT_TRUE(download.succeeded());
  EXPECT_TRUE(bufferText(download.data) == save);

  // One-time URLs never reach the log.
  const std::string text = log();
  EXPECT_NE(text.find("DownloadTask curl result: 0"), std::string::npos) << text;
  // Checks only the part after the last '/', the one-time token. If the URL ends in
  // "/download/abc", the log must not contain "abc".
  for (const std::string& url : {uploadUrl, downloadUrl})
    EXPECT_EQ(text.find(url.substr(url.rfind('/') + 1)), std::string::npos) << text;
}

TEST_F(HttpsTransferTest, ReusedDownloadTaskStartsEmptyAndAUsedUrlIsRefused) {
  mBackend.putFile("long", sampleSave(5000));
  mBackend.putFile("short", "abc");
  QuillHttpsDownloadTask download;
  const std::string first = mBackend.issueDownloadUrl("long");
  prepare(download, first);
  run(download);
  ASSERT_TRUE(download.succeeded());

  // The second file is far shorter than the first. Getting exactly "abc" back shows the reused
  // task empties its buffer instead of writing over the head of the old 5000 bytes.
  prepare(download, mBackend.issueDownloadUrl("short"));
  run(download);
  ASSERT_TRUE(download.succeeded());
  EXPECT_EQ(bufferText(download.data), "abc");

  // The first URL was already used once, so the backend refuses it with 403 and the task keeps no
  // bytes.
  prepare(download, first);
  run(download);
  EXPECT_FALSE(download.succeeded());
  EXPECT_EQ(download.httpStatus(), 403);
  EXPECT_EQ(download.data.size, 0u);
}

TEST_F(HttpsTransferTest, FailedDownloadsKeepNothing) {
  const struct {
    const char* name;
    Fault fault;
    std::string stored;
    // A -1 here makes the check below accept any non-OK curl code. Refused and garbage connections
    // can fail with more than one code.
    int curlResult;  // -1: any failure of the transport
    long status;
  } cases[] = {
      {"refused", Fault::Refuse, "save", -1, 0},
      {"stalled", Fault::Stall, "save", CURLE_OPERATION_TIMEDOUT, 0},
      {"cut", Fault::Cut, "save", CURLE_GOT_NOTHING, 0},
      {"short body", Fault::ShortBody, sampleSave(4096), CURLE_PARTIAL_FILE, 200},
      {"error page", Fault::ErrorPage, "save", CURLE_OK, 500},
      {"garbage", Fault::Garbage, "save", -1, 0},
      {"oversize", Fault::Oversize, "save", CURLE_FILESIZE_EXCEEDED, 200},
      {"redirect", Fault::Redirect, "save", CURLE_OK, 302},
      {"empty file", Fault::None, "", CURLE_OK, 200},
  };
  // 256 KiB is 262144 bytes, above the 65536-byte maxBytes set on each task, so the Oversize case
  // must end in CURLE_FILESIZE_EXCEEDED.
  mBackend.setOversizeBytes(256 * 1024);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mBackend.setFault(c.fault);
    // Each case stores its own file and uses a fresh task, so nothing left over from the case
    // before can pass for a result.
    mBackend.putFile("slot", c.stored);
    QuillHttpsDownloadTask download;
    prepare(download, mBackend.issueDownloadUrl("slot"));
    download.limits.maxBytes = 64 * 1024;
    run(download);
    EXPECT_FALSE(download.succeeded());
    if (c.curlResult < 0) { EXPECT_NE(download.curlResult(), CURLE_OK); }
    else { EXPECT_EQ(download.curlResult(), c.curlResult); }
    EXPECT_EQ(download.httpStatus(), c.status);
    EXPECT_EQ(download.data.size, 0u);
    EXPECT_EQ(download.data.data, nullptr);
  }
}

TEST_F(HttpsTransferTest, FailedUploadsStoreNothingAndFreeTheirData) {
  for (Fault fault : {Fault::Refuse, Fault::Stall, Fault::Cut, Fault::ErrorPage, Fault::Garbage}) {
    SCOPED_TRACE(static_cast<int>(fault));
    mBackend.setFault(fault);
    QuillHttpsUploadTask upload;
    prepareUpload(upload, mBackend.issueUploadUrl("slot"), sampleSave(2048));
    run(upload);
    // Each fault must leave the upload failed, its data freed and no slot file on the backend.
    EXPECT_FALSE(upload.succeeded());
    EXPECT_EQ(upload.data.size, 0u);
    EXPECT_FALSE(mBackend.file("slot"));
  }
  // A field of another name is not a save either.
  mBackend.setFault(Fault::None);
  QuillHttpsUploadTask upload;
  prepareUpload(upload, mBackend.issueUploadUrl("slot"), "bytes");
  // The same upload under another form field name is answered with 400 and stores nothing.
  upload.formFieldName = "document";
  run(upload);
  EXPECT_FALSE(upload.succeeded());
  EXPECT_EQ(upload.httpStatus(), 400);
  EXPECT_FALSE(mBackend.file("slot"));
}

TEST_F(HttpsTransferTest, OnlyTheConfiguredAuthorityForTheRightHostOverHttpsIsTrusted) {
  // otherAuthority only provides an unrelated CA file. wrongHost serves a certificate issued for a
  // name other than the one in the URL.
  LoopbackBackend otherAuthority;
  LoopbackBackend wrongHost(LoopbackBackend::Options{"backend.example.invalid", ""});
  mBackend.putFile("slot", "save");
  wrongHost.putFile("slot", "save");
  const std::string plainUrl = "http://127.0.0.1:" + std::to_string(mBackend.port()) + "/download/x";
  const struct {
    const char* name;
    std::string url;
    std::string caFile;
  } cases[] = {
      {"certificate from another authority", mBackend.issueDownloadUrl("slot"), otherAuthority.caFile()},
      {"certificate for another host", wrongHost.issueDownloadUrl("slot"), wrongHost.caFile()},
      {"system authorities only", mBackend.issueDownloadUrl("slot"), ""},
      {"plain http", plainUrl, mBackend.caFile()},
      {"file URL", "file:///etc/hostname", mBackend.caFile()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuillHttpsDownloadTask download;
    prepare(download, c.url);
    download.limits.caFile = c.caFile;
    run(download);
    EXPECT_FALSE(download.succeeded());
    EXPECT_NE(download.curlResult(), 0);
    EXPECT_EQ(download.data.size, 0u);
  }
  // No case may produce a request that either backend counts, so every refusal has to happen
  // before a request is served.
  EXPECT_EQ(mBackend.requestCount() + wrongHost.requestCount(), 0);
}

TEST_F(HttpsTransferTest, ProfileTransfersTrustTheAuthorityOfItsStorageFolderSettings) {
  OrvantaTest::TestHome home;
  // backend.json gives the host, port and CA file the profile reads in init. Before init,
  // platformDescription reports not configured.
  OrvantaTest::writeFile(home.path() + "backend.json",
                         R"({"host": "127.0.0.1", "port": )" + std::to_string(mBackend.port()) +
                             R"(, "apiKey": "k3yAbc123456", "apiSecret": "S3cret", "caFile": ")" +
                             mBackend.caFile() + "\"}");
  ASSERT_TRUE(SteamAPI_Init());
  auto* profile = Quill::Farlane::PlayerProfileImpl::CreatePlayerProfile();
  EXPECT_FALSE(profile->platformDescription().isConfigured());
  profile->init(home.path());
  EXPECT_TRUE(profile->platformDescription().isConfigured());
  EXPECT_EQ(profile->platformDescription().GetServiceUrl(),
            "wss://127.0.0.1:" + std::to_string(mBackend.port()) + "/ws/k3yAbc123456");

  mBackend.putFile("slot", "save bytes");
  auto& download = profile->downloadTask();
  // prepare is not called here, so the CA file the download trusts can only come from
  // backend.json.
  download.url = mBackend.issueDownloadUrl("slot");
  VThreadManager* threads = Vision::GetThreadManager();
  threads->ScheduleTask(&download, 4);
  threads->WaitForTask(&download);
  EXPECT_TRUE(download.succeeded());
  EXPECT_EQ(bufferText(download.data), "save bytes");

  // Destroying the profile while its upload is running waits for the worker instead of
  // freeing the task under it.
  mBackend.setFault(Fault::Stall);
  auto& upload = profile->uploadTask();
  // The Stall fault plus this low-speed limit keeps the upload running when DestroyPlayerProfile
  // is called right after scheduling. The test needs destruction to wait for it and the slot to
  // stay unstored.
  upload.limits.lowSpeedSeconds = 1;
  upload.limits.lowSpeedBytesPerSecond = 1024;
  upload.url = mBackend.issueUploadUrl("slot2");
  upload.formFieldName = "file";
  upload.fileName = "saveslot2.sav";
  threads->ScheduleTask(&upload, 4);
  Quill::Farlane::PlayerProfileImpl::DestroyPlayerProfile();
  SteamAPI_Shutdown();
  EXPECT_FALSE(mBackend.file("slot2"));
}

}  // namespace
