#pragma once
// One simulated ship, the player's or an NPC traveller's: its interior, the values that follow from
// its model and installed rooms, hull, supplies and ammunition, and the signals through which the
// presentation, the interface and scripts hear of every change.

#include "Platform/engine/Math.h"
#include "framework/NoneValue.h"
#include "framework/Signal.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/Task.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/ships/MovingSolarObject.h"
#include "simulation/ships/PolarCoordinate.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/spacefight/CrewFightTask.h"
#include "simulation/spacefight/FightShip.h"
#include "simulation/world/PlayerCrewMember.h"
#include "simulation/world/PlayerShip.h"
#include "simulation/world/SpaceFightOpponent.h"

#include <array>
#include <bitset>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace OrvantaPB {
class SpaceShip;
}

namespace Quill::FarlaneBase {

class PlanetaryObject;
class SpaceShipCatalogue;
class SpaceShipPositionOverrider;

// What the ship asks of the world and of its owner. Any of it may be missing (a ship not yet
// initialised, a test): the ship then starts at time 0, names without an achievement, counts no
// cargo and has no medic aboard.
class ShipHost {
public:
  static constexpr std::int32_t ShipNamedEvent = 10;

  virtual double getGameTime() const = 0;
  virtual void raiseAchievementEvent(std::int32_t event) = 0;
  // Total price paid for the owner's cargo packets.
  virtual float getCargoValue() const = 0;
  // A living crew member of the owner with the medic skill.
  virtual bool hasMedicOnBoard() const = 0;
  // The centre of the active solar system: its bodies are what orbit and planet indices name.
  virtual const PlanetaryObject* getSystemCentre() const = 0;
  // The solar traveller of that id and owner kind (a loaded trajectory's target; kind -1: any);
  // null when none.
  virtual MovingSolarObject* findSolarTraveller(std::uint32_t id, std::int32_t kind) = 0;

protected:
  ~ShipHost() = default;
};

struct ShipCombatSystem {
  float mValue = 1.0f;
  float mTimer = 1.0f;
  float mMaximum = 1.0f;
  float mDefenceTotal = 0.0f;
  float mAttackTotal = 0.0f;
  std::uint8_t mTotalsChanged = 1;
  float mRecoveryTime = 20.0f;
  std::int32_t mState = 1;  // 0 disrupted, 1 working, 2 recovering
  std::int32_t mSystemId = 0;  // 0 navigation, 1 weapons, 2 shields
};

struct ShipHacker {
  std::int32_t mCrewMemberId = 0;
  float mSkill = 0.0f;
  std::int32_t mMode = 3;  // 3 attack, 4 defend
  std::int32_t mTargetSystem = 0;
};

// Rotates in place by the angle: clockwise in the solar map's frame.
void rotateVector2D(hkvVec2& vector, float angle);

class SpaceShip : public MovingSolarObject, public InteriorOwner, public ActivitySupplyShip, public PlayerShip,
                  public FightShip, public HackingShip, public FightOpponentShip {
public:
  static constexpr std::int32_t AmmunitionTypes = 3;
  static constexpr std::int32_t AllTypes = QuillBase::None;
  static constexpr std::size_t MaxNameLength = 16;
  // Research ids whose flags the ship's own values read.
  struct ResearchFlag {
    enum Enum : std::int32_t { AccelerationBonus = 1, HackingBonus = 8, Treatment = 11, UnlimitedMedical = 12,
                               UnlimitedFood = 29 };
  };

  using RoomSignal = Quill::QuillBase::Signal<void (*)(Room*)>;
  using VoidSignal = Quill::QuillBase::Signal<void (*)()>;
  using FloatSignal = Quill::QuillBase::Signal<void (*)(float)>;
  using IntSignal = Quill::QuillBase::Signal<void (*)(std::int32_t)>;
  using PlanetSignal = Quill::QuillBase::Signal<void (*)(PlanetaryObject*)>;
  using MovementStateSignal = Quill::QuillBase::Signal<void (*)(std::int32_t, Trajectory*)>;
  using TimeCallback = Quill::QuillBase::Callback<void (*)(double)>;

  using MovementState = PlayerShip::MovementState;
  // Degrees per game day by which a drifting ship turns.
  static constexpr float DriftTurnDegreesPerDay = 18.0f;

  SpaceShip(const RoomServices& services, const SpaceShipCatalogue* catalogue);
  ~SpaceShip() override;
  SpaceShip(const SpaceShip&) = delete;
  SpaceShip& operator=(const SpaceShip&) = delete;

  // Builds the ship anew from the model (also a bought ship on the same object). The crew owner
  // answers the interior's crew questions; without one the ship has no crew.
  void initFromShipModel(const ShipModel& model, const TaskOwnerContext& owner, ShipHost* host,
                         InteriorOwner* crewOwner = nullptr);
  void recalculateShipValues();
  // The owner's context for a later initialisation or load (NPC ships change owners).
  void setOwnerContext(const TaskOwnerContext& owner) {
    mOwnerContext = owner;
    mOwnerContext.mShip = this;
  }
  // The owner's answers before any model is taken (the world sets them once for the player's ship).
  void setHost(ShipHost* host, InteriorOwner* crewOwner) {
    mHost = host;
    mCrewOwner = crewOwner;
  }

  float getAcceleration() const { return mAcceleration; }
  float getHull() const { return mHull; }
  float getMaxHull() const { return mMaxHull; }
  float getCargoCapacity() const override { return mCargoCapacity; }
  std::int32_t getPassengerSeats() const override { return mPassengerSeats; }
  float getPrice() const { return mPrice; }
  const std::string& getShipName() const { return mName; }
  // Longer than 16 characters: ignored.
  void setShipName(const std::string& name);
  bool isInitialised() const { return mInitialised != 0; }
  const ShipModel& getShipModel() const { return *mModel; }
  const std::array<std::uint32_t, 3>& getColours() const { return mColours; }
  // Primary, secondary and detail hull colour (0x00RRGGBB), as the ship yard's painter chose them.
  void setColours(std::uint32_t primary, std::uint32_t secondary, std::uint32_t detail) { mColours = {primary, secondary, detail}; }
  void setInvincible(bool invincible) { mInvincible = invincible ? 1 : 0; }
  bool isInvincible() const { return mInvincible != 0; }

  void changeHull(float delta) override;
  void changeHullByFactor(float factor);
  void changeMedicalSupplies(float delta);
  void changeFoodSupplies(float delta);
  float getMedicalSupplies() const { return mMedicalSupplies; }
  float getMaxMedicalSupplies() const { return mMaxMedicalSupplies; }
  float getFoodSupplies() const { return mFoodSupplies; }
  float getMaxFoodSupplies() const { return mMaxFoodSupplies; }

  void addAmmunition(std::int32_t type, std::int32_t amount) override;
  void removeAmmunition(std::int32_t amount, std::int32_t type);
  void clearAmmunition() override;
  // The ship's own stock of a type, outside the rooms' magazines; 0 for an unknown type.
  std::int32_t getAmmunition(std::int32_t type) const override;
  // An unknown type is ignored.
  void setAmmunition(std::int32_t type, std::int32_t amount) override;
  void emitAmmunitionChanged() override { mAmmunitionSignal.emit(); }
  std::int32_t getAmmunitionCapacity() const override { return mAmmunitionCapacity; }
  // What the ship's counters may hold per type (the rooms' stat contributions).
  std::int32_t getShipAmmunitionCapacity() const { return mAmmunitionCapacity; }
  // The three below count the magazines of the rooms only, not the ship's counters.
  std::int32_t getStoredAmmunition(std::int32_t type) const;
  std::int32_t getAmmunitionCapacity(std::int32_t type) const;
  std::int32_t getFreeAmmunitionCapacity(std::int32_t type) const;
  float getAmmunitionValue() const;

  float getAttackRating() const;
  float getHackingRating() const;
  float getDefenceRating() const;
  float getWeaponRoomsValue() const;
  // fraction <= 0: the current damage.
  float getHullRepairCost(float fraction) const;
  float getShipValue() const override;
  // 0 for a ship without rooms.
  float getAverageRoomDirt() const;
  float getAverageRoomDamage() const;
  float getRepairAllRoomsCost() const;
  float getCleanAllRoomsCost() const;
  bool canTreatSickCrew() const;

  // The fight stations' calls (ShipCombatSystems.cpp). The shield stays up while any station
  // holds it; a disruption drops it for all of them at once.
  void activateShield();
  void deactivateShield();
  void disruptShield(float cooldown) override;
  std::int32_t getShieldStatus() const { return mShieldStatus; }
  std::int32_t getShieldActivations() const { return mShieldActivations; }
  // Ammunition a station carried but did not deliver goes back to the ship's own stock.
  void returnAmmunition(std::int32_t type, std::int32_t amount);
  // Navigation, weapons and shields fully working again, their stations resumed.
  void resetSystems() override;

  bool hasResearchFlag(std::int32_t researchId) const;
  // Research that changes the ship's values recalculates them once the ship is initialised.
  void setResearchFlag(std::int32_t researchId, bool value);
  // A finished technology's effect on this ship: its flag, its fight values, rooms and weapons.
  // Effects on the player's research (faster research, explored systems) are the world's.
  void applyResearch(std::int32_t technology);
  float getFightValueFactor(std::int32_t index) const { return mFightValueFactors[static_cast<std::size_t>(index)]; }

  void save(OrvantaPB::SpaceShip& message) const override;
  // Refuses a record naming an unknown ship model or room type, a room outside the model's grid
  // or an unknown movement state; planet indices past the system's bodies read as none.
  Quill::QuillBase::LoadResult checkSave(const OrvantaPB::SpaceShip& message) const override;
  Quill::QuillBase::LoadResult load(const OrvantaPB::SpaceShip& message, bool roomFlag, bool reinitialise) override;

  // Movement and docking.
  void enterOrbit(PlanetaryObject* planet);
  void leaveOrbit();
  // A ship stored in a fight, which no load can restore (older saves wrote the fight that began
  // on arrival), goes back into the orbit of the planet nearest to where it stood. False for a
  // ship in any other state, or in a system without planets (it then drifts).
  bool returnFromStoredFight();
  // A ship stored on a course it cannot fly (no phases, or phases that take no time) would end it
  // at its first update and dock across the system or meet whom it pursued at once: it drifts
  // where it was stored instead, bound for nobody. False for a ship in any other state.
  bool driftOffUnflyableCourse();
  void startTrajectory(const Trajectory& trajectory, bool flag) override;
  void setMovementState(std::int32_t state);
  // A placed NPC ship: at the first pair, moving by the second, drifting (state 2) until its
  // owner gives it a course.
  void setLinearMovement(const PolarCoordinate& position, const PolarCoordinate& velocity);
  Trajectory calculateTrajectoryToPlanet(MovingSolarObject* target, float factor, float timeOffset) override;
  Trajectory calculateTrajectoryFromHere(MovingSolarObject* target, float factor) override;
  Trajectory& recalculateTrajectory(float factor) override;
  void updateMovement(float dt);
  // The clock's game time: advances the ship time and moves by the difference.
  void onGameTime(double gameTime);
  std::int32_t getMovementState() const override { return mMovementState; }
  double getShipTime() const override { return mShipTime; }
  PlanetaryObject* getOrbitedPlanet() const { return mOrbitedPlanet; }
  PlanetaryObject* getLastPlanet() const { return mLastPlanet; }
  // The trajectory's planet target, else the orbited planet; null for a ship target or none.
  PlanetaryObject* getTargetPlanet() const;
  float getDistanceToTargetPlanet();
  float getDistanceToLastPlanet();
  float getRotation();
  const hkvVec2& getHeading() const { return mHeading; }
  void setPositionOverrider(SpaceShipPositionOverrider* overrider) override { mPositionOverrider = overrider; }
  float getPilotingWork() const override { return mPilotingWork; }
  void setPilotingWork(float work) override { mPilotingWork = work; }
  void addPilotingWork(float work) { mPilotingWork += work; }
  OrbitEnteredSignal& orbitEnteredSignal() override { return mOrbitEnteredSignal; }
  OrbitLeftSignal& orbitLeftSignal() override { return mOrbitLeftSignal; }
  TrajectorySignal& trajectoryEndSignal() override { return mTrajectoryEndSignal; }

  // MovingSolarObject: t is an offset in days from the ship time.
  PolarCoordinate getPolarPosition(float t) override;
  PolarCoordinate getPolarVelocity(float t) override;
  PolarMotion getPolarPositionAndVelocity(float t) override;
  hkvVec2 getPosition(float t) override;
  hkvVec2 getOrientation(float t) override;
  bool isInOrbit() override { return mOrbitedPlanet != nullptr; }
  bool isTravelling() override {
    return mMovementState != MovementState::Orbit && mMovementState != MovementState::Drift;
  }
  std::int32_t isSpaceShip() override { return BodyKind::SpaceShip; }
  Trajectory& getTrajectory() override { return mTrajectory; }

  // PlayerShip
  void initFromShipModel(const ShipModel& model, const TaskOwnerContext& owner) override {
    initFromShipModel(model, owner, mHost, mCrewOwner);
  }
  void removeAllRooms() override { mInterior.removeAllRooms(); }
  RoomDestroyedSignal& roomDestroyedRelay() override { return mRoomDestroyedRelay; }
  TaskEnvironment* flightEnvironment() override { return &mInterior.mFlightActivities; }
  TaskEnvironment* fightEnvironment() override { return &mInterior.mFightActivities; }
  TaskEnvironment* stationEnvironment() override;
  void attachToTaskRegistries(PlayerCrewMember& crewMember) override {
    crewMember.setTaskRegistries(&mInterior.mFlightTasks, &mInterior.mFightTasks);
  }
  void setInteriorSpeedFactor(float factor) override { mInterior.mWalkingSpeedFactor = factor; }
  std::int32_t countRoomsOfKind(std::int32_t kind) const override { return countRooms(kind); }
  bool hasIntactRoomOfType(std::int32_t placementClass) const override {
    return mInterior.hasIntactRoomOfType(placementClass);
  }
  ShipInterior& interior() { return mInterior; }
  const ShipInterior& interior() const { return mInterior; }
  const std::vector<RoomShare*>& statBlocks() const { return mStatBlocks; }

  // InteriorOwner
  float supplyShare(ShipSupply::Enum supply) const override;
  bool inSpaceFight() const override;
  std::int32_t crewSlotOf(const SocialMember* member) const override;
  SocialPair* socialPairOf(std::int32_t firstSlot, std::int32_t secondSlot) override;
  void unseatPassengers() override;
  void reseatPassengers() override;
  void moveCrew(Room& oldRoom, Room& newRoom) override;

  // ActivitySupplyShip
  SupplySignal& suppliesSignal(ShipSupply::Enum supply) override {
    return supply == ShipSupply::Medical ? mMedicalSuppliesSignal : mFoodSuppliesSignal;
  }
  void changeSupplies(ShipSupply::Enum supply, float delta) override {
    if (supply == ShipSupply::Medical) changeMedicalSupplies(delta);
    else changeFoodSupplies(delta);
  }

  // The fight's side of the ship (SpaceShipFight.cpp).
  // FightShip
  hkvVec2 fightPosition() override { return getPosition(0.0f); }
  hkvVec2 storedPosition() const override { return mPosition; }
  float fightRotation() override { return getRotation(); }
  bool targetPlanetPosition(hkvVec2& position) override;
  float hull() const override { return mHull; }
  std::int32_t shieldStatus() const override { return mShieldStatus; }
  void updateSystems(float seconds) override;
  float systemValue(std::int32_t system) const override;
  std::int32_t systemState(std::int32_t system) const override;
  std::int32_t ammunitionLeft() const override;
  ShipFightValues fightValues() const override;
  float weaponAccuracy(const Room& room) const override;
  float interiorWidth() const override;
  std::int32_t interiorRows() const override { return mInterior.rows(); }
  std::int32_t columnAt(float x) const override { return mInterior.getColumnAt(x, true); }
  float columnX(std::int32_t column) const override { return mInterior.getColumnX(column); }
  Room* roomAt(std::int32_t column, std::int32_t row) const override { return mInterior.getRoomAt(column, row); }
  void collectRooms(std::vector<Room*>& rooms) const override;
  void collectFightTasks(std::int32_t kind, std::vector<FightTask*>& tasks) const override;
  IntSignal& manouverRequestSignal() override { return mFightCommandSignal; }
  IntSignal& shieldStatusSignal() override { return mShieldStatusSignal; }
  void receiveHacksFrom(FightShip& attacker) override;
  void raiseProjectileHit(const Projectile& projectile, hkvVec2 position) override {
    mProjectileHitSignal.emit(&projectile, position);
  }
  void raiseBlastHit(const Projectile& projectile, hkvVec2 shipCentre, hkvVec2 projectilePosition,
                     float damage) override {
    mBlastHitSignal.emit(&projectile, shipCentre, projectilePosition, damage);
  }
  void raiseRammed(hkvVec2 centre) override { mRammedSignal.emit(centre); }
  void raiseProjectileExpired(const Projectile& projectile, std::int32_t category) override {
    mProjectileExpiredSignal.emit(&projectile, category);
  }
  // Linear motion (movement state 3) `distance` behind the leader along its course, with the
  // leader's velocity: where the enemy of a fight starts.
  void placeBehind(const SpaceShip& leader, float distance);
  // Activation count 0, status down, the status signal raised.
  void dropShield();
  // A working system's value moves by the amount (negative damages); other states ignore it.
  void damageSystem(std::int32_t system, float amount);
  const ShipCombatSystem& combatSystem(std::int32_t system) const;
  ShipCombatSystem& combatSystem(std::int32_t system);
  const std::vector<ShipHacker>& hackers() const { return mHackers; }
  bool hackersChanged() const { return mHackersChanged != 0; }
  void clearHackersChanged() { mHackersChanged = 0; }
  // HackingShip
  void addHacker(std::uint32_t workerId, float skill) override;
  void removeHacker(std::uint32_t workerId) override;
  void updateHacker(HackingMode::Enum mode, std::uint32_t workerId, float efficiency, float dt,
                    TargetSystem::Enum target) override;
  // FightOpponentShip
  std::size_t getRoomCount() const override { return mInterior.rooms().size(); }
  std::int32_t getRoomType(std::size_t n) const override { return mInterior.rooms()[n]->mKind; }

private:
  ShipInterior mInterior;

public:
  // In the order the presentation and the interface expect them.
  IntSignal mFightCommandSignal;
  PlanetSignal mOrbitEnteredSignal;  // docked
  PlanetSignal mShipyardOfferSignal;
  OrbitLeftSignal mOrbitLeftSignal;  // undocked: planet left, destination planet
  TrajectorySignal mTrajectoryStartedSignal;
  TrajectorySignal mTrajectoryEndSignal;
  MovementStateSignal mMovementStateSignal;
  FloatSignal mHullSignal;
  VoidSignal mShipValuesSignal;
  SupplySignal mMedicalSuppliesSignal;
  SupplySignal mFoodSuppliesSignal;
  VoidSignal mAmmunitionSignal;
  RoomSignal mRoomStorageSignal;
  IntSignal mShieldStatusSignal;
  // The fight's ship signals, raised by the arena; positions in arena coordinates.
  Quill::QuillBase::Signal<void (*)(hkvVec2)> mRammedSignal;
  Quill::QuillBase::Signal<void (*)(const Projectile*, hkvVec2)> mProjectileHitSignal;
  Quill::QuillBase::Signal<void (*)(const Projectile*, std::int32_t)> mProjectileExpiredSignal;
  Quill::QuillBase::Signal<void (*)(const Projectile*, hkvVec2, hkvVec2, float)> mBlastHitSignal;
  // Attack hacks: the other ship of a fight applies them to its own systems.
  Quill::QuillBase::Signal<void (*)(std::int32_t, float)> mHackSignal;

  // Connected by the owner to the clock's game-time signal.
  TimeCallback mTimeCallback{1};

private:
  void onInteriorRoomDestroyed(Room* room);
  // The system centre's body at the index; null when there is none.
  PlanetaryObject* systemBody(std::int32_t index) const;
  PolarMotion trajectoryMotionAt(float t);

  void onRoomAdded(Room* room);
  void onRoomRemoved(Room* room);
  void onRoomReplaced(Room* oldRoom, Room* newRoom);
  static bool storesType(const Room& room, std::int32_t type) {
    return room.mWeapon.present() && (type == AllTypes || room.mWeapon.mProjectile.mKind == type);
  }
  std::int32_t countRooms(std::int32_t kind) const;
  void systemStateStep(ShipCombatSystem& system);
  void setSystemTasksSuspended(const ShipCombatSystem& system, bool suspended, float cooldown);

  Quill::QuillBase::Callback<void (*)(std::int32_t, float)> mDamageSystemCallback{0};
  // The fight's view of the interior's fight tasks, kept per task while the task lives.
  mutable std::vector<std::pair<Task*, std::unique_ptr<CrewFightTask>>> mFightTaskViews;

  Quill::QuillBase::Callback<void (*)(Room*)> mRoomAddedCallback{0};
  Quill::QuillBase::Callback<void (*)(Room*)> mRoomRemovedCallback{0};
  Quill::QuillBase::Callback<void (*)(Room*, Room*)> mRoomReplacedCallback{0};

  RoomServices mServices;
  const SpaceShipCatalogue* mCatalogue = nullptr;
  TaskOwnerContext mOwnerContext;
  ShipHost* mHost = nullptr;
  InteriorOwner* mCrewOwner = nullptr;
  const ShipModel* mModel;
  std::uint8_t mInitialised = 0;

  RoomDestroyedSignal mRoomDestroyedRelay;
  Quill::QuillBase::Callback<void (*)(Room*)> mRoomDestroyedCallback{0};

  PolarCoordinate mPolarPosition{1.0f, 0.0f};
  PolarCoordinate mPolarVelocity{1.0f, 0.0f};
  SpaceShipPositionOverrider* mPositionOverrider = nullptr;
  hkvVec2 mPosition{0.0f, 0.0f};
  hkvVec2 mHeading{0.0f, 1.0f};

  float mPrice = 0.0f;
  float mHull = 0.0f;
  float mPilotingWork = 0.0f;
  float mMedicalSupplies = 0.0f;
  float mMaxMedicalSupplies = 0.0f;
  float mFoodSupplies = 0.0f;
  float mMaxFoodSupplies = 0.0f;
  std::int32_t mShieldActivations = 0;
  float mModelValue = 0.0f;
  CatalogueVec2 mModelVector;

  std::int32_t mMovementState = 0;
  double mShipTime = 0.0;
  Trajectory mTrajectory;
  PlanetaryObject* mOrbitedPlanet = nullptr;
  PlanetaryObject* mLastPlanet = nullptr;

  std::uint32_t mModelId = 0;
  std::string mName;
  std::array<std::uint32_t, 3> mColours{};
  std::int32_t mModelInteger = 0;
  float mAcceleration = 0.0f;
  float mCargoCapacity = 0.0f;
  float mMaxHull = 0.0f;
  float mBaseAcceleration = 0.0f;
  float mBaseHull = 0.0f;
  std::uint8_t mInvincible = 0;
  std::int32_t mPassengerSeats = 0;

  std::array<ShipCombatSystem, 3> mSystems;  // navigation, shields, weapons
  std::uint8_t mHackersChanged = 0;
  std::vector<ShipHacker> mHackers;
  std::array<float, 5> mFightValueFactors{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  std::bitset<64> mResearchFlags;

  std::int32_t mShieldStatus = 3;  // 1 up, 3 down
  std::int32_t mAmmunitionCapacity = 0;
  std::array<std::int32_t, AmmunitionTypes> mAmmunition{};
  std::vector<RoomShare*> mStatBlocks;
  Quill::QuillBase::Callback<void (*)()> mStatBlockCallback{0};
};

}  // namespace Quill::FarlaneBase
