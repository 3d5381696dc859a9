#pragma once
// The navigation screen: the rows of view and place buttons at the top, the choice of a
// destination (a planet of the solar map, a travelling ship or another solar system), the planned
// flight to it with the travel panel that describes it, the start of the flight, its resumption
// after a space fight, the tip of a hyper-tunnel passage, and the planet and system labels that
// follow the maps.
//
// Planets are addressed by their place in the world's list of planetary objects: the solar map
// makes one component per object in that order, so it is also the label slot, the movie's planet
// index and the number "setPlayerLocationPlanet" sends.

#include "host/UISync.h"
#include "presentation/LineStripMesh.h"

#include "framework/GameState.h"
#include "framework/NoneValue.h"
#include "framework/MissingLinks.h"
#include "framework/Signal.h"
#include "simulation/ships/Trajectory.h"
#include "simulation/world/SolarSystemCoordinate.h"

#include "Platform/engine/Vision.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {
class GameWorld;
class PlanetaryObject;
class SolarTraveller;
class TradingStation;
struct ResearchProject;
struct SolarSystemRecord;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class InputManager;
class Planet;
class SolarTravellerMarker;

struct FlightTargetKind {
  enum Enum : std::int32_t { Planet = 0, Traveller = 1, Cataport = 2, SolarSystem = 3 };
};

struct FlightPlanStatus {
  enum Enum : std::int32_t { Ready = 0, Refused = 1, RequirementsMissing = 2, Banned = 3, AlreadyThere = 5 };
};

// One planned flight: what the travel panel shows and the start button starts.
struct FlightPlan {
  FarlaneBase::Trajectory trajectory;
  std::int32_t kind = FlightTargetKind::Planet;
  std::int32_t status = FlightPlanStatus::Refused;
  std::string message;
  bool canStart = false;
  std::int32_t fee = 0;

  bool valid() const { return trajectory.mConverged && trajectory.isPlanned(); }
};

// What a click in the solar view picked, as the solar map and the traveller-marker pool answer
// it. The input manager raises its picks with their components; these turn a component into the
// simulated object it shows and move a marker's highlight. Unbound: picks are ignored.
struct NavigationPicks {
  QuillBase::Delegate<FarlaneBase::PlanetaryObject* (*)(Planet*)> planetOf;
  QuillBase::Delegate<FarlaneBase::SolarTraveller* (*)(SolarTravellerMarker*)> travellerOf;
  // The active marker that carries the traveller; null when none.
  QuillBase::Delegate<SolarTravellerMarker* (*)(FarlaneBase::SolarTraveller*)> markerOf;
  // Hovered on or off, with the marker's trajectory alpha following.
  QuillBase::Delegate<void (*)(SolarTravellerMarker*, bool)> setMarkerHovered;
};

// What the navigation screen is made with in a running game (requireLinks names what must be bound).
struct SolarSystemUISyncLinks {
  using GalaxySelectionSignal =
      QuillBase::Signal<void (*)(std::int32_t, std::int32_t, std::int32_t, const FarlaneBase::SolarSystemRecord*)>;

  FarlaneBase::GameWorld* world = nullptr;
  QuillBase::GameStateMachine* states = nullptr;
  InputManager* input = nullptr;
  NavigationPicks picks;
  // The galaxy map's choice of a system (sector x, sector y, system index, record or null).
  GalaxySelectionSignal* galaxySystemSelected = nullptr;
  QuillBase::Signal<void (*)(std::int32_t, std::int32_t, float)>* cameraPresetTransition = nullptr;
  QuillBase::Signal<void (*)(std::int32_t, float)>* cameraZoomChanged = nullptr;
  // The game manager's departure through the hyper tunnel.
  QuillBase::Delegate<void (*)(const FarlaneBase::SolarSystemRecord&, const FarlaneBase::SolarSystemCoordinate&)>
      departToSolarSystem;
  // The player ship draws the flight it starts (trajectory, highlighted).
  QuillBase::Delegate<void (*)(const FarlaneBase::Trajectory*, bool)> showTrajectory;
  // The solar map drops the bands of researched rings when a system is shown.
  QuillBase::Delegate<void (*)()> removeResearchedRingBands;

  // The scene's links (picks, galaxy map, camera, trajectory, ring bands) may be absent in a
  // build without the presentation; a running game binds them all.
  void requireLinks(QuillBase::MissingLinks& missing) const {
    missing.require("SolarSystemUISyncLinks", "world", world);
    missing.require("SolarSystemUISyncLinks", "states", states);
    if (missing.withSystem) missing.require("SolarSystemUISyncLinks", "input", input);
    missing.require("SolarSystemUISyncLinks", "departToSolarSystem", departToSolarSystem);
    if (!missing.withScene) return;
    missing.require("SolarSystemUISyncLinks", "picks.planetOf", picks.planetOf);
    missing.require("SolarSystemUISyncLinks", "picks.travellerOf", picks.travellerOf);
    missing.require("SolarSystemUISyncLinks", "picks.markerOf", picks.markerOf);
    missing.require("SolarSystemUISyncLinks", "picks.setMarkerHovered", picks.setMarkerHovered);
    missing.require("SolarSystemUISyncLinks", "galaxySystemSelected", galaxySystemSelected);
    missing.require("SolarSystemUISyncLinks", "cameraPresetTransition", cameraPresetTransition);
    missing.require("SolarSystemUISyncLinks", "cameraZoomChanged", cameraZoomChanged);
    missing.require("SolarSystemUISyncLinks", "showTrajectory", showTrajectory);
    missing.require("SolarSystemUISyncLinks", "removeResearchedRingBands", removeResearchedRingBands);
  }
};

// The four kept movie variables of one planet label.
struct PlanetLabelSlot {
  VScaleformVariable x, y, scaleX, scaleY;
};

struct SystemLabel {
  hkvVec3 position;
  VScaleformVariable x, y;
};

class SolarSystemUISync : public UISync, public QuillBase::GameStateHolder {
public:
  static constexpr int FallbackValue = 9;
  static constexpr int InitialValue = 6;
  static constexpr std::int32_t PlanetLabelSlots = 30;
  static constexpr std::int32_t UnexploredLabelText = 3602;
  static constexpr float FeePerDay = 300.0f;
  static constexpr float MissingRequirementsFactor = 0.3f;
  static constexpr float LabelZoomThreshold = 0.7f;
  static constexpr float LabelNearDepth = 5000.0f;
  static constexpr float LabelFarDepth = 150000.0f;
  static constexpr std::int32_t SolarViewPreset = 1;
  static constexpr std::int32_t FirstTunnelTip = 1089;
  static constexpr std::uint32_t TunnelTipCount = 62;
  // Messages of the plans.
  struct Text {
    enum Enum : std::int32_t {
      Ready = 5188, ByFee = 5189, Unexplored = 5190, AlreadyFlyingThere = 3603, Banned = 4958,
      AlreadyPursuing = 3604, ShipReachable = 5191, ShipUnreachable = 3605, ShipRequirementsMissing = 3606,
      CataportNeeded = 3607, NotInFight = 3608
    };
  };

  SolarSystemUISync(VScaleformMovieInstance* movie, const SolarSystemUISyncLinks& links);
  ~SolarSystemUISync() override;

  // The registry's creator: needs UISyncRegistry::game.solarSystem with its world and states.
  static UISync* Create(VScaleformMovieInstance* movie);

  // What a flight without what it needs costs for its planned days.
  static std::int32_t FlightFee(float days) { return static_cast<std::int32_t>(days * FeePerDay); }
  // The label scale of a planet at the depth (distance along the view direction) in the far look.
  static float LabelScale(float size, float depth);

  // ---- the navigation bar ----
  void sendNavigationMenu();
  void setNavigationState(int row, int button, int state);
  int onStateChanged(int value) override;
  void onMovieCall(VOnExternalInterfaceCall& call);

  // ---- choosing a destination ----
  void onPlanetPicked(Planet* component);
  void onMarkerPicked(SolarTravellerMarker* marker);
  // What a pick of the planet (or of the traveller with its marker) does once it is resolved.
  void pickPlanet(FarlaneBase::PlanetaryObject* planet);
  void pickTraveller(FarlaneBase::SolarTraveller* traveller, SolarTravellerMarker* marker);
  void onGalaxySystemSelected(std::int32_t x, std::int32_t y, std::int32_t index,
                              const FarlaneBase::SolarSystemRecord* record);
  void selectPlanet(FarlaneBase::PlanetaryObject* planet);
  void selectTraveller(FarlaneBase::SolarTraveller* traveller, SolarTravellerMarker* marker);
  void selectSystem(const FarlaneBase::SolarSystemRecord* record, std::int32_t x, std::int32_t y,
                    std::int32_t index);

  // ---- the flight ----
  FlightPlan planFlight() const;
  void startFlight();
  void onSpaceFightStarted();
  void onSpaceFightEnded();
  void onDocked(FarlaneBase::PlanetaryObject* planet);
  void onUndocked(FarlaneBase::PlanetaryObject* left, FarlaneBase::PlanetaryObject* destination);

  // ---- the travel panel ----
  void sendTravelInfo();
  void updateTravelInfo();
  void setTravelInfoVisible(bool visible);
  void onHourTick(double gameTime);
  void onCameraPresetTransition(std::int32_t previous, std::int32_t current, float progress);

  // ---- labels ----
  void initPlanetLabels();
  void initSystemLabels();
  void updatePlanetLabels();
  void updateSystemLabels();
  void setLabelMode(std::int32_t mode);
  void update(float seconds);
  void onResearchFinished(const FarlaneBase::ResearchProject* project);
  void onSolarSystemChanged(std::int32_t x, std::int32_t y, std::int32_t index);
  void onCameraZoomChanged(std::int32_t preset, float zoom);

  // ---- what it holds ----
  int lastValue() const { return mLastValue; }
  FarlaneBase::PlanetaryObject* selectedPlanet() const { return mSelectedPlanet; }
  FarlaneBase::SolarTraveller* selectedTraveller() const { return mSelectedTraveller; }
  const FarlaneBase::SolarSystemRecord* selectedSystem() const { return mSelectedSystem; }
  const FarlaneBase::SolarSystemCoordinate& selectedSystemCoordinate() const { return mSelectedCoordinate; }
  const FlightPlan& plannedFlight() const { return mPlannedFlight; }
  const TrajectoryLineMesh& routePreview() const { return mRoutePreview; }
  std::int32_t labelMode() const { return mLabelMode; }
  float labelZoom() const { return mLabelZoom; }
  float sliderValue() const { return mSlider; }
  std::size_t planetLabelSlotCount() const { return mPlanetLabels.size(); }
  const std::vector<SystemLabel>& systemLabels() const { return mSystemLabels; }
  // The planet's place in the world's list; -1 when it is not there.
  std::int32_t planetNumber(const FarlaneBase::PlanetaryObject* planet) const;

private:
  void pressNavigationButton(int button);
  void selectOrbitPlanet();
  void closeTravelInfo();
  void deselectTraveller();
  void clearRoutePreview();
  void showRoute(const FlightPlan& plan);
  void resumeFlight();
  bool isSolarView() const { return mLastValue == 7 || mLastValue == 11 || mLastValue == 14; }
  bool scannerCondition() const;
  FarlaneBase::PlanetaryObject* orbitedPlanet() const;
  void onDeparture();
  // What the travel panel shows of the selected destination.
  struct TravelContents {
    std::string name, description;
    std::int32_t portrait = 0, picture = 0;
    std::vector<VScaleformValue> traits, traitDetails, illegalGoods, stock, shipDetails;
    bool scanned = false;   // the ship can look into markets and ships
    bool hasStock = false;  // a planet with a market, scanned
  };
  void planetContents(FarlaneBase::PlanetaryObject& planet, bool cataport, TravelContents& contents) const;
  void travellerContents(FarlaneBase::SolarTraveller& traveller, TravelContents& contents) const;
  void systemContents(const FarlaneBase::SolarSystemRecord& record, TravelContents& contents) const;
  // A good as the movie knows it: its icon and its sequence number.
  void appendGoodPair(std::vector<VScaleformValue>& values, std::int32_t good) const;

  SolarSystemUISyncLinks mLinks;
  int mLastValue = InitialValue;
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*)> mDockedCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject*)> mUndockedCallback{0};
  QuillBase::Callback<void (*)(double)> mHourCallback{0};
  QuillBase::Callback<void (*)(float)> mUpdateCallback{0};
  QuillBase::Callback<void (*)()> mFightStartedCallback{0};
  QuillBase::Callback<void (*)()> mFightEndedCallback{0};
  QuillBase::Callback<void (*)(Planet*)> mPlanetPickedCallback{0};
  QuillBase::Callback<void (*)(SolarTravellerMarker*)> mMarkerPickedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, std::int32_t, const FarlaneBase::SolarSystemRecord*)>
      mGalaxySelectedCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::ResearchProject*)> mResearchCallback{-1};
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, std::int32_t)> mSystemChangedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, float)> mPresetCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, float)> mZoomCallback{0};
  QuillBase::Callback<void (*)()> mDepartureCallback{0};
  float mSlider = 1.0f;
  std::int32_t mLabelMode = 2;
  FarlaneBase::PlanetaryObject* mSelectedPlanet = nullptr;
  FarlaneBase::SolarTraveller* mSelectedTraveller = nullptr;
  SolarTravellerMarker* mSelectedMarker = nullptr;
  const FarlaneBase::SolarSystemRecord* mSelectedSystem = nullptr;
  FarlaneBase::SolarSystemCoordinate mSelectedCoordinate;
  FlightPlan mPlannedFlight;
  TrajectoryLineMesh mRoutePreview;
  std::uint32_t mQuoteNumber = 0;
  float mQuoteTime = 0.0f;
  std::vector<PlanetLabelSlot> mPlanetLabels;
  std::vector<SystemLabel> mSystemLabels;
  float mLabelZoom = 0.0f;
  // What the ship flew to when a fight interrupted it: a planet, or a traveller by its seed and
  // owner kind.
  FarlaneBase::PlanetaryObject* mInterruptedPlanet = nullptr;
  std::uint32_t mInterruptedTraveller = 0;
  std::int32_t mInterruptedTravellerKind = -1;
};

}  // namespace Quill::Farlane
