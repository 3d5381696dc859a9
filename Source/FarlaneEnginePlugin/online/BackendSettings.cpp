/*
 * Loads the backend settings from a size-capped JSON file, checks each value before use, and masks
 * secrets, URLs and credential fields in text bound for logs. load() first classifies the file
 * with checkSmallFile() and reads at most one byte past the cap. It then parses without exceptions
 * and validates host, port, key, secret and the optional certificate file in turn. Each refusal
 * goes through refuse(), which logs only the reason and yields no settings.
 */
#include "online/BackendSettings.h"

#include "Platform/engine/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>

namespace Quill::Farlane {

namespace {

// Empty text is refused. Each byte must pass std::isalnum; the cast to unsigned char keeps bytes
// above 127 from reaching it as negative values.
bool isAlphanumeric(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) != 0;
  });
}

// Only letters, digits, dots and hyphens are allowed, up to 253 characters. Labels are not checked
// one by one, so "a..b" passes.
bool isHostName(const std::string& host) {
  return !host.empty() && host.size() <= 253 &&
         std::all_of(host.begin(), host.end(), [](unsigned char c) {
           return std::isalnum(c) != 0 || c == '.' || c == '-';
         });
}

// Settings and certificates are small files; a FIFO would block the start and a device such as
// /dev/zero would fill memory, so only regular files up to the cap are read.
constexpr std::uintmax_t SettingsFileLimit = 64 * 1024;
constexpr std::uintmax_t CaFileLimit = 1024 * 1024;

enum class SmallFile { Missing, Refused, Fine };

// Missing is kept apart from Refused so that the common case of no file stays silent. Any status
// error other than not_found, any type other than a regular file, and any failed size query count
// as Refused.
SmallFile checkSmallFile(const std::string& path, std::uintmax_t limit) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return SmallFile::Missing;
  if (ec || status.type() != std::filesystem::file_type::regular) return SmallFile::Refused;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return !ec && size <= limit ? SmallFile::Fine : SmallFile::Refused;
}

std::optional<BackendSettings> refuse(const char* reason) {
  hkvLog::Warning("Backend settings %s: %s; staying offline", BackendSettings::FileName, reason);
  return std::nullopt;
}

// The search restarts after the inserted text, so a replacement containing the searched text is
// never matched again. Example: replacing "ab" with "***" in "abab" finds 0, then searches from 3
// and finds the second "ab", giving "******".
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

std::optional<BackendSettings> BackendSettings::load(const std::string& storageFolder) {
  if (storageFolder.empty()) return refuse("no storage folder");
  const std::string path = storageFolder + FileName;
  const SmallFile kind = checkSmallFile(path, SettingsFileLimit);
  // The usual case for a player without an account: offline, nothing to report.
  if (kind == SmallFile::Missing) return std::nullopt;
  if (kind == SmallFile::Refused) return refuse("not a regular file of at most 64 KiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Read no further than the cap even if the file grew since the check.
  std::string text(SettingsFileLimit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount() is the number of bytes actually read, so a short file shrinks the buffer to its
  // length. A file of 65537 bytes or more leaves 65537 bytes here and is refused on the next line.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > SettingsFileLimit) return refuse("not a regular file of at most 64 KiB");
  // Passing false makes parse return a discarded value instead of throwing, and is_object() then
  // rejects that value.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) return refuse("not a JSON object");

  BackendSettings settings;
  auto readString = [&doc](const char* key, std::string& into) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return false;
    into = it->get<std::string>();
    return true;
  };
  if (!readString("host", settings.host) || !isHostName(settings.host)) return refuse("bad \"host\"");
  if (auto it = doc.find("port"); it != doc.end()) {
    // A port given as a float or a string is refused. A missing port keeps the default 443.
    if (!it->is_number_integer() || *it < 1 || *it > 65535) return refuse("bad \"port\"");
    settings.port = it->get<int>();
  }
  if (!readString("apiKey", settings.apiKey) || !isAlphanumeric(settings.apiKey))
    return refuse("bad \"apiKey\"");
  if (!readString("apiSecret", settings.apiSecret) || !isAlphanumeric(settings.apiSecret))
    return refuse("bad \"apiSecret\"");
  if (doc.contains("caFile")) {
    if (!readString("caFile", settings.caFile) || settings.caFile.empty()) return refuse("bad \"caFile\"");
    // A path not starting with '/' is joined to the storage folder as it stands, just as FileName
    // is on the folder above.
    if (settings.caFile.front() != '/') settings.caFile = storageFolder + settings.caFile;
    // Opening the file checks that it can actually be read, not only that it has the right type
    // and size.
    if (checkSmallFile(settings.caFile, CaFileLimit) != SmallFile::Fine || !std::ifstream(settings.caFile))
      return refuse("\"caFile\" is not a readable regular file of at most 1 MiB");
  }
  return settings;
}

std::string redactForLog(std::string text, const std::string& secret1, const std::string& secret2) {
  replaceAll(text, secret1, "***");
  replaceAll(text, secret2, "***");
  static const std::regex url(R"([A-Za-z][A-Za-z0-9+.-]*://[^\s"'<>]+)");
  static const std::regex credential(
      R"re("(password|newPassword|oldPassword|authToken|token|hmac|url|uploadUrl|downloadUrl)"\s*:\s*"(\\.|[^"\\])*")re",
      std::regex::icase);
  text = std::regex_replace(text, url, "<url>");
  return std::regex_replace(text, credential, "\"$1\":\"***\"");
}

}  // namespace Quill::Farlane
