// Backend account chains of the player profile against the loopback backend: the connection with
// its nonce proof, registration, login, password change, logout, and the step queue's rules.
#include "online/PlayerProfileImpl.h"

#include "LoopbackBackend.h"
#include "Platform/engine/Log.h"
#include "Platform/storefront/Storefront.h"
#include "host/Game.h"
#include "support/HangGuard.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using OrvantaTools::LoopbackBackend;
using Quill::Farlane::PlayerProfileImpl;
using Fault = LoopbackBackend::Fault;

namespace {

// The secret that openProfile writes into the settings file; the first test checks that it never
// shows up in the captured log.
constexpr const char* ApiSecret = "loopbackSecret";

// Keeps every result code a profile signal emits, in order. Tests compare whole sequences, so a
// second or missing emission fails as well as a wrong code.
struct Recorder {
  std::vector<int> codes;
  void record(int code) { codes.push_back(code); }
};

// Counts the calls to the two BackendSync hooks. A chain dropped after a failure must leave both
// counts at zero.
struct SyncRecorder : PlayerProfileImpl::BackendSync {
  int counterTests = 0;
  int profileSyncs = 0;
  void testSaveSyncCounter() override { ++counterTests; }
  void syncProfile(int) override { ++profileSyncs; }
};

class BackendAccountTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The listener appends under mLogMutex, and log() copies under the same lock. Tests can then
    // search the whole text for credentials.
    hkvLog::SetListener([this](hkvLog::Level, const std::string& line) {
      std::lock_guard<std::mutex> lock(mLogMutex);
      mLog += line + "\n";
    });
    // The fixture stops here if the storefront API does not start, before any profile exists.
    ASSERT_TRUE(SteamAPI_Init());
  }
  void TearDown() override {
    // The profile is destroyed here as well, after the last case of the unreachable-backend test
    // has already destroyed its own.
    PlayerProfileImpl::DestroyPlayerProfile();
    SteamAPI_Shutdown();
    hkvLog::SetListener(nullptr);
  }

  void writeSettings(int port, const std::string& secret, const std::string& caFile) {
    OrvantaTest::writeFile(mHome.path() + "backend.json",
                           R"({"host": "127.0.0.1", "port": )" + std::to_string(port) +
                               R"(, "apiKey": "loopbackKey", "apiSecret": ")" + secret + R"(", "caFile": ")" +
                               caFile + "\"}");
  }
  // The profile of this device, configured for the loopback backend unless told otherwise.
  void openProfile(bool configured = true) {
    // With configured false, whatever backend.json already exists is kept. That is either none, or
    // the one a test case just wrote.
    if (configured) writeSettings(mBackend.port(), ApiSecret, mBackend.caFile());
    mProfile = PlayerProfileImpl::CreatePlayerProfile();
    mProfile->init(mHome.path());
    mProfile->setBackendSync(&mSync);
    // Each Recorder is bound to its own signal, so login, registration and password codes never
    // mix.
    mLogin.bind<&Recorder::record>(&mLoginCodes);
    mLogin.connect(mProfile->mLoginSignal);
    mRegistration.bind<&Recorder::record>(&mRegistrationCodes);
    mRegistration.connect(mProfile->mRegistrationSignal);
    mPassword.bind<&Recorder::record>(&mPasswordCodes);
    mPassword.connect(mProfile->mPasswordSignal);
    // Every chain failure adds one to mFailures through this delegate.
    mProfile->setFailureDelegate(failureDelegate());
  }
  Quill::QuillBase::Delegate<void (*)()> failureDelegate() {
    // The delegate gets a pointer to mFailures as its context and increments the int behind it.
    return Quill::QuillBase::Delegate<void (*)()>([](void* count) { ++*static_cast<int*>(count); }, &mFailures);
  }

  // Short frames with real time between them, as the network needs, until the queue is empty.
  void runChain() {
    // The loop ends when the queue empties or HangGuard runs out. The assertion below then reports
    // a chain that never ended, instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + OrvantaTest::HangGuard;
    while (mProfile->queuedStepCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      // Each frame counts as 0.01 s of frame time, so a 5 s time-out would need about 500 frames.
      // The 2 ms sleep gives the network real time between frames.
      Quill::Farlane::Game::UpdateSceneBeginSignal.emit(0.01f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(mProfile->queuedStepCount(), 0u) << "the chain did not end";
  }
  // Registers, insists on success code 1, and clears the codes so later checks see only their own.
  // It then logs out so the next step starts unauthenticated.
  void registerAndLogOut(const std::string& userName, const std::string& password) {
    mProfile->pushGamesparksRegistration(userName, password);
    runChain();
    ASSERT_EQ(mRegistrationCodes.codes, std::vector<int>{1});
    mRegistrationCodes.codes.clear();
    mProfile->logout();
  }
  std::string log() {
    std::lock_guard<std::mutex> lock(mLogMutex);
    return mLog;
  }

  // Members are destroyed in reverse order, so the backend is the last one to go.
  LoopbackBackend mBackend;
  OrvantaTest::TestHome mHome;
  PlayerProfileImpl* mProfile = nullptr;
  SyncRecorder mSync;
  Recorder mLoginCodes, mRegistrationCodes, mPasswordCodes;
  Quill::QuillBase::Callback<void (*)(int)> mLogin, mRegistration, mPassword;
  int mFailures = 0;
  std::mutex mLogMutex;
  std::string mLog;
};

// Code 1 is the success code for registration, login and password change alike.
TEST_F(BackendAccountTest, AnAccountIsRegisteredLoggedIntoChangedAndLoggedOutWithoutCredentialsInTheLog) {
  openProfile();
  mProfile->pushGamesparksRegistration("pilot", "first-Pass-4711");
  runChain();
  EXPECT_EQ(mRegistrationCodes.codes, std::vector<int>{1});
  EXPECT_TRUE(mBackend.hasAccount("pilot"));
  EXPECT_TRUE(mProfile->isRegistered());
  EXPECT_TRUE(mProfile->backendClient().GetAuthenticated());
  EXPECT_EQ(mBackend.authenticatedConnectionCount(), 1);

  // Already connected and authenticated: both steps and the counter test end in one frame.
  mProfile->pushGamesparksLogin();
  mProfile->pushTestSaveSyncCounter();
  mProfile->update(0.01f);
  EXPECT_EQ(mProfile->queuedStepCount(), 0u);
  EXPECT_EQ(mSync.counterTests, 1);

  mProfile->pushPasswordChange("second-Pass-0815");
  runChain();
  EXPECT_EQ(mPasswordCodes.codes, std::vector<int>{1});
  EXPECT_EQ(mProfile->password(), "second-Pass-0815");
  EXPECT_TRUE(mBackend.passwordMatches("pilot", "second-Pass-0815"));
  // The token is read now, while logged in, so the log can be searched for it at the end.
  const std::string token = mProfile->platformDescription().GetAuthToken();
  EXPECT_FALSE(token.empty());

  mProfile->logout();
  EXPECT_FALSE(mProfile->isRegistered());
  EXPECT_FALSE(mProfile->backendClient().GetAvailable());
  EXPECT_TRUE(mProfile->userName().empty());

  // A new connection logs in with the new password.
  mProfile->setCredentials("pilot", "second-Pass-0815");
  mProfile->pushGamesparksLogin();
  runChain();
  EXPECT_EQ(mLoginCodes.codes, std::vector<int>{1});
  EXPECT_EQ(mBackend.authenticatedConnectionCount(), 2);
  EXPECT_EQ(mFailures, 0);

  // The successful login must be logged, yet none of the passwords, the API secret or the token
  // may appear anywhere in the log.
  const std::string captured = log();
  EXPECT_NE(captured.find("gamesparksLoginResponse: Successful"), std::string::npos);
  for (const std::string& secret : {std::string("first-Pass-4711"), std::string("second-Pass-0815"),
                                    std::string(ApiSecret), token})
    EXPECT_EQ(captured.find(secret), std::string::npos) << secret;
}

// After a failed login, the counter test and the profile sync queued behind it never run. The
// failure delegate fires exactly once.
TEST_F(BackendAccountTest, AWrongPasswordFailsTheLoginAndDropsTheWholeChainOnce) {
  openProfile();
  registerAndLogOut("pilot", "right-one");
  mProfile->setCredentials("pilot", "wrong-one");
  mProfile->pushGamesparksLogin();
  mProfile->pushTestSaveSyncCounter();
  mProfile->pushBasicProfileSync();
  runChain();
  // Code 2 is what a wrong password yields.
  EXPECT_EQ(mLoginCodes.codes, std::vector<int>{2});
  EXPECT_EQ(mFailures, 1);
  EXPECT_EQ(mSync.counterTests, 0);
  EXPECT_EQ(mSync.profileSyncs, 0);
  EXPECT_FALSE(mProfile->backendClient().GetAuthenticated());
  // The delegate was cleared: a later failure does not call it again.
  mProfile->pushGamesparksLogin();
  runChain();
  EXPECT_EQ(mFailures, 1);
  EXPECT_EQ(log().find("wrong-one"), std::string::npos);
}

// Code 3 is a taken name. The existing account keeps its first password.
TEST_F(BackendAccountTest, ATakenNameFailsTheRegistrationAndForgetsTheCredentials) {
  openProfile();
  registerAndLogOut("pilot", "first-owner");
  mProfile->pushGamesparksRegistration("pilot", "second-owner");
  runChain();
  EXPECT_EQ(mRegistrationCodes.codes, std::vector<int>{3});
  EXPECT_EQ(mFailures, 1);
  EXPECT_TRUE(mProfile->userName().empty());
  EXPECT_TRUE(mProfile->password().empty());
  EXPECT_TRUE(mBackend.passwordMatches("pilot", "first-owner"));
  // The cleared credentials were saved.
  PlayerProfileImpl::DestroyPlayerProfile();
  mProfile = PlayerProfileImpl::CreatePlayerProfile();
  ASSERT_TRUE(mProfile->loadProfile());
  EXPECT_TRUE(mProfile->userName().empty());
}

// The silent service never answers the password change. The step ends with code 0 after the 5 s
// time-out, and the queue moves on to the counter test.
TEST_F(BackendAccountTest, APasswordChangeWithoutAnswerTimesOutButNeverFailsItsStep) {
  openProfile();
  mProfile->pushGamesparksRegistration("pilot", "kept-password");
  runChain();
  mBackend.setFault(Fault::SilentService);
  mProfile->pushPasswordChange("never-applied");
  mProfile->pushTestSaveSyncCounter();
  // Four frames of 1 s make 4 s, which is still under 5 s. Two more frames make 6 s, which is past
  // the time-out.
  for (int frame = 0; frame < 4; ++frame) mProfile->update(1.0f);
  EXPECT_TRUE(mPasswordCodes.codes.empty()) << "answered before the 5 s time-out";
  for (int frame = 0; frame < 2; ++frame) mProfile->update(1.0f);
  // Code 0 is emitted rather than a failure, so mFailures stays 0 and the stored password is
  // unchanged.
  EXPECT_EQ(mPasswordCodes.codes, std::vector<int>{0});
  EXPECT_EQ(mProfile->queuedStepCount(), 0u);
  EXPECT_EQ(mSync.counterTests, 1);
  EXPECT_EQ(mFailures, 0);
  EXPECT_EQ(mProfile->password(), "kept-password");
}

// With no settings the profile is unconfigured. The counter test alone is removed without its hook
// being called.
TEST_F(BackendAccountTest, ACounterTestOnAnEmptyQueueIsDroppedUnstarted) {
  openProfile(false);
  mProfile->pushTestSaveSyncCounter();
  mProfile->update(0.01f);
  EXPECT_EQ(mProfile->queuedStepCount(), 0u);
  EXPECT_EQ(mSync.counterTests, 0);
}

// Each way the connection cannot be made: the availability step fails after 5 s of frame time.
TEST_F(BackendAccountTest, AnUnreachableOrUntrustedBackendFailsTheChainAfterFiveSeconds) {
  // A second backend whose CA file is not mBackend's, used for the "another authority" case.
  LoopbackBackend otherAuthority;
  // The backend is destroyed when the lambda returns, so nothing this test started still listens
  // on its port.
  const int closedPort = [] {
    LoopbackBackend gone;
    return gone.port();
  }();
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"no settings", [] {}},
      {"nothing listens", [&] { writeSettings(closedPort, ApiSecret, mBackend.caFile()); }},
      {"stalled", [&] {
         mBackend.setFault(Fault::Stall);
         writeSettings(mBackend.port(), ApiSecret, mBackend.caFile());
       }},
      {"wrong secret", [&] { writeSettings(mBackend.port(), "notTheSecret", mBackend.caFile()); }},
      {"another authority", [&] { writeSettings(mBackend.port(), ApiSecret, otherAuthority.caFile()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts without a settings file, so "no settings" really has none.
    std::remove((mHome.path() + "backend.json").c_str());
    // This undoes the stall set by an earlier case.
    mBackend.setFault(Fault::None);
    c.arrange();
    mFailures = 0;
    mRegistrationCodes.codes.clear();
    // Passing false keeps the settings file the case just wrote.
    openProfile(false);
    mProfile->pushGamesparksRegistration("pilot", "secret-pass");
    // Five frames of 1 s reach exactly 5 s of frame time with no failure yet. The 60 ms sleeps
    // give connection attempts real time to fail.
    for (int frame = 0; frame < 5; ++frame) {
      mProfile->update(1.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    EXPECT_EQ(mFailures, 0) << "failed before the time-out";
    // The extra 0.5 s takes the total to 5.5 s, past the time-out, so the chain fails once and
    // empties.
    mProfile->update(0.5f);
    EXPECT_EQ(mFailures, 1);
    EXPECT_EQ(mProfile->queuedStepCount(), 0u);
    EXPECT_TRUE(mRegistrationCodes.codes.empty());
    // Destroying the profile lets the next case create a fresh one on its own settings.
    PlayerProfileImpl::DestroyPlayerProfile();
  }
  // Across all five cases, no connection authenticated and no registration reached the backend.
  EXPECT_EQ(mBackend.authenticatedConnectionCount(), 0);
  EXPECT_FALSE(mBackend.hasAccount("pilot"));
}

}  // namespace
