#pragma once
// The player's state in one game: money, the cargo hold, and the ship it commands. Every change of
// money carries a reason, which the finance log records through mMoneyChangedSignal.

#include "framework/LoadResult.h"
#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "framework/TransactionType.h"
#include "simulation/crew/Passenger.h"
#include "simulation/crew/TaskOwnerContext.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/crew/NeedEffect.h"
#include "simulation/world/CrewRelationships.h"
#include "simulation/world/PlayerCrewMember.h"
#include "simulation/world/PlayerShip.h"
#include "simulation/world/TooltipRegistry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvantaPB {
class Player;
}

namespace Quill::FarlaneBase {

class Passenger;
class PlanetaryObject;
class PopupQueue;
class RandomEvent;
class SolarTraveller;
class SpaceShipCatalogue;
class Trajectory;
class CustomsScan;
struct CustomsEffect;
struct LoanOffer;
struct ShipModel;

struct PlayerLoan {
  std::int32_t loanType = 0;  // LoanType
  float dueTime = 0.0f;       // game days
};

struct CargoPacket {
  std::int32_t good = TempTradingGood::None;
  std::int32_t amount = 0;
  float totalPrice = 0.0f;  // what was paid for the units now in the packet

  float averagePrice() const { return amount != 0 ? totalPrice / static_cast<float>(amount) : 0.0f; }
};

// One of the first three entries of the weapon table: the ammunition type it fires and how many
// units one batch holds.
struct WeaponAmmunition {
  std::int32_t type = 0;
  std::int32_t batch = 1;
};

// Smuggling goods a quest script put aboard; customs scans them like illegal cargo until the
// script frees them.
struct QuestGoodsEntry {
  std::uint32_t ownerScriptId = 0;
  std::string name;
  std::int32_t amount = 0;
  float unitValue = 0.0f;
  float fine = 0.0f;
  float banDays = 0.0f;
};

// What the player uses of its world.
struct PlayerWorld {
  PopupQueue* popups = nullptr;
  TextLookup localizedText;
  const SpaceShipCatalogue* catalogue = nullptr;
  QuillBase::Delegate<void (*)(std::int32_t)> achievementEvent;
  QuillBase::Delegate<void (*)(std::int32_t, std::int32_t)> achievementEventWithValue;
  std::array<WeaponAmmunition, 3> weaponAmmunition{{{0, 1}, {1, 1}, {2, 1}}};
  QuillBase::Delegate<double (*)()> gameTime;  // the clock's game time in days
  // The crew-member objects of the eight slots; they outlive the player.
  std::array<PlayerCrewMember*, CrewSlotCount> crew{};
  // Level, traits and social side of a slot's crew member, for the relationships.
  RelationshipProfileLookup relationshipProfiles;
  // The world's solar traveller of that id, of that owner kind first (-1: any); null when none.
  QuillBase::Delegate<SolarTraveller* (*)(std::uint32_t, std::int32_t)> findSolarTraveller;
};

// What the flight bookkeeping asks of the player's crew, which the crew code answers: the crew's
// average of a skill over the shift plan's tasks, and whether a living crew member has the
// piloting task in its shift plan. Unbound, nobody pilots.
struct PlayerFlightCrew {
  QuillBase::Delegate<float (*)(std::int32_t)> taskSkillAverage;
  QuillBase::Delegate<bool (*)()> pilotOnShiftPlan;
};

class Player {
public:
  using CargoList = std::vector<CargoPacket>;
  using QuestList = std::vector<std::unique_ptr<PlayerQuest>>;
  using RandomEventList = std::vector<std::unique_ptr<RandomEvent>>;
  using CrewSignal = QuillBase::Signal<void (*)(std::int32_t, PlayerCrewMember*)>;
  using PlainSignal = QuillBase::Signal<void (*)()>;
  using PassengerSignal = QuillBase::Signal<void (*)(Passenger*)>;

  static constexpr std::size_t ReservedCargoPackets = 16;
  static constexpr std::uint32_t RandomSeed = 1234;
  // Achievement events.
  static constexpr std::int32_t CrewMemberHiredEvent = 0;
  static constexpr std::int32_t CrewMemberPromotedEvent = 1;
  static constexpr std::int32_t ShipBoughtEvent = 7;
  static constexpr std::int32_t MoneyChangedEvent = 16;
  // Texts of the capacity-loss popups.
  static constexpr std::int32_t CargoLostTitleText = 3673;
  static constexpr std::int32_t CargoLostText = 3672;
  static constexpr std::int32_t CargoLostButtonText = 5065;
  static constexpr std::int32_t AmmunitionLostTitleText = 3676;
  static constexpr std::int32_t AmmunitionLostText = 3675;
  static constexpr std::int32_t AmmunitionLostButtonText = 3677;
  static constexpr std::int32_t StationModifierText = 3666;
  // The quit popup's message by gender (0, 1, other), its button and title.
  static constexpr std::int32_t CrewQuitTexts[3] = {3667, 3668, 3669};
  static constexpr std::int32_t CrewQuitButtonText = 3670;
  static constexpr std::int32_t CrewQuitTitleText = 3671;
  static constexpr std::int32_t CrewSlotCount = FarlaneBase::CrewSlotCount;
  static constexpr float StationMoralePerDay = 0.5f;

  Player(PlayerShip& ship, const PlayerWorld& world, float initialMoney = 0.0f);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  float getMoney() const { return mMoney; }
  // Never refuses: the money may go negative; the screens check what the player can afford.
  void addMoney(float amount, TransactionType::Enum reason);

  std::int32_t getFreeCargoSpace() const;
  std::int32_t getUsedCargoSpace() const;
  float getCargoValue(std::int32_t good) const;
  // With `free` the packet still carries its value but no money changes.
  bool addCargo(std::int32_t good, std::int32_t amount, float unitPrice, bool free);
  bool removeCargo(std::int32_t good, std::int32_t amount, float unitPrice);
  bool dumpCargo(std::int32_t good, std::int32_t amount);
  const CargoList& getCargo() const { return mCargo; }
  const CargoPacket* findCargo(std::int32_t good) const;
  // The hold as the station's merchant list reads it.
  std::vector<CargoLotView> getCargoLots() const;
  std::int32_t getBlockedCargoSpace() const { return mBlockedCargoSpace; }
  void setBlockedCargoSpace(std::int32_t units) { mBlockedCargoSpace = units; }

  float getShipModelValue(const ShipModel& model) const;
  void buyShip(const ShipModel& model, bool pay);
  void sellShip();
  void buyAmmo(std::int32_t packs, std::int32_t type, std::int32_t unitsPerPack, std::int32_t pricePerPack);
  // After a room was destroyed: brings cargo, passengers and ammunition back within the capacities.
  void onShipCapacityChanged(std::int32_t ignored);

  // Hires into the first free slot; null when all eight are taken.
  PlayerCrewMember* employCrewMember(const CharacterProfile& profile);
  void fireCrewMemberInSlot(std::int32_t slot);
  // A crew member that left after its strike; the player is told with a popup.
  void onCrewMemberQuit(PlayerCrewMember* crewMember);
  // A dead crew member keeps its slot (and its wage) until it is fired.
  void onCrewMemberDied(PlayerCrewMember* crewMember);
  void onCrewMemberPromoted(PlayerCrewMember* crewMember);
  void updateCrewMemberIndices();
  PlayerCrewMember* findCrewMember(std::uint32_t uniqueId) const;
  PlayerCrewMember* getCrewMember(std::int32_t slot) const;
  std::int32_t getNumberOfCrewMembers() const;
  std::int32_t getNumberOfLivingCrewMembers() const;
  const std::vector<std::int32_t>& getEmployedSlots() const { return mEmployedSlots; }
  std::uint32_t getLastCrewUniqueId() const { return mLastCrewUniqueId; }
  // Takes the crew off the ship for a ship change, and puts it back aboard the new one.
  void setCrewAttachedToShip(bool attach);
  void setTaskEnvironment(std::uint32_t environment);
  TaskEnvironment* getCurrentTaskEnvironment();
  void addModificator(MoodModifier* modifier);
  void removeModificator(MoodModifier* modifier);
  const std::vector<MoodModifier*>& getMoodModifiers() const { return mMoodModifiers; }
  const MoodModifier& getStationMoodModifier() const { return mStationMoodModifier; }

  // Crew relationships (PlayerCrewRelationships.cpp). Every ten game minutes they move by 1/144
  // day, standing still while the ship is in orbit.
  void updateRelationships(float days) { mRelationships.update(days, mShip.getMovementState() == 0); }
  CrewRelationship* findRelationship(const PlayerCrewMember* a, const PlayerCrewMember* b) const {
    return mRelationships.find(a, b);
  }
  CrewRelationship* getRelationship(std::int32_t slotA, std::int32_t slotB) const;
  float getRelationshipCompatibility(PlayerCrewMember* a, PlayerCrewMember* b) const {
    return mRelationships.compatibility(a, b);
  }
  const CrewRelationships& relationships() const { return mRelationships; }
  // After the crew is loaded: the records of the living crew with their saved values.
  void loadRelationships(const OrvantaPB::Player& message);
  // The crew side of the ship's interior: socializing pairs by crew slot.
  std::int32_t crewSlotOfSocialMember(const SocialMember* member) const;
  SocialPair* socialPairOf(std::int32_t slotA, std::int32_t slotB) { return getRelationship(slotA, slotB); }
  // Scripts: fires up to `count` crew members from a random place in the crew list on, the rest
  // by random picks; returns how many left.
  std::int32_t fireCrew(std::int32_t count);

  // At most one running loan per lender; the finance screen asks canTakeLoan before takeLoan.
  bool canTakeLoan(const LoanOffer& offer) const;
  void takeLoan(const LoanOffer& offer);
  void repayLoan(const LoanOffer& offer);
  bool hasLoan(std::int32_t loanType) const;
  float getLoanRemainingTime(std::int32_t loanType) const;
  const std::vector<PlayerLoan>& getLoans() const { return mLoans; }
  // Every hour: the daily wages once the payday has passed, and each overdue loan raises
  // mLoanDueSignal again until it is repaid.
  void onHourTick(double now);

  // Accepts a quest; the player owns it from now on.
  void addQuest(std::unique_ptr<PlayerQuest> quest);
  void emitQuestsChanged();
  const QuestList& getQuests() const { return mQuests; }
  // Takes a random event the scheduler started (state 1); the player owns it from now on.
  void addRandomEvent(std::unique_ptr<RandomEvent> event);
  void emitRandomEventsChanged();
  const RandomEventList& getRandomEvents() const { return mRandomEvents; }
  // The world's load replaces both lists with the rebuilt quests and events, in their saved states.
  void clearQuestsAndEvents();
  void restoreQuest(std::unique_ptr<PlayerQuest> quest) { mQuests.push_back(std::move(quest)); }
  void restoreRandomEvent(std::unique_ptr<RandomEvent> event);

  // Customs: the best hackers, at most one per hacking room and seven in all, each counted with
  // the square of its skill; each listed effect shows half of that.
  void collectHackingEffects(std::vector<CustomsEffect>& effects, float& total) const;
  float getHackingStrength() const;
  void removeQuestGoods(std::uint32_t ownerScriptId);
  float getQuestGoodsValue() const;  // amount x unit value over all entries
  float getQuestGoodsBanDays() const;
  float getQuestGoodsFine() const;
  // Readies a planet's scan for this visit: the hold's illegal goods (market value), the quest
  // goods with their fines and ban days, and the crew's hacking strength.
  void prepareCustomsScan(CustomsScan& scan, bool evasionBonus, float illegalCargoValue) const;

  // Passengers (PlayerPassengers.cpp). The player owns them: one removed by its script leaves
  // the ship and is destroyed after the removed signal.
  struct PassengerStates {
    enum Enum : std::int32_t { Travelling = 0, AtStation = 2, None = static_cast<std::int32_t>(QuillBase::None) };
  };
  using PassengerList = std::vector<std::unique_ptr<Passenger>>;
  void bindPassengerServices(const PassengerServices& services) { mPassengerServices = services; }
  std::int32_t getNumberOfPassengers() const { return static_cast<std::int32_t>(mPassengers.size()); }
  std::int32_t getFreePassengerSeats() const { return mShip.getPassengerSeats() - getNumberOfPassengers(); }
  bool hasFreePassengerSeats(std::int32_t count) const { return getFreePassengerSeats() >= count; }
  bool hasPassengersOnBoard(std::int32_t count) const { return getNumberOfPassengers() >= count; }
  const PassengerList& getPassengers() const { return mPassengers; }
  bool addPassengers(std::int32_t count, std::uint32_t ownerScriptId);
  bool addStyledPassengers(std::int32_t count, std::uint32_t style, std::uint32_t ownerScriptId, std::uint32_t type,
                           std::uint32_t gender);
  // False, boarding nobody, when no seat is free.
  bool addPassenger(std::unique_ptr<Passenger> passenger);
  // count 0: all of the owner's passengers.
  bool removePassengers(std::uint32_t ownerScriptId, std::int32_t count);
  // needId -1: any passenger of the owner.
  void getPassengersOfQuest(std::vector<Passenger*>& result, std::uint32_t ownerScriptId,
                            std::int32_t needId) const;
  bool randomizePassengerNeeds(std::uint32_t ownerScriptId, float min, float max, std::int32_t count);
  bool increasePassengerNeed(std::uint32_t ownerScriptId, std::uint32_t needId, float min, float max,
                             std::int32_t count);
  bool decreasePassengerMood(std::uint32_t ownerScriptId, float min, float max, std::int32_t count);
  // The owner's mean mood; 0 when it has no passengers.
  float getPassengerMoodValue(std::uint32_t ownerScriptId) const;
  void setPassengerState(std::int32_t state);
  // After rooms were rebuilt: seated again where the ship is, as hungry as they were.
  void reseatPassengers();
  void reTriggerPassengerSignals();
  void reTriggerPassengerMovementState();
  void savePassengers(OrvantaPB::Player& message) const;
  // The saved passengers, after the scripts were restored: when the saved ones outnumber what the
  // restored scripts booked, only those of a restored script come back. Then the saved state.
  void loadPassengers(const OrvantaPB::Player& message, std::uint32_t saveVersion,
                      const std::vector<std::uint32_t>& restoredScriptIds, std::int32_t restoredPassengerCount);
  std::int32_t getUniformColour() const { return mUniformColour; }
  void setUniformColour(std::int32_t colour) { mUniformColour = colour; }
  std::uint32_t getLastUniqueScriptId() const { return mLastUniqueScriptId; }
  void setLastUniqueScriptId(std::uint32_t id) { mLastUniqueScriptId = id; }
  double getNextPayday() const { return mNextPayday; }
  std::uint32_t getTaskEnvironmentKind() const { return mTaskEnvironment; }
  std::int32_t getPassengerState() const { return mPassengerState; }
  PlayerShip& ship() { return mShip; }
  const TaskOwnerContext& context() const { return mContext; }
  QuillBase::QuillRandom& random() { return mRandom; }

  // Money, cargo, the ship and the values held beside them; crew, scripts, passengers and
  // research are written by their own owners into the same record.
  void save(OrvantaPB::Player& message) const;
  // A record the ship refuses is refused whole, before anything changes.
  QuillBase::LoadResult load(const OrvantaPB::Player& message);

  // Flight.
  static constexpr std::int32_t PilotingSkill = 2;
  static constexpr float NewFlightPilotingEfficiency = 0.5f;
  // No re-planning this close to the arrival (days).
  static constexpr float ReplanCutoffDays = 2.0f;
  void bindFlightCrew(const PlayerFlightCrew& crew) { mFlightCrew = crew; }
  // Hands the trajectory to the ship and sets the piloting work the flight needs.
  void startFlight(bool flag, const Trajectory& trajectory);
  // Re-plans the flight when the crew's piloting falls behind or runs ahead of the plan.
  void checkCurrentTrajectory();
  // Whether the flight still ends where its traveller target will be by then.
  bool flightMeetsTarget(const Trajectory& flight);
  // The shift change's part for the flight: while on a trajectory, checkCurrentTrajectory.
  void checkTrajectoryOnShift();
  void onOrbitEntered(PlanetaryObject* planet);
  void onOrbitLeft(PlanetaryObject* left, PlanetaryObject* destination);
  void returnFromStoredFight();
  void driftOffUnflyableCourse();
  void onTrajectoryFinished(Trajectory* trajectory);
  // Connects the docking handlers to the ship (the game manager, once the system exists).
  void connectShipOrbitSignals();
  SolarTraveller* getDestinationTraveller();
  // Once a loaded game's traders, pirates and quests are back: the pursued traveller is the flight's target again.
  void relinkPursuedTraveller();
  // What a normal departure needs, as reasons in this order: 1 no intact cockpit, 0 no intact
  // engine, 2 nobody to pilot. True when nothing is missing; missing may be null.
  bool checkTravelRequirements(std::vector<std::int32_t>* missing) const;
  struct TravelRequirement {
    enum Enum : std::int32_t { Engine = 0, Cockpit = 1, Pilot = 2 };
  };
  // The scripts' request for a pirate attack: granted only while the ship is under way.
  bool triggerSpaceFight();
  float getRequiredPilotingWork() const { return mRequiredPilotingWork; }
  float getFlightPilotingEfficiency() const { return mPilotingEfficiency; }
  // The acceleration share a flight gets from a piloting skill; -1 asks the crew's average.
  float getPilotingEfficiency(float skill) const { return pilotingEfficiencyFor(skill); }

private:
  std::string localizedText(std::int32_t id) const;  // copied: look-ups reuse their buffers
  void postCapacityPopup(std::int32_t titleText, std::int32_t messageText, std::int32_t buttonText);
  std::int32_t packetUnits() const;
  CargoList::iterator findPacket(std::int32_t good);
  std::vector<PlayerLoan>::const_iterator findLoan(std::int32_t loanType) const;
  bool takeCargo(std::int32_t good, std::int32_t amount);
  void shedCargo();
  void shedPassengers();
  void shedAmmunition();
  std::int32_t ammunitionOnBoard() const;
  std::int32_t slotOf(const PlayerCrewMember* crewMember) const;
  void wireCrewMember(PlayerCrewMember& crewMember);
  void leave(std::int32_t slot);
  void initFlight();
  void saveFlight(OrvantaPB::Player& message) const;
  void loadFlightFields(const OrvantaPB::Player& message);
  float pilotingSkillAverage() const;
  float pilotingEfficiencyFor(float skill) const;

  PlayerShip& mShip;  // the ship part of the player's state
  PlayerWorld mWorld;

public:
  QuillBase::Signal<void (*)(const CargoList*)> mCargoChangedSignal;
  PassengerSignal mPassengerAddedSignal;
  PassengerSignal mPassengerRemovedSignal;
  PlainSignal mChangedSignal;
  CrewSignal mCrewMemberHiredSignal;
  CrewSignal mCrewMemberFiredSignal;
  CrewSignal mCrewMemberDiedSignal;
  CrewSignal mCrewMemberPromotedSignal;
  QuillBase::Signal<void (*)(float, int)> mMoneyChangedSignal;  // amount, TransactionType
  QuillBase::Signal<void (*)(const QuestList*)> mQuestsChangedSignal;
  QuillBase::Signal<void (*)(const RandomEventList*)> mRandomEventsChangedSignal;
  QuillBase::Signal<void (*)(PlayerCrewMember*)> mCrewMemberPromotableSignal;
  QuillBase::Signal<void (*)(std::int32_t, std::uint32_t, std::uint32_t)> mCrewNeedLevelSignal;  // slot, need, level
  QuillBase::Signal<void (*)(std::int32_t)> mTaskEnvironmentChangedSignal;
  QuillBase::Signal<void (*)(bool)> mPassengerStateChangedSignal;  // true: travelling
  PlainSignal mPirateSpawnSignal;
  PlainSignal mSpaceFightEndedSignal;
  QuillBase::Signal<void (*)(SolarTraveller*)> mTravellerReachedSignal;
  PlainSignal mCustomsCaughtSignal;
  PlainSignal mSmuggleSucceededSignal;
  QuillBase::Signal<void (*)(const Trajectory*)> mTrajectoryChangedSignal;
  QuillBase::Signal<void (*)(std::int32_t)> mLoanDueSignal;  // LoanType
  std::vector<QuestGoodsEntry> mQuestGoods;  // in the order the scripts added them

private:
  TaskOwnerContext mContext;
  QuillBase::QuillRandom mRandom;
  SolarTraveller* mDestinationTraveller = nullptr;
  std::int32_t mUniformColour = 0;  // 0..9
  float mMoney = 0.0f;
  double mNextPayday = 0.0;
  CargoList mCargo;  // at most one packet per good, in order of first purchase
  std::int32_t mBlockedCargoSpace = 0;  // reserved by scripts; counts as used
  PassengerList mPassengers;  // in boarding order
  QuestList mQuests;
  RandomEventList mRandomEvents;
  std::uint32_t mLastUniqueScriptId = 0;
  std::array<PlayerCrewMember*, CrewSlotCount> mCrew{};
  std::vector<std::int32_t> mEmployedSlots;  // ascending
  std::uint32_t mLastCrewUniqueId = 0;
  std::vector<MoodModifier*> mMoodModifiers;  // not owned; every crew member holds them all
  MoodModifier mStationMoodModifier;
  CrewRelationships mRelationships{mWorld.relationshipProfiles, mWorld.localizedText};
  PlayerFlightCrew mFlightCrew;
  float mRequiredPilotingWork = 0.0f;
  float mPilotingEfficiency = NewFlightPilotingEfficiency;
  QuillBase::Callback<void (*)(Trajectory*)> mTrajectoryFinishedCallback;
  QuillBase::Callback<void (*)(PlanetaryObject*)> mOrbitEnteredCallback;
  QuillBase::Callback<void (*)(PlanetaryObject*, PlanetaryObject*)> mOrbitLeftCallback;

public:
  PlayerCrewMember::TickSignal mCrewTickSignal;
  PlayerCrewMember::ShiftSignal mShiftChangedSignal;

  // The crew's clock (PlayerCrew.cpp): the ten-minute tick reaches the ship's task rating (the
  // world connects it first) and then every crew member; the quarter-day shift reaches each
  // crew member's shift change.
  void connectCrewClock(QuillBase::Signal<void (*)(double)>& tenMinutes,
                        QuillBase::Signal<void (*)(std::int32_t, double)>& shifts);
  void onTenMinuteTick(double now);
  void onShift(std::int32_t shift, double now);
  std::int32_t getLastShift() const { return mLastShift; }
  double getLastShiftTime() const { return mLastShiftTime; }
  // The employed, living crew into the player's record, and back into their slots; a slot that
  // holds no crew-member object is left out.
  void saveCrew(OrvantaPB::Player& message) const;
  // What the crew members' context names as their ship and world.
  void bindCrewContext(SpaceShip* ship, GameWorld* world);
  // With the crew's relationships: the missing ones are made, then take their saved values.
  void loadCrew(const OrvantaPB::Player& message, std::uint32_t saveVersion);
  // The mean over the four shifts of the best (skill value)^2 among the living crew planned for a
  // task of that skill in the shift.
  float getTaskSkillAverage(std::int32_t skill) const;
  // A living crew member has the skill, at any value.
  bool hasSkillOnBoard(std::int32_t skill) const;
  // A living crew member has the piloting task in its present shift plan.
  bool hasPilotOnShiftPlan() const;
  // The flight bookkeeping asks this crew.
  void bindCrewFlight();

private:
  QuillBase::Callback<void (*)(double)> mTenMinuteCallback;
  QuillBase::Callback<void (*)(std::int32_t, double)> mShiftCallback;
  std::int32_t mLastShift = 0;
  double mLastShiftTime = 0.0;

public:

private:
  QuillBase::Callback<void (*)(PlayerCrewMember*)> mCrewDiedCallback;
  QuillBase::Callback<void (*)(PlayerCrewMember*)> mCrewPromotedCallback;
  QuillBase::Callback<void (*)(PlayerCrewMember*)> mCrewQuitCallback;
  QuillBase::Callback<void (*)(std::int32_t)> mRoomDestroyedCallback;
  std::uint32_t mTaskEnvironment = 2;  // TaskEnvironments::SpaceStation
  std::int32_t mPassengerState = PassengerStates::AtStation;
  std::vector<PlayerLoan> mLoans;  // in taking order
  PassengerServices mPassengerServices;
  QuillBase::Callback<void (*)()> mNextUpdateCallback;

  // The state's seating; a change of the ship's state starts the needs afresh, a load keeps them.
  void applyPassengerState(std::int32_t state, bool freshNeeds);
  template <class Change>
  bool changePassengers(std::uint32_t ownerScriptId, std::int32_t needId, float min, float max, std::int32_t count,
                        Change change);

public:
  // The clock's one-shot next update: the passengers' states reach a presentation built meanwhile.
  void connectNextUpdate(QuillBase::Signal<void (*)()>& nextUpdate);
};

}  // namespace Quill::FarlaneBase
