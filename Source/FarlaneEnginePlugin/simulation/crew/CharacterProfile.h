#pragma once
// The description a crew member is made from: built by the job boards' profile generator and
// by the task catalogue for the unique characters. A plain copyable value.

#include "simulation/crew/ActivityDefinition.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/SkillDefinition.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

struct IdentityEntry {
  std::uint32_t mId = NoId;
  std::string mText;
};

// What a profile was generated from (seed, level range, requested skills).
struct GenerationRequest {
  std::uint32_t mSeed = 0;
  std::uint32_t mLevel = 0;
  std::uint32_t mLowestLevel = 0;
  std::uint32_t mHighestLevel = 0;
  std::uint32_t mSkills[3] = {NoId, NoId, NoId};  // NoId = free
  std::uint32_t mRequestFlag = 0;
};

struct CharacterIdentity {
  static constexpr int PromotionSlotCount = 10;

  std::uint32_t mCharacterId = NoId;
  std::string mName;
  float mDailyWage = 0.0f;
  float mLeaning = 0.0f;  // -1..1
  float mBasePay = 0.0f;
  std::uint32_t mProfileSeed = 0;
  IdentityEntry mRace;
  IdentityEntry mGender;
  IdentityEntry mReligion;
  std::string mDescription;
  // Slot k: the Special gained on promotion from level k to k + 1.
  std::uint32_t mPromotionSpecials[PromotionSlotCount] = {NoSpecial, NoSpecial, NoSpecial, NoSpecial, NoSpecial,
                                                          NoSpecial, NoSpecial, NoSpecial, NoSpecial, NoSpecial};
  // Indices within the trait groups of the task catalogue.
  std::uint32_t mDiet = NoSpecial;
  std::uint32_t mHobby = NoSpecial;
  std::uint32_t mBelief = NoSpecial;
  GenerationRequest mRequest;
  std::uint32_t mUniqueIndex = UniqueCrewMember::InvalidUniqueCrewMember;
  std::int32_t mQuoteTextId = 0;
};

struct ProfileSkill {
  SkillDefinition mDefinition;  // skill id NoId = empty slot
  float mLevel = 0.0f;          // 0..1 in steps of 0.2
};

// A character's personal activities: copies of the catalogue's definitions, the same list for
// every generated character, so profiles share one immutable list instead of each holding its
// own (a job board keeps up to 15 profiles, and one list is about 24 KB).
class PersonalActivityList {
public:
  using List = std::vector<ActivityDefinition>;

  PersonalActivityList() = default;
  explicit PersonalActivityList(std::shared_ptr<const List> list) : mList(std::move(list)) {}

  const List& list() const {
    static const List none;
    return mList ? *mList : none;
  }
  operator const List&() const { return list(); }
  std::size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const ActivityDefinition& front() const { return list().front(); }
  const ActivityDefinition& back() const { return list().back(); }
  List::const_iterator begin() const { return list().begin(); }
  List::const_iterator end() const { return list().end(); }
  void clear() { mList.reset(); }

private:
  std::shared_ptr<const List> mList;
};

struct CharacterProfile {
  static constexpr int NeedEntryCount = 9;
  static constexpr int SkillCount = 3;

  CharacterIdentity mIdentity;
  std::int32_t mLevel = 0;
  std::int32_t mFurther = 0;
  NeedEntry mNeeds[NeedEntryCount];  // an entry with need id NoId ends the list
  ProfileSkill mSkills[SkillCount];
  PersonalActivityList mPersonalActivities;
  // Preferred task per environment: flight, fight, station (NoId = none).
  std::uint32_t mDefaultTasks[3] = {NoId, NoId, NoId};
};

}  // namespace Quill::FarlaneBase
