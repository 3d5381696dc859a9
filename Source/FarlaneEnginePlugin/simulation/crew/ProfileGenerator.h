#pragma once
// Builds a complete character profile from a generation request: the job boards' applicants and
// every generated crew member rebuilt from a save. The same request always gives the same
// character, apart from the character id taken from the world's running counter.

#include "simulation/crew/CharacterProfile.h"
#include "simulation/world/TooltipRegistry.h"

#include <cstdint>

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class TaskCatalogue;

// Levels outside 1..10 are clamped into it first; a requested skill outside the skill table
// leaves its slot empty. The texts compose the background story.
void generateProfile(const GenerationRequest& request, CharacterProfile& profile, const ActivityCatalogue& activities,
                     const TaskCatalogue& tasks, std::uint32_t& characterIdCounter, const TextLookup& texts = {});

}  // namespace Quill::FarlaneBase
