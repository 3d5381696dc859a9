// The tip box: movie calls and game events queue guide topics; the queue's pages reach the movie.
#include "interface/TutorialTipbox.h"

#include "FarlaneEnginePlugin/interface/ScreenWorld.h"

#include "host/OptionsManager.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/world/TipQueue.h"

using namespace Quill::Farlane;

namespace {

class Tips : public OrvantaTest::ScreenWorld {
protected:
  void SetUp() override {
    ScreenWorld::SetUp();
    if (HasFatalFailure()) return;
    tipbox.init(movie.get(), *world, &options, nullptr);
    world->mTipQueue.clear();
    movie->ClearInvokes();
  }
  std::size_t queued() const { return world->mTipQueue.queuedTips(); }

  OptionsManager options;
  TutorialTipbox tipbox;
};

TEST_F(Tips, NavigationButtonsQueueTheirTopics) {
  const struct {
    int button;
    std::size_t tips;
  } cases[] = {{9, 5}, {7, 3}, {4, 2}, {2, 1}, {1, 0}, {11, 0}};
  for (const auto& c : cases) {
    world->mTipQueue.clear();
    call("solarMapNavigation_pressed", {VScaleformValue(c.button)});
    EXPECT_EQ(queued(), c.tips) << c.button;
  }
  world->mTipQueue.clear();
  call("solarMapNavigation_pressed", {VScaleformValue(9.0f)});  // no button number: no tips
  EXPECT_EQ(queued(), 0u);
}

TEST_F(Tips, TheCrewPageWithoutCrewClearsEvenTheClipboardTip) {
  call("Clipboard_SetActiveScreen", {VScaleformValue(2)});  // finance: 24, then 27 appended
  EXPECT_EQ(queued(), 2u);
  EXPECT_EQ(tipbox.getClipboardPage(), 2);
  EXPECT_FALSE(invokes("_root.guiManager.showTipbox").empty());
  call("Clipboard_SetActiveScreen", {VScaleformValue(0)});
  EXPECT_EQ(queued(), 0u);
  EXPECT_FALSE(invokes("_root.guiManager.hideTipbox").empty());
}

TEST_F(Tips, CrewStatesQueueTheirTip) {
  const struct {
    std::uint32_t state;
    std::size_t tips;
  } cases[] = {{4, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 0}, {7, 0}};
  for (const auto& c : cases) {
    world->mTipQueue.clear();
    Quill::FarlaneBase::CrewMember::CrewStateChangedSignal.emit(nullptr, 0u, c.state);
    EXPECT_EQ(queued(), c.tips) << c.state;
  }
}

TEST_F(Tips, OkAdvancesAfterTheDelayAndKeepsTheChoiceOfTips) {
  call("solarMapNavigation_pressed", {VScaleformValue(9)});
  ASSERT_EQ(queued(), 5u);
  call("tipbox_ok");  // no argument: the option stays
  EXPECT_TRUE(options.mTutorialsEnabled);
  EXPECT_FLOAT_EQ(tipbox.getAdvanceDelay(), 0.2f);
  movie->ClearInvokes();
  world->mClock.mRealTimeSignal.emit(0.1f);
  EXPECT_TRUE(invokes("_root.guiManager.showTipbox").empty());
  world->mClock.mRealTimeSignal.emit(0.15f);  // the next page or tip
  EXPECT_LE(tipbox.getAdvanceDelay(), 0.0f);
  EXPECT_EQ(invokes("_root.guiManager.showTipbox").size(), 1u);

  call("tipbox_ok", {VScaleformValue(false)});
  EXPECT_FALSE(options.mTutorialsEnabled);
  EXPECT_FALSE(world->mTipQueue.mEnabled);
  world->mTipQueue.clear();
  call("solarMapNavigation_pressed", {VScaleformValue(9)});
  EXPECT_EQ(queued(), 0u);  // tips switched off
}

}  // namespace
