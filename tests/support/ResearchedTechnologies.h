#pragma once
// The game's research tables with technologies researched the way finished room projects do it:
// every material a technology needs is marked researched, which also completes any other
// technology those materials finish.
#include "simulation/world/ResearchTables.h"

#include <vector>

namespace OrvantaTest {

inline void researchTechnologies(Quill::FarlaneBase::ResearchTables& tables, const std::vector<int>& technologies) {
  std::vector<const Quill::FarlaneBase::ResearchTechnology*> unlocked;
  for (int id : technologies)
    for (const Quill::FarlaneBase::ResearchMaterial* material : tables.technology(id)->requiredMaterials)
      tables.markMaterialResearched(material->key, unlocked);
}

}  // namespace OrvantaTest
