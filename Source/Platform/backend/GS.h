#pragma once
// The backend client: one TLS WebSocket connection on a thread of its own, JSON requests and
// replies, pushed messages. Everything it reports (availability, responses, messages, time-outs)
// is delivered on the caller's thread inside Update, never from the network thread, which parses
// each frame, so that a service flooding the client costs that thread, not the game's. A service
// that does not welcome the client in time, sends more than the game has read so far allows or
// faster than the game's time allows, or nests its JSON deeper than any reply needs, is dropped (and
// tried again a second later).

#include "Platform/backend/GSPlatform.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace GameSparks::Core {

class GS;

// A JSON object, parsed once where it arrived and shared by every reader; the game reads fields by
// name.
class GSData {
public:
  GSData();
  explicit GSData(std::shared_ptr<const nlohmann::json> document);

  // A string field; nothing when missing or not a string.
  std::optional<std::string> GetString(const std::string& name) const;
  std::optional<GSData> GetGSDataObject(const std::string& name) const;
  // The object as JSON text.
  std::string GetJSON() const;
  const nlohmann::json& GetDocument() const { return *mDocument; }

private:
  std::shared_ptr<const nlohmann::json> mDocument;
};

class GSResponse : public GSData {
public:
  using GSData::GSData;
  // A reply carries "error" when the backend refused it or no reply came in time.
  bool GetHasErrors() const { return GetErrors().has_value(); }
  std::optional<GSData> GetErrors() const { return GetGSDataObject("error"); }
  std::optional<GSData> GetScriptData() const { return GetGSDataObject("scriptData"); }
};

class GSMessage : public GSData {
public:
  using GSData::GSData;
};

class GSRequest {
public:
  using Handler = std::function<void(GS&, const GSResponse&)>;
  // Negative: the platform's request time-out.
  static constexpr int DefaultTimeout = -1;

  GSRequest(GS& gs, const std::string& requestClass);
  void SetString(const std::string& name, const std::string& value);
  void SetGSData(const std::string& name, const GSData& value);
  // Sent as a JSON number.
  void SetNumber(const std::string& name, long long value);
  void Send(Handler handler, int timeoutSeconds = DefaultTimeout);

private:
  GS& mGs;
  std::map<std::string, std::string> mStrings;
  std::map<std::string, GSData> mObjects;
  std::map<std::string, long long> mNumbers;
  std::string mClass;
  friend class GS;
};

class GS {
public:
  using AvailableCallback = std::function<void(GS&, bool)>;
  using MessageListener = std::function<void(GS&, const GSMessage&)>;

  GS();
  ~GS();
  GS(const GS&) = delete;
  GS& operator=(const GS&) = delete;

  // Starts connecting to the platform's service URL (again, after Disconnect). A platform without
  // a URL leaves the client unavailable. The platform must outlive the connection.
  void Initialise(IGSPlatform* platform);
  void Update(float dt);
  void Disconnect();
  void ShutDown() { Disconnect(); }

  bool GetAvailable() const { return mAvailable; }
  bool GetAuthenticated() const { return mAuthenticated; }

  // Called with true once the connection is authenticated, with false when it is lost.
  AvailableCallback GameSparksAvailable;
  // Messages the backend pushes, by their "@class" (".UploadCompleteMessage").
  void SetMessageListener(const std::string& messageClass, MessageListener listener);

  // Number of requests waiting for their reply.
  int pendingRequestCount() const;

  // Bounds on what the service may send: one frame, the frames received and not yet delivered by
  // Update (a peer past either is dropped; their bytes are what their parsed documents hold), and
  // the nesting of a frame's JSON.
  static constexpr std::size_t MaxFrameBytes = 8u << 20;
  static constexpr std::size_t MaxUnreadBytes = 16u << 20;
  static constexpr std::size_t MaxUnreadFrames = 4096;
  static constexpr int MaxJsonDepth = 64;
  // The rate a service may send at, in the game's time (what Update is given): every frame counts,
  // control frames and frames the client ignores too. What it may send at once grows back by
  // FramesPerSecond and BytesPerSecond up to BurstFrames and BurstBytes (beyond the unread bounds,
  // which a service that keeps to the rate never meets); a service past it is dropped.
  static constexpr std::size_t FramesPerSecond = 64;
  static constexpr std::size_t BytesPerSecond = 1u << 20;
  static constexpr std::size_t BurstFrames = 2 * MaxUnreadFrames;
  static constexpr std::size_t BurstBytes = 2 * MaxUnreadBytes;

  class Connection;

private:
  friend class GSRequest;
  void send(const GSRequest& request, GSRequest::Handler handler, int timeoutSeconds);
  void deliver(const std::shared_ptr<const nlohmann::json>& frame);

  IGSPlatform* mPlatform = nullptr;
  std::shared_ptr<Connection> mConnection;
  bool mAvailable = false;
  bool mAuthenticated = false;
  long long mNextRequestId = 1;
  struct Pending {
    GSRequest::Handler handler;
    float remainingSeconds = 0.0f;
  };
  std::map<std::string, Pending> mPending;
  std::map<std::string, MessageListener> mListeners;
};

}  // namespace GameSparks::Core

namespace GameSparks::Api::Requests {

struct AuthenticationRequest : Core::GSRequest {
  explicit AuthenticationRequest(Core::GS& gs) : GSRequest(gs, ".AuthenticationRequest") {}
  void SetUserName(const std::string& v) { SetString("userName", v); }
  void SetPassword(const std::string& v) { SetString("password", v); }
};

struct RegistrationRequest : Core::GSRequest {
  explicit RegistrationRequest(Core::GS& gs) : GSRequest(gs, ".RegistrationRequest") {}
  void SetDisplayName(const std::string& v) { SetString("displayName", v); }
  void SetUserName(const std::string& v) { SetString("userName", v); }
  void SetPassword(const std::string& v) { SetString("password", v); }
};

struct ChangeUserDetailsRequest : Core::GSRequest {
  explicit ChangeUserDetailsRequest(Core::GS& gs) : GSRequest(gs, ".ChangeUserDetailsRequest") {}
  void SetOldPassword(const std::string& v) { SetString("oldPassword", v); }
  void SetNewPassword(const std::string& v) { SetString("newPassword", v); }
};

struct LogEventRequest : Core::GSRequest {
  explicit LogEventRequest(Core::GS& gs) : GSRequest(gs, ".LogEventRequest") {}
  void SetEventKey(const std::string& v) { SetString("eventKey", v); }
  void SetEventAttribute(const std::string& name, const std::string& v) { SetString(name, v); }
  void SetEventAttribute(const std::string& name, long long v) { SetNumber(name, v); }
};

// A one-time URL to upload a file to; the backend announces the stored file with an
// UploadCompleteMessage naming its upload id.
struct GetUploadUrlRequest : Core::GSRequest {
  explicit GetUploadUrlRequest(Core::GS& gs) : GSRequest(gs, ".GetUploadUrlRequest") {}
};

// A one-time URL to download an uploaded file from.
struct GetUploadedRequest : Core::GSRequest {
  explicit GetUploadedRequest(Core::GS& gs) : GSRequest(gs, ".GetUploadedRequest") {}
  void SetUploadId(const std::string& v) { SetString("uploadId", v); }
};

}  // namespace GameSparks::Api::Requests

namespace GameSparks::Api::Messages {
constexpr const char* UploadCompleteMessageClass = ".UploadCompleteMessage";
using UploadCompleteMessage = Core::GSMessage;
}  // namespace GameSparks::Api::Messages
