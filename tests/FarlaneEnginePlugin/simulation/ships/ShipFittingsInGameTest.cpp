// What the world's tables give the player's ship in a running game: weapon rooms put on the ship
// model's mounts take its launch points, and ammunition beyond the hold after a room was destroyed
// goes overboard in the weapon table's batches.
#include "support/RunningGame.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::Room;
using Quill::FarlaneBase::RoomType;
using Quill::FarlaneBase::ShipWeaponMount;

class ShipFittingsInGame : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    running(GameMode::NewCampaignGame, 2);
  }
  // The player's ship becomes a model with weapon mounts, as a purchase at the yard makes it.
  void changeToMountedModel() {
    Quill::FarlaneBase::GameWorld& game = world();
    for (int id = 0; id < Quill::FarlaneBase::SpaceShipCatalogue::ShipModelCount; ++id) {
      const Quill::FarlaneBase::ShipModel* model = game.mShipCatalogue.getShipModel(id);
      if (!model || model->mWeaponMounts.empty()) continue;
      game.mPlayer.sellShip();
      game.mPlayer.buyShip(*model, false);
      game.installShipModelRooms(model->mId);
      return;
    }
    FAIL() << "no ship model has weapon mounts";
  }
};

TEST_F(ShipFittingsInGame, WeaponRoomsOnTheModelsMountsTakeItsLaunchPoints) {
  changeToMountedModel();
  Quill::FarlaneBase::ShipInterior& interior = world().mPlayerShip.interior();
  int mounted = 0;
  for (const ShipWeaponMount& mount : interior.mounts()) {
    SCOPED_TRACE("mount at " + std::to_string(mount.mColumn) + "," + std::to_string(mount.mRow));
    Room* room = nullptr;
    for (const RoomType& type : world().mShipCatalogue.roomTypes())
      if (!room && type.mWeapon.present() && type.mLevel == 0 &&
          interior.canPlaceRoom(mount.mColumn, type.mPlacementFlag, mount.mRow, type.mWidth, nullptr))
        room = interior.addRoom(mount.mColumn, mount.mRow, type, true);
    if (!room) continue;
    ++mounted;
    for (std::size_t p = 0; p < room->mWeapon.mLaunchPoints.size(); ++p) {
      const auto& point = room->mWeapon.mLaunchPoints[p];
      EXPECT_TRUE(point.mSet);
      EXPECT_EQ(point.mOffset, (std::array<float, 3>{mount.mOffsets[p].x, mount.mOffsets[p].y, mount.mOffsets[p].z}));
    }
  }
  EXPECT_GT(mounted, 0) << "no weapon room fits a mount";
  // A weapon room off every mount has none.
  Room* loose = installRoom([](const RoomType& type) { return type.mWeapon.present(); });
  if (loose && std::none_of(interior.mounts().begin(), interior.mounts().end(), [&](const ShipWeaponMount& m) {
        return m.mColumn == loose->mColumn && m.mRow == loose->mRow;
      })) {
    EXPECT_FALSE(loose->mWeapon.mLaunchPoints[0].mSet);
  }
}

TEST_F(ShipFittingsInGame, AmmunitionBeyondTheHoldGoesInTheWeaponTablesBatches) {
  Quill::FarlaneBase::SpaceShip& ship = world().mPlayerShip;
  Quill::FarlaneBase::ShipInterior& interior = ship.interior();
  // The torpedoes (the table's first weapon) are the only ammunition aboard.
  const std::int32_t batch = world().mWeaponTable.getWeapon(0)->capacity();
  const std::int32_t type = world().mWeaponTable.getWeapon(0)->mProjectile.mKind;
  ASSERT_GT(batch, 1) << "a batch of one could not tell the table's batches from single units";
  // Two stores: losing one leaves the other's room in the hold.
  const auto store = [](const RoomType& t) { return t.mStats.mAmmunitionCapacity > 0 && !t.mWeapon.present(); };
  Room* lost = installRoom(store);
  ASSERT_NE(lost, nullptr) << "no ammunition store fits the start ship";
  ASSERT_NE(installRoom(store), nullptr);
  for (std::int32_t t = 0; t < 3; ++t) ship.setAmmunition(t, 0);
  // Destroyed once while empty, to learn what the hold keeps without it, and repaired.
  interior.increaseRoomDamage(lost->mUniqueId, 1.0f, false);
  const std::int32_t left = ship.getAmmunitionCapacity();
  interior.increaseRoomDamage(lost->mUniqueId, -1.0f, false);
  ASSERT_GT(left, 0);
  ASSERT_GT(ship.getAmmunitionCapacity(), left);

  const std::int32_t loaded = left + 1;
  ship.setAmmunition(type, loaded);
  interior.increaseRoomDamage(lost->mUniqueId, 1.0f, false);

  std::int32_t expected = loaded;
  while (expected > left) expected -= std::min(expected, batch);
  EXPECT_EQ(ship.getAmmunition(type), expected);
  EXPECT_NE(expected, left);
}

}  // namespace
