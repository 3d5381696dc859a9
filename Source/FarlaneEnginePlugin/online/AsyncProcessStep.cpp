/*
 * Implements each backend step as a small state machine. start() either finds the goal already
 * reached and goes straight to Done, or binds a callback to one of the profile's signals, asks the
 * profile to act and sets Running. The signal handler, and for some steps update(), then moves
 * Running to Done or Failed. Every handler checks for Running first, so a signal after cancel(),
 * or a second signal, changes nothing.
 */
#include "online/AsyncProcessStep.h"

#include "online/PlayerProfileImpl.h"

#include "framework/QuillLog.h"

namespace Quill::Farlane {

using QuillBase::LogLevel;
using QuillBase::quillLog;

// Any code outside the three named cases falls to "WrongCredentials", including WrongCredentials
// (2) itself.
const char* GamesparksResponse::toString(int code) {
  switch (code) {
    case Successful: return "Successful";
    case UnknownError: return "UnknownError";
    case UserNameExists: return "UserNameExists";
    default: return "WrongCredentials";
  }
}

namespace {
void logAvailability(bool available) {
  quillLog(LogLevel::Info, "isGamesparksAvailable: %s", available ? "yes" : "no");
}
}  // namespace

// A connection that is already up finishes the step at once, without connecting to the signal or
// starting the backend.
void GamesparksAvailableStep::start() {
  const bool available = mProfile.backendClient().GetAvailable();
  logAvailability(available);
  if (available) {
    mState = Done;
    return;
  }
  // The countdown restarts here, so update() measures the time-out from this start.
  mTimeout = TimeoutSeconds;
  mCallback.bind<&GamesparksAvailableStep::onAvailable>(this);
  mCallback.connect(mProfile.mBackendAvailableSignal);
  mProfile.startUpGamesparks();
  mState = Running;
}

// Polls as well as listening, so a connection that comes up without the signal firing still ends
// the step. Example: at a dt of 0.1 per frame, about 50 frames pass before Failed.
void GamesparksAvailableStep::update(float dt) {
  const bool available = mProfile.backendClient().GetAvailable();
  logAvailability(available);
  if (mState != Running) return;
  if (available) {
    mState = Done;
    return;
  }
  mTimeout -= dt;
  if (mTimeout < 0.0f) mState = Failed;
}

void GamesparksAvailableStep::onAvailable(bool available) {
  if (mState == Running) mState = available ? Done : Failed;
}

void LoginToGamesparksStep::start() {
  // An authenticated session means no login request is sent.
  if (mProfile.backendClient().GetAuthenticated()) {
    mState = Done;
    return;
  }
  mCallback.bind<&LoginToGamesparksStep::onLogin>(this);
  mCallback.connect(mProfile.mLoginSignal);
  mProfile.authenticate();
  mState = Running;
}

void LoginToGamesparksStep::update(float) {
  if (mState == Running && mProfile.backendClient().GetAuthenticated()) mState = Done;
}

// Only Successful (1) finishes the step; any other code fails it.
void LoginToGamesparksStep::onLogin(int code) {
  if (mState == Running) mState = code == GamesparksResponse::Successful ? Done : Failed;
}

void RegisterWithGamesparksStep::start() {
  mCallback.bind<&RegisterWithGamesparksStep::onRegistration>(this);
  mCallback.connect(mProfile.mRegistrationSignal);
  mProfile.registerWithGamesparks(mUserName, mUserName, mPassword);
  mState = Running;
}

void RegisterWithGamesparksStep::onRegistration(int code) {
  if (mState == Running) mState = code == GamesparksResponse::Successful ? Done : Failed;
}

void TestSaveSyncCounter::start() { mProfile.testSaveSyncCounter(); }

void BasicProfileSync::start() {
  mState = Running;
  mCallback.bind<&BasicProfileSync::onSynced>(this);
  mCallback.connect(mProfile.mProfileSyncSignal);
  // The step ends only when the profile sync signal fires. It has no time-out of its own, and its
  // update() does nothing.
  mProfile.syncProfile(0);
}

void BasicProfileSync::onSynced() {
  if (mState == Running) mState = Done;
}

void PasswordChangeStep::start() {
  mState = Running;
  mCallback.bind<&PasswordChangeStep::onPasswordChanged>(this);
  mCallback.connect(mProfile.mPasswordSignal);
  mProfile.changePassword(mNewPassword);
}

// The result code is ignored: any answer, success or not, marks the step Done.
void PasswordChangeStep::onPasswordChanged(int) {
  if (mState == Running) mState = Done;
}

}  // namespace Quill::Farlane
