// A won fight's loot left unsettled in a save, offered again by the continued game: its question
// and its screen show the loot as saved wherever the load takes it, a slot beyond that is refused
// with its reason, and the screen's moves stay within what its rows hold whatever the movie sends.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "framework/RecordFile.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "simulation/world/SavedValues.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

namespace Base = Quill::FarlaneBase;
using Limits = Base::SavedValueLimits;

constexpr int LootSlot = 4;
constexpr std::uint32_t AskKind = 2;
constexpr std::uint32_t GoodsKinds = 37;

OrvantaPB::UnsettledLoot Loot(std::uint32_t goodsRows, std::uint32_t units, std::uint32_t ammunitionRows, float money) {
  OrvantaPB::UnsettledLoot loot;
  for (std::uint32_t row = 0; row < goodsRows; ++row) {
    OrvantaPB::LootObject* goods = loot.add_goods();
    goods->set_good(row % GoodsKinds);
    goods->set_amount(units);
  }
  for (std::uint32_t row = 0; row < ammunitionRows; ++row) {
    OrvantaPB::LootObject* packs = loot.add_ammunition();
    packs->set_good(row % 3);
    packs->set_amount(2);
  }
  loot.set_money(money);
  loot.set_kind(AskKind);
  return loot;
}

class UnsettledLootSlot : public OrvantaTest::RunningScreens {
protected:
  UnsettledLootSlot() : RunningScreens(LootSlot) {}

  void SetUp() override {
    RunningScreens::SetUp();
    if (HasFatalFailure()) return;
    GameManager::TryToSaveContinueFile();
    ASSERT_TRUE(Quill::QuillBase::RecordFile::readFile(slotFile(LootSlot), base));
  }
  // The game's save with the loot, continued up to its screens, or until the load refuses it.
  void continueWith(const OrvantaPB::UnsettledLoot& loot) {
    GameManager::DestroyGameManager();
    world = nullptr;
    OrvantaPB::Game saved = base;
    *saved.mutable_unsettled_loot() = loot;
    ASSERT_TRUE(Quill::QuillBase::RecordFile::writeFile(slotFile(LootSlot), saved));
    mAnswerPopups = false;
    mLog.clear();
    manager = &create(GameMode::LoadGame, LootSlot);
    untilGenerated(*manager);
    frames(3);
    if (manager->getLoadPhase() == GameManager::RefusedPhase) return;
    mMovie->ExternalCall("guiLoaded_main");
    untilReady(*manager);
    ASSERT_EQ(manager->getLoadPhase(), 7);
    world = &RunningGame::world();
  }
  // The values of the last loot question shown.
  std::vector<int> lootQuestion() const {
    std::vector<int> values;
    for (const auto& args : invokes("_root.guiManager.showPopup"))
      if (!args.empty() && args[0].GetArrayElement(0).GetInt() == 1) {
        const VScaleformValue shown = args[0].GetArrayElement(4);
        values.clear();
        for (unsigned i = 0; i < shown.GetArraySize(); ++i) values.push_back(shown.GetArrayElement(i).GetInt());
      }
    return values;
  }

  OrvantaPB::Game base;
};

// At the load's bounds the question shows the money and the goods as saved; one row or one coin
// beyond and the slot is refused, naming what lies, rather than showing a sum that wrapped.
TEST_F(UnsettledLootSlot, TheLootQuestionShowsTheSavedLootOrTheSlotIsRefused) {
  const auto rows = static_cast<std::uint32_t>(Limits::LootRows);
  const struct Case {
    const char* name;
    OrvantaPB::UnsettledLoot loot;
    std::vector<int> shown;  // empty: refused
    const char* reason;
  } cases[] = {
      {"every row full, and the most money",
       Loot(rows, Limits::CargoUnits, rows, static_cast<float>(Limits::LootMoney)),
       {2000000000, static_cast<int>(rows * Limits::CargoUnits)},
       ""},
      {"full rows whose units pass two billion",
       Loot(30000, Limits::CargoUnits, 0, 0.0f),
       {},
       "loot: goods rows 30000 is out of range"},
      {"a row of ammunition too many", Loot(1, 5, rows + 1, 0.0f), {}, "loot: ammunition rows 1001 is out of range"},
      {"money past two billion", Loot(1, 5, 0, 3.0e9f), {}, "loot: money 3e+09 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    continueWith(c.loot);
    if (HasFatalFailure()) return;
    if (c.shown.empty()) {
      EXPECT_EQ(manager->getLoadPhase(), GameManager::RefusedPhase);
      EXPECT_TRUE(logged(std::string("The save is not loadable: the save is refused: ") + c.reason)) << c.reason;
      continue;
    }
    ASSERT_NE(world, nullptr) << "loaded";
    EXPECT_TRUE(world->mPopupQueue.isPopupOpen());
    EXPECT_EQ(lootQuestion(), c.shown);
  }
}

// The movie's take of the lowest int on any row, goods or ammunition, moves nothing: the row, the
// hold and the magazine stay as they were.
TEST_F(UnsettledLootSlot, ATakeOfTheLowestIntLeavesEveryRowAsItWas) {
  continueWith(Loot(1, 3, 1, 0.0f));
  if (HasFatalFailure()) return;
  ASSERT_NE(world, nullptr);
  answerPopups();
  frames(1);
  const auto screens = invokes("_root.guiManager.setData_LootData");
  ASSERT_EQ(screens.size(), 1u) << "the loot screen opens";
  const VScaleformValue kinds = screens[0][1];
  ASSERT_EQ(kinds.GetArraySize(), screens[0][3].GetArraySize());
  // Loot, on board and free space, as the movie reads them.
  const auto columns = [](const VScaleformValue& loot, const VScaleformValue& onBoard, const VScaleformValue& space) {
    return loot.ToText() + " " + onBoard.ToText() + " " + space.ToText();
  };
  const std::string shown = columns(screens[0][3], screens[0][4], screens[0][5]);
  const std::int32_t units = world->mPlayer.getUsedCargoSpace();
  std::vector<std::int32_t> ammunition;
  for (std::int32_t type = 0; type < 3; ++type) ammunition.push_back(world->mPlayerShip.getAmmunition(type));
  for (unsigned row = 0; row < kinds.GetArraySize(); ++row) {
    SCOPED_TRACE(kinds.GetArrayElement(row).GetInt() == 1 ? "an ammunition row" : "a goods row");
    call("loot_looted", {VScaleformValue(static_cast<int>(row)), VScaleformValue(std::numeric_limits<int>::min())});
    const auto updates = invokes("_root.guiManager.updateData_LootData");
    ASSERT_FALSE(updates.empty());
    ASSERT_EQ(updates.back().size(), 3u);
    EXPECT_EQ(columns(updates.back()[0], updates.back()[1], updates.back()[2]), shown);
  }
  EXPECT_EQ(world->mPlayer.getUsedCargoSpace(), units);
  for (std::int32_t type = 0; type < 3; ++type)
    EXPECT_EQ(world->mPlayerShip.getAmmunition(type), ammunition[static_cast<std::size_t>(type)]);
}

}  // namespace
