#pragma once
// Messages the simulation wants to show the player: modal popups, shown one at a time in posting
// order, and notifications, which stay in a list the player can click later. Popups are held back
// until the interface's popup manager releases the queue, so none is shown before it can be.

#include "framework/Signal.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

struct Popup {
  std::int32_t id = 0;
  std::int32_t kind = 0;  // 0 ordinary; other values are interpreted by the popup manager
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
  std::string picture;  // empty for none
  std::vector<std::int32_t> values;
  std::string extraText;
  // The unique script id of the quest or random event whose message this is; 0 for the game's own.
  std::int32_t poster = 0;
  // What the title and text were written from, as a save keeps it (the composed fields of a saved
  // script message); empty when they are the poster's own words.
  std::string composition;
};

struct Notification {
  std::int32_t id = 0;
  std::int32_t kind = 0;
  std::string text;
};

class PopupQueue {
public:
  using NotificationSignal = QuillBase::Signal<void (*)(const Notification*)>;
  using PopupSignal = QuillBase::Signal<void (*)(const Popup*)>;
  using PopupClosedSignal = QuillBase::Signal<void (*)(const Popup*, std::int32_t)>;

  static constexpr std::int32_t NotificationKindWithPopup = 2;
  // "Ok" in the shown language: the button that acknowledges a message.
  static constexpr std::int32_t OkButtonText = 3609;
  // The notification list keeps the newest this many; older ones leave it.
  static constexpr std::size_t MaxKeptNotifications = 500;
  // Scripts may not post while this many popups wait: the player closes them one at a time.
  static constexpr std::size_t MaxWaitingScriptPopups = 64;
  // The poster of a message that a load restored: its script ended before the save.
  static constexpr std::int32_t EndedScript = -1;

  PopupQueue() = default;
  PopupQueue(const PopupQueue&) = delete;
  PopupQueue& operator=(const PopupQueue&) = delete;

  // Buttons are taken up to the first null one; without any, the popup gets a single "OK".
  std::int32_t postPopup(const char* picture, const char* title, const char* text,
                         const char* button1 = nullptr, const char* button2 = nullptr,
                         const char* button3 = nullptr, const char* button4 = nullptr);
  std::int32_t addPopup(std::int32_t kind, const std::string& title, const std::string& text,
                        const std::vector<std::string>& buttons, const std::string& picture,
                        const std::vector<std::int32_t>& values = {},
                        const std::string& extraText = {});
  // Marks the waiting popup of that id as the message of the script `poster`.
  void setPoster(std::int32_t popupId, std::int32_t poster);
  void setComposition(std::int32_t popupId, std::string composition);
  std::int32_t postNotification(const std::string& text, std::int32_t kind);
  std::int32_t postPopupWithNotification(const std::string& title, const std::string& text,
                                         const std::vector<std::string>& buttons,
                                         const std::string& picture,
                                         const std::vector<std::int32_t>& values = {},
                                         const std::string& extraText = {});
  void showNextPopup();
  void closePopup(std::int32_t button);
  void activateNotification(std::int32_t id);
  // The popup manager calls this once it listens, at the start of a game.
  void release();

  bool isPopupOpen() const { return mPopupOpen; }
  bool isHeldBack() const { return mHeldBack; }
  bool hasRoomForScriptPopup() const { return mPopups.size() < MaxWaitingScriptPopups; }
  std::int32_t getOpenPopupId() const { return mOpenPopupId; }
  const std::list<Popup>& getPopups() const { return mPopups; }
  const std::deque<Notification>& getNotifications() const { return mNotifications; }

  NotificationSignal mNotificationAddedSignal;
  PopupSignal mPopupShownSignal;
  NotificationSignal mNotificationActivatedSignal;
  PopupClosedSignal mPopupClosedSignal;

private:
  // Both containers keep their entries in place while others are added, so a handler that posts
  // while it holds the entry it was given still holds a valid one.
  std::deque<Notification> mNotifications;
  std::list<Popup> mPopups;
  std::int32_t mNextNotificationId = 1;
  std::int32_t mNextPopupId = 1;
  bool mPopupOpen = false;
  bool mHeldBack = true;
  std::int32_t mOpenPopupId = 0;
};

}  // namespace Quill::FarlaneBase
