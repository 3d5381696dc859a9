// The stored bytes of chosen fields: these pin the format that existing saves, profiles and
// options files were written in, so a changed type, number or packing shows here.

#include "SampleRecords.h"

#include "framework/QuillRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a byte string from small integers, so expected encodings can be written as hex values.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Renders bytes as lowercase hex pairs separated by spaces, so bytes 0xb8 and 0x01 become "b8 01"
// and a mismatch prints readable bytes.
std::string hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Protobuf stores a negative int32 varint as its 64-bit sign extension, which takes ten bytes.
const std::string TenByteMinusOne = bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});

struct WireCase {
  const char* name;
  // Builds the field under test fresh on each call.
  std::string (*encode)();
  std::string expected;
};

std::string ammunition() {
  OrvantaPB::SpaceShip ship;
  for (unsigned a : {5u, 0u, 7u}) ship.add_ammunition(a);
  // Partial serialization writes only the fields set here and does not check required ones, so
  // each case's bytes hold just the field under test.
  return ship.SerializePartialAsString();
}
std::string orbitNone() {
  OrvantaPB::SpaceShip ship;
  ship.set_orbit_planet(-1);
  return ship.SerializePartialAsString();
}
std::string orbitPlanetZero() {
  OrvantaPB::SpaceShip ship;
  ship.set_orbit_planet(0);
  return ship.SerializePartialAsString();
}
std::string lastPlanetNone() {
  OrvantaPB::SpaceShip ship;
  ship.set_last_planet(-1);
  return ship.SerializePartialAsString();
}
std::string targetPlanetNone() {
  OrvantaPB::Trajectory trajectory;
  trajectory.set_target_planet(-1);
  return trajectory.SerializePartialAsString();
}
std::string crewBarNone() {
  OrvantaPB::CrewMember crew;
  crew.set_crew_bar_position(-1);
  return crew.SerializePartialAsString();
}
std::string noServedNeed() {
  OrvantaPB::NeedSystem needs;
  // Casting -1 to uint32 stores 4294967295, which encodes as the five-byte varint ff ff ff ff 0f.
  needs.set_urgent_need_index(static_cast<std::uint32_t>(-1));
  return needs.SerializePartialAsString();
}
std::string questWithoutStartPlanet() {
  OrvantaPB::Quest quest;
  quest.set_start_planet(static_cast<std::uint32_t>(-1));
  return quest.SerializePartialAsString();
}
std::string emptyProfile() {
  OrvantaPB::PlayerProfile profile;
  profile.set_registered(false);
  profile.set_save_sync_counter(0);
  // Full serialization can be used here because both profile fields are set.
  return profile.SerializeAsString();
}
std::string uniqueValues() {
  OrvantaPB::UniqueAchievementValue entry;
  entry.set_achievement(4);
  entry.add_values(3);
  entry.add_values(-1);
  return entry.SerializeAsString();
}
std::string gameTagsOfScalars() {
  OrvantaPB::Game game;
  game.set_save_version(20);
  game.set_pirate_ship_unlocked(true);
  game.set_game_seed(1);
  game.set_game_id(2);
  game.set_world_generation_version(20);
  return game.SerializePartialAsString();
}
std::string optionsNoSlot() {
  OrvantaOptions::Options options;
  options.set_effects_volume(1.0f);
  options.set_music_volume(0.0f);
  options.set_version(2);
  return options.SerializeAsString();
}

TEST(RecordWire, FieldsEncodeAsStored) {
  const std::vector<WireCase> cases = {
      {"three ammunition counters, unpacked", ammunition, bytes({0x70, 0x05, 0x70, 0x00, 0x70, 0x07})},
      {"sint32 -1 is one zigzag byte", orbitNone, bytes({0x18, 0x01})},
      {"sint32 0", orbitPlanetZero, bytes({0x18, 0x00})},
      {"sint32 -1 in a two-byte tag", lastPlanetNone, bytes({0xb8, 0x01, 0x01})},
      {"int32 -1 takes ten bytes", targetPlanetNone, bytes({0x48}) + TenByteMinusOne},
      {"int32 -1 after a two-byte tag", crewBarNone, bytes({0xb8, 0x01}) + TenByteMinusOne},
      {"uint32 receiving -1", noServedNeed, bytes({0x18, 0xff, 0xff, 0xff, 0xff, 0x0f})},
      {"optional uint32 receiving -1", questWithoutStartPlanet, bytes({0x18, 0xff, 0xff, 0xff, 0xff, 0x0f})},
      {"new player's profile", emptyProfile, bytes({0x10, 0x00, 0x28, 0x00})},
      {"distinct achievement values 3 and -1", uniqueValues, bytes({0x08, 0x04, 0x10, 0x03, 0x10}) + TenByteMinusOne},
      {"game scalar tags", gameTagsOfScalars,
       bytes({0x28, 20, 0x48, 0x01, 0x50, 0x01, 0x60, 0x02, 0x68, 20})},
      {"options without a last slot", optionsNoSlot,
       bytes({0x55, 0x00, 0x00, 0x80, 0x3f, 0x5d, 0x00, 0x00, 0x00, 0x00, 0x60, 0x02})},
  };
  // Comparing hex strings makes a failure print both encodings byte by byte, next to the case
  // name.
  for (const WireCase& c : cases) EXPECT_EQ(hex(c.encode()), hex(c.expected)) << c.name;
}

TEST(RecordWire, NegativeValuesReadBack) {
  OrvantaPB::SpaceShip ship;
  ASSERT_TRUE(ship.ParsePartialFromString(orbitNone()));
  EXPECT_EQ(ship.orbit_planet(), -1);
  OrvantaPB::Trajectory trajectory;
  ASSERT_TRUE(trajectory.ParsePartialFromString(targetPlanetNone()));
  EXPECT_EQ(trajectory.target_planet(), -1);
  OrvantaPB::NeedSystem needs;
  ASSERT_TRUE(needs.ParsePartialFromString(noServedNeed()));
  EXPECT_EQ(needs.urgent_need_index(), 4294967295u);
  OrvantaPB::UniqueAchievementValue entry;
  ASSERT_TRUE(entry.ParseFromString(uniqueValues()));
  ASSERT_EQ(entry.values_size(), 2);
  EXPECT_EQ(entry.values(1), -1);
}

TEST(RecordWire, PackedRepeatedNumbersReadLikeUnpackedAndWriteUnpacked) {
  OrvantaPB::SpaceShip ship;
  // This is the packed form. Tag 0x72 is field 14 with the length-delimited wire type, followed by
  // a three-byte run of the varints 5, 0 and 7. It is the same field whose unpacked tag is 0x70.
  ASSERT_TRUE(ship.ParsePartialFromString(bytes({0x72, 0x03, 0x05, 0x00, 0x07})));
  ASSERT_EQ(ship.ammunition_size(), 3);
  EXPECT_EQ(ship.ammunition(0), 5u);
  EXPECT_EQ(ship.ammunition(1), 0u);
  EXPECT_EQ(ship.ammunition(2), 7u);
  // Serializing again writes the unpacked form, identical to the ammunition case.
  EXPECT_EQ(hex(ship.SerializePartialAsString()), hex(ammunition()));

  // Both forms mixed in one record append in arrival order.
  OrvantaPB::TaskList tasks;
  // One unpacked 1, then a packed run holding 2 and 9999; 8f 4e decodes as 15 + 78 × 128 = 9999.
  ASSERT_TRUE(tasks.ParseFromString(bytes({0x08, 0x01, 0x0a, 0x03, 0x02, 0x8f, 0x4e})));
  ASSERT_EQ(tasks.task_ids_size(), 3);
  EXPECT_EQ(tasks.task_ids(2), 9999u);
  // Writing gives back all three as separate unpacked entries.
  EXPECT_EQ(hex(tasks.SerializeAsString()), hex(bytes({0x08, 0x01, 0x08, 0x02, 0x08, 0x8f, 0x4e})));
}

TEST(RecordWire, GameBeginsWithItsTime) {
  OrvantaPB::Game game = OrvantaSamples::makeGame();
  game.set_game_time(12.75);
  const std::string data = game.SerializeAsString();
  ASSERT_GE(data.size(), 10u);
  // 0x09 is field 1 with the fixed64 wire type, so the eight bytes after it are the raw double.
  EXPECT_EQ(static_cast<unsigned char>(data[0]), 0x09);
  double stored = 0;
  std::memcpy(&stored, data.data() + 1, 8);  // little-endian on every supported machine
  EXPECT_EQ(stored, 12.75);
  // The next field starts with 0x12, which is field 2 length-delimited, right after the eight
  // bytes of the time.
  EXPECT_EQ(static_cast<unsigned char>(data[9]), 0x12);
}

// 2.5-era writers never produced unknown fields; newer files may. They must not disturb the known ones.
TEST(RecordWire, UnknownFieldsAreSkipped) {
  // PathNode has no field 3: a varint, a fixed64 and a length-delimited field 3 between known ones.
  const std::string node = bytes({0x08, 0x02, 0x18, 0x07, 0x19, 1, 2, 3, 4, 5, 6, 7, 8, 0x1a, 0x02, 0x41, 0x42,
                                  0x10, 0x03, 0xf8, 0x06, 0x2a});
  OrvantaPB::PathNode parsed;
  // The full parse must succeed despite the three unknown field 3 entries.
  ASSERT_TRUE(parsed.ParseFromString(node));
  EXPECT_EQ(parsed.column(), 2u);
  EXPECT_EQ(parsed.row(), 3u);
  EXPECT_FALSE(parsed.has_offset());
  EXPECT_FALSE(parsed.has_segment_type());

  // The known fields come out as a record that never held the unknown ones would.
  OrvantaPB::PathNode known;
  known.set_column(2);
  known.set_row(3);
  OrvantaPB::PathNode reread;
  ASSERT_TRUE(reread.ParseFromString(parsed.SerializeAsString()));
  EXPECT_EQ(reread.column(), 2u);
  EXPECT_EQ(reread.row(), 3u);
  // Taking the unknown bytes that parsed keeps away from its size leaves exactly the size of a
  // record built from the known fields alone.
  EXPECT_EQ(parsed.ByteSizeLong() - parsed.unknown_fields().size(), known.ByteSizeLong());
}

TEST(RecordWire, KnownNumberWithOtherWireTypeIsSkippedAsUnknown) {
  // A quest's float timer (field 21, fixed32) arriving in a random event, whose field 21 is a varint.
  OrvantaPB::RandomEvent event;
  OrvantaSamples::Values values(3);
  OrvantaSamples::fill(&event, values);
  event.clear_script_index();
  // 0xad 0x01 is the tag of field 21 with the fixed32 wire type, followed by the four bytes of a
  // float.
  const std::string data = event.SerializePartialAsString() + bytes({0xad, 0x01, 0x00, 0x00, 0x80, 0x3f});
  OrvantaPB::RandomEvent parsed;
  // The full parse fails because script_index was cleared; the partial parse succeeds, which shows
  // the mismatched field 21 did not break parsing.
  EXPECT_FALSE(parsed.ParseFromString(data));
  EXPECT_TRUE(parsed.ParsePartialFromString(data));
  // The fixed32 value was skipped rather than stored, so script_index stays unset.
  EXPECT_FALSE(parsed.has_script_index());
}

TEST(RecordWire, RecordsWithoutTheirRequiredFieldsDoNotParse) {
  OrvantaPB::PlayerProfile profile;
  EXPECT_EQ(profile.ByteSizeLong(), 0u);
  // An empty profile fails because it lacks required fields; an empty Statistics parses, so none
  // of its fields are required.
  EXPECT_FALSE(profile.ParseFromString(std::string()));
  OrvantaPB::Statistics statistics;
  EXPECT_TRUE(statistics.ParseFromString(std::string()));
  // An options file without its version (the trailing 60 02) is not a settings record.
  const std::string options = optionsNoSlot();
  OrvantaOptions::Options parsed;
  EXPECT_TRUE(parsed.ParseFromString(options));
  // Dropping the last two bytes removes the version field, and the full parse then fails.
  EXPECT_FALSE(parsed.ParseFromString(options.substr(0, options.size() - 2)));
}

TEST(RecordWire, GeneratorStateContinuesAfterLoading) {
  Quill::QuillBase::QuillRandom original(4242);
  // Seventeen draws move the generator away from its seeded state, so the save captures a state
  // partway through the sequence.
  for (int k = 0; k < 17; ++k) original.nextUInt();
  OrvantaPB::QuillRandom stored;
  original.save(stored);
  OrvantaPB::QuillRandom parsed;
  ASSERT_TRUE(parsed.ParseFromString(stored.SerializeAsString()));
  // A different seed means the matching draws below can only come from the loaded state.
  Quill::QuillBase::QuillRandom restored(1);
  restored.load(parsed);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(restored.nextUInt(), original.nextUInt());
}

}  // namespace
