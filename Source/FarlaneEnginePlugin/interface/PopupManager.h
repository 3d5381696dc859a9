#pragma once
// Shows the world's queued popups and notifications in the interface movie, pauses the game while
// a popup is open and gives the pressed button back to the queue. It also answers the movie's
// tooltip requests from the world's tooltip providers.

#include "host/UISync.h"

#include "framework/GameState.h"
#include "framework/MissingLinks.h"
#include "framework/Signal.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TooltipRegistry.h"

#include "Platform/engine/Render.h"

#include <cstdint>
#include <string>

namespace Quill::Farlane {

class InputManager;

class PopupManager {
public:
  // Kinds shown by the research layout, with an extra text instead of values and a picture.
  static bool IsResearchKind(std::int32_t kind) { return kind == 4 || kind == 6 || kind == 7; }
  static constexpr const char* PictureFolder = "textures/luatextures/";
  // The longest picture path; a longer name is treated as no picture.
  static constexpr std::size_t PicturePathBytes = 63;

  // The image of the popup movie that shows a popup's picture.
  struct PictureSlot {
    static constexpr const char* Movie = "scaleform/popup.swf";
    static constexpr const char* Image = "popup_picture";
    VScaleformImageResource image;  // loaded with the manager
    VTextureObjectPtr texture;      // what the slot shows; empty until a popup brought a picture
  };

  // What of the world the manager uses once the game is ready.
  struct WorldLinks {
    FarlaneBase::PopupQueue* popups = nullptr;
    FarlaneBase::TooltipRequestSignal* tooltipRequests = nullptr;
    const std::uint32_t* tooltipSetting = nullptr;  // the clipboard tooltip setting

    // All of them.
    void requireLinks(QuillBase::MissingLinks& missing) const {
      missing.require("PopupManager::WorldLinks", "popups", popups);
      missing.require("PopupManager::WorldLinks", "tooltipRequests", tooltipRequests);
      missing.require("PopupManager::WorldLinks", "tooltipSetting", tooltipSetting);
    }
  };

  // `movie` is the game's interface movie (null: nothing is shown), `states` the game states
  // (the pause menu keeps the game paused when a popup closes), `input` keeps the cursor position
  // tooltips appear at. Each may be null.
  PopupManager(VScaleformMovieInstance* movie, const QuillBase::GameStateMachine* states, const InputManager* input);
  ~PopupManager();
  PopupManager(const PopupManager&) = delete;
  PopupManager& operator=(const PopupManager&) = delete;

  void setMovie(VScaleformMovieInstance* movie) { mMovie = movie; }
  // Listens to the world's queue and releases the popups it held back while the game loaded.
  void connectToWorld(const WorldLinks& world);
  // The world is going away: popups and tooltips are no longer answered.
  void disconnectFromWorld();
  bool hasWorld() const { return mWorld.popups != nullptr; }

  void showPopup(const FarlaneBase::Popup* popup);
  void addNotification(const FarlaneBase::Notification* notification);
  void onInterfaceCall(VOnExternalInterfaceCall& call);
  void closePopup(std::int32_t button);
  void setPopupVisibility(bool visible);
  void showTooltip(const char* title, const char* text);
  void sendTooltipSetting();
  // The game's movie function with `count` values (none for null); skipped without a movie.
  VScaleformValue invokeMovie(const char* path, const VScaleformValue* args, unsigned count);

  const PictureSlot& getPictureSlot() const { return mPictureSlot; }

  // The game manager's pause without the pause menu, and its resume.
  QuillBase::Delegate<void (*)(bool)> mPauseGameHook;
  QuillBase::Delegate<void (*)(void)> mResumeGameHook;

private:
  // Loads the popup's picture into the slot; false when it has none or it does not load.
  bool showPicture(const std::string& name);
  VScaleformValue makeArray() const;

  PictureSlot mPictureSlot;
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Popup*)> mPopupShownCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::Notification*)> mNotificationCallback{0};

  VScaleformMovieInstance* mMovie;  // not owned
  const QuillBase::GameStateMachine* mStates;
  const InputManager* mInput;
  WorldLinks mWorld;
};

}  // namespace Quill::Farlane
