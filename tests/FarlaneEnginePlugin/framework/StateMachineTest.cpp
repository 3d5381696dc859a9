/*
 * Tests GameStateMachine, which holds a set of state bits and clears or sets them singly or
 * exclusively within a group. On commit it tells its GameStateHolders of a change. Each holder
 * picks a value from its rules by the new bits and hands it to onStateChanged. defineGameStates
 * gives the fixture's machine its groups and names. GameStateCallbackHelper is a holder that turns
 * the picked value into a call on a delegate.
 */
#include "framework/GameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace Quill::QuillBase;

// Records every value it is handed and answers with it.
class RecordingHolder : public GameStateHolder {
public:
  using GameStateHolder::GameStateHolder;
  // Logs the picked value and answers with it unchanged.
  int onStateChanged(int value) override {
    values.push_back(value);
    return value;
  }
  std::vector<int> values;
};

class GameStates : public ::testing::Test {
protected:
  // Each fixture test starts from the full definitions; tests that need a bare machine build their
  // own.
  GameStates() { defineGameStates(machine); }
  GameStateMachine machine;
};

TEST_F(GameStates, GroupMasksHoldExactlyTheirStates) {
  const std::vector<std::vector<int>> members = {
      {GameState::PlayerShipDocked, GameState::PlayerShipFlying, GameState::PlayerShipDockedAtCataport,
       GameState::PlayerShipHyperTunnel},
      {GameState::ShipYard, GameState::SpaceBar, GameState::Trade, GameState::NavigationPlanning,
       GameState::SpaceStation, GameState::BulletinBoard, GameState::OrbitMenu},
      {GameState::ShipView, GameState::SolarView, GameState::SpaceStationView, GameState::SpaceFightView,
       GameState::HeroView, GameState::GalaxyTravelViewe, GameState::CataportView},
      {GameState::ClipboardCrew, GameState::ClipboardTasks, GameState::ClipboardFinance, GameState::ClipboardResearch,
       GameState::ClipboardMissions, GameState::ClipboardOverview},
  };
  // Each group's mask must equal the bits of its listed states, no more and no fewer.
  ASSERT_EQ(machine.groups.size(), 4u);
  for (int g = 0; g < 4; ++g) {
    GameStateBits expected;
    for (int s : members[g]) expected.set(s);
    EXPECT_EQ(machine.groups[g], expected) << "group " << g;
  }
}

TEST_F(GameStates, NamesKeepTheDefaultForTheTwoUnnamedStates) {
  GameStateMachine plain;
  // A machine without definitions names each state by its number; in the defined one, states 17
  // and 30 keep that default.
  EXPECT_EQ(plain.names[5], "5");
  EXPECT_EQ(machine.names[17], "17");
  EXPECT_EQ(machine.names[30], "30");
  EXPECT_EQ(machine.names[32], "GalaxyTravelViewe");
  EXPECT_EQ(machine.names[42], "ClipboardOverview");
}

TEST_F(GameStates, ExclusiveStateClearsOnlyItsGroup) {
  machine.setState(GameState::ShipView);
  machine.setState(GameState::HeroView);
  machine.setState(GameState::PlayerShipFlying);
  machine.setState(GameState::ClipboardCrew);
  // Only the View group is cleared; ship and clipboard states set before it survive.
  EXPECT_TRUE(machine.setExclusiveState(GameState::SolarView, GameStateGroup::View));
  EXPECT_TRUE(machine.isSet(GameState::SolarView));
  EXPECT_FALSE(machine.isSet(GameState::ShipView));
  EXPECT_FALSE(machine.isSet(GameState::HeroView));
  EXPECT_TRUE(machine.isSet(GameState::PlayerShipFlying));
  EXPECT_TRUE(machine.isSet(GameState::ClipboardCrew));
  // The high-word member of a group is cleared too.
  machine.setState(GameState::PlayerShipHyperTunnel);
  machine.setExclusiveState(GameState::PlayerShipDocked, GameStateGroup::Ship);
  EXPECT_FALSE(machine.isSet(GameState::PlayerShipHyperTunnel));
  EXPECT_FALSE(machine.isSet(GameState::PlayerShipFlying));
}

TEST_F(GameStates, StateOutsideTheSetClearsTheGroupAndSetsNothing) {
  machine.setState(GameState::ClipboardTasks);
  const auto before = machine.current;
  // 43 lies outside the set: the group is still cleared, no bit is set and the call answers false.
  // No bit above the low eleven of the second word remains set.
  EXPECT_FALSE(machine.setExclusiveState(43, GameStateGroup::ClipboardPage));
  EXPECT_FALSE(machine.isSet(GameState::ClipboardTasks));
  EXPECT_EQ(machine.current.words[1] & ~0x7ffu, 0u);
  EXPECT_NE(machine.current, before);
  // A negative state is refused as well.
  EXPECT_FALSE(machine.setState(-1));
}

TEST_F(GameStates, CommitTellsHoldersOnlyOfChangesAndAllAtOnce) {
  RecordingHolder holder(&machine);
  holder.addRule(GameStateBits::Of({GameState::PauseMenu}), 5, false);
  // A commit with nothing changed leaves changed false and calls no holder.
  machine.commit();
  EXPECT_FALSE(machine.changed);
  EXPECT_TRUE(holder.values.empty());

  machine.setState(GameState::PauseMenu);
  // Set, clear and set again before a commit leave PauseMenu pending, not committed; the commit
  // then sends one value, 5.
  machine.clearState(GameState::PauseMenu);
  machine.setState(GameState::PauseMenu);
  EXPECT_FALSE(machine.isCommitted(GameState::PauseMenu));
  machine.commit();
  EXPECT_TRUE(machine.changed);
  EXPECT_TRUE(machine.isCommitted(GameState::PauseMenu));
  EXPECT_EQ(holder.values, std::vector<int>{5});

  machine.commit();
  EXPECT_FALSE(machine.changed);
  EXPECT_EQ(holder.values.size(), 1u);
}

struct RuleCase {
  std::vector<int> bits;
  int expected;
};

TEST_F(GameStates, RuleWithMostMatchingBitsWinsAndTheEarlierOnTies) {
  RecordingHolder holder(&machine);
  holder.addRule(GameStateBits::Of({GameState::PlayerShipFlying}), 2, false);
  holder.addRule(GameStateBits::Of({GameState::PlayerShipFlying, GameState::SpaceFight}), 3, false);
  holder.addRule(GameStateBits::Of({GameState::Trade}), 7, false);
  holder.addRule(GameStateBits::Of({GameState::Scan}), 8, false);
  // Each case below shows that a rule counts only when every bit of its mask is set: {SpaceFight}
  // alone does not pick rule 3. With two or more complete matches, more bits win, so {Trade,
  // Flying, SpaceFight} picks 3. When Trade and Scan tie, the earlier rule, 7, wins.
  holder.addRule(GameStateBits{}, 9, false);  // an empty mask never wins
  const RuleCase cases[] = {
      {{GameState::PlayerShipFlying, GameState::SpaceFight}, 3},
      {{GameState::PlayerShipFlying}, 2},
      {{GameState::Trade, GameState::Scan}, 7},
      {{GameState::SpaceFight}, 0},  // no rule: fallback 0
      {{GameState::Trade, GameState::PlayerShipFlying, GameState::SpaceFight}, 3},
  };
  for (const auto& c : cases) {
    GameStateBits bits;
    for (int s : c.bits) bits.set(s);
    EXPECT_EQ(holder.evaluateStates(bits), c.expected) << "first state " << c.bits.front();
  }
}

TEST_F(GameStates, FallbackIsTheDefaultFlagNotTheRuleValue) {
  RecordingHolder noRules(&machine);
  // With no rules the answer is -1, and evaluateStates does not call onStateChanged.
  EXPECT_EQ(noRules.evaluateStates(GameStateBits::Of({GameState::Trade})), -1);
  EXPECT_TRUE(noRules.values.empty());

  RecordingHolder plain(&machine);
  plain.addRule(GameStateBits::Of({GameState::BulletinBoard}), 1, false);
  EXPECT_EQ(plain.evaluateStates(GameStateBits::Of({GameState::BulletinBoard})), 1);
  // With rules but no default flag, no match falls back to 0.
  EXPECT_EQ(plain.evaluateStates(GameStateBits{}), 0);

  RecordingHolder marked(&machine);
  marked.addRule(GameStateBits::Of({GameState::Trade}), 4, false);
  marked.addRule(GameStateBits::Of({GameState::Scan}), 1, true);
  marked.addRule(GameStateBits::Of({GameState::Loot}), 6, false);
  // The third argument marks a rule's value as the fallback: here Scan's 1, which an empty bit set
  // then yields.
  EXPECT_EQ(marked.fallback, 1);
  EXPECT_EQ(marked.evaluateStates(GameStateBits{}), 1);

  // A winning rule whose value is -1 yields the fallback as well.
  RecordingHolder minusOne(&machine);
  minusOne.addRule(GameStateBits::Of({GameState::Trade}), -1, false);
  EXPECT_EQ(minusOne.evaluateStates(GameStateBits::Of({GameState::Trade})), 0);
}

TEST_F(GameStates, HoldersAreToldInRegistrationOrderAndUnregisterOnDestruction) {
  std::vector<int> order;
  struct Ordered : GameStateHolder {
    Ordered(GameStateMachine* m, std::vector<int>& o, int tag) : GameStateHolder(m), order(o), tag(tag) {
      addRule(GameStateBits::Of({GameState::Loot}), 1, false);
    }
    int onStateChanged(int v) override {
      order.push_back(tag);
      return v;
    }
    std::vector<int>& order;
    int tag;
  };
  Ordered a(&machine, order, 1);
  auto b = std::make_unique<Ordered>(&machine, order, 2);
  Ordered c(&machine, order, 3);
  // The constructor already registered a, so adding it again leaves three holders.
  machine.addHolder(&a);  // already registered: no second entry
  EXPECT_EQ(machine.holders.size(), 3u);
  // Destroying b unregisters it, so the Loot commit reaches a and c only, in registration order.
  b.reset();
  machine.setState(GameState::Loot);
  machine.commit();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(GameStateMachineLifetime, MachineDestroyedFirstDetachesItsHolders) {
  auto machine = std::make_unique<GameStateMachine>();
  RecordingHolder holder(machine.get());
  // Destroying the machine first clears the holder's machine pointer.
  machine.reset();
  EXPECT_EQ(holder.machine, nullptr);
  // holder's destructor runs after this without touching the freed machine
}

TEST_F(GameStates, CallbackHelperCallsOnlyWhenTheChosenValueChanges) {
  struct Counter {
    void flying() { ++flyingCalls; }
    void docked() { ++dockedCalls; }
    void other() { ++otherCalls; }
    int flyingCalls = 0, dockedCalls = 0, otherCalls = 0;
  } counter;
  GameStateCallbackHelper helper(&machine);
  const int flying = helper.addCallback(GameStateBits::Of({GameState::PlayerShipFlying}),
                                        Delegate<void (*)()>::bind<&Counter::flying>(&counter));
  helper.addCallback(GameStateBits::Of({GameState::PlayerShipDocked}), Delegate<void (*)()>::bind<&Counter::docked>(&counter));
  const int other = helper.setDefaultCallback(Delegate<void (*)()>::bind<&Counter::other>(&counter));
  // addCallback returns each rule's index, 0 and 1, and setDefaultCallback returns the next, 2,
  // which serves as the fallback value.
  EXPECT_EQ(flying, 0);
  EXPECT_EQ(other, 2);

  machine.setExclusiveState(GameState::PlayerShipFlying, GameStateGroup::Ship);
  machine.commit();
  // Trade adds a bit but the chosen value stays that of the flying rule, so flying is not called
  // again.
  machine.setState(GameState::Trade);  // bits change, chosen value does not
  machine.commit();
  EXPECT_EQ(counter.flyingCalls, 1);

  machine.setExclusiveState(GameState::PlayerShipDocked, GameStateGroup::Ship);
  machine.commit();
  // With no ship state left, no rule matches, so the default value 2 is chosen and other is called
  // once.
  machine.clearGroup(GameStateGroup::Ship);
  machine.commit();
  EXPECT_EQ(counter.dockedCalls, 1);
  EXPECT_EQ(counter.otherCalls, 1);
  EXPECT_EQ(helper.lastValue, other);
}

}  // namespace
