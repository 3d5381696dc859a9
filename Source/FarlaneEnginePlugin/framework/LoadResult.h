#pragma once
// The answer of a load from a saved record: either it loaded, or the record was refused and the
// reason says why (for the log). A refused record leaves its target as it was.

#include <string>
#include <utility>

namespace Quill::QuillBase {

class [[nodiscard]] LoadResult {
public:
  static LoadResult loaded() { return LoadResult(); }
  static LoadResult refused(std::string reason) {
    LoadResult result;
    result.mReason = reason.empty() ? std::string("refused") : std::move(reason);
    return result;
  }

  bool ok() const { return mReason.empty(); }
  explicit operator bool() const { return ok(); }
  const std::string& reason() const { return mReason; }

private:
  std::string mReason;
};

}  // namespace Quill::QuillBase
