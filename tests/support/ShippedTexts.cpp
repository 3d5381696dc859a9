#include "support/ShippedTexts.h"

#include "host/UISync.h"

#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"

#include "Platform/engine/Log.h"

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
  auto* texts = new LocaDatabase(image.data(), static_cast<std::uint32_t>(image.size()));
  texts->setLanguage(Quill::QuillBase::Language::English);
  Quill::Farlane::UISync::mRegistry.locaDatabase = texts;
  return true;
}

MissingTexts::MissingTexts() {
  using Quill::QuillBase::LogSink;
  Quill::QuillBase::setLogSink(LogSink::bind<&MissingTexts::take>(this));
}

MissingTexts::~MissingTexts() { Quill::QuillBase::setLogSink({}); }

void MissingTexts::take(int level, const char* text) {
  int id = 0;
  if (std::sscanf(text, "No text for id %d", &id) == 1 || std::strcmp(text, "Text id 0 asked for") == 0) {
    ids.insert(id);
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
