#pragma once
// Save files travel to and from the backend's file storage over HTTPS on an engine worker thread.
// The main thread fills a task's inputs while it is not running, schedules it and polls its engine
// state; only a fully received, in-bounds 2xx reply counts as success, otherwise nothing is kept.

#include "Platform/engine/Threads.h"
#include "framework/ByteBuffer.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace Quill::Farlane {

// The checks both transfers run with. The peer's certificate and host name are always verified.
struct HttpsTransferLimits {
  // Trusted authorities (PEM); empty: the system's.
  std::string caFile;
  long connectTimeoutMs = 10000;
  // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds is given up.
  long lowSpeedBytesPerSecond = 64;
  long lowSpeedSeconds = 15;
  long totalTimeoutSeconds = 300;
  std::uint32_t maxBytes = 32u * 1024u * 1024u;
};

class QuillHttpsTransferTask : public VThreadedTask {
public:
  std::string url;
  HttpsTransferLimits limits;

  // Read by the main thread once the task state is finished.
  bool succeeded() const;
  int curlResult() const { return mResult; }
  long httpStatus() const { return mHttpStatus; }

protected:
  void setSucceeded(bool value);
  // Sets the options every transfer shares on a fresh easy handle.
  void applyCommonOptions(void* curl) const;

  int mResult = 0;
  long mHttpStatus = 0;

private:
  mutable std::mutex mLock;
  bool mSucceeded = false;
};

class QuillHttpsUploadTask : public QuillHttpsTransferTask {
public:
  std::string formFieldName;
  std::string fileName;
  std::string contentType;
  QuillBase::ByteBuffer data;

  // Posts data as a multipart form with one part; the data buffer is freed afterwards, whatever
  // the result.
  void Run(VManagedThread* thread) override;

private:
  std::size_t mSent = 0;
};

class QuillHttpsDownloadTask : public QuillHttpsTransferTask {
public:
  QuillBase::ByteBuffer data;

  // Fetches url into data; on any failure data is left empty.
  void Run(VManagedThread* thread) override;

  // libcurl's write callback; refuses (returns 0) once the task's size cap would be passed.
  static std::size_t writeData(char* bytes, std::size_t size, std::size_t count, void* task);

private:
  bool mOversize = false;
};

}  // namespace Quill::Farlane
