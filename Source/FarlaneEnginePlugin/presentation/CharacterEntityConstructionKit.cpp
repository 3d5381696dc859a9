/*
 * Builds character figures from appearance parts that arrive asynchronously, then keeps the
 * finished figures in a cache. constructCharacter has the catalogue pick an appearance, puts it in
 * a free construction slot and requests a ship copy and a portrait copy of each part, setting one
 * pending bit per request. Each arrival stores its entity and clears its bit. Once both masks are
 * empty, tryFinishSlot hangs head and gear on bone proxies, applies textures and hair tint, then
 * takes a pass photo. The photo callback copies the slot into mCache, emits the built signal and
 * frees the slot. Shader rebuilds retake the cached photos.
 */
#include "presentation/CharacterEntityConstructionKit.h"

#include "host/Game.h"
#include "presentation/AsyncPrefabLoader.h"
#include "host/SceneTree.h"
#include "presentation/UIEntityRenderLoop.h"
#include "simulation/crew/PresentedCharacter.h"
#include "simulation/world/Player.h"

#include "Platform/engine/Models.h"
#include "Platform/engine/Shaders.h"

#include <algorithm>
#include <cstdio>

namespace Quill::Farlane {

namespace {

// The number of appearance parts: the bit positions in the pending masks, and the offset of
// portrait names in the unique prefab table.
constexpr int Parts = AppearancePart::NumberOfParts;
// The crew slots releaseCachedCharacters scans when it keeps the crew.
constexpr int PlayerCrewSlots = 8;
// Only the body part is requested with this orientation; every other part gets a zero vector.
const hkvVec3 kBodyOrientation{180.0f, 0.0f, 0.0f};

// True only for a non-null object that the game still holds, so Remove is never called on one that
// is already gone.
bool alive(const VisObject3D_cl* object) { return object && Vision::Game.Contains(object); }

}  // namespace

AppearanceIdentity CharacterEntityConstructionKit::appearanceOf(const FarlaneBase::FigureIdentity& identity) {
  AppearanceIdentity a;
  a.mId = identity.mId;
  a.mLookValue = identity.mLookValue;
  a.mAppearanceSeed = identity.mAppearanceSeed;
  a.mRace = identity.mRace;
  a.mGender = identity.mGender;
  a.mUniqueIndex = identity.mUniqueIndex;
  return a;
}

// The catalogue's tables are filled before anything else. Each slot then gets its owner, which the
// static load callbacks use to find the kit again. The kit is registered for shader rebuilds here
// and deregistered in the destructor.
CharacterEntityConstructionKit::CharacterEntityConstructionKit(AsyncPrefabLoader& loader,
                                                               ModelPreviewComponent::FrameSignal* frameSignal)
    : mLoader(loader), mFrameSignal(frameSignal) {
  mCatalogue.fillTable();
  mCatalogue.buildPrefabPaths();
  for (ConstructionSlot& slot : mSlots) {
    freeSlot(slot);
    slot.mOwner = this;
  }
  loadHairPalette(1);
  loadHairPalette(0);
  Vision::Callbacks.OnRebuildShaders.RegisterCallback(this);
}

CharacterEntityConstructionKit::~CharacterEntityConstructionKit() {
  // Cached records are dropped before the slots are emptied.
  mCache.clear();
  for (ConstructionSlot& slot : mSlots) {
    // Parts still on their way must not reach a kit that is gone.
    mLoader.cancelRequests(&slot);
    freeSlot(slot);
    slot.mPreview.reset();
  }
  Vision::Callbacks.OnRebuildShaders.DeregisterCallback(this);
}

void CharacterEntityConstructionKit::loadHairPalette(int palette) {
  // Only the first pixel row is read, one colour per column: a bitmap 16 pixels wide gives a
  // palette of 16 colours.
  VSmartPtr<VisBitmap_cl> bitmap(VisBitmap_cl::LoadBitmapFromFile(HairPalettes[palette]));
  if (!bitmap) return;  // missing palettes tint magenta
  std::vector<std::uint32_t> row;
  for (int x = 0; x < bitmap->GetWidth(); ++x) row.push_back(*bitmap->GetDataPtr(x, 0));
  mCatalogue.setHairPalette(palette, std::move(row));
}

int CharacterEntityConstructionKit::slotsInUse() const {
  return static_cast<int>(std::count_if(mSlots.begin(), mSlots.end(), [](const ConstructionSlot& s) { return s.mInUse; }));
}

// Linear search by id. The pointer becomes invalid once mCache grows or is erased.
const BuiltCharacter* CharacterEntityConstructionKit::findCached(std::uint32_t id) const {
  for (const BuiltCharacter& record : mCache)
    if (record.mId == id) return &record;
  return nullptr;
}

void CharacterEntityConstructionKit::freeSlot(ConstructionSlot& slot) {
  // Resets only the BuiltCharacter part (entities, photo, id). The entities are not removed here,
  // because a finished slot has already been copied into the cache.
  static_cast<BuiltCharacter&>(slot) = BuiltCharacter();
  slot.mShipPending = 0;
  slot.mPortraitPending = 0;
  slot.mInUse = false;
}

// ---- construction ----

std::int32_t CharacterEntityConstructionKit::constructCharacter(const FarlaneBase::FigureIdentity& identity) {
  // A figure without an id is never built.
  if (identity.mId == QuillBase::None) return NoFigure;
  // Cache hit: the built signal fires at once, before the return, and nothing is loaded.
  for (BuiltCharacter& record : mCache) {
    if (record.mId != identity.mId) continue;
    mCharacterBuiltSignal.emit(&record);
    return mCatalogue.getFigureGender(record.mCategory);
  }
  // This id is already being built: its built signal comes later, when its photo is taken.
  for (const ConstructionSlot& slot : mSlots)
    if (slot.mInUse && slot.mId == identity.mId) return NoFigure;
  // With every slot busy the request is dropped, not queued.
  auto freeOne = std::find_if(mSlots.begin(), mSlots.end(), [](const ConstructionSlot& s) { return !s.mInUse; });
  if (freeOne == mSlots.end()) return NoFigure;
  ConstructionSlot& slot = *freeOne;
  slot.mShipPending = 0;
  slot.mPortraitPending = 0;
  slot.mInUse = true;
  // The player's uniform colour, or 0 when there is no player, goes into the choice.
  const AppearanceChoice choice =
      mCatalogue.pickAppearance(appearanceOf(identity), mPlayer ? mPlayer->getUniformColour() : 0);
  // The slot keeps the id of the choice, and the photo callbacks match on this id.
  slot.mId = choice.mId;
  slot.mCategory = choice.mCategory;
  slot.mParts = choice.mParts;
  slot.mPose = choice.mPose;

  // With no body variant, two empty entities stand in. The record is cached and announced at once
  // and the slot freed, so later calls with this id take the cache path.
  if (slot.mParts[AppearancePart::Body].none()) {
    slot.mShip[AppearancePart::Body] = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    slot.mPortrait[AppearancePart::Body] = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    mCache.push_back(slot);
    mCharacterBuiltSignal.emit(&slot);
    freeSlot(slot);
    return NoFigure;
  }

  // For unique figures the catalogue's unique table gives every name: portrait parts follow the
  // ship parts, so the portrait head is at Parts plus Head.
  const bool unique = identity.mUniqueIndex != QuillBase::None;
  const auto pathOf = [&](bool portrait, int part) -> const char* {
    if (unique) return mCatalogue.getUniquePrefabName(static_cast<int>(identity.mUniqueIndex), (portrait ? Parts : 0) + part);
    const AppearanceVariant& v = slot.mParts[static_cast<std::size_t>(part)];
    // Parts from Headgear on are optional and skipped when empty. Lower parts are always
    // requested.
    if (part >= AppearancePart::Headgear && v.none()) return nullptr;
    return portrait ? v.mPortraitPrefab.c_str() : v.mShipPrefab.c_str();
  };
  for (bool portrait : {false, true}) {
    for (int part = 0; part < Parts; ++part) {
      const char* path = pathOf(portrait, part);
      if (!path || (part >= AppearancePart::Headgear && !*path)) continue;
      // One refused request gives up the whole figure, and the loads already requested are
      // cancelled too.
      if (!request(slot, portrait, part, path)) {
        hkvLog::Warning("Character %u: part %s refused, the figure is given up", identity.mId, path);
        abandonSlot(slot);
        return NoFigure;
      }
    }
  }
  return mCatalogue.getFigureGender(slot.mCategory);
}

// Sets the part's pending bit before asking the loader: part 2 sets 0x4. A result of -1 from the
// loader counts as a refusal.
bool CharacterEntityConstructionKit::request(ConstructionSlot& slot, bool portrait, int part, const char* path) {
  std::uint32_t& pending = portrait ? slot.mPortraitPending : slot.mShipPending;
  pending |= 1u << part;
  const hkvVec3 orientation = part == AppearancePart::Body ? kBodyOrientation : hkvVec3();
  return mLoader.requestPrefab(path, hkvVec3(), orientation, portrait ? &onPortraitPart : &onShipPart, &slot, part) !=
         -1;
}

// Cancels the loads still outstanding and removes the arrived parts that are alive and still have
// no parent.
void CharacterEntityConstructionKit::abandonSlot(ConstructionSlot& slot) {
  mLoader.cancelRequests(&slot);
  for (auto* set : {&slot.mShip, &slot.mPortrait})
    for (VisBaseEntity_cl* entity : *set)
      if (alive(entity) && !entity->GetParent()) entity->Remove();
  freeSlot(slot);
}

// The loader hands back the slot as its user pointer, and the slot's owner leads to the kit.
void CharacterEntityConstructionKit::onShipPart(void* slot, VisObject3D_cl* object, const char*, int part) {
  auto* s = static_cast<ConstructionSlot*>(slot);
  s->mOwner->partArrived(*s, false, object, part);
}

void CharacterEntityConstructionKit::onPortraitPart(void* slot, VisObject3D_cl* object, const char*, int part) {
  auto* s = static_cast<ConstructionSlot*>(slot);
  s->mOwner->partArrived(*s, true, object, part);
}

void CharacterEntityConstructionKit::partArrived(ConstructionSlot& slot, bool portrait, VisObject3D_cl* object,
                                                 int part) {
  // An index outside the parts matches no bit, so it is logged and ignored.
  if (part < 0 || part >= Parts) {
    hkvLog::Error("invalid bitset<N> position");
    return;
  }
  if (!object || !object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) {
    // A part that could not be made leaves the figure incomplete: give it up rather than block
    // the slot for the rest of the game.
    if (object) object->Remove();
    hkvLog::Warning("Character %u: a part arrived without a figure, the figure is given up", slot.mId);
    abandonSlot(slot);
    return;
  }
  // Every part is hidden as it arrives; nothing in this kit makes it visible again.
  setVisibleBitmaskRecursive(object, 0);
  (portrait ? slot.mPortrait : slot.mShip)[static_cast<std::size_t>(part)] = static_cast<VisBaseEntity_cl*>(object);
  (portrait ? slot.mPortraitPending : slot.mShipPending) &= ~(1u << part);
  tryFinishSlot(slot);
}

void CharacterEntityConstructionKit::tryFinishSlot(ConstructionSlot& slot) {
  // Nothing happens until every requested part of both copies has arrived.
  if (slot.mShipPending != 0 || slot.mPortraitPending != 0) return;
  attachParts(slot.mShip);
  attachParts(slot.mPortrait);
  for (int k = 0; k < Parts; ++k) {
    const AppearanceVariant& part = slot.mParts[static_cast<std::size_t>(k)];
    // Both copies of each part get the same texture and tint; null entities are skipped inside the
    // helpers.
    for (VisBaseEntity_cl* entity : {slot.mShip[static_cast<std::size_t>(k)], slot.mPortrait[static_cast<std::size_t>(k)]}) {
      if (part.mTexture && *part.mTexture) applyTexture(entity, part.mTexture);
      if (part.mTinted) applyHairColour(entity, part.mColour);
    }
  }
  // Hidden again recursively, which now also covers the head and gear just attached, before the
  // photo.
  setVisibleBitmaskRecursive(slot.mPortrait[AppearancePart::Body], 0);
  startPassPhoto(slot, &onPassPhotoTaken);
}

void CharacterEntityConstructionKit::attachParts(const std::array<VisBaseEntity_cl*, Parts>& set) {
  // Without both a body and a head, nothing is attached.
  VisBaseEntity_cl* body = set[AppearancePart::Body];
  VisBaseEntity_cl* head = set[AppearancePart::Head];
  if (!body || !head) return;
  // A model without the bone still carries its part: the proxy then sits on the entity itself.
  const auto proxyOn = [](VisBaseEntity_cl* entity, const char* bone) {
    auto* proxy = new VSkeletalBoneProxyObject();
    Vision::Game.AddObject(proxy);
    if (!proxy->AttachToEntityBone(entity, bone)) proxy->AttachToParent(entity);
    return proxy;
  };
  VSkeletalBoneProxyObject* shoulder = proxyOn(body, ShoulderBone);
  // The head's local transform is saved and restored around the reparenting, so it keeps its
  // prefab offset relative to the shoulder proxy.
  const hkvVec3 headPosition = head->GetLocalPosition();
  const hkvVec3 headOrientation = head->GetLocalOrientation();
  head->AttachToParent(shoulder);
  head->SetLocalPosition(headPosition);
  head->SetLocalOrientation(headOrientation);
  VSkeletalBoneProxyObject* headBone = proxyOn(head, HeadBone);
  // Headgear and eyegear sit exactly on the head proxy, with their local transform reset.
  for (VisBaseEntity_cl* gear : {set[AppearancePart::Headgear], set[AppearancePart::Eyegear]}) {
    if (!gear) continue;
    gear->AttachToParent(headBone);
    gear->ResetLocalTransformation();
  }
}

// Only texture slot 0 of surface 0 changes. A custom set is created when missing, sized to the
// mesh's surface count and never smaller than 1.
void CharacterEntityConstructionKit::applyTexture(VisBaseEntity_cl* entity, const char* texturePath) {
  if (!entity || !texturePath) return;
  VDynamicMesh* mesh = entity->GetMesh();
  VisSurfaceTextureSet_cl* set = entity->GetCustomTextureSet();
  if (!set) {
    set = new VisSurfaceTextureSet_cl(mesh ? std::max(1, mesh->GetSurfaceCount()) : 1);
    entity->SetCustomTextureSet(set);
  }
  VSmartPtr<VTextureObject> texture(Vision::TextureManager.Load2DTexture(texturePath));
  set->SetTexture(0, 0, texture.get());
}

void CharacterEntityConstructionKit::applyHairColour(VisBaseEntity_cl* entity, std::uint32_t colour) {
  VDynamicMesh* mesh = entity ? entity->GetMesh() : nullptr;
  VisShaderSet_cl* active = mesh ? entity->GetActiveShaderSet() : nullptr;
  if (!active || mesh->GetSurfaceCount() == 0) return;
  // The shader parameter takes its value as text: the colour's bytes, red first, as 0..1.
  char value[64];
  // For 0x00FF8000 this gives the text "1.000000,0.501961,0.000000,1", and sscanf reads it back as
  // 1, 0.502, 0, 1.
  std::snprintf(value, sizeof value, "%f,%f,%f,1", ((colour >> 16) & 0xFFu) / 255.0f, ((colour >> 8) & 0xFFu) / 255.0f,
                (colour & 0xFFu) / 255.0f);
  float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  std::sscanf(value, "%f,%f,%f,%f", &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  // The first surface gets its own copies of its passes; the rest of the set is shared.
  VSmartPtr<VisShaderSet_cl> clone(active->Clone());
  bool tinted = false;
  for (int i = 0; i < clone->GetDrawCallCount(); ++i) {
    const VisShaderSet_cl::DrawCall& call = clone->GetDrawCall(i);
    // Only the passes of surface 0 are copied and tinted.
    if (call.surfaceIndex != 0 || !call.pass) continue;
    VCompiledShaderPassPtr own(call.pass->Clone());
    // A pass without the parameter is still cloned and swapped in, untinted.
    if (const auto* constant = own->GetPixelConstantTable().FindByName(HairColourParameter))
      own->SetPixelConstant(constant->m_iRegisterIndex, rgba[0], rgba[1], rgba[2], rgba[3]);
    clone->SetPass(i, own.get());
    tinted = true;
  }
  // The entity keeps its active set when surface 0 has no pass.
  if (tinted) entity->SetShaderSet(clone.get());
}

// ---- photos ----

void CharacterEntityConstructionKit::startPassPhoto(ConstructionSlot& slot, PhotoCallback callback) {
  // Each slot creates its preview once and reuses it for every later photo; the destructor
  // releases it.
  if (!slot.mPreview) {
    slot.mPreview = std::make_unique<ModelPreviewComponent>(mFrameSignal);
    slot.mPreview->InitComponent(Game::PassPhotoWidth, Game::PassphotoHeight, Game::PassphotoFOV, 0);
    if (VisRenderContext_cl* context = slot.mPreview->GetRenderContext())
      context->SetRenderLoop(new UIEntityRenderLoop(slot.mPreview.get()));
    slot.mPreview->setCameraTransform(Game::PortraitCamPosition, Game::PortraitCamOrientation);
  }
  VisBaseEntity_cl* body = slot.mPortrait[AppearancePart::Body];
  slot.mPreview->SetPreviewEntity(body);
  slot.mPreview->SetClipPlaneFromExtent();
  slot.mPreview->SetFitModel();
  // The portrait body is moved to the origin before the snapshot.
  if (body) body->SetPosition(hkvVec3());
  // The slot's id tags the photo, and the kit is the context the callback receives.
  slot.mPreview->takeSnapshot(static_cast<std::int32_t>(slot.mId), slot.mPortrait[AppearancePart::Head], slot.mPose,
                              callback, this);
}

// Finishes every in-use slot with this id. A photo whose slot is no longer in use changes nothing.
void CharacterEntityConstructionKit::onPassPhotoTaken(void* context, std::int32_t id, VisRenderableTexture_cl* photo) {
  auto* kit = static_cast<CharacterEntityConstructionKit*>(context);
  for (ConstructionSlot& slot : kit->mSlots) {
    if (!slot.mInUse || slot.mId != static_cast<std::uint32_t>(id)) continue;
    slot.mPassPhoto = photo;
    kit->mCache.push_back(slot);
    kit->mCharacterBuiltSignal.emit(&slot);
    freeSlot(slot);
  }
}

// Each cached record is copied into a free slot for a new photo. When no slot is free, that record
// keeps its old photo.
void CharacterEntityConstructionKit::retakePassPhotos() {
  for (const BuiltCharacter& record : mCache) {
    auto freeOne = std::find_if(mSlots.begin(), mSlots.end(), [](const ConstructionSlot& s) { return !s.mInUse; });
    if (freeOne == mSlots.end()) continue;
    freeOne->mInUse = true;
    static_cast<BuiltCharacter&>(*freeOne) = record;
    freeOne->mShipPending = 0;
    freeOne->mPortraitPending = 0;
    startPassPhoto(*freeOne, &onPassPhotoRetaken);
  }
}

// Updates the photo of every cached record with this id and frees the slot without adding it to
// the cache again.
void CharacterEntityConstructionKit::onPassPhotoRetaken(void* context, std::int32_t id, VisRenderableTexture_cl* photo) {
  auto* kit = static_cast<CharacterEntityConstructionKit*>(context);
  for (BuiltCharacter& record : kit->mCache)
    if (record.mId == static_cast<std::uint32_t>(id)) record.mPassPhoto = photo;
  for (ConstructionSlot& slot : kit->mSlots)
    if (slot.mInUse && slot.mId == static_cast<std::uint32_t>(id)) freeSlot(slot);
}

void CharacterEntityConstructionKit::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the shader-rebuild callback retakes the photos.
  if (data && data->m_pSender == &Vision::Callbacks.OnRebuildShaders) retakePassPhotos();
}

// ---- cache ----

void CharacterEntityConstructionKit::releaseCachedCharacters(bool keepCrew) {
  // With keepCrew false, every record is erased. With keepCrew true, records are kept only when
  // their id matches an employed member among the player's 8 crew slots. With no player, the list
  // stays empty and every record is erased.
  std::vector<std::uint32_t> crew;
  if (keepCrew && mPlayer) {
    for (int s = 0; s < PlayerCrewSlots; ++s) {
      auto* member = dynamic_cast<FarlaneBase::PresentedCrewMember*>(mPlayer->getCrewMember(s));
      if (member && member->presentedEmployed()) crew.push_back(member->presentedIdentity().mId);
    }
  }
  std::erase_if(mCache, [&](const BuiltCharacter& r) {
    return !keepCrew || std::find(crew.begin(), crew.end(), r.mId) == crew.end();
  });
}

}  // namespace Quill::Farlane
