/*
 * Tests a grid path finder whose rows connect only through vertical passages set on both cells of
 * a lift. makeGrid builds grids with cells numbered column + width * row. walk drains popNextPoint
 * into whole-cell coordinates, so each test compares the exact walk, which omits the start cell
 * and ends on the goal.
 */
#include "simulation/ships/GridPathFinder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using Quill::QuillBase::GridPathFinder;
using Quill::QuillBase::GridPathPoint;

namespace {

using Cells = std::vector<std::pair<int, int>>;

// A grid with lifts: each lift joins (column, row - 1) and (column, row).
GridPathFinder makeGrid(int width, int height, const Cells& lifts) {
  GridPathFinder finder;
  finder.setGridSize(width, height);
  for (auto [column, row] : lifts) {
    // A lift from row r-1 to row r needs the passage flag on both cells; e.g. lift (3, 1) on width
    // 5 sets cells 3 and 8.
    finder.setVerticalPassage(column + width * (row - 1), true);
    finder.setVerticalPassage(column + width * row, true);
  }
  return finder;
}

Cells walk(GridPathFinder& finder) {
  Cells points;
  GridPathPoint p;
  while (finder.popNextPoint(p)) points.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
  return points;
}

}  // namespace

TEST(GridPathFinder, WalksToTheLiftAndBackAlongTheOtherRow) {
  GridPathFinder finder = makeGrid(5, 2, {{3, 1}});
  // (0.9, 1.5) truncates to cell (0, 1); the walk goes right along row 0 to the lift at column 3,
  // up, and back left.
  ASSERT_TRUE(finder.findPath({0, 0}, {0.9f, 1.5f}));  // coordinates are truncated
  // Stored goal first; popped in walking order.
  EXPECT_FLOAT_EQ(finder.result().front().x, 0.0f);
  EXPECT_FLOAT_EQ(finder.result().front().y, 1.0f);
  EXPECT_EQ(walk(finder), (Cells{{1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}, {1, 1}, {0, 1}}));
}

TEST(GridPathFinder, SameRowTakesOneStepPerColumn) {
  GridPathFinder finder = makeGrid(8, 3, {{2, 1}});
  ASSERT_TRUE(finder.findPath({6, 1}, {2, 1}));
  EXPECT_EQ(walk(finder), (Cells{{5, 1}, {4, 1}, {3, 1}, {2, 1}}));
}

TEST(GridPathFinder, EqualLengthsPreferTheLargerColumnFirst) {
  // Lifts at columns 1 and 3 give two walks of three steps from (2, 0) to (2, 1).
  GridPathFinder finder = makeGrid(5, 2, {{1, 1}, {3, 1}});
  ASSERT_TRUE(finder.findPath({2, 0}, {2, 1}));
  EXPECT_EQ(walk(finder), (Cells{{3, 0}, {3, 1}, {2, 1}}));
}

TEST(GridPathFinder, ClimbsThroughStackedLifts) {
  // Rows 0-1 joined at column 0, rows 1-2 at column 4.
  GridPathFinder finder = makeGrid(5, 3, {{0, 1}, {4, 2}});
  ASSERT_TRUE(finder.findPath({2, 0}, {2, 2}));
  EXPECT_EQ(walk(finder), (Cells{{1, 0}, {0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {3, 2}, {2, 2}}));
}

TEST(GridPathFinder, CellToItselfIsFoundWithAnEmptyWalk) {
  GridPathFinder finder = makeGrid(4, 2, {{1, 1}});
  // A start equal to the goal counts as found with no points; the first failing pop then clears
  // found, and no cell was closed.
  EXPECT_TRUE(finder.findPath({2, 1}, {2, 1}));
  EXPECT_TRUE(finder.found());
  EXPECT_TRUE(finder.result().empty());
  GridPathPoint p;
  EXPECT_FALSE(finder.popNextPoint(p));
  EXPECT_FALSE(finder.found());
  EXPECT_EQ(finder.closedCount(), 0u);
}

TEST(GridPathFinder, UnreachableRowFindsNothingAndEmptiesTheLists) {
  GridPathFinder finder = makeGrid(6, 3, {{2, 1}});  // row 2 has no lift
  EXPECT_FALSE(finder.findPath({0, 0}, {3, 2}));
  EXPECT_FALSE(finder.found());
  EXPECT_TRUE(finder.result().empty());
  // A failed search leaves neither open nor closed cells behind.
  EXPECT_EQ(finder.openCount(), 0u);
  EXPECT_EQ(finder.closedCount(), 0u);
}

TEST(GridPathFinder, RowChangesNeedThePassageOnBothCells) {
  GridPathFinder finder;
  finder.setGridSize(3, 2);
  finder.setVerticalPassage(1, true);  // (1, 0) only: the cell below has none
  EXPECT_FALSE(finder.findPath({1, 0}, {1, 1}));
  // reset runs before the second search; flag 1 is cleared by hand so that only cell 4 has a
  // passage.
  finder.reset();
  finder.setVerticalPassage(1, false);
  finder.setVerticalPassage(1 + 3, true);  // (1, 1) only: it may not leave upwards
  EXPECT_FALSE(finder.findPath({1, 1}, {1, 0}));
}

TEST(GridPathFinder, BlockedCellsAreNeverEntered) {
  GridPathFinder finder = makeGrid(5, 2, {{0, 1}, {4, 1}});
  // With (2, 0) blocked, row 0 is cut, so the walk climbs the lift at column 0, crosses row 1 and
  // drops at column 4.
  ASSERT_TRUE(finder.setBlocked(2, true));  // (2, 0)
  ASSERT_TRUE(finder.findPath({0, 0}, {4, 0}));
  EXPECT_EQ(walk(finder), (Cells{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 0}}));
}

TEST(GridPathFinder, PointsOutsideTheGridFindNothing) {
  GridPathFinder finder = makeGrid(4, 2, {{1, 1}});
  // Valid cells span 0..width-1 and 0..height-1: x 4 and y 2 equal the sizes, -0.5 is negative,
  // and index 8 is one past the 8 cells.
  EXPECT_FALSE(finder.findPath({0, 0}, {4, 0}));
  EXPECT_FALSE(finder.findPath({-0.5f, 0}, {1, 0}));
  EXPECT_FALSE(finder.findPath({0, 0}, {0, 2}));
  EXPECT_FALSE(finder.setVerticalPassage(8, true));
}

TEST(GridPathFinder, ANewSearchReplacesThePreviousWalk) {
  GridPathFinder finder = makeGrid(6, 1, {});
  ASSERT_TRUE(finder.findPath({0, 0}, {5, 0}));
  GridPathPoint p;
  ASSERT_TRUE(finder.popNextPoint(p));
  // The new search starts from (3, 0) although one point of the old walk was already popped.
  ASSERT_TRUE(finder.findPath({3, 0}, {1, 0}));
  EXPECT_EQ(walk(finder), (Cells{{2, 0}, {1, 0}}));
}

TEST(GridPathFinder, ResizingDropsTheLastSearchAndKeepsWorking) {
  // A search on a large grid leaves open and closed cells far beyond a smaller grid's cells.
  GridPathFinder finder = makeGrid(16, 6, {{12, 1}});
  ASSERT_TRUE(finder.findPath({8, 5}, {9, 5}));
  ASSERT_GT(finder.openCount() + finder.closedCount(), 0u);
  // Resizing clears the found flag, the result and both lists, so no cell index from the 16 x 6
  // grid outlives it.
  finder.setGridSize(3, 1);
  EXPECT_FALSE(finder.found());
  EXPECT_TRUE(finder.result().empty());
  EXPECT_EQ(finder.openCount() + finder.closedCount(), 0u);
  ASSERT_TRUE(finder.findPath({0, 0}, {2, 0}));
  EXPECT_EQ(walk(finder), (Cells{{1, 0}, {2, 0}}));
}
