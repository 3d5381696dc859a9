/*
 * Owns the program-wide services that live outside a game: the storage folder, libcurl, the text
 * database, the options, sound, input, and the interface movie with its main menu. One instance is
 * made by CreateSystemManager and torn down by DestroySystemManager. The constructor binds
 * callbacks to engine signals, and initialize then loads the profile, the movie, the language and
 * the options. startGame hands the movie to a new GameManager. A return to the menu is deferred to
 * the end of a frame and unloads the movie; onSceneLoaded rebuilds the movie and the menu after a
 * scene load.
 */
#include "control/SystemManager.h"

#include "host/Game.h"
#include "control/GameManager.h"
#include "control/SolarSystemGenerationTask.h"
#include "host/OptionsUISync.h"
#include "host/UISync.h"

#include "framework/FrameworkTextIds.h"
#include "framework/LocaDatabase.h"
#include "framework/RecordFile.h"
#include "online/PlayerProfileImpl.h"
#include "simulation/planets/QuoteSources.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"
#include "Platform/os/MessageBox.h"
#include "Platform/os/StorageFolder.h"
#include "Platform/storefront/Storefront.h"

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace Quill::Farlane {

namespace {

SystemManager* gSystemManager = nullptr;

OptionsUISync* optionsScreen() { return UISync::mRegistry.get<OptionsUISync>(UISyncType::Options); }

}  // namespace

QuillBase::Callback<bool (*)(void)> SystemManager::LoadEmptySceneCallback;
void (*SystemManager::ShutdownProtobufLibrary)() = &QuillBase::shutdownRecordLibrary;

// ---- exports ----

void SystemManager::CreateSystemManager(const char* language) {
  // A second call is ignored, including its language.
  if (gSystemManager) return;
  gSystemManager = new SystemManager();
  hkvLog::Info("SystemManager created (language %s)", language ? language : "");
  gSystemManager->initialize(language);
}

void SystemManager::DestroySystemManager() {
  if (!gSystemManager) return;
  // The continue file is saved while the game still exists. The game then goes before the options
  // screen and the movies it uses, and the record library is shut down just before the manager
  // itself is deleted.
  GameManager::TryToSaveContinueFile();
  GameManager::DestroyGameManager();
  UISync::DestroyUISync(UISyncType::Options);
  VScaleformManager::GlobalManager().UnloadAllMovies();
  if (ShutdownProtobufLibrary) ShutdownProtobufLibrary();
  delete gSystemManager;
  gSystemManager = nullptr;
  hkvLog::Info("SystemManager destroyed");
}

// Dereferences without a check, so it is only valid between create and destroy; Find returns null
// instead.
SystemManager& SystemManager::Get() { return *gSystemManager; }

SystemManager* SystemManager::Find() { return gSystemManager; }

std::string SystemManager::generatePlatformStorageDir() {
  std::string folder = Platform::OS::userStorageFolder();
  // After the warning, the empty path is kept and used as the storage folder.
  if (folder.empty()) {
    MessageBoxA(nullptr,
                "Couldn't determine the user documents directory. I'm trying to save directly to the gamefolder now.",
                "Couldn't get documents directory", MB_ICONWARNING);
  }
  return folder;
}

int SystemManager::LanguageIdFromCode(const char* code, int current) {
  struct Entry {
    const char* code;
    int id;
  };
  // Exact, case-sensitive match, so "EN" or "en-US" keep `current`, while "ru" gives 3.
  static constexpr Entry table[] = {{"en", 2}, {"es", 5}, {"ru", 3}, {"de", 1}, {"fr", 4}};
  if (!code) return current;
  for (const Entry& entry : table)
    if (std::strcmp(code, entry.code) == 0) return entry.id;
  return current;
}

// ---- life cycle ----

SystemManager::SystemManager() {
  mStorageFolder = generatePlatformStorageDir();
  // Recorded so the destructor cleans up libcurl only when it was initialised.
  mCurlInitialized = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  if (!mCurlInitialized) hkvLog::Error("libcurl could not be initialised");

  // Loaded before the options attach the registry's database; if loading fails, the options get
  // null.
  loadLocaDatabase();

  mOptions.attachSoundManager(&mSoundManager);
  mOptions.attachLocaDatabase(UISync::mRegistry.locaDatabase);
  mOptions.attachInputManager(&mInputManager);

  mInterfaceCallCallback.bind<&SystemManager::onInterfaceCall>(this);
  mResolutionCallback.bind<&SystemManager::onResolutionChanged>(this);
  mInputUpdateCallback.bind<&InputManager::update>(&mInputManager);
  mReturnToMenuCallback.bind<&SystemManager::returnToMainMenu>(this);
  mSceneLoadedCallback.bind<&SystemManager::onSceneLoaded>(this);
  mLoadingTipCallback.bind<&SystemManager::showLoadingTip>(this);

  // The return-to-menu and loading-tip callbacks are bound here but connected only later, when
  // they are needed.
  mInterfaceCallCallback.connect(Game::ScaleformSignal);
  mResolutionCallback.connect(mOptions.mResolutionChangedSignal);
  mInputUpdateCallback.connect(Game::UpdateSceneBeginSignal);
  mSceneLoadedCallback.connect(Game::AfterSceneLoadedSignal);
}

SystemManager::~SystemManager() {
  // Nothing of the game may still transfer once libcurl is cleaned up; the profile's transfers
  // ended with the game objects before this point.
  if (mCurlInitialized) curl_global_cleanup();
  mOptions.attachLocaDatabase(nullptr);
  mOptions.attachInputManager(nullptr);
  // The quote lookup is cleared before the database it points into is destroyed.
  FarlaneBase::setQuoteTextLookup({});
  UISync::DestroyUISync(UISyncType::LocaDatabase);
  PlayerProfileImpl::DestroyPlayerProfile();
  UISync::DestroyUISync(UISyncType::Options);
  unloadInterfaceMovie();
}

void SystemManager::loadLocaDatabase() {
  IVFileInStream* in = Vision::File.Open(LocaDatabaseFile);
  if (!in) {
    hkvLog::Error("Could not load locadb: the file %s is missing from the data folder", LocaDatabaseFile);
    return;
  }
  const std::size_t size = in->GetSize();
  // Checked before anything is allocated: the database keeps its image in one buffer.
  if (size > QuillBase::ByteBuffer::MaxCapacity) {
    in->Close();
    hkvLog::Error("Could not load locadb: %zu bytes is more than the %u bytes a text database may hold", size,
                  QuillBase::ByteBuffer::MaxCapacity);
    return;
  }
  std::vector<char> image(size);
  // An empty file skips Read, and the zero-size image goes to the database, whose isOpen then
  // decides.
  const std::size_t read = image.empty() ? 0 : in->Read(image.data(), image.size());
  in->Close();
  if (read != image.size()) {
    hkvLog::Error("Could not load locadb: read %zu of %zu bytes", read, image.size());
    return;
  }
  createLocaDatabase(image.data(), image.size());
}

void SystemManager::createLocaDatabase(const void* image, std::size_t size) {
  // nothrow: a failed allocation leaves null in the registry and no quote lookup set, instead of
  // throwing.
  auto* database = new (std::nothrow) QuillBase::LocaDatabase(image, size);
  if (database && !database->isOpen()) {
    hkvLog::Error("Could not load locadb: it is not a text database");
    delete database;
    database = nullptr;
  }
  UISync::mRegistry.locaDatabase = database;
  // The captains' lines read the same database.
  if (database) {
    // The lambda captures nothing, so it works as a plain function pointer; the database travels
    // as its context pointer.
    FarlaneBase::setQuoteTextLookup(FarlaneBase::TextLookup(
        [](void* db, std::int32_t id) -> const char* {
          return static_cast<QuillBase::LocaDatabase*>(db)->getLocalizedString(static_cast<int>(id));
        },
        database));
  }
}

void SystemManager::initialize(const char* language) {
  // With no profile created, its init is skipped.
  if (PlayerProfileImpl* profile = PlayerProfileImpl::CreatePlayerProfile()) profile->init(mStorageFolder);
  VScaleformManager::GlobalManager().EnableMultithreadedAdvance(false);
  loadInterfaceMovie();
  mMainMenu.mStartGameDelegate =
      QuillBase::Delegate<void (*)(GameMode::Enum, int)>::bind<&SystemManager::startGame>(this);
  mMainMenu.mLoadingScreenDelegate =
      QuillBase::Delegate<void (*)(bool)>::bind<&SystemManager::setLoadingScreenVisibility>(this);
  mMainMenu.mSound = &getSoundManager();
  mMainMenu.crossSave().setOptions(&mOptions, mStorageFolder);
  // 0 stands for "no known code". An unknown non-empty code warns, a null or empty one keeps the
  // language silently, and a code without texts warns. Only an accepted code, such as "de" giving
  // 1, is set here before the options file is read.
  const int requested = LanguageIdFromCode(language, 0);
  if (requested == 0 && language && *language)
    hkvLog::Warning("Unknown language \"%s\": keeping language %d", language, mOptions.mLanguage);
  else if (requested != 0 && !mOptions.acceptsLanguage(requested))
    hkvLog::Warning("Language \"%s\" has no texts: keeping language %d", language, mOptions.mLanguage);
  else if (requested != 0)
    mOptions.mLanguage = requested;
  // An options file overrides the launcher's language.
  mOptions.load(mStorageFolder);
  mOptions.applyLanguage();
  mMainMenu.loadScene(mMovie.get(), true);
  // The menu preselects the slot that was played last.
  mMainMenu.mChosenSlot = mOptions.mLastSaveSlot;
}

void SystemManager::loadInterfaceMovie() {
  VScaleformMovieInstance* movie = VScaleformManager::GlobalManager().LoadMovie(
      InterfaceMovieFile, 0, 0, Vision::Video.GetXRes(), Vision::Video.GetYRes());
  mMovie = movie;
  // The options screen is recreated over every newly loaded movie and pointed at the same options.
  UISync::CreateUISync(mMovie.get(), UISyncType::Options);
  if (OptionsUISync* screen = optionsScreen()) screen->attachOptions(&mOptions, mStorageFolder);
  mInputManager.setMovie(mMovie.get());
}

void SystemManager::unloadInterfaceMovie() {
  mInputManager.setMovie(nullptr);
  if (!mMovie) return;
  VScaleformManager::GlobalManager().UnloadMovie(mMovie.get());
  mMovie = VScaleformMovieInstancePtr();
}

// ---- the interface movie ----

void SystemManager::onInterfaceCall(VOnExternalInterfaceCall& call) {
  // The resume button shows only when a last slot is recorded (-1 means none) and its file exists
  // in remote storage; slot 2 checks "saveslot2.sav".
  if (UISync::IsCall(call, "guiLoaded_base")) {
    if (VScaleformMovieInstance* movie = mMovie.get()) {
      invokeMovie(movie, "_root.guiManager.mainmenuSetVersion", {VScaleformValue(BuildLabel)});
      bool resume = false;
      if (mOptions.mLastSaveSlot != -1) {
        char fileName[32];
        std::snprintf(fileName, sizeof(fileName), "saveslot%i.sav", mOptions.mLastSaveSlot);
        ISteamRemoteStorage* storage = SteamRemoteStorage();
        resume = storage && storage->FileExists(fileName);
      }
      invokeMovie(movie, "_root.guiManager.mainmenuSetResumeState", {VScaleformValue(resume)});
      mMainMenu.sendSlotData();
      // The tip follows language changes from now on; startGame disconnects it again.
      if (QuillBase::LocaDatabase* texts = UISync::mRegistry.locaDatabase)
        mLoadingTipCallback.connect(texts->mLanguageChangedSignal);
      showLoadingTip(mOptions.mLanguage);
    }
    // Runs even without a movie, so the scanline setting is still reapplied.
    onResolutionChanged(Vision::Video.GetXRes(), Vision::Video.GetYRes());
    return;
  }
  int button = 0;
  // Only the main-menu button of the pause screen is handled: the continue file is saved first,
  // then the return is deferred to the end of the frame.
  if (UISync::IsCall(call, "PauseMainButtonPressed") && UISync::IntArgument(call, 0, button) &&
      button == PauseButtonMainMenu) {
    GameManager::TryToSaveContinueFile();
    scheduleReturnToMainMenu();
  }
}

void SystemManager::onResolutionChanged(int width, int height) {
  if (VScaleformMovieInstance* movie = mMovie.get()) {
    VScaleformValue size;
    // The movie receives [width, height] as one array argument.
    movie->createScaleformArray(size);
    size.SetArraySize(2);
    size.SetArrayElement(0, VScaleformValue(width));
    size.SetArrayElement(1, VScaleformValue(height));
    movie->SetSize(width, height);
    movie->Invoke("_root.guiManager.resolutionChanged", &size, 1);
  }
  mOptions.setScanlines(mOptions.mScanlines);
}

void SystemManager::showLoadingTip(int) {
  if (OptionsUISync* screen = optionsScreen()) screen->sendLanguage();
  // The tip is chosen from the current second, so a call in a later second can show a different
  // tip.
  const auto now = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
  const char* tip = UISync::LocalizedText(QuillBase::LoadingTips::Id(now));
  invokeMovie(mMovie.get(), "_root.guiManager.loadingScreenSetTip", {VScaleformValue(tip), VScaleformValue(0)});
  mMainMenu.sendSlotData();
}

void SystemManager::setLoadingScreenVisibility(bool visible) {
  invokeMovie(mMovie.get(), "_root.guiManager.loadingScreenSetVisibility", {VScaleformValue(visible)});
}

// ---- games ----

void SystemManager::startGame(GameMode::Enum mode, int slot) {
  // The menu scene is unloaded and the chosen slot saved before the GameManager takes over the
  // same movie. A failed options save only logs a warning.
  mMainMenu.unloadScene();
  mOptions.mLastSaveSlot = slot;
  if (!mOptions.save(mStorageFolder)) hkvLog::Warning("The options could not be saved");
  mLoadingTipCallback.disconnectAll();
  hkvLog::Info("Starting a game (mode %d, slot %d)", static_cast<int>(mode), slot);
  GameManager::CreateGameManager(mMovie.get(), mode, slot);
  invokeMovie(mMovie.get(), "_root.guiManager.guiLoad_main");
}

void SystemManager::runGenerationTest(int systemIndex, int count) {
  // Made on first use and kept for the rest of the program.
  static SolarSystemGenerationTestingModule* module = nullptr;
  if (!module) module = new SolarSystemGenerationTestingModule();
  mTestingModule = module;
  mTestingModule->start(systemIndex, count);
}

bool SystemManager::isReturnToMainMenuScheduled() const {
  // Scheduled means the callback is connected to the one-time end-of-frame signal; this check
  // keeps repeated requests from connecting it twice.
  return Game::UpdateSceneEndOneTimeSignal.isConnected(mReturnToMenuCallback);
}

void SystemManager::scheduleReturnToMainMenu() {
  if (isReturnToMainMenuScheduled()) return;
  mReturnToMenuCallback.connect(Game::UpdateSceneEndOneTimeSignal);
}

void SystemManager::returnToMainMenu() {
  // The game is destroyed before the options screen and the movie it uses. onSceneLoaded,
  // connected to AfterSceneLoadedSignal, loads the movie and the menu again after a scene load.
  GameManager::DestroyGameManager();
  UISync::DestroyUISync(UISyncType::Options);
  unloadInterfaceMovie();
  if (LoadEmptySceneCallback.delegate) LoadEmptySceneCallback.delegate();
}

void SystemManager::onSceneLoaded() {
  loadInterfaceMovie();
  mMainMenu.loadScene(mMovie.get(), false);
}

}  // namespace Quill::Farlane
