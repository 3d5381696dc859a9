// The fight screen's intercom in a running game: a hail and the player's own call ring through
// the sound manager and pause the music, and every way a ring ends silences it and plays the
// music again, also while the dialogue it opens pauses the game.
#include "interface/IntercomSounds.h"

#include "../host/RunningGameTest.h"
#include "host/GameWorldSession.h"
#include "host/SoundManager.h"
#include "online/PlayerProfileImpl.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::SpaceFightResult;
using Quill::QuillBase::GameState;
using Line = IntercomSounds::Line;

// A campaign game under way to a neighbour planet when a random pirate attacks, with the sound
// manager of the shipped sound project.
class RunningFight : public OrvantaTest::RunningGameTest {
protected:
  void SetUp() override {
    RunningGameTest::SetUp();
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    VFmodManager::GlobalManager().Reset();
    sound = std::make_unique<SoundManager>();
    GameSessionFactory::Installed = mPreviousFactory;  // the real world
    PlayerProfileImpl::CreatePlayerProfile();
    GameManager& game = create(GameMode::NewCampaignGame, 1);
    untilGenerated(game);
    mMovie->ExternalCall("guiLoaded_main");
    frames(1);
    manager = &game;
    world = &dynamic_cast<GameWorldSession*>(game.getWorld())->world();
    world->mPlayer.startFlight(
        false, world->mPlayerShip.calculateTrajectoryToPlanet(world->mPlanetaryObjects[1], 1.0f, 0.0f));
    frames(1);
  }
  void fightPirate() {
    world->spawnPirateShip();
    frames(2);
  }
  void TearDown() override {
    RunningGameTest::TearDown();
    sound.reset();
    VFmodManager::GlobalManager().Reset();
    PlayerProfileImpl::DestroyPlayerProfile();
    Vision::File.RemoveAllSearchPaths();
  }
  VFmodEvent* ring(Line line) const {
    return (line == Line::Incoming ? sound->mIntercomIncoming : sound->mIntercomOutgoing)->mEvent;
  }
  static float volume(const VFmodEvent* event) {
    float value = -1.0f;
    event->GetVolume(value);
    return value;
  }
  // Heard: unpaused and loud.
  bool heard(Line line) const { return !ring(line)->IsPaused() && volume(ring(line)) > 0.0f; }
  bool musicPaused() const {
    bool paused = false;
    sound->getMusicSystem()->getPaused(&paused);
    return paused;
  }

  std::unique_ptr<SoundManager> sound;
  GameManager* manager = nullptr;
  GameWorld* world = nullptr;
};

enum class Start { Hail, Call };
enum class End { Answer, Wait, FightDecided };
struct PhonePath {
  const char* name;
  Start start;
  End end;
  bool dialogue;  // the ring's end opened the diplomacy dialogue (and paused the game)
};

// One second of fades is five frames of the fixture's 0.2 s; a hail waits 10 s, a call rings 3.5 s.
constexpr int FadeFrames = 6;
constexpr int PastEveryRing = 60;

const PhonePath Paths[] = {
    {"hail_answered", Start::Hail, End::Answer, true},
    {"hail_unanswered", Start::Hail, End::Wait, false},
    {"hail_open_when_the_fight_ends", Start::Hail, End::FightDecided, false},
    {"call_rings_out", Start::Call, End::Wait, true},
    {"call_ringing_when_the_fight_ends", Start::Call, End::FightDecided, false},
};

class FightIntercom : public RunningFight, public ::testing::WithParamInterface<PhonePath> {};

TEST_P(FightIntercom, RingsWhileItRingsAndLeavesTheMusicPlaying) {
  const PhonePath& path = GetParam();
  fightPirate();
  ASSERT_TRUE(manager->getStateMachine().isSet(GameState::SpaceFight));
  ASSERT_TRUE(world->mSpaceFightOpponent.mContact->isDiplomacyPossible());
  ASSERT_FALSE(musicPaused()) << "the fight's music plays";
  ASSERT_FALSE(heard(Line::Incoming));
  ASSERT_FALSE(heard(Line::Outgoing));

  const Line line = path.start == Start::Hail ? Line::Incoming : Line::Outgoing;
  const Line other = path.start == Start::Hail ? Line::Outgoing : Line::Incoming;
  if (path.start == Start::Hail) world->mSpaceFightDiplomacy.mHailSignal.emit();
  else mMovie->ExternalCall("CallingShip");
  frames(FadeFrames);
  EXPECT_TRUE(heard(line));
  EXPECT_EQ(volume(ring(line)), 1.0f);
  EXPECT_FALSE(heard(other));
  EXPECT_TRUE(musicPaused());

  switch (path.end) {
    case End::Answer: mMovie->ExternalCall("CallAnswered"); break;
    case End::Wait: break;
    case End::FightDecided: world->mSpacefightArena.decide(SpaceFightResult::PlayerFled); break;
  }
  // Long enough for any ring to have ended on its own; a dialogue pauses the game meanwhile.
  frames(PastEveryRing);
  EXPECT_EQ(volume(ring(Line::Incoming)), 0.0f);
  EXPECT_EQ(volume(ring(Line::Outgoing)), 0.0f);
  EXPECT_FALSE(musicPaused());
  EXPECT_EQ(manager->getStateMachine().isSet(GameState::Diplomacy), path.dialogue);
  EXPECT_EQ(manager->isPaused(), path.dialogue);
}

INSTANTIATE_TEST_SUITE_P(Paths, FightIntercom, ::testing::ValuesIn(Paths),
                         [](const auto& info) { return std::string(info.param.name); });


}  // namespace
