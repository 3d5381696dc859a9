#pragma once
// The game's answers to the backend client: credentials and endpoint from the backend settings,
// device identity, a 5 s request time-out and a log sink that never writes a credential or a URL.

#include "Platform/backend/GSPlatform.h"
#include "online/BackendSettings.h"

#include <optional>

namespace GameSparksConfiguration {

class NativePlatformDescription : public GameSparks::Core::IGSPlatform {
public:
  static constexpr float RequestTimeoutSeconds = 5.0f;

  // Without settings the description has no endpoint: the client never becomes available.
  explicit NativePlatformDescription(const std::optional<Quill::Farlane::BackendSettings>& settings);

  std::string GetDeviceId() const override;
  std::string GetSDK() const override;
  std::string GetDeviceType() const override;
  void DebugMsg(const std::string& message) const override;
  std::string GetCaFile() const override { return mCaFile; }

  bool isConfigured() const { return mConfigured; }
  // The trusted authorities for the service and the file transfers; empty: the system's.
  const std::string& caFile() const { return mCaFile; }

private:
  bool mConfigured = false;
  std::string mCaFile;
};

}  // namespace GameSparksConfiguration
