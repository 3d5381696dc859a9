/*
 * Links the movie's popup, notification and tooltip calls to the world's popup queue. The
 * constructor binds three callbacks but connects only the movie one; the popup-shown and
 * notification callbacks join the queue's signals in connectToWorld, which also releases queued
 * popups and sends the tooltip setting. A shown popup pauses through the hook, shows the popup
 * layer and becomes an array record for the movie. The movie's PopupButtonClicked call reaches
 * closePopup, which resumes the game unless the pause menu is set, hides the layer and passes the
 * answer to the queue.
 */
#include "interface/PopupManager.h"

#include "host/Game.h"
#include "host/InputManager.h"

#include "Platform/engine/Vision.h"

#include <cstdio>

namespace Quill::Farlane {

using FarlaneBase::Notification;
using FarlaneBase::Popup;
using QuillBase::GameState;

PopupManager::PopupManager(VScaleformMovieInstance* movie, const QuillBase::GameStateMachine* states,
                           const InputManager* input)
    : mMovie(movie), mStates(states), mInput(input) {
  // Binding only ties each callback to this object; the world's signals are connected later, in
  // connectToWorld.
  mMovieCallback.bind<&PopupManager::onInterfaceCall>(this);
  mPopupShownCallback.bind<&PopupManager::showPopup>(this);
  mNotificationCallback.bind<&PopupManager::addNotification>(this);
  Game::ScaleformSignal.connect(mMovieCallback);
  mPictureSlot.image.loadImageResource(PictureSlot::Movie, PictureSlot::Image);
}

// Each callback is disconnected so no signal reaches this object after it is gone, and the picture
// slot's image is released.
PopupManager::~PopupManager() {
  mMovieCallback.disconnectAll();
  mPopupShownCallback.disconnectAll();
  mNotificationCallback.disconnectAll();
  mPictureSlot.image.release();
}

// Disconnecting first drops the callbacks' links to any earlier queue, so a second call cannot
// leave them connected twice.
void PopupManager::connectToWorld(const WorldLinks& world) {
  disconnectFromWorld();
  mWorld = world;
  if (mWorld.popups) {
    mWorld.popups->mPopupShownSignal.connect(mPopupShownCallback);
    mWorld.popups->mNotificationAddedSignal.connect(mNotificationCallback);
    // Popups queued while the game loaded appear now, the first of them at once.
    mWorld.popups->release();
  }
  sendTooltipSetting();
}

void PopupManager::disconnectFromWorld() {
  mPopupShownCallback.disconnectAll();
  mNotificationCallback.disconnectAll();
  mWorld = WorldLinks{};
}

// Without a movie the result is an empty value. With null args the call goes out without arguments
// and count is ignored.
VScaleformValue PopupManager::invokeMovie(const char* path, const VScaleformValue* args, unsigned count) {
  if (!mMovie) return VScaleformValue();
  if (!args) return Quill::Farlane::invokeMovie(mMovie, path);
  return mMovie->Invoke(path, args, count);
}

// Without a movie the value is still an empty array, so callers can size it and set elements
// either way.
VScaleformValue PopupManager::makeArray() const {
  VScaleformValue array;
  if (mMovie) mMovie->createScaleformArray(array);
  else array.SetEmptyArray();
  return array;
}

// The pause hook runs before anything is sent. The record's elements 0 to 3 are kind, title, text
// and buttons. A research popup adds its extra text at 4, five elements in all. Any other kind
// adds its values at 4 and the picture flag at 5; the values are cast to int, so {3.7, 12} is sent
// as [3, 12].
void PopupManager::showPopup(const Popup* popup) {
  if (!popup) return;
  if (mPauseGameHook) mPauseGameHook(false);
  setPopupVisibility(true);
  const bool pictureShown = showPicture(popup->picture);
  if (!mMovie) return;

  VScaleformValue buttons = makeArray();
  buttons.SetArraySize(static_cast<unsigned>(popup->buttons.size()));
  for (std::size_t i = 0; i < popup->buttons.size(); ++i) {
    buttons.SetArrayElement(static_cast<unsigned>(i), VScaleformValue(popup->buttons[i].c_str()));
  }

  VScaleformValue record = makeArray();
  if (IsResearchKind(popup->kind)) {
    record.SetArraySize(5);
    record.SetArrayElement(4, VScaleformValue(popup->extraText.c_str()));
  } else {
    VScaleformValue values = makeArray();
    values.SetArraySize(static_cast<unsigned>(popup->values.size()));
    for (std::size_t i = 0; i < popup->values.size(); ++i) {
      values.SetArrayElement(static_cast<unsigned>(i), VScaleformValue(static_cast<int>(popup->values[i])));
    }
    record.SetArraySize(6);
    record.SetArrayElement(4, values);
    record.SetArrayElement(5, VScaleformValue(pictureShown));
  }
  record.SetArrayElement(0, VScaleformValue(static_cast<int>(popup->kind)));
  record.SetArrayElement(1, VScaleformValue(popup->title.c_str()));
  record.SetArrayElement(2, VScaleformValue(popup->text.c_str()));
  record.SetArrayElement(3, buttons);
  invokeMovie(IsResearchKind(popup->kind) ? "_root.guiManager.showPopup_Research" : "_root.guiManager.showPopup",
              &record, 1);
}

// The buffer holds PicturePathBytes characters plus the terminator, and snprintf returns the
// length the whole path would have had. The result is false for an empty name, a missing file or a
// failed load. On success the slot keeps the texture pointer while its image shows it.
bool PopupManager::showPicture(const std::string& name) {
  if (name.empty()) return false;
  char path[PicturePathBytes + 1];
  const int length = std::snprintf(path, sizeof path, "%s%s", PictureFolder, name.c_str());
  // A cut name could name another picture: show none instead.
  if (length < 0 || static_cast<std::size_t>(length) > PicturePathBytes) return false;
  if (!Vision::File.Exists(path)) return false;
  VTextureObjectPtr texture(Vision::TextureManager.Load2DTexture(path));
  if (!texture) return false;
  mPictureSlot.texture = texture;
  mPictureSlot.image.assignTexture(texture.get(), mMovie);
  return true;
}

void PopupManager::addNotification(const Notification* notification) {
  if (!notification || !mMovie) return;
  VScaleformValue record = makeArray();
  record.SetArraySize(3);
  record.SetArrayElement(0, VScaleformValue(static_cast<int>(notification->id)));
  record.SetArrayElement(1, VScaleformValue(static_cast<int>(notification->kind)));
  record.SetArrayElement(2, VScaleformValue(notification->text.c_str()));
  invokeMovie("_root.guiManager.addNotification", &record, 1);
}

// Notification activation and tooltips need the single-argument form of the call and a world link.
// A tooltip request that fills neither title nor text shows nothing.
void PopupManager::onInterfaceCall(VOnExternalInterfaceCall& call) {
  int value = 0;
  if (UISync::IsCall(call, "notificationActivated")) {
    if (mWorld.popups && UISync::IsCall(call, "notificationActivated", 1) && UISync::IntArgument(call, 0, value)) {
      mWorld.popups->activateNotification(value);
    }
  } else if (UISync::IsCall(call, "PopupButtonClicked")) {
    // Without a button index there is no answer to give the popup's owner.
    if (UISync::IntArgument(call, 0, value)) closePopup(value);
  } else if (UISync::IsCall(call, "ShowTooltip")) {
    if (!mWorld.tooltipRequests || !UISync::IsCall(call, "ShowTooltip", 1) || !UISync::IntArgument(call, 0, value)) {
      return;
    }
    std::string title;
    std::string text;
    mWorld.tooltipRequests->emit(value, &title, &text);
    if (!title.empty() || !text.empty()) showTooltip(title.c_str(), text.c_str());
  }
}

void PopupManager::closePopup(std::int32_t button) {
  FarlaneBase::PopupQueue* queue = mWorld.popups;
  if (!queue || !queue->isPopupOpen() || queue->getPopups().empty()) return;
  // The answer names one of the open popup's buttons; anything else is no answer.
  const auto buttonCount = static_cast<std::int32_t>(queue->getPopups().front().buttons.size());
  if (button < 0 || button >= buttonCount) return;
  // The game resumes only when the pause menu is not set, so closing a popup under the pause menu
  // leaves the game paused.
  if (!mStates || !mStates->isSet(GameState::PauseMenu)) {
    if (mResumeGameHook) mResumeGameHook();
  }
  // The layer is hidden before the queue is told, so a popup shown while the queue closes this one
  // keeps its layer visible.
  setPopupVisibility(false);
  queue->closePopup(button);
}

void PopupManager::setPopupVisibility(bool visible) {
  const VScaleformValue argument(visible);
  invokeMovie("_root.guiManager.setPopupVisibility", &argument, 1);
}

void PopupManager::showTooltip(const char* title, const char* text) {
  // The tooltip appears at the pointer, or at 0,0 when there is no input manager.
  const int x = mInput ? static_cast<int>(mInput->getPointerX()) : 0;
  const int y = mInput ? static_cast<int>(mInput->getPointerY()) : 0;
  const VScaleformValue args[] = {VScaleformValue(title), VScaleformValue(text), VScaleformValue(x),
                                  VScaleformValue(y)};
  invokeMovie("_root.guiManager.showTooltip", args, 4);
}

void PopupManager::sendTooltipSetting() {
  // Nothing is sent without a movie or a tooltip setting link. The setting goes to the movie as a
  // one-element array.
  if (!mMovie || !mWorld.tooltipSetting) return;
  VScaleformValue setting = makeArray();
  setting.SetArraySize(1);
  // The movie's values carry no unsigned kind; the setting is a small flag word.
  setting.SetArrayElement(0, VScaleformValue(static_cast<int>(*mWorld.tooltipSetting)));
  invokeMovie("_root.guiManager.clipboard_setTooltips", &setting, 1);
}

}  // namespace Quill::Farlane
