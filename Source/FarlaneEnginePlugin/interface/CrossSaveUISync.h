#pragma once
// The main menu's cross-save dialog: logging in and registering with the backend, changing the
// password, the automatic synchronisation switch, the progress of a synchronisation and the
// player's choice for a slot that changed on both sides. With automatic synchronisation it also
// runs a synchronisation, unseen, each time the menu scene loads.

#include "framework/Signal.h"
#include "online/SaveSlotInfo.h"

#include "Platform/movie/Scaleform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quill::Farlane {

class OptionsManager;

class PlayerProfileImpl;

class CrossSaveUISync {
public:
  struct DialogState {
    enum Enum { Idle = 0, LoggingIn = 3, RegisteredWaitingForClose = 4, Open = 5, Synchronising = 6 };
  };
  struct Message {
    enum Enum {
      Form = 1, Account = 4, Failed = 5, Synchronising = 6, Conflict = 7, PasswordChanged = 9, NameTaken = 11,
      Registered = 12, WrongCredentials = 13, Complete = 14,
    };
  };
  struct Progress {
    enum : std::uint32_t { LoggedIn = 1, ProfileSynced = 2, TransfersFinished = 4, CounterStored = 8, All = 15 };
  };
  static constexpr int NameTakenTextId = 2984;
  static constexpr int LoginLineTextId = 5108;
  static constexpr int ProfileLineTextId = 5109;
  static constexpr int DeletionTextId = 5110;
  static constexpr int UploadTextId = 5111;
  static constexpr int DownloadTextId = 5112;
  static constexpr int FinalLineTextId = 5113;
  static constexpr int PendingMarkTextId = 5114;
  static constexpr int DoneMarkTextId = 5115;

  CrossSaveUISync();
  ~CrossSaveUISync();
  CrossSaveUISync(const CrossSaveUISync&) = delete;
  CrossSaveUISync& operator=(const CrossSaveUISync&) = delete;

  // The menu scene loaded (again): the dialog talks to this movie; with automatic synchronisation
  // a hidden login and counter test are queued.
  void init(VScaleformMovieInstance* movie);
  // The menu scene goes: movie calls are no longer heard; the profile's signals stay connected.
  void unload();
  // The menu's cross-save button.
  void show();
  void startSyncing();
  void onInterfaceCall(VOnExternalInterfaceCall& call);
  void updateSyncMessage();
  void showNextConflict();

  void onLoginResult(int code);
  void onRegistrationResult(int code);
  void onPasswordChangeResult(int code);
  void onSyncCounterTested(bool differs);
  void onStepsFailed();

  int dialogState() const { return mDialogState; }
  bool isHidden() const { return mHidden; }
  std::uint32_t progress() const { return mProgress; }
  const std::vector<SaveSlotConflict>& pendingConflicts() const { return mConflicts; }

  // Where the automatic-synchronisation setting lives and is saved; without it the setting is off.
  void setOptions(OptionsManager* options, std::string storageFolder) {
    mOptions = options;
    mStorageFolder = std::move(storageFolder);
  }

  // A synchronisation is complete: the menu refreshes its slots.
  QuillBase::Signal<void (*)()> mFinishedSignal;

private:
  OptionsManager* mOptions = nullptr;
  std::string mStorageFolder;
  void connectProfile(PlayerProfileImpl& profile);
  void setState(int state);
  void setState(int state, const VScaleformValue& data);
  void showDialog(bool shown);
  void setProgressFlag(std::uint32_t flag);
  void onProfileSynced() { setProgressFlag(Progress::ProfileSynced); }
  void onSyncProgress() {}
  void onSyncFinished() { setProgressFlag(Progress::TransfersFinished); }
  void onCounterStored() { setProgressFlag(Progress::CounterStored); }
  void onConflicts(const std::vector<SaveSlotConflict>& conflicts);
  void queueLoginChain(bool showProgress);
  void setAutoSync(bool enabled);
  bool autoSync() const;

  VScaleformMovieInstance* mMovie = nullptr;
  int mDialogState = DialogState::Idle;
  bool mHidden = true;
  QuillBase::Callback<void (*)(int)> mLoginCallback{0};
  QuillBase::Callback<void (*)(int)> mRegistrationCallback{0};
  QuillBase::Callback<void (*)(bool)> mCounterTestCallback{0};
  QuillBase::Callback<void (*)(int)> mPasswordCallback{0};
  QuillBase::Callback<void (*)(const std::vector<SaveSlotConflict>&)> mConflictsCallback{0};
  std::vector<SaveSlotConflict> mConflicts;
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallCallback{0};
  QuillBase::Callback<void (*)()> mProfileSyncCallback{0};
  QuillBase::Callback<void (*)()> mSyncProgressCallback{0};
  QuillBase::Callback<void (*)()> mSyncFinishedCallback{0};
  QuillBase::Callback<void (*)()> mCounterStoredCallback{0};
  QuillBase::Callback<void (*)()> mSyncFailedCallback{0};
  std::uint32_t mProgress = 0;
  PlayerProfileImpl* mConnectedProfile = nullptr;
};

}  // namespace Quill::Farlane
