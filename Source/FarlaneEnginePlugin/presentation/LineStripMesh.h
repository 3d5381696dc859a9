#pragma once
// Flat lines in the scene's z = 0 plane: points with a width and colour, collected like a pen that
// is moved and drawn, turned into two triangles per segment with mitred joints.

#include "Platform/engine/MeshBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {
class Trajectory;
}

namespace Quill::Farlane {

class LineStripMesh {
public:
  struct Point {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    std::uint32_t colour = 0xFFFFFFFFu;  // 0xAARRGGBB
    std::uint8_t connected = 1;          // a segment runs from here to the next point
  };

  static constexpr unsigned int VisibleBitmask = 0xFFE88FFFu;
  static constexpr const char* Texture = "plainwhite.dds";

  LineStripMesh();
  ~LineStripMesh();
  LineStripMesh(const LineStripMesh&) = delete;
  LineStripMesh& operator=(const LineStripMesh&) = delete;

  // Lifts the pen: the current strip ends, nothing is stored.
  void moveTo(float width, std::uint32_t colour, float x, float y);
  // Draws from the pen to (x, y), storing the pen point first when it is not stored yet.
  void lineTo(float width, std::uint32_t colour, float x, float y);
  // Starts at angle 0 and runs clockwise; every gap-th point begins a new strip, leaving one
  // segment out. A gap beyond the segment count (or 0) draws it whole.
  void addCircle(float radius, std::uint32_t colourFrom, std::uint32_t colourTo, float widthFrom, float widthTo,
                 int segments, int gap, float centreX, float centreY);
  // Runs clockwise from the start angle through the sweep (radians).
  void addArc(float sweep, float radius, std::uint32_t colour, float width, int segments, float startAngle,
              float centreX, float centreY);

  // The point operations never rebuild; callers do once the geometry is complete.
  void rebuild();
  void updateVertices();
  void setAlpha(float alpha);
  void clear();
  void setPosition(float x, float y);
  void setOrientation(float yaw);

  // Byte by byte: from · (1 − v) + to · v, truncated.
  static std::uint32_t blendColour(std::uint32_t from, std::uint32_t to, float v);

  const std::vector<Point>& points() const { return mPoints; }
  const Point& pen() const { return mPen; }
  bool penStored() const { return mPenStored != 0; }
  float alpha() const { return mAlpha; }
  VisMeshBuffer_cl* meshBuffer() const { return mMeshBuffer.get(); }
  VisMeshBufferObject_cl* meshObject() const { return mMeshObject.get(); }
  // The number of vertices the last update wrote (six per drawn segment, packed at the front).
  int writtenVertexCount() const { return mWrittenVertices; }

  std::uint8_t mClosed = 0;

protected:
  std::vector<Point> mPoints;

private:
  Point mPen;
  std::uint8_t mPenStored = 0;
  float mAlpha = 1.0f;
  VisMeshBufferPtr mMeshBuffer;
  VisMeshBufferObjectPtr mMeshObject;
  int mWrittenVertices = 0;
  // What the buffer's vertex places were last written from: an alpha change alone then rewrites
  // only the colours, which come out as a full update would write them.
  void recolourVertices();
  bool mPlacesWritten = false;
  std::size_t mPlacesPointCount = 0;
  std::uint8_t mPlacesClosed = 0;
};

// A line that fades in and out and can draw a planned flight.
class TrajectoryLineMesh : public LineStripMesh {
public:
  struct FadeMode {
    enum Enum : std::int32_t { Proportional = 0, Linear = 1 };
  };

  TrajectoryLineMesh() { setAlpha(0.0f); }

  void drawTrajectory(const FarlaneBase::Trajectory& trajectory, bool highlighted);
  void updateFade(float dt);

  float mCurrentAlpha = 0.0f;
  float mTargetAlpha = 1.0f;
  float mFadeSpeed = 2.0f;
  float mTolerance = 0.00001f;
  std::int32_t mFadeMode = FadeMode::Linear;
  std::uint8_t mClearWhenFaded = 0;
  std::uint32_t mFlightStartColour = 0x323896FFu;
  std::uint32_t mFlightEndColour = 0xDC3896FFu;
  std::uint32_t mTargetPathStartColour = 0x32FFBE32u;
  std::uint32_t mTargetPathEndColour = 0xDCFFBE32u;
};

}  // namespace Quill::Farlane
