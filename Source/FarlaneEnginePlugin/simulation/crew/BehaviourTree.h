#pragma once
// A small behaviour-tree kit: nodes with a status, composites that tick their children in order,
// and a leaf that calls a bound member function. Nodes are plain members of their owner; a tree
// neither owns nor deletes its nodes, so children are held by pointer.
//
// Composites reset whole subtrees often and again and again (a parent resets, then a child it
// initialises resets the same nodes once more). A node therefore knows whether it is still as a
// reset left it; a composite passes over such children. A reset must only undo what ticking did.
//
// The kit's own node kinds (sequence, selector, parallel and the bound action) are final, so a walk
// that knows a node's kind calls their work directly; only other nodes are reached through their
// virtual functions.

#include "framework/Signal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Quill::QuillBase {

struct BTStatus {
  enum Enum : std::int32_t { Invalid = 0, Success = 1, Failure = 2, Running = 3, Aborted = 4 };
};

class BTCompositionNode;
struct BTWalk;

// A list of node pointers held inside its node up to Inline entries, on the heap beyond. A tree
// walk then reads the lists from the nodes themselves, which their owner keeps side by side,
// rather than from small blocks scattered over the heap.
template <class T, std::size_t Inline> class BTNodeList {
public:
  BTNodeList() = default;
  ~BTNodeList() {
    if (mData != mInline) delete[] mData;
  }
  BTNodeList(const BTNodeList&) = delete;
  BTNodeList& operator=(const BTNodeList&) = delete;

  T* begin() { return mData; }
  T* end() { return mData + mSize; }
  const T* begin() const { return mData; }
  const T* end() const { return mData + mSize; }
  std::size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  T operator[](std::size_t i) const { return mData[i]; }

  void push_back(T item) {
    if (mSize == mCapacity) grow();
    mData[mSize++] = item;
  }
  void erase(T* at) {
    std::copy(at + 1, end(), at);
    --mSize;
  }
  void clear() { mSize = 0; }

private:
  void grow() {
    T* data = new T[mCapacity * 2];
    std::copy(begin(), end(), data);
    if (mData != mInline) delete[] mData;
    mData = data;
    mCapacity *= 2;
  }

  T* mData = mInline;
  std::uint32_t mSize = 0;
  std::uint32_t mCapacity = Inline;
  T mInline[Inline] = {};
};

class BTNode {
public:
  BTNode() = default;
  // A node that goes away leaves the children lists of the composites that still hold it.
  virtual ~BTNode();
  BTNode(const BTNode&) = delete;
  BTNode& operator=(const BTNode&) = delete;

  virtual void onInitialize() {}
  virtual void onTerminate(BTStatus::Enum status) { (void)status; }
  virtual void reset() {
    mStatus = BTStatus::Invalid;
    mAtRest = true;
  }
  virtual BTStatus::Enum update() = 0;

  // One tick: a node that is not running starts afresh, and one that stops is told how it ended.
  // Composites apply this to each child they visit, the owner to the root.
  BTStatus::Enum tick();

  BTStatus::Enum status() const { return mStatus; }
  // Reset and neither ticked nor aborted since, nor anything below it: a reset would change nothing.
  bool isAtRest() const { return mAtRest; }

protected:
  friend class BTCompositionNode;
  friend struct BTWalk;
  // Leaves rest; every composite holding this node, and theirs, stops resting too.
  void stirUp();

  // What a walk may call directly; Other goes through the virtual functions.
  enum class Kind : std::uint8_t { Other, BoundAction, Sequence, Selector, Parallel };

  BTStatus::Enum mStatus = BTStatus::Invalid;
  Kind mKind = Kind::Other;

private:
  friend class BTPlainLeaf;
  // Starts false: a subclass's own reset runs at least once.
  bool mAtRest = false;
  // Initialising and terminating do nothing and a reset is the base one (BTPlainLeaf): a walk
  // skips the first two calls and resets the node itself.
  bool mPlainLeaf = false;
  // Every composite that holds this node, once per occurrence in its children; nearly always one.
  BTNodeList<BTCompositionNode*, 1> mParents;
};

class BTCompositionNode : public BTNode {
public:
  ~BTCompositionNode() override;

  void onInitialize() override;
  // Children still running are stopped; the own result does not matter to them.
  void onTerminate(BTStatus::Enum status) override;
  void reset() override;

  // A node may sit under several parents; nothing checks that.
  virtual void addChild(BTNode* node);
  // Removes the first occurrence only.
  virtual void removeChild(BTNode* node);
  virtual void clearChildren();

  std::span<BTNode* const> children() const { return {mChildren.begin(), mChildren.size()}; }
  std::size_t cursor() const { return mCursor; }

protected:
  friend class BTNode;
  friend struct BTWalk;

  // Out of line: the walk's usual case stays small.
  void reportNoChildren(const char* kind) const;
  void noteChildKinds();

  // The crew's widest composite has five children.
  BTNodeList<BTNode*, 5> mChildren;
  std::size_t mCursor = 0;
  // Every child is a plain leaf: the walk ticks, stops and resets them in place, without going
  // down into a child as into a subtree. May stay false after a removal; never true wrongly.
  bool mPlainChildren = true;
};

// Ticks children in order while they succeed. Without the restart flag a running child is
// resumed on the next tick; with it every tick starts again at the first child.
class BTSequence final : public BTCompositionNode {
public:
  explicit BTSequence(bool restart = false) : mRestart(restart) { mKind = Kind::Sequence; }
  BTStatus::Enum update() override;

  bool mRestart = false;
};

// Ticks children in order while they fail; otherwise as the sequence.
class BTSelector final : public BTCompositionNode {
public:
  explicit BTSelector(bool restart = false) : mRestart(restart) { mKind = Kind::Selector; }
  BTStatus::Enum update() override;

  bool mRestart = false;
};

class BTParallel final : public BTCompositionNode {
public:
  struct Policy {
    enum Enum : std::int32_t { RequireOne = 0, RequireAll = 1 };
  };

  BTParallel(Policy::Enum success, Policy::Enum failure) : mSuccessPolicy(success), mFailurePolicy(failure) {
    mKind = Kind::Parallel;
  }
  BTStatus::Enum update() override;

  Policy::Enum mSuccessPolicy;
  Policy::Enum mFailurePolicy;
};

// A leaf with nothing to do when it starts or stops and nothing of its own to reset; no subclass
// can give it anything.
class BTPlainLeaf : public BTNode {
public:
  BTPlainLeaf() { mPlainLeaf = true; }
  void onInitialize() final {}
  void onTerminate(BTStatus::Enum status) final { (void)status; }
  void reset() final { BTNode::reset(); }
};

// A leaf that calls a bound function returning a status; one whose function or context is not set
// returns invalid.
class BTBoundLeaf : public BTPlainLeaf {
public:
  using Function = Delegate<BTStatus::Enum (*)()>;

  BTBoundLeaf() { mKind = Kind::BoundAction; }
  explicit BTBoundLeaf(Function function) : mFunction(function) { mKind = Kind::BoundAction; }

  BTStatus::Enum update() final { return run(); }

  BTStatus::Enum run() const {
    if (!mFunction.function || !mFunction.context) return BTStatus::Invalid;
    return mFunction.function(mFunction.context);
  }

  Function mFunction;
};

// A leaf that calls a member function of its owner returning a status.
template <class Owner> class BTAction final : public BTBoundLeaf {
public:
  BTAction() = default;
  explicit BTAction(Function function) : BTBoundLeaf(function) {}

  template <BTStatus::Enum (Owner::*Member)()> void bind(Owner* owner) {
    mFunction = Function::template bind<Member>(owner);
  }
  void unbind() { mFunction = Function(); }
};

}  // namespace Quill::QuillBase
