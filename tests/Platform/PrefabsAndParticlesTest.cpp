// Prefab and particle effect files: parsing, missing resources, instances in the scene.
#include "Platform/engine/Vision.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using OrvantaTest::TestHome;

namespace {

// Both managers are process-wide singletons, so every test purges their caches first; otherwise a
// prefab or effect file loaded by an earlier test would be handed back by path. The search path
// points the loaders at this test's data folder, so files can be named by relative path.
struct PrefabFixture : ::testing::Test {
  TestHome home;
  VPrefabManager& prefabs = VPrefabManager::GlobalManager();
  VisParticleGroupManager_cl& particles = VisParticleGroupManager_cl::GlobalManager();
  void SetUp() override {
    prefabs.PurgeAll();
    particles.PurgeAll();
    Vision::File.AddSearchPath((home.path() + "data").c_str());
  }
  void TearDown() override {
    // Scene objects are removed before the caches are purged. Tests check
    // Vision::Game.GetObjectCount(), and objects left over would shift the next test's counts.
    Vision::Game.RemoveAllObjects();
    prefabs.PurgeAll();
    particles.PurgeAll();
    // Dropping every search path leaves the next SetUp's folder as the only place files are looked
    // up.
    Vision::File.RemoveAllSearchPaths();
  }
  // Files go under data/, the same root SetUp adds as a search path, so a loader finds them by the
  // relative path given here.
  void write(const std::string& path, const std::string& text) {
    OrvantaTest::writeFile(home.path() + "data/" + path, text);
  }
};

// Each group line becomes one particle group of an instance, kept in file order: the tests expect
// index 0 to be sparks and index 1 to be smoke.
const char* const kBeaconEffect = "vparticles 1\ngroup sparks\ngroup smoke\n";
// Indentation nests dock under hull, dockLight under dock, and lamp under hull; buoy is top level.
// In file order that is five objects: hull, dock, dockLight, lamp, buoy.
const char* const kStation =
    "# a station: hull with a dock and a light\n"
    "vprefab 1\n"
    "entity key=hull model=models/hull.model scale=2 position=1,0,0\n"
    "  object key=dock position=0,5,0\n"
    "    entity key=dockLight\n"
    "  effect key=lamp file=particles/beacon.vpfx\n"
    "entity key=buoy orientation=90,0,0\n";

// Every case must return null and give this exact message. The message starts with the name passed
// to Parse ("p") and then the line number, except for the empty text, where no line is to blame.
TEST(PrefabFormat, RejectsMalformedFilesNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "p: no \"vprefab 1\" line"},
      {"vprefab 2\n", "p:1: expected \"vprefab 1\""},
      {"vprefab 1\nlight key=a\n", "p:2: unknown object kind \"light\""},
      {"vprefab 1\nentity key\n", "p:2: expected name=value, found \"key\""},
      {"vprefab 1\nentity position=1,2\n", "p:2: bad value of position: \"1,2\""},
      {"vprefab 1\nentity position=1,2,x\n", "p:2: bad value of position: \"1,2,x\""},
      {"vprefab 1\nentity scale=nan\n", "p:2: bad value of scale: \"nan\""},
      {"vprefab 1\nobject model=m\n", "p:2: \"model\" does not apply to object"},
      {"vprefab 1\nentity file=f\n", "p:2: \"file\" does not apply to entity"},
      {"vprefab 1\n# no file\neffect key=e\n", "p:3: an effect needs file=<effect file>"},
      {"vprefab 1\n  entity\nentity\n", "p:3: top-level objects must share the first object's indentation"},
      {"vprefab 1\nentity\n  component Speed=2\n", "p:3: a component needs class=<component class>"},
      {"vprefab 1\ncomponent class=C\n", "p:2: a component belongs to the object above it"},
      {"vprefab 1\nentity\n  component class=C\n    object\n", "p:4: a component holds no objects"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(VPrefab::Parse(c.text, "p", error), nullptr) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// A line's parent is the nearest line above it with less indentation, and -1 means top level.
// Traced: a=-1, b=0; c is indented 6, deeper than b, so 1; d at 2 returns to a, so 0; e=-1.
TEST(PrefabFormat, IndentationMakesTheTree) {
  std::string error;
  auto prefab = VPrefab::Parse(
      "vprefab 1\nobject key=a\n  object key=b\n      object key=c\n  object key=d\nobject key=e\n", "p", error);
  ASSERT_NE(prefab, nullptr) << error;
  std::vector<int> parents;
  for (const auto& d : prefab->GetObjects()) parents.push_back(d.parent);
  EXPECT_EQ(parents, (std::vector<int>{-1, 0, 1, 0, -1}));
  EXPECT_EQ(prefab->GetResourceFlags(), 0u);
  // A header followed only by a comment is a valid, empty prefab, whereas the empty string fails
  // for lack of its header line.
  auto empty = VPrefab::Parse("vprefab 1\n# nothing yet\n", "p", error);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->GetObjects().empty());
}

// A particle file needs its header, at least one group, and exactly one name on each group line.
TEST(ParticleFormat, RejectsMalformedFilesNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"group a\n", "e:1: expected \"vparticles 1\""},
      {"vparticles 1\n", "e: an effect needs at least one group"},
      {"vparticles 1\ngroup\n", "e:2: group takes one name"},
      {"vparticles 1\ngroup a b\n", "e:2: group takes one name"},
      {"vparticles 1\nemitter a\n", "e:2: unknown keyword \"emitter\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(VisParticleEffectFile_cl::Parse(c.text, "e", error), nullptr) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST_F(PrefabFixture, EffectInstancesCarryTheirGroupsAsChildren) {
  write("particles/beacon.vpfx", kBeaconEffect);
  VisParticleEffectFile_cl* file = particles.LoadFromFile("particles/beacon.vpfx");
  ASSERT_NE(file, nullptr);
  // A second load of the same path returns the cached file, while passing true as the second
  // argument gives back a new file object.
  EXPECT_EQ(particles.LoadFromFile("particles/beacon.vpfx"), file);
  EXPECT_NE(particles.LoadFromFile("particles/beacon.vpfx", true), file);
  EXPECT_EQ(particles.LoadFromFile("particles/none.vpfx"), nullptr);
  EXPECT_EQ(particles.LoadFromFile(""), nullptr);

  // Creating an instance adds the effect plus one scene object per group, so two groups make 3
  // objects.
  VisParticleEffect_cl* effect = file->CreateParticleEffectInstance(hkvVec3(1, 2, 3), hkvVec3(), 0);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(Vision::Game.GetObjectCount(), 3);
  ASSERT_EQ(effect->GetParticleGroupCount(), 2);
  EXPECT_EQ(effect->GetNumChildren(), 2);
  EXPECT_STREQ(effect->GetParticleGroup(1)->GetObjectKey(), "smoke");
  EXPECT_EQ(effect->GetParticleGroup(1)->GetParentEffect(), effect);
  // Groups are placed at the effect's position, here z = 3.
  EXPECT_FLOAT_EQ(effect->GetParticleGroup(0)->GetPosition().z, 3.0f);
  // A visibility mask set on the effect is passed down to each of its groups.
  effect->SetVisibleBitmask(0);
  EXPECT_EQ(effect->GetParticleGroup(0)->GetVisibleBitmask(), 0u);
  EXPECT_EQ(effect->GetParticleGroup(1)->GetVisibleBitmask(), 0u);
  // A group removed on its own leaves the effect's list.
  effect->GetParticleGroup(0)->Remove();
  ASSERT_EQ(effect->GetParticleGroupCount(), 1);
  EXPECT_STREQ(effect->GetParticleGroup(0)->GetObjectKey(), "smoke");
  // Removing the effect also takes its remaining group, bringing the count back to 0.
  effect->Remove();
  EXPECT_EQ(Vision::Game.GetObjectCount(), 0);
}

TEST_F(PrefabFixture, InstantiateBuildsTheTreeWherePlaced) {
  write("particles/beacon.vpfx", kBeaconEffect);
  write("models/hull.model", "hull");
  write("prefabs/station.vprefab", kStation);
  VPrefab* prefab = prefabs.LoadPrefab("prefabs/station.vprefab");
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefabs.LoadPrefab("prefabs/station.vprefab"), prefab);
  // The flags are zero because both the model file and the effect file referenced by the station
  // exist.
  EXPECT_EQ(prefab->GetResourceFlags(), 0u);

  VPrefabInstanceInfo info;
  // Both flags are needed to get nested objects into m_Instances. Without m_bOutputChildren only
  // top-level objects are listed, as the next test shows.
  info.m_bOutputInstances = true;
  info.m_bOutputChildren = true;
  info.m_vInstancePos = hkvVec3(100, 0, 0);
  info.m_vInstanceEuler = hkvVec3(90, 0, 0);
  // Only the x scaling of the instance is set, so the hull's own scale of 2 becomes 6 on x and
  // stays 2 on y.
  info.m_InstanceScaling.m[0][0] = 3.0f;
  ASSERT_TRUE(prefab->Instantiate(info));
  ASSERT_EQ(info.m_Instances.size(), 5u);
  std::vector<std::string> keys;
  for (VisObject3D_cl* o : info.m_Instances) keys.push_back(o->GetObjectKey());
  EXPECT_EQ(keys, (std::vector<std::string>{"hull", "dock", "dockLight", "lamp", "buoy"}));
  auto* hull = static_cast<VisBaseEntity_cl*>(info.m_Instances[0]);
  ASSERT_TRUE(hull->IsOfType(V_RUNTIME_CLASS(VisBaseEntity_cl)));
  EXPECT_STREQ(hull->GetModelFile(), "models/hull.model");
  EXPECT_FLOAT_EQ(hull->GetScaling().x, 6.0f);
  EXPECT_FLOAT_EQ(hull->GetScaling().y, 2.0f);
  EXPECT_EQ(hull->GetParent(), nullptr);
  // The instance turns by 90 degrees of yaw: the hull's offset (1, 0, 0) becomes (0, 1, 0).
  EXPECT_NEAR(hull->GetPosition().x, 100.0f, 1e-4f);
  EXPECT_NEAR(hull->GetPosition().y, 1.0f, 1e-4f);
  VisObject3D_cl* dock = hull->GetChild(0);
  // The dock's offset (0,5,0) turned by 90 degrees of yaw becomes (-5,0,0). Added to the hull's x
  // of 100, that gives 95; the hull's scaling does not stretch the offset.
  EXPECT_NEAR(dock->GetPosition().x, 95.0f, 1e-4f);
  EXPECT_EQ(dock->GetChild(0), info.m_Instances[2]);
  ASSERT_TRUE(info.m_Instances[3]->IsOfType(V_RUNTIME_CLASS(VisParticleEffect_cl)));
  // An effect takes a single scale factor, here the instance's x scaling of 3.
  EXPECT_FLOAT_EQ(static_cast<VisParticleEffect_cl*>(info.m_Instances[3])->GetScaling(), 3.0f);
  // The buoy's own yaw of 90 adds to the instance's: its x axis points along -x.
  EXPECT_NEAR((info.m_Instances[4]->GetRotationMatrix() * hkvVec3(1, 0, 0)).x, -1.0f, 1e-4f);
  EXPECT_EQ(Vision::Game.GetObjectCount(), 7);  // with the lamp's two particle groups
}

// With a parent object set and no children output, only the top-level objects a and b are listed,
// and both become children of the parent.
TEST_F(PrefabFixture, TopLevelObjectsGoUnderTheParentAndOnlyThemWithoutChildrenOutput) {
  write("prefabs/pair.vprefab", "vprefab 1\nentity key=a position=1,0,0\n  entity key=inner\nobject key=b\n");
  VisObject3D_cl* ship = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, 50));
  VPrefabInstanceInfo info;
  info.m_bOutputInstances = true;
  info.m_vInstancePos = hkvVec3(0, 2, 0);
  info.m_pParentObject = ship;
  ASSERT_TRUE(prefabs.LoadPrefab("prefabs/pair.vprefab")->Instantiate(info));
  ASSERT_EQ(info.m_Instances.size(), 2u);
  EXPECT_STREQ(info.m_Instances[1]->GetObjectKey(), "b");
  ASSERT_EQ(ship->GetNumChildren(), 2);
  EXPECT_EQ(ship->GetChild(0), info.m_Instances[0]);
  // The prefab offset stays as the local position, and the instance position is relative to the
  // parent. Traced: ship (0,0,50) plus instance (0,2,0) plus offset (1,0,0) gives world (1,2,50).
  EXPECT_FLOAT_EQ(info.m_Instances[0]->GetLocalPosition().x, 1.0f);
  EXPECT_FLOAT_EQ(info.m_Instances[0]->GetPosition().y, 2.0f);
  EXPECT_FLOAT_EQ(info.m_Instances[0]->GetPosition().z, 50.0f);

  // A default info lists nothing but still builds the objects. Counting them: the ship 1, the
  // first instance 3 (a, inner, b), and this one 3 make 7.
  VPrefabInstanceInfo quiet;
  ASSERT_TRUE(prefabs.LoadPrefab("prefabs/pair.vprefab")->Instantiate(quiet));
  EXPECT_TRUE(quiet.m_Instances.empty());
  EXPECT_EQ(Vision::Game.GetObjectCount(), 7);
}

// A missing prefab file, model or effect still yields a prefab object marked as missing.
// Instantiating it fails and creates no objects. A malformed file, by contrast, yields null.
TEST_F(PrefabFixture, MissingFilesAndResourcesFlagThePrefabAndInstantiateNothing) {
  write("prefabs/nomodel.vprefab", "vprefab 1\nentity model=models/gone.model\n");
  write("prefabs/noeffect.vprefab", "vprefab 1\nentity\neffect file=particles/gone.vpfx\n");
  write("prefabs/broken.vprefab", "vprefab 1\nentity scale=big\n");
  for (const char* path : {"prefabs/none.vprefab", "prefabs/nomodel.vprefab", "prefabs/noeffect.vprefab"}) {
    VPrefab* prefab = prefabs.LoadPrefab(path);
    ASSERT_NE(prefab, nullptr) << path;
    EXPECT_EQ(prefab->GetResourceFlags() & VRESOURCEFLAG_ISMISSING, VRESOURCEFLAG_ISMISSING) << path;
    VPrefabInstanceInfo info;
    info.m_bOutputInstances = true;
    EXPECT_FALSE(prefab->Instantiate(info)) << path;
    EXPECT_TRUE(info.m_Instances.empty());
  }
  EXPECT_EQ(prefabs.LoadPrefab("prefabs/broken.vprefab"), nullptr);
  EXPECT_EQ(prefabs.LoadPrefab(""), nullptr);
  EXPECT_EQ(prefabs.LoadPrefab(nullptr), nullptr);
  EXPECT_EQ(Vision::Game.GetObjectCount(), 0);
}

// The effect exists when the prefab is loaded, so the prefab is not flagged. It then vanishes, and
// Instantiate must fail and remove the post entity it had already made.
TEST_F(PrefabFixture, AnEffectFileGoneBeforeInstantiationTakesBackTheHalfMadeInstance) {
  write("particles/beacon.vpfx", kBeaconEffect);
  write("prefabs/lamp.vprefab", "vprefab 1\nentity key=post\n  effect file=particles/beacon.vpfx\n");
  VPrefab* prefab = prefabs.LoadPrefab("prefabs/lamp.vprefab");
  ASSERT_NE(prefab, nullptr);
  // The particle cache is purged so the effect has to be read from disk again, where it is now
  // gone.
  particles.PurgeAll();
  std::remove((home.path() + "data/particles/beacon.vpfx").c_str());
  VPrefabInstanceInfo info;
  info.m_bOutputInstances = true;
  EXPECT_FALSE(prefab->Instantiate(info));
  EXPECT_TRUE(info.m_Instances.empty());
  EXPECT_EQ(Vision::Game.GetObjectCount(), 0);
}

namespace {

// A component a prefab can name: it keeps the properties it was given, and takes only "Speed".
struct ProbeComponent : IVObjectComponent {
  static VType sType;
  const VType* GetTypeId() const override { return &sType; }
  // Returning false for any other name is what makes the prefab log a property as not taken and
  // carry on.
  bool SetVariable(const char* name, const char* value) override {
    if (std::string(name) != "Speed") return false;
    speed = value;
    return true;
  }
  std::string speed;
};
// The second field is the class name a prefab gives in class= to find this component's factory.
VType ProbeComponent::sType{nullptr, "ProbeComponent", "IVObjectComponent"};

}  // namespace

// An unknown property and an unknown component class are each logged once and skipped, and
// instantiation still succeeds with every object in place.
TEST_F(PrefabFixture, ComponentsGoOnTheirObjectWithTheirPropertiesAndUnknownOnesAreLeftOut) {
  Vision::RegisterComponentFactory(&ProbeComponent::sType, []() -> IVObjectComponent* { return new ProbeComponent(); });
  std::vector<std::string> log;
  hkvLog::SetListener([&](hkvLog::Level, const std::string& text) { log.push_back(text); });
  write("prefabs/machines.vprefab",
        "vprefab 1\n"
        "entity key=pump\n"
        "  component class=ProbeComponent Speed=fast Colour=red\n"
        "  entity key=valve\n"
        "    component class=GoneComponent\n"
        "  object key=after\n");
  VPrefabInstanceInfo info;
  info.m_bOutputInstances = info.m_bOutputChildren = true;
  ASSERT_TRUE(prefabs.LoadPrefab("prefabs/machines.vprefab")->Instantiate(info));
  // The listener and the factory are reset before any ASSERT, so a failing check cannot leave them
  // installed for later tests.
  hkvLog::SetListener(nullptr);
  Vision::UnregisterComponentFactory(&ProbeComponent::sType);

  ASSERT_EQ(info.m_Instances.size(), 3u) << "components are no objects";
  auto* probe = static_cast<ProbeComponent*>(info.m_Instances[0]->GetComponentOfType(&ProbeComponent::sType));
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->GetOwner(), info.m_Instances[0]);
  EXPECT_EQ(probe->speed, "fast");
  // The valve gets no component because no factory is registered for GoneComponent.
  EXPECT_EQ(info.m_Instances[1]->GetComponentCount(), 0);
  EXPECT_EQ(info.m_Instances[2]->GetParent(), info.m_Instances[0]) << "the objects after a component keep their place";
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Prefab prefabs/machines.vprefab: component ProbeComponent does not take Colour=red",
                     "Prefab prefabs/machines.vprefab: no component class GoneComponent"}));
  // Once the factory is unregistered, creating the component by name yields null.
  EXPECT_EQ(Vision::CreateComponent("ProbeComponent"), nullptr) << "gone with its factory";
}

}  // namespace
