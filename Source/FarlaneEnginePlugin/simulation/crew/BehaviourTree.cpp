#include "simulation/crew/BehaviourTree.h"

#include "framework/QuillLog.h"

#include <algorithm>

namespace Quill::QuillBase {

BTStatus::Enum BTNode::tick() {
  if (mStatus != BTStatus::Running) onInitialize();
  mStatus = update();
  if (mStatus != BTStatus::Running) onTerminate(mStatus);
  return mStatus;
}

void BTCompositionNode::onInitialize() {
  mCursor = 0;
  for (BTNode* child : mChildren) child->reset();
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
  mStatus = BTStatus::Invalid;
  for (BTNode* child : mChildren) child->reset();
}

void BTCompositionNode::addChild(BTNode* node) { mChildren.push_back(node); }

void BTCompositionNode::removeChild(BTNode* node) {
  auto it = std::find(mChildren.begin(), mChildren.end(), node);
  if (it != mChildren.end()) mChildren.erase(it);
}

void BTCompositionNode::clearChildren() { mChildren.clear(); }

void BTCompositionNode::resetChildrenAfterCursor() {
  for (std::size_t i = mCursor + 1; i < mChildren.size(); ++i) mChildren[i]->reset();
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
