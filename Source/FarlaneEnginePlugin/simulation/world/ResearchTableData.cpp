// The materials and technologies of the research tables.

#include "simulation/world/ResearchTables.h"

#include <initializer_list>

namespace Quill::FarlaneBase {

namespace {

// One material: display name, short symbol, description text id, research time and tier.
struct MaterialRow {
  const char* name;
  const char* symbol;
  std::int32_t textId;
  float days;
  std::int32_t tier;
};

// One technology: display name, description text id and the keys of the materials it needs, which
// are row positions in kMaterials.
struct TechnologyRow {
  const char* name;
  std::int32_t textId;
  std::initializer_list<std::int32_t> materials;
};

// Key = row.
const MaterialRow kMaterials[ResearchTables::MaterialCount] = {
    {"Flexfoam", "Fl", 821, 0.25f, 0},   {"Duraplating", "Dp", 822, 0.25f, 0},
    {"Hydraulix", "Hx", 823, 0.25f, 0},  {"Pneumatix", "Pm", 824, 0.25f, 0},
    {"Soundfield", "Sf", 825, 0.25f, 0}, {"Raytube", "Rt", 826, 0.25f, 0},
    {"Datamat", "Dm", 827, 1.0f, 0},     {"Uplink", "Ul", 828, 1.0f, 1},
    {"Sanitizer", "Sa", 829, 1.0f, 1},   {"Tastesynth", "Ts", 830, 1.0f, 1},
    {"Silencer", "Si", 831, 1.0f, 1},    {"Powercells", "Pc", 832, 1.0f, 1},
    {"Optiheater", "Oh", 833, 1.0f, 1},  {"Forcegrid", "Fg", 834, 1.0f, 1},
    {"Scansors", "Sc", 835, 4.0f, 2},    {"Laserlense", "Ll", 836, 4.0f, 2},
    {"Subcooler", "Su", 837, 4.0f, 2},   {"Chemixer", "Cx", 838, 4.0f, 2},
    {"Biomech", "Bm", 839, 4.0f, 2},     {"Gravibeam", "Gb", 840, 4.0f, 2},
    {"Compactor", "Co", 841, 4.0f, 2},   {"Holotron", "Ht", 842, 7.0f, 3},
    {"Cyberports", "Cp", 843, 7.0f, 3},  {"Nanotuning", "Nt", 844, 7.0f, 3},
    {"Chipmods", "Cm", 845, 7.0f, 3},
};

// Key = row; text id 0 = no description. 872 is left out on purpose.
const TechnologyRow kTechnologies[ResearchTables::TechnologyCount] = {
    {"Evade Actualizer", 846, {15, 24}},
    {"Accelerator", 847, {22, 23}},
    {"Quick Tech", 848, {14, 22}},
    {"Solar Unlock", 849, {19, 21}},
    {"Camouflage", 850, {21}},
    {"Double Hull", 851, {13}},
    {"Pill Dispenser", 0, {9, 17}},
    {"Hacking Room", 0, {6, 7, 14}},
    {"HackMax", 852, {15}},
    {"FarScan", 853, {24}},
    {"Sickbay", 0, {0, 5, 8, 18}},
    {"Vaccinizer", 854, {17}},
    {"Robodoc", 855, {11, 22}},
    {"Cryo Cargo Hold", 0, {1, 16, 23}},
    {"Robobay Repair", 0, {2, 7, 12}},
    {"Bot Speed", 856, {11}},
    {"Bot Perform", 857, {20}},
    {"Robobay Clean", 0, {3, 7, 8}},
    {"Passenger Cabin", 0, {0, 10, 20}},
    {"Snack Spawner", 858, {9}},
    {"Toilet Distractor", 859, {6}},
    {"Cabin for 4", 0, {0, 6}},
    {"Noise Insulation", 860, {10}},
    {"Flushmatic", 861, {3}},
    {"Free Wi-Fi", 862, {4}},
    {"Bathroom", 0, {8, 12}},
    {"Skin Jets/Flushmatic", 863, {3}},
    {"Kitchen", 0, {9, 16, 17}},
    {"Banquet", 864, {20}},
    {"Robochef", 865, {11, 24}},
    {"Fitness Room", 0, {1, 2, 13}},
    {"DoubleFit", 866, {18}},
    {"Nutrilizer", 867, {17}},
    {"ArcadeBox", 0, {5, 6}},
    {"TV Room", 0, {4, 5, 12}},
    {"Teleschool", 868, {21}},
    {"Popcorner", 869, {9}},
    {"Whirlpool", 0, {3, 8, 17}},
    {"Cushioning", 870, {12}},
    {"Waterfall", 871, {19}},
    {"Party Room", 0, {4, 9, 10, 23}},
    {"Floorshake", 873, {19}},
    {"Holodancer", 874, {21}},
    {"Library", 0, {6, 10, 14, 22}},
    {"Skill Training", 875, {7}},
    {"Bulletboost", 876, {15}},
    {"Burstboost", 877, {19}},
    {"Cannon", 878, {2, 10, 16}},
    {"Spreadbang", 879, {19}},
    {"Shield Disruptor", 880, {23}},
    {"Torpedo", 0, {1, 7, 14, 24}},
    {"Quick'n'Turn", 881, {15}},
    {"Double Pack", 882, {20}},
    {"Ammo Fetch", 883, {18, 24}},
    {"Shield Room", 0, {5, 11, 13}},
    {"Cooldown", 884, {16}},
    {"Duration", 885, {23}},
};

}  // namespace

// Rewrites every material and technology from the rows, with the row position as key; researched
// and unlocked are reset, so calling it again drops all progress. uniqueId is not written, so the
// ids fill gave survive.
void ResearchTables::writeTables() {
  for (int key = 0; key < MaterialCount; ++key) {
    const MaterialRow& row = kMaterials[key];
    ResearchMaterial& material = mMaterials[static_cast<std::size_t>(key)];
    material.key = key;
    material.researched = false;
    material.name = row.name;
    material.symbol = row.symbol;
    material.descriptionTextId = row.textId;
    material.researchTime = row.days;
    material.tier = row.tier;
  }
  for (int key = 0; key < TechnologyCount; ++key) {
    const TechnologyRow& row = kTechnologies[key];
    ResearchTechnology& technology = mTechnologies[static_cast<std::size_t>(key)];
    technology.key = key;
    technology.unlocked = false;
    technology.name = row.name;
    // A text id of 0 makes getNameAndText give an empty text without a lookup.
    technology.descriptionTextId = row.textId;
    // Cleared first so a repeated call does not double the list.
    technology.requiredMaterials.clear();
    // The entries point into this object's own mMaterials, not into the rows, so they read the
    // live researched flags that markMaterialResearched checks.
    for (std::int32_t materialKey : row.materials)
      technology.requiredMaterials.push_back(&mMaterials[static_cast<std::size_t>(materialKey)]);
  }
}

}  // namespace Quill::FarlaneBase
