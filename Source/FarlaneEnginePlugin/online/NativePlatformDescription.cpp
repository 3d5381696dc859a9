/*
 * Builds the backend client's platform description from optional backend settings. Key and secret
 * go to the base class, and the request time-out is set in every case. Only with settings are the
 * endpoint and the authority file taken and the description marked configured. Device answers are
 * fixed strings, and each debug message gets a local timestamp and passes through redactForLog
 * with the secret and auth token before it is logged.
 */
#include "online/NativePlatformDescription.h"

#include "Platform/engine/Log.h"

#include <ctime>

namespace GameSparksConfiguration {

namespace {
std::string settingOr(const std::optional<Quill::Farlane::BackendSettings>& settings,
                      std::string Quill::Farlane::BackendSettings::*member) {
  // A member pointer picks the field, so the base-class initialiser can read apiKey or apiSecret
  // even when no settings exist; absent settings give empty strings.
  return settings ? (*settings).*member : std::string();
}
}  // namespace

NativePlatformDescription::NativePlatformDescription(
    const std::optional<Quill::Farlane::BackendSettings>& settings)
    : IGSPlatform(settingOr(settings, &Quill::Farlane::BackendSettings::apiKey),
                  settingOr(settings, &Quill::Farlane::BackendSettings::apiSecret)) {
  // Set before the early return, so an unconfigured description still carries the time-out.
  SetRequestTimeoutSeconds(RequestTimeoutSeconds);
  if (!settings) return;
  mConfigured = true;
  mCaFile = settings->caFile;
  // One deployment serves both; the preview flag stays off unless a developer turns it on.
  SetEndpoints({settings->host, settings->port}, {settings->host, settings->port});
}

std::string NativePlatformDescription::GetDeviceId() const { return "unique_device"; }
std::string NativePlatformDescription::GetSDK() const { return SdkName(); }
std::string NativePlatformDescription::GetDeviceType() const { return "Desktop"; }

void NativePlatformDescription::DebugMsg(const std::string& message) const {
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  const std::string safe = Quill::Farlane::redactForLog(message, GetGameSparksSecret(), GetAuthToken());
  hkvLog::Info("[%s] Gamesparks API: %s", when, safe.c_str());
}

}  // namespace GameSparksConfiguration
