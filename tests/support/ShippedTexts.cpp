#include "support/ShippedTexts.h"

#include "host/UISync.h"

#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace OrvantaTest {

std::vector<char> shippedLocadb() {
  std::ifstream in(ORVANTA_DATA_DIR "/locadb", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool installShippedTexts() {
  const std::vector<char> image = shippedLocadb();
  if (image.empty()) return false;
  using Quill::QuillBase::LocaDatabase;
  // The registry owns the texts: the ones an earlier install left go.
  Quill::Farlane::UISync::DestroyUISync(Quill::Farlane::UISyncType::LocaDatabase);
  auto* texts = new LocaDatabase(image.data(), static_cast<std::uint32_t>(image.size()));
  texts->setLanguage(Quill::QuillBase::Language::English);
  Quill::Farlane::UISync::mRegistry.locaDatabase = texts;
  return true;
}

namespace {

// Where each kind of missing data is reported: the start of the name in the line, the text that
// ends it (empty: the end of the line), and the kind it is reported as.
struct MissingLine {
  const char* before;
  const char* after;
  const char* kind;
};
constexpr MissingLine MissingLines[] = {
    {"No text for id ", " ", "text"},                        // the text database
    {"No text for identifier ", " ", "text"},                // the text database, by name
    {"Sound event \"", "\" not in project", "sound event"},  // the sound plug-in
    {"Missing FMOD Event: ", "", "sound event"},             // the game's one-shot sounds
    {"Sequence ", "", "sequence"},                           // the animation components
    {"Prefab ", " not found", "prefab"},                     // the engine's prefab loader
};

}  // namespace

std::optional<std::string> missingDataIn(const std::string& logLine) {
  for (const MissingLine& kind : MissingLines) {
    const std::size_t at = logLine.find(kind.before);
    if (at == std::string::npos) continue;
    const std::size_t from = at + std::strlen(kind.before);
    const std::size_t to = *kind.after ? logLine.find(kind.after, from) : logLine.size();
    if (to == std::string::npos) continue;
    std::string name = logLine.substr(from, to - from);
    if (std::strcmp(kind.kind, "sequence") == 0) {
      // "Sequence NAME not in model MODEL"
      const std::size_t split = name.find(" not in model ");
      if (split == std::string::npos) continue;
      name = name.substr(0, split) + " of " + name.substr(split + std::strlen(" not in model "));
    }
    return std::string(kind.kind) + " " + name;
  }
  return std::nullopt;
}

MissingTexts::MissingTexts() : mPrevious(hkvLog::GetListener()) {
  using Quill::QuillBase::LogSink;
  Quill::QuillBase::setLogSink(LogSink::bind<&MissingTexts::take>(this));
  hkvLog::SetListener([this](hkvLog::Level level, const std::string& line) {
    takeEngineLine(line);
    if (mPrevious) mPrevious(level, line);
  });
}

MissingTexts::~MissingTexts() {
  Quill::QuillBase::setLogSink({});
  hkvLog::SetListener(mPrevious);
}

std::string MissingTexts::report() const {
  std::lock_guard lock(mMutex);
  std::string text;
  for (const std::string& name : data) text += name + "\n";
  return text;
}

void MissingTexts::clear() {
  std::lock_guard lock(mMutex);
  ids.clear();
  data.clear();
}

void MissingTexts::takeEngineLine(const std::string& line) {
  if (std::optional<std::string> name = missingDataIn(line)) {
    std::lock_guard lock(mMutex);
    data.insert(*name);
  }
}

void MissingTexts::take(int level, const char* text) {
  int id = 0;
  if (std::sscanf(text, "No text for id %d", &id) == 1 || std::strcmp(text, "Text id 0 asked for") == 0) {
    std::lock_guard lock(mMutex);
    ids.insert(id);
    if (id != 0) data.insert("text " + std::to_string(id));
    return;
  }
  if (std::strncmp(text, "No text for identifier ", 23) == 0) {
    takeEngineLine(text);
    return;
  }
  using Quill::QuillBase::LogLevel;
  switch (level) {
    case LogLevel::Warning: hkvLog::Warning("%s", text); break;
    case LogLevel::Error: hkvLog::Error("%s", text); break;
    case LogLevel::Info: hkvLog::Info("%s", text); break;
    default: break;  // debug lines stay out, as in a release build
  }
}

}  // namespace OrvantaTest
