// Model previews: snapshots taken once a context has rendered, the render loop that draws only
// the preview entity's tree, and the crew-bar portrait that keeps rendering into the movie.
#include "presentation/CrewBarPortrait.h"
#include "presentation/ModelPreviewComponent.h"
#include "presentation/UIEntityRenderLoop.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Quill::Farlane;

namespace {

// One delivered snapshot as the callback reports it: the id given to takeSnapshot and the texture
// holding the picture.
struct Shot {
  std::int32_t id;
  VisRenderableTexture_cl* photo;
};

// A readable model with one surface of one pass, so that an entity of it has something to draw.
struct DrawableModel {
  // Writes a one-pass shader library and a model whose surface "skin" uses its effect, then adds
  // the home's data folder to the search path so that Model resolves to the written file.
  DrawableModel() {
    OrvantaTest::writeFile(home.path() + "data/shaders/plain.ShaderLib", "vshaderlib 1\neffect plain\n  pass main\n");
    OrvantaTest::writeFile(home.path() + "data/models/figure.model",
                           "vmodel 1\nlibrary shaders/plain.ShaderLib\nsurface name=skin effect=plain\n");
    Vision::File.AddSearchPath((home.path() + "data").c_str());
  }
  // Objects are removed before the model and shader managers purge, and the search paths go last,
  // so the next test starts with no entities, cached models, shaders or search paths.
  ~DrawableModel() {
    Vision::Game.RemoveAllObjects();
    VisModelManager_cl::GlobalManager().PurgeAll();
    Vision::Shaders.PurgeAll();
    Vision::File.RemoveAllSearchPaths();
  }
  static constexpr const char* Model = "models/figure.model";
  OrvantaTest::TestHome home;
};

// Bases are built before members, so the model files and search path exist before the preview
// component is initialised in the body.
struct PreviewFixture : ::testing::Test, DrawableModel {
  PreviewFixture() {
    // The 180 here is the width the snapshot texture is later checked for.
    preview.InitComponent(180, 220, 10.286f, 0);
    // The render context is given this loop; the fixture keeps the pointer to ask whether the loop
    // is still active.
    loop = new UIEntityRenderLoop(&preview);
    preview.GetRenderContext()->SetRenderLoop(loop);
  }

  // Matches the snapshot callback: the user context is the fixture's shots vector, so each
  // delivery appends one Shot.
  static void received(void* context, std::int32_t id, VisRenderableTexture_cl* photo) {
    static_cast<std::vector<Shot>*>(context)->push_back({id, photo});
  }
  void frame() {
    // Contexts render before the frame signal fires, so the preview's per-frame check already sees
    // a rendered context; emitting alone delivers nothing.
    VisRenderer_cl::RenderContexts();
    frameSignal.emit(0.016f);
  }
  VisBaseEntity_cl* entity(const char* model, VisObject3D_cl* parent = nullptr) {
    // Entities are created at the origin; a parent makes them part of that entity's tree for the
    // loop to collect.
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    e->SetModelFile(model);
    if (parent) e->AttachToParent(parent);
    return e;
  }

  using Drawn = std::vector<const VisBaseEntity_cl*>;
  // What a kept rendering loop draws in one more frame.
  Drawn drawn() {
    // Renders one more frame, then copies the texture's drawn list, because the next frame
    // replaces it.
    frame();
    const auto& entities = preview.GetRenderableTexture()->GetDrawnEntities();
    return Drawn(entities.begin(), entities.end());
  }

  ModelPreviewComponent::FrameSignal frameSignal;
  ModelPreviewComponent preview{&frameSignal};
  UIEntityRenderLoop* loop = nullptr;
  std::vector<Shot> shots;
};

TEST_F(PreviewFixture, SnapshotArrivesAfterTheContextRenderedAndKeepsItsPicture) {
  VisBaseEntity_cl* body = entity(Model);
  preview.SetPreviewEntity(body);
  // With id 42 and this callback the preview makes a 180-wide texture named "snapshot" and sets
  // the context's clip planes to 0.1 and 5.0.
  preview.takeSnapshot(42, nullptr, 0.3f, &received, &shots);
  ASSERT_NE(preview.snapshotTexture(), nullptr);
  EXPECT_EQ(preview.snapshotTexture()->GetName(), "snapshot");
  EXPECT_EQ(preview.snapshotTexture()->GetTextureWidth(), 180);
  float nearPlane = 0, farPlane = 0;
  preview.GetRenderContext()->GetClipPlanes(nearPlane, farPlane);
  EXPECT_FLOAT_EQ(nearPlane, 0.1f);
  EXPECT_FLOAT_EQ(farPlane, 5.0f);

  frameSignal.emit(0.016f);  // nothing rendered yet: still pending
  EXPECT_TRUE(shots.empty());
  EXPECT_TRUE(preview.isSnapshotPending());

  frame();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].id, 42);
  EXPECT_EQ(shots[0].photo, preview.snapshotTexture());
  // Once the picture is delivered the loop stops, so later frames neither clear nor redraw the
  // texture.
  EXPECT_FALSE(loop->isActive());
  ASSERT_EQ(shots[0].photo->GetDrawnEntities().size(), 1u);

  // Later frames draw nothing more and call nobody.
  const int clears = shots[0].photo->GetClearCount();
  frame();
  frame();
  EXPECT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].photo->GetClearCount(), clears);
  EXPECT_EQ(shots[0].photo->GetDrawnEntities().size(), 1u);
}

TEST_F(PreviewFixture, ASecondSnapshotReplacesTheTextureAndConnectsOnce) {
  preview.SetPreviewEntity(entity(Model));
  preview.takeSnapshot(1, nullptr, 0.1f, &received, &shots);
  // Holding a counted pointer to the first texture shows whether the preview let it go when the
  // second request replaced it.
  VisRenderableTexturePtr first(preview.snapshotTexture());
  preview.takeSnapshot(2, nullptr, 0.1f, &received, &shots);
  EXPECT_NE(preview.snapshotTexture(), first.get());
  EXPECT_EQ(first->GetRefCount(), 1);  // only the test holds the old one
  // A repeated request reuses the one frame connection instead of adding another, and only the
  // latest id is delivered.
  EXPECT_EQ(preview.frameCallback().connectionCount(), 1u);
  frame();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].id, 2);
}

TEST_F(PreviewFixture, ATakenSnapshotLeavesTheOffScreenPassAndTheFramesChecksUntilTheNextOne) {
  const auto inPass = [&] {
    // Counts how often the preview's context appears in the renderer's list of contexts to render.
    const auto& contexts = VisRenderer_cl::GetRenderContexts();
    return std::count(contexts.begin(), contexts.end(), preview.GetRenderContext());
  };
  VisBaseEntity_cl* body = entity(Model);
  preview.SetPreviewEntity(body);
  preview.takeSnapshot(1, nullptr, 0.1f, &received, &shots);
  EXPECT_EQ(inPass(), 1);
  frame();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(inPass(), 0);
  // After delivery the frame callback is parked rather than left checking each frame.
  EXPECT_TRUE(frameSignal.isParked(preview.frameCallback())) << "nothing to check each frame";
  frame();
  EXPECT_EQ(shots[0].photo->GetRenderCount(), 1);
  EXPECT_EQ(shots[0].photo->GetDrawnEntities().size(), 1u) << "its picture stays";

  entity(Model, body);  // the next picture shows the body with a child
  preview.takeSnapshot(2, nullptr, 0.1f, &received, &shots);
  // Two requests before a frame list the context once, and only id 3 arrives, making two shots in
  // all.
  preview.takeSnapshot(3, nullptr, 0.1f, &received, &shots);
  EXPECT_EQ(inPass(), 1) << "listed once";
  EXPECT_TRUE(frameSignal.isConnected(preview.frameCallback()));
  frame();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[1].id, 3);
  EXPECT_EQ(shots[1].photo->GetDrawnEntities().size(), 2u) << "the body and its child";
  EXPECT_EQ(inPass(), 0);
}

TEST_F(PreviewFixture, LoopDrawsTheEntityTreeAndNothingWithoutAnEntity) {
  // With no preview entity the snapshot is still delivered: cleared once to colour 0 and with
  // nothing drawn.
  preview.takeSnapshot(1, nullptr, 0.1f, &received, &shots);
  frame();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].photo->GetClearCount(), 1);
  EXPECT_EQ(shots[0].photo->GetClearColour(), 0u);
  EXPECT_TRUE(shots[0].photo->GetDrawnEntities().empty());

  VisBaseEntity_cl* body = entity(Model);
  VisBaseEntity_cl* head = entity(Model, body);
  VisBaseEntity_cl* hat = entity(Model, head);
  // A child with an empty model file is in the tree but has nothing to draw, so three entities are
  // drawn, not four.
  entity("", body);  // nothing to draw
  // Not attached to the body, so it stays out of the preview's tree.
  VisBaseEntity_cl* stranger = entity(Model);
  preview.SetPreviewEntity(body);
  preview.takeSnapshot(2, nullptr, 0.1f, &received, &shots);
  frame();
  const auto& drawn = preview.snapshotTexture()->GetDrawnEntities();
  // Collected children first, drawn from the last collected back: the body first.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0], body);
  EXPECT_EQ(drawn[1], head);
  EXPECT_EQ(drawn[2], hat);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), stranger), 0);
}

TEST_F(PreviewFixture, AKeptRenderingLoopFollowsItsTreeAsItChanges) {
  VisBaseEntity_cl* body = entity(Model);
  VisBaseEntity_cl* head = entity(Model, body);
  preview.SetPreviewEntity(body);
  EXPECT_EQ(drawn(), (Drawn{body, head}));
  EXPECT_EQ(drawn(), (Drawn{body, head})) << "the same tree, drawn again";
  VisBaseEntity_cl* hat = entity(Model, head);
  EXPECT_EQ(drawn(), (Drawn{body, head, hat})) << "attached";
  head->DetachFromParent();
  EXPECT_EQ(drawn(), (Drawn{body})) << "detached";
  head->AttachToParent(body);
  // The hat is removed only after the head is back under the body, so the tree seen is body and
  // head.
  hat->Remove();
  EXPECT_EQ(drawn(), (Drawn{body, head})) << "deleted";
  preview.SetPreviewEntity(head);
  EXPECT_EQ(drawn(), (Drawn{head})) << "another preview entity";
}

TEST_F(PreviewFixture, AKeptRenderingLoopFollowsWhatItsEntitiesDrawWithTheTreeUnchanged) {
  VisBaseEntity_cl* body = entity(Model);
  VisBaseEntity_cl* head = entity(Model, body);
  preview.SetPreviewEntity(body);
  ASSERT_EQ(drawn(), (Drawn{body, head}));
  // An entity with an empty shader set has no draw calls and is skipped until one is added.
  VSmartPtr<VisShaderSet_cl> empty(new VisShaderSet_cl);
  head->SetShaderSet(empty.get());
  EXPECT_EQ(drawn(), (Drawn{body})) << "a shader set without draw calls";
  VisShaderSet_cl* bodys = body->GetActiveShaderSet();
  // Reuses the body's first pass under the surface name "skin", so the head's set now has one draw
  // call.
  empty->AddDrawCall(0, "skin", bodys->GetDrawCall(0).pass.get());
  EXPECT_EQ(drawn(), (Drawn{body, head})) << "a draw call added to that set";
  // The body draws nothing without its model, but its child head is still collected and drawn.
  body->SetModelFile("models/missing.model");
  EXPECT_EQ(drawn(), (Drawn{head})) << "a model that is not there";
  body->SetModelFile(Model);
  head->SetShaderSet(nullptr);
  EXPECT_EQ(drawn(), (Drawn{body, head})) << "the model back, the head's default set made again";
  // After a purge the models load again on the next frame and both entities draw as before.
  VisModelManager_cl::GlobalManager().PurgeAll();
  EXPECT_EQ(drawn(), (Drawn{body, head})) << "models purged and loaded again";
}

TEST(CrewBarPortraitTest, ShowsItsComponentsPictureInTheMovieAndKeepsRendering) {
  DrawableModel model;
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  VisBaseEntity_cl* body = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  body->SetModelFile(DrawableModel::Model);
  {
    // Scoped so that the portrait is destroyed before the renderer's context list is checked.
    CrewBarPortrait portrait(movie.get(), body, "portraitSlot_2");
    EXPECT_EQ(portrait.width(), 120);
    EXPECT_EQ(portrait.height(), 150);
    EXPECT_EQ(portrait.preview()->GetImageName(), "portraitSlot_2");
    EXPECT_EQ(portrait.preview()->GetMovieFile(), CrewBarPortrait::MovieFile);
    EXPECT_EQ(portrait.preview()->GetMovie(), movie.get());
    VisRenderableTexture_cl* shown = portrait.preview()->GetShownTexture();
    ASSERT_EQ(shown, portrait.component()->GetRenderableTexture());
    EXPECT_EQ(shown->GetTextureWidth(), 120);
    // Three renders with no frame signal give three render counts: unlike a snapshot, the portrait
    // keeps rendering.
    for (int i = 0; i < 3; ++i) VisRenderer_cl::RenderContexts();
    EXPECT_EQ(shown->GetRenderCount(), 3);
    EXPECT_EQ(shown->GetDrawnEntities().size(), 1u);
  }
  EXPECT_TRUE(VisRenderer_cl::GetRenderContexts().empty());
}

}  // namespace
