#pragma once
// What the backend client asks of the game before it connects: credentials, device identity, the
// request time-out, the service endpoint and a log sink.

#include <string>

namespace GameSparks::Core {

class IGSPlatform {
public:
  IGSPlatform(std::string apiKey, std::string apiSecret);
  virtual ~IGSPlatform() = default;
  IGSPlatform(const IGSPlatform&) = delete;
  IGSPlatform& operator=(const IGSPlatform&) = delete;

  virtual std::string GetDeviceId() const;
  virtual std::string GetDeviceOS() const;
  virtual std::string GetDeviceName() const;
  virtual std::string GetSDK() const;
  virtual std::string GetDeviceType() const;
  virtual bool GetSecondFlag() const { return mSecondFlag; }
  virtual const std::string& GetGameSparksSecret() const { return mApiSecret; }
  // "wss://<host>:<port>/ws/<api key>" of the preview or the live endpoint.
  virtual std::string GetPreviewServiceUrl() const;
  virtual std::string GetLiveServiceUrl() const;
  virtual std::string GetServiceUrl() const;
  virtual const std::string& GetAuthToken() const { return mAuthToken; }
  virtual void SetAuthToken(const std::string& token) { mAuthToken = token; }
  virtual void DebugMsg(const std::string& message) const = 0;
  virtual float GetRequestTimeoutSeconds() const { return mRequestTimeoutSeconds; }
  virtual void SetRequestTimeoutSeconds(float seconds) { mRequestTimeoutSeconds = seconds; }
  // How long connecting, up to the service's welcome, may take before the attempt is given up.
  virtual float GetHandshakeTimeoutSeconds() const { return mHandshakeTimeoutSeconds; }
  virtual void SetHandshakeTimeoutSeconds(float seconds) { mHandshakeTimeoutSeconds = seconds; }
  virtual void SetPreviewMode(bool preview) { mPreview = preview; }
  virtual bool GetPreviewMode() const { return mPreview; }
  // PEM file of the authorities trusted for the service; empty: the system's.
  virtual std::string GetCaFile() const { return {}; }

  const std::string& GetApiKey() const { return mApiKey; }

  // The SDK's own name-and-version text.
  static const char* SdkName();

protected:
  struct Endpoint {
    std::string host;
    int port = 443;
  };
  // Deployment values: the game supplies them (an endpoint without a host gives an empty URL).
  void SetEndpoints(Endpoint live, Endpoint preview);

private:
  std::string endpointUrl(const Endpoint& endpoint) const;

  std::string mAuthToken;
  std::string mApiKey;
  std::string mApiSecret;
  float mRequestTimeoutSeconds = 0.0f;
  float mHandshakeTimeoutSeconds = 10.0f;
  bool mPreview = false;
  bool mSecondFlag = false;
  Endpoint mLive;
  Endpoint mPreviewEndpoint;
};

}  // namespace GameSparks::Core
