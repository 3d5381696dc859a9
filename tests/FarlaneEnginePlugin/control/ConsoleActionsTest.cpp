// The developer console's commands on a running game, in the main menu, and their messages.
#include "control/ConsoleActions.h"

#include "control/FarlaneEnginePlugin.h"
#include "control/SolarSystemGenerationTask.h"
#include "support/RunningGame.h"
#include "support/SignalRecorder.h"

#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

#include <gtest/gtest.h>


namespace {

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;

// Each test gets a running engine with the plugin initialised, but no game until it calls
// running(), so a test without that call stands in the main menu.
class ConsoleActionsTest : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    GetEnginePlugin()->OnInit();
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the game manager goes first, then the plugin,
    // then the base fixture.
    GameManager::DestroyGameManager();
    GetEnginePlugin()->OnDeInit();
    RunningGame::TearDown();
  }
  // The command's answer, and what it printed last.
  std::pair<int, std::string> run(const std::string& line) {
    VActionManager* console = Vision::GetActionManager();
    // Clearing first makes the returned message belong to this command alone; a command that
    // prints nothing yields an empty string rather than an older line.
    console->ClearConsole();
    const int result = console->Execute(line);
    return {result, console->GetConsoleLines().empty() ? std::string() : console->GetConsoleLines().back()};
  }
};

TEST_F(ConsoleActionsTest, CommandsAnswerWithTheirMessages) {
  running(GameMode::NewCampaignGame);
  Quill::FarlaneBase::CrewMember* member = hireCrewMember(2);
  ASSERT_NE(member, nullptr);
  // The setcrewstate cases below rely on this: slot 0 holds the hired member, while slots 1 and 7
  // hold no active member.
  ASSERT_EQ(world().mPlayer.getCrewMember(0), member);
  struct Case {
    const char* line;
    int result;
    const char* message;
  } cases[] = {
      {"givemoney 500", 1, "500 credits have been added to your account. nice doin business with ya!"},
      {"givemoney", 0, "how much do ya want??"},
      {"givemoney lots more", 0, "how much do ya want??"},
      {"fastforward", 0, "how fast do you want to go??"},
      {"setstate", 0, "which state to set?"},
      {"unsetstate", 0, "which state to unset?"},
      {"setstate 43", 0, "there is no state 43 (0 to 42)"},
      {"playmusic", 0, "which music should i play??"},
      {"spawnquest scripts/nosuchquest.lua", 1, "questfile not found!"},
      // Only scripts of the data folder: files elsewhere are not found, even when they exist.
      {"spawnquest /etc/hostname", 1, "questfile not found!"},
      {"spawnquest ../../../../../../etc/hostname", 1, "questfile not found!"},
      {"setcrewstate 0", 0, "needs two arguments: crewmember index and the new state"},
      {"setcrewstate 1 2", 0, "that crewmember is not active!"},
      {"setcrewstate 7 2", 0, "that crewmember is not active!"},
      {"setcrewstate 0 2", 1, "changed state!"},
      {"solsystest 3 100", 0, "solarsystem generation can only be done in the mainmenu!"},
      {"teststartconfig 1 1 1 1 1", 0,
       "need 6 arguments: shiptype, turretFactor, cannonFactor, torpedoFactor, hackingFactor, shieldFactor"},
      {"registerGamesparks a b", 0, "needs 3 arguments: username, displayname and password"},
      {"setlanguage", 0, "setlanguage needs 1 int argument: the languageid!"},
  };
  // All cases run in order in the same game, so a case that changes state (givemoney 500,
  // setcrewstate 0 2) affects later ones; note that a missing quest file still answers 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto [result, message] = run(c.line);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(message, c.message);
  }
  // Only "setcrewstate 0 2" should have reached the member, setting state 2.
  EXPECT_EQ(member->getCrewState(), 2u);
}

TEST_F(ConsoleActionsTest, MoneyIsAMissionsIncomeAndTheClockTakesTheNewSpeed) {
  running();
  Quill::FarlaneBase::Player& player = world().mPlayer;
  const float before = player.getMoney();
  OrvantaTest::SignalRecorder<float, int> changes(player.mMoneyChangedSignal);
  EXPECT_EQ(run("givemoney 500").first, 1);
  EXPECT_FLOAT_EQ(player.getMoney(), before + 500.0f);
  ASSERT_EQ(changes.count(), 1u);
  // Exactly one money change is reported, and its second value tags the transaction type.
  EXPECT_EQ(std::get<1>(changes.seen[0]), 2);  // Missions
  EXPECT_EQ(run("fastforward 2.5").first, 1);
  // The argument becomes the clock speed as given, with no factor applied.
  EXPECT_FLOAT_EQ(world().mClock.mSpeed, 2.5f);
}

TEST_F(ConsoleActionsTest, StatesChangeWithoutTouchingTheirGroupAndReachHoldersAtTheNextCommit) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  auto& states = manager.getStateMachine();
  // Setting SpaceFight leaves PlayerShipDocked set, and the new state stays uncommitted until the
  // next frame.
  ASSERT_TRUE(states.isSet(GameState::PlayerShipDocked));
  EXPECT_EQ(run("setstate 24"), std::make_pair(1, std::string("State set!")));
  EXPECT_TRUE(states.isSet(GameState::SpaceFight));
  EXPECT_TRUE(states.isSet(GameState::PlayerShipDocked));
  EXPECT_FALSE(states.isCommitted(GameState::SpaceFight));
  frames(1);
  EXPECT_TRUE(states.isCommitted(GameState::SpaceFight));
  EXPECT_EQ(run("unsetstate 24"), std::make_pair(1, std::string("State unset!")));
  EXPECT_FALSE(states.isSet(GameState::SpaceFight));
}

TEST_F(ConsoleActionsTest, TheGenerationTestInTheMenuNeedsTwoArguments) {
  // With no running() call the command runs in the menu, so here only the argument count is
  // checked.
  EXPECT_EQ(run("solsystest 1").second, "needs two arguments: solartraitID and the number of tests to be done");
}

TEST_F(ConsoleActionsTest, BackendCommandsNeedThePlayerProfile) {
  // With the profile gone, both backend commands answer 0.
  PlayerProfileImpl::DestroyPlayerProfile();
  EXPECT_EQ(run("registerGamesparks user name secret"),
            std::make_pair(0, std::string("there is no player profile")));
  EXPECT_EQ(run("startupgamesparks").first, 0);
}

TEST_F(ConsoleActionsTest, RegisteringFromTheConsoleKeepsThePasswordOutOfTheConsole) {
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(run("startupgamesparks").first, 1);
  EXPECT_EQ(run("registerGamesparks pilot Pilot hunter2secret").first, 1);
  EXPECT_EQ(profile->userName(), "pilot");
  // Unconfigured: the request runs into its time-out and the stored credentials are dropped.
  for (int frame = 0; frame < 6; ++frame) profile->update(1.0f);
  // Six updates of one second each pass the request's time-out, after which the stored user name
  // is empty.
  EXPECT_TRUE(profile->userName().empty());
  // Every console line, not just the last, is searched for the password argument.
  for (const std::string& line : Vision::GetActionManager()->GetConsoleLines())
    EXPECT_EQ(line.find("hunter2secret"), std::string::npos) << line;
}

// ---- the generation test ----

// The runs' seeds come from the clock, so which constraints fail differs from run to run; what
// holds is the report: every run counted, each failed constraint once with its total, in order.
TEST_F(ConsoleActionsTest, AGenerationTestRunsEachTimeInAnEmptySystemAndReportsItsFailures) {
  SolarSystemGenerationTestingModule module;
  // From the console's argument order, 2 is the solar trait and 3 the number of runs, which is why
  // three iterations are expected.
  module.start(2, 3);
  EXPECT_EQ(Vision::GetActionManager()->GetConsoleLines().back(), "Starting Solarsystem generation test!");
  // A second start while running only prints a notice; it neither restarts nor adds runs.
  module.start(2, 3);
  EXPECT_EQ(Vision::GetActionManager()->GetConsoleLines().back(), "Solarsystem generation test is still running!");
  // At most 5000 frames are run; waiting on all threads after each frame lets every run's
  // background generation finish before the next frame.
  for (int i = 0; i < 5000 && module.isRunning(); ++i) {
    VisionRunFrame();
    Vision::GetThreadManager()->WaitForAllThreads();  // the run's generation, however busy the machine
  }
  ASSERT_FALSE(module.isRunning());
  EXPECT_EQ(module.iterations(), 3);
  // A "still has" line would mean a run began with objects left over from the previous one.
  EXPECT_FALSE(logged("still has")) << "each run starts in an empty system";
  std::vector<std::string> expected{"Iterations: 3"};
  // The report lists failures in the order failures() yields them, so the expected lines are built
  // from it rather than fixed.
  for (const auto& [name, count] : module.failures())
    expected.push_back(name + " failed " + std::to_string(count) + " times");
  expected.push_back("FINISHED TESTRUN!");
  const auto& lines = Vision::GetActionManager()->GetConsoleLines();
  // Strictly greater ensures a line exists just before the expected block, for the running-time
  // check.
  ASSERT_GT(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()), expected);
  // rfind with position 0 returns 0 only when the line starts with the prefix.
  EXPECT_EQ(lines[lines.size() - expected.size() - 1].rfind("Running time: ", 0), 0u);
}

}  // namespace
