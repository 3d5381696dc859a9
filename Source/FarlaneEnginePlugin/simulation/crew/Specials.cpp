/*
 * Gives each Special class its behaviour. The SpecialMakers creators build a Modificator subclass,
 * then add the need effects and factors that two fixed tables list for its Special id.
 * Activity-watching Specials hear the shared activity-changed signal and pause their first need
 * effect while their own crew member does a liked activity. LandModClass switches all its need
 * effects by the ship's movement state. The entertainer keeps a morale bonus on the player's list
 * and recomputes its value on work-state changes. Every Special that listens to a signal
 * disconnects its callbacks in its destructor.
 */
#include "simulation/crew/Specials.h"

#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"

#include <string>

namespace Quill::FarlaneBase {

namespace {

using F = Modificator::Factor;
using M = ModificatorType;
using N = TempNeeds;

// A need eased or raised by a Special; −1/14 is kept as the single-precision value saves expect.
constexpr float Fortnightly = -1.0f / 14.0f;

// One need-rate change a Special adds. A Special may have several rows: LandMod has seven.
struct SpecialEffectRow {
  M::Enum special;
  N::Enum need;
  float ratePerDay;
};
// clang-format off
// Special               need                          rate change per day
constexpr SpecialEffectRow SpecialEffects[] = {
  {M::HogMod,           N::NeedForFood,               0.125f},
  {M::GamerMod,         N::NeedForEntertainment,      0.125f},
  {M::SportsAceMod,     N::NeedForFitness,            0.125f},
  {M::AsketMod,         N::NeedForFitness,            Fortnightly},
  {M::AsketMod,         N::NeedForEntertainment,      Fortnightly},
  {M::LandMod,          N::NeedForEntertainment,      Fortnightly},
  {M::LandMod,          N::NeedForFitness,            Fortnightly},
  {M::LandMod,          N::NeedForFood,               Fortnightly},
  {M::LandMod,          N::NeedForHygiene,            Fortnightly},
  {M::LandMod,          N::NeedForSleep,              -0.25f},
  {M::LandMod,          N::NeedForSocialInteraction,  Fortnightly},
  {M::LandMod,          N::NeedForToilet,             Fortnightly},
};
// clang-format on

struct SpecialFactorRow {
  // One factor a Special sets. Factors without a row keep whatever the Modificator constructor
  // gave them.
  M::Enum special;
  F::Enum factor;
  float value;
};
// clang-format off
// Special               factor          value
constexpr SpecialFactorRow SpecialFactors[] = {
  {M::SuperBrainMod,    F::Sickness,    1.6f},
  {M::SuperBrainMod,    F::Experience,  1.3f},
  {M::HypochondriacMod, F::Sickness,    1.4f},
  {M::SportsAceMod,     F::Sickness,    0.6f},
  {M::FumblerMod,       F::Wear,        1.2f},
  {M::CluttererMod,     F::Dirt,        1.2f},
};
// clang-format on

// The Special's fixed need effects and factors by its id.
template <class T> T* withTableValues(T* special) {
  // Runs after the constructor, so the effects are pushed onto whatever the constructor left. Each
  // matching row gets multiplier 1, so its effect is active until a watcher changes it.
  for (const SpecialEffectRow& row : SpecialEffects)
    if (row.special == special->mSpecialId)
      special->mNeedEffects.push_back(NeedEffect{static_cast<std::uint32_t>(row.need), row.ratePerDay, 1.0f});
  // A row assigns its factor by index, so SuperBrainMod ends with Sickness 1.6 and Experience 1.3.
  for (const SpecialFactorRow& row : SpecialFactors)
    if (row.special == special->mSpecialId) special->mFactors[row.factor] = row.value;
  return special;
}

// Used by LandMod to switch all its effects on or off together.
void setAllMultipliers(std::vector<NeedEffect>& effects, float multiplier) {
  for (NeedEffect& effect : effects) effect.mMultiplier = multiplier;
}

// Example: a glutton eating in the kitchen gets multiplier 0; any other activity, or NoId, gives
// 1.
void pauseWhileDoing(NeedEffect& effect, std::int32_t activityType, std::int32_t liked, std::int32_t alsoLiked) {
  effect.mMultiplier = activityType == liked || activityType == alsoLiked ? 0.0f : 1.0f;
}

}  // namespace

// Activity watchers -----------------------------------------------------------------------------

ActivityWatchingMod::ActivityWatchingMod(const SpecialDefinition& definition, const TaskOwnerContext& context,
                                         RecomputeDelegate recompute, ActivityChangedSignal* activityChanged)
    : Modificator(definition, context, recompute) {
  // Binding comes first so connect has a target; without a signal the Special never reacts to
  // activity changes and keeps its table multipliers.
  mActivityCallback.bind<&ActivityWatchingMod::onActivityChanged>(this);
  if (activityChanged) mActivityCallback.connect(*activityChanged);
}

// Disconnecting here stops the signal from calling into this object once it is destroyed.
ActivityWatchingMod::~ActivityWatchingMod() { mActivityCallback.disconnectAll(); }

void ActivityWatchingMod::onActivityChanged(CrewMember* crewMember) {
  // The signal is shared by every need system, so changes of other characters are ignored.
  if (!crewMember || static_cast<Character*>(crewMember) != mOwnerContext.mCharacter) return;
  const CharacterActivity* activity = crewMember->needSystem().currentActivity();
  // No current activity is passed as NoId, which ends any pause.
  applyActivity(activity ? activity->mActivityId : NoId);
}

HogModClass::HogModClass(const SpecialDefinition& definition, const TaskOwnerContext& context,
                         RecomputeDelegate recompute, ActivityChangedSignal* activityChanged)
    : ActivityWatchingMod(definition, context, recompute, activityChanged) {}

// Effect 0 is the glutton's food row. The check covers a Special created without that row.
void HogModClass::applyActivity(std::int32_t activityType) {
  if (mNeedEffects.empty()) return;
  pauseWhileDoing(mNeedEffects[0], activityType, TempActivities::Eat_Kitchen, TempActivities::Eat_SnackBay);
}

GamerModClass::GamerModClass(const SpecialDefinition& definition, const TaskOwnerContext& context,
                             RecomputeDelegate recompute, ActivityChangedSignal* activityChanged)
    : ActivityWatchingMod(definition, context, recompute, activityChanged) {}

// Playing sets the experience factor to 3 and pauses the entertainment effect. Any other activity
// restores factor 1 and the effect.
void GamerModClass::applyActivity(std::int32_t activityType) {
  const bool playing = activityType == TempActivities::PlayArcade;
  const float before = mFactors[F::Experience];
  mFactors[F::Experience] = playing ? PlayingExperienceFactor : 1.0f;
  if (!mNeedEffects.empty()) mNeedEffects[0].mMultiplier = playing ? 0.0f : 1.0f;
  // Only a changed factor triggers a recompute. Example: starting to play moves it 1 to 3 and
  // recomputes; a second change while still playing keeps 3 and does not. Need multipliers never
  // trigger it.
  if (mFactors[F::Experience] != before) mRecompute();
}

SportsAceModClass::SportsAceModClass(const SpecialDefinition& definition, const TaskOwnerContext& context,
                                     RecomputeDelegate recompute, ActivityChangedSignal* activityChanged)
    : ActivityWatchingMod(definition, context, recompute, activityChanged) {}

// Effect 0 is the fitness row. The 0.6 sickness factor is unaffected by activity.
void SportsAceModClass::applyActivity(std::int32_t activityType) {
  if (mNeedEffects.empty()) return;
  pauseWhileDoing(mNeedEffects[0], activityType, TempActivities::Fitness_TreadMill,
                  TempActivities::Fitness_WeightLifting);
}

// Ascetic and lover of solid ground -------------------------------------------------------------

AsketModClass::AsketModClass(const SpecialDefinition& definition, const TaskOwnerContext& context,
                             RecomputeDelegate recompute)
    : Modificator(definition, context, recompute) {}

// The constructor only connects. The starting multipliers are set by CreateLandMod, because the
// need effects do not exist until withTableValues has run.
LandModClass::LandModClass(const SpecialDefinition& definition, const TaskOwnerContext& context,
                           RecomputeDelegate recompute, const ShipMovementView& ship)
    : Modificator(definition, context, recompute) {
  mMovementCallback.bind<&LandModClass::onMovementStateChanged>(this);
  // Without a signal the Special keeps the multipliers set at creation.
  if (ship.mSignal) mMovementCallback.connect(*ship.mSignal);
}

LandModClass::~LandModClass() { mMovementCallback.disconnectAll(); }

void LandModClass::onMovementStateChanged(std::int32_t state, Trajectory*) {
  // Example: state 0 (in orbit) gives all seven effects multiplier 1; any other state pauses them
  // all.
  setAllMultipliers(mNeedEffects, state == 0 ? 1.0f : 0.0f);
}

// Entertainer -----------------------------------------------------------------------------------

EntertainerModClass::EntertainerModClass(const SpecialDefinition& definition, const TaskOwnerContext& context,
                                         RecomputeDelegate recompute, const TextLookup& texts)
    : Modificator(definition, context, recompute) {
  // The description joins the looked-up text, the entertainer's name and ")". A missing text or a
  // non-crew character leaves that part empty.
  mBonus.setFactor(BonusFactor);
  const char* text = texts(BonusText);
  CrewMember* crew = crewMember();
  mBonus.mDescription = std::string(text ? text : "") + (crew ? crew->getName() : std::string()) + ")";
  mWorkStateCallback.bind<&EntertainerModClass::onWorkStateChanged>(this);
  mRemovedCallback.bind<&EntertainerModClass::onSpecialRemoved>(this);
  mRestoredCallback.bind<&EntertainerModClass::onBonusRestored>(this);
  mOwnListCallback.bind<&EntertainerModClass::onBonusLeftOwnList>(this);
  // A character that is not a crew member gets no connections, so the bonus stays at 0 and is
  // never refreshed.
  if (crew) {
    mWorkStateCallback.connect(crew->mWorkStateChangedSignal);
    mRemovedCallback.connect(crew->mSpecialRemovedSignal);
    mRestoredCallback.connect(crew->mEighthSignal);
    mOwnListCallback.connect(crew->mNinthSignal);
  }
  // Without a player the environment counts as a space station, which makes bonusValue 0.
  const std::uint32_t environment = context.mPlayer ? context.mPlayer->getTaskEnvironmentKind()
                                                    : static_cast<std::uint32_t>(TaskEnvironments::SpaceStation);
  mBonus.setValue(crew ? bonusValue(crew->workState(), environment, crew->getCrewState()) : 0.0f);
  // Puts the bonus on the player's list right away and strips it from the entertainer's own morale
  // effects.
  onBonusRestored();
}

// All four callbacks are disconnected so no crew signal calls into this object after it is gone.
EntertainerModClass::~EntertainerModClass() {
  mWorkStateCallback.disconnectAll();
  mRemovedCallback.disconnectAll();
  mRestoredCallback.disconnectAll();
  mOwnListCallback.disconnectAll();
}

// Yields null for a missing character or one that is not a crew member. Every caller checks for
// this.
CrewMember* EntertainerModClass::crewMember() const {
  Character* character = mOwnerContext.mCharacter;
  return character && character->isCrewMember() ? static_cast<CrewMember*>(character) : nullptr;
}

// Example: work state 1, aboard a ship, healthy, gives 1. The same state at a space station, or
// while sick or on strike, gives 0.
float EntertainerModClass::bonusValue(std::uint32_t workState, std::uint32_t environment, std::uint32_t crewState) {
  constexpr std::uint32_t Leisure = 1;
  const bool cheerful = workState == Leisure && environment != TaskEnvironments::SpaceStation &&
                        crewState != CrewState::Sick && crewState != CrewState::OnStrike;
  return cheerful ? 1.0f : 0.0f;
}

void EntertainerModClass::onWorkStateChanged(std::uint32_t workState, std::uint32_t environment,
                                             std::uint32_t crewState) {
  // The value is updated in place; the bonus stays on whichever lists it is already on.
  mBonus.setValue(bonusValue(workState, environment, crewState));
}

void EntertainerModClass::onSpecialRemoved() {
  // Taking the bonus off the player's list ends its effect on the rest of the crew.
  if (mOwnerContext.mPlayer) mOwnerContext.mPlayer->removeModificator(&mBonus);
}

void EntertainerModClass::onBonusRestored() {
  // Re-adding can put the bonus back on the entertainer too, so it is removed from its own list
  // straight after.
  if (mOwnerContext.mPlayer) mOwnerContext.mPlayer->addModificator(&mBonus);
  onBonusLeftOwnList();
}

void EntertainerModClass::onBonusLeftOwnList() {
  // The entertainer cheers the others, not itself.
  if (CrewMember* crew = crewMember()) crew->removeMoraleEffect(&mBonus);
}

// Creators --------------------------------------------------------------------------------------

SpecialCreators SpecialMakers::creators() {
  // Each factory carries this object as its void* argument, which the static creators cast back.
  // Classes not set here keep the defaults of SpecialCreators.
  SpecialCreators result;
  result.byClass[SpecialClass::Modificator] = SpecialFactory(&CreateModificator, this);
  result.byClass[SpecialClass::HogModClass] = SpecialFactory(&CreateHogMod, this);
  result.byClass[SpecialClass::GamerModClass] = SpecialFactory(&CreateGamerMod, this);
  result.byClass[SpecialClass::SportsAceModClass] = SpecialFactory(&CreateSportsAceMod, this);
  result.byClass[SpecialClass::EntertainerModClass] = SpecialFactory(&CreateEntertainerMod, this);
  result.byClass[SpecialClass::AsketModClass] = SpecialFactory(&CreateAsketMod, this);
  result.byClass[SpecialClass::LandModClass] = SpecialFactory(&CreateLandMod, this);
  return result;
}

// The plain class uses no maker state, so the pointer is ignored.
Modificator* SpecialMakers::CreateModificator(void*, const SpecialDefinition& definition,
                                              const TaskOwnerContext& context, RecomputeDelegate recompute) {
  return withTableValues(new Modificator(definition, context, recompute));
}

Modificator* SpecialMakers::CreateHogMod(void* makers, const SpecialDefinition& definition,
                                         const TaskOwnerContext& context, RecomputeDelegate recompute) {
  // The activity signal may be null; the Special then never hears activity changes.
  auto* self = static_cast<SpecialMakers*>(makers);
  return withTableValues(new HogModClass(definition, context, recompute, self->mActivityChanged));
}

Modificator* SpecialMakers::CreateGamerMod(void* makers, const SpecialDefinition& definition,
                                           const TaskOwnerContext& context, RecomputeDelegate recompute) {
  auto* self = static_cast<SpecialMakers*>(makers);
  return withTableValues(new GamerModClass(definition, context, recompute, self->mActivityChanged));
}

Modificator* SpecialMakers::CreateSportsAceMod(void* makers, const SpecialDefinition& definition,
                                               const TaskOwnerContext& context, RecomputeDelegate recompute) {
  auto* self = static_cast<SpecialMakers*>(makers);
  return withTableValues(new SportsAceModClass(definition, context, recompute, self->mActivityChanged));
}

Modificator* SpecialMakers::CreateEntertainerMod(void* makers, const SpecialDefinition& definition,
                                                 const TaskOwnerContext& context, RecomputeDelegate recompute) {
  auto* self = static_cast<SpecialMakers*>(makers);
  // The text lookup is passed by reference to the constructor, which reads the bonus text once
  // there.
  return withTableValues(new EntertainerModClass(definition, context, recompute, self->mTexts));
}

Modificator* SpecialMakers::CreateAsketMod(void*, const SpecialDefinition& definition,
                                           const TaskOwnerContext& context, RecomputeDelegate recompute) {
  return withTableValues(new AsketModClass(definition, context, recompute));
}

Modificator* SpecialMakers::CreateLandMod(void* makers, const SpecialDefinition& definition,
                                          const TaskOwnerContext& context, RecomputeDelegate recompute) {
  auto* self = static_cast<SpecialMakers*>(makers);
  // Without a look-up of its own the Special follows the ship of its crew member's context.
  ShipMovementView ship;
  // With neither a lookup nor a ship, the view keeps a null signal and state 0, so the effects
  // stay on for good.
  if (self->mShip) ship = self->mShip(context);
  else if (context.mShip) ship = {&context.mShip->mMovementStateSignal, context.mShip->getMovementState()};
  auto* land = withTableValues(new LandModClass(definition, context, recompute, ship));
  // Applies the current movement state now that the table effects exist. Example: a ship not in
  // orbit pauses every effect from the start.
  land->onMovementStateChanged(ship.mState, nullptr);
  return land;
}

}  // namespace Quill::FarlaneBase
