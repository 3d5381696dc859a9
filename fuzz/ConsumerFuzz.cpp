// Feeds arbitrary bytes to the game code that consumes outside data after it was read: the options
// and profile records, the save-slot summary, the text database image and the launcher's script.
// Built once per consumer (FUZZ_CONSUME_*); the sanitizers and the invariants below are the oracle.

#include "framework/LocaDatabase.h"
#include "framework/QuillLog.h"
#include "framework/RecordFile.h"

#if defined(FUZZ_CONSUME_OPTIONS)
#include "OptionsSave.pb.h"
#include "host/OptionsManager.h"
#include "Platform/engine/Vision.h"
#elif defined(FUZZ_CONSUME_PROFILE) || defined(FUZZ_CONSUME_SLOT)
#include "online/PlayerProfileImpl.h"
#include "Platform/storefront/Storefront.h"
#elif defined(FUZZ_CONSUME_SCRIPT)
#include "HeadlessScript.h"
#elif defined(FUZZ_CONSUME_FINANCELOG)
#include "framework/Statistics.h"
#include "framework/TransactionType.h"

#include <sqlite3.h>
#endif

#include "Platform/engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
void quietRecords(const std::string&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Quill::QuillBase::setRecordLogSink(&quietRecords);
  Quill::QuillBase::setLogSink(Quill::QuillBase::LogSink([](void*, int, const char*) {}, nullptr));
#if defined(FUZZ_CONSUME_OPTIONS)
  Vision::Video.Init();
#elif defined(FUZZ_CONSUME_PROFILE) || defined(FUZZ_CONSUME_SLOT)
  // A private storage folder per run: the stand-in storefront keeps its files there.
  static std::string home = std::filesystem::temp_directory_path().string() + "/orvanta-fuzz-" + std::to_string(::getpid());
  std::filesystem::create_directories(home);
  setenv("ORVANTA_HOME", home.c_str(), 1);
  if (!SteamAPI_Init()) std::abort();
  // Each run writes, reads and replaces the files it feeds: in memory, the run is the consumers'
  // work rather than the file system's.
  SteamRemoteStorage()->SetInMemory(true);
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if defined(FUZZ_CONSUME_OPTIONS)
  OrvantaOptions::Options message;
  if (!Quill::QuillBase::RecordFile::parse(message, data, size)) return 0;
  Quill::Farlane::OptionsManager options;
  options.apply(message);
  // Whatever the file said, what would be written back is a setting the game can mean.
  const OrvantaOptions::Options back = options.toMessage();
  const auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
  if (!unit(back.gamma()) || !unit(back.effects_volume()) || !unit(back.music_volume())) __builtin_trap();
  if (!options.acceptsLanguage(static_cast<int>(back.language()))) __builtin_trap();
#elif defined(FUZZ_CONSUME_PROFILE)
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  storage->FileWrite(Quill::Farlane::PlayerProfileImpl::ProfileFileName, data, static_cast<std::int32_t>(size));
  Quill::Farlane::PlayerProfileImpl* profile = Quill::Farlane::PlayerProfileImpl::CreatePlayerProfile();
  if (profile->loadProfile()) {
    for (int t = -1; t <= Quill::Farlane::PlayerProfileImpl::TutorialCount; ++t) profile->isTutorialShown(t);
    for (int a = -1; a <= Quill::Farlane::PlayerProfileImpl::AchievementCount; ++a) profile->isAchievementUnlocked(a);
  }
  Quill::Farlane::PlayerProfileImpl::DestroyPlayerProfile();  // saves it again
#elif defined(FUZZ_CONSUME_SLOT)
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  const std::string name = Quill::Farlane::PlayerProfileImpl::SlotFileName(2);
  storage->FileWrite(name.c_str(), data, static_cast<std::int32_t>(size));
  Quill::Farlane::PlayerProfileImpl* profile = Quill::Farlane::PlayerProfileImpl::CreatePlayerProfile();
  const Quill::Farlane::SaveSlotInfo info = profile->getSaveSlotInfo(2);
  // A summary read from a slot is one of the states a file can be in, never a comparison result.
  using Status = Quill::Farlane::SaveSlotStatus;
  if (info.status != Status::Loadable && info.status != Status::Unreadable && info.status != Status::Outdated &&
      info.status != Status::Newer)
    __builtin_trap();
  Quill::Farlane::PlayerProfileImpl::DestroyPlayerProfile();
#elif defined(FUZZ_CONSUME_LOCADB)
  Quill::QuillBase::LocaDatabase loca(data, size);
  if (loca.isOpen()) {
    for (int language = 0; language <= Quill::QuillBase::Language::Count; ++language) {
      loca.setLanguage(language);
      loca.getLanguageName(language);
      for (int id : {0, 1, 268, 3259, 9999, -1}) loca.getLocalizedString(id);
      loca.getLocalizedString("GREETING");
    }
  }
#elif defined(FUZZ_CONSUME_SCRIPT)
  std::vector<Quill::Farlane::ScriptEntry> entries;
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!Quill::Farlane::parseScript(text, "fuzz.script", entries, error)) {
    // A script error quotes a short excerpt only, whatever the input held (an escaped byte takes
    // four characters, so the bound is on the excerpt, not on the raw word).
    if (error.size() > 1000) __builtin_trap();
  }
#elif defined(FUZZ_CONSUME_FINANCELOG)
  // A save's finance log on its own: whatever the image holds, a log either loads into the game's
  // own schema or is refused with a reason; a loaded one answers its sums and takes new rows.
  Quill::FarlaneBase::StatisticsContext context;
  Quill::FarlaneBase::Statistics log;
  log.attach(context);
  std::string reason;
  if (!log.loadImage(data, size, &reason)) {
    if (reason.empty() || log.isOpen()) __builtin_trap();
    return 0;
  }
  sqlite3_stmt* schema = log.database.prepareStatement("SELECT COUNT(*) FROM sqlite_master WHERE type NOT IN ('table', 'index')");
  if (!schema || sqlite3_step(schema) != SQLITE_ROW || sqlite3_column_int(schema, 0) != 0) __builtin_trap();
  sqlite3_finalize(schema);
  using Quill::FarlaneBase::TransactionType;
  log.getIncome(0.0, 99999.0, TransactionType::AllTypes);
  log.getExpenses(0.0, 99999.0, TransactionType::Trade);
  log.getBalanceUntil(50.0);
  log.getMaximumBalance();
  log.getMinimumBalance();
  if (log.insertStatement == nullptr) __builtin_trap();
#else
#error "define the consumer to fuzz"
#endif
  return 0;
}
