#pragma once
// A save parses but may still lie: numbers no game reaches (non-finite, or so large that a load
// loops or converts them to integers it cannot hold) and ids that must be unique but repeat.
// Checked before anything of the save is applied, so a refused save changes nothing.

#include "framework/LoadResult.h"

namespace OrvantaPB {
class Game;
}

namespace Quill::FarlaneBase {

struct SavedValueLimits {
  // Days; the clock's counters and ten-minute steps stay exact far beyond any played game.
  static constexpr double GameTime = 1.0e6;
  // Other moments in days: deadlines and the like also hold far-off stand-ins for "never"
  // (999999999), yet stay whole numbers of ten-minute steps that fit the counters.
  static constexpr double Moment = 1.0e12;
  static constexpr double Money = 1.0e12;
  // Units in the hold (one box each is dressed in the ship) and in one station's stock.
  static constexpr unsigned CargoUnits = 100000;
  static constexpr unsigned StockUnits = 1000000;
  // Any other saved float: positions, speeds, rates. Far beyond what a game reaches, yet squares
  // and products of a few of them stay finite in single precision.
  static constexpr double Magnitude = 1.0e10;
  // A planned flight has a handful of phases and is accepted only when shorter than 99 days; these
  // leave room for every plan while keeping what a load evaluates and draws small.
  static constexpr unsigned TrajectoryPhases = 64;
  static constexpr double TrajectoryDays = 1000.0;
  // Ammunition outside the magazines, per type; ships hold a few thousand.
  static constexpr unsigned AmmunitionUnits = 1000000;
  // Skill values are whole points of 0.2, ten points at most; need values stay within 0..1.
  static constexpr double SkillValue = 10.0;
  static constexpr double NeedValue = 10.0;
  static constexpr double NeedRate = 1000.0;
  // A walk crosses the ship's grid: nodes and their cells stay far below these.
  static constexpr unsigned PathNodes = 10000;
  static constexpr unsigned GridCells = 10000;
  static constexpr double ShipDistance = 1.0e6;
  // A board shows at most ten offers; its target stays near that.
  static constexpr unsigned BoardTarget = 1000;
  // The customs step of a docked ship: none, due, passed, caught.
  static constexpr unsigned CustomsStep = 3;
  // How an unsettled loot is offered: at once, at once too, or asked about.
  static constexpr unsigned LootKind = 2;
  // Goods or ammunition rows of an unsettled loot: the loot screen lists a fight's loot (ten
  // entries at most) and what the ship carries, a row per good and ammunition type. Far above
  // that, yet the screen stays quick and its goods' units sum to a whole number of 32 bits.
  static constexpr unsigned LootRows = 1000;
  // The loot's money is paid as it arrives; what a save keeps, the loot question shows as a whole
  // number of 32 bits.
  static constexpr double LootMoney = 2.0e9;
  // A decided fight's result, as the arena gives it.
  static constexpr unsigned FightResult = 7;
  // Messages of ended scripts still to be read: no more script popups wait at once, each with four
  // buttons at most.
  static constexpr unsigned ScriptMessages = 64;
  static constexpr unsigned MessageButtons = 4;
};

Quill::QuillBase::LoadResult CheckSavedValues(const OrvantaPB::Game& game);

}  // namespace Quill::FarlaneBase
