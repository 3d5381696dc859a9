// Game code logs through one path: the framework log, which lands in the engine log.
#include "framework/QuillLog.h"
#include "framework/RecordFile.h"

#include "Platform/engine/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Quill::QuillBase;

namespace {

struct SinkCapture {
  std::vector<std::pair<int, std::string>> lines;
  // Stores each line with its level as the sink receives it.
  void take(int level, const char* text) { lines.emplace_back(level, text); }
};

}  // namespace

TEST(QuillLog, ReachesTheEngineLogAtTheMatchingLevel) {
  OrvantaTest::LogCapture engine;
  quillLog(LogLevel::Info, "info %d", 1);
  quillLog(LogLevel::Warning, "warning %s", "two");
  quillLog(LogLevel::Error, "error");
  // Debug lines reach the engine log at Info level, and only in builds without NDEBUG.
  quillLog(LogLevel::Debug, "debug");
  std::vector<std::pair<hkvLog::Level, std::string>> expected = {
      {hkvLog::Level::Info, "info 1"}, {hkvLog::Level::Warning, "warning two"}, {hkvLog::Level::Error, "error"}};
#ifndef NDEBUG
  expected.emplace_back(hkvLog::Level::Info, "debug");
#endif
  EXPECT_EQ(engine.lines, expected);
}

TEST(QuillLog, SinkTakesTheLinesInsteadUntilCleared) {
  OrvantaTest::LogCapture engine;
  SinkCapture sink;
  // While a sink is set it takes every line, Debug included, and the engine log gets none. The
  // empty callback below hands lines back to the engine log.
  setLogSink(LogSink::bind<&SinkCapture::take>(&sink));
  quillLog(LogLevel::Debug, "captured %d", 7);
  setLogSink({});
  quillLog(LogLevel::Error, "back in the engine log");
  // The sink receives the framework's own level values, not the engine's.
  EXPECT_EQ(sink.lines, (std::vector<std::pair<int, std::string>>{{LogLevel::Debug, "captured 7"}}));
  EXPECT_EQ(engine.lines,
            (std::vector<std::pair<hkvLog::Level, std::string>>{{hkvLog::Level::Error, "back in the engine log"}}));
}

TEST(QuillLog, RecordProblemsReachTheEngineLogWithoutARecordSink) {
  OrvantaTest::LogCapture engine;
  std::vector<std::uint8_t> bytes;
  // The missing file makes the read fail and log exactly one Error line, the same text the result
  // carries as its reason.
  RecordResult result = RecordFile::readBytes("/nonexistent/orvanta/record.sav", bytes);
  ASSERT_FALSE(result.ok);
  ASSERT_EQ(engine.lines.size(), 1u);
  EXPECT_EQ(engine.lines[0].first, hkvLog::Level::Error);
  EXPECT_EQ(engine.lines[0].second, result.reason);
}
