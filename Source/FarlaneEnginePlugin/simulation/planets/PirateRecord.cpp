/*
 * Builds one pirate from a seed and moves it through its states. generatePirateContact draws the
 * captain and boldness, and generatePirate adds the loot; each starts a fresh generator on the
 * same seed, so a stored seed rebuilds the same pirate. spawnPirate and load both regenerate the
 * pirate and then connect the ship's orbit-entered and trajectory-end signals to the callbacks
 * bound in the constructor. A traveller must be assigned with setTraveller before spawnPirate,
 * load, save or travelToNextPlanet, since each of them dereferences it.
 */
#include "simulation/planets/PirateRecord.h"

#include "framework/QuillRandom.h"
#include "orvanta.pb.h"
#include "simulation/crew/CharacterNames.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/QuoteSources.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/world/ActiveSolarSystem.h"

#include <bitset>

namespace Quill::FarlaneBase {

namespace {
constexpr std::uint32_t MinLootGoods = 2;
// The goods count is nextUInt() % 4 + 2: a draw of 7 gives 7 % 4 + 2 = 5 goods.
constexpr std::uint32_t LootGoodsSpread = 4;  // 2 to 5 goods
constexpr std::uint32_t LootAmountSpread = 5;  // 1 to 5 units
}  // namespace

// clang-format off
// entry of the draw mod 16 | good
const std::array<std::int32_t, Pirate::LootTableSize> Pirate::LootTable = {
    /*  0 */ TempTradingGood::Art,
    /*  1 */ TempTradingGood::Jewlery,
    /*  2 */ TempTradingGood::Weapons,
    /*  3 */ TempTradingGood::Weapons,
    /*  4 */ TempTradingGood::Gems,
    /*  5 */ TempTradingGood::Whiskey,
    /*  6 */ TempTradingGood::Tobacco,
    /*  7 */ TempTradingGood::Tobacco,
    /*  8 */ TempTradingGood::Datastorage,
    /*  9 */ TempTradingGood::EroticMagazines,
    /* 10 */ TempTradingGood::Narcotics,
    /* 11 */ TempTradingGood::Narcotics,
    /* 12 */ TempTradingGood::Narcotics,
    /* 13 */ TempTradingGood::Waste,
    /* 14 */ TempTradingGood::Waste,
    /* 15 */ TempTradingGood::Waste,
};
// clang-format on

Pirate::Pirate() {
  // The callbacks are only bound here; they stay unconnected until connectShipSignals runs after a
  // spawn or a load.
  mArrivalCallback.bind<&Pirate::onArrivedInOrbit>(this);
  mTrajectoryEndCallback.bind<&Pirate::onTrajectoryEnded>(this);
}

void Pirate::generatePirateContact(std::uint32_t seed) {
  mSeed = seed;
  QuillBase::QuillRandom random(seed);
  TravellerCaptain captain;
  // The alien flag, sex, name seed, boldness and completeCaptain's draws all come from one
  // generator in this order, so reordering them changes every pirate rebuilt from a stored seed.
  const bool alien = random.nextUInt() % 2u != 0u;
  const bool male = random.nextBool();
  captain.race = alien ? TempRace::AlienRace : TempRace::HumanRace;
  // An alien captain is always Hybrid, but its name generator still follows the drawn sex.
  captain.gender = alien ? TempGender::Hybrid : (male ? TempGender::Male : TempGender::Female);
  captain.name = CharacterNameGenerator::FromSeed(male ? CharacterNameGenerator::PirateMale : CharacterNameGenerator::PirateFemale,
                                                  random.nextUInt());
  mBoldness = random.nextFloatBetween(0.5f, 1.5f);
  completeCaptain(captain, random, makePirateQuotesCallback(), seed, ContactKind::Pirate);
  mCaptain = captain;
  // With no traveller assigned yet, the captain is only kept in this record.
  if (mTraveller) mTraveller->setCaptain(mCaptain);
}

void Pirate::generatePirate(std::uint32_t seed) {
  generatePirateContact(seed);
  // Clears earlier loot so that a regeneration, as in load, does not stack goods on top of old
  // ones.
  mLoot.fill({});
  mLootCount = 0;
  // A second generator on the same seed makes the loot draws depend only on the seed, not on how
  // many draws the contact used.
  QuillBase::QuillRandom random(seed);
  const std::uint32_t goods = random.nextUInt() % LootGoodsSpread + MinLootGoods;
  std::bitset<TempTradingGood::TempTradingGoodCount> drawn;
  for (std::uint32_t placed = 0; placed < goods;) {
    const std::int32_t good = LootTable[random.nextUInt() % LootTableSize];
    // A good that was already drawn is redrawn without being counted. The table holds ten
    // different goods, so five distinct ones can always be found. Narcotics and Waste hold three
    // of the sixteen entries each, so each comes up with chance 3/16 per draw.
    if (drawn.test(static_cast<std::size_t>(good))) continue;
    drawn.set(static_cast<std::size_t>(good));
    const auto amount = static_cast<std::int32_t>(random.nextUInt() % LootAmountSpread + 1u);
    // Goods beyond the array's capacity still count as placed but are dropped, so the loop still
    // ends.
    if (mLootCount < mLoot.size()) mLoot[mLootCount++] = {good, amount};
    ++placed;
  }
  // Only the filled entries are handed to the traveller.
  if (mTraveller) mTraveller->setLoot(std::span<const LootEntry>(mLoot.data(), mLootCount));
}

void Pirate::spawnPirate(const TaskOwnerContext& context, const ShipModel& model, PlanetaryObject* start,
                         PlanetaryObject* target, TravellerTimeSignal& gameTime, std::uint32_t seed) {
  mContext = context;
  generatePirate(seed);
  QuillBase::QuillRandom random(seed);
  const double offset = random.nextFloat() * MaxStartOffset;
  // The ship is set up before it is activated and placed; the offset places it part way along the
  // first trip.
  mTraveller->initShip(model, context);
  mTraveller->activate(gameTime);
  mTraveller->placeOnCourse(start, target, SpeedFactor, offset);
  mState = State::Travelling;
  connectShipSignals();
  // Cleared so that the first arrival settles into orbit unless the manager queues a next planet.
  mNextPlanet = nullptr;
}

// Needs a next planet set through setNextPlanet, which is consumed here.
void Pirate::travelToNextPlanet() {
  mTraveller->travelToPlanet(mNextPlanet, SpeedFactor);
  mNextPlanet = nullptr;
  mState = State::Travelling;
  // Any chase ends when a new trip begins.
  mTraveller->setIntercepting(false);
}

void Pirate::onArrivedInOrbit(PlanetaryObject*) {
  // A queued planet is travelled to at once, so the pirate does not sit in InOrbit in between.
  if (mNextPlanet) travelToNextPlanet();
  else mState = State::InOrbit;
}

void Pirate::onTrajectoryEnded(Trajectory*) {
  // Ordinary trips end silently; only the end of a course taken while Intercepting tells the
  // manager.
  if (mState == State::Intercepting) mInterceptionSignal.emit(this);
}

// Captain and loot are not stored, because load rebuilds them from the seed.
void Pirate::save(OrvantaPB::Pirate& message) const {
  mTraveller->saveShip(*message.mutable_ship());
  message.set_state(static_cast<std::uint32_t>(mState));
  message.set_seed(mSeed);
  // The stored index is the planet's place among its parent's children; load looks it up in the
  // system's planet list.
  if (mNextPlanet) message.set_target_planet(static_cast<std::uint32_t>(mNextPlanet->getIndex()));
  if (mState == State::Intercepting) message.set_interception_reference(mInterceptionStart);
}

void Pirate::load(const OrvantaPB::Pirate& message, const ActiveSolarSystem& system) {
  mTraveller->loadShip(message.ship());
  // Regenerating after the ship is loaded hands the rebuilt captain and loot to that traveller.
  generatePirate(message.seed());
  mState = static_cast<std::int32_t>(message.state());
  mTraveller->setIntercepting(mState == State::Intercepting);
  // Without its reference a chase would be planned again, faster, as if the player had turned.
  mInterceptionStart = message.has_interception_reference() ? message.interception_reference() : NoInterception;
  mNextPlanet = nullptr;
  // A missing or out-of-range index leaves the pirate with no next planet.
  if (message.has_target_planet() && message.target_planet() < system.getPlanetCount())
    mNextPlanet = system.getPlanet(message.target_planet());
  connectShipSignals();
}

void Pirate::connectShipSignals() {
  // Both callbacks attach to the current traveller's signals, so the traveller must be set first.
  mArrivalCallback.connect(mTraveller->orbitEnteredSignal());
  mTrajectoryEndCallback.connect(mTraveller->trajectoryEndSignal());
}

}  // namespace Quill::FarlaneBase
