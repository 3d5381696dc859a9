#pragma once
// The screens of the player's own ship: the planet's ship yard (room, ammunition and ship offers,
// room placement, room sale, repair and cleaning, hull repair, customising), the room info panel of
// the ship view with its socializing block, the crew select bar that fills it, and the customs
// scan that meets a ship docking with illegal cargo or quest goods.

#include "host/UISync.h"

#include "presentation/AnimationSetPlayer.h"
#include "presentation/RoomConfigurator.h"

#include "framework/GameState.h"
#include "framework/NoneValue.h"
#include "framework/MissingLinks.h"
#include "framework/Signal.h"
#include "simulation/crew/AnimationSet.h"

#include <array>
#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {
class GameWorld;
class PlanetaryObject;
class Player;
class Room;
class Shipyard;
class SpaceShip;
struct CrewRelationship;
}  // namespace Quill::FarlaneBase

class VisObject3D_cl;

namespace Quill::Farlane {

class CharacterEntityConstructionKit;
class CrewCharacterManager;
class InputManager;
class PlayerShip;
struct BuiltCharacter;

// One ammunition type as the ship yard sells it, read from the base projectile of its kind.
struct ShipyardAmmunition {
  std::int32_t typeId = 0;
  std::int32_t firstText = 0;
  std::int32_t secondText = 0;
  std::array<float, 3> figures{};
  std::int32_t pricePerPack = 0;
  std::int32_t unitsPerPack = 1;
  std::int32_t picture = QuillBase::None;
};

// What of a running game the ship screen uses; filled by the game's owner. Only the world and the
// states are required: without a scene, kit or figures their parts of the screen are skipped.
struct PlayerShipUISyncLinks {
  FarlaneBase::GameWorld* world = nullptr;
  QuillBase::GameStateMachine* states = nullptr;
  PlayerShip* shipScene = nullptr;
  InputManager* input = nullptr;
  CharacterEntityConstructionKit* kit = nullptr;
  CrewCharacterManager* crewFigures = nullptr;
  QuillBase::Delegate<void (*)(bool)> pauseGame;  // true: with the pause menu
  QuillBase::Delegate<void (*)()> resumeGame;
  // The station's customs officer figure; null while the station shows none.
  QuillBase::Delegate<VisObject3D_cl* (*)()> customsOfficer;

  // The scene's links (ship, kit, figures, customs officer) may be absent in a build without the
  // presentation; a running game binds them all.
  void requireLinks(QuillBase::MissingLinks& missing) const {
    missing.require("PlayerShipUISyncLinks", "world", world);
    missing.require("PlayerShipUISyncLinks", "states", states);
    if (missing.withSystem) missing.require("PlayerShipUISyncLinks", "input", input);
    missing.require("PlayerShipUISyncLinks", "pauseGame", pauseGame);
    missing.require("PlayerShipUISyncLinks", "resumeGame", resumeGame);
    if (!missing.withScene) return;
    missing.require("PlayerShipUISyncLinks", "shipScene", shipScene);
    missing.require("PlayerShipUISyncLinks", "kit", kit);
    missing.require("PlayerShipUISyncLinks", "crewFigures", crewFigures);
    missing.require("PlayerShipUISyncLinks", "customsOfficer", customsOfficer);
  }
};

class PlayerShipUISync : public UISync, public QuillBase::GameStateHolder {
public:
  struct ScreenMode {
    enum Enum : int { None = 0, ShipYard = 1, ShipView = 2 };
  };
  static constexpr std::int32_t AmmunitionTypes = 3;
  static constexpr std::int32_t RoomInfoRows = 10;
  static constexpr std::int32_t CustomsResearch = 4;  // the ship's research flag that evades scans
  static constexpr std::int32_t RoomsBoughtEvent = 4;
  static constexpr std::int32_t ShipCustomisedEvent = 11;
  static constexpr std::int32_t SmuggleFinishedEvent = 17;
  // The guide's customs topics.
  static constexpr std::int32_t ScanTip = 50;
  static constexpr std::int32_t HackingTip = 51;
  static constexpr std::int32_t BribeTip = 52;
  static constexpr std::int32_t FineTip = 53;
  static constexpr std::int32_t BanTip = 54;
  static constexpr const char* RoomInfoMovie = "scaleform/roomInfo.swf";

  PlayerShipUISync(VScaleformMovieInstance* movie, const PlayerShipUISyncLinks& links);
  ~PlayerShipUISync() override;

  // The registry's creator: needs UISyncRegistry::game.playerShip with a world and states.
  static UISync* Create(VScaleformMovieInstance* movie);

  int onStateChanged(int value) override;
  void onMovieCall(VOnExternalInterfaceCall& call);
  void onRealTimeTick(float seconds);
  void showSelectBar(bool show);
  void showCommandButtons(bool show);

  // ---- ship yard ----
  void sendShipyardData(FarlaneBase::PlanetaryObject* planet);
  void sendShipyardStats(const FarlaneBase::Shipyard* shipyard);
  void sendShipStats();
  void sendAmmoItems();
  void sendShipItems();
  void sendRoomIconPositions();
  void sendCleanRepairPrices();
  // The ammunition the ship yard sells of a type; false outside 0-2.
  bool ammunition(std::int32_t type, ShipyardAmmunition& out) const;

  // ---- room info and customs ----
  void onRoomSelected(FarlaneBase::Room* room);
  void refreshRoomInfo();
  void setRoomInfoVisible(bool visible);
  void setSocialSlot(std::int32_t slot, std::int32_t crew);
  void onCharacterBuilt(BuiltCharacter* built);
  void startCustomsScan(FarlaneBase::PlanetaryObject* planet);
  void sendScanResult();

  int screenMode() const { return mScreenMode; }
  FarlaneBase::Room* selectedRoom() const { return mSelectedRoom; }
  bool isRoomInfoVisible() const { return mRoomInfoVisible; }
  float refreshTimer() const { return mRefreshTimer; }
  std::int32_t socialSlot(int slot) const { return mSocialSlots[static_cast<std::size_t>(slot)]; }
  std::int32_t editedSocialSlot() const { return mEditedSocialSlot; }
  std::int32_t pendingPortrait(int slot) const { return mPendingPortraits[static_cast<std::size_t>(slot)]; }
  const FarlaneBase::CrewRelationship* chosenRelationship() const { return mChosenRelationship; }
  std::int32_t pickedRoomKind() const { return mPickedRoomKind; }
  std::int32_t ammunitionOffset() const { return mItemOffsets[1]; }
  std::int32_t shipOffset() const { return mItemOffsets[2]; }
  RoomConfigurator& roomConfigurator() { return mConfigurator; }
  const VScaleformImageResource& portraitSlot(int slot) const { return mPortraits[static_cast<std::size_t>(slot)]; }
  AnimationSetPlayer& officerPlayer() { return mOfficerPlayer; }

private:
  // Movie calls by screen.
  bool onShipyardCall(VOnExternalInterfaceCall& call);
  bool onRoomServiceCall(VOnExternalInterfaceCall& call);
  bool onSmuggleCall(VOnExternalInterfaceCall& call);
  bool onRoomInfoCall(VOnExternalInterfaceCall& call);
  void pickRoom(std::int32_t itemId);
  void buyAmmo(std::int32_t itemId, std::int32_t packs);
  void buyShip(VOnExternalInterfaceCall& call);
  void customizeShip(VOnExternalInterfaceCall& call);
  void cancelRoomSelection();
  void sellRoom();
  void repairShip(float fraction);
  void finishSmuggling();
  // The planet's scan reset and set up for what is aboard; false (and no set-up) with nothing to scan.
  bool setUpCustomsScan(FarlaneBase::PlanetaryObject& planet, std::int32_t& units);
  void resumeCustomsAfterLoad();
  void onClockTick(float seconds);

  // Signals of the ship and the configurator.
  void onHullChanged(float hull);
  void onOrbitEntered(FarlaneBase::PlanetaryObject* planet);
  void onDockingEnded(FarlaneBase::PlanetaryObject* planet);
  void onShipyardChanged(FarlaneBase::PlanetaryObject* planet);
  void onShipModelReady(FarlaneBase::PlanetaryObject* planet);
  void onRoomAdded(FarlaneBase::Room* room);
  void onRoomRemoved(FarlaneBase::Room* room);
  void onRoomReplaced(FarlaneBase::Room* oldRoom, FarlaneBase::Room* newRoom);
  void onRoomIconsChanged(const RoomConfigurator::IconList* icons);

  void sendHull(const char* name, float hull, float maximum);
  void computeItemOffsets();
  VScaleformValue buildRoomItem(const FarlaneBase::RoomType& type);
  VScaleformValue buildAmmoItem(std::int32_t type);
  VScaleformValue buildShipItem(const FarlaneBase::ShipModel& model);
  void appendStatLine(VScaleformValue& array, unsigned& at, std::int32_t icon, std::int32_t text,
                      VScaleformValue value, std::int32_t integerFlag);
  void sendRoomInfo(FarlaneBase::Room& room);
  void sendSocialState();
  void sendRoomInfoValue(std::int32_t row, float value);
  void requestPortrait(int slot, std::int32_t crewSlot);
  std::int32_t crewSlotOf(const void* socialMember) const;
  void postPopup(std::int32_t title, std::int32_t message, std::int32_t button);
  FarlaneBase::PlanetaryObject* orbitedPlanet() const;
  FarlaneBase::Shipyard* orbitedShipyard() const;
  bool isSet(int state) const { return mStates && mStates->isSet(state); }
  bool inOrbit() const;
  static bool isAmmunitionStore(const FarlaneBase::Room* room);
  void fillOfficerSets();

  PlayerShipUISyncLinks mLinks;
  QuillBase::GameStateMachine* mStates;
  FarlaneBase::GameWorld* mWorld;
  FarlaneBase::Player* mPlayer;
  FarlaneBase::SpaceShip* mShip;
  int mScreenMode = ScreenMode::None;
  FarlaneBase::Room* mSelectedRoom = nullptr;
  std::array<VScaleformImageResource, 2> mPortraits;
  std::array<std::int32_t, 2> mSocialSlots{-1, -1};
  std::int32_t mEditedSocialSlot = -1;
  FarlaneBase::CrewRelationship* mChosenRelationship = nullptr;
  std::array<std::int32_t, 2> mPendingPortraits{-1, -1};
  RoomConfigurator mConfigurator;
  std::int32_t mPickedRoomKind = 0;
  float mRefreshTimer = 1.0f;
  const RoomConfigurator::IconList* mRoomIcons = nullptr;
  bool mRoomInfoVisible = false;
  float mLastCondition = 0.0f;
  float mLastCleanliness = 0.0f;
  float mLastRepairAllPrice = 0.0f;
  float mLastCleanAllPrice = 0.0f;
  std::array<std::int32_t, 3> mItemOffsets{0, 0, 3};
  AnimationSetPlayer mOfficerPlayer;
  struct OfficerSet {
    enum Enum { Greet = 0, BribeAccepted = 1, BribeRefused = 2, NotCaught = 3, Caught = 4, Count = 5 };
  };
  std::array<FarlaneBase::AnimationSet, OfficerSet::Count> mOfficerSets;

  QuillBase::Callback<void (*)(float)> mHullCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mOrbitEnteredCallback{0};
  // After the docking's last listener (the world's, -10), which begins a fight asked for on arrival.
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mDockingEndedCallback{-11};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mShipyardChangedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mShipModelReadyCallback{0};
  QuillBase::Callback<void (*)()> mAmmunitionCallback{0};
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{MovieCallPriority};
  QuillBase::Callback<void (*)(float)> mRealTimeCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomAddedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomRemovedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*, FarlaneBase::Room*)> mRoomReplacedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomSelectedCallback{0};
  QuillBase::Callback<void (*)(const RoomConfigurator::IconList*)> mRoomIconsCallback{0};
  QuillBase::Callback<void (*)(BuiltCharacter*)> mCharacterBuiltCallback{0};
};

}  // namespace Quill::Farlane
