// Readable models, shader libraries and shader sets, bone proxies, bitmaps, movie textures, sound
// objects from prefabs and the scene dump.
#include "Platform/engine/SceneDump.h"
#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"
#include "Platform/sound/SoundObjects.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

using OrvantaTest::TestHome;

namespace {

// Adds data/ under a fresh home as a search path. TearDown empties the game and each global
// manager (prefabs, models, shaders, animation, sound), then the paths, so no test sees resources
// cached by an earlier one.
struct ModelSceneFixture : ::testing::Test {
  TestHome home;
  void SetUp() override { Vision::File.AddSearchPath((home.path() + "data").c_str()); }
  void TearDown() override {
    Vision::Game.RemoveAllObjects();
    VPrefabManager::GlobalManager().PurgeAll();
    VisModelManager_cl::GlobalManager().PurgeAll();
    Vision::Shaders.PurgeAll();
    Vision::Animation.Reset();
    VFmodManager::GlobalManager().Reset();
    Vision::File.RemoveAllSearchPaths();
  }
  void write(const std::string& path, const std::string& bytes) {
    OrvantaTest::writeFile(home.path() + "data/" + path, bytes);
  }
  // The library defines ship_hull, with one pass whose pixel constants are Tint and Color, and
  // glass, with passes front and back. The model refers to that library through a backslash path
  // and has three surfaces, two bones, and an idle sequence of length 2 with step events at 0.5
  // and 1.5.
  void writeHull() {
    write("Shaders/lib.ShaderLib",
          "vshaderlib 1\neffect ship_hull\n  pass hull ps=Tint,Color\neffect glass\n  pass front\n  pass back\n");
    write("models/hull.model",
          "vmodel 1\nlibrary \\Shaders\\lib.ShaderLib\n"
          "surface name=primary base=textures/a.tga lightmap=textures/a_lm.tga effect=ship_hull\n"
          "surface name=window effect=glass\nsurface name=plain\n"
          "bone root\nbone head parent=root\n"
          "sequence idle length=2.0\nevent idle time=0.5 name=step\nevent idle time=1.5 name=step\n");
  }
};

// Pixels written bottom row first (the TGA default) unless topFirst.
std::string tga(int type, int bits, int width, int height, const std::string& body, bool topFirst = false) {
  // Header fields: type at byte 2, width at 12, height at 14, bits at 16, and descriptor at 17,
  // where 0x20 marks top row first. Only the low byte of width and height is written, so sizes
  // must stay below 256.
  std::string h(18, '\0');
  h[2] = static_cast<char>(type);
  h[12] = static_cast<char>(width);
  h[14] = static_cast<char>(height);
  h[16] = static_cast<char>(bits);
  h[17] = static_cast<char>(topFirst ? 0x20 : 0);
  return h + body;
}

TEST_F(ModelSceneFixture, AModelsSurfacesDrawThroughTheirEffectsPasses) {
  writeHull();
  VisBaseEntity_cl* hull = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(), "models/hull.model");
  ASSERT_NE(hull, nullptr);
  VDynamicMesh* mesh = hull->GetMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetSurfaceCount(), 3);
  EXPECT_EQ(mesh->GetSurface(0).lightmapTexture, "textures/a_lm.tga");
  // Bones are numbered in file order, so head's parent root is index 0, and an unknown bone name
  // gives -1.
  EXPECT_EQ(mesh->GetBone(mesh->GetBoneIndex("head")).parent, 0);
  EXPECT_EQ(mesh->GetBoneIndex("tail"), -1);

  // One draw call per pass: the hull pass, then the glass effect's two; the plain surface draws nothing.
  // Held: the entity lets go of its set when it takes the copy below.
  VSmartPtr<VisShaderSet_cl> set(hull->GetActiveShaderSet());
  // The draw calls are primary's hull pass, then window's front and back passes; plain has no
  // effect and adds none.
  ASSERT_EQ(set->GetDrawCallCount(), 3);
  EXPECT_EQ(set->GetDrawCall(0).surfaceName, "primary");
  EXPECT_EQ(set->GetDrawCall(2).pass->GetName(), "back");
  VCompiledShaderPass* pass = set->GetDrawCall(0).pass.get();
  EXPECT_EQ(pass->GetEffectName(), "ship_hull");
  const VShaderConstantTable::Entry* color = pass->GetPixelConstantTable().FindByName("Color");
  ASSERT_NE(color, nullptr);
  // Constants are numbered in the order ps= lists them, so Tint is 0 and Color is 1.
  EXPECT_EQ(color->m_iRegisterIndex, 1);
  EXPECT_EQ(pass->GetPixelConstantTable().FindByName("diffMultiply"), nullptr);

  // A private copy takes writes without touching the pass it came from.
  VSmartPtr<VisShaderSet_cl> copy(set->Clone());
  VCompiledShaderPassPtr own(pass->Clone());
  copy->SetPass(0, own.get());
  hull->SetShaderSet(copy.get());
  // Register 2 does not exist because the pass has only two constants, so that write fails.
  EXPECT_TRUE(own->SetPixelConstant(color->m_iRegisterIndex, 1.0f, 0.5f, 0.25f, 1.0f));
  EXPECT_FALSE(own->SetPixelConstant(2, 0, 0, 0, 0));
  std::array<float, 4> value{};
  ASSERT_TRUE(hull->GetActiveShaderSet()->GetDrawCall(0).pass->GetPixelConstantByName("Color", value));
  EXPECT_EQ(value, (std::array<float, 4>{1.0f, 0.5f, 0.25f, 1.0f}));
  // The pass the copy came from still holds zeros.
  EXPECT_EQ(pass->GetPixelConstant(1), (std::array<float, 4>{0, 0, 0, 0}));
  // The untouched draw calls still share the model's passes.
  EXPECT_EQ(hull->GetActiveShaderSet()->GetDrawCall(1).pass.get(), set->GetDrawCall(1).pass.get());
}

TEST_F(ModelSceneFixture, BrokenModelAndLibraryLinesAreRefusedWithTheirLine) {
  const struct {
    const char* format;
    const char* text;
    const char* where;
  } cases[] = {
      {"model", "vmodel 1\nsurface name=a effect=x\n", "m:2: a surface with an effect needs a library"},
      {"model", "vmodel 1\nbone b parent=nobody\n", "m:2: unknown parent bone"},
      {"model", "vmodel 1\nevent walk time=1 name=x\n", "m:2: unknown sequence"},
      {"model", "vmodel 1\nsequence walk length=soon\n", "m:2: expected sequence"},
      {"library", "vshaderlib 1\npass p\n", "m:2: a pass outside an effect"},
      {"library", "vshaderlib 1\neffect e\n  pass p ps=A,,B\n", "m:3: an empty constant name"},
  };
  for (const auto& c : cases) {
    std::string error;
    bool parsed = std::string(c.format) == "model" ? VDynamicMesh::Parse(c.text, "m", error) != nullptr
                                                   : VShaderEffectLib::Parse(c.text, "m", error) != nullptr;
    EXPECT_FALSE(parsed) << c.text;
    // rfind with position 0 checks that the error starts with the "m:line:" prefix.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
  }
  // A model file in another format is a plain model, not an error.
  std::string error = "x";
  EXPECT_EQ(VDynamicMesh::Parse("binary mesh data", "m", error), nullptr);
  EXPECT_TRUE(error.empty());
}

// On invalidate the keeper clears its pass's programs, and on any other sender (rebuild) it copies
// them back. hold keeps the effect, and with it the pass, alive.
TEST_F(ModelSceneFixture, ShaderCallbacksReachTheHandlersThatKeepPasses) {
  struct Keeper : IVisCallbackHandler_cl {
    VCompiledShaderPassPtr pass;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      if (data->m_pSender == &Vision::Callbacks.OnInvalidateShaders)
        pass->ClearShaderPrograms();
      else
        pass->CopyShadersFromResource();
    }
  } keeper;
  writeHull();
  VCompiledEffect* effect =
      Vision::Shaders.CreateEffect("ship_hull", Vision::Shaders.LoadShaderLibrary("Shaders/lib.ShaderLib"));
  VSmartPtr<VCompiledEffect> hold(effect);
  keeper.pass = effect->GetDefaultTechnique()->GetShader(0);
  Vision::Callbacks.OnInvalidateShaders.RegisterCallback(&keeper);
  Vision::Callbacks.OnRebuildShaders.RegisterCallback(&keeper);
  Vision::Shaders.InvalidateShaders();
  EXPECT_FALSE(keeper.pass->HasShaderPrograms());
  Vision::Shaders.RebuildShaders();
  EXPECT_TRUE(keeper.pass->HasShaderPrograms());
  Vision::Callbacks.OnInvalidateShaders.DeregisterCallback(&keeper);
  Vision::Callbacks.OnRebuildShaders.DeregisterCallback(&keeper);
  // An effect name that the library lacks gives nullptr.
  EXPECT_EQ(Vision::Shaders.CreateEffect("missing", Vision::Shaders.LoadShaderLibrary("Shaders/lib.ShaderLib")),
            nullptr);
}

TEST_F(ModelSceneFixture, ModelSequencesCarryTheirNamedEventsToListeners) {
  writeHull();
  struct Listener : IVObjectComponent {
    std::vector<std::string> heard;
    void MessageFunction(int id, void* a, void*) override {
      int event = static_cast<int>(reinterpret_cast<intptr_t>(a));
      const char* name = Vision::Animation.GetEventName(event);
      heard.push_back(name ? name : std::to_string(event));
    }
  };
  VisBaseEntity_cl* figure = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(), "models/hull.model");
  auto* listener = new Listener();
  figure->AddComponent(listener);
  VisAnimSequence_cl* idle =
      Vision::Animation.GetSequenceCollection("models/hull.model")->GetSequence("idle", VIS_MODELANIM_SKELETAL);
  ASSERT_NE(idle, nullptr);
  EXPECT_FLOAT_EQ(idle->GetLength(), 2.0f);
  VSmartPtr<VisSkeletalAnimControl_cl> control(
      VisSkeletalAnimControl_cl::Create("models/hull.model", idle, 0, 1.0f, true));
  control->GetEventListener()->AddEventListener(figure);
  control->Play();
  control->Advance(0.4f);
  EXPECT_TRUE(listener->heard.empty());
  control->Advance(1.0f);  // passes 0.5 only
  control->Advance(1.0f);  // passes 1.5 and the end
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"step", "step", "-1"}));
}

TEST_F(ModelSceneFixture, BoneProxiesHangOnlyOnBonesTheModelHas) {
  writeHull();
  VisBaseEntity_cl* figure = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(5, 0, 0), "models/hull.model");
  auto* proxy = new VSkeletalBoneProxyObject();
  Vision::Game.AddObject(proxy);
  // A bone the model lacks is refused and leaves the proxy without a parent.
  EXPECT_FALSE(proxy->AttachToEntityBone(figure, "tail"));
  EXPECT_EQ(proxy->GetParent(), nullptr);
  ASSERT_TRUE(proxy->AttachToEntityBone(figure, "head"));
  EXPECT_EQ(proxy->GetParent(), figure);
  EXPECT_STREQ(proxy->GetBoneName(), "head");
  // The proxy takes the figure's x of 5.
  EXPECT_FLOAT_EQ(proxy->GetPosition().x, 5.0f);
}

TEST_F(ModelSceneFixture, BitmapsReadTheirPixelsTopRowFirst) {
  // 2 x 2, 24 bit, bottom row first: bottom = red, green; top = blue, white.
  std::string plain = std::string("\x00\x00\xFF\x00\xFF\x00", 6) + std::string("\xFF\x00\x00\xFF\xFF\xFF", 6);
  write("textures/plain.tga", tga(2, 24, 2, 2, plain));
  // The same picture run-length encoded, 32 bit, top row first: a run of two blue, then two raw.
  std::string rle = std::string("\x81\xFF\x00\x00\x80", 5) + std::string("\x01\x00\x00\xFF\x80\x00\xFF\x00\x40", 9);
  write("textures/rle.tga", tga(10, 32, 2, 2, rle, true));
  // GetDataPtr(x, y) counts y from the top row whatever order the file used. A body shorter than
  // the header claims, or a missing file, gives nullptr.
  VSmartPtr<VisBitmap_cl> a(VisBitmap_cl::LoadBitmapFromFile("textures/plain.tga"));
  VSmartPtr<VisBitmap_cl> b(VisBitmap_cl::LoadBitmapFromFile("textures/rle.tga"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a->GetDataPtr(0, 0), 0xFF0000FFu);
  EXPECT_EQ(*a->GetDataPtr(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(*a->GetDataPtr(0, 1), 0xFFFF0000u);
  EXPECT_EQ(*a->GetDataPtr(9, 9), 0xFF00FF00u);  // clamped into the image
  EXPECT_EQ(*b->GetDataPtr(1, 0), 0x800000FFu);
  EXPECT_EQ(*b->GetDataPtr(0, 1), 0x80FF0000u);
  EXPECT_EQ(*b->GetDataPtr(1, 1), 0x4000FF00u);
  write("textures/short.tga", tga(2, 24, 2, 2, "\x01\x02"));
  EXPECT_EQ(VisBitmap_cl::LoadBitmapFromFile("textures/short.tga"), nullptr);
  EXPECT_EQ(VisBitmap_cl::LoadBitmapFromFile("textures/none.tga"), nullptr);
}

// A .swf file loads as a texture that owns a movie, and every Invoke on that movie is recorded. A
// missing .swf gives nullptr.
TEST_F(ModelSceneFixture, AMovieTextureRecordsTheCallsMadeOnItsMovie) {
  write("textures/shipname.swf", "movie");
  VSmartPtr<VTextureObject> texture(Vision::TextureManager.Load2DTexture("textures/shipname.swf"));
  ASSERT_TRUE(texture);
  ASSERT_NE(texture->GetMovie(), nullptr);
  texture->SetPaused(true);
  VScaleformValue name("Nomad");
  texture->GetMovie()->Invoke("_root.shipname.SetName", &name, 1);
  ASSERT_EQ(texture->GetMovie()->GetInvokes().size(), 1u);
  EXPECT_EQ(texture->GetMovie()->GetInvokes()[0].path, "_root.shipname.SetName");
  EXPECT_EQ(Vision::TextureManager.Load2DTexture("textures/gone.swf"), nullptr);

  // Texture sets put it on a surface of an entity.
  VSmartPtr<VisSurfaceTextureSet_cl> set(new VisSurfaceTextureSet_cl(1));
  // The set was made with one surface, so surface index 1 is refused.
  EXPECT_FALSE(set->SetTexture(1, 0, texture.get()));
  EXPECT_TRUE(set->SetTexture(0, 0, texture.get()));
  // Two references: the test's pointer and the texture set.
  EXPECT_EQ(texture->GetRefCount(), 2);
}

// The project defines category ambience and event rooms/hum. The prefab gives a room entity two
// sound children. The known event plays, while the unknown one yields an object with no event.
// Removing the room releases the event from the manager.
TEST_F(ModelSceneFixture, PrefabSoundsAreSceneObjectsHoldingTheirEvent) {
  write("audio/audio.fmodproject", "category ambience 1.0\nevent rooms/hum ambience\n");
  write("prefabs/room.vprefab",
        "vprefab 1\nentity key=room\n  sound key=ambient event=rooms/hum\n  sound key=quiet event=rooms/none\n");
  VPrefab* prefab = VPrefabManager::GlobalManager().LoadPrefab("prefabs/room.vprefab");
  ASSERT_NE(prefab, nullptr);
  VPrefabInstanceInfo info;
  info.m_bOutputInstances = true;
  ASSERT_TRUE(prefab->Instantiate(info));
  auto* room = static_cast<VisObject3D_cl*>(info.m_Instances[0]);
  auto* ambient = static_cast<VFmodEventObject*>(room->GetChild(0));
  ASSERT_TRUE(ambient->IsOfType(VFmodEventObject::GetClassTypeId()));
  EXPECT_STREQ(ambient->GetObjectKey(), "ambient");
  ASSERT_NE(ambient->GetEvent(), nullptr);
  EXPECT_TRUE(ambient->IsPlaying());
  EXPECT_TRUE(ambient->SetVolume(0.25f));
  EXPECT_EQ(static_cast<VFmodEventObject*>(room->GetChild(1))->GetEvent(), nullptr);  // unknown event: silent
  VFmodEvent* event = ambient->GetEvent();
  room->Remove();
  EXPECT_FALSE(VFmodManager::GlobalManager().Holds(event));

  std::string error;
  // A sound line without event= fails to parse.
  EXPECT_EQ(VPrefab::Parse("vprefab 1\nsound key=a\n", "p", error), nullptr);
  EXPECT_NE(error.find("a sound needs event="), std::string::npos);
  FMOD::EventCategory category("ambience", 0.5f);
  bool muted = false;
  category.setMute(true);
  category.getMute(&muted);
  EXPECT_TRUE(muted);
}

// SearchEntity returns the entity created first among those with the key, whatever order the keys
// were set in. A direction along +y turns the orientation's x by 90.
TEST_F(ModelSceneFixture, SceneHelpersFindTurnAndMoveObjects) {
  VisBaseEntity_cl* first = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  VisBaseEntity_cl* second = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  second->SetObjectKey("dock");
  first->SetObjectKey("dock");
  EXPECT_EQ(Vision::Game.SearchEntity("dock"), first);  // received first, keyed last
  EXPECT_EQ(Vision::Game.SearchEntity("none"), nullptr);

  first->SetDirection(hkvVec3(0, 2, 0));
  EXPECT_NEAR(first->GetOrientation().x, 90.0f, 1e-4f);
  hkvVec3 d = first->GetDirection();
  EXPECT_NEAR(d.y, 1.0f, 1e-5f);
  second->AttachToParent(first);
  // IncPosition moves in world space, so y rises by 3. The local offset then lies on x because the
  // parent is turned 90 degrees.
  second->IncPosition(hkvVec3(0, 3, 0));
  EXPECT_NEAR(second->GetPosition().y, 3.0f, 1e-5f);
  EXPECT_NEAR(second->GetLocalPosition().x, 3.0f, 1e-5f);  // the parent is turned by 90 degrees
}

// Only objects without a parent appear at the top level, and children are nested under their
// parent. The socket's world x is 10 - 2.5 = 7.5. Constants are listed by name, and a mask of 0 is
// still dumped.
TEST_F(ModelSceneFixture, TheSceneDumpShowsTreesWithWhatTheyShow) {
  writeHull();
  write("textures/shipname.swf", "movie");
  VisBaseEntity_cl* hull = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(10, 20, 0), "models/hull.model");
  hull->SetObjectKey("hull");
  VisBaseEntity_cl* socket = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  socket->SetObjectKey("socket");
  socket->AttachToParent(hull);
  socket->SetLocalPosition(hkvVec3(-2.5f, 0, 0));
  socket->SetVisibleBitmask(0);
  VisShaderSet_cl* set = hull->GetActiveShaderSet();
  set->GetDrawCall(0).pass->SetPixelConstant(1, 0.5f, 0.25f, 1.0f, 1.0f);
  VSmartPtr<VTextureObject> name(Vision::TextureManager.Load2DTexture("textures/shipname.swf"));
  VSmartPtr<VisSurfaceTextureSet_cl> textures(new VisSurfaceTextureSet_cl(1));
  textures->SetTexture(0, 0, name.get());
  hull->SetCustomTextureSet(textures.get());

  nlohmann::json dump = nlohmann::json::parse(VSceneDump::ToJson());
  ASSERT_EQ(dump["objects"].size(), 1u);
  const auto& h = dump["objects"][0];
  EXPECT_EQ(h["key"], "hull");
  EXPECT_EQ(h["model"], "models/hull.model");
  EXPECT_EQ(h["position"], nlohmann::json::array({10.0, 20.0, 0.0}));
  EXPECT_EQ(h["textures"][0], "textures/shipname.swf");
  EXPECT_EQ(h["constants"][0]["values"]["Color"], nlohmann::json::array({0.5, 0.25, 1.0, 1.0}));
  EXPECT_EQ(h["children"][0]["key"], "socket");
  EXPECT_EQ(h["children"][0]["mask"], 0);
  EXPECT_EQ(h["children"][0]["position"], nlohmann::json::array({7.5, 20.0, 0.0}));

  std::string error;
  // A missing folder makes WriteToFile fail with an error containing "cannot open".
  EXPECT_FALSE(VSceneDump::WriteToFile(home.path() + "no/such/folder/dump.json", error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
