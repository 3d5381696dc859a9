/*
 * Runs one scenario: it launches the game binary with NAME.script in a TestHome and records its
 * calls to a movie log, one JSON object per line. It then checks the run against the files beside
 * the script: claims in NAME.expect, the expected movie in NAME.movie, output lines in
 * NAME.output, scene checks in NAME.scene and, through NAME.next, the save the next scenario
 * starts from. runScenario fixes the order: launch, scan the output for missing data, read and
 * check the claims on the full recording, collapse declared streams, hand on the save, then write
 * or compare the movie, the output and the scene. Expected JSON is compared with matches, where
 * the string "<any>" stands for any value. With ORVANTA_UPDATE_SCENARIOS=1, the .movie and the
 * next .save are written instead of compared, but only when every claim holds.
 */
#include "Scenario.h"

#include "ComparableSave.h"
#include "ShippedTexts.h"
#include "TestHome.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

namespace OrvantaTest {
namespace {

// Placeholder in expected JSON that matches any recorded value of any type, at any depth.
const char* const kAny = "<any>";

// Structural comparison. Arrays must have the same length and match element by element. Objects
// must have the same number of keys, with every expected key present and matching, so an extra
// recorded key fails. For example, {"a":"<any>"} matches {"a":[1,2]} but not {"a":1,"b":2}.
bool matches(const nlohmann::json& expected, const nlohmann::json& recorded) {
  // The placeholder is tested before the type check, so it can also stand in for an object or an
  // array.
  if (expected.is_string() && expected.get<std::string>() == kAny) return true;
  // type() tells integer, unsigned and float numbers apart, so an expected 1 does not match a
  // recorded 1.0.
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

// Replaces every occurrence of the home path with "<home>/", so recordings and output read the
// same whatever temporary directory the run used. File names are appended directly to home.path()
// elsewhere, so the path ends in a separator, and the replacement keeps that separator.
std::string withoutHome(std::string text, const std::string& home) {
  // The next search starts where the replacement was put, so the text just inserted is scanned
  // again rather than skipped.
  for (std::size_t pos = text.find(home); pos != std::string::npos; pos = text.find(home, pos))
    text.replace(pos, home.size(), "<home>/");
  return text;
}

// Empty lines and '#' lines are notes. Comparison skips them and updates keep them. A movie line
// is not trimmed here, so an indented '#' is no note.
bool isNote(const std::string& line) { return line.empty() || line[0] == '#'; }

// A line starting with '~' is a call that may be recorded at any point, or not at all: one that
// follows a background load whose end is not tied to a frame.
bool isFloating(const std::string& line) { return !line.empty() && line[0] == '~'; }

// True for a recorded call that one of the movie file's '~' lines lets come at any point.
std::function<bool(const std::string&)> floatingCalls(const std::vector<std::string>& movie) {
  // Keeps each '~' line without its '~', as a JSON pattern that may itself hold "<any>"
  // placeholders.
  std::vector<std::string> floating;
  for (const std::string& line : movie)
    if (isFloating(line)) floating.push_back(line.substr(1));
  return [floating](const std::string& call) {
    for (const std::string& pattern : floating)
      if (movieValueMatches(pattern, call)) return true;
    return false;
  };
}

// Walks the expected and recorded calls in step and stops at the first problem, so it reports at
// most one. Notes and '~' lines of the expected file are skipped. Recorded calls that a '~'
// pattern allows are passed over unless they match the current expected line. Example: expected
// [A, ~B] and recorded [B, A, B]. B is passed over, A matches at r=1, and the last B is passed
// over after the loop, so there is no problem.
void compareMovie(const std::vector<std::string>& expected, const std::vector<std::string>& recorded,
                  std::vector<std::string>& problems) {
  const auto isFloatingCall = floatingCalls(expected);
  std::size_t e = 0;
  std::size_t r = 0;
  for (; e < expected.size(); ++e) {
    if (isNote(expected[e]) || isFloating(expected[e])) continue;
    while (r < recorded.size() && isFloatingCall(recorded[r]) && !movieValueMatches(expected[e], recorded[r])) ++r;
    // Only floating calls were left, or nothing was, so this expected line and every line after it
    // are missing.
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
// Calls that the old file's '~' lines let come at any point stay out: a busy machine's slower load
// would otherwise make them expected.
std::vector<std::string> updatedMovie(const std::vector<std::string>& old, const std::vector<std::string>& recorded) {
  // Each old line is searched for in at most 400 recorded calls past the current position. A line
  // farther away counts as dropped, so one vanished line cannot swallow the rest of the recording.
  constexpr std::size_t LookAhead = 400;
  // Example: old [X, Y] and recorded [X, N, Y]. X is found at 0 and r becomes 1. Y is found at 2,
  // so N is written first, then Y's old text, and the result is [X, N, Y].
  const auto isFloatingCall = floatingCalls(old);
  auto keep = [&](const std::string& call) { return !isFloatingCall(call); };
  std::vector<std::string> result;
  std::size_t r = 0;
  for (const std::string& line : old) {
    if (isNote(line) || isFloating(line)) {
      result.push_back(line);
      continue;
    }
    std::size_t found = r;
    while (found < recorded.size() && found < r + LookAhead && !movieValueMatches(line, recorded[found])) ++found;
    // r stays where it was, so the next old line searches from the same place.
    if (found == recorded.size() || found == r + LookAhead) continue;  // no longer recorded
    // The recorded calls passed over are new calls and go in as recorded. Calls a '~' line allows
    // are dropped.
    for (; r < found; ++r)
      if (keep(recorded[r])) result.push_back(recorded[r]);
    // The old line is written rather than the recorded call, so its "<any>" placeholders survive
    // the update.
    result.push_back(line);
    ++r;
  }
  // Calls after the last matched old line are appended, again without floating ones.
  for (; r < recorded.size(); ++r)
    if (keep(recorded[r])) result.push_back(recorded[r]);
  return result;
}

// Each non-empty expected line must appear as a whole output line, in order but not necessarily
// adjacent. Only the first missing line is reported. The search appends "\n", so an output line
// counts only when it ends in a newline.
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
    // The next expected line is searched only past this line's newline.
    from = at + line.size() + 1;
  }
}

std::string trimmed(const std::string& text) {
  // Spaces, tabs and carriage returns are stripped at both ends; a line of only those becomes
  // empty.
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// rfind from position 0 can only match at the start, so this tests a prefix without scanning the
// whole text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// One line of NAME.expect, read.
struct Claim {
  // Seen: the event in some frame of the range. EveryFrame: in each frame of it. Never: in none.
  // Text: some sent text in the range contains the substring. NeverText: no sent text in any frame
  // contains it. AtEnd: a quantity of the final summary. Output: some output line contains the
  // substring. Stream: the event's runs are collapsed in the movie; it always holds.
  enum class Kind { Seen, EveryFrame, Never, Text, NeverText, AtEnd, Output, Stream };
  Kind kind = Kind::Never;
  long from = 0;  // the frames of Seen, EveryFrame, Never and Text, both included
  long to = 0;
  std::string event;  // call, invoke, variable or image
  // For calls, the method name. For the other events, the whole path or its last dotted segments.
  std::string name;
  // Set only when the claim line gave a JSON array; it is compared with matches, so "<any>" works
  // in it.
  std::optional<nlohmann::json> args;
  std::string text;       // the substring, or the at-the-end quantity
  std::string relation;   // at the end: >=, <= or =
  // The number the at-the-end quantity is compared with.
  double value = 0;
  // The 1-based line in the .expect file and its trimmed text, both used in failure messages.
  std::size_t lineNumber = 0;
  std::string line;
};

// The end of a JSON array starting at `from` (one past its closing bracket), npos when it is not closed.
std::size_t arrayEnd(const std::string& text, std::size_t from) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string::npos;
}

// True when only blanks or a '#' note follow.
bool isTrailingNote(const std::string& rest) {
  const std::string t = trimmed(rest);
  return t.empty() || t[0] == '#';
}

// "KIND NAME [ARGS] [# note]"; an error text when it does not read.
std::string readEvent(const std::string& text, Claim& claim) {
  std::istringstream in(text);
  in >> claim.event >> claim.name;
  if (claim.event != "call" && claim.event != "invoke" && claim.event != "variable" && claim.event != "image")
    return "expected call, invoke, variable or image";
  // A name starting with '#' or '[' means the name was left out and a note or the arguments came
  // next.
  if (claim.name.empty() || claim.name[0] == '#' || claim.name[0] == '[') return "no name";
  std::string rest;
  // The rest of the line after the name: the optional arguments and note.
  std::getline(in, rest);
  rest = trimmed(rest);
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t end = arrayEnd(rest, 0);
    if (end == std::string::npos) return "the arguments are no JSON array";
    // Parsing without exceptions yields a discarded value on bad JSON; arrayEnd only checked the
    // brackets.
    auto args = nlohmann::json::parse(rest.substr(0, end), nullptr, false);
    if (args.is_discarded()) return "the arguments are no JSON array";
    claim.args = args;
    rest = rest.substr(end);
  }
  return isTrailingNote(rest) ? "" : "unexpected \"" + trimmed(rest) + "\"";
}

// The open end used by "after frame F" and by a claim over the whole run.
constexpr long LastFrame = std::numeric_limits<long>::max();

// "by frame F", "after frame F", "between frames F and G" or, where `whole` allows, nothing (the
// whole run) into the claim's frames; an error text when it does not read.
std::string readFrames(const std::string& text, Claim& claim, bool whole) {
  std::istringstream in(text);
  std::string first, second, word;
  in >> first >> second;
  if (first.empty() && whole) {
    claim.from = 0;
    claim.to = LastFrame;
    return "";
  }
  bool read = false;
  if (first == "by" && second == "frame") {
    claim.from = 0;
    read = static_cast<bool>(in >> claim.to);
  } else if (first == "after" && second == "frame") {
    claim.to = LastFrame;
    read = static_cast<bool>(in >> claim.from);
  } else if (first == "between" && second == "frames") {
    // All three reads must succeed and the word between the numbers must be "and".
    read = in >> claim.from >> word >> claim.to && word == "and";
  }
  // The final read must fail at the end of the text; any word left over makes the phrase
  // unreadable.
  if (!read || !(in >> word).fail()) return "cannot read the frames";
  return claim.to < claim.from ? "the frames run backwards" : "";
}

// An error text when the line is no claim.
std::string readClaim(const std::string& line, Claim& claim) {
  // The head is everything before the first ':', so the body may itself contain colons. "never
  // text" is tested before the "never " prefix, so its words are not read as frames.
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return "no ':'";
  const std::string head = trimmed(line.substr(0, colon));
  const std::string body = line.substr(colon + 1);
  using Kind = Claim::Kind;
  std::string error;
  if (head == "never text") {
    claim.kind = Kind::NeverText;
  } else if (head == "at the end") {
    claim.kind = Kind::AtEnd;
  } else if (head == "output") {
    claim.kind = Kind::Output;
  } else if (head == "stream") {
    claim.kind = Kind::Stream;
  } else if (startsWith(head, "text ")) {
    claim.kind = Kind::Text;
    // Drops "text " and reads the frame phrase that follows.
    error = readFrames(head.substr(5), claim, false);
  } else if (startsWith(head, "every frame ")) {
    claim.kind = Kind::EveryFrame;
    // Drops "every frame ", leaving "between frames F and G" for readFrames.
    error = startsWith(head, "every frame between ") ? readFrames(head.substr(12), claim, false)
                                                     : "expected every frame between frames F and G";
  } else if (head == "never" || startsWith(head, "never ")) {
    claim.kind = Kind::Never;
    // "never" alone leaves an empty phrase, which readFrames takes as the whole run.
    error = readFrames(head.substr(5), claim, true);
  } else if (startsWith(head, "by ") || startsWith(head, "after ") || startsWith(head, "between ")) {
    claim.kind = Kind::Seen;
    // For Seen the head is itself the frame phrase, as in "by frame 300: call startGame".
    error = readFrames(head, claim, false);
  } else {
    return "unknown claim \"" + head + "\"";
  }
  if (!error.empty()) return error;
  switch (claim.kind) {
    case Kind::NeverText:
    case Kind::Text:
    case Kind::Output:
      claim.text = trimmed(body);
      return claim.text.empty() ? "no text" : "";
    case Kind::AtEnd: {
      std::istringstream in(body);
      std::string rest;
      in >> claim.text >> claim.relation >> claim.value;
      if (in.fail()) return "expected QUANTITY RELATION VALUE";
      std::getline(in, rest);
      // Day and money take >= or <=; crew only takes =.
      const bool known = (claim.text == "day" || claim.text == "money") ? claim.relation == ">=" || claim.relation == "<="
                         : claim.text == "crew"                        ? claim.relation == "="
                                                                       : false;
      if (!known) return "expected day or money with >= or <=, or crew with =";
      return isTrailingNote(rest) ? "" : "unexpected \"" + trimmed(rest) + "\"";
    }
    case Kind::Stream: {
      std::string error = readEvent(body, claim);
      // A stream names an event to collapse; it takes no frames and no arguments.
      return error.empty() && claim.args ? "a stream takes no arguments" : error;
    }
    default:
      return readEvent(body, claim);
  }
}

// A recorded line parsed for claims. frame stays 0 when the line has no numeric "frame", so such a
// line falls in every range that starts at 0.
struct RecordedLine {
  long frame = 0;
  nlohmann::json json;
};

// The "kind" must equal the claim's event. Calls then match "method" exactly, and the other events
// match "path" whole or by its trailing dotted segments: name "label" matches "hud.label" but not
// "hudlabel". With arguments given, the line needs "args" that match them.
bool eventMatches(const Claim& claim, const nlohmann::json& line) {
  if (!line.is_object() || line.value("kind", "") != claim.event) return false;
  if (claim.event == "call") {
    if (line.value("method", "") != claim.name) return false;
  } else {
    const std::string path = line.value("path", "");
    if (path != claim.name && !(path.size() > claim.name.size() && path.ends_with("." + claim.name))) return false;
  }
  return !claim.args || (line.contains("args") && matches(*claim.args, line["args"]));
}

// Gathers every string under a "text" key at any depth of nested objects and arrays, in document
// order.
void collectTexts(const nlohmann::json& value, std::vector<std::string>& texts) {
  if (value.is_object()) {
    if (value.contains("text") && value["text"].is_string()) texts.push_back(value["text"].get<std::string>());
    for (const auto& item : value) collectTexts(item, texts);
  } else if (value.is_array()) {
    for (const auto& item : value) collectTexts(item, texts);
  }
}

// The texts the game sent to the interface in one recorded line.
std::vector<std::string> sentTexts(const nlohmann::json& line) {
  std::vector<std::string> texts;
  const std::string kind = line.value("kind", "");
  if ((kind == "invoke" || kind == "variable") && line.contains("args")) collectTexts(line["args"], texts);
  return texts;
}

// One entry per recorded line, in recording order. Unparseable lines stay as discarded JSON, which
// matches no event.
std::vector<RecordedLine> parseRecorded(const std::vector<std::string>& recorded) {
  std::vector<RecordedLine> lines;
  lines.reserve(recorded.size());
  for (const std::string& text : recorded) {
    RecordedLine line;
    line.json = nlohmann::json::parse(text, nullptr, false);
    if (line.json.is_object() && line.json.contains("frame") && line.json["frame"].is_number())
      line.frame = line.json["frame"].get<long>();
    lines.push_back(std::move(line));
  }
  return lines;
}

// The launcher's summary of the game running at the end (RunSummary.h), the last one printed.
std::optional<double> endQuantity(const std::string& output, const std::string& quantity) {
  std::optional<double> value;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (quantity == "day" && startsWith(line, "Game day ")) {
      // Nine characters is the length of "Game day ", so the number after it is read: "Game day
      // 12" gives 12.
      value = std::strtod(line.c_str() + 9, nullptr);
    } else if (quantity == "money" && startsWith(line, "Money: ")) {
      std::string digits;
      for (char c : line.substr(7))
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') digits += c;
        else if (c != ',') break;
      value = std::strtod(digits.c_str(), nullptr);
    } else if (quantity == "crew" && startsWith(line, "Crew: ")) {
      value = startsWith(line, "Crew: none") ? 0.0 : std::strtod(line.c_str() + 6, nullptr);
    } else if (startsWith(line, "No game was running when the run ended.")) {
      value.reset();
    }
  }
  return value;
}

// Default stream formatting with six significant digits: 1234567 prints as 1.23457e+06.
std::string formatNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Why the claim fails on the run, empty when it holds.
std::string claimFailure(const Claim& claim, const std::vector<RecordedLine>& recorded, const std::string& output) {
  using Kind = Claim::Kind;
  // The first matching line in recording order whose frame lies in [from, to].
  auto firstMatch = [&](long from, long to) -> const RecordedLine* {
    for (const RecordedLine& line : recorded)
      if (line.frame >= from && line.frame <= to && eventMatches(claim, line.json)) return &line;
    return nullptr;
  };
  switch (claim.kind) {
    case Kind::Seen: {
      // On failure the message gives the frames in which the event did come. Example: "by frame
      // 100" with the event recorded at frames 140 and 180 gives "recorded only from frame 140 to
      // frame 180".
      if (firstMatch(claim.from, claim.to)) return "";
      const RecordedLine* first = firstMatch(0, LastFrame);
      if (!first) return "never recorded";
      long last = first->frame;
      for (const RecordedLine& line : recorded)
        if (eventMatches(claim, line.json)) last = std::max(last, line.frame);
      return "recorded only from frame " + std::to_string(first->frame) + " to frame " + std::to_string(last);
    }
    case Kind::EveryFrame: {
      // Frames in the range that hold the event. The first frame missing from them is reported:
      // for frames 10 to 12 with the event at 10 and 12, it is "not recorded in frame 11 (recorded
      // in 2 of the 3 frames)".
      std::set<long> frames;
      for (const RecordedLine& line : recorded)
        if (line.frame >= claim.from && line.frame <= claim.to && eventMatches(claim, line.json)) frames.insert(line.frame);
      for (long frame = claim.from; frame <= claim.to; ++frame)
        if (!frames.count(frame))
          return "not recorded in frame " + std::to_string(frame) + " (recorded in " + std::to_string(frames.size()) +
                 " of the " + std::to_string(claim.to - claim.from + 1) + " frames)";
      return "";
    }
    case Kind::Never: {
      // The first offending line is reported with its full JSON.
      const RecordedLine* line = firstMatch(claim.from, claim.to);
      return line ? "recorded at frame " + std::to_string(line->frame) + ": " + line->json.dump() : "";
    }
    case Kind::NeverText:
    case Kind::Text: {
      const bool never = claim.kind == Kind::NeverText;
      for (const RecordedLine& line : recorded) {
        // Text looks only at lines in its frames; NeverText looks at every line.
        if (!never && (line.frame < claim.from || line.frame > claim.to)) continue;
        for (const std::string& text : sentTexts(line.json)) {
          // One sent text containing the substring settles both kinds: Text holds, and NeverText
          // fails on that text.
          if (text.find(claim.text) == std::string::npos) continue;
          if (!never) return "";
          return "sent at frame " + std::to_string(line.frame) + ": \"" + text + "\"";
        }
      }
      return never ? "" : "no text sent in those frames contains it";
    }
    case Kind::AtEnd: {
      const std::optional<double> value = endQuantity(output, claim.text);
      if (!value) return "no game was running at the end";
      // Crew uses exact equality on the parsed double.
      const bool holds = claim.relation == ">="   ? *value >= claim.value
                         : claim.relation == "<=" ? *value <= claim.value
                                                  : *value == claim.value;
      return holds ? "" : "the run ended with " + claim.text + " " + formatNumber(*value);
    }
    case Kind::Output: {
      // Any line of the whole output counts; frames play no part here.
      std::istringstream lines(output);
      for (std::string line; std::getline(lines, line);)
        if (line.find(claim.text) != std::string::npos) return "";
      return "no output line contains it";
    }
    case Kind::Stream:
      // A stream only shapes the movie, so it never fails.
      return "";
  }
  return "";
}

std::vector<Claim> readClaims(const std::vector<std::string>& lines, const std::string& file,
                              std::vector<std::string>& problems) {
  std::vector<Claim> claims;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Lines are trimmed before the note test, so indented '#' lines are notes too. A line that
    // does not read is reported with its 1-based number and dropped, and the other claims are
    // still kept.
    const std::string line = trimmed(lines[i]);
    if (isNote(line)) continue;
    Claim claim;
    const std::string error = readClaim(line, claim);
    claim.lineNumber = i + 1;
    claim.line = line;
    if (error.empty()) claims.push_back(std::move(claim));
    else problems.push_back(file + " line " + std::to_string(i + 1) + " is no claim (" + error + "): " + line);
  }
  return claims;
}

// The recorded lines with each declared stream's runs over consecutive frames as one line each, at
// the place of the run's first call.
std::vector<std::string> withStreamsCollapsed(const std::vector<Claim>& claims, const std::vector<std::string>& recorded) {
  // Each recorded line is tested against the streams in order, and the first stream it matches
  // takes it. open holds at most one run per stream. A matching call at most one frame after the
  // run's "until" extends it: its args replace the run's, "calls" is counted up and "until" moves
  // on. Example: a stream's calls at frames 5, 6, 7 and 9 become two lines, one with calls 3 and
  // until 7 at the place of frame 5, and one with calls 1 and until 9.
  std::vector<const Claim*> streams;
  for (const Claim& claim : claims)
    if (claim.kind == Claim::Kind::Stream) streams.push_back(&claim);
  if (streams.empty()) return recorded;
  struct Run {
    std::size_t at = 0;
    nlohmann::json line;
  };
  std::vector<std::optional<Run>> open(streams.size());
  std::vector<std::string> result;
  // The run's slot was reserved when the run opened; it is filled here with the run's first call
  // plus its counts.
  auto close = [&](std::optional<Run>& run) {
    if (!run) return;
    result[run->at] = run->line.dump();
    run.reset();
  };
  for (const std::string& text : recorded) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    std::size_t s = 0;
    while (s < streams.size() && !eventMatches(*streams[s], json)) ++s;
    if (s == streams.size()) {
      result.push_back(text);
      continue;
    }
    const long frame = json.value("frame", 0L);
    std::optional<Run>& run = open[s];
    if (run && frame - run->line["until"].get<long>() <= 1) {
      run->line["args"] = json.value("args", nlohmann::json::array());
      run->line["calls"] = run->line["calls"].get<long>() + 1;
      run->line["until"] = frame;
      continue;
    }
    close(run);
    run = Run{result.size(), json};
    run->line["calls"] = 1;
    run->line["until"] = frame;
    // Reserves the slot so later lines keep their order relative to the run's first call.
    result.emplace_back();
  }
  // Runs still open at the end are written into their slots.
  for (std::optional<Run>& run : open) close(run);
  return result;
}

void checkReadClaims(const std::vector<Claim>& claims, const std::string& file, const std::vector<std::string>& recorded,
                     const std::string& output, std::vector<std::string>& problems) {
  // The recording is parsed once for all claims. Each failure is reported as "claim FILE:LINE
  // fails, REASON: CLAIM".
  const std::vector<RecordedLine> lines = parseRecorded(recorded);
  for (const Claim& claim : claims) {
    const std::string failure = claimFailure(claim, lines, output);
    if (!failure.empty())
      problems.push_back("claim " + file + ":" + std::to_string(claim.lineNumber) + " fails, " + failure + ": " +
                         claim.line);
  }
}

}  // namespace

void checkClaims(const std::vector<std::string>& claimLines, const std::string& file,
                 const std::vector<std::string>& recorded, const std::string& output,
                 std::vector<std::string>& problems) {
  // Claim lines that do not read are added to problems before any claim failures.
  checkReadClaims(readClaims(claimLines, file, problems), file, recorded, output, problems);
}

std::vector<std::string> withStreamsCollapsed(const std::vector<std::string>& claimLines,
                                              const std::vector<std::string>& recorded) {
  std::vector<std::string> unread;
  // Here claim lines that do not read are only set aside, in unread.
  return withStreamsCollapsed(readClaims(claimLines, "", unread), recorded);
}

// The names of the .script files in the folder, without extension, sorted. The error code keeps a
// missing folder from throwing, and an empty list results.
std::vector<std::string> scenarioNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
// Visits the object first, then its "children" recursively, depth first.
void walkScene(const nlohmann::json& object, const std::function<void(const nlohmann::json&)>& visit) {
  visit(object);
  if (object.contains("children"))
    for (const auto& child : object["children"]) walkScene(child, visit);
}
}  // namespace

// Each check line reads "KIND KEY ...". count KEY N counts objects with the key; shown KEY N
// counts those with a non-zero mask; mask KEY N VALUE counts those with exactly that mask; scaled
// KEY N MIN counts those whose first scaling component is at least MIN. component NAME N [except
// KEY] counts NAME in every object's components, skipping the object with that key. near A B D
// needs the first objects keyed A and B within distance D.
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
      // Example: "ship*" matches "ship" and "shipA" but not "shi". A lone "*" matches every object
      // with a non-empty key.
      return !a.empty() && a.back() == '*' ? key.compare(0, a.size() - 1, a, 0, a.size() - 1) == 0 && !key.empty()
                                           : key == a;
    };
    // "all" in place of N: as many as carry the key.
    const auto readCount = [&] {
      std::string n;
      in >> n;
      // With "all", "shown ship* all" demands that every object matching ship* has a non-zero
      // mask.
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
      // Base 0 lets the mask be written in decimal, hex ("0x10") or octal.
      const unsigned long mask = std::stoul(value, nullptr, 0);
      each([&](const nlohmann::json& o) {
        if (keyMatches(o) && o.contains("mask") && o["mask"].get<unsigned long>() == mask) ++actual;
      });
    } else if (kind == "scaled") {
      double minimum = 0;
      expected = readCount();
      in >> minimum;
      each([&](const nlohmann::json& o) {
        // Objects without "scaling" count as scale 1.0.
        const double scale = o.contains("scaling") ? o["scaling"][0].get<double>() : 1.0;
        if (keyMatches(o) && scale >= minimum) ++actual;
      });
    } else if (kind == "component") {
      in >> expected >> word >> b;
      each([&](const nlohmann::json& o) {
        if (!o.contains("components") || (word == "except" && keyOf(o) == b)) return;
        // In a component check, a is the component's name, not an object key.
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
      // The squared distance over three position components is compared with D squared, so no root
      // is needed unless the check fails.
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
  // A side that does not parse matches nothing, not even an identical line.
  return !expected.is_discarded() && !recorded.is_discarded() && matches(expected, recorded);
}

namespace {

// Relative to the home path: the save slot that the run reads from and leaves its game in.
const char* const kSlotFile = "remote/saveslot0.sav";

// A game as the next scenario starts from it: a new game draws its id, which nothing it plays reads.
std::string comparableStart(const std::string& bytes) {
  OrvantaPB::Game game;
  if (!Quill::QuillBase::RecordFile::parse(game, bytes.data(), bytes.size())) return "unreadable save";
  game.clear_game_id();
  std::string out;
  game.SerializeToString(&out);
  return ComparableSave(out);
}

// The save the run ended with is where NAME.next's scenario starts: written in update mode,
// otherwise compared, so a chapter never starts from a game its earlier chapter no longer plays to.
void handOn(const std::string& folder, const std::string& name, const std::string& home, bool update,
            std::vector<std::string>& problems) {
  const std::string declared = folder + "/" + name + ".next";
  if (!std::filesystem::exists(declared)) return;
  const std::vector<std::string> lines = readLines(declared);
  const std::string next = lines.empty() ? std::string() : trimmed(lines.front());
  if (next.empty()) {
    problems.push_back(name + ".next names no scenario");
    return;
  }
  const std::string ended = home + kSlotFile;
  if (!std::filesystem::exists(ended)) {
    problems.push_back("the run left no save in slot 0 for " + next);
    return;
  }
  const std::string target = folder + "/" + next + ".save";
  const bool same =
      std::filesystem::exists(target) && comparableStart(readFile(ended)) == comparableStart(readFile(target));
  // The same game is not written again: a new game's id alone would change the file.
  if (update) {
    if (!same) std::filesystem::copy_file(ended, target, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  if (!same)
    problems.push_back(next + ".save is not the game this run ends with: record " + name + ", then " + next);
}

}  // namespace

ScenarioResult runScenario(const std::string& folder, const std::string& name) {
  ScenarioResult result;
  const std::string base = folder + "/" + name;
  TestHome home;
  // A scenario that goes on from an earlier one continues the game that one left in slot 0.
  if (std::filesystem::exists(base + ".save")) {
    // copy_file needs the slot's directory to exist before the save can go into it.
    std::filesystem::create_directories(home.path() + "remote");
    std::filesystem::copy_file(base + ".save", home.path() + kSlotFile);
  }
  const std::string record = home.path() + "movie.jsonl";
  // The scene is dumped only when a .scene file asks for checks.
  const bool sceneChecks = std::filesystem::exists(base + ".scene");
  const std::string sceneDump = home.path() + "scene.json";
  // Debug lines on: the text database reports the texts it did not find on them. Freed memory is
  // scribbled over, so that a use after free crashes the run rather than read what was there.
  // The summary closes the output: claims about the end read it.
  ProgramResult run =
      runCommand("MALLOC_PERTURB_=165 ORVANTA_DEBUG_LOG=1 " + shellQuote(std::string(ORVANTA_BIN_DIR) + "/orvanta") + " --script " +
                 shellQuote(base + ".script") + " --movie-log " + shellQuote(record) + " --fixed-step 0.016 --data " +
                 shellQuote(ORVANTA_DATA_DIR) + " --summary" +
                 (sceneChecks ? " --scene-dump " + shellQuote(sceneDump) : std::string()));
  result.exitCode = run.exitCode;
  // The stored output loses the home path. The missing-data scan below reads the raw output, line
  // by line.
  result.output = withoutHome(run.output, home.path());
  if (run.exitCode != 0) result.problems.push_back("the launcher exited with " + std::to_string(run.exitCode));
  // A set reports each missing data name once, in sorted order.
  std::set<std::string> missing;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (std::optional<std::string> name = missingDataIn(line)) missing.insert(*name);
  for (const std::string& name : missing)
    result.problems.push_back("the game asked for data that is not shipped: " + name);

  std::vector<std::string> recorded;
  // Recorded lines lose the home path too, so movies and claims do not depend on where the run
  // lived.
  for (const std::string& line : readLines(record)) recorded.push_back(withoutHome(line, home.path()));
  std::vector<std::string> claimLines;
  if (std::filesystem::exists(base + ".expect")) claimLines = readLines(base + ".expect");
  std::vector<std::string> failedClaims;
  // Unreadable claim lines land in failedClaims with the failed claims, so they also block an
  // update.
  const std::vector<Claim> claims = readClaims(claimLines, name + ".expect", failedClaims);
  // A recording keeps whatever the game did: without claims a scenario shows nothing.
  if (claims.empty()) failedClaims.push_back("no claims in " + name + ".expect beside the script");
  // Claims are checked on the full recording, before streams are collapsed, so every single call
  // is visible to them.
  checkReadClaims(claims, name + ".expect", recorded, result.output, failedClaims);
  recorded = withStreamsCollapsed(claims, recorded);
  const char* update = std::getenv("ORVANTA_UPDATE_SCENARIOS");
  // Only the exact value "1" turns on update mode.
  const bool updating = update && std::string(update) == "1";
  handOn(folder, name, home.path(), updating && failedClaims.empty(), result.problems);
  if (updating) {
    // A run that breaks its claims writes no movie; the old one stays as it was.
    if (!failedClaims.empty()) {
      result.problems.push_back(name + ".movie not written: the run breaks " + std::to_string(failedClaims.size()) +
                                " line(s) of " + name + ".expect");
    } else {
      std::vector<std::string> old;
      if (std::filesystem::exists(base + ".movie")) old = readLines(base + ".movie");
      std::string text;
      for (const std::string& line : updatedMovie(old, recorded)) text += line + "\n";
      writeFile(base + ".movie", text);
    }
  } else if (!std::filesystem::exists(base + ".movie")) {
    // Scene checks alone are enough for a scenario without a movie.
    if (!sceneChecks) result.problems.push_back("no " + name + ".movie beside the script");
  } else {
    compareMovie(readLines(base + ".movie"), recorded, result.problems);
  }
  // Claim problems follow those of the launcher, missing data, the save hand-on and the movie.
  result.problems.insert(result.problems.end(), failedClaims.begin(), failedClaims.end());
  if (std::filesystem::exists(base + ".output"))
    compareOutput(readLines(base + ".output"), result.output, result.problems);
  if (sceneChecks) compareScene(readLines(base + ".scene"), readFile(sceneDump), result.problems);
  return result;
}

}  // namespace OrvantaTest
