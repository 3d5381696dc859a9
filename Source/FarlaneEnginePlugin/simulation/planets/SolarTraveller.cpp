/*
 * Wraps an embedded SpaceShip behind the moving-body and contact interfaces: captain, loot and
 * flags are plain fields, while movement is handed to the ship. activate hooks the ship to a game
 * clock and announces the traveller on TravellerAddedSignal. deactivate disconnects the clock and
 * the ship's signals, resets the per-run flags and announces the removal. Position queries past
 * the end of the current course go through onwardLegs. It plans the itinerary's next stops from
 * the course's arrival and caches them in mForecast until the course, acceleration or stops
 * change. travelToPlanet reuses the first cached leg, so a flight others planned to meet is flown
 * as it was forecast.
 */
#include "simulation/planets/SolarTraveller.h"

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/ships/TrajectoryPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quill::FarlaneBase {

SolarTraveller::SolarTraveller(const RoomServices& services, const SpaceShipCatalogue* catalogue, ShipHost* host)
    : mShip(services, catalogue) {
  mShip.setHost(host, nullptr);
}

std::string SolarTraveller::getQuote(std::uint32_t index) const {
  if (!mQuoteOverride.empty()) return mQuoteOverride;
  if (mQuoteSource) return mQuoteSource(mSeed + index);
  return {};
}

// Only the captain's fields change; the quote override, loot and flags keep their values.
void SolarTraveller::setCaptain(const TravellerCaptain& captain) {
  mName = captain.name;
  mGender = captain.gender;
  mRace = captain.race;
  mSeed = captain.seed;
  mContactKind = captain.contactKind;
  mAIType = captain.aiType;
  mQuoteSource = captain.quotes;
}

void SolarTraveller::setLoot(std::span<const LootEntry> loot) {
  // The new loot replaces the old rather than being appended to it, and entries beyond MaxLoot are
  // dropped, so mLootCount never exceeds MaxLoot.
  clearLoot();
  for (const LootEntry& entry : loot) {
    if (static_cast<std::size_t>(mLootCount) >= MaxLoot) break;
    mLoot[static_cast<std::size_t>(mLootCount++)] = entry;
  }
}

void SolarTraveller::clearLoot() {
  // Every slot is reset, not only the used ones, so loot() shows nothing of an earlier use.
  mLoot.fill({});
  mLootCount = 0;
}

std::int32_t SolarTraveller::getTotalLootAmount() const {
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < mLootCount; ++i) total += mLoot[static_cast<std::size_t>(i)].amount;
  return total;
}

void SolarTraveller::initShip(const ShipModel& model, const TaskOwnerContext& owner) {
  mShip.initFromShipModel(model, owner);
}

void SolarTraveller::activate(TravellerTimeSignal& gameTime) {
  // From now on the ship's time callback follows this clock; deactivate disconnects it again.
  mShip.mTimeCallback.connect(gameTime);
  mActive = true;
  TravellerAddedSignal.emit(this);
}

void SolarTraveller::deactivate() {
  // Undoes one use of a pooled traveller: clock, interception, loot, blocks, movement, added rooms
  // and both ship signals. The captain, seed, quote override and contact kind stay.
  mShip.mTimeCallback.disconnectAll();
  mActive = false;
  mIntercepting = false;
  clearLoot();
  mNoDiplomacy = false;
  mNoFlee = false;
  mShip.setMovementState(SpaceShip::MovementState::Drift);
  mShip.interior().removeNonFixedRooms();
  mShip.mOrbitEnteredSignal.disconnectAll();
  mShip.mTrajectoryEndSignal.disconnectAll();
  TravellerRemovedSignal.emit(this);
}

void SolarTraveller::placeOnCourse(PlanetaryObject* from, PlanetaryObject* to, float speedFactor, double offset) {
  if (!to) {
    // Nowhere to go: the ship waits where it starts.
    if (from) mShip.enterOrbit(from);
    return;
  }
  // The ship starts where the departure planet is `offset` days from now, moving with the planet's
  // present velocity, and the course is planned from there.
  if (from) {
    const auto back = static_cast<float>(offset);
    mShip.setLinearMovement(from->getPolarPosition(back), from->getPolarVelocity(0.0f));
  }
  Trajectory course = mShip.calculateTrajectoryToPlanet(to, speedFactor, static_cast<float>(offset));
  // For example, an offset of −3 with a 2-day course gives |−3| > 2, so the ship is placed at the
  // planet's present position and the course is planned again with no offset.
  if (std::abs(offset) > static_cast<double>(course.mTotalDuration)) {
    // The whole flight would lie in the past: it starts now instead.
    offset = 0.0;
    if (from) mShip.setLinearMovement(from->getPolarPosition(0.0f), from->getPolarVelocity(0.0f));
    course = mShip.calculateTrajectoryToPlanet(to, speedFactor, 0.0f);
  }
  // A negative offset puts the start in the past, so the ship is already part-way along the
  // course.
  course.mStartTime = mShip.getShipTime() + offset;
  mShip.startTrajectory(course, false);
}

void SolarTraveller::travelToPlanet(PlanetaryObject* planet, float speedFactor) {
  if (!planet) return;
  // The flight foreseen from here is the one others planned to meet: it is flown as foreseen.
  const std::vector<OnwardLeg>& legs = mForecast.legs;
  // The cached leg is used only when it goes to this planet and starts from the planet the
  // forecast assumed. The effective acceleration must match, and the ship time must be within 0.25
  // days of the planned start. A leg planned for day 10.0 is flown at 10.2 but replanned at 10.3.
  if (!legs.empty() && legs.front().course.mTarget == planet && mShip.getOrbitedPlanet() == mForecast.departure &&
      mShip.getAcceleration() * speedFactor == mForecast.acceleration &&
      std::abs(legs.front().start - mShip.getShipTime()) <= ForeseenDepartureSlack) {
    const Trajectory course = legs.front().course;
    mShip.startTrajectory(course, false);
  } else {
    const Trajectory course = mShip.calculateTrajectoryToPlanet(planet, speedFactor, 0.0f);
    mShip.startTrajectory(course, false);
  }
  // Set off within its arrival, after this frame's update: it stands on its course at once.
  mShip.onGameTime(mShip.getShipTime());
}

const std::vector<SolarTraveller::OnwardLeg>& SolarTraveller::onwardLegs() {
  const Trajectory& course = mShip.getTrajectory();
  const TravellerItinerary::Stops stops = mItinerary->onwardStops();
  const float acceleration = mShip.getAcceleration() * stops.speedFactor;
  // The cached legs are reused while the course's start and duration, the effective acceleration,
  // the stops and the course's end point all match what they were planned for.
  if (course.mStartTime == mForecast.courseStart && course.mTotalDuration == mForecast.courseDuration &&
      acceleration == mForecast.acceleration && stops == mForecast.stops &&
      course.mTarget == static_cast<MovingSolarObject*>(mForecast.departure))
    return mForecast.legs;
  mForecast.courseStart = course.mStartTime;
  mForecast.courseDuration = course.mTotalDuration;
  mForecast.acceleration = acceleration;
  mForecast.stops = stops;
  mForecast.departure = nullptr;
  mForecast.legs.clear();
  // Nothing is foreseen when the course has no target, ends at something other than a planet, or
  // is unplanned. departure then stays null, which foreseenMotion reads as no forecast.
  if (!course.mTarget || course.mTarget->isSpaceShip() != BodyKind::PlanetaryObject || !course.isPlanned())
    return mForecast.legs;
  auto* from = static_cast<PlanetaryObject*>(course.mTarget);
  mForecast.departure = from;
  // The first leg leaves when the current course ends, and each later leg leaves when the one
  // before it arrives.
  double start = course.mStartTime + static_cast<double>(course.mTotalDuration);
  for (std::size_t i = 0; i < stops.count; ++i) {
    PlanetaryObject* to = stops.planets[i];
    // A stop at the planet the ship is already at adds no leg.
    if (to == from) continue;
    // As the ship plans on arrival: from the planet's orbit at that moment.
    const auto offset = static_cast<float>(start - mShip.getShipTime());
    const PolarMotion departure = from->getPolarPositionAndVelocity(offset);
    Trajectory leg = TrajectoryPlanner::planToPlanet(to, acceleration, offset, departure.position, departure.velocity);
    // A leg that fails stops the forecast, because every later stop depends on its arrival.
    if (!leg.mConverged || !leg.isPlanned()) break;
    leg.mStartTime = start;
    mForecast.legs.push_back({start, start + static_cast<double>(leg.mTotalDuration), std::move(leg)});
    start = mForecast.legs.back().end;
    from = to;
  }
  return mForecast.legs;
}

std::optional<PolarMotion> SolarTraveller::foreseenMotion(float t) {
  // For t of zero, for a traveller without an itinerary and for one that is not travelling, the
  // ship's own answer is used.
  if (t == 0.0f || !mItinerary || !mShip.isTravelling()) return std::nullopt;
  const double at = mShip.getShipTime() + static_cast<double>(t);
  const std::vector<OnwardLeg>& legs = onwardLegs();
  // A course to a planet ends in its orbit, not wherever the last velocity would carry the ship.
  if (legs.empty()) {
    const Trajectory& course = mShip.getTrajectory();
    // Up to the course's end, the ship's trajectory answers. After it, the ship is taken to sit
    // where its destination planet is.
    if (!mForecast.departure || at <= course.mStartTime + static_cast<double>(course.mTotalDuration)) return std::nullopt;
    return mForecast.departure->getPolarPositionAndVelocity(t);
  }
  // The first leg begins where the current course ends, so earlier times belong to the ship's own
  // trajectory.
  if (at <= legs.front().start) return std::nullopt;
  for (const OnwardLeg& leg : legs)
    if (at <= leg.end) return leg.course.getPositionAndVelocity(static_cast<float>(at - leg.start));
  // Arrived at the last stop it knows of: it stays there.
  return legs.back().course.mTarget->getPolarPositionAndVelocity(t);
}

PolarMotion SolarTraveller::getPolarPositionAndVelocity(float t) {
  if (const std::optional<PolarMotion> foreseen = foreseenMotion(t)) return *foreseen;
  return mShip.getPolarPositionAndVelocity(t);
}

hkvVec2 SolarTraveller::getPosition(float t) {
  if (const std::optional<PolarMotion> foreseen = foreseenMotion(t)) return foreseen->position.toCartesian(0.0f, 0.0f);
  return mShip.getPosition(t);
}

double SolarTraveller::foreseenUntil() {
  // A ship that is not travelling is foreseen only up to now. One with legs is foreseen to the
  // last leg's arrival, and one without legs to the end of its course.
  if (!mItinerary) return std::numeric_limits<double>::infinity();
  if (!mShip.isTravelling()) return mShip.getShipTime();
  if (const std::vector<OnwardLeg>& legs = onwardLegs(); !legs.empty()) return legs.back().end;
  const Trajectory& course = mShip.getTrajectory();
  return course.mStartTime + static_cast<double>(course.mTotalDuration);
}

double SolarTraveller::remainingFlightTime() {
  // Never negative. A course from day 5 lasting 3 days gives 1.5 at ship time 6.5 and 0 at ship
  // time 9.
  if (!mShip.isTravelling()) return 0.0;
  const Trajectory& course = mShip.getTrajectory();
  return std::max(0.0, course.mStartTime + static_cast<double>(course.mTotalDuration) - mShip.getShipTime());
}

void SolarTraveller::saveShip(OrvantaPB::SpaceShip& message) const { mShip.save(message); }

void SolarTraveller::loadShip(const OrvantaPB::SpaceShip& message) {
  // A failed load is only logged, with the captain's seed; the caller is not told.
  if (QuillBase::LoadResult loaded = mShip.load(message, true, true); !loaded)
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "Solar traveller %u: %s", mSeed, loaded.reason().c_str());
}

Trajectory SolarTraveller::planInterception(MovingSolarObject& target, float speedFactor) {
  return mShip.calculateTrajectoryToPlanet(&target, speedFactor, 0.0f);
}

std::vector<StartRoomPlacement> SolarTraveller::installStartRooms(const SpaceShipCatalogue& catalogue,
                                                                  std::int32_t shipModel, const StartRoomFactors& combat,
                                                                  std::int32_t combatLevel) {
  // Fixed rooms always take variant 0, whatever combatLevel is. Empty slots, CatalogueNone and
  // kinds without a room type are skipped.
  for (int slot = 0; slot < SpaceShipCatalogue::StartRoomSlots; ++slot) {
    const StartRoomPlacement& placement = catalogue.startRoom(shipModel, slot);
    if (placement.empty() || placement.mKind == CatalogueNone) continue;
    if (const RoomType* type = catalogue.getRoomType(placement.mKind, 0))
      mShip.interior().addRoom(placement.mColumn, placement.mRow, *type, true);
  }
  const std::vector<StartRoomPlacement> rooms = catalogue.generateStartConfig(
      shipModel, combat.turret, combat.cannon, combat.torpedo, combat.hacking, combat.shield);
  // Combat rooms take their variant plus combatLevel, so variant 1 at level 2 asks for variant 3.
  // A room whose type is missing is not added but is still returned.
  for (const StartRoomPlacement& room : rooms) {
    if (const RoomType* type = catalogue.getRoomType(room.mKind, room.mVariant + combatLevel))
      mShip.interior().addRoom(room.mColumn, room.mRow, *type, true);
  }
  return rooms;
}

void SolarTraveller::restoreAfterFight() {
  mShip.changeHull(FullHullRepair);
  // Each room is repaired to its full 1.0 before the systems are reset.
  for (const auto& room : mShip.interior().rooms()) room->repair(1.0f, false);
  mShip.resetSystems();
}

void SolarTraveller::setQuestParameters(std::int32_t shipTemplate, const StartRoomFactors& factors) {
  mShipTemplate = shipTemplate;
  mStartRoomFactors = factors;
}

}  // namespace Quill::FarlaneBase
