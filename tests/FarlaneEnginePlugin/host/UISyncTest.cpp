// The synchroniser registry and the conventions of calls into and out of the interface movie.
#include "host/Game.h"
#include "host/UISync.h"

#include "framework/LocaDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

// Counts constructions (through MakeProbe) and destructions in statics that RegistryFixture::SetUp
// resets.
struct ProbeSync : UISync {
  using UISync::UISync;
  static int made;
  static int destroyed;
  ~ProbeSync() override { ++destroyed; }
};
int ProbeSync::made = 0;
int ProbeSync::destroyed = 0;

// A second subclass, used to check that typed lookup rejects an object of another class.
struct OtherSync : UISync {
  using UISync::UISync;
};

// Installed as the creator for every creatable type, so the count of calls shows how often the
// registry asked for a synchroniser.
UISync* MakeProbe(VScaleformMovieInstance* movie) {
  ++ProbeSync::made;
  return new ProbeSync(movie);
}
// A creator that fails, to check that the registry leaves the slot empty.
UISync* MakeNothing(VScaleformMovieInstance*) { return nullptr; }

// Swaps in MakeProbe for each creatable type and keeps the creators it replaced. TearDown destroys
// every slot up to Count, the text slot included, before restoring those creators.
struct RegistryFixture : ::testing::Test {
  VScaleformMovieInstancePtr movie{new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720)};
  VScaleformMovieInstancePtr otherMovie{new VScaleformMovieInstance("scaleform/Other.gfx", 640, 480)};
  std::vector<std::pair<UISyncType::Enum, UISync::Creator>> saved;

  void SetUp() override {
    ProbeSync::made = ProbeSync::destroyed = 0;
    // Only types below LocaDatabase are made through creators; the text slot is filled directly,
    // as DestroyDeletesAndEmptiesTheSlotIncludingTheTexts shows.
    for (int t = 0; t < UISyncType::LocaDatabase; ++t) {
      const auto type = static_cast<UISyncType::Enum>(t);
      // Stops here if an earlier test left a synchroniser behind, because that slot would never be
      // created fresh.
      ASSERT_EQ(UISync::mRegistry[t], nullptr) << "slot " << t << " left over by another test";
      saved.emplace_back(type, UISync::SetCreator(type, &MakeProbe));
    }
  }
  void TearDown() override {
    for (int t = 0; t < UISyncType::Count; ++t) UISync::DestroyUISync(static_cast<UISyncType::Enum>(t));
    // Restores the creators saved in SetUp.
    for (auto& [type, creator] : saved) UISync::SetCreator(type, creator);
  }
};

TEST_F(RegistryFixture, CreatesEachSynchroniserTypeIntoItsOwnSlot) {
  for (int t = 0; t < UISyncType::LocaDatabase; ++t) {
    UISync::CreateUISync(movie.get(), static_cast<UISyncType::Enum>(t));
    ASSERT_NE(UISync::mRegistry[t], nullptr) << "slot " << t;
    EXPECT_EQ(UISync::mRegistry[t]->getMovie(), movie.get());
  }
  // One creation per type below LocaDatabase, so there are twelve creatable types.
  EXPECT_EQ(ProbeSync::made, 12);
  EXPECT_NE(UISync::mRegistry[UISyncType::Player], UISync::mRegistry[UISyncType::Options]);
}

TEST_F(RegistryFixture, SecondCreateKeepsTheFirstSynchroniserAndItsMovie) {
  UISync::CreateUISync(movie.get(), UISyncType::Options);
  UISync* first = UISync::mRegistry[UISyncType::Options];
  // The existing slot is kept: the creator is not called again, and the first movie stays
  // attached.
  UISync::CreateUISync(otherMovie.get(), UISyncType::Options);
  EXPECT_EQ(UISync::mRegistry[UISyncType::Options], first);
  EXPECT_EQ(first->getMovie(), movie.get());
  EXPECT_EQ(ProbeSync::made, 1);
}

TEST_F(RegistryFixture, TheTextSlotAndUnknownTypesAreNeverCreated) {
  // 12 is the text slot; 13, 200 and -1 lie outside the creatable types. None is created, and the
  // creator is never called.
  for (int type : {12, 13, 200, -1}) {
    UISync::CreateUISync(movie.get(), static_cast<UISyncType::Enum>(type));
    EXPECT_EQ(UISync::mRegistry[type], nullptr) << type;
  }
  EXPECT_EQ(UISync::mRegistry.locaDatabase, nullptr);
  EXPECT_EQ(ProbeSync::made, 0);
}

TEST_F(RegistryFixture, FailedOrMissingCreationLeavesTheSlotEmpty) {
  // A creator that returns null and a creator that has been cleared both leave the slot empty.
  UISync::SetCreator(UISyncType::Crew, &MakeNothing);
  UISync::CreateUISync(movie.get(), UISyncType::Crew);
  EXPECT_EQ(UISync::mRegistry[UISyncType::Crew], nullptr);

  UISync::SetCreator(UISyncType::Research, nullptr);
  UISync::CreateUISync(movie.get(), UISyncType::Research);
  EXPECT_EQ(UISync::mRegistry[UISyncType::Research], nullptr);
}

TEST_F(RegistryFixture, TypedLookUpAnswersNullForEmptySlotsAndOtherClasses) {
  // get<T> returns null for an empty slot, and also for a filled slot whose object is not a T, as
  // the OtherSync check shows.
  EXPECT_EQ(UISync::mRegistry.get<ProbeSync>(UISyncType::Economy), nullptr);
  UISync::CreateUISync(movie.get(), UISyncType::Economy);
  EXPECT_NE(UISync::mRegistry.get<ProbeSync>(UISyncType::Economy), nullptr);
  EXPECT_EQ(UISync::mRegistry.get<OtherSync>(UISyncType::Economy), nullptr);
}

TEST_F(RegistryFixture, DestroyDeletesAndEmptiesTheSlotIncludingTheTexts) {
  UISync::CreateUISync(movie.get(), UISyncType::GameTime);
  // Destroying deletes the object (the destructor count rises) and empties the slot; a second
  // destroy on the empty slot deletes nothing.
  UISync::DestroyUISync(UISyncType::GameTime);
  EXPECT_EQ(ProbeSync::destroyed, 1);
  EXPECT_EQ(UISync::mRegistry[UISyncType::GameTime], nullptr);
  UISync::DestroyUISync(UISyncType::GameTime);  // empty slot: nothing
  EXPECT_EQ(ProbeSync::destroyed, 1);

  const unsigned char noImage[1] = {0};
  // A text database built from a zero-length image, only to fill the text slot so that
  // DestroyUISync can empty it.
  UISync::mRegistry.locaDatabase = new Quill::QuillBase::LocaDatabase(noImage, 0);
  UISync::DestroyUISync(UISyncType::LocaDatabase);
  EXPECT_EQ(UISync::mRegistry.locaDatabase, nullptr);

  // A new synchroniser may be made in the emptied slot.
  UISync::CreateUISync(otherMovie.get(), UISyncType::GameTime);
  EXPECT_EQ(UISync::mRegistry[UISyncType::GameTime]->getMovie(), otherMovie.get());
}

// ---- calls into the movie ----

TEST(UISyncMovieCalls, InvokeByFullPathWithTypedValuesInOrder) {
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  ProbeSync sync(movie.get());

  sync.invokeMovieMethod("_root.guiManager.noArgument", nullptr);
  const VScaleformValue one(7);
  sync.invokeMovieMethod("_root.guiManager.oneArgument", &one);
  const VScaleformValue three[] = {VScaleformValue(true), VScaleformValue(1.5f), VScaleformValue("text")};
  // The count is given explicitly; the null array with count 4 below sends no arguments, as its
  // expected line shows.
  sync.invokeMovieMethod("_root.guiManager.threeArguments", three, 3u);
  sync.invokeMovieMethod("_root.guiManager.nullArray", nullptr, 4u);
  VScaleformValue array = sync.createArray();
  array.SetArraySize(2);
  array.SetArrayElement(0, VScaleformValue(1));
  array.SetArrayElement(1, VScaleformValue("b"));
  // invokeMovie converts each C++ value into a typed Scaleform value in argument order, and an
  // array value is passed as it is.
  sync.invokeMovie("_root.guiManager.fiveArguments", 1, 2.5f, false, "x", array);
  sync.invokeMovie("_root.guiManager.helperWithout");

  // The movie records each invocation's path and arguments; ToText renders them so that the calls
  // compare as strings.
  const auto& calls = movie->GetInvokes();
  ASSERT_EQ(calls.size(), 6u);
  std::vector<std::string> seen;
  for (const auto& c : calls) {
    std::string line = c.path;
    for (const auto& v : c.args) line += " " + v.ToText();
    seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "_root.guiManager.noArgument",
                      "_root.guiManager.oneArgument 7",
                      "_root.guiManager.threeArguments true 1.5 \"text\"",
                      "_root.guiManager.nullArray",
                      "_root.guiManager.fiveArguments 1 2.5 false \"x\" [1, \"b\"]",
                      "_root.guiManager.helperWithout",
                  }));
  // 7 stays an int, while 1.5f becomes a number, so argument types are kept.
  EXPECT_TRUE(calls[1].args[0].IsInt());
  EXPECT_TRUE(calls[2].args[1].IsNumber());
}

TEST(UISyncMovieCalls, WithoutAMovieEveryCallIsSkipped) {
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  ProbeSync sync(movie.get());
  // After this the sync has no movie; invokes are dropped, but createArray still returns an array.
  sync.detachMovie();  // the movie was unloaded
  const VScaleformValue v(1);
  sync.invokeMovieMethod("_root.guiManager.a", &v);
  sync.invokeMovieMethod("_root.guiManager.b", &v, 1u);
  sync.invokeMovie("_root.guiManager.c", 1, 2);
  EXPECT_TRUE(movie->GetInvokes().empty());
  EXPECT_TRUE(sync.createArray().IsArray());

  // A sync built without a movie also skips its calls.
  ProbeSync never(nullptr);
  never.invokeMovie("_root.guiManager.d");
  EXPECT_TRUE(movie->GetInvokes().empty());
}

// ---- calls out of the movie ----

struct CallReader {
  std::vector<std::string> seen;
  // IsCall checks the exact name and, when given, the argument count. IntArgument fails on the
  // string "3", so that call records nothing. OptionsAccepted is accepted with no arguments, while
  // OptionsAcceptedLater is rejected because names must match exactly.
  void onCall(VOnExternalInterfaceCall& call) {
    int value = 0;
    if (UISync::IsCall(call, "OptionsChanged", 2) && UISync::IntArgument(call, 0, value)) {
      seen.push_back("changed " + std::to_string(value));
    } else if (UISync::IsCall(call, "OptionsAccepted")) {
      seen.push_back("accepted");
    }
  }
};

TEST(UISyncMovieCalls, HandlersMatchExactNamesCountsAndTypes) {
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  CallReader reader;
  // The callback is registered at the priority UISync uses for movie calls.
  Quill::QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> callback(UISync::MovieCallPriority);
  callback.bind<&CallReader::onCall>(&reader);
  Game::ScaleformSignal.connect(callback);

  const VScaleformValue good[] = {VScaleformValue(3), VScaleformValue(4)};
  const VScaleformValue wrongType[] = {VScaleformValue("3"), VScaleformValue(4)};
  const auto raise = [&](const char* name, const VScaleformValue* args, unsigned count) {
    VOnExternalInterfaceCall call(movie.get(), name, args, count);
    Game::ScaleformSignal.emit(call);
  };
  raise("OptionsChanged", good, 2);
  raise("optionschanged", good, 2);    // case matters
  raise("OptionsChanged", good, 1);    // wrong count
  raise("OptionsChanged", wrongType, 2);
  raise("OptionsAccepted", nullptr, 0);
  raise("OptionsAcceptedLater", nullptr, 0);
  // Disconnected before reader goes out of scope, because Game::ScaleformSignal is global and
  // outlives this test.
  Game::ScaleformSignal.disconnect(callback);

  // Only the well-formed OptionsChanged and the exact OptionsAccepted were recorded, in the order
  // they were raised.
  EXPECT_EQ(reader.seen, (std::vector<std::string>{"changed 3", "accepted"}));
}

}  // namespace
