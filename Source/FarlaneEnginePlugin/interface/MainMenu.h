#pragma once
// The title screen as far as the system manager drives it: who starts a game, which slot
// "continue" means, the movie the menu draws into and the list of the six save slots.

#include "host/GameMode.h"

#include "framework/Signal.h"

#include "Platform/engine/SmartPtr.h"
#include "Platform/movie/Scaleform.h"

namespace Quill::Farlane {

class MainMenu {
public:
  static constexpr int SlotCount = 6;
  static constexpr int OccupiedSlotTextId = 3259;  // ship name, whole days played
  static constexpr int EmptySlotTextId = 3260;

  MainMenu() = default;
  ~MainMenu();
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;

  // The menu draws into the movie from now on; the intro flag says whether this is the program's
  // first menu (after a game it is not).
  void loadScene(VScaleformMovieInstance* movie, bool playIntro);
  void unloadScene();
  // "_root.guiManager.mainmenuSetSlotData" with, per slot, its line and whether a save is there.
  void sendSlotData();

  VScaleformMovieInstance* getMovie() const { return mMovie.get(); }
  bool isSceneLoaded() const { return mSceneLoaded; }
  bool isIntroRequested() const { return mIntroRequested; }

  // Called with (game mode, slot) when the player's start is due.
  QuillBase::Delegate<void (*)(GameMode::Enum, int)> mStartGameDelegate;
  // Slot of the last choice; the system manager sets the last played one at start-up.
  int mChosenSlot = -1;

private:
  VScaleformMovieInstancePtr mMovie;
  bool mSceneLoaded = false;
  bool mIntroRequested = false;
};

}  // namespace Quill::Farlane
