#pragma once
// Value records of the need and activity catalogue. Rooms, tasks and characters copy them, so
// they hold no pointers into the catalogue except to static texts.

#include "framework/NoneValue.h"
#include "simulation/crew/AnimationSet.h"
#include "simulation/crew/CrewTypes.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

class CharacterActivity;
class Need;
struct TaskOwnerContext;
struct NeedEntry;
struct ActivityDefinition;

using NeedFactory = Quill::QuillBase::Delegate<Need* (*)(const NeedEntry&, const TaskOwnerContext&)>;
using ActivityFactory =
    Quill::QuillBase::Delegate<CharacterActivity* (*)(const ActivityDefinition&, const TaskOwnerContext&)>;

// The creator of an activity, kept beside the bound factory so a copied definition still says
// which class it makes even before the creators exist.
struct ActivityCreator {
  enum Enum : std::int32_t {
    Default = 0,
    GetHealing = 1,
    GetCookedFood = 2,
    FetchAmmo = 3,
    FetchAmmoFromStore = 4,
    TakingDumpHook = 5,
  };
};

struct NeedCreator {
  enum Enum : std::int32_t { Default = 0, Health = 1, Food = 2, Sleep = 3 };
};

struct NeedDefinition {
  NeedDefinition() = default;
  NeedDefinition(std::string name, std::int32_t id, float rate, std::string description)
      : mNeedId(id), mRate(rate), mName(std::move(name)), mDescription(std::move(description)) {}

  std::int32_t mNeedId = NoId;
  float mRate = 0.0f;  // growth per game day
  float mActivityWeighting = 1.0f;  // beside the rate: both are read every tick
  std::string mName = "<NeedName>";
  std::string mDescription;
  std::string mStatusText;  // the crew status line's complaint
  bool mFlag = false;
  std::int32_t mIconId = NoId;
  bool mShown = true;
  float mCriticalThreshold = 1.1f;
  float mMoraleFactor = 0.1f;
  std::int32_t mTooltipKey = 999999;
  NeedFactory mFactory;
  // Where the three texts came from (0 = a plain text or none).
  std::int32_t mNameTextId = 0;
  std::int32_t mDescriptionTextId = 0;
  std::int32_t mStatusTextId = 0;
  NeedCreator::Enum mCreator = NeedCreator::Default;
};

// A need of one character: the definition with the character's own rate factor and start value.
struct NeedEntry {
  NeedDefinition mDefinition;
  float mRateMultiplier = 1.0f;
  float mStartValue = 0.0f;
};

struct NeedEffectPair {
  std::int32_t needId = NoId;
  float rate = 0.0f;  // change of the need per game day of use
};

struct SkillPair {
  std::int32_t skillId = NoId;
  float amount = 0.0f;
};

struct ActivityDefinition {
  static constexpr int NeedEffectCount = 6;
  static constexpr int PropPartCount = 10;
  static constexpr int RoomPartCount = 10;
  static constexpr int ExtraPartCount = 4;
  static constexpr int SkillPairCount = 6;

  std::int32_t mId = NoId;  // NoId: an empty slot, rooms and tasks make no activity of it
  NeedEffectPair mNeedEffects[NeedEffectCount]{};
  float mWearRate = 0.0f;
  float mDirtRate = 0.0f;
  float mNeedRateFactor = 1.0f;
  float mDuration = static_cast<float>(QuillBase::None);  // none: no set length
  float mTrainingRate = 0.0f;
  std::string mName = "<Activity>";
  bool mStation = false;
  float mLocalOffset[3] = {0.0f, 0.0f, 0.0f};
  float mFacing = 180.0f;
  const char* mAnchorPartName = nullptr;
  AnimationSet mAnimationSet{};
  const char* mPropPartNames[PropPartCount] = {};
  const char* mRoomPartNames[RoomPartCount] = {};
  const char* mExtraPartNamesA[ExtraPartCount] = {};
  const char* mExtraPartNamesB[ExtraPartCount] = {};
  const char* mSoundEvent = nullptr;
  SkillPair mSkillPairs[SkillPairCount]{};
  ActivityFactory mFactory{};
  std::int32_t mNameTextId = 0;  // 0 for a plain name
  ActivityCreator::Enum mCreator = ActivityCreator::Default;

  // The rate of a need among the effects (0 when the activity does not touch it).
  float needEffect(std::int32_t needId) const {
    for (const NeedEffectPair& p : mNeedEffects)
      if (p.needId == needId) return p.rate;
    return 0.0f;
  }
  int needEffectCount() const {
    int n = 0;
    for (const NeedEffectPair& p : mNeedEffects)
      if (p.needId != NoId) ++n;
    return n;
  }
};

struct NamedEntry {
  std::int32_t mId = NoId;
  std::string mName;
  std::int32_t mTextId = 0;  // 0 for a plain name
};

}  // namespace Quill::FarlaneBase
