/*
 * Turns grid nodes into scene positions and moves a walker along them by time. startSegment
 * computes the direction, length and progress rate of the segment starting at mCurrentNode.
 * advance adds rate times time to mProgress and carries leftover time across later segments. save
 * and load copy the whole state to an OrvantaPB record; records without a segment rate are read in
 * a reduced form.
 */
#include "simulation/crew/MovementPath.h"

#include "orvanta.pb.h"
#include "simulation/ships/ShipInterior.h"

#include <cmath>

namespace Quill::FarlaneBase {

void MovementPath::nodePosition(const ShipInterior& interior, const PathNode& node, float out[3]) {
  // x is the column's scene x plus the node offset, depth is the offset's second value, and height
  // is the row's y.
  out[0] = interior.getColumnX(node.mColumn) + node.mOffset[0];
  out[1] = node.mOffset[1];
  out[2] = interior.getRowY(node.mRow);
}

void MovementPath::startSegment(const ShipInterior& interior) {
  // With no following node, the previous segment values are left in place.
  if (mCurrentNode + 1 >= mNodes.size()) return;
  const PathNode& from = mNodes[mCurrentNode];
  float a[3];
  float b[3];
  nodePosition(interior, from, a);
  nodePosition(interior, mNodes[mCurrentNode + 1], b);
  for (int i = 0; i < 3; ++i) mDirection[i] = b[i] - a[i];
  mSegmentLength = std::sqrt(mDirection[0] * mDirection[0] + mDirection[1] * mDirection[1] +
                             mDirection[2] * mDirection[2]);
  if (mSegmentLength == 0.0f) {
    // A zero-length segment gets a huge rate so it completes within one frame. Its direction is
    // just some unit vector, since it is never travelled.
    mRate = ZeroLengthRate;
    mDirection[0] = 0.0f;
    mDirection[1] = 1.0f;
    mDirection[2] = 0.0f;
    return;
  }
  for (float& d : mDirection) d /= mSegmentLength;
  // Rate is the fraction of the segment covered per unit of time: speed 2 over length 4 gives 0.5.
  // A mode other than 0 or 1 keeps the previous rate.
  if (from.mMode == 0) mRate = mWalkingSpeed / mSegmentLength;
  else if (from.mMode == 1) mRate = mLiftSpeed / mSegmentLength;
}

void MovementPath::advance(const ShipInterior& interior, float dt) {
  if (hasArrived()) return;
  const auto last = static_cast<std::uint32_t>(mNodes.size() - 1);
  // Standing on the last node (a one-node record): there is no segment left to walk.
  if (mCurrentNode >= last) {
    mCurrentNode = last;
    mProgress = 1.0f;
    nodePosition(interior, mNodes[last], mPosition);
    return;
  }
  // Progress 0 marks a segment that has not been measured yet.
  if (mProgress == 0.0f) startSegment(interior);
  mProgress += interior.mWalkingSpeedFactor * dt * mRate;
  while (mProgress >= 1.0f) {
    ++mCurrentNode;
    if (mCurrentNode == last) {
      mProgress = 1.0f;
      nodePosition(interior, mNodes[last], mPosition);
      return;
    }
    // Leftover time carries into the next segment. For example, progress 1.3 at rate 0.5 leaves
    // 0.6 time. If the next rate is 2, progress becomes 1.2 and the loop steps again.
    const float remaining = (mProgress - 1.0f) / mRate;
    startSegment(interior);
    mProgress = remaining * mRate;
  }
  float start[3];
  nodePosition(interior, mNodes[mCurrentNode], start);
  // Linear interpolation from the current node's position along the unit direction.
  for (int i = 0; i < 3; ++i) mPosition[i] = start[i] + mDirection[i] * mProgress * mSegmentLength;
}

// Writes every node with its offset and mode, then the full timing and position, so a load can
// resume mid-segment.
void MovementPath::save(OrvantaPB::MovementPath& record) const {
  for (const PathNode& node : mNodes) {
    OrvantaPB::PathNode* out = record.add_nodes();
    out->set_column(static_cast<std::uint32_t>(node.mColumn));
    out->set_row(static_cast<std::uint32_t>(node.mRow));
    out->mutable_offset()->set_x(node.mOffset[0]);
    out->mutable_offset()->set_y(node.mOffset[1]);
    out->set_segment_type(static_cast<std::uint32_t>(node.mMode));
  }
  record.set_walk_speed(mWalkingSpeed);
  record.set_lift_speed(mLiftSpeed);
  record.set_segment_index(mCurrentNode);
  record.set_segment_progress(mProgress);
  auto setVector = [](OrvantaPB::Vector3* out, const float v[3]) {
    out->set_x(v[0]);
    out->set_y(v[1]);
    out->set_z(v[2]);
  };
  setVector(record.mutable_position(), mPosition);
  setVector(record.mutable_segment_direction(), mDirection);
  record.set_segment_length(mSegmentLength);
  record.set_segment_rate(mRate);
}

void MovementPath::load(const OrvantaPB::MovementPath& record) {
  // A segment rate in the record marks a full record. Nodes are appended to whatever mNodes
  // already holds.
  if (record.has_segment_rate()) {
    for (const OrvantaPB::PathNode& in : record.nodes()) {
      PathNode node;
      node.mColumn = static_cast<std::int32_t>(in.column());
      node.mRow = static_cast<std::int32_t>(in.row());
      node.mMode = static_cast<std::int32_t>(in.segment_type());
      // Without a saved offset, the node keeps offset 0.
      if (in.has_offset()) {
        node.mOffset[0] = in.offset().x();
        node.mOffset[1] = in.offset().y();
      }
      mNodes.push_back(node);
    }
    mWalkingSpeed = record.walk_speed();
    mLiftSpeed = record.lift_speed();
    mCurrentNode = record.segment_index();
    mProgress = record.segment_progress();
    auto getVector = [](const OrvantaPB::Vector3& in, bool present, float out[3]) {
      out[0] = present ? in.x() : 0.0f;
      out[1] = present ? in.y() : 0.0f;
      out[2] = present ? in.z() : 0.0f;
    };
    getVector(record.position(), record.has_position(), mPosition);
    getVector(record.segment_direction(), record.has_segment_direction(), mDirection);
    mSegmentLength = record.segment_length();
    mRate = record.segment_rate();
    return;
  }
  for (const OrvantaPB::PathNode& in : record.nodes()) {
    PathNode node;
    node.mColumn = static_cast<std::int32_t>(in.column());
    node.mRow = static_cast<std::int32_t>(in.row());
    mNodes.push_back(node);
  }
  // Without its speeds a restored walker could never set off again.
  mWalkingSpeed = record.walk_speed();
  mLiftSpeed = record.lift_speed();
  // With one node, progress 0 keeps hasArrived false, so the first advance snaps the walker onto
  // that node. With none, the path counts as arrived.
  if (mNodes.size() < 2) {
    mProgress = 0.0f;
    return;
  }
  // Older records hold no timing: the next update finishes the last segment at once.
  mCurrentNode = static_cast<std::uint32_t>(mNodes.size() - 2);
  // Progress is non-zero, so advance does not call startSegment for this segment.
  mProgress = 0.9f;
  mRate = OldRecordRate;
}

}  // namespace Quill::FarlaneBase
