#include "host/Game.h"

namespace Quill::Farlane::Game {

// The signals and PassphotoFOV are built by the load-time table (LoadTimeRegistration.cpp).
const float NormalGameTimeFactor = 500.0f;
const float SpeedUpFactor = 16.0f;
const int PortraitWidth = 120;
const int PortraitHeight = 150;
const int PassPhotoWidth = 180;
const int PassphotoHeight = 220;
const float PortraitFOV = 10.286f;
const hkvVec3 PortraitCamPosition(0.0f, 2.4868f, 2.2068f);
const hkvVec3 PortraitCamOrientation(-90.0f, 0.0f, 0.0f);
const char* const FMOD_PROJECT_PATH = "audio/audio";

VisBaseEntity_cl* spawnPrefab(const char*, const hkvVec3&, const hkvVec3&, VisObject3D_cl*) { return nullptr; }

VisParticleEffect_cl* createParticleEffect(const char*, hkvVec3) { return nullptr; }

}  // namespace Quill::Farlane::Game
