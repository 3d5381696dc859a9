/*
 * Prepares a space fight's opponent. setup clears any earlier state, stores the ship and contact,
 * tops up the ship's ammunition for each weapon type it has rooms for, and draws random cargo of
 * distinct goods from a seed; one overload takes the seed from the clock. addLoot appends further
 * goods afterwards.
 */
#include "simulation/world/SpaceFightOpponent.h"

#include "framework/QuillLog.h"
#include "framework/QuillRandom.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/spacefight/WeaponTable.h"

#include <algorithm>
#include <ctime>

namespace Quill::FarlaneBase {

namespace {

struct WeaponAmmunition {
  // A weapon room's type, paired with the ammunition kind it is topped up with.
  std::int32_t room;
  std::int32_t ammunition;
};

// In top-up order.
constexpr std::array<WeaponAmmunition, 3> WeaponRooms{{
    {TempRooms::Turret, ProjectileKind::TurretBullet},
    {TempRooms::Cannon, ProjectileKind::Cannonball},
    {TempRooms::TorpedoBay, ProjectileKind::Torpedo},
}};

}  // namespace

void SpaceFightOpponent::reset() {
  // Forgets the ship and contact without acting on them.
  mShip = nullptr;
  mContact = nullptr;
  mDialogueValues.fill(0.0f);
  mCargo.clear();
  mDialogueGoods.clear();
}

void SpaceFightOpponent::setup(FightOpponentShip* ship, std::int32_t goodsCount,
                               ContactInfo* contact) {
  // Seeding from the clock makes the cargo differ from run to run; the seeded overload repeats its
  // cargo for the same seed.
  setup(ship, goodsCount, contact, static_cast<std::uint32_t>(std::time(nullptr)));
}

void SpaceFightOpponent::setup(FightOpponentShip* ship, std::int32_t goodsCount,
                               ContactInfo* contact, std::uint32_t seed) {
  reset();
  QuillBase::QuillRandom random;
  random.seed(seed);
  mShip = ship;
  mContact = contact;
  // A null ship skips the top-up, which dereferences mShip.
  if (ship) topUpAmmunition();
  mDialogueValues[0] = 0.0f;

  // Zero goods leaves the cargo empty; a negative count is logged and also leaves it empty.
  if (goodsCount == 0) return;
  if (goodsCount < 0) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "SpaceFightOpponent: no cargo from %d goods",
                        goodsCount);
    return;
  }
  const auto goods = static_cast<std::uint32_t>(goodsCount);
  // Every entry is a different good, so fewer goods than the drawn target can never fill it.
  const std::uint32_t target =
      std::min(random.nextUInt() % (MaxCargoEntries + 1), goods);
  while (mCargo.size() < target) {
    const auto good = static_cast<std::int32_t>(random.nextUInt() % goods);
    const bool known = std::any_of(mCargo.begin(), mCargo.end(),
                                   [good](const GoodAmount& entry) { return entry.good == good; });
    // A repeated good is drawn again, and the loop ends because target never exceeds the number of
    // goods.
    if (known) continue;
    // Each amount runs from 1 to MaxUnitsPerGood.
    const auto amount = static_cast<std::int32_t>(random.nextUInt() % MaxUnitsPerGood + 1);
    mCargo.push_back({good, amount});
  }
}

void SpaceFightOpponent::addLoot(const std::vector<GoodAmount>& loot) {
  for (const GoodAmount& entry : loot)
    if (entry.good != TempTradingGood::None) mCargo.push_back(entry);
}

void SpaceFightOpponent::topUpAmmunition() {
  std::array<bool, WeaponRooms.size()> present{};
  for (std::size_t n = 0; n < mShip->getRoomCount(); ++n) {
    const std::int32_t type = mShip->getRoomType(n);
    for (std::size_t w = 0; w < WeaponRooms.size(); ++w)
      if (WeaponRooms[w].room == type) present[w] = true;
  }
  // Each weapon type counts once, however many rooms of it the ship has.
  const auto kinds = std::count(present.begin(), present.end(), true);
  if (kinds == 0) return;

  std::int32_t held = 0;
  for (const WeaponAmmunition& weapon : WeaponRooms) held += mShip->getAmmunition(weapon.ammunition);
  // A ship already holding more than it can store is not topped up by a negative share, nor
  // handed an empty one: the ship trims its counters to the capacity on every addition.
  const std::int32_t free = std::max(mShip->getAmmunitionCapacity() - held, 0);
  const auto share =
      static_cast<std::int32_t>(static_cast<double>(free) / static_cast<double>(kinds));
  for (std::size_t w = 0; w < WeaponRooms.size(); ++w)
    if (present[w] && share > 0) mShip->addAmmunition(WeaponRooms[w].ammunition, share);
}

}  // namespace Quill::FarlaneBase
