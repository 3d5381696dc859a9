// A pirate fight in a running game. The intercom: a hail and the player's own call ring through
// the sound manager and pause the music, and every way a ring ends silences it and plays the
// music again, also while the dialogue it opens pauses the game. The crew bar: a selected gunner's
// aim is shown and the turret's gun follows the pirate. An empty turret sends its gunner to the
// ammunition store.
#include "host/IntercomSounds.h"

#include "support/RunningGame.h"
#include "control/GameWorldSession.h"
#include "host/SoundManager.h"
#include "presentation/GameStateCamera.h"
#include "presentation/PlayerShip.h"
#include "presentation/SpaceFight.h"
#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/ProfileGenerator.h"
#include "simulation/crew/Task.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ContactInfo.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::SpaceFightResult;
using Quill::QuillBase::GameState;
using Line = IntercomSounds::Line;

// A campaign game under way to a neighbour planet when a random pirate attacks, with the sound
// manager of the shipped sound project.
class RunningFight : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    // The sound manager loads the project itself.
    mSound.reset();
    sound = std::make_unique<SoundManager>();
    GameManager& game = running(GameMode::NewCampaignGame, 1);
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
    RunningGame::TearDown();
    sound.reset();
    VFmodManager::GlobalManager().Reset();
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

  // The first free place of the kind on the player's ship; null when there is none.
  Quill::FarlaneBase::Room* place(std::int32_t kind) {
    const Quill::FarlaneBase::RoomType* type = world->mShipCatalogue.getCurrentRoomType(kind);
    if (!type) return nullptr;
    Quill::FarlaneBase::ShipInterior& interior = world->mPlayerShip.interior();
    for (std::int32_t row = 0; row < interior.rows(); ++row)
      for (std::int32_t column = 0; column < interior.columns(); ++column)
        if (interior.canPlaceRoom(column, type->mPlacementFlag, row, type->mWidth, nullptr))
          return interior.addRoom(column, row, *type, true);
    return nullptr;
  }
  // A gunner hired from the job boards' profile source, at the turrets for every shift of a fight.
  Quill::FarlaneBase::CrewMember* hireGunner() {
    using namespace Quill::FarlaneBase;
    GenerationRequest request;
    request.mSeed = 85;
    request.mLevel = request.mHighestLevel = 3;
    request.mLowestLevel = 1;
    for (auto& skill : request.mSkills) skill = TempSkills::ManTurretSkill;
    request.mRequestFlag = 1;
    CharacterProfile profile;
    world->generationTarget().profileSource->generateProfile(request, profile, &world->mActivityCatalogue,
                                                             &world->mTaskCatalogue);
    auto* gunner = dynamic_cast<CrewMember*>(world->mPlayer.employCrewMember(profile));
    if (!gunner) return nullptr;
    const std::uint32_t man = TempTask::ManGunTurretTask;
    gunner->setShiftPlan(TaskEnvironments::SpaceFight, {man, man, man, man});
    return gunner;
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


// ---- the aim display and the gun of a selected gunner ----

TEST_F(RunningFight, TheSelectedGunnersAimIsShownAndItsGunTurnsTowardThePirate) {
  using namespace Quill::FarlaneBase;
  // A gunner at the ship's turret for every shift of a fight.
  Room* turret = place(TempRooms::Turret);
  ASSERT_NE(turret, nullptr);
  CrewMember* gunner = hireGunner();
  ASSERT_NE(gunner, nullptr);
  fightPirate();
  // The gunner goes to the turret.
  const auto manning = [&] {
    const Task* task = gunner->currentTask();
    return task && task->state() == TaskState::Working && task->mOwnerContext.mRoom == turret;
  };
  for (int i = 0; i < 600 && !manning(); ++i) frames(1);
  ASSERT_TRUE(manning());
  auto* camera = dynamic_cast<GameStateCamera*>(manager->getPresentation().camera.get());
  ASSERT_NE(camera, nullptr);
  auto* scene = dynamic_cast<SpaceFight*>(camera->anchorSource());
  ASSERT_NE(scene, nullptr);
  auto* ship = dynamic_cast<Quill::Farlane::PlayerShip*>(manager->getPresentation().playerShip.get());
  ASSERT_NE(ship, nullptr);
  // The turret's model loads in the background, behind the figures' parts on a busy machine.
  VisBaseEntity_cl* guns[2] = {nullptr, nullptr};
  framesUntil([&] { return ship->weaponModels(turret, guns) && guns[0]; }, 10000);
  ASSERT_TRUE(ship->weaponModels(turret, guns));
  ASSERT_NE(guns[0], nullptr) << "the turret's gun model";
  const auto shown = [](const LineStripMesh& mesh) {
    return mesh.alpha() == 1.0f && mesh.meshObject() && mesh.meshObject()->GetVisibleBitmask() != 0;
  };
  // Nobody selected: no aim shown.
  EXPECT_EQ(scene->aimedRoom(), nullptr);
  EXPECT_FALSE(shown(scene->mAimWedge));

  std::int32_t slot = -1;
  for (std::int32_t n = 0; n < 8; ++n)
    if (world->mPlayer.getCrewMember(n) == gunner) slot = n;
  ASSERT_GE(slot, 0);
  VScaleformValue selected(slot);
  mMovie->ExternalCall("selectMemberPressed", &selected, 1);
  // The bearing of the pirate from the player's ship against the gun's heading, in degrees.
  const auto offTarget = [&] {
    const hkvVec2 to = world->mPirateShip->getPosition(0.0f) - world->mPlayerShip.getPosition(0.0f);
    float off = guns[0]->GetOrientation().x - std::atan2(to.y, to.x) * 57.29578f;
    off = std::fmod(std::fabs(off), 360.0f);
    return std::min(off, 360.0f - off);
  };
  frames(1);
  EXPECT_EQ(scene->aimedRoom(), turret);
  // Frame by frame the gun follows the moving pirate, and the aim display points where the gun does.
  const float firstHeading = guns[0]->GetOrientation().x;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    SCOPED_TRACE(i);
    EXPECT_LT(offTarget(), 2.0f);
    EXPECT_TRUE(shown(scene->mAimWedge));
    for (const LineStripMesh& ring : scene->mAimRings) EXPECT_TRUE(shown(ring));
    EXPECT_NEAR(scene->mAimWedge.meshObject()->GetOrientation().x, guns[0]->GetOrientation().x, 1e-3f);
  }
  EXPECT_GT(std::fabs(guns[0]->GetOrientation().x - firstHeading), 0.2f) << "the gun kept still";

  // Selecting an empty place of the crew bar takes the aim away.
  VScaleformValue empty(7);
  mMovie->ExternalCall("selectMemberPressed", &empty, 1);
  frames(1);
  EXPECT_EQ(scene->aimedRoom(), nullptr);
  EXPECT_FALSE(shown(scene->mAimWedge));
}


// ---- a gunner's ammunition run ----

// An empty turret sends its gunner to the ammunition store; the rounds leave the ship's stock but
// are still the ship's while carried, and a load still carried when the gunner is called away goes
// back to the ship, not into the room.
TEST_F(RunningFight, AGunnerWalksForAmmunitionAndHandsItBackWhenCalledAway) {
  using namespace Quill::FarlaneBase;
  Room* turretRoom = place(TempRooms::Turret);
  ASSERT_NE(turretRoom, nullptr);
  ASSERT_NE(place(TempRooms::AmmunitionSmall), nullptr);
  ManTurretTask* turret = nullptr;
  for (int slot = 0; slot < Room::TaskSlots && !turret; ++slot)
    turret = dynamic_cast<ManTurretTask*>(turretRoom->task(slot));
  ASSERT_NE(turret, nullptr);
  const std::int32_t type = turret->mWeapon.mProjectile.mKind;
  const int capacity = turretRoom->getStorageCapacity();
  SpaceShip& ship = world->mPlayerShip;
  turretRoom->addStoredAmount(-turretRoom->mWeapon.mStoredAmmunition);
  ship.clearAmmunition();
  ship.returnAmmunition(type, capacity);
  CrewMember* gunner = hireGunner();
  ASSERT_NE(gunner, nullptr);

  struct States {
    void seen(ManTurretTask* task, std::int32_t state) {
      if (task == turret) states.push_back(state);
    }
    ManTurretTask* turret;
    std::vector<std::int32_t> states;
  } seen{turret, {}};
  Quill::QuillBase::Callback<void (*)(ManTurretTask*, std::int32_t)> listener;
  listener.bind<&States::seen>(&seen);
  listener.connect(ManTurretTask::sStateSignal);
  fightPirate();
  bool atStore = false;
  framesUntil([&] {
    atStore = atStore || (turret->turretState() == TurretState::Fetching &&
                          gunner->needSystem().targetActivity() == turret->mAmmunitionActivity);
    return turret->turretState() == TurretState::CarryingBack;
  }, 20000);
  EXPECT_TRUE(atStore) << "the fetch is done at the store";
  const auto at = [&](std::int32_t state) { return std::find(seen.states.begin(), seen.states.end(), state); };
  EXPECT_LT(at(TurretState::GoingToFetch), at(TurretState::Fetching));
  EXPECT_LT(at(TurretState::Fetching), seen.states.end());
  ASSERT_EQ(turret->turretState(), TurretState::CarryingBack);
  EXPECT_TRUE(gunner->mAmmunitionRun);
  EXPECT_EQ(gunner->needSystem().targetActivity(), turret->mActivity.get());
  EXPECT_EQ(ship.getAmmunition(type), 0);
  EXPECT_EQ(turretRoom->mWeapon.mStoredAmmunition, 0) << "not delivered yet";
  EXPECT_EQ(ship.ammunitionLeft(), capacity) << "a load on its way is still the ship's to fire";

  turret->crewMemberStoppedWork();
  EXPECT_FALSE(gunner->mAmmunitionRun);
  EXPECT_EQ(ship.getAmmunition(type), capacity);
  EXPECT_EQ(turretRoom->mWeapon.mStoredAmmunition, 0);
}

}  // namespace
