#pragma once
// The in-game guide: the tutorial topics with their pages and where their tip box appears.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

struct GuideTopic {
  std::int32_t id = 0;
  std::string title;                  // not localised
  std::vector<std::int32_t> pages;    // text ids in page order
  float x = 0.0f;                     // tip box position, 0..1 of the screen
  float y = 0.0f;
};

class GuideTable {
public:
  static constexpr int TopicCount = 61;

  // Fills every topic, its position looked up in the screen-area tables.
  GuideTable();

  // Null outside 0..60.
  const GuideTopic* topic(int id) const;
  const std::array<GuideTopic, TopicCount>& topics() const { return mTopics; }

  // Position of a named screen area; -1 for an unknown name.
  static float horizontalArea(const std::string& name);
  static float verticalArea(const std::string& name);

private:
  std::array<GuideTopic, TopicCount> mTopics;
};

}  // namespace Quill::FarlaneBase
