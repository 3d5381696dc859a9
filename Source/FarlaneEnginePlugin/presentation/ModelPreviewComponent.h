#pragma once
// Pictures of characters for the interface: a model preview whose off-screen context renders the
// preview entity once for a pass photo (the snapshot) and tells its receiver in a later frame.

#include "framework/Signal.h"

#include "Platform/engine/Renderer.h"
#include "Platform/engine/Vision.h"

#include <cstdint>

namespace Quill::Farlane {

class ModelPreviewComponent : public VModelPreviewComponent {
public:
  static constexpr float SnapshotNear = 0.1f;
  static constexpr float SnapshotFar = 5.0f;
  static constexpr const char* PortraitAnimation = "portrait";

  // (context, character id, the photo); the photo is held by the component until the next one.
  using SnapshotCallback = void (*)(void* context, std::int32_t id, VisRenderableTexture_cl* photo);
  using FrameSignal = QuillBase::Signal<void (*)(float)>;

  static VType sType;
  static const VType* GetClassTypeId() { return &sType; }
  const VType* GetTypeId() const override { return &sType; }

  // The per-frame check runs on frameSignal (the game's scene-begin update unless given).
  explicit ModelPreviewComponent(FrameSignal* frameSignal = nullptr);
  ~ModelPreviewComponent() override;

  // Places the preview camera: position, and the orientation as Euler angles in degrees.
  void setCameraTransform(const hkvVec3& position, const hkvVec3& orientation);
  // Renders the preview entity once into a new "snapshot" texture; the second entity (the head)
  // is posed with it at the pose value of the "portrait" animation.
  void takeSnapshot(std::int32_t id, VisBaseEntity_cl* secondEntity, float poseValue, SnapshotCallback callback,
                    void* context);
  // Per frame: a pending snapshot whose context has rendered goes to its receiver.
  void checkSnapshot(float dt);

  bool isSnapshotPending() const { return mSnapshotPending; }
  std::int32_t snapshotId() const { return mSnapshotId; }
  VisRenderableTexture_cl* snapshotTexture() const { return mSnapshotTexture.get(); }
  const QuillBase::Callback<void (*)(float)>& frameCallback() const { return mFrameCallback; }

private:
  bool mSnapshotPending = false;
  std::int32_t mSnapshotId = -1;
  VisRenderableTexturePtr mSnapshotTexture;
  SnapshotCallback mCallback = nullptr;
  void* mCallbackContext = nullptr;
  QuillBase::Callback<void (*)(float)> mFrameCallback{0};
  FrameSignal* mFrameSignal;
};

}  // namespace Quill::Farlane
