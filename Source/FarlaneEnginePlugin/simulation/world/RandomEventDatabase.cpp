/*
 * Fills the random-event pools with the standard scripts and their chances, looks up a script by
 * occasion and index, and saves and restores each pool's generator. Each script goes into the pool
 * of its occasion and takes its position there as its index, so the table gives LeftOrbit indexes
 * 0 to 6 and DuringFlight 0 to 17 as long as the pools have room. Save writes one list per pool in
 * pool order, and load reads them back by position. Only the generators are saved; the script
 * lists are not.
 */
#include "simulation/world/RandomEventDatabase.h"

#include "simulation/world/RandomEvent.h"

#include "orvanta.pb.h"

namespace Quill::FarlaneBase {

namespace {

// One row of the standard table: the occasion, the script path and the weight stored with its
// entry.
struct StandardScript {
  RandomEventTypes::Enum kind;
  const char* path;
  float weight;
};

// The index of a script is its position in its pool: saved events name their script by it, so
// the order is part of the save format.
// clang-format off
// occasion                        script path                                                       weight
constexpr StandardScript kStandardScripts[] = {
  {RandomEventTypes::LeftOrbit,    "scripts/randomEvents/LeftOrbit/Thief.lua",                       1.0f},
  {RandomEventTypes::LeftOrbit,    "scripts/randomEvents/LeftOrbit/1000thAtNewTradingRoute.lua",     0.5f},
  {RandomEventTypes::LeftOrbit,    "scripts/randomEvents/LeftOrbit/BarFight.lua",                    1.0f},
  {RandomEventTypes::LeftOrbit,    "scripts/randomEvents/LeftOrbit/KryspianTurtlefleas.lua",         0.1f},
  {RandomEventTypes::LeftOrbit,    "scripts/randomEvents/LeftOrbit/HappyHangover.lua",               1.0f},
  {RandomEventTypes::LeftOrbit,    "scripts/randomEvents/LeftOrbit/EngineBroken.lua",                0.5f},
  {RandomEventTypes::LeftOrbit,    "scripts/randomEvents/LeftOrbit/JobHeadhunter.lua",               0.5f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/ToiletteBroken.lua",           1.0f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/RadioStationPrank.lua",        0.75f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/BrokenSnackBay.lua",           1.0f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/Constipation.lua",             1.0f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/TrafficFlash.lua",             1.0f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/FallingStars.lua",             0.5f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/Debreeze.lua",                 1.0f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/TreadmillScrewed.lua",         0.75f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/PlanetX.lua",                  0.5f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/PervertPeeks.lua",             0.25f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/EmailVirus.lua",               1.0f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/HappyBirthday.lua",            0.5f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/TVLottery.lua",                1.0f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/SlipperyFloor.lua",            1.0f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/DriftingProbe.lua",            1.0f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/DeadPet.lua",                  0.5f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/IllegalDownload.lua",          0.5f},
  {RandomEventTypes::DuringFlight, "scripts/randomEvents/DuringFlight/EscapePod.lua",                0.75f},
};
// clang-format on

// Chances of the two filled occasions: per game day in flight, per departure from an orbit.
constexpr float kLeftOrbitChance = 0.05f;
constexpr float kDuringFlightChance = 0.02f;

}  // namespace

std::unique_ptr<RandomEvent> RandomEventScriptEntry::create(std::uint32_t seed, LuaBaseContext& context) const {
  // Passes the entry itself, so the loader sees its path, index and occasion. The result is
  // whatever the loader returns, null included.
  return loader(this, seed, &context);
}

void RandomEventDatabase::fillScriptPools(RandomEventLoader loader) {
  // Only these two pools get a probability here; any other pool is left as it was.
  pool(RandomEventTypes::LeftOrbit).mProbability = kLeftOrbitChance;
  pool(RandomEventTypes::DuringFlight).mProbability = kDuringFlightChance;
  // addScript's result is ignored, so a full pool drops the remaining scripts of its occasion
  // without notice.
  for (const StandardScript& script : kStandardScripts) addScript(script.path, script.kind, script.weight, loader);
}

bool RandomEventDatabase::addScript(const std::string& path, std::int32_t kind, float weight,
                                    RandomEventLoader loader) {
  // Occasions outside the pool array are rejected before pool() indexes it.
  if (kind < 0 || kind >= static_cast<std::int32_t>(PoolCount)) return false;
  std::vector<RandomEventScriptEntry>& scripts = pool(kind).mScripts;
  // A full pool refuses the script and returns false without adding it.
  if (scripts.size() >= RandomEventScriptPool::MaxScripts) return false;
  // The index is the pool's size before the push. For example, Thief becomes LeftOrbit 0 and
  // ToiletteBroken becomes DuringFlight 0, because each pool counts on its own.
  scripts.push_back({path, static_cast<std::int32_t>(scripts.size()), kind, weight, loader});
  return true;
}

const RandomEventScriptEntry* RandomEventDatabase::getScriptEntry(std::int32_t kind, std::int32_t index) const {
  // A bad occasion or a negative index gives null before any pool is touched.
  if (kind < 0 || kind >= static_cast<std::int32_t>(PoolCount) || index < 0) return nullptr;
  const std::vector<RandomEventScriptEntry>& scripts = pool(kind).mScripts;
  // The pointer refers into the pool's vector, so a later addScript to that pool may move the
  // entry.
  return static_cast<std::size_t>(index) < scripts.size() ? &scripts[static_cast<std::size_t>(index)] : nullptr;
}

void RandomEventDatabase::save(OrvantaPB::RandomEventDatabase& message) const {
  // Clearing first lets the same message be saved into again; otherwise each save would append
  // another full set of lists.
  message.clear_event_lists();
  // Every pool writes a list, even one with no scripts, so list i in the message always belongs to
  // pool i.
  for (const RandomEventScriptPool& scriptPool : mPools) scriptPool.mRandom.save(*message.add_event_lists()->mutable_random());
}

// A list without a generator restores the message's default; pools beyond the stored lists keep
// their generators.
void RandomEventDatabase::load(const OrvantaPB::RandomEventDatabase& message) {
  // Lists beyond PoolCount in the message are ignored.
  const std::size_t stored = std::min<std::size_t>(PoolCount, static_cast<std::size_t>(message.event_lists_size()));
  // Lists are matched to pools by position, so the pool order must stay as it was when the lists
  // were saved.
  for (std::size_t i = 0; i < stored; ++i) mPools[i].mRandom.load(message.event_lists(static_cast<int>(i)).random());
}

}  // namespace Quill::FarlaneBase
