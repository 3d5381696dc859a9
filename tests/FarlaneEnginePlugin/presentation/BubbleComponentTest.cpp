// Mood bubbles: the icon weights drawn from a character's needs, mood and crew state, the atlas
// cell shown, and the pause-show cycle that follows the figure's visibility.
#include "presentation/BubbleComponent.h"

#include "../simulation/world/CrewWorldFixture.h"
#include "FigureTestSupport.h"
#include "presentation/PresentationRandom.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Quill::Farlane;
using OrvantaTest::TestShipHost;
using Quill::FarlaneBase::CrewState;

namespace {

// The bubble of a crew member hired in a real game, its needs all calm to begin with.
struct BubbleFixture : ::testing::Test {
  BubbleFixture() {
    gPresentationRandom.seed(5);
    crew = &CrewWorldTest::CrewWorld::Hire(*game, CrewWorldTest::CrewWorld::Applicant(
        *game, 91, 2, Quill::FarlaneBase::TempSkills::CookingSkill, Quill::FarlaneBase::TempSkills::CleaningSkill,
        Quill::FarlaneBase::TempSkills::RepairingSkill));
    Quill::FarlaneBase::NeedSystem& needs = crew->needSystem();
    for (int i = 0; i < needs.activeNeedCount(); ++i) setNeed(needs.need(i)->needId(), 0.0f);
    crew->setMorale(1.0f);
    figure = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(3, 0, 0));
    bubble = new BubbleComponent();
    EXPECT_TRUE(figure->AddComponent(bubble));
    bubble->initForCrewMember(tick, crew, &ship);
  }
  ~BubbleFixture() override { Vision::Game.RemoveAllObjects(); }

  void setNeed(std::uint32_t needId, float value) {
    Quill::FarlaneBase::Need* need = crew->needSystem().findNeed(needId);
    ASSERT_NE(need, nullptr) << "need " << needId;
    need->mValue = value;
    need->updateLevel();
  }
  // Experience up to the next level's bound, as work earns it.
  void earnPromotion() {
    for (int i = 0; i < 1000 && !crew->presentedCanRiseLevel(); ++i) crew->gainExperience(1.0f);
  }
  // The atlas cell the quad shows, from its first vertex's texture coordinates.
  std::pair<int, int> shownCell() const {
    const VisMBSimpleVertex_t& v = bubble->meshBuffer()->GetVertices()[0];
    return {static_cast<int>(v.texcoord0[1] * 8.0f + 0.5f), static_cast<int>(v.texcoord0[0] * 8.0f + 0.5f)};
  }
  // Runs the pause out so the next tick draws an icon.
  void endPause() { tick.emit(bubble->pauseLeft() + 0.01f); }

  std::unique_ptr<Quill::FarlaneBase::GameWorld> game = CrewWorldTest::CrewWorld::NewGame();
  Quill::FarlaneBase::CrewMember* crew = nullptr;
  Quill::QuillBase::Signal<void (*)(float)> tick;
  TestShipHost ship;
  VisBaseEntity_cl* figure = nullptr;
  BubbleComponent* bubble = nullptr;
};

TEST_F(BubbleFixture, StartsHiddenOverTheShipAfterAPauseOfTenToThirtySeconds) {
  EXPECT_EQ(bubble->quad()->GetVisibleBitmask(), 0u);
  EXPECT_EQ(bubble->quad()->GetParent(), ship.model);
  EXPECT_EQ(bubble->meshBuffer()->GetBaseTexture(), BubbleComponent::AtlasTexture);
  EXPECT_GE(bubble->pauseLeft(), 10.0f);
  EXPECT_LT(bubble->pauseLeft(), 30.0f);
  EXPECT_FLOAT_EQ(bubble->height(), 0.8f);
}

TEST_F(BubbleFixture, WeightsFollowNeedsAboveHalfAndTheCrewState) {
  setNeed(1, 1.0f);   // food: full weight
  setNeed(2, 0.75f);  // sleep: half
  setNeed(3, 0.5f);   // toilet: nothing up to half
  crew->setCrewState(CrewState::Sick);
  earnPromotion();
  ASSERT_TRUE(crew->presentedCanRiseLevel());
  bubble->chooseIcon();
  EXPECT_FLOAT_EQ(bubble->weight(1), 1.0f);
  EXPECT_FLOAT_EQ(bubble->weight(2), 0.5f);
  EXPECT_FLOAT_EQ(bubble->weight(3), 0.0f);
  EXPECT_FLOAT_EQ(bubble->weight(BubbleComponent::SittingKind), 0.0f);  // no crew member sits for a need
  EXPECT_FLOAT_EQ(bubble->weight(BubbleComponent::MoodKind), 0.3f);
  EXPECT_FLOAT_EQ(bubble->weight(BubbleComponent::RiseLevelKind), 0.7f);
  EXPECT_FLOAT_EQ(bubble->weight(BubbleComponent::SickKind), 0.7f);
  EXPECT_FLOAT_EQ(bubble->weight(BubbleComponent::StrikeKind), 0.0f);
  EXPECT_FLOAT_EQ(bubble->weight(BubbleComponent::NoIconKind), 0.7f);
}

TEST_F(BubbleFixture, AFullFoodNeedIsDrawnHalfOfTheTime) {
  setNeed(1, 1.0f);
  int food = 0, mood = 0, none = 0;
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) {
    const int kind = bubble->chooseIcon();
    food += kind == 1;
    mood += kind == BubbleComponent::MoodKind;
    none += kind == BubbleComponent::NoIconKind;
  }
  EXPECT_EQ(food + mood + none, draws);
  EXPECT_NEAR(food / double(draws), 0.5, 0.03);
  EXPECT_NEAR(mood / double(draws), 0.15, 0.03);
}

TEST_F(BubbleFixture, IconsShowTheirAtlasCells) {
  // Only one kind can be drawn besides "no icon": draw until it shows.
  const auto showsCell = [&](int row, int column) {
    for (int i = 0; i < 200; ++i)
      if (bubble->chooseIcon() != BubbleComponent::NoIconKind) return shownCell() == std::make_pair(row, column);
    return false;
  };
  crew->setMorale(0.0f);
  crew->setCrewState(CrewState::OnStrike);
  bubble->chooseIcon();
  EXPECT_FLOAT_EQ(bubble->weight(BubbleComponent::StrikeKind), 0.7f);

  struct Case {
    float morale;
    int column;
  };
  for (const Case c : {Case{0.5f, 0}, Case{0.8f, 4}, Case{1.0f, 6}}) {
    EXPECT_EQ(BubbleComponent::moodColumn(c.morale), c.column) << c.morale;
  }
  crew->setCrewState(CrewState::Normal);
  crew->setMorale(0.8f);
  EXPECT_TRUE(showsCell(0, 4));
  const VisMBSimpleVertex_t& corner = bubble->meshBuffer()->GetVertices()[2];
  EXPECT_FLOAT_EQ(corner.pos[0], 0.4f);
  EXPECT_FLOAT_EQ(corner.pos[2], -0.4f);
  EXPECT_FLOAT_EQ(corner.texcoord0[0], 5.0f / 8.0f);
  EXPECT_FLOAT_EQ(corner.texcoord0[1], 1.0f / 8.0f);
  EXPECT_EQ(corner.color, 0xFFFFFFFFu);
}

TEST_F(BubbleFixture, ShowsSevenSecondsAboveTheFigureOnlyWhileTheFigureIsShown) {
  setNeed(1, 1.0f);
  crew->setMorale(0.0f);
  // Draw until something other than "no icon" is shown.
  for (int i = 0; i < 50 && bubble->showTimeLeft() <= 0.0f; ++i) endPause();
  ASSERT_FLOAT_EQ(bubble->showTimeLeft(), 7.0f);

  figure->SetVisibleBitmask(0);
  tick.emit(1.0f);
  EXPECT_EQ(bubble->quad()->GetVisibleBitmask(), 0u);

  figure->SetVisibleBitmask(0xFFE88FFFu);
  tick.emit(1.0f);
  EXPECT_EQ(bubble->quad()->GetVisibleBitmask(), 0xFFE88FFFu);
  const hkvVec3 at = bubble->quad()->GetPosition();
  EXPECT_FLOAT_EQ(at.x, 3.0f);
  EXPECT_FLOAT_EQ(at.z, 0.8f);

  tick.emit(5.5f);  // 7.5 s shown in all
  EXPECT_EQ(bubble->quad()->GetVisibleBitmask(), 0u);
  EXPECT_GE(bubble->pauseLeft(), 10.0f);
}

// While it waits out a pause the bubble's own callback is parked: the waiting bubbles' pauses are
// counted down together, to the float its own subtraction gives, and the frame that ends a pause
// is the bubble's again. Once the scene deleted its quad, a bubble counts no more.
TEST_F(BubbleFixture, AWaitingBubbleCountsItsPauseAsItsOwnUpdateWould) {
  setNeed(1, 1.0f);
  crew->setMorale(0.0f);
  const float dt = 1.0f / 60.0f;
  int waited = 0, counted = 0, shows = 0;
  for (int i = 0; i < 20000 && shows < 3; ++i) {
    const float pause = bubble->pauseLeft();
    const bool showing = bubble->showTimeLeft() > 0.0f;
    tick.emit(dt);
    if (showing) continue;
    if (pause - dt >= 0.0f) {
      ASSERT_EQ(bubble->pauseLeft(), pause - dt) << "frame " << i;
      ASSERT_LE(bubble->showTimeLeft(), 0.0f) << "frame " << i;
      ++counted;
    } else if (bubble->showTimeLeft() > 0.0f) {
      ++shows;  // in the frame its pause ran out
    } else {
      ASSERT_GE(bubble->pauseLeft(), 10.0f) << "no icon drawn: a new pause, frame " << i;
    }
    waited += bubble->waitsOutPause() ? 1 : 0;
  }
  EXPECT_EQ(shows, 3);
  EXPECT_GT(waited, counted / 2);

  ASSERT_TRUE(bubble->waitsOutPause() || bubble->showTimeLeft() > 0.0f);
  for (int i = 0; i < 600 && !bubble->waitsOutPause(); ++i) tick.emit(dt);
  ASSERT_TRUE(bubble->waitsOutPause());
  const float frozen = bubble->pauseLeft();
  ship.model->Remove();
  ship.model = nullptr;
  for (int i = 0; i < 100; ++i) tick.emit(dt);
  EXPECT_FALSE(bubble->waitsOutPause());
  EXPECT_EQ(bubble->pauseLeft(), frozen);
}

// A game's clock may go before its figures, and the next game's clock may take its place in
// memory: the next game's bubbles still have their pauses counted.
TEST_F(BubbleFixture, BubblesOfALaterClockAreCountedWhenAnEarlierClockWentFirst) {
  std::optional<BubbleComponent::TickSignal> clock;
  clock.emplace();
  const auto bubbleOn = [&](BubbleComponent::TickSignal& signal) {
    auto* figureOfIt = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(5, 0, 0));
    auto* bubbleOfIt = new BubbleComponent();
    EXPECT_TRUE(figureOfIt->AddComponent(bubbleOfIt));
    bubbleOfIt->initForCrewMember(signal, crew, &ship);
    return bubbleOfIt;
  };
  const BubbleComponent* earlier = bubbleOn(*clock);
  clock->emit(0.1f);
  ASSERT_TRUE(earlier->waitsOutPause());
  clock.reset();
  clock.emplace();
  const BubbleComponent* later = bubbleOn(*clock);
  setNeed(1, 1.0f);
  for (int i = 0; i < 400 && later->showTimeLeft() <= 0.0f; ++i) clock->emit(0.1f);
  EXPECT_GT(later->showTimeLeft(), 0.0f) << "a pause of at most 30 s ran out";
}

TEST_F(BubbleFixture, KeepsItsQuadThroughOtherDeletionsAndForgetsItOnceTheSceneDeletedIt) {
  VisMeshBufferObject_cl* quad = bubble->quad();
  ASSERT_NE(quad, nullptr);
  Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3())->Remove();
  EXPECT_EQ(bubble->quad(), quad) << "another object's deletion";

  // The ship model goes, and the quad on it; objects made afterwards may take its address.
  ship.model->Remove();
  ship.model = nullptr;
  EXPECT_EQ(bubble->quad(), nullptr);
  std::vector<VisMeshBufferObject_cl*> newcomers;
  for (int i = 0; i < 4; ++i) {
    newcomers.push_back(VisMeshBufferObject_cl::Create(bubble->meshBuffer()));
    newcomers.back()->SetVisibleBitmask(0x5u);
  }
  EXPECT_EQ(bubble->quad(), nullptr);
  setNeed(1, 1.0f);
  for (int i = 0; i < 50; ++i) endPause();
  for (VisMeshBufferObject_cl* newcomer : newcomers) EXPECT_EQ(newcomer->GetVisibleBitmask(), 0x5u);
}

TEST(BubbleComponentTest, GoesOnlyOnEntities) {
  BubbleComponent bubble;
  VisObject3D_cl plain;
  VString error;
  EXPECT_FALSE(bubble.CanAttachToObject(&plain, error));
  EXPECT_STREQ(error.AsChar(), "Component can only be added to instances of VisBaseEntity_cl or derived classes.");
  Vision::Game.RemoveAllObjects();
}

}  // namespace
