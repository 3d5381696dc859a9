// Input devices, their script form, the movie's cursor, overlay drawing, textures and the camera's
// rays.
#include "Platform/engine/Sky.h"
#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>

using OrvantaTest::TestHome;

namespace {
// Input devices are process-wide, so they are reset before and after each test. The global movie
// manager's cursor is reset too, because the cursor test changes how it handles input.
struct DeviceFixture : ::testing::Test {
  void SetUp() override { VInputManager::ResetAll(); }
  void TearDown() override {
    VInputManager::ResetAll();
    VScaleformManager::GlobalManager().ResetCursor();
  }
};

// With single hit on, IsPressed answers true only on the first query of each press, while other
// keys answer true on every query. Releasing and pressing the key again re-arms it, and turning
// single hit off reports the held key again.
TEST_F(DeviceFixture, SingleHitKeysAnswerOncePerPress) {
  VisKey_cl& keys = Vision::Key;
  keys.SetSingleHit(0x4c, 1);
  keys.SetKeyDown(0x4c, true);
  keys.SetKeyDown(0x41, true);
  EXPECT_TRUE(keys.IsPressed(0x4c));
  EXPECT_FALSE(keys.IsPressed(0x4c));
  EXPECT_TRUE(keys.IsPressed(0x41));
  EXPECT_TRUE(keys.IsPressed(0x41));
  keys.SetKeyDown(0x4c, false);
  EXPECT_FALSE(keys.IsPressed(0x4c));
  keys.SetKeyDown(0x4c, true);
  EXPECT_TRUE(keys.IsPressed(0x4c));
  keys.SetSingleHit(0x4c, 0);
  EXPECT_TRUE(keys.IsPressed(0x4c));
  // 300 is above the 0-255 range the script form accepts and reads as not pressed.
  EXPECT_FALSE(keys.IsPressed(300));
}

// The moved flag and wheel delta last for the current frame only, while position and buttons
// survive the frame end.
TEST_F(DeviceFixture, MouseWheelAndMovedFlagLastUntilTheFrameEnds) {
  VMouse& mouse = VInputManager::GetMouse();
  mouse.SetPosition(0, 0);
  EXPECT_FALSE(mouse.HasMoved());  // already there
  mouse.SetPosition(3, 4);
  mouse.Scroll(1);
  mouse.Scroll(1);
  mouse.SetButton(1, true);
  EXPECT_TRUE(mouse.HasMoved());
  // Two scrolls of 1 in the same frame add up to 2.
  EXPECT_EQ(mouse.GetWheelDelta(), 2.0f);
  VisionRunFrame();  // the engine closes the frame's input after the scene update
  EXPECT_FALSE(mouse.HasMoved());
  EXPECT_EQ(mouse.GetWheelDelta(), 0.0f);
  EXPECT_EQ(mouse.GetX(), 3.0f);
  EXPECT_TRUE(mouse.IsButtonPressed(1));
  EXPECT_FALSE(mouse.IsButtonPressed(2));
}

// SetEnabled fails while no device is available, and touches set while disabled are dropped. Slots
// run from 0 to below MaxTouchPoints. Unplugging the device clears both the touches and the
// enabled state.
TEST_F(DeviceFixture, TouchScreenReportsOnlyWhileEnabled) {
  VMultiTouchInput& touch = VInputManager::GetMultiTouchInput();
  EXPECT_FALSE(touch.SetEnabled(true));  // no device
  touch.SetTouch(4, 10, 20);
  EXPECT_EQ(touch.GetNumberOfTouchPoints(), 0);
  EXPECT_FALSE(touch.IsActiveTouch(4));
  touch.SetDeviceAvailable(true);
  ASSERT_TRUE(touch.SetEnabled(true));
  touch.SetTouch(1, 5, 6);
  // Slots 4 and 1 are both down.
  EXPECT_EQ(touch.GetNumberOfTouchPoints(), 2);
  EXPECT_EQ(touch.GetTouchPointX(4), 10.0f);
  EXPECT_EQ(touch.GetTouchPointY(1), 6.0f);
  EXPECT_TRUE(touch.ReleaseTouch(4));
  EXPECT_EQ(touch.GetNumberOfTouchPoints(), 1);
  EXPECT_FALSE(touch.SetTouch(VMultiTouchInput::MaxTouchPoints, 0, 0));
  touch.SetDeviceAvailable(false);  // unplugged: touches and the enabled state go
  EXPECT_FALSE(touch.IsEnabled());
  touch.SetDeviceAvailable(true);
  touch.SetEnabled(true);
  EXPECT_EQ(touch.GetNumberOfTouchPoints(), 0);
}

// The map has 3 triggers (0-2) with 2 alternatives each, and MapTrigger returns the alternative
// used. GetTrigger takes the strongest alternative. The pad's 0.25 dead zone turns 0.24 into 0 and
// passes 0.5 unchanged, and the held key's 1.0 then beats 0.5.
TEST_F(DeviceFixture, InputMapTakesTheStrongestAlternativeOutsideItsDeadZone) {
  VInputMap map(3, 2);
  VGamepad& pad = VInputManager::GetPad(0);
  EXPECT_EQ(map.MapTrigger(1, Vision::Key, 40), 0);
  EXPECT_EQ(map.MapTrigger(1, pad, 7, VInputOptions{0.25f}), 1);
  EXPECT_EQ(map.MapTrigger(1, pad, 8), -1);  // both alternatives taken
  EXPECT_EQ(map.MapTrigger(3, pad, 8), -1);  // no such trigger
  EXPECT_EQ(map.GetTrigger(1), 0.0f);
  pad.SetControlValue(7, 0.24f);
  EXPECT_EQ(map.GetTrigger(1), 0.0f);
  pad.SetControlValue(7, 0.5f);
  EXPECT_EQ(map.GetTrigger(1), 0.5f);
  Vision::Key.SetKeyDown(40, true);
  EXPECT_EQ(map.GetTrigger(1), 1.0f);
  EXPECT_EQ(map.GetTrigger(0), 0.0f);  // unmapped
  EXPECT_EQ(map.GetTrigger(-1), 0.0f);
}

// A line is an event name followed by values, with surrounding spaces ignored, and fields an event
// does not use stay 0 or false. mouse-down with no value means button 0, wheel puts its amount in
// x, and touch events put the slot in index.
TEST_F(DeviceFixture, ScriptFormOfInputEvents) {
  using K = VInputEvent::Kind;
  struct Good {
    const char* text;
    K kind;
    int index;
    float x, y;
    bool on;
  } good[] = {
      {"mouse-move 640 360.5", K::MouseMove, 0, 640, 360.5f, false},
      {"mouse-down", K::MouseDown, 0, 0, 0, false},
      {"mouse-up 1", K::MouseUp, 1, 0, 0, false},
      {"wheel -2", K::Wheel, 0, -2, 0, false},
      {"key-down 157", K::KeyDown, 157, 0, 0, false},
      {"touch-move 9 1 2", K::TouchMove, 9, 1, 2, false},
      {"  touch-screen   on ", K::TouchScreen, 0, 0, 0, true},
  };
  for (const Good& g : good) {
    SCOPED_TRACE(g.text);
    VInputEvent e;
    std::string error;
    ASSERT_TRUE(VInputEvent::Parse(g.text, e, error)) << error;
    EXPECT_EQ(e.kind, g.kind);
    EXPECT_EQ(e.index, g.index);
    EXPECT_EQ(e.x, g.x);
    EXPECT_EQ(e.y, g.y);
    EXPECT_EQ(e.on, g.on);
  }
  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"", "input event expected"},
      {"click 1 2", "unknown input event \"click\""},
      {"mouse-move 1", "mouse-move takes 2 value(s)"},
      {"mouse-down 0 1", "mouse-down takes at most 1 value(s)"},
      {"mouse-down 2", "mouse buttons are 0 and 1"},
      {"wheel up", "expected a number, found \"up\""},
      {"key-down 256", "expected a whole number 0-255, found \"256\""},
      {"touch-up 10", "touch slots are 0-9"},
      {"touch-screen yes", "expected on or off, found \"yes\""},
  };
  // Each error names what was wrong: the count of values, the range, or the text that was found.
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    VInputEvent e;
    std::string error;
    EXPECT_FALSE(VInputEvent::Parse(b.text, e, error));
    EXPECT_EQ(error, b.error);
  }
}

// Slot 3 is pressed and then released, which leaves only slot 2. Although ResetAll leaves no
// device, the applied touch-screen on event still leaves the screen enabled.
TEST_F(DeviceFixture, AppliedEventsReachTheDevices) {
  for (const char* text : {"mouse-move 7 8", "mouse-down 1", "wheel 3", "key-down 65", "touch-screen on",
                           "touch-down 2 30 40", "touch-down 3 1 1", "touch-up 3"}) {
    VInputEvent e;
    std::string error;
    ASSERT_TRUE(VInputEvent::Parse(text, e, error)) << text;
    VInputManager::Apply(e);
  }
  const VMouse& mouse = VInputManager::GetMouse();
  EXPECT_EQ(mouse.GetX(), 7.0f);
  EXPECT_EQ(mouse.GetY(), 8.0f);
  EXPECT_TRUE(mouse.IsButtonPressed(1));
  EXPECT_EQ(mouse.GetWheelDelta(), 3.0f);
  EXPECT_TRUE(Vision::Key.IsPressed(65));
  const VMultiTouchInput& touch = VInputManager::GetMultiTouchInput();
  EXPECT_TRUE(touch.IsEnabled());
  EXPECT_EQ(touch.GetNumberOfTouchPoints(), 1);
  EXPECT_EQ(touch.GetTouchPointX(2), 30.0f);
}

// While the manager handles cursor input, the cursor mirrors the mouse and SetCursorPos is
// ignored. After the handoff, moves are relative, and the two moves of (5, 6) end at (10, 12),
// counted from zero rather than from the mouse's (11, 12). With absolute positioning the position
// is set directly, along with the wheel delta and both button flags.
TEST_F(DeviceFixture, MovieCursorFollowsTheMouseUntilTheGameTakesIt) {
  VScaleformManager& movies = VScaleformManager::GlobalManager();
  VInputManager::GetMouse().SetPosition(11, 12);
  movies.SetCursorPos(500, 500, 1, true, false);  // ignored while the manager handles the cursor
  float x = 0, y = 0;
  movies.GetCursorPos(x, y);
  EXPECT_EQ(x, 11.0f);
  EXPECT_EQ(y, 12.0f);
  movies.SetHandleCursorInput(false);
  movies.SetCursorPos(5, 6, 0, false, false);  // relative
  movies.SetCursorPos(5, 6, 0, false, false);
  movies.GetCursorPos(x, y);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(y, 12.0f);
  movies.SetAbsoluteCursorPositioning(true);
  movies.SetCursorPos(100, 200, -1, true, true);
  movies.GetCursorPos(x, y);
  EXPECT_EQ(x, 100.0f);
  EXPECT_EQ(y, 200.0f);
  EXPECT_EQ(movies.GetCursorWheelDelta(), -1.0f);
  EXPECT_TRUE(movies.IsCursorPrimaryDown());
  EXPECT_TRUE(movies.IsCursorSecondaryDown());
}

// Invoke gives undefined until an answer is set for that path. The answer gets n = 2 and a[0] = 3,
// which makes 5. Passing nullptr removes the answer, and all four invokes are recorded, answered
// or not.
TEST(MovieFunctions, AnswerWhatATestGivesThemAndAreStillRecorded) {
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("m.gfx", 10, 10));
  VScaleformValue args[2] = {VScaleformValue(3.0f), VScaleformValue(4.0f)};
  EXPECT_TRUE(movie->Invoke("_root.f", args, 2).IsUndefined());
  movie->SetFunctionAnswer("_root.f", [](const VScaleformValue* a, unsigned n) {
    return VScaleformValue(static_cast<int>(n) + static_cast<int>(a[0].GetNumber()));
  });
  EXPECT_EQ(movie->Invoke("_root.f", args, 2).GetInt(), 5);
  EXPECT_TRUE(movie->Invoke("_root.g").IsUndefined());
  movie->SetFunctionAnswer("_root.f", nullptr);
  EXPECT_TRUE(movie->Invoke("_root.f", args, 2).IsUndefined());
  EXPECT_EQ(movie->GetInvokes().size(), 4u);
}

namespace {
// Registers on the render hook for its own lifetime and, in every pass, records the pass and
// whether a quad could be drawn.
struct OverlayProbe : IVisCallbackHandler_cl {
  std::vector<unsigned> passes;
  std::vector<bool> drawn;
  OverlayProbe() { Vision::Callbacks.OnRenderHook.RegisterCallback(this); }
  ~OverlayProbe() override { Vision::Callbacks.OnRenderHook.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    unsigned pass = static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntryConst;
    passes.push_back(pass);
    drawn.push_back(Vision::Renderer2D.DrawTexturedQuad(1, 2, 3, 4, nullptr));
  }
};
}  // namespace

// DrawTexturedQuad succeeds only in the overlay pass, and the frame's quads are kept until the
// next frame. x1 is the third argument, 3. A frame with no probe leaves the list empty.
TEST(Overlay, QuadsDrawOnlyInTheOverlayPassAndLastOneFrame) {
  EXPECT_FALSE(Vision::Renderer2D.DrawTexturedQuad(0, 0, 1, 1, nullptr));  // outside a frame
  {
    OverlayProbe probe;
    VisionRunFrame();
    EXPECT_EQ(probe.passes, (std::vector<unsigned>{VRH_SKY, VRH_SCENE, VRH_OVERLAY}));
    EXPECT_EQ(probe.drawn, (std::vector<bool>{false, false, true}));
    ASSERT_EQ(Vision::Renderer2D.GetLastFrameQuads().size(), 1u);
    EXPECT_EQ(Vision::Renderer2D.GetLastFrameQuads()[0].x1, 3.0f);
  }
  VisionRunFrame();
  EXPECT_TRUE(Vision::Renderer2D.GetLastFrameQuads().empty());
}

TEST(Textures, LoadTheirSizeFromTgaDataFiles) {
  TestHome home;
  // TGA header of 18 bytes: byte 2 is the image type, width is at 12-13 low byte first (0x0120 =
  // 288), and height is at 14-15.
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 0x20, tga[13] = 0x01;  // 288
  tga[14] = 16;
  OrvantaTest::writeFile(home.path() + "data/t/ok.tga", tga);
  // Ten bytes are less than a whole header; other.tga differs only in a type byte the loader
  // refuses.
  OrvantaTest::writeFile(home.path() + "data/t/short.tga", tga.substr(0, 10));
  std::string png = tga;
  png[2] = 42;
  OrvantaTest::writeFile(home.path() + "data/t/other.tga", png);
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  VTextureObjectPtr texture = Vision::TextureManager.Load2DTexture("t/ok.tga");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->GetTextureWidth(), 288);
  EXPECT_EQ(texture->GetTextureHeight(), 16);
  // The returned pointer holds the only counted reference.
  EXPECT_EQ(texture->GetRefCount(), 1);
  for (const char* name : {"t/short.tga", "t/other.tga", "t/missing.tga"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Vision::TextureManager.Load2DTexture(name), nullptr);
  }
  // Removes the path so later tests do not search a home that is about to be deleted.
  Vision::File.RemoveAllSearchPaths();
}

// The camera sits at z 10 and looks down -z with a 90-degree field that spans the height. The top
// edge therefore gives tan 45 = 1 upward, and the right edge gives x = width / height. Once video
// is shut down, the ray cannot be computed.
TEST(Camera, RaysGoThroughTheScreenPoint) {
  bool videoWasUp = Vision::Video.IsInitialized();
  Vision::Video.Init();
  // Whatever size the screen has now (an earlier test may have changed it).
  const float width = static_cast<float>(Vision::Video.GetXRes()), height = static_cast<float>(Vision::Video.GetYRes());
  VisContextCamera_cl camera;
  camera.Set({0, 0, 10}, {0, 0, -1}, {0, 1, 0}, 90.0f);
  struct Case {
    float sx, sy;
    hkvVec3 expected;  // before normalising
  } cases[] = {
      {width / 2, height / 2, {0, 0, -1}},
      {width / 2, 0, {0, 1, -1}},                // top edge: 45 degrees up
      {width, height / 2, {width / height, 0, -1}},  // right edge, wider by the aspect ratio
  };
  for (const Case& c : cases) {
    hkvVec3 dir;
    ASSERT_TRUE(camera.GetTraceDirFromScreenPos(c.sx, c.sy, dir));
    float length = std::sqrt(c.expected.x * c.expected.x + c.expected.y * c.expected.y + c.expected.z * c.expected.z);
    EXPECT_NEAR(dir.x, c.expected.x / length, 1e-5);
    EXPECT_NEAR(dir.y, c.expected.y / length, 1e-5);
    EXPECT_NEAR(dir.z, c.expected.z / length, 1e-5);
  }
  Vision::Video.DeInit();
  hkvVec3 dir;
  EXPECT_FALSE(camera.GetTraceDirFromScreenPos(1, 1, dir));
  // Brings video back only if it was running before, so later tests see the state they had.
  if (videoWasUp) Vision::Video.Init();
}

}  // namespace
