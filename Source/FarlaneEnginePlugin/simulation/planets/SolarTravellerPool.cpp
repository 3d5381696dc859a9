/*
 * Owns all travellers for the pool's lifetime and hands them out through a free list threaded
 * through mNextFree, with mTaken counting those given out. mBorrowed marks the travellers taken
 * for the current system, so clearSystemTravellers returns them in one sweep. Travellers held for
 * the game stay out until they are released. Seed lookups scan all 100 slots.
 */
#include "simulation/planets/SolarTravellerPool.h"

#include "framework/QuillLog.h"
#include "framework/QuillRandom.h"

namespace Quill::FarlaneBase {

SolarTravellerPool::SolarTravellerPool(const RoomServices& services, const SpaceShipCatalogue* catalogue,
                                       const NpcShipWorld& world)
    : mHost(world) {
  // All travellers share one host, so every NPC ship reads its clock and system centre from the
  // same world.
  for (auto& traveller : mTravellers) traveller = std::make_unique<SolarTraveller>(services, catalogue, &mHost);
  // Chained in array order: the first free traveller is the first one.
  for (std::size_t i = 0; i + 1 < Size; ++i) mTravellers[i]->mNextFree = mTravellers[i + 1].get();
  mFirstFree = mTravellers[0].get();
}

SolarTraveller* SolarTravellerPool::acquire(Holding holding) {
  if (!mFirstFree) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "All %zu solar travellers are in use: none can be activated", Size);
    return nullptr;
  }
  SolarTraveller* traveller = mFirstFree;
  mFirstFree = traveller->mNextFree;
  traveller->mNextFree = nullptr;
  ++mTaken;
  // A linear scan finds the slot so its borrow flag can be set; a traveller taken again gets its
  // flag overwritten.
  for (std::size_t i = 0; i < Size; ++i)
    if (mTravellers[i].get() == traveller) mBorrowed[i] = holding == Holding::ForTheSystem;
  return traveller;
}

bool SolarTravellerPool::isFree(const SolarTraveller* traveller) const {
  for (const SolarTraveller* free = mFirstFree; free; free = free->mNextFree)
    if (free == traveller) return true;
  return false;
}

void SolarTravellerPool::release(SolarTraveller* traveller) {
  bool ours = false;
  for (const auto& owned : mTravellers) ours = ours || owned.get() == traveller;
  // Foreign pointers and travellers already on the free list are refused, so mTaken cannot be
  // decremented twice.
  if (!ours || isFree(traveller)) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "A solar traveller that is not taken from the pool was handed back");
    return;
  }
  if (traveller->isActive()) traveller->deactivate();
  traveller->mNextFree = mFirstFree;
  mFirstFree = traveller;
  --mTaken;
  for (std::size_t i = 0; i < Size; ++i)
    if (mTravellers[i].get() == traveller) mBorrowed[i] = false;
}

void SolarTravellerPool::clearSystemTravellers() {
  for (std::size_t i = 0; i < Size; ++i)
    if (mBorrowed[i]) release(mTravellers[i].get());
}

SolarTraveller* SolarTravellerPool::findBySeed(std::uint32_t id, std::int32_t kind) {
  SolarTraveller* active = nullptr;
  SolarTraveller* idle = nullptr;
  for (const auto& traveller : mTravellers) {
    // An active traveller of the wanted kind, or of any kind when kind < 0, is returned at once.
    // Otherwise the first active one of another kind is returned, else the first idle one.
    if (traveller->getRandomSeed() != id) continue;
    if (!traveller->isActive()) {
      if (!idle) idle = traveller.get();
    } else if (kind < 0 || traveller->contactKind() == kind) {
      return traveller.get();
    } else if (!active) {
      active = traveller.get();
    }
  }
  return active ? active : idle;
}

std::uint32_t SolarTravellerPool::unclaimedSeed(std::uint32_t seed, const SolarTraveller* claimant) const {
  const auto claimed = [&](std::uint32_t candidate) {
    // Seed 0 always counts as claimed, and neither inactive travellers nor the claimant count, so
    // the result is never 0.
    if (candidate == 0) return true;
    for (const auto& traveller : mTravellers)
      if (traveller.get() != claimant && traveller->isActive() && traveller->getRandomSeed() == candidate) return true;
    return false;
  };
  // Draws are taken from a generator seeded with the original seed until a draw is unclaimed.
  QuillBase::QuillRandom again(seed);
  while (claimed(seed)) seed = again.nextUInt();
  return seed;
}

}  // namespace Quill::FarlaneBase
