/*
 * Keeps the research pages of the clipboard in the interface movie in step with the world's
 * research. The constructor joins the world, clock, movie, popup-queue, crew and room signals, and
 * then fills the solar, galaxy and element pages. Movie calls to start or cancel research store
 * the selection and queue a confirmation popup. The work itself happens only when the popup-closed
 * signal brings back button 0 for a remembered popup id. mResearchPossible requires a science
 * skill on board and a science lab, and it decides whether any duration can be computed. While the
 * research page is shown, a real-time tick resends the current project's remaining time and, when
 * the crew's skills move, the durations.
 */
#include "interface/ResearchUISync.h"

#include "host/Game.h"
#include "interface/GameTimeUISync.h"

#include "framework/QuillLog.h"
#include "framework/TextFormatter.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/GalaxyCache.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/Research.h"
#include "simulation/world/ResearchTables.h"
#include "simulation/world/TimeKeeper.h"

#include "Platform/engine/Log.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace Quill::Farlane {

using FarlaneBase::ResearchProject;
using FarlaneBase::ResearchType;
using QuillBase::GameState;

namespace {

// Popup texts: title, message, confirm button, other button.
constexpr std::int32_t StartTexts[] = {5197, 5198, 3257, 3258};
// Extra popup text that the start popup carries only when another project is already running.
constexpr std::int32_t StartRunningText = 5201;
constexpr std::int32_t CancelTexts[] = {5193, 5194, 5195, 5196};
// Only title, message and confirm button: the finished popup's other button uses the queue's own
// OK text.
constexpr std::int32_t FinishedTexts[] = {3601, 3598, 3599};

// Leading slots of each variant block, holding the technology name and id, before its element
// records.
constexpr std::int32_t ElementBlockHeader = 2;
// Scale of the first ring row; each later row halves it, giving 0.8, 0.4, 0.2.
constexpr float SolarFirstScale = 0.8f;

std::string text(std::int32_t id) { return UISync::LocalizedText(id); }

// "%s\n %s": the localised lead-in and the project's name.
std::string popupMessage(std::int32_t lead, const std::string& name) { return text(lead) + "\n " + name; }

// Projects are matched by type, key and coordinate rather than by address, so a copy still matches
// the world's current project.
bool sameProject(const ResearchProject& a, const ResearchProject& b) {
  return a.type == b.type && a.key == b.key && a.coordinate == b.coordinate;
}

}  // namespace

// The links must hold a world: it is dereferenced at once, and Create refuses to build without
// one.
ResearchUISync::ResearchUISync(VScaleformMovieInstance* movie, const ResearchUISyncLinks& links)
    : UISync(movie), mLinks(links) {
  FarlaneBase::GameWorld& world = *mLinks.world;
  FarlaneBase::Player& player = world.mPlayer;
  FarlaneBase::ShipInterior& interior = world.mPlayerShip.interior();
  // Hired, died and fired all go to onCrewChanged, since each can change whether a science skill
  // is on board.
  mFinishedCallback.bind<&ResearchUISync::onResearchFinished>(this);
  mTickCallback.bind<&ResearchUISync::onRealTimeTick>(this);
  mMovieCallback.bind<&ResearchUISync::onMovieCall>(this);
  mPopupClosedCallback.bind<&ResearchUISync::onPopupClosed>(this);
  mHiredCallback.bind<&ResearchUISync::onCrewChanged>(this);
  mDiedCallback.bind<&ResearchUISync::onCrewChanged>(this);
  mFiredCallback.bind<&ResearchUISync::onCrewChanged>(this);
  mRoomAddedCallback.bind<&ResearchUISync::onRoomAdded>(this);
  mRoomRemovedCallback.bind<&ResearchUISync::onRoomRemoved>(this);
  mSystemCallback.bind<&ResearchUISync::onSolarSystemChanged>(this);
  world.mResearchFinishedSignal.connect(mFinishedCallback);
  world.mClock.mLateRealTimeSignal.connect(mTickCallback);
  Game::ScaleformSignal.connect(mMovieCallback);
  world.mPopupQueue.mPopupClosedSignal.connect(mPopupClosedCallback);
  player.mCrewMemberHiredSignal.connect(mHiredCallback);
  player.mCrewMemberDiedSignal.connect(mDiedCallback);
  player.mCrewMemberFiredSignal.connect(mFiredCallback);
  interior.mRoomAddedSignal.connect(mRoomAddedCallback);
  interior.mRoomRemovedSignal.connect(mRoomRemovedCallback);
  world.mSolarSystemChangedSignal.connect(mSystemCallback);

  // Computed before the first refresh, because every duration on the pages passes through canWork.
  mResearchPossible =
      player.hasSkillOnBoard(DoScienceSkill) && interior.hasRoomsOfKind(ScienceLab, 1, false);
  refreshPages(ResearchType::InvalidResearch);
  // With no running project the movie gets an empty name and type -1; either way mLastRemaining
  // becomes -1, so the first tick with the page open resends the current project.
  const ResearchProject* current = world.research().currentProject();
  if (current)
    setCurrentResearch(current->name.c_str(), current->type);
  else
    setCurrentResearch("", -1);
}

// Each callback leaves every signal it joined, so no signal calls into this object after it is
// gone.
ResearchUISync::~ResearchUISync() {
  mFinishedCallback.disconnectAll();
  mTickCallback.disconnectAll();
  mMovieCallback.disconnectAll();
  mPopupClosedCallback.disconnectAll();
  mHiredCallback.disconnectAll();
  mDiedCallback.disconnectAll();
  mFiredCallback.disconnectAll();
  mRoomAddedCallback.disconnectAll();
  mRoomRemovedCallback.disconnectAll();
  mSystemCallback.disconnectAll();
}

// Builds from the registry's game links and returns null when the world or the game states are
// missing, or when nothrow allocation fails.
UISync* ResearchUISync::Create(VScaleformMovieInstance* movie) {
  const UISyncGameLinks& game = mRegistry.game;
  if (!game.world || !game.states) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "ResearchUISync: no world or game states");
    return nullptr;
  }
  ResearchUISyncLinks links;
  links.world = game.world;
  links.states = game.states;
  // Without a game-time sync there is no game movie, and the time-speed display is then sent to a
  // null movie.
  links.gameMovie = game.gameTime ? game.gameTime->gameMovie : nullptr;
  return new (std::nothrow) ResearchUISync(movie, links);
}

// ---- values ----

const ResearchProject& ResearchUISync::currentOrEmpty() const {
  // Falls back to the shared empty project, so callers can read name and remainingTime without a
  // null check.
  const ResearchProject* current = mLinks.world->research().currentProject();
  return current ? *current : ResearchProject::Empty();
}

// Both factors must be positive; a zero skill or speed would make the duration quotient infinite
// or negative.
bool ResearchUISync::canWork(float science, float speed) const {
  return mResearchPossible && science > 0.0f && speed > 0.0f;
}

// Example: 120 remaining, speed 2 and science 0.5 give 120 / (2 * 0.5) = 120. A project with
// nothing left reports 0, not NoTime.
float ResearchUISync::getProjectTime(const ResearchProject& project) const {
  if (project.remainingTime <= 0.0f) return 0.0f;
  const float science = mLinks.world->mPlayer.getTaskSkillAverage(DoScienceSkill);
  const float speed = mLinks.world->research().getSpeedFactor();
  return canWork(science, speed) ? project.remainingTime / (speed * science) : NoTime;
}

// Needs both the clipboard and its research page; with no state machine it is always false, so
// ticks and page switches send nothing.
bool ResearchUISync::researchPageShown() const {
  return mLinks.states && mLinks.states->isSet(GameState::Clipboard) &&
         mLinks.states->isSet(GameState::ClipboardResearch);
}

// ---- pages ----

void ResearchUISync::refreshPages(std::int32_t type) {
  // InvalidResearch means "all pages"; any type that is not listed refreshes nothing.
  switch (type) {
    case ResearchType::SolarSystemRing: initResearchSolar(); break;
    case ResearchType::GalaxySector: initResearchGalaxy(); break;
    case ResearchType::Rooms: initResearchElements(); break;
    case ResearchType::InvalidResearch:
      initResearchSolar();
      initResearchGalaxy();
      initResearchElements();
      break;
    default: break;
  }
}

// Builds seven parallel columns (name, state, time, remaining, second value, scale, offset), one
// row per ring project of the current system.
void ResearchUISync::initResearchSolar() {
  if (!mMovie) return;
  const FarlaneBase::GameWorld& world = *mLinks.world;
  const FarlaneBase::Research& research = mLinks.world->research();
  const FarlaneBase::SolarSystemCoordinate& here = world.mCurrentSolarSystem;
  // The column length is fixed from this count; the loop skips rows beyond it, so no column is
  // written past its size.
  const unsigned count =
      static_cast<unsigned>(research.countRingProjects(here.sectorX, here.sectorY, here.systemIndex));
  VScaleformValue columns[7];
  for (VScaleformValue& column : columns) {
    column = createArray();
    column.SetArraySize(count);
  }
  const ResearchProject* current = research.currentProject();
  const float science = mLinks.world->mPlayer.getTaskSkillAverage(DoScienceSkill);
  const float speed = research.getSpeedFactor();
  float scale = SolarFirstScale;
  float offset = 0.0f;
  bool openShown = false;
  unsigned row = 0;
  for (const ResearchProject& project : research.projects(ResearchType::SolarSystemRing)) {
    // Rings of other systems are skipped without using up a row.
    if (!(project.coordinate == here) || row >= count) continue;
    std::int32_t state = RowState::Locked;
    float time = 0.0f;
    bool impossible = false;
    // Finished projects and projects with nothing left keep time 0.
    if (project.remainingTime > 0.0f) {
      if (!canWork(science, speed)) {
        time = NoTime;
        impossible = true;
      } else {
        time = project.remainingTime / (speed * science);
        // A computed quotient that happens to equal NoTime is also treated as impossible.
        impossible = time == NoTime;
      }
    }
    // Impossible wins over finished. The first unfinished, workable row is Open, or Current when
    // it is the running project, and every later one is Locked. Example: finished, running,
    // unfinished gives Finished, Current, Locked.
    if (impossible) {
      state = RowState::Impossible;
    } else if (project.isFinished()) {
      state = RowState::Finished;
    } else {
      if (current && sameProject(project, *current))
        state = RowState::Current;
      else
        state = openShown ? RowState::Locked : RowState::Open;
      openShown = true;
    }
    columns[0].SetArrayElement(row, VScaleformValue(project.name.c_str()));
    columns[1].SetArrayElement(row, VScaleformValue(state));
    columns[2].SetArrayElement(row, VScaleformValue(time));
    columns[3].SetArrayElement(row, VScaleformValue(project.remainingTime));
    columns[4].SetArrayElement(row, VScaleformValue(project.remainingSecondValue));
    columns[5].SetArrayElement(row, VScaleformValue(scale));
    columns[6].SetArrayElement(row, VScaleformValue(offset));
    // Offsets run 0, 0.1, 0.6, 3.1 (each is the previous one times 5 plus 0.1), while scales halve
    // from 0.8.
    scale *= 0.5f;
    offset = offset * 5.0f + 0.1f;
    ++row;
  }
  invokeMovieMethod("_root.guiManager.clipboard_initResearch_Solar", columns, 7);
}

// Sends five arrays: researched sectors as (x, y, label), open projects in fives, unavailable
// sectors as (x, y), system positions as (x, y), and the current system's position.
void ResearchUISync::initResearchGalaxy() {
  if (!mMovie) return;
  const FarlaneBase::GameWorld& world = *mLinks.world;
  const FarlaneBase::Research& research = mLinks.world->research();
  const FarlaneBase::SolarSystemCoordinate& here = world.mCurrentSolarSystem;
  VScaleformValue arrays[5];
  for (VScaleformValue& array : arrays) array = createArray();
  // A first pass only counts, so each array can be sized before it is filled.
  unsigned researched = 0, unavailable = 0, systems = 0, open = 0;
  for (const FarlaneBase::GalaxySector& sector : world.mGalaxyCache) {
    if (sector.state == FarlaneBase::ResearchState::Researched) {
      ++researched;
      // A negative system count adds nothing, because it is clamped to zero.
      systems += static_cast<unsigned>(std::max(sector.count, 0));
    } else if (sector.state == FarlaneBase::ResearchState::NotAvailable) {
      ++unavailable;
    }
  }
  for (const ResearchProject& project : research.projects(ResearchType::GalaxySector))
    if (!project.isFinished()) ++open;
  // Sized to what they hold: every open project gets its row, however many sectors are discovered.
  arrays[0].SetArraySize(3 * researched);
  arrays[1].SetArraySize(5 * open);
  arrays[2].SetArraySize(2 * unavailable);
  arrays[3].SetArraySize(2 * systems);
  // Its two entries are written only when the current system lies in a researched sector;
  // otherwise they stay unset.
  arrays[4].SetArraySize(2);
  unsigned a0 = 0, a2 = 0, a3 = 0;
  for (const FarlaneBase::GalaxySector& sector : world.mGalaxyCache) {
    if (sector.state == FarlaneBase::ResearchState::NotAvailable) {
      arrays[2].SetArrayElement(a2++, VScaleformValue(sector.x));
      arrays[2].SetArrayElement(a2++, VScaleformValue(sector.y));
    } else if (sector.state == FarlaneBase::ResearchState::Researched) {
      arrays[0].SetArrayElement(a0++, VScaleformValue(sector.x));
      arrays[0].SetArrayElement(a0++, VScaleformValue(sector.y));
      arrays[0].SetArrayElement(a0++, VScaleformValue(sector.label.c_str()));
      // Sector centre: x is scaled by 1.5, odd columns are shifted half a row, and y is doubled
      // and negated. Example: sector (3, 2) gives cx 4.5 and cy -((0.5 + 2) * 2) = -5.
      const float cx = static_cast<float>(sector.x) * 1.5f;
      const float cy = -((static_cast<float>(sector.x & 1) * 0.5f + static_cast<float>(sector.y)) * 2.0f);
      const std::int32_t shown = std::min(sector.count, FarlaneBase::GalaxySector::MaxSystems);
      for (std::int32_t i = 0; i < shown; ++i) {
        const FarlaneBase::SolarSystemRecord& system = sector.systems[static_cast<std::size_t>(i)];
        // Each system sits at its radius and angle around the centre, with the sine term
        // subtracted just as the centre's y is negated.
        const float x = system.radius * std::cos(system.angle) + cx;
        const float y = cy - system.radius * std::sin(system.angle);
        arrays[3].SetArrayElement(a3++, VScaleformValue(x));
        arrays[3].SetArrayElement(a3++, VScaleformValue(y));
        // The current system is found by sector and index among the systems drawn, so it gets a
        // position only when its index is below the drawn count.
        if (sector.x == here.sectorX && sector.y == here.sectorY && i == here.systemIndex) {
          arrays[4].SetArrayElement(0, VScaleformValue(x));
          arrays[4].SetArrayElement(1, VScaleformValue(y));
        }
      }
    }
  }
  const ResearchProject* current = research.currentProject();
  unsigned a1 = 0;
  // Walks the same list with the same filter as the counting loop, so the open-project array fills
  // exactly 5 * open slots.
  for (const ResearchProject& project : research.projects(ResearchType::GalaxySector)) {
    if (project.isFinished()) continue;
    arrays[1].SetArrayElement(a1++, VScaleformValue(project.coordinate.sectorX));
    arrays[1].SetArrayElement(a1++, VScaleformValue(project.coordinate.sectorY));
    arrays[1].SetArrayElement(a1++, VScaleformValue(project.name.c_str()));
    arrays[1].SetArrayElement(a1++, VScaleformValue(current != nullptr && sameProject(project, *current)));
    arrays[1].SetArrayElement(a1++, VScaleformValue(getProjectTime(project)));
  }
  invokeMovieMethod("_root.guiManager.clipboard_initResearch_Galaxy", arrays, 5);
}

// Builds the movie's seven-slot record for one element: researched flag, symbol, name, key, tier,
// description and duration.
VScaleformValue ResearchUISync::fillTechElement(const FarlaneBase::ResearchMaterial& element) const {
  hkvLog::Info("ResearchUISync::fillTechElement");
  const FarlaneBase::Research& research = mLinks.world->research();
  const int position = research.findProject(ResearchType::Rooms, element.key, FarlaneBase::SolarSystemCoordinate::None,
                                            FarlaneBase::SolarSystemCoordinate::None,
                                            FarlaneBase::SolarSystemCoordinate::None);
  const std::vector<ResearchProject>& rooms = research.projects(ResearchType::Rooms);
  // The tables give every element its project; one without shows as not researchable.
  const float time = position < 0 ? NoTime : getProjectTime(rooms[static_cast<std::size_t>(position)]);
  VScaleformValue record = createArray();
  record.SetArraySize(7);
  // The researched flag goes to the movie as the integer 1 or 0, not as a boolean.
  record.SetArrayElement(0, VScaleformValue(element.researched ? 1 : 0));
  record.SetArrayElement(1, VScaleformValue(element.symbol.c_str()));
  record.SetArrayElement(2, VScaleformValue(element.name.c_str()));
  record.SetArrayElement(3, VScaleformValue(element.key));
  record.SetArrayElement(4, VScaleformValue(element.tier));
  record.SetArrayElement(5, VScaleformValue(text(element.descriptionTextId).c_str()));
  record.SetArrayElement(6, VScaleformValue(time));
  return record;
}

// Builds one entry per room kind: category, brand, icon and text key, the base type's elements,
// then one block for each variant 1 and 2 that has a known required technology.
void ResearchUISync::initResearchElements() {
  if (!mMovie) return;
  const FarlaneBase::GameWorld& world = *mLinks.world;
  const FarlaneBase::ShipInterior& interior = world.mPlayerShip.interior();
  const FarlaneBase::ResearchTables& tables = world.mResearchTables;
  // The usable elements of a technology, in its order; null and unset entries leave no hole.
  auto elementsOf = [](const FarlaneBase::ResearchTechnology* technology) {
    std::vector<const FarlaneBase::ResearchMaterial*> elements;
    if (!technology) return elements;
    for (const FarlaneBase::ResearchMaterial* element : technology->requiredMaterials)
      if (element && element->key != QuillBase::None) elements.push_back(element);
    return elements;
  };
  std::vector<VScaleformValue> entries;
  // Only a hint: cockpit kinds can be skipped, and a ship with both kinds adds nothing over
  // RoomKinds.
  entries.reserve(RoomKinds);
  for (std::int32_t kind = 0; kind < RoomKinds; ++kind) {
    if ((kind == Cockpit || kind == CockpitSmall) && !interior.hasRoomsOfKind(kind, 1, false)) continue;
    // Variant 0 is the base type; a kind with no base type gets no entry at all.
    const FarlaneBase::RoomType* base = world.mShipCatalogue.getRoomType(kind, 0);
    if (!base) continue;
    VScaleformValue entry = createArray();
    unsigned next = 0;
    entry.SetArrayElement(next++, VScaleformValue(base->mShopCategory));
    entry.SetArrayElement(next++, VScaleformValue(base->mBrandName));
    entry.SetArrayElement(next++, VScaleformValue(base->mIconNumber));
    entry.SetArrayElement(next++, VScaleformValue(static_cast<unsigned>(base->mTextKey)));
    VScaleformValue baseElements = createArray();
    // A base type whose technology is not in the tables gets an empty element list rather than
    // being skipped.
    const auto baseList = elementsOf(tables.technology(base->mRequiredTechnology));
    baseElements.SetArraySize(static_cast<unsigned>(baseList.size()));
    for (unsigned i = 0; i < baseList.size(); ++i) baseElements.SetArrayElement(i, fillTechElement(*baseList[i]));
    entry.SetArrayElement(next++, baseElements);
    for (int variant = 1; variant <= 2; ++variant) {
      const FarlaneBase::RoomType* type = world.mShipCatalogue.getRoomType(kind, variant);
      if (!type || type->mRequiredTechnology == QuillBase::None) continue;
      const FarlaneBase::ResearchTechnology* technology = tables.technology(type->mRequiredTechnology);
      if (!technology) continue;
      const auto list = elementsOf(technology);
      VScaleformValue block = createArray();
      block.SetArraySize(ElementBlockHeader + static_cast<unsigned>(list.size()));
      block.SetArrayElement(0, VScaleformValue(technology->name.c_str()));
      block.SetArrayElement(1, VScaleformValue(static_cast<unsigned>(technology->uniqueId)));
      for (unsigned i = 0; i < list.size(); ++i)
        block.SetArrayElement(ElementBlockHeader + i, fillTechElement(*list[i]));
      entry.SetArrayElement(next++, block);
    }
    entries.push_back(entry);
  }
  // Sized to the entries built: a ship with both cockpit kinds has one more than usual.
  VScaleformValue outer = createArray();
  outer.SetArraySize(static_cast<unsigned>(entries.size()));
  for (unsigned i = 0; i < entries.size(); ++i) outer.SetArrayElement(i, entries[i]);
  invokeMovieMethod("_root.guiManager.clipboard_initResearch_Elements", &outer);
}

// Sends five durations: the running galaxy project, one room element (the selected index, or with
// -1 the running room project), and the first three entries of the whole ring list. -1 marks a
// value that is missing.
void ResearchUISync::updateResearchDurations(std::int32_t elementIndex) {
  const FarlaneBase::Research& research = mLinks.world->research();
  const ResearchProject* current = research.currentProject();
  const std::vector<ResearchProject>& rooms = research.projects(ResearchType::Rooms);
  const std::vector<ResearchProject>& rings = research.projects(ResearchType::SolarSystemRing);
  // Missing entries (an index outside the list, fewer than three rings) are shown as no duration.
  auto timeAt = [this](const std::vector<ResearchProject>& list, std::int32_t index) {
    return index >= 0 && index < static_cast<std::int32_t>(list.size())
               ? getProjectTime(list[static_cast<std::size_t>(index)])
               : -1.0f;
  };
  VScaleformValue values[5];
  // Only a running galaxy project has a galaxy duration; any other running type shows -1 here.
  values[0] = VScaleformValue(current && current->type == ResearchType::GalaxySector ? getProjectTime(*current) : -1.0f);
  if (elementIndex != -1)
    values[1] = VScaleformValue(timeAt(rooms, elementIndex));
  else
    values[1] = VScaleformValue(current && current->type == ResearchType::Rooms ? getProjectTime(*current) : -1.0f);
  for (int i = 0; i < 3; ++i) values[2 + i] = VScaleformValue(timeAt(rings, i));
  // Everything is computed first, and the send is skipped without a movie.
  if (!mMovie) return;
  invokeMovieMethod("_root.guiManager.clipboard_updateResearchDurations", values, 5);
}

// Records the remaining time it sent, so a tick resends it only after it moves by more than 0.01.
void ResearchUISync::updateCurrentResearch() {
  if (!mMovie) return;
  const ResearchProject& project = currentOrEmpty();
  invokeMovie("_root.guiManager.clipboard_updateCurrentResearch", getProjectTime(project), project.remainingTime,
              project.remainingSecondValue);
  mLastRemaining = project.remainingTime;
}

void ResearchUISync::setCurrentResearch(const char* name, std::int32_t type) {
  // Reset even without a movie, so the next tick with the research page shown resends the current
  // project.
  mLastRemaining = -1.0f;
  if (!mMovie) return;
  invokeMovie("_root.guiManager.clipboard_setCurrentResearch", name, type);
}

// Called while a removed room is still listed in the interior, so a plain lab count would include
// it.
void ResearchUISync::checkResearchPossible(FarlaneBase::Room* removedRoom) {
  const FarlaneBase::GameWorld& world = *mLinks.world;
  const bool skill = world.mPlayer.hasSkillOnBoard(DoScienceSkill);
  int labs = 0;
  for (const auto& room : world.mPlayerShip.interior().rooms())
    if (room->mKind == ScienceLab) ++labs;
  // The removed room is still listed: the last lab going means no research from now on.
  bool possible = skill && labs > 0;
  // Example: one lab that is also the removed room gives false. Two labs with one removed keep
  // research possible.
  if (labs == 1 && removedRoom && removedRoom->mKind == ScienceLab) possible = false;
  // Pages are rebuilt only when possibility flips, since every duration depends on it.
  if (possible == mResearchPossible) return;
  mResearchPossible = possible;
  refreshPages(ResearchType::InvalidResearch);
}

// ---- events ----

void ResearchUISync::onSolarSystemChanged(std::int32_t, std::int32_t, std::int32_t) {
  // The element page does not depend on the system, so only the solar and galaxy pages are
  // rebuilt.
  initResearchSolar();
  initResearchGalaxy();
}

void ResearchUISync::onRealTimeTick(float) {
  if (!researchPageShown()) return;
  const FarlaneBase::Player& player = mLinks.world->mPlayer;
  // Sends the current project whenever its remaining time moved by more than 0.01 since the last
  // send.
  if (std::fabs(currentOrEmpty().remainingTime - mLastRemaining) > 0.01f) updateCurrentResearch();
  const float science = player.getTaskSkillAverage(DoScienceSkill);
  const float hacking = player.getTaskSkillAverage(HackingSkill);
  // A full refresh runs only when the science or hacking average moved by more than 0.009 since
  // the last refresh.
  if (std::fabs(science - mLastScience) <= 0.009f && std::fabs(hacking - mLastHacking) <= 0.009f) return;
  updateResearchDurations(-1);
  updateCurrentResearch();
  initResearchGalaxy();
  updateCurrentResearch();
  mLastScience = science;
  mLastHacking = hacking;
}

// Receives every movie call and ignores names it does not know.
void ResearchUISync::onMovieCall(VOnExternalInterfaceCall& call) {
  if (IsCall(call, "Clipboard_SetActiveScreen")) {
    // The switch may lead to another clipboard page, and only the research page is refreshed.
    if (!researchPageShown()) return;
    updateResearchDurations(-1);
    const ResearchProject* current = mLinks.world->research().currentProject();
    if (current)
      setCurrentResearch(current->name.c_str(), current->type);
    else
      setCurrentResearch("", -1);
    initResearchGalaxy();
    return;
  }
  int first = 0;
  int second = 0;
  if (IsCall(call, "ResearchStart")) {
    // Both numbers are needed; a call that lacks one is not read past its end.
    if (!IntArgument(call, 0, first) || !IntArgument(call, 1, second)) return;
    // onPopupClosed resolves the project again from these two fields, so they must still hold this
    // selection when the start popup is answered.
    mSelectedType = first;
    mSelectedIndex = second;
    showStartPopup();
  } else if (IsCall(call, "ResearchCancel")) {
    showCancelPopup();
  } else if (IsCall(call, "ClipboardResearchElementSelected")) {
    // An index of -1 from the movie falls back to the running room project.
    if (IntArgument(call, 0, first)) updateResearchDurations(first);
  }
}

const ResearchProject* ResearchUISync::getSelectedProject() const {
  const FarlaneBase::Research& research = mLinks.world->research();
  const FarlaneBase::SolarSystemCoordinate& here = mLinks.world->mCurrentSolarSystem;
  switch (mSelectedType) {
    case ResearchType::GalaxySector: {
      // A reference always comes back, so a result of any other type counts as no project.
      const ResearchProject& project = research.getAvailableProject(ResearchType::GalaxySector, mSelectedIndex);
      return project.type == ResearchType::GalaxySector ? &project : nullptr;
    }
    case ResearchType::SolarSystemRing:
      for (const ResearchProject& project : research.projects(ResearchType::SolarSystemRing))
        if (project.key == mSelectedIndex && project.coordinate == here) return &project;
      return nullptr;
    case ResearchType::Rooms: {
      const int position = research.findProject(ResearchType::Rooms, mSelectedIndex,
                                                FarlaneBase::SolarSystemCoordinate::None,
                                                FarlaneBase::SolarSystemCoordinate::None,
                                                FarlaneBase::SolarSystemCoordinate::None);
      if (position < 0) return nullptr;
      return &research.projects(ResearchType::Rooms)[static_cast<std::size_t>(position)];
    }
    default: return nullptr;
  }
}

// Prefers the links' own hook and otherwise uses the registered game-time sync. In both cases the
// game movie is shown time speed 0.
void ResearchUISync::stopFastForward() {
  if (mLinks.stopFastForward) {
    mLinks.stopFastForward();
  } else if (GameTimeUISync* timeBar = mRegistry.get<GameTimeUISync>(UISyncType::GameTime)) {
    timeBar->setFastForward(false);
  }
  const VScaleformValue speed[] = {VScaleformValue(0.0f)};
  Farlane::invokeMovie(mLinks.gameMovie, "_root.guiManager.setDisplayTimeSpeed", speed);
}

void ResearchUISync::showStartPopup() {
  // A start that names no project asks nothing: there is nothing to confirm.
  const ResearchProject* project = getSelectedProject();
  // A start call that names no project asks nothing, since there is nothing to confirm.
  if (!project) return;
  const bool running = mLinks.world->research().currentProject() != nullptr;
  // Button 0 confirms. The id is kept so the answer can be matched in onPopupClosed.
  mStartPopupId = mLinks.world->mPopupQueue.addPopup(
      StartKind, text(StartTexts[0]), popupMessage(StartTexts[1], project->name),
      {text(StartTexts[2]), text(StartTexts[3])}, "", {}, running ? text(StartRunningText) : std::string());
  stopFastForward();
}

void ResearchUISync::showCancelPopup() {
  // With no running project the message names the empty project.
  mCancelPopupId = mLinks.world->mPopupQueue.addPopup(
      CancelKind, text(CancelTexts[0]), popupMessage(CancelTexts[1], currentOrEmpty().name),
      {text(CancelTexts[2]), text(CancelTexts[3])}, "", {}, std::string());
  stopFastForward();
}

void ResearchUISync::onResearchFinished(const ResearchProject* finished) {
  if (!finished) return;
  // Copied, so every later step reads this project's own values instead of following the pointer.
  const ResearchProject project = *finished;
  // When the ship has the solar unlock flag, a finished ring project is skipped entirely: no
  // popup, no refresh, and the current research is not cleared.
  if (project.type == ResearchType::SolarSystemRing &&
      mLinks.world->mPlayerShip.hasResearchFlag(FarlaneBase::ResearchTables::TechnologyKey::SolarUnlock))
    return;
  setCurrentResearch("", -1);
  refreshPages(project.type);
  // Button 0 of this popup opens the research page when the popup closes.
  mFinishedPopupId = mLinks.world->mPopupQueue.addPopup(
      FinishedKind, text(FinishedTexts[0]), popupMessage(FinishedTexts[1], project.name),
      {text(FinishedTexts[2]), text(FarlaneBase::PopupQueue::OkButtonText)}, "", {}, std::string());
  stopFastForward();
}

void ResearchUISync::onPopupClosed(const FarlaneBase::Popup* popup, std::int32_t button) {
  // Popups from other sources match none of the stored ids and change nothing.
  if (!popup) return;
  FarlaneBase::Research& research = mLinks.world->research();
  if (popup->id == mFinishedPopupId) {
    // Any answer refreshes all three pages; only button 0 also opens the clipboard on its research
    // page, exclusive within the page group.
    if (button == 0 && mLinks.states) {
      mLinks.states->setState(GameState::Clipboard);
      mLinks.states->setExclusiveState(GameState::ClipboardResearch, QuillBase::GameStateGroup::ClipboardPage);
    }
    initResearchSolar();
    initResearchGalaxy();
    initResearchElements();
  } else if (popup->id == mCancelPopupId && button == 0) {
    const ResearchProject* current = research.currentProject();
    // The type is read before cancelling, because after cancelling there is no current project to
    // ask.
    const std::int32_t type = current ? current->type : ResearchType::InvalidResearch;
    research.cancelCurrentProject();
    setCurrentResearch("", -1);
    refreshPages(type);
  } else if (popup->id == mStartPopupId && button == 0) {
    // Looked up again: the answer may come after the lists changed.
    const ResearchProject* selected = getSelectedProject();
    if (!selected) return;
    // Copied before any running project is cancelled, so startProject gets the selection's values.
    const ResearchProject project = *selected;
    if (research.currentProject()) research.cancelCurrentProject();
    research.startProject(project);
    setCurrentResearch(project.name.c_str(), project.type);
    updateCurrentResearch();
  }
}

}  // namespace Quill::Farlane
