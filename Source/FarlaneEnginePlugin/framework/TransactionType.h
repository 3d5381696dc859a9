#pragma once

namespace Quill::FarlaneBase {

// The reason given with every change of the player's money.
struct TransactionType {
  enum Enum {
    Trade = 0,
    Ship = 1,
    Missions = 2,
    Crew = 3,
    Loot = 4,
    RandomEvents = 5,
    Loans = 6,
    AllTypes = 125,  // query value only, never stored
    StartCapital = 126,
  };
};

}  // namespace Quill::FarlaneBase
