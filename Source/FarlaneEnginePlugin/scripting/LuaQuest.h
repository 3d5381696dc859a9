#pragma once
// Binds one quest to one script: answers every script operation of the quest by calling a
// function of its script, forwards game events (orbits, systems, fights, smuggling, popups) to
// the script while the quest is accepted, keeps the script's conditional event up to date,
// pauses the quest while the player is away from its system, and saves and restores the quest's
// solar travellers.

#include "scripting/LuaScriptHost.h"
#include "simulation/world/Player.h"
#include "simulation/world/Quest.h"

#include <cstdint>
#include <memory>

namespace Quill::FarlaneBase {

class PlanetaryObject;
class Passenger;
class Room;
class SolarTraveller;
struct QuestScriptEntry;
struct ResearchProject;
class PlayerCrewMember;

class LuaQuest : public LuaScriptHost<Quest, OrvantaPB::Quest> {
public:
  // Localised texts of the cancel popup and its two buttons.
  static constexpr std::int32_t CancelTitleText = 5178;
  static constexpr std::int32_t CancelText = 5179;
  static constexpr std::int32_t CancelConfirmText = 3257;
  static constexpr std::int32_t CancelKeepText = 3258;
  static constexpr std::int32_t ScriptFinishedEvent = 7;
  static constexpr std::int32_t FinishedCampaignReward = 1;

  // The loader of every quest script entry; null (and an error line) when the script cannot be
  // loaded.
  static std::unique_ptr<Quest> CreateFromScript(const QuestScriptEntry* entry, std::uint32_t seed,
                                                 LuaBaseContext* context);
  static std::unique_ptr<Quest> Loader(void*, const QuestScriptEntry* entry, std::uint32_t seed,
                                       LuaBaseContext* context) {
    return CreateFromScript(entry, seed, context);
  }

  LuaQuest();

  const VType* GetTypeId() const override;

  bool canCallScriptFunction(const char* name) override;

  // Script operations.
  void initScriptRequirements() override;
  void initScriptBaseValues() override;
  void kickOffScript() override;
  void reloadScript() override;
  void timedEventRemainingChanged() override;
  void realTimedEvent() override;
  void finish() override;
  void connectSignals() override;
  void suspend() override;
  void resume() override;
  void questFailed() override;
  // The player departs for another system: the quest's travellers go back to the pool, kept as
  // records.
  void parkSolarTravellers();
  void questCanceled() override;
  void confirmQuestCanceled() override;
  void initSolarRequirements(std::int32_t requirementId) override;
  void load(const OrvantaPB::Quest& message) override;
  void save(OrvantaPB::Quest& message) const override;

  // From the script interface.
  void questSuccess();
  void questFail() { finishOnNextUpdate(); }
  void suspendIntersolarScript();
  void resumeIntersolarScript();

  // The conditional event (LuaQuestConditions.cpp).
  void addEventConditionPlayerOnPlanet(std::int32_t planetRequirementId);
  void addEventConditionGood(std::int32_t good, std::int32_t amount);
  // These three add up their counts: false, and nothing changed, for a count that would take the
  // sum out of int32.
  bool addEventConditionFreeCargo(std::int32_t amount);
  bool addEventConditionPassengersLoaded(std::int32_t count);
  bool addEventConditionFreePassengerSeats(std::int32_t count);
  void addEventConditionActivityOnBoard(std::int32_t activity);
  void addEventConditionTaskOnBoard(std::int32_t task);
  void addEventConditionSkillOnBoard(std::int32_t skill);
  void addEventConditionRingResearched(std::int32_t ring);
  void addEventConditionSmuggleToTargetSucceeded(std::int32_t planetRequirementId);
  void addEventConditionPlayerArrivedAtSolarSys(std::int32_t solarSystemRequirementId);
  void addEventConditionSolarSystemResearched(std::int32_t solarSystemRequirementId);
  void checkAndTriggerConditionalEvent();
  bool isPlayerAtRequiredPlanet(const PlanetRequirement& requirement) const;
  void checkGoodsConditions();
  void checkActivityConditions();
  void checkTaskConditions();
  void checkSkillConditions();
  void checkRingConditions();
  void checkResearchedSystemConditions();
  void checkSeatsCondition();
  // True when the passengers condition holds.
  bool checkPassengersCondition();
  void recheckPendingConditions();

  // Game events.
  void onOrbitEntered(PlanetaryObject* planet) override;
  void onSolarSystemChanged(std::int32_t sectorX, std::int32_t sectorY, std::int32_t systemIndex) override;
  void onOrbitLeft(PlanetaryObject* left, PlanetaryObject* destination);
  void onCargoChanged(const Player::CargoList* cargo);
  void onPassengersChanged(Passenger* passenger);
  void onRoomChanged(Room* room);
  void onRoomUpgraded(Room* oldRoom, Room* newRoom);
  // A sold room is gone when this is raised: the checks see the interior without it.
  void onInteriorChanged() { onRoomChanged(nullptr); }
  void onCrewChanged(std::int32_t slot, PlayerCrewMember* member);
  void onResearchFinished(const ResearchProject* project);
  void onSpaceFightFinished(std::int32_t result);
  void onSmuggleFailed();
  void onSmuggleSucceeded();
  void onPirateDefeated();
  void onTraderDefeated();

  void saveSolarTravellers(OrvantaPB::Quest& message) const;
  void loadSolarTravellers(const OrvantaPB::Quest& message);
  void repairCampaignState(const OrvantaPB::Quest& message);
  void repairCampaignTravellers();
  void rebuildSolarTravellers();

  std::int32_t mCancelPopupId = NoPopup;

  // The quest's own connections to the world's signals beside the host's.
  QuillBase::Callback<void (*)(PlanetaryObject*, PlanetaryObject*)> mOrbitLeftCallback{0};
  QuillBase::Callback<void (*)(const Player::CargoList*)> mCargoChangedCallback{0};
  QuillBase::Callback<void (*)(Passenger*)> mPassengersChangedCallback{0};
  QuillBase::Callback<void (*)(Room*)> mRoomChangedCallback{0};
  QuillBase::Callback<void (*)(Room*, Room*)> mRoomUpgradedCallback{0};
  QuillBase::Callback<void (*)()> mInteriorChangedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, PlayerCrewMember*)> mCrewChangedCallback{0};
  QuillBase::Callback<void (*)(const ResearchProject*)> mResearchFinishedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t)> mSpaceFightFinishedCallback{-1};
  QuillBase::Callback<void (*)()> mSmuggleFailedCallback{0};
  QuillBase::Callback<void (*)()> mSmuggleSucceededCallback{0};
  QuillBase::Callback<void (*)()> mPirateDefeatedCallback{0};
  QuillBase::Callback<void (*)()> mTraderDefeatedCallback{0};
  // Every departure, whether the quest is suspended or not, from its start to its end.
  QuillBase::Callback<void (*)()> mLeavingCallback{0};

private:
  void dropRequirements() override;
  // The cancel popup's first button confirms the cancellation.
  bool answerOwnPopup(std::int32_t popupId, std::int32_t button) override;
  void connectSuspendable(bool withDeadline);
  void disconnectSuspendable(bool withDeadline);
  void disconnectAll();
  void showAwayText();
  std::int32_t smuggleRequirementHere() const;
};

}  // namespace Quill::FarlaneBase
