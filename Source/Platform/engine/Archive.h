/*
 * Each value is appended as its raw in-memory bytes, so an archive reads back correctly only on a
 * machine with the same byte order and float layout. get copies the bytes out in the same
 * sequence, and once the archive has failed it keeps failing.
 */
#pragma once
// A component archive in memory: values written in order, read back in the same order.
// Reading past the end yields zeros and marks the archive as failed.

#include "Platform/engine/VString.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class VArchive {
public:
  VArchive() = default;  // for writing
  explicit VArchive(std::vector<std::uint8_t> data) : mData(std::move(data)), mLoading(true) {}

  bool IsLoading() const { return mLoading; }
  bool IsSaving() const { return !mLoading; }
  bool Failed() const { return mFailed; }
  const std::vector<std::uint8_t>& Data() const { return mData; }

  VArchive& operator<<(std::uint8_t v) { return put(&v, 1); }
  VArchive& operator<<(std::uint32_t v) { return put(&v, sizeof v); }
  VArchive& operator<<(float v) { return put(&v, sizeof v); }
  // Length (32-bit) and bytes.
  VArchive& operator<<(const std::string& v) {
    *this << static_cast<std::uint32_t>(v.size());
    return put(v.data(), v.size());
  }

  VArchive& operator>>(std::uint8_t& v) { return get(&v, 1); }
  VArchive& operator>>(std::uint32_t& v) { return get(&v, sizeof v); }
  VArchive& operator>>(float& v) { return get(&v, sizeof v); }
  VArchive& operator>>(VString& v) {
    std::uint32_t size = 0;
    *this >> size;
    // mRead never exceeds mData.size(), so the subtraction cannot wrap. A count larger than the
    // bytes left, or an earlier failure, fails the archive and clears the string without consuming
    // anything.
    if (mFailed || size > mData.size() - mRead) {
      mFailed = true;
      v.clear();
      return *this;
    }
    v.assign(reinterpret_cast<const char*>(mData.data() + mRead), size);
    mRead += size;
    return *this;
  }

private:
  VArchive& put(const void* p, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(p);
    mData.insert(mData.end(), bytes, bytes + n);
    return *this;
  }
  VArchive& get(void* p, std::size_t n) {
    // After a failure every later read zero-fills its target, so a caller can read a whole record
    // and check Failed once at the end.
    if (mFailed || n > mData.size() - mRead) {
      mFailed = true;
      std::memset(p, 0, n);
      return *this;
    }
    std::memcpy(p, mData.data() + mRead, n);
    mRead += n;
    return *this;
  }

  std::vector<std::uint8_t> mData;
  std::size_t mRead = 0;
  bool mLoading = false;
  bool mFailed = false;
};
