// Saves that do not reach their slot in the running game: a game its own load would refuse is
// not written over the slot, a slot the storage does not take keeps the last save, and the player
// is told of either by a popup.

#include "support/RunningGame.h"

#include "simulation/planets/Planet.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "support/LocaTexts.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

class UnsavedGames : public OrvantaTest::RunningGame {
protected:
  // The popups of the given text the interface was asked to show since the invokes were cleared.
  int shownPopups(const std::string& text) const {
    int count = 0;
    for (const auto& invoke : mMovie->GetInvokes())
      if (invoke.path == "_root.guiManager.showPopup" && !invoke.args.empty() &&
          invoke.args[0].GetArrayElement(2).GetString() == text)
        ++count;
    return count;
  }
  static std::string text(std::int32_t id) { return OrvantaTest::shippedText(id); }
};

TEST_F(UnsavedGames, AGameItsOwnLoadWouldRefuseKeepsTheLastSaveAndThePlayerIsTold) {
  mAnswerPopups = false;  // the popup is the test's to read
  running(GameMode::NewGame);
  GameManager::TryToSaveContinueFile();
  const std::string saved = OrvantaTest::readFile(slotFile(0));
  ASSERT_FALSE(saved.empty());
  // A value no play makes (what plays and scripts make is held within what a save holds): a ban
  // of ten trillion days.
  world().mActiveSolarSystem.getPlanet(1)->setRemainingBan(1.0e13);
  mMovie->ClearInvokes();
  GameManager::TryToSaveContinueFile();
  GameManager::TryToSaveContinueFile();
  frames(2);
  EXPECT_EQ(OrvantaTest::readFile(slotFile(0)), saved) << "the slot keeps the last save";
  EXPECT_TRUE(logged("its load would refuse it (planet: ban time")) << "the log says why";
  EXPECT_EQ(shownPopups(text(Base::GameWorld::SaveRefusedText)), 1) << "told once while the popup waits";
  ASSERT_FALSE(world().mPopupQueue.getPopups().empty());
  EXPECT_EQ(world().mPopupQueue.getPopups().front().title, text(Base::GameWorld::SaveFailedTitleText));
  GameManager::DestroyGameManager();

  running(GameMode::LoadGame);
  EXPECT_LT(world().mActiveSolarSystem.getPlanet(1)->getRemainingBan(), 1.0e12) << "the last save loads";
}

TEST_F(UnsavedGames, ASlotTheStorageDoesNotTakeKeepsTheLastSaveAndThePlayerIsTold) {
  mAnswerPopups = false;
  running(GameMode::NewGame);
  const std::string slot = slotFile(0);
  // The slot's name taken by a folder, as a damaged or hostile storage folder may have it.
  std::filesystem::remove(slot);
  std::filesystem::create_directory(slot);
  mMovie->ClearInvokes();
  GameManager::TryToSaveContinueFile();
  frames(2);
  EXPECT_TRUE(logged("Could not save the game into saveslot0.sav"));
  EXPECT_EQ(shownPopups(text(Base::GameWorld::SaveNotWrittenText)), 1);
  // Answered, the popup comes again at the next failed save; a save that is written says nothing.
  const VScaleformValue first(0);
  mMovie->ExternalCall("PopupButtonClicked", &first, 1);
  GameManager::TryToSaveContinueFile();
  frames(2);
  EXPECT_EQ(shownPopups(text(Base::GameWorld::SaveNotWrittenText)), 2);
  mMovie->ExternalCall("PopupButtonClicked", &first, 1);
  std::filesystem::remove(slot);
  mMovie->ClearInvokes();
  GameManager::TryToSaveContinueFile();
  frames(2);
  EXPECT_TRUE(std::filesystem::is_regular_file(slot));
  EXPECT_EQ(shownPopups(text(Base::GameWorld::SaveNotWrittenText)), 0);
}

}  // namespace
