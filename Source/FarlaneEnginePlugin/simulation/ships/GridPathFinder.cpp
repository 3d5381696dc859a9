/*
 * Breadth-first search over the grid: the open list is a first-in, first-out queue and every step
 * costs 1, so cells leave it in order of distance from the start. Per-cell slot tables map each
 * cell to its node in the open or closed list. A reached goal's path is rebuilt from the closed
 * nodes' parent cell indices into mResult, goal first, and popNextPoint hands it out from the
 * back. setGridSize must size the tables before any search.
 */
#include "simulation/ships/GridPathFinder.h"

namespace Quill::QuillBase {

void GridPathFinder::setGridSize(int width, int height) {
  // Negative sizes give an empty grid, where every findPath fails.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // The lists of the last search index the old cell tables: clear them before those change.
  reset();
  mWidth = width;
  mHeight = height;
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  mCells.assign(count, Cell{});
  mOpenSlot.assign(count, -1);
  mClosedSlot.assign(count, -1);
  mOpen.reserve(count);
  mClosed.reserve(count);
  mResult.reserve(count);
}

bool GridPathFinder::setVerticalPassage(int cellIndex, bool passage) {
  if (cellIndex < 0 || static_cast<std::size_t>(cellIndex) >= mCells.size()) return false;
  mCells[static_cast<std::size_t>(cellIndex)].verticalPassage = passage ? 1 : 0;
  return true;
}

bool GridPathFinder::setBlocked(int cellIndex, bool blocked) {
  if (cellIndex < 0 || static_cast<std::size_t>(cellIndex) >= mCells.size()) return false;
  mCells[static_cast<std::size_t>(cellIndex)].blocked = blocked ? 1 : 0;
  return true;
}

void GridPathFinder::clearSearch() {
  // Entries before the head had their slot cleared when taken, and tombstones (cell -1) own none,
  // so only the live tail is reset. Capacity survives the clears.
  for (std::size_t i = mOpenHead; i < mOpen.size(); ++i) {
    if (mOpen[i].cellIndex >= 0) mOpenSlot[static_cast<std::size_t>(mOpen[i].cellIndex)] = -1;
  }
  for (const Node& n : mClosed) mClosedSlot[static_cast<std::size_t>(n.cellIndex)] = -1;
  mOpen.clear();
  mOpenHead = 0;
  mClosed.clear();
}

void GridPathFinder::reset() {
  clearSearch();
  mResult.clear();
  mFound = false;
}

void GridPathFinder::openNeighbour(const Node& from, int column, int row) {
  if (!inside(column, row)) return;
  const int index = column + row * mWidth;
  const auto cellSlot = static_cast<std::size_t>(index);
  // Blocked and already closed cells are never opened again.
  if (mCells[cellSlot].blocked || mClosedSlot[cellSlot] >= 0) return;
  const float cost = from.cost + 1.0f;
  if (mOpenSlot[cellSlot] >= 0) {
    Node& existing = mOpen[static_cast<std::size_t>(mOpenSlot[cellSlot])];
    // Only a strictly cheaper cost replaces an open cell; the old entry stays queued as a
    // tombstone.
    if (!(cost < existing.cost)) return;
    existing.cellIndex = -1;  // removed; the head skips it
  }
  mOpenSlot[cellSlot] = static_cast<std::int32_t>(mOpen.size());
  mOpen.push_back(Node{column, row, index, cost, from.cellIndex});
}

bool GridPathFinder::findPath(GridPathPoint from, GridPathPoint to) {
  reset();
  // Checked before truncation, since a cast toward zero would turn -0.5 into column 0; NaN fails
  // these tests as well.
  if (!(from.x >= 0.0f && from.y >= 0.0f && to.x >= 0.0f && to.y >= 0.0f)) return false;
  const int fromColumn = static_cast<int>(from.x), fromRow = static_cast<int>(from.y);
  const int toColumn = static_cast<int>(to.x), toRow = static_cast<int>(to.y);
  if (!inside(fromColumn, fromRow) || !inside(toColumn, toRow)) return false;

  mStart = Node{fromColumn, fromRow, fromColumn + fromRow * mWidth, 0.0f, -1};
  mGoal = Goal{toColumn, toRow, toColumn + toRow * mWidth, -1};
  // The start is opened even when its cell is blocked, whereas a blocked goal is never opened, so
  // no path is found.
  mOpenSlot[static_cast<std::size_t>(mStart.cellIndex)] = 0;
  mOpen.push_back(mStart);

  while (mOpenHead < mOpen.size()) {
    const Node node = mOpen[mOpenHead++];
    if (node.cellIndex < 0) continue;
    const auto nodeSlot = static_cast<std::size_t>(node.cellIndex);
    mOpenSlot[nodeSlot] = -1;
    mClosedSlot[nodeSlot] = static_cast<std::int32_t>(mClosed.size());
    mClosed.push_back(node);

    if (node.cellIndex == mGoal.cellIndex) {
      mGoal.parent = node.parent;
      int column = mGoal.column, row = mGoal.row, parent = mGoal.parent;
      // Parents lead back to the start, whose parent is -1 and which is not pushed. When the start
      // is the goal, the result is empty but found is true.
      while (parent != -1) {
        mResult.push_back(GridPathPoint{static_cast<float>(column), static_cast<float>(row)});
        const Node& previous = mClosed[static_cast<std::size_t>(mClosedSlot[static_cast<std::size_t>(parent)])];
        column = previous.column;
        row = previous.row;
        parent = previous.parent;
      }
      mFound = true;
      return true;
    }

    // Fixed order: larger column, smaller column, then the rows through a lift.
    openNeighbour(node, node.column + 1, node.row);
    openNeighbour(node, node.column - 1, node.row);
    // A row change needs a passage in both this cell and the one above or below; the index bounds
    // stand in for the row bounds.
    if (mCells[nodeSlot].verticalPassage) {
      const int above = node.cellIndex - mWidth;
      if (above >= 0 && mCells[static_cast<std::size_t>(above)].verticalPassage)
        openNeighbour(node, node.column, node.row - 1);
      const int below = node.cellIndex + mWidth;
      if (static_cast<std::size_t>(below) < mCells.size() && mCells[static_cast<std::size_t>(below)].verticalPassage)
        openNeighbour(node, node.column, node.row + 1);
    }
  }

  clearSearch();
  mFound = false;
  return false;
}

bool GridPathFinder::popNextPoint(GridPathPoint& out) {
  // Once the walk is used up, the search lists are emptied for the next search.
  if (mResult.empty()) {
    clearSearch();
    mFound = false;
    return false;
  }
  // mResult is stored goal first, so its back is the first step.
  out = mResult.back();
  mResult.pop_back();
  return true;
}

}  // namespace Quill::QuillBase
