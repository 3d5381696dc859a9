#pragma once
// A fading trail behind a moving model: a ring of short line segments, a new one laid each time
// the model has moved 20 units, each fading out over 30 seconds. Segment positions are kept
// relative to the trail's offset (the fight arena's origin), so the trail stays put in the arena
// while the origin moves.

#include "presentation/LineStripMesh.h"

#include "Platform/engine/Math.h"
#include "framework/Signal.h"

#include <array>
#include <cstdint>
#include <memory>

class VisObject3D_cl;

namespace Quill::Farlane {

struct TrailSegment {
  float duration = 1.0f;
  float remaining = 0.0f;
  bool visible = true;
  hkvVec2 position;
  std::unique_ptr<LineStripMesh> mesh;
};

class ShipTrail {
public:
  static constexpr int SegmentCount = 64;
  static constexpr float SegmentSpacing = 20.0f;
  static constexpr float FadeSeconds = 30.0f;
  static constexpr float StartAlpha = 0.2f;
  static constexpr std::uint32_t Colour = 0xFF00DEFFu;  // red 0, green 222, blue 255, opaque

  ShipTrail();
  ~ShipTrail();
  ShipTrail(const ShipTrail&) = delete;
  ShipTrail& operator=(const ShipTrail&) = delete;

  // Follows the object from its present position; `frameSignal` drives the fading and laying.
  void attach(VisObject3D_cl* object, QuillBase::Signal<void (*)(float)>& frameSignal);
  void detach();
  void update(float dt);
  // On or off: the flag of new segments and of every existing one.
  void setEnabled(bool enabled);

  VisObject3D_cl* mObject = nullptr;
  hkvVec2 mLastPoint;
  hkvVec2 mOffset;
  std::array<TrailSegment, SegmentCount> mSegments;
  std::int32_t mNextSegment = 0;
  bool mEnabled = true;
  QuillBase::Callback<void (*)(float)> mUpdateCallback{0};
};

}  // namespace Quill::Farlane
