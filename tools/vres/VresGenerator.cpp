// Build-time generator of a prefab's resource snapshot: reads "<name>.vprefab" and writes
// "<name>.vres" listing the data files its objects name (models, effect files, sound projects),
// each once, in the order they first appear. Usage: vres_generator <prefab> <snapshot>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vres_generator <prefab> <snapshot>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::vector<std::string> resources;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, word;
    if (!(words >> kind) || kind[0] == '#') continue;
    while (words >> word) {
      std::string value;
      if (word.rfind("model=", 0) == 0 || word.rfind("file=", 0) == 0)
        value = word.substr(word.find('=') + 1);
      else if (word.rfind("project=", 0) == 0)
        value = word.substr(8) + ".fmodproject";
      if (!value.empty() && std::find(resources.begin(), resources.end(), value) == resources.end())
        resources.push_back(value);
    }
    if (kind == "sound" && line.find("project=") == std::string::npos &&
        std::find(resources.begin(), resources.end(), "audio/audio.fmodproject") == resources.end())
      resources.push_back("audio/audio.fmodproject");
  }
  std::string bytes = "VRES";
  putU32(bytes, 1);
  putU32(bytes, static_cast<std::uint32_t>(resources.size()));
  for (const std::string& r : resources) {
    putU32(bytes, static_cast<std::uint32_t>(r.size()));
    bytes += r;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
