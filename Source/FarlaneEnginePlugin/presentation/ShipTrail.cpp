/*
 * Lays and fades the trail described in the header. The constructor builds each of the 64 segment
 * meshes once, as a horizontal stroke centred on its own origin, and starts them invisible. attach
 * hooks update to the caller's frame signal, and detach unhooks it. Each update fades every
 * segment and, once the model has moved far enough, reuses the oldest segment of the ring for the
 * newest point.
 */
#include "presentation/ShipTrail.h"

#include "Platform/engine/SceneObjects.h"

#include <cmath>

namespace Quill::Farlane {

namespace {
constexpr float SegmentHalfLength = 5.0f;
constexpr float SegmentWidth = 5.0f;
constexpr float DegreesPerRadian = 57.2958f;

hkvVec2 planar(VisObject3D_cl* object) {
  const hkvVec3 position = object->GetPosition();
  return {position.x, position.y};
}
}  // namespace

// Before any segment is laid, remaining is 0 and duration 1, so its alpha stays 0.
ShipTrail::ShipTrail() {
  mUpdateCallback.bind<&ShipTrail::update>(this);
  for (TrailSegment& segment : mSegments) {
    segment.mesh = std::make_unique<LineStripMesh>();
    segment.mesh->moveTo(SegmentWidth, Colour, -SegmentHalfLength, 0.0f);
    segment.mesh->lineTo(SegmentWidth, Colour, SegmentHalfLength, 0.0f);
    segment.mesh->rebuild();
    segment.mesh->setAlpha(0.0f);
  }
}

ShipTrail::~ShipTrail() { mUpdateCallback.disconnectAll(); }

void ShipTrail::attach(VisObject3D_cl* object, QuillBase::Signal<void (*)(float)>& frameSignal) {
  mObject = object;
  // mLastPoint starts at the present position, so the first segment appears only after 20 units of
  // movement.
  mUpdateCallback.connect(frameSignal);
  if (object) mLastPoint = planar(object) - mOffset;
}

void ShipTrail::detach() {
  mObject = nullptr;
  mUpdateCallback.disconnectAll();
}

void ShipTrail::setEnabled(bool enabled) {
  mEnabled = enabled;
  for (TrailSegment& segment : mSegments) segment.visible = enabled;
}

void ShipTrail::update(float dt) {
  for (TrailSegment& segment : mSegments) {
    // Segments are placed again every frame from the current offset, so moving mOffset moves the
    // whole trail with it.
    segment.mesh->setPosition(mOffset.x + segment.position.x, mOffset.y + segment.position.y);
    segment.remaining = std::max(segment.remaining - dt, 0.0f);
    // Linear fade: a segment with duration 30 and 15 seconds left gets alpha 0.2 × 15 / 30 = 0.1.
    segment.mesh->setAlpha(segment.visible ? StartAlpha * segment.remaining / segment.duration : 0.0f);
  }
  if (!mObject) return;
  const hkvVec2 relative = planar(mObject) - mOffset;
  const hkvVec2 d = relative - mLastPoint;
  const float squared = d.x * d.x + d.y * d.y;
  // Squared lengths are compared to avoid a square root on frames where nothing is laid.
  if (squared < SegmentSpacing * SegmentSpacing) return;
  const float length = std::sqrt(squared);
  const hkvVec2 direction = length > 0.0f ? d * (1.0f / length) : d;
  TrailSegment& segment = mSegments[static_cast<std::size_t>(mNextSegment)];
  segment.position = relative;
  // The stroke is drawn along local x, so turning it by the movement's angle in degrees lines it
  // up with the path.
  segment.mesh->setOrientation(std::atan2(direction.y, direction.x) * DegreesPerRadian);
  segment.duration = segment.remaining = FadeSeconds;
  segment.mesh->setPosition(mOffset.x + relative.x, mOffset.y + relative.y);
  segment.visible = mEnabled;
  // The ring wraps: after segment 63 comes 0, overwriting the oldest one.
  mNextSegment = (mNextSegment + 1) % SegmentCount;
  mLastPoint = relative;
}

}  // namespace Quill::Farlane
