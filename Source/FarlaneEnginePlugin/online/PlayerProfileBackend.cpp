// The profile's side of the backend: the per-frame update, the step queue and the account
// operations. Credentials travel only inside requests; logs and the console see result codes.
#include "online/PlayerProfileImpl.h"

#include "framework/QuillLog.h"

#include "Platform/engine/Vision.h"
#include "Platform/storefront/Storefront.h"

namespace Quill::Farlane {

using GameSparks::Core::GS;
using GameSparks::Core::GSResponse;
using QuillBase::LogLevel;
using QuillBase::quillLog;

namespace {
// Shows the result code as text on the engine console when one exists; without a console nothing
// is printed.
void printResult(const char* what, int code) {
  if (VActionManager* console = Vision::GetActionManager())
    console->Print("%s: %s", what, GamesparksResponse::toString(code));
}

// Reads one named field of the response's error object; empty when there is no error object or no
// such field, so the callers' comparisons fall through to UnknownError.
std::string errorField(const GSResponse& response, const char* field) {
  auto errors = response.GetErrors();
  return errors ? errors->GetString(field).value_or("") : std::string();
}
}  // namespace

// Runs once per frame: storefront callbacks, the backend client, the cloud save sync, then the
// front of the step queue. Only the front step runs. A step still New is started first, and after
// its update every leading Done or Cancelled step is popped and the next one started at once. A
// Failed front step cancels the whole queue and fires the failure delegate.
void PlayerProfileImpl::update(float dt) {
  SteamAPI_RunCallbacks();
  mBackend.Update(dt);
  if (mBackendSync) mBackendSync->update(dt);
  if (mSteps.empty()) return;
  quillLog(LogLevel::Info, "update with async steps");
  if (mSteps.front()->getState() == AsyncProcessStep::New) mSteps.front()->start();
  mSteps.front()->update(dt);
  // Loops because a freshly started step may finish inside start(). For example, a queue of
  // finished, finished, waiting pops two steps and leaves the third started in this frame.
  for (;;) {
    const int state = mSteps.front()->getState();
    if (state != AsyncProcessStep::Done && state != AsyncProcessStep::Cancelled) break;
    quillLog(LogLevel::Info, "async step finished");
    mSteps.pop_front();
    if (mSteps.empty()) return;
    mSteps.front()->start();
  }
  // Reached only with a non-empty queue; the front step is the one just updated or just started.
  if (mSteps.front()->getState() == AsyncProcessStep::Failed) {
    cancelAllSteps();
    // Cleared before the call: the delegate may queue a new chain with a new delegate.
    const QuillBase::Delegate<void (*)()> failure = mFailureDelegate;
    mFailureDelegate = {};
    if (failure) failure();
  }
}

// Availability check first, then login. Both run in order through update(), and a failure in the
// first cancels the login with the rest of the queue.
void PlayerProfileImpl::pushGamesparksLogin() {
  quillLog(LogLevel::Info, "pushGamesparksLogin");
  mSteps.push_back(std::make_unique<GamesparksAvailableStep>(*this));
  mSteps.push_back(std::make_unique<LoginToGamesparksStep>(*this));
}

void PlayerProfileImpl::pushGamesparksRegistration(const std::string& userName, const std::string& password) {
  mSteps.push_back(std::make_unique<GamesparksAvailableStep>(*this));
  mSteps.push_back(std::make_unique<RegisterWithGamesparksStep>(*this, userName, password));
}

void PlayerProfileImpl::pushTestSaveSyncCounter() { mSteps.push_back(std::make_unique<TestSaveSyncCounter>(*this)); }
void PlayerProfileImpl::pushBasicProfileSync() { mSteps.push_back(std::make_unique<BasicProfileSync>(*this)); }

void PlayerProfileImpl::pushPasswordChange(const std::string& newPassword) {
  mSteps.push_back(std::make_unique<PasswordChangeStep>(*this, newPassword));
}

// Each step is told to cancel before it is destroyed, front first; the queue is empty afterwards.
void PlayerProfileImpl::cancelAllSteps() {
  while (!mSteps.empty()) {
    mSteps.front()->cancel();
    mSteps.pop_front();
  }
}

void PlayerProfileImpl::startUpGamesparks() {
  quillLog(LogLevel::Info, "!!!!!!!!!!!!!!!!!!!! startUpGamesparks aufgerufen !!!!!!!!!!!!!!!!!!!!!!");
  mBackend.GameSparksAvailable = [this](GS&, bool available) { onBackendAvailable(available); };
  // Registered with the client, so a completion that arrives early is not lost.
  mBackend.SetMessageListener(GameSparks::Api::Messages::UploadCompleteMessageClass,
                              [this](GS&, const GameSparks::Core::GSMessage& message) {
                                // An upload completion without an id, or one arriving while no
                                // backend sync is attached, is dropped.
                                const std::string id = message.GetString("uploadId").value_or("");
                                if (mBackendSync && !id.empty()) mBackendSync->onUploadComplete(id);
                              });
  // platformDescription() gives the configured description after init(), otherwise a static
  // unconfigured one.
  mBackend.Initialise(const_cast<GameSparksConfiguration::NativePlatformDescription*>(&platformDescription()));
}

void PlayerProfileImpl::onBackendAvailable(bool available) {
  if (VActionManager* console = Vision::GetActionManager())
    console->Print("%s: %s", "gamesparksAvailableResponse", "Successful");
  mBackendAvailableSignal.emit(available);
}

void PlayerProfileImpl::authenticate() {
  GameSparks::Api::Requests::AuthenticationRequest request(mBackend);
  request.SetUserName(mUserName);
  request.SetPassword(mPassword);
  request.Send([this](GS&, const GSResponse& response) { onLoginResponse(response); });
}

// The error detail UNRECOGNISED maps to WrongCredentials and any other error to UnknownError. Only
// success marks the profile registered and saves it. Listeners hear the code in every case, after
// that save.
void PlayerProfileImpl::onLoginResponse(const GSResponse& response) {
  int code = GamesparksResponse::Successful;
  if (response.GetHasErrors())
    code = errorField(response, "DETAILS") == "UNRECOGNISED" ? GamesparksResponse::WrongCredentials
                                                              : GamesparksResponse::UnknownError;
  printResult("gamesparksLoginResponse", code);
  if (code == GamesparksResponse::Successful) {
    mRegistered = true;
    saveProfile();
  }
  mLoginSignal.emit(code);
}

void PlayerProfileImpl::registerWithGamesparks(const std::string& userName, const std::string& displayName,
                                               const std::string& password) {
  // Name and password are kept before the reply arrives; onRegistrationResponse clears them again
  // on any error.
  mUserName = userName;
  mPassword = password;
  GameSparks::Api::Requests::RegistrationRequest request(mBackend);
  request.SetDisplayName(displayName);
  request.SetPassword(password);
  request.SetUserName(userName);
  request.Send([this](GS&, const GSResponse& response) { onRegistrationResponse(response); }, 5);
}

// A USERNAME error of TAKEN maps to UserNameExists, anything else to UnknownError. Listeners hear
// the code before the credentials change, and the profile is saved on either outcome, so a failure
// also stores the cleared credentials.
void PlayerProfileImpl::onRegistrationResponse(const GSResponse& response) {
  int code = GamesparksResponse::Successful;
  if (response.GetHasErrors())
    code = errorField(response, "USERNAME") == "TAKEN" ? GamesparksResponse::UserNameExists
                                                         : GamesparksResponse::UnknownError;
  printResult("gamesparksAccountCreationResponse", code);
  mRegistrationSignal.emit(code);
  if (code == GamesparksResponse::Successful) {
    mRegistered = true;
  } else {
    mUserName.clear();
    mPassword.clear();
  }
  saveProfile();
}

// The new password waits in mPendingNewPassword. It replaces the stored one only when the reply
// carries no errors, and it is cleared either way.
void PlayerProfileImpl::changePassword(const std::string& newPassword) {
  GameSparks::Api::Requests::ChangeUserDetailsRequest request(mBackend);
  request.SetOldPassword(mPassword);
  request.SetNewPassword(newPassword);
  mPendingNewPassword = newPassword;
  request.Send([this](GS&, const GSResponse& response) { onPasswordChangeResponse(response); });
}

void PlayerProfileImpl::onPasswordChangeResponse(const GSResponse& response) {
  const int code = response.GetHasErrors() ? GamesparksResponse::UnknownError : GamesparksResponse::Successful;
  printResult("gamesparksPasswordChangeResponse", code);
  if (code == GamesparksResponse::Successful) mPassword = mPendingNewPassword;
  mPendingNewPassword.clear();
  mPasswordSignal.emit(code);
  saveProfile();
}

// Disconnects first, then forgets credentials and registration and saves, so the written record
// carries no credentials.
void PlayerProfileImpl::logout() {
  mBackend.Disconnect();
  mUserName.clear();
  mPassword.clear();
  mRegistered = false;
  saveProfile();
}

// Forwarded only when a backend sync is attached; otherwise the call does nothing.
void PlayerProfileImpl::testSaveSyncCounter() {
  if (mBackendSync) mBackendSync->testSaveSyncCounter();
}

// Forwarded only when a backend sync is attached; otherwise the call does nothing.
void PlayerProfileImpl::syncProfile(int flags) {
  if (mBackendSync) mBackendSync->syncProfile(flags);
}

}  // namespace Quill::Farlane
