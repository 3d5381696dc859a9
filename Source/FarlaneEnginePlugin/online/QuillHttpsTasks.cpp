/*
 * Runs one HTTPS transfer of a save file with libcurl, each Run creating a fresh easy handle and
 * releasing it on return. Both Run methods first clear their results, then apply the shared
 * options (HTTPS only, no redirects, peer and host checks, timeouts), transfer, and read the HTTP
 * status. Success needs both a CURLE_OK result and a 2xx status. The upload streams its buffer
 * through read and seek callbacks that track their position in mSent. The download appends through
 * writeData, which sets mOversize so Run can report the size cap. The success flag is set under a
 * mutex because the main thread polls it.
 */
#include "online/QuillHttpsTasks.h"

#include "Platform/engine/Log.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace Quill::Farlane {

namespace {

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// Accepts 2xx only, so a 3xx reply (never followed here) fails just as a 404 or 500 does.
bool isSuccessStatus(long status) { return status >= 200 && status < 300; }

}  // namespace

bool QuillHttpsTransferTask::succeeded() const {
  // The worker thread sets this flag while the main thread may be reading it.
  std::lock_guard<std::mutex> lock(mLock);
  return mSucceeded;
}

void QuillHttpsTransferTask::setSucceeded(bool value) {
  std::lock_guard<std::mutex> lock(mLock);
  mSucceeded = value;
}

// Takes void* so the header needs no libcurl include; both Run methods call it before setting
// their own options.
void QuillHttpsTransferTask::applyCommonOptions(void* handle) const {
  CURL* curl = static_cast<CURL*>(handle);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // One-time URLs come from the network: nothing but HTTPS, and no following them elsewhere.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes libcurl check that the certificate names the URL's host.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caFile.empty()) {
    // Only the configured authority: a certificate the system would trust is not enough.
    curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
    // Clearing the certificate directory leaves caFile as the only source of trust.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
  // Stops libcurl from raising signals for its timeouts, which is needed when it runs on a worker
  // thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
  // Caps the whole transfer at totalTimeoutSeconds (300 by default), however fast it is going.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
}

void QuillHttpsUploadTask::Run(VManagedThread*) {
  // Cleared first so a rerun reports nothing left over from the previous run; a failed init logs
  // HTTP 0.
  setSucceeded(false);
  mHttpStatus = 0;
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) {
    mResult = CURLE_FAILED_INIT;
  } else if (data.size > limits.maxBytes) {
    mResult = CURLE_FILESIZE_EXCEEDED;
  } else {
    std::unique_ptr<curl_mime, MimeDeleter> form(curl_mime_init(curl.get()));
    curl_mimepart* part = curl_mime_addpart(form.get());
    curl_mime_name(part, formFieldName.c_str());
    curl_mime_filename(part, fileName.c_str());
    curl_mime_type(part, contentType.c_str());
    // The buffer outlives the transfer, so the part need not copy it.
    curl_mime_data_cb(
        part, static_cast<curl_off_t>(data.size),
        [](char* out, size_t size, size_t count, void* arg) -> size_t {
          auto* self = static_cast<QuillHttpsUploadTask*>(arg);
          const std::size_t left = self->data.size - self->mSent;
          const std::size_t n = std::min(left, size * count);
          if (n > 0) std::memcpy(out, self->data.data + self->mSent, n);
          self->mSent += n;
          return n;
        },
        [](void* arg, curl_off_t offset, int origin) -> int {
          auto* self = static_cast<QuillHttpsUploadTask*>(arg);
          if (origin != SEEK_SET || offset < 0 || offset > static_cast<curl_off_t>(self->data.size))
            return CURL_SEEKFUNC_CANTSEEK;
          self->mSent = static_cast<std::size_t>(offset);
          return CURL_SEEKFUNC_OK;
        },
        nullptr, this);
    // Reset after the part is set up and before perform, so the read callback starts at byte 0.
    mSent = 0;
    applyCommonOptions(curl.get());
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
    // The storage's reply says nothing the game needs; without this libcurl prints it.
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION,
                     +[](char*, size_t size, size_t count, void*) -> size_t { return size * count; });
    mResult = curl_easy_perform(curl.get());
    // This stays 0 when no reply arrived, for example after a connect timeout.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &mHttpStatus);
  }
  hkvLog::Info("UploadTask curl result: %i (HTTP %ld)", mResult, mHttpStatus);
  setSucceeded(mResult == CURLE_OK && isSuccessStatus(mHttpStatus));
  data.reset();
}

void QuillHttpsDownloadTask::Run(VManagedThread*) {
  setSucceeded(false);
  mHttpStatus = 0;
  mOversize = false;
  data.reset();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) {
    mResult = CURLE_FAILED_INIT;
  } else {
    applyCommonOptions(curl.get());
    // libcurl refuses a body whose announced length exceeds the cap before receiving it; writeData
    // guards bodies that announce no length.
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &QuillHttpsDownloadTask::writeData);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, this);
    mResult = curl_easy_perform(curl.get());
    // writeData's refusal makes libcurl report a write error; this reports it as the size cap
    // instead.
    if (mOversize) mResult = CURLE_FILESIZE_EXCEEDED;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &mHttpStatus);
  }
  hkvLog::Info("DownloadTask curl result: %i (HTTP %ld)", mResult, mHttpStatus);
  // An empty 2xx body fails too, so a 204 reply yields no save.
  const bool ok = mResult == CURLE_OK && isSuccessStatus(mHttpStatus) && data.size > 0;
  // An error page or a cut-off body must never be taken for a save.
  if (!ok) data.reset();
  setSucceeded(ok);
}

std::size_t QuillHttpsDownloadTask::writeData(char* bytes, std::size_t size, std::size_t count,
                                              void* taskPointer) {
  auto* task = static_cast<QuillHttpsDownloadTask*>(taskPointer);
  QuillBase::ByteBuffer& buffer = task->data;
  const std::size_t n = size * count;
  // buffer.size never exceeds maxBytes, so the subtraction cannot wrap. For example, with a cap of
  // 100 and 90 bytes held, a 16-byte chunk is refused.
  if (n > task->limits.maxBytes - buffer.size) {
    task->mOversize = true;
    return 0;
  }
  // After the check above this is at most maxBytes, so narrowing it to 32 bits below loses
  // nothing.
  const std::uint64_t needed = std::uint64_t{buffer.size} + n;
  // A body the buffer cannot hold is refused like an oversize one, never written past its end.
  if (needed > buffer.capacity && !buffer.reserve(needed)) {
    task->mOversize = true;
    return 0;
  }
  // size*count may be 0, and the copy is skipped then.
  if (n > 0) std::memcpy(buffer.data + buffer.size, bytes, n);
  buffer.size = static_cast<std::uint32_t>(needed);
  return n;
}

}  // namespace Quill::Farlane
