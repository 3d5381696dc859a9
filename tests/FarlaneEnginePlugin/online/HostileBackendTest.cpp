// The backend client against a hostile service on loopback: one that floods frames, one that
// upgrades the connection and then says nothing, one whose hello nests millions of arrays, one whose
// replies nest too deep or unfold too large. Each is dropped or ignored with its reason in the log
// (once, however often it comes), the client tries again, and the game can disconnect at once.
// Only the case of the handshake deadline has a deadline that can end: every other waits as long
// as the hang guard, so a busy machine slows these tests but cannot change what they see.
#include "online/NativePlatformDescription.h"

#include "LoopbackBackend.h"
#include "Platform/backend/GS.h"
#include "Platform/engine/Log.h"
#include "support/HangGuard.h"
#include "support/LogCapture.h"
#include "support/LoopbackSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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
  void connect(float handshakeSeconds = static_cast<float>(OrvantaTest::HangGuard.count())) {
    mPlatform = std::make_unique<GameSparksConfiguration::NativePlatformDescription>(OrvantaTest::loopbackSettings(mBackend));
    mPlatform->SetHandshakeTimeoutSeconds(handshakeSeconds);
    mClient.GameSparksAvailable = [this](GameSparks::Core::GS&, bool available) { mAvailability.push_back(available); };
    mClient.Initialise(mPlatform.get());
  }
  // Frames of the game, with real time between them (none of it counted for the requests'
  // time-outs), until the condition holds.
  bool runUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + OrvantaTest::HangGuard;
    while (std::chrono::steady_clock::now() < deadline) {
      mClient.Update(0.0f);
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool runUntilLogged(const std::string& text) {
    return runUntil([&] { return log().find(text) != std::string::npos; });
  }
  // The log so far, a line each (the client logs only inside Update, on this thread).
  std::string log() const {
    std::string text;
    for (const std::string& line : mLog.texts()) text += line + "\n";
    return text;
  }
  int linesWith(const std::string& text) const {
    int n = 0;
    for (const std::string& line : mLog.texts()) n += line.find(text) != std::string::npos;
    return n;
  }
  // Sends a request of the class and keeps its reply (or local time-out) in mReplies.
  void request(const char* requestClass) {
    GameSparks::Core::GSRequest(mClient, requestClass)
        .Send([this](GameSparks::Core::GS&, const GameSparks::Core::GSResponse& reply) { mReplies.push_back(reply.GetJSON()); });
  }

  LoopbackBackend mBackend;
  std::unique_ptr<GameSparksConfiguration::NativePlatformDescription> mPlatform;
  GameSparks::Core::GS mClient;
  std::vector<bool> mAvailability;
  std::vector<std::string> mReplies;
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
// 4,000,000 arrays deep) never makes the client available; each attempt ends with its reason and is
// tried again. Only the silent one runs into the deadline: the deep hello must arrive whole
// however long a busy machine takes, so its deadline is the hang guard.
TEST_F(HostileBackend, AServiceThatNeverWelcomesTheClientIsGivenUp) {
  const struct {
    Fault fault;
    float handshakeSeconds;
    const char* reason;
  } cases[] = {
      {Fault::SilentHello, 0.2f, "connection ended: the service did not complete the handshake within 200 ms"},
      {Fault::DeepHello, static_cast<float>(OrvantaTest::HangGuard.count()),
       "connection ended: the service's hello is nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    mBackend.setFault(c.fault);
    const int before = mBackend.connectionCount();
    connect(c.handshakeSeconds);
    ASSERT_TRUE(runUntilLogged(c.reason)) << log();
    // Tried again after a second, like any failed attempt.
    const auto deadline = std::chrono::steady_clock::now() + OrvantaTest::HangGuard;
    while (mBackend.connectionCount() < before + 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(mBackend.connectionCount(), before + 2);
    mClient.Update(0.01f);
    EXPECT_FALSE(mClient.GetAvailable());
    mClient.Disconnect();
  }
  EXPECT_TRUE(mAvailability.empty());
  EXPECT_EQ(mBackend.authenticatedConnectionCount(), 0);
}

// A frame past the bound, whole or only announced, or one of an opcode the protocol reserves: the
// client drops the service, and the log says why rather than how the TLS close after it went.
TEST_F(HostileBackend, AFrameOverTheBoundOrOutsideTheProtocolIsDroppedWithItsReason) {
  const struct {
    Fault fault;
    const char* reason;
  } cases[] = {
      {Fault::OversizeFrame, "connection ended: the service sent a frame over 8 MiB: dropped"},
      {Fault::HugeFrameHeader, "connection ended: the service sent a frame over 8 MiB: dropped"},
      {Fault::ReservedOpcode, "connection ended: the service broke the WebSocket protocol (The WebSocket frame "
                              "contained an illegal opcode): dropped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    mBackend.setFault(c.fault);
    mAvailability.clear();
    const int linesBefore = linesWith(c.reason);
    connect();
    ASSERT_TRUE(runUntil([&] { return mAvailability.size() >= 2; })) << log();
    EXPECT_TRUE(mAvailability[0]);
    EXPECT_FALSE(mAvailability[1]);
    EXPECT_EQ(linesWith(c.reason), linesBefore + 1) << log();
    mClient.Disconnect();
  }
  EXPECT_EQ(linesWith("close notify"), 0) << log();
}

// Replies nested deeper than any the service gives are not parsed; each request runs into its
// time-out like one never answered, and the log says so once, not once a frame.
TEST_F(HostileBackend, RepliesNestedTooDeepAreIgnoredWithOneLogLine) {
  // 65 levels: one more than a reply may have.
  mBackend.scriptReply(".GetUploadUrlRequest", {R"({"url": )" + std::string(64, '[') + std::string(64, ']') + "}"});
  connect();
  ASSERT_TRUE(runUntilLogged("connected")) << log();
  for (int i = 0; i < 3; ++i) request(".GetUploadUrlRequest");
  // Answered after the three, on the same connection: by then all three have been read.
  request(".GetUploadedRequest");
  ASSERT_TRUE(runUntil([&] { return !mReplies.empty(); }));
  ASSERT_EQ(mReplies.size(), 1u);
  EXPECT_NE(mReplies[0].find(R"("error":{"authentication":"NOTAUTHORIZED"})"), std::string::npos) << mReplies[0];
  EXPECT_EQ(linesWith("a frame nested deeper than 64 levels was ignored"), 1) << log();
  for (int frame = 0; frame < 5 && mReplies.size() < 4; ++frame) mClient.Update(1.0f);
  ASSERT_EQ(mReplies.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_NE(mReplies[i].find(R"("error":{"error":"timeout"})"), std::string::npos) << mReplies[i];
  EXPECT_TRUE(mClient.GetAvailable());
}

// A reply of many small values takes many times its length once parsed: one whose document would
// take more than the unread frames may hold is given up while it is parsed, and the service with it.
TEST_F(HostileBackend, AReplyThatUnfoldsPastTheUnreadBoundIsGivenUpWhileParsed) {
  std::string values;
  for (int i = 0; i < 300'000; ++i) values += "0,";
  mBackend.scriptReply(".GetUploadUrlRequest", {R"({"url": [)" + values + "0]}"});
  connect();
  ASSERT_TRUE(runUntilLogged("connected")) << log();
  request(".GetUploadUrlRequest");
  ASSERT_TRUE(runUntil([&] { return mAvailability.size() >= 2; }));
  EXPECT_FALSE(mAvailability[1]);
  EXPECT_EQ(linesWith("connection ended: the service sent more than the game has read so far allows (4096 frames or "
                      "16 MiB): dropped"),
            1)
      << log();
  EXPECT_TRUE(mReplies.empty());
}

// What a service sends counts against a rate in the game's time, frames the client ignores too:
// endless empty frames, or frames of 8 MiB of brackets each refused at their first levels, are
// dropped with the reason once what they may send at once is spent and no game time gives it back.
TEST_F(HostileBackend, AServiceThatSendsFasterThanTheGamesTimeAllowsIsDropped) {
  const std::string reason = "connection ended: the service sent more than its rate allows (64 frames and 1 MiB a "
                             "second of the game's time, 8192 frames and 32 MiB at once): dropped";
  const struct {
    const char* name;
    std::string frame;
    int times;
  } cases[] = {
      {"empty frames", "", static_cast<int>(GameSparks::Core::GS::BurstFrames) + 10},
      {"frames of brackets", std::string(GameSparks::Core::GS::MaxFrameBytes, '['), 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mAvailability.clear();
    const int linesBefore = linesWith(reason);
    connect();
    ASSERT_TRUE(runUntil([&] { return !mAvailability.empty(); })) << log();
    mBackend.pushToClients(c.frame, c.times);
    ASSERT_TRUE(runUntil([&] { return mAvailability.size() >= 2; })) << log();
    EXPECT_FALSE(mAvailability[1]);
    EXPECT_EQ(linesWith(reason), linesBefore + 1) << log();
    mClient.Disconnect();
  }
}

// Messages at a pace the game's time allows keep the connection however many come; the same
// messages with no game time passing are dropped once the burst is spent.
TEST_F(HostileBackend, TheRateIsCountedInTheGamesTime) {
  int received = 0;
  mClient.SetMessageListener(".Tick", [&](GameSparks::Core::GS&, const GameSparks::Core::GSMessage&) { ++received; });
  connect();
  ASSERT_TRUE(runUntilLogged("connected")) << log();
  const int perRound = 200;
  // Ten seconds of the game give back more than the round took.
  const float roundSeconds = 10.0f;
  const int rounds = static_cast<int>(GameSparks::Core::GS::BurstFrames) / perRound + 5;
  for (int round = 0; round < rounds; ++round) {
    mBackend.pushToClients(R"({"@class": ".Tick"})", perRound);
    ASSERT_TRUE(runUntil([&] { return received == (round + 1) * perRound; })) << round << "\n" << log();
    mClient.Update(roundSeconds);
  }
  EXPECT_EQ(mAvailability, std::vector<bool>{true});
  for (int round = 0; round < rounds && mAvailability.size() < 2; ++round) {
    const int before = received;
    mBackend.pushToClients(R"({"@class": ".Tick"})", perRound);
    ASSERT_TRUE(runUntil([&] { return received == before + perRound || mAvailability.size() >= 2; })) << log();
  }
  ASSERT_EQ(mAvailability.size(), 2u) << log();
  EXPECT_EQ(linesWith("connection ended: the service sent more than its rate allows"), 1) << log();
}

}  // namespace
