/*
 * Renders the preview entity once into a fresh off-screen texture and hands it to a receiver in a
 * later frame. takeSnapshot stores the receiver, aims the render context at a new renderable
 * texture, switches on the UI render loop, registers the context with the renderer, poses the
 * entities and links or resumes the per-frame check. checkSnapshot waits until the context reports
 * a render, then switches the loop off, parks itself and calls the receiver. The pending flag, the
 * id and the texture carry the request from the first call to the second.
 */
#include "presentation/ModelPreviewComponent.h"

#include "host/Game.h"
#include "presentation/AnimationComponents.h"
#include "presentation/UIEntityRenderLoop.h"

namespace Quill::Farlane {

// A null frameSignal falls back to the game's scene-begin signal; the callback is only bound here
// and is connected by the first snapshot.
ModelPreviewComponent::ModelPreviewComponent(FrameSignal* frameSignal)
    : VModelPreviewComponent("ModelPreviewComponent", 0),
      mFrameSignal(frameSignal ? frameSignal : &Game::UpdateSceneBeginSignal) {
  mFrameCallback.bind<&ModelPreviewComponent::checkSnapshot>(this);
}

// Disconnecting here keeps the signal from calling checkSnapshot on a destroyed component.
ModelPreviewComponent::~ModelPreviewComponent() { mFrameCallback.disconnectAll(); }

void ModelPreviewComponent::setCameraTransform(const hkvVec3& position, const hkvVec3& orientation) {
  VisObject3D_cl* camera = GetCameraObject();
  camera->SetPosition(position);
  camera->SetOrientation(orientation);
}

void ModelPreviewComponent::takeSnapshot(std::int32_t id, VisBaseEntity_cl* secondEntity, float poseValue,
                                         SnapshotCallback callback, void* context) {
  // The receiver is replaced even when the early return below leaves no snapshot pending.
  mCallback = callback;
  mCallbackContext = context;
  VisRenderContext_cl* renderContext = GetRenderContext();
  VisRenderableTexture_cl* own = GetRenderableTexture();
  if (!renderContext || !own) return;
  IVisRenderLoop_cl* loop = renderContext->GetRenderLoop();
  // Each snapshot gets a new texture built from the component's own texture configuration, and
  // assigning it drops the component's hold on the previous photo.
  mSnapshotTexture = Vision::TextureManager.CreateRenderableTexture("snapshot", own->GetConfig(), 0);
  renderContext->SetRenderTarget(0, mSnapshotTexture.get());
  // Clearing the flag lets checkSnapshot tell a render made after this request from an earlier
  // one, which would otherwise release the snapshot at once.
  renderContext->SetRecentlyRendered(false);
  renderContext->SetClipPlanes(SnapshotNear, SnapshotFar);
  if (auto* uiLoop = dynamic_cast<UIEntityRenderLoop*>(loop)) uiLoop->setActive(true);
  VisRenderer_cl::AddRenderContext(renderContext);
  mSnapshotPending = true;
  mSnapshotId = id;
  // Posing needs both entities: each plays the portrait animation and is set to the same position
  // in it, so the head matches the body; an entity whose animation fails to play keeps its pose.
  if (VisBaseEntity_cl* preview = GetPreviewEntity(); preview && secondEntity) {
    for (VisBaseEntity_cl* entity : {preview, secondEntity}) {
      AnimationManagementComponent* animation = AnimationManagementComponent::GetOrCreate(entity);
      if (!animation || !animation->playAnimation(PortraitAnimation)) continue;
      if (VisSkeletalAnimControl_cl* control = animation->currentControl())
        control->SetCurrentSequencePosition(poseValue);
    }
  }
  // The callback is connected only once, so repeated snapshots never link it to the signal twice.
  if (!mFrameCallback.isLinked(*mFrameSignal)) mFrameCallback.connect(*mFrameSignal);
  else mFrameSignal->resume(mFrameCallback);
}

void ModelPreviewComponent::checkSnapshot(float /*dt*/) {
  VisRenderContext_cl* renderContext = GetRenderContext();
  if (!mSnapshotPending || !renderContext || !renderContext->WasRecentlyRendered()) return;
  // The context is taken out of the renderer only when its loop is a UIEntityRenderLoop.
  if (auto* loop = dynamic_cast<UIEntityRenderLoop*>(renderContext->GetRenderLoop())) {
    loop->setActive(false);
    // Its picture is taken: the off-screen pass need not visit it every frame until the next one.
    VisRenderer_cl::RemoveRenderContext(renderContext);
  }
  mSnapshotPending = false;
  // Nothing to check until the next snapshot, which resumes the check where it stood among the
  // frame's callbacks (a delivery may draw from the presentation's random stream).
  mFrameSignal->park(mFrameCallback);
  // The receiver runs last, after the state is reset, so a receiver that calls takeSnapshot again
  // starts from a cleared flag and a parked callback.
  if (mCallback) mCallback(mCallbackContext, mSnapshotId, mSnapshotTexture.get());
}

}  // namespace Quill::Farlane
