// The 80 activity definitions and the animation sets of the activity catalogue.
#include "simulation/crew/ActivityCatalogue.h"

#include "framework/NoneValue.h"

#include <initializer_list>

namespace Quill::FarlaneBase {

namespace {

// Need aliases of the table.
constexpr std::int32_t Health = TempNeeds::NeedForHealth;
constexpr std::int32_t Food = TempNeeds::NeedForFood;
constexpr std::int32_t Sleep = TempNeeds::NeedForSleep;
constexpr std::int32_t Toilet = TempNeeds::NeedForToilet;
constexpr std::int32_t Social = TempNeeds::NeedForSocialInteraction;
constexpr std::int32_t Fitness = TempNeeds::NeedForFitness;
constexpr std::int32_t Entertainment = TempNeeds::NeedForEntertainment;
constexpr std::int32_t Hygiene = TempNeeds::NeedForHygiene;
// Sitting and treatment have rate 0 in the need table, so the Sitting rows give Sitting a fixed
// tiny effect rather than a growth fraction.
constexpr std::int32_t Sitting = TempNeeds::NeedForSitting;
constexpr std::int32_t Treatment = TempNeeds::NeedForTreatment;

// Marks an effect that offsets a third of the need's own growth; resolved from the need table
// at fill time so the two stay in step.
constexpr float ThirdOfGrowth = -1.0e30f;

using A = TempActivities;
using S = TempSkills;
using C = ActivityCreator;

// Writes one activity row at a time through chained calls: base, variant or combined selects and
// resets a row, and each later call in the chain edits that row until the next selection. A
// variant or combined row copies its sources as they stand, so those rows must be written earlier
// in the table. mRow is null until the first selection, so every chain must begin with one of
// those three calls.
class RowWriter {
public:
  // table is the activity array being filled, needs the already written need definitions, and
  // creators an array indexed by ActivityCreator values.
  RowWriter(ActivityDefinition* table, const NeedDefinition* needs, const CrewDataServices& services,
            const ActivityFactory* creators)
      : mTable(table), mNeeds(needs), mServices(services), mCreators(creators) {}

  // A definition written field by field.
  RowWriter& base(std::int32_t row) {
    // Resetting first means nothing from an earlier fill or another row survives in this slot.
    mRow = &mTable[row];
    *mRow = ActivityDefinition{};
    mRow->mId = row;
    // Every base row starts with the default creator and its factory; a later creator call in the
    // chain replaces both.
    return creator(C::Default);
  }
  // A variant merged from one source first.
  RowWriter& variant(std::int32_t row, std::int32_t source) {
    mRow = &mTable[row];
    *mRow = ActivityDefinition{};
    // The merge into a reset row also copies the source's id, creator, factory and animation set,
    // so a variant reports its source's mId unless id is called: Dance_Party_Floorshake, stored in
    // its own slot, carries A::Dance_Party as its id.
    ActivityCatalogue::mergeDefinition(*mRow, mTable[source]);
    return *this;
  }
  // A variant with two upgrades, merged from its two single-upgrade variants in turn.
  RowWriter& combined(std::int32_t row, std::int32_t first, std::int32_t second) {
    // Scalars such as wear, duration and training rate end up as the second source's, since the
    // second merge overwrites them. Need effects keep the smaller rate per matching position: for
    // Dance_Party_Floorshake_Holodancer, Fitness -4 from the first survives the second's -2, and
    // Entertainment -4 from the second replaces the first's -2.
    variant(row, first);
    ActivityCatalogue::mergeDefinition(*mRow, mTable[second]);
    return *this;
  }

  // Changes only the stored id, not the slot; PilotingSpaceFight uses it to report Piloting's id
  // from its own slot.
  RowWriter& id(std::int32_t value) {
    mRow->mId = value;
    return *this;
  }
  // The name is resolved once, in the language current at fill time; later language changes do not
  // reach it.
  RowWriter& text(std::int32_t textId) {
    mRow->mNameTextId = textId;
    mRow->mName = mServices.text(textId);
    return *this;
  }
  // Text id 0 marks the name as plain, matching the convention of NamedEntry and NeedDefinition.
  RowWriter& named(const char* name) {
    mRow->mNameTextId = 0;
    mRow->mName = name;
    return *this;
  }
  // The complete list of need effects, in pair order.
  RowWriter& effects(std::initializer_list<NeedEffectPair> pairs) {
    // Writes pairs from position 0 and clears the positions after them, so the given list replaces
    // every merged effect; at most NeedEffectCount, six, pairs fit.
    int i = 0;
    for (NeedEffectPair p : pairs) {
      // Only the exact ThirdOfGrowth sentinel triggers this. With Food's rate of 1/7 the effect
      // becomes about -0.0476 per game day; it relies on fillNeeds having run first.
      if (p.rate == ThirdOfGrowth) p.rate = -mNeeds[p.needId].mRate / 3.0f;
      mRow->mNeedEffects[i++] = p;
    }
    for (; i < ActivityDefinition::NeedEffectCount; ++i) mRow->mNeedEffects[i] = NeedEffectPair{};
    return *this;
  }
  // Duration Work, the none value, marks an activity with no set length; leisure rows use 0.125
  // and the sleep rows 0.25.
  RowWriter& use(float wear, float dirt, float duration) {
    mRow->mWearRate = wear;
    mRow->mDirtRate = dirt;
    mRow->mDuration = duration;
    return *this;
  }
  RowWriter& training(float rate) {
    mRow->mTrainingRate = rate;
    return *this;
  }
  RowWriter& station() {
    mRow->mStation = true;
    return *this;
  }
  // Among the rows below, only Idle sets an offset; other rows keep the default zero offset or the
  // one copied by a merge.
  RowWriter& offset(float x, float y, float z) {
    mRow->mLocalOffset[0] = x;
    mRow->mLocalOffset[1] = y;
    mRow->mLocalOffset[2] = z;
    return *this;
  }
  // These lists fill slots from 0 onward; slots past the given names keep what a merge copied, so
  // a shorter list on a variant does not clear its source's extra names. A list must not exceed
  // its slot count: 10 for props and room parts, 4 for the extra lists.
  RowWriter& props(std::initializer_list<const char*> names) { return parts(mRow->mPropPartNames, names); }
  RowWriter& roomParts(std::initializer_list<const char*> names) { return parts(mRow->mRoomPartNames, names); }
  RowWriter& listA(std::initializer_list<const char*> names) { return parts(mRow->mExtraPartNamesA, names); }
  RowWriter& listB(std::initializer_list<const char*> names) { return parts(mRow->mExtraPartNamesB, names); }
  RowWriter& sound(const char* event) {
    mRow->mSoundEvent = event;
    return *this;
  }
  // Only the first skill pair is written; the other five keep their merged or default values.
  RowWriter& skill(std::int32_t skillId, float amount) {
    mRow->mSkillPairs[0] = SkillPair{skillId, amount};
    return *this;
  }
  // kind indexes mCreators, which holds one entry per ActivityCreator value. The toilet-floor hook
  // instead copies the global delegate as it stands at this moment, so setting the global after
  // fill does not change this table.
  RowWriter& creator(ActivityCreator::Enum kind) {
    mRow->mCreator = kind;
    mRow->mFactory = kind == C::TakingDumpHook ? TakingDumpActivityFactory : mCreators[kind];
    return *this;
  }

private:
  RowWriter& parts(const char** slots, std::initializer_list<const char*> names) {
    int i = 0;
    for (const char* n : names) slots[i++] = n;
    return *this;
  }

  ActivityDefinition* mTable;
  const NeedDefinition* mNeeds;
  const CrewDataServices& mServices;
  const ActivityFactory* mCreators;
  // Null until the first base, variant or combined call.
  ActivityDefinition* mRow = nullptr;
};

// Same chained pattern for the catalogue's per-activity animation sets, indexed by activity id.
// Only activities listed in fillAnimationSets get a set; the rest, including every upgrade
// variant, keep the empty default.
class SetWriter {
public:
  explicit SetWriter(AnimationSet* sets) : mSets(sets) {}
  SetWriter& set(std::int32_t activityId) {
    mSet = &mSets[activityId];
    *mSet = AnimationSet{};
    return *this;
  }
  SetWriter& start(const char* name) {
    mSet->mStart.name = name;
    return *this;
  }
  // Weight and repetitions go straight to AnimationSet::addAnimation; repetitions defaults to 1.
  SetWriter& add(const char* name, float weight, std::int32_t repetitions = 1) {
    mSet->addAnimation(name, weight, repetitions);
    return *this;
  }

private:
  AnimationSet* mSets;
  AnimationSet* mSet = nullptr;
};

}  // namespace

void ActivityCatalogue::fillActivities(const CrewDataServices& services, const ActivityCreators& creators) {
  // Ordered to match ActivityCreator values 0 to 5. The last entry sits at the TakingDumpHook
  // position and is never read, because creator() takes the global delegate for that kind.
  const ActivityFactory byCreator[] = {creators.defaultCreator, creators.healing, creators.cookedFood,
                                       creators.fetchAmmo, creators.fetchAmmoFromStore, ActivityFactory{}};
  RowWriter w(mActivities, mNeeds, services, byCreator);
  // The same none value is ActivityDefinition's default duration.
  const float Work = static_cast<float>(QuillBase::None);  // work activities last until the task ends them

  // clang-format off
  w.base(A::Idle).text(671).use(0, 0, 0.1f).offset(-1.25f, 0.5f, 0);
  // Work rows set no need effects; their skill pair gives 0.02 of the named skill.
  w.base(A::ActivateShield).text(672).use(0.14f, 0.14f, Work).skill(S::DoScienceSkill, 0.02f);
  w.base(A::CalibratingSickbay).text(673).use(0.05f, 0.14f, Work).skill(S::MedicSkill, 0.02f);
  w.base(A::Cleaning).text(674).use(0.14f, 0, Work).props({"prop_clean_mop"}).skill(S::CleaningSkill, 0.02f);
  w.base(A::Cooking).text(675).use(0.05f, 0.2f, Work).props({"prop_chefhat"}).roomParts({"kk"}).listA({"sm", "kk"}).listB({"kl"}).skill(S::CookingSkill, 0.02f);
  w.base(A::DoScience).text(676).use(0.05f, 0.14f, Work).skill(S::DoScienceSkill, 0.02f);
  w.base(A::FetchingAmmo).text(677).use(0.05f, 0.05f, Work).creator(C::FetchAmmo);
  // The merge brings FetchingAmmo's creator and factory along; the creator call then swaps in the
  // store fetcher.
  w.variant(A::FetchingAmmo_AmmoFetch, A::FetchingAmmo).text(677).use(0.05f, 0.05f, Work).creator(C::FetchAmmoFromStore);
  w.base(A::Learning).text(679).use(0.14f, 0.05f, Work).training(1);
  // Training 2 replaces the rate of 1 copied from Learning.
  w.variant(A::Library_SkillTraining, A::Learning).text(679).use(0.14f, 0.05f, Work).training(2);
  w.base(A::Hacking).text(678).use(0.05f, 0.14f, Work).roomParts({"lnkroot1"});
  w.base(A::ManCannon).text(680).use(0.14f, 0.14f, Work).roomParts({"lnkroot1", "lnk2"}).sound("ship/rooms/cannon_active").skill(S::ManTurretSkill, 0.02f);
  w.base(A::ManGunTurret).text(681).use(0.14f, 0.14f, Work).roomParts({"lnkroot1", "lnk2"}).skill(S::ManTurretSkill, 0.02f);
  w.base(A::ManTorpedo).text(682).use(0.14f, 0.14f, Work).skill(S::ManTurretSkill, 0.02f);
  w.base(A::Piloting).text(683).use(0.05f, 0.05f, Work).roomParts({"steeringwheel"}).skill(S::PilotingSkill, 0.02f);
  // Written as a base row so it starts from defaults, then id makes it report A::Piloting from its
  // own slot.
  w.base(A::PilotingSpaceFight).id(A::Piloting).text(683).use(0.05f, 0.05f, Work).roomParts({"steeringwheel"}).skill(S::PilotingSkill, 0.02f);
  w.base(A::Repairing).text(684).use(0, 0.14f, Work).props({"prop_repair_utils"}).skill(S::RepairingSkill, 0.02f);
  // Rates are changes per game day of use, so a dance party lowers the social need by 4 per day.
  w.base(A::Dance_Party).text(685).effects({{Social, -4}, {Fitness, -2}, {Entertainment, -2}}).use(0.2f, 0.14f, 0.125f).sound("ship/rooms/partyroom_active");
  w.variant(A::Dance_Party_Floorshake, A::Dance_Party).text(685).effects({{Social, -4}, {Fitness, -4}, {Entertainment, -2}}).use(0.2f, 0.14f, 0.125f).sound("ship/rooms/partyroom_active");
  w.variant(A::Dance_Party_Holodancer, A::Dance_Party).text(685).effects({{Social, -4}, {Fitness, -2}, {Entertainment, -4}}).use(0.2f, 0.14f, 0.125f).sound("ship/rooms/partyroom_active");
  w.combined(A::Dance_Party_Floorshake_Holodancer, A::Dance_Party_Floorshake, A::Dance_Party_Holodancer).text(685).effects({{Social, -4}, {Fitness, -4}, {Entertainment, -4}}).use(0.2f, 0.14f, 0.125f).sound("ship/rooms/partyroom_active");
  w.base(A::Drink_Party).text(686).effects({{Social, -4}, {Entertainment, -2}, {Food, -2}}).use(0.2f, 0.14f, 0.125f);
  w.variant(A::Drink_Party_Floorshake, A::Drink_Party).text(686).effects({{Social, -4}, {Fitness, -2}, {Entertainment, -2}, {Food, -2}}).use(0.2f, 0.14f, 0.125f);
  w.variant(A::Drink_Party_Holodancer, A::Drink_Party).text(686).effects({{Social, -4}, {Entertainment, -4}, {Food, -2}}).use(0.2f, 0.14f, 0.125f);
  w.combined(A::Drink_Party_Floorshake_Holodancer, A::Drink_Party_Floorshake, A::Drink_Party_Holodancer).text(686).effects({{Social, -4}, {Fitness, -2}, {Entertainment, -4}, {Food, -2}}).use(0.2f, 0.14f, 0.125f);
  w.base(A::Eat_Kitchen).text(687).effects({{Food, -4}}).use(0.05f, 0.2f, 0.125f).props({"prop_spoon"}).listA({"m1", "m2"}).creator(C::GetCookedFood);
  w.variant(A::Eat_Kitchen_Banquet, A::Eat_Kitchen).text(687).effects({{Food, -4}}).use(0.05f, 0.2f, 0.125f).props({"prop_spoon"}).listA({"m1", "m2", "m3", "m4"}).creator(C::GetCookedFood);
  w.variant(A::Eat_Kitchen_RoboChef, A::Eat_Kitchen).text(687).effects({{Food, -6}}).use(0.05f, 0.2f, 0.125f).props({"prop_spoon"}).listA({"m1", "m2"}).creator(C::GetCookedFood);
  // Part names come through both merges: the first gives m1 to m4, and the second overlays its m1
  // and m2 on slots 0 and 1, so four names remain.
  w.combined(A::Eat_Kitchen_Banquet_RoboChef, A::Eat_Kitchen_Banquet, A::Eat_Kitchen_RoboChef).text(687).effects({{Food, -6}}).use(0.05f, 0.2f, 0.125f).props({"prop_spoon"}).listA({"m1", "m2", "m3", "m4"}).creator(C::GetCookedFood);
  w.base(A::Eat_SnackBay).text(687).effects({{Food, -2}}).use(0.05f, 0.2f, 0.125f).props({"prop_food_snack"}).roomParts({"vendingmachine"}).sound("ship/rooms/snackbay_active");
  w.base(A::Fitness_TreadMill).text(688).effects({{Fitness, -4}}).use(0.14f, 0.05f, 0.125f).sound("ship/rooms/fitness_treadmill");
  w.variant(A::Fitness_TreadMill_Nutrition, A::Fitness_TreadMill).text(688).effects({{Fitness, -6}}).use(0.14f, 0.05f, 0.125f).sound("ship/rooms/fitness_treadmill");
  w.base(A::Fitness_WeightLifting).text(689).effects({{Fitness, -4}}).use(0.14f, 0.05f, 0.125f).props({"prop_fitnessweights"});
  w.variant(A::Fitness_WeightLifting_Nutrition, A::Fitness_WeightLifting).text(689).effects({{Fitness, -6}}).use(0.14f, 0.05f, 0.125f).props({"prop_fitnessweights"});
  w.base(A::GetHealing_FirstAid).text(690).effects({{Health, -4}, {Sleep, -2}, {Treatment, -4}}).use(0.05f, 0.2f, 0.125f).props({"prop_pills"}).roomParts({"vendingmachine"}).sound("ship/rooms/snackbay_active");
  w.base(A::GetHealing_Medic).text(690).effects({{Health, -4}, {Treatment, -6}}).use(0.14f, 0.05f, 0.125f).sound("ship/rooms/medibay_active").creator(C::GetHealing);
  w.variant(A::GetHealing_Medic_Vaccinizer, A::GetHealing_Medic).text(690).effects({{Health, -4}, {Treatment, -6}}).use(0.14f, 0.05f, 0.125f).roomParts({"healray_lvl1"}).sound("ship/rooms/medibay_active").creator(C::GetHealing);
  w.variant(A::GetHealing_Medic_Robodoc, A::GetHealing_Medic).text(690).effects({{Health, -6}, {Treatment, -6}}).use(0.14f, 0.05f, 0.125f).sound("ship/rooms/medibay_active").creator(C::GetHealing);
  w.combined(A::GetHealing_Medic_Vaccinizer_Robodoc, A::GetHealing_Medic_Vaccinizer, A::GetHealing_Medic_Robodoc).text(690).effects({{Health, -6}, {Treatment, -6}}).use(0.14f, 0.05f, 0.125f).roomParts({"healray_lvl1"}).sound("ship/rooms/medibay_active").creator(C::GetHealing);
  // station() is set on the arcade, the sleep rows and the block of rows from Bar onward.
  w.base(A::PlayArcade).text(691).effects({{Entertainment, -2}}).use(0.2f, 0.14f, 0.125f).station().sound("ship/rooms/arcade_active");
  w.base(A::Showering).text(692).effects({{Hygiene, -4}}).use(0.05f, 0.2f, 0.125f).listA({"showercurtain_close"}).listB({"showercurtain_open"}).sound("ship/rooms/shower_active");
  w.variant(A::Showering_MassageJets, A::Showering).text(692).effects({{Hygiene, -6}}).use(0.05f, 0.2f, 0.125f).listA({"showercurtain_close"}).listB({"showercurtain_open"}).sound("ship/rooms/shower_active");
  w.variant(A::Showering_FreeWiFi, A::Showering).text(692).effects({{Hygiene, -4}, {Entertainment, -2}}).use(0.05f, 0.2f, 0.125f).listA({"showercurtain_close"}).listB({"showercurtain_open"}).sound("ship/rooms/shower_active");
  w.combined(A::Showering_MassageJets_FreeWiFi, A::Showering_MassageJets, A::Showering_FreeWiFi).text(692).effects({{Hygiene, -6}, {Entertainment, -2}}).use(0.05f, 0.2f, 0.125f).listA({"showercurtain_close"}).listB({"showercurtain_open"}).sound("ship/rooms/shower_active");
  w.base(A::Sleep_Bed).text(693).effects({{Sleep, -4}, {Health, -2}}).use(0.05f, 0.14f, 0.25f).station();
  w.variant(A::Sleep_Bed_NoiseInsualtion, A::Sleep_Bed).text(693).effects({{Sleep, -6}, {Health, -2}}).use(0.05f, 0.14f, 0.25f).station();
  w.base(A::Sleep_Floor).text(693).effects({{Sleep, -2}}).use(0.05f, 0.14f, 0.25f).station();
  // The only row using the hook creator, so its factory is whatever TakingDumpActivityFactory held
  // when fill ran.
  w.base(A::TakingDump_Floor).text(694).effects({{Toilet, -2}}).use(0.05f, 0.25f, 0.125f).props({"prop_blackbar"}).creator(C::TakingDumpHook);
  w.base(A::TakingDump_Toilet).text(695).effects({{Toilet, -4}}).use(0.05f, 0.2f, 0.125f).props({"prop_toilet_paper"}).sound("ship/rooms/toilet_active");
  w.variant(A::TakingDump_Toilet_FlushOMatic, A::TakingDump_Toilet).text(695).effects({{Toilet, -6}}).use(0.05f, 0.2f, 0.125f).props({"prop_toilet_paper"}).sound("ship/rooms/toilet_active");
  w.variant(A::TakingDump_Toilet_FreeWiFi, A::TakingDump_Toilet).text(695).effects({{Toilet, -4}, {Entertainment, -2}}).use(0.05f, 0.2f, 0.125f).props({"prop_toilet_paper"}).sound("ship/rooms/toilet_active");
  w.combined(A::TakingDump_Toilet_FlushOMatic_FreeWiFi, A::TakingDump_Toilet_FlushOMatic, A::TakingDump_Toilet_FreeWiFi).text(695).effects({{Toilet, -6}, {Entertainment, -2}}).use(0.05f, 0.2f, 0.125f).props({"prop_toilet_paper"}).sound("ship/rooms/toilet_active");
  w.base(A::WatchTV_LeftChair).text(696).effects({{Entertainment, -4}}).use(0.05f, 0.14f, 0.125f).sound("ship/rooms/tvroom_active");
  // Watching through the Teleschool upgrade trains at 0.2 per game day alongside the entertainment
  // effect.
  w.variant(A::WatchTV_LeftChair_Teleschool, A::WatchTV_LeftChair).text(696).effects({{Entertainment, -4}}).use(0.05f, 0.14f, 0.125f).training(0.2f).sound("ship/rooms/tvroom_active");
  w.variant(A::WatchTV_LeftChair_Popcorn, A::WatchTV_LeftChair).text(696).effects({{Entertainment, -4}, {Food, -2}}).use(0.05f, 0.14f, 0.125f).sound("ship/rooms/tvroom_active");
  w.combined(A::WatchTV_LeftChair_Teleschool_Popcorn, A::WatchTV_LeftChair_Teleschool, A::WatchTV_LeftChair_Popcorn).text(696).effects({{Entertainment, -4}, {Food, -2}}).use(0.05f, 0.14f, 0.125f).sound("ship/rooms/tvroom_active");
  w.base(A::WatchTV_RightChair).text(696).effects({{Entertainment, -4}}).use(0.05f, 0.14f, 0.125f).sound("ship/rooms/tvroom_active");
  w.variant(A::WatchTV_RightChair_Teleschool, A::WatchTV_RightChair).text(696).effects({{Entertainment, -4}}).use(0.05f, 0.14f, 0.125f).training(0.2f).sound("ship/rooms/tvroom_active");
  w.variant(A::WatchTV_RightChair_Popcorn, A::WatchTV_RightChair).text(696).effects({{Entertainment, -4}, {Food, -2}}).use(0.05f, 0.14f, 0.125f).sound("ship/rooms/tvroom_active");
  w.combined(A::WatchTV_RightChair_Teleschool_Popcorn, A::WatchTV_RightChair_Teleschool, A::WatchTV_RightChair_Popcorn).text(696).effects({{Entertainment, -4}, {Food, -2}}).use(0.05f, 0.14f, 0.125f).sound("ship/rooms/tvroom_active");
  w.base(A::Whirlpoolbath).text(697).effects({{Hygiene, -2}, {Social, -2}}).use(0.05f, 0.14f, 0.125f);
  w.variant(A::Whirlpoolbath_Cushioning, A::Whirlpoolbath).text(697).effects({{Hygiene, -2}, {Social, -4}}).use(0.05f, 0.14f, 0.125f);
  w.variant(A::Whirlpoolbath_Waterfall, A::Whirlpoolbath).text(697).effects({{Hygiene, -4}, {Social, -2}}).use(0.05f, 0.14f, 0.125f).roomParts({"bubbles"});
  w.combined(A::Whirlpoolbath_Cushioning_Waterfall, A::Whirlpoolbath_Cushioning, A::Whirlpoolbath_Waterfall).text(697).effects({{Hygiene, -4}, {Social, -4}}).use(0.05f, 0.14f, 0.125f).roomParts({"bubbles"});
  // No localised text exists for this row, so named gives a plain name with text id 0; Sitting's
  // own rate is 0, so any negative effect keeps it from growing.
  w.base(A::Sitting).named("Sitting").effects({{Sitting, -0.00001f}}).use(0.05f, 0.05f, 0.125f);
  // Food's marker resolves to -(1/7)/3, about -0.0476; Toilet resolves the same way from its own
  // rate.
  w.variant(A::Sitting_SnackSpawner, A::Sitting).named("Sitting").effects({{Sitting, -0.00001f}, {Food, ThirdOfGrowth}}).use(0.05f, 0.05f, 0.125f);
  w.variant(A::Sitting_NeedDistractor, A::Sitting).named("Sitting").effects({{Sitting, -0.00001f}, {Toilet, ThirdOfGrowth}}).use(0.05f, 0.05f, 0.125f);
  // The explicit list is needed: merging alone would keep Food at position 1 and drop the second
  // source's Toilet there, because a different need already holds that position.
  w.combined(A::Sitting_SnackSpawner_NeedDistractor, A::Sitting_SnackSpawner, A::Sitting_NeedDistractor).named("Sitting").effects({{Sitting, -0.00001f}, {Food, ThirdOfGrowth}, {Toilet, ThirdOfGrowth}}).use(0.05f, 0.05f, 0.125f);
  // The rows from here on cause no wear or dirt.
  w.base(A::Bar).text(706).effects({{Social, -4}, {Food, -4}, {Toilet, -4}}).use(0, 0, 0.125f).station();
  w.base(A::Bathing).text(710).effects({{Entertainment, -4}, {Hygiene, -4}}).use(0, 0, 0.125f).station();
  w.base(A::Boxing).text(702).effects({{Fitness, -4}, {Social, -4}}).use(0, 0, 0.125f).station();
  w.base(A::Cyberspace).text(707).effects({{Social, -4}, {Entertainment, -4}}).use(0, 0, 0.125f).station();
  w.base(A::Feast).text(700).effects({{Food, -4}, {Entertainment, -4}, {Social, -4}}).use(0, 0, 0.125f).station();
  w.base(A::Hospital).text(699).effects({{Health, -6}, {Treatment, -6}, {Sleep, -2}}).use(0, 0, 0.125f).station();
  w.base(A::IceEating).text(705).effects({{Food, -4}, {Health, -4}, {Treatment, -4}}).use(0, 0, 0.125f).station();
  w.base(A::IceSkating).text(704).effects({{Fitness, -4}, {Entertainment, -4}}).use(0, 0, 0.125f).station();
  w.base(A::Lasertag).text(709).effects({{Fitness, -4}, {Entertainment, -4}}).use(0, 0, 0.125f).station();
  w.base(A::Shopping).text(708).effects({{Entertainment, -4}, {Fitness, -4}}).use(0, 0, 0.125f).station();
  w.base(A::Swimming).text(701).effects({{Hygiene, -4}, {Fitness, -4}}).use(0, 0, 0.125f).station();
  w.base(A::Wellness).text(703).effects({{Entertainment, -4}, {Sleep, -4}}).use(0, 0, 0.125f).station();
  // clang-format on

  // Only the idle definition carries an animation set of its own.
  AnimationSet& idle = mActivities[A::Idle].mAnimationSet;
  // Added after the base call for Idle, which reset the row; the four weights sum to 1.0.
  idle.addAnimation("gazing_idle", 0.85f);
  idle.addAnimation("gazing1", 0.05f);
  idle.addAnimation("gazing2", 0.05f);
  idle.addAnimation("gazing3", 0.05f);
}

void ActivityCatalogue::fillAnimationSets() {
  // Every set is reset first, so activities not listed below are left with an empty set after each
  // fill.
  for (AnimationSet& set : mAnimationSets) set = AnimationSet{};
  SetWriter s(mAnimationSets);
  // clang-format off
  s.set(A::ActivateShield).add("work_torpedo", 1);
  s.set(A::CalibratingSickbay).add("work", 1);
  // clean1 carries 4 repetitions; clean2 keeps the default of 1.
  s.set(A::Cleaning).start("clean_start").add("clean1", 0.75f, 4).add("clean2", 0.25f);
  s.set(A::Cooking).add("kitchen1", 0.5f, 5).add("kitchen2", 0.5f, 5);
  s.set(A::DoScience).add("work", 1);
  s.set(A::FetchingAmmo).add("work", 1);
  s.set(A::Hacking).add("work_torpedo", 1);
  s.set(A::ManCannon).add("work_turret", 1);
  s.set(A::ManGunTurret).add("work_turret", 1);
  s.set(A::ManTorpedo).add("work_torpedo", 1);
  // Piloting and PilotingSpaceFight get identical sets, each in its own slot.
  s.set(A::Piloting).start("piloting_start").add("piloting0", 0.6f).add("piloting1", 0.1f).add("piloting2", 0.1f).add("piloting3", 0.1f).add("piloting4", 0.1f, 8);
  s.set(A::PilotingSpaceFight).start("piloting_start").add("piloting0", 0.6f).add("piloting1", 0.1f).add("piloting2", 0.1f).add("piloting3", 0.1f).add("piloting4", 0.1f, 8);
  s.set(A::Repairing).start("repairing_start").add("repairing1", 0.5f).add("repairing2", 0.5f);
  s.set(A::Dance_Party).add("dance1", 1);
  s.set(A::Drink_Party).add("bardrinks1", 0.15f).add("bardrinks2", 0.15f).add("bardrinksidle", 0.7f);
  s.set(A::Eat_Kitchen).add("canteen1", 0.5f).add("canteen2", 0.25f).add("canteen3", 0.25f);
  s.set(A::Eat_SnackBay).start("eating_start").add("eating1", 0.5f).add("eating2", 0.5f);
  s.set(A::Fitness_TreadMill).add("run", 1);
  s.set(A::Fitness_WeightLifting).add("weights", 1);
  s.set(A::GetHealing_FirstAid).start("eating_start").add("eating1", 0.5f).add("eating2", 0.5f);
  s.set(A::GetHealing_Medic).add("medibay_lay", 1);
  s.set(A::PlayArcade).add("play", 1);
  s.set(A::Showering).start("shower_start").add("shower_loop", 1);
  s.set(A::Sleep_Bed).start("sleep_start").add("sleep", 1);
  s.set(A::Sleep_Floor).start("sleep_start").add("sleep", 1);
  s.set(A::TakingDump_Floor).start("shitfloor_base").add("shitfloor1", 0.4f).add("shitfloor2", 0.3f);
  s.set(A::TakingDump_Toilet).start("relieve_start").add("relieve1", 0.4f).add("relieve2", 0.3f).add("relieve3", 0.3f);
  s.set(A::WatchTV_LeftChair).start("tvl_base").add("tvl_idle", 0.1f).add("tvl_laugh1", 0.1f).add("tvl_laugh2", 0.1f).add("tvl_popcorn", 0.1f);
  s.set(A::WatchTV_RightChair).start("tvr_base").add("tvr_idle", 0.1f).add("tvr_laugh1", 0.1f).add("tvr_laugh2", 0.1f).add("tvr_popcorn", 0.1f);
  s.set(A::Sitting).add("sit_idle1", 0.9f).add("sit_idle2", 0.1f).add("sit_idle3", 0.1f);
  // clang-format on
}

}  // namespace Quill::FarlaneBase
