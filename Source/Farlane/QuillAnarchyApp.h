#pragma once
// The launcher's application object: what the engine runs.

#include "Platform/engine/Vision.h"

#include <string>

namespace Quill::Farlane {

class QuillAnarchyApp : public VAppImpl {
public:
  void setupConfig(VisAppConfig& config) override;
  void loadPlugins() override;
  void onInitFailed() override;
  void init() override;
  bool loadStartScene() override;
  void afterSceneLoaded(bool success) override;
  bool run() override { return true; }
  void deInit() override;
  unsigned int configurationWord() override { return 114; }

  // Loads "scenes/emptyScene.vscene"; also what the game calls to go back to the main menu.
  bool loadEmptyScene();

  static const char* const kPluginNames[3];

  // Prints the running game's summary to standard output when the run ends.
  bool printSummary = false;

private:
  static std::string archiveFolder(const char* kind);
};

}  // namespace Quill::Farlane
