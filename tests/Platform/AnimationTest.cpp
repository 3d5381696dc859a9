// Skeletal animation stand-in: sequences per model, controls played once, end events, frames.
#include "Platform/engine/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

VModule gAnimTestModule("AnimTest", "Orvanta", "test", nullptr);
VType gRecorderType(&gAnimTestModule, "EventRecorder", "IVObjectComponent");

struct EventRecorder : IVObjectComponent {
  const VType* GetTypeId() const override { return &gRecorderType; }
  void MessageFunction(int id, void* a, void* b) override { messages.push_back({id, a, b}); }
  struct Message {
    int id;
    void* a;
    void* b;
  };
  std::vector<Message> messages;
};

struct SkeletalAnimationFixture : ::testing::Test {
  // A game run earlier in the process leaves its speed and frame-step limit on the shared timer.
  void SetUp() override {
    Vision::GetTimer()->SetTimeScale(1.0f);
    Vision::GetTimer()->EnableTimeScaling(false);
    Vision::GetTimer()->SetMaxTimeDifference(0.0f);
  }
  void TearDown() override { Vision::Animation.Reset(); }
  VisAnimSequence_cl* sequence(const char* model, const char* name, float length) {
    return Vision::Animation.GetSequenceCollection(model)->AddSequence(name, length);
  }
};

TEST_F(SkeletalAnimationFixture, SequencesBelongToTheirModelAndAreFoundByExactNameAndType) {
  VisAnimSequence_cl* walk = sequence("models/body.model", "walk", 2.0f);
  ASSERT_NE(walk, nullptr);
  VisAnimSequenceSetCollection_cl* body = Vision::Animation.GetSequenceCollection("models/body.model");
  EXPECT_EQ(body->GetSequence("walk", VIS_MODELANIM_SKELETAL), walk);
  EXPECT_EQ(body->GetSequence("Walk", VIS_MODELANIM_SKELETAL), nullptr);
  EXPECT_EQ(body->GetSequence("walk", VIS_MODELANIM_VERTEX), nullptr);
  EXPECT_EQ(body->GetSequence(nullptr, VIS_MODELANIM_SKELETAL), nullptr);
  EXPECT_EQ(Vision::Animation.GetSequenceCollection("models/head.model")->GetSequence("walk", VIS_MODELANIM_SKELETAL),
            nullptr);
  EXPECT_EQ(Vision::Animation.GetSequenceCollection(""), nullptr);
  // Stated again: one sequence with the new length.
  EXPECT_EQ(sequence("models/body.model", "walk", 3.0f), walk);
  EXPECT_EQ(body->GetSequenceCount(), 1);
  EXPECT_FLOAT_EQ(walk->GetLength(), 3.0f);
  EXPECT_EQ(body->AddSequence("", 1.0f), nullptr);
}

TEST_F(SkeletalAnimationFixture, ControlPlaysOnceSendsOneEndEventAndRestartsFromItsStart) {
  VisAnimSequence_cl* wave = sequence("models/body.model", "wave", 1.0f);
  EXPECT_EQ(VisSkeletalAnimControl_cl::Create("models/body.model", nullptr, 0, 1.0f, false), nullptr);
  VSmartPtr<VisSkeletalAnimControl_cl> control(VisSkeletalAnimControl_cl::Create("models/body.model", wave, 0, 2.0f, false));
  ASSERT_TRUE(control);
  EXPECT_TRUE(control->IsFinished());  // nothing plays before Play

  VisBaseEntity_cl entity;
  auto* recorder = new EventRecorder();
  ASSERT_TRUE(entity.AddComponent(recorder));
  control->GetEventListener()->AddEventListener(&entity);
  control->GetEventListener()->AddEventListener(&entity);
  EXPECT_EQ(control->GetEventListener()->GetListenerCount(), 1);

  Vision::Animation.Update(1.0f);
  EXPECT_FLOAT_EQ(control->GetCurrentSequencePosition(), 0.0f);  // not started: time does not move it
  control->Play();
  Vision::Animation.Update(0.25f);  // speed 2
  EXPECT_FLOAT_EQ(control->GetCurrentSequencePosition(), 0.5f);
  EXPECT_FALSE(control->IsFinished());
  EXPECT_TRUE(recorder->messages.empty());
  Vision::Animation.Update(0.5f);
  EXPECT_TRUE(control->IsFinished());
  ASSERT_EQ(recorder->messages.size(), 1u);
  EXPECT_EQ(recorder->messages[0].id, VIS_MSG_EVENT);
  EXPECT_EQ(reinterpret_cast<intptr_t>(recorder->messages[0].a), EVENT_ANIM_SEQUENCE_FINISHED);
  EXPECT_EQ(recorder->messages[0].b, control.get());
  Vision::Animation.Update(1.0f);
  EXPECT_EQ(recorder->messages.size(), 1u);  // finished stays finished, silently

  control->Play();
  EXPECT_FLOAT_EQ(control->GetCurrentSequencePosition(), 0.0f);
  EXPECT_EQ(control->GetPlayCount(), 2);
  control->SetFinished(true);
  Vision::Animation.Update(1.0f);
  EXPECT_EQ(recorder->messages.size(), 1u);  // marked finished from outside: no end event
  control->GetEventListener()->RemoveEventListener(&entity);
}

TEST_F(SkeletalAnimationFixture, FinalResultKeepsItsInputAndControlsLeaveTheSystemWithTheirLastReference) {
  EXPECT_EQ(VisAnimConfig_cl::CreateSkeletalConfig("", nullptr), nullptr);
  VisAnimFinalSkeletalResult_cl* result = nullptr;
  VSmartPtr<VisAnimConfig_cl> config(VisAnimConfig_cl::CreateSkeletalConfig("models/body.model", &result));
  ASSERT_TRUE(config);
  ASSERT_EQ(result, config->GetFinalResult());
  VisBaseEntity_cl entity;
  entity.SetAnimConfig(config.get());
  EXPECT_EQ(entity.GetAnimConfig(), config.get());

  const int before = Vision::Animation.GetLiveControlCount();
  {
    VSmartPtr<VisSkeletalAnimControl_cl> control(
        VisSkeletalAnimControl_cl::Create("models/body.model", sequence("models/body.model", "idle", 1.0f), 0, 1.0f, false));
    result->SetSkeletalAnimInput(control.get());
    EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before + 1);
  }
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before + 1);  // held by the result
  result->SetSkeletalAnimInput(nullptr);
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before);
}

TEST_F(SkeletalAnimationFixture, EngineFrameAdvancesControlsByGameTimeAndHoldsThemWhileFrozen) {
  VEngineClock::SetFixedStep(0.25);
  VEngineClock::Reset();
  VSmartPtr<VisSkeletalAnimControl_cl> control(
      VisSkeletalAnimControl_cl::Create("models/body.model", sequence("models/body.model", "idle", 10.0f), 0, 1.0f, false));
  control->Play();
  VisionRunFrame();
  const float afterOne = control->GetCurrentSequencePosition();
  VisionRunFrame();
  EXPECT_FLOAT_EQ(control->GetCurrentSequencePosition() - afterOne, 0.25f);
  Vision::GetTimer()->Freeze(true);
  VisionRunFrame();
  Vision::GetTimer()->Freeze(false);
  EXPECT_FLOAT_EQ(control->GetCurrentSequencePosition() - afterOne, 0.25f);
  VEngineClock::SetFixedStep(0.0);
}

namespace {
// At the end of its sequence it lets the other control go and starts a new one.
struct Replacer : IVObjectComponent {
  const VType* GetTypeId() const override { return &gRecorderType; }
  void MessageFunction(int id, void*, void*) override {
    if (id != VIS_MSG_EVENT) return;
    freed = nullptr;
    made = VSmartPtr<VisSkeletalAnimControl_cl>(VisSkeletalAnimControl_cl::Create("models/body.model", sequence, 0, 1.0f, false));
    made->Play();
  }
  VisAnimSequence_cl* sequence = nullptr;
  VSmartPtr<VisSkeletalAnimControl_cl> freed;
  VSmartPtr<VisSkeletalAnimControl_cl> made;
};
}  // namespace

TEST_F(SkeletalAnimationFixture, ControlsFreedOrMadeByAnEventHandlerSkipTheRestOfTheFrame) {
  const int before = Vision::Animation.GetLiveControlCount();
  VisAnimSequence_cl* shortOne = sequence("models/body.model", "blink", 0.1f);
  VisAnimSequence_cl* longOne = sequence("models/body.model", "idle", 10.0f);
  VSmartPtr<VisSkeletalAnimControl_cl> first(VisSkeletalAnimControl_cl::Create("models/body.model", shortOne, 0, 1.0f, false));
  VisBaseEntity_cl entity;
  auto* replacer = new Replacer();
  replacer->sequence = longOne;
  replacer->freed = VSmartPtr<VisSkeletalAnimControl_cl>(VisSkeletalAnimControl_cl::Create("models/body.model", longOne, 0, 1.0f, false));
  ASSERT_TRUE(entity.AddComponent(replacer));
  first->GetEventListener()->AddEventListener(&entity);
  replacer->freed->Play();
  first->Play();
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before + 2);

  Vision::Animation.Update(0.5f);  // the first ends; its handler frees the second before its turn
  EXPECT_EQ(replacer->freed.get(), nullptr);
  ASSERT_NE(replacer->made.get(), nullptr);
  EXPECT_FLOAT_EQ(replacer->made->GetCurrentSequencePosition(), 0.0f);  // starts with the next frame
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before + 2);
  Vision::Animation.Update(0.5f);
  EXPECT_FLOAT_EQ(replacer->made->GetCurrentSequencePosition(), 0.5f);
  first->GetEventListener()->RemoveEventListener(&entity);
  first = nullptr;
  replacer->made = nullptr;
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), before);
}

// On any message it lets go of every listener of one control and plays another control.
struct Unhooker : IVObjectComponent {
  const VType* GetTypeId() const override { return &gRecorderType; }
  void MessageFunction(int id, void* a, void*) override {
    if (id != VIS_MSG_EVENT) return;
    heard.push_back(static_cast<int>(reinterpret_cast<intptr_t>(a)));
    for (VisTypedEngineObject_cl* object : *others) from->GetEventListener()->RemoveEventListener(object);
    if (toPlay) toPlay->Play();
  }
  VisSkeletalAnimControl_cl* from = nullptr;
  const std::vector<VisTypedEngineObject_cl*>* others = nullptr;
  VisSkeletalAnimControl_cl* toPlay = nullptr;
  std::vector<int> heard;
};

TEST_F(SkeletalAnimationFixture, AnEventReachesEveryListenerAsTheListStoodHoweverLongTheList) {
  VisAnimSequence_cl* wave = sequence("models/body.model", "wave_events", 1.0f);
  const int stepId = Vision::Animation.GetEventId("step");
  wave->AddEvent(0.2f, stepId);
  for (const int count : {3, 12}) {
    VSmartPtr<VisSkeletalAnimControl_cl> control(VisSkeletalAnimControl_cl::Create("models/body.model", wave, 0, 1.0f, false));
    std::vector<std::unique_ptr<VisBaseEntity_cl>> entities;
    std::vector<VisTypedEngineObject_cl*> objects;
    std::vector<Unhooker*> hooks;
    for (int i = 0; i < count; ++i) {
      entities.push_back(std::make_unique<VisBaseEntity_cl>());
      objects.push_back(entities.back().get());
      hooks.push_back(new Unhooker());
      hooks.back()->from = control.get();
      hooks.back()->others = &objects;
      ASSERT_TRUE(entities.back()->AddComponent(hooks.back()));
      control->GetEventListener()->AddEventListener(entities.back().get());
    }
    control->Play();
    Vision::Animation.Update(0.5f);  // the first to hear the step unhooks them all
    Vision::Animation.Update(1.0f);  // the end: nobody listens any more
    for (int i = 0; i < count; ++i) EXPECT_EQ(hooks[i]->heard, std::vector<int>{stepId}) << count << " listeners, #" << i;
  }
}

TEST_F(SkeletalAnimationFixture, AFrameAdvancesOnlyPlayingControlsAmongManyFinishedOnes) {
  VisAnimSequence_cl* idle = sequence("models/body.model", "idle_many", 10.0f);
  VisAnimSequence_cl* blink = sequence("models/body.model", "blink_many", 0.1f);
  // The blink ends this frame; its listener plays a control further on (in the same or a later
  // word of the flags); one more plays from the start. Then the controls up to the first of the
  // three (the blink in every case) leave.
  struct Case {
    int count, blink, toPlay, alsoPlaying;
  };
  for (const Case c : {Case{40, 5, 30, 39}, Case{200, 63, 64, 199}, Case{200, 70, 191, 128}, Case{130, 0, 129, 127}}) {
    SCOPED_TRACE(c.count);
    std::vector<VSmartPtr<VisSkeletalAnimControl_cl>> controls;
    for (int i = 0; i < c.count; ++i)
      controls.emplace_back(VisSkeletalAnimControl_cl::Create("models/body.model", i == c.blink ? blink : idle, 0, 1.0f, false));
    VisBaseEntity_cl entity;
    auto* hook = new Unhooker();
    const std::vector<VisTypedEngineObject_cl*> none;
    hook->from = controls[c.blink].get();
    hook->others = &none;
    hook->toPlay = controls[c.toPlay].get();
    ASSERT_TRUE(entity.AddComponent(hook));
    controls[c.blink]->GetEventListener()->AddEventListener(&entity);
    controls[c.blink]->Play();
    controls[c.alsoPlaying]->Play();
    Vision::Animation.Update(0.5f);
    for (int i = 0; i < c.count; ++i) {
      const float expected = i == c.blink ? 0.1f : (i == c.toPlay || i == c.alsoPlaying) ? 0.5f : 0.0f;
      EXPECT_FLOAT_EQ(controls[i]->GetCurrentSequencePosition(), expected) << "control " << i;
    }
    EXPECT_TRUE(controls[c.blink]->IsFinished());
    controls[c.blink]->GetEventListener()->RemoveEventListener(&entity);

    // The survivors move down the list; what played plays on, and a control made now starts finished.
    const int leaving = c.blink + 1;
    controls.erase(controls.begin(), controls.begin() + leaving);
    controls.emplace_back(VisSkeletalAnimControl_cl::Create("models/body.model", idle, 0, 1.0f, false));
    Vision::Animation.Update(0.25f);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const int was = static_cast<int>(i) + leaving;
      const float expected = (was == c.toPlay || was == c.alsoPlaying) ? 0.75f : 0.0f;
      EXPECT_FLOAT_EQ(controls[i]->GetCurrentSequencePosition(), expected) << "control " << was;
    }
  }
}

// A frame takes a playing control's step without its events while none lies ahead before the
// step's end; an event added, a sequence stated again or a position set must still be heard.
TEST_F(SkeletalAnimationFixture, EveryEventIsSentWhenItsTimeIsPassedWhateverChangedTheSequenceOrThePosition) {
  VisAnimSequence_cl* walk = sequence("models/body.model", "walk", 4.0f);
  walk->AddEvent(1.0f, 7);
  VSmartPtr<VisSkeletalAnimControl_cl> control(VisSkeletalAnimControl_cl::Create("models/body.model", walk, 0, 1.0f, false));
  VisBaseEntity_cl entity;
  auto* recorder = new EventRecorder();
  ASSERT_TRUE(entity.AddComponent(recorder));
  control->GetEventListener()->AddEventListener(&entity);
  const auto heard = [&] {
    std::vector<intptr_t> ids;
    for (const auto& m : recorder->messages) ids.push_back(reinterpret_cast<intptr_t>(m.a));
    recorder->messages.clear();
    return ids;
  };
  using Ids = std::vector<intptr_t>;

  control->Play();
  Vision::Animation.Update(0.5f);
  EXPECT_EQ(heard(), Ids{});
  Vision::Animation.Update(0.75f);  // passes 1.0
  EXPECT_EQ(heard(), Ids{7});
  walk->AddEvent(1.5f, 8);  // ahead of the control, inside what it had taken as quiet
  Vision::Animation.Update(0.5f);
  EXPECT_EQ(heard(), Ids{8});
  control->SetCurrentSequencePosition(0.75f);  // back before 1.0: it is passed again
  Vision::Animation.Update(0.5f);
  EXPECT_EQ(heard(), Ids{7});
  control->SetCurrentSequencePosition(2.5f);  // over nothing
  Vision::Animation.Update(0.25f);
  EXPECT_EQ(heard(), Ids{});
  sequence("models/body.model", "walk", 3.0f);  // stated again, shorter and without events
  EXPECT_EQ(control->GetSequenceLength(), 3.0f);
  Vision::Animation.Update(0.25f);
  EXPECT_TRUE(control->IsFinished());
  EXPECT_FLOAT_EQ(control->GetCurrentSequencePosition(), 3.0f);
  EXPECT_EQ(heard(), Ids{EVENT_ANIM_SEQUENCE_FINISHED});

  // Played again from the start: the events of the new statement only (one right at the start),
  // then the end.
  walk->AddEvent(2.0f, 9);
  walk->AddEvent(0.0f, 10);
  control->Play();
  for (int i = 0; i < 6; ++i) Vision::Animation.Update(0.5f);
  EXPECT_EQ(heard(), (Ids{10, 9, EVENT_ANIM_SEQUENCE_FINISHED}));
  control->GetEventListener()->RemoveEventListener(&entity);
}

// Each step against what it means: the events in [from, to) in their order, then the end when
// to reaches the length (the position held there). Steps that land exactly on an event or the
// length, one float short of it, go back, or follow a position set from outside.
TEST_F(SkeletalAnimationFixture, EachStepSendsWhatItPassesWhereverItLandsAgainstEventsAndTheEnd) {
  const float justBelow2 = std::nextafter(2.0f, 0.0f);
  struct Step {
    float dt;
    float setTo = -1.0f;  // a position set from outside before the step, when not negative
  };
  struct Case {
    const char* name;
    float length;
    float speed;
    std::vector<float> events;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"lands on an event, passes it next", 2.0f, 1.0f, {0.5f, 1.0f}, {{0.5f}, {0.25f}, {0.5f}, {0.5f}}},
      {"lands on the length", 2.0f, 1.0f, {1.0f}, {{0.5f}, {1.5f}}},
      {"one float short of the length", 2.0f, 1.0f, {}, {{justBelow2}, {0.0f}, {1e-7f}}},
      {"an event one float short of the length", 2.0f, 1.0f, {justBelow2}, {{1.0f}, {0.5f}, {0.4999f}, {0.1f}}},
      {"a sequence of no length", 0.0f, 1.0f, {0.0f}, {{0.0f}}},
      {"frozen at the start of an event", 2.0f, 1.0f, {0.0f}, {{0.0f}, {0.0f}, {0.5f}}},
      {"back over an event and forward again", 2.0f, 1.0f, {0.3f}, {{0.5f}, {-0.4f}, {0.5f}, {0.2f}}},
      {"played backwards", 2.0f, -1.0f, {0.3f}, {{-0.5f}, {0.4f}, {-0.5f}}},
      {"set back before a passed event", 2.0f, 1.0f, {0.5f}, {{0.75f}, {0.25f, 0.25f}, {0.5f, 1.25f}, {0.5f}}},
      {"set ahead over an event", 2.0f, 1.0f, {0.5f, 1.5f}, {{0.25f}, {0.25f, 1.0f}, {0.5f}, {0.75f}}},
      {"twice the speed", 2.0f, 2.0f, {0.5f, 1.0f}, {{0.25f}, {0.125f}, {0.25f}, {0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisAnimSequence_cl* seq = sequence("models/steps.model", c.name, c.length);
    for (std::size_t i = 0; i < c.events.size(); ++i) seq->AddEvent(c.events[i], static_cast<int>(i) + 1);
    VSmartPtr<VisSkeletalAnimControl_cl> control(
        VisSkeletalAnimControl_cl::Create("models/steps.model", seq, 0, c.speed, false));
    VisBaseEntity_cl entity;
    auto* recorder = new EventRecorder();
    ASSERT_TRUE(entity.AddComponent(recorder));
    control->GetEventListener()->AddEventListener(&entity);
    control->Play();
    if (c.speed < 0.0f) control->SetCurrentSequencePosition(1.0f);
    for (std::size_t n = 0; n < c.steps.size() && !control->IsFinished(); ++n) {
      SCOPED_TRACE(n);
      const Step& step = c.steps[n];
      if (step.setTo >= 0.0f) control->SetCurrentSequencePosition(step.setTo);
      const float from = control->GetCurrentSequencePosition();
      const float to = from + step.dt * c.speed;
      std::vector<intptr_t> expected;
      for (std::size_t i = 0; i < c.events.size(); ++i)
        if (c.events[i] >= from && c.events[i] < to) expected.push_back(static_cast<intptr_t>(i) + 1);
      const bool ends = to >= c.length;
      if (ends) expected.push_back(EVENT_ANIM_SEQUENCE_FINISHED);
      recorder->messages.clear();
      Vision::Animation.Update(step.dt);
      std::vector<intptr_t> heard;
      for (const auto& m : recorder->messages) heard.push_back(reinterpret_cast<intptr_t>(m.a));
      EXPECT_EQ(heard, expected);
      EXPECT_EQ(control->IsFinished(), ends);
      EXPECT_EQ(control->GetCurrentSequencePosition(), ends ? c.length : to);
    }
    control->GetEventListener()->RemoveEventListener(&entity);
  }
}

}  // namespace
