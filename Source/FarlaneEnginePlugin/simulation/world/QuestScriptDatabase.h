#pragma once
// The fixed list of quest scripts the game knows: the regular quests that bulletin boards offer,
// the campaign with its six chapters, and the epic quest. Each entry pairs an id with the path of
// its script and the loader that turns the entry into a quest.

#include "framework/NoneValue.h"
#include "framework/Signal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

class Quest;
struct LuaBaseContext;
struct QuestScriptEntry;

// Builds the quest of an entry with a seed and a context; null when the script cannot be loaded.
// The context's start system is filled in when it was none.
using QuestLoader =
    QuillBase::Delegate<std::unique_ptr<Quest> (*)(const QuestScriptEntry*, std::uint32_t, LuaBaseContext*)>;

struct QuestScriptEntry {
  std::int32_t id = QuillBase::None;
  std::string scriptPath;
  QuestLoader loader;

  std::unique_ptr<Quest> create(std::uint32_t seed, LuaBaseContext& context) const;
};

class QuestScriptDatabase {
public:
  static constexpr std::int32_t CampaignId = 77777;
  static constexpr std::int32_t EpicId = 99999;
  static constexpr std::int32_t FirstChapterId = 110000;

  QuestScriptDatabase() = default;

  // The standard list, every entry with the given loader.
  void fill(QuestLoader loader);
  void addRegularScript(const std::string& path, QuestLoader loader);
  void addChapterScript(const std::string& path, QuestLoader loader);
  // The script becomes the only regular entry (id 0).
  void replaceRegularScripts(const std::string& path, QuestLoader loader);
  // The first chapter, else the first regular entry whose path holds the text; never the
  // campaign or the epic entry.
  const QuestScriptEntry* findByPath(const char* text) const;
  // Any entry by its id (regular, chapter, campaign or epic); null when none has it.
  const QuestScriptEntry* findById(std::int32_t id) const;

  const std::vector<QuestScriptEntry>& regular() const { return mRegularEntries; }
  const std::vector<QuestScriptEntry>& chapters() const { return mChapterEntries; }
  const QuestScriptEntry& campaign() const { return mCampaignEntry; }
  const QuestScriptEntry& epic() const { return mEpicEntry[0]; }

private:
  QuestScriptEntry mCampaignEntry;
  QuestScriptEntry mEpicEntry[1];
  std::vector<QuestScriptEntry> mRegularEntries;
  std::vector<QuestScriptEntry> mChapterEntries;
};

}  // namespace Quill::FarlaneBase
