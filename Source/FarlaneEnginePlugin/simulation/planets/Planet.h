#pragma once
// A body of the active solar system: the centre (the sun), a planet on a circular orbit about its
// parent, or a moon of such a planet. Bodies form a tree rooted at the sun; each owns its children.
// A body advances with the clock once per game hour and answers the moving-body queries for any
// time offset in between.

#include "framework/ExactAnswer.h"
#include "framework/NoneValue.h"
#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/SpaceStationEnvironment.h"
#include "simulation/planets/CustomsScan.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/PlanetEconomyHost.h"
#include "simulation/ships/MovingSolarObject.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/world/BulletinBoard.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace OrvantaPB {
class Planet;
}

namespace Quill::QuillBase {
class LocaDatabase;
}

namespace Quill::FarlaneBase {

class EconomyTables;
class PlanetTrait;
class TradingStation;

struct MusicType {
  enum Enum : std::int32_t {
    NeutralMusic = 0,
    AgricultureMusic = 1,
    HighTechMusic = 2,
    PiratesMusic = 3,
    WellnessMusic = 4
  };
};

struct RoomType;
struct ShipModel;

// What the shipyard trait gives a planet: the room types and ship models it sells. Offers point
// into the world's ship catalogue.
class Shipyard {
public:
  static constexpr std::int32_t RoomStock = 10;

  struct RoomOffer {
    const RoomType* roomType = nullptr;
    float priceFactor = 1.0f;
    std::int32_t stock = RoomStock;
  };
  struct ShipOffer {
    const ShipModel* shipModel = nullptr;
    float priceFactor = 1.0f;
    std::int32_t count = 1;
  };

  // One offer per room kind: nothing when the kind is offered already, or for a null type.
  void addRoomTypeOffer(const RoomType* roomType, float priceFactor);
  // Nothing when the model is offered already, or for a null model.
  void addShipModelOffer(const ShipModel* shipModel, float priceFactor);
  // Research replaced a room kind's variant: the kind's offer shows the new type, restocked.
  void updateRoomTypeOffer(const RoomType* roomType, float priceFactor);

  const std::vector<RoomOffer>& roomOffers() const { return mRoomOffers; }
  const std::vector<ShipOffer>& shipOffers() const { return mShipOffers; }

  float mPriceFactor = 1.0f;

private:
  std::vector<RoomOffer> mRoomOffers;
  std::vector<ShipOffer> mShipOffers;
};

class PlanetaryObject : public MovingSolarObject, public PlanetEconomyHost {
public:
  using UpdateCallback = QuillBase::Callback<void (*)(double)>;
  using UpdateSignal = QuillBase::Signal<void (*)(double)>;

  static constexpr std::size_t MusicSlots = 6;
  static constexpr double NoBan = QuillBase::None;
  static constexpr std::uint8_t RootDepth = 50;
  static constexpr std::size_t SkillCount = 8;

  PlanetaryObject(PlanetaryObject* parent, float orbitRadius, float orbitalPeriod,
                  float startAngle, const std::string& name, const std::string& description,
                  float displaySize, float spinPeriod, std::uint32_t seed);
  ~PlanetaryObject() override;
  PlanetaryObject(const PlanetaryObject&) = delete;
  PlanetaryObject& operator=(const PlanetaryObject&) = delete;

  PlanetaryObject* createChild(float orbitRadius, float orbitalPeriod, float startAngle,
                               const std::string& name, const std::string& description,
                               float displaySize, float spinPeriod, std::uint32_t seed);
  void destroyChildren();
  // Connects this body and then its whole subtree, parents before their children.
  void connectUpdate(UpdateSignal& signal);

  void update(double gameTime);
  hkvVec2 calculatePosition(double gameTime) const;
  float getSpinAngle(double gameTime) const;
  const hkvVec2& getPosition() const { return mPosition; }
  void updateBan(double gameTime);
  void addMusicType(MusicType::Enum theme);

  // The economy's view of this body.
  TradingStation* tradingStation() override { return mTradingStation; }
  void addMusicType(std::int32_t theme) override {
    addMusicType(static_cast<MusicType::Enum>(theme));
  }
  // The traits' applicant count is the job board's target count.
  std::int32_t applicantCount() const override { return mJobBoard.targetCount(); }
  void setApplicantCount(std::int32_t count) override { mJobBoard.setTargetCount(count); }
  void setSkillWeight(std::int32_t skill, float weight) override;
  void createShipyard() override;
  void startTraitProduction() override;

  // The economy owns the station; the body only points to it and makes itself its planet.
  void setTradingStation(TradingStation* station);
  // Creates the trait from its definition, applies it to this body and keeps it. Null (and a log
  // line) for a trait the tables do not know.
  PlanetTrait* addTrait(const EconomyTables& tables, std::int32_t trait);
  std::size_t getTraitCount() const { return mTraits.size(); }
  PlanetTrait* getTrait(std::size_t n) const {
    return n < mTraits.size() ? mTraits[n].get() : nullptr;
  }
  Shipyard* getShipyard() const { return mShipyard.get(); }
  BulletinBoard& getBulletinBoard() { return mBulletinBoard; }
  const BulletinBoard& getBulletinBoard() const { return mBulletinBoard; }
  float getSkillWeight(std::size_t skill) const { return mJobBoard.skillWeight(static_cast<std::int32_t>(skill)); }
  EmploymentOffice& getJobBoard() { return mJobBoard; }
  const EmploymentOffice& getJobBoard() const { return mJobBoard; }
  bool isCataport() const;
  // The generator builds one of the two: the station's places, or the cataport's on the system's
  // first body.
  SpaceStationEnvironment& getStationEnvironment() { return mStationEnvironment; }
  SpaceStationEnvironment& getCataportEnvironment() { return mCataportEnvironment; }
  // Where a docked crew finds its activities: the station's places when built, else the
  // cataport's when built; null when the body offers none.
  TaskEnvironment* offeredTaskEnvironment();
  // The developers' overview block of this body: its market and its traits' production record at
  // the world's game time. Names come out empty without a localisation database.
  void info(std::ostream& out, const EconomyTables& tables, QuillBase::LocaDatabase* loca,
            double gameTime) const;
  void save(OrvantaPB::Planet& out) const;
  void load(const OrvantaPB::Planet& in);
  // False when the saved state has a market or a mission board this body lacks: it was saved
  // from another body.
  bool mayHold(const OrvantaPB::Planet& in) const;

  // Moving-body queries; t is an offset in days from the body's current time.
  PolarCoordinate getPolarPosition(float t) override;
  PolarCoordinate getPolarVelocity(float t) override;
  PolarMotion getPolarPositionAndVelocity(float t) override;
  hkvVec2 getPosition(float t) override;
  hkvVec2 getOrientation(float t) override;
  bool isInOrbit() override { return true; }
  bool isTravelling() override { return false; }
  Trajectory& getTrajectory() override;
  std::int32_t isSpaceShip() override { return BodyKind::PlanetaryObject; }

  PlanetaryObject* getParent() const { return mParent; }
  std::int32_t getIndex() const { return mIndex; }
  std::size_t getChildCount() const { return mChildren.size(); }
  // Null when n is not below the child count.
  PlanetaryObject* getChild(std::size_t n) const {
    return n < mChildren.size() ? mChildren[n] : nullptr;
  }
  std::uint8_t getDepth() const { return mDepth; }
  std::uint32_t getSeed() const { return mSeed; }
  const std::string& getName() const { return mName; }
  const std::string& getDescription() const { return mDescription; }
  void setDescription(const std::string& description) { mDescription = description; }
  float getOrbitRadius() const { return mOrbitRadius; }
  float getOrbitalPeriod() const { return mOrbitalPeriod; }
  float getAngularSpeed() const { return mAngularSpeed; }
  float getStartAngle() const { return mStartAngle; }
  float getCurrentAngle() const { return mCurrentAngle; }
  float getOrbitalSpeed() const { return mOrbitalSpeed; }
  const hkvVec2& getOrbitalVelocity() const { return mOrbitalVelocity; }
  float getDisplaySize() const { return mDisplaySize; }
  double getCurrentTime() const { return mCurrentTime; }
  double getRemainingBan() const { return mRemainingBan; }
  void setRemainingBan(double days) { mRemainingBan = days; }
  double getBanClockTime() const { return mBanClockTime; }

  MusicType::Enum mMusicThemes[MusicSlots] = {};
  // Seeded with the body's seed; the smuggling screen sets the docking ban from it.
  CustomsScan mCustomsScan;
  QuillBase::Signal<void (*)()> mBanEndedSignal;

private:
  PlanetaryObject* mParent = nullptr;
  std::int32_t mIndex = 0;

public:
  std::int32_t mRingIndex = 0;

private:
  std::vector<PlanetaryObject*> mChildren;

public:
  QuillBase::QuillRandom mRandom;

private:
  EmploymentOffice mJobBoard;
  std::unique_ptr<Shipyard> mShipyard;
  TradingStation* mTradingStation = nullptr;  // owned by the economy
  std::vector<std::unique_ptr<PlanetTrait>> mTraits;  // in the order they were applied
  BulletinBoard mBulletinBoard;
  SpaceStationEnvironment mStationEnvironment;
  SpaceStationEnvironment mCataportEnvironment;

  std::uint32_t mSeed = 0;

  hkvVec2 mPosition;
  hkvVec2 mOrbitalVelocity;
  float mCurrentAngle = 0.0f;
  float mStartAngle = 0.0f;
  float mAngularSpeed = 0.0f;
  float mOrbitRadius = 0.0f;
  float mOrbitalSpeed = 0.0f;
  float mOrbitalPeriod = 0.0f;
  float mSpinAngle = 0.0f;
  float mDisplaySize = 0.0f;
  float mSpinSpeed = 0.0f;

public:
  float mEconomyValue = 0.0f;

private:
  double mCurrentTime = 0.0;

  // The body's own place about its centre. In a frame the body's update, the ships in its orbit,
  // its moons and its presentation ask for the same time, and the orbit never changes, so the last
  // sine and cosine are kept by their exact arguments.
  struct OrbitPoint {
    float angle = 0.0f;  // in [0, 2π)
    hkvVec2 offset;
  };
  const OrbitPoint& orbitPointAt(double gameTime) const;
  mutable QuillBase::ExactAnswer<OrbitPoint, double> mOrbitPoint;
  mutable QuillBase::ExactAnswer<hkvVec2, float, float> mOffsetAhead;  // by current angle and offset

  std::string mName;
  std::string mDescription;

public:
  bool mExplored = false;  // rebuilt from generation and research, never saved

private:
  std::uint8_t mDepth = RootDepth;
  double mBanClockTime = 0.0;
  double mRemainingBan = 0.0;
  // The customs scan follows here once it exists.
  UpdateCallback mUpdateCallback;
  UpdateSignal* mUpdateSignal = nullptr;  // the signal the tree's callbacks are connected to
};

}  // namespace Quill::FarlaneBase
