#pragma once
// The application-lifetime object of the game. The launcher creates it after the start scene has
// loaded and destroys it at shut-down. What it owns (options, texts, sound, input, the interface
// movie, the main menu) comes with the system manager's own build; today it is the singleton.

#include "framework/Signal.h"

namespace Quill::Farlane {

class SystemManager {
public:
  // Creates the singleton; does nothing when one exists (every later scene load calls this).
  static void CreateSystemManager(const char* language);
  // Destroys the singleton; nothing without one.
  static void DestroySystemManager();
  // Callers make sure it exists.
  static SystemManager& Get();

  // The launcher writes its empty-scene loader into the delegate; the game calls it to go back
  // to the main menu. Never connected to a signal.
  static QuillBase::Callback<bool (*)(void)> LoadEmptySceneCallback;

private:
  SystemManager() = default;
  ~SystemManager() = default;
};

}  // namespace Quill::Farlane
