#pragma once
// A walker's route through an interior's cell grid and where along it the walker stands.

#include "framework/NoneValue.h"

#include <cstdint>
#include <vector>

namespace OrvantaPB {
class MovementPath;
}

namespace Quill::FarlaneBase {

class ShipInterior;

struct PathNode {
  std::int32_t mColumn = 0;
  std::int32_t mRow = 0;
  float mOffset[2] = {0.0f, 0.0f};  // x from the cell's scene x, y = depth (lane)
  std::int32_t mMode = 0;  // of the segment starting here: 0 walk, 1 lift ride
};

class MovementPath {
public:
  static constexpr float ZeroLengthRate = 99999.0f;
  static constexpr float OldRecordRate = static_cast<float>(QuillBase::None);

  // x, depth, height.
  static void nodePosition(const ShipInterior& interior, const PathNode& node, float out[3]);

  // Asked for every walker every frame: inline, so the frame's check costs no call.
  bool hasArrived() const { return mNodes.empty() || (mCurrentNode + 1 >= mNodes.size() && mProgress == 1.0f); }
  void startSegment(const ShipInterior& interior);
  void advance(const ShipInterior& interior, float dt);
  void save(OrvantaPB::MovementPath& record) const;
  void load(const OrvantaPB::MovementPath& record);

  std::vector<PathNode> mNodes;
  float mWalkingSpeed = 0.0f;
  float mLiftSpeed = 0.0f;
  std::uint32_t mCurrentNode = 0;
  float mProgress = 0.0f;
  float mRate = 0.0f;
  float mPosition[3] = {0.0f, 0.0f, 0.0f};
  float mDirection[3] = {0.0f, 0.0f, 0.0f};
  float mSegmentLength = 0.0f;
};

}  // namespace Quill::FarlaneBase
