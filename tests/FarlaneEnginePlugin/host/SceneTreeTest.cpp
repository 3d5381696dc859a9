// Searching and changing whole trees of scene objects.
#include "host/SceneTree.h"

#include <gtest/gtest.h>

using namespace Quill::Farlane;

namespace {

struct TreeFixture : ::testing::Test {
  void TearDown() override { Vision::Game.RemoveAllObjects(); }
  template <class T> T* add(VisObject3D_cl* parent, const char* key = nullptr) {
    auto* o = new T();
    Vision::Game.AddObject(o);
    o->SetObjectKey(key);
    if (parent) o->AttachToParent(parent);
    return o;
  }
  VisParticleEffect_cl* effect(VisObject3D_cl* parent) {
    auto* e = add<VisParticleEffect_cl>(parent, "fx");
    e->AddParticleGroup("a");
    e->AddParticleGroup("b");
    return e;
  }
};

TEST_F(TreeFixture, FindChildByKeySearchesDepthFirstInChildOrder) {
  auto* root = add<VisBaseEntity_cl>(nullptr, "root");
  auto* first = add<VisObject3D_cl>(root, "first");
  auto* grandchild = add<VisBaseEntity_cl>(add<VisObject3D_cl>(first, "middle"), "dock");
  auto* second = add<VisBaseEntity_cl>(root, "dock");
  auto* keyless = add<VisBaseEntity_cl>(root);

  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(root, "dock"), grandchild);
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(root, "root"), root);
  EXPECT_EQ(findChildByKey<VisObject3D_cl>(root, "middle"), first->GetChild(0));
  // Only objects of the wanted type count: "first" is no entity.
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(root, "first"), nullptr);
  EXPECT_EQ(findChildByKey<VisObject3D_cl>(root, "first"), first);
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(second, "dock"), second);
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(root, ""), keyless);
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(root, "none"), nullptr);
  EXPECT_EQ(findChildByKey<VisBaseEntity_cl>(nullptr, "dock"), nullptr);
}

TEST_F(TreeFixture, SetVisibleBitmaskReachesEveryKindAndWakesShownEffects) {
  auto* root = add<VisObject3D_cl>(nullptr);
  auto* entity = add<VisBaseEntity_cl>(add<VisObject3D_cl>(root));
  VisParticleEffect_cl* fx = effect(entity);
  auto* lone = add<VisParticleGroup_cl>(root);
  fx->SetHalted(true);
  fx->SetPause(true);

  // Hiding leaves effects halted and paused as they were.
  setVisibleBitmaskRecursive(root, 0);
  EXPECT_EQ(entity->GetVisibleBitmask(), 0u);
  EXPECT_EQ(fx->GetParticleGroup(0)->GetVisibleBitmask(), 0u);
  EXPECT_EQ(fx->GetParticleGroup(1)->GetVisibleBitmask(), 0u);
  EXPECT_EQ(lone->GetVisibleBitmask(), 0u);
  EXPECT_TRUE(fx->IsHalted());
  EXPECT_TRUE(fx->IsPaused());

  setVisibleBitmaskRecursive(root, 0xFFE88FFFu);
  EXPECT_EQ(entity->GetVisibleBitmask(), 0xFFE88FFFu);
  EXPECT_EQ(fx->GetParticleGroup(1)->GetVisibleBitmask(), 0xFFE88FFFu);
  EXPECT_EQ(lone->GetVisibleBitmask(), 0xFFE88FFFu);
  EXPECT_FALSE(fx->IsHalted());
  EXPECT_FALSE(fx->IsPaused());
  setVisibleBitmaskRecursive(nullptr, 0);  // nothing to do
}

// A tree whose mask is set every frame keeps what it reached; what it sets must still be what the
// whole walk would set after the tree changed (children attached, detached or deleted) and after
// someone else changed an object's mask or halted an effect in between.
TEST_F(TreeFixture, AKeptTreeSetsWhatTheWholeWalkWouldAfterEveryChange) {
  auto* root = add<VisBaseEntity_cl>(nullptr);
  auto* child = add<VisBaseEntity_cl>(root);
  VisibleBitmaskTree kept;
  kept.set(root, 0xFFE88FFFu);
  ASSERT_EQ(child->GetVisibleBitmask(), 0xFFE88FFFu);

  child->SetVisibleBitmask(0x10u);  // changed behind the tree's back
  kept.set(root, 0xFFE88FFFu);
  EXPECT_EQ(child->GetVisibleBitmask(), 0xFFE88FFFu);

  VisParticleEffect_cl* fx = effect(child);  // attached since
  fx->SetHalted(true);
  kept.set(root, 0xFFE88FFFu);
  EXPECT_EQ(fx->GetParticleGroup(1)->GetVisibleBitmask(), 0xFFE88FFFu);
  EXPECT_FALSE(fx->IsHalted());

  auto* moved = add<VisBaseEntity_cl>(child);
  kept.set(root, 0);
  EXPECT_EQ(moved->GetVisibleBitmask(), 0u);
  moved->DetachFromParent();  // no longer below: keeps what it had
  kept.set(root, 0x20u);
  EXPECT_EQ(moved->GetVisibleBitmask(), 0u);
  EXPECT_EQ(child->GetVisibleBitmask(), 0x20u);

  fx->Remove();  // deleted: the tree must not touch it again
  kept.set(root, 0x40u);
  EXPECT_EQ(root->GetVisibleBitmask(), 0x40u);
  EXPECT_EQ(child->GetVisibleBitmask(), 0x40u);

  auto* other = add<VisBaseEntity_cl>(nullptr);  // another root, same tree object
  kept.set(other, 0x80u);
  EXPECT_EQ(other->GetVisibleBitmask(), 0x80u);
  EXPECT_EQ(root->GetVisibleBitmask(), 0x40u);
}

TEST_F(TreeFixture, ReapplyChangesOnlyWhatIsShown) {
  auto* root = add<VisBaseEntity_cl>(nullptr);
  auto* hidden = add<VisBaseEntity_cl>(root);
  VisParticleEffect_cl* shownFx = effect(root);
  VisParticleEffect_cl* hiddenFx = effect(root);
  auto* noGroups = add<VisParticleEffect_cl>(root);
  auto* lone = add<VisParticleGroup_cl>(root);
  hidden->SetVisibleBitmask(0);
  hiddenFx->SetVisibleBitmask(0);
  hiddenFx->SetHalted(true);

  reapplyVisibleBitmaskRecursive(root, 0x1000u);
  EXPECT_EQ(root->GetVisibleBitmask(), 0x1000u);
  EXPECT_EQ(hidden->GetVisibleBitmask(), 0u);
  EXPECT_EQ(shownFx->GetParticleGroup(1)->GetVisibleBitmask(), 0x1000u);
  EXPECT_EQ(hiddenFx->GetParticleGroup(0)->GetVisibleBitmask(), 0u);
  EXPECT_TRUE(hiddenFx->IsHalted());
  EXPECT_EQ(noGroups->GetParticleGroupCount(), 0);
  EXPECT_EQ(lone->GetVisibleBitmask(), 0xFFFFFFFFu);  // groups are not touched
}

TEST_F(TreeFixture, SetScalingReachesEntitiesAndEffects) {
  auto* root = add<VisObject3D_cl>(nullptr);
  auto* entity = add<VisBaseEntity_cl>(root);
  auto* deep = add<VisBaseEntity_cl>(add<VisObject3D_cl>(entity));
  VisParticleEffect_cl* fx = effect(deep);
  entity->SetScaling(hkvVec3(1, 2, 3));
  setScalingRecursive(root, 2000.0f);
  for (VisBaseEntity_cl* e : {entity, deep}) {
    EXPECT_EQ(e->GetScaling().x, 2000.0f);
    EXPECT_EQ(e->GetScaling().y, 2000.0f);
    EXPECT_EQ(e->GetScaling().z, 2000.0f);
  }
  EXPECT_EQ(fx->GetScaling(), 2000.0f);
}

}  // namespace
