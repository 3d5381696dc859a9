/*
 * Tests a queue that shows guide topics one page at a time. A topic id looks up its title, page
 * text ids and screen position in GuideTable. Each page goes out through mShowTipPageSignal, and
 * onTipboxOk moves to the next page or queued tip. A topic read to its end is marked through
 * PlayerProfileImpl's static hooks, and showing a topic already marked empties the queue through
 * mTipsClearedSignal. TipFixture points those hooks and both signals at its own set and page log,
 * and returns the hooks to empty when destroyed.
 */
#include "simulation/world/TipQueue.h"

#include "online/PlayerProfileImpl.h"
#include "simulation/world/PopupQueue.h"
#include "Platform/storefront/Storefront.h"
#include "support/LocaTexts.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Quill::FarlaneBase;
namespace QuillBase = Quill::QuillBase;
using PlayerProfile = Quill::Farlane::PlayerProfileImpl;

namespace {

// Each call overwrites the one static buffer, so a returned pointer is valid only until the next
// lookup. The void* context is ignored.
const char* textById(void*, std::int32_t id) {
  static std::string text;
  // Returns "page N" for ordinary ids, so tests can read which text id each page used.
  text = id == TipQueue::NextButtonTextId ? "Next" : id == PopupQueue::OkButtonText ? "Ok" : "page " + std::to_string(id);
  return text.c_str();
}

struct ShownPage {
  std::string title, text, button;
  float x, y;
  // The defaulted comparison includes x and y, compared exactly.
  bool operator==(const ShownPage&) const = default;
};

// Used by gtest when printing a failed comparison. It leaves out the position.
std::ostream& operator<<(std::ostream& out, const ShownPage& page) {
  return out << page.title << " | " << page.text << " | " << page.button;
}

struct TipFixture : ::testing::Test {
  TipFixture() {
    tips.setLocalizedText(TextLookup(&textById, nullptr));
    // The profile's hooks, as a profile binds them while it exists.
    PlayerProfile::IsTutorialShownCallback = decltype(PlayerProfile::IsTutorialShownCallback)::bind<&TipFixture::isShown>(this);
    // These hooks are static and outlive the fixture. The destructor empties them so no later test
    // calls into a destroyed fixture.
    PlayerProfile::SetTutorialShownCallback = decltype(PlayerProfile::SetTutorialShownCallback)::bind<&TipFixture::setShown>(this);
    showCallback.bind<&TipFixture::onShow>(this);
    clearedCallback.bind<&TipFixture::onCleared>(this);
    tips.mShowTipPageSignal.connect(showCallback);
    tips.mTipsClearedSignal.connect(clearedCallback);
  }

  ~TipFixture() override {
    PlayerProfile::IsTutorialShownCallback = {};
    PlayerProfile::SetTutorialShownCallback = {};
  }

  bool isShown(std::int32_t topic) { return shown.count(topic) != 0; }
  void setShown(std::int32_t topic) { shown.insert(topic); }
  void onShow(const std::string& title, const std::string& text, const std::string& button, float x, float y) {
    pages.push_back({title, text, button, x, y});
  }
  void onCleared() { ++cleared; }

  std::vector<std::string> shownTexts() const {
    std::vector<std::string> texts;
    for (const ShownPage& page : pages) texts.push_back(page.text + "/" + page.button);
    return texts;
  }

  TipQueue tips;
  std::set<int> shown;
  std::vector<ShownPage> pages;
  int cleared = 0;
  QuillBase::Callback<void (*)(const std::string&, const std::string&, const std::string&, float, float)> showCallback;
  QuillBase::Callback<void (*)()> clearedCallback;
};

TEST(GuideTable, TopicsHavePagesAndPositionsOnScreen) {
  GuideTable guide;
  std::set<int> pageIds;
  std::vector<int> allIds = {TipQueue::NextButtonTextId};
  // Topic ids run from 0 to TopicCount - 1, and each must report its own id.
  for (int id = 0; id < GuideTable::TopicCount; ++id) {
    const GuideTopic& topic = *guide.topic(id);
    EXPECT_EQ(topic.id, id);
    EXPECT_FALSE(topic.title.empty()) << id;
    EXPECT_FALSE(topic.pages.empty()) << id;
    // An unknown area name would leave a negative position.
    EXPECT_TRUE(topic.x > 0.0f && topic.x < 1.0f) << id;
    EXPECT_TRUE(topic.y > 0.0f && topic.y < 1.0f) << id;
    for (int page : topic.pages) {
      // insert().second is false for a page id already seen, which flags a page shared between
      // topics.
      EXPECT_TRUE(pageIds.insert(page).second) << "page " << page << " used twice";
      allIds.push_back(page);
    }
  }
  EXPECT_EQ(guide.topic(61), nullptr);
  EXPECT_EQ(guide.topic(-1), nullptr);
  // The pages are one contiguous block of texts.
  EXPECT_EQ(*pageIds.begin(), 3174);
  EXPECT_EQ(*pageIds.rbegin(), 3253);
  // 3253 - 3174 + 1 = 80 distinct ids with both ends present means no gaps.
  EXPECT_EQ(pageIds.size(), 3253u - 3174u + 1u);
  // Checks that every page id and the Next button id have English text.
  EXPECT_EQ(OrvantaTest::idsWithoutEnglishText(allIds), std::vector<int>{});
  EXPECT_EQ(GuideTable::horizontalArea("Nowhere"), -1.0f);
}

TEST_F(TipFixture, SingleOnePageTopicShowsOkAndIsMarkedWhenClosed) {
  tips.showTip(3, false);
  const GuideTopic& merchant = *tips.guide().topic(3);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (ShownPage{"Merchant", "page 3178", "Ok", merchant.x, merchant.y}));
  // The topic is not marked while its page is still on screen.
  EXPECT_TRUE(shown.empty());

  const int clearedBefore = cleared;
  tips.onTipboxOk();
  EXPECT_EQ(shown, std::set<int>{3});
  EXPECT_EQ(cleared, clearedBefore + 1);
  EXPECT_EQ(tips.queuedTips(), 0u);
  EXPECT_EQ(pages.size(), 1u);
}

TEST_F(TipFixture, PagesAndQueuedTipsAreShownInOrder) {
  tips.showTip(0, false);  // two pages
  tips.showTip(1, true);   // one page, waits
  // The pages are 3174 and 3175 for topic 0, 3176 for topic 1, and 3204–3206 for topic 22. Only
  // the first page is raised now.
  tips.showTip(22, true);  // three pages, waits
  EXPECT_EQ(pages.size(), 1u);
  // A tip waiting behind it turns every button into "Next".
  EXPECT_EQ(tips.getButtonText(1, 0), "Next");
  while (tips.queuedTips() > 0) tips.onTipboxOk();
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"page 3174/Next", "page 3175/Next", "page 3176/Next",
                                                    "page 3204/Next", "page 3205/Next", "page 3206/Ok"}));
  EXPECT_EQ(shown, (std::set<int>{0, 1, 22}));
}

TEST_F(TipFixture, TipQueuedBehindALastPageOnScreenTurnsItsButtonIntoNext) {
  // The ship yard's tips: "Shipyard" (one page) goes on screen alone, two more follow at once.
  tips.showTip(4, false);
  // Appending raises the page on screen again, now with Next, since a tip waits behind it.
  tips.showTip(5, true);
  tips.showTip(7, true);
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"page 3179/Ok", "page 3179/Next"}));
  while (tips.queuedTips() > 0) tips.onTipboxOk();
  EXPECT_EQ(shownTexts().back(), "page 3186/Ok");
  EXPECT_EQ(shown, (std::set<int>{4, 5, 7}));
}

TEST_F(TipFixture, ShowingWithoutAppendReplacesTheTipOnScreen) {
  tips.showTip(5, false);
  tips.showTip(7, false);
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"page 3180/Next", "page 3185/Next"}));
  tips.onTipboxOk();
  tips.onTipboxOk();
  // Topic 7 has two pages, 3185 and 3186, so the two presses read it to its end.
  EXPECT_EQ(shown, std::set<int>{7});  // the replaced tip was not read to its end
  // It may be asked for again and starts from its first page.
  tips.showTip(5, false);
  EXPECT_EQ(pages.back().text, "page 3180");
}

TEST_F(TipFixture, TopicAlreadyReadEmptiesTheQueue) {
  shown.insert(4);
  tips.showTip(2, false);
  tips.showTip(3, true);
  const int clearedBefore = cleared;
  const std::size_t pagesBefore = pages.size();
  // Appending topic 4, already read, drops the queued topics 2 and 3 unmarked and raises the
  // cleared signal once.
  tips.showTip(4, true);
  EXPECT_EQ(tips.queuedTips(), 0u);
  EXPECT_EQ(cleared, clearedBefore + 1);
  EXPECT_EQ(pages.size(), pagesBefore);
  EXPECT_EQ(shown, std::set<int>{4});
}

TEST_F(TipFixture, DisabledQueueShowsNothingAndClosesOnTheButton) {
  tips.showTip(0, false);
  tips.mEnabled = false;
  // With the queue disabled, the append shows nothing and the queue still counts one tip.
  tips.showTip(1, true);
  EXPECT_EQ(tips.queuedTips(), 1u);
  const int clearedBefore = cleared;
  tips.onTipboxOk();
  EXPECT_EQ(tips.queuedTips(), 0u);
  EXPECT_EQ(cleared, clearedBefore + 1);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(pages.size(), 1u);
}

TEST_F(TipFixture, UnknownTopicIsIgnored) {
  tips.showTip(3, false);
  tips.showTip(61, false);
  tips.showTip(-1, true);
  // The invalid ids neither replace topic 3 nor join the queue.
  EXPECT_EQ(tips.queuedTips(), 1u);
  EXPECT_EQ(pages.size(), 1u);
}

TEST(TipQueueWithoutProfile, TipsAreShownAndNotRemembered) {
  TipQueue tips;  // no profile hooks, no texts
  std::vector<std::string> buttons;
  struct Listener {
    std::vector<std::string>* buttons;
    void onShow(const std::string&, const std::string&, const std::string& button, float, float) {
      buttons->push_back(button);
    }
  } listener{&buttons};
  Quill::QuillBase::Callback<void (*)(const std::string&, const std::string&, const std::string&, float, float)> show;
  show.bind<&Listener::onShow>(&listener);
  tips.mShowTipPageSignal.connect(show);
  tips.showTip(3, false);
  tips.onTipboxOk();
  // The topic is raised again because nothing was marked.
  tips.showTip(3, false);
  // Without texts the button reads as empty as the page.
  EXPECT_EQ(buttons, (std::vector<std::string>{"", ""}));
}

TEST(TipQueueWithProfile, ReadTopicsStayReadInTheNextGameUntilTheTutorialsAreReset) {
  OrvantaTest::TestHome home;
  // Uses the Steamworks API together with a test home, so the profile can be created and saved.
  ASSERT_TRUE(SteamAPI_Init());
  PlayerProfile::CreatePlayerProfile();
  int pagesShown = 0;
  struct Counter {
    int* count;
    void onShow(const std::string&, const std::string&, const std::string&, float, float) { ++*count; }
  } counter{&pagesShown};
  Quill::QuillBase::Callback<void (*)(const std::string&, const std::string&, const std::string&, float, float)> show;
  show.bind<&Counter::onShow>(&counter);
  {
    TipQueue firstGame;
    firstGame.mShowTipPageSignal.connect(show);
    firstGame.showTip(3, false);
    firstGame.onTipboxOk();
  }
  EXPECT_TRUE(PlayerProfile::IsTutorialShownCallback(3));
  TipQueue nextGame;
  nextGame.mShowTipPageSignal.connect(show);
  nextGame.showTip(3, false);
  EXPECT_EQ(pagesShown, 1);
  // After the reset, the profile no longer counts topic 3 as shown.
  PlayerProfile::ResetTutorialsCallback();
  nextGame.showTip(3, false);
  EXPECT_EQ(pagesShown, 2);
  PlayerProfile::DestroyPlayerProfile();
  SteamAPI_Shutdown();
}

}  // namespace
