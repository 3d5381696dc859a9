// Render contexts: the frame's off-screen pass, the view controls of a context, and a camera that
// rides on a scene object.
#include "Platform/engine/Renderer.h"
#include "Platform/engine/Vision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct CountingLoop : IVisRenderLoop_cl {
  int runs = 0;
  void OnRenderLoop(void*) override {
    ++runs;
    Vision::RenderLoopHelper.ClearScreen(VIS_CLEAR_COLOR, 0x11223344u, 1.0f, 0, 1);
  }
};

}  // namespace

TEST(RenderContexts, OnlyContextsWithALoopAndATargetRenderOncePerFrame) {
  VisRenderContext_cl full, noTarget;
  VisRenderableTextureConfig_t config;
  config.m_iWidth = 64;
  config.m_iHeight = 32;
  VisRenderableTexturePtr target(Vision::TextureManager.CreateRenderableTexture("t", config, 0));
  auto* loop = new CountingLoop;
  full.SetRenderTarget(0, target.get());
  full.SetRenderLoop(loop);
  noTarget.SetRenderLoop(new CountingLoop);
  VisRenderer_cl::AddRenderContext(&full);
  VisRenderer_cl::AddRenderContext(&full);  // once only
  VisRenderer_cl::AddRenderContext(&noTarget);
  VisRenderer_cl::RenderContexts();
  EXPECT_EQ(loop->runs, 1);
  EXPECT_TRUE(full.WasRecentlyRendered());
  EXPECT_FALSE(noTarget.WasRecentlyRendered());
  EXPECT_EQ(target->GetRenderCount(), 1);
  EXPECT_EQ(target->GetClearColour(), 0x11223344u);
  VisRenderer_cl::RemoveRenderContext(&full);
  VisRenderer_cl::RemoveRenderContext(&noTarget);
  VisRenderer_cl::RenderContexts();
  EXPECT_EQ(loop->runs, 1);
  // Outside a loop there is no target to clear.
  Vision::RenderLoopHelper.ClearScreen(VIS_CLEAR_COLOR, 0, 1.0f, 0, 1);
  EXPECT_EQ(target->GetClearCount(), 1);

  config.m_iWidth = 0;
  EXPECT_EQ(Vision::TextureManager.CreateRenderableTexture("empty", config, 0), nullptr);
}

TEST(RenderContexts, ClipPlanesRefuseAnEmptyRangeAndTheFilterDecidesWhatIsDrawn) {
  VisRenderContext_cl context;
  context.SetClipPlanes(1.0f, 500.0f);
  context.SetClipPlanes(10.0f, 10.0f);
  context.SetClipPlanes(-1.0f, 10.0f);
  float nearPlane = 0, farPlane = 0;
  context.GetClipPlanes(nearPlane, farPlane);
  EXPECT_EQ(nearPlane, 1.0f);
  EXPECT_EQ(farPlane, 500.0f);

  VisBaseEntity_cl room;
  room.SetVisibleBitmask(0x1000);
  context.SetRenderFilterMask(0xFFE88FFFu);
  EXPECT_FALSE(context.IsDrawn(room));
  context.SetRenderFilterMask(0x1000);
  EXPECT_TRUE(context.IsDrawn(room));
}

TEST(RenderContexts, ACameraOnAnObjectProjectsWhatLiesAheadOfIt) {
  VisRenderContext_cl context;
  VisRenderableTextureConfig_t config;
  config.m_iWidth = 200;
  config.m_iHeight = 100;
  VisRenderableTexturePtr target(Vision::TextureManager.CreateRenderableTexture("view", config, 0));
  context.SetRenderTarget(0, target.get());
  context.SetFOV(90.0f, 0.0f);  // horizontal; the vertical follows the 2:1 target

  VisBaseEntity_cl* rig = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(10, 0, 0));
  rig->SetOrientation(hkvVec3(90, 0, 0));  // its x axis points along world y
  context.GetCamera()->AttachToEntity(rig, hkvVec3(0, 0, 0));
  float x = 0, y = 0;
  ASSERT_TRUE(context.Project2D(hkvVec3(10, 50, 0), x, y));
  EXPECT_NEAR(x, 100.0f, 1e-3f);
  EXPECT_NEAR(y, 50.0f, 1e-3f);
  // 45 degrees to the side at 90 degrees of view: the edge of the picture.
  ASSERT_TRUE(context.Project2D(hkvVec3(-40, 50, 0), x, y));
  EXPECT_NEAR(std::min(x, 200.0f - x), 0.0f, 1e-2f);
  EXPECT_FALSE(context.Project2D(hkvVec3(10, -50, 0), x, y));  // behind

  // The object goes: the camera stays where it was.
  rig->Remove();
  EXPECT_FLOAT_EQ(context.GetCamera()->GetPosition().x, 10.0f);
  EXPECT_EQ(context.GetCamera()->GetParentEntity(), nullptr);
}

// A click traces through the view the context draws with: a point drawn at its projected screen
// position is hit by the ray through that position, whatever field of view the game set (the
// ship and solar views use 45 degrees across, the yard 32, the trace once kept a 60 degree one).
TEST(RenderContexts, ARayThroughAProjectedPointMeetsThatPoint) {
  const bool videoWasUp = Vision::Video.IsInitialized();
  Vision::Video.Init();
  struct Case {
    float fovX, fovY;
  } cases[] = {{45.0f, 0.0f}, {32.0f, 0.0f}, {0.0f, 60.0f}, {90.0f, 40.0f}};
  const hkvVec3 eye(30.0f, -200.0f, 80.0f);
  const hkvVec3 points[] = {{30.0f, 0.0f, 80.0f}, {-40.0f, 10.0f, 120.0f}, {75.0f, 60.0f, 20.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fovX << " x " << c.fovY);
    VisRenderContext_cl context;
    context.GetCamera()->Set(eye, hkvVec3(0.1f, 1.0f, -0.2f), hkvVec3(0.0f, 0.0f, 1.0f), 60.0f);
    context.SetFOV(c.fovX, c.fovY);
    for (const hkvVec3& point : points) {
      float x = 0.0f, y = 0.0f;
      ASSERT_TRUE(context.Project2D(point, x, y));
      hkvVec3 ray;
      ASSERT_TRUE(context.GetCamera()->GetTraceDirFromScreenPos(x, y, ray));
      hkvVec3 to(point.x - eye.x, point.y - eye.y, point.z - eye.z);
      const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
      EXPECT_NEAR(ray.x, to.x / length, 1e-4f);
      EXPECT_NEAR(ray.y, to.y / length, 1e-4f);
      EXPECT_NEAR(ray.z, to.z / length, 1e-4f);
    }
  }
  if (!videoWasUp) Vision::Video.DeInit();
}

namespace {
VisRenderableTextureConfig_t eightByEight() {
  VisRenderableTextureConfig_t config;
  config.m_iWidth = 8;
  config.m_iHeight = 8;
  return config;
}
// Removes one context and adds another while the frame's pass walks the list.
struct RearrangingLoop : IVisRenderLoop_cl {
  VisRenderContext_cl* remove = nullptr;
  VisRenderContext_cl* add = nullptr;
  void OnRenderLoop(void*) override {
    if (remove) VisRenderer_cl::RemoveRenderContext(remove);
    if (add) VisRenderer_cl::AddRenderContext(add);
    remove = add = nullptr;
  }
};
}  // namespace

TEST(RenderContexts, AContextRemovedDuringThePassIsSkippedAndOneAddedWaitsForTheNextFrame) {
  const VisRenderableTextureConfig_t config = eightByEight();
  VisRenderContext_cl first, removed, added, last;
  std::vector<VisRenderableTexturePtr> targets;
  for (VisRenderContext_cl* context : {&first, &removed, &added, &last}) {
    targets.emplace_back(Vision::TextureManager.CreateRenderableTexture("t", config, 0));
    context->SetRenderTarget(0, targets.back().get());
  }
  auto* rearranging = new RearrangingLoop;
  rearranging->remove = &removed;
  rearranging->add = &added;
  first.SetRenderLoop(rearranging);
  for (VisRenderContext_cl* context : {&removed, &added, &last}) context->SetRenderLoop(new CountingLoop);
  for (VisRenderContext_cl* context : {&first, &removed, &last}) VisRenderer_cl::AddRenderContext(context);

  for (int frame = 1; frame <= 2; ++frame) {
    VisRenderer_cl::RenderContexts();
    EXPECT_EQ(targets[0]->GetRenderCount(), frame);
    EXPECT_EQ(targets[1]->GetRenderCount(), 0) << "removed by the first loop before its turn";
    EXPECT_EQ(targets[2]->GetRenderCount(), frame - 1) << "added during the first frame's pass";
    EXPECT_EQ(targets[3]->GetRenderCount(), frame);
  }
  for (VisRenderContext_cl* context : {&first, &added, &last}) VisRenderer_cl::RemoveRenderContext(context);
}

namespace {
// Draws its list through the batch call, keeping its stamp from frame to frame.
struct BatchLoop : IVisRenderLoop_cl {
  std::vector<VisEntityDraw> draws;
  VisDrawRecordStamp stamp;
  unsigned int flags = VIS_CLEAR_COLOR | VIS_CLEAR_DEPTH;
  void OnRenderLoop(void*) override {
    Vision::RenderLoopHelper.ClearAndRenderEntities(flags, 0x0u, draws.data(), static_cast<int>(draws.size()), stamp);
  }
};
// Draws one more entity into its target without clearing it.
struct AddingLoop : IVisRenderLoop_cl {
  const VisBaseEntity_cl* entity = nullptr;
  void OnRenderLoop(void*) override { Vision::RenderLoopHelper.RenderEntityWithSurfaceShaderList(entity, 1, this); }
};
}  // namespace

// However often a batch of draws repeats, the target holds what a clear and each draw in turn
// leave: the draws that draw something, after whatever else reached the target since.
TEST(RenderContexts, ABatchOfDrawsLeavesWhatAClearAndEachDrawWould) {
  const VisRenderableTextureConfig_t config = eightByEight();
  VisBaseEntity_cl a, b, c, extra;
  const int shaders = 0;
  using Drawn = std::vector<const VisBaseEntity_cl*>;
  struct Case {
    const char* name;
    bool shared;         // a second context draws one more entity into the same target after it
    bool swapAway;       // the context draws into another target on frames 2 and 3
    unsigned int flags;  // without the colour, nothing is cleared away
    Drawn frame4;
  } cases[] = {
      {"alone", false, false, VIS_CLEAR_COLOR | VIS_CLEAR_DEPTH, {&c, &a}},
      {"a second loop adds to its target", true, false, VIS_CLEAR_COLOR | VIS_CLEAR_DEPTH, {&c, &a, &extra}},
      {"away to another target and back", false, true, VIS_CLEAR_COLOR | VIS_CLEAR_DEPTH, {&c, &a}},
      {"away while a second loop adds", true, true, VIS_CLEAR_COLOR, {&c, &a, &extra}},
      {"depth only", false, false, VIS_CLEAR_DEPTH, {&c, &a, &c, &a, &c, &a, &c, &a}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    VisRenderableTexturePtr target(Vision::TextureManager.CreateRenderableTexture("t", config, 0));
    VisRenderableTexturePtr elsewhere(Vision::TextureManager.CreateRenderableTexture("e", config, 0));
    VisRenderContext_cl batch, second;
    auto* loop = new BatchLoop;
    // Entries that draw nothing are left out, as the single draw leaves them out.
    loop->draws = {{&c, 2, &shaders}, {&b, 0, &shaders}, {nullptr, 1, &shaders}, {&b, 1, nullptr}, {&a, 1, &shaders}};
    loop->flags = test.flags;
    batch.SetRenderLoop(loop);
    batch.SetRenderTarget(0, target.get());
    auto* adding = new AddingLoop;
    adding->entity = &extra;
    second.SetRenderLoop(adding);
    second.SetRenderTarget(0, target.get());
    VisRenderer_cl::AddRenderContext(&batch);
    if (test.shared) VisRenderer_cl::AddRenderContext(&second);
    for (int frame = 1; frame <= 4; ++frame) {
      batch.SetRenderTarget(0, test.swapAway && (frame == 2 || frame == 3) ? elsewhere.get() : target.get());
      VisRenderer_cl::RenderContexts();
    }
    EXPECT_EQ(target->GetDrawnEntities(), test.frame4);
    EXPECT_EQ(target->GetClearCount(), test.swapAway ? 2 : 4);
    EXPECT_EQ(target->GetRenderCount(), (test.swapAway ? 2 : 4) + (test.shared ? 4 : 0));
    if (test.swapAway) {
      EXPECT_EQ(elsewhere->GetDrawnEntities(), (Drawn{&c, &a}));
    }
    VisRenderer_cl::RemoveRenderContext(&batch);
    VisRenderer_cl::RemoveRenderContext(&second);
  }
}

namespace {
template <class Base> struct Noted : Base {
  using Base::Base;
  bool* gone = nullptr;
  void DeleteThis() override {
    *gone = true;
    delete this;
  }
};
// Replaces its context's target and itself, then clears, and notes what it still sees.
struct ReplacingLoop : IVisRenderLoop_cl {
  VisRenderContext_cl* context = nullptr;
  VisRenderableTexture_cl* oldTarget = nullptr;
  VisRenderableTexture_cl* next = nullptr;
  const bool* oldTargetGone = nullptr;
  int* oldTargetsCount = nullptr;
  bool* keptThroughTheTurn = nullptr;
  void OnRenderLoop(void*) override {
    context->SetRenderTarget(0, next);
    context->SetRenderLoop(new CountingLoop);
    *oldTargetsCount = oldTarget->GetRenderCount();
    Vision::RenderLoopHelper.ClearScreen(VIS_CLEAR_COLOR, 0x55u, 1.0f, 0, 1);
    *keptThroughTheTurn = !*oldTargetGone && context->GetRenderLoop() != this;
  }
};
}  // namespace

TEST(RenderContexts, ALoopThatReplacesItsTargetAndItselfRunsOnUntilThePassEnds) {
  const VisRenderableTextureConfig_t config = eightByEight();
  bool oldTargetGone = false, loopGone = false, kept = false;
  int oldTargetsCount = -1;
  auto* oldTarget = new Noted<VisRenderableTexture_cl>("old", config);
  oldTarget->gone = &oldTargetGone;
  VisRenderableTexturePtr next(Vision::TextureManager.CreateRenderableTexture("next", config, 0));
  VisRenderContext_cl context;
  auto* loop = new Noted<ReplacingLoop>;
  loop->gone = &loopGone;
  loop->context = &context;
  loop->oldTarget = oldTarget;
  loop->next = next.get();
  loop->oldTargetGone = &oldTargetGone;
  loop->oldTargetsCount = &oldTargetsCount;
  loop->keptThroughTheTurn = &kept;
  context.SetRenderTarget(0, oldTarget);
  context.SetRenderLoop(loop);
  VisRenderer_cl::AddRenderContext(&context);

  VisRenderer_cl::RenderContexts();
  EXPECT_EQ(oldTargetsCount, 1) << "the frame rendered into the target the context had at its turn";
  EXPECT_TRUE(kept);
  EXPECT_TRUE(oldTargetGone) << "let go when the pass ended";
  EXPECT_TRUE(loopGone);
  EXPECT_EQ(next->GetClearColour(), 0x55u) << "the clear reached the context's new target";
  EXPECT_EQ(next->GetRenderCount(), 0);
  VisRenderer_cl::RenderContexts();
  EXPECT_EQ(next->GetRenderCount(), 1) << "the new loop's frame";
  VisRenderer_cl::RemoveRenderContext(&context);
}
