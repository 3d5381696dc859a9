/*
 * Drives the solar and galaxy map screens: the navigation bar, the selection of a flight
 * destination, the travel panel with its planned flight and route preview, and the planet and
 * system labels that follow the camera. The state machine picks one StateRules entry, and
 * onStateChanged switches label mode, selection and the current navigation button from its index.
 * Picks from the input, the movie and the galaxy view each set one of mSelectedPlanet,
 * mSelectedTraveller or mSelectedSystem. sendTravelInfo turns that selection into mPlannedFlight
 * through planFlight, and startFlight later acts on that stored plan. A space fight stores the
 * flight's target so onSpaceFightEnded can plan and start it again from where the ship is.
 */
#include "interface/SolarSystemUISync.h"

#include "host/Game.h"
#include "host/InputManager.h"
#include "presentation/PresentationRandom.h"
#include "framework/TransactionType.h"

#include "simulation/planets/EconomyTables.h"
#include "simulation/planets/Planet.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/TradingStation.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/world/GalaxyCache.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/ResearchProject.h"
#include "simulation/world/SpaceFightOpponent.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/Renderer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>
#include <numeric>

namespace Quill::Farlane {

using FarlaneBase::PlanetaryObject;
using FarlaneBase::SolarTraveller;
using QuillBase::GameState;
using QuillBase::GameStateBits;
using QuillBase::GameStateGroup;

namespace {

// The navigation bar's rows: header text, then (text id, button number) pairs in order.
struct NavigationButton {
  // Localized text id shown on the button.
  int text;
  // Number the movie reports back in "solarMapNavigation_pressed"; pressNavigationButton switches
  // on it.
  int button;
};
// The row's index in NavigationRows is the submenu number that StateRules and setNavigationState
// use.
struct NavigationRow {
  int header;
  std::vector<NavigationButton> buttons;
};
// clang-format off
// row: header text id, buttons (text id -> button number)
const NavigationRow NavigationRows[4] = {
    {213, {{219, 4}, {220, 5}, {212, 6}, {216, 7}, {209, 9}, {211, 8}, {217, 2}, {210, 3}}},  // docked at a planet
    {208, {{214, 0}, {218, 1}, {217, 2}, {210, 3}}},                                          // flying
    {213, {{223, 10}, {217, 2}, {210, 3}}},                                                   // docked at a cataport
    {210, {{214, 11}}},                                                                       // in the hyper tunnel
};

// value: the states that must all be set, the (row, button) marked current
struct StateRule {
  // Every state listed here must be set for the rule to match.
  std::vector<GameState::Enum> states;
  int row;
  int button;
};
// The index of each entry is the rule value given to addRule, so onStateChanged can look up its
// row and button with the value it receives.
const StateRule StateRules[17] = {
    {{GameState::PlayerShipDocked, GameState::SpaceStationView}, 0, 4},                    // 0
    {{GameState::PlayerShipDocked, GameState::ShipView}, 0, 4},                            // 1
    {{GameState::PlayerShipDocked, GameState::SpaceStation}, 0, 5},                        // 2
    {{GameState::PlayerShipDocked, GameState::Trade}, 0, 6},                               // 3
    {{GameState::PlayerShipDocked, GameState::ShipView, GameState::ShipYard}, 0, 7},       // 4
    {{GameState::PlayerShipDocked, GameState::BulletinBoard}, 0, 9},                       // 5
    {{GameState::PlayerShipDocked, GameState::SpaceBar}, 0, 8},                            // 6
    {{GameState::PlayerShipDocked, GameState::SolarView}, 0, 2},                           // 7
    {{GameState::PlayerShipDocked, GameState::GalaxyTravelViewe}, 0, 3},                   // 8
    {{GameState::PlayerShipFlying, GameState::ShipView}, 1, 0},                            // 9
    {{GameState::PlayerShipFlying, GameState::SpaceFightView}, 1, 1},                      // 10
    {{GameState::PlayerShipFlying, GameState::SolarView}, 1, 2},                           // 11
    {{GameState::PlayerShipFlying, GameState::GalaxyTravelViewe}, 1, 3},                   // 12
    {{GameState::PlayerShipDockedAtCataport, GameState::CataportView}, 2, 10},             // 13
    {{GameState::PlayerShipDockedAtCataport, GameState::SolarView}, 2, 2},                 // 14
    {{GameState::PlayerShipDockedAtCataport, GameState::GalaxyTravelViewe}, 2, 3},         // 15
    {{GameState::PlayerShipHyperTunnel}, 3, 11},                                           // 16
};
// clang-format on
constexpr int HyperTunnelValue = 16;

// The three rules that include GalaxyTravelViewe.
bool isGalaxyView(int value) { return value == 8 || value == 12 || value == 15; }
// The three rules that include SolarView.
bool isSolarViewValue(int value) { return value == 7 || value == 11 || value == 14; }

// Portraits of the captains of the three alien races.
constexpr std::int32_t RaceFenrize = 3;
// Race numbers as returned by SolarTraveller::getRace.
constexpr std::int32_t RacePunkkore = 4;
constexpr std::int32_t RaceBlagueScout = 5;
// Research flag that scannerCondition requires on the player's ship.
constexpr std::int32_t ScannerResearch = 9;
// Upper limit on how many goods the scanned stock list shows.
constexpr int StockRecords = 5;

// Array of planet label clips; their x, y and scale variables are cached once the movie has built
// them.
const char* const PlanetLabelsPath = "_root.guiManager.planet_labels.planet_labels.planetLabels";
const char* const SystemLabelsPath = "_root.guiManager.system_labels.planet_labels.planetLabels";

// Slots that were never bound to a clip are skipped. Otherwise the movie's current advance is
// awaited before the number is set and pushed to ActionScript.
void writeNumber(VScaleformVariable& variable, float value) {
  if (!variable.IsValid()) return;
  variable.WaitForAdvanceFinished();
  variable.InternalGetValue().SetNumber(value);
  variable.UpdateActionScript();
}

// Builds a movie array sized to the vector and copies the elements in order.
VScaleformValue arrayOf(const UISync& sync, const std::vector<VScaleformValue>& values) {
  VScaleformValue array = sync.createArray();
  array.SetArraySize(static_cast<unsigned>(values.size()));
  for (unsigned i = 0; i < values.size(); ++i) array.SetArrayElement(i, values[i]);
  return array;
}

// Gives the localized string for a text id, as an owned copy.
std::string copyText(int id) { return UISync::LocalizedText(id); }

bool isCataportObject(const PlanetaryObject& planet) { return planet.isCataport(); }

// The ship counts as being in a space fight while its movement state is SavedDrift.
bool inSpaceFight(const FarlaneBase::SpaceShip& ship) {
  return ship.getMovementState() == FarlaneBase::PlayerShip::MovementState::SavedDrift;
}

}  // namespace

// ---- construction ----

SolarSystemUISync::SolarSystemUISync(VScaleformMovieInstance* movie, const SolarSystemUISyncLinks& links)
    : UISync(movie), QuillBase::GameStateHolder(links.states), mLinks(links) {
  // The slots must exist before initPlanetLabels caches clip variables into them.
  mPlanetLabels.resize(PlanetLabelSlots);
  // The route preview starts hidden; onStateChanged fades it in once the solar view is entered.
  mRoutePreview.mTargetAlpha = 0.0f;

  // Callbacks are bound before they are connected, so a signal never reaches one without a target.
  mMovieCallback.bind<&SolarSystemUISync::onMovieCall>(this);
  mDockedCallback.bind<&SolarSystemUISync::onDocked>(this);
  mUndockedCallback.bind<&SolarSystemUISync::onUndocked>(this);
  mHourCallback.bind<&SolarSystemUISync::onHourTick>(this);
  mUpdateCallback.bind<&SolarSystemUISync::update>(this);
  mFightStartedCallback.bind<&SolarSystemUISync::onSpaceFightStarted>(this);
  mFightEndedCallback.bind<&SolarSystemUISync::onSpaceFightEnded>(this);
  mPlanetPickedCallback.bind<&SolarSystemUISync::onPlanetPicked>(this);
  mMarkerPickedCallback.bind<&SolarSystemUISync::onMarkerPicked>(this);
  mGalaxySelectedCallback.bind<&SolarSystemUISync::onGalaxySystemSelected>(this);
  mResearchCallback.bind<&SolarSystemUISync::onResearchFinished>(this);
  mSystemChangedCallback.bind<&SolarSystemUISync::onSolarSystemChanged>(this);
  mPresetCallback.bind<&SolarSystemUISync::onCameraPresetTransition>(this);
  mZoomCallback.bind<&SolarSystemUISync::onCameraZoomChanged>(this);
  mDepartureCallback.bind<&SolarSystemUISync::onDeparture>(this);

  // Movie calls are connected even without a world; handlers that need the world check for it.
  Game::ScaleformSignal.connect(mMovieCallback);
  // World signals are connected only when there is a world; the destructor disconnects everything
  // either way.
  if (FarlaneBase::GameWorld* world = mLinks.world) {
    mDockedCallback.connect(world->mPlayerShip.mOrbitEnteredSignal);
    mUndockedCallback.connect(world->mPlayerShip.mOrbitLeftSignal);
    mHourCallback.connect(world->mClock.mHourSignal);
    mUpdateCallback.connect(world->mClock.mRealTimeSignal);
    mFightStartedCallback.connect(world->mSpaceFightStartedSignal);
    mFightEndedCallback.connect(world->mPlayer.mSpaceFightEndedSignal);
    mResearchCallback.connect(world->mResearchFinishedSignal);
    mSystemChangedCallback.connect(world->mSolarSystemChangedSignal);
    mDepartureCallback.connect(world->mDepartureSignal);
  }
  if (mLinks.input) {
    mPlanetPickedCallback.connect(mLinks.input->mPlanetPickedSignal);
    mMarkerPickedCallback.connect(mLinks.input->mTravellerPickedSignal);
  }
  // The optional signals in the links are connected only when they are present.
  if (mLinks.galaxySystemSelected) mGalaxySelectedCallback.connect(*mLinks.galaxySystemSelected);
  if (mLinks.cameraPresetTransition) mPresetCallback.connect(*mLinks.cameraPresetTransition);
  if (mLinks.cameraZoomChanged) mZoomCallback.connect(*mLinks.cameraZoomChanged);

  // The menu and both label sets are pushed before any navigation state is set, because
  // setNavigationState addresses rows created here.
  sendNavigationMenu();
  initSystemLabels();
  initPlanetLabels();
  PlanetaryObject* orbited = orbitedPlanet();
  // A game that starts docked selects the orbited planet and fills the panel. The shipyard button
  // gets state 0 when the planet has a shipyard and -1 otherwise.
  if (mLinks.states && mLinks.states->isSet(GameState::PlayerShipDocked) && orbited) {
    mSelectedPlanet = orbited;
    sendTravelInfo();
    setNavigationState(0, 7, orbited->getShipyard() ? 0 : -1);
    invokeMovie("_root.guiManager.setPlayerLocationPlanet", planetNumber(orbited));
  }
  // The space fight button starts at -1; onSpaceFightStarted sets it to 0 and onSpaceFightEnded
  // sets it back.
  setNavigationState(1, 1, -1);
  // Every StateRules entry becomes one rule. Its mask has all of the entry's states set and its
  // value is the entry's index.
  for (int value = 0; value < static_cast<int>(std::size(StateRules)); ++value) {
    GameStateBits mask;
    for (GameState::Enum state : StateRules[value].states) mask.set(state);
    addRule(mask, value, false);
  }
  fallback = FallbackValue;
  // Starting at InitialValue makes the first value from the state machine run the full switch in
  // onStateChanged, unless that value equals InitialValue.
  mLastValue = InitialValue;
}

// Disconnects every bound callback so that no signal reaches the object after it is destroyed.
SolarSystemUISync::~SolarSystemUISync() {
  mDockedCallback.disconnectAll();
  mMovieCallback.disconnectAll();
  mUndockedCallback.disconnectAll();
  mHourCallback.disconnectAll();
  mUpdateCallback.disconnectAll();
  mFightStartedCallback.disconnectAll();
  mFightEndedCallback.disconnectAll();
  mPlanetPickedCallback.disconnectAll();
  mMarkerPickedCallback.disconnectAll();
  mGalaxySelectedCallback.disconnectAll();
  mResearchCallback.disconnectAll();
  mSystemChangedCallback.disconnectAll();
  mPresetCallback.disconnectAll();
  mZoomCallback.disconnectAll();
  mDepartureCallback.disconnectAll();
}

// Gives null when the registry has no links, or the links lack a world or states. The nothrow new
// also gives null when allocation fails.
UISync* SolarSystemUISync::Create(VScaleformMovieInstance* movie) {
  const SolarSystemUISyncLinks* links = mRegistry.game.solarSystem;
  if (!links || !links->world || !links->states) return nullptr;
  return new (std::nothrow) SolarSystemUISync(movie, *links);
}

// ---- helpers ----

PlanetaryObject* SolarSystemUISync::orbitedPlanet() const {
  // Gives null without a world.
  return mLinks.world ? mLinks.world->mPlayerShip.getOrbitedPlanet() : nullptr;
}

// The planet's index in the world's planetary object list. The same index is sent to the movie as
// a label and selection number and comes back in "solarMapPlanetLabel_pressed". It is -1 without a
// world, for null, or when the planet is not listed.
std::int32_t SolarSystemUISync::planetNumber(const PlanetaryObject* planet) const {
  if (!mLinks.world || !planet) return -1;
  const auto& planets = mLinks.world->mPlanetaryObjects;
  const auto it = std::find(planets.begin(), planets.end(), planet);
  return it == planets.end() ? -1 : static_cast<std::int32_t>(it - planets.begin());
}

// s is 0 up to LabelNearDepth, rises linearly to 1 at LabelFarDepth, and is 1 beyond. The result
// is size·0.24·(1.3−s)^4. For a size of 1: near gives 0.24·2.8561 ≈ 0.685, halfway gives
// 0.24·0.4096 ≈ 0.098, and far gives 0.24·0.0081 ≈ 0.0019.
float SolarSystemUISync::LabelScale(float size, float depth) {
  float s = 0.0f;
  if (depth > LabelFarDepth)
    s = 1.0f;
  else if (depth >= LabelNearDepth)
    s = (depth - LabelNearDepth) / (LabelFarDepth - LabelNearDepth);
  const float shrink = 1.3f - s;
  return size * 0.24f * shrink * shrink * shrink * shrink;
}

// Rebuilding after clearing empties the preview's drawn geometry as well as its data.
void SolarSystemUISync::clearRoutePreview() {
  mRoutePreview.clear();
  mRoutePreview.rebuild();
}

// ---- the navigation bar ----

void SolarSystemUISync::sendNavigationMenu() {
  // For each row the movie gets three arrays of equal length: text ids, button numbers and a -1
  // state per button. Rows go in table order, so the row numbers match StateRules.
  if (!mMovie) return;
  for (int row = 0; row < static_cast<int>(std::size(NavigationRows)); ++row) {
    std::vector<VScaleformValue> texts, numbers, none;
    for (const NavigationButton& button : NavigationRows[row].buttons) {
      texts.emplace_back(button.text);
      numbers.emplace_back(button.button);
      none.emplace_back(-1);
    }
    invokeMovie("_root.guiManager.solarMapNavigation_addSubMenu", row, NavigationRows[row].header,
                arrayOf(*this, texts), arrayOf(*this, numbers), arrayOf(*this, none));
  }
}

// State 1 marks a button as current. The constructor and the fight handlers also use 0 and -1.
void SolarSystemUISync::setNavigationState(int row, int button, int state) {
  invokeMovie("_root.guiManager.solarMapNavigation_setCurrentState", row, button, state);
}

// Acts only when the rule value changes. The solar view shows the planet labels (mode 0), clears
// both selections and fades the route in. The galaxy view shows the system labels (mode 1). Any
// other value hides both label sets (mode 2).
int SolarSystemUISync::onStateChanged(int value) {
  if (value == mLastValue) return value;
  if (isSolarViewValue(value)) {
    setLabelMode(0);
    selectPlanet(nullptr);
    deselectTraveller();
    mRoutePreview.mTargetAlpha = 1.0f;
  } else if (isGalaxyView(value)) {
    setLabelMode(1);
    mRoutePreview.mTargetAlpha = 0.0f;
    selectPlanet(nullptr);
    selectTraveller(nullptr, nullptr);
  } else {
    setLabelMode(2);
    mRoutePreview.mTargetAlpha = 0.0f;
    selectTraveller(nullptr, nullptr);
    // Outside both maps, the panel is refreshed while the orbit menu is open.
    if (mLinks.states && mLinks.states->isSet(GameState::OrbitMenu)) sendTravelInfo();
  }
  // Values outside the table mark no button as current.
  if (value >= 0 && value < static_cast<int>(std::size(StateRules)))
    setNavigationState(StateRules[value].row, StateRules[value].button, 1);
  // On entering the hyper tunnel, a loading tip is picked from the wall clock: the tip is
  // FirstTunnelTip + now % TunnelTipCount. For example, with a TunnelTipCount of 4 a clock ending
  // in 1001 gives offset 1.
  if (value == HyperTunnelValue) {
    // Going through 64 bits and then 32 keeps the low 32 bits of the time, which the modulo then
    // uses.
    const auto now = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
    const std::string tip = copyText(FirstTunnelTip + static_cast<int>(now % TunnelTipCount));
    invokeMovie("_root.guiManager.loadingScreenSetTip", tip.c_str(), 1);
  }
  mLastValue = value;
  return value;
}

// Dispatches movie calls by name. A call with a missing or invalid argument does nothing.
void SolarSystemUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  QuillBase::GameStateMachine* states = mLinks.states;
  int number = 0;
  if (IsCall(call, "solarMapNavigation_pressed")) {
    if (IntArgument(call, 0, number)) pressNavigationButton(number);
  } else if (IsCall(call, "flightPlanStartFlightButtonPressed")) {
    startFlight();
  } else if (IsCall(call, "close_PlanetTravelInfo")) {
    closeTravelInfo();
  } else if (IsCall(call, "close")) {
    // Ignored while looting or already at the space station. Otherwise it leaves the current
    // place, stops room editing and buying, and returns to the station with its view.
    if (!states || states->isSet(GameState::Loot) || states->isSet(GameState::SpaceStation)) return;
    states->clearGroup(GameStateGroup::Place);
    states->clearState(GameState::EditRooms);
    states->clearState(GameState::BuyRooms);
    states->setState(GameState::SpaceStation);
    states->setExclusiveState(GameState::SpaceStationView, GameStateGroup::View);
  } else if (IsCall(call, "cancel")) {
    // Only leaves the current place; the view stays as it is.
    if (states) states->clearGroup(GameStateGroup::Place);
  } else if (IsCall(call, "flightPlanAccelerationSliderChanged")) {
    // The first argument must be a number; otherwise the call is ignored.
    if (call.m_iArgCount < 1 || !call.m_pArgs || !call.m_pArgs[0].IsNumber()) return;
    // Kept for the panel; no plan reads it.
    mSlider = 0.1f + 0.9f * call.m_pArgs[0].GetNumber();
    // The slider's 0..1 has been mapped to 0.1..1.0 (0.5 gives 0.55) before the panel is resent.
    sendTravelInfo();
  } else if (IsCall(call, "OrbitButtonPressed")) {
    // Only argument 0 opens the station.
    if (!states || !IntArgument(call, 0, number) || number != 0) return;
    states->setExclusiveState(GameState::SpaceStation, GameStateGroup::Place);
    states->setExclusiveState(GameState::SpaceStationView, GameStateGroup::View);
  } else if (IsCall(call, "solarMapPlanetLabel_pressed")) {
    // The movie's planet labels are clickable too: the label index is the planet's number.
    if (!mLinks.world || !IntArgument(call, 0, number)) return;
    const auto& planets = mLinks.world->mPlanetaryObjects;
    // A number outside the world's planet list is ignored.
    if (number < 0 || number >= static_cast<int>(planets.size())) return;
    pickPlanet(planets[static_cast<std::size_t>(number)]);
  } else if (IsCall(call, "solarMapSystemLabel_pressed")) {
    // The number counts systems across researched sectors in cache order, and each researched
    // sector's count is subtracted until the number falls inside one. With researched sectors of 3
    // and 4 systems and an unresearched one between them, 5 becomes 2 in the second sector. A
    // number past the last system selects nothing.
    if (!mLinks.world || !IntArgument(call, 0, number) || number < 0) return;
    for (const FarlaneBase::GalaxySector& sector : mLinks.world->mGalaxyCache) {
      if (sector.state != FarlaneBase::ResearchState::Researched) continue;
      if (number < sector.count) {
        onGalaxySystemSelected(sector.x, sector.y, number, &sector.systems[static_cast<std::size_t>(number)]);
        return;
      }
      number -= sector.count;
    }
  }
}

// Room editing, buying, the clipboard and its pages are cleared before any button, so a view
// change never leaves them open.
void SolarSystemUISync::pressNavigationButton(int button) {
  QuillBase::GameStateMachine* states = mLinks.states;
  if (!states) return;
  states->clearState(GameState::EditRooms);
  states->clearState(GameState::BuyRooms);
  states->clearState(GameState::Clipboard);
  states->clearGroup(GameStateGroup::ClipboardPage);
  const auto view = [states](GameState::Enum state) { states->setExclusiveState(state, GameStateGroup::View); };
  const auto place = [states](GameState::Enum state) { states->setExclusiveState(state, GameStateGroup::Place); };
  switch (button) {
    case 0: view(GameState::ShipView); states->clearGroup(GameStateGroup::Place); break;
    case 1: view(GameState::SpaceFightView); states->clearGroup(GameStateGroup::Place); break;
    // Pressing the solar map button while already in the solar view only forgets the selected
    // planet.
    case 2:
      if (states->isSet(GameState::SolarView))
        mSelectedPlanet = nullptr;
      else
        view(GameState::SolarView);
      states->clearGroup(GameStateGroup::Place);
      break;
    case 3: view(GameState::GalaxyTravelViewe); states->clearGroup(GameStateGroup::Place); break;
    // The orbit menu buttons (4, 5 and 10) put the orbited planet into the panel.
    case 4: view(GameState::SpaceStationView); place(GameState::OrbitMenu); selectOrbitPlanet(); break;
    case 5: states->clearGroup(GameStateGroup::View); place(GameState::SpaceStation); selectOrbitPlanet(); break;
    case 6: states->clearGroup(GameStateGroup::View); place(GameState::Trade); break;
    // The shipyard opens the ship view with room editing switched on.
    case 7:
      view(GameState::ShipView);
      place(GameState::ShipYard);
      states->setState(GameState::EditRooms);
      break;
    case 8: states->clearGroup(GameStateGroup::View); place(GameState::SpaceBar); break;
    case 9: states->clearGroup(GameStateGroup::View); place(GameState::BulletinBoard); break;
    case 10: view(GameState::CataportView); place(GameState::OrbitMenu); selectOrbitPlanet(); break;
    // Button 11 and unknown numbers get only the clearing done above.
    default: break;
  }
}

void SolarSystemUISync::selectOrbitPlanet() {
  // Every planetary object of the system has its place on the map.
  PlanetaryObject* orbited = orbitedPlanet();
  // The orbited planet is kept only when it is listed in the world, so an undocked ship selects
  // nothing.
  mSelectedPlanet = planetNumber(orbited) >= 0 ? orbited : nullptr;
  sendTravelInfo();
}

// Hides the panel after dropping both kinds of selection, which also tells the movie and clears
// the route preview.
void SolarSystemUISync::closeTravelInfo() {
  selectPlanet(nullptr);
  deselectTraveller();
  setTravelInfoVisible(false);
}

// ---- choosing a destination ----

void SolarSystemUISync::deselectTraveller() {
  if (mSelectedMarker && mLinks.picks.setMarkerHovered) mLinks.picks.setMarkerHovered(mSelectedMarker, false);
  mSelectedMarker = nullptr;
  mSelectedTraveller = nullptr;
}

// The picked engine component is mapped to its planetary object through the links. Nothing happens
// without that mapping.
void SolarSystemUISync::onPlanetPicked(Planet* component) {
  if (!component || !mLinks.picks.planetOf) return;
  pickPlanet(mLinks.picks.planetOf(component));
}

// A planet pick clears the traveller and system selections. Outside the solar view, selectPlanet
// keeps no planet, and with nothing else selected sendTravelInfo then sends nothing.
void SolarSystemUISync::pickPlanet(PlanetaryObject* planet) {
  if (!planet) return;
  deselectTraveller();
  mSelectedSystem = nullptr;
  selectPlanet(planet);
  sendTravelInfo();
  setTravelInfoVisible(true);
}

// A null marker passes a null traveller, which drops the traveller selection.
void SolarSystemUISync::onMarkerPicked(SolarTravellerMarker* marker) {
  if (!mLinks.picks.travellerOf) return;
  pickTraveller(marker ? mLinks.picks.travellerOf(marker) : nullptr, marker);
}

// Only a real traveller replaces a planet or system selection. A null traveller leaves those in
// place for the panel.
void SolarSystemUISync::pickTraveller(SolarTraveller* traveller, SolarTravellerMarker* marker) {
  if (traveller) {
    selectPlanet(nullptr);
    mSelectedSystem = nullptr;
  }
  selectTraveller(traveller, marker);
  sendTravelInfo();
  setTravelInfoVisible(true);
}

// A null record clears the system selection. The panel is then refreshed only if something else is
// still selected.
void SolarSystemUISync::onGalaxySystemSelected(std::int32_t x, std::int32_t y, std::int32_t index,
                                               const FarlaneBase::SolarSystemRecord* record) {
  if (record)
    selectSystem(record, x, y, index);
  else
    mSelectedSystem = nullptr;
  deselectTraveller();
  selectPlanet(nullptr);
  sendTravelInfo();
  setTravelInfoVisible(true);
}

// A planet is stored only while the solar view is shown. A null planet, or any planet outside that
// view, clears an existing selection in the movie and clears the route preview.
void SolarSystemUISync::selectPlanet(PlanetaryObject* planet) {
  if (!mMovie) return;
  if (planet && isSolarView()) {
    mSelectedPlanet = planet;
    const std::int32_t index = planetNumber(planet);
    // A planet that is not listed is still stored, but the movie is not told about it.
    if (index >= 0) invokeMovie("_root.guiManager.setSelectedPlanet", index);
  } else if (mSelectedPlanet) {
    invokeMovie("_root.guiManager.setSelectedPlanet", -1);
    clearRoutePreview();
    mSelectedPlanet = nullptr;
  }
}

// The old marker is unhovered first, then the new one is hovered. Outside the solar view the
// traveller selection is dropped.
void SolarSystemUISync::selectTraveller(SolarTraveller* traveller, SolarTravellerMarker* marker) {
  if (mSelectedMarker && mLinks.picks.setMarkerHovered) mLinks.picks.setMarkerHovered(mSelectedMarker, false);
  if (traveller && isSolarView()) {
    if (marker && mLinks.picks.setMarkerHovered) mLinks.picks.setMarkerHovered(marker, true);
    mSelectedMarker = marker;
    mSelectedTraveller = traveller;
  } else {
    mSelectedMarker = nullptr;
    mSelectedTraveller = nullptr;
  }
}

// The label number is the index plus the counts of all researched sectors that come before this
// sector in cache order. This matches the flat list built by initSystemLabels. A researched sector
// of 3 systems ahead of it turns index 1 into label 4.
void SolarSystemUISync::selectSystem(const FarlaneBase::SolarSystemRecord* record, std::int32_t x, std::int32_t y,
                                     std::int32_t index) {
  std::int32_t label = index;
  if (mLinks.world)
    for (const FarlaneBase::GalaxySector& sector : mLinks.world->mGalaxyCache) {
      if (sector.x == x && sector.y == y) break;
      if (sector.state == FarlaneBase::ResearchState::Researched) label += sector.count;
    }
  invokeMovie("_root.guiManager.setSelectedSystem", label);
  mSelectedSystem = record;
  // planFlight and startFlight compare this coordinate with the current solar system.
  mSelectedCoordinate = {x, y, index};
}

// ---- the flight ----

namespace {

// A meeting later than the course the traveller's owner has decided is a guess: the traveller may be
// sent elsewhere before the ship gets there. No flight is promised on it.
bool meetsOnForeseenCourse(SolarTraveller& traveller, const FarlaneBase::Trajectory& plan, double now) {
  // Example: now 100 with a 5-unit flight arrives at 105. If foreseenUntil is 104, the meeting is
  // not on the foreseen course.
  return now + static_cast<double>(plan.mTotalDuration) <= traveller.foreseenUntil();
}

}  // namespace

// Builds a fresh plan from the selection: a planet first, then a traveller, then a system. With
// nothing selected, or without a world, the plan stays default. The world is not changed.
FlightPlan SolarSystemUISync::planFlight() const {
  FlightPlan plan;
  FarlaneBase::GameWorld* world = mLinks.world;
  if (!world) return plan;
  FarlaneBase::Player& player = world->mPlayer;
  FarlaneBase::SpaceShip& ship = world->mPlayerShip;
  // Sets Refused with the given text and blocks the start. The kind and trajectory are left as
  // they are.
  const auto refuse = [&plan](std::int32_t text) {
    plan.status = FlightPlanStatus::Refused;
    plan.message = copyText(text);
    plan.canStart = false;
  };
  if (PlanetaryObject* planet = mSelectedPlanet) {
    plan.kind = isCataportObject(*planet) ? FlightTargetKind::Cataport : FlightTargetKind::Planet;
    // Only planets must be explored; a cataport is checked from the ban onward.
    if (plan.kind == FlightTargetKind::Planet && !planet->mExplored) {
      refuse(Text::Unexplored);
    } else if (planet->getRemainingBan() > 0.0) {
      // The ban's time stands where the flight time would.
      plan.status = FlightPlanStatus::Banned;
      plan.trajectory.mTotalDuration = static_cast<float>(planet->getRemainingBan());
      plan.message = copyText(Text::Banned);
    } else if (planet == ship.getOrbitedPlanet()) {
      plan.status = FlightPlanStatus::AlreadyThere;
    } else if (planet == ship.getTargetPlanet()) {
      refuse(Text::AlreadyFlyingThere);
    } else {
      // Missing requirements still allow a planet flight. It then uses MissingRequirementsFactor
      // instead of the pilot's efficiency and costs a fee that depends on the flight duration.
      const bool ready = player.checkTravelRequirements(nullptr);
      plan.status = ready ? FlightPlanStatus::Ready : FlightPlanStatus::RequirementsMissing;
      plan.message = copyText(ready ? Text::Ready : Text::ByFee);
      plan.canStart = true;
      const float factor = ready ? player.getPilotingEfficiency(-1.0f) : MissingRequirementsFactor;
      plan.trajectory = ship.calculateTrajectoryToPlanet(planet, factor, 0.0f);
      // Charged when the flight starts, whatever the balance.
      if (!ready) plan.fee = FlightFee(plan.trajectory.mTotalDuration);
    }
  } else if (SolarTraveller* traveller = mSelectedTraveller) {
    plan.kind = FlightTargetKind::Traveller;
    // A pursuit, unlike a planet flight, is refused outright when the requirements are missing.
    if (!player.checkTravelRequirements(nullptr)) {
      refuse(Text::ShipRequirementsMissing);
      plan.trajectory.mConverged = false;
    } else if (traveller == player.getDestinationTraveller()) {
      refuse(Text::AlreadyPursuing);
    } else {
      plan.trajectory = ship.calculateTrajectoryToPlanet(traveller, player.getPilotingEfficiency(-1.0f), 0.0f);
      // Only a valid plan whose arrival stays within the traveller's foreseen course can be
      // started.
      if (plan.valid() && meetsOnForeseenCourse(*traveller, plan.trajectory, world->getGameTime())) {
        plan.status = FlightPlanStatus::Ready;
        plan.message = copyText(Text::ShipReachable);
        plan.canStart = true;
      } else {
        refuse(Text::ShipUnreachable);
        plan.trajectory.mConverged = false;
      }
    }
  } else if (mSelectedSystem) {
    // The current system counts as AlreadyThere. Any other system can be reached only while
    // orbiting a cataport.
    plan.kind = FlightTargetKind::SolarSystem;
    const PlanetaryObject* orbited = ship.getOrbitedPlanet();
    if (mSelectedCoordinate == world->mCurrentSolarSystem) {
      plan.status = FlightPlanStatus::AlreadyThere;
    } else if (orbited && isCataportObject(*orbited)) {
      plan.status = FlightPlanStatus::Ready;
      plan.message = copyText(Text::Ready);
      plan.canStart = true;
    } else {
      refuse(Text::CataportNeeded);
    }
  }
  // A fight overrides every result above, including AlreadyThere. The kind is kept so the panel
  // still shows the right target.
  if (inSpaceFight(ship)) {
    refuse(Text::NotInFight);
    plan.trajectory.mConverged = false;
  }
  return plan;
}

// Acts on mPlannedFlight as last planned by sendTravelInfo or updateTravelInfo, not on a new plan.
void SolarSystemUISync::startFlight() {
  FarlaneBase::GameWorld* world = mLinks.world;
  if (!mPlannedFlight.canStart || !world) return;
  // The panel planned before a fight began: a flight started in the fight would end with it, its fee
  // paid for nothing. The panel says why instead.
  if (inSpaceFight(world->mPlayerShip)) {
    sendTravelInfo();
    return;
  }
  // A system flight goes through departToSolarSystem. The selection is cleared first, so the
  // departure does not find it still pointing at the old galaxy entry.
  if (mSelectedSystem) {
    if (mSelectedCoordinate == world->mCurrentSolarSystem) return;
    const FarlaneBase::SolarSystemRecord* record = mSelectedSystem;
    mSelectedSystem = nullptr;
    if (mLinks.departToSolarSystem) mLinks.departToSolarSystem(*record, mSelectedCoordinate);
    return;
  }
  // The preview is cleared because the flown trajectory is shown in its place.
  mRoutePreview.clear();
  if (mLinks.showTrajectory) mLinks.showTrajectory(&mPlannedFlight.trajectory, true);
  // A traveller target makes the traveller the player's flight destination.
  world->mPlayer.startFlight(mPlannedFlight.status == FlightPlanStatus::RequirementsMissing,
                             mPlannedFlight.trajectory);
  // The fee is charged as a negative amount of money under the ship transaction type.
  if (mPlannedFlight.fee != 0)
    world->mPlayer.addMoney(-static_cast<float>(mPlannedFlight.fee), FarlaneBase::TransactionType::Ship);
  // If the started flight now targets the selected planet or traveller, the new plan is refused,
  // its status differs from the stored one, and the whole panel is resent.
  updateTravelInfo();
}

// The fight button gets state 0, and any target remembered from an earlier fight is dropped before
// the current course is read.
void SolarSystemUISync::onSpaceFightStarted() {
  setNavigationState(1, 1, 0);
  clearRoutePreview();
  mInterruptedPlanet = nullptr;
  mInterruptedTraveller = 0;
  if (!mLinks.world) return;
  // The fight takes the ship off its course right after this signal: keep where it was going.
  const FarlaneBase::Trajectory& flown = mLinks.world->mPlayerShip.getTrajectory();
  // A planet target is remembered by pointer, and the traveller check is skipped.
  if (flown.mTarget && flown.mTarget->isSpaceShip() == FarlaneBase::MovingSolarObject::BodyKind::PlanetaryObject) {
    mInterruptedPlanet = static_cast<PlanetaryObject*>(flown.mTarget);
    return;
  }
  // A pursuit of the enemy itself is not taken up again.
  const FarlaneBase::ContactInfo* pursued =
      flown.mTargetTravellerId ? mLinks.world->findSolarTraveller(flown.mTargetTravellerId, flown.mTargetTravellerKind)
                               : nullptr;
  // The traveller id is remembered unless it resolves to the opponent's contact. An id that no
  // longer resolves is also remembered while the opponent has a contact.
  if (pursued != mLinks.world->mSpaceFightOpponent.mContact) {
    mInterruptedTraveller = flown.mTargetTravellerId;
    mInterruptedTravellerKind = flown.mTargetTravellerKind;
  }
}

// The remembered targets are cleared before anything else, so a second end signal resumes nothing.
void SolarSystemUISync::onSpaceFightEnded() {
  setNavigationState(1, 1, -1);
  PlanetaryObject* planet = mInterruptedPlanet;
  const std::uint32_t travellerId = mInterruptedTraveller;
  mInterruptedPlanet = nullptr;
  mInterruptedTraveller = 0;
  // A ship lost in the fight flies nowhere.
  if (!mLinks.world || mLinks.world->isFightLost()) return;
  // The planet must still be listed in the world, that is, it must belong to the same system.
  if (planet && planetNumber(planet) >= 0) {
    mSelectedPlanet = planet;
    resumeFlight();
  }
  // At most one of the two targets is set, because onSpaceFightStarted returns as soon as it finds
  // a planet target.
  SolarTraveller* traveller =
      travellerId ? mLinks.world->findSolarTraveller(travellerId, mInterruptedTravellerKind) : nullptr;
  if (traveller && traveller->isActive()) {
    SolarTravellerMarker* marker = mLinks.picks.markerOf ? mLinks.picks.markerOf(traveller) : nullptr;
    // When markers can be looked up, a traveller without a marker is not resumed. Without the
    // lookup it is resumed with a null marker.
    if (mLinks.picks.markerOf && !marker) return;
    mSelectedMarker = marker;
    mSelectedTraveller = traveller;
    mSelectedPlanet = nullptr;
    resumeFlight();
  }
}

// Requires mLinks.world; its caller checks for it. It plans from the ship's current position, and
// unlike planFlight it starts the flight itself when the plan is Ready.
void SolarSystemUISync::resumeFlight() {
  FarlaneBase::GameWorld& world = *mLinks.world;
  FarlaneBase::Player& player = world.mPlayer;
  FarlaneBase::SpaceShip& ship = world.mPlayerShip;
  FlightPlan plan;
  const bool ready = player.checkTravelRequirements(nullptr);
  bool planned = false;
  if (PlanetaryObject* planet = mSelectedPlanet) {
    plan.kind = isCataportObject(*planet) ? FlightTargetKind::Cataport : FlightTargetKind::Planet;
    if (planet->getRemainingBan() > 0.0) {
      plan.status = FlightPlanStatus::Banned;
    } else if (!(ready && !planet->mExplored)) {
      plan.trajectory = ship.calculateTrajectoryFromHere(
          planet, ready ? player.getPilotingEfficiency(-1.0f) : MissingRequirementsFactor);
      planned = true;
    }
  } else if (SolarTraveller* traveller = mSelectedTraveller) {
    plan.kind = FlightTargetKind::Traveller;
    if (ready) {
      plan.trajectory = ship.calculateTrajectoryFromHere(traveller, player.getPilotingEfficiency(-1.0f));
      // The time bar's estimate of the flight taken up again is a promise as the panel's was.
      if (!meetsOnForeseenCourse(*traveller, plan.trajectory, world.getGameTime())) plan.trajectory.mConverged = false;
      planned = true;
    }
  }
  // A computed plan becomes Ready or Refused depending on its validity. A banned planet or an
  // uncomputed plan keeps its status.
  if (planned) plan.status = plan.valid() ? FlightPlanStatus::Ready : FlightPlanStatus::Refused;
  // The resumed plan replaces the panel's plan, so a later startFlight acts on it.
  mPlannedFlight = plan;
  clearRoutePreview();
  if (plan.status == FlightPlanStatus::Ready) {
    // Only a Ready plan is flown. Any other plan is still shown, with the flag set to false.
    if (mLinks.showTrajectory) mLinks.showTrajectory(&mPlannedFlight.trajectory, true);
    // Resumed without a second fee.
    player.startFlight(false, mPlannedFlight.trajectory);
  } else if (mLinks.showTrajectory) {
    mLinks.showTrajectory(&mPlannedFlight.trajectory, false);
  }
}

// The place always becomes the orbit menu. The view changes only for a trading station or a
// cataport.
void SolarSystemUISync::onDocked(PlanetaryObject* planet) {
  QuillBase::GameStateMachine* states = mLinks.states;
  if (!planet) return;
  if (states) {
    states->setExclusiveState(GameState::OrbitMenu, GameStateGroup::Place);
    if (planet->tradingStation())
      states->setExclusiveState(GameState::SpaceStationView, GameStateGroup::View);
    else if (isCataportObject(*planet))
      states->setExclusiveState(GameState::CataportView, GameStateGroup::View);
  }
  // The shipyard button gets state 0 at a planet with a shipyard and -1 otherwise.
  setNavigationState(0, 7, planet->getShipyard() ? 0 : -1);
  invokeMovie("_root.guiManager.setPlayerLocationPlanet", planetNumber(planet));
  // The docked planet becomes the selection only when it is listed in the world.
  mSelectedPlanet = planetNumber(planet) >= 0 ? planet : nullptr;
}

void SolarSystemUISync::onUndocked(PlanetaryObject*, PlanetaryObject*) {
  // The station's places stay behind with it (customs or a fight may take the ship away from
  // any of them), and the next docking opens its orbit menu afresh.
  if (mLinks.states) mLinks.states->clearGroup(GameStateGroup::Place);
  // -1 clears the player's location marker in the movie.
  invokeMovie("_root.guiManager.setPlayerLocationPlanet", -1);
}

void SolarSystemUISync::onDeparture() {
  // The system's planets and travellers go with it: nothing may keep pointing at them.
  mSelectedPlanet = nullptr;
  deselectTraveller();
  mInterruptedPlanet = nullptr;
  mInterruptedTraveller = 0;
  // A default plan replaces one that was made for the old system.
  mPlannedFlight = FlightPlan();
  clearRoutePreview();
}

// ---- the travel panel ----

bool SolarSystemUISync::scannerCondition() const {
  const FarlaneBase::GameWorld& world = *mLinks.world;
  const FarlaneBase::SpaceShip& ship = world.mPlayerShip;
  const auto& rooms = ship.interior().rooms();
  const bool hackingRoom = std::any_of(rooms.begin(), rooms.end(), [](const auto& room) {
    return room->mKind == FarlaneBase::TempRooms::HackingRoom && !room->destroyed();
  });
  return hackingRoom && world.mPlayer.hasSkillOnBoard(FarlaneBase::TempSkills::HackingSkill) &&
         ship.hasResearchFlag(ScannerResearch);
}

// Appends two values per good: its icon number, then its tooltip key.
void SolarSystemUISync::appendGoodPair(std::vector<VScaleformValue>& values, std::int32_t good) const {
  const FarlaneBase::GoodDefinition& definition = mLinks.world->mEconomyTables.good(good);
  values.emplace_back(definition.iconNumber);
  values.emplace_back(definition.tooltipKey);
}

// Replans and stores the result in mPlannedFlight before sending, so startFlight acts on what the
// panel shows.
void SolarSystemUISync::sendTravelInfo() {
  if (!mMovie || !mLinks.world) return;
  // With nothing selected, nothing is sent and the stored plan stays unchanged.
  if (!mSelectedPlanet && !mSelectedTraveller && !mSelectedSystem) return;
  mPlannedFlight = planFlight();
  const FlightPlan& plan = mPlannedFlight;

  VScaleformValue flightTime, message;
  const bool planetKind = plan.kind == FlightTargetKind::Planet || plan.kind == FlightTargetKind::Cataport;
  // A refused flight shows -1 as its time. A banned planet shows the remaining ban in that place.
  // For AlreadyThere the time and message are sent unset.
  if (planetKind && plan.status != FlightPlanStatus::AlreadyThere) {
    flightTime = VScaleformValue(plan.status == FlightPlanStatus::Refused ? -1.0f : plan.trajectory.mTotalDuration);
    message = VScaleformValue(plan.message.c_str());
  } else if (plan.kind == FlightTargetKind::Traveller) {
    // A traveller shows a time only when the pursuit can start.
    flightTime = VScaleformValue(plan.status == FlightPlanStatus::Ready ? plan.trajectory.mTotalDuration : -1.0f);
    message = VScaleformValue(plan.message.c_str());
  } else if (plan.kind == FlightTargetKind::SolarSystem) {
    // A system flight always shows 2.0 as its time.
    flightTime = VScaleformValue(2.0f);
    message = VScaleformValue(plan.message.c_str());
  }

  // Chosen with the same priority as planFlight: planet, then traveller, then system.
  TravelContents contents;
  if (mSelectedPlanet)
    planetContents(*mSelectedPlanet, plan.kind == FlightTargetKind::Cataport, contents);
  else if (mSelectedTraveller)
    travellerContents(*mSelectedTraveller, contents);
  else
    systemContents(*mSelectedSystem, contents);

  // The captain header with its portrait and picture is used only when a traveller alone is
  // selected.
  if (mSelectedTraveller && !mSelectedPlanet && !mSelectedSystem)
    invokeMovie("_root.guiManager.setTravelInfoCaptainName", contents.portrait, contents.picture,
                contents.name.c_str());
  else
    invokeMovie("_root.guiManager.setTravelInfoPlanetName", contents.name.c_str());
  invokeMovie("_root.guiManager.setTravelInfoPlanetInfo", contents.description.c_str());
  invokeMovie("_root.guiManager.setTravelInfoTraits", arrayOf(*this, contents.traits));
  invokeMovie("_root.guiManager.setTravelInfoTraitsDetails", arrayOf(*this, contents.traitDetails));
  invokeMovie("_root.guiManager.setTravelInfoIllegalGoods", arrayOf(*this, contents.illegalGoods));
  // Stock or ship details are sent only after a scan. A scanned planet without a station sends
  // neither.
  if (contents.scanned) {
    if (contents.hasStock)
      invokeMovie("_root.guiManager.setTravelInfoStock", arrayOf(*this, contents.stock));
    else if (mSelectedTraveller)
      invokeMovieMethod("_root.guiManager.setTravelInfoShipDetails", contents.shipDetails.data(),
                        static_cast<unsigned>(contents.shipDetails.size()));
  }
  // The plan's kind and status go to the movie as their numeric values, followed by the flight
  // time, the message and the fee.
  invokeMovie("_root.guiManager.setTravelInfoGoButton", plan.kind, plan.status, flightTime, message, plan.fee);
  showRoute(plan);
}

// The canStart flag is passed on so the preview can show whether the route can be flown.
void SolarSystemUISync::showRoute(const FlightPlan& plan) {
  if (plan.valid()) {
    mRoutePreview.drawTrajectory(plan.trajectory, plan.canStart);
    mRoutePreview.mTargetAlpha = 1.0f;
  } else {
    clearRoutePreview();
    mRoutePreview.mTargetAlpha = 0.0f;
  }
}

// Each trait adds four values (icon, 0, name, -1) and two arrays: the goods it produces and the
// goods it consumes. A cataport stops after the name, description and scan flags.
void SolarSystemUISync::planetContents(PlanetaryObject& planet, bool cataport, TravelContents& contents) const {
  const FarlaneBase::GameWorld& world = *mLinks.world;
  contents.name = planet.getName();
  contents.description = planet.getDescription();
  FarlaneBase::TradingStation* station = planet.tradingStation();
  contents.scanned = scannerCondition();
  // Stock needs both a scan and a station record.
  contents.hasStock = contents.scanned && station;
  if (cataport) return;
  for (std::size_t n = 0; n < planet.getTraitCount(); ++n) {
    const FarlaneBase::PlanetTrait& trait = *planet.getTrait(n);
    contents.traits.emplace_back(trait.iconNumber);
    contents.traits.emplace_back(0);
    contents.traits.emplace_back(copyText(trait.nameTextId).c_str());
    contents.traits.emplace_back(-1);
    std::vector<VScaleformValue> made, used;
    const auto& definition = world.mEconomyTables.traitDefinition(trait.traitIndex);
    // A trait without a goods list contributes two empty arrays.
    if (const FarlaneBase::TraitGoodsList* goods = definition.goodsList ? definition.goodsList() : nullptr)
      for (const FarlaneBase::TraitGoodsEntry& entry : *goods) {
        // Only market goods are listed; other entry kinds are skipped.
        if (entry.kind != FarlaneBase::TraitGoodsEntry::Kind::MarketGood) continue;
        if (entry.stockType == FarlaneBase::StockType::Producer) appendGoodPair(made, entry.target);
        else if (entry.stockType == FarlaneBase::StockType::Consumer) appendGoodPair(used, entry.target);
      }
    contents.traitDetails.push_back(arrayOf(*this, made));
    contents.traitDetails.push_back(arrayOf(*this, used));
  }
  // A planet without a station record has no illegal goods to show.
  if (!station) return;
  // The station entry's index is the good's number.
  for (std::int32_t good = 0; good < station->entryCount(); ++good)
    if (station->entry(good).stockType == FarlaneBase::StockType::Illegal) appendGoodPair(contents.illegalGoods, good);
  if (!contents.hasStock) return;
  std::vector<std::int32_t> order(static_cast<std::size_t>(station->entryCount()));
  std::iota(order.begin(), order.end(), 0);
  // The ratio is stock over the truncated capacity. For example, a stock of 30 with a maxStock of
  // 40.7 gives 30/40 = 0.75. A capacity below 1 gives 0.
  const auto ratio = [station](std::int32_t good) {
    const FarlaneBase::MarketEntry& entry = station->entry(good);
    const float capacity = std::trunc(entry.maxStock);
    return capacity > 0.0f ? entry.stock / capacity : 0.0f;
  };
  // Shows at most StockRecords goods, or fewer when the station lists fewer.
  const std::size_t shown = std::min<std::size_t>(StockRecords, order.size());
  // Only the first `shown` entries are sorted, fullest first. Goods with equal ratios may appear
  // in any order.
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [&ratio](std::int32_t a, std::int32_t b) { return ratio(a) > ratio(b); });
  for (std::size_t n = 0; n < shown; ++n) {
    const FarlaneBase::GoodDefinition& definition = world.mEconomyTables.good(order[n]);
    contents.stock.emplace_back(definition.iconNumber);
    contents.stock.emplace_back(copyText(definition.nameTextId).c_str());
    // The fill level is sent as a number between 0 and 1, given that stock does not exceed
    // capacity.
    contents.stock.emplace_back(ratio(order[n]));
  }
}

// The quote depends on mQuoteNumber, which onHourTick changes. Picture and portrait are derived
// from the traveller's seed, so a traveller always looks the same.
void SolarSystemUISync::travellerContents(SolarTraveller& traveller, TravelContents& contents) const {
  contents.name = traveller.getName();
  contents.description = traveller.getQuote(mQuoteNumber);
  const std::uint32_t seed = traveller.getRandomSeed();
  // The picture is 1 to 13; seed 27 gives 27 % 13 + 1 = 2.
  contents.picture = static_cast<std::int32_t>(seed % 13u + 1u);
  // The three alien races get fixed portraits 101 to 103. Others get one by gender: male 21 to 60,
  // female 22 to 50, anyone else 1 to 20. A male with seed 45 gets 45 % 40 + 21 = 26.
  switch (traveller.getRace()) {
    case RaceFenrize: contents.portrait = 101; break;
    case RacePunkkore: contents.portrait = 102; break;
    case RaceBlagueScout: contents.portrait = 103; break;
    default:
      if (traveller.getGender() == FarlaneBase::TempGender::Male)
        contents.portrait = static_cast<std::int32_t>(seed % 40u + 21u);
      else if (traveller.getGender() == FarlaneBase::TempGender::Female)
        contents.portrait = static_cast<std::int32_t>(seed % 29u + 22u);
      else
        contents.portrait = static_cast<std::int32_t>(seed % 20u + 1u);
  }
  contents.scanned = scannerCondition();
  if (!contents.scanned) return;
  std::int32_t loot = 0;
  // Sums the amounts in every loot slot.
  for (std::int32_t slot = 0; slot < traveller.lootCount(); ++slot)
    loot += traveller.loot()[static_cast<std::size_t>(slot)].amount;
  const FarlaneBase::SpaceShip& ship = traveller.ship();
  // Seven values: loot, attack, defence and hacking ratings, with a 0 between each pair.
  contents.shipDetails = {VScaleformValue(loot), VScaleformValue(0), VScaleformValue(ship.getAttackRating()),
                          VScaleformValue(0),    VScaleformValue(ship.getDefenceRating()),
                          VScaleformValue(0),    VScaleformValue(ship.getHackingRating())};
}

// A system gets a single trait entry (type icon, 3, name, tooltip key) and its type's illegal
// goods. It gets neither stock nor ship details.
void SolarSystemUISync::systemContents(const FarlaneBase::SolarSystemRecord& record, TravelContents& contents) const {
  const FarlaneBase::SolarSystemType& type = mLinks.world->mEconomyTables.solarSystemType(record.type);
  contents.name = record.name;
  contents.description = record.description;
  contents.traits = {VScaleformValue(type.iconNumber), VScaleformValue(3),
                     VScaleformValue(copyText(type.nameTextId).c_str()),
                     VScaleformValue(static_cast<unsigned>(type.tooltipKey))};
  for (const FarlaneBase::MarketModification& modification : type.marketModifications)
    if (modification.stockType == FarlaneBase::StockType::Illegal) appendGoodPair(contents.illegalGoods, modification.good);
}

// Refreshes only planet and traveller plans; a system plan is not updated here. When the status or
// kind has changed, the whole panel is resent. Otherwise only the time, the fee and the route are
// updated.
void SolarSystemUISync::updateTravelInfo() {
  if (!mMovie || !mLinks.world || (!mSelectedPlanet && !mSelectedTraveller)) return;
  FlightPlan plan = planFlight();
  if (plan.status != mPlannedFlight.status || plan.kind != mPlannedFlight.kind) {
    sendTravelInfo();
    return;
  }
  mPlannedFlight = std::move(plan);
  float flightTime = 0.0f;
  std::int32_t fee = 0;
  const bool planetKind =
      mPlannedFlight.kind == FlightTargetKind::Planet || mPlannedFlight.kind == FlightTargetKind::Cataport;
  // The fee follows the current flight time as the distance changes. For a banned planet, the time
  // sent is the remaining ban.
  if (planetKind && mPlannedFlight.status != FlightPlanStatus::Refused) {
    flightTime = mPlannedFlight.trajectory.mTotalDuration;
    if (mPlannedFlight.status == FlightPlanStatus::RequirementsMissing) {
      fee = FlightFee(flightTime);
      mPlannedFlight.fee = fee;
    }
  } else if (mPlannedFlight.kind == FlightTargetKind::Traveller && mPlannedFlight.status == FlightPlanStatus::Ready) {
    flightTime = mPlannedFlight.trajectory.mTotalDuration;
  }
  invokeMovie("_root.guiManager.updateTravelInfoValues", flightTime, fee);
  if (mPlannedFlight.valid()) {
    mRoutePreview.drawTrajectory(mPlannedFlight.trajectory, mPlannedFlight.canStart);
    mRoutePreview.mTargetAlpha = 1.0f;
  } else {
    mRoutePreview.clear();
    mRoutePreview.mTargetAlpha = 0.0f;
  }
}

void SolarSystemUISync::setTravelInfoVisible(bool visible) {
  invokeMovie("_root.guiManager.setTravelInfoVisibility", visible);
}

void SolarSystemUISync::onHourTick(double gameTime) {
  if (isSolarView() && (mSelectedPlanet || mSelectedTraveller)) updateTravelInfo();
  if (gameTime > static_cast<double>(mQuoteTime)) {
    mQuoteTime = static_cast<float>(gameTime + 0.8517);
    mQuoteNumber = gPresentationRandom.nextUInt();
  }
}

// Leaving the solar view preset fades the route out. Returning does not fade it back in;
// onStateChanged does that.
void SolarSystemUISync::onCameraPresetTransition(std::int32_t, std::int32_t current, float) {
  if (current != SolarViewPreset) mRoutePreview.mTargetAlpha = 0.0f;
}

// ---- labels ----

void SolarSystemUISync::initPlanetLabels() {
  // An explored planet's label holds its name and 0, then an icon and 0 for each trait. An
  // unexplored planet shows only the placeholder text.
  if (!mMovie || !mLinks.world) return;
  const auto& planets = mLinks.world->mPlanetaryObjects;
  std::vector<VScaleformValue> labels;
  labels.reserve(planets.size());
  for (const PlanetaryObject* planet : planets) {
    std::vector<VScaleformValue> content;
    if (planet->mExplored) {
      content.emplace_back(planet->getName().c_str());
      content.emplace_back(0);
      for (std::size_t n = 0; n < planet->getTraitCount(); ++n) {
        content.emplace_back(planet->getTrait(n)->iconNumber);
        content.emplace_back(0);
      }
    } else {
      content.emplace_back(copyText(UnexploredLabelText).c_str());
    }
    labels.push_back(arrayOf(*this, content));
  }
  invokeMovie("_root.guiManager.initPlanetLabels", arrayOf(*this, labels));
  // A system with more bodies than slots gets more slots.
  mPlanetLabels.assign(std::max<std::size_t>(PlanetLabelSlots, planets.size()), PlanetLabelSlot());
  // After the movie has built the clips, each planet's x, y and scale variables are cached by
  // planet index. Slots past the planet count stay unbound and updatePlanetLabels skips them.
  const VScaleformValue clips = mMovie->GetVariable(PlanetLabelsPath);
  for (unsigned i = 0; i < planets.size(); ++i) {
    const VScaleformValue clip = clips.GetArrayElement(i);
    mPlanetLabels[i] = {clip.GetMemberVariable("x"), clip.GetMemberVariable("y"), clip.GetMemberVariable("scaleX"),
                        clip.GetMemberVariable("scaleY")};
  }
}

// Builds one label for each system in the researched sectors, in cache order. This order is the
// same numbering used by "solarMapSystemLabel_pressed" and selectSystem.
void SolarSystemUISync::initSystemLabels() {
  if (!mMovie || !mLinks.world) return;
  mSystemLabels.clear();
  const FarlaneBase::SolarSystemCoordinate current = mLinks.world->mCurrentSolarSystem;
  std::vector<VScaleformValue> contents;
  std::int32_t currentLabel = -1;
  for (const FarlaneBase::GalaxySector& sector : mLinks.world->mGalaxyCache) {
    if (sector.state != FarlaneBase::ResearchState::Researched) continue;
    const auto X = static_cast<float>(sector.x);
    const auto Y = static_cast<float>(sector.y);
    for (std::int32_t j = 0; j < sector.count; ++j) {
      const FarlaneBase::SolarSystemRecord& system = sector.systems[static_cast<std::size_t>(j)];
      contents.push_back(arrayOf(*this, {VScaleformValue(system.name.c_str())}));
      SystemLabel label;
      // For sector (2, 1) and a system radius of 0, the label sits at x = 1.5 and y = (1 + 1) ·
      // 0.8660254 ≈ 1.732. Its height is 1.8 times the system's size.
      label.position = hkvVec3(0.75f * X + 0.5f * system.radius * std::cos(system.angle),
                               0.5f * system.radius * std::sin(system.angle) + (0.5f * X + Y) * 0.8660254f,
                               1.8f * system.size);
      // The current system's label number goes to the movie. It stays -1 when that system is not
      // in a researched sector.
      if (FarlaneBase::SolarSystemCoordinate{sector.x, sector.y, j} == current)
        currentLabel = static_cast<std::int32_t>(mSystemLabels.size());
      mSystemLabels.push_back(label);
    }
  }
  invokeMovie("_root.guiManager.initSystemLabels", arrayOf(*this, contents));
  invokeMovie("_root.guiManager.setPlayerLocationSystem", currentLabel);
  // Caches each clip's x and y so that updateSystemLabels can write them every tick.
  const VScaleformValue clips = mMovie->GetVariable(SystemLabelsPath);
  for (unsigned k = 0; k < mSystemLabels.size(); ++k) {
    const VScaleformValue clip = clips.GetArrayElement(k);
    mSystemLabels[k].x = clip.GetMemberVariable("x");
    mSystemLabels[k].y = clip.GetMemberVariable("y");
  }
}

// Runs every tick in label mode 0. It projects each planet, placed at z 0, to the screen. The
// scale is 1 at or below the zoom threshold; above it, the scale comes from LabelScale using depth
// along the camera's direction.
void SolarSystemUISync::updatePlanetLabels() {
  if (!mMovie || !mLinks.world) return;
  const VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  VisContextCamera_cl* camera = VisRenderer_cl::GetMainRenderContext()->GetCamera();
  const hkvVec3 eye = camera->GetPosition();
  const hkvVec3 view = camera->GetDirection();
  const bool far = mLabelZoom > LabelZoomThreshold;
  const auto& planets = mLinks.world->mPlanetaryObjects;
  for (std::size_t i = 0; i < planets.size(); ++i) {
    // Relies on the planet list being unchanged since initPlanetLabels; onSolarSystemChanged and
    // ring research rebuild the slots.
    PlanetLabelSlot& slot = mPlanetLabels[i];
    if (!slot.x.IsValid()) continue;
    const hkvVec2& at = planets[i]->getPosition();
    const hkvVec3 position(at.x, at.y, 0.0f);
    float x = 0.0f, y = 0.0f;
    context->Project2D(position, x, y);
    writeNumber(slot.x, x);
    writeNumber(slot.y, y);
    float scale = 1.0f;
    if (far) {
      // The depth is |view · (position − eye)|, the distance along the camera's viewing axis.
      const float depth =
          std::fabs(view.x * (position.x - eye.x) + view.y * (position.y - eye.y) + view.z * (position.z - eye.z));
      scale = LabelScale(planets[i]->getDisplaySize(), depth);
    }
    writeNumber(slot.scaleX, scale);
    writeNumber(slot.scaleY, scale);
  }
}

// Runs every tick in label mode 1. It projects each system's fixed 3D position to the screen.
void SolarSystemUISync::updateSystemLabels() {
  if (!mMovie) return;
  const VisRenderContext_cl* context = VisRenderer_cl::GetMainRenderContext();
  for (SystemLabel& label : mSystemLabels) {
    if (!label.x.IsValid()) continue;
    float x = 0.0f, y = 0.0f;
    context->Project2D(label.position, x, y);
    writeNumber(label.x, x);
    writeNumber(label.y, y);
  }
}

// Mode 0 shows planet labels, 1 shows system labels, and any other value hides both. An unchanged
// mode sends nothing.
void SolarSystemUISync::setLabelMode(std::int32_t mode) {
  if (!mMovie || mode == mLabelMode) return;
  invokeMovie("_root.guiManager.setPlanetLabelsVisibility", mode == 0);
  invokeMovie("_root.guiManager.setSystemLabelsVisibility", mode == 1);
  mLabelMode = mode;
}

// Called on each real-time tick. Only the labels of the current mode are moved, and the route
// preview's fade advances by the elapsed seconds.
void SolarSystemUISync::update(float seconds) {
  if (mLabelMode == 0)
    updatePlanetLabels();
  else if (mLabelMode == 1)
    updateSystemLabels();
  mRoutePreview.updateFade(seconds);
}

// Ring research in the current system renews the planet labels, since an explored planet gets a
// fuller label. Sector research adds that sector's systems to the system labels.
void SolarSystemUISync::onResearchFinished(const FarlaneBase::ResearchProject* project) {
  if (!project || !mLinks.world) return;
  if (project->type == FarlaneBase::ResearchType::SolarSystemRing &&
      project->coordinate == mLinks.world->mCurrentSolarSystem)
    initPlanetLabels();
  else if (project->type == FarlaneBase::ResearchType::GalaxySector)
    initSystemLabels();
}

// Both label sets are rebuilt, because the planet list and the current system have changed.
void SolarSystemUISync::onSolarSystemChanged(std::int32_t, std::int32_t, std::int32_t) {
  if (mLinks.removeResearchedRingBands) mLinks.removeResearchedRingBands();
  initSystemLabels();
  initPlanetLabels();
}

// mLabelZoom is stored only when a zoom crosses the threshold, so it records which side the labels
// are on. A zoom exactly at the threshold changes nothing.
void SolarSystemUISync::onCameraZoomChanged(std::int32_t preset, float zoom) {
  if (preset != SolarViewPreset) return;
  if (mLabelZoom < LabelZoomThreshold && zoom > LabelZoomThreshold) {
    invokeMovie("_root.guiManager.setPlanetLabelZoom", 1.0f);
    mLabelZoom = zoom;
  } else if (mLabelZoom > LabelZoomThreshold && zoom < LabelZoomThreshold) {
    invokeMovie("_root.guiManager.setPlanetLabelZoom", 0.0f);
    mLabelZoom = zoom;
  }
}

}  // namespace Quill::Farlane
