// The layers point down. The plug-in's folders, bottom to top: framework, simulation, scripting,
// host (the engine bridge and the services every layer above may use), presentation, online,
// interface, control (what creates and runs the game); a folder includes only its own layer and
// those below it, and the framework no game code at all. The platform includes nothing outside
// itself. Every quoted include of every source file is checked; system (<...>) includes are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kPlugin = "FarlaneEnginePlugin";

// "Platform", "launcher", a plug-in folder ("simulation", "host", ...), or "records" for the
// generated record headers; empty for anything else.
std::string layerOf(const fs::path& source, const fs::path& file) {
  const fs::path relative = file.lexically_normal().lexically_relative(source);
  auto part = relative.begin();
  if (relative.empty() || *part == "..") return "";
  if (*part == "Platform") return "Platform";
  if (*part == "Farlane") return "launcher";
  if (*part == kPlugin && ++part != relative.end() && std::next(part) != relative.end()) return part->string();
  return "";
}

// Where a quoted include lands: beside the including file first, then from the include roots.
std::string includedLayer(const fs::path& source, const fs::path& from, const std::string& name) {
  for (const fs::path& root : {from.parent_path(), source / kPlugin, source})
    if (fs::exists(root / name)) return layerOf(source, root / name);
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".pb.h") == 0) return "records";
  return "outside";
}

const std::vector<std::string> kLayers = {"framework", "simulation", "scripting", "host",
                                           "presentation", "online", "interface", "control"};

// Position in the plug-in's order; -1 for anything else.
int rank(const std::string& layer) {
  auto it = std::find(kLayers.begin(), kLayers.end(), layer);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

bool allowed(const std::string& from, const std::string& to, const std::set<std::string>& gameFolders) {
  if (from == "Platform") return to == "Platform";
  if (from == "framework") return to != "launcher" && to != "outside" && !gameFolders.count(to);
  if (to == "launcher") return false;
  if (to == "Platform" || to == "records" || to == "outside") return true;
  // A plug-in folder that is not in the order has no place yet: every include into or out of it is named.
  return rank(from) >= 0 && rank(to) >= 0 && rank(to) <= rank(from);
}

// One line per include that breaks the rule: "<file>:<line>: <layer> includes \"<name>\"".
std::vector<std::string> layerViolations(const fs::path& source) {
  std::set<std::string> gameFolders;
  for (const auto& entry : fs::directory_iterator(source / kPlugin))
    if (entry.is_directory() && entry.path().filename() != "framework") gameFolders.insert(entry.path().filename());
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> violations;
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    const std::string from = layerOf(source, entry.path());
    if (from.empty() || from == "launcher" || from == "records") continue;
    std::ifstream in(entry.path());
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string to = includedLayer(source, entry.path(), match[1]);
      if (!allowed(from, to, gameFolders))
        violations.push_back(entry.path().lexically_relative(source).string() + ":" + std::to_string(number) + ": " +
                             from + " includes \"" + match[1].str() + "\"");
    }
  }
  std::sort(violations.begin(), violations.end());
  return violations;
}

}  // namespace

TEST(LayerRule, TheSourceTreeKeepsItsLayers) {
  std::vector<std::string> violations = layerViolations(fs::path(ORVANTA_SOURCE_DIR) / "Source");
  std::string listed;
  for (const std::string& v : violations) listed += v + "\n";
  EXPECT_TRUE(violations.empty()) << listed;
}

TEST(LayerRule, EachWrongIncludeIsNamed) {
  const fs::path root = fs::temp_directory_path() / ("orvanta-layers-" + std::to_string(::getpid()));
  const fs::path source = root / "Source";
  auto write = [&](const std::string& path, const std::string& text) {
    fs::create_directories((source / path).parent_path());
    std::ofstream(source / path) << text;
  };
  for (const char* header : {"host/Host.h", "presentation/Look.h", "interface/Menu.h", "online/Profile.h",
                             "simulation/world/World.h", "framework/Signal.h", "scripting/Script.h",
                             "control/Manager.h", "gadgets/Gadget.h"})
    write(std::string(kPlugin) + "/" + header, "#pragma once\n");
  write("Platform/engine/Vision.h", "#pragma once\n");
  write("Platform/engine/Log.h", "#pragma once\n");
  write("Farlane/Launcher.h", "#pragma once\n");
  // Allowed: down the layers, beside the file, generated records, system headers.
  write(std::string(kPlugin) + "/simulation/world/Ok.cpp",
        "#include \"simulation/world/World.h\"\n#include \"World.h\"\n#include \"framework/Signal.h\"\n"
        "#include \"Platform/engine/Vision.h\"\n#include \"orvanta.pb.h\"\n#include <host/Host.h>\n");
  write(std::string(kPlugin) + "/interface/Down.cpp",
        "#include \"online/Profile.h\"\n#include \"presentation/Look.h\"\n#include \"host/Host.h\"\n"
        "#include \"scripting/Script.h\"\n#include \"Menu.h\"\n");
  write(std::string(kPlugin) + "/control/Down.cpp", "#include \"interface/Menu.h\"\n#include \"control/Manager.h\"\n");
  write("Platform/engine/Ok.cpp", "#include \"Log.h\"\n#include \"Platform/engine/Vision.h\"\n");
  // Wrong.
  write(std::string(kPlugin) + "/simulation/world/Bad.cpp",
        "#include \"host/Host.h\"\n// #include is fine in a comment\n#include \"presentation/Look.h\"\n"
        "  #  include \"interface/Menu.h\"\n#include \"../../online/Profile.h\"\n");
  write(std::string(kPlugin) + "/framework/Bad.h", "#include \"simulation/world/World.h\"\n#include \"Farlane/Launcher.h\"\n");
  write("Platform/movie/Bad.cpp", "#include \"framework/Signal.h\"\n#include \"orvanta.pb.h\"\n");
  write(std::string(kPlugin) + "/host/Up.cpp", "#include \"presentation/Look.h\"\n#include \"control/Manager.h\"\n");
  write(std::string(kPlugin) + "/presentation/Up.cpp", "#include \"interface/Menu.h\"\n#include \"online/Profile.h\"\n");
  write(std::string(kPlugin) + "/online/Up.cpp", "#include \"interface/Menu.h\"\n");
  write(std::string(kPlugin) + "/scripting/Up.cpp", "#include \"host/Host.h\"\n");
  write(std::string(kPlugin) + "/gadgets/Any.cpp", "#include \"framework/Signal.h\"\n");
  write(std::string(kPlugin) + "/interface/Up.cpp", "#include \"gadgets/Gadget.h\"\n#include \"Farlane/Launcher.h\"\n");

  std::vector<std::string> expected = {
      std::string(kPlugin) + "/framework/Bad.h:1: framework includes \"simulation/world/World.h\"",
      std::string(kPlugin) + "/framework/Bad.h:2: framework includes \"Farlane/Launcher.h\"",
      std::string(kPlugin) + "/simulation/world/Bad.cpp:1: simulation includes \"host/Host.h\"",
      std::string(kPlugin) + "/simulation/world/Bad.cpp:3: simulation includes \"presentation/Look.h\"",
      std::string(kPlugin) + "/simulation/world/Bad.cpp:4: simulation includes \"interface/Menu.h\"",
      std::string(kPlugin) + "/gadgets/Any.cpp:1: gadgets includes \"framework/Signal.h\"",
      std::string(kPlugin) + "/host/Up.cpp:1: host includes \"presentation/Look.h\"",
      std::string(kPlugin) + "/host/Up.cpp:2: host includes \"control/Manager.h\"",
      std::string(kPlugin) + "/interface/Up.cpp:1: interface includes \"gadgets/Gadget.h\"",
      std::string(kPlugin) + "/interface/Up.cpp:2: interface includes \"Farlane/Launcher.h\"",
      std::string(kPlugin) + "/online/Up.cpp:1: online includes \"interface/Menu.h\"",
      std::string(kPlugin) + "/presentation/Up.cpp:1: presentation includes \"interface/Menu.h\"",
      std::string(kPlugin) + "/presentation/Up.cpp:2: presentation includes \"online/Profile.h\"",
      std::string(kPlugin) + "/scripting/Up.cpp:1: scripting includes \"host/Host.h\"",
      std::string(kPlugin) + "/simulation/world/Bad.cpp:5: simulation includes \"../../online/Profile.h\"",
      "Platform/movie/Bad.cpp:1: Platform includes \"framework/Signal.h\"",
      "Platform/movie/Bad.cpp:2: Platform includes \"orvanta.pb.h\"",
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(layerViolations(source), expected);
  fs::remove_all(root);
}
