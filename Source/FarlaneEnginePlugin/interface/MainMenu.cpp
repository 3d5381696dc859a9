#include "interface/MainMenu.h"

#include "host/UISync.h"
#include "online/PlayerProfileImpl.h"

#include "Platform/storefront/Storefront.h"

#include <cmath>
#include <cstdio>

namespace Quill::Farlane {

MainMenu::~MainMenu() { unloadScene(); }

void MainMenu::loadScene(VScaleformMovieInstance* movie, bool playIntro) {
  mMovie = movie;
  mSceneLoaded = true;
  mIntroRequested = playIntro;
}

void MainMenu::unloadScene() {
  mMovie = VScaleformMovieInstancePtr();
  mSceneLoaded = false;
}

void MainMenu::sendSlotData() {
  VScaleformMovieInstance* movie = mMovie.get();
  if (!movie) return;
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  PlayerProfileImpl* profile = PlayerProfileImpl::Get();
  VScaleformValue slots;
  movie->createScaleformArray(slots);
  slots.SetArraySize(2 * SlotCount);
  for (int slot = 0; slot < SlotCount; ++slot) {
    char fileName[32];
    std::snprintf(fileName, sizeof(fileName), "saveslot%i.sav", slot);
    // A slot with a file counts as taken whatever state its save is in.
    const bool occupied = storage && storage->FileExists(fileName);
    char line[128];
    if (occupied) {
      SaveSlotInfo info = profile ? profile->getSaveSlotInfo(slot) : SaveSlotInfo{};
      std::snprintf(line, sizeof(line), UISync::LocalizedText(OccupiedSlotTextId), info.shipName.c_str(),
                    static_cast<int>(std::floor(info.playTime)));
    } else {
      std::snprintf(line, sizeof(line), "%s", UISync::LocalizedText(EmptySlotTextId));
    }
    slots.SetArrayElement(static_cast<unsigned>(2 * slot), VScaleformValue(line));
    slots.SetArrayElement(static_cast<unsigned>(2 * slot + 1), VScaleformValue(occupied));
  }
  movie->Invoke("_root.guiManager.mainmenuSetSlotData", &slots, 1);
}

}  // namespace Quill::Farlane
