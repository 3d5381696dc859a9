#pragma once
// The summary of one save slot that the menus and the cloud synchronisation work with.

#include <cstdint>
#include <string>

namespace Quill::Farlane {

struct SaveSlotStatus {
  enum Enum {
    Loadable = 0,
    Unreadable = 1,
    Outdated = 2,
    Empty = 3,
    // 4..8 come only from comparing local slots with the cloud's.
    Changed = 4,
    Deleted = 5,
    Present = 6,
    OtherGame = 7,
    Unchanged = 8,
    Newer = 9,
  };
};

struct SaveSlotInfo {
  std::uint32_t gameId = 0;
  std::string shipName;
  float playTime = 0.0f;  // game days
  int status = SaveSlotStatus::Unreadable;
  int slotNumber = -1;
  std::string uploadId;  // cloud entries only
  std::uint32_t worldSeed = 0;
  int campaign = 0;
};

// A slot whose local and cloud contents both changed since the last synchronisation.
struct SaveSlotConflict {
  SaveSlotInfo local;
  SaveSlotInfo remote;
};

}  // namespace Quill::Farlane
