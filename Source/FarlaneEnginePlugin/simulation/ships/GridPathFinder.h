#pragma once
// Shortest walks (in steps) through a ship's cell grid. Walkers move sideways freely and change
// rows only where both cells carry a vertical passage (the lifts).

#include <cstdint>
#include <vector>

namespace Quill::QuillBase {

struct GridPathPoint {
  float x = 0.0f;  // column
  float y = 0.0f;  // row
};

class GridPathFinder {
public:
  struct Cell {
    std::uint8_t blocked = 0;
    std::uint8_t verticalPassage = 0;
  };

  struct Node {
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t cellIndex = 0;
    float cost = 0.0f;
    std::int32_t parent = -1;  // cell index of the node this one was reached from
  };

  struct Goal {
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t cellIndex = 0;
    std::int32_t parent = -1;
  };

  // Replaces the cells by width x height open cells without vertical passages.
  void setGridSize(int width, int height);
  // False (and nothing changed) for an index outside the grid.
  bool setVerticalPassage(int cellIndex, bool passage);
  bool setBlocked(int cellIndex, bool blocked);

  // Coordinates are truncated to (column, row). A point outside the grid finds nothing.
  bool findPath(GridPathPoint from, GridPathPoint to);
  // Next point in walking order (first step after the start first, goal last). When none is
  // left, clears the search lists, sets found to false and answers false.
  bool popNextPoint(GridPathPoint& out);
  void reset();

  bool found() const { return mFound; }
  int width() const { return mWidth; }
  int height() const { return mHeight; }
  const Cell& cell(int cellIndex) const { return mCells[static_cast<std::size_t>(cellIndex)]; }
  const Goal& goal() const { return mGoal; }
  const Node& startNode() const { return mStart; }
  // The found walk, goal first, without the start.
  const std::vector<GridPathPoint>& result() const { return mResult; }
  std::size_t openCount() const { return mOpen.size() - mOpenHead; }
  std::size_t closedCount() const { return mClosed.size(); }

private:
  void openNeighbour(const Node& from, int column, int row);
  void clearSearch();
  bool inside(int column, int row) const { return column >= 0 && column < mWidth && row >= 0 && row < mHeight; }

  bool mFound = false;
  int mWidth = 0;
  int mHeight = 0;
  std::vector<Cell> mCells;
  Node mStart;
  Goal mGoal;
  // The open list is first in, first out: entries before mOpenHead have been taken. Removed
  // entries are marked by cell index -1.
  std::vector<Node> mOpen;
  std::size_t mOpenHead = 0;
  std::vector<Node> mClosed;
  std::vector<GridPathPoint> mResult;
  // Per cell: position in mOpen (-1 when not open) and in mClosed (-1 when not closed), so that
  // membership tests do not scan the lists.
  std::vector<std::int32_t> mOpenSlot;
  std::vector<std::int32_t> mClosedSlot;
};

}  // namespace Quill::QuillBase
