#pragma once
// A planet's job board: up to fifteen crew applicants, each a complete character profile made
// from a seed. Applicants arrive over time, stay a few days and leave; the player hires from the
// board or pays for a search that brings applicants with chosen skills. The same seed and request
// always give the same applicant, so a board rebuilt from its save shows who it had.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/CharacterProfile.h"

#include <array>
#include <cstdint>

namespace OrvantaPB {
class JobBoard;
}

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class TaskCatalogue;

// Makes the full profile (name, needs, skill levels, wage, Specials ...) of a board's request.
// The crew code provides it; the board has drawn the level and the three skills already.
class ApplicantProfileSource {
public:
  virtual ~ApplicantProfileSource() = default;
  virtual void generateProfile(const GenerationRequest& request, CharacterProfile& profile,
                               const ActivityCatalogue* activities, const TaskCatalogue* tasks) = 0;
  // The game's next-character-id counter; boards write it into their save.
  virtual std::uint32_t nextCharacterId() const = 0;
};

class EmploymentOffice {
public:
  static constexpr int SlotCount = 15;
  static constexpr int SkillCount = 8;
  static constexpr int MinimumLevel = 1;
  static constexpr int MaximumLevel = 10;
  // Arrivals never bring a higher level than this; searches reach MaximumLevel.
  static constexpr int ArrivalLevelLimit = 9;
  static constexpr double EmptyDeparture = 99999.0;
  static constexpr std::int32_t InitialTargetCount = 6;

  using ApplicantsChangedSignal = QuillBase::Signal<void (*)(const CharacterProfile*, std::int32_t)>;
  using UpdateCallback = QuillBase::Callback<void (*)(double)>;
  using TimeSignal = QuillBase::Signal<void (*)(double)>;

  EmploymentOffice();
  EmploymentOffice(const EmploymentOffice&) = delete;
  EmploymentOffice& operator=(const EmploymentOffice&) = delete;

  void setProfileSource(ApplicantProfileSource* source) { mProfileSource = source; }
  // The board of a newly generated planet: six applicants of levels 1 to 4.
  void init(std::uint32_t seed, const TaskCatalogue* tasks, const ActivityCatalogue* activities);
  // Follows the clock's hour; nothing when already connected.
  void connectUpdate(TimeSignal& hourSignal) { mUpdateCallback.connect(hourSignal); }
  // Departures, then at most one arrival.
  void update(double gameTime);

  // Slots after `index` move down; a hire from the market screen notifies.
  void removeApplicant(std::int32_t index, bool notify);
  // Makes room by sending away the applicant leaving first when the board is full.
  void addApplicant(std::uint32_t seed, std::int32_t lowestLevel, std::int32_t highestLevel, std::uint32_t skill1,
                    std::uint32_t skill2, std::uint32_t skill3, bool searched, double stay);
  // The paid search: skill None and level 0 for an entry the player left empty.
  void addSearchedApplicants(const std::array<std::uint32_t, 3>& skills, const std::array<std::int32_t, 3>& levels);
  // Searched applicants first, highest level first, then the others from the lowest level up.
  void sortApplicantsByLevel();
  void clear();

  void save(OrvantaPB::JobBoard& out) const;
  void load(const OrvantaPB::JobBoard& in);

  std::int32_t applicantCount() const { return mApplicantCount; }
  const CharacterProfile& applicant(std::int32_t slot) const { return mApplicants[static_cast<std::size_t>(slot)]; }
  const std::array<CharacterProfile, SlotCount>& applicants() const { return mApplicants; }
  double departureTime(std::int32_t slot) const { return mDepartures[static_cast<std::size_t>(slot)]; }
  bool isSearched(std::int32_t slot) const { return mSearched[static_cast<std::size_t>(slot)]; }
  double nextArrivalTime() const { return mNextArrivalTime; }
  double lastUpdateTime() const { return mLastUpdateTime; }
  // The planet's save restores the clock time the board last saw.
  void setLastUpdateTime(double gameTime) { mLastUpdateTime = gameTime; }
  std::int32_t targetCount() const { return mTargetCount; }
  void setTargetCount(std::int32_t count) { mTargetCount = count; }
  float skillWeight(std::int32_t skill) const { return mSkillWeights[static_cast<std::size_t>(skill)]; }
  // Ignored for a skill outside the eight.
  void setSkillWeight(std::int32_t skill, float weight);
  bool isInitialized() const { return mInitialized; }
  std::uint32_t searchCount() const { return mSearchCount; }
  std::uint32_t boardSeed() const { return mBoardSeed; }
  QuillBase::QuillRandom& random() { return mRandom; }

  ApplicantsChangedSignal mApplicantsChangedSignal;

private:
  using Weights = std::array<float, SkillCount>;

  // Draws the level and any free skills from the seed, then lets the profile source make the rest.
  void generateApplicant(std::int32_t slot, std::uint32_t seed, std::int32_t lowestLevel, std::int32_t highestLevel,
                         const std::array<std::uint32_t, 3>& requestedSkills);
  void removeApplicantLeavingFirst();
  std::int32_t nextArrivalLevel() const;
  void notifyChanged() { mApplicantsChangedSignal.emit(mApplicants.data(), mApplicantCount); }

  UpdateCallback mUpdateCallback;
  double mNextArrivalTime = 3.5;
  double mLastUpdateTime = 0.0;
  QuillBase::QuillRandom mRandom;
  std::array<CharacterProfile, SlotCount> mApplicants;
  std::array<double, SlotCount> mDepartures;
  std::array<bool, SlotCount> mSearched{};
  std::int32_t mApplicantCount = 0;
  std::int32_t mTargetCount = 5;
  bool mInitialized = false;
  Weights mSkillWeights;
  const TaskCatalogue* mTaskCatalogue = nullptr;
  const ActivityCatalogue* mActivityCatalogue = nullptr;
  std::uint32_t mSearchCount = 0;
  std::uint32_t mBoardSeed = 0;
  ApplicantProfileSource* mProfileSource = nullptr;
};

}  // namespace Quill::FarlaneBase
