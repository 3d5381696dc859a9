/*
 * Connects the cross-save dialogue of a Scaleform movie with the player profile's login,
 * registration, password and cloud save steps. The movie's calls arrive in onInterfaceCall, which
 * queues profile steps; their results come back through the profile and CloudSaveSync signals
 * wired in connectProfile, and each handler sets the dialogue's state. init must run before the
 * dialogue is used, since it stores the movie and hears its calls; unload drops both. Sync
 * progress builds up as bit flags in mProgress, and updateSyncMessage turns them into the movie's
 * checklist and emits mFinishedSignal once every flag in Progress::All is set.
 */
#include "interface/CrossSaveUISync.h"

#include "host/Game.h"
#include "host/OptionsManager.h"
#include "host/UISync.h"
#include "online/CloudSaveSync.h"
#include "online/PlayerProfileImpl.h"

#include "framework/QuillLog.h"

#include <cstdio>
#include <string>

namespace Quill::Farlane {

using QuillBase::LogLevel;
using QuillBase::quillLog;

namespace {

// A slot's label as "ship name (play time)", e.g. ship "Aurora" with playTime 42 gives "Aurora
// (42)"; snprintf cuts the label to fit the 160-byte buffer.
std::string slotText(const SaveSlotInfo& slot) {
  char text[160];
  std::snprintf(text, sizeof text, "%s (%i)", slot.shipName.c_str(), static_cast<int>(slot.playTime));
  return text;
}

// Reads argument index as a string; on a missing or non-string argument it returns false and
// leaves out as it was, so callers drop the call.
bool stringArgument(const VOnExternalInterfaceCall& call, unsigned index, std::string& out) {
  if (index >= call.m_iArgCount || !call.m_pArgs[index].IsString()) return false;
  out = call.m_pArgs[index].GetString();
  return true;
}

}  // namespace

// Each callback is bound here and connected later: the movie callback in init, the profile and
// sync callbacks in connectProfile.
CrossSaveUISync::CrossSaveUISync() {
  mLoginCallback.bind<&CrossSaveUISync::onLoginResult>(this);
  mRegistrationCallback.bind<&CrossSaveUISync::onRegistrationResult>(this);
  mCounterTestCallback.bind<&CrossSaveUISync::onSyncCounterTested>(this);
  mPasswordCallback.bind<&CrossSaveUISync::onPasswordChangeResult>(this);
  mConflictsCallback.bind<&CrossSaveUISync::onConflicts>(this);
  mMovieCallCallback.bind<&CrossSaveUISync::onInterfaceCall>(this);
  mProfileSyncCallback.bind<&CrossSaveUISync::onProfileSynced>(this);
  mSyncProgressCallback.bind<&CrossSaveUISync::onSyncProgress>(this);
  mSyncFinishedCallback.bind<&CrossSaveUISync::onSyncFinished>(this);
  mCounterStoredCallback.bind<&CrossSaveUISync::onCounterStored>(this);
  mSyncFailedCallback.bind<&CrossSaveUISync::onStepsFailed>(this);
  // Passwords, typed or shown in the account form, never reach the movie log.
  VScaleformManager& movies = VScaleformManager::GlobalManager();
  movies.MaskInRecord("crossSave_registered", 1);
  movies.MaskInRecord("crossSave_loggingIn", 1);
  movies.MaskInRecord("crossSave_changedPassword", 0);
  movies.MaskInRecord("_root.guiManager.crossSave_setState", 1);
}

CrossSaveUISync::~CrossSaveUISync() {
  // The failure delegate is cleared only on the profile these callbacks were connected to, so a
  // newer profile's delegate is left alone.
  if (PlayerProfileImpl* profile = PlayerProfileImpl::Get(); profile && profile == mConnectedProfile)
    profile->setFailureDelegate({});
  for (auto* c : {&mProfileSyncCallback, &mSyncProgressCallback, &mSyncFinishedCallback, &mCounterStoredCallback,
                  &mSyncFailedCallback})
    c->disconnectAll();
  mLoginCallback.disconnectAll();
  mRegistrationCallback.disconnectAll();
  mCounterTestCallback.disconnectAll();
  mPasswordCallback.disconnectAll();
  mConflictsCallback.disconnectAll();
  mMovieCallCallback.disconnectAll();
}

// Without options, auto sync counts as off.
bool CrossSaveUISync::autoSync() const { return mOptions && mOptions->mCrossSaveAutoSync; }

// The choice is written to mOptions and saved at once; with no options it is neither kept nor
// saved.
void CrossSaveUISync::setAutoSync(bool enabled) {
  if (!mOptions) return;
  mOptions->mCrossSaveAutoSync = enabled;
  mOptions->save(mStorageFolder);
}

void CrossSaveUISync::connectProfile(PlayerProfileImpl& profile) {
  // Once per profile: loading the menu again must not hear each signal twice.
  if (mConnectedProfile == &profile) return;
  // The profile is recorded before connecting, so the destructor knows which profile's failure
  // delegate it may clear.
  mConnectedProfile = &profile;
  mLoginCallback.connect(profile.mLoginSignal);
  mRegistrationCallback.connect(profile.mRegistrationSignal);
  mPasswordCallback.connect(profile.mPasswordSignal);
  mProfileSyncCallback.connect(profile.mProfileSyncSignal);
  // The sync signals come from the profile's CloudSaveSync, so they are connected together with
  // the profile's own.
  CloudSaveSync& sync = profile.cloudSync();
  mCounterTestCallback.connect(sync.mCounterTestSignal);
  mSyncProgressCallback.connect(sync.mSyncProgressSignal);
  mSyncFinishedCallback.connect(sync.mSyncFinishedSignal);
  mCounterStoredCallback.connect(sync.mCounterStoredSignal);
  mConflictsCallback.connect(sync.mConflictsSignal);
  mSyncFailedCallback.connect(sync.mSyncFailedSignal);
}

void CrossSaveUISync::init(VScaleformMovieInstance* movie) {
  mMovie = movie;
  // Disconnecting first keeps a repeated init from connecting the movie callback twice.
  mMovieCallCallback.disconnectAll();
  mMovieCallCallback.connect(Game::ScaleformSignal);
  mDialogState = DialogState::Idle;
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  if (profile) connectProfile(*profile);
  // The dialogue starts hidden, so an auto sync below runs without showing its progress until show
  // is called.
  mHidden = true;
  // With auto sync on, a login and a sync counter test are queued right away; the counter test's
  // answer, onSyncCounterTested, decides whether a full sync follows.
  if (profile && autoSync()) {
    profile->pushGamesparksLogin();
    profile->pushTestSaveSyncCounter();
    mDialogState = DialogState::LoggingIn;
    profile->setFailureDelegate(QuillBase::Delegate<void (*)()>::bind<&CrossSaveUISync::onStepsFailed>(this));
  }
}

void CrossSaveUISync::unload() {
  mMovieCallCallback.disconnectAll();
  mDialogState = DialogState::Idle;
  mMovie = nullptr;
}

void CrossSaveUISync::setState(int state) { setState(state, VScaleformValue()); }

// Sends the state number and its data as the two arguments of crossSave_setState; the one-argument
// form sends an empty value as data.
void CrossSaveUISync::setState(int state, const VScaleformValue& data) {
  const VScaleformValue arguments[2] = {VScaleformValue(state), data};
  invokeMovie(mMovie, "_root.guiManager.crossSave_setState", arguments);
}

void CrossSaveUISync::showDialog(bool shown) {
  const VScaleformValue arguments[1] = {VScaleformValue(shown)};
  invokeMovie(mMovie, "_root.guiManager.crossSave_Show", arguments);
}

void CrossSaveUISync::show() {
  mHidden = false;
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  // A profile with a stored user name gets the account page with auto sync, name and password;
  // without a user name or a movie the login form is shown.
  if (profile && !profile->userName().empty() && mMovie) {
    VScaleformValue data;
    mMovie->createScaleformArray(data);
    data.SetArraySize(3);
    data.SetArrayElement(0, VScaleformValue(autoSync()));
    data.SetArrayElement(1, VScaleformValue(profile->userName().c_str()));
    // The form shows the stored password so the player can change it; it goes to the movie only.
    data.SetArrayElement(2, VScaleformValue(profile->password().c_str()));
    setState(Message::Account, data);
  } else {
    setState(Message::Form);
  }
  showDialog(true);
  mDialogState = DialogState::Open;
}

// Queues a login and then a sync counter test; a failure of either step calls onStepsFailed.
void CrossSaveUISync::queueLoginChain(bool showProgress) {
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  if (!profile) return;
  profile->pushGamesparksLogin();
  profile->pushTestSaveSyncCounter();
  profile->setFailureDelegate(QuillBase::Delegate<void (*)()>::bind<&CrossSaveUISync::onStepsFailed>(this));
  if (showProgress && !mHidden) {
    setState(Message::Synchronising);
    updateSyncMessage();
  }
}

void CrossSaveUISync::startSyncing() {
  quillLog(LogLevel::Info, "crosssave uisync startsyncing");
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  if (!profile) return;
  // Without an authenticated backend client no sync starts; the dialogue opens instead so the
  // player can log in.
  if (!profile->backendClient().GetAuthenticated()) {
    show();
    return;
  }
  // Assigned, not added to: the flags of an earlier sync are cleared and only the login counts as
  // done.
  mProgress = Progress::LoggedIn;
  profile->pushBasicProfileSync();
  profile->cloudSync().requestAllSaveData();
  profile->setFailureDelegate(QuillBase::Delegate<void (*)()>::bind<&CrossSaveUISync::onStepsFailed>(this));
  if (!mHidden) {
    setState(Message::Synchronising);
    showDialog(true);
  }
  updateSyncMessage();
  mDialogState = DialogState::Synchronising;
}

void CrossSaveUISync::onInterfaceCall(VOnExternalInterfaceCall& call) {
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  if (!profile) return;
  std::string user, password;
  int choice = 0;
  // Each call name below is handled by its own branch; calls of other names, and calls whose
  // arguments are missing or of the wrong type, do nothing.
  if (UISync::IsCall(call, "crossSave_registered")) {
    if (!stringArgument(call, 0, user) || !stringArgument(call, 1, password)) return;
    profile->pushGamesparksRegistration(user, password);
    profile->setFailureDelegate(QuillBase::Delegate<void (*)()>::bind<&CrossSaveUISync::onStepsFailed>(this));
  } else if (UISync::IsCall(call, "crossSave_loggingIn")) {
    if (!stringArgument(call, 0, user) || !stringArgument(call, 1, password)) return;
    quillLog(LogLevel::Info, "scaleform signal crossSave_loggingIn");
    profile->setCredentials(user, password);
    queueLoginChain(true);
  } else if (UISync::IsCall(call, "crossSave_crossSaveDisabled")) {
    profile->logout();
    mDialogState = DialogState::Idle;
    showDialog(false);
    setAutoSync(false);
  } else if (UISync::IsCall(call, "crossSave_conflictSolution")) {
    // Only a known choice for a conflict that exists acts.
    if (mConflicts.empty() || !UISync::IntArgument(call, 0, choice) || choice < 0 || choice > 2) {
      quillLog(LogLevel::Warning, "crossSave_conflictSolution ignored");
      if (!mConflicts.empty()) showNextConflict();
      return;
    }
    // Copied, because the front entry is erased below after the chosen step is queued.
    const SaveSlotConflict conflict = mConflicts.front();
    CloudSaveSync& sync = profile->cloudSync();
    // Choice 0 takes the cloud's save, 1 sends the local one, 2 keeps both.
    if (choice == 0) {
      sync.queueDownload(conflict.remote);
    } else if (choice == 1) {
      sync.queueUpload(conflict.local);
    } else if (!sync.keepBoth(conflict)) {
      // Nothing was moved: the same conflict again, now saying that no slot is free for both.
      quillLog(LogLevel::Warning, "crossSave_conflictSolution: slot %d cannot be kept beside the cloud's",
               conflict.local.slotNumber);
      showNextConflict();
      return;
    }
    // A handled conflict is dropped and the next one shown; when none are left, showNextConflict
    // resumes the transfers.
    mConflicts.erase(mConflicts.begin());
    showNextConflict();
  } else if (UISync::IsCall(call, "crossSave_close")) {
    // After a registration, closing the dialogue starts the first sync rather than just hiding it.
    if (mDialogState == DialogState::RegisteredWaitingForClose) startSyncing();
    else showDialog(false);
  } else if (UISync::IsCall(call, "crossSave_manualSync")) {
    queueLoginChain(true);
  } else if (UISync::IsCall(call, "crossSave_changedPassword")) {
    if (!stringArgument(call, 0, password)) return;
    profile->pushGamesparksLogin();
    profile->pushPasswordChange(password);
    profile->setFailureDelegate(QuillBase::Delegate<void (*)()>::bind<&CrossSaveUISync::onStepsFailed>(this));
  } else if (UISync::IsCall(call, "crossSave_changedAutoSync")) {
    if (call.m_iArgCount < 1 || !call.m_pArgs[0].IsBool()) return;
    setAutoSync(call.m_pArgs[0].GetBool());
  }
}

// Code 1 is a successful login, 2 wrong credentials; any other code is shown as a failure.
void CrossSaveUISync::onLoginResult(int code) {
  if (code == 1) {
    mDialogState = DialogState::LoggingIn;
    // Added to the flags, so steps already marked done by this sync stay done.
    mProgress |= Progress::LoggedIn;
  } else if (code == 2) {
    setState(Message::WrongCredentials);
    showDialog(true);
    // Wrong credentials show the dialogue even during a hidden auto sync, so the player can type
    // new ones.
    mHidden = false;
  } else {
    setState(Message::Failed);
  }
}

// Code 1 is a registration that waits for the dialogue's close; 3 means the name is taken and
// sends its localized text; any other code is a failure.
void CrossSaveUISync::onRegistrationResult(int code) {
  if (code == 1) {
    setState(Message::Registered);
    mDialogState = DialogState::RegisteredWaitingForClose;
  } else if (code == 3) {
    VScaleformValue data;
    if (mMovie) {
      mMovie->createScaleformArray(data);
      data.SetArraySize(1);
      data.SetArrayElement(0, VScaleformValue(UISync::LocalizedText(NameTakenTextId)));
    }
    setState(Message::NameTaken, data);
  } else {
    setState(Message::Failed);
  }
}

void CrossSaveUISync::onPasswordChangeResult(int code) {
  // Only a successful change is shown; other codes leave the dialogue as it is.
  if (code != 1) return;
  setState(Message::PasswordChanged);
  mDialogState = DialogState::Open;
}

// A differing counter means saves changed elsewhere, so a full sync runs.
void CrossSaveUISync::onSyncCounterTested(bool differs) {
  if (differs) {
    startSyncing();
    return;
  }
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  // With an unchanged counter no save has to move: transfers and counter count as done, and only
  // the basic profile sync is left to finish before all flags are set.
  mProgress &= ~static_cast<std::uint32_t>(Progress::ProfileSynced);
  mProgress |= Progress::TransfersFinished | Progress::CounterStored;
  if (profile) profile->pushBasicProfileSync();
  if (!mHidden) setState(Message::Synchronising);
  mDialogState = DialogState::Synchronising;
  updateSyncMessage();
}

// Each flag set here redraws the checklist and may finish the sync.
void CrossSaveUISync::setProgressFlag(std::uint32_t flag) {
  mProgress |= flag;
  updateSyncMessage();
}

// The whole list is replaced by the newest one and shown from its front.
void CrossSaveUISync::onConflicts(const std::vector<SaveSlotConflict>& conflicts) {
  mConflicts = conflicts;
  showNextConflict();
}

// Any failed step returns the dialogue to idle with the failure message.
void CrossSaveUISync::onStepsFailed() {
  setState(Message::Failed);
  mDialogState = DialogState::Idle;
}

void CrossSaveUISync::showNextConflict() {
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  if (!profile) return;
  if (!mConflicts.empty()) {
    const SaveSlotConflict& next = mConflicts.front();
    const std::string remote = slotText(next.remote), local = slotText(next.local);
    VScaleformValue data;
    if (mMovie) {
      mMovie->createScaleformArray(data);
      data.SetArraySize(3);
      data.SetArrayElement(0, VScaleformValue(remote.c_str()));
      data.SetArrayElement(1, VScaleformValue(local.c_str()));
      // The third element tells the movie whether a free save slot exists, which keeping both
      // saves needs.
      data.SetArrayElement(2, VScaleformValue(profile->findFreeSaveSlot() != -1));
    }
    setState(Message::Conflict, data);
    return;
  }
  // With no conflicts left, the sync's conflict list is cleared and the next upload, download and
  // deletion are started unless the sync is already finished.
  CloudSaveSync& sync = profile->cloudSync();
  sync.clearConflicts();
  if (!sync.checkSyncFinished()) {
    sync.startNextUpload();
    sync.startNextDownload();
    sync.startNextDelete();
  }
  setState(Message::Synchronising);
}

void CrossSaveUISync::updateSyncMessage() {
  // The finished signal goes out on every call made while all progress flags are set, hidden or
  // not.
  if ((mProgress & Progress::All) == Progress::All) {
    if (!mHidden) setState(Message::Complete);
    mFinishedSignal.emit();
  }
  // A hidden dialogue needs no checklist, so the text is built only when it is shown.
  if (mHidden) return;
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  if (!profile) return;
  CloudSaveSync& sync = profile->cloudSync();
  const std::string done = UISync::LocalizedText(DoneMarkTextId);
  const std::string pending = UISync::LocalizedText(PendingMarkTextId);
  const auto mark = [&](bool set) { return set ? done.c_str() : pending.c_str(); };
  std::string text;
  char line[512];
  std::snprintf(line, sizeof line, "%s  [%s]\n", UISync::LocalizedText(LoginLineTextId), mark(mProgress & Progress::LoggedIn));
  text += line;
  std::snprintf(line, sizeof line, "%s  [%s]\n", UISync::LocalizedText(ProfileLineTextId),
                mark(mProgress & Progress::ProfileSynced));
  text += line;
  const std::string deletion = UISync::LocalizedText(DeletionTextId);
  // Deletions, uploads and downloads each list finished entries first and queued ones after, one
  // line each.
  for (int slot : sync.deletedList()) {
    std::snprintf(line, sizeof line, "%s %i...   [%s]\n", deletion.c_str(), slot, done.c_str());
    text += line;
  }
  for (int slot : sync.deletionQueue()) {
    std::snprintf(line, sizeof line, "%s %i...   [%s]\n", deletion.c_str(), slot, pending.c_str());
    text += line;
  }
  const auto transfers = [&](int labelId, const std::vector<SaveSlotInfo>& list, const std::string& state) {
    const std::string label = UISync::LocalizedText(labelId);
    for (const SaveSlotInfo& slot : list) {
      std::snprintf(line, sizeof line, "%s %s (%i)...  [%s]\n", label.c_str(), slot.shipName.c_str(),
                    static_cast<int>(slot.playTime), state.c_str());
      text += line;
    }
  };
  transfers(UploadTextId, sync.uploadedList(), done);
  transfers(UploadTextId, sync.uploadQueue(), pending);
  transfers(DownloadTextId, sync.downloadedList(), done);
  transfers(DownloadTextId, sync.downloadQueue(), pending);
  // The final line appears only once transfers are done, and is marked done only when the counter
  // is stored and the profile synced too.
  if (mProgress & Progress::TransfersFinished) {
    const bool complete = (mProgress & Progress::CounterStored) && (mProgress & Progress::ProfileSynced);
    std::snprintf(line, sizeof line, "%s... [%s]", UISync::LocalizedText(FinalLineTextId), mark(complete));
    text += line;
  }
  const VScaleformValue arguments[1] = {VScaleformValue(text.c_str())};
  invokeMovie(mMovie, "_root.guiManager.crossSave_setSyncMessage", arguments);
}

}  // namespace Quill::Farlane
