// The character component: turning, queueing beside a busy activity, mood idles, the highlight
// flash in the shader constants, and animation sounds only while the figure is shown.
#include "presentation/CharacterComponent.h"

#include "../simulation/ships/RoomFixture.h"
#include "FigureTestSupport.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/ships/ShipInterior.h"
#include "host/Game.h"

#include "Platform/sound/Fmod.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <array>

#include <memory>
#include <vector>

using namespace Quill::Farlane;
using namespace Quill::FarlaneBase;
using OrvantaTest::TestCrewMember;
using OrvantaTest::TestShipHost;

namespace {

// Cell flag bytes for layDeck; only these two patterns are used, and the queueing test counts the
// Free cells on each side of the activity.
constexpr std::uint8_t Free = 1u << CellFlag::Interior;  // bit 0 clear
constexpr std::uint8_t Taken = 1u;                       // bit 0 set

// The body has the head attached under it, while the portrait pair stays apart; the three signals
// reach the figure through the FigureSignals given to attach, and the crew member's walker is
// pointed at the interior that layDeck fills.
struct ComponentFixture : ::testing::Test {
  ComponentFixture() {
    body = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    head = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    head->AttachToParent(body);
    portrait = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    portraitHead = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    figure = new CharacterComponent();
    EXPECT_TRUE(body->AddComponent(figure));
    signals.tick = &tick;
    signals.taskEnvironment = &environment;
    signals.ship = &ship;
    crew.walker.mSurroundings.mInterior = &interior;
  }
  ~ComponentFixture() override {
    // The target activity is cleared first so the needs keep no pointer to a test's local activity
    // while the scene is torn down.
    crew.needs.setTargetActivity(nullptr);
    Vision::Game.RemoveAllObjects();
  }
  void attach() { figure->attachToCrewMember(3, &crew, body, head, portrait, portraitHead, 0, signals); }
  // One deck of eight 100-unit cells.
  void layDeck(const std::vector<std::uint8_t>& cells) {
    ShipModel model;
    // One row only; with mCellStepX at 100, column 3 spans x 300 to 400, the range the queueing
    // positions are checked against.
    model.mLayout.assign(1, cells);
    model.mCellStepX = 100.0f;
    model.mCellStepY = 150.0f;
    interior.buildFromShipModel(model, world.context, nullptr);
  }

  // world is declared before interior because interior is built from world.services() and
  // world.ships.
  RoomTest::RoomWorld world;
  ShipInterior interior{world.services(), &world.ships};
  TestCrewMember crew;
  TestShipHost ship;
  Quill::QuillBase::Signal<void (*)(float)> tick;
  Quill::QuillBase::Signal<void (*)(std::int32_t)> environment;
  FigureSignals signals;
  VisBaseEntity_cl* body = nullptr;
  VisBaseEntity_cl* head = nullptr;
  VisBaseEntity_cl* portrait = nullptr;
  VisBaseEntity_cl* portraitHead = nullptr;
  CharacterComponent* figure = nullptr;
};

TEST_F(ComponentFixture, AttachesStandingAndJoinsTheShipsFigures) {
  attach();
  EXPECT_EQ(figure->movementState(), CharacterComponent::MovementState::Standing);
  EXPECT_EQ(ship.registered, std::vector<CharacterComponent*>{figure});
  EXPECT_EQ(figure->moodIndex(), CharacterComponent::Mood::Neutral);
}

TEST_F(ComponentFixture, TurnsTheShortWayAt380DegreesPerSecond) {
  attach();
  // Idle, the figure leaves the tick; a new yaw calls it back.
  tick.emit(0.01f);
  ASSERT_TRUE(figure->tickParked());
  // From 170 to -170 the short way runs up through 180, 20 degrees, rather than 340 degrees down.
  figure->setYaw(170.0f, -170.0f);
  tick.emit(0.01f);
  // One tick: 170 + 380 × 0.01 = 173.8, and the body's local orientation x carries the same yaw.
  EXPECT_NEAR(figure->currentYaw(), 173.8f, 1e-3f);
  EXPECT_NEAR(body->GetLocalOrientation().x, 173.8f, 1e-3f);
  // Five more ticks make six in all; 20 / 3.8 ≈ 5.3, so the target is reached and then held
  // without overshoot.
  for (int i = 0; i < 5; ++i) tick.emit(0.01f);
  EXPECT_FLOAT_EQ(figure->currentYaw(), -170.0f);  // 20 degrees, done within six ticks
}

TEST_F(ComponentFixture, QueuesAtItsPlaceOnTheSideWithMoreFreeCells) {
  struct Case {
    std::vector<std::uint8_t> deck;
    float x, depth, yaw;
  };
  // The activity stands in column 3; the crew member is third in line (place 2, 0.8 units).
  const Case cases[] = {
      {{Taken, Free, Free, Free, Free, Taken, Taken, Taken}, 300.0f + 0.8f, 1.0f, -90.0f},  // 3 free left, 2 right
      {{Taken, Taken, Taken, Free, Free, Free, Free, Taken}, 400.0f - 0.8f, 0.0f, 90.0f},   // 1 free left
  };
  // Two empty need systems join first, so the crew member's needs are the third participant.
  NeedSystem first(nullptr), second(nullptr);
  for (const Case& c : cases) {
    layDeck(c.deck);
    CharacterActivity activity;
    activity.mGridPosition[0] = 3.5f;
    activity.mGridPosition[1] = 0.0f;
    activity.addParticipant(&first);
    activity.addParticipant(&second);
    activity.addParticipant(&crew.needs);
    crew.needs.setTargetActivity(&activity);
    // attach runs only in the first case; the end of each case sets Walking, so the second case
    // reuses the attached figure.
    if (figure->movementState() == CharacterComponent::MovementState::Standing) attach();
    tick.emit(0.01f);
    ASSERT_TRUE(figure->tickParked()) << "nothing to do before it queues";
    // Ending the walk with the walker's path is what moves the figure into the queue, since the
    // tick alone left it parked.
    figure->onMovementFinished(crew.walker.mPath);
    EXPECT_EQ(figure->movementState(), CharacterComponent::MovementState::Queueing);
    tick.emit(0.01f);
    // Both expected x values lie 0.8 units inside column 3, from its left edge in the first case
    // and its right edge in the second; depth and yaw change with the side.
    EXPECT_NEAR(body->GetLocalPosition().x, c.x, 1e-3f);
    EXPECT_FLOAT_EQ(body->GetLocalPosition().y, c.depth);
    EXPECT_FLOAT_EQ(body->GetLocalOrientation().x, c.yaw);
    // Cleared before activity goes out of scope at the end of the case.
    crew.needs.setTargetActivity(nullptr);
    figure->setMovementState(CharacterComponent::MovementState::Walking);
  }
}

TEST_F(ComponentFixture, MoodFollowsSleepFirstThenTheCrewState) {
  attach();
  CharacterActivity sleeping;
  // The activity id alone marks it as sleep; it is then set as the current activity, not the
  // target.
  sleeping.mActivityId = CharacterComponent::SleepActivityA;
  crew.crewState = CrewState::Sick;
  figure->updateMoodAnimation();
  EXPECT_EQ(figure->moodIndex(), CharacterComponent::Mood::Sick);
  crew.needs.setCurrentActivity(&sleeping);
  figure->updateMoodAnimation();
  EXPECT_EQ(figure->moodIndex(), CharacterComponent::Mood::Sleep);  // sleep over sick
  crew.needs.setCurrentActivity(nullptr);

  struct Case {
    std::uint32_t state;
    float sleepNeed;
    int mood;
  };
  // The sleep need is 0 in every case, so the mood here comes from the crew state alone.
  for (const Case c : {Case{CrewState::Normal, 0.0f, CharacterComponent::Mood::Neutral},
                       Case{CrewState::OnStrike, 0.0f, CharacterComponent::Mood::Upset},
                       Case{CrewState::OnFire, 0.0f, CharacterComponent::Mood::Happy},
                       Case{CrewState::Dead, 0.0f, CharacterComponent::Mood::Dead}}) {
    crew.crewState = c.state;
    crew.setNeed(CharacterComponent::SleepNeed, c.sleepNeed);
    figure->updateMoodAnimation();
    EXPECT_EQ(figure->moodIndex(), c.mood) << c.state;
  }
}

TEST_F(ComponentFixture, APassengerKeepsItsMoodSet) {
  figure->setShipBody(body);
  // Attached as a plain character, not through attachToCrewMember, so no mood is chosen even
  // though the state is Sick.
  figure->attachToCharacter(&crew.needs, &crew.walker, signals);
  crew.crewState = CrewState::Sick;
  figure->updateMoodAnimation();
  EXPECT_EQ(figure->moodIndex(), CharacterComponent::Mood::None);
}

TEST_F(ComponentFixture, AFightOrStationStopsTheWalkButKeepsTheActivity) {
  attach();
  VisBaseEntity_cl* cup = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  // The cup's key matches mPropPartNames[0]; after enterActivity it takes the figure's shown mask.
  cup->SetObjectKey("prop_cup");
  cup->AttachToParent(body);
  CharacterActivity activity;
  activity.mPropPartNames[0] = "prop_cup";
  figure->setVisibleMask(CharacterComponent::ShownMask);
  EXPECT_EQ(cup->GetVisibleBitmask(), 0u);  // props stay hidden until an activity shows them
  figure->enterActivity(&activity);
  EXPECT_EQ(cup->GetVisibleBitmask(), CharacterComponent::ShownMask);
  // This environment emission ends the walk, back to Standing, but the activity's prop stays
  // shown.
  environment.emit(2);
  EXPECT_EQ(figure->movementState(), CharacterComponent::MovementState::Standing);
  EXPECT_EQ(cup->GetVisibleBitmask(), CharacterComponent::ShownMask);
}

// An activity held to a part of its room (a gun's seat) carries the figure along with that part
// until the part leaves the scene; another object's deletion, or a newcomer at the part's old
// address, changes nothing.
TEST_F(ComponentFixture, FollowsItsActivitysAnchorWhileTheAnchorIsInTheScene) {
  attach();
  std::unique_ptr<Room> room = world.make(TempRooms::PassengerBay);
  VisBaseEntity_cl* roomObject = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  VisBaseEntity_cl* seat = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(4, 5, 6));
  // The seat's key matches mAnchorPartName and it hangs under the room object registered for the
  // room in ship.rooms, so enterActivity finds it as the object to follow.
  seat->SetObjectKey("lnk1");
  seat->AttachToParent(roomObject);
  ship.rooms[room.get()] = roomObject;
  CharacterActivity activity;
  activity.mOwnerContext.mRoom = room.get();
  activity.mAnchorPartName = "lnk1";
  figure->enterActivity(&activity);
  ASSERT_EQ(figure->followObject(), seat);

  // Exact comparison: the body takes the seat's x as set.
  const auto bodyAt = [&](float x) { return body->GetPosition().x == x; };
  tick.emit(0.016f);
  EXPECT_TRUE(bodyAt(4.0f));
  Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3())->Remove();
  seat->SetPosition(hkvVec3(7, 5, 6));
  tick.emit(0.016f);
  EXPECT_TRUE(bodyAt(7.0f)) << "another object's deletion";

  // Removing the room object takes the seat out with it; the four new entities may take the freed
  // address, and the figure must still let go.
  roomObject->Remove();
  for (int i = 0; i < 4; ++i) Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(9, 9, 9));
  tick.emit(0.016f);
  EXPECT_EQ(figure->followObject(), nullptr);
  EXPECT_TRUE(bodyAt(7.0f)) << "stays where the seat left it";
  crew.needs.setTargetActivity(nullptr);
}

// Footsteps of a figure nobody sees (docked, another camera view) must stay silent; the sound is
// made once per animation event and reused.
TEST_F(ComponentFixture, AHiddenFigurePlaysNoAnimationSounds) {
  OrvantaTest::TestHome home;
  VFmodManager& fmod = VFmodManager::GlobalManager();
  fmod.Reset();
  // A minimal project with one category and the footstep event, written into the temporary home
  // and found through the search path.
  OrvantaTest::writeFile(home.path() + "data/audio/audio.fmodproject",
                         "category sfx 1.0\nevent ship/characters/footstep sfx\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  ASSERT_TRUE(fmod.LoadEventProject(Game::FMOD_PROJECT_PATH));
  attach();
  const int footstep = Vision::Animation.GetEventId("footstep");
  const auto step = [&] {
    // The animation event id travels as the message's first pointer-sized argument.
    figure->MessageFunction(VIS_MSG_EVENT, reinterpret_cast<void*>(static_cast<std::intptr_t>(footstep)), nullptr);
  };

  figure->setVisibleMask(0);
  // Hidden: no event object is made at all, not just a silent one.
  step();
  EXPECT_TRUE(fmod.GetEvents().empty());
  figure->setVisibleMask(CharacterComponent::ShownMask);
  step();
  ASSERT_EQ(fmod.GetEvents().size(), 1u);
  VFmodEvent* sound = fmod.GetEvents()[0];
  EXPECT_EQ(sound->GetEventName(), "ship/characters/footstep");
  EXPECT_TRUE(sound->IsPlaying());
  sound->Stop();
  figure->setVisibleMask(0);
  // A hidden step leaves the stopped event stopped; the shown step after it restarts that same
  // event, so the event list stays at one.
  step();
  EXPECT_FALSE(sound->IsPlaying());
  figure->setVisibleMask(CharacterComponent::ShownMask);
  step();
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_EQ(fmod.GetEvents().size(), 1u);

  // Global managers are reset so later tests start without this project, its events or the
  // footstep id.
  Vision::Game.RemoveAllObjects();
  fmod.Reset();
  Vision::Animation.Reset();
  Vision::File.RemoveAllSearchPaths();
}

// A figure whose body is drawn by a character pass with the two light constants, and by a pass of
// another library that it keeps shared.
// Its own model name: the model manager keeps a model loaded under a name by an earlier test.
struct LitFigureFixture : ComponentFixture {
  LitFigureFixture() {
    // The characters library's pass declares the two pixel constants the highlight test reads; the
    // other library's pass has none.
    OrvantaTest::writeFile(home.path() + "data/shaders/characters_ship.ShaderLib",
                           "vshaderlib 1\neffect skin\n  pass lit ps=diffMultiply,lightmapMultiply\n");
    OrvantaTest::writeFile(home.path() + "data/shaders/other.ShaderLib", "vshaderlib 1\neffect glass\n  pass main\n");
    OrvantaTest::writeFile(home.path() + "data/models/lit_figure.model",
                           "vmodel 1\nlibrary shaders/characters_ship.ShaderLib\nsurface name=skin effect=skin\n"
                           "library shaders/other.ShaderLib\nsurface name=visor effect=glass\n");
    Vision::File.AddSearchPath((home.path() + "data").c_str());
    body->SetModelFile("models/lit_figure.model");
    // Draw call 1's pass, the other library's, is taken before attach so the tests can show it was
    // left shared.
    shared = body->GetActiveShaderSet()->GetDrawCall(1).pass;
    attach();
  }
  ~LitFigureFixture() override {
    Vision::Game.RemoveAllObjects();
    // Purging models and shaders keeps these files' resources from lasting into other tests.
    VisModelManager_cl::GlobalManager().PurgeAll();
    Vision::Shaders.PurgeAll();
    Vision::File.RemoveAllSearchPaths();
  }
  std::array<float, 4> constant(const char* name) const {
    std::array<float, 4> v{};
    // Read from the first copied pass, the one the figure owns.
    EXPECT_TRUE(figure->copiedPasses().at(0).pass->GetPixelConstantByName(name, v));
    return v;
  }
  static void expectBytes(const std::array<float, 4>& v, float r, float g, float b, float a) {
    // Constants hold 0..1 floats; scaling by 255 lets the expectations be written as byte values.
    EXPECT_NEAR(v[0] * 255.0f, r, 0.01f);
    EXPECT_NEAR(v[1] * 255.0f, g, 0.01f);
    EXPECT_NEAR(v[2] * 255.0f, b, 0.01f);
    EXPECT_NEAR(v[3] * 255.0f, a, 0.01f);
  }

  OrvantaTest::TestHome home;
  VCompiledShaderPassPtr shared;
};

TEST_F(LitFigureFixture, OnlyCharacterPassesAreCopied) {
  ASSERT_EQ(figure->copiedPasses().size(), 1u);
  VisShaderSet_cl* set = body->GetActiveShaderSet();
  // Draw call 0 now uses the figure's copy, draw call 1 still the shared pass.
  EXPECT_EQ(set->GetDrawCall(0).pass.get(), figure->copiedPasses()[0].pass.get());
  EXPECT_EQ(set->GetDrawCall(1).pass.get(), shared.get());
}

TEST_F(LitFigureFixture, UnhighlightedFigureShowsTheRoomLightAndAHighlightFadesOverSevenAndAHalfSeconds) {
  // The colours are laid out with alpha in the top byte: 0x80402010 reads back as r 0x40, g 0x20,
  // b 0x10, a 0x80.
  figure->setBaseColours(0x80402010u, 0x11223344u);
  tick.emit(0.0f);
  expectBytes(constant("diffMultiply"), 0x40, 0x20, 0x10, 0x80);
  expectBytes(constant("lightmapMultiply"), 0x22, 0x33, 0x44, 0x11);

  // Base colours at zero so the highlight alone shows in the constants.
  figure->setBaseColours(0, 0);
  figure->highlight();
  tick.emit(0.0f);
  expectBytes(constant("diffMultiply"), 100, 100, 255, 100);
  expectBytes(constant("lightmapMultiply"), 255, 255, 255, 50);
  // Half of 7.5 s: 255 × 0.5 = 127.5 truncates to 127, and 100 halves to 50.
  tick.emit(3.75f);
  expectBytes(constant("diffMultiply"), 50, 50, 127, 50);
  expectBytes(constant("lightmapMultiply"), 127, 127, 127, 25);
  // The full 7.5 s: the highlight is gone and only the zero base remains.
  tick.emit(3.75f);
  expectBytes(constant("diffMultiply"), 0, 0, 0, 0);
}

TEST_F(LitFigureFixture, LostShadersAreDroppedAndTakenBackWithTheDevice) {
  // Invalidation drops the programs from the figure's copied pass too, and rebuilding puts them
  // back.
  Vision::Shaders.InvalidateShaders();
  EXPECT_FALSE(figure->copiedPasses()[0].pass->HasShaderPrograms());
  Vision::Shaders.RebuildShaders();
  EXPECT_TRUE(figure->copiedPasses()[0].pass->HasShaderPrograms());
}

TEST(CharacterComponentColours, HighlightBlendsEachByteAndTruncates) {
  struct Case {
    std::uint32_t base, highlight;
    float v;
    std::uint32_t expected;
  };
  // Each byte is blended on its own: 0x64 (100) at 0.5 gives 0x32 (50), 0xFF gives 127.5 truncated
  // to 0x7F, 0.0 keeps the base and 2.0 is clamped to the highlight.
  const Case cases[] = {
      {0x00000000u, 0x646464FFu, 1.0f, 0x646464FFu},
      {0x00000000u, 0x646464FFu, 0.5f, 0x3232327Fu},  // 50 and 127
      {0x00000000u, 0x32FFFFFFu, 0.5f, 0x197F7F7Fu},
      {0x10203040u, 0x646464FFu, 0.0f, 0x10203040u},
      {0x10203040u, 0x646464FFu, 2.0f, 0x646464FFu},  // clamped
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharacterComponent::blendColour(c.base, c.highlight, c.v), c.expected) << std::hex << c.expected;
}

}  // namespace
