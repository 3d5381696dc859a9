#pragma once
// Collects the record problem lines while alive, so tests can check them and keep the output quiet.

#include "framework/RecordFile.h"

#include <string>
#include <vector>

class RecordLogCapture {
public:
  RecordLogCapture() {
    lines().clear();
    Quill::QuillBase::setRecordLogSink(&RecordLogCapture::collect);
  }
  ~RecordLogCapture() { Quill::QuillBase::setRecordLogSink(nullptr); }
  RecordLogCapture(const RecordLogCapture&) = delete;
  RecordLogCapture& operator=(const RecordLogCapture&) = delete;

  static std::vector<std::string>& lines() {
    static std::vector<std::string> collected;
    return collected;
  }

private:
  static void collect(const std::string& text) { lines().push_back(text); }
};
