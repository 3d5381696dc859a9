#pragma once
// The game's global signals and constants, raised and read across the plug-in.

#include "framework/Signal.h"

#include "Platform/engine/Vision.h"
#include "Platform/movie/Scaleform.h"

namespace Quill::Farlane::Game {

using QuillBase::Signal;

// Raised by the engine bridge (VisionSignals).
extern Signal<void (*)(void)> AfterSceneLoadedSignal;
extern Signal<void (*)(void)> AfterSceneUnloadedSignal;
extern Signal<void (*)(void)> VideoChangedSignal;
extern Signal<void (*)(void)> VideoInitializedSignal;
extern Signal<void (*)(float)> UpdateSceneBeginSignal;
// Right after every UpdateSceneBeginSignal, then emptied: each connection fires exactly once.
// Work that would destroy running handlers connects here to run at the next frame's start.
extern Signal<void (*)(void)> UpdateSceneEndOneTimeSignal;
extern Signal<void (*)(float)> UpdateSceneEndSignal;
extern Signal<void (*)(VOnExternalInterfaceCall&)> ScaleformSignal;
// Exist so listeners can connect; nothing raises them.
extern Signal<void (*)(void)> BeforDeInitEngineSignal;
extern Signal<void (*)(void)> FetchPhysicsResultsSignal;

extern const float NormalGameTimeFactor;
extern const float SpeedUpFactor;
extern const int PortraitWidth;
extern const int PortraitHeight;
extern const int PassPhotoWidth;
extern const int PassphotoHeight;
extern const float PortraitFOV;
extern float PassphotoFOV;
extern const hkvVec3 PortraitCamPosition;
extern const hkvVec3 PortraitCamOrientation;
extern const char* const FMOD_PROJECT_PATH;

// Place a prefab / particle effect in the scene; null on every failure, without a log line of
// their own. The prefab's first created object must be an entity: it is returned with its whole
// tree shown (0xffe88fff), placed under the parent when one is given.
VisBaseEntity_cl* spawnPrefab(const char* prefabPath, const hkvVec3& position, const hkvVec3& orientation,
                              VisObject3D_cl* parent);
VisParticleEffect_cl* createParticleEffect(const char* effectFile, hkvVec3 position);

}  // namespace Quill::Farlane::Game
