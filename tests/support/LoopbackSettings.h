#pragma once
// The game's backend settings for a loopback backend, as its settings file would give them.
#include "online/BackendSettings.h"

#include "LoopbackBackend.h"

namespace OrvantaTest {

inline Quill::Farlane::BackendSettings loopbackSettings(const OrvantaTools::LoopbackBackend& backend) {
  Quill::Farlane::BackendSettings settings;
  settings.host = "127.0.0.1";
  settings.port = backend.port();
  settings.apiKey = "loopbackKey";
  settings.apiSecret = "loopbackSecret";
  settings.caFile = backend.caFile();
  return settings;
}

}  // namespace OrvantaTest
