#pragma once
// Sound events placed in the scene: a prefab's "sound" object (Prefabs.h) is a scene object that
// holds one event of a loaded project, so that the objects around it can find it by its key and
// set its volume. Removing the object stops and releases the event.

#include "Platform/engine/SceneObjects.h"
#include "Platform/sound/Fmod.h"

class VFmodEventObject : public VisObject3D_cl {
public:
  // Keeps a reference to the event (which may be null: the object then stays silent).
  explicit VFmodEventObject(VFmodEvent* event);
  ~VFmodEventObject() override;
  static const VType* GetClassTypeId();
  const VType* GetTypeId() const override { return GetClassTypeId(); }

  // Null without an event or once the sound system freed it.
  VFmodEvent* GetEvent() const;
  bool Start();
  bool Stop();
  bool IsPlaying() const;
  bool SetVolume(float volume);
  // 0 without an event.
  float GetVolume() const;

private:
  VFmodEvent* mEvent;
};
