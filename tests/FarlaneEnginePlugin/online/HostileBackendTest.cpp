// The backend client against a hostile service on loopback: one that floods frames, one that
// upgrades the connection and then says nothing, one whose hello nests millions of arrays. Each is
// dropped with its reason in the log, the client tries again, and the game can disconnect at once.
#include "online/BackendSettings.h"
#include "online/NativePlatformDescription.h"

#include "LoopbackBackend.h"
#include "Platform/backend/GS.h"
#include "Platform/engine/Log.h"
#include "support/HangGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using OrvantaTools::LoopbackBackend;
using Fault = LoopbackBackend::Fault;

namespace {

class HostileBackend : public ::testing::Test {
protected:
  // The game's client, configured for the loopback backend as its settings file would.
  void connect(float handshakeSeconds = 10.0f) {
    Quill::Farlane::BackendSettings settings;
    settings.host = "127.0.0.1";
    settings.port = mBackend.port();
    settings.apiKey = "loopbackKey";
    settings.apiSecret = "loopbackSecret";
    settings.caFile = mBackend.caFile();
    mPlatform = std::make_unique<GameSparksConfiguration::NativePlatformDescription>(settings);
    mPlatform->SetHandshakeTimeoutSeconds(handshakeSeconds);
    mClient.GameSparksAvailable = [this](GameSparks::Core::GS&, bool available) { mAvailability.push_back(available); };
    mClient.Initialise(mPlatform.get());
  }
  // Frames of the game, with real time between them, until the log holds the text.
  bool runUntilLogged(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + OrvantaTest::HangGuard;
    while (std::chrono::steady_clock::now() < deadline) {
      mClient.Update(0.01f);
      if (log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The log so far, a line each (the client logs only inside Update, on this thread).
  std::string log() const {
    std::string text;
    for (const std::string& line : mLog.texts()) text += line + "\n";
    return text;
  }

  LoopbackBackend mBackend;
  std::unique_ptr<GameSparksConfiguration::NativePlatformDescription> mPlatform;
  GameSparks::Core::GS mClient;
  std::vector<bool> mAvailability;
  OrvantaTest::LogCapture mLog;
};

// Megabyte frames back to back while the game reads none: the client drops the service once the
// unread frames reach their bound, rather than holding them all, and tries it again a second later.
TEST_F(HostileBackend, AServiceThatFloodsFramesIsDropped) {
  mBackend.setFault(Fault::Flood);
  connect();
  const auto deadline = std::chrono::steady_clock::now() + OrvantaTest::HangGuard;
  while (mBackend.authenticatedConnectionCount() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(mBackend.authenticatedConnectionCount(), 2) << "the first connection was never dropped";
  mClient.Update(0.01f);
  EXPECT_NE(log().find("connection ended: the service sent more than the game has read so far allows (4096 frames "
                       "or 16 MiB): dropped"),
            std::string::npos)
      << log();
  ASSERT_GE(mAvailability.size(), 2u);
  EXPECT_TRUE(mAvailability[0]);
  EXPECT_FALSE(mAvailability[1]);
  // Disconnecting while it floods ends at once.
  mClient.Disconnect();
  EXPECT_FALSE(mClient.GetAvailable());
}

// A service that never completes the handshake (silent after the upgrade, or a hello nested
// 4,000,000 arrays deep) never makes the client available; each attempt ends with its reason.
TEST_F(HostileBackend, AServiceThatNeverWelcomesTheClientIsGivenUp) {
  const struct {
    Fault fault;
    const char* reason;
  } cases[] = {
      {Fault::SilentHello, "connection ended: the service did not complete the handshake within 200 ms"},
      {Fault::DeepHello, "connection ended: the service's hello is nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    mBackend.setFault(c.fault);
    const int before = mBackend.requestCount();
    connect(0.2f);
    ASSERT_TRUE(runUntilLogged(c.reason)) << log();
    // Tried again after a second, like any failed attempt.
    const auto deadline = std::chrono::steady_clock::now() + OrvantaTest::HangGuard;
    while (mBackend.requestCount() < before + 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(mBackend.requestCount(), before + 2);
    mClient.Update(0.01f);
    EXPECT_FALSE(mClient.GetAvailable());
    mClient.Disconnect();
  }
  EXPECT_TRUE(mAvailability.empty());
  EXPECT_EQ(mBackend.authenticatedConnectionCount(), 0);
}

// Replies nested deeper than any the service gives are not parsed; the request runs into its
// time-out like one never answered.
TEST_F(HostileBackend, AReplyNestedTooDeepIsIgnored) {
  mBackend.scriptReply(".GetUploadUrlRequest", {R"({"url": )" + std::string(100, '[') + std::string(100, ']') + "}"});
  connect();
  ASSERT_TRUE(runUntilLogged("connected")) << log();
  std::vector<std::string> replies;
  GameSparks::Api::Requests::GetUploadUrlRequest request(mClient);
  request.Send([&replies](GameSparks::Core::GS&, const GameSparks::Core::GSResponse& reply) {
    replies.push_back(reply.GetJSON());
  });
  ASSERT_TRUE(runUntilLogged("a frame nested deeper than 64 levels was ignored")) << log();
  EXPECT_TRUE(replies.empty());
  for (int frame = 0; frame < 5 && replies.empty(); ++frame) mClient.Update(1.0f);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_NE(replies[0].find(R"("error":{"error":"timeout"})"), std::string::npos) << replies[0];
}

}  // namespace
