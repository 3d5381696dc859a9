/*
 * Builds a flat, textured, see-through line mesh from a list of pen points. moveTo starts a new
 * strip, lineTo extends it, and addCircle and addArc make point chains by turning a unit vector
 * one step at a time. rebuild makes a fresh mesh buffer with room for every segment and fills it
 * through updateVertices, which widens each connected segment into two triangles whose ends share
 * averaged normals so that joints meet. setAlpha scales each colour's alpha byte; when the points
 * are unchanged since the last layout it rewrites only the colours. TrajectoryLineMesh draws a
 * flight, an optional target path and a dashed end ring, and fades them every frame.
 */
#include "presentation/LineStripMesh.h"

#include "simulation/ships/Trajectory.h"

#include <algorithm>
#include <cmath>

namespace Quill::Farlane {

namespace {

constexpr float TwoPi = 6.28318530717958647692f;

struct Vec {
  float x = 0.0f;
  float y = 0.0f;
};

Vec mean(Vec a, Vec b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// (dy, −dx) of the unit direction; a zero-length segment keeps its raw (zero) direction.
Vec segmentNormal(const LineStripMesh::Point& a, const LineStripMesh::Point& b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float length = std::sqrt(dx * dx + dy * dy);
  if (length != 0.0f) {
    dx /= length;
    dy /= length;
  }
  return {dy, -dx};
}

std::uint32_t withAlpha(std::uint32_t colour, float alpha) {
  auto a = static_cast<std::uint32_t>(static_cast<float>(colour >> 24) * alpha);
  return (std::min<std::uint32_t>(a, 255u) << 24) | (colour & 0x00FFFFFFu);
}

// z is always 0, so the mesh lies in the object's x/y plane.
void setVertex(VisMBSimpleVertex_t& v, float x, float y, std::uint32_t colour, float u, float tv) {
  v.pos[0] = x;
  v.pos[1] = y;
  v.pos[2] = 0.0f;
  v.color = colour;
  v.texcoord0[0] = u;
  v.texcoord0[1] = tv;
}

}  // namespace

LineStripMesh::LineStripMesh() { mPoints.reserve(16); }

LineStripMesh::~LineStripMesh() {
  if (mMeshObject) mMeshObject->RemoveAllMeshBuffers();
  mMeshBuffer = VisMeshBufferPtr();
  mMeshObject = VisMeshBufferObjectPtr();
}

// Each of the four bytes is interpolated on its own, truncated and capped at 255. For example,
// bytes 0x00 and 0xFF at v = 0.5 give 127.5, which becomes 0x7F.
std::uint32_t LineStripMesh::blendColour(std::uint32_t from, std::uint32_t to, float v) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float a = static_cast<float>((from >> shift) & 0xFFu);
    float b = static_cast<float>((to >> shift) & 0xFFu);
    auto byte = static_cast<std::uint32_t>(a * (1.0f - v) + b * v);
    result |= std::min<std::uint32_t>(byte, 255u) << shift;
  }
  return result;
}

// The pen is stored only when a lineTo follows, so two moveTo calls in a row leave no point.
// Clearing the last point's connected flag stops any segment from bridging into the new strip.
void LineStripMesh::moveTo(float width, std::uint32_t colour, float x, float y) {
  mPlacesWritten = false;
  mPen = Point{x, y, width, colour, 1};
  if (!mPoints.empty()) mPoints.back().connected = 0;
  mPenStored = 0;
}

// The first lineTo after a moveTo pushes the pen's start point and then the new point.
void LineStripMesh::lineTo(float width, std::uint32_t colour, float x, float y) {
  mPlacesWritten = false;
  if (!mPenStored) {
    mPoints.push_back(mPen);
    mPenStored = 1;
  }
  mPen = Point{x, y, width, colour, 1};
  mPoints.push_back(mPen);
}

// Each step maps (cs, sn) to (cs·cos + sn·sin, sn·cos − cs·sin), which turns it by −angleStep.
// Colour and width follow f = i/segments, so the last point reaches 18/19 of the way with 19
// segments, not colourTo. Every gap-th point starts a new strip, so the arc leading into it is
// left out.
void LineStripMesh::addCircle(float radius, std::uint32_t colourFrom, std::uint32_t colourTo, float widthFrom,
                              float widthTo, int segments, int gap, float centreX, float centreY) {
  if (segments <= 0) return;
  const float step = 1.0f / static_cast<float>(segments);
  const float angleStep = TwoPi / static_cast<float>(segments);
  const float t = std::tan(angleStep), c = std::cos(angleStep);
  moveTo(widthFrom, colourFrom, centreX + radius, centreY);
  float cs = 1.0f, sn = 0.0f;
  for (int i = 0; i < segments; ++i) {
    if (i == segments - 1) {
      cs = 1.0f;  // exactly the start point: the circle closes
      sn = 0.0f;
    } else {
      float nextCs = (cs + sn * t) * c;
      sn = (sn - cs * t) * c;
      cs = nextCs;
    }
    float f = static_cast<float>(i) * step;
    std::uint32_t colour = blendColour(colourFrom, colourTo, std::clamp(f, 0.0f, 1.0f));
    float width = widthFrom + (widthTo - widthFrom) * f;
    float x = centreX + radius * cs, y = centreY + radius * sn;
    if (i != 0 && gap > 0 && i % gap == 0) moveTo(width, colour, x, y);
    else lineTo(width, colour, x, y);
  }
}

// The arc turns by −sweep/segments per step from startAngle. With no segments only the pen is set,
// and that pen stores nothing.
void LineStripMesh::addArc(float sweep, float radius, std::uint32_t colour, float width, int segments,
                           float startAngle, float centreX, float centreY) {
  float cs = std::cos(startAngle), sn = std::sin(startAngle);
  moveTo(width, colour, centreX + radius * cs, centreY + radius * sn);
  if (segments <= 0) return;
  const float angleStep = sweep / static_cast<float>(segments);
  const float t = std::tan(angleStep), c = std::cos(angleStep);
  for (int i = 0; i < segments; ++i) {
    float nextCs = (cs + sn * t) * c;
    sn = (sn - cs * t) * c;
    cs = nextCs;
    lineTo(width, colour, centreX + radius * cs, centreY + radius * sn);
  }
}

// For a closed strip, the first segment's start direction averages the last segment's normal with
// the first one. After a break, the start direction resets to the segment's own normal.
void LineStripMesh::updateVertices() {
  const int n = static_cast<int>(mPoints.size());
  if (n < 2 || !mMeshBuffer) return;
  VisMBSimpleVertex_t* v = mMeshBuffer->LockVertices();
  if (!v) return;
  auto normal = [this](int i) { return segmentNormal(mPoints[size_t(i)], mPoints[size_t(i + 1)]); };
  const Vec first = normal(0);
  Vec start = mClosed ? mean(normal(n - 2), first) : first;
  int written = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const Point& p0 = mPoints[size_t(i)];
    const Point& p1 = mPoints[size_t(i + 1)];
    if (!p0.connected) continue;
    const Vec own = normal(i);
    if (i > 0 && !mPoints[size_t(i - 1)].connected) start = own;
    Vec end;
    // Inside a strip, the end direction averages this segment's start direction with the next
    // segment's normal. A strip's last segment uses its own normal, or averages with the first
    // normal when the strip is closed.
    if (i + 2 < n && p1.connected) end = mean(start, normal(i + 1));
    else if (mClosed) end = mean(own, first);
    else end = own;

    // The points are offset by half the width on each side: a width of 150 puts the edges 75 units
    // from the point.
    const float w0 = p0.width * 0.5f, w1 = p1.width * 0.5f;
    const Vec l0{p0.x + w0 * start.x, p0.y + w0 * start.y}, r0{p0.x - w0 * start.x, p0.y - w0 * start.y};
    const Vec l1{p1.x + w1 * end.x, p1.y + w1 * end.y}, r1{p1.x - w1 * end.x, p1.y - w1 * end.y};
    const std::uint32_t c0 = withAlpha(p0.colour, mAlpha), c1 = withAlpha(p1.colour, mAlpha);
    VisMBSimpleVertex_t* out = v + written;
    // Two triangles per segment, (l1, r0, l0) and (l1, r1, r0). recolourVertices relies on this
    // vertex order.
    setVertex(out[0], l1.x, l1.y, c1, 1.0f, 1.0f);
    setVertex(out[1], r0.x, r0.y, c0, 1.0f, 0.0f);
    setVertex(out[2], l0.x, l0.y, c0, 0.0f, 0.0f);
    setVertex(out[3], l1.x, l1.y, c1, 1.0f, 1.0f);
    setVertex(out[4], r1.x, r1.y, c1, 1.0f, 0.0f);
    setVertex(out[5], r0.x, r0.y, c0, 0.0f, 0.0f);
    written += 6;
    start = end;
  }
  // Only connected segments are written. The rest of the buffer keeps its zeroed vertices.
  mWrittenVertices = written;
  mMeshBuffer->UnLockVertices();
  mPlacesWritten = true;
  // The count and the closed flag let setAlpha tell whether the written positions still match the
  // points.
  mPlacesPointCount = mPoints.size();
  mPlacesClosed = mClosed;
}

// This must skip exactly the segments updateVertices skips, so that each group of six vertices
// meets the same segment.
void LineStripMesh::recolourVertices() {
  const int n = static_cast<int>(mPoints.size());
  if (n < 2 || !mMeshBuffer) return;
  VisMBSimpleVertex_t* v = mMeshBuffer->LockVertices();
  if (!v) return;
  int written = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const Point& p0 = mPoints[size_t(i)];
    if (!p0.connected) continue;
    const std::uint32_t c0 = withAlpha(p0.colour, mAlpha), c1 = withAlpha(mPoints[size_t(i + 1)].colour, mAlpha);
    VisMBSimpleVertex_t* out = v + written;
    out[0].color = c1;
    out[1].color = c0;
    out[2].color = c0;
    out[3].color = c1;
    out[4].color = c1;
    out[5].color = c0;
    written += 6;
  }
  mMeshBuffer->UnLockVertices();
}

void LineStripMesh::rebuild() {
  const int n = static_cast<int>(mPoints.size());
  // With fewer than two points there is no segment to draw, so the buffer is dropped and nothing
  // is recorded as written.
  if (n < 2) {
    if (mMeshObject) mMeshObject->RemoveAllMeshBuffers();
    mMeshBuffer = VisMeshBufferPtr();
    mWrittenVertices = 0;
    mPlacesWritten = false;
    return;
  }
  // A fresh buffer is zeroed, so the tail left by gaps holds degenerate triangles that never show.
  mPlacesWritten = false;
  // Six vertices for each of the n − 1 possible segments.
  mMeshBuffer = VisMeshBufferPtr(new VisMeshBuffer_cl(6 * n - 6, MB_PRIMTYPE_TRILIST, 0, -1, 2, true));
  VSimpleRenderState_t& state = mMeshBuffer->GetDefaultRenderState();
  state.transparency = 2;
  // Fog and depth writes are turned off for the lines.
  state.flags &= ~(RENDERSTATEFLAG_USEFOG | RENDERSTATEFLAG_WRITETOZBUFFER);
  mMeshBuffer->SetBaseTexture(Texture);
  updateVertices();
  if (mMeshObject) {
    mMeshObject->RemoveAllMeshBuffers();
    mMeshObject->AddMeshBuffer(mMeshBuffer.get());
  } else {
    mMeshObject = VisMeshBufferObjectPtr(VisMeshBufferObject_cl::Create(mMeshBuffer.get()));
    mMeshObject->SetUseEulerAngles(true);
    // A new object starts hidden when the alpha is already 0.
    if (mAlpha == 0.0f) mMeshObject->SetVisibleBitmask(0);
  }
}

void LineStripMesh::setAlpha(float alpha) {
  // An exact match skips all work, including the vertex rewrite.
  if (alpha == mAlpha) return;
  mAlpha = alpha;
  if (!mMeshObject) return;
  if (alpha == 0.0f) {
    mMeshObject->SetVisibleBitmask(0);
  } else {
    mMeshObject->SetVisibleBitmask(VisibleBitmask);
    if (mPlacesWritten && mPlacesPointCount == mPoints.size() && mPlacesClosed == mClosed) recolourVertices();
    else updateVertices();
  }
}

void LineStripMesh::clear() {
  mPoints.clear();
  // The pen point went with the others; the next lineTo must store it again.
  mPenStored = 0;
  // With no points, rebuild removes the mesh buffer.
  rebuild();
}

void LineStripMesh::setPosition(float x, float y) {
  if (mMeshObject) mMeshObject->SetPosition(hkvVec3(x, y, 0.0f));
}

void LineStripMesh::setOrientation(float yaw) {
  // The yaw is the first Euler angle, which the object was set to use when it was created.
  if (mMeshObject) mMeshObject->SetOrientation(hkvVec3(yaw, 0.0f, 0.0f));
}

// ---- TrajectoryLineMesh ----

void TrajectoryLineMesh::updateFade(float dt) {
  // Settled: neither branch below would change a thing.
  if (mCurrentAlpha == mTargetAlpha && alpha() == mCurrentAlpha && !mClearWhenFaded) return;
  // Linear moves by mFadeSpeed·dt per frame: at a speed of 2 and dt of 0.1, going from 0 to 1
  // takes five frames. A gap below mTolerance snaps straight to the target.
  if (mFadeMode == FadeMode::Linear) {
    if (mCurrentAlpha < mTargetAlpha) mCurrentAlpha = std::min(mTargetAlpha, mCurrentAlpha + mFadeSpeed * dt);
    if (mCurrentAlpha > mTargetAlpha) mCurrentAlpha = std::max(mTargetAlpha, mCurrentAlpha - mFadeSpeed * dt);
    if (std::fabs(mCurrentAlpha - mTargetAlpha) < mTolerance) mCurrentAlpha = mTargetAlpha;
  } else if (mFadeMode == FadeMode::Proportional) {
    // Proportional closes a fraction dt·mFadeSpeed of the gap each frame: at a speed of 5 and dt
    // of 0.02 that is 10 %, until the gap is within mTolerance.
    if (std::fabs(mTargetAlpha - mCurrentAlpha) > mTolerance)
      mCurrentAlpha += (mTargetAlpha - mCurrentAlpha) * dt * mFadeSpeed;
    else
      mCurrentAlpha = mTargetAlpha;
  }
  // The clear waits until the alpha is exactly 0, so the lines disappear only once they are fully
  // faded.
  if (mClearWhenFaded && mCurrentAlpha == 0.0f) {
    clear();
    setAlpha(0.0f);
    mClearWhenFaded = 0;
  } else {
    setAlpha(mCurrentAlpha);
  }
}

namespace {
// Segments for a wanted count: at least the least, at most the most whatever the flight's numbers
// say (each point walks every phase; a loaded flight may be long or fast beyond any plan).
int segmentCount(double wanted, int least) {
  constexpr int Most = 2000;
  // The negated test also sends NaN to the least. A wanted count of 25 with a least of 40 gives
  // 40, and 5000 is capped at 2000.
  if (!(wanted > least)) return least;
  return static_cast<int>(std::min(wanted, static_cast<double>(Most)));
}
}  // namespace

void TrajectoryLineMesh::drawTrajectory(const FarlaneBase::Trajectory& trajectory, bool highlighted) {
  constexpr float Width = 150.0f;
  const float total = trajectory.mTotalDuration;
  const std::uint32_t start = highlighted ? mFlightStartColour : 0x32960000u;
  const std::uint32_t end = highlighted ? mFlightEndColour : 0xDC960000u;
  // Sampled positions are turned into cartesian x/y for the flat mesh.
  auto at = [&trajectory](float t) { return trajectory.getPositionAndVelocity(t).position.toCartesian(); };

  clear();
  hkvVec2 p = at(0.0f);
  moveTo(Width, start, p.x, p.y);
  // A fast flight gets more segments so its curve stays smooth.
  float speed = std::fabs(trajectory.getPositionAndVelocity(total * 0.5f).velocity.radius);
  // The count follows the speed at mid-flight times the duration: a speed of 1000 over a duration
  // of 100 gives 200 segments.
  const int n = segmentCount(static_cast<double>(speed) * total * 0.002, 40);
  // Points are taken at fractions i/n of the total duration, for i from 0 to n − 1.
  for (int i = 1; i < n; ++i) {
    float f = static_cast<float>(i) / static_cast<float>(n);
    p = at(f * total);
    lineTo(Width, blendColour(start, end, std::clamp(f, 0.0f, 1.0f)), p.x, p.y);
  }

  std::uint32_t ringColour = end;
  FarlaneBase::MovingSolarObject* target = trajectory.mTarget;
  // Only a target of planetary kind gets its own path, drawn as a separate strip over the same
  // duration. Its segment count comes from the length of its orientation vector.
  if (target && target->isSpaceShip() == FarlaneBase::MovingSolarObject::BodyKind::PlanetaryObject) {
    hkvVec2 o = target->getOrientation(0.0f);
    float length = std::sqrt(o.x * o.x + o.y * o.y);
    const int m = segmentCount(static_cast<double>(length) * total / 700.0, 10);
    p = target->getPosition(0.0f);
    moveTo(Width, mTargetPathStartColour, p.x, p.y);
    for (int i = 1; i < m; ++i) {
      float f = static_cast<float>(i) / static_cast<float>(m);
      p = target->getPosition(f * total);
      lineTo(Width, blendColour(mTargetPathStartColour, mTargetPathEndColour, std::clamp(f, 0.0f, 1.0f)), p.x, p.y);
    }
    ringColour = mTargetPathEndColour;
  }
  // The ring has 19 segments, and every third point starts a new strip, so the ring is drawn as
  // dashes at the flight's end position.
  addCircle(1000.0f, ringColour, ringColour, Width, Width, 19, 3, trajectory.mEndPosition.x,
            trajectory.mEndPosition.y);
  rebuild();
  // A fresh drawing cancels any pending clear-when-faded.
  mClearWhenFaded = 0;
}

}  // namespace Quill::Farlane
