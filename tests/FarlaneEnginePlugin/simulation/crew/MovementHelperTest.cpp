/*
 * Tests MovementHelper walking a figure over a two-deck interior built from a small ship model:
 * `init` places it, `walkTo` or `walkToActivity` routes it, and `update` or the frame signal moves
 * it along its MovementPath. Counters on the moved, arrived and next-segment signals show what
 * each step reported. The frame tests check that a standing walker drops off the frame signal and
 * that a route puts it back at its place in the call order. MovementPath is also saved to and
 * loaded from its protobuf record, including records in an older layout.
 */
#include "simulation/crew/MovementHelper.h"

#include "../ships/RoomFixture.h"
#include "orvanta.pb.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/ships/ShipInterior.h"

#include <gtest/gtest.h>

using namespace Quill::FarlaneBase;
using namespace RoomTest;

namespace {

// Every cell is plain interior floor, so any cell can be walked.
constexpr std::uint8_t Floor = 1u << CellFlag::Interior;

// Two decks of six cells, 100 wide and 150 high, joined by a lift at column 2.
ShipModel deckModel() {
  // World positions follow from this model: x = column * 100 + offset x, height = row * 150, depth
  // = lane. For example, column 1 with offset 50 on row 1 gives (150, lane, 150).
  ShipModel model;
  model.mLayout.assign(2, std::vector<std::uint8_t>(6, Floor));
  model.mLifts.push_back(ShipLift{"lift", 2, 1});
  model.mCellStepX = 100.0f;
  model.mCellStepY = 150.0f;
  return model;
}

// Counts the emissions of one walker signal. It connects in its constructor, so it needs a signal
// that already exists.
struct Counter {
  explicit Counter(MovementHelper::PathSignal& signal) {
    callback.bind<&Counter::hit>(this);
    callback.connect(signal);
  }
  void hit(MovementPath&) { ++count; }
  int count = 0;
  Quill::QuillBase::Callback<void (*)(MovementPath&)> callback;
};

// The members are declared in dependency order: the interior needs the world, and the counters
// connect to signals of a walker built before them.
class MovementHelperTest : public ::testing::Test {
protected:
  // The interior is built before any test places the walker, because `init` takes it as the
  // walker's surroundings.
  MovementHelperTest() { interior.buildFromShipModel(model, world.context, nullptr); }

  // Defaults are a walking speed of 100 and a lift speed of 300 scene units per time unit. `x` is
  // the offset inside the cell and `lane` is the depth.
  void place(std::int32_t column, std::int32_t row, float x, float lane, float walk = 100.0f, float lift = 300.0f) {
    const float offset[2] = {x, lane};
    walker.init(context, WalkerSurroundings{&interior, &frame}, walk, lift, column, row, offset);
  }
  void walkTo(std::int32_t column, std::int32_t row, float x, float lane) {
    const float offset[2] = {x, lane};
    walker.walkTo(column, row, offset);
  }
  // One day on the floor, then a quarter day of a 150-unit ride at 300.
  void halfwayUpTheLift() {
    place(1, 0, 50.0f, 2.0f);
    walkTo(2, 1, 50.0f, 2.0f);
    walker.update(1.25f);
  }
  void expectPosition(float x, float depth, float height) const {
    EXPECT_NEAR(walker.mPath.mPosition[0], x, 1e-3f);
    EXPECT_NEAR(walker.mPath.mPosition[1], depth, 1e-3f);
    EXPECT_NEAR(walker.mPath.mPosition[2], height, 1e-3f);
  }

  RoomWorld world;
  ShipModel model = deckModel();
  ShipInterior interior{world.services(), &world.ships};
  TaskOwnerContext context;
  Quill::QuillBase::Signal<void (*)(float)> frame;
  MovementHelper walker;
  Counter moved{walker.mMovedSignal};
  Counter arrived{walker.mArrivedSignal};
  Counter nextSegment{walker.mNextSegmentSignal};
};

// Placing twice must leave a single frame connection, or each frame would move the walker twice.
TEST_F(MovementHelperTest, AfterInitTheWalkerStandsStill) {
  place(1, 1, 50.0f, 1.0f);
  place(1, 1, 50.0f, 1.0f);  // the second connection has no effect
  EXPECT_TRUE(walker.hasArrived());
  expectPosition(150.0f, 1.0f, 150.0f);
  frame.emit(1.0f);
  EXPECT_EQ(moved.count + arrived.count + nextSegment.count, 0);
  EXPECT_EQ(walker.mUpdateCallback.connectionCount(), 1u);

  walkTo(1, 1, 250.0f, 1.0f);
  frame.emit(0.5f);
  EXPECT_EQ(moved.count, 1);  // one update per frame despite two inits
}

// A standing walker leaves the frame; a route calls it back to its place in the call order, and
// one given during the frame, before the frame reached that place, walks in that same frame.
TEST_F(MovementHelperTest, AStandingWalkerLeavesTheFrameUntilItIsGivenARoute) {
  // `between` connects after the first walker, so the call order shows where each walker
  // re-enters.
  place(0, 0, 50.0f, 1.0f);
  Quill::QuillBase::Callback<void (*)(float)> between;
  between.connect(frame);
  MovementHelper other;
  Counter otherMoved{other.mMovedSignal};
  const float offset[2] = {50.0f, 1.0f};
  // The second walker stands at column 4 with its own connection after `between`.
  other.init(context, WalkerSurroundings{&interior, &frame}, 100.0f, 300.0f, 4, 0, offset);
  // With no route, both walkers disconnect during this frame, leaving only `between`.
  frame.emit(0.1f);
  EXPECT_TRUE(walker.updateParked());
  EXPECT_TRUE(other.updateParked());
  EXPECT_EQ(frame.callbacks(), (std::vector<const decltype(between)*>{&between}));

  // The first walker's arrival sends the second off, later in the same frame.
  struct SendOff {
    MovementHelper* walker;
    void arrived(MovementPath&) {
      const float there[2] = {50.0f, 1.0f};
      walker->walkTo(3, 0, there);
    }
  } sendOff{&other};
  Quill::QuillBase::Callback<void (*)(MovementPath&)> onArrival;
  onArrival.bind<&SendOff::arrived>(&sendOff);
  onArrival.connect(walker.mArrivedSignal);
  // A 10-unit walk at speed 100 takes 0.1, so the next frame ends with an arrival.
  walkTo(0, 0, 60.0f, 1.0f);
  // The route reconnects the walker straight away, at its old place ahead of `between`.
  EXPECT_FALSE(walker.updateParked());
  frame.emit(1.0f);
  EXPECT_EQ(arrived.count, 1);
  EXPECT_EQ(otherMoved.count, 1) << "sent off before its place, it walks in the same frame";
  // The second walker reconnected after `between`, which is its old place, so the frame reached it
  // after the send-off.
  EXPECT_EQ(frame.callbacks(), (std::vector<const decltype(between)*>{&walker.mUpdateCallback, &between,
                                                                     &other.mUpdateCallback}));
  // This frame parks the arrived first walker. The second covers its 100 units in 1.0 and arrives.
  frame.emit(1.0f);
  EXPECT_TRUE(walker.updateParked());
  EXPECT_TRUE(other.hasArrived());

  // Placed on another frame, a walker leaves the first; when that one goes first, a route given
  // afterwards leaves it alone.
  {
    Quill::QuillBase::Signal<void (*)(float)> shortLived;
    // Initialising on another signal removes the walker from `frame`.
    other.init(context, WalkerSurroundings{&interior, &shortLived}, 100.0f, 300.0f, 4, 0, offset);
    EXPECT_EQ(frame.callbacks(), (std::vector<const decltype(between)*>{&between}));
    shortLived.emit(0.1f);
    ASSERT_TRUE(other.updateParked());
  }
  // `shortLived` is gone, so the route must not reconnect to it: the walker is unparked but has no
  // connection.
  other.walkTo(3, 0, offset);
  EXPECT_FALSE(other.updateParked());
  EXPECT_EQ(other.mUpdateCallback.connectionCount(), 0u);
}

TEST_F(MovementHelperTest, WalkingTakesDistanceOverSpeedScaledByTheFightFactor) {
  struct Case {
    float factor;
    float step;
    int stepsToArrive;
  };
  // At speed 300 over 300 units the walk takes 1.0 time unit; a factor of 2 halves that. So steps
  // of 0.5 need 2 updates, steps of 0.5 with factor 2 need 1, and a step of 1.0 needs 1.
  for (const Case c : {Case{1.0f, 0.5f, 2}, Case{2.0f, 0.5f, 1}, Case{1.0f, 1.0f, 1}}) {
    SCOPED_TRACE(c.factor);
    interior.mWalkingSpeedFactor = c.factor;
    place(0, 0, 50.0f, 1.0f, 300.0f);
    walkTo(0, 0, 350.0f, 1.0f);  // 300 scene units along one lane
    moved.count = arrived.count = 0;
    for (int i = 1; i < c.stepsToArrive; ++i) {
      walker.update(c.step);
      EXPECT_FALSE(walker.hasArrived());
    }
    walker.update(c.step);
    EXPECT_TRUE(walker.hasArrived());
    EXPECT_EQ(moved.count, c.stepsToArrive);
    EXPECT_EQ(arrived.count, 1);
    expectPosition(350.0f, 1.0f, 0.0f);
    // An update after arrival must not emit a second arrival.
    walker.update(c.step);
    EXPECT_EQ(arrived.count, 1);
  }
}

TEST_F(MovementHelperTest, LongStepCarriesOverIntoLaterSegments) {
  place(0, 0, 50.0f, 1.75f);
  walkTo(3, 0, 50.0f, 1.75f);
  // The interior's node in the target cell is dropped: the target point is not beyond it.
  ASSERT_EQ(walker.mPath.mNodes.size(), 4u);
  // 2.5 time units at speed 100 cover 250 units, from x = 50 to x = 300, halfway along the last
  // segment. One update that crosses segment borders emits `moved` once and `nextSegment` once.
  walker.update(2.5f);
  EXPECT_EQ(walker.mPath.mCurrentNode, 2u);
  EXPECT_FLOAT_EQ(walker.mPath.mProgress, 0.5f);
  expectPosition(300.0f, 1.75f, 0.0f);
  EXPECT_EQ(nextSegment.count, 1);
  EXPECT_EQ(moved.count, 1);
  EXPECT_EQ(arrived.count, 0);
  walker.update(0.5f);
  EXPECT_EQ(arrived.count, 1);
  EXPECT_EQ(nextSegment.count, 1);
}

TEST_F(MovementHelperTest, NodesAtOnePositionArePassedAtOnce) {
  place(0, 0, 50.0f, 1.0f);
  walkTo(0, 0, 50.0f, 1.0f);
  // A zero-length segment gets the special rate, so even a tiny step completes it.
  walker.update(1e-4f);
  EXPECT_FLOAT_EQ(walker.mPath.mRate, MovementPath::ZeroLengthRate);
  EXPECT_TRUE(walker.hasArrived());
  EXPECT_EQ(arrived.count, 1);
}

TEST_F(MovementHelperTest, LiftsAreRiddenAtTheLiftSpeed) {
  place(1, 0, 50.0f, 2.0f);
  walkTo(2, 1, 50.0f, 2.0f);
  const auto& nodes = walker.mPath.mNodes;
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[1].mMode, 1);
  EXPECT_EQ(nodes[2].mMode, 0);

  // The floor leg is 100 units at 100, taking 1.0. The ride is 150 units at 300, taking 0.5, so
  // its rate is 300 / 150 = 2 per time unit, and 0.25 into it the height is 75.
  walker.update(1.25f);  // one day on the floor, then a quarter day of a 150-unit ride at 300
  EXPECT_EQ(walker.mPath.mCurrentNode, 1u);
  EXPECT_FLOAT_EQ(walker.mPath.mRate, 2.0f);
  expectPosition(250.0f, 2.0f, 75.0f);

  // The remaining 0.25 of the ride finishes within this 0.5 step.
  walker.update(0.5f);
  EXPECT_TRUE(walker.hasArrived());
  expectPosition(250.0f, 2.0f, 150.0f);
}

TEST_F(MovementHelperTest, SentBackFromHalfwayUpALiftRidesBack) {
  halfwayUpTheLift();

  // Reversing keeps the lift segment and its progress: the path now runs from row 1 down to row 0.
  walkTo(0, 0, 50.0f, 2.0f);
  const auto& nodes = walker.mPath.mNodes;
  ASSERT_GE(nodes.size(), 3u);
  EXPECT_EQ(std::pair(nodes[0].mRow, nodes[0].mMode), std::pair(1, 1));
  EXPECT_EQ(std::pair(nodes[1].mRow, nodes[1].mMode), std::pair(0, 0));
  EXPECT_FLOAT_EQ(walker.mPath.mProgress, 0.5f);
  EXPECT_EQ(nodes.back().mColumn, 0);

  // 0.05 at 300 is 15 units down, from 75 to 60.
  walker.update(0.05f);
  expectPosition(250.0f, 2.0f, 60.0f);  // going down again
  // 60 units down take 0.2. The other 0.05 at walking speed 100 is 5 units, from x = 250 to 245.
  walker.update(0.25f);  // reaches the floor and walks 5 units on towards column 1
  EXPECT_EQ(walker.mPath.mCurrentNode, 1u);
  EXPECT_NEAR(walker.mPath.mPosition[0], 245.0f, 0.01f);
  EXPECT_NEAR(walker.mPath.mPosition[2], 0.0f, 1e-3f);
}

TEST_F(MovementHelperTest, ARideTowardsTheTargetGoesOn) {
  halfwayUpTheLift();

  // The target is upstairs, so the ride in progress stays as the first segment, with row 0 to row
  // 1 and progress 0.5.
  walkTo(4, 1, 50.0f, 1.75f);
  const auto& nodes = walker.mPath.mNodes;
  ASSERT_GE(nodes.size(), 3u);
  EXPECT_EQ(std::pair(nodes[0].mRow, nodes[0].mMode), std::pair(0, 1));
  EXPECT_EQ(nodes[1].mRow, 1);
  EXPECT_FLOAT_EQ(walker.mPath.mProgress, 0.5f);
  walker.update(10.0f);
  EXPECT_TRUE(walker.hasArrived());
  expectPosition(450.0f, 1.75f, 150.0f);
}

TEST_F(MovementHelperTest, ReroutingStartsFromWhereTheWalkerIs) {
  place(0, 0, 50.0f, 1.75f);
  walkTo(3, 0, 50.0f, 1.75f);
  // 1.5 time units at 100 cover 150 units from x = 50, reaching x = 200, the left edge of column
  // 2.
  walker.update(1.5f);  // x = 200, on the border of cell 2

  // The new route starts at the walker's point (column 2, offset 0, lane 1.75) with fresh
  // progress, not at the old path's nodes.
  walkTo(0, 0, 50.0f, 1.0f);
  const PathNode& start = walker.mPath.mNodes.front();
  EXPECT_EQ(std::pair(start.mColumn, start.mRow), std::pair(2, 0));
  EXPECT_FLOAT_EQ(start.mOffset[0], 0.0f);
  EXPECT_FLOAT_EQ(start.mOffset[1], 1.75f);
  EXPECT_EQ(walker.mPath.mCurrentNode, 0u);
  EXPECT_FLOAT_EQ(walker.mPath.mProgress, 0.0f);
  // 0.01 at 100 is 1 unit back towards column 0.
  walker.update(0.01f);
  EXPECT_LT(walker.mPath.mPosition[0], 200.0f);
  EXPECT_GT(walker.mPath.mPosition[0], 198.0f);
  walker.update(10.0f);
  expectPosition(50.0f, 1.0f, 0.0f);
}

TEST_F(MovementHelperTest, StoppingHoldsTheWalkerInItsCell) {
  place(0, 0, 50.0f, 1.75f);
  walkTo(3, 0, 50.0f, 1.75f);
  // 125 units from x = 50 give x = 175, which is column 1 with offset 75.
  walker.update(1.25f);  // x = 175
  // The path shrinks to two nodes, the second at the current point, so the walker counts as
  // arrived and later updates do not move it.
  walker.stopHere();
  ASSERT_EQ(walker.mPath.mNodes.size(), 2u);
  const PathNode& node = walker.mPath.mNodes[1];
  EXPECT_EQ(node.mColumn, 1);
  EXPECT_FLOAT_EQ(node.mOffset[0], 75.0f);
  EXPECT_TRUE(walker.hasArrived());
  const int movedBefore = moved.count;
  walker.update(1.0f);
  EXPECT_EQ(moved.count, movedBefore);
}

TEST_F(MovementHelperTest, ActivityOffsetsAreNormalisedIntoACell) {
  place(0, 0, 50.0f, 1.0f);
  CharacterActivity activity;
  activity.mGridPosition[0] = 1.7f;
  activity.mGridPosition[1] = 1.2f;
  activity.mLocalOffset[0] = 260.0f;
  activity.mLocalOffset[1] = 1.5f;
  // The grid position truncates to cell (1, 1). The local x of 260 carries two whole cells, giving
  // column 3 with 60 left over. The lane offset passes through unchanged.
  walker.walkToActivity(activity);
  const PathNode& target = walker.mPath.mNodes.back();
  EXPECT_EQ(std::pair(target.mColumn, target.mRow), std::pair(3, 1));
  EXPECT_FLOAT_EQ(target.mOffset[0], 60.0f);
  EXPECT_FLOAT_EQ(target.mOffset[1], 1.5f);
}

// Without the lift, row 1 cannot be reached, and the path is a single segment straight to the
// target.
TEST_F(MovementHelperTest, UnreachableTargetsAreWalkedToDirectly) {
  ShipModel noLift = deckModel();
  noLift.mLifts.clear();
  ShipInterior flat{world.services(), &world.ships};
  flat.buildFromShipModel(noLift, world.context, nullptr);
  const float offset[2] = {50.0f, 1.0f};
  walker.init(context, WalkerSurroundings{&flat, &frame}, 100.0f, 300.0f, 0, 0, offset);
  walker.walkTo(4, 1, offset);
  ASSERT_EQ(walker.mPath.mNodes.size(), 2u);
  EXPECT_EQ(walker.mPath.mNodes[1].mColumn, 4);
}

// Before `init` the walker has no surroundings, so a route, a stop and an update all leave the
// path empty and emit nothing.
TEST_F(MovementHelperTest, CommandsBeforeInitChangeNothing) {
  walkTo(1, 1, 50.0f, 1.0f);
  walker.stopHere();
  walker.update(1.0f);
  EXPECT_TRUE(walker.mPath.mNodes.empty());
  EXPECT_EQ(moved.count, 0);
}

TEST_F(MovementHelperTest, SavedPathsResumeWhereTheyStopped) {
  // The record is saved halfway up the lift, so progress, rate and position are all partway and a
  // lossy load would show.
  halfwayUpTheLift();
  OrvantaPB::MovementPath record;
  walker.mPath.save(record);
  ASSERT_TRUE(record.IsInitialized());

  OrvantaPB::MovementPath parsed;
  // The record goes through its byte form, as a save file would.
  ASSERT_TRUE(parsed.ParseFromString(record.SerializeAsString()));
  MovementPath loaded;
  loaded.load(parsed);
  const MovementPath& saved = walker.mPath;
  ASSERT_EQ(loaded.mNodes.size(), saved.mNodes.size());
  for (std::size_t i = 0; i < saved.mNodes.size(); ++i) {
    EXPECT_EQ(loaded.mNodes[i].mColumn, saved.mNodes[i].mColumn);
    EXPECT_EQ(loaded.mNodes[i].mRow, saved.mNodes[i].mRow);
    EXPECT_EQ(loaded.mNodes[i].mMode, saved.mNodes[i].mMode);
    EXPECT_FLOAT_EQ(loaded.mNodes[i].mOffset[0], saved.mNodes[i].mOffset[0]);
    EXPECT_FLOAT_EQ(loaded.mNodes[i].mOffset[1], saved.mNodes[i].mOffset[1]);
  }
  EXPECT_EQ(loaded.mCurrentNode, saved.mCurrentNode);
  EXPECT_FLOAT_EQ(loaded.mProgress, saved.mProgress);
  EXPECT_FLOAT_EQ(loaded.mRate, saved.mRate);
  EXPECT_FLOAT_EQ(loaded.mSegmentLength, saved.mSegmentLength);
  // These are the speeds `place` gave by default.
  EXPECT_FLOAT_EQ(loaded.mWalkingSpeed, 100.0f);
  EXPECT_FLOAT_EQ(loaded.mLiftSpeed, 300.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(loaded.mPosition[i], saved.mPosition[i]);
    EXPECT_FLOAT_EQ(loaded.mDirection[i], saved.mDirection[i]);
  }

  // Both go on to the same place.
  walker.mPath.advance(interior, 0.1f);
  loaded.advance(interior, 0.1f);
  EXPECT_FLOAT_EQ(loaded.mPosition[2], walker.mPath.mPosition[2]);
}

// Builds a record in the older layout: nodes along row 0 at columns 0 to n-1 with no offsets, a
// walking speed of 320, and progress 0.3 in segment 0.
OrvantaPB::MovementPath olderRecord(int nodes) {
  OrvantaPB::MovementPath record;
  for (int i = 0; i < nodes; ++i) {
    OrvantaPB::PathNode* node = record.add_nodes();
    node->set_column(static_cast<std::uint32_t>(i));
    node->set_row(0);
  }
  record.set_walk_speed(320.0f);
  record.set_lift_speed(300.0f);
  record.set_segment_index(0);
  record.set_segment_progress(0.3f);
  return record;
}

TEST_F(MovementHelperTest, OlderRecordsFinishTheirLastSegmentAtOnce) {
  MovementPath path;
  // With three nodes, the loaded path sits at node 1 with progress 0.9 and the special rate, so
  // the next advance ends it. It arrives at column 2 with offset 0, that is x = 200.
  path.load(olderRecord(3));
  ASSERT_EQ(path.mNodes.size(), 3u);
  EXPECT_EQ(path.mCurrentNode, 1u);
  EXPECT_FLOAT_EQ(path.mProgress, 0.9f);
  EXPECT_FLOAT_EQ(path.mRate, MovementPath::OldRecordRate);
  EXPECT_FLOAT_EQ(path.mNodes[2].mOffset[0], 0.0f);
  EXPECT_FLOAT_EQ(path.mWalkingSpeed, 320.0f);  // kept, or the walker could never set off again
  path.advance(interior, 0.01f);
  EXPECT_TRUE(path.hasArrived());
  EXPECT_FLOAT_EQ(path.mPosition[0], 200.0f);
}

TEST_F(MovementHelperTest, APathThatEndsWhereItIsArrivesWithoutASegment) {
  MovementPath single;
  // A single node gives no segment: progress stays 0 and the path only counts as arrived after an
  // advance.
  single.load(olderRecord(1));
  EXPECT_FLOAT_EQ(single.mProgress, 0.0f);
  EXPECT_FALSE(single.hasArrived());
  single.advance(interior, 0.1f);
  EXPECT_TRUE(single.hasArrived());
  EXPECT_FLOAT_EQ(single.mPosition[0], 0.0f);

  OrvantaPB::MovementPath broken;
  place(0, 0, 50.0f, 1.0f);
  walker.mPath.save(broken);
  // A segment index past the nodes is loaded so that the path arrives at its last node, here the
  // placed point x = 50.
  broken.set_segment_index(7);
  broken.set_segment_progress(0.2f);
  MovementPath beyond;
  beyond.load(broken);
  beyond.advance(interior, 0.1f);
  EXPECT_TRUE(beyond.hasArrived());
  EXPECT_FLOAT_EQ(beyond.mPosition[0], 50.0f);
}

}  // namespace
