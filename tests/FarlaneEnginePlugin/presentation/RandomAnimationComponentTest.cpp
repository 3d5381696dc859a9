// Props animated at random: slot choice by chance, repetitions with their sounds, the archive and
// the editor's property list.
#include "presentation/RandomAnimationComponent.h"

#include "host/Game.h"
#include "presentation/AnimationComponents.h"

#include "AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quill::Farlane::AnimationManagementComponent;
using Quill::Farlane::RandomAnimationComponent;

namespace {

// Gives the component a model with two 1 s sequences and two sound events; slot() fills one slot's
// four arrays at index i.
struct RandomAnimationFixture : OrvantaTest::AnimationSoundFixture {
  VisBaseEntity_cl prop;
  RandomAnimationComponent* random = nullptr;

  void SetUp() override {
    loadSoundEvents("event props/hum sfx\nevent props/clank sfx\n");
    auto* sequences = Vision::Animation.GetSequenceCollection("models/prop.model");
    sequences->AddSequence("spin", 1.0f);
    sequences->AddSequence("shake", 1.0f);
    prop.SetModelFile("models/prop.model");
    random = new RandomAnimationComponent();
    ASSERT_TRUE(prop.AddComponent(random));
  }
  void slot(int i, const char* name, float chance, int repetitions, const char* sound = "") {
    random->Animation[i] = name;
    random->Chance[i] = chance;
    random->Repetitions[i] = repetitions;
    random->SFX[i] = sound;
  }
  std::string playing() const {
    VisSkeletalAnimControl_cl* c = random->animation()->currentControl();
    // Empty when nothing plays, so tests can compare names directly.
    return c ? c->GetAnimSequence()->GetName() : "";
  }
};

// A slot is eligible only with a name, a chance above 0 and at least one repetition; the draw
// picks by share of the eligible chances alone.
TEST_F(RandomAnimationFixture, ChoosesBySharesOfEligibleChances) {
  slot(0, "spin", 1.0f, 1);
  slot(5, "shake", 3.0f, 1);
  slot(2, "spin", 2.0f, 0);   // no repetitions: neither chosen nor counted
  slot(3, "", 4.0f, 1);       // no name
  slot(4, "shake", 0.0f, 1);  // no chance
  const struct {
    float draw;
    int slot;
  } cases[] = {{0.0f, 0}, {0.1f, 0}, {0.25f, 0}, {0.2501f, 5}, {0.9f, 5}, {1.0f, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(random->chooseSlot(c.draw), c.slot) << "draw " << c.draw;
  }
}

TEST_F(RandomAnimationFixture, DrawAboveRoundedSharesTakesLastEligibleSlot) {
  // These shares add up to 0.99999994 in float; a draw that rounds to 1 must still choose.
  slot(1, "spin", 0.7f, 1);
  slot(2, "shake", 0.1f, 1);
  slot(7, "spin", 0.1f, 1);
  // Chances 0.7, 0.1 and 0.1 give shares summing just below 1, so a draw of 1.0 passes every share
  // and falls to slot 7, the last eligible one.
  EXPECT_EQ(random->chooseSlot(1.0f), 7);
}

// Each pick uses one draw from the component's own generator: a separate generator with the same
// seed predicts it, shake above 0.25, spin at or below.
TEST_F(RandomAnimationFixture, SeededPicksFollowTheDrawOfTheOwnGenerator) {
  slot(0, "spin", 1.0f, 1);
  slot(5, "shake", 3.0f, 1);
  int seen[2] = {0, 0};
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    random->random().seed(seed);
    Quill::QuillBase::QuillRandom same(seed);
    const bool shake = static_cast<float>(same.nextFloat()) > 0.25f;
    random->pickAnimation();
    EXPECT_EQ(random->currentAnimation(), shake ? "shake" : "spin") << "seed " << seed;
    EXPECT_EQ(playing(), shake ? "shake" : "spin");
    ++seen[shake];
  }
  // Across 24 seeds both outcomes occur, so the pick really depends on the draw.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

// A slot plays its repetitions back to back, starting its sound with each one, then a new pick is
// made.
TEST_F(RandomAnimationFixture, RepeatsWithSoundBeforeTheNextPick) {
  slot(3, "spin", 1.0f, 3, "props/hum");
  frame(0.1f);
  EXPECT_EQ(playing(), "spin");
  EXPECT_EQ(random->repetitionsPlayed(), 1);
  EXPECT_EQ(soundsOf("props/hum"), 1);
  // Each play lasts 1 s; frames of 0.5 s finish it every second frame.
  const int playedAfter[] = {1, 2, 2, 3, 3, 1};
  for (int expected : playedAfter) {
    frame(0.5f);
    EXPECT_EQ(random->repetitionsPlayed(), expected);
  }
  // Three plays, then a fresh pick of the only slot: four starts, four sounds.
  EXPECT_EQ(soundsOf("props/hum"), 4);
}

// With no eligible slot nothing plays, and the slots are read again on every frame, so raising the
// repetitions is picked up on the next one.
TEST_F(RandomAnimationFixture, WithoutEligibleSlotRetriesEveryFrame) {
  slot(0, "spin", 1.0f, 0);
  frame(0.1f);
  frame(0.1f);
  EXPECT_EQ(playing(), "");
  EXPECT_EQ(random->currentAnimation(), "");
  random->Repetitions[0] = 2;
  frame(0.1f);
  EXPECT_EQ(playing(), "spin");
}

// mEnabled at 0 stops picking until set back to 1; a component on no entity neither plays on
// frames nor takes an override.
TEST_F(RandomAnimationFixture, DisabledOrOwnerlessComponentPlaysNothing) {
  slot(0, "spin", 1.0f, 1);
  random->mEnabled = 0;
  frame(0.1f);
  EXPECT_EQ(playing(), "");
  random->mEnabled = 1;
  frame(0.1f);
  EXPECT_EQ(playing(), "spin");

  RandomAnimationComponent loose;
  loose.Animation[0] = "spin";
  loose.Chance[0] = 1.0f;
  frame(0.1f);
  loose.playOverrideAnimation("", "spin", 2);
  EXPECT_EQ(loose.currentAnimation(), "");
}

// An override with no animation name, or naming the animation already playing, is ignored:
// repetitions stay 5 and no sound plays.
TEST_F(RandomAnimationFixture, OverrideReplacesCurrentUnlessEmptyOrAlreadyPlaying) {
  slot(0, "spin", 1.0f, 5);
  frame(0.1f);
  random->playOverrideAnimation("props/clank", "", 2);
  random->playOverrideAnimation("props/clank", "spin", 2);
  EXPECT_EQ(random->currentRepetitions(), 5);
  EXPECT_EQ(soundsOf("props/clank"), 0);

  // Any other name replaces the current animation at once, with its own repetition count, the
  // first play counted and its sound started.
  random->playOverrideAnimation("props/clank", "shake", 2);
  EXPECT_EQ(playing(), "shake");
  EXPECT_EQ(random->currentAnimation(), "shake");
  EXPECT_EQ(random->currentRepetitions(), 2);
  EXPECT_EQ(random->repetitionsPlayed(), 1);
  EXPECT_EQ(soundsOf("props/clank"), 1);
}

// Attachment is refused for an entity without a model and for any non-entity object, each with its
// own error text.
TEST_F(RandomAnimationFixture, AttachesOnlyToEntitiesWithAModel) {
  VString error;
  VisBaseEntity_cl bare;
  VisObject3D_cl plain;
  RandomAnimationComponent other;
  EXPECT_FALSE(other.CanAttachToObject(&bare, error));
  EXPECT_EQ(error, "Entity needs a model assigned");
  EXPECT_FALSE(other.CanAttachToObject(&plain, error));
  EXPECT_EQ(error, "Component can only be added to instances of VisBaseEntity_cl or derived classes.");
  EXPECT_TRUE(other.CanAttachToObject(&prop, error));
  // The attached component's animation() is the AnimationManagementComponent found on the prop.
  EXPECT_EQ(random->animation(), prop.GetComponentOfType(AnimationManagementComponent::GetClassTypeId()));
}

// The archive starts with version byte 3 and round-trips the slot arrays but not OverrideAnim;
// version 2 is refused with one fatal error and nothing read.
TEST(RandomAnimationArchive, RoundTripsTheSlotsAndRefusesOldVersions) {
  RandomAnimationComponent written;
  written.Animation[0] = "spin";
  written.Chance[0] = 0.5f;
  written.Repetitions[0] = 4;
  written.SFX[19] = "props/hum";
  written.OverrideAnim = "shake";
  VArchive out;
  written.Serialize(out);
  EXPECT_EQ(out.Data().front(), 3);

  RandomAnimationComponent read;
  VArchive in(out.Data());
  read.Serialize(in);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(read.Animation[0], "spin");
  EXPECT_EQ(read.Chance[0], 0.5f);
  EXPECT_EQ(read.Repetitions[0], 4);
  // Slots that were never set read back with the default of one repetition.
  EXPECT_EQ(read.Repetitions[1], 1);
  EXPECT_EQ(read.SFX[19], "props/hum");
  EXPECT_EQ(read.OverrideAnim, "");

  std::vector<std::uint8_t> old = out.Data();
  old[0] = 2;
  hkvLog::ResetFatalErrors();
  RandomAnimationComponent stale;
  VArchive oldIn(old);
  stale.Serialize(oldIn);
  EXPECT_EQ(hkvLog::FatalErrorCount(), 1);
  EXPECT_EQ(stale.Animation[0], "");
  hkvLog::ResetFatalErrors();
}

TEST(RandomAnimationVariables, ListsOverridesThenFourPropertiesPerSlot) {
  ASSERT_NE(RandomAnimationComponent::sVarList, nullptr);
  const VisVariableList_cl& list = *RandomAnimationComponent::sVarList;
  // Three override entries, then four per slot; SFX[i] is entry 6 + 4i, so SFX[19] is entry 82.
  ASSERT_EQ(list.GetCount(), 3 + 4 * RandomAnimationComponent::Slots);
  using Kind = VisVariable_cl::Kind;
  const struct {
    int index;
    const char* name;
    Kind kind;
    const char* value;
    const char* description;
    // A null hint means no hint; an empty string means a hint that is present but empty.
    const char* hint;  // null: none
  } rows[] = {
      {0, "OverrideAnim", Kind::Text, "", "Editor only: Test override animation for special events. Press G to play.",
       "dropdownlist(Animation)"},
      {1, "OverrideRepetitions", Kind::Integer, "1", "Repetitions of the override animation", nullptr},
      {2, "OverrideSFX", Kind::Text, "", "The sound effect to play with this animation", ""},
      {3, "Animation[0]", Kind::Text, "", "Name of the animation", "dropdownlist(Animation)"},
      {4, "Chance[0]", Kind::Float, "0", "Chance of the animation", nullptr},
      {5, "Repetitions[0]", Kind::Integer, "1", "Repetitions of the animation", nullptr},
      {6, "SFX[0]", Kind::Text, "", "The sound effect to play with this animation", ""},
      {82, "SFX[19]", Kind::Text, "", "The sound effect to play with this animation", ""},
  };
  for (const auto& r : rows) {
    const VisVariable_cl* v = list.Get(r.index);
    EXPECT_EQ(v->mName, r.name);
    EXPECT_EQ(v->mKind, r.kind) << r.name;
    EXPECT_EQ(v->mDefault, r.value) << r.name;
    EXPECT_EQ(v->mDescription, r.description) << r.name;
    EXPECT_EQ(v->mHasHint, r.hint != nullptr) << r.name;
    if (r.hint) {
      EXPECT_EQ(v->mHint, r.hint) << r.name;
    }
  }

  // Building and tearing down a separate list leaves the shared static list in place.
  VisVariableList_cl own;
  RandomAnimationComponent_BuildVarList(&own);
  EXPECT_EQ(own.GetCount(), list.GetCount());
  RandomAnimationComponent_DeInitVarList(&own);
  EXPECT_EQ(own.GetCount(), 0);
  EXPECT_NE(RandomAnimationComponent::sVarList, nullptr);
}

// A prefab gives the editor properties by name as text.
TEST(RandomAnimationProperties, TakeTheEditorNamesAsTextAndRefuseWhatNoSlotHolds) {
  RandomAnimationComponent component;
  const struct {
    const char* name;
    const char* value;
    bool taken;
  } cases[] = {
      {"Animation[0]", "spin", true},  {"Chance[0]", "2.5", true},        {"Repetitions[0]", "3", true},
      {"SFX[19]", "props/hum", true},  {"OverrideAnim", "shake", true},   {"OverrideRepetitions", "4", true},
      {"Animation[20]", "spin", false}, {"Chance[1]", "often", false},     {"Repetitions[1]", "3x", false},
      {"Animation[]", "spin", false},  {"Animation[-1]", "spin", false},  {"Colour[0]", "red", false},
      {"Animation", "spin", false},
  };
  // Refused: an index past slot 19, text that is not a whole number, an empty or negative index,
  // an unknown name, and a slot name without an index.
  for (const auto& c : cases) EXPECT_EQ(component.SetVariable(c.name, c.value), c.taken) << c.name << "=" << c.value;
  EXPECT_EQ(component.Animation[0], "spin");
  EXPECT_FLOAT_EQ(component.Chance[0], 2.5f);
  EXPECT_EQ(component.Repetitions[0], 3);
  EXPECT_EQ(component.SFX[19], "props/hum");
  EXPECT_EQ(component.OverrideAnim, "shake");
  EXPECT_EQ(component.OverrideRepetitions, 4);
  // A refused value leaves the slot at its default.
  EXPECT_FLOAT_EQ(component.Chance[1], 0.0f) << "a refused value leaves the slot";
  EXPECT_EQ(component.Repetitions[1], 1);
}

}  // namespace
