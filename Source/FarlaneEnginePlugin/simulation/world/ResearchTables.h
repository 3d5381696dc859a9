#pragma once
// The fixed research tables: the 25 materials (the room research projects) and the 57
// technologies, each unlocked once all its materials are researched.

#include "framework/NoneValue.h"
#include "framework/Signal.h"
#include "simulation/ships/TechnologyResearchState.h"
#include "simulation/world/TooltipRegistry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

struct ResearchMaterial {
  std::int32_t key = QuillBase::None;
  bool researched = false;
  std::string name;
  std::string symbol;  // two letters
  std::int32_t descriptionTextId = 0;
  std::int32_t uniqueId = 0;
  float researchTime = -1.0f;  // days
  std::int32_t tier = QuillBase::None;    // 0..3
};

struct ResearchTechnology {
  ResearchTechnology() { requiredMaterials.reserve(4); }

  std::int32_t key = QuillBase::None;
  bool unlocked = false;
  std::string name;
  std::int32_t descriptionTextId = 0;  // 0 = none
  std::int32_t uniqueId = 0;
  std::vector<const ResearchMaterial*> requiredMaterials;
};

class ResearchTables : public TechnologyResearchState {
public:
  static constexpr int MaterialCount = 25;
  static constexpr int TechnologyCount = 57;

  struct TechnologyKey {
    enum Enum { QuickTech = 2, SolarUnlock = 3 };
  };

  ResearchTables();
  ResearchTables(const ResearchTables&) = delete;
  ResearchTables& operator=(const ResearchTables&) = delete;

  // Joins the description requests, hands out unique ids from the counter (materials first, then
  // technologies, each in key order) and writes both tables.
  void fill(int& uniqueIdCounter, TooltipRequestSignal* descriptionRequests, TextLookup localizedText);

  // Name and localised description of the material or technology with this unique id; answers
  // only while both outputs are empty, and leaves them empty for an unknown id.
  void getNameAndText(TooltipKey uniqueId, std::string* name, std::string* text) const;

  // Marks the material researched and appends the technologies that this completes. Returns the
  // number of technologies.
  int markMaterialResearched(std::int32_t key, std::vector<const ResearchTechnology*>& unlocked);
  bool allMaterialsResearched() const;

  // A technology's unlocked flag; false for an unknown id.
  bool isResearched(int technologyId) const override;

  // Null outside the tables.
  const ResearchMaterial* material(int key) const;
  const ResearchTechnology* technology(int key) const;
  const std::array<ResearchMaterial, MaterialCount>& materials() const { return mMaterials; }
  const std::array<ResearchTechnology, TechnologyCount>& technologies() const { return mTechnologies; }

private:
  void writeTables();  // data in ResearchTableData.cpp

  TooltipRequestCallback mNameProvider;
  TextLookup mLocalizedText;
  std::array<ResearchMaterial, MaterialCount> mMaterials{};
  std::array<ResearchTechnology, TechnologyCount> mTechnologies{};
};

}  // namespace Quill::FarlaneBase
