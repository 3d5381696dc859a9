#pragma once
// Plays the enemy ship of a fight in place of a crew: fires its weapon stations, raises shields,
// picks hacking targets, dashes away from what is coming and decides to flee. A running estimate of
// who is winning, from hull and system samples over a sliding window, sets the mood that drives the
// encounter's diplomacy values; the contact's temperament shapes all of it.

#include "framework/Signal.h"
#include "simulation/spacefight/ArenaShip.h"
#include "simulation/spacefight/FightShip.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace Quill::FarlaneBase {

class ArenaShip;
class SpacefightArena;
class ContactInfo;

struct EnemyAIType {
  enum Enum : std::int32_t { ConservativeChicken = 0, NervousRichMan = 1, OldWarDog = 2, SuicidalDareDevil = 3 };
};

// The world's diplomacy and encounter records as the AI drives them.
class FightDiplomacy {
public:
  virtual ContactInfo& contact() = 0;
  // Value of the encounter's loot: amount x base price summed.
  virtual float lootValue() const = 0;
  virtual float announcedBalance() const = 0;
  // The hail: the record announces the balance to the dialogue (it decides whether it may).
  virtual void announceBalance(float balance) = 0;
  virtual float balance() const = 0;
  virtual void setBalance(float balance) = 0;
  virtual void setOfferCap(float cap) = 0;
  virtual void setOffers(float minOffer, float displayOffer) = 0;

protected:
  ~FightDiplomacy() = default;
};

struct AITemperament {
  float mSampleWindow, mOffset, mSystemWeight, mReferenceTime, mMoodRate, mMoodOffset, mOfferBase, mOfferRatio,
      mTributeFactor, mFleeThreshold;
  // Values outside 0..3 take the fallback row.
  static const AITemperament& of(std::int32_t type);
};

struct FightSample {
  float mTime;
  float mValue;
};

class SpacefightShipAI {
public:
  static constexpr std::size_t ListCapacity = 8;
  static constexpr std::size_t AllCapacity = 16;
  static constexpr float WorkEfficiency = 0.35f;
  static constexpr float TenMinutes = 1.0f / 144.0f;
  static constexpr float Never = 99999.0f;
  struct Mode {
    enum Enum : std::int32_t { Normal = 0, Fleeing = 1 };
  };
  struct HackingMode {
    enum Enum : std::int32_t { Attack = 3, Defend = 4 };
  };

  // A null diplomacy: a fight without a dialogue (no hails, no offers).
  SpacefightShipAI(ArenaShip& own, ArenaShip& target, SpacefightArena& arena, FightDiplomacy* diplomacy,
                   FightShip& playerShip, std::int32_t temperament);
  virtual ~SpacefightShipAI();
  SpacefightShipAI(const SpacefightShipAI&) = delete;
  SpacefightShipAI& operator=(const SpacefightShipAI&) = delete;

  void collectTasks();
  void releaseTasks();
  // The tasks of a room that leaves the ship go from the lists before the room is freed.
  void dropTasksOf(const Room* room);
  // Nothing reaches the AI any more and it reaches nothing: a decided fight's AI only waits to go.
  void stop();
  void update(float dt);
  void onTenMinutes(double gameTime);
  void workTasks(float days);
  void sampleFightState();
  float calculateCurrentFightState();

  Quill::QuillBase::Callback<void (*)(float)> mUpdateCallback{0};
  Quill::QuillBase::Callback<void (*)(double)> mTickCallback{0};
  std::int32_t mMode = Mode::Normal;
  ArenaShip& mOwnShip;
  ArenaShip& mTargetShip;
  SpacefightArena& mArena;
  std::array<FightTask*, ListCapacity> mWeaponTasks{};
  FightTask* mPilotTask = nullptr;
  std::array<FightTask*, ListCapacity> mHackingTasks{};
  std::array<FightTask*, ListCapacity> mShieldTasks{};
  std::array<FightTask*, AllCapacity> mAllTasks{};
  float mDashCooldown = 0.0f;
  bool mCanFight = true;
  std::int32_t mHackingMode = HackingMode::Attack;
  std::int32_t mHackingTarget = 0;
  std::array<float, 3> mLastSystemValues{1.0f, 1.0f, 1.0f};
  float mHackingTimer = 0.0f;
  bool mPaused = false;
  FightDiplomacy* mDiplomacy;
  FightShip& mPlayerShip;
  AITemperament mTemperament;
  float mOfferBase;
  std::deque<FightSample> mOwnHullSamples;
  std::deque<FightSample> mTargetHullSamples;
  std::deque<FightSample> mOwnSystemSamples;
  std::deque<FightSample> mTargetSystemSamples;
  float mFightTime = 0.0f;
  float mCurrentMood = 0.0f;
  float mTargetMood = 0.0f;
  float mMinOffer = 0.0f;
  float mDisplayOffer = 0.0f;

private:
  void forgetTasks();
  void updateDiplomacy(float dt);
  void fireWeapons();
  void updateHacking(float dt);
  void defend(float dt);
  void hail();
  void flee();
  std::int32_t workingTargetOnPlayer() const;
  std::vector<FightThreat> mThreats;
};

}  // namespace Quill::FarlaneBase
