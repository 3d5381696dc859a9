/*
 * Implements the body tree: each body owns its children and takes its place from its parent's
 * stored position plus a cached point on its circular orbit. A parent must update before its
 * children within a tick, because update reads the parent's position. createChild and
 * connectUpdate put every body of a tree on one update signal. The same code counts down the
 * docking ban, keeps the shipyard's offer lists, creates traits, and saves and loads what changes
 * over a game.
 */
#include "simulation/planets/Planet.h"

#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/ShipCatalogueTypes.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace Quill::FarlaneBase {

namespace {

// Double precision for angles over whole game times, float for the per-body speeds.
constexpr double TwoPi = 6.283185307179586;
constexpr float TwoPiF = 6.2831855f;

// Traits hand over the theme as the economy's number; it must name the same theme here.
static_assert(static_cast<int>(PlanetEconomyHost::Music::NeutralMusic) == static_cast<int>(MusicType::NeutralMusic) &&
              static_cast<int>(PlanetEconomyHost::Music::AgricultureMusic) == static_cast<int>(MusicType::AgricultureMusic) &&
              static_cast<int>(PlanetEconomyHost::Music::HighTechMusic) == static_cast<int>(MusicType::HighTechMusic) &&
              static_cast<int>(PlanetEconomyHost::Music::PiratesMusic) == static_cast<int>(MusicType::PiratesMusic) &&
              static_cast<int>(PlanetEconomyHost::Music::WellnessMusic) == static_cast<int>(MusicType::WellnessMusic));

}  // namespace

PlanetaryObject::PlanetaryObject(PlanetaryObject* parent, float orbitRadius, float orbitalPeriod,
                                 float startAngle, const std::string& name,
                                 const std::string& description, float displaySize,
                                 float spinPeriod, std::uint32_t seed)
    : mCustomsScan(seed),
      mParent(parent),
      mRandom(seed),
      mSeed(seed),
      mCurrentAngle(startAngle),
      mStartAngle(startAngle),
      mOrbitRadius(orbitRadius),
      mOrbitalPeriod(orbitalPeriod),
      mDisplaySize(displaySize),
      mName(name),
      mDescription(description) {
  // A body without a period (the centre) stands still; it has no orbital speed either.
  if (orbitalPeriod != 0.0f) {
    // Example: a period of 100 days and a radius of 1000 give about 0.0628 radians and 62.8 units
    // a day.
    mAngularSpeed = TwoPiF / orbitalPeriod;
    mOrbitalSpeed = orbitRadius * TwoPiF / orbitalPeriod;
  }
  if (spinPeriod != 0.0f) mSpinSpeed = TwoPiF / spinPeriod;
  // The sun gets depth 50 and each level below it one more; the update priority starts as that
  // depth.
  mDepth = parent ? static_cast<std::uint8_t>(parent->mDepth + 1) : RootDepth;
  mUpdateCallback.priority = static_cast<std::int8_t>(mDepth);
  mUpdateCallback.bind<&PlanetaryObject::update>(this);
  // Sets position and velocity at time 0; the parent was constructed earlier, so its position is
  // already in place.
  update(0.0);
}

PlanetaryObject::~PlanetaryObject() {
  // Deletes the whole subtree, since each child's destructor deletes its own children.
  destroyChildren();
  mShipyard.reset();
  mTraits.clear();
}

PlanetaryObject* PlanetaryObject::createChild(float orbitRadius, float orbitalPeriod,
                                              float startAngle, const std::string& name,
                                              const std::string& description, float displaySize,
                                              float spinPeriod, std::uint32_t seed) {
  auto* child = new PlanetaryObject(this, orbitRadius, orbitalPeriod, startAngle, name,
                                    description, displaySize, spinPeriod, seed);
  mChildren.push_back(child);
  // The child follows its parent's connection with the parent's priority, so a tree updates
  // root first and every body after its parent (whose fresh position it builds on).
  child->mUpdateCallback.priority = mUpdateCallback.priority;
  // A child made after connectUpdate joins the same signal at once; a child made before it is
  // connected later by connectUpdate's recursion.
  if (mUpdateSignal) {
    child->mUpdateSignal = mUpdateSignal;
    child->mUpdateCallback.connect(*mUpdateSignal);
  }
  // The index is the child's zero-based place among its parent's children; index 0 counts as the
  // cataport in isCataport.
  child->mIndex = static_cast<std::int32_t>(mChildren.size() - 1);
  return child;
}

void PlanetaryObject::destroyChildren() {
  for (PlanetaryObject* child : mChildren) delete child;
  mChildren.clear();
}

void PlanetaryObject::connectUpdate(UpdateSignal& signal) {
  // The signal is remembered so that children created afterwards connect to it too.
  mUpdateSignal = &signal;
  mUpdateCallback.connect(signal);
  for (PlanetaryObject* child : mChildren) child->connectUpdate(signal);
}

const PlanetaryObject::OrbitPoint& PlanetaryObject::orbitPointAt(double gameTime) const {
  // Only the exact time last asked for is answered from the cache; any other time is recomputed.
  if (const OrbitPoint* known = mOrbitPoint.find(gameTime)) return *known;
  // The angle grows linearly from the start angle and is wrapped by fmod.
  const auto angle = static_cast<float>(std::fmod(mAngularSpeed * gameTime + mStartAngle, TwoPi));
  return mOrbitPoint.remember({angle, {mOrbitRadius * std::cos(angle), mOrbitRadius * std::sin(angle)}}, gameTime);
}

void PlanetaryObject::update(double gameTime) {
  mCurrentTime = gameTime;
  const OrbitPoint& own = orbitPointAt(gameTime);
  mCurrentAngle = own.angle;
  mSpinAngle = static_cast<float>(std::fmod(gameTime * mSpinSpeed, TwoPi));

  // Reads the parent's position as already updated in this tick; the sun sits at the origin.
  const hkvVec2 centre = mParent ? mParent->mPosition : hkvVec2{};
  mPosition = centre + own.offset;

  // A quarter turn to the right of the radius; a body sitting on its centre has no direction.
  const hkvVec2 radial = mPosition - centre;
  const float length = radial.getLength();
  // Example: a radial of (1000, 0) gives the direction (0, -1), a clockwise tangent, scaled to the
  // orbital speed.
  mOrbitalVelocity = length > 0.0f
                         ? hkvVec2{radial.y / length, -radial.x / length} * mOrbitalSpeed
                         : hkvVec2{};

  // Traits run their due production after the body has moved, with the body passed in.
  for (const auto& trait : mTraits)
    if (trait->isProductionDue(gameTime)) trait->onProductionDue(gameTime, *this);
}

hkvVec2 PlanetaryObject::calculatePosition(double gameTime) const {
  // Recurses up to the sun with the same time, so it answers any time without touching the stored
  // position.
  const hkvVec2 centre = mParent ? mParent->calculatePosition(gameTime) : hkvVec2{};
  return centre + orbitPointAt(gameTime).offset;
}

float PlanetaryObject::getSpinAngle(double gameTime) const {
  return static_cast<float>(std::fmod(mSpinSpeed * gameTime, TwoPi));
}

void PlanetaryObject::updateBan(double gameTime) {
  // Elapsed time is measured from the last call, and the clock moves on even when there is no ban,
  // so a ban set later counts from then. Example: 3 days left, clock at 8 and a call at 10 leave 1
  // day.
  const double elapsed = gameTime - mBanClockTime;
  mBanClockTime = gameTime;
  // NoBan and zero stay untouched; the ended signal fires once, when the countdown reaches zero,
  // which is clamped.
  if (mRemainingBan > 0.0 && mRemainingBan != NoBan) {
    mRemainingBan -= elapsed;
    if (mRemainingBan <= 0.0) {
      mRemainingBan = 0.0;
      mBanEndedSignal.emit();
    }
  }
}

void PlanetaryObject::addMusicType(MusicType::Enum theme) {
  // Each call writes the theme into the first two neutral slots it finds, or fewer when fewer are
  // free, so six slots hold three themes.
  int written = 0;
  for (auto& slot : mMusicThemes) {
    if (slot != MusicType::NeutralMusic) continue;
    slot = theme;
    if (++written == 2) return;
  }
}

void PlanetaryObject::setSkillWeight(std::int32_t skill, float weight) {
  // Skills run from 0 to 7; any other number is logged and ignored.
  if (skill < 0 || static_cast<std::size_t>(skill) >= SkillCount) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "Planet %s: no skill %d to weight",
                        mName.c_str(), skill);
    return;
  }
  mJobBoard.setSkillWeight(skill, weight);
}

void Shipyard::addRoomTypeOffer(const RoomType* roomType, float priceFactor) {
  if (!roomType) return;
  for (const RoomOffer& offer : mRoomOffers) {
    // Offers are matched by room kind, not by pointer, so a second variant of an offered kind is
    // refused.
    if (offer.roomType->mKind == roomType->mKind) return;
  }
  mRoomOffers.push_back({roomType, priceFactor, RoomStock});
}

void Shipyard::addShipModelOffer(const ShipModel* shipModel, float priceFactor) {
  if (!shipModel) return;
  for (const ShipOffer& offer : mShipOffers) {
    // Ships are matched by model pointer; each new offer starts with one ship.
    if (offer.shipModel == shipModel) return;
  }
  mShipOffers.push_back({shipModel, priceFactor, 1});
}

void Shipyard::updateRoomTypeOffer(const RoomType* roomType, float priceFactor) {
  if (!roomType) return;
  for (RoomOffer& offer : mRoomOffers) {
    // Only kinds already offered are changed; an unoffered kind stays unoffered.
    if (offer.roomType->mKind != roomType->mKind) continue;
    offer.roomType = roomType;
    offer.priceFactor = priceFactor;
    offer.stock = RoomStock;
  }
}

// Replaces any earlier shipyard along with its offers.
void PlanetaryObject::createShipyard() { mShipyard = std::make_unique<Shipyard>(); }

void PlanetaryObject::startTraitProduction() {
  // Each trait starts from the body's current time.
  for (const auto& trait : mTraits) trait->startProduction(mCurrentTime, *this);
}

void PlanetaryObject::setTradingStation(TradingStation* station) {
  mTradingStation = station;
  // A null station only clears this body's pointer.
  if (station) station->setPlanet(this);
}

PlanetTrait* PlanetaryObject::addTrait(const EconomyTables& tables, std::int32_t trait) {
  if (trait < 0 || trait >= static_cast<std::int32_t>(kPlanetTraitCount)) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "Planet %s: unknown trait %d", mName.c_str(),
                        trait);
    return nullptr;
  }
  const auto& creator = tables.traitDefinition(trait).creator;
  // A definition without a creator function is treated like an unknown trait number.
  PlanetTrait* created = creator.function ? creator() : nullptr;
  if (!created) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "Planet %s: trait %d has no creator",
                        mName.c_str(), trait);
    return nullptr;
  }
  // Ownership is taken before the trait is applied; the returned pointer stays owned by the body.
  std::unique_ptr<PlanetTrait> owned(created);
  owned->applyToPlanet(*this);
  mTraits.push_back(std::move(owned));
  return created;
}

bool PlanetaryObject::isCataport() const { return mCataportEnvironment.built() || mIndex == 0; }

TaskEnvironment* PlanetaryObject::offeredTaskEnvironment() {
  // The station is checked first, so a body with both offers the station's places.
  if (mStationEnvironment.built()) return &mStationEnvironment;
  if (mCataportEnvironment.built()) return &mCataportEnvironment;
  return nullptr;
}

void PlanetaryObject::info(std::ostream& out, const EconomyTables& tables,
                           QuillBase::LocaDatabase* loca, double gameTime) const {
  auto name = [loca](std::int32_t textId) -> std::string {
    return loca ? loca->getLocalizedString(textId) : "";
  };
  out << "---------- Planet " << mName << " ------------\n";
  if (mTradingStation) {
    static constexpr const char* KindLetters[] = {"P", "C", "N", "I"};
    for (std::int32_t good = 0; good < mTradingStation->entryCount(); ++good) {
      const MarketEntry& entry = mTradingStation->entry(good);
      const bool tradedHere =
          entry.stockType == StockType::Producer || entry.stockType == StockType::Consumer;
      // Goods with no stock are listed only when this station produces or consumes them.
      if (entry.stock <= 0.0f && !tradedHere) continue;
      // Stock types 0 to 3 get a letter; any other gets a question mark.
      const bool knownKind = entry.stockType >= 0 && entry.stockType < 4;
      // Goods past the economy's good count print without a name.
      const std::string goodName = good < kGoodCount ? name(tables.good(good).nameTextId) : "";
      out << "Stock of Good " << goodName << "("
          << (knownKind ? KindLetters[entry.stockType] : "?") << "): " << entry.stock << "\n";
    }
    // Trait lines are printed only for bodies that have a trading station.
    for (const auto& trait : mTraits) {
      out << "Trait " << name(trait->nameTextId)
          << ": Broken production events: " << trait->brokenProductionCount
          << "  Time since last successful: " << gameTime - trait->lastProductionTime << "\n";
    }
  }
  out << "-------------------------------------------\n\n";
}

PolarCoordinate PlanetaryObject::getPolarPosition(float t) {
  // The angle is advanced linearly by t without wrapping; the radius stays fixed.
  return {mOrbitRadius, mCurrentAngle + mAngularSpeed * t};
}

PolarCoordinate PlanetaryObject::getPolarVelocity(float) { return {0.0f, mAngularSpeed}; }

PolarMotion PlanetaryObject::getPolarPositionAndVelocity(float t) {
  return {getPolarPosition(t), {0.0f, mAngularSpeed}};
}

hkvVec2 PlanetaryObject::getPosition(float t) {
  const hkvVec2 centre = mParent ? mParent->getPosition(t) : hkvVec2{};
  // The parent's position at t recurses upward. The body's own offset is cached by current angle
  // and t, so the cache stops matching after each update moves the angle.
  if (const hkvVec2* known = mOffsetAhead.find(mCurrentAngle, t)) return centre + *known;
  const float beta = std::fmod(mCurrentAngle + mAngularSpeed * t, TwoPiF);
  return centre + mOffsetAhead.remember({mOrbitRadius * std::cos(beta), mOrbitRadius * std::sin(beta)}, mCurrentAngle, t);
}

hkvVec2 PlanetaryObject::getOrientation(float t) {
  // Unlike getPosition, this works from the start angle at the absolute time (current time plus
  // t); the vector's length is the orbital speed.
  const double theta =
      std::fmod(mAngularSpeed * (mCurrentTime + static_cast<double>(t)) + mStartAngle, TwoPi);
  return {static_cast<float>(-mOrbitalSpeed * std::cos(theta)),
          static_cast<float>(mOrbitalSpeed * std::sin(theta))};
}

Trajectory& PlanetaryObject::getTrajectory() {
  // One trajectory is shared by every body, and each call marks it as not converged.
  static Trajectory shared;
  shared.mConverged = false;
  return shared;
}

// The planet is rebuilt from its generator seed before a save is applied, so only what changes
// over a game is stored.
void PlanetaryObject::save(OrvantaPB::Planet& out) const {
  // The random state is saved so that draws after a load continue the same sequence.
  mRandom.save(*out.mutable_random());
  if (mTradingStation) mTradingStation->saveStocks(*out.mutable_trading_station());
  if (mBulletinBoard.isInitialised()) mBulletinBoard.save(*out.mutable_bulletin_board());
  if (mJobBoard.isInitialized()) mJobBoard.save(*out.mutable_job_board());
  // Traits are written in their applied order, and load matches them by position.
  for (const auto& trait : mTraits) trait->save(*out.add_traits());
  out.set_last_update_time(mBanClockTime);
  out.set_player_ban_time(mRemainingBan);
}

bool PlanetaryObject::mayHold(const OrvantaPB::Planet& in) const {
  // A market or board in the save needs a matching one on this body; parts missing from the save
  // are fine.
  return (!in.has_trading_station() || mTradingStation) && (!in.has_bulletin_board() || mBulletinBoard.isInitialised());
}

void PlanetaryObject::load(const OrvantaPB::Planet& in) {
  mRandom.load(in.random());
  if (in.has_trading_station() && mTradingStation) mTradingStation->loadStocks(in.trading_station());
  if (in.has_bulletin_board() && mBulletinBoard.isInitialised()) mBulletinBoard.load(in.bulletin_board());
  if (in.has_job_board()) mJobBoard.load(in.job_board());
  // A trait beyond the stored entries keeps the schedule it was generated with.
  const std::size_t stored = std::min<std::size_t>(mTraits.size(), in.traits_size());
  for (std::size_t i = 0; i < stored; ++i) mTraits[i]->load(in.traits(static_cast<int>(i)));
  mBanClockTime = in.last_update_time();
  mRemainingBan = in.player_ban_time();
  // Moves the body to the saved time, so its position, angle and due productions continue from
  // there.
  update(in.last_update_time());
  mJobBoard.setLastUpdateTime(in.last_update_time());
}

}  // namespace Quill::FarlaneBase
