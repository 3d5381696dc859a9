/*
 * Tests the player's side of customs: the hacking strength from hacking rooms and crew skill, the
 * sums over quest goods, and the preparation of a CustomsScan for a visit. CustomsCrew holds a
 * real cruiser world with helpers that hire hackers and build hacking rooms. The table-driven test
 * creates a fresh CustomsCrew for each case so crews and rooms never carry over.
 */
#include "../crew/CrewShipFixture.h"
#include "PlayerAboard.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/CustomsScan.h"

namespace OrvantaTest {
namespace {

// One hire: a hacking level, then optionally a death or a firing applied right after the hire.
struct Hacker {
  float skill;  // the catalogue's skill steps of 0.2
  bool dead = false;
  bool fired = false;
};

// One table row: the number of hacking rooms, the hires, the expected total strength and the
// expected value listed for each room.
struct HackingCase {
  const char* name;
  int hackingRooms;
  std::vector<Hacker> hackers;
  float strength;
  std::vector<float> listed;
};

// A player on a big real ship, hiring from the crew catalogue.
struct CustomsCrew {
  // Hires crew members who repair and hack, with their hacking skill set to the given level.
  void crewUp(const std::vector<Hacker>& hackers) {
    for (const Hacker& h : hackers) {
      CharacterProfile p = game.profile(11 + game.characterIds, 3, TempSkills::RepairingSkill, TempSkills::HackingSkill,
                                        TempSkills::CleaningSkill);
      // The profile was given Repairing, Hacking and Cleaning in that order. This check guards the
      // index 1 written on the next line.
      ASSERT_EQ(p.mSkills[1].mDefinition.mSkillId, static_cast<std::uint32_t>(TempSkills::HackingSkill));
      p.mSkills[1].mLevel = h.skill;
      CrewMember& member = game.hire(p);
      // A dead member keeps its slot, while a fired one leaves it. The table tests that neither
      // adds to the hacking strength.
      if (h.dead) member.die();
      if (h.fired) captain.fireCrewMemberInSlot(slotOf(member));
    }
  }
  // Searches the player's slots and returns -1 when the member is in none of them.
  std::int32_t slotOf(const PlayerCrewMember& member) const {
    for (std::int32_t slot = 0; slot < Player::CrewSlotCount; ++slot)
      if (captain.getCrewMember(slot) == &member) return slot;
    return -1;
  }
  void buildHackingRooms(int count) {
    // An ASSERT inside this void helper ends only the helper on failure, and the test continues
    // after it returns.
    for (int i = 0; i < count; ++i) ASSERT_NE(game.place(TempRooms::HackingRoom), nullptr) << i;
  }

  AchievementLog events;
  CrewTest::CrewShip game{TempShips::CruiserLvl3, recordingPlayerWorld(events)};
  Player& captain = *game.player;
};

struct PlayerCustomsTest : ::testing::Test, CustomsCrew {};

TEST_F(PlayerCustomsTest, HackingStrengthCountsTheBestHackerPerRoom) {
  // Each room counts its best remaining hacker at skill squared, and lists half of that. Worked:
  // hackers of 1.0 and 0.6 fill two rooms as 1.0 + 0.36 and list 0.5 and 0.18. The 0.4 hacker gets
  // no room.
  const std::vector<HackingCase> cases = {
      {"one hacker, one room", 1, {{1.0f}}, 1.0f, {0.5f}},
      {"a room without hacker lists 0", 2, {{0.8f}}, 0.64f, {0.32f, 0.0f}},
      {"the best hackers fill the rooms", 2, {{0.4f}, {1.0f}, {0.6f}}, 1.0f + 0.36f, {0.5f, 0.18f}},
      {"dead and fired hackers do not count", 3, {{1.0f, true}, {0.8f, false, true}, {0.4f}}, 0.16f, {0.08f, 0.0f, 0.0f}},
      {"no hacking room, no strength", 0, {{1.0f}}, 0.0f, {}},
      {"at most seven rooms count", 9, {{0.2f}}, 0.04f, {0.02f, 0, 0, 0, 0, 0, 0}},
  };
  for (const HackingCase& c : cases) {
    SCOPED_TRACE(c.name);
    CustomsCrew fresh;
    fresh.crewUp(c.hackers);
    fresh.buildHackingRooms(c.hackingRooms);
    // A turret is placed in every case. The expected values show it adds nothing to the strength.
    ASSERT_NE(fresh.game.place(TempRooms::Turret), nullptr);
    Player& captain = fresh.captain;
    std::vector<CustomsEffect> effects;
    // Starting at -1 proves that collectHackingEffects sets the total rather than adding to it,
    // which the zero-room case relies on.
    float total = -1.0f;
    captain.collectHackingEffects(effects, total);
    EXPECT_NEAR(total, c.strength, 1e-5);
    EXPECT_NEAR(captain.getHackingStrength(), c.strength, 1e-5);
    ASSERT_EQ(effects.size(), c.listed.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
      EXPECT_NEAR(effects[i].value, c.listed[i], 1e-5);
      EXPECT_EQ(effects[i].name, "text 3665");
    }
  }
}

TEST_F(PlayerCustomsTest, OneMasterHackerRaisesTheEvasionToWhatTheScreenShows) {
  crewUp({{1.0f}});
  buildHackingRooms(1);
  std::vector<CustomsEffect> effects;
  float total = 0.0f;
  captain.collectHackingEffects(effects, total);
  // The listed 0.5 is shown as 50 in front of the effect's name.
  EXPECT_EQ(effects.at(0).line(), "50 text 3665");
  CustomsScan scan(1);
  scan.setup(false, 0.0f, 0.0f, captain.getHackingStrength(), 0.0f, 0.0f);
  // Read with the next check: a strength of 1.0 gives an evasion of 125, and the true first flag
  // adds another 100.
  EXPECT_FLOAT_EQ(scan.getEvasion(), 125.0f);
  scan.setup(true, 0.0f, 0.0f, captain.getHackingStrength(), 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(scan.getEvasion(), 225.0f);
}

TEST_F(PlayerCustomsTest, QuestGoodsAreSummedAndFreedPerScript) {
  // The value is summed as count times value, while the fine and ban days are summed once per
  // entry. Worked: 3*100 + 2*25 + 1*10 = 360, 50 + 10 + 5 = 65 and 2 + 1 + 0.5 = 3.5.
  captain.mQuestGoods = {{7, "Crate", 3, 100.0f, 50.0f, 2.0f}, {8, "Vial", 2, 25.0f, 10.0f, 1.0f}, {7, "Box", 1, 10.0f, 5.0f, 0.5f}};
  EXPECT_FLOAT_EQ(captain.getQuestGoodsValue(), 360.0f);
  EXPECT_FLOAT_EQ(captain.getQuestGoodsFine(), 65.0f);
  EXPECT_FLOAT_EQ(captain.getQuestGoodsBanDays(), 3.5f);
  // Removes every entry of script 7, including both the crate and the box. An unknown script id
  // such as 99 removes nothing.
  captain.removeQuestGoods(7);
  ASSERT_EQ(captain.mQuestGoods.size(), 1u);
  EXPECT_EQ(captain.mQuestGoods[0].name, "Vial");
  captain.removeQuestGoods(99);
  EXPECT_EQ(captain.mQuestGoods.size(), 1u);
}

TEST_F(PlayerCustomsTest, ScanOfAVisitCountsQuestGoodsAndHackers) {
  crewUp({{0.4f}});
  buildHackingRooms(1);
  captain.mQuestGoods = {{7, "Crate", 5, 100.0f, 40.0f, 3.0f}};
  CustomsScan scan(2);
  scan.setup(false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  // Bribes are tried until one is refused, so the scan carries a failed bribe into the next visit.
  while (scan.tryBribe(0)) {}  // leave a refused bribe behind from an earlier visit
  captain.prepareCustomsScan(scan, true, 1000.0f);
  EXPECT_TRUE(scan.noBribeFailed()) << "every visit starts without the penalty";
  // Following the previous test, 25 is the evasion at zero strength and 100 comes with the true
  // flag. The remaining 16 is 100 times the 0.4 * 0.4 = 0.16 strength of a 0.4 hacker.
  EXPECT_FLOAT_EQ(scan.getEvasion(), 25.0f + 100.0f + 16.0f);
  EXPECT_FLOAT_EQ(scan.getBanDays(), 18.0f);
  EXPECT_FLOAT_EQ(scan.getBribeCost(0), 150.0f);
  const float fine = scan.getFine();
  // The fine is checked only against a range.
  EXPECT_GE(fine, 240.0f);
  EXPECT_LE(fine, 440.0f);
}

}  // namespace
}  // namespace OrvantaTest
