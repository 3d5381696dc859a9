/*
 * Supplies the platform's default device identity and builds the service URL. The preview flag
 * picks one of the two stored endpoints, and that endpoint's host and port, with the API key as
 * the last path segment, form a wss URL.
 */
#include "Platform/backend/GSPlatform.h"

#include <sys/utsname.h>

#include <utility>

namespace GameSparks::Core {

IGSPlatform::IGSPlatform(std::string apiKey, std::string apiSecret)
    : mApiKey(std::move(apiKey)), mApiSecret(std::move(apiSecret)) {}

std::string IGSPlatform::GetDeviceId() const { return "unique_device"; }
// The saves and the backend's records were made by the Windows build; devices keep saying so.
std::string IGSPlatform::GetDeviceOS() const { return "Win32"; }

std::string IGSPlatform::GetDeviceName() const {
  utsname name{};
  // If uname fails, the device name falls back to the OS text rather than an empty string.
  if (uname(&name) != 0) return GetDeviceOS();
  // Joins sysname and release with a space, e.g. "Linux 6.1.0".
  return std::string(name.sysname) + " " + name.release;
}

std::string IGSPlatform::GetSDK() const { return SdkName(); }
std::string IGSPlatform::GetDeviceType() const { return "Desktop"; }
const char* IGSPlatform::SdkName() { return "Orvanta backend client 1.0"; }

void IGSPlatform::SetEndpoints(Endpoint live, Endpoint preview) {
  mLive = std::move(live);
  mPreviewEndpoint = std::move(preview);
}

std::string IGSPlatform::endpointUrl(const Endpoint& endpoint) const {
  if (endpoint.host.empty()) return {};
  return "wss://" + endpoint.host + ":" + std::to_string(endpoint.port) + "/ws/" + mApiKey;
}

std::string IGSPlatform::GetPreviewServiceUrl() const { return endpointUrl(mPreviewEndpoint); }
std::string IGSPlatform::GetLiveServiceUrl() const { return endpointUrl(mLive); }
std::string IGSPlatform::GetServiceUrl() const {
  return mPreview ? GetPreviewServiceUrl() : GetLiveServiceUrl();
}

}  // namespace GameSparks::Core
