/*
 * Maps game-state sets to cue indices through the holder's rules and starts the matching cue on
 * the sound manager only when the index changes. The dock and undock handlers set the music
 * system's place parameter, from one of the planet's themes picked at random or from whether the
 * target orbits inside InnerOrbitRadius.
 */
#include "host/MusicManager.h"

#include "host/SoundManager.h"
#include "simulation/planets/Planet.h"

namespace Quill::Farlane {

using QuillBase::GameState;
using QuillBase::GameStateBits;

MusicManager::MusicManager(QuillBase::GameStateMachine* stateMachine) : QuillBase::GameStateHolder(stateMachine) {
  // No rule is the default, so a state set matching none plays "menu" (value 0).
  addRule(GameStateBits::Of({GameState::MainMenu}), 0, false);
  addRule(GameStateBits::Of({GameState::PlayerShipDocked}), 1, false);
  addRule(GameStateBits::Of({GameState::PlayerShipFlying}), 2, false);
  // Flight during a fight has its own value, 3, which is "fight" in mCueNames.
  addRule(GameStateBits::Of({GameState::PlayerShipFlying, GameState::SpaceFight}), 3, false);
  // Docking at a cataport shares value 1, the "spacestation" cue.
  addRule(GameStateBits::Of({GameState::PlayerShipDockedAtCataport}), 1, false);
  mDockedCallback.bind<&MusicManager::onDocked>(this);
  mUndockedCallback.bind<&MusicManager::onUndocked>(this);
}

int MusicManager::onStateChanged(int index) {
  // mCurrent starts at NoCue (4), outside the cue table, so the first valid index always plays; an
  // index outside 0..3 plays nothing.
  if (index != mCurrent && index >= 0 && index < static_cast<int>(mCueNames.size()) && gSoundManager)
    gSoundManager->playMusic(mCueNames[static_cast<std::size_t>(index)]);
  // Recorded even when nothing played (no sound manager, or an index out of range), so a later
  // change to the same index does not start it.
  mCurrent = index;
  return index;
}

void MusicManager::onDocked(FarlaneBase::PlanetaryObject* planet) {
  FMOD::MusicSystem* music = gSoundManager ? gSoundManager->getMusicSystem() : nullptr;
  if (!planet || !music) return;
  // The modulo keeps the slot inside the planet's MusicSlots themes; the generator's fixed seed of
  // 42 gives each new manager the same sequence of picks.
  const std::uint32_t slot = mRandom.nextUInt() % FarlaneBase::PlanetaryObject::MusicSlots;
  music->setParameterValue(PlaceParameter, static_cast<float>(planet->mMusicThemes[slot]));
}

void MusicManager::onUndocked(FarlaneBase::PlanetaryObject*, FarlaneBase::PlanetaryObject* target) {
  FMOD::MusicSystem* music = gSoundManager ? gSoundManager->getMusicSystem() : nullptr;
  if (!target || !music) return;
  // Example: a target orbiting at 8000 sets 0.0; one at 10000 or beyond sets 1.0.
  music->setParameterValue(PlaceParameter, target->getOrbitRadius() < InnerOrbitRadius ? 0.0f : 1.0f);
}

}  // namespace Quill::Farlane
