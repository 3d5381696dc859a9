#pragma once
// Shows guide topics as tutorial tips, one page at a time, in the order the game asks for them.
// A topic read to its end is marked in the player profile (through its tutorial hooks) and is not
// queued again; without a profile every topic counts as unread and nothing is recorded.

#include "framework/Signal.h"
#include "simulation/world/GuideTable.h"
#include "simulation/world/TooltipRegistry.h"

#include <cstdint>
#include <deque>
#include <string>

namespace Quill::FarlaneBase {

class TipQueue {
public:
  // (title, page text, button text, x, y)
  using ShowTipPageSignal =
      QuillBase::Signal<void (*)(const std::string&, const std::string&, const std::string&, float, float)>;
  using TipsClearedSignal = QuillBase::Signal<void (*)()>;

  static constexpr std::int32_t NextButtonTextId = 3700;

  ShowTipPageSignal mShowTipPageSignal;
  TipsClearedSignal mTipsClearedSignal;
  // Switched by the options screen and the tip box.
  bool mEnabled = true;

  explicit TipQueue(TextLookup localizedText = {});
  TipQueue(const TipQueue&) = delete;
  TipQueue& operator=(const TipQueue&) = delete;

  void setLocalizedText(TextLookup localizedText) { mLocalizedText = localizedText; }

  // Queues a topic behind the tips already waiting (append) or in their place.
  void showTip(std::int32_t topic, bool append);
  // The tip box's button: the next page, the next tip, or close.
  void onTipboxOk();
  void clear();
  std::string getButtonText(std::int32_t topic, std::int32_t page) const;

  const GuideTable& guide() const { return mGuide; }
  std::size_t queuedTips() const { return mTips.size(); }

private:
  void showPage(const GuideTopic& topic, std::int32_t page);
  std::string localized(std::int32_t textId) const;

  GuideTable mGuide;
  std::deque<const GuideTopic*> mTips;  // the first is on screen
  std::int32_t mNextPage = 0;
  TextLookup mLocalizedText;
};

}  // namespace Quill::FarlaneBase
