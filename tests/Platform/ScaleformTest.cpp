// The interface movie stand-in: loading, recorded invokes, external calls and the text form.
#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using OrvantaTest::TestHome;

namespace {
// The array is sized first and filled by index. SetEmptyArray is needed because SetArrayElement on
// a value that is not an array is ignored.
VScaleformValue arrayOf(std::initializer_list<VScaleformValue> items) {
  VScaleformValue v;
  v.SetEmptyArray();
  v.SetArraySize(static_cast<unsigned>(items.size()));
  unsigned i = 0;
  for (const VScaleformValue& item : items) v.SetArrayElement(i++, item);
  return v;
}

// The manager is a single global object. TearDown unloads every movie and closes the record file
// so the next test starts with none.
struct MovieFixture : ::testing::Test {
  TestHome home;
  void SetUp() override {
    OrvantaTest::writeFile(home.path() + "data/scaleform/GUIManager.gfx", "movie");
    Vision::File.AddSearchPath((home.path() + "data").c_str());
  }
  void TearDown() override {
    VScaleformManager::GlobalManager().UnloadAllMovies();
    VScaleformManager::GlobalManager().SetRecordFile("");
    Vision::File.RemoveAllSearchPaths();
  }
};

// Registers for external-interface calls for its whole lifetime. It keeps the method, arguments
// and movie of the latest call, and counts all calls.
struct CallProbe : IVisCallbackHandler_cl {
  std::string method;
  std::vector<VScaleformValue> args;
  VScaleformMovieInstance* movie = nullptr;
  int calls = 0;
  CallProbe() { VOnExternalInterfaceCall::OnExternalInterfaceCallback.RegisterCallback(this); }
  ~CallProbe() override { VOnExternalInterfaceCall::OnExternalInterfaceCallback.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    auto* call = static_cast<VOnExternalInterfaceCall*>(data);
    ++calls;
    method = call->m_sMethodName.AsChar();
    // The arguments arrive as a pointer and a count. They are copied so the test can compare them
    // after the callback returns.
    args.assign(call->m_pArgs, call->m_pArgs + call->m_iArgCount);
    movie = call->m_pInstance;
  }
};

// A file that is not on the search path gives null. A loaded movie is held by the manager and by
// this pointer, and UnloadMovie drops only the manager's reference.
TEST_F(MovieFixture, LoadsOnlyMoviesAmongTheDataFiles) {
  auto& manager = VScaleformManager::GlobalManager();
  EXPECT_EQ(manager.LoadMovie("scaleform/Missing.gfx"), nullptr);
  VScaleformMovieInstancePtr movie = manager.LoadMovie("scaleform/GUIManager.gfx", 0, 0, 1280, 720);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->GetWidth(), 1280);
  EXPECT_EQ(movie->GetRefCount(), 2);  // the manager's and ours
  manager.UnloadMovie(movie.get());
  EXPECT_EQ(movie->GetRefCount(), 1);
  EXPECT_TRUE(manager.GetMovies().empty());
}

// Each invoke is kept on the movie with its path, its arguments and the frame it came in. Each
// invoke is also written to the record file as one JSON line.
TEST_F(MovieFixture, RecordsInvokesWithTypedValuesAndWritesJsonLines) {
  auto& manager = VScaleformManager::GlobalManager();
  ASSERT_TRUE(manager.SetRecordFile(home.path() + "movie.jsonl"));
  VScaleformMovieInstance* movie = manager.LoadMovie("scaleform/GUIManager.gfx");
  ASSERT_NE(movie, nullptr);
  VScaleformValue args[] = {VScaleformValue(true), VScaleformValue(7), VScaleformValue(1.5f),
                            VScaleformValue("tab\there"), arrayOf({VScaleformValue(1), arrayOf({VScaleformValue()})})};
  movie->Invoke("_root.guiManager.resolutionChanged", args, 5);
  movie->Invoke("_root.guiManager.guiLoad_main");
  ASSERT_EQ(movie->GetInvokes().size(), 2u);
  EXPECT_EQ(movie->GetInvokes()[0].path, "_root.guiManager.resolutionChanged");
  EXPECT_EQ(movie->GetInvokes()[0].args, std::vector<VScaleformValue>(args, args + 5));
  EXPECT_EQ(movie->GetInvokes()[0].frame, Vision::GetFrameCount());
  EXPECT_TRUE(movie->GetInvokes()[1].args.empty());

  // An external call from the movie becomes the third record line, with kind "call" and its method
  // name.
  movie->ExternalCall("guiLoaded_base");
  // Setting an empty record file closes the file, so all three lines are on disk before they are
  // read.
  manager.SetRecordFile("");
  auto lines = OrvantaTest::readLines(home.path() + "movie.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  auto first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["kind"], "invoke");
  EXPECT_EQ(first["path"], "_root.guiManager.resolutionChanged");
  EXPECT_EQ(first["movie"], "scaleform/GUIManager.gfx");
  // Each value is written as an object keyed by its kind. Undefined is written as null, arrays
  // nest, and the tab in the text comes back unchanged.
  EXPECT_EQ(first["args"], nlohmann::json::parse(R"([{"bool":true},{"int":7},{"float":1.5},{"text":"tab\there"},
      {"array":[{"int":1},{"array":[{"undefined":null}]}]}])"));
  auto third = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(third["kind"], "call");
  EXPECT_EQ(third["method"], "guiLoaded_base");
}

// An external call made before any movie is loaded still reaches the callback, with a null movie.
// Once a movie is loaded, the call carries that movie.
TEST_F(MovieFixture, ExternalCallsReachTheEngineCallbackWithTheirArguments) {
  CallProbe probe;
  auto& manager = VScaleformManager::GlobalManager();
  manager.ExternalCall("noMovieYet", {VScaleformValue(2)});
  EXPECT_EQ(probe.movie, nullptr);
  VScaleformMovieInstance* movie = manager.LoadMovie("scaleform/GUIManager.gfx");
  manager.ExternalCall("PauseMainButtonPressed", {VScaleformValue(2), VScaleformValue("x")});
  EXPECT_EQ(probe.calls, 2);
  EXPECT_EQ(probe.movie, movie);
  EXPECT_EQ(probe.method, "PauseMainButtonPressed");
  EXPECT_EQ(probe.args, (std::vector<VScaleformValue>{VScaleformValue(2), VScaleformValue("x")}));
}

// With limit L, 3L+7 invokes are made. The history must keep between L/2 and L entries, and they
// must be the newest consecutive ones. With n entries, entry i holds 3L+7-n+i, so the last one
// holds 3L+6.
TEST(MovieHistory, AMovieCalledEveryFrameKeepsABoundedHistoryOfItsLatestInvokes) {
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1280, 720));
  const int calls = static_cast<int>(VScaleformMovieInstance::InvokeHistoryLimit) * 3 + 7;
  for (int i = 0; i < calls; ++i) {
    const VScaleformValue value(i);
    movie->Invoke("_root.guiManager.setTime", &value, 1);
  }
  const auto& history = movie->GetInvokes();
  EXPECT_LE(history.size(), VScaleformMovieInstance::InvokeHistoryLimit);
  EXPECT_GE(history.size(), VScaleformMovieInstance::InvokeHistoryLimit / 2);
  // The newest, in order, without gaps.
  for (std::size_t i = 0; i < history.size(); ++i)
    EXPECT_EQ(history[i].args[0].GetInt(), calls - static_cast<int>(history.size()) + static_cast<int>(i));
}

// Getters of another kind return their empty value, so an int reads as 0.0, "" and false. Setting
// index 3 of a size-2 array grows it to 4, and the gap reads undefined. Reading index 9 gives
// undefined without growing the array.
TEST(MovieValues, ReadOtherKindsAsEmptyAndGrowArrays) {
  VScaleformValue v(5);
  EXPECT_EQ(v.GetNumber(), 0.0f);
  EXPECT_STREQ(v.GetString(), "");
  EXPECT_FALSE(v.GetBool());
  v.SetArrayElement(0, VScaleformValue(1));  // not an array: ignored
  EXPECT_EQ(v.GetArraySize(), 0u);
  VScaleformValue a;
  a.SetEmptyArray();
  a.SetArraySize(2);
  a.SetArrayElement(3, VScaleformValue(true));
  EXPECT_EQ(a.GetArraySize(), 4u);
  EXPECT_TRUE(a.GetArrayElement(1).IsUndefined());
  EXPECT_TRUE(a.GetArrayElement(9).IsUndefined());
}

// Each text is parsed, printed back in canonical form, and parsed again to the same values. Floats
// keep a decimal point (2e3 becomes 2000.0), commas inside arrays are optional, and a trailing u
// marks an unsigned value.
TEST(MovieValues, TextFormParsesAndRoundTrips) {
  struct Case {
    const char* text;
    const char* canonical;
  } good[] = {
      {"true false", "true false"},
      {"12 -3", "12 -3"},
      {"1.5 2e3 -0.25", "1.5 2000.0 -0.25"},
      {"\"a \\\"q\\\" \\\\ \\n \\t\"", "\"a \\\"q\\\" \\\\ \\n \\t\""},
      {"[1, \"a\", [true, []]] undefined", "[1, \"a\", [true, []]] undefined"},
      {"[1 2,3]", "[1, 2, 3]"},
      {"7u 0u 4294967295u null [null, 3u]", "7u 0u 4294967295u null [null, 3u]"},
      {"", ""},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.text);
    std::vector<VScaleformValue> values;
    std::string error;
    ASSERT_TRUE(VScaleformValue::ParseList(c.text, values, error)) << error;
    std::string joined;
    for (const auto& v : values) joined += (joined.empty() ? "" : " ") + v.ToText();
    EXPECT_EQ(joined, c.canonical);
    std::vector<VScaleformValue> again;
    ASSERT_TRUE(VScaleformValue::ParseList(joined, again, error));
    EXPECT_EQ(again, values);
  }
  // Each bad text must fail and leave an error message. The cases include a bare word, an open
  // string or array, trailing letters, an int that overflows, an unknown escape, a stray bracket,
  // and an unsigned value out of range or with no digits.
  const char* bad[] = {"yes", "\"open", "[1, 2", "1.5x", "99999999999", "\"\\q\"", "]", "4294967296u", "-1u", "u", "nul"};
  for (const char* text : bad) {
    std::vector<VScaleformValue> values;
    std::string error;
    EXPECT_FALSE(VScaleformValue::ParseList(text, values, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(MovieVariables, ReadUndefinedUntilSetAndHoldCopies) {
  VScaleformMovieInstancePtr movie(new VScaleformMovieInstance("scaleform/GUIManager.gfx", 1, 1));
  EXPECT_TRUE(movie->GetVariable("_root.texts").IsUndefined());
  VScaleformValue texts = arrayOf({VScaleformValue("a")});
  // SetVariable keeps its own copy, so the later change to texts does not show. Setting a variable
  // adds no invoke.
  movie->SetVariable("_root.texts", texts);
  texts.SetArrayElement(0, VScaleformValue("changed"));  // not written back
  EXPECT_EQ(movie->GetVariable("_root.texts").ToText(), "[\"a\"]");
  EXPECT_TRUE(movie->GetVariable("_root.other").IsUndefined());
  EXPECT_TRUE(movie->GetInvokes().empty());
}

// What the screens write besides invokes: unsigned and null values, members of label clips,
// clip functions, image slots and the paused flag, each a line of the record.
TEST_F(MovieFixture, ClipMembersImagesAndPausesAreRecordedLines) {
  auto& manager = VScaleformManager::GlobalManager();
  ASSERT_TRUE(manager.SetRecordFile(home.path() + "movie.jsonl"));
  VScaleformMovieInstance* movie = manager.LoadMovie("scaleform/GUIManager.gfx");
  ASSERT_NE(movie, nullptr);

  VScaleformValue kinds[] = {VScaleformValue(7u), VScaleformValue()};
  kinds[1].SetNull();
  // 7u is unsigned only: IsInt is false and GetInt reads 0.
  EXPECT_TRUE(kinds[0].IsUInt() && !kinds[0].IsInt() && kinds[0].GetUInt() == 7u && kinds[0].GetInt() == 0);
  EXPECT_TRUE(kinds[1].IsNull());
  movie->Invoke("_root.guiManager.values", kinds, 2);

  const char* labels = "_root.guiManager.planet_labels.planet_labels.planetLabels";
  // A display-object value stands for a path in the movie. Its members resolve to that path plus
  // "." and the member name.
  movie->SetVariable(labels, arrayOf({VScaleformValue::DisplayObject(movie, std::string(labels) + "[0]")}));
  const VScaleformValue clip = movie->GetVariable(labels).GetArrayElement(0);
  ASSERT_TRUE(clip.IsDisplayObject());
  // A value that is not a display object gives a variable that is not valid.
  EXPECT_FALSE(VScaleformValue(3).GetMemberVariable("x").IsValid());
  VScaleformVariable x = clip.GetMemberVariable("x");
  x.WaitForAdvanceFinished();
  // The new number is staged. GetValue sees it only after UpdateActionScript, which also writes
  // the "variable" line.
  x.InternalGetValue().SetNumber(12.5f);
  EXPECT_TRUE(x.GetValue().IsUndefined());  // not written before UpdateActionScript
  x.UpdateActionScript();
  EXPECT_EQ(x.GetValue(), VScaleformValue(12.5f));
  const VScaleformValue text("Tip");
  // Invoking on the clip records a movie invoke at the clip's path plus the method name.
  clip.Invoke("gotoAndStop", &text, 1);
  EXPECT_EQ(movie->GetInvokes().back().path, std::string(labels) + "[0].gotoAndStop");

  VScaleformImageResource photo;
  VTextureObject* texture = new VTextureObject("passphoto_17", 180, 220);
  texture->AddRef();
  // assignTexture fails until loadImageResource binds the slot. Once it succeeds, the image line
  // carries the slot name, the movie file and the texture name.
  EXPECT_FALSE(photo.assignTexture(texture, movie));  // no slot bound yet
  photo.loadImageResource("scaleform/jobmarket.swf", "passphoto");
  EXPECT_TRUE(photo.assignTexture(texture, movie));
  texture->Release();
  movie->SetPaused(true);
  EXPECT_TRUE(movie->IsPaused());
  manager.SetRecordFile("");

  std::vector<nlohmann::json> lines;
  for (const std::string& line : OrvantaTest::readLines(home.path() + "movie.jsonl")) lines.push_back(nlohmann::json::parse(line));
  // Five lines: the values invoke, the variable, the gotoAndStop invoke, the image and the paused
  // flag. The failed assignTexture writes nothing.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["args"], nlohmann::json::parse(R"([{"uint":7},{"null":null}])"));
  EXPECT_EQ(lines[1]["kind"], "variable");
  EXPECT_EQ(lines[1]["path"], std::string(labels) + "[0].x");
  EXPECT_EQ(lines[1]["args"], nlohmann::json::parse(R"([{"float":12.5}])"));
  EXPECT_EQ(lines[2]["kind"], "invoke");
  EXPECT_EQ(lines[3]["kind"], "image");
  EXPECT_EQ(lines[3]["path"], "passphoto");
  EXPECT_EQ(lines[3]["args"], nlohmann::json::parse(R"([{"text":"scaleform/jobmarket.swf"},{"text":"passphoto_17"}])"));
  EXPECT_EQ(lines[4]["kind"], "paused");
  EXPECT_EQ(lines[4]["args"], nlohmann::json::parse(R"([{"bool":true}])"));
}

}  // namespace
