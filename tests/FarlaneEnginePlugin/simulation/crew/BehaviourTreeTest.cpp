/*
 * Exercises the behaviour tree kit. A node's tick calls onInitialize unless the node is already
 * running, then update, then onTerminate unless the result is Running. Sequences, selectors and
 * parallels drive their children through a cursor, and actions call a bound member. The tests also
 * cover child lists that share nodes and drop entries when either side is destroyed, and the
 * at-rest flag, which lets a reset skip subtrees that nothing has touched since the last reset.
 * Randomised runs check that rest never hides a needed reset (falseRest), and that composites
 * holding plain leaves behave like composites holding the game's own leaves. In the journals,
 * term1 means Success, term2 Failure and term4 Aborted.
 */
#include "simulation/crew/BehaviourTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace Quill::QuillBase;

namespace {

// A leaf that answers a script of statuses (the last one repeats) and writes what happened to it
// into a shared journal, so tests see the order across nodes.
struct ScriptedLeaf : BTNode {
  // The journal is shared between leaves and not owned, so it must outlive them.
  ScriptedLeaf(std::string name, std::vector<std::string>* journal, std::deque<BTStatus::Enum> script)
      : name(std::move(name)), journal(journal), script(std::move(script)) {}

  void onInitialize() override { journal->push_back(name + ".init"); }
  void onTerminate(BTStatus::Enum s) override { journal->push_back(name + ".term" + std::to_string(s)); }
  // The front status is popped only while more than one remains, so the last one repeats on every
  // later tick.
  BTStatus::Enum update() override {
    journal->push_back(name + ".update");
    BTStatus::Enum s = script.front();
    if (script.size() > 1) script.pop_front();
    return s;
  }

  std::string name;
  std::vector<std::string>* journal;
  std::deque<BTStatus::Enum> script;
};

constexpr BTStatus::Enum S = BTStatus::Success;
constexpr BTStatus::Enum F = BTStatus::Failure;
constexpr BTStatus::Enum R = BTStatus::Running;

using Journal = std::vector<std::string>;

// Copies the child range into a vector so it can be compared with a list of pointers.
std::vector<BTNode*> childList(const BTCompositionNode& node) { return {node.children().begin(), node.children().end()}; }

}  // namespace

// With the script R,R,S,F, the first tick initialises. The second tick skips init because the leaf
// is still running, and the third ends with term1. The fourth initialises again, since Success is
// not Running, and ends with term2.
TEST(BehaviourTreeTest, TickInitialisesUnlessRunningAndTerminatesUnlessRunning) {
  Journal j;
  ScriptedLeaf leaf("a", &j, {R, R, S, F});
  EXPECT_EQ(leaf.status(), BTStatus::Invalid);
  leaf.tick();
  leaf.tick();
  leaf.tick();
  leaf.tick();
  EXPECT_EQ(j, (Journal{"a.init", "a.update", "a.update", "a.update", "a.term1", "a.init", "a.update", "a.term2"}));
  EXPECT_EQ(leaf.status(), BTStatus::Failure);
  leaf.reset();
  EXPECT_EQ(leaf.status(), BTStatus::Invalid);
}

// The first tick leaves the cursor on b, which is running, and c is never touched. Without restart
// the second tick resumes b directly. With restart it runs a again from the start, re-initialising
// it, but resumes b without init because b is still running.
TEST(BehaviourTreeTest, SequenceResumesItsRunningChildUnlessRestartIsSet) {
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart);
    Journal j;
    ScriptedLeaf first("a", &j, {S}), second("b", &j, {R, S}), third("c", &j, {R});
    BTSequence seq(restart);
    seq.addChild(&first);
    seq.addChild(&second);
    seq.addChild(&third);

    EXPECT_EQ(seq.tick(), BTStatus::Running);
    EXPECT_EQ(seq.cursor(), 1u);
    EXPECT_EQ(third.status(), BTStatus::Invalid);  // behind the cursor: reset, never ticked
    j.clear();

    EXPECT_EQ(seq.tick(), BTStatus::Running);
    if (restart) {
      EXPECT_EQ(j, (Journal{"a.init", "a.update", "a.term1", "b.update", "b.term1", "c.init", "c.update"}));
    } else {
      EXPECT_EQ(j, (Journal{"b.update", "b.term1", "c.init", "c.update"}));
    }
    EXPECT_EQ(seq.cursor(), 2u);
  }
}

// The child at the cursor keeps its failure. Once every child succeeds, the cursor wraps back to
// 0.
TEST(BehaviourTreeTest, SequenceStopsAtTheFirstNonSuccessAndWrapsAfterTheLast) {
  Journal j;
  ScriptedLeaf a("a", &j, {S}), b("b", &j, {F}), c("c", &j, {S});
  BTSequence seq;
  for (BTNode* n : {static_cast<BTNode*>(&a), static_cast<BTNode*>(&b), static_cast<BTNode*>(&c)}) seq.addChild(n);
  EXPECT_EQ(seq.tick(), BTStatus::Failure);
  EXPECT_EQ(b.status(), BTStatus::Failure);  // the cursor child keeps its status
  EXPECT_EQ(c.status(), BTStatus::Invalid);

  b.script = {S};
  EXPECT_EQ(seq.tick(), BTStatus::Success);
  EXPECT_EQ(seq.cursor(), 0u);
  EXPECT_EQ(c.status(), BTStatus::Success);
}

// The selector stops at the first success and leaves its cursor there. The next tick starts again
// at the first child. When every child fails, the cursor returns to 0.
TEST(BehaviourTreeTest, SelectorSucceedsInTheSameTickAndStartsOverOnTheNext) {
  Journal j;
  ScriptedLeaf a("a", &j, {F}), b("b", &j, {S}), c("c", &j, {S});
  BTSelector sel;
  sel.addChild(&a);
  sel.addChild(&b);
  sel.addChild(&c);
  EXPECT_EQ(sel.tick(), BTStatus::Success);
  EXPECT_EQ(sel.cursor(), 1u);
  EXPECT_EQ(c.status(), BTStatus::Invalid);
  j.clear();

  EXPECT_EQ(sel.tick(), BTStatus::Success);
  EXPECT_EQ(j.front(), "a.init");  // re-initialised: the cursor went back to the first child
  EXPECT_EQ(sel.cursor(), 1u);

  a.script = {F};
  b.script = {F};
  c.script = {F};
  EXPECT_EQ(sel.tick(), BTStatus::Failure);
  EXPECT_EQ(sel.cursor(), 0u);
}

// The second tick resumes b at the cursor and does not re-run a.
TEST(BehaviourTreeTest, SelectorResumesARunningChild) {
  Journal j;
  ScriptedLeaf a("a", &j, {F}), b("b", &j, {R, S});
  BTSelector sel;
  sel.addChild(&a);
  sel.addChild(&b);
  EXPECT_EQ(sel.tick(), BTStatus::Running);
  j.clear();
  EXPECT_EQ(sel.tick(), BTStatus::Success);
  EXPECT_EQ(j, (Journal{"b.update", "b.term1"}));
}

// With the failure policy RequireOne, b's failure ends the parallel in the same tick, so c never
// runs. The running child a is aborted after b has terminated.
TEST(BehaviourTreeTest, ParallelFailureAbortsTheRunningFirstChild) {
  Journal j;
  ScriptedLeaf a("a", &j, {R}), b("b", &j, {F}), c("c", &j, {S});
  BTParallel par(BTParallel::Policy::RequireAll, BTParallel::Policy::RequireOne);
  par.addChild(&a);
  par.addChild(&b);
  par.addChild(&c);
  EXPECT_EQ(par.tick(), BTStatus::Failure);
  EXPECT_EQ(j, (Journal{"a.init", "a.update", "b.init", "b.update", "b.term2", "a.term4"}));
  EXPECT_EQ(a.status(), BTStatus::Aborted);
  EXPECT_EQ(b.status(), BTStatus::Invalid);  // reset as a child behind the cursor
  j.clear();

  par.tick();
  EXPECT_EQ(j[0], "a.init");  // the aborted child starts afresh
}

// Every child still running means none is re-initialised on the next tick, and the cursor stays at
// 0.
TEST(BehaviourTreeTest, ParallelWhoseChildrenAllRunResumesThemWithoutInitialising) {
  Journal j;
  ScriptedLeaf a("a", &j, {R}), b("b", &j, {R});
  BTParallel par(BTParallel::Policy::RequireOne, BTParallel::Policy::RequireOne);
  par.addChild(&a);
  par.addChild(&b);
  EXPECT_EQ(par.tick(), BTStatus::Running);
  j.clear();
  EXPECT_EQ(par.tick(), BTStatus::Running);
  EXPECT_EQ(j, (Journal{"a.update", "b.update"}));
  EXPECT_EQ(par.cursor(), 0u);
}

// Each case gives the policies, the children's statuses, and how many children were updated before
// the parallel returned. For example, with RequireOne/RequireOne and {R,S,F}, the second child's
// success ends the tick after two updates. With RequireAll/RequireAll and {F,S,F}, neither every
// child failed nor every child succeeded, so the result is Running after three.
TEST(BehaviourTreeTest, ParallelPolicies) {
  using P = BTParallel::Policy;
  struct Case {
    P::Enum success, failure;
    std::vector<BTStatus::Enum> children;
    BTStatus::Enum expected;
    int ticked;  // children ticked before the parallel finished
  };
  const Case cases[] = {
      {P::RequireOne, P::RequireOne, {R, S, F}, S, 2},
      {P::RequireOne, P::RequireOne, {F, S}, F, 1},
      {P::RequireAll, P::RequireOne, {S, S, S}, S, 3},
      {P::RequireAll, P::RequireOne, {S, R, S}, R, 3},
      {P::RequireAll, P::RequireAll, {F, S, F}, R, 3},
      {P::RequireAll, P::RequireAll, {F, F}, F, 2},
      {P::RequireOne, P::RequireAll, {F, F, S}, S, 3},
  };
  for (const Case& c : cases) {
    Journal j;
    // A deque keeps references stable under emplace_back, so the addresses handed to addChild stay
    // valid.
    std::deque<ScriptedLeaf> leaves;
    BTParallel par(c.success, c.failure);
    for (BTStatus::Enum s : c.children) {
      leaves.emplace_back("n" + std::to_string(leaves.size()), &j, std::deque<BTStatus::Enum>{s});
      par.addChild(&leaves.back());
    }
    SCOPED_TRACE(testing::Message() << c.success << c.failure << " children " << c.children.size());
    EXPECT_EQ(par.tick(), c.expected);
    int ticked = 0;
    // The number of children ticked is counted from the update entries in the journal.
    for (const std::string& e : j) ticked += e.ends_with(".update");
    EXPECT_EQ(ticked, c.ticked);
  }
}

// Terminating a composite aborts only its children that are still running. A second terminate
// therefore finds none and journals nothing, while reset clears every child regardless.
TEST(BehaviourTreeTest, TerminatingACompositeAbortsOnlyRunningChildren) {
  Journal j;
  ScriptedLeaf a("a", &j, {R}), b("b", &j, {R});
  BTParallel inner(BTParallel::Policy::RequireAll, BTParallel::Policy::RequireAll);
  inner.addChild(&a);
  inner.addChild(&b);
  inner.tick();
  j.clear();
  inner.onTerminate(BTStatus::Success);
  EXPECT_EQ(j, (Journal{"a.term4", "b.term4"}));
  EXPECT_EQ(a.status(), BTStatus::Aborted);
  inner.onTerminate(BTStatus::Success);
  EXPECT_EQ(j.size(), 2u);

  inner.reset();  // reaches every child
  EXPECT_EQ(inner.status(), BTStatus::Invalid);
  EXPECT_EQ(a.status(), BTStatus::Invalid);
  EXPECT_EQ(b.status(), BTStatus::Invalid);
}

namespace {

// Counts its calls and answers whatever status the test sets.
struct Owner {
  int calls = 0;
  BTStatus::Enum answer = BTStatus::Success;
  BTStatus::Enum act() {
    ++calls;
    return answer;
  }
};

}  // namespace

// An unbound action answers Invalid without calling anything. Unbinding stops further calls.
TEST(BehaviourTreeTest, ActionCallsItsBoundMemberOrReturnsInvalid) {
  Owner owner;
  BTAction<Owner> action;
  EXPECT_EQ(action.tick(), BTStatus::Invalid);
  action.bind<&Owner::act>(&owner);
  owner.answer = BTStatus::Running;
  EXPECT_EQ(action.tick(), BTStatus::Running);
  EXPECT_EQ(owner.calls, 1);
  action.unbind();
  EXPECT_EQ(action.tick(), BTStatus::Invalid);
  EXPECT_EQ(owner.calls, 1);
}

// An action has nothing to start or stop, yet a parallel that fails still marks it aborted,
// and the composites around it still start and stop as before.
TEST(BehaviourTreeTest, ARunningActionIsAbortedAndResumedLikeAnyLeaf) {
  Journal j;
  Owner owner;
  owner.answer = BTStatus::Running;
  BTAction<Owner> action;
  action.bind<&Owner::act>(&owner);
  // Tick 1 leaves both children running. On tick 2 the watch fails, so the parallel fails and
  // aborts the running action. Tick 3 calls the action again, giving three calls in all.
  ScriptedLeaf watch("w", &j, {R, F, R});
  BTParallel par(BTParallel::Policy::RequireAll, BTParallel::Policy::RequireOne);
  par.addChild(&action);
  par.addChild(&watch);
  EXPECT_EQ(par.tick(), BTStatus::Running);
  EXPECT_EQ(action.status(), BTStatus::Running);
  EXPECT_EQ(par.tick(), BTStatus::Failure);
  EXPECT_EQ(action.status(), BTStatus::Aborted);
  EXPECT_EQ(par.tick(), BTStatus::Running);
  EXPECT_EQ(action.status(), BTStatus::Running);
  EXPECT_EQ(owner.calls, 3);
  EXPECT_EQ(j, (Journal{"w.init", "w.update", "w.update", "w.term2", "w.init", "w.update"}));
}

// An unbound child's Invalid ends both the sequence and the selector at once, so the leaf after it
// is never ticked.
TEST(BehaviourTreeTest, UnboundActionStopsSequenceAndSelectorAtOnce) {
  Journal j;
  BTAction<Owner> unbound;
  ScriptedLeaf after("x", &j, {S});
  BTSequence seq;
  seq.addChild(&unbound);
  seq.addChild(&after);
  BTSelector sel;
  sel.addChild(&unbound);
  sel.addChild(&after);
  EXPECT_EQ(seq.tick(), BTStatus::Invalid);
  EXPECT_EQ(sel.tick(), BTStatus::Invalid);
  EXPECT_TRUE(j.empty());
}

// removeChild drops only the first matching entry, so [a,b,a] becomes [b,a], and removing an
// absent node does nothing.
TEST(BehaviourTreeTest, ChildListEditing) {
  Journal j;
  ScriptedLeaf a("a", &j, {S}), b("b", &j, {S});
  BTSequence seq;
  seq.addChild(&a);
  seq.addChild(&b);
  seq.addChild(&a);
  seq.removeChild(&a);
  EXPECT_EQ(childList(seq), (std::vector<BTNode*>{&b, &a}));
  seq.removeChild(&a);
  seq.removeChild(&a);  // absent: nothing
  EXPECT_EQ(childList(seq), (std::vector<BTNode*>{&b}));
  seq.clearChildren();
  EXPECT_TRUE(seq.children().empty());
}

// Lists longer than a node keeps in itself: a wide composite, and a leaf under many parents.
TEST(BehaviourTreeTest, LongChildAndParentListsKeepTheirOrderAndLetGoOfEveryEntry) {
  Journal j;
  std::vector<std::unique_ptr<ScriptedLeaf>> leaves;
  for (int i = 0; i < 9; ++i) leaves.push_back(std::make_unique<ScriptedLeaf>(std::to_string(i), &j, std::deque{S}));
  BTSequence wide;
  std::vector<BTNode*> expected;
  for (auto& leaf : leaves) {
    wide.addChild(leaf.get());
    expected.push_back(leaf.get());
  }
  // Index 6 is erased first so that index 0 still names the first leaf afterwards.
  wide.removeChild(leaves[0].get());
  wide.removeChild(leaves[6].get());
  expected.erase(expected.begin() + 6);
  expected.erase(expected.begin());
  EXPECT_EQ(childList(wide), expected);
  // Only the remaining children run, in list order, skipping leaves 0 and 6.
  EXPECT_EQ(wide.tick(), BTStatus::Success);
  EXPECT_EQ(j, (Journal{"1.init", "1.update", "1.term1", "2.init", "2.update", "2.term1", "3.init", "3.update",
                        "3.term1", "4.init", "4.update", "4.term1", "5.init", "5.update", "5.term1", "7.init",
                        "7.update", "7.term1", "8.init", "8.update", "8.term1"}));

  // One leaf under six parents, twice under the last; each parent is stirred when it runs.
  ScriptedLeaf shared("s", &j, {S});
  std::vector<std::unique_ptr<BTSelector>> parents;
  for (int i = 0; i < 6; ++i) {
    parents.push_back(std::make_unique<BTSelector>());
    parents.back()->addChild(&shared);
    parents.back()->reset();
  }
  parents.back()->addChild(&shared);
  parents.back()->reset();
  // Ticking the shared leaf on its own must clear rest on every parent, including one that holds
  // it twice.
  shared.tick();
  for (auto& parent : parents) EXPECT_FALSE(parent->isAtRest());
  parents[2].reset();  // a parent that goes leaves the others holding the leaf
  // After the earlier erases the expected list is leaves 1,2,3,4,5,7,8, so index 2 is leaf 3.
  leaves[3].reset();   // a child that goes leaves the wide list
  expected.erase(expected.begin() + 2);
  EXPECT_EQ(childList(wide), expected);
  {
    // The brief leaf is destroyed at the end of the block, which must remove it from every
    // surviving parent; the null parents[2] is skipped.
    ScriptedLeaf brief("b", &j, {S});
    for (auto& parent : parents)
      if (parent) parent->addChild(&brief);
  }
  EXPECT_EQ(childList(*parents[0]), std::vector<BTNode*>{&shared});
  EXPECT_EQ(childList(*parents[5]), (std::vector<BTNode*>{&shared, &shared}));
}

// Empty composites answer Invalid. Removing the child under the cursor must not leave the next
// tick reading past the list; a alone then gives Success.
TEST(BehaviourTreeTest, EmptyCompositesAndARemovedRunningChildDoNotReadPastTheChildren) {
  BTSequence seq;
  BTSelector sel;
  BTParallel par(BTParallel::Policy::RequireOne, BTParallel::Policy::RequireOne);
  EXPECT_EQ(seq.tick(), BTStatus::Invalid);
  EXPECT_EQ(sel.tick(), BTStatus::Invalid);
  EXPECT_EQ(par.tick(), BTStatus::Invalid);

  Journal j;
  ScriptedLeaf a("a", &j, {S}), b("b", &j, {R});
  seq.addChild(&a);
  seq.addChild(&b);
  EXPECT_EQ(seq.tick(), BTStatus::Running);
  seq.removeChild(&b);  // the cursor pointed at it
  EXPECT_EQ(seq.tick(), BTStatus::Success);
}

namespace {

// A scripted leaf that counts the resets reaching it.
struct CountedLeaf : ScriptedLeaf {
  using ScriptedLeaf::ScriptedLeaf;
  // Counts each reset that reaches this leaf before the usual reset runs.
  void reset() override {
    ++resets;
    ScriptedLeaf::reset();
  }
  int resets = 0;
};

// Resting means a reset would change nothing: the node's status is invalid and everything below it
// rests too. Returns the first node that claims rest without it.
const BTNode* falseRest(const BTNode& node) {
  // A node at rest must have Invalid status and children that are all at rest. The check recurses
  // through composites and returns the first node that breaks this.
  const auto* composite = dynamic_cast<const BTCompositionNode*>(&node);
  if (node.isAtRest() && node.status() != BTStatus::Invalid) return &node;
  if (!composite) return nullptr;
  for (const BTNode* child : composite->children()) {
    if (node.isAtRest() && !child->isAtRest()) return &node;
    if (const BTNode* wrong = falseRest(*child)) return wrong;
  }
  return nullptr;
}

}  // namespace

namespace {

// A composite of a game's own: the kit's walks reach its start, stop and reset through its own
// functions, and through those the kit's nodes below it.
struct JournalComposite : BTCompositionNode {
  // Each hook journals and then calls the base, which passes the start, stop or reset on to the
  // children. update ticks only the first child, so this composite needs at least one.
  JournalComposite(std::string name, Journal* journal) : name(std::move(name)), journal(journal) {}
  void onInitialize() override {
    journal->push_back(name + ".init");
    BTCompositionNode::onInitialize();
  }
  void onTerminate(BTStatus::Enum s) override {
    journal->push_back(name + ".term" + std::to_string(s));
    BTCompositionNode::onTerminate(s);
  }
  void reset() override {
    journal->push_back(name + ".reset");
    BTCompositionNode::reset();
  }
  BTStatus::Enum update() override { return children()[0]->tick(); }

  std::string name;
  Journal* journal;
};

}  // namespace

TEST(BehaviourTreeTest, AnOwnCompositeBetweenTheKitsNodesIsStartedStoppedAndResetThroughItsOwnFunctions) {
  Journal j;
  ScriptedLeaf x("x", &j, {R}), watch("w", &j, {R, F, R});
  BTSequence inner;
  inner.addChild(&x);
  JournalComposite own("c", &j);
  own.addChild(&inner);
  BTParallel par(BTParallel::Policy::RequireAll, BTParallel::Policy::RequireOne);
  par.addChild(&own);
  par.addChild(&watch);

  EXPECT_EQ(par.tick(), BTStatus::Running);
  // Starting the own composite journals its reset before its init; the kit's inner sequence takes
  // part silently.
  EXPECT_EQ(j, (Journal{"c.reset", "c.init", "x.init", "x.update", "w.init", "w.update"}));
  j.clear();
  // The watch fails: the parallel stops its own running composite, which stops the kit's sequence
  // and the leaf below it.
  EXPECT_EQ(par.tick(), BTStatus::Failure);
  // The watch's failure is terminated first. The parallel then aborts the running own composite,
  // which aborts the inner sequence and x below it.
  EXPECT_EQ(j, (Journal{"x.update", "w.update", "w.term2", "c.term4", "x.term4"}));
  EXPECT_EQ(own.status(), BTStatus::Aborted);
  EXPECT_EQ(inner.status(), BTStatus::Aborted);
  EXPECT_EQ(x.status(), BTStatus::Aborted);
  j.clear();
  // Starting again resets the own composite through its own reset, and everything below it.
  EXPECT_EQ(par.tick(), BTStatus::Running);
  EXPECT_EQ(j, (Journal{"c.reset", "c.init", "x.init", "x.update", "w.init", "w.update"}));
  // After the restart, no node in the tree claims rest wrongly.
  EXPECT_EQ(falseRest(par), nullptr);
}

TEST(BehaviourTreeTest, ASubtreeResetAndNotRunSinceIsNotResetAgain) {
  Journal j;
  CountedLeaf a("a", &j, {F}), b("b", &j, {S}), c("c", &j, {S});
  BTSequence inner;
  inner.addChild(&b);
  inner.addChild(&c);
  BTSequence outer;
  outer.addChild(&a);
  outer.addChild(&inner);

  // The first tick initialises (resetting everything once), then a fails and the sequence resets
  // what lies behind it: the inner sequence, which nothing ran since.
  EXPECT_EQ(outer.tick(), BTStatus::Failure);
  EXPECT_EQ(a.resets, 1);
  EXPECT_EQ(b.resets, 1);
  EXPECT_EQ(c.resets, 1);
  // The inner sequence was reset and has not run since, so it stays at rest.
  EXPECT_TRUE(inner.isAtRest());
  // Every later tick initialises again: only a ran, so only a is reset.
  outer.tick();
  outer.tick();
  // Each tick resets a once more, while the resting inner sequence is skipped: 3 resets for a
  // against 1 each for b and c.
  EXPECT_EQ(a.resets, 3);
  EXPECT_EQ(b.resets, 1);
  EXPECT_EQ(c.resets, 1);

  // Once the inner sequence has run it is reset in full again.
  a.script = {S};
  EXPECT_EQ(outer.tick(), BTStatus::Success);
  EXPECT_EQ(b.status(), BTStatus::Success);
  // The inner sequence ran in the successful tick, so this reset reaches b and c again.
  outer.reset();
  EXPECT_EQ(b.resets, 2);
  EXPECT_EQ(c.resets, 2);
  EXPECT_EQ(b.status(), BTStatus::Invalid);
  EXPECT_EQ(falseRest(outer), nullptr);
}

// The resting sequence holds middle, which holds the shared leaf. The other parallel, or the leaf
// itself, stirs it three ways. Each time the resting sequence must lose its rest, and its next
// reset must reach the leaf exactly once.
TEST(BehaviourTreeTest, ANodeSharedByTwoParentsThatRunsUnderOneIsResetByTheOther) {
  // The shared leaf sits two levels below the resting parent, so the news has to climb.
  struct Case {
    const char* how;
    void (*stir)(BTNode& shared, BTCompositionNode& other);
    BTStatus::Enum statusAfter;
  };
  const Case cases[] = {
      {"ticked by its other parent", [](BTNode&, BTCompositionNode& other) { other.tick(); }, BTStatus::Running},
      {"ticked on its own", [](BTNode& shared, BTCompositionNode&) { shared.tick(); }, BTStatus::Running},
      {"aborted by its other parent",
       [](BTNode&, BTCompositionNode& other) {
         other.tick();
         other.onTerminate(BTStatus::Failure);
       },
       BTStatus::Aborted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Journal j;
    CountedLeaf shared("s", &j, {R});
    BTSequence middle, resting;
    middle.addChild(&shared);
    resting.addChild(&middle);
    BTParallel other(BTParallel::Policy::RequireAll, BTParallel::Policy::RequireAll);
    other.addChild(&shared);

    resting.reset();
    ASSERT_TRUE(resting.isAtRest());
    c.stir(shared, other);
    ASSERT_EQ(shared.status(), c.statusAfter);
    EXPECT_FALSE(resting.isAtRest());
    EXPECT_EQ(falseRest(resting), nullptr);

    const int before = shared.resets;
    resting.reset();
    EXPECT_EQ(shared.resets, before + 1);
    EXPECT_EQ(shared.status(), BTStatus::Invalid);
  }
}

// Rest and child entries follow the child list. Adding a child that has run clears rest, a removed
// child no longer affects it, and destroying either side removes every entry linking them.
TEST(BehaviourTreeTest, RestFollowsTheChildListsAndOutlivesNoNode) {
  Journal j;
  BTSequence parent;
  parent.reset();
  {
    CountedLeaf ran("r", &j, {S});
    ran.tick();
    parent.addChild(&ran);  // a resting parent takes a child that ran: no longer at rest
    EXPECT_FALSE(parent.isAtRest());
    parent.reset();
    EXPECT_EQ(ran.status(), BTStatus::Invalid);
    EXPECT_TRUE(parent.isAtRest());

    parent.removeChild(&ran);
    ran.tick();  // no longer below the parent: the parent keeps resting
    EXPECT_TRUE(parent.isAtRest());
    parent.addChild(&ran);
    parent.addChild(&ran);
  }
  // The leaf went away while the parent held it twice: both entries went with it.
  EXPECT_TRUE(parent.children().empty());
  // With both entries gone, the parent has no children and answers Invalid.
  EXPECT_EQ(parent.tick(), BTStatus::Invalid);

  // And a parent that goes first leaves its children free to run.
  CountedLeaf child("c", &j, {S});
  {
    // The parent is destroyed while holding the child; the child's later tick must not reach it.
    BTSelector gone;
    gone.addChild(&child);
    gone.reset();
  }
  EXPECT_EQ(child.tick(), BTStatus::Success);
}

// Leaves 1 and 3 sit under several composites, so a stir through one parent must reach rest flags
// along other paths.
TEST(BehaviourTreeTest, RestNeverHidesAResetThatWouldChangeSomething) {
  // Random ticks, resets and aborts on a small graph whose leaves sit under several composites.
  Journal j;
  std::vector<std::unique_ptr<ScriptedLeaf>> leaves;
  for (int i = 0; i < 6; ++i)
    leaves.push_back(std::make_unique<ScriptedLeaf>("l", &j, std::deque<BTStatus::Enum>{R}));
  BTSequence s1, s2(true);
  BTSelector q1, q2(true);
  BTParallel p1(BTParallel::Policy::RequireAll, BTParallel::Policy::RequireOne);
  BTParallel p2(BTParallel::Policy::RequireOne, BTParallel::Policy::RequireAll);
  BTCompositionNode* composites[] = {&s1, &s2, &q1, &q2, &p1, &p2};
  s1.addChild(&q1);
  s1.addChild(&p1);
  s1.addChild(leaves[0].get());
  q1.addChild(leaves[1].get());
  q1.addChild(&s2);
  p1.addChild(leaves[2].get());
  p1.addChild(&q2);
  s2.addChild(leaves[3].get());
  s2.addChild(leaves[1].get());
  q2.addChild(leaves[4].get());
  q2.addChild(&p2);
  p2.addChild(leaves[5].get());
  p2.addChild(leaves[3].get());
  p2.addChild(leaves[1].get());

  // A fixed-seed linear congruential generator keeps the run repeatable; the shift drops its
  // weakest low bits before the modulo.
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const BTStatus::Enum statuses[] = {S, F, R};
  // Each step gives every leaf a random status and applies one of four operations to a random
  // composite or leaf. Every composite is then checked with falseRest.
  for (int step = 0; step < 4000; ++step) {
    for (auto& leaf : leaves) leaf->script = {statuses[next(3)]};
    BTCompositionNode& picked = *composites[next(6)];
    switch (next(4)) {
      case 0: picked.reset(); break;
      case 1: picked.onTerminate(BTStatus::Failure); break;
      case 2: leaves[next(6)]->tick(); break;
      default: picked.tick(); break;
    }
    for (BTCompositionNode* each : composites) {
      const BTNode* wrong = falseRest(*each);
      ASSERT_EQ(wrong, nullptr) << "step " << step;
    }
  }
}

namespace {

// A plain leaf answering a script, journalled like ScriptedLeaf but with nothing to start or stop.
struct PlainScriptedLeaf : BTPlainLeaf {
  // Has no start or stop hooks, so only updates are journalled, and it answers the same status on
  // every tick until the test changes it.
  PlainScriptedLeaf(std::string name, Journal* journal) : name(std::move(name)), journal(journal) {}
  BTStatus::Enum update() override {
    journal->push_back(name + ".update");
    return answer;
  }
  std::string name;
  Journal* journal;
  BTStatus::Enum answer = BTStatus::Success;
};

// The same graph twice: once with leaves of the game's own (every composite ticks its children as
// subtrees) and once with plain leaves and bound actions (composites of plain leaves tick them in
// place). Leaves sit under several composites; some composites hold only leaves.
template <class Leaf> struct TwinGraph {
  // The same wiring is built in both instantiations. Leaves 0 to 5 are shared across composites,
  // and s1 and p2 are the two roots, with q2 under p2.
  Journal journal;
  std::vector<std::unique_ptr<Leaf>> leaves;
  BTSequence s1, s2{true};
  BTSelector q1, q2{true};
  BTParallel p1{BTParallel::Policy::RequireAll, BTParallel::Policy::RequireOne};
  BTParallel p2{BTParallel::Policy::RequireOne, BTParallel::Policy::RequireAll};
  std::vector<BTCompositionNode*> composites{&s1, &s2, &q1, &q2, &p1, &p2};
  Owner owner;
  BTAction<Owner> action;

  TwinGraph() {
    for (int i = 0; i < 6; ++i) leaves.push_back(makeLeaf(i));
    action.bind<&Owner::act>(&owner);
    const auto add = [](BTCompositionNode& parent, std::initializer_list<BTNode*> nodes) {
      for (BTNode* node : nodes) parent.addChild(node);
    };
    add(s1, {&q1, &p1, leaf(0)});
    add(q1, {leaf(1), leaf(2), leaf(3)});
    add(p1, {leaf(2), &s2});
    add(s2, {leaf(3), leaf(4), leaf(1)});
    add(q2, {leaf(5), leaf(0), &action});
    add(p2, {leaf(4), &q2, leaf(5)});
  }
  BTNode* leaf(int i) { return leaves[i].get(); }
  // if constexpr picks the constructor at compile time, because the two leaf types take different
  // arguments.
  std::unique_ptr<Leaf> makeLeaf(int i) {
    if constexpr (std::is_same_v<Leaf, ScriptedLeaf>)
      return std::make_unique<Leaf>("l" + std::to_string(i), &journal, std::deque<BTStatus::Enum>{S});
    else
      return std::make_unique<Leaf>("l" + std::to_string(i), &journal);
  }
  void answer(int i, BTStatus::Enum s) {
    if constexpr (std::is_same_v<Leaf, ScriptedLeaf>) leaves[i]->script = {s};
    else leaves[i]->answer = s;
  }
  // Composites first, then leaves, then the action, in the same order for both graphs, so nodes
  // can be compared index by index.
  std::vector<BTNode*> nodes() {
    std::vector<BTNode*> all(composites.begin(), composites.end());
    for (auto& each : leaves) all.push_back(each.get());
    all.push_back(&action);
    return all;
  }
};

}  // namespace

// Each step applies the same random operation to both graphs. The plain graph's journal must equal
// the own graph's update entries, and every status, rest flag, cursor and action call count must
// match. The final count confirms that plenty of updates actually ran.
TEST(BehaviourTreeTest, CompositesOfPlainLeavesTickStopAndResetThemAsAnyOtherChildren) {
  TwinGraph<ScriptedLeaf> own;
  TwinGraph<PlainScriptedLeaf> plain;
  std::uint32_t seed = 777;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const BTStatus::Enum statuses[] = {S, F, R};
  int plainUpdates = 0;
  for (int step = 0; step < 4000; ++step) {
    for (int i = 0; i < 6; ++i) {
      const BTStatus::Enum s = statuses[next(3)];
      own.answer(i, s);
      plain.answer(i, s);
    }
    own.owner.answer = plain.owner.answer = statuses[next(3)];
    const std::uint32_t picked = next(6);
    const std::uint32_t leaf = next(6);
    // apply draws its operation inside, from the shared seed, so the seed is saved before the
    // first call and restored before the second to make both draws equal.
    const auto apply = [&](auto& graph) {
      own.journal.clear();
      plain.journal.clear();
      switch (next(4)) {
        case 0: graph.composites[picked]->reset(); break;
        case 1: graph.composites[picked]->onTerminate(BTStatus::Failure); break;
        case 2: graph.leaf(static_cast<int>(leaf))->tick(); break;
        default: graph.composites[picked]->tick(); break;
      }
    };
    const std::uint32_t before = seed;
    apply(own);
    Journal ownUpdates;
    for (const std::string& entry : own.journal)
      if (entry.ends_with(".update")) ownUpdates.push_back(entry);
    seed = before;
    apply(plain);
    ASSERT_EQ(plain.journal, ownUpdates) << "step " << step;
    ASSERT_EQ(plain.owner.calls, own.owner.calls) << "step " << step;
    plainUpdates += static_cast<int>(plain.journal.size());

    const std::vector<BTNode*> a = own.nodes(), b = plain.nodes();
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i]->status(), b[i]->status()) << "step " << step << " node " << i;
      ASSERT_EQ(a[i]->isAtRest(), b[i]->isAtRest()) << "step " << step << " node " << i;
    }
    for (std::size_t i = 0; i < own.composites.size(); ++i)
      ASSERT_EQ(own.composites[i]->cursor(), plain.composites[i]->cursor()) << "step " << step;
    for (BTCompositionNode* each : plain.composites) ASSERT_EQ(falseRest(*each), nullptr) << "step " << step;
  }
  EXPECT_GT(plainUpdates, 2000);
}

// Adding, removing and clearing must still give an own leaf its init and terminate hooks when it
// sits beside a plain leaf, in either order.
TEST(BehaviourTreeTest, AnOwnLeafBesidePlainLeavesIsStillStartedAndStopped) {
  Journal j;
  PlainScriptedLeaf plain("p", &j);
  ScriptedLeaf own("o", &j, {S});
  BTSequence seq;
  const auto tickOnce = [&] {
    j.clear();
    seq.tick();
    return j;
  };
  seq.addChild(&plain);
  EXPECT_EQ(tickOnce(), (Journal{"p.update"}));
  seq.addChild(&own);
  EXPECT_EQ(tickOnce(), (Journal{"p.update", "o.init", "o.update", "o.term1"}));
  seq.removeChild(&own);
  EXPECT_EQ(tickOnce(), (Journal{"p.update"}));
  seq.clearChildren();
  seq.addChild(&own);
  EXPECT_EQ(tickOnce(), (Journal{"o.init", "o.update", "o.term1"}));
  seq.addChild(&plain);
  EXPECT_EQ(tickOnce(), (Journal{"o.init", "o.update", "o.term1", "p.update"}));
}
