#include "support/ShippedTexts.h"

#include "host/UISync.h"

#include "framework/LocaDatabase.h"

#include <cstdint>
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

}  // namespace OrvantaTest
