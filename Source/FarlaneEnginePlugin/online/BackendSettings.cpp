#include "online/BackendSettings.h"

#include "Platform/engine/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

namespace Quill::Farlane {

namespace {

bool isAlphanumeric(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) != 0;
  });
}

bool isHostName(const std::string& host) {
  return !host.empty() && host.size() <= 253 &&
         std::all_of(host.begin(), host.end(), [](unsigned char c) {
           return std::isalnum(c) != 0 || c == '.' || c == '-' || c == ':';
         });
}

std::optional<BackendSettings> refuse(const char* reason) {
  hkvLog::Warning("Backend settings %s: %s; staying offline", BackendSettings::FileName, reason);
  return std::nullopt;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

std::optional<BackendSettings> BackendSettings::load(const std::string& storageFolder) {
  if (storageFolder.empty()) return refuse("no storage folder");
  std::ifstream in(storageFolder + FileName, std::ios::binary);
  // The usual case for a player without an account: offline, nothing to report.
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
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
    if (!it->is_number_integer() || *it < 1 || *it > 65535) return refuse("bad \"port\"");
    settings.port = it->get<int>();
  }
  if (!readString("apiKey", settings.apiKey) || !isAlphanumeric(settings.apiKey))
    return refuse("bad \"apiKey\"");
  if (!readString("apiSecret", settings.apiSecret) || !isAlphanumeric(settings.apiSecret))
    return refuse("bad \"apiSecret\"");
  if (doc.contains("caFile")) {
    if (!readString("caFile", settings.caFile) || settings.caFile.empty()) return refuse("bad \"caFile\"");
    if (settings.caFile.front() != '/') settings.caFile = storageFolder + settings.caFile;
    if (!std::ifstream(settings.caFile)) return refuse("\"caFile\" cannot be read");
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
