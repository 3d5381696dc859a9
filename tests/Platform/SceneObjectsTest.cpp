// Scene objects: types, components, trees with local and world placement, removal and the scene.
#include "Platform/engine/Vision.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using OrvantaTest::TestHome;

namespace {

// The tolerance absorbs the rounding from the sines and cosines of the rotations.
void expectNear(const hkvVec3& actual, const hkvVec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Objects made here join Vision::Game, and TearDown removes all of them, so every test's object
// counts start from zero.
struct SceneFixture : ::testing::Test {
  void TearDown() override { Vision::Game.RemoveAllObjects(); }
  // The object is added to the game before it is attached, so a removed parent can take it out of
  // the scene as part of its subtree.
  VisObject3D_cl* make(VisObject3D_cl* parent = nullptr) {
    auto* o = new VisObject3D_cl();
    Vision::Game.AddObject(o);
    if (parent) o->AttachToParent(parent);
    return o;
  }
};

// A game component type, registered with its own module like the plug-in's components.
VModule gGameModule("TestGame", "Orvanta", "test", nullptr);
// The type names IVObjectComponent as its base, so the component also matches IVObjectComponent in
// IsOfType and GetComponentOfType.
VType gOnlyEntitiesType(&gGameModule, "OnlyEntitiesComponent", "IVObjectComponent");

struct OnlyEntitiesComponent : IVObjectComponent {
  const VType* GetTypeId() const override { return &gOnlyEntitiesType; }
  // The base check runs first. Only entities are then allowed, and a refusal sets the error text.
  bool CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override {
    if (!IVObjectComponent::CanAttachToObject(object, error)) return false;
    if (object->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl))) return true;
    error = "entities only";
    return false;
  }
  void SetOwner(VisTypedEngineObject_cl* owner) override {
    IVObjectComponent::SetOwner(owner);
    ++ownerChanges;
  }
  int ownerChanges = 0;
};

// IsOfType walks up the base types, across modules as well. A null type never matches.
TEST(SceneTypes, IsOfTypeFollowsBaseClassesAcrossModules) {
  VisBaseEntity_cl entity;
  VisParticleEffect_cl effect;
  EXPECT_TRUE(entity.IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl)));
  EXPECT_TRUE(entity.IsOfType(V_RUNTIME_CLASS(VisObject3D_cl)));
  EXPECT_TRUE(entity.IsOfType(V_RUNTIME_CLASS(VTypedObject)));
  EXPECT_FALSE(entity.IsOfType(V_RUNTIME_CLASS(VisParticleEffect_cl)));
  EXPECT_FALSE(effect.IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl)));
  EXPECT_FALSE(entity.IsOfType(nullptr));
  OnlyEntitiesComponent component;
  EXPECT_TRUE(component.IsOfType(V_RUNTIME_CLASS(IVObjectComponent)));
  EXPECT_TRUE(component.IsOfType(&gOnlyEntitiesType));
  EXPECT_FALSE(component.IsOfType(V_RUNTIME_CLASS(VisObject3D_cl)));
}

// A refused component keeps a null owner. A component belongs to one owner at a time, and removal
// through another object fails. GetComponentOfType also matches base types.
TEST(SceneComponents, AttachOnlyWhereAllowedAndGoWithTheirOwner) {
  VisObject3D_cl plain;
  auto* refused = new OnlyEntitiesComponent();
  EXPECT_FALSE(plain.AddComponent(refused));
  EXPECT_EQ(refused->GetOwner(), nullptr);
  EXPECT_EQ(plain.GetComponentCount(), 0);
  {
    VisBaseEntity_cl entity;
    ASSERT_TRUE(entity.AddComponent(refused));
    EXPECT_EQ(refused->GetOwner(), &entity);
    EXPECT_FALSE(entity.AddComponent(refused));  // already owned
    EXPECT_EQ(entity.GetComponentCount(), 1);
    EXPECT_EQ(entity.GetComponentOfType(&gOnlyEntitiesType), refused);
    EXPECT_EQ(entity.GetComponentOfType(V_RUNTIME_CLASS(IVObjectComponent)), refused);
    EXPECT_EQ(entity.GetComponentOfType(V_RUNTIME_CLASS(VisObject3D_cl)), nullptr);
    EXPECT_FALSE(plain.RemoveComponent(refused));
  }  // the entity deletes its component (checked under the sanitizers' eyes)
  VisBaseEntity_cl other;
  auto* removed = new OnlyEntitiesComponent();
  ASSERT_TRUE(other.AddComponent(removed));
  EXPECT_TRUE(other.RemoveComponent(removed));
  EXPECT_EQ(other.GetComponentCount(), 0);
}

// The parent is at (10,0,0), turned 90° in yaw. The child's world (10,5,0) is offset (0,5,0) from
// the parent, which turned back gives local (5,0,0) with yaw -90. Later, local (1,0,0) turns to
// (0,1,0), which gives world (10,1,0).
TEST_F(SceneFixture, AttachKeepsTheWorldPlaceAndResetSnapsToTheParent) {
  VisObject3D_cl* parent = make();
  parent->SetPosition(hkvVec3(10, 0, 0));
  parent->SetOrientation(hkvVec3(90, 0, 0));  // yaw: x turns into y
  VisObject3D_cl* child = make();
  child->SetPosition(hkvVec3(10, 5, 0));
  ASSERT_TRUE(child->AttachToParent(parent));
  EXPECT_EQ(parent->GetChild(0), child);
  expectNear(child->GetPosition(), hkvVec3(10, 5, 0));
  expectNear(child->GetLocalPosition(), hkvVec3(5, 0, 0));
  expectNear(child->GetLocalOrientation(), hkvVec3(-90, 0, 0));

  child->ResetLocalTransformation();
  expectNear(child->GetPosition(), hkvVec3(10, 0, 0));
  expectNear(child->GetOrientation(), hkvVec3(90, 0, 0));
  child->SetLocalPosition(hkvVec3(1, 0, 0));
  expectNear(child->GetPosition(), hkvVec3(10, 1, 0));

  // Moving the parent moves the child; detaching leaves it where it is.
  parent->SetPosition(hkvVec3(0, 0, 3));
  expectNear(child->GetPosition(), hkvVec3(0, 1, 3));
  child->DetachFromParent();
  EXPECT_EQ(parent->GetNumChildren(), 0);
  EXPECT_EQ(child->GetParent(), nullptr);
  expectNear(child->GetPosition(), hkvVec3(0, 1, 3));
  expectNear(child->GetOrientation(), hkvVec3(90, 0, 0));
}

// The world placement as the tree defines it, one level on top of the next, made afresh from the local angles.
hkvMat3 definedRotation(const VisObject3D_cl* o) {
  // The parent's world rotation multiplies the local rotation from the left, one level at a time
  // from the root.
  const hkvMat3 local = hkvMat3::FromEuler(o->GetLocalOrientation());
  return o->GetParent() ? definedRotation(o->GetParent()) * local : local;
}

// A position is the parent's world position plus the parent's world rotation applied to the local
// offset.
hkvVec3 definedPosition(const VisObject3D_cl* o) {
  if (!o->GetParent()) return o->GetLocalPosition();
  const hkvVec3 base = definedPosition(o->GetParent());
  const hkvVec3 offset = definedRotation(o->GetParent()) * o->GetLocalPosition();
  return {base.x + offset.x, base.y + offset.y, base.z + offset.z};
}

// memcmp compares raw bits, so any difference in rounding, or -0 against 0, counts as unequal.
template <typename T> bool sameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// The engine's stored world placements must match a fresh computation exactly. They must still
// match after a middle level changes, which shows that changes reach the descendants.
TEST_F(SceneFixture, DeepWorldPlacesAreTheTreesProductsBitForBit) {
  // Five levels with awkward angles and offsets, so that any other order of the products shows in the last bits.
  VisObject3D_cl* chain[5] = {};
  for (int i = 0; i < 5; ++i) {
    chain[i] = make(i ? chain[i - 1] : nullptr);
    chain[i]->SetLocalPosition(hkvVec3(1.7f * float(i) + 0.3f, -2.9f / float(i + 1), 0.11f * float(i * i)));
    chain[i]->SetLocalOrientation(hkvVec3(33.3f * float(i + 1), -17.9f + float(i), 7.77f * float(i)));
  }
  const auto expectDefined = [&](const char* when) {
    for (const VisObject3D_cl* o : chain) {
      EXPECT_TRUE(sameBits(o->GetPosition(), definedPosition(o))) << when;
      EXPECT_TRUE(sameBits(o->GetRotationMatrix(), definedRotation(o))) << when;
    }
  };
  expectDefined("as built");
  // A middle level turned and moved after its descendants were asked once.
  chain[2]->SetLocalOrientation(hkvVec3(-121.5f, 44.0f, 3.25f));
  chain[1]->SetLocalPosition(hkvVec3(-8.5f, 0.001f, 19.0f));
  expectDefined("after a middle level changed");

  // Placing the deepest object in the world inverts its parent's placement the same way.
  const hkvVec3 world(3.14f, -2.71f, 1.41f);
  chain[4]->SetPosition(world);
  const hkvVec3 base = definedPosition(chain[3]);
  // The inverse of a rotation is its transpose: local = Rᵀ · (world − parent position).
  const hkvVec3 local =
      definedRotation(chain[3]).Transposed() * hkvVec3(world.x - base.x, world.y - base.y, world.z - base.z);
  EXPECT_TRUE(sameBits(chain[4]->GetLocalPosition(), local));
  expectNear(chain[4]->GetPosition(), world);
}

// The last case: roll 90 turns (0,1,0) into (0,0,1), which a yaw about z leaves unchanged.
TEST_F(SceneFixture, EulerAnglesTurnYawPitchRollInThatOrder) {
  const struct {
    hkvVec3 euler;
    hkvVec3 in;
    hkvVec3 out;
  } cases[] = {
      {{90, 0, 0}, {1, 0, 0}, {0, 1, 0}},   // yaw about z
      {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},  // pitch about y
      {{0, 0, 90}, {0, 1, 0}, {0, 0, 1}},   // roll about x
      {{90, 0, 90}, {0, 1, 0}, {0, 0, 1}},  // roll first, then yaw
  };
  for (const auto& c : cases) {
    expectNear(hkvMat3::FromEuler(c.euler) * c.in, c.out);
    expectNear(hkvMat3::FromEuler(c.euler).ToEuler(), c.euler);
  }
  // Pitch 90 makes yaw and roll act on the same axis, yet ToEuler still gives back the angles it
  // was built from.
  expectNear(hkvMat3::FromEuler(hkvVec3(30, 90, 0)).ToEuler(), hkvVec3(30, 90, 0));
}

// Attaching a to its own grandchild, to itself or to null is refused. Moving c from b to a appends
// c as a's second child, and an index past the end gives null.
TEST_F(SceneFixture, TreesHaveNoCyclesAndAChildMovesToItsNewParent) {
  VisObject3D_cl* a = make();
  VisObject3D_cl* b = make(a);
  VisObject3D_cl* c = make(b);
  EXPECT_FALSE(a->AttachToParent(c));
  EXPECT_FALSE(a->AttachToParent(a));
  EXPECT_FALSE(a->AttachToParent(nullptr));
  EXPECT_EQ(a->GetParent(), nullptr);
  ASSERT_TRUE(c->AttachToParent(a));
  EXPECT_EQ(b->GetNumChildren(), 0);
  EXPECT_EQ(a->GetNumChildren(), 2);
  EXPECT_EQ(a->GetChild(1), c);
  EXPECT_EQ(a->GetChild(2), nullptr);
}

// Remove takes gone and its two children, so 5 objects become 2. Deleting root on its own leaves
// keep at (1,2,3)+(1,1,1)=(2,3,4), since root is not turned.
TEST_F(SceneFixture, RemoveTakesTheSubtreeAndLeavesTheRest) {
  VisObject3D_cl* root = make();
  VisObject3D_cl* keep = make(root);
  VisObject3D_cl* gone = make(root);
  make(gone);
  make(gone);
  ASSERT_EQ(Vision::Game.GetObjectCount(), 5);
  gone->Remove();
  EXPECT_EQ(Vision::Game.GetObjectCount(), 2);
  ASSERT_EQ(root->GetNumChildren(), 1);
  EXPECT_EQ(root->GetChild(0), keep);
  // An object deleted on its own leaves its children detached, in place and in the scene.
  keep->SetLocalPosition(hkvVec3(1, 2, 3));
  root->SetPosition(hkvVec3(1, 1, 1));
  delete root;
  EXPECT_EQ(keep->GetParent(), nullptr);
  expectNear(keep->GetPosition(), hkvVec3(2, 3, 4));
  EXPECT_TRUE(Vision::Game.Contains(keep));
}

// An entity without a model gets an empty model file and an all-set visible mask. A model that
// does not exist, or an unknown class, gives null and adds nothing, so the count stays at 2.
TEST_F(SceneFixture, CreateEntityNeedsTheEntityClassAndAModelThatExists) {
  TestHome home;
  OrvantaTest::writeFile(home.path() + "data/models/crate.model", "crate");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(1, 2, 3), nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  expectNear(plain->GetPosition(), hkvVec3(1, 2, 3));
  EXPECT_STREQ(plain->GetModelFile(), "");
  EXPECT_EQ(plain->GetVisibleBitmask(), 0xFFFFFFFFu);
  VisBaseEntity_cl* crate = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(), "models/crate.model", nullptr);
  ASSERT_NE(crate, nullptr);
  EXPECT_STREQ(crate->GetModelFile(), "models/crate.model");
  EXPECT_EQ(Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(), "models/none.model", nullptr), nullptr);
  EXPECT_EQ(Vision::Game.CreateEntity("CharacterEntity", hkvVec3(), nullptr, nullptr), nullptr);
  EXPECT_EQ(Vision::Game.GetObjectCount(), 2);
  crate->Remove();
  EXPECT_FALSE(Vision::Game.Contains(crate));
  Vision::File.RemoveAllSearchPaths();
}

TEST_F(SceneFixture, UnloadingTheSceneRemovesItsObjects) {
  TestHome home;
  OrvantaTest::writeFile(home.path() + "data/scenes/a.vscene", "vscene 1\n");
  Vision::File.AddSearchPath((home.path() + "data").c_str());
  VAppImpl app;
  ASSERT_TRUE(app.LoadScene(VisAppLoadSettings("scenes/a.vscene")));
  make(make());
  ASSERT_EQ(Vision::Game.GetObjectCount(), 2);
  // Loading a scene again removes the objects added since the last load.
  ASSERT_TRUE(app.LoadScene(VisAppLoadSettings("scenes/a.vscene")));
  EXPECT_EQ(Vision::Game.GetObjectCount(), 0);
  app.EngineDeInit();
  Vision::File.RemoveAllSearchPaths();
}

}  // namespace
