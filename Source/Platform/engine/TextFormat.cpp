/*
 * Splits readable data text into numbered word lines after checking the header, reads data files
 * whole through the engine's file system, and parses strict floats for the formats built on it.
 */
#include "Platform/engine/TextFormat.h"

#include "Platform/engine/Log.h"
#include "Platform/engine/Vision.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

std::string VTextFormat::Where(const std::string& fileName, int line) {
  return fileName + ":" + std::to_string(line) + ": ";
}

bool VTextFormat::Read(const std::string& text, const std::string& fileName, const char* format,
                       std::vector<VTextLine>& lines, std::string& error) {
  lines.clear();
  bool header = false;
  std::istringstream in(text);
  std::string raw;
  // number counts every line, skipped ones too, so errors and VTextLine::number point at the real
  // line of the file.
  for (int number = 1; std::getline(in, raw); ++number) {
    // Drops the carriage return of CRLF line ends before splitting into words.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    VTextLine line;
    line.number = number;
    line.indent = static_cast<int>(first);
    std::istringstream words(raw.substr(first));
    words >> line.keyword;
    for (std::string w; words >> w;) line.words.push_back(w);
    if (!header) {
      // The header must be exactly the format word followed by 1, with nothing more on the line.
      if (line.keyword != format || line.words.size() != 1 || line.words[0] != "1") {
        error = Where(fileName, number) + "expected \"" + format + " 1\"";
        return false;
      }
      header = true;
      continue;
    }
    lines.push_back(std::move(line));
  }
  if (!header) {
    error = fileName + ": no \"" + format + " 1\" line";
    return false;
  }
  return true;
}

bool VTextFormat::ReadDataFile(const char* name, std::string& text) {
  if (!name || name[0] == '/') return false;
  IVFileInStream* in = Vision::File.Open(name);
  if (!in) return false;
  if (in->GetSize() > MaxDataFileBytes) {
    hkvLog::Warning("Data file %s is larger than %zu bytes: not read", name, MaxDataFileBytes);
    in->Close();
    return false;
  }
  text.assign(in->GetSize(), '\0');
  // Keeps only the bytes actually read, so a short read shortens the text.
  text.resize(in->Read(text.data(), text.size()));
  in->Close();
  return true;
}

bool VTextFormat::ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // errno is cleared first so that only this call's range error counts. end at the terminator
  // rejects trailing text, and isfinite rejects the inf and nan that strtof accepts.
  errno = 0;
  out = std::strtof(text.c_str(), &end);
  return *end == '\0' && errno != ERANGE && std::isfinite(out);
}
