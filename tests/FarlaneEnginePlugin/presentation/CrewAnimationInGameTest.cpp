// The crew figures' animation players in a running game: what a player takes as known about its
// targets without looking is what looking finds, frame after frame, with eight figures walking,
// working and idling at speed-up.
#include "presentation/AnimationComponents.h"
#include "presentation/AnimationSetPlayer.h"
#include "presentation/CharacterComponent.h"
#include "presentation/CrewCharacterManager.h"
#include "presentation/CrewPresentation.h"

#include "support/RunningGame.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace Quill::Farlane;

class CrewAnimationInGameTest : public OrvantaTest::RunningGame {
protected:
  using Standing = AnimationSetPlayer::Standing;
};

// What a fresh look at the targets finds.
AnimationSetPlayer::Standing lookedAtTargets(const AnimationSetPlayer& player) {
  std::size_t animated = 0;
  bool allPlay = true;
  for (const AnimationManagementComponent* target : player.targets()) {
    const VisSkeletalAnimControl_cl* control = target->currentControl();
    animated += control ? 1 : 0;
    allPlay = allPlay && control && !control->IsFinished();
  }
  using Standing = AnimationSetPlayer::Standing;
  if (animated == 0) return Standing::NoneAnimated;
  return allPlay ? Standing::AllPlaying : Standing::Unknown;
}

TEST_F(CrewAnimationInGameTest, WhatEachPlayerKnowsOfItsTargetsWithoutLookingIsWhatLookingFinds) {
  GameManager& manager = running(GameMode::NewCampaignGame, 5);
  for (std::uint32_t seed = 1; seed <= CrewCharacterManager::SlotCount; ++seed)
    ASSERT_NE(hireCrewMember(0, 100 + seed), nullptr);
  auto* crew = dynamic_cast<CrewPresentation*>(manager.getPresentation().crewFigures.get());
  ASSERT_NE(crew, nullptr);
  ASSERT_TRUE(framesUntil([&] { return crew->kit().slotsInUse() + crew->manager()->pendingIds().size() == 0; }));
  manager.setTimeSpeed(1, false);

  int known[3] = {};
  int parked = 0, countingDown = 0;
  // The repetitions left of each player whose empty set shows nothing, after the frame before.
  std::map<const AnimationSetPlayer*, std::int32_t> left;
  std::uint64_t stops = Vision::Animation.GetStopCount();
  for (int frame = 0; frame < 1500; ++frame) {
    frames(1);
    const bool stoppedInFrame = Vision::Animation.GetStopCount() != stops;
    stops = Vision::Animation.GetStopCount();
    for (int slot = 0; slot < CrewCharacterManager::SlotCount; ++slot) {
      CharacterComponent* figure = crew->manager()->figure(slot);
      if (!figure) continue;
      for (const AnimationSetPlayer* player : {&figure->bodyPlayer(), &figure->portraitPlayer()}) {
        const Standing standing = player->standing();
        ++known[static_cast<int>(standing)];
        // A parked player must still know that every target plays, or that none shows anything of
        // its empty set: whatever changed that woke it. A control stopped from outside after the
        // frame's first look is seen at the start of the next frame.
        if (player->isParked()) {
          ++parked;
          if (standing == Standing::Unknown) {
            ASSERT_TRUE(stoppedInFrame) << "frame " << frame << ", crew slot " << slot;
          } else if (standing != Standing::AllPlaying) {
            ASSERT_EQ(standing, Standing::NoneAnimated) << "frame " << frame << ", crew slot " << slot;
            ASSERT_EQ(player->filledEntries(), 0) << "frame " << frame << ", crew slot " << slot;
            ++countingDown;
          }
        }
        // Such a set still counts a repetition off every frame, parked or not (or starts afresh).
        const bool empty = standing == Standing::NoneAnimated && player->filledEntries() == 0;
        const auto before = left.find(player);
        if (empty && before != left.end()) {
          const std::int32_t next = before->second > 1 ? before->second - 1 : AnimationSetPlayer::Forever;
          const std::int32_t now = player->remainingRepetitions();
          ASSERT_TRUE(now == next || now == AnimationSetPlayer::Forever)
              << now << " after " << before->second << ", frame " << frame << ", crew slot " << slot;
        }
        if (empty) left[player] = player->remainingRepetitions();
        else left.erase(player);
        if (standing != Standing::Unknown) {
          ASSERT_EQ(standing, lookedAtTargets(*player)) << "frame " << frame << ", crew slot " << slot;
        }
      }
    }
  }
  // Both kinds of knowledge were put to the test, many times.
  EXPECT_GT(known[static_cast<int>(Standing::AllPlaying)], 1000);
  EXPECT_GT(known[static_cast<int>(Standing::NoneAnimated)], 1000);
  EXPECT_GT(parked, known[static_cast<int>(Standing::AllPlaying)] / 2) << "players that know all play mostly wait parked";
  EXPECT_GT(countingDown, 1000) << "the docked crew's body players have an empty set";
}

}  // namespace
