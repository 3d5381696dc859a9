// The construction kit: figures built from loaded parts with a pass photo, the cache that answers
// at once, the 20 slots, parts that never come, and photos taken anew after a shader rebuild.
#include "presentation/CharacterEntityConstructionKit.h"

#include "FigureTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Quill::Farlane;
using Quill::FarlaneBase::FigureIdentity;

namespace {

using Quill::QuillBase::None;

// KitFixture keeps a copy of every record that the kit's mCharacterBuiltSignal emits, in the order
// emitted. Each test can then count constructions and read their parts after settle() has run.
struct KitFixture : ::testing::Test, OrvantaTest::CharacterParts {
  KitFixture() {
    built.bind<&KitFixture::onBuilt>(this);
    built.connect(kit->mCharacterBuiltSignal);
  }
  // The record is copied out of the pointer, so the checks never depend on the emitter's record
  // staying alive after the emit returns.
  void onBuilt(BuiltCharacter* record) { signals.push_back(*record); }

  Quill::QuillBase::Callback<void (*)(BuiltCharacter*)> built{0};
  std::vector<BuiltCharacter> signals;
};

TEST_F(KitFixture, BuildsBothFiguresAndAPhotoThenAnswersFromTheCache) {
  const std::int32_t gender = kit->constructCharacter(person(5));
  ASSERT_NE(gender, static_cast<std::int32_t>(None));
  // The first request only starts the construction. Its signal comes later, while settle() runs.
  EXPECT_TRUE(signals.empty());
  settle();
  ASSERT_EQ(signals.size(), 1u);
  const BuiltCharacter& record = signals[0];
  EXPECT_EQ(record.mId, 5u);
  ASSERT_NE(record.mShip[AppearancePart::Body], nullptr);
  ASSERT_NE(record.mShip[AppearancePart::Head], nullptr);
  ASSERT_NE(record.mPortrait[AppearancePart::Body], nullptr);
  ASSERT_NE(record.mPassPhoto.get(), nullptr);
  // Every pass photo is expected at 180 by 220.
  EXPECT_EQ(record.mPassPhoto->GetTextureWidth(), 180);
  EXPECT_EQ(record.mPassPhoto->GetTextureHeight(), 220);
  // The head hangs on the body (through its shoulder bone); the portrait stays hidden.
  const VisObject3D_cl* headParent = record.mShip[AppearancePart::Head]->GetParent();
  ASSERT_NE(headParent, nullptr);
  // The head's parent is the bone it hangs on, so the body is two levels up.
  EXPECT_EQ(headParent->GetParent(), record.mShip[AppearancePart::Body]);
  EXPECT_EQ(record.mPortrait[AppearancePart::Body]->GetVisibleBitmask(), 0u);
  EXPECT_EQ(kit->cache().size(), 1u);

  // Asked again: the signal comes inside the call, before its answer is seen.
  std::size_t seenInside = 0;
  Quill::QuillBase::Callback<void (*)(BuiltCharacter*)> inside{0};
  struct Probe {
    std::size_t* count;
    void hit(BuiltCharacter*) { ++*count; }
  } probe{&seenInside};
  inside.bind<&Probe::hit>(&probe);
  inside.connect(kit->mCharacterBuiltSignal);
  // The second request for id 5 hits the cache. It returns the same gender and fires the signal
  // synchronously, which seenInside counts before the call returns.
  EXPECT_EQ(kit->constructCharacter(person(5)), gender);
  EXPECT_EQ(seenInside, 1u);
  // A cached answer holds no slot and starts no loading.
  EXPECT_EQ(kit->slotsInUse(), 0);
  EXPECT_EQ(loader.mLoading, 0);
}

TEST_F(KitFixture, AskingTwiceWhileBuildingStartsOneConstruction) {
  EXPECT_NE(kit->constructCharacter(person(8)), static_cast<std::int32_t>(None));
  // A second request for an id still being built returns None and takes no second slot. After
  // settle, exactly one signal arrives.
  EXPECT_EQ(kit->constructCharacter(person(8)), static_cast<std::int32_t>(None));
  EXPECT_EQ(kit->slotsInUse(), 1);
  settle();
  EXPECT_EQ(signals.size(), 1u);
}

TEST_F(KitFixture, NoIdNoCategoryAndFullSlotsBuildNothing) {
  EXPECT_EQ(kit->constructCharacter(person(None)), static_cast<std::int32_t>(None));
  EXPECT_TRUE(signals.empty());

  // No category matches: two bare entities at once, no photo.
  FigureIdentity stranger = person(3);
  // Race 77 matches no category. The call still returns None, but it signals at once with bare
  // entities and no photo, and leaves no slot held.
  stranger.mRace = 77;
  EXPECT_EQ(kit->constructCharacter(stranger), static_cast<std::int32_t>(None));
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_NE(signals[0].mShip[AppearancePart::Body], nullptr);
  EXPECT_NE(signals[0].mPortrait[AppearancePart::Body], nullptr);
  EXPECT_EQ(signals[0].mPassPhoto.get(), nullptr);
  EXPECT_EQ(kit->slotsInUse(), 0);

  // This fills every slot with ids 100 through 100 + SlotCount - 1.
  for (std::uint32_t id = 100; id < 100 + CharacterEntityConstructionKit::SlotCount; ++id)
    EXPECT_NE(kit->constructCharacter(person(id)), static_cast<std::int32_t>(None));
  const int objects = Vision::Game.GetObjectCount();
  // One request beyond the full slots returns None, creates no object and puts id 200 in no slot.
  EXPECT_EQ(kit->constructCharacter(person(200)), static_cast<std::int32_t>(None));
  EXPECT_EQ(Vision::Game.GetObjectCount(), objects);
  for (int s = 0; s < CharacterEntityConstructionKit::SlotCount; ++s) EXPECT_NE(kit->slot(s).mId, 200u);
  settle();
  // The total is one signal for the stranger plus one per slot; id 200 never gets one.
  EXPECT_EQ(signals.size(), 1u + CharacterEntityConstructionKit::SlotCount);
}

TEST_F(KitFixture, APartThatNeverComesFreesTheSlotWithoutASignal) {
  // The appearance is drawn straight from the catalogue, so the test knows which head portrait
  // prefab the kit will ask for.
  const AppearanceChoice look = kit->catalogue().pickAppearance(
      {9, person(9).mLookValue, person(9).mAppearanceSeed, 0, 0, None}, 0);
  ASSERT_NE(look.mCategory, -1);
  const std::string head = look.mParts[AppearancePart::Head].mPortraitPrefab;
  struct Case {
    const char* what;
    bool removeSnapshot;  // refused at once; else the prefab cannot be made
  };
  for (const Case c : {Case{"refused", true}, Case{"made of nothing", false}}) {
    SCOPED_TRACE(c.what);
    // Purging the global prefab manager keeps a prefab loaded in an earlier run out of this case.
    VPrefabManager::GlobalManager().PurgeAll();
    if (c.removeSnapshot)
      std::remove((home.path() + "data/" + head.substr(0, head.size() - 7) + "vres").c_str());
    else
      addPrefab(head, "vprefab 1\n");  // a prefab without objects
    const int before = Vision::Game.GetObjectCount();
    kit->constructCharacter(person(9));
    settle();
    // On failure there is no signal, the slot is freed, nothing is cached for id 9, and the object
    // count returns to its earlier value.
    EXPECT_TRUE(signals.empty());
    EXPECT_EQ(kit->slotsInUse(), 0);
    EXPECT_EQ(kit->findCached(9), nullptr);
    EXPECT_EQ(Vision::Game.GetObjectCount(), before);  // parts that did arrive are gone again
  }
}

TEST_F(KitFixture, AShaderRebuildTakesEveryCachedPhotoAnew) {
  kit->constructCharacter(person(1));
  kit->constructCharacter(person(2));
  settle();
  ASSERT_EQ(kit->cache().size(), 2u);
  // The photo pointers are kept in cache order, so each one can be compared after the rebuild.
  std::vector<VisRenderableTexture_cl*> before;
  for (const BuiltCharacter& r : kit->cache()) before.push_back(r.mPassPhoto.get());

  IVisCallbackDataObject_cl rebuilt(&Vision::Callbacks.OnRebuildShaders);
  Vision::Callbacks.OnRebuildShaders.TriggerCallbacks(&rebuilt);
  // The rebuild puts both cached characters back into slots to retake their photos.
  EXPECT_EQ(kit->slotsInUse(), 2);
  settle();
  for (std::size_t i = 0; i < kit->cache().size(); ++i) {
    EXPECT_NE(kit->cache()[i].mPassPhoto.get(), before[i]);
    EXPECT_GE(kit->cache()[i].mPassPhoto->GetRenderCount(), 1);
  }
  EXPECT_EQ(signals.size(), 2u);  // retaken photos are no new characters

  kit->releaseCachedCharacters(false);
  EXPECT_TRUE(kit->cache().empty());
}

}  // namespace
