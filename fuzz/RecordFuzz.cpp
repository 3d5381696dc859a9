// Parses arbitrary bytes as one stored record, the way every reader of a save slot, the profile or
// the options file does. Anything accepted must store again and read back to the same bytes.

#include "framework/RecordFile.h"

#if defined(FUZZ_RECORD_GAME)
#include "orvanta.pb.h"
using FuzzedRecord = OrvantaPB::Game;
#elif defined(FUZZ_RECORD_PROFILE)
#include "PlayerprofileSave.pb.h"
using FuzzedRecord = OrvantaPB::PlayerProfile;
#elif defined(FUZZ_RECORD_OPTIONS)
#include "OptionsSave.pb.h"
using FuzzedRecord = OrvantaOptions::Options;
#else
#error "define the record to fuzz"
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Quill::QuillBase::RecordFile;

namespace {
void quiet(const std::string&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Quill::QuillBase::setRecordLogSink(&quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedRecord record;
  if (!RecordFile::parse(record, data, size)) {
    // A refused record keeps nothing.
    if (record.ByteSizeLong() != 0) __builtin_trap();
    return 0;
  }
  std::vector<std::uint8_t> first, second;
  if (!RecordFile::serialize(record, first)) __builtin_trap();
  FuzzedRecord again;
  if (!RecordFile::parse(again, first.data(), first.size())) __builtin_trap();
  if (!RecordFile::serialize(again, second) || first != second) __builtin_trap();
  return 0;
}
