#pragma once
// Where the backend lives and the game's credentials there. They come from the settings file
// "backend.json" in the user's storage folder, never from the program: a build without the file
// simply stays offline.

#include <optional>
#include <string>

namespace Quill::Farlane {

struct BackendSettings {
  static constexpr const char* FileName = "backend.json";

  std::string host;
  int port = 443;
  std::string apiKey;
  std::string apiSecret;
  // PEM file of the authorities trusted for the backend and its file storage; empty: the
  // system's. A relative path is taken from the storage folder.
  std::string caFile;

  // Reads "<storageFolder>backend.json" ({"host", "port", "apiKey", "apiSecret", optional
  // "caFile"}). Nothing when the file is missing, does not parse or a value is unusable; the
  // reason is logged, never a value.
  static std::optional<BackendSettings> load(const std::string& storageFolder);
};

// Masks what must not reach a log: the given secrets wherever they appear, every URL (one-time
// transfer URLs grant access on their own) and the values of credential keys in JSON text.
std::string redactForLog(std::string text, const std::string& secret1, const std::string& secret2);

}  // namespace Quill::Farlane
