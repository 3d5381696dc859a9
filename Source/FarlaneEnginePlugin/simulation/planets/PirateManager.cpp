/*
 * Keeps sixteen fixed pairs of pirate and pool traveller, slot i to slot i, for the whole game.
 * Setup runs in order: assignTravellers, setWorld, then initialize, which supplies the ship clock
 * that spawnPirates needs and that load needs to activate ships. After that the hourly update
 * starts, follows or drops chases, while two paths lead to engage: a pirate's interception signal
 * and the player's encounter callback. The selected slot in mSelected pauses new chases until the
 * fight ends; onSpaceFightFinished then clears it and sends the fought pirate off.
 */
#include "simulation/planets/PirateManager.h"

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/planets/CombatOutfit.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/ActiveSolarSystem.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Quill::FarlaneBase {

namespace {
// The comparison is strict, so with MaxPursuitDays of 10 a course of exactly 10.0 days is refused.
bool isValidCourse(const Trajectory& course, float maxDays) {
  return course.mConverged && course.isPlanned() && course.mTotalDuration < maxDays;
}
}  // namespace

// The member callbacks are bound once here; connecting them later is what routes the hour, arrival
// and encounter signals into this manager.
PirateManager::PirateManager() : mRandom(Seed) {
  mEncounterCallback.bind<&PirateManager::onEncounter>(this);
  mHourCallback.bind<&PirateManager::update>(this);
  mArrivalCallback.bind<&PirateManager::onPirateReachedPlayer>(this);
}

// Disconnecting here means the signals these callbacks joined no longer call into a destroyed
// manager.
PirateManager::~PirateManager() {
  mEncounterCallback.disconnectAll();
  mHourCallback.disconnectAll();
  mArrivalCallback.disconnectAll();
}

// Every pirate's traveller comes from the pool, so later code dereferences mTravellers without
// checks once this has run.
void PirateManager::assignTravellers(SolarTravellerPool& pool) {
  mPool = &pool;
  for (std::size_t i = 0; i < PirateCount; ++i) {
    mTravellers[i] = pool.acquire(SolarTravellerPool::Holding::ForTheGame);
    mPirates[i].setTraveller(mTravellers[i]);
  }
}

void PirateManager::initialize(HourSignal& hourSignal, TravellerTimeSignal& timeSignal,
                               const TaskOwnerContext& context) {
  mContext = context;
  // Reseeding on every entry restarts the same draw sequence, so sends-off after fights repeat
  // across sessions.
  mRandom.seed(Seed);
  if (mWorld.system) {
    const auto& rings = mWorld.system->mRingPlanetCounts;
    // Negative ring counts are clamped to 0 before the destination weights are rebuilt; without a
    // system the previous weights stay.
    mDestinations.rebuild(mWorld.system->getPlanetCount(), std::max(rings[0], 0), std::max(rings[1], 0),
                          std::max(rings[2], 0));
  }
  mHourCallback.connect(hourSignal);
  mTimeSignal = &timeSignal;
  for (std::size_t i = 0; i < PirateCount; ++i) {
    mPirates[i].setOwnerContext(context);
    if (mTravellers[i]) mTravellers[i]->setOwnerContext(context);
    // All pirates share the one arrival callback; onPirateReachedPlayer finds the slot by
    // comparing pointers.
    mArrivalCallback.connect(mPirates[i].mInterceptionSignal);
  }
}

PlanetaryObject* PirateManager::planetAt(int index) const {
  // A negative index or a missing system gives null, so a failed destination draw ends as no
  // planet.
  if (!mWorld.system || index < 0) return nullptr;
  return mWorld.system->getPlanet(static_cast<std::size_t>(index));
}

// A linear search of the system's planets; null, no system or a foreign planet all give NoPlanet.
int PirateManager::planetIndexOf(const PlanetaryObject* planet) const {
  if (!planet || !mWorld.system) return PirateDestinations::NoPlanet;
  for (std::size_t i = 0; i < mWorld.system->getPlanetCount(); ++i)
    if (mWorld.system->getPlanet(i) == planet) return static_cast<int>(i);
  return PirateDestinations::NoPlanet;
}

PlanetaryObject* PirateManager::drawDestination(PlanetaryObject* current) {
  return planetAt(mDestinations.drawDestination(mRandom, planetIndexOf(current)));
}

// Pirates fill slots from 0; a count of 20 spawns 16 and a count of -3 spawns none.
void PirateManager::spawnPirates(std::int32_t count, std::int32_t shipModel) {
  const ShipModel* model = mWorld.catalogue ? mWorld.catalogue->getShipModel(shipModel) : nullptr;
  if (!model || !mTimeSignal) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "Pirates cannot spawn: ship model %d or the clock is missing",
                        shipModel);
    return;
  }
  // Two local generators seeded with Seed give every spawn the same places and outfits and leave
  // mRandom untouched. Outfits use their own stream, so pirate k's outfit does not depend on how
  // many place draws came before.
  QuillBase::QuillRandom places(Seed);
  QuillBase::QuillRandom outfits(Seed);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), PirateCount);
  for (std::size_t k = 0; k < n; ++k) {
    const int from = mDestinations.pick(places);
    const int to = mDestinations.drawDestination(places, from);
    const std::uint32_t seed = places.nextUInt();
    mPirates[k].spawnPirate(mContext, *model, planetAt(from), planetAt(to), *mTimeSignal, seed);
    const CombatOutfit outfit = drawPirateOutfit(outfits);
    mTravellers[k]->installStartRooms(*mWorld.catalogue, shipModel,
                                      {outfit.turret, outfit.cannon, outfit.torpedo, outfit.hacking, outfit.shield});
  }
}

std::uint32_t PirateManager::unclaimedSeed(std::size_t slot, std::uint32_t seed) const {
  // Without a pool the drawn seed passes through unchanged.
  return mPool ? mPool->unclaimedSeed(seed, mTravellers[slot]) : seed;
}

void PirateManager::interceptPlayer(Pirate& pirate, double reference, const Trajectory& course) {
  SolarTraveller& traveller = *pirate.traveller();
  traveller.ship().startTrajectory(course, false);
  pirate.setState(Pirate::State::Intercepting);
  traveller.setIntercepting(true);
  // The stored reference is the player's course duration; update replans when that value changes,
  // which signals a new player course.
  pirate.setInterceptionStart(reference);
}

void PirateManager::giveUpPursuit(Pirate& pirate) {
  // An existing destination is kept; otherwise a planet is drawn from all of them, since null
  // excludes none.
  if (!pirate.nextPlanet()) pirate.setNextPlanet(drawDestination(nullptr));
  if (pirate.nextPlanet()) {
    pirate.travelToNextPlanet();
    return;
  }
  // Nowhere to go: the pirate stops where it is and waits.
  pirate.traveller()->setIntercepting(false);
  pirate.traveller()->ship().setMovementState(SpaceShip::MovementState::Drift);
  pirate.setState(Pirate::State::InOrbit);
}

bool PirateManager::tryPursuit(Pirate& pirate, double gameTime, float speedFactor) {
  SpaceShip& player = *mWorld.playerShip;
  SolarTraveller& traveller = *pirate.traveller();
  // The course is taken only if it converges within MaxPursuitDays, and it is stamped to begin at
  // this hour.
  Trajectory course = traveller.planInterception(player, speedFactor);
  if (!isValidCourse(course, MaxPursuitDays)) return false;
  course.mStartTime = gameTime;
  interceptPlayer(pirate, static_cast<double>(player.getTrajectory().mTotalDuration), course);
  return true;
}

void PirateManager::update(double gameTime) {
  if (!mWorld.playerShip) return;
  SpaceShip& player = *mWorld.playerShip;
  for (std::size_t slot = 0; slot < PirateCount; ++slot) {
    Pirate& pirate = mPirates[slot];
    SolarTraveller& traveller = travellerOf(slot);
    const std::int32_t state = pirate.state();
    // A travelling pirate only receives its next planet; an orbiting one also departs at once.
    if (state == Pirate::State::InOrbit || (state == Pirate::State::Travelling && !pirate.nextPlanet())) {
      if (PlanetaryObject* target = drawDestination(traveller.ship().getTargetPlanet())) {
        pirate.setNextPlanet(target);
        if (state == Pirate::State::InOrbit) pirate.travelToNextPlanet();
      }
    }
    const bool playerUnderWay = player.getMovementState() == SpaceShip::MovementState::OnTrajectory;
    // New chases start only while no pirate is engaged and the player is on a course. Positions
    // are read at offset 0.
    if (pirate.state() == Pirate::State::Travelling && mSelected == NoneSelected && playerUnderWay) {
      const hkvVec2 at = player.getPosition(0.0f);
      std::optional<hkvVec2> courseTarget;
      std::optional<hkvVec2> lastPlanet;
      if (PlanetaryObject* target = player.getTargetPlanet()) courseTarget = target->getPosition(0.0f);
      if (PlanetaryObject* left = player.getLastPlanet()) lastPlanet = left->getPosition(0.0f);
      if (!isPlayerInPirateReach(at, courseTarget, lastPlanet, traveller.ship().getPosition(0.0f))) continue;
      // Missing delegates count as no passengers and no paid cargo.
      const std::int32_t passengers = mWorld.passengerCount ? mWorld.passengerCount() : 0;
      const float cargo = mWorld.cargoPaid ? mWorld.cargoPaid() : 0.0f;
      if (pirateAttractiveness(pirate.boldness(), traveller.ship().getWeaponRoomsValue(), passengers, cargo,
                               player.getWeaponRoomsValue()) <= 0.0f)
        continue;
      // The first chase plans at the slow PursuitSpeedFactor 0.3; replans use the full 1.0.
      if (!tryPursuit(pirate, gameTime, PursuitSpeedFactor))
        QuillBase::quillLog(QuillBase::LogLevel::Debug, "Pirate %p is near Player, interception not possible!",
                            static_cast<void*>(&pirate));
    } else if (pirate.state() == Pirate::State::Intercepting) {
      // A player who stops ends the chase. A player on a new course is chased again, and if no
      // course is found the pirate gives up.
      if (!playerUnderWay) {
        giveUpPursuit(pirate);
      } else if (static_cast<double>(player.getTrajectory().mTotalDuration) != pirate.interceptionStart()) {
        if (!tryPursuit(pirate, gameTime, ReplanSpeedFactor)) giveUpPursuit(pirate);
      }
    }
  }
}

void PirateManager::engage(std::size_t slot) {
  // A slot of PirateCount or more selects nothing, breaks off every chase and emits no signal.
  mSelected = NoneSelected;
  for (std::size_t i = 0; i < PirateCount; ++i) {
    Pirate& pirate = mPirates[i];
    if (i == slot) {
      mSelected = static_cast<std::int32_t>(i);
      pirate.setState(Pirate::State::Engaged);
      travellerOf(i).setIntercepting(false);
      SpaceShip& ship = travellerOf(i).ship();
      // Stopping tells the ship's listeners; a stopped ship is left alone.
      if (ship.getMovementState() != SpaceShip::MovementState::Drift) ship.setMovementState(SpaceShip::MovementState::Drift);
    } else if (pirate.state() == Pirate::State::Intercepting) {
      giveUpPursuit(pirate);
    }
  }
  if (mSelected != NoneSelected) mPirateEngagedSignal.emit(&travellerOf(slot));
}

void PirateManager::onPirateReachedPlayer(Pirate* pirate) {
  for (std::size_t i = 0; i < PirateCount; ++i)
    if (&mPirates[i] == pirate) return engage(i);
}

void PirateManager::onEncounter(SolarTraveller* traveller) {
  for (std::size_t i = 0; i < PirateCount; ++i)
    if (traveller && mTravellers[i] == traveller && mPirates[i].state() != Pirate::State::Free) return engage(i);
}

// Only the pirate fought is mended and sent off, and only its defeat is told: the engaged one may be
// another, whose fight was refused while this one was on.
void PirateManager::onSpaceFightFinished(std::int32_t result, const ContactInfo* opponent) {
  // The selection is cleared before anything else, so new chases can start again at the next hour.
  const std::int32_t engaged = std::exchange(mSelected, NoneSelected);
  std::size_t slot = PirateCount;
  for (std::size_t i = 0; i < PirateCount; ++i)
    if (opponent && mTravellers[i] == opponent) slot = i;
  if (engaged != NoneSelected && static_cast<std::size_t>(engaged) != slot)
    giveUpPursuit(mPirates[static_cast<std::size_t>(engaged)]);
  // If the opponent is not one of these travellers, the only work is breaking off the engaged
  // pirate.
  if (slot == PirateCount) return;
  sendOffAfterFight(slot);
  if (result == SpaceFightResult::PlayerWonByDiplomacy || result == SpaceFightResult::EnemyShipDestroyed)
    mPirateDefeatedSignal.emit(&mPirates[slot]);
}

void PirateManager::sendOffAfterFight(std::size_t slot) {
  Pirate& pirate = mPirates[slot];
  SolarTraveller& traveller = travellerOf(slot);
  // Draws come from mRandom in a fixed order: start planet, destination, then captain seed. load
  // relies on the same order to reproduce a send-off.
  const int from = mDestinations.pick(mRandom);
  const int to = mDestinations.drawDestination(mRandom, from);
  pirate.setNextPlanet(planetAt(to));
  traveller.ship().enterOrbit(planetAt(from));
  pirate.generatePirate(unclaimedSeed(slot, mRandom.nextUInt()));
  traveller.restoreAfterFight();
}

void PirateManager::reset() {
  for (std::size_t i = 0; i < PirateCount; ++i) {
    Pirate& pirate = mPirates[i];
    // Only active ships are deactivated; the slots keep their pool travellers for the next system.
    if (mTravellers[i] && mTravellers[i]->isActive()) mTravellers[i]->deactivate();
    pirate.setState(Pirate::State::Free);
    pirate.setNextPlanet(nullptr);
    pirate.setInterceptionStart(Pirate::NoInterception);
  }
  mSelected = NoneSelected;
}

void PirateManager::save(OrvantaPB::PirateManager& message) const {
  message.clear_pirates();
  for (const Pirate& pirate : mPirates)
    if (pirate.state() != Pirate::State::Free) pirate.save(*message.add_pirates());
  mRandom.save(*message.mutable_random());
}

void PirateManager::load(const OrvantaPB::PirateManager& message) {
  // The generator is restored even without a system; pirates load only when a system exists. Saved
  // pirate i goes into slot i, so gaps between occupied slots close up.
  if (message.has_random()) mRandom.load(message.random());
  if (!mWorld.system) return;
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(message.pirates_size()), PirateCount);
  for (std::size_t i = 0; i < count; ++i) {
    mPirates[i].load(message.pirates(static_cast<int>(i)), *mWorld.system);
    // Ships go onto the clock only if initialize has already provided one.
    if (mTimeSignal) mTravellers[i]->activate(*mTimeSignal);
  }
  // No fight is saved: a pirate saved engaged (a quit with its fight's loot on screen, or with its
  // fight refused while another was on) goes on as a fight's end sends it, from the same draws.
  for (std::size_t i = 0; i < count; ++i)
    if (mPirates[i].state() == Pirate::State::Engaged) sendOffAfterFight(i);
}

}  // namespace Quill::FarlaneBase
