#pragma once
// The sound project the game ships (Data/audio), loaded into the sound stand-in for as long as the
// object lives, as the sound manager loads it when the program starts: the events the game makes
// (room ambience, ship loops, station rooms) then exist and keep the volumes they are given.
#include "Platform/engine/Vision.h"
#include "Platform/sound/Fmod.h"
#include "support/KeptSearchPaths.h"

namespace OrvantaTest {

class ShippedSoundProject {
public:
  static constexpr const char* Path = "audio/audio";

  // Adds the data folder to the search paths while the object lives (tests that load other shipped
  // files keep theirs).
  ShippedSoundProject() {
    Vision::File.AddSearchPath(ORVANTA_DATA_DIR);
    mLoaded = VFmodManager::GlobalManager().LoadEventProject(Path);
  }
  // Unloads the project and frees every event still alive; the search paths are put back after.
  ~ShippedSoundProject() { VFmodManager::GlobalManager().Reset(); }
  ShippedSoundProject(const ShippedSoundProject&) = delete;
  ShippedSoundProject& operator=(const ShippedSoundProject&) = delete;

  bool loaded() const { return mLoaded; }

private:
  KeptSearchPaths mPaths;
  bool mLoaded = false;
};

}  // namespace OrvantaTest
