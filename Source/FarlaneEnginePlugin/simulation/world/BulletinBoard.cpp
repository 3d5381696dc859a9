/*
 * Runs a station's board of quest offers. Offers are owned raw pointers in a fixed array: slots
 * below mOfferCount hold quests and every slot after them is null. Offers are drawn by seed from
 * the world's regular quest scripts, so save stores only the seeds and load draws them again. The
 * bound update callback refreshes the board every 4 to 6 days toward a random count around
 * mTargetCount, and research of a ring in the current system redraws every offer. Duplicate offers
 * are replaced or dropped after each fill.
 */
#include "simulation/world/BulletinBoard.h"

#include "simulation/planets/Planet.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Quest.h"
#include "simulation/world/QuestScriptDatabase.h"
#include "simulation/world/ResearchProject.h"

#include "orvanta.pb.h"

#include "Platform/engine/ScriptManager.h"

#include <algorithm>

namespace Quill::FarlaneBase {

// Shared by every board and seeded with a fixed constant; it chooses the refresh targets. Only
// each board's own mRandom is written by save.
QuillBase::QuillRandom BulletinBoard::sRandom{BulletinBoard::ConstructionSeed};

namespace {
// Length range, in days, of the step added to the next refresh time.
constexpr float kRefreshMinDays = 4.0f;
constexpr float kRefreshMaxDays = 6.0f;
// Bounds applied to the target count when loading under the clamped generation version.
constexpr std::int32_t kClampedMinTarget = 3;
constexpr std::int32_t kClampedMaxTarget = 8;
}  // namespace

// Both callbacks are only bound here. The research callback is connected in init, and the update
// callback is connected elsewhere.
BulletinBoard::BulletinBoard() {
  mUpdateCallback.bind<&BulletinBoard::update>(this);
  mResearchCallback.bind<&BulletinBoard::onResearchFinished>(this);
}

// Deletes every slot, including null ones, so the board owns every quest it still holds.
BulletinBoard::~BulletinBoard() {
  for (Quest*& offer : mOffers) {
    delete offer;
    offer = nullptr;
  }
}

// Assumes an empty board: offers are created from slot mOfferCount onward. The Player argument is
// unused.
void BulletinBoard::init(GameWorld* world, std::uint32_t seed, Player*, PlanetaryObject* planet,
                         std::int32_t targetCount) {
  mTargetCount = targetCount;
  mRandom.seed(seed);
  mWorld = world;
  mPlanet = planet;
  createOffers(mTargetCount);
  // Connected after the first offers exist, so a research signal can only ever redraw a filled
  // board.
  if (mWorld) mResearchCallback.connect(mWorld->mResearchFinishedSignal);
  mInitialised = true;
}

bool BulletinBoard::createOffer(std::uint32_t seed, std::int32_t slot) {
  if (!mWorld || slot < 0 || slot >= MaxOffers) return false;
  const std::vector<QuestScriptEntry>& entries = mWorld->mQuestScripts.regular();
  const std::uint32_t n = static_cast<std::uint32_t>(entries.size());
  if (n < 1) return false;
  // The same seed always draws the same script and, seeded alike, the same quest.
  QuillBase::QuillRandom local(seed);
  for (std::int32_t attempt = 0; attempt < DrawAttempts; ++attempt) {
    const QuestScriptEntry& entry = entries[local.nextUInt() % n];
    LuaBaseContext context;
    context.world = mWorld;
    context.startPlanet = mPlanet ? mPlanet->getIndex() : LuaBaseContext::NoPlanet;
    std::unique_ptr<Quest> quest = entry.create(seed, context);
    // A rejected quest is freed by its unique_ptr, and the slot is left as it was.
    if (!quest || !quest->areRequirementsValid()) continue;
    quest->initScriptBaseValues();
    // The slot's old quest is deleted only once a valid replacement exists, so a failed draw
    // leaves the slot unchanged.
    destroySlot(slot);
    mOffers[static_cast<std::size_t>(slot)] = quest.release();
    return true;
  }
  return false;
}

// count is a number of attempts, not a number of offers. A failed draw does not advance
// mOfferCount, so the next attempt reuses the same slot.
void BulletinBoard::createOffers(std::int32_t count) {
  for (std::int32_t i = 0; i < count && mOfferCount < MaxOffers; ++i) {
    if (createOffer(mRandom.nextUInt(), mOfferCount)) ++mOfferCount;
  }
  replaceDuplicateOffers();
  raiseChanged();
}

// Nulls the slot after deleting so that a second delete or a duplicate test sees an empty slot.
void BulletinBoard::destroySlot(std::int32_t slot) {
  Quest*& offer = mOffers[static_cast<std::size_t>(slot)];
  delete offer;
  offer = nullptr;
}

// With destroy false the pointer simply leaves the array without being deleted, so whoever still
// holds it owns the quest.
void BulletinBoard::removeOffer(std::int32_t index, bool destroy) {
  if (index < 0 || index >= MaxOffers) return;
  if (destroy) destroySlot(index);
  // Shifts later slots down by one and nulls the last slot, keeping the counted offers contiguous
  // and in order.
  std::move(mOffers.begin() + index + 1, mOffers.end(), mOffers.begin() + index);
  mOffers.back() = nullptr;
  if (mOfferCount > 0) --mOfferCount;
  raiseChanged();
}

// Does not raise a change; every caller fills the board again immediately afterwards.
void BulletinBoard::clearOffers() {
  for (std::int32_t slot = 0; slot < mOfferCount; ++slot) destroySlot(slot);
  mOfferCount = 0;
}

void BulletinBoard::closeGaps() {
  // A stable partition keeps the surviving offers in their order. The new count is the number of
  // non-null slots anywhere in the array.
  const auto end = std::stable_partition(mOffers.begin(), mOffers.end(), [](Quest* offer) { return offer != nullptr; });
  mOfferCount = static_cast<std::int32_t>(end - mOffers.begin());
}

bool BulletinBoard::isDuplicate(std::int32_t first, std::int32_t later) const {
  const Quest* a = mOffers[static_cast<std::size_t>(first)];
  const Quest* b = mOffers[static_cast<std::size_t>(later)];
  // A null slot is never a duplicate. Two offers count as the same only when both their script id
  // and their name match.
  return a && b && a->mQuestScriptId == b->mQuestScriptId && a->getName() == b->getName();
}

// Every counted slot is compared, whatever its script's id: the first script's id is 0.
void BulletinBoard::replaceDuplicateOffers() {
  bool changed = false;
  // Another pass runs only when something was redrawn, since a new draw may itself repeat an
  // offer.
  for (std::int32_t pass = 0; pass < DuplicatePasses; ++pass) {
    bool drawn = false;
    for (std::int32_t i = 0; i < mOfferCount; ++i) {
      for (std::int32_t k = i + 1; k < mOfferCount; ++k) {
        if (!isDuplicate(i, k)) continue;
        destroySlot(k);
        changed = true;
        if (createOffer(mRandom.nextUInt(), k)) {
          drawn = true;
        } else {
          // An empty slot among the counted offers would break the screen and removeOffer: the
          // offers behind it move down, and the scan goes on with the one now in slot k.
          closeGaps();
          // Undoes the loop's ++k. For example, with offers A, B, A': A' is destroyed, its redraw
          // fails, the gap closes to A, B, and k returns to 1 so the loop ends.
          --k;
        }
      }
    }
    if (!drawn) break;
  }
  // What the last pass drew may repeat an offer again: a board never lists a mission twice.
  if (dropDuplicateOffers()) changed = true;
  if (changed) raiseChanged();
}

// Destroys every later copy of offer i rather than redrawing it, so the board may shrink.
bool BulletinBoard::dropDuplicateOffers() {
  bool dropped = false;
  for (std::int32_t i = 0; i < mOfferCount; ++i) {
    for (std::int32_t k = i + 1; k < mOfferCount; ++k) {
      if (!isDuplicate(i, k)) continue;
      destroySlot(k);
      dropped = true;
    }
    // Compacting after each i keeps counted slots non-null for the next comparisons, and it lowers
    // mOfferCount by the number of offers dropped.
    closeGaps();
  }
  return dropped;
}

void BulletinBoard::update(double gameTime) {
  // The refresh runs only once gameTime has passed the due time.
  if (!(gameTime > mNextRefreshTime)) return;
  // Every board refreshes on the same day tick: their scripts' garbage waits for later frames.
  if (mWorld && !mWorld->mQuestScripts.regular().empty()) {
    if (IVScriptManager* scripts = Vision::GetScriptManager()) scripts->HoldCollectorForFrame();
  }
  // Unsigned arithmetic as the generator draws it: a target of 1 gives the range -1..3.
  const auto count = static_cast<std::uint32_t>(mTargetCount);
  // For example, a target of 5 draws from 3..7, and the clamp then keeps the result between 1 and
  // MaxOffers.
  std::int32_t target = static_cast<std::int32_t>(sRandom.nextIntBetween(count - 2u, count + 2u));
  target = std::clamp(target, 1, MaxOffers);
  while (mOfferCount > target) removeOffer(0, true);
  while (mOfferCount < target) {
    if (createOffer(mRandom.nextUInt(), mOfferCount)) {
      ++mOfferCount;
    } else {
      // Lowering the target on a failed draw guarantees the loop ends even when no script yields a
      // valid quest.
      --target;
    }
  }
  replaceDuplicateOffers();
  // Advances from the previous due time, not from gameTime. After a long gap the due time can
  // still lie in the past, for example due 10 with gameTime 20 and a step of 5 gives 15, so the
  // next update refreshes again.
  mNextRefreshTime += mRandom.nextFloatBetween(kRefreshMinDays, kRefreshMaxDays);
  raiseChanged();
}

void BulletinBoard::onResearchFinished(const ResearchProject* project) {
  if (!project || !mWorld || project->type != ResearchType::SolarSystemRing) return;
  // Research of any other system, or of something other than a ring, leaves the board alone.
  if (!(project->coordinate == mWorld->mCurrentSolarSystem)) return;
  const std::int32_t count = mOfferCount;
  clearOffers();
  // Keeps the number of attempts but draws new seeds from mRandom, so the new offers can reflect
  // the newly explored planets.
  createOffers(count);
}

void BulletinBoard::save(OrvantaPB::BulletinBoard& message) const {
  message.set_target_offer_count(static_cast<std::uint32_t>(mTargetCount));
  message.set_next_refresh_time(mNextRefreshTime);
  mRandom.save(*message.mutable_random());
  message.clear_offer_seeds();
  // Only counted, non-null offers are saved, in slot order.
  for (std::int32_t slot = 0; slot < mOfferCount; ++slot) {
    if (const Quest* offer = mOffers[static_cast<std::size_t>(slot)]) message.add_offer_seeds(offer->mSeed);
  }
}

void BulletinBoard::load(const OrvantaPB::BulletinBoard& message) {
  // Deletes any offers drawn by init before the saved ones are drawn again from their seeds.
  clearOffers();
  for (int i = 0; i < message.offer_seeds_size() && i < MaxOffers; ++i) {
    // A seed that no longer yields a valid quest is skipped, and the later offers move up one
    // slot.
    if (createOffer(message.offer_seeds(i), mOfferCount)) ++mOfferCount;
  }
  // A save from before duplicates were caught everywhere may hold one.
  dropDuplicateOffers();
  mTargetCount = static_cast<std::int32_t>(message.target_offer_count());
  // Both sides are compile-time constants, so either every load clamps the target to 3..8 or none
  // does.
  if (GameWorld::WorldGenerationVersion <= ClampedTargetVersion) {
    mTargetCount = std::clamp(mTargetCount, kClampedMinTarget, kClampedMaxTarget);
  }
  // Restoring the generator state makes the draws after loading continue the saved sequence.
  mRandom.load(message.random());
  mNextRefreshTime = message.next_refresh_time();
}

}  // namespace Quill::FarlaneBase
