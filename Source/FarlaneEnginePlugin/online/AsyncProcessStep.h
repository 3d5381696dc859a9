#pragma once
// The steps of a backend chain (connect, log in, register, counter test, profile sync, password
// change). The profile's queue starts each at the front, waits for it, and drops the whole chain
// when one fails.

#include "framework/Signal.h"

#include <string>

namespace Quill::Farlane {

class PlayerProfileImpl;

// Result codes of registration, login and password change.
namespace GamesparksResponse {
enum Enum { UnknownError = 0, Successful = 1, WrongCredentials = 2, UserNameExists = 3 };
const char* toString(int code);
}  // namespace GamesparksResponse

class AsyncProcessStep {
public:
  enum State { New = 0, Running = 1, Cancelled = 3, Failed = 4, Done = 6 };

  virtual void start() = 0;
  virtual void update(float dt) = 0;
  virtual int getState() = 0;
  virtual void cancel() = 0;
  virtual ~AsyncProcessStep() = default;
};

// Waits until the backend connection is up, starting it when it is not; fails after the time-out.
class GamesparksAvailableStep : public AsyncProcessStep {
public:
  static constexpr float TimeoutSeconds = 5.0f;
  explicit GamesparksAvailableStep(PlayerProfileImpl& profile) : mProfile(profile) {}
  void start() override;
  void update(float dt) override;
  int getState() override { return mState; }
  void cancel() override { mState = Cancelled; }

private:
  void onAvailable(bool available);
  PlayerProfileImpl& mProfile;
  QuillBase::Callback<void (*)(bool)> mCallback;
  int mState = New;
  float mTimeout = TimeoutSeconds;
};

class LoginToGamesparksStep : public AsyncProcessStep {
public:
  explicit LoginToGamesparksStep(PlayerProfileImpl& profile) : mProfile(profile) {}
  void start() override;
  void update(float dt) override;
  int getState() override { return mState; }
  void cancel() override { mState = Cancelled; }

private:
  void onLogin(int code);
  PlayerProfileImpl& mProfile;
  QuillBase::Callback<void (*)(int)> mCallback;
  int mState = New;
};

class RegisterWithGamesparksStep : public AsyncProcessStep {
public:
  RegisterWithGamesparksStep(PlayerProfileImpl& profile, std::string userName, std::string password)
      : mProfile(profile), mUserName(std::move(userName)), mPassword(std::move(password)) {}
  void start() override;
  void update(float) override {}
  int getState() override { return mState; }
  void cancel() override { mState = Cancelled; }

private:
  void onRegistration(int code);
  PlayerProfileImpl& mProfile;
  QuillBase::Callback<void (*)(int)> mCallback;
  int mState = New;
  std::string mUserName;
  std::string mPassword;
};

// Done from the moment it exists: on an empty queue it is dropped unstarted.
class TestSaveSyncCounter : public AsyncProcessStep {
public:
  explicit TestSaveSyncCounter(PlayerProfileImpl& profile) : mProfile(profile) {}
  void start() override;
  void update(float) override {}
  int getState() override { return Done; }
  void cancel() override {}

private:
  PlayerProfileImpl& mProfile;
};

class BasicProfileSync : public AsyncProcessStep {
public:
  explicit BasicProfileSync(PlayerProfileImpl& profile) : mProfile(profile) {}
  void start() override;
  void update(float) override {}
  int getState() override { return mState; }
  void cancel() override { mState = Cancelled; }

private:
  void onSynced();
  PlayerProfileImpl& mProfile;
  QuillBase::Callback<void (*)()> mCallback;
  int mState = New;
};

// Never fails: the outcome reaches the password signal only.
class PasswordChangeStep : public AsyncProcessStep {
public:
  PasswordChangeStep(PlayerProfileImpl& profile, std::string newPassword)
      : mProfile(profile), mNewPassword(std::move(newPassword)) {}
  void start() override;
  void update(float) override {}
  int getState() override { return mState; }
  void cancel() override { mState = Cancelled; }

private:
  void onPasswordChanged(int code);
  PlayerProfileImpl& mProfile;
  QuillBase::Callback<void (*)(int)> mCallback;
  int mState = New;
  std::string mNewPassword;
};

}  // namespace Quill::Farlane
