#pragma once
// Turns a character's identity into two 3-D figures and a pass photo: the ship figure ("s_"
// prefabs) that walks the ship, the portrait figure ("p_") that is only rendered into pictures,
// and a photo of the portrait figure. Parts load in the background, are joined on skeleton
// bones, get their textures and hair colour; up to 20 characters are under construction at
// once. Finished characters stay cached by id, so asking again answers at once. Whoever asked
// hears of the result through the character-built signal.

#include "framework/NoneValue.h"
#include "framework/Signal.h"
#include "presentation/AppearanceCatalogue.h"
#include "presentation/ModelPreviewComponent.h"

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/Vision.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quill::FarlaneBase {
struct FigureIdentity;
class Player;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class AsyncPrefabLoader;
class CharacterEntityConstructionKit;

// One finished character; also the first part of every construction slot.
struct BuiltCharacter {
  static constexpr float FreshPose = 0.1f;

  std::uint32_t mId = QuillBase::None;
  std::int32_t mCategory = -1;
  float mPose = FreshPose;
  std::array<AppearanceVariant, AppearancePart::NumberOfParts> mParts{};
  std::array<VisBaseEntity_cl*, AppearancePart::NumberOfParts> mShip{};
  std::array<VisBaseEntity_cl*, AppearancePart::NumberOfParts> mPortrait{};
  VisRenderableTexturePtr mPassPhoto;
};

struct ConstructionSlot : BuiltCharacter {
  std::unique_ptr<ModelPreviewComponent> mPreview;
  std::uint32_t mShipPending = 0;
  std::uint32_t mPortraitPending = 0;
  bool mInUse = false;
  CharacterEntityConstructionKit* mOwner = nullptr;
};

class CharacterEntityConstructionKit : public IVisCallbackHandler_cl {
public:
  static constexpr int SlotCount = 20;
  static constexpr const char* HairPalettes[2] = {"textures/characters/woman_hair_palette.tga",
                                                  "textures/characters/man_hair_palette.tga"};
  static constexpr const char* ShoulderBone = "_Shoulder";
  static constexpr const char* HeadBone = "_Head";
  static constexpr const char* HairColourParameter = "HairColor";
  static constexpr std::int32_t NoFigure = QuillBase::None;

  using BuiltSignal = QuillBase::Signal<void (*)(BuiltCharacter*)>;

  // The loader brings the parts; the frame signal drives the photos (the game's scene update
  // unless given).
  explicit CharacterEntityConstructionKit(AsyncPrefabLoader& loader,
                                          ModelPreviewComponent::FrameSignal* frameSignal = nullptr);
  ~CharacterEntityConstructionKit() override;
  CharacterEntityConstructionKit(const CharacterEntityConstructionKit&) = delete;
  CharacterEntityConstructionKit& operator=(const CharacterEntityConstructionKit&) = delete;

  // The figure gender of the character's category when a figure is or will be available, 9999
  // otherwise (also when all 20 slots are busy: nothing is touched then). A cached character is
  // signalled within this call. The body wears the player's crew uniform (the first without a player).
  std::int32_t constructCharacter(const FarlaneBase::FigureIdentity& identity);
  // Drops cached characters; with keepCrew those of the player's employed crew stay.
  void releaseCachedCharacters(bool keepCrew);
  void setPlayer(FarlaneBase::Player* player) { mPlayer = player; }
  // What of a character's identity the catalogue draws its look from.
  static AppearanceIdentity appearanceOf(const FarlaneBase::FigureIdentity& identity);

  // Texture 0 of the entity's first surface; a null entity is ignored.
  static void applyTexture(VisBaseEntity_cl* entity, const char* texturePath);
  // The entity's first surface drawn with its own technique whose "HairColor" is the colour.
  static void applyHairColour(VisBaseEntity_cl* entity, std::uint32_t colour);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // After the engine rebuilt its shaders render targets are empty: every cached photo is taken anew.
  void retakePassPhotos();

  const BuiltCharacter* findCached(std::uint32_t id) const;
  const std::vector<BuiltCharacter>& cache() const { return mCache; }
  const ConstructionSlot& slot(int index) const { return mSlots[static_cast<std::size_t>(index)]; }
  int slotsInUse() const;
  AppearanceCatalogue& catalogue() { return mCatalogue; }

  BuiltSignal mCharacterBuiltSignal;

private:
  using PhotoCallback = ModelPreviewComponent::SnapshotCallback;

  static void onShipPart(void* slot, VisObject3D_cl* object, const char* path, int part);
  static void onPortraitPart(void* slot, VisObject3D_cl* object, const char* path, int part);
  static void onPassPhotoTaken(void* kit, std::int32_t id, VisRenderableTexture_cl* photo);
  static void onPassPhotoRetaken(void* kit, std::int32_t id, VisRenderableTexture_cl* photo);

  void partArrived(ConstructionSlot& slot, bool portrait, VisObject3D_cl* object, int part);
  bool request(ConstructionSlot& slot, bool portrait, int part, const char* path);
  void tryFinishSlot(ConstructionSlot& slot);
  static void attachParts(const std::array<VisBaseEntity_cl*, AppearancePart::NumberOfParts>& set);
  void startPassPhoto(ConstructionSlot& slot, PhotoCallback callback);
  // Gives the slot up: pending requests withdrawn, arrived parts removed, no signal.
  void abandonSlot(ConstructionSlot& slot);
  static void freeSlot(ConstructionSlot& slot);
  void loadHairPalette(int palette);

  AsyncPrefabLoader& mLoader;
  ModelPreviewComponent::FrameSignal* mFrameSignal;
  AppearanceCatalogue mCatalogue;
  std::vector<BuiltCharacter> mCache;
  std::array<ConstructionSlot, SlotCount> mSlots;
  FarlaneBase::Player* mPlayer = nullptr;
};

}  // namespace Quill::Farlane
