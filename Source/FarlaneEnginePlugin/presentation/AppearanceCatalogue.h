#pragma once
// The fixed table of how characters look: 15 categories with the prefabs of the four parts of a
// figure, texture lists, hair palettes and the chance that a part is worn. A character's look is
// drawn from its own appearance seed in a fixed order, so one seed always gives one figure.

#include "framework/NoneValue.h"
#include "framework/QuillRandom.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::Farlane {

struct AppearancePart {
  enum Enum : std::int32_t { Body = 0, Head = 1, Headgear = 2, Eyegear = 3, NumberOfParts = 4 };
};

// One prefab choice for one part of a figure.
struct AppearanceVariant {
  static constexpr std::int32_t InvalidId = QuillBase::None;
  static constexpr std::size_t MaxNameLength = 127;  // a 128-character buffer with its terminator

  std::int32_t mId = InvalidId;
  float mThreshold = -1.0f;  // which look values it admits; 0 admits all
  std::string mShipPrefab;      // the figure in the scene ("s_")
  std::string mPortraitPrefab;  // the copy for pictures ("p_")
  const char* mTexture = nullptr;  // set when chosen for a character
  std::uint32_t mColour = 0;       // hair tint, red in bits 16-23; set when chosen
  bool mTinted = false;            // takes the hair colour

  bool none() const { return mId == InvalidId; }
};

struct AppearanceCategory {
  static constexpr int VariantsPerPart = 20;
  static constexpr int TexturesPerPart = 10;
  static constexpr std::int32_t NotTinted = 3;  // palette index of an untinted part

  std::int32_t mRaceKey = QuillBase::None;  // 9999: not filled
  std::int32_t mGenderKey = QuillBase::None;  // 9999: never chosen at random
  std::int32_t mFigureGender = QuillBase::None;
  std::string mName;  // folder and file stem of an ordinary category's prefabs
  std::int32_t mLookFlag = QuillBase::None;  // 0: look values <= 0, 1: >= 0, 9999: never by look
  std::int32_t mUniqueIndex = QuillBase::None;  // 0..3 for the unique crew members
  std::array<std::array<AppearanceVariant, VariantsPerPart>, AppearancePart::NumberOfParts> mVariants{};
  std::array<std::array<const char*, TexturesPerPart>, AppearancePart::NumberOfParts> mTextures{};
  std::array<std::int32_t, AppearancePart::NumberOfParts> mPalette{NotTinted, NotTinted, NotTinted, NotTinted};
  std::array<float, AppearancePart::NumberOfParts> mChance{1.0f, 1.0f, 1.0f, 1.0f};
};

// What of a character's identity decides its look.
struct AppearanceIdentity {
  std::uint32_t mId = QuillBase::None;
  float mLookValue = 0.0f;  // -1..1: negative worker, positive scientist
  std::uint32_t mAppearanceSeed = 0;
  std::int32_t mRace = QuillBase::None;    // TempRace value
  std::int32_t mGender = QuillBase::None;  // TempGender value
  std::uint32_t mUniqueIndex = QuillBase::None;  // 0..3, 9999 ordinary
};

// The drawn look of one character, as the construction kit's slot takes it.
struct AppearanceChoice {
  std::uint32_t mId = QuillBase::None;
  int mCategory = -1;  // -1: no category matched, all parts none
  std::array<AppearanceVariant, AppearancePart::NumberOfParts> mParts{};
  float mPose = 0.0f;  // where the pass photo freezes the portrait animation, 0..1
};

class AppearanceCatalogue {
public:
  static constexpr int CategoryCount = 15;
  static constexpr int UniqueCount = 4;
  static constexpr int UniqueNamesPerMember = 8;  // ship body, head, headgear, eyegear, then portrait
  static constexpr int PassengerCategory = 9;
  static constexpr int PaletteWidth = 65;  // hair colours drawn per palette
  static constexpr std::uint32_t Magenta = 0xFFFF00FFu;

  AppearanceCatalogue();

  // The kit calls both once, in this order.
  void fillTable();
  void buildPrefabPaths();

  // Row 0 of a hair palette texture (0 woman, 1 man), packed colours; empty = not loaded.
  void setHairPalette(int palette, std::vector<std::uint32_t> pixels);
  // Pixel x of palette 0 or 1; magenta when the palette is not loaded or has no such pixel.
  std::uint32_t palettePixel(int x, int palette) const;

  // Category index 0..14 for an ordinary character, -1 when none matches.
  int pickCategory(std::uint32_t seed, float lookValue, std::int32_t race, std::int32_t gender);
  // The chosen variant of a part with its texture and tint flag; uniform index -1 draws the texture.
  AppearanceVariant pickPartVariant(std::uint32_t seed, int category, int part, int uniformIndex, float lookValue);
  // The whole look of a character; `uniformIndex` is the player's crew uniform (for the body).
  AppearanceChoice pickAppearance(const AppearanceIdentity& identity, int uniformIndex);

  int countVariants(int part, int category) const;
  // Indices of the part's variants that admit the look value, in index order.
  std::vector<int> collectVariants(int part, int category, float lookValue) const;
  std::vector<int> collectCategories(float lookValue, std::int32_t race, std::int32_t gender) const;

  // Null outside 0..14.
  const AppearanceCategory* getCategory(int index) const;
  // Entry of a category's texture list, null for none or outside the list.
  const char* getTexture(int category, int part, int entry) const;
  // Body texture for crew uniform i: entry i for 0..9, entry 0 otherwise.
  const char* getUniformTexture(int category, int uniformIndex) const;
  // Body texture of the passenger figures for a passenger style, by the same rule.
  const char* getPassengerTexture(int style) const;
  // Name n (0..7) of unique crew member u; the empty text when the member has no such part,
  // null outside the table.
  const char* getUniquePrefabName(int unique, int n) const;
  // Figure gender of a category, 9999 outside the table.
  std::int32_t getFigureGender(int category) const;

private:
  std::array<AppearanceCategory, CategoryCount> mCategories{};
  std::array<const char*, UniqueCount * UniqueNamesPerMember> mUniqueNames{};
  QuillBase::QuillRandom mRandom;
  std::array<std::vector<std::uint32_t>, 2> mHairPalettes{};
};

}  // namespace Quill::Farlane
