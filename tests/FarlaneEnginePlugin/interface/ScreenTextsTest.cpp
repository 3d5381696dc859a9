// Every text the job market, mission board, tips, notifications, navigation, player pages and
// main menu send by id is in the texts the game ships: a missing one shows as an empty label.
#include "FarlaneEnginePlugin/interface/ScreenWorld.h"

#include "interface/BulletinBoardUISync.h"
#include "interface/EventNotifiers.h"
#include "interface/MainMenu.h"
#include "interface/PlayerUISync.h"
#include "interface/SolarSystemUISync.h"

#include "simulation/world/TipQueue.h"

#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

// Both ends are included, so range(3298, 3305) gives the eight ids 3298 to 3305.
std::vector<int> range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

using SolarText = SolarSystemUISync::Text;

class ScreenTexts : public OrvantaTest::ScreenWorld {};


// An empty shipped text counts as missing, and each failure names the screen and the id.
TEST_F(ScreenTexts, EveryTextIdTheScreensSendIsShipped) {
  const struct {
    const char* screen;
    std::vector<int> ids;
  } screens[] = {
      {"job market", range(3298, 3305)},
      {"mission board",
       {BulletinBoardUISync::RefusalMessageText, BulletinBoardUISync::MissingCargoText,
        BulletinBoardUISync::MissingSeatsText, BulletinBoardUISync::JoinerText, BulletinBoardUISync::RefusalTitleText}},
      {"notifications", {CrewEventNotifier::DiedText, ShipEventNotifier::DestroyedText}},
      {"navigation",
       {SolarSystemUISync::UnexploredLabelText, SolarText::Ready, SolarText::ByFee, SolarText::Unexplored,
        SolarText::AlreadyFlyingThere, SolarText::Banned, SolarText::AlreadyPursuing, SolarText::ShipReachable,
        SolarText::ShipUnreachable, SolarText::ShipRequirementsMissing, SolarText::CataportNeeded,
        SolarText::NotInFight}},
      {"hyper-tunnel tips",
       range(SolarSystemUISync::FirstTunnelTip,
             SolarSystemUISync::FirstTunnelTip + static_cast<int>(SolarSystemUISync::TunnelTipCount) - 1)},
      {"finance and loans",
       {PlayerUISync::IncomeTitleText, PlayerUISync::ExpensesTitleText, PlayerUISync::LoanDueMessageText,
        PlayerUISync::LoanDueButtonText, PlayerUISync::LoanDueTitleText}},
      {"loot", {PlayerUISync::LootQuestionText, PlayerUISync::LootButtonText, PlayerUISync::LootTitleText}},
      {"overview", [] {
         // Two ranges of nine ids each, 18 in all.
         std::vector<int> ids = range(3586, 3594);
         for (int id : range(3691, 3699)) ids.push_back(id);
         return ids;
       }()},
      {"main menu",
       {MainMenu::OccupiedSlotTextId, MainMenu::EmptySlotTextId, MainMenu::DeleteTitleTextId,
        MainMenu::DeleteQuestionTextId, MainMenu::DeleteConfirmTextId, MainMenu::DeleteCancelTextId,
        MainMenu::LoadErrorTitleTextId, MainMenu::OutdatedSaveTextId}},
      {"tip box", [this] {
         // Read from the world's guide, so every page of every topic is checked along with the
         // next button.
         std::vector<int> ids = {Quill::FarlaneBase::TipQueue::NextButtonTextId};
         for (const auto& topic : world->mTipQueue.guide().topics())
           for (int page : topic.pages) ids.push_back(page);
         return ids;
       }()},
  };
  for (const auto& s : screens)
    for (int id : s.ids) EXPECT_FALSE(text(id).empty()) << s.screen << ": text " << id;
}

}  // namespace
