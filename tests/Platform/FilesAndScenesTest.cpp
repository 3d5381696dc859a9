// Virtual file system and scene files.
#include "Platform/engine/Vision.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

using OrvantaTest::readFile;
using OrvantaTest::TestHome;
using OrvantaTest::writeFile;

namespace {
// Writes base/a.txt, base/b.txt and mod/a.txt under a fresh home and maps the root name test_root
// to it. TearDown clears the roots because the access manager is a single process-wide instance.
struct FileSystemFixture : ::testing::Test {
  TestHome home;
  VisFile_cl files;
  void SetUp() override {
    writeFile(home.path() + "base/a.txt", "base a");
    writeFile(home.path() + "base/b.txt", "base b");
    writeFile(home.path() + "mod/a.txt", "mod a");
    VFileAccessManager::GetInstance()->SetRoot("test_root", home.path().c_str());
  }
  void TearDown() override { VFileAccessManager::GetInstance()->ClearRoots(); }
  std::string readWhole(const char* name, const std::vector<std::string>& extra = {}) {
    IVFileInStream* in = files.Open(name, extra);
    if (!in) return "<none>";
    std::string text(in->GetSize(), '\0');
    text.resize(in->Read(text.data(), text.size()));
    in->Close();
    return text;
  }
};

// Search paths are tried in the order added, with extra paths before them. a.txt comes from base
// unless mod is passed as an extra path, and b.txt falls through to base. A ":name/..." path
// resolves through a root, and an unknown root finds nothing.
TEST_F(FileSystemFixture, SearchPathsInOrderWithExtraPathsFirstAndRoots) {
  files.AddSearchPath(":test_root/base");
  files.AddSearchPath((home.path() + "mod").c_str());
  EXPECT_EQ(readWhole("a.txt"), "base a");
  EXPECT_EQ(readWhole("a.txt", {":test_root/mod"}), "mod a");
  EXPECT_EQ(readWhole("b.txt", {":test_root/mod"}), "base b");
  EXPECT_EQ(readWhole(":test_root/mod/a.txt"), "mod a");
  EXPECT_EQ(readWhole("missing.txt"), "<none>");
  EXPECT_EQ(readWhole(":unknown_root/a.txt"), "<none>");
  EXPECT_FALSE(files.Exists("../base/a.txt"));  // never climbs out of a search path
  EXPECT_TRUE(files.Exists("a.txt"));
}

// Create places files under the output directory and makes the dumps/ subfolder on the way. It
// returns nullptr for a path that climbs out with ".." and for an absolute path.
TEST_F(FileSystemFixture, CreatesFilesOnlyInsideTheOutputFolder) {
  files.SetOutputDirectory(home.path() + "out");
  IVFileOutStream* out = files.Create("dumps/solarsystem.txt");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Write("data", 4), 4u);
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(readFile(home.path() + "out/dumps/solarsystem.txt"), "data");
  EXPECT_EQ(files.Create("../escape.txt"), nullptr);
  EXPECT_EQ(files.Create("/tmp/absolute.txt"), nullptr);
}

// CombineDirAndDir inserts the slash when the first part lacks one and gives nullptr for an empty
// first part. GetApplicationDir ends with a slash.
TEST(FileHelpers, CombineAndApplicationFolder) {
  char out[64];
  EXPECT_STREQ(VFileHelper::CombineDirAndDir(out, sizeof out, "/a/bin/", "../"), "/a/bin/../");
  EXPECT_STREQ(VFileHelper::CombineDirAndDir(out, sizeof out, "/a/bin", "../"), "/a/bin/../");
  EXPECT_EQ(VFileHelper::CombineDirAndDir(out, sizeof out, "", "../"), nullptr);
  char app[4096];
  ASSERT_TRUE(VBaseAppHelpers::GetApplicationDir(app, sizeof app));
  EXPECT_EQ(std::string(app), std::string(ORVANTA_BIN_DIR) + "/");
}

// Comment and blank lines may come before the header, and line numbers count them. A text with no
// header line at all gets an error without a line number. The name drops leading spaces and the
// "\r" but keeps trailing spaces: "name  spaced name \r" gives "spaced name ".
TEST(SceneFormat, ParsesAndNamesTheBadLine) {
  struct Case {
    const char* text;
    bool ok;
    const char* nameOrError;
  } cases[] = {
      {"# c\n\nvscene 1\nname emptyScene\n", true, "emptyScene"},
      {"vscene 1", true, ""},
      {"vscene 1\r\nname  spaced name \r\n", true, "spaced name "},
      {"", false, "s.vscene: not a scene file (no \"vscene 1\" line)"},
      {"# only\n", false, "s.vscene: not a scene file (no \"vscene 1\" line)"},
      {"vscene 2\n", false, "s.vscene:1: expected \"vscene 1\""},
      {"name x\nvscene 1\n", false, "s.vscene:1: expected \"vscene 1\""},
      {"vscene 1\nname a\nname b\n", false, "s.vscene:3: second name line"},
      {"vscene 1\n\nentity ship\n", false, "s.vscene:3: unknown keyword \"entity\""},
      {"vscene 1\nname\n", false, "s.vscene:2: name without a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VSceneInfo scene;
    std::string error;
    // ASSERT so that a wrong result skips the field check, which would read the wrong member.
    ASSERT_EQ(VSceneLoader::Parse(c.text, "s.vscene", scene, error), c.ok);
    EXPECT_EQ(c.ok ? scene.name : error, c.nameOrError);
  }
}

// The scene file shipped in the data folder must parse; on failure the parser's error is printed.
TEST(SceneFormat, ShippedEmptySceneLoads) {
  VSceneInfo scene;
  std::string error;
  EXPECT_TRUE(VSceneLoader::Parse(readFile(std::string(ORVANTA_DATA_DIR) + "/scenes/emptyScene.vscene"),
                                  "scenes/emptyScene.vscene", scene, error))
      << error;
  EXPECT_EQ(scene.name, "emptyScene");
}

}  // namespace
