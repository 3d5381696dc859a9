#pragma once
// Every stored record (save slot, profile, options) is exactly one serialised message: no header,
// length prefix, checksum or compression. All writers and readers of those files go through here so
// that a record is either stored and read whole or refused with a reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace google::protobuf {
class MessageLite;
}

namespace Quill::QuillBase {

struct RecordResult {
  bool ok = false;
  // Empty on success; otherwise what went wrong, naming the record type. Also written to the log.
  std::string reason;

  static RecordResult Success() { return {true, {}}; }
  static RecordResult Failure(std::string reason) { return {false, std::move(reason)}; }
  explicit operator bool() const { return ok; }
};

class RecordFile {
public:
  // Input limit of every stored record (the limit older library releases enforced themselves);
  // records above the warning size still load but are reported.
  static constexpr std::size_t MaxRecordBytes = 64u * 1024u * 1024u;
  static constexpr std::size_t WarnRecordBytes = 32u * 1024u * 1024u;

  // Encodes the record into a buffer of exactly its encoded size. A record with a required field
  // unset is refused: it could be written but never read back, and would replace a readable file.
  static RecordResult serialize(const google::protobuf::MessageLite& record,
                                std::vector<std::uint8_t>& bytes);
  // Parses exactly `size` bytes. On failure the record is cleared, so nothing of a damaged record
  // can be used by mistake.
  static RecordResult parse(google::protobuf::MessageLite& record, const void* data, std::size_t size);

  // serialize, then one write of the whole buffer, replacing the file.
  static RecordResult writeFile(const std::string& path, const google::protobuf::MessageLite& record);
  // Reads the whole file (which must deliver exactly its size) and parses it.
  static RecordResult readFile(const std::string& path, google::protobuf::MessageLite& record);
  // Reads a whole file into memory; used by readFile and by callers that keep the raw bytes.
  static RecordResult readBytes(const std::string& path, std::vector<std::uint8_t>& bytes);
};

// Receives every record problem as one line. Null (the default) writes it through the framework
// log into the engine log. Tests and fuzzers use it to capture or silence the lines.
using RecordLogSink = void (*)(const std::string& text);
void setRecordLogSink(RecordLogSink sink);

// Checks once that the record code and the protobuf library it runs with belong together (a mismatch
// stops the program). A second call does nothing.
void registerRecordLibrary();
// Releases the protobuf library's global data; called once at application shut-down, after which no
// record may be created or used. A second call does nothing.
void shutdownRecordLibrary();

}  // namespace Quill::QuillBase
