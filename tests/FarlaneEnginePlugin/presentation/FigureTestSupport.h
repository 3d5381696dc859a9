#pragma once
// What the crew-figure tests share: a presented crew member with real needs, and a ship model
// standing in for the player ship's figure host.

#include "presentation/AppearanceCatalogue.h"
#include "presentation/AsyncPrefabLoader.h"
#include "presentation/CharacterComponent.h"
#include "presentation/CharacterEntityConstructionKit.h"
#include "presentation/ShipFigureHost.h"
#include "support/ResourceSnapshotFile.h"
#include "support/TestHome.h"
#include "simulation/crew/Character.h"
#include "simulation/crew/MovementHelper.h"
#include "simulation/crew/Need.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/PresentedCharacter.h"

#include "Platform/engine/Prefabs.h"
#include "Platform/engine/Renderer.h"
#include "Platform/engine/Vision.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace OrvantaTest {

using namespace Quill::FarlaneBase;

// Needs 0..8 (health to sitting) at 0, morale 1, crew state Normal.
struct TestCrewMember : PresentedCrewMember {
  explicit TestCrewMember(std::uint32_t id = 7) : needs(&character) {
    identity.mId = id;
    NeedEntry entries[NeedSystem::MaxNeeds];
    for (int i = 0; i < 9 && i < NeedSystem::MaxNeeds; ++i) entries[i].mDefinition.mNeedId = i;
    needs.setup(1, TaskOwnerContext{}, entries, NeedSystem::MaxNeeds, {});
    needs.setActiveNeedCount(needs.definedNeedCount());
  }
  void setNeed(std::uint32_t needId, float value) {
    Need* need = needs.findNeed(needId);
    need->mValue = value;
    need->updateLevel();
  }

  NeedSystem* presentedNeeds() override { return &needs; }
  MovementHelper* presentedWalker() override { return &walker; }
  float presentedMood() const override { return morale; }
  FigureIdentity presentedIdentity() const override { return identity; }
  std::int32_t presentedFigureGender() const override { return figureGender; }
  void setPresentedFigureGender(std::int32_t gender) override { figureGender = gender; }
  std::uint32_t presentedCrewState() const override { return crewState; }
  std::int32_t presentedWalkStyle() const override { return walkStyle; }
  bool presentedCanRiseLevel() const override { return canRise; }
  bool presentedEmployed() const override { return employed; }

  // Not a crew member to the need system: it must not reach into a CrewMember that is not there.
  Character character{Character::Kind::Passenger};
  NeedSystem needs;
  MovementHelper walker;
  FigureIdentity identity;
  std::int32_t figureGender = static_cast<std::int32_t>(Quill::QuillBase::None);
  std::uint32_t crewState = CrewState::Normal;
  std::int32_t walkStyle = 0;
  float morale = 1.0f;
  bool canRise = false;
  bool employed = true;
};

// A ship model at the origin whose plane is the world's x-z plane; rooms are registered by hand.
struct TestShipHost : Quill::Farlane::ShipFigureHost {
  TestShipHost() { model = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3()); }
  VisObject3D_cl* shipModelObject() const override { return model; }
  hkvVec2 toShipPlane(const hkvVec3& world) const override { return {world.x, world.z}; }
  ClickSignal& figureClickSignal() override { return clicks; }
  VisObject3D_cl* roomObjectOf(const Room* room) const override {
    auto it = rooms.find(room);
    return it == rooms.end() ? nullptr : it->second;
  }
  void registerCharacter(Quill::Farlane::CharacterComponent* character) override { registered.push_back(character); }
  void characterPlaced(Quill::Farlane::CharacterComponent*) override {}

  VisBaseEntity_cl* model = nullptr;
  ClickSignal clicks;
  std::map<const Room*, VisObject3D_cl*> rooms;
  std::vector<Quill::Farlane::CharacterComponent*> registered;
};

// A data folder with a prefab (and its snapshot) for every part the appearance catalogue can ask
// for, a prefab loader and a construction kit over it, and engine frames that finish building.
struct CharacterParts {
  CharacterParts() {
    VPrefabManager::GlobalManager().PurgeAll();
    Vision::File.AddSearchPath((home.path() + "data").c_str());
    Quill::Farlane::AppearanceCatalogue catalogue;
    catalogue.fillTable();
    catalogue.buildPrefabPaths();
    std::set<std::string> paths;
    for (int c = 0; c < Quill::Farlane::AppearanceCatalogue::CategoryCount; ++c)
      for (const auto& part : catalogue.getCategory(c)->mVariants)
        for (const Quill::Farlane::AppearanceVariant& v : part)
          if (!v.none()) paths.insert({v.mShipPrefab, v.mPortraitPrefab});
    // Every part has the two bones the parts hang on and the pose of the pass photo.
    writeFile(home.path() + "data/models/part.model",
              "vmodel 1\nbone _Shoulder\nbone _Head parent=_Shoulder\nsequence portrait length=1\n");
    for (const std::string& p : paths)
      addPrefab(p, "vprefab 1\nentity key=part model=models/part.model\n  entity key=prop_cup\n");
    kit = std::make_unique<Quill::Farlane::CharacterEntityConstructionKit>(loader, &frameSignal);
  }
  ~CharacterParts() {
    kit.reset();
    Vision::Game.RemoveAllObjects();
    VPrefabManager::GlobalManager().PurgeAll();
    VisModelManager_cl::GlobalManager().PurgeAll();
    Vision::File.RemoveAllSearchPaths();
  }
  void addPrefab(const std::string& path, const std::string& text) {
    writeFile(home.path() + "data/" + path, text);
    writeFile(home.path() + "data/" + path.substr(0, path.size() - 7) + "vres", snapshotBytes({}));
  }
  // An ordinary human whose look matches a category.
  static FigureIdentity person(std::uint32_t id) {
    FigureIdentity f;
    f.mId = id;
    f.mLookValue = -0.5f;
    f.mAppearanceSeed = 1000 + id;
    f.mRace = 0;
    f.mGender = 0;
    return f;
  }
  // Engine frames until the loader has served everything and the photos came back.
  void settle() {
    for (int i = 0; i < 2000; ++i) {
      loader.update();
      VisRenderer_cl::RenderContexts();
      frameSignal.emit(0.016f);
      if (!loader.mLoading && kit->slotsInUse() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the kit did not finish";
  }

  TestHome home;
  Quill::Farlane::AsyncPrefabLoader loader;
  Quill::QuillBase::Signal<void (*)(float)> frameSignal;
  std::unique_ptr<Quill::Farlane::CharacterEntityConstructionKit> kit;
};

}  // namespace OrvantaTest
