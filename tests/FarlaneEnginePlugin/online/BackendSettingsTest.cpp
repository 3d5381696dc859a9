// The backend settings file and the platform description the backend client is given.
#include "online/BackendSettings.h"
#include "online/NativePlatformDescription.h"

#include "Platform/engine/Log.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include <sys/stat.h>

using GameSparksConfiguration::NativePlatformDescription;
using Quill::Farlane::BackendSettings;

namespace {

// Both values are embedded by settingsJson. Secret is then searched for in every captured log.
constexpr const char* Key = "k3yAbc123456";
constexpr const char* Secret = "S3cretS3cretS3cretS3cretS3cret00";

// Collects log lines for as long as it lives. Create it after writing the files, so only the
// load's output is captured.
class LogCapture {
public:
  LogCapture() {
    hkvLog::SetListener([this](hkvLog::Level, const std::string& line) {
      std::lock_guard<std::mutex> lock(mMutex);
      mText += line + "\n";
    });
  }
  // Clearing the listener stops the logger from calling into a destroyed capture.
  ~LogCapture() { hkvLog::SetListener(nullptr); }
  std::string text() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mText;
  }

private:
  std::mutex mMutex;
  std::string mText;
};

// The extra text goes just before the closing brace. For example, `, "caFile": "ca.pem"` yields
// ..."apiSecret": "<Secret>", "caFile": "ca.pem"}.
std::string settingsJson(const std::string& extra = "") {
  return std::string(R"({"host": "backend.example.net", "port": 8443, "apiKey": ")") + Key +
         R"(", "apiSecret": ")" + Secret + "\"" + extra + "}";
}

TEST(BackendSettingsTest, ReadsTheStorageFolderFileAndResolvesARelativeCaFile) {
  OrvantaTest::TestHome home;
  OrvantaTest::writeFile(home.path() + "ca.pem", "pem");
  OrvantaTest::writeFile(home.path() + BackendSettings::FileName, settingsJson(R"(, "caFile": "ca.pem")"));
  const auto settings = BackendSettings::load(home.path());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->host, "backend.example.net");
  EXPECT_EQ(settings->port, 8443);
  EXPECT_EQ(settings->apiKey, Key);
  EXPECT_EQ(settings->apiSecret, Secret);
  // The relative "ca.pem" is resolved against the folder the settings were loaded from.
  EXPECT_EQ(settings->caFile, home.path() + "ca.pem");
}

TEST(BackendSettingsTest, MissingOrUnusableFilesLeaveTheGameOfflineWithoutLoggingTheSecret) {
  const std::string secretPart = std::string(R"(, "apiSecret": ")") + Secret + "\"";
  const struct {
    const char* name;
    std::string text;  // empty: no file at all
  } cases[] = {
      {"no file", ""},
      {"not JSON", std::string("{\"apiSecret\": \"") + Secret + "\", "},
      {"not an object", "[1, 2]"},
      {"no host", std::string(R"({"apiKey": "abc")") + secretPart + "}"},
      {"host with a path", std::string(R"({"host": "a.net/x", "apiKey": "abc")") + secretPart + "}"},
      {"host with a port", std::string(R"({"host": "a.net:444", "apiKey": "abc")") + secretPart + "}"},
      {"port 0", std::string(R"({"host": "a.net", "port": 0, "apiKey": "abc")") + secretPart + "}"},
      {"port as text", std::string(R"({"host": "a.net", "port": "443", "apiKey": "abc")") + secretPart + "}"},
      {"key with symbols", std::string(R"({"host": "a.net", "apiKey": "ab c;")") + secretPart + "}"},
      {"no secret", R"({"host": "a.net", "apiKey": "abc"})"},
      {"CA file missing", settingsJson(R"(, "caFile": "nowhere.pem")")},
      {"CA file an endless device", settingsJson(R"(, "caFile": "/dev/zero")")},
      {"CA file a folder", settingsJson(R"(, "caFile": "/")")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrvantaTest::TestHome home;
    // An empty text writes no file at all, which is the normal offline case.
    if (!c.text.empty()) OrvantaTest::writeFile(home.path() + BackendSettings::FileName, c.text);
    LogCapture log;
    // Every case, from malformed JSON to a CA file that is a device or a folder, makes load return
    // nothing.
    EXPECT_FALSE(BackendSettings::load(home.path()));
    // A missing file is the normal offline case; an unusable one says why.
    EXPECT_EQ(log.text().empty(), c.text.empty());
    EXPECT_EQ(log.text().find(Secret), std::string::npos);
  }
}

// Neither file is opened unless it is a small regular file: a FIFO would block the start, a
// device or a huge file would fill memory.
TEST(BackendSettingsTest, OnlySmallRegularFilesAreRead) {
  const struct {
    const char* name;
    std::function<void(const std::string& home)> make;
  } cases[] = {
      {"settings a FIFO", [](const std::string& home) { ASSERT_EQ(mkfifo((home + BackendSettings::FileName).c_str(), 0600), 0); }},
      {"settings a folder", [](const std::string& home) { std::filesystem::create_directory(home + BackendSettings::FileName); }},
      {"settings too large",
       [](const std::string& home) { OrvantaTest::writeFile(home + BackendSettings::FileName, settingsJson() + std::string(70000, ' ')); }},
      {"CA file a FIFO",
       [](const std::string& home) {
         ASSERT_EQ(mkfifo((home + "ca.pem").c_str(), 0600), 0);
         OrvantaTest::writeFile(home + BackendSettings::FileName, settingsJson(R"(, "caFile": "ca.pem")"));
       }},
      {"CA file too large",
       [](const std::string& home) {
         OrvantaTest::writeFile(home + "ca.pem", std::string(2 * 1024 * 1024, 'x'));
         OrvantaTest::writeFile(home + BackendSettings::FileName, settingsJson(R"(, "caFile": "ca.pem")"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrvantaTest::TestHome home;
    c.make(home.path());
    LogCapture log;
    EXPECT_FALSE(BackendSettings::load(home.path()));
    EXPECT_NE(log.text().find("Backend settings"), std::string::npos);
  }
}

TEST(NativePlatformDescriptionTest, ConfiguredDescriptionPointsAtTheLiveEndpoint) {
  BackendSettings settings{"backend.example.net", 8443, Key, Secret, "/tmp/ca.pem"};
  NativePlatformDescription platform(settings);
  EXPECT_TRUE(platform.isConfigured());
  EXPECT_EQ(platform.GetServiceUrl(), std::string("wss://backend.example.net:8443/ws/") + Key);
  EXPECT_EQ(platform.GetGameSparksSecret(), Secret);
  EXPECT_EQ(platform.caFile(), "/tmp/ca.pem");
  // Five seconds is the request time-out behind the 5 s failures of the account tests.
  EXPECT_FLOAT_EQ(platform.GetRequestTimeoutSeconds(), 5.0f);
  EXPECT_EQ(platform.GetDeviceId(), "unique_device");
  EXPECT_EQ(platform.GetDeviceType(), "Desktop");
  EXPECT_EQ(platform.GetDeviceOS(), "Win32");
  EXPECT_TRUE(platform.GetAuthToken().empty());
  EXPECT_FALSE(platform.GetPreviewMode());
}

TEST(NativePlatformDescriptionTest, WithoutSettingsThereIsNoServiceToConnectTo) {
  // Without settings, the description has no URL or secret to offer a client.
  NativePlatformDescription platform(std::nullopt);
  EXPECT_FALSE(platform.isConfigured());
  EXPECT_TRUE(platform.GetServiceUrl().empty());
  EXPECT_TRUE(platform.GetGameSparksSecret().empty());
}

TEST(NativePlatformDescriptionTest, LogSinkMasksCredentialsAndUrls) {
  NativePlatformDescription platform(BackendSettings{"backend.example.net", 443, Key, Secret, ""});
  platform.SetAuthToken("tok-98765-abcdef");
  LogCapture log;
  // One message that mixes a URL, the secret, a login request with an escaped password, the token
  // and an upload URL.
  platform.DebugMsg(std::string("connect wss://backend.example.net:443/ws/") + Key + " hmac " + Secret +
                    R"( sent {"@class":".AuthenticationRequest","userName":"ann","password":"hunter2 \"x\""})" +
                    " token tok-98765-abcdef upload at https://127.0.0.1:9/upload/0123abcd");
  const std::string text = log.text();
  // The URL becomes <url> and the secret becomes ***, under the "] Gamesparks API: " prefix.
  EXPECT_NE(text.find("] Gamesparks API: connect <url> hmac ***"), std::string::npos) << text;
  // Only the password inside the request is hidden; the user name is kept.
  EXPECT_NE(text.find("\"userName\":\"ann\""), std::string::npos) << text;
  // Checking "/ws/" makes sure the whole URL is replaced, not just the key in it.
  for (const char* hidden : {Secret, "hunter2", "tok-98765-abcdef", "0123abcd", "/ws/"})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in " << text;
}

}  // namespace
