/*
 * Keeps popups in a first-in, first-out queue, with at most the front one shown at a time.
 * Notifications are kept in a bounded deque. Adding a popup queues it and tries to show one.
 * Closing the open popup emits the closed signal, drops the front and shows the next. While held
 * back, nothing is shown until release. Popup and notification ids come from separate counters.
 */
#include "simulation/world/PopupQueue.h"

#include <algorithm>
#include <utility>

namespace Quill::FarlaneBase {

std::int32_t PopupQueue::postPopup(const char* picture, const char* title, const char* text,
                                   const char* button1, const char* button2, const char* button3,
                                   const char* button4) {
  std::vector<std::string> buttons;
  // Buttons are taken in order up to the first null, so any after a null are ignored; with none at
  // all a single OK button is used.
  for (const char* b : {button1, button2, button3, button4}) {
    if (!b) break;
    buttons.emplace_back(b);
  }
  if (buttons.empty()) buttons.emplace_back("OK");
  // Kind 0; null strings become empty.
  return addPopup(0, title ? title : "", text ? text : "", buttons, picture ? picture : "");
}

std::int32_t PopupQueue::addPopup(std::int32_t kind, const std::string& title,
                                  const std::string& text, const std::vector<std::string>& buttons,
                                  const std::string& picture,
                                  const std::vector<std::int32_t>& values,
                                  const std::string& extraText) {
  // The id is taken before the popup can be shown: a handler of the shown signal may post again.
  const std::int32_t id = mNextPopupId++;
  // New popups start with poster 0 and an empty composition.
  mPopups.push_back(Popup{id, kind, title, text, buttons, picture, values, extraText, 0, {}});
  // Shows only when nothing is open and the queue isn't held back.
  showNextPopup();
  return id;
}

void PopupQueue::setPoster(std::int32_t popupId, std::int32_t poster) {
  // Updates every queued popup with that id; an unknown or closed id changes nothing.
  // setComposition works the same way.
  for (Popup& popup : mPopups)
    if (popup.id == popupId) popup.poster = poster;
}

void PopupQueue::setComposition(std::int32_t popupId, std::string composition) {
  for (Popup& popup : mPopups)
    if (popup.id == popupId) popup.composition = std::move(composition);
}

std::int32_t PopupQueue::postNotification(const std::string& text, std::int32_t kind) {
  // Taken before the raise for the same reason as the popup ids.
  const std::int32_t id = mNextNotificationId++;
  // When full, the oldest notification is dropped first, so the deque never exceeds
  // MaxKeptNotifications; the signal gets a pointer into the deque.
  if (mNotifications.size() >= MaxKeptNotifications) mNotifications.pop_front();
  mNotifications.push_back(Notification{id, kind, text});
  mNotificationAddedSignal.emit(&mNotifications.back());
  return id;
}

std::int32_t PopupQueue::postPopupWithNotification(const std::string& title,
                                                   const std::string& text,
                                                   const std::vector<std::string>& buttons,
                                                   const std::string& picture,
                                                   const std::vector<std::int32_t>& values,
                                                   const std::string& extraText) {
  // The notification, of kind NotificationKindWithPopup, is posted before the popup; the popup's
  // id is returned.
  postNotification(text, NotificationKindWithPopup);
  return addPopup(0, title, text, buttons, picture, values, extraText);
}

void PopupQueue::showNextPopup() {
  // Held back, already open or empty: nothing is shown.
  if (mHeldBack || mPopupOpen || mPopups.empty()) return;
  mPopupOpen = true;
  // The front popup is shown and stays queued until it is closed.
  mOpenPopupId = mPopups.front().id;
  mPopupShownSignal.emit(&mPopups.front());
}

void PopupQueue::closePopup(std::int32_t button) {
  // A close with no popup open is ignored.
  if (!mPopupOpen) return;
  auto open = std::find_if(mPopups.begin(), mPopups.end(),
                           [this](const Popup& p) { return p.id == mOpenPopupId; });
  if (open == mPopups.end()) {
    showNextPopup();
    return;
  }
  // Listeners get the popup and button before it is popped, so the pointer stays valid during the
  // signal; the front is the one removed.
  mPopupClosedSignal.emit(&*open, button);
  mPopups.pop_front();
  mPopupOpen = false;
  mOpenPopupId = 0;
  showNextPopup();
}

void PopupQueue::activateNotification(std::int32_t id) {
  auto it = std::find_if(mNotifications.begin(), mNotifications.end(),
                         [id](const Notification& n) { return n.id == id; });
  // An unknown id, or one already dropped from the deque, raises nothing.
  if (it != mNotifications.end()) mNotificationActivatedSignal.emit(&*it);
}

void PopupQueue::release() {
  // Lifts the hold and shows the front popup if none is open.
  mHeldBack = false;
  showNextPopup();
}

}  // namespace Quill::FarlaneBase
