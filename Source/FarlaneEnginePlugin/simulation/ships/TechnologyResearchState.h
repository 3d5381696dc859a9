#pragma once
// What the ship and room catalogue needs of the research tables: whether a technology is researched.

namespace Quill::FarlaneBase {

class TechnologyResearchState {
public:
  virtual ~TechnologyResearchState() = default;
  virtual bool isResearched(int technologyId) const = 0;
};

}  // namespace Quill::FarlaneBase
