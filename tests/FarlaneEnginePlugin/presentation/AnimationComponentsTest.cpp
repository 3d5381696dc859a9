// Animation components: where they attach, playing named sequences, cached controls, release.
#include "presentation/AnimationComponents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Quill::Farlane::AnimationComponentHelper;
using Quill::Farlane::AnimationManagementComponent;

namespace {

// The module and type give the sibling component a type ID of its own.
VModule gTestModule("AnimComponentsTest", "Orvanta", "test", nullptr);
VType gSiblingType(&gTestModule, "SiblingComponent", "IVObjectComponent");

// Another component of the same entity: animation events reach it through its message function.
struct SiblingComponent : IVObjectComponent {
  const VType* GetTypeId() const override { return &gSiblingType; }
  // Keeps only event messages, reading the event ID from the first pointer argument.
  void MessageFunction(int id, void* a, void*) override {
    if (id == VIS_MSG_EVENT) events.push_back(static_cast<int>(reinterpret_cast<intptr_t>(a)));
  }
  std::vector<int> events;
};

struct AnimationComponentFixture : ::testing::Test {
  // The sequences idle (2 s) and wave (1 s) are registered for the model before the entity takes
  // the model file. TearDown resets the animation system so no sequence or control outlives a
  // test.
  void SetUp() override {
    auto* sequences = Vision::Animation.GetSequenceCollection("models/crew.model");
    sequences->AddSequence("idle", 2.0f);
    sequences->AddSequence("wave", 1.0f);
    entity.SetModelFile("models/crew.model");
  }
  void TearDown() override { Vision::Animation.Reset(); }
  VisBaseEntity_cl entity;
};

// Both component types are found by their class names.
TEST(AnimationComponentTypes, AreRegisteredWithThePluginUnderTheirClassNames) {
  EXPECT_STREQ(V_RUNTIME_CLASS(AnimationManagementComponent)->GetClassName(), "AnimationManagementComponent");
  EXPECT_STREQ(V_RUNTIME_CLASS(AnimationComponentHelper)->GetClassName(), "AnimationComponentHelper");
  AnimationComponentHelper helper;
  EXPECT_TRUE(helper.IsOfType(V_RUNTIME_CLASS(IVObjectComponent)));
  VisObject3D_cl plain;  // the helper goes anywhere
  EXPECT_TRUE(plain.AddComponent(new AnimationComponentHelper()));
}

TEST_F(AnimationComponentFixture, AttachesOnlyToEntitiesWithAModel) {
  VisObject3D_cl plain;
  VisBaseEntity_cl bare;
  struct Case {
    VisTypedEngineObject_cl* object;
    const char* message;
  } cases[] = {
      {&plain, "Component can only be added to instances of VisBaseEntity_cl or derived classes."},
      {&bare, "Entity needs a model assigned"},
  };
  // Each rejected object gives its own message, GetOrCreate returns null for it, and nothing is
  // attached; a null object also yields null.
  for (const Case& c : cases) {
    AnimationManagementComponent component;
    VString error;
    EXPECT_FALSE(component.CanAttachToObject(c.object, error));
    EXPECT_STREQ(error.c_str(), c.message);
    EXPECT_EQ(AnimationManagementComponent::GetOrCreate(c.object), nullptr);
    EXPECT_EQ(c.object->GetComponentCount(), 0);
  }
  EXPECT_EQ(AnimationManagementComponent::GetOrCreate(nullptr), nullptr);
}

TEST_F(AnimationComponentFixture, GetOrCreateAddsOneComponentThatPosesItsEntity) {
  AnimationManagementComponent* c = AnimationManagementComponent::GetOrCreate(&entity);
  ASSERT_NE(c, nullptr);
  // A second call returns the same component instead of adding another.
  EXPECT_EQ(AnimationManagementComponent::GetOrCreate(&entity), c);
  EXPECT_EQ(entity.GetComponentCount(), 1);
  EXPECT_EQ(c->entity(), &entity);
  // Creating the component gives the entity an animation configuration for its model, whose final
  // result is the component's.
  ASSERT_NE(entity.GetAnimConfig(), nullptr);
  EXPECT_STREQ(entity.GetAnimConfig()->GetModelFile(), "models/crew.model");
  EXPECT_EQ(entity.GetAnimConfig()->GetFinalResult(), c->finalResult());
  EXPECT_FALSE(c->isPlaying());
}

TEST_F(AnimationComponentFixture, PlaysNamedSequencesReusingOneControlPerName) {
  AnimationManagementComponent* c = AnimationManagementComponent::GetOrCreate(&entity);
  ASSERT_TRUE(c->playAnimation("idle"));
  VisSkeletalAnimControl_cl* idle = c->currentControl();
  EXPECT_TRUE(c->isPlaying());
  EXPECT_EQ(c->finalResult()->GetSkeletalAnimInput(), idle);
  Vision::Animation.Update(0.5f);
  // Playing wave and then idle again reuses idle's control, so two names give two cached controls.
  ASSERT_TRUE(c->playAnimation("wave"));
  ASSERT_TRUE(c->playAnimation("idle"));
  EXPECT_EQ(c->currentControl(), idle);
  EXPECT_FLOAT_EQ(idle->GetCurrentSequencePosition(), 0.0f);  // from its start again
  EXPECT_EQ(c->cachedControlCount(), 2);

  // Played once: it ends by itself and nothing loops it.
  Vision::Animation.Update(2.0f);
  // Idle lasts 2 s, so this update ends it; it does not loop, and the finished control stays
  // current.
  EXPECT_FALSE(c->isPlaying());
  EXPECT_EQ(c->currentControl(), idle);
}

// Callers may ask from a buffer whose text changes: the text, not where it lies, names the control.
TEST_F(AnimationComponentFixture, ANameIsKnownByItsTextWhereverItIsAskedFrom) {
  AnimationManagementComponent* c = AnimationManagementComponent::GetOrCreate(&entity);
  char name[8] = "idle";
  // One buffer holds idle, then wave, then idle again; the control found depends only on the text,
  // and a copy in another string finds the same control.
  ASSERT_TRUE(c->playAnimation(name));
  VisSkeletalAnimControl_cl* idle = c->currentControl();
  std::strcpy(name, "wave");
  ASSERT_TRUE(c->playAnimation(name));
  VisSkeletalAnimControl_cl* wave = c->currentControl();
  EXPECT_NE(wave, idle);
  const std::string elsewhere = "idle";
  ASSERT_TRUE(c->playAnimation(elsewhere.c_str()));
  EXPECT_EQ(c->currentControl(), idle);
  std::strcpy(name, "idle");
  ASSERT_TRUE(c->playAnimation(name));
  EXPECT_EQ(c->currentControl(), idle);
  std::strcpy(name, "jump");
  // An unknown name clears the current control and caches nothing, so the count stays at 2.
  EXPECT_FALSE(c->playAnimation(name));
  EXPECT_EQ(c->currentControl(), nullptr);
  ASSERT_TRUE(c->playAnimation("wave"));
  EXPECT_EQ(c->currentControl(), wave);
  EXPECT_EQ(c->cachedControlCount(), 2);
}

TEST_F(AnimationComponentFixture, MissingSequenceStopsTheCurrentAnimation) {
  AnimationManagementComponent* c = AnimationManagementComponent::GetOrCreate(&entity);
  ASSERT_TRUE(c->playAnimation("wave"));
  VisSkeletalAnimControl_cl* wave = c->currentControl();
  // A name differing only in case, an empty name and null each fail, finish the wave control and
  // leave nothing current; none of them is cached.
  for (const char* name : {"Wave", "", static_cast<const char*>(nullptr)}) {
    ASSERT_TRUE(c->playAnimation("wave"));
    EXPECT_FALSE(c->playAnimation(name));
    EXPECT_EQ(c->currentControl(), nullptr);
    EXPECT_TRUE(wave->IsFinished());
    EXPECT_FALSE(c->isPlaying());
  }
  EXPECT_EQ(c->cachedControlCount(), 1);
  c->stopAnimation();  // nothing current: nothing happens
}

TEST_F(AnimationComponentFixture, EndOfSequenceReachesTheEntitysComponents) {
  auto* sibling = new SiblingComponent();
  ASSERT_TRUE(entity.AddComponent(sibling));
  AnimationManagementComponent* c = AnimationManagementComponent::GetOrCreate(&entity);
  c->playAnimation("wave");
  Vision::Animation.Update(1.0f);
  // Wave lasts 1 s, so one 1 s update ends it and the sibling receives one finished event.
  EXPECT_EQ(sibling->events, std::vector<int>{EVENT_ANIM_SEQUENCE_FINISHED});
  c->playAnimation("wave");
  c->stopAnimation();
  Vision::Animation.Update(1.0f);
  EXPECT_EQ(sibling->events.size(), 1u);  // stopped animations do not end again
}

TEST_F(AnimationComponentFixture, RemovingTheComponentReleasesEveryControl) {
  const int before = Vision::Animation.GetLiveControlCount();
  AnimationManagementComponent* c = AnimationManagementComponent::GetOrCreate(&entity);
  c->playAnimation("idle");
  c->playAnimation("wave");
  // Each played name adds one live control.
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before + 2);
  ASSERT_TRUE(entity.RemoveComponent(c));
  // The entity keeps the pose it was given: its configuration and the last animation fed into it.
  VisAnimConfig_cl* config = entity.GetAnimConfig();
  ASSERT_NE(config, nullptr);
  // After the component is removed, only the entity still holds the configuration.
  EXPECT_EQ(config->GetRefCount(), 1);
  // The idle control is released. The one left is wave, still fed into the final result, with no
  // listeners.
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before + 1);
  VisSkeletalAnimControl_cl* last = config->GetFinalResult()->GetSkeletalAnimInput();
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(last->GetAnimSequence()->GetName(), "wave");
  EXPECT_EQ(last->GetEventListener()->GetListenerCount(), 0);
  // Clearing the configuration frees that last control.
  entity.SetAnimConfig(nullptr);
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before);
}

TEST_F(AnimationComponentFixture, RemovingTheEntityTakesItsControlsAlong) {
  const int before = Vision::Animation.GetLiveControlCount();
  auto* owned = new VisBaseEntity_cl();
  owned->SetModelFile("models/crew.model");
  AnimationManagementComponent::GetOrCreate(owned)->playAnimation("idle");
  // Removing the entity frees its controls, and a later update must run without it.
  owned->Remove();
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before);
  Vision::Animation.Update(5.0f);
}

}  // namespace
