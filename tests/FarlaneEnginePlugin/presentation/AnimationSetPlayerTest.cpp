// Animation sets and their player: weighted picks, repetitions, targets in step, sound events.
#include "presentation/AnimationSetPlayer.h"

#include "host/Game.h"
#include "presentation/AnimationComponents.h"
#include "presentation/PresentationRandom.h"
#include "AnimationTestSupport.h"
#include "support/LogCapture.h"

#include "Platform/engine/Vision.h"
#include "Platform/sound/Fmod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quill::FarlaneBase::AnimationSet;
using Quill::Farlane::AnimationManagementComponent;
using Quill::Farlane::AnimationSetPlayer;
namespace Game = Quill::Farlane::Game;

namespace {

struct SetPlayerFixture : OrvantaTest::AnimationSoundFixture {
  VisBaseEntity_cl body;
  VisBaseEntity_cl head;
  AnimationManagementComponent* bodyAnim = nullptr;
  AnimationManagementComponent* headAnim = nullptr;
  OrvantaTest::LogCapture log;
  std::vector<std::string> errors() const { return log.texts(hkvLog::Level::Error); }

  void SetUp() override {
    loadSoundEvents("event crew/start sfx\nevent crew/idle sfx\nevent crew/wave sfx\n");
    addSequences("models/body.model", 2.0f);
    addSequences("models/head.model", 0.5f);
    body.SetModelFile("models/body.model");
    head.SetModelFile("models/head.model");
    bodyAnim = AnimationManagementComponent::GetOrCreate(&body);
    headAnim = AnimationManagementComponent::GetOrCreate(&head);
    Quill::Farlane::gPresentationRandom.seed(7);
  }
  void TearDown() override {
    AnimationSoundFixture::TearDown();
  }
  static void addSequences(const char* model, float idleLength) {
    auto* sequences = Vision::Animation.GetSequenceCollection(model);
    sequences->AddSequence("start", 1.0f);
    sequences->AddSequence("idle", idleLength);
    sequences->AddSequence("wave", 1.0f);
  }
  static std::string playing(const AnimationManagementComponent* c) {
    return c->currentControl() ? c->currentControl()->GetAnimSequence()->GetName() : "";
  }
};

TEST(AnimationSetTable, PicksByWeightSkippingEmptyEntriesAndKeepsNineAtMost) {
  AnimationSet set;
  EXPECT_EQ(set.pick(0.5f), -1);  // nothing has weight
  set.addAnimation("a", 2.0f);
  set.addAnimation("b", 0.0f);
  set.addAnimation("c", 1.0f);
  struct Case {
    float draw;
    int expected;
  } cases[] = {{0.0f, 0}, {0.66f, 0}, {0.67f, 2}, {0.999f, 2}, {1.0f, 2}};
  for (const Case& c : cases) EXPECT_EQ(set.pick(c.draw), c.expected) << c.draw;

  for (int i = 0; i < 6; ++i) set.addAnimation("more", 1.0f);
  EXPECT_EQ(set.usedEntries(), 9);
  set.addAnimation("tenth", 100.0f);  // full: dropped
  EXPECT_EQ(set.usedEntries(), 9);
  for (const auto& e : set.mEntries) EXPECT_STRNE(e.name, "tenth");
  EXPECT_FLOAT_EQ(set.weightTotal(), 9.0f);
}

TEST_F(SetPlayerFixture, TargetsAreListedOnceInOrder) {
  AnimationSetPlayer player;
  player.addTarget(headAnim);
  player.addTarget(bodyAnim);
  player.addTarget(headAnim);
  player.addTarget(nullptr);
  EXPECT_EQ(player.targets(), (std::vector<AnimationManagementComponent*>{headAnim, bodyAnim}));
  EXPECT_FALSE(player.isActive());
}

TEST_F(SetPlayerFixture, StartAnimationPlaysItsRepetitionsWithASoundEachThenOnlyEntries) {
  AnimationSet set;
  set.mStart = {"start", 3, "crew/start"};
  set.addAnimation("idle", 1.0f, 2);
  set.addAnimation("wave", 1.0f, 2);
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);
  player.play(set);
  EXPECT_TRUE(player.isActive());
  EXPECT_EQ(playing(bodyAnim), "start");
  EXPECT_EQ(player.remainingRepetitions(), 3);
  EXPECT_EQ(player.filledEntries(), 2);
  EXPECT_EQ(soundsOf("crew/start"), 1);
  frame(1.0f);
  frame(1.0f);
  EXPECT_EQ(playing(bodyAnim), "start");
  EXPECT_EQ(soundsOf("crew/start"), 3);
  frame(1.0f);
  EXPECT_NE(playing(bodyAnim), "start");
  EXPECT_EQ(player.remainingRepetitions(), 2);
  for (int i = 0; i < 40; ++i) {
    frame(1.0f);
    ASSERT_NE(playing(bodyAnim), "start");
  }
  EXPECT_EQ(soundsOf("crew/start"), 3);
}

TEST_F(SetPlayerFixture, SingleEntryRepeatsPracticallyForeverWithOneSoundPerRepetition) {
  AnimationSet set;
  set.addAnimation("wave", 0.0f, 1, "crew/wave");  // its weight does not matter
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);
  player.play(set);
  EXPECT_EQ(player.remainingRepetitions(), AnimationSetPlayer::Forever);
  frame(0.5f);
  EXPECT_EQ(player.remainingRepetitions(), 999);  // still in its first run
  for (int i = 0; i < 3; ++i) frame(1.0f);
  EXPECT_EQ(player.remainingRepetitions(), 996);
  EXPECT_EQ(playing(bodyAnim), "wave");
  EXPECT_TRUE(bodyAnim->isPlaying());
  EXPECT_EQ(soundsOf("crew/wave"), 4);
}

TEST_F(SetPlayerFixture, WeightsTwoToOnePickTheFirstAboutTwiceAsOften) {
  AnimationSet set;
  set.addAnimation("idle", 2.0f);
  set.addAnimation("wave", 1.0f);
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);
  int idle = 0;
  const int plays = 3000;
  for (int i = 0; i < plays; ++i) {
    player.play(set);
    idle += playing(bodyAnim) == "idle";
  }
  EXPECT_NEAR(static_cast<double>(idle) / plays, 2.0 / 3.0, 0.04);
}

TEST_F(SetPlayerFixture, ShortTargetLoopsUntilTheLongestEndsThenAllChangeTogether) {
  AnimationSet set;
  set.addAnimation("idle", 1.0f, 1);
  set.addAnimation("wave", 1.0f, 1);
  AnimationSetPlayer player;
  player.addTarget(headAnim);  // listed first, but the body's longer animation decides
  player.addTarget(bodyAnim);
  // Whatever the generator gives: play until both show the long idle.
  for (int i = 0; i < 50 && playing(bodyAnim) != "idle"; ++i) player.play(set);
  ASSERT_EQ(playing(bodyAnim), "idle");
  ASSERT_EQ(playing(headAnim), "idle");
  VisSkeletalAnimControl_cl* headIdle = headAnim->currentControl();
  const int headPlays = headIdle->GetPlayCount();
  for (int i = 0; i < 3; ++i) frame(0.5f);  // head (0.5 s) ended three times, body (2 s) not yet
  EXPECT_EQ(headIdle->GetPlayCount(), headPlays + 3);
  EXPECT_TRUE(headAnim->isPlaying());
  EXPECT_EQ(player.remainingRepetitions(), 1);
  frame(0.5f);  // the body ends: the next entry starts on both
  EXPECT_EQ(playing(headAnim), playing(bodyAnim));
  EXPECT_FLOAT_EQ(bodyAnim->currentControl()->GetCurrentSequencePosition(), 0.0f);
  EXPECT_FLOAT_EQ(headAnim->currentControl()->GetCurrentSequencePosition(), 0.0f);
}

TEST_F(SetPlayerFixture, StopHaltsEveryTargetAndLeavesTheFrameSignal) {
  AnimationSet set;
  set.addAnimation("idle", 1.0f, 1, "crew/idle");
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);
  player.addTarget(headAnim);
  player.play(set);
  player.play(set);  // a new set replaces the old one
  EXPECT_TRUE(player.isActive());
  player.stop();
  EXPECT_FALSE(player.isActive());
  EXPECT_FALSE(bodyAnim->isPlaying());
  EXPECT_FALSE(headAnim->isPlaying());
  const int sounds = soundsOf("crew/idle");
  for (int i = 0; i < 5; ++i) frame(2.0f);
  EXPECT_EQ(soundsOf("crew/idle"), sounds);
  EXPECT_FALSE(bodyAnim->isPlaying());
}

TEST_F(SetPlayerFixture, DestroyedPlayerLeavesTheFrameSignalAndItsTargets) {
  AnimationSet set;
  set.addAnimation("idle", 1.0f);
  {
    AnimationSetPlayer player;
    player.addTarget(bodyAnim);
    player.play(set);
  }
  frame(2.0f);  // would reach a destroyed player if still connected
  EXPECT_EQ(playing(bodyAnim), "idle");
  EXPECT_FALSE(bodyAnim->isPlaying());  // ended and nobody restarts it
}

TEST_F(SetPlayerFixture, ZeroRepetitionsMoveOnInsteadOfStickingToOneAnimation) {
  AnimationSet set;
  set.mStart = {"start", 0, nullptr};
  set.addAnimation("wave", 1.0f);
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);
  player.play(set);
  frame(1.0f);
  EXPECT_EQ(playing(bodyAnim), "wave");
  EXPECT_EQ(player.remainingRepetitions(), AnimationSetPlayer::Forever);
}

TEST_F(SetPlayerFixture, EntriesWithoutWeightPlayTheFirst) {
  AnimationSet set;
  set.addAnimation("wave", 0.0f);
  set.addAnimation("idle", 0.0f);
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);
  for (int i = 0; i < 5; ++i) {
    player.play(set);
    EXPECT_EQ(playing(bodyAnim), "wave");
  }
}

TEST_F(SetPlayerFixture, SoundEventsBlankIsNoneAndMissingIsLogged) {
  struct Case {
    const char* path;
    size_t events;
    size_t errors;
  } cases[] = {{nullptr, 0, 0}, {"", 0, 0}, {" ", 0, 0}, {"crew/idle", 1, 0}, {"crew/nope", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "(null)");
    const size_t eventsBefore = fmod.GetEvents().size();
    log.lines.clear();
    Quill::Farlane::playSoundEvent(c.path);
    EXPECT_EQ(fmod.GetEvents().size() - eventsBefore, c.events);
    ASSERT_EQ(errors().size(), c.errors);
    if (c.errors) {
      EXPECT_NE(errors()[0].find("Missing FMOD Event: crew/nope"), std::string::npos);
    }
  }
}

TEST_F(SetPlayerFixture, MissingAnimationShowsNothingNewOnThatTarget) {
  AnimationSet set;
  set.addAnimation("jump", 1.0f);  // the models have no "jump"
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);
  bodyAnim->playAnimation("idle");
  player.play(set);
  EXPECT_FALSE(bodyAnim->isPlaying());
  EXPECT_EQ(bodyAnim->currentControl(), nullptr);
  EXPECT_TRUE(errors().empty());
}

// A player whose targets all play leaves the frame signal; what concerns it brings it back in time
// for its next update: a control stopped from outside, a target joining with its animation ended.
TEST_F(SetPlayerFixture, AParkedPlayerComesBackForWhatConcernsIt) {
  AnimationSet set;
  set.addAnimation("idle", 1.0f);
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);  // 2 s
  player.play(set);
  frame(0.25f);
  ASSERT_TRUE(player.isParked());

  VisSkeletalAnimControl_cl* bodyIdle = bodyAnim->currentControl();
  const int bodyPlays = bodyIdle->GetPlayCount();
  bodyIdle->SetFinished(true);
  frame(0.25f);
  EXPECT_TRUE(bodyIdle->IsPlaying()) << "played again in the next frame";
  EXPECT_EQ(bodyIdle->GetPlayCount(), bodyPlays + 1);
  ASSERT_TRUE(player.isParked());

  // The head played on its own and ended; joining the player, it plays again at the next update.
  headAnim->playAnimation("wave");
  for (int i = 0; i < 5; ++i) frame(0.25f);
  VisSkeletalAnimControl_cl* wave = headAnim->currentControl();
  ASSERT_TRUE(wave->IsFinished());
  ASSERT_TRUE(player.isParked());
  player.addTarget(headAnim);
  frame(0.25f);
  EXPECT_TRUE(wave->IsPlaying());
}

// Between its updates a player knows its targets only from what they tell it; whatever another
// part of the game does to a target must reach its next update as a fresh look would.
TEST_F(SetPlayerFixture, WhatOthersDoToATargetReachesThePlayersNextUpdate) {
  using Standing = AnimationSetPlayer::Standing;
  AnimationSet set;
  set.addAnimation("idle", 1.0f);
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);
  player.addTarget(headAnim);
  player.play(set);
  frame(0.25f);
  ASSERT_EQ(player.standing(), Standing::AllPlaying);

  // Stopped from outside without an end event: the player plays it again.
  VisSkeletalAnimControl_cl* bodyIdle = bodyAnim->currentControl();
  const int bodyPlays = bodyIdle->GetPlayCount();
  bodyIdle->SetFinished(true);
  EXPECT_EQ(player.standing(), Standing::Unknown);
  frame(0.25f);
  EXPECT_TRUE(bodyIdle->IsPlaying());
  EXPECT_EQ(bodyIdle->GetPlayCount(), bodyPlays + 1);

  // A target that ends by itself (the head's 0.5 s) is played again in the same frame.
  VisSkeletalAnimControl_cl* headIdle = headAnim->currentControl();
  const int headPlays = headIdle->GetPlayCount();
  frame(0.25f);
  EXPECT_EQ(headIdle->GetPlayCount(), headPlays);
  frame(0.25f);
  EXPECT_EQ(headIdle->GetPlayCount(), headPlays + 1);
  EXPECT_TRUE(headIdle->IsPlaying());

  // Nothing to animate: a repetition ends every frame until something plays on a target.
  AnimationSet missing;
  missing.addAnimation("dance", 1.0f);
  player.play(missing);
  EXPECT_EQ(player.remainingRepetitions(), AnimationSetPlayer::Forever);
  frame(0.25f);
  frame(0.25f);
  EXPECT_EQ(player.standing(), Standing::NoneAnimated);
  EXPECT_EQ(player.remainingRepetitions(), AnimationSetPlayer::Forever - 2);
  headAnim->playAnimation("wave");  // not the player's doing
  frame(0.25f);
  frame(0.25f);
  EXPECT_EQ(player.remainingRepetitions(), AnimationSetPlayer::Forever - 2);
  headAnim->stopAnimation();
  frame(0.25f);
  EXPECT_EQ(player.remainingRepetitions(), AnimationSetPlayer::Forever - 3);

  // A target added while nothing plays paces the player again.
  player.removeTarget(headAnim);
  bodyAnim->playAnimation("wave");
  frame(0.25f);
  EXPECT_EQ(player.remainingRepetitions(), AnimationSetPlayer::Forever - 3);
}

// A player of an empty set whose targets show nothing only counts its repetitions down, one a
// frame, starting again at the end. It does so parked, and whenever something wakes it, it makes
// up for the frames it missed to the same count.
TEST_F(SetPlayerFixture, AnEmptySetCountsDownParkedAsIfItRanEveryFrame) {
  VisBaseEntity_cl other;
  other.SetModelFile("models/body.model");
  AnimationManagementComponent* otherAnim = AnimationManagementComponent::GetOrCreate(&other);
  AnimationSetPlayer player;
  player.addTarget(bodyAnim);
  player.addTarget(headAnim);
  player.play(AnimationSet{});
  std::int32_t expected = player.remainingRepetitions();
  ASSERT_EQ(expected, AnimationSetPlayer::Forever);
  int parked = 0;
  for (int i = 0; i < 2100; ++i) {
    // Now and then a control elsewhere is stopped: the player looks again in the next frame.
    if (i % 37 == 5) {
      otherAnim->playAnimation("wave");
      otherAnim->stopAnimation();
    }
    frame(1.0f / 60.0f);
    expected = expected > 1 ? expected - 1 : AnimationSetPlayer::Forever;
    ASSERT_EQ(player.remainingRepetitions(), expected) << "frame " << i;
    parked += player.isParked() ? 1 : 0;
  }
  EXPECT_GT(parked, 2000);
  EXPECT_EQ(player.currentSoundEvent(), nullptr);

  // A target that starts to play wakes it; the count holds while the longest animation plays.
  bodyAnim->playAnimation("idle");
  frame(1.0f / 60.0f);
  EXPECT_FALSE(player.isParked());
  EXPECT_EQ(player.remainingRepetitions(), expected);
  // Stopped, the count stands where it was.
  bodyAnim->stopAnimation();
  for (int i = 0; i < 10; ++i) frame(1.0f / 60.0f);
  player.stop();
  for (int i = 0; i < 10; ++i) frame(1.0f / 60.0f);
  EXPECT_EQ(player.remainingRepetitions(), expected - 10);
}

}  // namespace
