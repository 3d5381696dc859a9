#pragma once
// The world's fixed data about needs and activities: ten need definitions, 80 activity
// definitions with their animation sets, the race, gender and religion names and the morale
// texts of the crew status line. Filled once when the world is created, read-only afterwards.

#include "simulation/crew/ActivityDefinition.h"
#include "simulation/crew/CrewTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

// The creators the catalogue binds into the definitions while it fills them.
struct ActivityCreators {
  ActivityFactory defaultCreator;
  ActivityFactory healing;
  ActivityFactory cookedFood;
  ActivityFactory fetchAmmo;
  ActivityFactory fetchAmmoFromStore;
};

struct NeedCreators {
  NeedFactory need;
  NeedFactory health;
  NeedFactory food;
  NeedFactory sleep;
};

// Process-wide hook for the toilet-floor activity's creator: the presentation installs its
// creator before a world is made, and the catalogue copies whatever it holds at fill time.
extern ActivityFactory TakingDumpActivityFactory;

class ActivityCatalogue {
public:
  static constexpr int NeedCount = TempNeeds::NumberOfNeeds;
  static constexpr int ActivityCount = TempActivities::NumberOfActivities;
  static constexpr int RaceCount = 6;
  static constexpr int GenderCount = 4;
  static constexpr int ReligionCount = 3;
  static constexpr int MoraleTextCount = 12;

  ActivityCatalogue();
  ~ActivityCatalogue();
  ActivityCatalogue(const ActivityCatalogue&) = delete;
  ActivityCatalogue& operator=(const ActivityCatalogue&) = delete;

  // Fills everything, once per world. Texts are resolved through the services' lookup now, in
  // the language then current.
  void fill(const CrewDataServices& services, const NeedCreators& needCreators = {},
            const ActivityCreators& activityCreators = {});

  // Merges a source definition into a target: scalars, animation set and factory from the
  // source; per need-effect position an empty target pair takes the source's, a pair of the same
  // need keeps the smaller rate, another need stays; non-null part names replace the target's.
  static void mergeDefinition(ActivityDefinition& target, const ActivityDefinition& source);

  // Answers a tooltip request for a need's key with the need's name as the body.
  void lookupTooltip(std::int32_t key, std::string* title, std::string* body);

  const NeedDefinition& need(std::int32_t needId) const { return mNeeds[needId]; }
  const ActivityDefinition& activity(std::int32_t activityId) const { return mActivities[activityId]; }
  const AnimationSet& animationSet(std::int32_t activityId) const { return mAnimationSets[activityId]; }
  const NamedEntry& race(int index) const { return mRaces[index]; }
  const NamedEntry& gender(int index) const { return mGenders[index]; }
  const NamedEntry& religion(int index) const { return mReligions[index]; }
  std::int32_t moraleText(std::int32_t moraleState, int variant) const { return mMoraleTexts[moraleState * 3 + variant]; }
  bool filled() const { return mFilled; }
  // Copies of the definitions of these activities, in this order, as one list that every caller
  // asking for the same activities shares; built on the first request after fill.
  std::shared_ptr<const std::vector<ActivityDefinition>> sharedDefinitions(std::span<const std::int32_t> ids) const;

  NeedDefinition mNeeds[NeedCount];
  ActivityDefinition mActivities[ActivityCount];
  NamedEntry mRaces[RaceCount];
  NamedEntry mGenders[GenderCount];
  NamedEntry mReligions[ReligionCount];
  AnimationSet mAnimationSets[ActivityCount];
  std::int32_t mMoraleTexts[MoraleTextCount] = {};
  TooltipRequestCallback mTooltipProvider;

private:
  void assignTooltipKeys(const CrewDataServices& services);
  void fillAnimationSets();
  void fillNeeds(const CrewDataServices& services, const NeedCreators& creators);
  void fillActivities(const CrewDataServices& services, const ActivityCreators& creators);
  void fillNames(const CrewDataServices& services);

  bool mFilled = false;
  // Profiles are generated on the main thread and on the system generation's worker.
  mutable std::mutex mSharedMutex;
  struct SharedList {
    std::vector<std::int32_t> ids;
    std::shared_ptr<const std::vector<ActivityDefinition>> definitions;
  };
  mutable std::vector<SharedList> mShared;
};

}  // namespace Quill::FarlaneBase
