/*
 * Holds the research materials and technologies, gives each an id from a shared counter and
 * answers description requests with their names and localized texts. fill must run first: it
 * connects the provider, stores the text lookup, hands out the ids and writes the tables.
 * markMaterialResearched then flags a material and reports the technologies it completes.
 */
#include "simulation/world/ResearchTables.h"

#include <algorithm>

namespace Quill::FarlaneBase {

ResearchTables::ResearchTables() {
  mNameProvider.bind<&ResearchTables::getNameAndText>(this);
}

void ResearchTables::fill(int& uniqueIdCounter, TooltipRequestSignal* descriptionRequests,
                          TextLookup localizedText) {
  if (descriptionRequests) mNameProvider.connect(*descriptionRequests);  // refused when already connected
  mLocalizedText = localizedText;
  // Ids continue the caller's counter, materials first: with the counter at 100 the first material
  // gets 101 and the technologies follow the last material.
  for (ResearchMaterial& material : mMaterials) material.uniqueId = ++uniqueIdCounter;
  for (ResearchTechnology& technology : mTechnologies) technology.uniqueId = ++uniqueIdCounter;
  writeTables();
}

void ResearchTables::getNameAndText(TooltipKey uniqueId, std::string* name, std::string* text) const {
  // Returns when an output is missing or already holds text, so the first provider to fill it
  // wins; an unknown id leaves both empty.
  if (!name || !text || !name->empty() || !text->empty()) return;
  auto describe = [&](const std::string& shownName, std::int32_t textId) {
    *name = shownName;
    const char* localized = textId != 0 ? mLocalizedText(textId) : nullptr;
    *text = localized ? localized : "";
  };
  for (const ResearchMaterial& material : mMaterials) {
    if (material.uniqueId == uniqueId) return describe(material.name, material.descriptionTextId);
  }
  for (const ResearchTechnology& technology : mTechnologies) {
    if (technology.uniqueId == uniqueId) return describe(technology.name, technology.descriptionTextId);
  }
}

int ResearchTables::markMaterialResearched(std::int32_t key, std::vector<const ResearchTechnology*>& unlocked) {
  for (ResearchMaterial& material : mMaterials) {
    if (material.key == key) {
      material.researched = true;
      break;
    }
  }
  for (ResearchTechnology& technology : mTechnologies) {
    if (technology.requiredMaterials.empty()) continue;
    bool allResearched = true;
    bool needsThisOne = false;
    for (const ResearchMaterial* required : technology.requiredMaterials) {
      // Entries whose key is None count neither way.
      if (required->key == QuillBase::None) continue;
      allResearched = allResearched && required->researched;
      needsThisOne = needsThisOne || required->key == key;
    }
    // Both tests are needed, so a technology completed by an earlier material is not reported
    // again.
    if (allResearched && needsThisOne) {
      technology.unlocked = true;
      unlocked.push_back(&technology);
    }
  }
  return TechnologyCount;
}

bool ResearchTables::allMaterialsResearched() const {
  return std::all_of(mMaterials.begin(), mMaterials.end(), [](const ResearchMaterial& m) { return m.researched; });
}

bool ResearchTables::isResearched(int technologyId) const {
  const ResearchTechnology* found = technology(technologyId);
  // A key out of range gives false.
  return found && found->unlocked;
}

const ResearchMaterial* ResearchTables::material(int key) const {
  if (key < 0 || key >= MaterialCount) return nullptr;
  return &mMaterials[static_cast<std::size_t>(key)];
}

const ResearchTechnology* ResearchTables::technology(int key) const {
  if (key < 0 || key >= TechnologyCount) return nullptr;
  return &mTechnologies[static_cast<std::size_t>(key)];
}

}  // namespace Quill::FarlaneBase
