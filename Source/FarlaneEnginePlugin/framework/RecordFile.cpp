#include "framework/RecordFile.h"

#include "framework/QuillLog.h"

#include <google/protobuf/message_lite.h>
#include <google/protobuf/stubs/common.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quill::QuillBase {

namespace {

RecordLogSink gLogSink = nullptr;

// The single place record problems are reported.
void logRecordProblem(const std::string& text, LogLevel::Enum level = LogLevel::Error) {
  if (gLogSink)
    gLogSink(text);
  else
    quillLog(level, "%s", text.c_str());
}

RecordResult fail(const std::string& what) {
  logRecordProblem(what);
  return RecordResult::Failure(what);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// `origin` names where the bytes came from, for the reason only.
RecordResult parseFrom(google::protobuf::MessageLite& record, const void* data, std::size_t size,
                       const std::string& origin) {
  const std::string type = record.GetTypeName() + origin;
  if (size > RecordFile::MaxRecordBytes) {
    record.Clear();
    return fail(type + ": " + std::to_string(size) + " bytes exceed the record limit");
  }
  if (size > RecordFile::WarnRecordBytes)
    logRecordProblem(type + ": unusually large record of " + std::to_string(size) + " bytes", LogLevel::Warning);
  if (size > 0 && data == nullptr) {
    record.Clear();
    return fail(type + ": no data");
  }
  // Parsed in two steps only to tell a damaged record from an incomplete one in the reason.
  if (!record.ParsePartialFromArray(data, static_cast<int>(size))) {
    record.Clear();
    return fail(type + ": malformed or truncated data");
  }
  if (!record.IsInitialized()) {
    record.Clear();
    return fail(type + ": a required field is missing");
  }
  return RecordResult::Success();
}

bool gRegistered = false;
bool gShutDown = false;

}  // namespace

RecordResult RecordFile::serialize(const google::protobuf::MessageLite& record,
                                   std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const std::string type = record.GetTypeName();
  if (!record.IsInitialized()) return fail(type + ": not stored, a required field is unset");
  const std::size_t size = record.ByteSizeLong();
  if (size > MaxRecordBytes)
    return fail(type + ": not stored, " + std::to_string(size) + " bytes exceed the record limit");
  bytes.resize(size);
  // ByteSizeLong above cached every sub-message size, which the serialisation relies on.
  const std::uint8_t* end = record.SerializeWithCachedSizesToArray(bytes.data());
  if (static_cast<std::size_t>(end - bytes.data()) != size) {
    bytes.clear();
    return fail(type + ": serialisation failed");
  }
  return RecordResult::Success();
}

RecordResult RecordFile::parse(google::protobuf::MessageLite& record, const void* data, std::size_t size) {
  return parseFrom(record, data, size, std::string());
}

RecordResult RecordFile::writeFile(const std::string& path, const google::protobuf::MessageLite& record) {
  std::vector<std::uint8_t> bytes;
  RecordResult result = serialize(record, bytes);
  if (!result) return result;
  // The record goes to a temporary file first and replaces the old one only when complete, so a
  // full disk or a crash never leaves a half-written save in place of a good one.
  // Made afresh, never through a link: whatever stands at the temporary name (left by a kill, or
  // a link planted to write elsewhere) is removed first.
  const std::string temporary = path + ".tmp";
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temporary.c_str(), flags, 0644);
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) fd = ::open(temporary.c_str(), flags, 0644);
  FileHandle file(fd >= 0 ? ::fdopen(fd, "wb") : nullptr);
  if (!file) {
    const int why = errno;
    if (fd >= 0) ::close(fd);
    return fail(record.GetTypeName() + ": cannot create \"" + temporary + "\": " + std::strerror(why));
  }
  errno = 0;
  const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file.get());
  int why = written == bytes.size() ? 0 : errno;
  const bool flushed = std::fflush(file.get()) == 0 && ::fsync(::fileno(file.get())) == 0;
  if (!flushed && why == 0) why = errno;
  const bool closed = std::fclose(file.release()) == 0;
  if (!closed && why == 0) why = errno;
  if (written != bytes.size() || !flushed || !closed) {
    std::remove(temporary.c_str());
    return fail(record.GetTypeName() + ": writing \"" + path + "\" failed after " + std::to_string(written) +
                " of " + std::to_string(bytes.size()) + " bytes: " + std::strerror(why ? why : EIO));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    std::remove(temporary.c_str());
    return fail(record.GetTypeName() + ": cannot replace \"" + path + "\": " + std::strerror(renameError));
  }
  return RecordResult::Success();
}

RecordResult RecordFile::readBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // A folder opens like a file here and then reads as nothing: name it for what it is.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return fail("\"" + path + "\" is a folder, not a file");
  // Opened without waiting, so a pipe or device in the file's place is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("cannot open \"" + path + "\": " + std::strerror(errno));
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail("\"" + path + "\" is not a plain file");
  }
  FileHandle file(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    return fail("cannot open \"" + path + "\": " + std::strerror(errno));
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return fail("cannot size \"" + path + "\"");
  const long end = std::ftell(file.get());
  if (end < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return fail("cannot size \"" + path + "\"");
  const auto size = static_cast<std::size_t>(end);
  if (size > MaxRecordBytes)
    return fail("\"" + path + "\" has " + std::to_string(size) + " bytes, above the record limit");
  bytes.resize(size);
  const std::size_t got = size == 0 ? 0 : std::fread(bytes.data(), 1, size, file.get());
  // The file must deliver exactly the size it reported: a short read or a file still growing is
  // not a whole record.
  if (got != size || std::fgetc(file.get()) != EOF) {
    bytes.clear();
    return fail("reading \"" + path + "\" delivered " + std::to_string(got) + " of " + std::to_string(size) +
                " bytes");
  }
  return RecordResult::Success();
}

RecordResult RecordFile::readFile(const std::string& path, google::protobuf::MessageLite& record) {
  std::vector<std::uint8_t> bytes;
  RecordResult result = readBytes(path, bytes);
  if (!result) {
    record.Clear();
    return result;
  }
  return parseFrom(record, bytes.data(), bytes.size(), " in \"" + path + "\"");
}

void setRecordLogSink(RecordLogSink sink) { gLogSink = sink; }

void registerRecordLibrary() {
  if (gRegistered) return;
  gRegistered = true;
  GOOGLE_PROTOBUF_VERIFY_VERSION;
}

void shutdownRecordLibrary() {
  if (gShutDown) return;
  gShutDown = true;
  google::protobuf::ShutdownProtobufLibrary();
}

}  // namespace Quill::QuillBase
