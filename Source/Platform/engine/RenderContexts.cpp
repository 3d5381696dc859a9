#include "Platform/engine/RenderContexts.h"

#include "Platform/engine/Renderer.h"
#include "Platform/engine/Vision.h"

#include <algorithm>
#include <cmath>

namespace Vision {
VisRenderLoopHelper_cl RenderLoopHelper;
VisCamera_cl Camera;
}  // namespace Vision

namespace {
std::vector<VisRenderContext_cl*>& contexts() {
  static std::vector<VisRenderContext_cl*> list;
  return list;
}
// Moves whenever a context is added or removed.
unsigned long gContextChanges = 0;
// Gives every clear and draw record of any target a value of its own.
unsigned long gRecordSerials = 0;
// True while the off-screen pass runs. The pass holds no reference of its own to the loop and
// target of the context whose turn it is: a loop or target replaced meanwhile is held here until
// the pass ends.
bool gWalking = false;
std::vector<VSmartPtr<VRefCounter>> gReplacedDuringPass;
// The list as the outermost pass last copied it, and the count of changes it was copied at.
std::vector<VisRenderContext_cl*> gStanding;
unsigned long gStandingAt = ~0ul;
}  // namespace

// ---- textures and targets ----

VisRenderableTexture_cl* VisTextureManager_cl::CreateRenderableTexture(const char* name,
                                                                       const VisRenderableTextureConfig_t& config,
                                                                       int /*flags*/) {
  if (config.m_iWidth < 1 || config.m_iHeight < 1) {
    hkvLog::Warning("Renderable texture %s has no size", name ? name : "");
    return nullptr;
  }
  return new VisRenderableTexture_cl(name ? name : "", config);
}

namespace {
// The pass holds no reference during a turn: what a loop replaces then must live until the pass ends.
void holdUntilPassEnds(VRefCounter* replaced) {
  if (replaced && gWalking) gReplacedDuringPass.emplace_back(replaced);
}
}  // namespace

void VisRenderContext_cl::SetRenderTarget(int index, VisRenderableTexture_cl* texture) {
  if (index != 0) return;
  holdUntilPassEnds(mTarget.get());
  mTarget = texture;
}

void VisRenderContext_cl::SetRenderLoop(IVisRenderLoop_cl* loop) {
  holdUntilPassEnds(mLoop.get());
  mLoop = loop;
}

void VisRenderContext_cl::SetClipPlanes(float nearPlane, float farPlane) {
  if (nearPlane < 0.0f || farPlane <= nearPlane) {
    hkvLog::Warning("Clip planes %f, %f refused", nearPlane, farPlane);
    return;
  }
  mNear = nearPlane;
  mFar = farPlane;
}

bool VisRenderContext_cl::Project2D(const hkvVec3& world, float& x, float& y, bool behindToo) const {
  float width = static_cast<float>(Vision::Video.GetXRes());
  float height = static_cast<float>(Vision::Video.GetYRes());
  if (mTarget) {
    width = static_cast<float>(mTarget->GetTextureWidth());
    height = static_cast<float>(mTarget->GetTextureHeight());
  }
  if (width <= 0.0f || height <= 0.0f) return false;
  const hkvVec3 eye = mCamera.GetPosition();
  const hkvVec3 forward = mCamera.GetDirection();
  const hkvVec3 up = mCamera.GetUp();
  const hkvVec3 d{world.x - eye.x, world.y - eye.y, world.z - eye.z};
  const float depth = d.x * forward.x + d.y * forward.y + d.z * forward.z;
  if (depth == 0.0f || (depth < 0.0f && !behindToo)) return false;
  const hkvVec3 right{forward.y * up.z - forward.z * up.y, forward.z * up.x - forward.x * up.z,
                      forward.x * up.y - forward.y * up.x};
  float halfWidth = 0.0f, halfHeight = 0.0f;
  mCamera.GetHalfExtents(width, height, halfWidth, halfHeight);
  const float sx = (d.x * right.x + d.y * right.y + d.z * right.z) / depth / halfWidth;
  const float sy = (d.x * up.x + d.y * up.y + d.z * up.z) / depth / halfHeight;
  x = (sx + 1.0f) * 0.5f * width;
  y = (1.0f - sy) * 0.5f * height;
  return true;
}

// ---- the off-screen pass ----

void VisRenderer_cl::AddRenderContext(VisRenderContext_cl* context) {
  auto& list = contexts();
  if (context && std::find(list.begin(), list.end(), context) == list.end()) {
    list.push_back(context);
    ++gContextChanges;
  }
}

void VisRenderer_cl::RemoveRenderContext(VisRenderContext_cl* context) {
  auto& list = contexts();
  list.erase(std::remove(list.begin(), list.end(), context), list.end());
  ++gContextChanges;
}

const std::vector<VisRenderContext_cl*>& VisRenderer_cl::GetRenderContexts() { return contexts(); }

void VisRenderer_cl::RenderContexts() {
  // A loop may add or remove contexts: walk the list as it stood and skip the ones gone meanwhile.
  // The copy is kept from frame to frame and made again only after the list changed (a loop that
  // renders the contexts again from inside gets a copy of its own).
  std::vector<VisRenderContext_cl*> nested;
  const bool outermost = !gWalking;
  if (!outermost) nested = contexts();
  else if (gStandingAt != gContextChanges) {
    gStanding = contexts();
    gStandingAt = gContextChanges;
  }
  const std::vector<VisRenderContext_cl*>& list = outermost ? gStanding : nested;
  gWalking = true;
  const unsigned long changes = gContextChanges;
  for (VisRenderContext_cl* context : list) {
    if (gContextChanges != changes && std::find(contexts().begin(), contexts().end(), context) == contexts().end())
      continue;
    IVisRenderLoop_cl* loop = context->GetRenderLoop();
    VisRenderableTexture_cl* target = context->GetRenderTarget(0);
    if (!loop || !target) continue;
    // Counted before the loop runs: the frame renders into the target the context had at its turn.
    ++target->mRenderCount;
    Vision::RenderLoopHelper.mCurrent = context;
    loop->OnRenderLoop(context->GetUserData());
    Vision::RenderLoopHelper.mCurrent = nullptr;
    context->SetRecentlyRendered(true);
  }
  if (outermost) {
    gWalking = false;
    if (!gReplacedDuringPass.empty()) gReplacedDuringPass.clear();
  }
}

void VisRenderLoopHelper_cl::ClearScreen(unsigned int flags, unsigned int colour, float /*depth*/,
                                         unsigned int /*stencil*/, int /*last*/) {
  if (VisRenderableTexture_cl* target = mCurrent ? mCurrent->GetRenderTarget(0) : nullptr) clear(*target, flags, colour);
}

void VisRenderLoopHelper_cl::clear(VisRenderableTexture_cl& target, unsigned int flags, unsigned int colour) {
  ++target.mClearCount;
  target.mRecordSerial = ++gRecordSerials;
  if (flags & VIS_CLEAR_COLOR) {
    target.mClearColour = colour;
    target.mDrawn.clear();
  }
}

void VisRenderLoopHelper_cl::RenderEntityWithSurfaceShaderList(const VisBaseEntity_cl* entity, int count,
                                                              const void* list) {
  VisRenderableTexture_cl* target = mCurrent ? mCurrent->GetRenderTarget(0) : nullptr;
  if (!target || !entity || count <= 0 || !list) return;
  target->mDrawn.push_back(entity);
  target->mRecordSerial = ++gRecordSerials;
}

void VisRenderLoopHelper_cl::ClearAndRenderEntities(unsigned int flags, unsigned int colour,
                                                    const VisEntityDraw* draws, int count,
                                                    VisDrawRecordStamp& stamp) {
  VisRenderableTexture_cl* target = mCurrent ? mCurrent->GetRenderTarget(0) : nullptr;
  if (!target) return;
  const bool recordStands =
      (flags & VIS_CLEAR_COLOR) && stamp.target == target && stamp.serial == target->mRecordSerial;
  if (recordStands) {
    // Cleared and drawn again, the list would come out as it is.
    ++target->mClearCount;
    target->mClearColour = colour;
  } else {
    clear(*target, flags, colour);
    for (const VisEntityDraw* draw = draws; draw != draws + count; ++draw)
      if (draw->entity && draw->count > 0 && draw->list) target->mDrawn.push_back(draw->entity);
  }
  target->mRecordSerial = ++gRecordSerials;
  stamp.target = target;
  stamp.serial = target->mRecordSerial;
}

// ---- model preview ----

namespace {
const VType& previewType() {
  static const VType type{&Vision::GetEngineModule(), "VModelPreviewComponent", "IVObjectComponent"};
  return type;
}
}  // namespace

VModelPreviewComponent::VModelPreviewComponent(const char* name, int /*flags*/) : mName(name ? name : "") {}

VModelPreviewComponent::~VModelPreviewComponent() {
  if (mContext) {
    VisRenderer_cl::RemoveRenderContext(mContext);
    delete mContext;
  }
}

const VType* VModelPreviewComponent::GetClassTypeId() { return &previewType(); }

bool VModelPreviewComponent::InitComponent(int width, int height, float fov, int /*flags*/) {
  if (mContext || width < 1 || height < 1) return false;
  VisRenderableTextureConfig_t config;
  config.m_iWidth = width;
  config.m_iHeight = height;
  mTexture = Vision::TextureManager.CreateRenderableTexture("preview", config, 0);
  mContext = new VisRenderContext_cl;
  mContext->SetRenderTarget(0, mTexture.get());
  mContext->SetFOV(fov, fov * static_cast<float>(height) / static_cast<float>(width));
  mContext->GetCamera()->AttachToEntity(&mCamera, hkvVec3());
  VisRenderer_cl::AddRenderContext(mContext);
  return true;
}

void VModelPreviewComponent::SetClipPlaneFromExtent() {
  if (!mContext) return;
  // Headless models have no bounds: a figure-sized box of 3 units around the entity.
  const hkvVec3 eye = mCamera.GetPosition();
  const hkvVec3 at = mEntity ? mEntity->GetPosition() : hkvVec3();
  const float distance = std::sqrt((at.x - eye.x) * (at.x - eye.x) + (at.y - eye.y) * (at.y - eye.y) +
                                   (at.z - eye.z) * (at.z - eye.z));
  mContext->SetClipPlanes(std::max(0.05f, distance - 3.0f), distance + 3.0f);
}
