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

void BTNode::stirUp() {
  // A resting composite has only resting nodes below it, so the walk up ends at the first node
  // that is already stirred.
  if (!mAtRest) return;
  mAtRest = false;
  for (BTCompositionNode* parent : mParents) parent->stirUp();
}

BTStatus::Enum BTNode::tick() {
  stirUp();
  if (mStatus != BTStatus::Running && !mPlainLeaf) onInitialize();
  mStatus = update();
  if (mStatus != BTStatus::Running && !mPlainLeaf) onTerminate(mStatus);
  return mStatus;
}

BTCompositionNode::~BTCompositionNode() {
  for (BTNode* child : mChildren) eraseOne(child->mParents, this);
}

void BTCompositionNode::onInitialize() {
  mCursor = 0;
  for (BTNode* child : mChildren) resetChild(child);
}

void BTCompositionNode::onTerminate(BTStatus::Enum) {
  for (BTNode* child : mChildren) {
    if (child->mStatus == BTStatus::Running) {
      child->onTerminate(BTStatus::Aborted);
      child->mStatus = BTStatus::Aborted;
    }
  }
}

void BTCompositionNode::reset() {
  if (mAtRest) return;
  mStatus = BTStatus::Invalid;
  // A child whose own reset does not come to rest keeps its parent stirred.
  bool rest = true;
  for (BTNode* child : mChildren) {
    resetChild(child);
    rest = rest && child->mAtRest;
  }
  mAtRest = rest;
}

void BTCompositionNode::addChild(BTNode* node) {
  mChildren.push_back(node);
  node->mParents.push_back(this);
  if (!node->mAtRest) stirUp();
}

void BTCompositionNode::removeChild(BTNode* node) {
  auto it = std::find(mChildren.begin(), mChildren.end(), node);
  if (it == mChildren.end()) return;
  mChildren.erase(it);
  eraseOne(node->mParents, this);
}

void BTCompositionNode::clearChildren() {
  for (BTNode* child : mChildren) eraseOne(child->mParents, this);
  mChildren.clear();
}

void BTCompositionNode::resetChildrenAfterCursor() {
  for (std::size_t i = mCursor + 1; i < mChildren.size(); ++i) resetChild(mChildren[i]);
}

bool BTCompositionNode::cursorValid(const char* kind) {
  if (mChildren.empty()) {
    quillLog(LogLevel::Error, "%s ticked without children", kind);
    return false;
  }
  if (mCursor >= mChildren.size()) mCursor = 0;
  return true;
}

BTStatus::Enum BTCompositionNode::updateInOrder(const char* kind, bool restart, BTStatus::Enum goOn) {
  if (!cursorValid(kind)) return BTStatus::Invalid;
  if (restart) mCursor = 0;
  for (;;) {
    const BTStatus::Enum s = mChildren[mCursor]->tick();
    if (s != goOn) {
      resetChildrenAfterCursor();
      return s;
    }
    if (++mCursor == mChildren.size()) {
      mCursor = 0;
      return goOn;
    }
  }
}

BTStatus::Enum BTSequence::update() { return updateInOrder("sequence", mRestart, BTStatus::Success); }

BTStatus::Enum BTSelector::update() { return updateInOrder("selector", mRestart, BTStatus::Failure); }

BTStatus::Enum BTParallel::update() {
  if (!cursorValid("parallel")) return BTStatus::Invalid;
  const std::size_t count = mChildren.size();
  std::size_t successes = 0;
  std::size_t failures = 0;
  for (BTNode* child : mChildren) {
    BTStatus::Enum result = BTStatus::Running;
    switch (child->tick()) {
      case BTStatus::Success:
        ++successes;
        if (mSuccessPolicy == Policy::RequireOne || successes == count) result = BTStatus::Success;
        break;
      case BTStatus::Failure:
        ++failures;
        if (mFailurePolicy == Policy::RequireOne || failures == count) result = BTStatus::Failure;
        break;
      default:
        break;
    }
    if (result != BTStatus::Running) {
      // The cursor stays on the first child, so all others are reset; a running first child is
      // stopped by onTerminate when the parent's tick ends.
      resetChildrenAfterCursor();
      return result;
    }
  }
  return BTStatus::Running;
}

}  // namespace Quill::QuillBase
