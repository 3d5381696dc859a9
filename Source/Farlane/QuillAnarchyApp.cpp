#include "QuillAnarchyApp.h"

#include "control/GameManager.h"
#include "control/RunSummary.h"
#include "control/SystemManager.h"

#include <cstdio>

namespace Quill::Farlane {

const char* const QuillAnarchyApp::kPluginNames[3] = {"vFmodEnginePlugin", "vScaleformPlugin", "OrvantaEnginePlugin"};

namespace {
bool loadEmptySceneThunk(void* app) { return static_cast<QuillAnarchyApp*>(app)->loadEmptyScene(); }
}  // namespace

std::string QuillAnarchyApp::archiveFolder(const char* kind) {
  return std::string(":havok_sdk/") + kind + "." + AssetProfile::GetProfileName() + ".vArcFolder";
}

void QuillAnarchyApp::setupConfig(VisAppConfig& config) {
  config.m_bStartupFlag = true;
  config.m_windowTitle = "Orvanta v1.1.9.355";
  config.m_bStartupFlag = true;
  config.m_flags = configurationWord();
}

void QuillAnarchyApp::loadPlugins() {
  // A failure is the engine's to handle: it is logged as fatal and the remaining steps still run.
  for (const char* name : kPluginNames) {
    if (!Vision::Plugins.LoadEnginePlugin(name)) hkvLog::FatalError("Could not load %s.vPlugin(D)", name);
  }
  char appDir[4096];
  if (!VBaseAppHelpers::GetApplicationDir(appDir, sizeof appDir)) return;
  char root[4096];
  const char* rootPath = VFileHelper::CombineDirAndDir(root, sizeof root, appDir, "../");
  VFileAccessManager::GetInstance()->SetRoot("havok_sdk", rootPath ? rootPath : "", 0);
  Vision::File.AddSearchPath(archiveFolder("Base").c_str(), 0);
}

void QuillAnarchyApp::onInitFailed() { hkvLog::Info("!!!!!!!!!!!!!!! Init failed!!!!!!!!!!!!!"); }

// Headless: there is no window, so no loading screen, icons or cursor to set up.
void QuillAnarchyApp::init() {}

bool QuillAnarchyApp::loadStartScene() {
  hkvLog::Info("------------- QuillAnarchyApp Init -----------");
  SystemManager::LoadEmptySceneCallback.delegate = {&loadEmptySceneThunk, this};
  return loadEmptyScene();
}

bool QuillAnarchyApp::loadEmptyScene() {
  VisAppLoadSettings settings("scenes/emptyScene.vscene");
  settings.m_customSearchPaths.push_back(archiveFolder("Project"));
  settings.m_customSearchPaths.push_back(archiveFolder("Base"));
  return LoadScene(settings);
}

void QuillAnarchyApp::afterSceneLoaded(bool success) {
  if (success) SystemManager::CreateSystemManager(GetLanguage());
}

void QuillAnarchyApp::deInit() {
  // Before the system manager goes: it takes the running game with it.
  if (printSummary) {
    const std::string summary = DescribeRunningGame(GameManager::Find());
    std::fputs(summary.empty() ? "No game was running when the run ended.\n" : summary.c_str(), stdout);
    std::fflush(stdout);
  }
  SystemManager::DestroySystemManager();
}

}  // namespace Quill::Farlane
