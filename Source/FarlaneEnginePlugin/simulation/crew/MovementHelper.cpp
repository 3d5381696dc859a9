/*
 * Moves a walker along a MovementPath on the ship's cell grid. init puts it on a one-node path
 * that already counts as arrived and hooks update into the frame signal. walkTo rebuilds the path
 * from where the walker is now, has the interior extend it to the target cell, appends the exact
 * target point and wakes the update. Each frame, update advances the path and raises the moved,
 * next-segment and arrived signals. Once the walker stands, update parks itself until wake resumes
 * it.
 */
#include "simulation/crew/MovementHelper.h"

#include "framework/QuillLog.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/ships/ShipInterior.h"

#include <algorithm>
#include <cmath>

namespace Quill::FarlaneBase {

// Binds the update to this object; nothing calls it until init connects it to a frame signal.
MovementHelper::MovementHelper() { mUpdateCallback.bind<&MovementHelper::update>(this); }

void MovementHelper::init(const TaskOwnerContext& context, const WalkerSurroundings& surroundings,
                          float walkingSpeed, float liftSpeed, std::int32_t column, std::int32_t row,
                          const float offset[2]) {
  mContext = context;
  // A walker follows one frame signal, so that a parked one knows where to resume (init leaves
  // it standing: parked in the same signal, it stays so; one whose signal went is parked nowhere).
  if (surroundings.mFrameSignal != mSurroundings.mFrameSignal || mUpdateCallback.connectionCount() == 0)
    mUpdateCallback.disconnectAll();
  // The surroundings are stored before connecting, so the connection below uses the new frame
  // signal.
  mSurroundings = surroundings;
  if (mSurroundings.mFrameSignal) mUpdateCallback.connect(*mSurroundings.mFrameSignal);
  mPath.mWalkingSpeed = walkingSpeed;
  mPath.mLiftSpeed = liftSpeed;
  PathNode node;
  node.mColumn = column;
  node.mRow = row;
  node.mOffset[0] = offset[0];
  node.mOffset[1] = offset[1];
  // A single node with progress 1 makes hasArrived true, so the walker starts out standing.
  mPath.mNodes.assign(1, node);
  mPath.mCurrentNode = 0;
  mPath.mProgress = 1.0f;
  // Without an interior the position stays at its previous value.
  if (mSurroundings.mInterior) MovementPath::nodePosition(*mSurroundings.mInterior, node, mPath.mPosition);
}

PathNode MovementHelper::nodeAtPosition() const {
  const ShipInterior& interior = *mSurroundings.mInterior;
  PathNode node;
  // Row comes from the height coordinate mPosition[2]; the offset is measured from the column's
  // scene x, and the depth passes through unchanged.
  node.mColumn = interior.getColumnAt(mPath.mPosition[0], true);
  node.mRow = interior.getRowAt(mPath.mPosition[2], true);
  node.mOffset[0] = mPath.mPosition[0] - interior.getColumnX(node.mColumn);
  node.mOffset[1] = mPath.mPosition[1];
  return node;
}

void MovementHelper::walkTo(std::int32_t column, std::int32_t row, const float offset[2]) {
  if (!mSurroundings.mInterior || mPath.mNodes.empty()) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "MovementHelper: walkTo before init");
    return;
  }
  PathNode target;
  target.mColumn = column;
  target.mRow = row;
  target.mOffset[0] = offset[0];
  target.mOffset[1] = offset[1];

  // Clamped so that a current index already at or past the end reads the last node.
  const std::size_t index = std::min<std::size_t>(mPath.mCurrentNode, mPath.mNodes.size() - 1);
  const PathNode current = mPath.mNodes[index];
  const bool hasNext = index + 1 < mPath.mNodes.size();
  // Target in the current cell: walk straight from the current node to the target, without routing
  // through the interior.
  if (current.mColumn == column && current.mRow == row) {
    mPath.mNodes = {current, target};
    mPath.mCurrentNode = 0;
    mPath.mProgress = 0.0f;
    wake();
    return;
  }
  // In the middle of a lift ride the walker cannot step off. For example, riding up from row 4
  // toward row 3 with target row 1, the ride continues. With target row 6, the segment is
  // reversed.
  if (current.mMode == 1 && hasNext) {
    PathNode next = mPath.mNodes[index + 1];
    const bool up = next.mRow < current.mRow;
    const bool beyond = up ? row < current.mRow : row > current.mRow;
    if (beyond) {
      mPath.mNodes = {current, next};
    } else {
      // The reversed segment still rides the lift, and the original node becomes a walk node for
      // whatever follows.
      next.mMode = 1;
      PathNode back = current;
      back.mMode = 0;
      mPath.mNodes = {next, back};
      // Mirrors progress, so 0.3 of the way up becomes 0.7 of the way down, and the flipped
      // direction keeps the position continuous.
      mPath.mProgress = 1.0f - mPath.mProgress;
      for (float& d : mPath.mDirection) d = -d;
    }
  } else {
    // Otherwise a fresh start from the cell underfoot; progress 0 makes the next advance compute
    // the first segment.
    mPath.mNodes.assign(1, nodeAtPosition());
    mPath.mProgress = 0.0f;
  }
  mPath.mCurrentNode = 0;
  // The interior is handed the path to extend it to the target cell.
  mSurroundings.mInterior->appendPathTo(mPath, column, row);

  auto& nodes = mPath.mNodes;
  if (nodes.size() > 1) {
    const PathNode& last = nodes.back();
    const PathNode& before = nodes[nodes.size() - 2];
    // For example, when heading from column 5 to column 3 with the last node at offset 0.5 and the
    // target at 0.2, the last node is dropped so the walker does not stop at 0.5 first.
    if (last.mMode == 0 && before.mMode == 0) {
      const bool towardsSmaller = last.mColumn < before.mColumn;
      const bool towardsLarger = last.mColumn > before.mColumn;
      // The target point lies before the cell's middle: head straight for it.
      if ((towardsSmaller && offset[0] <= last.mOffset[0]) || (towardsLarger && offset[0] >= last.mOffset[0]))
        nodes.pop_back();
    }
  }
  // The exact target is always the final node, so arrival lands on the requested offset.
  nodes.push_back(target);
  wake();
}

void MovementHelper::walkToActivity(const CharacterActivity& activity) {
  const ShipInterior* interior = mSurroundings.mInterior;
  if (!interior) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "MovementHelper: walkToActivity before init");
    return;
  }
  std::int32_t column = static_cast<std::int32_t>(activity.mGridPosition[0]);
  const auto row = static_cast<std::int32_t>(activity.mGridPosition[1]);
  float offset[2] = {activity.mLocalOffset[0], activity.mLocalOffset[1]};
  const float width = interior->getCellWidth();
  if (width != 0.0f) {
    // Moves whole cell widths of offset into the column. With width 1, offset 2.5 becomes column
    // +2 with offset 0.5, and -0.25 becomes column -1 with offset 0.75. A zero width skips this to
    // avoid dividing by zero.
    const float k = std::floor(offset[0] / width);
    column += static_cast<std::int32_t>(k);
    offset[0] -= k * width;
  }
  walkTo(column, row, offset);
}

void MovementHelper::stopHere() {
  if (!mSurroundings.mInterior) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "MovementHelper: stopHere before init");
    return;
  }
  const PathNode node = nodeAtPosition();
  // Two equal nodes with index 1 and progress 1 count as arrived. No signal is raised, and the
  // next update parks.
  mPath.mNodes = {node, node};
  mPath.mCurrentNode = 1;
  mPath.mProgress = 1.0f;
}

void MovementHelper::update(float dt) {
  // A standing walker, or one without an interior, leaves the frame signal and raises nothing.
  if (mPath.hasArrived() || !mSurroundings.mInterior) {
    if (mSurroundings.mFrameSignal) mSurroundings.mFrameSignal->park(mUpdateCallback);
    return;
  }
  const std::uint32_t before = mPath.mCurrentNode;
  mPath.advance(*mSurroundings.mInterior, dt);
  if (mPath.hasArrived()) {
    // Moved is raised before arrived so listeners see the final position first; the early return
    // skips the next-segment signal.
    mMovedSignal.emit(mPath);
    mArrivedSignal.emit(mPath);
    return;
  }
  // Raised only when this frame's advance crossed into a later node.
  if (mPath.mCurrentNode != before) mNextSegmentSignal.emit(mPath);
  mMovedSignal.emit(mPath);
}

}  // namespace Quill::FarlaneBase
