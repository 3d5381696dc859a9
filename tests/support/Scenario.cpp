#include "Scenario.h"

#include "ShippedTexts.h"
#include "TestHome.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

namespace OrvantaTest {
namespace {

const char* const kAny = "<any>";

bool matches(const nlohmann::json& expected, const nlohmann::json& recorded) {
  if (expected.is_string() && expected.get<std::string>() == kAny) return true;
  if (expected.type() != recorded.type()) return false;
  if (expected.is_array()) {
    if (expected.size() != recorded.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (!matches(expected[i], recorded[i])) return false;
    return true;
  }
  if (expected.is_object()) {
    if (expected.size() != recorded.size()) return false;
    for (auto it = expected.begin(); it != expected.end(); ++it)
      if (!recorded.contains(it.key()) || !matches(it.value(), recorded[it.key()])) return false;
    return true;
  }
  return expected == recorded;
}

std::string withoutHome(std::string text, const std::string& home) {
  for (std::size_t pos = text.find(home); pos != std::string::npos; pos = text.find(home, pos))
    text.replace(pos, home.size(), "<home>/");
  return text;
}

bool isNote(const std::string& line) { return line.empty() || line[0] == '#'; }

// A line starting with '~' is a call that may be recorded at any point, or not at all: one that
// follows a background load whose end is not tied to a frame.
bool isFloating(const std::string& line) { return !line.empty() && line[0] == '~'; }

void compareMovie(const std::vector<std::string>& expected, const std::vector<std::string>& recorded,
                  std::vector<std::string>& problems) {
  std::vector<std::string> floating;
  for (const std::string& line : expected)
    if (isFloating(line)) floating.push_back(line.substr(1));
  auto isFloatingCall = [&](const std::string& call) {
    for (const std::string& pattern : floating)
      if (movieValueMatches(pattern, call)) return true;
    return false;
  };
  std::size_t e = 0;
  std::size_t r = 0;
  for (; e < expected.size(); ++e) {
    if (isNote(expected[e]) || isFloating(expected[e])) continue;
    while (r < recorded.size() && isFloatingCall(recorded[r]) && !movieValueMatches(expected[e], recorded[r])) ++r;
    if (r == recorded.size()) {
      problems.push_back("movie line " + std::to_string(e + 1) + " was never recorded: " + expected[e]);
      return;
    }
    if (!movieValueMatches(expected[e], recorded[r])) {
      problems.push_back("movie line " + std::to_string(e + 1) + " expected " + expected[e] + "\n  recorded call " +
                         std::to_string(r + 1) + ": " + recorded[r]);
      return;
    }
    ++r;
  }
  while (r < recorded.size() && isFloatingCall(recorded[r])) ++r;
  if (r < recorded.size()) problems.push_back("recorded more calls than expected, first: " + recorded[r]);
}

// The recorded calls as the new expectation, keeping the old file's notes and its lines with
// placeholders wherever they still match: an update then shows in a diff as the calls that changed.
std::vector<std::string> updatedMovie(const std::vector<std::string>& old, const std::vector<std::string>& recorded) {
  constexpr std::size_t LookAhead = 400;
  std::vector<std::string> result;
  std::size_t r = 0;
  for (const std::string& line : old) {
    if (isNote(line) || isFloating(line)) {
      result.push_back(line);
      continue;
    }
    std::size_t found = r;
    while (found < recorded.size() && found < r + LookAhead && !movieValueMatches(line, recorded[found])) ++found;
    if (found == recorded.size() || found == r + LookAhead) continue;  // no longer recorded
    while (r < found) result.push_back(recorded[r++]);
    result.push_back(line);
    ++r;
  }
  while (r < recorded.size()) result.push_back(recorded[r++]);
  return result;
}

void compareOutput(const std::vector<std::string>& expected, const std::string& output,
                   std::vector<std::string>& problems) {
  std::size_t from = 0;
  for (const std::string& line : expected) {
    if (line.empty()) continue;
    std::size_t at = output.find(line + "\n", from);
    while (at != std::string::npos && at != 0 && output[at - 1] != '\n') at = output.find(line + "\n", at + 1);
    if (at == std::string::npos) {
      problems.push_back("output has no line \"" + line + "\" after the lines before it");
      return;
    }
    from = at + line.size() + 1;
  }
}

}  // namespace

std::vector<std::string> scenarioNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
void walkScene(const nlohmann::json& object, const std::function<void(const nlohmann::json&)>& visit) {
  visit(object);
  if (object.contains("children"))
    for (const auto& child : object["children"]) walkScene(child, visit);
}
}  // namespace

void compareScene(const std::vector<std::string>& checks, const std::string& dumpJson,
                  std::vector<std::string>& problems) {
  const auto dump = nlohmann::json::parse(dumpJson, nullptr, false);
  if (dump.is_discarded() || !dump.contains("objects")) {
    problems.push_back("the scene dump is no scene");
    return;
  }
  auto each = [&](const std::function<void(const nlohmann::json&)>& visit) {
    for (const auto& root : dump["objects"]) walkScene(root, visit);
  };
  auto keyOf = [](const nlohmann::json& o) { return o.contains("key") ? o["key"].get<std::string>() : std::string(); };
  for (const std::string& line : checks) {
    if (isNote(line)) continue;
    std::istringstream in(line);
    std::string kind, a, b, word;
    in >> kind >> a;
    long actual = 0, expected = -1;
    // A key ending in '*' names every key that begins with the rest.
    const auto keyMatches = [&](const nlohmann::json& o) {
      const std::string key = keyOf(o);
      return !a.empty() && a.back() == '*' ? key.compare(0, a.size() - 1, a, 0, a.size() - 1) == 0 && !key.empty()
                                           : key == a;
    };
    // "all" in place of N: as many as carry the key.
    const auto readCount = [&] {
      std::string n;
      in >> n;
      if (n != "all") return std::stol(n);
      long total = 0;
      each([&](const nlohmann::json& o) { total += keyMatches(o); });
      return total;
    };
    if (kind == "count" || kind == "shown") {
      expected = readCount();
      each([&](const nlohmann::json& o) {
        if (keyMatches(o) && (kind == "count" || (o.contains("mask") && o["mask"] != 0))) ++actual;
      });
    } else if (kind == "mask") {
      std::string value;
      expected = readCount();
      in >> value;
      const unsigned long mask = std::stoul(value, nullptr, 0);
      each([&](const nlohmann::json& o) {
        if (keyMatches(o) && o.contains("mask") && o["mask"].get<unsigned long>() == mask) ++actual;
      });
    } else if (kind == "scaled") {
      double minimum = 0;
      expected = readCount();
      in >> minimum;
      each([&](const nlohmann::json& o) {
        const double scale = o.contains("scaling") ? o["scaling"][0].get<double>() : 1.0;
        if (keyMatches(o) && scale >= minimum) ++actual;
      });
    } else if (kind == "component") {
      in >> expected >> word >> b;
      each([&](const nlohmann::json& o) {
        if (!o.contains("components") || (word == "except" && keyOf(o) == b)) return;
        for (const auto& c : o["components"]) actual += c == a;
      });
    } else if (kind == "near") {
      double distance = 0;
      in >> b >> distance;
      const nlohmann::json *first = nullptr, *second = nullptr;
      each([&](const nlohmann::json& o) {
        if (!first && keyOf(o) == a) first = &o;
        if (!second && keyOf(o) == b) second = &o;
      });
      if (!first || !second) {
        problems.push_back("scene check \"" + line + "\": no object with one of the keys");
        continue;
      }
      double d2 = 0;
      for (int i = 0; i < 3; ++i) {
        const double d = (*first)["position"][i].get<double>() - (*second)["position"][i].get<double>();
        d2 += d * d;
      }
      if (d2 > distance * distance)
        problems.push_back("scene check \"" + line + "\": " + std::to_string(std::sqrt(d2)) + " apart");
      continue;
    } else {
      problems.push_back("scene check \"" + line + "\": unknown check");
      continue;
    }
    if (actual != expected) problems.push_back("scene check \"" + line + "\": found " + std::to_string(actual));
  }
}

bool movieValueMatches(const std::string& expectedJson, const std::string& recordedJson) {
  auto expected = nlohmann::json::parse(expectedJson, nullptr, false);
  auto recorded = nlohmann::json::parse(recordedJson, nullptr, false);
  return !expected.is_discarded() && !recorded.is_discarded() && matches(expected, recorded);
}

ScenarioResult runScenario(const std::string& folder, const std::string& name) {
  ScenarioResult result;
  const std::string base = folder + "/" + name;
  TestHome home;
  const std::string record = home.path() + "movie.jsonl";
  const bool sceneChecks = std::filesystem::exists(base + ".scene");
  const std::string sceneDump = home.path() + "scene.json";
  // Debug lines on: the text database reports the texts it did not find on them.
  ProgramResult run =
      runCommand("ORVANTA_DEBUG_LOG=1 " + shellQuote(std::string(ORVANTA_BIN_DIR) + "/orvanta") + " --script " +
                 shellQuote(base + ".script") + " --movie-log " + shellQuote(record) + " --fixed-step 0.016 --data " +
                 shellQuote(ORVANTA_DATA_DIR) +
                 (sceneChecks ? " --scene-dump " + shellQuote(sceneDump) : std::string()));
  result.exitCode = run.exitCode;
  result.output = withoutHome(run.output, home.path());
  if (run.exitCode != 0) result.problems.push_back("the launcher exited with " + std::to_string(run.exitCode));
  std::set<std::string> missing;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (std::optional<std::string> name = missingDataIn(line)) missing.insert(*name);
  for (const std::string& name : missing)
    result.problems.push_back("the game asked for data that is not shipped: " + name);

  std::vector<std::string> recorded;
  for (const std::string& line : readLines(record)) recorded.push_back(withoutHome(line, home.path()));
  const char* update = std::getenv("ORVANTA_UPDATE_SCENARIOS");
  if (update && std::string(update) == "1") {
    std::vector<std::string> old;
    if (std::filesystem::exists(base + ".movie")) old = readLines(base + ".movie");
    std::string text;
    for (const std::string& line : updatedMovie(old, recorded)) text += line + "\n";
    writeFile(base + ".movie", text);
  } else if (!std::filesystem::exists(base + ".movie")) {
    if (!sceneChecks) result.problems.push_back("no " + name + ".movie beside the script");
  } else {
    compareMovie(readLines(base + ".movie"), recorded, result.problems);
  }
  if (std::filesystem::exists(base + ".output"))
    compareOutput(readLines(base + ".output"), result.output, result.problems);
  if (sceneChecks) compareScene(readLines(base + ".scene"), readFile(sceneDump), result.problems);
  return result;
}

}  // namespace OrvantaTest
