#pragma once
// The common base of everything a script drives in the simulation: quests and random events. It
// owns what a script may ask of the game and that must be undone when the script ends (blocked
// cargo, boarded passengers, quest goods, the deadline), the script's own generator, its texts
// and the free values scripts keep between calls. It knows nothing of the script engine: every
// operation that runs script code is left to the concrete host.

#include "framework/NoneValue.h"
#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/world/SolarSystemCoordinate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

class GameWorld;
class PlanetaryObject;

// Start and target of a script, handed to a new quest or event and kept inside it.
struct LuaBaseContext {
  static constexpr std::int32_t NoPlanet = -1;

  GameWorld* world = nullptr;
  std::vector<std::int32_t> affectedCrewMembers;
  std::vector<std::int32_t> affectedRooms;
  // All none means "the current system": the loader fills it in.
  SolarSystemCoordinate startSolarSystem;
  bool interSolar = false;
  bool suspended = false;
  // The outermost ring researched in the start system when the script was made: its planet picks
  // stay within it. The loader reads it from the research unless a saved script brings its own.
  std::int32_t startRingLevel = 0;
  bool savedStartRingLevel = false;
  std::int32_t startPlanet = NoPlanet;
  std::int32_t targetPlanet = NoPlanet;
  SolarSystemCoordinate targetSolarSystem;

  // The planet only while the player is in its system and the script is not suspended.
  PlanetaryObject* getStartingPlanet() const;
  PlanetaryObject* getTargetPlanet() const;
};

struct GoodCondition {
  std::int32_t good = 0;
  std::int32_t amount = 0;
};

struct RingCondition {
  std::int32_t ring = 0;
  SolarSystemCoordinate system;
};

class LuaBase {
public:
  static constexpr double NoDeadline = 999999999.0;
  static constexpr float NoRealTimer = 999999.0f;
  static constexpr std::uint32_t NoCampaignPart = 0xFFFFFFFFu;
  static constexpr std::uint32_t ConstructionSeed = 42;
  static constexpr float DefaultMoodThreshold = 0.3f;
  static constexpr std::int32_t DefaultIllegalCargoValue = 1250;
  static constexpr std::int32_t DefaultCustomsPoints = 15;
  // One bit per kind of condition of the conditional event; a kind without conditions keeps its
  // bit set, so the event may fire when all thirteen are set.
  struct Condition {
    enum Bit : std::uint32_t {
      AtPlanet = 0x1,
      Goods = 0x2,
      FreeCargo = 0x4,
      PassengersLoaded = 0x8,
      FreeSeats = 0x10,
      Activity = 0x20,
      Task = 0x40,
      Skill = 0x80,
      Ring = 0x100,
      Unused = 0x200,
      Smuggle = 0x400,
      SolarSystem = 0x800,
      ResearchedSystem = 0x1000,
    };
  };
  static constexpr std::uint32_t AllConditions = 0x1FFF;

  LuaBase();
  virtual ~LuaBase();
  LuaBase(const LuaBase&) = delete;
  LuaBase& operator=(const LuaBase&) = delete;

  virtual void requireFreeCargoSpace(std::int32_t amount) { mRequiredCargo = amount; }
  virtual bool blockRequiredCargo();
  virtual bool unblockCargoSpace();
  virtual void requireFreePassengerSeats(std::int32_t count) { mRequiredPassengerSeats = count; }
  virtual bool addRequiredPassengers();
  virtual bool addRequiredPassengers2(std::int32_t gender, std::int32_t style, std::int32_t type);
  virtual bool addRequiredPassengers3(std::int32_t males, std::int32_t females, std::int32_t style, std::int32_t type);
  virtual bool removeAddedPassengers();
  virtual void blockIllegalCargo1(const char* name, std::int32_t amount);
  virtual void blockIllegalCargo2(const char* name, std::int32_t amount, std::int32_t value);
  virtual void blockIllegalCargo3(const char* name, std::int32_t amount, std::int32_t extraFine,
                                  std::int32_t customsPoints, std::int32_t value);
  virtual void freeIllegalCargo();
  virtual std::int32_t getUniqueLuaScriptID() const { return mUniqueLuaScriptID; }
  // a + next value mod (b - a + 1), unsigned; the script side refuses b < a before calling.
  virtual std::int32_t getRandomNumber(std::uint32_t a, std::uint32_t b);
  virtual float getRandomFloat(float a, float b);
  virtual float getRemainingTimeToEvent() const { return mRemainingTimeToEvent; }
  virtual std::string getStartingPlanetName() const;
  virtual std::string getTargetPlanetName() const;
  virtual bool isAtInitSolarSystem() const;
  virtual std::string getInitSystemName() const;
  virtual bool isInterSolar() const { return mContext.interSolar; }
  virtual bool isSuspended() const { return mContext.suspended; }
  virtual void setInterSolar(bool value) { mContext.interSolar = value; }
  virtual void setName(const char* text) { mName = text ? text : ""; }
  virtual void setDescription(const char* text) { mDescription = text ? text : ""; }
  virtual void setInterstellarDescription(const char* text);
  virtual void setPassengerMoodThreshold(float value) { mPassengerMoodThreshold = value; }
  virtual void clearConditionalEvent();
  virtual void setUniqueLuaScriptID(std::int32_t id) { mUniqueLuaScriptID = id; }
  virtual bool areRequirementsValid() const { return !mRequirementsInvalid; }
  virtual std::int32_t getRequiredCargoAmount() const { return mRequiredCargo; }
  virtual std::int32_t getRequiredPassengerSeats() const { return mRequiredPassengerSeats; }
  virtual const std::string& getName() const { return mName; }
  virtual const std::string& getDescription() const { return mDescription; }
  virtual const std::string& getInterstellarDescription() const { return mInterstellarDescription; }
  virtual bool isInterSolarOrSuspended() const { return isInterSolar() || isSuspended(); }
  virtual SolarSystemCoordinate getInitSolarSystem() const { return mContext.startSolarSystem; }
  virtual float roundToOneDecimal(double x) const;
  virtual void initScriptRequirements() = 0;
  virtual void initScriptBaseValues() = 0;
  virtual void kickOffScript() = 0;
  virtual void reloadScript() = 0;
  virtual void lowPassengerMood() = 0;
  virtual void updateTimer(double gameTime);
  virtual void updateRealTimer(float realSeconds);
  virtual void setDeadline(double duration, double now);
  virtual void timedEvent() = 0;
  virtual void timedEventRemainingChanged() = 0;
  virtual void realTimedEvent() = 0;
  virtual void finish() = 0;
  virtual void connectSignals() = 0;
  virtual void suspend() = 0;
  virtual void resume() = 0;
  virtual void cleanUp();

  // What the script interfaces offer beside the operations above.
  void setTimer(double duration);
  void clearTimer() { mDeadline = NoDeadline; }
  void setRealTimer(float seconds);
  void clearRealTimer() { mRealTimer = NoRealTimer; }
  bool areAllConditionsFullfilled() const;
  // Arms the end of the script for the start of the next clock update (once however often asked).
  void finishOnNextUpdate();
  GameWorld* world() const { return mContext.world; }
  std::int32_t freeCargoSpace() const;
  std::int32_t freePassengerSeats() const;

  // The script interfaces read and write these directly.
  QuillBase::Callback<void (*)(double)> mDeadlineCallback;
  QuillBase::Callback<void (*)(float)> mRealTimerCallback;
  QuillBase::Callback<void (*)()> mFinishCallback;
  bool mRequirementsInvalid = false;
  std::int32_t mUniqueLuaScriptID = 0;
  float mPassengerMoodThreshold = DefaultMoodThreshold;
  float mRemainingTimeToEvent = 0.0f;
  bool mInterstellarDescriptionSet = false;
  bool mPendingRealTimedEvent = false;
  bool mPendingActivityCheck = false;
  bool mPendingSkillCheck = false;
  bool mPendingGoodsCheck = false;
  bool mPendingRingCheck = false;
  bool mPendingSeatsCheck = false;
  bool mPendingSolarSystemCheck = false;
  bool mPendingTaskCheck = false;
  bool mPendingPassengerCheck = false;
  bool mConditionalEventActive = false;
  bool mInConditionalEvent = false;
  std::int32_t mRequiredFreeCargo = 0;
  std::vector<GoodCondition> mGoodConditions;
  std::vector<std::int32_t> mPlanetConditions;
  std::vector<std::int32_t> mSolarSystemConditions;
  std::vector<std::int32_t> mActivityConditions;
  std::vector<std::int32_t> mSmuggleConditions;
  std::vector<std::int32_t> mTaskConditions;
  std::vector<std::int32_t> mSkillConditions;
  std::vector<RingCondition> mRingConditions;
  std::vector<std::int32_t> mResearchedSystemConditions;
  std::int32_t mRequiredPassengersLoaded = 0;
  std::int32_t mRequiredFreeSeats = 0;
  std::uint32_t mConditionMask = AllConditions;
  std::uint32_t mLuaStep = 0;
  std::uint32_t mCampaignPart = NoCampaignPart;
  std::int32_t mCustomInt1 = 0;
  std::int32_t mCustomInt2 = 0;
  std::int32_t mCustomInt3 = 0;
  double mCustomDouble1 = 0.0;
  double mCustomDouble2 = 0.0;
  double mCustomDouble3 = 0.0;
  std::string mName;
  std::string mDescription;
  std::string mInterstellarDescription;
  double mDeadline = NoDeadline;
  float mRealTimer = NoRealTimer;
  std::uint32_t mSeed = 0;
  std::int32_t mRequiredCargo = 0;
  std::int32_t mBlockedCargo = 0;
  std::int32_t mRequiredPassengerSeats = 0;
  std::int32_t mAddedPassengers = 0;
  QuillBase::QuillRandom mRandom{ConstructionSeed};
  LuaBaseContext mContext;

private:
  void addQuestGoods(const char* name, std::int32_t amount, std::int32_t value, std::int32_t extraFine,
                     std::int32_t customsPoints);
  bool passengerSeatsFit() const;
};

}  // namespace Quill::FarlaneBase
