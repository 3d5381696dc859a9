#pragma once

namespace Quill::Farlane {

// How a game starts: from the main menu's choice, handed to the game manager.
struct GameMode {
  enum Enum {
    NewGame = 0,          // seed from the clock
    NewCampaignGame = 1,  // fixed seed
    LoadGame = 2,         // from a save slot
    NewEpicQuestGame = 3  // fixed seed
  };
};

}  // namespace Quill::Farlane
