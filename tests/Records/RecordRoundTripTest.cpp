// Whole records: a populated save game survives a round trip byte for byte, and damaged or
// incomplete bytes are refused as a whole.

#include "RecordLogCapture.h"
#include "SampleRecords.h"

#include "framework/QuillRandom.h"
#include "framework/RecordFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using Quill::QuillBase::RecordFile;

namespace {

// Serializes through RecordFile and reports any failure as a nonfatal test error. It still returns
// the bytes, empty on failure, so the caller's comparison reports as well.
template <class Record> std::vector<std::uint8_t> store(const Record& record) {
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(RecordFile::serialize(record, out).ok);
  return out;
}

TEST(RecordRoundTrip, PopulatedRecordsSurviveByteForByte) {
  const OrvantaPB::Game game = OrvantaSamples::makeGame({40, 8, 20, 3, 2});
  // The sample must be complete before it is stored, or serialize would refuse it.
  ASSERT_TRUE(game.IsInitialized());
  const auto gameBytes = store(game);
  // RecordFile adds nothing around the message, so its bytes are exactly as long as protobuf's own
  // size for it.
  ASSERT_EQ(gameBytes.size(), game.ByteSizeLong());
  OrvantaPB::Game gameBack;
  ASSERT_TRUE(RecordFile::parse(gameBack, gameBytes.data(), gameBytes.size()).ok);
  // Storing the parsed copy must give back the original bytes, which checks every field at once;
  // the spot checks below name a few fields to help trace a mismatch.
  EXPECT_EQ(store(gameBack), gameBytes);
  EXPECT_EQ(gameBack.player().ship().rooms_size(), 40);
  EXPECT_EQ(gameBack.player().ship().name(), game.player().ship().name());
  EXPECT_EQ(gameBack.statistics().database_image(), game.statistics().database_image());

  const auto profileBytes = store(OrvantaSamples::makeProfile());
  OrvantaPB::PlayerProfile profileBack;
  ASSERT_TRUE(RecordFile::parse(profileBack, profileBytes.data(), profileBytes.size()).ok);
  EXPECT_EQ(store(profileBack), profileBytes);

  const auto optionsBytes = store(OrvantaSamples::makeOptions());
  OrvantaOptions::Options optionsBack;
  ASSERT_TRUE(RecordFile::parse(optionsBack, optionsBytes.data(), optionsBytes.size()).ok);
  EXPECT_EQ(store(optionsBack), optionsBytes);
}

// Each case removes one required field somewhere in the tree; the whole save must then be refused.
TEST(RecordRoundTrip, MissingRequiredFieldAnywhereFailsTheWholeGame) {
  RecordLogCapture quiet;
  // Each lambda clears one required field at a different depth: on the game itself, inside nested
  // sub-messages, or inside an element of a repeated field.
  const std::vector<std::pair<const char*, std::function<void(OrvantaPB::Game&)>>> cases = {
      {"root save_version", [](OrvantaPB::Game& g) { g.clear_save_version(); }},
      {"ship position y", [](OrvantaPB::Game& g) { g.mutable_player()->mutable_ship()->mutable_position()->clear_y(); }},
      {"room robot path walk speed",
       [](OrvantaPB::Game& g) {
         g.mutable_player()->mutable_ship()->mutable_rooms(0)->mutable_robot()->mutable_path()->clear_walk_speed();
       }},
      {"crew level", [](OrvantaPB::Game& g) { g.mutable_player()->mutable_crew_members(0)->mutable_crew_member()->clear_level(); }},
      {"crew fetching_ammo",
       [](OrvantaPB::Game& g) { g.mutable_player()->mutable_crew_members(0)->mutable_crew_member()->clear_fetching_ammo(); }},
      {"passenger movement path",
       [](OrvantaPB::Game& g) { g.mutable_player()->mutable_passengers(0)->mutable_passenger()->clear_movement_path(); }},
      {"random event script_index", [](OrvantaPB::Game& g) { g.mutable_player()->mutable_random_events(0)->clear_script_index(); }},
      {"random event blocked_cargo", [](OrvantaPB::Game& g) { g.mutable_player()->mutable_random_events(0)->clear_blocked_cargo(); }},
      {"quest traveller ship",
       [](OrvantaPB::Game& g) { g.mutable_player()->mutable_quests(0)->mutable_quest_solar_traveller(0)->clear_ship(); }},
      {"planet trait production time",
       [](OrvantaPB::Game& g) { g.mutable_active_solar_system()->mutable_planets(1)->mutable_traits(1)->clear_next_production_time(); }},
      {"applicant mark",
       [](OrvantaPB::Game& g) {
         g.mutable_active_solar_system()->mutable_planets(0)->mutable_job_board()->mutable_applicants(0)->clear_marked();
       }},
      {"trader route amount",
       [](OrvantaPB::Game& g) { g.mutable_economy_simulation()->mutable_traders(0)->mutable_current_route()->clear_amount(); }},
      {"event pool generator word",
       [](OrvantaPB::Game& g) { g.mutable_random_event_database()->mutable_event_lists(19)->mutable_random()->clear_tmat(); }},
  };
  // A fresh sample for each case, so each case removes only its own field.
  for (const auto& [name, damage] : cases) {
    OrvantaPB::Game game = OrvantaSamples::makeGame();
    damage(game);
    // The partial form writes the bytes even though a required field is now missing, which gives
    // parse the incomplete input it must refuse.
    const std::string data = game.SerializePartialAsString();
    OrvantaPB::Game parsed;
    const auto result = RecordFile::parse(parsed, data.data(), data.size());
    EXPECT_FALSE(result.ok) << name;
    // The reason names the top-level type even when the missing field lies deep inside it.
    EXPECT_NE(result.reason.find("OrvantaPB.Game: a required field is missing"), std::string::npos) << name;
    EXPECT_EQ(parsed.ByteSizeLong(), 0u) << name << ": a refused record keeps nothing";
  }
}

TEST(RecordRoundTrip, OptionalFieldsMayBeAbsent) {
  OrvantaPB::Game game = OrvantaSamples::makeGame();
  OrvantaPB::CrewMember* crew = game.mutable_player()->mutable_crew_members(0)->mutable_crew_member();
  // Walks a list of member-function pointers to clear each optional crew field in one loop.
  for (auto clear : {&OrvantaPB::CrewMember::clear_crew_bar_position, &OrvantaPB::CrewMember::clear_crew_state,
                     &OrvantaPB::CrewMember::clear_random, &OrvantaPB::CrewMember::clear_movement_path,
                     &OrvantaPB::CrewMember::clear_unique_crew_member})
    (crew->*clear)();
  OrvantaPB::Quest* quest = game.mutable_player()->mutable_quests(0);
  quest->clear_blocked_cargo();
  quest->clear_unique_script_id();
  quest->clear_real_timer();
  quest->clear_start_ring_level();
  game.mutable_player()->mutable_random_events(0)->clear_real_timer();
  game.mutable_active_solar_system()->mutable_planets(0)->clear_trading_station();
  game.mutable_active_solar_system()->mutable_planets(0)->clear_bulletin_board();
  game.mutable_active_solar_system()->mutable_planets(0)->clear_job_board();
  game.clear_pirate_manager();
  game.clear_statistics();
  game.clear_world_generation_version();
  const std::string data = game.SerializeAsString();
  OrvantaPB::Game parsed;
  ASSERT_TRUE(RecordFile::parse(parsed, data.data(), data.size()).ok);
  // A cleared scalar reads back as its default of zero.
  EXPECT_EQ(parsed.world_generation_version(), 0u);
  EXPECT_FALSE(parsed.has_pirate_manager());
  // An absent sub-message reads as its default instance.
  EXPECT_EQ(parsed.pirate_manager().pirates_size(), 0);
  EXPECT_EQ(parsed.player().crew_members(0).crew_member().random().mat1(), 0u);
}

// The offsets at which a prefix of the game is itself a complete record: the end of each top-level
// field from the last required one (6) on.
std::set<std::size_t> completePrefixes(const OrvantaPB::Game& game) {
  // Each size recorded below comes from a copy with entries keep and later cleared. So keep 0
  // clears all seven entries, and keep 7 clears none and gives the full length.
  const std::vector<std::function<void(OrvantaPB::Game&)>> clearFrom = {
      [](OrvantaPB::Game& g) { g.clear_pirate_manager(); },  [](OrvantaPB::Game& g) { g.clear_random_event_database(); },
      [](OrvantaPB::Game& g) { g.clear_pirate_ship_unlocked(); }, [](OrvantaPB::Game& g) { g.clear_game_seed(); },
      [](OrvantaPB::Game& g) { g.clear_statistics(); },      [](OrvantaPB::Game& g) { g.clear_game_id(); },
      [](OrvantaPB::Game& g) { g.clear_world_generation_version(); },
  };
  std::set<std::size_t> ends;
  for (std::size_t keep = 0; keep <= clearFrom.size(); ++keep) {
    OrvantaPB::Game copy = game;
    for (std::size_t c = keep; c < clearFrom.size(); ++c) clearFrom[c](copy);
    ends.insert(copy.ByteSizeLong());
  }
  return ends;
}

TEST(RecordRoundTrip, TruncatedGameIsRefusedUnlessItEndsAfterACompleteField) {
  RecordLogCapture quiet;
  const OrvantaPB::Game game = OrvantaSamples::makeGame();
  const std::string data = game.SerializeAsString();
  const std::set<std::size_t> complete = completePrefixes(game);
  // The full game must be the largest complete prefix; otherwise the set would not match the data
  // it is checked against.
  ASSERT_EQ(*complete.rbegin(), data.size());
  OrvantaPB::Game parsed;
  for (std::size_t length = 0; length < data.size(); ++length) {
    const bool ok = RecordFile::parse(parsed, data.data(), length).ok;
    // Every shorter prefix must parse exactly when its length is in the complete set, so a cut
    // inside any field is refused.
    ASSERT_EQ(ok, complete.count(length) == 1) << "prefix of " << length << " of " << data.size() << " bytes";
    if (!ok) {
      // A refused prefix must leave parsed empty, even though the same object held an accepted
      // record at an earlier length.
      ASSERT_EQ(parsed.ByteSizeLong(), 0u);
    }
  }
}

TEST(RecordRoundTrip, RandomAndCorruptedBytesFailCleanly) {
  RecordLogCapture quiet;
  // A fixed seed makes the 3000 rounds repeat the same way on every run, so a failure can be
  // reproduced.
  Quill::QuillBase::QuillRandom random(99);
  const std::string game = OrvantaSamples::makeGame().SerializeAsString();
  OrvantaPB::Game parsedGame;
  OrvantaPB::PlayerProfile parsedProfile;
  OrvantaOptions::Options parsedOptions;
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string data;
    // Even rounds try up to 299 random bytes. Odd rounds damage three bytes of a valid game,
    // XORing each with a value from 1 to 255, so the chosen byte always changes.
    if (round % 2 == 0) {
      data.resize(random.nextUInt() % 300);
      for (char& c : data) c = static_cast<char>(random.nextUInt());
    } else {
      data = game;
      for (int flips = 0; flips < 3; ++flips) data[random.nextUInt() % data.size()] ^= static_cast<char>(1 + random.nextUInt() % 255);
    }
    // The same bytes go to all three record types, and each object is reused across rounds, so a
    // refusal must also clear whatever an earlier accepted parse left.
    for (google::protobuf::MessageLite* record :
         std::initializer_list<google::protobuf::MessageLite*>{&parsedGame, &parsedProfile, &parsedOptions}) {
      const auto result = RecordFile::parse(*record, data.data(), data.size());
      if (result.ok) {
        // Whatever was accepted is a complete record that stores and reads again.
        ASSERT_TRUE(record->IsInitialized());
        std::vector<std::uint8_t> again;
        ASSERT_TRUE(RecordFile::serialize(*record, again).ok);
      } else {
        ++refused;
        ASSERT_FALSE(result.reason.empty());
        ASSERT_EQ(record->ByteSizeLong(), 0u);
      }
    }
  }
  // Of the 9000 parses, more than 3000 must be refused; this guards against a parse that accepts
  // nearly everything.
  EXPECT_GT(refused, 3000);
}

TEST(RecordRoundTrip, DeepNestingAndOversizeAreRefused) {
  RecordLogCapture quiet;
  // No message of the schema nests itself, so depth can only come from unknown groups; the library's
  // limit of 100 levels must still hold for them.
  const auto nestedGroups = [](int levels) {
    // Builds levels start-group tags for field 1 ('\x0b') followed by as many end-group tags
    // ('\x0c'), which makes a valid nest of unknown groups that many levels deep.
    return std::string(static_cast<std::size_t>(levels), '\x0b') + std::string(static_cast<std::size_t>(levels), '\x0c');
  };
  OrvantaPB::Statistics statistics;
  // 50 levels is below the library's limit of 100, and 200 is above it.
  const std::string shallow = nestedGroups(50), deep = nestedGroups(200);
  EXPECT_TRUE(RecordFile::parse(statistics, shallow.data(), shallow.size()).ok);
  EXPECT_FALSE(RecordFile::parse(statistics, deep.data(), deep.size()).ok);

  // One zero byte past the limit; the size check must refuse it and name the limit in the reason.
  const std::vector<char> oversize(RecordFile::MaxRecordBytes + 1, 0);
  const auto result = RecordFile::parse(statistics, oversize.data(), oversize.size());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("limit"), std::string::npos);
}

}  // namespace
