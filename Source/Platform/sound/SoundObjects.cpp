/*
 * Wraps one manager-owned sound event as a scene object: the constructor adds a reference, the
 * destructor stops and releases it, and every call goes through GetEvent, so once the manager has
 * freed the event the calls return false or 0.
 */
#include "Platform/sound/SoundObjects.h"

VFmodEventObject::VFmodEventObject(VFmodEvent* event) : mEvent(event) {
  if (mEvent) mEvent->AddRef();
}

VFmodEventObject::~VFmodEventObject() {
  if (VFmodEvent* event = GetEvent()) {
    event->Stop();
    event->Release();
  }
}

const VType* VFmodEventObject::GetClassTypeId() {
  static VType type{&Vision::GetEngineModule(), "VFmodEvent", "VisObject3D_cl"};
  return &type;
}

VFmodEvent* VFmodEventObject::GetEvent() const {
  // Holds compares addresses only, so a freed event's pointer is never dereferenced here.
  return VFmodManager::GlobalManager().Holds(mEvent) ? mEvent : nullptr;
}

bool VFmodEventObject::Start() {
  VFmodEvent* event = GetEvent();
  return event && event->Start();
}

bool VFmodEventObject::Stop() {
  VFmodEvent* event = GetEvent();
  return event && event->Stop();
}

bool VFmodEventObject::IsPlaying() const {
  VFmodEvent* event = GetEvent();
  return event && event->IsPlaying();
}

bool VFmodEventObject::SetVolume(float volume) {
  VFmodEvent* event = GetEvent();
  return event && event->SetVolume(volume);
}

float VFmodEventObject::GetVolume() const {
  float volume = 0.0f;
  VFmodEvent* event = GetEvent();
  if (event) event->GetVolume(volume);
  return volume;
}
