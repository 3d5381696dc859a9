#pragma once

namespace Quill::QuillBase {

// Loading-screen tips: 62 consecutive text ids, shown on the loading screen, the pause menu and
// the clipboard.
struct LoadingTips {
  static constexpr int FirstId = 1089;
  static constexpr int Count = 62;
  static constexpr int Id(unsigned index) { return FirstId + static_cast<int>(index % Count); }
};

}  // namespace Quill::QuillBase
