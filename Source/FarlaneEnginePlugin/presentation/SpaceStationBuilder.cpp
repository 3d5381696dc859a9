/*
 * Builds a random space station from prefab parts for a given seed. It seeds the generator, picks
 * a variant per category, spawns the middle part first and attaches top and bottom to the middle's
 * "modules" children, then puts random textures on the ad signs, neon signs and hull models. The
 * order of random draws decides the look for a seed, so adding, removing or reordering any draw
 * changes every station built from the same seed. SpaceStationRepresentation holds the spawned
 * entities and removes those still in the game when it is destroyed.
 */
#include "presentation/SpaceStationBuilder.h"

#include "host/SceneTree.h"

#include "host/Game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Quill::Farlane {

namespace {

// One row of the start table: the category index, the id for slot 0 of that category and its
// prefab path.
struct PartRow {
  int category;
  std::int32_t id;
  const char* prefab;
};

// clang-format off
//  category           slot 0 id  prefab
constexpr PartRow StartParts[] = {
    {0 /* top */,         0, "prefabs/spacestations/spacestation_top_0.vprefab"},
    {1 /* middle */,      1, "prefabs/spacestations/spacestation_middle_0.vprefab"},
    {2 /* bottom */,      2, "prefabs/spacestations/spacestation_bottom_0.vprefab"},
    {3 /* farm bottom */, 3, "prefabs/spacestations/spacestation_farmbottom_0.vprefab"},
};
// clang-format on

constexpr int Top = 0, Middle = 1, Bottom = 2, FarmBottom = 3;

// The direct children of an object that are entities with the key, in child order.
std::vector<VisBaseEntity_cl*> childEntities(VisObject3D_cl* object, const char* key) {
  // Only direct children are checked, so deeper entities with the key are not found; a null object
  // gives an empty list.
  std::vector<VisBaseEntity_cl*> found;
  if (!object) return found;
  for (int i = 0; i < object->GetNumChildren(); ++i) {
    VisObject3D_cl* child = object->GetChild(i);
    if (child && child->IsOfType(VisBaseEntity_cl::GetClassTypeId()) && std::strcmp(child->GetObjectKey(), key) == 0)
      found.push_back(static_cast<VisBaseEntity_cl*>(child));
  }
  return found;
}

}  // namespace

// Returns the entity only if it is non-null and still in the game, so a pointer to an entity that
// was already removed is never used.
VisBaseEntity_cl* SpaceStationRepresentation::alive(VisBaseEntity_cl* entity) {
  return entity && Vision::Game.Contains(entity) ? entity : nullptr;
}

void SpaceStationRepresentation::removeEntities() {
  // Each pointer is cleared even when its entity is already gone, so a second call does nothing.
  for (VisBaseEntity_cl** entity : {&top, &middle, &bottom, &spare}) {
    if (VisBaseEntity_cl* e = alive(*entity)) e->Remove();
    *entity = nullptr;
  }
}

SpaceStationRepresentation::~SpaceStationRepresentation() { removeEntities(); }

SpaceStationBuilder::SpaceStationBuilder() {
  // Only slot 0 of each category is filled here.
  for (const PartRow& row : StartParts) mParts[static_cast<std::size_t>(row.category)][0] = {row.id, row.prefab};
}

int SpaceStationBuilder::variantCount(int category) const {
  int count = 0;
  // Counting stops at the first slot whose id is EmptyId, so variants must be packed from slot 0;
  // a gap hides every later slot.
  while (count < Slots && mParts[static_cast<std::size_t>(category)][static_cast<std::size_t>(count)].id != EmptyId)
    ++count;
  return count;
}

int SpaceStationBuilder::pickVariant(int category) {
  // The draw is taken before the count is known and even when it is zero, so the draw sequence
  // does not depend on how many variants exist. With 3 variants, a draw of 7 picks 7 % 3 = 1.
  const std::uint32_t draw = mRandom.nextUInt();
  const int count = variantCount(category);
  return count > 0 ? static_cast<int>(draw % static_cast<std::uint32_t>(count)) : 0;
}

VisBaseEntity_cl* SpaceStationBuilder::spawnPart(int category, int variant, VisObject3D_cl* parent) {
  const Part& part = mParts[static_cast<std::size_t>(category)][static_cast<std::size_t>(variant)];
  VisBaseEntity_cl* object = Game::spawnPrefab(part.prefab.c_str(), hkvVec3(), hkvVec3(), nullptr);
  // The middle part is spawned without a parent; top and bottom are attached to each "modules"
  // child of the middle.
  if (object && parent)
    for (VisBaseEntity_cl* modules : childEntities(parent, "modules")) object->AttachToParent(modules);
  return object;
}

void SpaceStationBuilder::applyTexture(VisBaseEntity_cl* entity, const char* path, int surface) {
  if (!entity) return;
  VisSurfaceTextureSet_cl* set = entity->GetCustomTextureSet();
  // A new set is made when there is none or it has no slot for the surface. Its size is the larger
  // of the mesh's surface count and surface + 1, so a 1-surface mesh with surface 1 gets 2.
  if (!set || set->GetSurfaceCount() <= surface) {
    VDynamicMesh* mesh = entity->GetMesh();
    set = new VisSurfaceTextureSet_cl(std::max(mesh ? mesh->GetSurfaceCount() : 0, surface + 1));
    entity->SetCustomTextureSet(set);
  }
  VTextureObjectPtr texture(Vision::TextureManager.Load2DTexture(path));
  set->SetTexture(surface, 0, texture.get());
}

void SpaceStationBuilder::build(SpaceStationRepresentation& representation, std::uint32_t seed) {
  mRandom.seed(seed);
  // The farm bottom is never chosen (a draw in [0, 1) is never above 1), but its draw is always
  // taken so the dressing draws keep their order.
  const double farmDraw = mRandom.nextFloat();
  representation.farm = farmDraw > 1.0 ? 1 : 0;

  // The middle goes first because top and bottom need it as parent.
  representation.middleVariant = pickVariant(Middle);
  representation.middle = spawnPart(Middle, representation.middleVariant, nullptr);
  representation.topVariant = pickVariant(Top);
  representation.top = spawnPart(Top, representation.topVariant, representation.middle);
  const int bottomCategory = representation.farm ? FarmBottom : Bottom;
  representation.bottomVariant = pickVariant(bottomCategory);
  representation.bottom = spawnPart(bottomCategory, representation.bottomVariant, representation.middle);

  VisBaseEntity_cl* top = representation.top;
  // Stations without a farm lose the silo rings on the top part.
  if (!representation.farm)
    for (VisBaseEntity_cl* silo : childEntities(top, "Silo_Ring")) silo->Remove();

  char path[96];
  if (top) {
    for (int i = 0; i < top->GetNumChildren(); ++i) {
      VisObject3D_cl* child = top->GetChild(i);
      if (!child || !child->IsOfType(VisBaseEntity_cl::GetClassTypeId())) continue;
      auto* entity = static_cast<VisBaseEntity_cl*>(child);
      if (std::strcmp(child->GetObjectKey(), "adsign") == 0) {
        // Ad signs take one of ten textures, 0 to 9, on surface 1.
        std::snprintf(path, sizeof path, "textures/spacestation/adsigns/%s_%d.tga", "adsign",
                      static_cast<int>(mRandom.nextUInt() % 10u));
        applyTexture(entity, path, 1);
      } else if (std::strcmp(child->GetObjectKey(), "adneon") == 0) {
        std::snprintf(path, sizeof path, "textures/spacestation/adsigns/%s_%d.tga", "adneon",
                      static_cast<int>(mRandom.nextIntBetween(0, 9)));
        applyTexture(entity, path, 0);
      }
    }
  }
  // Neon signs on the middle's modules use surface 1, unlike those on the top, which use surface
  // 0.
  VisObject3D_cl* modules = findChildByKey<VisObject3D_cl>(representation.middle, "modules");
  for (VisBaseEntity_cl* neon : childEntities(modules, "adneon")) {
    std::snprintf(path, sizeof path, "textures/spacestation/adsigns/adneon_%d.tga",
                  static_cast<int>(mRandom.nextUInt() % 10u));
    applyTexture(neon, path, 1);
  }
  // One letter from a to d is drawn once and shared by the ring and all three hull models. For
  // example, a draw of 6 gives 6 % 4 = 2, which is 'c'.
  const char letter = static_cast<char>('a' + mRandom.nextUInt() % 4u);
  std::snprintf(path, sizeof path, "textures/spacestation/spacestation_%c_ring.tga", letter);
  applyTexture(findChildByKey<VisBaseEntity_cl>(representation.middle, "ring"), path, 0);
  std::snprintf(path, sizeof path, "textures/spacestation/spacestation_%c.tga", letter);
  applyTexture(findChildByKey<VisBaseEntity_cl>(top, "topmodel"), path, 0);
  applyTexture(findChildByKey<VisBaseEntity_cl>(representation.middle, "middlemodel"), path, 0);
  applyTexture(findChildByKey<VisBaseEntity_cl>(representation.bottom, "bottommodel"), path, 0);
}

}  // namespace Quill::Farlane
