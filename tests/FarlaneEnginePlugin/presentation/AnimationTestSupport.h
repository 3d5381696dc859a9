#pragma once
// What the animation tests share: a sound-event project in a test home, engine frames and a
// count of the sound events started.

#include "host/Game.h"

#include "Platform/engine/Vision.h"
#include "Platform/sound/Fmod.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>

namespace OrvantaTest {

struct AnimationSoundFixture : ::testing::Test {
  TestHome home;
  VFmodManager& fmod = VFmodManager::GlobalManager();

  // One "event <path> sfx" line per path.
  void loadSoundEvents(const std::string& eventLines) {
    fmod.Reset();
    writeFile(home.path() + "data/audio/audio.fmodproject", "category sfx 1.0\n" + eventLines);
    Vision::File.AddSearchPath((home.path() + "data").c_str());
    ASSERT_TRUE(fmod.LoadEventProject(Quill::Farlane::Game::FMOD_PROJECT_PATH));
  }
  void TearDown() override {
    fmod.Reset();
    Vision::File.RemoveAllSearchPaths();
    Vision::Animation.Reset();
  }
  // One engine frame: animations advance, then the scene-begin update runs.
  static void frame(float dt) {
    Vision::Animation.Update(dt);
    Quill::Farlane::Game::UpdateSceneBeginSignal.emit(dt);
  }
  int soundsOf(const std::string& name) const {
    int n = 0;
    for (VFmodEvent* e : fmod.GetEvents()) n += e->GetEventName() == name;
    return n;
  }
};

}  // namespace OrvantaTest
