// A quit while a pirate fight's loot is on screen, in a running campaign game: the fight is decided,
// so the game is saved, but the pirates have not heard its end yet. The continued game sends them
// on as the end of the fight would have.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "simulation/planets/Planet.h"
#include "simulation/planets/PirateManager.h"
#include "simulation/planets/PirateRecord.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/spacefight/ArenaShip.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/SpaceFightOpponent.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using namespace Quill::Farlane;

namespace {

namespace Base = Quill::FarlaneBase;

constexpr int PirateQuitSlot = 3;
constexpr const char* PirateLootData = "_root.guiManager.setData_LootData";

class PirateFightQuit : public OrvantaTest::RunningScreens {
protected:
  PirateFightQuit() : RunningScreens(PirateQuitSlot) {}

  // The slots of the first two pirates under way between planets.
  void pickPirates() {
    fought = late = Base::PirateManager::PirateCount;
    for (std::size_t i = 0; i < Base::PirateManager::PirateCount; ++i)
      if (world->mPirates.pirate(i).state() == Base::Pirate::State::Travelling) {
        if (fought == Base::PirateManager::PirateCount)
          fought = i;
        else if (late == Base::PirateManager::PirateCount)
          late = i;
      }
    ASSERT_LT(late, Base::PirateManager::PirateCount);
  }
  // The pirate's chase ends at the player's ship.
  void chaseEnds(std::size_t slot) {
    Base::Pirate& pirate = world->mPirates.pirate(slot);
    pirate.setState(Base::Pirate::State::Intercepting);
    pirate.mInterceptionSignal.emit(&pirate);
  }
  // A new campaign game in the slot, for a test's next round.
  void newGame() {
    GameManager::DestroyGameManager();
    manager = &running(GameMode::NewCampaignGame, PirateQuitSlot);
    world = &RunningGame::world();
  }
  // Some hours under way (the pirates' hourly draws have begun), and the pirates picked.
  void flyAndPickPirates() {
    mAnswerPopups = true;
    startFlight();
    const double departure = world->getGameTime();
    ASSERT_TRUE(framesUntil([&] { return world->getGameTime() > departure + 0.2; }, 3000));
    pickPirates();
  }
  // The enemy ship destroyed, its loot asked about on screen and left unanswered.
  void destroyEnemy() {
    mAnswerPopups = false;
    world->mSpacefightArena.mEnemyShip->takeDamage(1.0e9f);
    frames(3);
    ASSERT_EQ(world->mSpacefightArena.result(), Base::SpaceFightResult::EnemyShipDestroyed);
    ASSERT_TRUE(world->mPopupQueue.isPopupOpen()) << "the loot is asked about";
  }
  // Back to the menu without a save, and the slot's last save continued.
  void continueTheSave() {
    GameManager::DestroyGameManager();
    manager = &running(GameMode::LoadGame, PirateQuitSlot);
    world = &RunningGame::world();
  }
  // A pirate's captain and the planet its ship is bound for (-1 none).
  struct Sent {
    std::uint32_t captain;
    std::size_t bound;
  };
  Sent sent(std::size_t slot) {
    const Base::Pirate& pirate = world->mPirates.pirate(slot);
    const Base::PlanetaryObject* target = pirate.traveller()->ship().getTargetPlanet();
    return {pirate.seed(), target ? target->getIndex() : static_cast<std::size_t>(-1)};
  }

  std::size_t fought = Base::PirateManager::PirateCount;
  std::size_t late = Base::PirateManager::PirateCount;
};

// Destroyed, its loot asked about on screen: the quit's save holds the pirate engaged. Continued,
// it is not: it has the captain and the way the fight's end gives it without the quit, mended, and
// moves again; other pirates may chase the ship. So does a second pirate whose chase ended during
// the fight, its fight refused.
TEST_F(PirateFightQuit, ThePiratesOfAFightDecidedOnScreenGoOnAfterAContinue) {
  for (const bool secondChase : {false, true}) {
    SCOPED_TRACE(secondChase ? "a second chase ended in the fight" : "the pirate fought alone");
    if (secondChase) newGame();
    flyAndPickPirates();
    if (HasFatalFailure()) return;
    const std::uint32_t captain = world->mPirates.pirate(fought).seed();
    chaseEnds(fought);
    ASSERT_TRUE(world->isFightUndecided());
    ASSERT_EQ(world->mSpaceFightOpponent.mContact, world->mPirates.pirate(fought).traveller());
    if (secondChase) {
      chaseEnds(late);
      ASSERT_EQ(world->mPirates.pirate(late).state(), Base::Pirate::State::Engaged) << "its fight is refused";
    }

    destroyEnemy();
    if (HasFatalFailure()) return;
    ASSERT_EQ(world->mPirates.pirate(fought).state(), Base::Pirate::State::Engaged);
    // The game saved at this moment, then the fight's end as the player leaves the loot.
    GameManager::TryToSaveContinueFile();
    mAnswerPopups = true;
    frames(2);
    call("loot_finish");
    ASSERT_TRUE(framesUntil([&] { return !world->mSpacefightArena.hasFight(); }, 600));
    const Sent expected = sent(fought);
    ASSERT_NE(expected.captain, captain) << "the fight's end gives it a new captain";

    continueTheSave();
    const std::size_t engaged[] = {fought, late};
    for (std::size_t slot : std::span(engaged, secondChase ? 2 : 1))
      EXPECT_NE(world->mPirates.pirate(slot).state(), Base::Pirate::State::Engaged) << "slot " << slot;
    if (!secondChase) {
      const Sent after = sent(fought);
      EXPECT_EQ(after.captain, expected.captain) << "the captain the fight's end gives it";
      EXPECT_EQ(after.bound, expected.bound) << "bound where the fight's end sends it";
    }
    Base::SpaceShip& ship = world->mPirates.pirate(fought).traveller()->ship();
    EXPECT_EQ(ship.getHull(), ship.getMaxHull()) << "mended";
    EXPECT_NE(world->mPirates.pirate(fought).seed(), captain) << "a new captain";
    EXPECT_EQ(world->mPirates.selectedPirate(), Base::PirateManager::NoneSelected);
    // The loot, asked about again, is left.
    frames(1);
    call("loot_finish");

    // They are under way again within a few game hours, and no fight comes of them.
    const double from = world->getGameTime();
    ASSERT_TRUE(framesUntil([&] { return world->getGameTime() > from + 0.25; }, 3000));
    EXPECT_FALSE(world->mSpacefightArena.hasFight());
    for (std::size_t slot : std::span(engaged, secondChase ? 2 : 1)) {
      const Base::SpaceShip& moving = world->mPirates.pirate(slot).traveller()->ship();
      EXPECT_EQ(moving.getMovementState(), Base::SpaceShip::MovementState::OnTrajectory) << "slot " << slot;
    }
  }
}

// The loot of a destroyed pirate, its question or its screen open at the quit: the continued game
// asks about it again, and its screen lists every good of it.
TEST_F(PirateFightQuit, TheLootOfAFightDecidedOnScreenIsOfferedAgainAfterAContinue) {
  for (const bool screen : {false, true}) {
    SCOPED_TRACE(screen ? "the loot screen open" : "the loot question open");
    if (screen) newGame();
    flyAndPickPirates();
    if (HasFatalFailure()) return;
    chaseEnds(fought);
    ASSERT_TRUE(world->isFightUndecided());
    destroyEnemy();
    if (HasFatalFailure()) return;
    const std::vector<Base::GoodAmount> loot = world->mSpaceFightOpponent.mCargo;
    ASSERT_FALSE(loot.empty());
    if (screen) {
      answerPopups();
      frames(1);
      ASSERT_FALSE(world->mPopupQueue.isPopupOpen());
    }
    GameManager::TryToSaveContinueFile();

    const std::size_t shown = invokes(PirateLootData).size();
    continueTheSave();
    ASSERT_TRUE(world->mPopupQueue.isPopupOpen()) << "the loot is asked about again";
    mAnswerPopups = true;
    frames(2);
    const auto screens = invokes(PirateLootData);
    ASSERT_EQ(screens.size(), shown + 1) << "the loot screen opens";
    std::vector<std::int32_t> listed, expected;
    const VScaleformValue& amounts = screens.back()[3];
    for (unsigned row = 0; row < amounts.GetArraySize(); ++row)
      if (amounts.GetArrayElement(row).GetInt() > 0) listed.push_back(amounts.GetArrayElement(row).GetInt());
    for (const Base::GoodAmount& line : loot) expected.push_back(line.amount);
    EXPECT_EQ(listed, expected) << "the fight's loot, every good of it";
    // Left on the screen, it is not offered a second time.
    call("loot_finish");
    frames(1);
    GameManager::TryToSaveContinueFile();
    continueTheSave();
    EXPECT_FALSE(world->mPopupQueue.isPopupOpen());
  }
}

}  // namespace
