/*
 * Builds a ship's walkable cell grid from a ship model, then places rooms on it and keeps each
 * room's tasks and activities in the flight and fight registries that the crew draws work from.
 * Each grid cell points at the room covering it, while mRooms owns the rooms. Placing, moving,
 * upgrading and removing a room all update the cells and the registries together, and listeners
 * are told through the room signals. The path finder answers distance and route questions over the
 * same grid. A crew tick recomputes and sorts task urgencies, and a day tick ages every room.
 * buildFromShipModel must run before rooms are added, and restoreSocialPairs must run after load,
 * once the owner can resolve crew slots.
 */
#include "simulation/ships/ShipInterior.h"

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/ships/SpaceShipCatalogue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Quill::FarlaneBase {

using Quill::QuillBase::GridPathPoint;
using Quill::QuillBase::LogLevel;
using Quill::QuillBase::quillLog;

// mRandom starts from a fixed seed, so random room picks repeat from run to run until load
// restores a saved state. The ageing and crew-tick callbacks are only bound here; the destroyed
// and repaired callbacks are connected per room in connectRoom.
ShipInterior::ShipInterior(const RoomServices& services, const SpaceShipCatalogue* catalogue)
    : mServices(services), mCatalogue(catalogue), mRandom(42) {
  mAgeingCallback.bind<&ShipInterior::onDay>(this);
  mCrewTickCallback.bind<&ShipInterior::onCrewTick>(this);
  mDestroyedCallback.bind<&ShipInterior::onRoomDestroyed>(this);
  mRepairedCallback.bind<&ShipInterior::onRoomRepaired>(this);
}

// Disconnecting first keeps any callback from reaching this interior while its members are being
// torn down.
ShipInterior::~ShipInterior() {
  mAgeingCallback.disconnectAll();
  mCrewTickCallback.disconnectAll();
  mDestroyedCallback.disconnectAll();
  mRepairedCallback.disconnectAll();
  // Rooms go before the registries that still point at their tasks; no signals.
  mRooms.clear();
}

// Any rooms still present are unregistered and dropped silently, without the removal signals that
// destroyRoom emits. The context is stored with its room pointer cleared so that every later room
// gets a copy not tied to any particular room.
void ShipInterior::buildFromShipModel(const ShipModel& model, const TaskOwnerContext& context, InteriorOwner* owner) {
  if (!mRooms.empty() || !mLifts.empty())
    quillLog(LogLevel::Warning, "ship interior rebuilt with %zu rooms and %zu lifts still in place", mRooms.size(),
             mLifts.size());
  mContext = context;
  mContext.mRoom = nullptr;
  mOwner = owner;
  for (auto& room : mRooms) unregisterRoom(room.get());
  mRooms.clear();
  mLifts.clear();
  mStandingSpots.clear();
  mGrid.clear();
  // Every layout byte becomes that cell's flag set, with no room in it. The column count is read
  // from the first row only.
  for (const auto& layoutRow : model.mLayout) {
    std::vector<InteriorCell> row;
    for (std::uint8_t code : layoutRow) row.push_back(InteriorCell{code, nullptr});
    mGrid.push_back(std::move(row));
  }
  mOriginX = model.mGridOriginX;
  mOriginY = model.mGridOriginY;
  mCellWidth = model.mCellStepX;
  mCellHeight = model.mCellStepY;
  mRows = static_cast<std::int32_t>(mGrid.size());
  mColumns = mGrid.empty() ? 0 : static_cast<std::int32_t>(mGrid.front().size());
  mMounts = model.mWeaponMounts;
  mPathFinder.setGridSize(mColumns, mRows);
  for (const ShipLift& lift : model.mLifts) {
    mLifts.push_back(lift);
    // Cells are numbered column + columns * row. With 10 columns, a lift at column 3, row 2 joins
    // cell 13 to cell 23. A lift on row 0 has a negative upper index: it is kept in mLifts but
    // opens no passage.
    const std::int32_t upper = lift.mColumn + mColumns * (lift.mRow - 1);
    const std::int32_t lower = lift.mColumn + mColumns * lift.mRow;
    if (upper >= 0 && lower < mColumns * mRows) {
      mPathFinder.setVerticalPassage(upper, true);
      mPathFinder.setVerticalPassage(lower, true);
    }
  }
}

// Coordinates outside the grid give nullptr rather than an error.
Room* ShipInterior::getRoomAt(std::int32_t column, std::int32_t row) const {
  return insideGrid(column, row) ? cell(column, row).mRoom : nullptr;
}

namespace {
// Example with origin 0, size 2 and count 5: 7 gives floor(3.5) = 3; -0.5 gives -1, or 0 when
// clamped; 12 gives 6, or 4 when clamped. A zero size or an empty axis gives -1 even when clamp is
// set.
std::int32_t cellAt(float coordinate, float origin, float size, std::int32_t count, bool clamp) {
  if (count <= 0 || size == 0.0f) return -1;
  const float cells = std::floor((coordinate - origin) / size);
  // Compared before the conversion: a far-off or unnumbered position has no integer cell.
  if (cells >= 0.0f && cells < static_cast<float>(count)) return static_cast<std::int32_t>(cells);
  if (!clamp) return -1;
  return cells >= static_cast<float>(count) ? count - 1 : 0;
}
}  // namespace

std::int32_t ShipInterior::getColumnAt(float x, bool clamp) const {
  return cellAt(x, mOriginX, mCellWidth, mColumns, clamp);
}

std::int32_t ShipInterior::getRowAt(float y, bool clamp) const {
  return cellAt(y, mOriginY, mCellHeight, mRows, clamp);
}

// placementClass is a bit number into the cell flags, so CellFlag::Engine (3) tests mask 8. Every
// cell in the span must carry that bit and be either empty or already held by `room`. That lets
// moveRoom test a spot overlapping the room's own cells.
bool ShipInterior::canPlaceRoom(std::int32_t column, std::int32_t placementClass, std::int32_t row,
                                std::int32_t width, const Room* room) const {
  if (placementClass < 0 || placementClass > 7 || width < 1) return false;
  if (row < 0 || row >= mRows || column < 0 || column + width - 1 >= mColumns) return false;
  for (std::int32_t c = column; c < column + width; ++c) {
    const InteriorCell& target = cell(c, row);
    if ((target.mFlags & (1u << placementClass)) == 0) return false;
    if (target.mRoom && target.mRoom != room) return false;
  }
  return true;
}

// A non-null value overwrites every covered cell. With nullptr, only cells that still point at
// `room` are cleared, so a neighbour's cells survive. The span is cut at the last column, and
// nothing is written when the room's first cell lies outside the grid.
void ShipInterior::occupy(Room* room, Room* value) {
  if (!insideGrid(room->mColumn, room->mRow)) return;
  auto& row = mGrid[static_cast<std::size_t>(room->mRow)];
  for (std::int32_t c = room->mColumn; c < room->mColumn + room->mWidth && c < mColumns; ++c) {
    InteriorCell& target = row[static_cast<std::size_t>(c)];
    if (value || target.mRoom == room) target.mRoom = value;
  }
}

// Wear signals stay inside the room. Destruction and repair reach onRoomDestroyed and
// onRoomRepaired here.
void ShipInterior::connectRoom(Room* room) {
  room->connectWearSignals();
  mDestroyedCallback.connect(room->mDestroyedSignal);
  mRepairedCallback.connect(room->mRepairedSignal);
}

// Each task joins the flight registry, the fight registry or both, as the task itself reports,
// keyed by the room's cell. connectSignals is false when the caller wants task signals left
// unconnected.
void ShipInterior::registerRoom(Room* room, bool connectSignals) {
  for (int slot = 0; slot < Room::TaskSlots; ++slot) {
    Task* task = room->task(slot);
    if (!task) continue;
    if (connectSignals) task->connectSignals();
    if (task->inFlightRegistry()) mFlightTasks.addTask(task, room->mColumn, room->mRow);
    if (task->inFightRegistry()) mFightTasks.addTask(task, room->mColumn, room->mRow);
  }
  for (int slot = 0; slot < Room::ActivitySlots; ++slot) {
    CharacterActivity* activity = room->activity(slot);
    if (!activity) continue;
    // updateUrgencies reads this grid position back to find the task's room, so it must hold the
    // room's cell.
    activity->mGridPosition[0] = static_cast<float>(room->mColumn);
    activity->mGridPosition[1] = static_cast<float>(room->mRow);
    mFlightActivities.addActivity(activity);
    mFightActivities.addActivity(activity);
  }
  occupy(room, room);
}

// No placement check is made here; callers test canPlaceRoom first. The room is fully registered
// before mRoomAddedSignal, so listeners see its cells and tasks.
Room* ShipInterior::addRoom(std::int32_t column, std::int32_t row, const RoomType& type, bool connectSignals) {
  mRooms.push_back(std::make_unique<Room>(type, mServices, mContext));
  Room* room = mRooms.back().get();
  room->mColumn = column;
  room->mRow = row;
  connectRoom(room);
  registerRoom(room, connectSignals);
  room->mUniqueId = ++mUniqueIdCounter;
  // Cockpit and torpedo rooms reserve their leftmost cell and engines their rightmost. An engine
  // of width 3 at column 2 reserves column 4.
  if (room->mPlacementClass == CellFlag::Cockpit || room->mPlacementClass == CellFlag::Torpedo)
    reserveStandingSpot(column, row);
  else if (room->mPlacementClass == CellFlag::Engine)
    reserveStandingSpot(column + room->mWidth - 1, row);
  // The launch points come from the mount at the room's own cell. If several mounts share that
  // cell, the last one wins.
  if (room->mWeapon.present())
    for (const ShipWeaponMount& mount : mMounts)
      if (mount.mColumn == column && mount.mRow == row)
        for (std::size_t p = 0; p < mount.mOffsets.size(); ++p)
          room->mWeapon.mLaunchPoints[p] = {true, {mount.mOffsets[p].x, mount.mOffsets[p].y, mount.mOffsets[p].z}};
  mRoomAddedSignal.emit(room);
  return room;
}

bool ShipInterior::moveRoom(Room* room, std::int32_t column, std::int32_t row) {
  // Passing the room to canPlaceRoom lets the new span overlap the cells it already holds. The old
  // cells are cleared before the new ones are written.
  if (!room || !canPlaceRoom(column, room->mPlacementClass, row, room->mWidth, room)) return false;
  occupy(room, nullptr);
  room->mColumn = column;
  room->mRow = row;
  occupy(room, room);
  room->refreshPositions();
  mRoomMovedSignal.emit(room);
  return true;
}

// Each task is taken out of both registries and each activity out of both activity lists,
// whichever ones it was added to.
void ShipInterior::unregisterRoom(Room* room) {
  occupy(room, nullptr);
  for (int slot = 0; slot < Room::TaskSlots; ++slot) {
    Task* task = room->task(slot);
    if (!task) continue;
    task->disconnectSignals();
    mFlightTasks.removeTask(task);
    mFightTasks.removeTask(task);
  }
  for (int slot = 0; slot < Room::ActivitySlots; ++slot) {
    CharacterActivity* activity = room->activity(slot);
    if (!activity) continue;
    mFlightActivities.removeActivity(activity);
    mFightActivities.removeActivity(activity);
  }
}

// Rooms not owned by this interior are ignored. The removal signal fires while the room is still
// alive and fully unregistered, and erasing the unique_ptr then frees it.
void ShipInterior::destroyRoom(Room* room, bool markRemoved) {
  auto it = std::find_if(mRooms.begin(), mRooms.end(), [room](const auto& r) { return r.get() == room; });
  if (it == mRooms.end()) return;
  // A pair socializing here goes back to its shift rather than keep the room's slots.
  if (room->socialPair()) room->abortSocializing();
  unregisterRoom(room);
  if (markRemoved) room->mRemoved = true;
  mRoomRemovedSignal.emit(room);
  // A listener may have changed the list; find the room again before freeing it.
  it = std::find_if(mRooms.begin(), mRooms.end(), [room](const auto& r) { return r.get() == room; });
  if (it != mRooms.end()) mRooms.erase(it);
}

void ShipInterior::removeRoom(Room* room) { destroyRoom(room, true); }

// destroyRoom always erases the front entry, so the loop shrinks the list each pass.
void ShipInterior::removeAllRooms() {
  while (!mRooms.empty()) destroyRoom(mRooms.front().get(), false);
}

// Pointers are collected first because destroyRoom erases from mRooms, which would break iteration
// over it.
void ShipInterior::removeNonFixedRooms() {
  std::vector<Room*> doomed;
  for (const auto& room : mRooms)
    if (!room->mFixed) doomed.push_back(room.get());
  for (Room* room : doomed) destroyRoom(room, false);
}

// Every room of the type's kind whose level differs is replaced, whether it goes up or down, and
// rooms already at this level stay. Passengers are unseated for the whole swap and reseated at the
// end.
void ShipInterior::upgradeRooms(const RoomType& type) {
  if (mOwner) mOwner->unseatPassengers();
  std::vector<Room*> old;
  for (const auto& room : mRooms)
    if (room->mKind == type.mKind && room->mLevel != type.mLevel) old.push_back(room.get());
  for (Room* oldRoom : old) {
    mRooms.push_back(std::make_unique<Room>(type, mServices, mContext));
    Room* newRoom = mRooms.back().get();
    // The replacement keeps the old unique id and cell, so saved references and grid lookups stay
    // valid, and the id counter does not advance.
    newRoom->mUniqueId = oldRoom->mUniqueId;
    newRoom->mColumn = oldRoom->mColumn;
    newRoom->mRow = oldRoom->mRow;
    // Every old task is compared with every new one, so a priority flag carries over to each new
    // task of the same type.
    for (int a = 0; a < Room::TaskSlots; ++a)
      for (int b = 0; b < Room::TaskSlots; ++b) {
        Task* from = oldRoom->task(a);
        Task* to = newRoom->task(b);
        if (from && to && from->mTaskType == to->mTaskType) to->mPrioritized = from->mPrioritized;
      }
    newRoom->mOptionFlags = oldRoom->mOptionFlags;
    if (newRoom->mWeapon.present()) newRoom->mWeapon.mStoredAmmunition = oldRoom->mWeapon.mStoredAmmunition;
    if (newRoom->isSocialRoom() && oldRoom->isSocialRoom() && oldRoom->socialPair()) {
      SocialPair* pair = oldRoom->socialPair();
      oldRoom->abortSocializing();
      newRoom->startSocializing(pair);
    }
    // Crew move before the old room is unregistered, and the old room leaves the cells and
    // registries before the new one enters. The replaced signal fires while both rooms are still
    // alive, and only then is the old room freed.
    connectRoom(newRoom);
    if (mOwner) mOwner->moveCrew(*oldRoom, *newRoom);
    unregisterRoom(oldRoom);
    registerRoom(newRoom, true);
    oldRoom->mRemoved = true;
    mRoomReplacedSignal.emit(oldRoom, newRoom);
    auto it = std::find_if(mRooms.begin(), mRooms.end(), [oldRoom](const auto& r) { return r.get() == oldRoom; });
    if (it != mRooms.end()) mRooms.erase(it);
  }
  if (mOwner) mOwner->reseatPassengers();
}

// A room whose damage is exactly 1 is skipped unless countDestroyed is set. A count of 0 or less
// is always met.
bool ShipInterior::hasRoomsOfKind(std::int32_t kind, std::int32_t count, bool countDestroyed) const {
  std::int32_t found = 0;
  for (const auto& room : mRooms)
    if (room->mKind == kind && (countDestroyed || room->damage() != 1.0f)) ++found;
  return found >= count;
}

bool ShipInterior::hasIntactRoomOfType(std::int32_t placementClass) const {
  return std::any_of(mRooms.begin(), mRooms.end(), [placementClass](const auto& room) {
    return room->mPlacementClass == placementClass && room->damage() != 1.0f;
  });
}

CharacterActivity* ShipInterior::findNearestAmmunitionStore(std::int32_t column, std::int32_t row) {
  return nearestAmmunitionStore(column, row, true);
}

CharacterActivity* ShipInterior::findNearestAmmunitionStoreUnwalked(std::int32_t column, std::int32_t row) {
  return nearestAmmunitionStore(column, row, false);
}

// Only AmmunitionSmall rooms that offer the fetch activity can be the answer. A store whose grid
// distance already reaches the best path length is skipped without a path search.
CharacterActivity* ShipInterior::nearestAmmunitionStore(std::int32_t column, std::int32_t row, bool walked) {
  std::int32_t best = INT_MAX;
  CharacterActivity* answer = nullptr;
  for (const auto& room : mRooms) {
    if (room->mKind != TempRooms::AmmunitionSmall) continue;
    if (std::abs(column - room->mColumn) + std::abs(row - room->mRow) >= best) continue;
    // A store that cannot be reached is no answer for a walker, however close it lies.
    std::int32_t length = pathSteps(column, row, room->mColumn, room->mRow);
    // With walked false, an unreachable or off-grid store counts as distance 0. The first such
    // store then sets best to 0, so no later store can replace it.
    if (length < 0 && !walked) length = 0;
    if (length < 0 || length >= best) continue;
    for (int slot = 0; slot < Room::ActivitySlots; ++slot) {
      CharacterActivity* activity = room->activity(slot);
      if (activity && activity->mActivityId == AmmunitionFetchActivity) {
        answer = activity;
        best = length;
        break;
      }
    }
  }
  return answer;
}

// Cleaning weighs dirt. Repair weighs damage, 10% less for cargo and 10% more for cockpits and the
// small engine: a cockpit at damage 0.5 gives 0.55. Cooking and sickbay rise as their supply share
// falls, and give 0 without an owner. Fight stations count only during a space fight.
float ShipInterior::urgencyTerm(const Task& task, const Room* room) const {
  switch (task.mTaskType) {
  case TempTask::CleanRoomTask:
    return room ? room->dirt() : 0.0f;
  case TempTask::RepairRoomTask: {
    if (!room) return 0.0f;
    float c = 0.0f;
    if (room->mKind == TempRooms::Cargo) c = -0.1f;
    if (room->mKind == TempRooms::Cockpit || room->mKind == TempRooms::CockpitSmall ||
        room->mKind == TempRooms::SmallEngine)
      c = 0.1f;
    return room->damage() * (1.0f + c);
  }
  case TempTask::PilotShipTask:
  case TempTask::PilotShipSpaceFightTask:
  case TempTask::DoingScienceTask:
  case TempTask::HackingTask:
    return 1.0f;
  case TempTask::CalibratingSickbayTask:
    return 1.0f - (mOwner ? mOwner->supplyShare(ShipSupply::Medical) : 1.0f);
  case TempTask::CookingTask:
    return 1.0f - (mOwner ? mOwner->supplyShare(ShipSupply::Food) : 1.0f);
  case TempTask::ManGunTurretTask:
  case TempTask::ManTorpedoTurretTask:
  case TempTask::ManCannonTask:
  case TempTask::ActivateShieldTask:
    return mOwner && mOwner->inSpaceFight() ? 1.0f : 0.0f;
  default:
    return 0.0f;
  }
}

// A task's room is found from its activity's stored grid cell, and tasks without an activity get a
// null room. A prioritized task gets 0.5 extra: a prioritized cargo repair at damage 0.5 scores
// 0.5 + 0.45 = 0.95.
void ShipInterior::updateUrgencies() {
  for (ShipTaskRegistry* registry : {&mFlightTasks, &mFightTasks})
    for (const auto& entry : registry->entries())
      for (Task* task : entry.mTasks) {
        const float* at = task->mActivity ? task->mActivity->mGridPosition : nullptr;
        const Room* room = at ? getRoomAt(static_cast<std::int32_t>(at[0]), static_cast<std::int32_t>(at[1])) : nullptr;
        task->mUrgency = (task->mPrioritized ? 0.5f : 0.0f) + urgencyTerm(*task, room);
      }
}

void ShipInterior::onCrewTick(double) {
  updateUrgencies();
  mFlightTasks.sortByUrgency();
  mFightTasks.sortByUrgency();
}

// Ageing is a repair by minus each room's ageing rate.
void ShipInterior::onDay(double) {
  for (std::size_t i = 0; i < mRooms.size(); ++i) mRooms[i]->repair(-mRooms[i]->mAgeingRate, true);
}

// Unreachable and off-grid targets both come out as 0, the same as a start already at the target.
std::int32_t ShipInterior::getPathLength(std::int32_t fromColumn, std::int32_t fromRow, std::int32_t toColumn,
                                         std::int32_t toRow) {
  return std::max(pathSteps(fromColumn, fromRow, toColumn, toRow), 0);
}

// Returns -1 for off-grid or unreachable targets, 0 for the same cell, and otherwise the number of
// cells in the found path. The finder is reset after every search so that the next one starts
// clean.
std::int32_t ShipInterior::pathSteps(std::int32_t fromColumn, std::int32_t fromRow, std::int32_t toColumn,
                                     std::int32_t toRow) {
  if (!insideGrid(fromColumn, fromRow) || !insideGrid(toColumn, toRow)) return -1;
  if (fromColumn == toColumn && fromRow == toRow) return 0;
  const bool found = mPathFinder.findPath(GridPathPoint{static_cast<float>(fromColumn), static_cast<float>(fromRow)},
                                          GridPathPoint{static_cast<float>(toColumn), static_cast<float>(toRow)});
  const auto length = found ? static_cast<std::int32_t>(mPathFinder.result().size()) : -1;
  mPathFinder.reset();
  return length;
}

// Extends the walker's path from its last node. It does nothing when the path is empty, already
// ends at the target, either end is off the grid, or no route exists.
void ShipInterior::appendPathTo(MovementPath& walker, std::int32_t column, std::int32_t row) {
  std::vector<PathNode>& path = walker.mNodes;
  if (path.empty()) return;
  const PathNode start = path.back();
  if (start.mColumn == column && start.mRow == row) return;
  if (!insideGrid(start.mColumn, start.mRow) || !insideGrid(column, row)) return;
  if (!mPathFinder.findPath(GridPathPoint{static_cast<float>(start.mColumn), static_cast<float>(start.mRow)},
                            GridPathPoint{static_cast<float>(column), static_cast<float>(row)}))
    return;
  // The finder's cells are taken in reverse order and copied before reset clears them.
  std::vector<GridPathPoint> cells(mPathFinder.result().rbegin(), mPathFinder.result().rend());
  mPathFinder.reset();
  for (const GridPathPoint& point : cells) {
    PathNode node;
    node.mColumn = static_cast<std::int32_t>(point.x);
    node.mRow = static_cast<std::int32_t>(point.y);
    node.mOffset[0] = mCellWidth * 0.5f;
    PathNode& previous = path.back();
    // A step within the same column is vertical: the previous node switches to mode 1, and both
    // nodes get a y offset of 2. A sideways step gets 1.75 going right and 1 going left.
    if (node.mColumn == previous.mColumn) {
      previous.mMode = 1;
      previous.mOffset[1] = 2.0f;
      node.mOffset[1] = 2.0f;
    } else {
      node.mOffset[1] = node.mColumn > previous.mColumn ? 1.75f : 1.0f;
    }
    node.mMode = 0;
    path.push_back(node);
  }
}

// Only the first matching reservation is removed.
void ShipInterior::releaseStandingSpot(std::int32_t column, std::int32_t row) {
  auto it = std::find(mStandingSpots.begin(), mStandingSpots.end(), std::make_pair(column, row));
  if (it != mStandingSpots.end()) mStandingSpots.erase(it);
}

template <class Change> bool ShipInterior::changeById(std::uint32_t uniqueId, Change change) {
  for (const auto& room : mRooms)
    if (room->mUniqueId == uniqueId) {
      change(*room);
      return true;
    }
  return false;
}

// Picks up to `count` distinct rooms of the kind at random with mRandom, whose state is saved, and
// returns how many were changed. An out-of-range kind gives 0.
template <class Change> std::int32_t ShipInterior::changeByKind(std::int32_t kind, std::int32_t count, Change change) {
  if (kind < 0 || kind >= TempRooms::NumberOfTempRooms) return 0;
  std::vector<Room*> candidates;
  for (const auto& room : mRooms)
    if (room->mKind == kind) candidates.push_back(room.get());
  std::int32_t changed = 0;
  while (changed < count && !candidates.empty()) {
    const std::size_t pick = mRandom.nextUInt() % candidates.size();
    change(*candidates[pick]);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
    ++changed;
  }
  return changed;
}

namespace {
// With percent set, the amount is a share of what is left up to 1. Damage 0.4 with amount 0.5 adds
// 0.3, while the absolute form adds 0.5.
float scriptChange(float current, float amount, bool percent) { return percent ? (1.0f - current) * amount : amount; }
}  // namespace

// Damage is raised by a negative repair of the computed amount.
bool ShipInterior::increaseRoomDamage(std::uint32_t uniqueId, float amount, bool percent) {
  return changeById(uniqueId, [&](Room& r) { r.repair(-scriptChange(r.damage(), amount, percent), true); });
}

std::int32_t ShipInterior::increaseRoomTypeDamage(std::int32_t kind, float amount, std::int32_t count, bool percent) {
  return changeByKind(kind, count, [&](Room& r) { r.repair(-scriptChange(r.damage(), amount, percent), true); });
}

bool ShipInterior::increaseRoomDirt(std::uint32_t uniqueId, float amount, bool percent) {
  return changeById(uniqueId, [&](Room& r) { r.changeDirt(scriptChange(r.dirt(), amount, percent), true); });
}

std::int32_t ShipInterior::increaseRoomTypeDirt(std::int32_t kind, float amount, std::int32_t count, bool percent) {
  return changeByKind(kind, count, [&](Room& r) { r.changeDirt(scriptChange(r.dirt(), amount, percent), true); });
}

// The entry number is offset by WeaponTable::FirstUpgrade. Without a weapon table, nothing
// changes.
void ShipInterior::applyAmmunitionUpgrade(std::int32_t entry, std::int32_t ammunitionType) {
  if (!mServices.mWeapons) return;
  for (const auto& room : mRooms)
    if (room->mWeapon.present() && room->mWeapon.mProjectile.mKind == ammunitionType)
      mServices.mWeapons->applyProjectileUpgrade(room->mWeapon, WeaponTable::FirstUpgrade + entry);
}

void ShipInterior::applyWeaponDefinitionUpgrade(std::int32_t entry, std::int32_t weaponId) {
  if (!mServices.mWeapons) return;
  for (const auto& room : mRooms)
    if (room->mWeapon.present() && room->mWeapon.mKind == weaponId)
      mServices.mWeapons->applyWeaponUpgrade(room->mWeapon, WeaponTable::FirstUpgrade + entry);
}

// The room list is rebuilt from scratch. Social partners are stored as crew slots, and only when
// an owner can map crew to slots.
void ShipInterior::save(OrvantaPB::SpaceShip& ship) const {
  ship.set_last_room_id(mUniqueIdCounter);
  mRandom.save(*ship.mutable_interior_random());
  ship.clear_rooms();
  for (const auto& room : mRooms) {
    OrvantaPB::Room& record = *ship.add_rooms();
    room->save(record);
    const SocialPair* pair = room->socialPair();
    if (!pair || !mOwner) continue;
    record.set_social_member_1(static_cast<std::uint32_t>(mOwner->crewSlotOf(pair->mFirst)));
    record.set_social_member_2(static_cast<std::uint32_t>(mOwner->crewSlotOf(pair->mSecond)));
  }
}

// Registry sorting is held during the bulk add so that it happens once on release. Existing rooms
// are not cleared first.
void ShipInterior::load(const OrvantaPB::SpaceShip& ship, bool connectSignals) {
  mFlightTasks.holdSorting();
  mFightTasks.holdSorting();
  for (const OrvantaPB::Room& record : ship.rooms()) {
    // A missing or None upgrade variant loads the base level 0.
    const std::int32_t level =
        record.has_upgrade_variant() && record.upgrade_variant() != CatalogueNone ? record.upgrade_variant() : 0;
    const RoomType* type = mCatalogue ? mCatalogue->getRoomType(record.room_kind(), level) : nullptr;
    if (!type || !type->used()) {
      quillLog(LogLevel::Error, "saved room of kind %d level %d has no room type; left out", record.room_kind(), level);
      continue;
    }
    // room->load runs after addRoom, so saved state overwrites the type's defaults.
    Room* room = addRoom(record.column(), record.row(), *type, connectSignals);
    room->load(record);
  }
  mFlightTasks.releaseSorting();
  mFightTasks.releaseSorting();
  // The counter is restored after the rooms are added, replacing the increments that addRoom made.
  if (ship.has_last_room_id()) mUniqueIdCounter = ship.last_room_id();
  if (ship.has_interior_random()) mRandom.load(ship.interior_random());
}

// Each room is found by its saved cell, so this needs load to have placed the rooms and the owner
// to resolve both crew slots.
void ShipInterior::restoreSocialPairs(const OrvantaPB::SpaceShip& ship) {
  if (!mOwner) return;
  for (const OrvantaPB::Room& record : ship.rooms()) {
    if (!record.has_social_member_1() || !record.has_social_member_2()) continue;
    Room* room = getRoomAt(record.column(), record.row());
    SocialPair* pair = mOwner->socialPairOf(static_cast<std::int32_t>(record.social_member_1()),
                                            static_cast<std::int32_t>(record.social_member_2()));
    if (room && pair) room->startSocializing(pair);
  }
}

}  // namespace Quill::FarlaneBase
