#pragma once
// A backend for tests and local play on 127.0.0.1: its own throwaway certificate authority, made
// at start, and one-time HTTPS upload and download URLs over stored files, with switches that make
// it misbehave the ways a real network does.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace OrvantaTools {

class LoopbackBackend {
public:
  enum class Fault {
    None,
    Refuse,      // closes each connection as soon as it is accepted
    Stall,       // reads the request, then never answers
    Cut,         // reads the request, then closes without answering
    ShortBody,   // announces the whole file but sends half of it
    ErrorPage,   // answers 500 with an HTML page
    Garbage,     // answers with bytes that are not HTTP
    Oversize,    // answers 200 with a chunked body of oversizeBytes
    Redirect,    // answers 302 to a valid download URL of the same file
    SilentService,  // the service connection authenticates, then answers no request
    SilentHello,    // the service connection is upgraded, then nothing is sent
    DeepHello,      // the service's hello holds arrays nested 4,000,000 deep
    Flood,          // the service connection authenticates, then sends 1 MB frames back to back (256)
    OversizeFrame,    // the service connection authenticates, then sends a frame of 8 MiB and one byte
    HugeFrameHeader,  // the service connection authenticates, then sends a frame header of 2^63 bytes
    ReservedOpcode,   // the service connection authenticates, then sends a frame of reserved opcode 3
  };

  // How the service answers one kind of request (an event key such as "GET_ALL_SAVEDATA", or a
  // request class such as ".GetUploadUrlRequest") instead of by its rules.
  struct ScriptedReply {
    // Sent as the reply frame: a JSON object gets the request's id, anything else goes out as is.
    std::string frame;
  };

  struct Options {
    // The name the server certificate is made out to: an IP address or a DNS name.
    std::string certificateHost = "127.0.0.1";
    // Folder for the CA file; a fresh temporary folder when empty (removed at the end).
    std::string folder;
    // The game's credentials for the service connection ("/ws/<apiKey>", HMAC with apiSecret).
    std::string apiKey = "loopbackKey";
    std::string apiSecret = "loopbackSecret";
  };

  LoopbackBackend();
  explicit LoopbackBackend(Options options);
  ~LoopbackBackend();
  LoopbackBackend(const LoopbackBackend&) = delete;
  LoopbackBackend& operator=(const LoopbackBackend&) = delete;

  int port() const;
  // PEM of the throwaway authority: what a client's settings name as its trusted CA file.
  const std::string& caFile() const;

  // One-time URLs: each works for one request, whatever its outcome.
  std::string issueUploadUrl(const std::string& fileKey);
  std::string issueDownloadUrl(const std::string& fileKey);

  void putFile(const std::string& fileKey, std::string bytes);
  std::optional<std::string> file(const std::string& fileKey) const;
  void removeFile(const std::string& fileKey);

  void setFault(Fault fault);
  void setOversizeBytes(std::uint64_t bytes);
  // Requests that reached a handler (one-time URL used or not).
  int requestCount() const;
  // Connections accepted so far, however far each got: a client's every attempt, even one it gave
  // up before its first byte.
  int connectionCount() const;

  // Accounts of the service; passwords are kept only as salted hashes.
  bool hasAccount(const std::string& userName) const;
  bool passwordMatches(const std::string& userName, const std::string& password) const;
  // Service connections that passed the nonce check so far.
  int authenticatedConnectionCount() const;

  // What the service keeps per account, as JSON text: the slot records (array), the save counter,
  // the shown tutorials (array), the achievements (array as last stored).
  std::string slotRecords(const std::string& userName) const;
  long long saveCounter(const std::string& userName) const;
  std::string shownTutorials(const std::string& userName) const;
  std::string achievements(const std::string& userName) const;
  void setAchievements(const std::string& userName, const std::string& json);
  // Replaces the service's answer to one kind of request; an empty frame restores its rules.
  void scriptReply(const std::string& eventOrClass, ScriptedReply reply);
  // Stored uploads are not announced to the uploader (the completion message never comes).
  void withholdUploadComplete(bool withhold);
  // Pushes the frame, times over, to every service connection that is open, as a message of the
  // service's own; a reply sent after pushesWaiting() is 0 reaches each client after them.
  void pushToClients(const std::string& frame, int times);
  int pushesWaiting() const;
  // Service requests by event key or class, counted as they arrive.
  int serviceRequestCount(const std::string& eventOrClass) const;

  class Impl;

private:
  std::unique_ptr<Impl> mImpl;
};

}  // namespace OrvantaTools
