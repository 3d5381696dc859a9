#include "PlayerFixture.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/CustomsScan.h"

namespace OrvantaTest {
namespace {

struct Hacker {
  float skill;
  std::uint32_t state = CrewState::Normal;
  bool employed = true;
};

struct HackingCase {
  const char* name;
  int hackingRooms;
  std::vector<Hacker> hackers;
  float strength;
  std::vector<float> listed;
};

// A player whose eight slots hold recording crew members.
struct PlayerCustomsTest : PlayerFixture {
  PlayerCustomsTest() : captain(ship, crewWorld()) {}
  PlayerWorld crewWorld() {
    PlayerWorld w = world();
    w.crew = crewSlots();
    return w;
  }
  void crewUp(const std::vector<Hacker>& hackers) {
    for (std::size_t i = 0; i < hackers.size(); ++i) {
      crew[i].employed = hackers[i].employed;
      crew[i].crewState = hackers[i].state;
      crew[i].skills = {{TempSkills::RepairingSkill, 0.9f}, {TempSkills::HackingSkill, hackers[i].skill}};
    }
  }

  Player captain;
};

TEST_F(PlayerCustomsTest, HackingStrengthCountsTheBestHackerPerRoom) {
  const std::vector<HackingCase> cases = {
      {"one hacker, one room", 1, {{1.0f}}, 1.0f, {0.5f}},
      {"a room without hacker lists 0", 2, {{0.8f}}, 0.64f, {0.32f, 0.0f}},
      {"the best hackers fill the rooms", 2, {{0.5f}, {0.9f}, {0.7f}}, 0.81f + 0.49f, {0.405f, 0.245f}},
      {"dead and fired hackers do not count", 3, {{0.9f, CrewState::Dead}, {0.8f, CrewState::Normal, false}, {0.5f}}, 0.25f, {0.125f, 0.0f, 0.0f}},
      {"no hacking room, no strength", 0, {{1.0f}}, 0.0f, {}},
      {"at most seven rooms count", 9, {{0.1f}}, 0.01f, {0.005f, 0, 0, 0, 0, 0, 0}},
  };
  for (const HackingCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& member : crew) {
      member.employed = false;
      member.skills.clear();
    }
    crewUp(c.hackers);
    ship.roomKinds.assign(static_cast<std::size_t>(c.hackingRooms), TempRooms::HackingRoom);
    ship.roomKinds.push_back(TempRooms::Turret);
    std::vector<CustomsEffect> effects;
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
  ship.roomKinds = {TempRooms::HackingRoom};
  std::vector<CustomsEffect> effects;
  float total = 0.0f;
  captain.collectHackingEffects(effects, total);
  EXPECT_EQ(effects.at(0).line(), "50 text 3665");
  CustomsScan scan(1);
  scan.setup(false, 0.0f, 0.0f, captain.getHackingStrength(), 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(scan.getEvasion(), 125.0f);
  scan.setup(true, 0.0f, 0.0f, captain.getHackingStrength(), 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(scan.getEvasion(), 225.0f);
}

TEST_F(PlayerCustomsTest, QuestGoodsAreSummedAndFreedPerScript) {
  player.mQuestGoods = {{7, "Crate", 3, 100.0f, 50.0f, 2.0f}, {8, "Vial", 2, 25.0f, 10.0f, 1.0f}, {7, "Box", 1, 10.0f, 5.0f, 0.5f}};
  EXPECT_FLOAT_EQ(player.getQuestGoodsValue(), 360.0f);
  EXPECT_FLOAT_EQ(player.getQuestGoodsFine(), 65.0f);
  EXPECT_FLOAT_EQ(player.getQuestGoodsBanDays(), 3.5f);
  player.removeQuestGoods(7);
  ASSERT_EQ(player.mQuestGoods.size(), 1u);
  EXPECT_EQ(player.mQuestGoods[0].name, "Vial");
  player.removeQuestGoods(99);
  EXPECT_EQ(player.mQuestGoods.size(), 1u);
}

TEST_F(PlayerCustomsTest, ScanOfAVisitCountsQuestGoodsAndHackers) {
  crewUp({{0.5f}});
  ship.roomKinds = {TempRooms::HackingRoom};
  captain.mQuestGoods = {{7, "Crate", 5, 100.0f, 40.0f, 3.0f}};
  CustomsScan scan(2);
  scan.setup(false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  while (scan.tryBribe(0)) {}  // leave a refused bribe behind from an earlier visit
  captain.prepareCustomsScan(scan, true, 1000.0f);
  EXPECT_TRUE(scan.noBribeFailed()) << "every visit starts without the penalty";
  EXPECT_FLOAT_EQ(scan.getEvasion(), 25.0f + 100.0f + 25.0f);
  EXPECT_FLOAT_EQ(scan.getBanDays(), 18.0f);
  EXPECT_FLOAT_EQ(scan.getBribeCost(0), 150.0f);
  const float fine = scan.getFine();
  EXPECT_GE(fine, 240.0f);
  EXPECT_LE(fine, 440.0f);
}

}  // namespace
}  // namespace OrvantaTest
