#pragma once
// The offers of one planet: up to ten quests drawn from the regular quest scripts whose
// requirements hold there. Refreshed every four to six game days, drawn again when a ring of the
// system is researched, saved as the seeds of its offers and rebuilt from them.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"

#include <array>
#include <cstdint>

namespace OrvantaPB {
class BulletinBoard;
}

namespace Quill::FarlaneBase {

class GameWorld;
class PlanetaryObject;
class Player;
class Quest;
struct ResearchProject;

class BulletinBoard {
public:
  static constexpr std::int32_t MaxOffers = 10;
  static constexpr std::int32_t DrawAttempts = 100;
  static constexpr std::int32_t DuplicatePasses = 6;
  static constexpr double FirstRefreshTime = 5.0;
  static constexpr std::uint32_t ConstructionSeed = 42;
  // Saves of this world-generation version or lower keep the target count within 3..8.
  static constexpr std::int32_t ClampedTargetVersion = 18;
  using Offers = std::array<Quest*, MaxOffers>;
  using ChangedSignal = QuillBase::Signal<void (*)(Quest* const*, std::int32_t)>;

  // Draws the refresh counts of every board; never saved.
  static QuillBase::QuillRandom sRandom;

  BulletinBoard();
  ~BulletinBoard();
  BulletinBoard(const BulletinBoard&) = delete;
  BulletinBoard& operator=(const BulletinBoard&) = delete;

  void init(GameWorld* world, std::uint32_t seed, Player* player, PlanetaryObject* planet, std::int32_t targetCount);
  void createOffers(std::int32_t count);
  bool createOffer(std::uint32_t seed, std::int32_t slot);
  // Without destroy the quest is handed to the caller (the player takes an accepted offer).
  void removeOffer(std::int32_t index, bool destroy);
  void clearOffers();
  void update(double gameTime);
  void onResearchFinished(const ResearchProject* project);
  void replaceDuplicateOffers();
  void save(OrvantaPB::BulletinBoard& message) const;
  void load(const OrvantaPB::BulletinBoard& message);

  bool isInitialised() const { return mInitialised; }
  std::int32_t getOfferCount() const { return mOfferCount; }
  std::int32_t getTargetCount() const { return mTargetCount; }
  double getNextRefreshTime() const { return mNextRefreshTime; }
  Quest* getOffer(std::int32_t index) const {
    return index >= 0 && index < MaxOffers ? mOffers[static_cast<std::size_t>(index)] : nullptr;
  }
  PlanetaryObject* getPlanet() const { return mPlanet; }
  QuillBase::QuillRandom& random() { return mRandom; }

  ChangedSignal mChangedSignal;

private:
  void raiseChanged() { mChangedSignal.emit(mOffers.data(), mOfferCount); }
  void destroySlot(std::int32_t slot);
  // Offers from the same script under the same title.
  bool isDuplicate(std::int32_t first, std::int32_t later) const;
  // Removes every later copy without drawing a replacement; true when one went.
  bool dropDuplicateOffers();
  // Moves the offers behind an empty slot down so that the counted slots hold offers.
  void closeGaps();

  PlanetaryObject* mPlanet = nullptr;
  GameWorld* mWorld = nullptr;
  double mNextRefreshTime = FirstRefreshTime;
  QuillBase::QuillRandom mRandom{ConstructionSeed};
  Offers mOffers{};
  std::int32_t mOfferCount = 0;
  std::int32_t mTargetCount = 0;
  bool mInitialised = false;

public:
  QuillBase::Callback<void (*)(double)> mUpdateCallback;
  QuillBase::Callback<void (*)(const ResearchProject*)> mResearchCallback{-1};
};

}  // namespace Quill::FarlaneBase
