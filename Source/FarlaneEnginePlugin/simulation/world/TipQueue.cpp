#include "simulation/world/TipQueue.h"

#include "framework/QuillLog.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/ProfileHooks.h"

namespace Quill::FarlaneBase {

TipQueue::TipQueue(TextLookup localizedText) : mLocalizedText(localizedText) {}

std::string TipQueue::localized(std::int32_t textId) const {
  const char* text = mLocalizedText(textId);
  return text ? text : "";
}

void TipQueue::showTip(std::int32_t topicId, bool append) {
  if (!mEnabled) return;
  const GuideTopic* topic = mGuide.topic(topicId);
  if (!topic) {
    QuillBase::quillLog(QuillBase::LogLevel::Error, "TipQueue: no guide topic %d", topicId);
    return;
  }
  // Asking for a topic already read also drops whatever was waiting.
  if (ProfileHooks::IsTutorialShownCallback(topicId)) {
    clear();
    return;
  }
  if (!append) clear();
  mTips.push_back(topic);
  if (mTips.size() == 1) {
    showPage(*topic, 0);
    mNextPage = 1;
  } else if (mTips.size() == 2 && mNextPage > 0 &&
             mNextPage == static_cast<std::int32_t>(mTips.front()->pages.size())) {
    // The tip on screen showed "Ok" on its last page; with a tip behind it, its button leads on.
    showPage(*mTips.front(), mNextPage - 1);
  }
}

void TipQueue::onTipboxOk() {
  while (mEnabled && !mTips.empty()) {
    const GuideTopic& tip = *mTips.front();
    if (mNextPage < static_cast<std::int32_t>(tip.pages.size())) {
      showPage(tip, mNextPage);
      ++mNextPage;
      return;
    }
    ProfileHooks::SetTutorialShownCallback(tip.id);
    mTips.pop_front();
    mNextPage = 0;
  }
  clear();
}

void TipQueue::clear() {
  mTips.clear();
  mTipsClearedSignal.emit();
}

std::string TipQueue::getButtonText(std::int32_t topicId, std::int32_t page) const {
  const GuideTopic* topic = mGuide.topic(topicId);
  const bool lastPage = topic && page + 1 >= static_cast<std::int32_t>(topic->pages.size());
  if (!lastPage || mTips.size() > 1) return localized(NextButtonTextId);
  return localized(PopupQueue::OkButtonText);
}

void TipQueue::showPage(const GuideTopic& topic, std::int32_t page) {
  // A topic without pages shows nothing; the next button press marks it read.
  if (page >= static_cast<std::int32_t>(topic.pages.size())) return;
  mShowTipPageSignal.emit(topic.title, localized(topic.pages[static_cast<std::size_t>(page)]),
                          getButtonText(topic.id, page), topic.x, topic.y);
}

}  // namespace Quill::FarlaneBase
