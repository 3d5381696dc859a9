/*
 * Tests the crew Specials made by the task catalogue's factories. It covers their fixed need
 * effects and factors, how activity-watching Specials pause their extra need during liked
 * activities, and how the land Special follows a movement state. It also checks how the
 * entertainer's mood bonus is handed to the player and the employed crew. The local Specials
 * fixture fills the catalogues with SpecialMakers bound to its own activity signal, movement
 * signal and text lookup. Tests can therefore emit those signals directly and count the recompute
 * requests each Special makes through the delegate that make binds.
 */
#include "simulation/crew/Specials.h"

#include "CrewDataFixture.h"
#include "CrewShipFixture.h"
#include "StationShipFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Quill::FarlaneBase;

namespace {

using Factor = Modificator::Factor;

struct Specials {
  Specials() {
    crew.activities.fill(crew.services(), {});
    // The task catalogue takes the filled activity catalogue, so the activities must be filled
    // first.
    crew.tasks.fill(crew.services(), crew.activities, {}, makers.creators());
  }
  // Every owner context gets the same movement signal and state, so setting movementState before
  // make chooses the state a new Special starts from.
  ShipMovementView ship(const TaskOwnerContext&) { return {&movement, movementState}; }
  // Bound by make as every Special's recompute delegate, so this counts the recompute requests of
  // all Specials made here.
  void recompute() { ++recomputes; }
  std::unique_ptr<Modificator> make(std::int32_t id, TaskOwnerContext context = {}) {
    const SpecialDefinition& definition = crew.tasks.special(id);
    // The factory's result is wrapped in a unique_ptr, so the Special is destroyed when the test
    // lets go of it.
    return std::unique_ptr<Modificator>(
        definition.mFactory(definition, context, RecomputeDelegate::bind<&Specials::recompute>(this)));
  }

  CrewTest::CrewData crew;
  ActivityChangedSignal activityChanged;
  MovementStateSignal movement;
  std::int32_t movementState = 0;
  int recomputes = 0;
  // Declared after the signals and the crew data because members are constructed in order, and the
  // makers bind to them.
  SpecialMakers makers{&activityChanged, ShipMovementLookup::bind<&Specials::ship>(this),
                       TextLookup::bind<&CrewTest::FakeTexts::lookup>(&crew.texts)};
};

TEST(SpecialsTest, EachSpecialCarriesItsEffectsAndFactors) {
  Specials s;
  // A rate change of -1/14 per day, about -0.0714, so the effect adds up to -1 over fourteen days.
  const float fortnight = -1.0f / 14.0f;
  struct Case {
    std::int32_t id;
    std::vector<std::pair<std::int32_t, float>> effects;  // need, rate per day
    std::vector<std::pair<int, float>> factors;           // the factors other than 1.0
  };
  using N = TempNeeds;
  const Case cases[] = {
      {ModificatorType::HogMod, {{N::NeedForFood, 0.125f}}, {}},
      {ModificatorType::SuperBrainMod, {}, {{Factor::Sickness, 1.6f}, {Factor::Experience, 1.3f}}},
      {ModificatorType::GamerMod, {{N::NeedForEntertainment, 0.125f}}, {}},
      {ModificatorType::HypochondriacMod, {}, {{Factor::Sickness, 1.4f}}},
      {ModificatorType::SportsAceMod, {{N::NeedForFitness, 0.125f}}, {{Factor::Sickness, 0.6f}}},
      {ModificatorType::EntertainerMod, {}, {}},
      {ModificatorType::AsketMod, {{N::NeedForFitness, fortnight}, {N::NeedForEntertainment, fortnight}}, {}},
      {ModificatorType::LandMod,
       {{N::NeedForEntertainment, fortnight}, {N::NeedForFitness, fortnight}, {N::NeedForFood, fortnight},
        {N::NeedForHygiene, fortnight}, {N::NeedForSleep, -0.25f}, {N::NeedForSocialInteraction, fortnight},
        {N::NeedForToilet, fortnight}},
       {}},
      {ModificatorType::FumblerMod, {}, {{Factor::Wear, 1.2f}}},
      {ModificatorType::CluttererMod, {}, {{Factor::Dirt, 1.2f}}},
  };
  for (const Case& c : cases) {
    auto special = s.make(c.id);
    ASSERT_NE(special, nullptr) << c.id;
    EXPECT_EQ(special->mSpecialId, c.id);
    ASSERT_EQ(special->mNeedEffects.size(), c.effects.size()) << c.id;
    for (std::size_t i = 0; i < c.effects.size(); ++i) {
      EXPECT_EQ(special->mNeedEffects[i].mNeedId, static_cast<std::uint32_t>(c.effects[i].first)) << c.id;
      EXPECT_FLOAT_EQ(special->mNeedEffects[i].mRateChange, c.effects[i].second) << c.id;
      EXPECT_FLOAT_EQ(special->mNeedEffects[i].mMultiplier, 1.0f) << c.id;
    }
    // Each factor not named in the case must stay at 1.0, so every case also proves that the
    // Special leaves the other factors alone.
    for (int f = 0; f < Factor::Count; ++f) {
      float expected = 1.0f;
      for (const auto& [factor, value] : c.factors)
        if (factor == f) expected = value;
      EXPECT_FLOAT_EQ(special->factor(static_cast<Factor::Enum>(f)), expected) << c.id << " factor " << f;
    }
  }
  // Making the Specials alone must not call the recompute delegate.
  EXPECT_EQ(s.recomputes, 0);
}

TEST(SpecialsTest, LikedActivitiesPauseTheExtraNeed) {
  Specials s;
  auto hog = s.make(ModificatorType::HogMod);
  auto sports = s.make(ModificatorType::SportsAceMod);
  auto gamer = s.make(ModificatorType::GamerMod);
  struct Case {
    Modificator* special;
    std::int32_t activity;
    float multiplier;
  };
  using A = TempActivities;
  const Case cases[] = {
      {hog.get(), A::Eat_Kitchen, 0.0f},       {hog.get(), A::Eat_SnackBay, 0.0f},
      {hog.get(), A::PlayArcade, 1.0f},        {hog.get(), NoId, 1.0f},
      {sports.get(), A::Fitness_TreadMill, 0.0f}, {sports.get(), A::Fitness_WeightLifting, 0.0f},
      {sports.get(), A::Eat_Kitchen, 1.0f},    {gamer.get(), A::PlayArcade, 0.0f},
      {gamer.get(), A::Sleep_Bed, 1.0f},
  };
  for (const Case& c : cases) {
    // NoId stands for no activity. A liked activity sets the first effect's multiplier to 0, which
    // pauses the extra need, and any other activity restores it to 1.
    static_cast<ActivityWatchingMod*>(c.special)->applyActivity(c.activity);
    EXPECT_FLOAT_EQ(c.special->mNeedEffects[0].mMultiplier, c.multiplier) << c.special->mSpecialId << " " << c.activity;
  }
  // The gamer learns three times as fast while playing and asks for a recompute on each switch.
  auto* g = static_cast<GamerModClass*>(gamer.get());
  // Reset because the cases above already switched the gamer between activities.
  s.recomputes = 0;
  g->applyActivity(TempActivities::PlayArcade);
  EXPECT_FLOAT_EQ(g->factor(Factor::Experience), 3.0f);
  EXPECT_EQ(s.recomputes, 1);
  g->applyActivity(TempActivities::PlayArcade);
  EXPECT_EQ(s.recomputes, 1) << "no change, no recompute";
  g->applyActivity(TempActivities::Sleep_Bed);
  EXPECT_FLOAT_EQ(g->factor(Factor::Experience), 1.0f);
  EXPECT_EQ(s.recomputes, 2);
  // Another character's activity is none of its business.
  s.activityChanged.emit(nullptr);
  EXPECT_FLOAT_EQ(g->factor(Factor::Experience), 1.0f);
}

TEST(SpecialsTest, LoverOfSolidGroundIsContentOnlyInOrbit) {
  Specials s;
  s.movementState = 2;  // already travelling when the Special is gained
  auto land = s.make(ModificatorType::LandMod);
  // Made while the state is 2, so every effect starts paused.
  for (const NeedEffect& e : land->mNeedEffects) EXPECT_FLOAT_EQ(e.mMultiplier, 0.0f);
  s.movement.emit(0, nullptr);
  for (const NeedEffect& e : land->mNeedEffects) EXPECT_FLOAT_EQ(e.mMultiplier, 1.0f);
  // States 3 and 1 are both non-zero, so the effects pause again; only state 0 turns them back on.
  s.movement.emit(3, nullptr);
  s.movement.emit(1, nullptr);
  for (const NeedEffect& e : land->mNeedEffects) EXPECT_FLOAT_EQ(e.mMultiplier, 0.0f);
  // The emit that follows checks that the destroyed Special no longer reacts to the signal.
  land.reset();
  s.movement.emit(0, nullptr);  // a removed Special hears nothing
}

TEST(SpecialsTest, LoverOfSolidGroundFollowsItsCrewMembersShip) {
  StationTest::StationShip world;
  ASSERT_TRUE(world.build({}));
  // These makers have no movement lookup bound, so the land Special is tied to the ship given in
  // the context.
  SpecialMakers plain;
  TaskOwnerContext context;
  context.mShip = world.ship.get();
  const SpecialDefinition& definition = world.crew.tasks.special(ModificatorType::LandMod);
  std::unique_ptr<Modificator> land(SpecialMakers::CreateLandMod(&plain, definition, context, {}));
  // The built ship's movement state is not fixed here, so the expected starting value follows it.
  EXPECT_FLOAT_EQ(land->mNeedEffects[0].mMultiplier, world.ship->getMovementState() == 0 ? 1.0f : 0.0f);
  world.ship->mMovementStateSignal.emit(2, nullptr);
  // Index 4 is the sleep effect, by the order of the land Special's effect list.
  EXPECT_FLOAT_EQ(land->mNeedEffects[4].mMultiplier, 0.0f);
  world.ship->mMovementStateSignal.emit(0, nullptr);
  EXPECT_FLOAT_EQ(land->mNeedEffects[4].mMultiplier, 1.0f);
}

TEST(SpecialsTest, EntertainerCheersTheCrewOnlyAtLeisureAboard) {
  struct Case {
    std::uint32_t workState, environment, crewState;
    float value;
  };
  // Only work state 1 in space flight or space fight gives the bonus. A station, a sick crew or a
  // striking crew gives 0, while OnFire still gives 1.
  const Case cases[] = {
      {1, TaskEnvironments::SpaceFlight, CrewState::Normal, 1.0f},
      {1, TaskEnvironments::SpaceFight, CrewState::OnFire, 1.0f},
      {0, TaskEnvironments::SpaceFlight, CrewState::Normal, 0.0f},
      {1, TaskEnvironments::SpaceStation, CrewState::Normal, 0.0f},
      {1, TaskEnvironments::SpaceFlight, CrewState::Sick, 0.0f},
      {1, TaskEnvironments::SpaceFlight, CrewState::OnStrike, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(EntertainerModClass::bonusValue(c.workState, c.environment, c.crewState), c.value)
        << c.workState << " " << c.environment << " " << c.crewState;
}

TEST(EntertainerTest, TheBonusGoesToThePlayerAndEveryEmployedCrewMember) {
  Specials s;
  CrewTest::CrewShip game;
  std::vector<CrewMember*> crew;
  // Three hired crew members; firing slot 1 leaves the second one unemployed, so the bonus must
  // skip that member.
  for (std::uint32_t seed : {3u, 4u, 5u}) crew.push_back(&game.hire(game.profile(seed, 2, TempSkills::CleaningSkill, TempSkills::RepairingSkill, TempSkills::PilotingSkill)));
  Player& captain = *game.player;
  captain.fireCrewMemberInSlot(1);
  ASSERT_FALSE(crew[1]->isEmployed());
  TaskOwnerContext context;
  context.mPlayer = &captain;
  auto special = s.make(ModificatorType::EntertainerMod, context);
  auto* entertainer = static_cast<EntertainerModClass*>(special.get());
  EXPECT_EQ(entertainer->mBonus.mDescription, "T3662)");
  EXPECT_FLOAT_EQ(entertainer->mBonus.factor(), 0.1f);
  const auto& list = captain.getMoodModifiers();
  // Counting by pointer means a double registration of the same bonus would show up as 2.
  auto held = [&] { return std::count(list.begin(), list.end(), &entertainer->mBonus); };
  EXPECT_EQ(held(), 1);
  EXPECT_TRUE(crew[0]->hasMoodModifier(&entertainer->mBonus));
  EXPECT_TRUE(crew[2]->hasMoodModifier(&entertainer->mBonus));
  EXPECT_FALSE(crew[1]->hasMoodModifier(&entertainer->mBonus));

  entertainer->onWorkStateChanged(1, TaskEnvironments::SpaceFlight, CrewState::Normal);
  EXPECT_FLOAT_EQ(entertainer->mBonus.value(), 1.0f);
  // Removing the Special withdraws the bonus from the player and from every crew member, and
  // onBonusRestored hands it out again.
  entertainer->onSpecialRemoved();
  EXPECT_EQ(held(), 0);
  EXPECT_FALSE(crew[0]->hasMoodModifier(&entertainer->mBonus));
  entertainer->onBonusRestored();
  EXPECT_TRUE(crew[2]->hasMoodModifier(&entertainer->mBonus));
  // Withdrawn again so that no list still holds the bonus address when the Special is destroyed at
  // the end of the test.
  entertainer->onSpecialRemoved();
}

}  // namespace
