/*
 * Turns game events and movie calls into tutorial tip requests on the world's tip queue, and shows
 * or hides the movie's tipbox when that queue asks. init connects the world's signals (tip pages,
 * crew states, notifications, docking, fights, clock, hails, lost rooms) and the movie's call
 * signal. connectInput and connectGalaxyMap attach picking and the galaxy map on their own. Tip
 * requests go through showTip, which does nothing before init sets the world or after disconnect
 * clears it. Beyond the queue, the class keeps the countdown before an OK advances the queue and
 * whether some room was near breakdown at the last hour.
 */
#include "interface/TutorialTipbox.h"

#include "host/Game.h"
#include "host/InputManager.h"
#include "host/OptionsManager.h"
#include "interface/SpaceFightUISync.h"

#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/SpaceFightDiplomacy.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/TimeKeeper.h"
#include "simulation/world/TipQueue.h"

#include <initializer_list>

namespace Quill::Farlane {

namespace {
// The navigation buttons' tips: the first replaces the queue, the others are appended.
struct ButtonTips {
  int button;
  std::initializer_list<int> tips;
};
const ButtonTips NavigationTips[] = {{2, {16}},     {3, {20}}, {4, {0, 1}},           {5, {2}},  {6, {3}},
                                     {7, {4, 5, 7}}, {8, {13}}, {9, {8, 9, 10, 11, 12}}, {10, {55}}};
// Crew states (sick, on strike, on fire, dead) and their tips.
constexpr int CrewStateTips[] = {-1, 38, 37, 36, 39};
// The research that lets the hacking room reach a travelling ship.
constexpr std::int32_t HackingResearch = 9;
}  // namespace

// Each callback is bound to its handler once, here; init and the connect methods only attach these
// callbacks to signals.
TutorialTipbox::TutorialTipbox() {
  mMovieCallback.bind<&TutorialTipbox::onMovieCall>(this);
  mShowCallback.bind<&TutorialTipbox::showTipbox>(this);
  mClearedCallback.bind<&TutorialTipbox::hideTipbox>(this);
  mCrewStateCallback.bind<&TutorialTipbox::onCrewStateChanged>(this);
  mNotificationCallback.bind<&TutorialTipbox::onNotificationAdded>(this);
  mDockedCallback.bind<&TutorialTipbox::onDocked>(this);
  mFightCallback.bind<&TutorialTipbox::onSpaceFightStarted>(this);
  mRealTimeCallback.bind<&TutorialTipbox::onRealTime>(this);
  mPlanetPickedCallback.bind<&TutorialTipbox::onPlanetPicked>(this);
  mTravellerPickedCallback.bind<&TutorialTipbox::onTravellerPicked>(this);
  mGalaxySelectedCallback.bind<&TutorialTipbox::onGalaxySystemSelected>(this);
  mHailCallback.bind<&TutorialTipbox::onEnemyHail>(this);
  mHourCallback.bind<&TutorialTipbox::onHour>(this);
  mRoomDestroyedCallback.bind<&TutorialTipbox::onRoomDestroyed>(this);
}

// Detaches every callback, so no signal reaches the object once it is destroyed.
TutorialTipbox::~TutorialTipbox() { disconnect(); }

void TutorialTipbox::init(VScaleformMovieInstance* movie, FarlaneBase::GameWorld& world, OptionsManager* options,
                          const std::string* optionsFolder) {
  // Dropping an earlier init's connections keeps a repeated init from attaching each callback
  // twice; it also drops the input and galaxy map connections, so connectInput and
  // connectGalaxyMap have to run again afterwards.
  disconnect();
  mMovie = movie;
  mWorld = &world;
  mOptions = options;
  mOptionsFolder = optionsFolder;
  Game::ScaleformSignal.connect(mMovieCallback);
  world.mTipQueue.mShowTipPageSignal.connect(mShowCallback);
  world.mTipQueue.mTipsClearedSignal.connect(mClearedCallback);
  FarlaneBase::CrewMember::CrewStateChangedSignal.connect(mCrewStateCallback);
  world.mPopupQueue.mNotificationAddedSignal.connect(mNotificationCallback);
  world.mPlayerShip.mOrbitEnteredSignal.connect(mDockedCallback);
  world.mSpaceFightStartedSignal.connect(mFightCallback);
  world.mClock.mRealTimeSignal.connect(mRealTimeCallback);
  world.mSpaceFightDiplomacy.mHailSignal.connect(mHailCallback);
  world.mClock.mHourSignal.connect(mHourCallback);
  world.mPlayerShip.interior().mRoomDestroyedSignal.connect(mRoomDestroyedCallback);
  // A new world starts with no room reported near breakdown, so the first room that gets close
  // asks for tip 34.
  mRoomNearBreakdown = false;
}

void TutorialTipbox::disconnect() {
  for (auto* callback : {&mClearedCallback, &mFightCallback}) callback->disconnectAll();
  mMovieCallback.disconnectAll();
  mShowCallback.disconnectAll();
  mCrewStateCallback.disconnectAll();
  mNotificationCallback.disconnectAll();
  mDockedCallback.disconnectAll();
  mRealTimeCallback.disconnectAll();
  mPlanetPickedCallback.disconnectAll();
  mTravellerPickedCallback.disconnectAll();
  mGalaxySelectedCallback.disconnectAll();
  mHailCallback.disconnectAll();
  mHourCallback.disconnectAll();
  mRoomDestroyedCallback.disconnectAll();
  // With the world cleared, showTip, clearTips and every handler that checks mWorld do nothing
  // until the next init.
  mWorld = nullptr;
}

void TutorialTipbox::connectInput(InputManager& input) {
  // Disconnecting first lets another input manager be connected, or the same one again, without
  // doubled tips.
  mPlanetPickedCallback.disconnectAll();
  mTravellerPickedCallback.disconnectAll();
  input.mPlanetPickedSignal.connect(mPlanetPickedCallback);
  input.mTravellerPickedSignal.connect(mTravellerPickedCallback);
}

void TutorialTipbox::connectGalaxyMap(GalaxySelectionSignal& systemSelected) {
  mGalaxySelectedCallback.disconnectAll();
  systemSelected.connect(mGalaxySelectedCallback);
}

void TutorialTipbox::onGalaxySystemSelected(std::int32_t, std::int32_t, std::int32_t,
                                            const FarlaneBase::SolarSystemRecord*) {
  showTip(21, false);
}

void TutorialTipbox::onEnemyHail() { showTip(48, false); }

void TutorialTipbox::showTip(std::int32_t topic, bool append) {
  if (mWorld) mWorld->mTipQueue.showTip(topic, append);
}

void TutorialTipbox::clearTips() {
  if (mWorld) mWorld->mTipQueue.clear();
}

void TutorialTipbox::onMovieCall(VOnExternalInterfaceCall& call) {
  if (!mWorld) return;
  int value = 0;
  if (UISync::IsCall(call, "tipbox_ok")) {
    onTipboxOk(call);
  } else if (UISync::IsCall(call, "solarMapNavigation_pressed")) {
    if (!UISync::IntArgument(call, 0, value)) return;
    // Example: button 7 replaces the queue with tip 4 and appends tips 5 and 7; a button with no
    // entry shows nothing.
    for (const ButtonTips& entry : NavigationTips) {
      if (entry.button != value) continue;
      bool append = false;
      for (int tip : entry.tips) {
        showTip(tip, append);
        append = true;
      }
    }
  } else if (UISync::IsCall(call, "roomIconUp")) {
    showTip(6, false);
  } else if (UISync::IsCall(call, "get_jobmarket_properties_for_search")) {
    showTip(14, false);
  } else if (UISync::IsCall(call, "WorkerHired")) {
    showTip(15, false);
    // Tip 56 is asked for only when the crew numbers exactly two at this call.
    if (mWorld->mPlayer.getNumberOfCrewMembers() == 2) showTip(56, false);
  } else if (UISync::IsCall(call, "SetSpeed")) {
    showTip(22, true);
  } else if (UISync::IsCall(call, "Clipboard_SetActiveScreen")) {
    if (!UISync::IntArgument(call, 0, value)) return;
    // The new page's tips replace whatever was queued: the queue is cleared, tip 24 starts it, and
    // pages 0 to 5 append their own tips after it.
    clearTips();
    showTip(24, false);
    mClipboardPage = value;
    // The page is remembered even when it is outside 0 to 5, but such a page adds no tips.
    if (value >= 0 && value <= 5) showClipboardPageTips(value, true);
  } else if (UISync::IsCall(call, "ClipboardCrewPromote")) {
    showTip(41, false);
    showTip(42, true);
  } else if (UISync::IsCall(call, "diplomacy_openPicklist")) {
    // Only for a list the dialogue opened: a call with no dialogue on screen does nothing.
    const auto* fight = UISync::mRegistry.get<SpaceFightUISync>(UISyncType::SpaceFight);
    if (fight && fight->picklistOpenedBy(call) != 0) showTip(49, false);
  } else if (UISync::IsCall(call, "PauseMenuButtonPressed") || UISync::IsCall(call, "close_clipboard")) {
    clearTips();
  }
}

void TutorialTipbox::onTipboxOk(const VOnExternalInterfaceCall& call) {
  // Only a call with a single boolean argument changes the option; the options are saved only on
  // an actual change and only when a folder was given, and the queue's enabled flag follows the
  // option.
  if (call.m_iArgCount == 1 && call.m_pArgs[0].IsBool() && mOptions) {
    const bool enabled = call.m_pArgs[0].GetBool();
    if (enabled != mOptions->mTutorialsEnabled) {
      mOptions->mTutorialsEnabled = enabled;
      if (mOptionsFolder) mOptions->save(*mOptionsFolder);
      mWorld->mTipQueue.mEnabled = enabled;
    }
  }
  // Every OK, with or without an argument, restarts the countdown; the queue advances when
  // onRealTime runs it out, not right away.
  mAdvanceDelay = AdvanceDelay;
}

void TutorialTipbox::onRealTime(float seconds) {
  // A delay at or below zero means no countdown is running; once the delay crosses zero the queue
  // advances once, and it stays idle until the next OK.
  if (mAdvanceDelay <= 0.0f) return;
  mAdvanceDelay -= seconds;
  if (mAdvanceDelay <= 0.0f && mWorld) mWorld->mTipQueue.onTipboxOk();
}

// Pages 0, 1 and 4 clear the queue instead when they have nothing to explain (no crew, or no
// quests); `append` applies only to a page's first tip, and the rest are always appended.
void TutorialTipbox::showClipboardPageTips(std::int32_t page, bool append) {
  const bool crew = mWorld->mPlayer.getNumberOfCrewMembers() > 0;
  switch (page) {
    case 0:
      if (!crew) return clearTips();
      showTip(25, append);
      showTip(58, true);
      showTip(59, true);
      break;
    case 1:
      if (!crew) return clearTips();
      showTip(26, append);
      break;
    case 2: showTip(27, append); break;
    case 3:
      showTip(28, append);
      for (int tip : {29, 30, 31}) showTip(tip, true);
      break;
    case 4:
      if (mWorld->mPlayer.getQuests().empty()) return clearTips();
      showTip(32, append);
      break;
    case 5: showTip(33, append); break;
    default: break;
  }
}

void TutorialTipbox::onCrewStateChanged(FarlaneBase::CrewMember*, std::uint32_t, std::uint32_t state) {
  // Example: state 2 shows tip 37, while state 0 maps to -1 and states past the table show
  // nothing.
  if (state < std::size(CrewStateTips) && CrewStateTips[state] >= 0) showTip(CrewStateTips[state], false);
}

void TutorialTipbox::onNotificationAdded(const FarlaneBase::Notification*) { showTip(23, false); }

void TutorialTipbox::onDocked(FarlaneBase::PlanetaryObject* planet) {
  // A null planet shows no tip.
  if (planet && planet->isCataport()) showTip(55, false);
}

// Room maintenance, once a room comes close to breaking down; asked for only when the first one
// does, since asking for a tip already read drops the tips waiting.
void TutorialTipbox::onHour(double) {
  // No maintenance tip is asked for while a fight is running.
  if (!mWorld || mWorld->mSpacefightArena.hasFight()) return;
  bool near = false;
  for (const auto& room : mWorld->mPlayerShip.interior().rooms())
    near = near || (room->damage() >= NearBreakdownDamage && !room->destroyed());
  // Since mRoomNearBreakdown holds the previous hour's answer, tip 34 is asked for on the hour a
  // first room gets close, and again only after a later hour has found no such room.
  if (near && !mRoomNearBreakdown) showTip(34, true);
  mRoomNearBreakdown = near;
}

// A breakdown under way; rooms shot to pieces in a fight have the fight's tips.
void TutorialTipbox::onRoomDestroyed(FarlaneBase::Room*) {
  // No tip either while the ship orbits a planet.
  if (!mWorld || mWorld->mPlayerShip.getOrbitedPlanet() || mWorld->mSpacefightArena.hasFight()) return;
  showTip(35, true);
}

void TutorialTipbox::onSpaceFightStarted() {
  if (!mWorld) return;
  using Rooms = FarlaneBase::TempRooms;
  using Skills = FarlaneBase::TempSkills;
  const FarlaneBase::Player& player = mWorld->mPlayer;
  const FarlaneBase::ShipInterior& interior = mWorld->mPlayerShip.interior();
  auto hasRoom = [&interior](std::int32_t kind) { return interior.hasRoomsOfKind(kind, 1, false); };
  // Tip 43 replaces the queue; tips 44 to 47 are appended only when the crew has the skill and,
  // for 45 to 47, the ship has a matching room (any of turret, cannon or torpedo bay for 45).
  showTip(43, false);
  if (player.hasSkillOnBoard(Skills::PilotingSkill)) showTip(44, true);
  if (player.hasSkillOnBoard(Skills::ManTurretSkill) &&
      (hasRoom(Rooms::Turret) || hasRoom(Rooms::Cannon) || hasRoom(Rooms::TorpedoBay)))
    showTip(45, true);
  if (player.hasSkillOnBoard(Skills::DoScienceSkill) && hasRoom(Rooms::ShieldRoom)) showTip(46, true);
  if (player.hasSkillOnBoard(Skills::HackingSkill) && hasRoom(Rooms::HackingRoom)) showTip(47, true);
}

void TutorialTipbox::onPlanetPicked(Planet*) {
  showTip(18, false);
  showTip(17, true);
}

void TutorialTipbox::onTravellerPicked(SolarTravellerMarker*) {
  if (!mWorld) return;
  showTip(19, false);
  const FarlaneBase::SpaceShip& ship = mWorld->mPlayerShip;
  // Tip 57 needs all three: a hacking room, the hacking skill on board and the research flag.
  if (ship.interior().hasRoomsOfKind(FarlaneBase::TempRooms::HackingRoom, 1, false) &&
      mWorld->mPlayer.hasSkillOnBoard(FarlaneBase::TempSkills::HackingSkill) && ship.hasResearchFlag(HackingResearch))
    showTip(57, false);
}

void TutorialTipbox::showTipbox(const std::string& topic, const std::string& page, const std::string& button, float x,
                                float y) {
  // The topic, page and button strings and the x and y position from the tip queue's signal go to
  // the movie in this order.
  invokeMovie(mMovie, "_root.guiManager.showTipbox",
              {VScaleformValue(topic.c_str()), VScaleformValue(page.c_str()), VScaleformValue(button.c_str()),
               VScaleformValue(x), VScaleformValue(y)});
}

void TutorialTipbox::hideTipbox() { invokeMovie(mMovie, "_root.guiManager.hideTipbox"); }

}  // namespace Quill::Farlane
