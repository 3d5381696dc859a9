// The enemy's model in a fight: the shield child follows the ship's shield status, the model
// follows the ship, and it goes when the fight does.

#include "presentation/SpaceFightShipVisual.h"

#include "presentation/AsyncPrefabLoader.h"

#include "Platform/engine/SceneObjects.h"
#include "simulation/ships/SpaceShip.h"

#include <gtest/gtest.h>

namespace OrvantaTest {
namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::ShieldStatus;
using Quill::FarlaneBase::SpaceShip;

struct Visual : ::testing::Test {
  // A model with a shield child two levels down, as the prefabs are built.
  VisObject3D_cl* model(bool withShield) {
    auto* root = new VisBaseEntity_cl();
    auto* hull = new VisBaseEntity_cl();
    hull->AttachToParent(root);
    if (withShield) {
      shield = new VisBaseEntity_cl();
      shield->SetObjectKey("shield");
      shield->SetVisibleBitmask(0xFFFFFFFFu);
      shield->AttachToParent(hull);
    }
    return root;
  }
  AsyncPrefabLoader loader;
  SpaceShip ship{{}, nullptr};
  SpaceFightShipVisual visual{loader};
  VisBaseEntity_cl* shield = nullptr;
};

TEST_F(Visual, TheShieldChildShowsOnlyWhileTheShieldIsUp) {
  visual.setArenaShip(&ship);
  visual.onModelLoaded(model(true), "", -1);
  EXPECT_EQ(shield->GetVisibleBitmask(), 0u);
  ship.activateShield();
  EXPECT_EQ(shield->GetVisibleBitmask(), SpaceFightShipVisual::ShieldShown);
  ship.disruptShield(1.0f);
  EXPECT_EQ(shield->GetVisibleBitmask(), 0u);
  visual.setArenaShip(nullptr);
  EXPECT_EQ(visual.mModel, nullptr);
}

TEST_F(Visual, AModelWithoutShieldIgnoresTheStatus) {
  visual.setArenaShip(&ship);
  VisObject3D_cl* loaded = model(false);
  visual.onModelLoaded(loaded, "", -1);
  ship.activateShield();
  EXPECT_EQ(visual.mShield, nullptr);
  visual.updatePosition(0.1f);
  EXPECT_EQ(loaded->GetPosition().x, ship.getPosition(0.0f).x);
}

}  // namespace
}  // namespace OrvantaTest
