#pragma once
// The job market in the bar of a planet's space station: the applicants of the planet's job
// board, a portrait of the one the player selects, hiring, and paid searches for applicants with
// chosen skills. Open while the SpaceBar state is set.

#include "interface/ScreenUISync.h"

#include "framework/NoneValue.h"
#include "framework/Signal.h"

#include "Platform/engine/Render.h"

#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {
class EmploymentOffice;
class GameWorld;
struct CharacterIdentity;
struct CharacterProfile;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class CharacterEntityConstructionKit;
struct BuiltCharacter;

// Builds the figure of a character and its pass photo; the photo comes back through
// mPortraitBuiltSignal (character id, photo), at once when the figure was built before.
class PortraitBuilder {
public:
  using PortraitBuiltSignal = QuillBase::Signal<void (*)(std::uint32_t, VTextureObject*)>;

  virtual ~PortraitBuilder() = default;
  virtual void constructCharacter(const FarlaneBase::CharacterIdentity& identity) = 0;
  // The market closed: the figures and photos built for its applicants are no longer needed.
  virtual void releasePortraits() = 0;

  PortraitBuiltSignal mPortraitBuiltSignal;
};

// Applicants' portraits from the running game's construction kit: the same figures and pass
// photos the crew bar shows for hired crew, so an applicant hired after being looked at already
// has a finished figure.
class KitPortraitBuilder final : public PortraitBuilder {
public:
  explicit KitPortraitBuilder(CharacterEntityConstructionKit& kit);
  ~KitPortraitBuilder() override;
  KitPortraitBuilder(const KitPortraitBuilder&) = delete;
  KitPortraitBuilder& operator=(const KitPortraitBuilder&) = delete;

  void constructCharacter(const FarlaneBase::CharacterIdentity& identity) override;
  // Keeps the crew's figures: they stand in the ship and on the crew bar.
  void releasePortraits() override;

  // The photo last handed to the market; null when none or released.
  VTextureObject* lastPhoto() const { return mPhoto.get(); }

private:
  void onCharacterBuilt(BuiltCharacter* record);

  CharacterEntityConstructionKit& mKit;
  std::vector<std::uint32_t> mAsked;  // characters built for the market since the last release
  VTextureObjectPtr mPhoto;
  QuillBase::Callback<void (*)(BuiltCharacter*)> mBuiltCallback{0};
};

struct EmplomentUISyncLinks {
  FarlaneBase::GameWorld* world = nullptr;
  QuillBase::GameStateMachine* states = nullptr;
  PortraitBuilder* portraits = nullptr;  // null: no portraits are shown
};

class EmplomentUISync : public ScreenUISync {
public:
  static constexpr std::int32_t MaximumCrew = 8;
  static constexpr std::int32_t SpecialLabel = 194;
  static constexpr std::uint32_t NoSpecial = 99999;
  static constexpr std::int32_t SearchPropertyIds[8] = {79, 80, 81, 82, 83, 84, 88, 87};

  EmplomentUISync(VScaleformMovieInstance* movie, const EmplomentUISyncLinks& links);
  ~EmplomentUISync() override;

  // The registry's creator: needs UISyncRegistry::game.world and the game's states.
  static UISync* Create(VScaleformMovieInstance* movie);

  // What hiring costs and what the screen shows of it (the ceiling of the same value).
  static float HireCost(const FarlaneBase::CharacterProfile& applicant);
  // 0 for no points, else 400 t² + 1000.
  static float SearchFee(std::int32_t points);

  void openJobMarket();
  void sendLabels();
  void sendApplicants(const FarlaneBase::CharacterProfile* applicants, std::int32_t count);
  void onMovieCall(VOnExternalInterfaceCall& call);
  // A figure's pass photo is ready; only the selected applicant's is shown.
  void onCharacterBuilt(std::uint32_t characterId, VTextureObject* passPhoto);
  void setLoadingState(bool shown);

  FarlaneBase::EmploymentOffice* getOffice() const { return mOffice; }
  std::int64_t getSelectedId() const { return mSelectedId; }
  const VScaleformImageResource& getPassPhoto() const { return mPassPhoto; }

protected:
  void onScreenStateChanged(int value) override;

private:
  void hire(std::int32_t index);
  void search(const VScaleformValue& points);
  void select(std::int32_t index);
  void sendSearchProperties();
  VScaleformValue applicantRecord(const FarlaneBase::CharacterProfile& applicant) const;

  EmplomentUISyncLinks mLinks;
  VScaleformImageResource mPassPhoto;
  bool mLabelsSent = false;
  std::int64_t mSelectedId = -1;
  FarlaneBase::EmploymentOffice* mOffice = nullptr;
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{0};
  QuillBase::Callback<void (*)(const FarlaneBase::CharacterProfile*, std::int32_t)> mApplicantsCallback{0};
  QuillBase::Callback<void (*)(std::uint32_t, VTextureObject*)> mPortraitCallback{0};
};

}  // namespace Quill::Farlane
