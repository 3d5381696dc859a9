#include "simulation/crew/BehaviourTree.h"

#include "framework/QuillLog.h"

#include <algorithm>

namespace Quill::QuillBase {

namespace {

void eraseOne(auto& list, const auto* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

BTNode::~BTNode() {
  // Each occurrence is one entry in both lists; a parent erases one entry per occurrence.
  for (BTCompositionNode* parent : mParents) eraseOne(parent->mChildren, this);
}

// The walks of a tick. Their functions are inline so that the compiler joins them into one
// another (the plug-in's exported members are called through its symbol table and never inlined).
struct BTWalk {
  using Kind = BTNode::Kind;

  static bool isComposite(Kind kind) { return kind >= Kind::Sequence; }

  static void stirUp(BTNode& node) {
    // A resting composite has only resting nodes below it, so the walk up ends at the first node
    // that is already stirred.
    if (!node.mAtRest) return;
    node.mAtRest = false;
    for (BTCompositionNode* parent : node.mParents) stirUp(*parent);
  }

  static BTStatus::Enum tick(BTNode& node) {
    stirUp(node);
    const Kind kind = node.mKind;
    if (kind == Kind::BoundAction) {
      node.mStatus = static_cast<const BTBoundLeaf&>(node).run();
    } else if (isComposite(kind)) {
      auto& composite = static_cast<BTCompositionNode&>(node);
      if (node.mStatus != BTStatus::Running) initialise(composite);
      node.mStatus = update(composite, kind);
      if (node.mStatus != BTStatus::Running) terminate(composite);
    } else {
      if (node.mStatus != BTStatus::Running && !node.mPlainLeaf) node.onInitialize();
      node.mStatus = node.update();
      if (node.mStatus != BTStatus::Running && !node.mPlainLeaf) node.onTerminate(node.mStatus);
    }
    return node.mStatus;
  }

  // A plain leaf ticked by a composite of plain leaves: as tick does, without its other kinds.
  static BTStatus::Enum tickPlain(BTNode& leaf) {
    stirUp(leaf);
    leaf.mStatus = leaf.mKind == Kind::BoundAction ? static_cast<const BTBoundLeaf&>(leaf).run() : leaf.update();
    return leaf.mStatus;
  }

  static BTStatus::Enum tickChild(const BTCompositionNode& composite, BTNode& child) {
    return composite.mPlainChildren ? tickPlain(child) : tick(child);
  }

  // What BTNode::reset does, which a plain leaf cannot override.
  static void resetPlain(BTNode& leaf) {
    leaf.mStatus = BTStatus::Invalid;
    leaf.mAtRest = true;
  }

  static BTStatus::Enum update(BTCompositionNode& composite, Kind kind) {
    switch (kind) {
      case Kind::Sequence:
        return inOrder(composite, "sequence", static_cast<BTSequence&>(composite).mRestart, BTStatus::Success);
      case Kind::Selector:
        return inOrder(composite, "selector", static_cast<BTSelector&>(composite).mRestart, BTStatus::Failure);
      default:
        return parallel(static_cast<BTParallel&>(composite));
    }
  }

  static void reset(BTNode& node) {
    if (node.mPlainLeaf) resetPlain(node);
    else if (isComposite(node.mKind)) reset(static_cast<BTCompositionNode&>(node));
    else node.reset();
  }

  static void resetChild(BTNode* child) {
    if (!child->mAtRest) reset(*child);
  }

  static void reset(BTCompositionNode& composite) {
    if (composite.mAtRest) return;
    composite.mStatus = BTStatus::Invalid;
    if (composite.mPlainChildren) {
      for (BTNode* child : composite.mChildren)
        if (!child->mAtRest) resetPlain(*child);
      composite.mAtRest = true;
      return;
    }
    // A child whose own reset does not come to rest keeps its parent stirred.
    bool rest = true;
    for (BTNode* child : composite.mChildren) {
      resetChild(child);
      rest = rest && child->mAtRest;
    }
    composite.mAtRest = rest;
  }

  static void initialise(BTCompositionNode& composite) {
    composite.mCursor = 0;
    if (composite.mPlainChildren) {
      for (BTNode* child : composite.mChildren)
        if (!child->mAtRest) resetPlain(*child);
      return;
    }
    for (BTNode* child : composite.mChildren) resetChild(child);
  }

  // Children still running are stopped; the composite's own result does not matter to them.
  static void terminate(BTCompositionNode& composite) {
    for (BTNode* child : composite.mChildren) {
      if (child->mStatus == BTStatus::Running) {
        const Kind kind = child->mKind;
        if (isComposite(kind)) terminate(static_cast<BTCompositionNode&>(*child));
        else if (!child->mPlainLeaf) child->onTerminate(BTStatus::Aborted);
        child->mStatus = BTStatus::Aborted;
      }
    }
  }

  static void resetChildrenAfterCursor(BTCompositionNode& composite) {
    auto& children = composite.mChildren;
    for (std::size_t i = composite.mCursor + 1; i < children.size(); ++i) resetChild(children[i]);
  }

  // Checks that there is a child at the cursor (a child may have been removed while running).
  static bool cursorValid(BTCompositionNode& composite, const char* kind) {
    if (composite.mChildren.empty()) {
      composite.reportNoChildren(kind);
      return false;
    }
    if (composite.mCursor >= composite.mChildren.size()) composite.mCursor = 0;
    return true;
  }

  static BTStatus::Enum inOrder(BTCompositionNode& composite, const char* kind, bool restart, BTStatus::Enum goOn) {
    if (!cursorValid(composite, kind)) return BTStatus::Invalid;
    if (restart) composite.mCursor = 0;
    auto& children = composite.mChildren;
    for (;;) {
      const BTStatus::Enum s = tickChild(composite, *children[composite.mCursor]);
      if (s != goOn) {
        resetChildrenAfterCursor(composite);
        return s;
      }
      if (++composite.mCursor == children.size()) {
        composite.mCursor = 0;
        return goOn;
      }
    }
  }

  static BTStatus::Enum parallel(BTParallel& node) {
    if (!cursorValid(node, "parallel")) return BTStatus::Invalid;
    const std::size_t count = node.mChildren.size();
    std::size_t successes = 0;
    std::size_t failures = 0;
    for (BTNode* child : node.mChildren) {
      BTStatus::Enum result = BTStatus::Running;
      switch (tickChild(node, *child)) {
        case BTStatus::Success:
          ++successes;
          if (node.mSuccessPolicy == BTParallel::Policy::RequireOne || successes == count) result = BTStatus::Success;
          break;
        case BTStatus::Failure:
          ++failures;
          if (node.mFailurePolicy == BTParallel::Policy::RequireOne || failures == count) result = BTStatus::Failure;
          break;
        default:
          break;
      }
      if (result != BTStatus::Running) {
        // The cursor stays on the first child, so all others are reset; a running first child is
        // stopped by the parent's terminate when the parent's tick ends.
        resetChildrenAfterCursor(node);
        return result;
      }
    }
    return BTStatus::Running;
  }
};

void BTNode::stirUp() { BTWalk::stirUp(*this); }

BTStatus::Enum BTNode::tick() { return BTWalk::tick(*this); }

BTCompositionNode::~BTCompositionNode() {
  for (BTNode* child : mChildren) eraseOne(child->mParents, this);
}

void BTCompositionNode::onInitialize() { BTWalk::initialise(*this); }

void BTCompositionNode::onTerminate(BTStatus::Enum) { BTWalk::terminate(*this); }

void BTCompositionNode::reset() { BTWalk::reset(*this); }

void BTCompositionNode::addChild(BTNode* node) {
  mChildren.push_back(node);
  node->mParents.push_back(this);
  mPlainChildren = mPlainChildren && node->mPlainLeaf;
  if (!node->mAtRest) stirUp();
}

void BTCompositionNode::removeChild(BTNode* node) {
  auto it = std::find(mChildren.begin(), mChildren.end(), node);
  if (it == mChildren.end()) return;
  mChildren.erase(it);
  eraseOne(node->mParents, this);
  noteChildKinds();
}

void BTCompositionNode::clearChildren() {
  for (BTNode* child : mChildren) eraseOne(child->mParents, this);
  mChildren.clear();
  noteChildKinds();
}

void BTCompositionNode::noteChildKinds() {
  mPlainChildren = std::all_of(mChildren.begin(), mChildren.end(), [](const BTNode* child) { return child->mPlainLeaf; });
}

void BTCompositionNode::reportNoChildren(const char* kind) const {
  quillLog(LogLevel::Error, "%s ticked without children", kind);
}

BTStatus::Enum BTSequence::update() { return BTWalk::inOrder(*this, "sequence", mRestart, BTStatus::Success); }

BTStatus::Enum BTSelector::update() { return BTWalk::inOrder(*this, "selector", mRestart, BTStatus::Failure); }

BTStatus::Enum BTParallel::update() { return BTWalk::parallel(*this); }

}  // namespace Quill::QuillBase
