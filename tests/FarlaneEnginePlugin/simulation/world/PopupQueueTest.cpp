/*
 * Checks PopupQueue: popups are held until release(), then shown one at a time in the order
 * posted, each close showing the next. Notifications are announced as soon as they are posted and
 * stay listed. PopupManagerProbe connects to all four queue signals and logs each event as text,
 * along with the ids shown and added. Popups and notifications are numbered from 1 in separate
 * counters, and this holds even when a signal handler posts during an announcement.
 */
#include "simulation/world/PopupQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quill::FarlaneBase::Notification;
using Quill::FarlaneBase::Popup;
using Quill::FarlaneBase::PopupQueue;
using Quill::QuillBase::Callback;

namespace {

// Stands in for the interface's popup manager: records what the queue shows and reports.
struct PopupManagerProbe {
  // Holds the queue by reference, so the queue must outlive the probe; each callback is bound
  // before it is connected.
  explicit PopupManagerProbe(PopupQueue& q) : queue(q) {
    shown.bind<&PopupManagerProbe::onShown>(this);
    closed.bind<&PopupManagerProbe::onClosed>(this);
    added.bind<&PopupManagerProbe::onAdded>(this);
    activated.bind<&PopupManagerProbe::onActivated>(this);
    queue.mPopupShownSignal.connect(shown);
    queue.mPopupClosedSignal.connect(closed);
    queue.mNotificationAddedSignal.connect(added);
    queue.mNotificationActivatedSignal.connect(activated);
  }
  void onShown(const Popup* p) {
    log.push_back("shown " + p->title);
    shownIds.push_back(p->id);
  }
  void onClosed(const Popup* p, std::int32_t button) {
    log.push_back("closed " + p->title + " " + std::to_string(button));
  }
  void onAdded(const Notification* n) {
    log.push_back("note " + n->text);
    noteIds.push_back(n->id);
  }
  void onActivated(const Notification* n) { log.push_back("activated " + n->text); }

  PopupQueue& queue;
  std::vector<std::string> log;
  std::vector<std::int32_t> shownIds;
  std::vector<std::int32_t> noteIds;
  Callback<void (*)(const Popup*)> shown;
  Callback<void (*)(const Popup*, std::int32_t)> closed;
  Callback<void (*)(const Notification*)> added, activated;
};

}  // namespace

TEST(PopupQueue, ButtonsStopAtTheFirstMissingOne) {
  struct Case {
    const char* b1;
    const char* b2;
    const char* b3;
    const char* b4;
    std::vector<std::string> expected;
  };
  // Buttons are taken in order until the first null; when the first is null the single default
  // "OK" is used, so "B" in the last case is ignored.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, {"OK"}},
      {"Yes", nullptr, "Maybe", nullptr, {"Yes"}},
      {"A", "B", "C", "D", {"A", "B", "C", "D"}},
      {nullptr, "B", nullptr, nullptr, {"OK"}},
  };
  for (const Case& c : cases) {
    PopupQueue queue;
    queue.postPopup("pic", "Title", "Text", c.b1, c.b2, c.b3, c.b4);
    ASSERT_EQ(queue.getPopups().size(), 1u);
    const Popup& p = queue.getPopups().front();
    EXPECT_EQ(p.buttons, c.expected);
    // A plain popup has kind 0, no values and no extra text.
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(p.picture, "pic");
    EXPECT_TRUE(p.values.empty());
    EXPECT_TRUE(p.extraText.empty());
  }
}

TEST(PopupQueue, HeldBackUntilReleaseThenShownOneByOneInOrder) {
  PopupQueue queue;
  PopupManagerProbe probe(queue);
  // Ids start at 1 and rise by one per popup.
  EXPECT_EQ(queue.postPopup("", "first", "", "OK"), 1);
  EXPECT_EQ(queue.postPopup("", "second", "", "OK"), 2);
  EXPECT_EQ(queue.postNotification("n", 1), 1);  // counted apart from popups
  EXPECT_FALSE(queue.isPopupOpen());
  // Before release only the notification is announced.
  EXPECT_EQ(probe.log, (std::vector<std::string>{"note n"}));

  queue.release();
  // Release shows the first popup at once.
  EXPECT_EQ(queue.getOpenPopupId(), 1);
  queue.postPopup("", "third", "", "OK");  // waits behind the open one
  // The argument is the button pressed, passed on to the closed signal; each close shows the next
  // waiting popup.
  queue.closePopup(0);
  queue.closePopup(1);
  queue.closePopup(2);
  EXPECT_EQ(probe.log, (std::vector<std::string>{"note n", "shown first", "closed first 0",
                                                 "shown second", "closed second 1",
                                                 "shown third", "closed third 2"}));
  EXPECT_TRUE(queue.getPopups().empty());
  EXPECT_FALSE(queue.isPopupOpen());
  // With nothing open, the id is 0.
  EXPECT_EQ(queue.getOpenPopupId(), 0);
}

TEST(PopupQueue, ClosingOrActivatingNothingChangesNothing) {
  PopupQueue queue;
  PopupManagerProbe probe(queue);
  queue.release();
  // Closing with nothing open and activating an unknown id raise no signal.
  queue.closePopup(0);
  queue.postNotification("n", 0);
  queue.activateNotification(7);
  EXPECT_EQ(probe.log, (std::vector<std::string>{"note n"}));
  // The notification posted above got id 1, so this activates it.
  queue.activateNotification(1);
  EXPECT_EQ(probe.log.back(), "activated n");
  EXPECT_EQ(queue.getNotifications().size(), 1u);  // notifications stay
}

TEST(PopupQueue, PopupWithNotificationAnnouncesTheNotificationFirst) {
  PopupQueue queue;
  PopupManagerProbe probe(queue);
  queue.release();
  const auto id = queue.postPopupWithNotification("T", "body", {"Go"}, "img", {4, 5}, "more");
  // The notification is announced before the popup is shown.
  EXPECT_EQ(probe.log, (std::vector<std::string>{"note body", "shown T"}));
  EXPECT_EQ(queue.getNotifications().front().kind, PopupQueue::NotificationKindWithPopup);
  const Popup& p = queue.getPopups().front();
  // The returned id is the popup's own id.
  EXPECT_EQ(p.id, id);
  EXPECT_EQ(p.values, (std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(p.extraText, "more");
}

TEST(PopupQueue, PopupPostedWhenOneClosesQueuesBehindTheRest) {
  struct Chainer {
    PopupQueue* queue = nullptr;
    bool done = false;
    void onClosed(const Popup* p, std::int32_t) {
      if (!done && p->title == "a") {
        done = true;
        // Posts c from inside the close of a; it must queue behind b, giving shown ids 1, 2, 3.
        queue->postPopup("", "c", "");
      }
    }
  } chainer;
  PopupQueue queue;
  chainer.queue = &queue;
  PopupManagerProbe probe(queue);
  Callback<void (*)(const Popup*, std::int32_t)> cb;
  cb.bind<&Chainer::onClosed>(&chainer);
  queue.mPopupClosedSignal.connect(cb);
  queue.release();
  queue.postPopup("", "a", "");
  queue.postPopup("", "b", "");
  // Three closes: a, then b, then c.
  queue.closePopup(0);
  queue.closePopup(0);
  queue.closePopup(0);
  EXPECT_EQ(probe.shownIds, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_TRUE(queue.getPopups().empty());
}

// A handler that posts while the queue announces a popup or notification gets its own id.
TEST(PopupQueue, IdsStayUniqueWhenHandlersPostWhileAnnounced) {
  struct Poster {
    PopupQueue* queue = nullptr;
    int popups = 0;
    int notes = 0;
    void onShown(const Popup*) {
      // Only the first announcement posts, so the nested post does not post again.
      if (popups++ == 0) queue->postPopup("", "from handler", "");
    }
    void onAdded(const Notification*) {
      if (notes++ == 0) queue->postNotification("from handler", 0);
    }
  } poster;
  PopupQueue queue;
  poster.queue = &queue;
  PopupManagerProbe probe(queue);
  Callback<void (*)(const Popup*)> shown;
  Callback<void (*)(const Notification*)> added;
  shown.bind<&Poster::onShown>(&poster);
  added.bind<&Poster::onAdded>(&poster);
  queue.mPopupShownSignal.connect(shown);
  queue.mNotificationAddedSignal.connect(added);
  queue.release();

  const auto first = queue.postPopup("", "outer", "");
  const auto note = queue.postNotification("outer", 0);
  // Closing outer shows the popup posted by the handler.
  queue.closePopup(0);

  EXPECT_EQ(first, 1);
  // The nested popup gets 2, not a reused 1.
  EXPECT_EQ(probe.shownIds, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(note, 1);
  EXPECT_EQ(probe.noteIds, (std::vector<std::int32_t>{1, 2}));
  // The outer notification is listed first, so it is stored before its announcement runs the
  // handler.
  EXPECT_EQ(queue.getNotifications().back().id, 2);
  EXPECT_EQ(queue.getNotifications().front().text, "outer");
}
