#pragma once
// One 3-D figure for each of the player's eight crew slots inside the player's ship: built by
// the construction kit when a member is hired, given its character and bubble components,
// hung into the ship model and shown only in the ship view outside stations. A click on the ship
// names the crew member whose figure is nearest.

#include "framework/Signal.h"
#include "host/GamePresentation.h"
#include "presentation/CharacterComponent.h"
#include "presentation/ShipSceneViews.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {
class Player;
class PlayerCrewMember;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

struct BuiltCharacter;
class BubbleComponent;
class CharacterEntityConstructionKit;
class GameStateCamera;
class ShipFigureHost;

class CrewCharacterManager : public CrewFigurePresenter, public CrewFigureHolder {
public:
  static constexpr int SlotCount = 8;
  static constexpr unsigned int ShownMask = 0xFFE88FFFu;
  static constexpr float PickRange = 1.0f;  // squared distance in the ship's plane
  static constexpr std::int8_t ClickPriority = 2;

  // The camera and the ship may be null (no visibility by preset, no placing or picking then).
  CrewCharacterManager(FarlaneBase::Player& player, CharacterEntityConstructionKit& kit, GameStateCamera* camera,
                       const FigureSignals& signals);
  ~CrewCharacterManager() override;
  CrewCharacterManager(const CrewCharacterManager&) = delete;
  CrewCharacterManager& operator=(const CrewCharacterManager&) = delete;

  void onCrewMemberAdded(std::int32_t slot, FarlaneBase::PlayerCrewMember* crewMember);
  void onCrewMemberFired(std::int32_t slot, FarlaneBase::PlayerCrewMember* crewMember);
  void onCharacterBuilt(BuiltCharacter* built);
  void onTaskEnvironmentChanged(std::int32_t environment);
  void onCameraPresetChanged(std::int32_t previous, std::int32_t current, float progress);
  void pickCrewMember(float x, float y, std::int32_t column, std::int32_t row, std::uint8_t* handled);
  void setCharactersVisible(bool visible);
  void attachCharactersToShip(VisObject3D_cl* shipObject);
  // CrewFigureHolder: the ship loaded a new model.
  void attachCharactersToShip(VisBaseEntity_cl* model) override { attachCharactersToShip(static_cast<VisObject3D_cl*>(model)); }
  // The ship the figures stand in, once it exists; its clicks pick figures from then on.
  void setShip(ShipFigureHost* ship);
  void detachCharactersFromShip();

  // CrewFigurePresenter: the crew already aboard (a new or loaded game) gets its figures.
  void buildCrewFigures() override;
  void releaseCachedCharacters(bool keepCrew) override;

  CharacterComponent* figure(int slot) const { return mFigures[static_cast<std::size_t>(slot)]; }
  // The mood bubble on the figure's head; null when it has none.
  static BubbleComponent* bubbleOf(const CharacterComponent& figure);
  const std::vector<std::uint32_t>& pendingIds() const { return mPending; }
  bool charactersVisible() const { return mFiguresVisible; }
  std::int32_t environment() const { return mEnvironment; }

  QuillBase::Signal<void (*)(FarlaneBase::PlayerCrewMember*)> mCrewMemberClickedSignal;

private:
  void onFigureDestroyed(ShipLitFigure* figure);
  // The figure's body hung into the ship model, turned to face out of it; the ship learns of it.
  static void placeInShip(CharacterComponent& figure, VisObject3D_cl* model);

  FarlaneBase::Player& mPlayer;
  CharacterEntityConstructionKit& mKit;
  FigureSignals mSignals;
  std::array<CharacterComponent*, SlotCount> mFigures{};
  QuillBase::Callback<void (*)(BuiltCharacter*)> mBuiltCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mHiredCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mFiredCallback{0};
  QuillBase::Callback<void (*)(float, float, std::int32_t, std::int32_t, std::uint8_t*)> mClickCallback{ClickPriority};
  QuillBase::Callback<void (*)(std::int32_t)> mEnvironmentCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, float)> mPresetCallback{0};
  QuillBase::Callback<void (*)(ShipLitFigure*)> mFigureGoneCallback{0};
  std::vector<std::uint32_t> mPending;
  std::int32_t mEnvironment = 0;
  bool mFiguresVisible = false;
};

}  // namespace Quill::Farlane
