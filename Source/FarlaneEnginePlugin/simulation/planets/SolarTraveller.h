#pragma once
// An NPC ship of the active solar system: a trader, a pirate or a ship a quest spawned. It embeds
// a whole ship, answers the maps and the planner as a moving body, and tells the hail, diplomacy
// and fight screens who is aboard. The world keeps 100 of them in its pool; their owners write
// the captain and send them around.

#include "framework/Signal.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/planets/TravellerItinerary.h"
#include "simulation/planets/TravellerTypes.h"
#include "simulation/ships/MovingSolarObject.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/ContactInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

class SpaceShipCatalogue;

// What quest travellers fight with: shares of the catalogue's start layout per kind of room.
struct StartRoomFactors {
  float turret = 0.5f;
  float cannon = 0.5f;
  float torpedo = 0.5f;
  float hacking = 0.5f;
  float shield = 0.5f;
};

class SolarTraveller final : public MovingSolarObject, public ContactInfo {
public:
  using TravellerSignal = QuillBase::Signal<void (*)(SolarTraveller*)>;
  // Process-wide: the maps add and remove their markers on these.
  static TravellerSignal TravellerRemovedSignal;
  static TravellerSignal TravellerAddedSignal;

  static constexpr std::int32_t DefaultShipTemplate = 5;  // PirateLv1
  // Fight end: whatever the hull lost comes back.
  static constexpr float FullHullRepair = 1000000.0f;
  static constexpr std::size_t MaxLoot = MaxTravellerLoot;

  SolarTraveller(const RoomServices& services, const SpaceShipCatalogue* catalogue, ShipHost* host);
  ~SolarTraveller() override = default;
  SolarTraveller(const SolarTraveller&) = delete;
  SolarTraveller& operator=(const SolarTraveller&) = delete;

  SpaceShip& ship() { return mShip; }
  const SpaceShip& ship() const { return mShip; }

  // MovingSolarObject: the ship's answers, except that a traveller is never a planet's orbit and that
  // past the end of its course it is on the flights its itinerary foresees.
  PolarCoordinate getPolarPosition(float t) override { return getPolarPositionAndVelocity(t).position; }
  PolarCoordinate getPolarVelocity(float t) override { return getPolarPositionAndVelocity(t).velocity; }
  PolarMotion getPolarPositionAndVelocity(float t) override;
  hkvVec2 getPosition(float t) override;
  hkvVec2 getOrientation(float t) override { return mShip.getOrientation(t); }
  bool isInOrbit() override { return false; }
  bool isTravelling() override { return mShip.isTravelling(); }
  Trajectory& getTrajectory() override { return mShip.getTrajectory(); }
  std::int32_t isSpaceShip() override { return BodyKind::SolarTraveller; }
  std::uint32_t getContactId() override { return mSeed; }
  std::int32_t getContactKind() override { return mContactKind; }
  bool isDiplomacyBlocked() const { return mNoDiplomacy; }

  // ContactInfo
  std::string getName() const override { return mName; }
  std::int32_t getGender() const override { return mGender; }
  std::int32_t getRace() const override { return mRace; }
  std::uint32_t getRandomSeed() const override { return mSeed; }
  // The override for every index once one is set, else the source's line for seed + index.
  std::string getQuote(std::uint32_t index) const override;
  std::int32_t getEnemyAIType() const override { return mAIType; }
  bool isDiplomacyPossible() const override { return !mNoDiplomacy; }
  bool isFleeBlocked() const override { return mNoFlee; }

  // What its trader, pirate or quest asks of it.
  void setCaptain(const TravellerCaptain& captain);
  void setLoot(std::span<const LootEntry> loot);
  void setIntercepting(bool intercepting) { mIntercepting = intercepting; }
  void initShip(const ShipModel& model, const TaskOwnerContext& owner);
  void activate(TravellerTimeSignal& gameTime);
  void deactivate();
  void placeOnCourse(PlanetaryObject* from, PlanetaryObject* to, float speedFactor, double offset);
  void travelToPlanet(PlanetaryObject* planet, float speedFactor);
  // Who tells where the ship goes after its course (not owned; null: nobody knows).
  void setItinerary(const TravellerItinerary* itinerary) { mItinerary = itinerary; }
  PlanetaryObject* orbitedPlanet() { return mShip.getOrbitedPlanet(); }
  double remainingFlightTime();
  // The game day until which where the ship goes is decided: the end of its course and of the
  // flights its itinerary foresees, now for one that waits for its owner's word. Past it a plan to
  // meet the ship is a guess. Without an itinerary nothing tells otherwise: no end.
  double foreseenUntil();
  TravellerOrbitSignal& orbitEnteredSignal() { return mShip.mOrbitEnteredSignal; }
  TravellerTrajectorySignal& trajectoryEndSignal() { return mShip.mTrajectoryEndSignal; }
  void saveShip(OrvantaPB::SpaceShip& message) const;
  void loadShip(const OrvantaPB::SpaceShip& message);

  // A course to any moving body from where the ship is now, at the ship's acceleration times the
  // factor; the plan's flags tell whether it holds.
  Trajectory planInterception(MovingSolarObject& target, float speedFactor);
  // The owner's context for the ship's rooms, kept for a later initialisation or load.
  void setOwnerContext(const TaskOwnerContext& owner) { mShip.setOwnerContext(owner); }
  // The catalogue's fixed rooms of the model (base variants), then the generated combat rooms at
  // the upgrade level given; the combat rooms placed.
  std::vector<StartRoomPlacement> installStartRooms(const SpaceShipCatalogue& catalogue, std::int32_t shipModel,
                                                    const StartRoomFactors& combat, std::int32_t combatLevel = 0);
  // After a fight: hull and rooms whole again, combat systems working.
  void restoreAfterFight();

  void setQuestParameters(std::int32_t shipTemplate, const StartRoomFactors& factors);
  void clearLoot();
  std::int32_t getTotalLootAmount() const;

  bool isActive() const { return mActive; }
  bool isIntercepting() const { return mIntercepting; }
  std::int32_t lootCount() const { return mLootCount; }
  const std::array<LootEntry, MaxLoot>& loot() const { return mLoot; }
  std::int32_t contactKind() const { return mContactKind; }
  void setContactKind(std::int32_t kind) { mContactKind = kind; }
  std::int32_t shipTemplate() const { return mShipTemplate; }
  const StartRoomFactors& startRoomFactors() const { return mStartRoomFactors; }
  void setQuoteOverride(const std::string& quote) { mQuoteOverride = quote; }
  // Scripts change one part of the captain at a time and keep the rest, lines included.
  const QuoteSource& quoteSource() const { return mQuoteSource; }
  void setNoDiplomacy(bool value) { mNoDiplomacy = value; }
  void setNoFlee(bool value) { mNoFlee = value; }

  // The pool's free list; only the pool touches it.
  SolarTraveller* mNextFree = nullptr;

private:
  // A flight the itinerary foresees, planned as the ship will plan it on arrival.
  struct OnwardLeg {
    double start = 0.0;  // game days
    double end = 0.0;
    Trajectory course;
  };
  // A ship that arrives this late after its foreseen departure still flies the foreseen flight.
  static constexpr double ForeseenDepartureSlack = 0.25;
  // The onward flights for the present course and itinerary; planned again when either changed.
  const std::vector<OnwardLeg>& onwardLegs();
  // Where the itinerary puts the ship t days from now; nothing when it foresees nothing then.
  std::optional<PolarMotion> foreseenMotion(float t);

  SpaceShip mShip;
  const TravellerItinerary* mItinerary = nullptr;
  struct {
    double courseStart = -1.0;
    float courseDuration = -1.0f;
    float acceleration = 0.0f;
    PlanetaryObject* departure = nullptr;  // where the present course ends
    TravellerItinerary::Stops stops;
    std::vector<OnwardLeg> legs;
  } mForecast;
  bool mActive = false;
  bool mIntercepting = false;
  std::int32_t mLootCount = 0;
  std::array<LootEntry, MaxLoot> mLoot{};
  std::int32_t mContactKind = ContactKind::QuestTraveller;
  std::uint32_t mSeed = 0;
  std::string mName;
  std::int32_t mGender = TempGender::InvalidGender;
  std::int32_t mRace = TempRace::InvalidRace;
  std::int32_t mShipTemplate = DefaultShipTemplate;
  std::int32_t mAIType = 0;  // EnemyAIType: ConservativeChicken
  StartRoomFactors mStartRoomFactors;
  bool mNoDiplomacy = false;
  bool mNoFlee = false;
  std::string mQuoteOverride;
  QuoteSource mQuoteSource;
};

}  // namespace Quill::FarlaneBase
