/*
 * Builds the table of quest scripts and answers lookups into it. fill appends the regular scripts
 * in the order listed, each taking its position as its id, then sets the campaign entry, appends
 * the chapters from FirstChapterId upward and sets the epic entry, all with one loader. fill never
 * clears, so a second call adds regular ids from 63 and chapter ids from 110006. Lookups return
 * pointers into the entry vectors, and a later add can move those entries.
 */
#include "simulation/world/QuestScriptDatabase.h"

#include "simulation/world/Quest.h"

#include <cstring>

namespace Quill::FarlaneBase {

namespace {

// A regular entry's id is its position here; saved quests and the campaign's chapters name their
// scripts by it.
// clang-format off
// script path                                                      id
constexpr const char* kRegularScripts[] = {
  "scripts/quests/deliveries/blackflu.lua",  // 0
  "scripts/quests/deliveries/energyharvest.lua",  // 1
  "scripts/quests/smuggle/evilit.lua",  // 2
  "scripts/quests/deliveries/fastfoodchaos.lua",  // 3
  "scripts/quests/deliveries/fourleafclover.lua",  // 4
  "scripts/quests/smuggle/holygrail.lua",  // 5
  "scripts/quests/smuggle/magicgum.lua",  // 6
  "scripts/quests/deliveries/pizzarecipe.lua",  // 7
  "scripts/quests/deliveries/safetyatwork.lua",  // 8
  "scripts/quests/deliveries/smokyaffairs.lua",  // 9
  "scripts/quests/deliveries/superglue.lua",  // 10
  "scripts/quests/deliveries/whatawaste.lua",  // 11
  "scripts/quests/fight/alienatingcliches.lua",  // 12
  "scripts/quests/fight/bloodyfanatism.lua",  // 13
  "scripts/quests/fight/crazyzeltob.lua",  // 14
  "scripts/quests/fight/excessivefandom.lua",  // 15
  "scripts/quests/fight/fatalflatrate.lua",  // 16
  "scripts/quests/fight/retrothief.lua",  // 17
  "scripts/quests/fight/terrorizedtribes.lua",  // 18
  "scripts/quests/fight/wrongtrack.lua",  // 19
  "scripts/quests/passengers/bacheloretteparty.lua",  // 20
  "scripts/quests/passengers/colorfuliq.lua",  // 21
  "scripts/quests/passengers/freedomoffreshness.lua",  // 22
  "scripts/quests/passengers/gamescom3014.lua",  // 23
  "scripts/quests/passengers/incapablehelmsman.lua",  // 24
  "scripts/quests/passengers/lovesoutthere.lua",  // 25
  "scripts/quests/passengers/pickytaskforce.lua",  // 26
  "scripts/quests/passengers/rudeawakening.lua",  // 27
  "scripts/quests/passengers/shoplift.lua",  // 28
  "scripts/quests/passengers/smartaleck.lua",  // 29
  "scripts/quests/passengers/winterscoming.lua",  // 30
  "scripts/quests/smuggle/naughtygirl.lua",  // 31
  "scripts/quests/deliveries/newbuildings.lua",  // 32
  "scripts/quests/deliveries/onfire.lua",  // 33
  "scripts/quests/smuggle/pablosart.lua",  // 34
  "scripts/quests/smuggle/hackergroup.lua",  // 35
  "scripts/quests/smuggle/huntedoutlaw.lua",  // 36
  "scripts/quests/deliveries/baconplant.lua",  // 37
  "scripts/quests/deliveries/rollercoasters.lua",  // 38
  "scripts/quests/passengers/multipassengera2b.lua",  // 39
  "scripts/quests/fight/multizeltobgangs.lua",  // 40
  "scripts/quests/fight/multidefendstation.lua",  // 41
  "scripts/quests/fight/multiheadhunting.lua",  // 42
  "scripts/quests/fight/phantomhaunt.lua",  // 43
  "scripts/quests/fight/specialsquad.lua",  // 44
  "scripts/quests/smuggle/crowbar.lua",  // 45
  "scripts/quests/smuggle/endangeredspecies.lua",  // 46
  "scripts/quests/smuggle/gas.lua",  // 47
  "scripts/quests/smuggle/multismuggleab.lua",  // 48
  "scripts/quests/smuggle/giveawaysympathy.lua",  // 49
  "scripts/quests/passengers/doomedplanet.lua",  // 50
  "scripts/quests/passengers/multipassengerabcde.lua",  // 51
  "scripts/quests/deliveries/farmersnightmare.lua",  // 52
  "scripts/quests/deliveries/fashionfair.lua",  // 53
  "scripts/quests/deliveries/ghostgold.lua",  // 54
  "scripts/quests/deliveries/hardwarerequired.lua",  // 55
  "scripts/quests/deliveries/humanitariansupplies.lua",  // 56
  "scripts/quests/deliveries/malt.lua",  // 57
  "scripts/quests/deliveries/multideliverya.lua",  // 58
  "scripts/quests/deliveries/multideliveryabcd.lua",  // 59
  "scripts/quests/deliveries/overhauldue.lua",  // 60
  "scripts/quests/deliveries/promisedland.lua",  // 61
  "scripts/quests/deliveries/thinkersdelights.lua",  // 62
};
// clang-format on

constexpr const char* kCampaignScript = "scripts/quests/campaign/campaign.lua";
// A chapter's id is FirstChapterId plus its position here: campaign1 gets 110000 and campaign6
// gets 110005.
constexpr const char* kChapterScripts[] = {
    "scripts/quests/campaign/campaign1.lua", "scripts/quests/campaign/campaign2.lua",
    "scripts/quests/campaign/campaign3.lua", "scripts/quests/campaign/campaign4.lua",
    "scripts/quests/campaign/campaign5.lua", "scripts/quests/campaign/campaign6.lua",
};
constexpr const char* kEpicScript = "scripts/quests/epic/eq_dangerfreaks.lua";

// Plain substring match that returns the first hit in vector order. An empty text matches the
// first entry, and "deliveries/" returns regular entry 0.
const QuestScriptEntry* findContaining(const std::vector<QuestScriptEntry>& entries, const char* text) {
  for (const QuestScriptEntry& entry : entries) {
    if (entry.scriptPath.find(text) != std::string::npos) return &entry;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Quest> QuestScriptEntry::create(std::uint32_t seed, LuaBaseContext& context) const {
  // Passes the entry itself, so the loader can read its id and path. The result is whatever the
  // loader returns, null included.
  return loader(this, seed, &context);
}

void QuestScriptDatabase::fill(QuestLoader loader) {
  // Regular scripts come first, so their ids are their positions in kRegularScripts.
  for (const char* path : kRegularScripts) addRegularScript(path, loader);
  // The campaign and epic entries are assigned rather than appended, so refilling overwrites them
  // instead of adding copies.
  mCampaignEntry = {CampaignId, kCampaignScript, loader};
  for (const char* path : kChapterScripts) addChapterScript(path, loader);
  mEpicEntry[0] = {EpicId, kEpicScript, loader};
}

void QuestScriptDatabase::addRegularScript(const std::string& path, QuestLoader loader) {
  // The id is the list's size before the push, so ids equal positions as long as entries are only
  // appended or the list is cleared.
  mRegularEntries.push_back({static_cast<std::int32_t>(mRegularEntries.size()), path, loader});
}

void QuestScriptDatabase::replaceRegularScripts(const std::string& path, QuestLoader loader) {
  // Clearing resets the count, so the new script gets id 0; pointers from earlier lookups no
  // longer refer to entries in the list.
  mRegularEntries.clear();
  addRegularScript(path, loader);
}

void QuestScriptDatabase::addChapterScript(const std::string& path, QuestLoader loader) {
  // Same scheme as regular ids, offset by FirstChapterId: the seventh chapter added would get
  // 110006.
  mChapterEntries.push_back({FirstChapterId + static_cast<std::int32_t>(mChapterEntries.size()), path, loader});
}

const QuestScriptEntry* QuestScriptDatabase::findByPath(const char* text) const {
  // A null text finds nothing rather than reaching the substring search.
  if (!text) return nullptr;
  // Chapters are searched first, so a text that matches both a chapter path and a regular path
  // returns the chapter.
  if (const QuestScriptEntry* chapter = findContaining(mChapterEntries, text)) return chapter;
  return findContaining(mRegularEntries, text);
}

const QuestScriptEntry* QuestScriptDatabase::findById(std::int32_t id) const {
  // The fixed entries are returned only once their id has been stored, by fill or otherwise; until
  // then the lookup gives null.
  if (id == CampaignId) return mCampaignEntry.id == CampaignId ? &mCampaignEntry : nullptr;
  if (id == EpicId) return mEpicEntry[0].id == EpicId ? &mEpicEntry[0] : nullptr;
  // Checked after the two fixed ids, which both lie below FirstChapterId, so every id from 110000
  // upward is read as a chapter position. For example, 110003 gives campaign4, and 110006 gives
  // null while six chapters exist.
  if (id >= FirstChapterId) {
    const std::size_t chapter = static_cast<std::size_t>(id - FirstChapterId);
    return chapter < mChapterEntries.size() ? &mChapterEntries[chapter] : nullptr;
  }
  // Negative ids, and ids between the end of the regular list and 110000, give null; after fill,
  // 62 is the last regular id.
  if (id < 0 || static_cast<std::size_t>(id) >= mRegularEntries.size()) return nullptr;
  return &mRegularEntries[static_cast<std::size_t>(id)];
}

}  // namespace Quill::FarlaneBase
