// A 2 MB save slot fetched over loopback HTTPS on a worker thread, as the synchronisation does.
#include "online/QuillHttpsTasks.h"

#include "LoopbackBackend.h"
#include "Platform/engine/Log.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

namespace {

void BM_DownloadTwoMegabyteSlot(benchmark::State& state) {
  curl_global_init(CURL_GLOBAL_ALL);
  hkvLog::SetListener([](hkvLog::Level, const std::string&) {});
  OrvantaTools::LoopbackBackend backend;
  std::string save(2u * 1024u * 1024u, '\0');
  // A varying byte pattern instead of 2 MB of zero bytes.
  for (std::size_t i = 0; i < save.size(); ++i) save[i] = static_cast<char>(i * 2654435761u >> 24);
  backend.putFile("slot", save);
  VThreadManager threads(1);
  Quill::Farlane::QuillHttpsDownloadTask download;
  download.limits.caFile = backend.caFile();
  for (auto _ : state) {
    download.url = backend.issueDownloadUrl("slot");
    // With one worker thread, the task runs there while this thread waits, which is why the
    // benchmark is registered with UseRealTime.
    threads.ScheduleTask(&download, 4);
    threads.WaitForTask(&download);
    // A failed download or a body of the wrong size marks the run as an error instead of reporting
    // a time.
    if (!download.succeeded() || download.data.size != save.size()) state.SkipWithError("download failed");
  }
  hkvLog::SetListener(nullptr);
}
BENCHMARK(BM_DownloadTwoMegabyteSlot)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
