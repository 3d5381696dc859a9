/*
 * Checks the enemy ship AI that the arena creates at start from the contact's AI type. Its
 * temperament decides when it flees, its mood becomes the diplomacy balance and offers, and its
 * target mood comes from hull samples kept over a sliding window. TestTask objects registered on
 * the fixture's enemy record what the AI connects, commands and works, so each test reads the AI's
 * decisions from them. Crew work and sampling run on the ten-minute tick while weapon, shield,
 * dash and hacking choices run on frames, and pausing or deciding the fight stops them.
 */
#include "ArenaFixture.h"
#include "../ships/RoomFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ArenaTest;

namespace {

class ShipAITest : public ::testing::Test {
protected:
  void start(std::int32_t type = EnemyAIType::OldWarDog) {
    // The contact's type is set before start, which is when the arena creates the AI.
    w.diplomacy.contactInfo.type = type;
    w.start({0.0f, 100.0f});
  }
  SpacefightShipAI& ai() { return *w.arena.mAI; }
  TestTask* task(std::int32_t kind) {
    // The fixture's vector owns the tasks, so they outlive the raw pointers the AI and the enemy
    // keep; they are registered before start so the AI can claim them.
    tasks.push_back(std::make_unique<TestTask>(kind));
    w.enemy.tasks[kind].push_back(tasks.back().get());
    return tasks.back().get();
  }
  // Hull samples over time: one sample per entry, each a ten-minute tick at that fight time.
  void sample(float time, float ownHull, float playerHull) {
    ai().mFightTime = time;
    w.enemy.hullPoints = ownHull;
    w.player.hullPoints = playerHull;
    ai().sampleFightState();
  }

  ArenaWorld w;
  std::vector<std::unique_ptr<TestTask>> tasks;
};

TEST_F(ShipAITest, TemperamentsDecideWhenToFlee) {
  struct Case {
    std::int32_t type;
    float mood;
    std::int32_t ammunition;
    bool blocked;
    bool flees;
  };
  // clang-format off
  const Case cases[] = {
    {EnemyAIType::ConservativeChicken, -0.76f, 10, false, true},
    {EnemyAIType::ConservativeChicken, -0.74f, 10, false, false},
    {EnemyAIType::NervousRichMan,      -0.61f, 10, false, true},
    {EnemyAIType::OldWarDog,           -0.79f, 10, false, false},
    {EnemyAIType::SuicidalDareDevil,   -1.0f,  10, false, false},  // the mood never gets there
    {EnemyAIType::SuicidalDareDevil,   0.0f,   0,  false, true},   // out of ammunition
    {EnemyAIType::SuicidalDareDevil,   -1.0f,  0,  true,  false},  // the contact may not flee
    {7,                                -0.51f, 10, false, true},   // unknown: the fallback row
  };
  // clang-format on
  for (const Case& c : cases) {
    // The cases bracket the thresholds: ConservativeChicken flees at -0.76 but not at -0.74, type
    // 7 uses a fallback row that already flees at -0.51, no rounds make even the dare-devil flee,
    // and fleeBlocked keeps it from fleeing.
    ArenaWorld world;
    world.diplomacy.contactInfo.type = c.type;
    world.diplomacy.contactInfo.fleeBlocked = c.blocked;
    world.enemy.ammunition = c.ammunition;
    world.start({0.0f, 100.0f});
    SpacefightShipAI& brain = *world.arena.mAI;
    // Current and target mood are set together so the mood already has the case's value on the
    // first frame.
    brain.mCurrentMood = brain.mTargetMood = c.mood;
    brain.calculateCurrentFightState();  // refreshes whether it can still fight
    // A zero-length frame runs the decision without advancing the fight.
    world.frame.emit(0.0f);
    EXPECT_EQ(brain.mMode == SpacefightShipAI::Mode::Fleeing, c.flees) << c.type << " " << c.mood;
    EXPECT_EQ(world.arena.mEnemyShip->getManouverType() == ManouverType::FleeManouver, c.flees) << c.type;
  }
}

TEST_F(ShipAITest, MoodSetsTheEncountersBalanceAndOffers) {
  w.diplomacy.loot = 1000.0f;
  start(EnemyAIType::OldWarDog);  // offer base 2000 x 0.9
  // The offer base is 1800 and the diplomacy cap starts at it.
  EXPECT_FLOAT_EQ(ai().mOfferBase, 1800.0f);
  EXPECT_FLOAT_EQ(w.diplomacy.cap, 1800.0f);
  struct Case {
    float mood;
    float balance;
  };
  // Moods past 0.2 add the temperament's mood offset 0.3; all are shifted by 0.05.
  for (const Case c : {Case{-0.5f, 0.5f - 0.3f - 0.05f}, Case{0.05f, -0.1f}, Case{0.9f, -1.0f}}) {
    ai().mCurrentMood = ai().mTargetMood = c.mood;
    w.frame.emit(0.0f);
    // Mood -0.5 gives a balance of 0.15: a positive balance sets minOffer and cap to balance *
    // base, 270, and the displayed offer to half, 135; a negative one such as -0.1 gives 1.25 *
    // 1800 * -0.1 = -225 and displays double, -450.
    EXPECT_NEAR(w.diplomacy.currentBalance, c.balance, 1e-5f) << c.mood;
    if (c.balance > 0.0f) {
      EXPECT_NEAR(w.diplomacy.minOffer, c.balance * 1800.0f, 1e-2f);
      EXPECT_NEAR(w.diplomacy.displayOffer, 0.5f * c.balance * 1800.0f, 1e-2f);
      EXPECT_NEAR(w.diplomacy.cap, c.balance * 1800.0f, 1e-2f);
    } else {
      EXPECT_NEAR(w.diplomacy.minOffer, 1.25f * 1800.0f * c.balance, 1e-2f);
      EXPECT_NEAR(w.diplomacy.displayOffer, 1.25f * 1800.0f * c.balance / 0.5f, 1e-2f);
    }
  }
  // The hail goes out once the balance moved more than 0.4 from what was announced.
  EXPECT_EQ(w.diplomacy.hails, 1);
  // The one hail so far announced the balance of the mood 0.9 case, -1.0.
  EXPECT_FLOAT_EQ(w.diplomacy.announced, -1.0f);
  ai().mCurrentMood = ai().mTargetMood = 0.5f;
  // Mood 0.5 leaves the balance within 0.4 of the announced -1.0, so no second hail follows.
  w.frame.emit(0.0f);
  EXPECT_EQ(w.diplomacy.hails, 1);
}

TEST_F(ShipAITest, FightStateFromHullSamples) {
  struct Case {
    const char* name;
    std::vector<std::array<float, 3>> samples;  // time, own hull, player hull
    float expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
    {"one sample",                 {{1, 1000, 1000}},                                  0.0f},
    {"nobody loses hull",          {{1, 1000, 1000}, {2, 1000, 1000}},                 0.0f},
    {"own hull going fast",        {{1, 1000, 1000}, {2, 500, 1000}},                  -1.0f},
    {"player hull going fast",     {{1, 1000, 1000}, {2, 1000, 500}},                  1.0f},
    {"both slow: beyond reference",{{1, 1000, 1000}, {2, 990, 995}},                   0.0f},
    {"several ticks in one frame", {{1, 1000, 1000}, {1, 500, 1000}, {1, 200, 1000}},  0.0f},
  };
  // clang-format on
  for (const Case& c : cases) {
    ArenaWorld world;
    world.diplomacy.contactInfo.type = EnemyAIType::OldWarDog;  // offset 0, reference time 30
    world.start({0.0f, 100.0f});
    SpacefightShipAI& brain = *world.arena.mAI;
    for (const auto& s : c.samples) {
      brain.mFightTime = s[0];
      world.enemy.hullPoints = s[1];
      world.player.hullPoints = s[2];
      // Own hull halved in one second drives the target mood to -1 and the player's to +1; with no
      // hull lost it stays 0.
      brain.sampleFightState();
    }
    // Samples all taken at the same time span zero seconds; the target must stay a number, here 0.
    EXPECT_FALSE(std::isnan(brain.mTargetMood)) << c.name;
    EXPECT_NEAR(brain.mTargetMood, c.expected, 1e-5f) << c.name;
    // A frame then carries the target into the current mood and the balance, both checked for NaN
    // too.
    world.frame.emit(0.1f);
    EXPECT_FALSE(std::isnan(brain.mCurrentMood)) << c.name;
    EXPECT_FALSE(std::isnan(world.diplomacy.currentBalance)) << c.name;
  }
}

TEST_F(ShipAITest, SamplesOutsideTheWindowAreDropped) {
  start(EnemyAIType::SuicidalDareDevil);  // window 15 s
  // Four samples at 1, 5, 10 and 20 s with unchanged hulls.
  for (float t : {1.0f, 5.0f, 10.0f, 20.0f}) sample(t, 1000.0f, 1000.0f);
  // At 20 the samples before 5 go; the one at exactly 5 stays.
  EXPECT_EQ(ai().mOwnHullSamples.size(), 3u);
  // The target's sample list is trimmed alongside, so it also starts at 5.
  EXPECT_EQ(ai().mTargetSystemSamples.front().mTime, 5.0f);
}

TEST_F(ShipAITest, TasksBeyondTheListsStayUnmanned) {
  TestTask* pilot = task(FightTask::Kind::Pilot);
  for (int i = 0; i < 10; ++i) task(FightTask::Kind::Shield);
  for (int i = 0; i < 10; ++i) task(FightTask::Kind::Cannon);
  start();
  // The single pilot task becomes the AI's pilot.
  EXPECT_EQ(ai().mPilotTask, pilot);
  EXPECT_NE(ai().mWeaponTasks[7], nullptr);
  EXPECT_NE(ai().mShieldTasks[6], nullptr);
  EXPECT_EQ(ai().mShieldTasks[7], nullptr);  // the all-list filled first: pilot + 8 cannons + 7 shields
  // The all-list holds 16 entries, indices 0 to 15; only those 16 of the 21 tasks are connected,
  // and releaseTasks disconnects exactly them and clears the all-list's first slot.
  EXPECT_NE(ai().mAllTasks[15], nullptr);
  int connected = 0;
  for (const auto& t : tasks) connected += t->connects;
  EXPECT_EQ(connected, 16);
  ai().releaseTasks();
  int released = 0;
  for (const auto& t : tasks) released += t->disconnects;
  EXPECT_EQ(released, 16);
  EXPECT_EQ(ai().mAllTasks[0], nullptr);
}

TEST_F(ShipAITest, CrewWorkRunsEveryTenGameMinutesNotEveryFrame) {
  TestTask* first = task(FightTask::Kind::Cannon);
  TestTask* second = task(FightTask::Kind::Shield);
  start();
  // Ten frames of 0.1 s do no crew work and take no hull sample; both wait for the ten-minute
  // signal.
  for (int i = 0; i < 10; ++i) w.frame.emit(0.1f);
  EXPECT_EQ(first->started + first->worked, 0);
  EXPECT_TRUE(ai().mOwnHullSamples.empty());
  w.tenMinutes.emit(0.5);
  // On the first tick the tasks receive shift values in registration order, 1 and 2, the first
  // task is worked once and one hull sample is taken.
  EXPECT_EQ(first->shifts, std::vector<std::int32_t>{1});
  EXPECT_EQ(second->shifts, std::vector<std::int32_t>{2});
  EXPECT_EQ(first->worked, 1);
  EXPECT_EQ(ai().mOwnHullSamples.size(), 1u);
  w.tenMinutes.emit(0.6);
  // The second tick starts the first task once and works it a second time.
  EXPECT_EQ(first->started, 1);
  EXPECT_EQ(first->worked, 2);
  // Paused, the frame work stops; the fight time with it.
  w.arena.pause();
  const float time = ai().mFightTime;
  w.frame.emit(1.0f);
  EXPECT_EQ(ai().mFightTime, time);
}

TEST_F(ShipAITest, TorpedoesFireOnlyWellAheadAndInRange) {
  struct Case {
    b2Vec2 target;  // from the AI's ship, which flies along +x
    bool fires;
  };
  // clang-format off
  const Case cases[] = {
    {{150, 0}, true}, {{200, 0}, false}, {{79, 0}, false}, {{50, 100}, false}, {{-150, 0}, false},
    {{150, 50}, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    ArenaWorld world;
    auto torpedoes = std::make_unique<TestTask>(FightTask::Kind::TorpedoTurret);
    world.enemy.tasks[FightTask::Kind::TorpedoTurret].push_back(torpedoes.get());
    world.start({0.0f, 100.0f});
    // The enemy is placed so the player lies at the case's offset from it, moving along +x.
    world.arena.mEnemyShip->mBody->SetTransform(world.arena.mPlayerShip->mBody->GetPosition() - c.target, 0.0f);
    world.arena.mEnemyShip->mBody->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
    // The cases fix the firing window: 150 ahead fires, 200 is too far and 79 too near, (50, 100)
    // is too far off the course and (-150, 0) behind, while (150, 50) still fires.
    world.frame.emit(0.0f);
    EXPECT_EQ(torpedoes->commands, c.fires ? 1 : 0) << c.target.x << "," << c.target.y;
  }
}

TEST_F(ShipAITest, GunsFireOnAGoodAimUnlessBusy) {
  RoomTest::RoomWorld rooms;
  auto room = rooms.make(TempRooms::Turret);
  TestTask* gun = task(FightTask::Kind::GunTurret);
  gun->room = room.get();
  start();
  for (const float quality : {0.7f, 0.71f}) {
    room->setAim({1.0f, 0.0f}, quality);
    ai().update(0.0f);
  }
  // Quality 0.7 gave no command and 0.71 one, so the threshold lies between them.
  EXPECT_EQ(gun->commands, 1);
  gun->firing = 1;
  // A task that reports it is firing gets no new command.
  ai().update(0.0f);
  EXPECT_EQ(gun->commands, 1);
}

// A room that leaves the enemy ship mid-fight takes its tasks out of the AI's lists: they are
// neither worked nor fired any more, and the guns behind it in the list still fire.
TEST_F(ShipAITest, ARemovedRoomsTasksLeaveTheListsAndTheOthersFightOn) {
  RoomTest::RoomWorld rooms;
  auto lost = rooms.make(TempRooms::Turret);
  auto kept = rooms.make(TempRooms::Turret);
  TestTask* gone = task(FightTask::Kind::GunTurret);
  gone->room = lost.get();
  TestTask* gun = task(FightTask::Kind::GunTurret);
  gun->room = kept.get();
  start();
  // Only gone's room is removed; gun was registered after it.
  w.arena.onEnemyRoomRemoved(lost.get());
  w.tenMinutes.emit(0.5);
  EXPECT_EQ(gone->started + gone->worked, 0);
  EXPECT_EQ(gun->started, 1);
  lost->setAim({1.0f, 0.0f}, 0.9f);
  kept->setAim({1.0f, 0.0f}, 0.9f);
  ai().update(0.0f);
  EXPECT_EQ(gone->commands, 0);
  EXPECT_EQ(gun->commands, 1) << "the gun after the dropped one still fires";
}

// A decided fight's AI is off the clock and has let go of its tasks, before the clean-up deletes it.
TEST_F(ShipAITest, ADecidedFightsAIStopsWorking) {
  TestTask* gun = task(FightTask::Kind::GunTurret);
  start();
  // Deciding the fight before any tick means the later tick and frame reach no task.
  w.arena.decide(SpaceFightResult::PlayerFled);
  w.tenMinutes.emit(0.5);
  w.frame.emit(0.1f);
  EXPECT_EQ(gun->started + gun->worked + gun->commands, 0);
  EXPECT_EQ(gun->disconnects, 1);
  // Both of the AI's callbacks have lost every connection, so neither signal reaches it any more.
  EXPECT_EQ(ai().mTickCallback.connectionCount(), 0u);
  EXPECT_EQ(ai().mUpdateCallback.connectionCount(), 0u);
}

TEST_F(ShipAITest, ShieldBeforeDashAgainstIncomingShots) {
  struct Case {
    const char* name;
    float distance;  // of a shot flying at 100 across the AI's course, due in distance / 100 s
    std::int32_t shieldState;
    std::int32_t pilotState;
    bool shield, dash;
  };
  // clang-format off
  const Case cases[] = {
    {"close: shield",             50.0f,  0, 0, true,  false},
    {"farther: dash",             150.0f, 0, 0, false, true},
    {"shield already up",         50.0f,  1, 0, false, false},
    {"close, no shield ready",    50.0f,  5, 0, false, true},
    {"pilot disabled",            150.0f, 0, 2, false, false},
    {"out of reach",              300.0f, 0, 0, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    ArenaWorld world;
    TestTask shield(FightTask::Kind::Shield);
    TestTask pilot(FightTask::Kind::Pilot);
    shield.shieldValue = c.shieldState;
    pilot.state = c.pilotState;
    world.enemy.tasks[FightTask::Kind::Shield] = {&shield};
    world.enemy.tasks[FightTask::Kind::Pilot] = {&pilot};
    world.start({0.0f, 500.0f});
    ArenaShip& own = *world.arena.mEnemyShip;
    // The ship moves up at 1 while a shot at 100 crosses from the left, placed distance / 100
    // above, so both reach the same point after distance / 100 s: 50 gives 0.5 s and a shield, 150
    // gives 1.5 s and a dash, 300 gives 3 s and no answer.
    own.mBody->SetLinearVelocity(b2Vec2(0.0f, 1.0f));
    ProjectileDefinition d;
    d.mLifetime = 10.0f;
    world.arena.fireProjectile(d, own.mBody->GetPosition() + b2Vec2(-c.distance, c.distance / 100.0f),
                               b2Vec2(100.0f, 0.0f), 0, nullptr);
    // The group is updated before the AI so the AI sees the freshly fired shot.
    world.arena.mProjectileGroups[0]->update(0.0f);
    world.arena.mAI->update(0.0f);
    // Where the shield cannot answer a close shot, the dash takes over; a shield already up needs
    // neither, and a pilot in state 2 gives no dash.
    EXPECT_EQ(shield.commands, c.shield ? 1 : 0) << c.name;
    EXPECT_EQ(own.mDashTimeLeft > 0.0f, c.dash) << c.name;
    // A dash also sets the cooldown to 3 s.
    if (c.dash) { EXPECT_FLOAT_EQ(world.arena.mAI->mDashCooldown, 3.0f) << c.name; }
  }
}

TEST_F(ShipAITest, HackingDefendsADroppingSystemAndReturnsToAttack) {
  TestTask* hacker = task(FightTask::Kind::Hacking);
  start();
  ai().update(0.5f);  // the first decision is due at once
  EXPECT_EQ(ai().mHackingMode, SpacefightShipAI::HackingMode::Attack);
  // After a decision the timer restarts at 1 s.
  EXPECT_FLOAT_EQ(ai().mHackingTimer, 1.0f);
  w.enemy.systems[1] = 0.6f;  // weapons hit
  ai().update(0.5f);
  EXPECT_EQ(ai().mHackingMode, SpacefightShipAI::HackingMode::Attack);  // not due yet
  ai().update(0.5f);
  EXPECT_FLOAT_EQ(ai().mHackingTimer, 0.0f);  // exactly 0 is not yet below 0
  EXPECT_EQ(ai().mHackingMode, SpacefightShipAI::HackingMode::Attack);
  ai().update(0.01f);
  // At -0.01 the decision runs: weapons, index 1, down to 0.6, is defended, and the hacker task
  // receives the same target and mode.
  EXPECT_EQ(ai().mHackingMode, SpacefightShipAI::HackingMode::Defend);
  EXPECT_EQ(ai().mHackingTarget, 1);
  EXPECT_EQ(hacker->target, 1);
  EXPECT_EQ(hacker->mode, SpacefightShipAI::HackingMode::Defend);
  // Navigation falls much further: defend it instead.
  w.enemy.systems[0] = 0.2f;
  ai().update(1.01f);
  // Navigation at 0.2 is lower than weapons at 0.6, so it becomes the defended system.
  EXPECT_EQ(ai().mHackingTarget, 0);
  // All repaired: back to attacking the player's first working system.
  w.enemy.systems = {1.0f, 1.0f, 1.0f};
  w.player.states = {0, 1, 1};
  ai().update(1.01f);
  EXPECT_EQ(ai().mHackingMode, SpacefightShipAI::HackingMode::Attack);
  // The player's first system has state 0, so the attack goes to index 1.
  EXPECT_EQ(ai().mHackingTarget, 1);
  EXPECT_EQ(hacker->target, 1);
}

}  // namespace
