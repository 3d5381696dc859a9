#pragma once
// The application-lifetime object of the game. The launcher creates it after the start scene has
// loaded and destroys it at shut-down. It owns what outlives a single game: sound, options,
// input, the main menu, the interface movie, the storage folder and (through the synchroniser
// registry) the localised texts.

#include "host/GameMode.h"
#include "host/InputManager.h"
#include "host/OptionsManager.h"
#include "host/SoundManager.h"
#include "interface/MainMenu.h"

#include "framework/Signal.h"

#include "Platform/engine/SmartPtr.h"
#include "Platform/movie/Scaleform.h"

#include <string>

namespace Quill::Farlane {

class SolarSystemGenerationTestingModule;

class SystemManager {
public:
  static constexpr const char* InterfaceMovieFile = "scaleform/GUIManager.gfx";
  static constexpr const char* LocaDatabaseFile = "locadb";
  static constexpr const char* BuildLabel = "Orvanta_1.1.9.355 (git:develop none)";
  // The pause menu's main-menu button.
  static constexpr int PauseButtonMainMenu = 2;

  // Creates (and initialises) the singleton; does nothing when one exists (every later scene
  // load calls this).
  static void CreateSystemManager(const char* language);
  // Saves a running game, shuts everything down in order and destroys the singleton; nothing
  // without one.
  static void DestroySystemManager();
  // Callers make sure it exists.
  static SystemManager& Get();
  // Null when there is none.
  static SystemManager* Find();

  // The per-user folder (ends in a separator), or empty after a warning box when there is none.
  static std::string generatePlatformStorageDir();
  // The options' language id for a launcher language code; `current` for an unlisted code.
  static int LanguageIdFromCode(const char* code, int current);

  // The launcher writes its empty-scene loader into the delegate; the game calls it to go back
  // to the main menu. Never connected to a signal.
  static QuillBase::Callback<bool (*)(void)> LoadEmptySceneCallback;
  // The protobuf library's shut-down (at most once per process). Replaceable for processes that
  // outlive one manager and still use records afterwards.
  static void (*ShutdownProtobufLibrary)();

  // What the main menu's start delegate calls.
  void startGame(GameMode::Enum mode, int slot);
  // Goes back to the main menu at the next frame; a second request before then changes nothing.
  void scheduleReturnToMainMenu();
  // A save the game refused: back to the menu, which then says that it could not be loaded.
  void returnAfterRefusedSave();
  void returnToMainMenu();
  void setLoadingScreenVisibility(bool visible);
  // Generates the solar system `systemIndex` `count` times in a test world and reports the
  // constraints that failed (console "solsystest").
  void runGenerationTest(int systemIndex, int count);
  SolarSystemGenerationTestingModule* getTestingModule() const { return mTestingModule; }
  // The language id is not used: the tip depends on the clock alone.
  void showLoadingTip(int languageId);

  void onInterfaceCall(VOnExternalInterfaceCall& call);
  void onResolutionChanged(int width, int height);
  void onSceneLoaded();

  VScaleformMovieInstance* getMovie() const { return mMovie.get(); }
  const std::string& getStorageFolder() const { return mStorageFolder; }
  SoundManager& getSoundManager() { return mSoundManager; }
  OptionsManager& getOptions() { return mOptions; }
  InputManager& getInputManager() { return mInputManager; }
  MainMenu& getMainMenu() { return mMainMenu; }
  bool isReturnToMainMenuScheduled() const;

private:
  SystemManager();
  ~SystemManager();
  SystemManager(const SystemManager&) = delete;
  SystemManager& operator=(const SystemManager&) = delete;

  void initialize(const char* language);
  void loadInterfaceMovie();
  void unloadInterfaceMovie();
  static void loadLocaDatabase();
  static void createLocaDatabase(const void* image, std::size_t size);

  SoundManager mSoundManager;
  OptionsManager mOptions;
  InputManager mInputManager;
  std::string mStorageFolder;
  MainMenu mMainMenu;
  VScaleformMovieInstancePtr mMovie;
  bool mCurlInitialized = false;
  SolarSystemGenerationTestingModule* mTestingModule = nullptr;  // never freed: kept for the program

  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mInterfaceCallCallback{0};
  QuillBase::Callback<void (*)(int, int)> mResolutionCallback{0};
  QuillBase::Callback<void (*)(float)> mInputUpdateCallback{0};
  QuillBase::Callback<void (*)(void)> mReturnToMenuCallback{0};
  QuillBase::Callback<void (*)(void)> mSceneLoadedCallback{0};
  QuillBase::Callback<void (*)(int)> mLoadingTipCallback{0};
};

}  // namespace Quill::Farlane
