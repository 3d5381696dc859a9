// The input manager over real engine frames: pointer signals from mouse and touch, the interface
// hit test, wheel and pinch zoom, tooltips, the movie's cursor, the drawn cursor and the solar pick.
#include "host/Game.h"
#include "host/InputManager.h"
#include "host/VisionSignals.h"

#include "Platform/engine/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::QuillBase::Callback;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateMachine;

namespace {

// Rounds to three decimals before printing with %g, so float noise does not reach the log. For
// example, 0.0750001 prints as 0.075 and 504.0 prints as 504.
std::string fmt(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::round(v * 1000.0f) / 1000.0f);
  return text;
}

// Turns each input signal into a line of text so a whole frame's output can be compared at once.
// Moves are logged only when withMoves is set, because the pointer reports a move on every frame.
struct Recorder {
  std::vector<std::string> log;
  bool withMoves = false;
  std::string pos(InputEvent* e) { return fmt(e->x) + "," + fmt(e->y); }
  void onMove(InputEvent* e) {
    if (withMoves) log.push_back("move " + pos(e));
  }
  void onDrag(InputEvent* e) { log.push_back("drag " + pos(e) + " by " + fmt(e->dx) + "," + fmt(e->dy)); }
  void onZoom(float amount, float x, float y) { log.push_back("zoom " + fmt(amount) + " " + fmt(x) + "," + fmt(y)); }
  void onClick(InputEvent* e) { log.push_back("click " + pos(e)); }
  void onPress(InputEvent* e) { log.push_back("press " + pos(e)); }
  void onRelease(InputEvent* e) { log.push_back("release " + pos(e)); }
  // A picked object is named by its offset into planetIds or markerIds. FakeSolarScene hands out
  // the address of element i, so the log shows planet i or marker i.
  void onPlanet(Planet* p) { log.push_back("planet " + std::to_string(reinterpret_cast<char*>(p) - planetIds)); }
  void onMarker(SolarTravellerMarker* m) {
    log.push_back("marker " + std::to_string(reinterpret_cast<char*>(m) - markerIds));
  }
  // Stand-ins for the scene objects: only their addresses are passed around.
  char planetIds[8] = {};
  char markerIds[8] = {};
};

// A solar map and a marker pool with objects on the plane; nearest strictly inside the radius.
struct FakeSolarScene {
  struct Object {
    float x, y;
  };
  std::vector<Object> planets, markers;
  Recorder* recorder = nullptr;
  // Returns the index of the closest object whose squared distance is strictly below the radius
  // squared, or -1 if there is none. On a tie the earlier index wins. With radius 2500, an object
  // exactly 2500 away is not found.
  static int nearest(const std::vector<Object>& objects, float radius, float x, float y) {
    int best = -1;
    float bestDistance = radius * radius;
    for (size_t i = 0; i < objects.size(); ++i) {
      float d = (objects[i].x - x) * (objects[i].x - x) + (objects[i].y - y) * (objects[i].y - y);
      if (d < bestDistance) best = static_cast<int>(i), bestDistance = d;
    }
    return best;
  }
  // Maps the index to the address of the matching slot in the recorder. recorder must be set
  // first, and only the eight slots of the id array can be named.
  Planet* findPlanet(float radius, float x, float y) {
    int i = nearest(planets, radius, x, y);
    return i < 0 ? nullptr : reinterpret_cast<Planet*>(&recorder->planetIds[i]);
  }
  SolarTravellerMarker* findMarker(float radius, float x, float y) {
    int i = nearest(markers, radius, x, y);
    return i < 0 ? nullptr : reinterpret_cast<SolarTravellerMarker*>(&recorder->markerIds[i]);
  }
};

// Each test gets a fresh input manager driven by engine frames of a fixed 16 ms. The video is
// brought up for the test and shut down afterwards only if it was down before.
struct InputFixture : ::testing::Test {
  // Read when the fixture is constructed, before SetUp starts the video, so TearDown knows whether
  // to shut it down again.
  bool videoWasUp = Vision::Video.IsInitialized();
  VisionSignals bridge;
  std::unique_ptr<InputManager> input;
  Recorder rec;
  Callback<void (*)(float)> updateCallback;
  Callback<void (*)(InputEvent*)> move, drag, click, press, release;
  Callback<void (*)(float, float, float)> zoom;
  Callback<void (*)(Planet*)> planet;
  Callback<void (*)(SolarTravellerMarker*)> marker;
  VMouse& mouse = VInputManager::GetMouse();
  VMultiTouchInput& touch = VInputManager::GetMultiTouchInput();

  void SetUp() override {
    // Devices and the movie cursor are reset first, so buttons, positions or wheel steps left by
    // an earlier test cannot show up in this test's first frame.
    VInputManager::ResetAll();
    VScaleformManager::GlobalManager().ResetCursor();
    Vision::Video.Init();
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    // With a fixed step, every frame advances the clock by the same 0.016, so behaviour that
    // depends on frame counts is repeatable.
    VEngineClock::SetFixedStep(0.016);
    VEngineClock::Reset();
    create();
  }
  void TearDown() override {
    // The manager goes first, before the search paths, clock and devices it was using are reset.
    input.reset();
    Vision::File.RemoveAllSearchPaths();
    VEngineClock::SetFixedStep(0.0);
    VInputManager::ResetAll();
    VScaleformManager::GlobalManager().ResetCursor();
    if (!videoWasUp) Vision::Video.DeInit();
  }
  // As the system manager wires it: update first among the frame's listeners.
  void create() {
    // create() is also called again by touch tests. The unique_ptr then destroys the old manager,
    // and the callbacks are bound to the new one.
    input = std::make_unique<InputManager>();
    // The manager's update is hooked to the scene-begin signal, so every engine frame runs it once
    // before the frame's other listeners.
    updateCallback.bind<&InputManager::update>(input.get());
    Game::UpdateSceneBeginSignal.connect(updateCallback);
    move.bind<&Recorder::onMove>(&rec);
    drag.bind<&Recorder::onDrag>(&rec);
    click.bind<&Recorder::onClick>(&rec);
    press.bind<&Recorder::onPress>(&rec);
    release.bind<&Recorder::onRelease>(&rec);
    zoom.bind<&Recorder::onZoom>(&rec);
    planet.bind<&Recorder::onPlanet>(&rec);
    marker.bind<&Recorder::onMarker>(&rec);
    input->mMoveSignal.connect(move);
    input->mDragSignal.connect(drag);
    input->mClickSignal.connect(click);
    input->mPressSignal.connect(press);
    input->mReleaseSignal.connect(release);
    input->mZoomSignal.connect(zoom);
    input->mPlanetPickedSignal.connect(planet);
    input->mTravellerPickedSignal.connect(marker);
  }
  // Clears the log, runs one engine frame, and returns only what that frame recorded.
  std::vector<std::string> frame() {
    rec.log.clear();
    VisionRunFrame();
    return rec.log;
  }
  using Log = std::vector<std::string>;
};

// A movie whose interface covers the screen's left 200 pixels.
VScaleformMovieInstancePtr movieWithPanelOnTheLeft() {
  // The answer is true only for a call with two arguments whose x is below 200. The y coordinate
  // never matters.
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  movie->SetFunctionAnswer("_root.guiManager.isGUIElementAtPos", [](const VScaleformValue* args, unsigned count) {
    return VScaleformValue(count == 2 && args[0].GetNumber() < 200.0f);
  });
  return movie;
}

// A release after 4 pixels of travel still clicks, while 6 pixels only releases. Both cases report
// drags while the button is held.
TEST_F(InputFixture, ShortPressClicksLongerOneOnlyDrags) {
  struct Case {
    float distance;
    std::vector<std::string> release;
  } cases[] = {
      {4.0f, {"click 504,300", "release 504,300"}},
      {6.0f, {"release 506,300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    mouse.SetPosition(500, 300);
    mouse.SetButton(0, true);
    EXPECT_EQ(frame(), (Log{"press 500,300"}));
    // Dragging starts the frame after the press, also without movement.
    EXPECT_EQ(frame(), (Log{"drag 500,300 by 0,0"}));
    mouse.SetPosition(500 + c.distance, 300);
    EXPECT_EQ(frame(), (Log{"drag " + fmt(500 + c.distance) + ",300 by " + fmt(c.distance) + ",0"}));
    mouse.SetButton(0, false);
    EXPECT_EQ(frame(), c.release);
    // After each release nothing is pressed or dragging, so the next case starts from a clean
    // state.
    EXPECT_FALSE(input->isPressed());
    EXPECT_FALSE(input->isDragging());
  }
}

// Button 1 presses and clicks just like button 0. Within one frame the move line comes after
// press, and after click and release.
TEST_F(InputFixture, EitherMouseButtonPressesAndThePointerMovesEveryFrame) {
  rec.withMoves = true;
  mouse.SetPosition(10, 20);
  EXPECT_EQ(frame(), (Log{"move 10,20"}));
  EXPECT_EQ(frame(), (Log{"move 10,20"}));
  mouse.SetButton(1, true);
  EXPECT_EQ(frame(), (Log{"press 10,20", "move 10,20"}));
  mouse.SetButton(1, false);
  EXPECT_EQ(frame(), (Log{"click 10,20", "release 10,20", "move 10,20"}));
}

// A press inside the 200-pixel panel reports press and release only. The drag out to x 400 is
// silent.
TEST_F(InputFixture, PressOverTheInterfaceNeitherDragsNorClicks) {
  input->setMovie(movieWithPanelOnTheLeft().get());
  mouse.SetPosition(100, 300);
  mouse.SetButton(0, true);
  EXPECT_EQ(frame(), (Log{"press 100,300"}));
  mouse.SetPosition(400, 300);
  EXPECT_EQ(frame(), Log{});
  mouse.SetPosition(100, 300);
  mouse.SetButton(0, false);
  EXPECT_EQ(frame(), (Log{"release 100,300"}));
  // A press outside that is released over the interface still clicks: the press position counts.
  mouse.SetPosition(202, 300);
  mouse.SetButton(0, true);
  frame();
  mouse.SetPosition(198, 300);
  mouse.SetButton(0, false);
  // x 202 is just outside the panel and 198 just inside it. The click is reported at the release
  // position.
  EXPECT_EQ(frame(), (Log{"click 198,300", "release 198,300"}));
}

// With no movie, or with a movie whose answer is not a bool, isOverGui returns the last bool sent
// through isMouseOver. A bool answer from the movie decides on its own.
TEST_F(InputFixture, InterfaceHitTestFallsBackToTheMoviesLastMouseOverCall) {
  struct Case {
    const char* name;
    bool withMovie;
    const char* answer;  // what isGUIElementAtPos answers; null = no answer (undefined)
    bool overGui;
  } cases[] = {
      {"no movie: the last isMouseOver", false, nullptr, true},
      {"movie without a bool answer", true, nullptr, true},
      {"movie answers a number", true, "1", true},
      {"the movie's answer wins", true, "false", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VScaleformMovieInstancePtr movie;
    if (c.withMovie) {
      movie = new VScaleformMovieInstance("m.gfx", 1280, 720);
      if (c.answer) {
        std::vector<VScaleformValue> values;
        std::string error;
        // Answers are written as text and parsed into values, so one table can hold a bool, a
        // number or no answer at all.
        ASSERT_TRUE(VScaleformValue::ParseList(c.answer, values, error));
        movie->SetFunctionAnswer("_root.guiManager.isGUIElementAtPos",
                                 [v = values[0]](const VScaleformValue*, unsigned) { return v; });
      }
    }
    input->setMovie(movie.get());
    VScaleformValue yes(true);
    // true is sent before asking, so the fallback cases have a true to fall back on.
    VScaleformManager::GlobalManager().ExternalCall("isMouseOver", {yes});
    EXPECT_EQ(input->isOverGui(5, 5), c.overGui);
    if (movie) {
      ASSERT_FALSE(movie->GetInvokes().empty());
      EXPECT_EQ(movie->GetInvokes().back().path, "_root.guiManager.isGUIElementAtPos");
      // The hit test passes the queried x and y to the movie as two numbers.
      EXPECT_EQ(movie->GetInvokes().back().args, (std::vector<VScaleformValue>{VScaleformValue(5.0f), VScaleformValue(5.0f)}));
    }
    // false is sent next, and the call with no argument must not change it. The no-movie case then
    // reads false.
    VScaleformValue no(false);
    VScaleformManager::GlobalManager().ExternalCall("isMouseOver", {no});
    VScaleformManager::GlobalManager().ExternalCall("isMouseOver", {});  // no bool: ignored
    if (!c.withMovie) {
      EXPECT_FALSE(input->isOverGui(5, 5));
    }
  }
  // Each case's movie goes away at the end of its loop pass, so the manager is detached from any
  // movie before the test ends.
  input->setMovie(nullptr);
}

// One wheel step zooms by 0.075, so scrolling -2 gives -0.15. Each step is used once, and over the
// panel the wheel zooms nothing. The centre 340,300 is what the manager derives from the pointer
// at 300,60.
TEST_F(InputFixture, WheelZoomsTowardsThePointerUnlessOverTheInterface) {
  input->setMovie(movieWithPanelOnTheLeft().get());
  mouse.SetPosition(300, 60);
  mouse.Scroll(1);
  EXPECT_EQ(frame(), (Log{"zoom 0.075 340,300"}));
  EXPECT_EQ(frame(), Log{});  // the step is spent
  mouse.Scroll(-2);
  EXPECT_EQ(frame(), (Log{"zoom -0.15 340,300"}));
  mouse.SetPosition(100, 60);
  mouse.Scroll(1);
  EXPECT_EQ(frame(), Log{});
  // The movie's cursor still hears the wheel.
  EXPECT_EQ(VScaleformManager::GlobalManager().GetCursorWheelDelta(), 1.0f);
}

// Two touches start a pinch, reported as zoom. The amount is twice the change in distance between
// the fingers divided by the screen diagonal, so moving 20 pixels further apart gives 40 over the
// diagonal.
TEST_F(InputFixture, TwoFingersPinchOneFingerDrags) {
  touch.SetDeviceAvailable(true);
  create();  // the touch screen is enabled when the device is there at construction
  ASSERT_TRUE(touch.IsEnabled());
  // 1280 by 720 gives a diagonal of about 1468.6, so the 20-pixel spread zooms by about 0.0272.
  const float diagonal = std::hypot(1280.0f, 720.0f);
  EXPECT_FLOAT_EQ(input->getTouch().screenDiagonal, diagonal);

  touch.SetTouch(0, 600, 300);
  // Touch ids need not be consecutive: ids 0 and 3 make the two fingers.
  touch.SetTouch(3, 700, 300);
  EXPECT_EQ(frame(), (Log{"zoom 0 -10,60"}));
  touch.SetTouch(3, 720, 300);  // 20 pixels further apart
  EXPECT_EQ(frame(), (Log{"zoom " + fmt(40.0f / diagonal) + " -20,60"}));
  EXPECT_EQ(input->getTouch().state, QuillMultiTouchInput::TwoFingers);

  touch.ReleaseTouch(3);  // lifting the second finger ends the pinch ...
  EXPECT_EQ(frame(), Log{});
  EXPECT_EQ(frame(), (Log{"press 600,300"}));  // ... and the remaining one presses on the next frame
  touch.SetTouch(0, 610, 295);
  EXPECT_EQ(frame(), (Log{"drag 610,295 by 10,-5"}));
  touch.ReleaseTouch(0);
  EXPECT_EQ(frame(), (Log{"release 610,295"}));
  // Lifting the last finger releases at its final position and puts the touch state back to Idle.
  EXPECT_EQ(input->getTouch().state, QuillMultiTouchInput::Idle);
}

// Without the device at construction the touch screen is never enabled, and touches produce no
// signal and no state change.
TEST_F(InputFixture, TouchScreenIsLeftAloneWithoutTheDevice) {
  EXPECT_FALSE(touch.IsEnabled());
  touch.SetTouch(0, 50, 50);
  EXPECT_EQ(frame(), Log{});
  EXPECT_EQ(input->getTouch().state, QuillMultiTouchInput::Idle);
}

// The hide is measured as a straight-line distance from 400,400, where the tooltip was shown. 6,8
// away is exactly 10 and keeps it, 7,8 away is about 10.6 and hides it, and the hide is sent only
// once.
TEST_F(InputFixture, TooltipHidesOncePointerLeavesTenPixels) {
  VScaleformMovieInstancePtr movie = movieWithPanelOnTheLeft();
  input->setMovie(movie.get());
  mouse.SetPosition(400, 400);
  frame();
  // The movie's ShowTooltip call is what marks the tooltip as shown.
  VScaleformManager::GlobalManager().ExternalCall("ShowTooltip", {});
  EXPECT_TRUE(input->isTooltipShown());
  auto hides = [&] {
    // Counts the hideTooltip calls recorded in the movie's invoke list.
    int n = 0;
    for (const auto& call : movie->GetInvokes()) n += call.path == "_root.guiManager.hideTooltip";
    return n;
  };
  mouse.SetPosition(406, 408);  // exactly 10 pixels away: stays
  frame();
  EXPECT_EQ(hides(), 0);
  mouse.SetPosition(407, 408);
  frame();
  EXPECT_EQ(hides(), 1);
  EXPECT_FALSE(input->isTooltipShown());
  mouse.SetPosition(500, 500);
  frame();
  EXPECT_EQ(hides(), 1);
}

// While the manager lives, the movies get the cursor position and both buttons from it in absolute
// coordinates. Destroying it gives cursor input back to the movies.
TEST_F(InputFixture, MoviesCursorFollowsThePointerUntilTheInputManagerEnds) {
  VScaleformManager& movies = VScaleformManager::GlobalManager();
  EXPECT_TRUE(movies.IsAbsoluteCursorPositioning());
  EXPECT_FALSE(movies.GetHandleCursorInput());
  mouse.SetPosition(50, 60);
  mouse.SetButton(1, true);
  frame();
  float x = 0, y = 0;
  movies.GetCursorPos(x, y);
  EXPECT_EQ(x, 50.0f);
  EXPECT_EQ(y, 60.0f);
  EXPECT_TRUE(movies.IsCursorPrimaryDown());
  EXPECT_TRUE(movies.IsCursorSecondaryDown());

  // Without the game's input the movies take the mouse themselves again.
  input.reset();
  EXPECT_FALSE(movies.IsAbsoluteCursorPositioning());
  EXPECT_TRUE(movies.GetHandleCursorInput());
  mouse.SetPosition(70, 80);
  movies.GetCursorPos(x, y);
  EXPECT_EQ(x, 70.0f);
}

// Once setCursorDrawing(true) is called, the cursor is drawn as one 32 by 32 quad with its
// top-left at the pointer, covering the whole texture.
TEST_F(InputFixture, DrawnCursorOnlyWhileRegistered) {
  EXPECT_FALSE(input->isCursorDrawing());
  mouse.SetPosition(300, 200);
  frame();
  EXPECT_TRUE(Vision::Renderer2D.GetLastFrameQuads().empty());
  input->setCursorDrawing(true);
  frame();
  ASSERT_EQ(Vision::Renderer2D.GetLastFrameQuads().size(), 1u);
  const VOverlayQuad& q = Vision::Renderer2D.GetLastFrameQuads()[0];
  EXPECT_EQ(q.texture, "textures/general/cursor.tga");
  EXPECT_EQ((std::vector<float>{q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1}),
            (std::vector<float>{300, 200, 332, 232, 0, 0, 1, 1}));
  // The update callback is cut before the reset, so the frame below does not call into a manager
  // that no longer exists.
  updateCallback.disconnectAll();
  input.reset();  // the destructor takes the drawing off the render hook
  VisionRunFrame();
  EXPECT_TRUE(Vision::Renderer2D.GetLastFrameQuads().empty());
}

// Each trigger index is read straight from the input map. Keys and pad controls are used by their
// raw codes.
TEST_F(InputFixture, CameraTriggersReadKeyboardAndPad) {
  VInputManager::GetKeyboard().SetKeyDown(157, true);
  EXPECT_EQ(input->getInputMap().GetTrigger(1), 1.0f);
  VInputManager::GetPad(0).SetControlValue(8, 0.2f);  // inside the dead zone
  // 0.2 falls inside the dead zone and reads 0, while 0.6 comes through unchanged rather than
  // rescaled.
  EXPECT_EQ(input->getInputMap().GetTrigger(2), 0.0f);
  VInputManager::GetPad(0).SetControlValue(8, 0.6f);
  EXPECT_FLOAT_EQ(input->getInputMap().GetTrigger(2), 0.6f);
  VInputManager::GetPad(0).SetControlValue(26, 0.1f);  // zoom controls have no dead zone
  EXPECT_FLOAT_EQ(input->getInputMap().GetTrigger(5), 0.1f);
  VInputManager::GetKeyboard().SetKeyDown(137, true);
  EXPECT_EQ(input->getInputMap().GetTrigger(6), 1.0f);
}

// A click in the solar view picks in this order: a near planet, then a near marker, then a far
// planet, then a far marker. Nothing is picked at 2500 or beyond. In the third case a marker
// exactly 1000 away counts as far.
TEST_F(InputFixture, SolarViewClickPicksPlanetsBeforeMarkersNearBeforeFar) {
  VisContextCamera_cl* camera = VisRenderer_cl::GetMainRenderContext()->GetCamera();
  camera->Set({0, 0, 10000}, {0, 0, -1}, {0, 1, 0}, 60.0f);
  GameStateMachine states;
  FakeSolarScene scene;
  scene.recorder = &rec;
  SolarViewPickSource source;
  source.states = &states;
  source.findNearestPlanet = decltype(source.findNearestPlanet)::bind<&FakeSolarScene::findPlanet>(&scene);
  source.findNearestMarker = decltype(source.findNearestMarker)::bind<&FakeSolarScene::findMarker>(&scene);
  input->setSolarViewPickSource(&source);
  struct Case {
    const char* name;
    std::vector<FakeSolarScene::Object> planets, markers;
    bool solarView;
    const char* picked;  // null = nothing
  } cases[] = {
      {"near planet beats near marker", {{2000, 0}, {0, 999}}, {{10, 0}}, true, "planet 1"},
      {"near marker beats far planet", {{0, 1500}}, {{0, 900}}, true, "marker 0"},
      {"far planet beats far marker", {{0, 2400}}, {{0, 2300}, {0, 1000}}, true, "planet 0"},
      {"far marker", {{0, 2500}}, {{2499, 0}}, true, "marker 0"},
      {"nothing within 2500", {{2500, 0}}, {{0, -2600}}, true, ""},
      {"not in the solar view", {{0, 0}}, {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.planets = c.planets;
    scene.markers = c.markers;
    // The state is cleared in each case, so the solar-view flag is set only where the case asks
    // for it.
    states.current = {};
    if (c.solarView) states.current.set(GameState::SolarView);
    mouse.SetPosition(640, 360);  // the screen's centre looks straight down at the origin
    mouse.SetButton(0, true);
    frame();
    mouse.SetButton(0, false);
    Log expected{"click 640,360"};
    // An empty picked string adds no pick line. A pick always comes between click and release.
    if (*c.picked) expected.push_back(c.picked);
    expected.push_back("release 640,360");
    EXPECT_EQ(frame(), expected);
  }
  // A drag's release picks nothing.
  states.current.set(GameState::SolarView);
  scene.planets = {{0, 0}};
  mouse.SetButton(0, true);
  frame();
  // Moving 60 pixels while held turns the gesture into a drag, so the release neither clicks nor
  // picks.
  mouse.SetPosition(700, 360);
  frame();
  mouse.SetButton(0, false);
  EXPECT_EQ(frame(), (Log{"release 700,360"}));
  // Without a running game the click stays a plain click.
  input->setSolarViewPickSource(nullptr);
  mouse.SetButton(0, true);
  frame();
  mouse.SetButton(0, false);
  EXPECT_EQ(frame(), (Log{"click 700,360", "release 700,360"}));
  // The camera is set back to 1000 above the origin looking down, the same pose the next test
  // leaves behind.
  camera->Set({0, 0, 1000}, {0, 0, -1}, {0, 1, 0}, 60.0f);
}

// The hit point keeps the camera's x offset of 100, so it lands on planet 1 at 100,1000 and not on
// the planet below.
TEST_F(InputFixture, PickAwayFromTheCameraOffsetsTheHitPoint) {
  // Camera 1000 above the plane with a 90 degree view: the top edge's centre hits y = +1000.
  VisContextCamera_cl* camera = VisRenderer_cl::GetMainRenderContext()->GetCamera();
  camera->Set({100, 0, 1000}, {0, 0, -1}, {0, 1, 0}, 90.0f);
  GameStateMachine states;
  states.current.set(GameState::SolarView);
  FakeSolarScene scene;
  scene.recorder = &rec;
  scene.planets = {{100, -1000}, {100, 1000}};
  // The marker finder is left unbound, and the pick still works with planets alone.
  SolarViewPickSource source{&states, {}, {}};
  source.findNearestPlanet = decltype(source.findNearestPlanet)::bind<&FakeSolarScene::findPlanet>(&scene);
  input->setSolarViewPickSource(&source);
  mouse.SetPosition(640, 0);
  mouse.SetButton(0, true);
  frame();
  mouse.SetButton(0, false);
  EXPECT_EQ(frame(), (Log{"click 640,0", "planet 1", "release 640,0"}));
  // Looking away from the plane: no hit, no pick.
  camera->Set({0, 0, 1000}, {0, 0, 1}, {0, 1, 0}, 60.0f);
  mouse.SetButton(0, true);
  frame();
  mouse.SetButton(0, false);
  EXPECT_EQ(frame(), (Log{"click 640,0", "release 640,0"}));
  camera->Set({0, 0, 1000}, {0, 0, -1}, {0, 1, 0}, 60.0f);
}

// If the video is down when the manager is built, the diagonal is stored as 0 and stays 0 after
// the video comes back. A pinch then still enters the two-finger state but emits no zoom instead
// of dividing by it.
TEST_F(InputFixture, PinchWithoutAScreenSizeAtStartUpDoesNotZoom) {
  Vision::Video.DeInit();
  touch.SetDeviceAvailable(true);
  create();
  Vision::Video.Init();
  ASSERT_EQ(input->getTouch().screenDiagonal, 0.0f);
  touch.SetTouch(0, 600, 300);
  touch.SetTouch(1, 700, 300);
  frame();
  touch.SetTouch(1, 720, 300);
  EXPECT_EQ(frame(), Log{});  // not an infinite step
  EXPECT_EQ(input->getTouch().state, QuillMultiTouchInput::TwoFingers);
}

}  // namespace
