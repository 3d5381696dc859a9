// The screens as the game manager wires them in a running game: the job market's applicant
// portraits from the construction kit, the tips of the galaxy map and the fight dialogue, a system
// chosen on the galaxy map reaching the navigation screen, the bands of researched rings, the
// overview page's ammunition stock, the job market's price column and its label, and no screen
// asking the texts for the id that stands for none.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "control/GameWorldSession.h"
#include "host/InputManager.h"
#include "interface/EmplomentUISync.h"
#include "interface/PlayerShipUISync.h"
#include "interface/PlayerUISync.h"
#include "interface/SolarSystemUISync.h"
#include "presentation/CrewPresentation.h"
#include "presentation/GalaxyMap.h"
#include "presentation/SolarMap.h"

#include "framework/TransactionType.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/PresentedCharacter.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/ships/SpaceShipCatalogue.h"
#include "simulation/world/ActiveSolarSystem.h"
#include "simulation/world/GalaxyCache.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/GuideTable.h"
#include "simulation/world/Player.h"
#include "simulation/world/TipQueue.h"

#include <cstdio>
#include <functional>

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;

namespace {

constexpr int GameSlot = 6;
constexpr const char* JobMarketLoading = "_root.guiManager.jobmarket_setLoadingState";

class ScreensInGame : public OrvantaTest::RunningScreens {
protected:
  ScreensInGame() : RunningScreens(GameSlot) {}
  void setState(GameState::Enum state, bool on) {
    auto& states = manager->getStateMachine();
    if (on) states.setState(state);
    else states.clearState(state);
    states.commit();
  }
  CharacterEntityConstructionKit& kit() {
    return dynamic_cast<CrewPresentation&>(*manager->getPresentation().crewFigures).kit();
  }
  GalaxyMap& galaxyMap() { return dynamic_cast<GalaxyMap&>(*manager->getPresentation().galaxyMap); }
  // The navigation bar's galaxy button.
  void openGalaxyView() {
    call("solarMapNavigation_pressed", {VScaleformValue(3)});
    manager->getStateMachine().commit();
    ASSERT_EQ(galaxyMap().stateValue(), 0);
    ASSERT_FALSE(galaxyMap().views().empty());
  }
  // A click on the galaxy map on the first system it shows; answers the system's sector view.
  const GalaxySectorView& clickFirstGalaxySystem() {
    const GalaxySectorView& view = galaxyMap().views().front();
    InputEvent click;
    EXPECT_TRUE(Vision::Project2D(view.systemPositions[0], click.x, click.y));
    galaxyMap().onClick(&click);
    return view;
  }
};

TEST_F(ScreensInGame, TheJobMarketShowsEachApplicantsPassPhotoAndAClosedMarketReleasesTheFigures) {
  auto* market = UISync::mRegistry.get<EmplomentUISync>(UISyncType::Emploment);
  ASSERT_NE(market, nullptr);
  setState(GameState::SpaceBar, true);
  Quill::FarlaneBase::EmploymentOffice* office = market->getOffice();
  ASSERT_NE(office, nullptr) << "a new game starts at a station with a bar";
  const int count = office->applicantCount();
  ASSERT_GE(count, 2);
  auto applicantId = [&](int index) { return office->applicant(index).mIdentity.mCharacterId; };

  // Picked one after the other before either is built: only the second applicant's photo shows.
  mMovie->ClearInvokes();
  call("SelectedWorker", {VScaleformValue(0)});
  call("SelectedWorker", {VScaleformValue(1)});
  ASSERT_TRUE(framesUntil([&] { return kit().findCached(applicantId(0)) && kit().findCached(applicantId(1)); }));
  frames(2);
  auto shown = [&] {
    int count = 0;
    for (const auto& args : invokes(JobMarketLoading)) count += args[0] == VScaleformValue(true) ? 1 : 0;
    return count;
  };
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(market->getPassPhoto().GetAssignedTexture(), "snapshot");

  // Every applicant gets its own photo; a figure already built answers at once.
  for (int index = 0; index < count; ++index) {
    SCOPED_TRACE(index);
    mMovie->ClearInvokes();
    call("SelectedWorker", {VScaleformValue(index)});
    EXPECT_EQ(market->getSelectedId(), static_cast<std::int64_t>(applicantId(index)));
    ASSERT_TRUE(framesUntil([&] { return shown() == 1; }));
    const auto loading = invokes(JobMarketLoading);
    EXPECT_EQ(loading.front()[0], VScaleformValue(false));  // while it is built
    const Quill::Farlane::BuiltCharacter* built = kit().findCached(applicantId(index));
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->mPassPhoto);
  }

  // Closing the bar lets the applicants' figures go; the crew's stay.
  std::vector<std::uint32_t> crew;
  for (int slot = 0; slot < Quill::FarlaneBase::Player::CrewSlotCount; ++slot)
    if (auto* member = dynamic_cast<Quill::FarlaneBase::PresentedCrewMember*>(world->mPlayer.getCrewMember(slot)))
      if (kit().findCached(member->presentedIdentity().mId)) crew.push_back(member->presentedIdentity().mId);
  setState(GameState::SpaceBar, false);
  EXPECT_EQ(market->getOffice(), nullptr);
  for (int index = 0; index < count; ++index) EXPECT_EQ(kit().findCached(applicantId(index)), nullptr) << index;
  for (std::uint32_t id : crew) EXPECT_NE(kit().findCached(id), nullptr) << id;
}

TEST_F(ScreensInGame, GalaxyChoicesAndTheFightDialogueQueueTheirTipOnce) {
  const struct {
    const char* what;
    std::int32_t tip;
    std::function<void()> act;
  } cases[] = {
      {"a system picked on the galaxy map", 21, [&] { clickFirstGalaxySystem(); }},
      {"the enemy hails", 48, [&] { world->mSpaceFightDiplomacy.mHailSignal.emit(); }},
      {"the dialogue's pick list opens", 49,
       [&] {
         // In a fight's dialogue: a call with none on screen opens no list.
         world->spawnPirateShip();
         frames(2);
         world->mSpaceFightDiplomacy.mHailSignal.emit();
         frames(2);
         call("CallAnswered");
         world->mTipQueue.clear();
         mMovie->ClearInvokes();
         call("diplomacy_openPicklist", {VScaleformValue(1)});
       }},
  };
  openGalaxyView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Quill::FarlaneBase::GuideTopic* topic = world->mTipQueue.guide().topic(c.tip);
    ASSERT_NE(topic, nullptr);
    world->mTipQueue.clear();
    mMovie->ClearInvokes();
    c.act();
    const auto tips = invokes("_root.guiManager.showTipbox");
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0][0], VScaleformValue(topic->title.c_str()));
  }
}

TEST_F(ScreensInGame, ASystemPickedOnTheGalaxyMapBecomesTheNavigationTarget) {
  auto* navigation = UISync::mRegistry.get<SolarSystemUISync>(UISyncType::SolarSystem);
  ASSERT_NE(navigation, nullptr);
  openGalaxyView();
  mMovie->ClearInvokes();
  const GalaxySectorView& view = clickFirstGalaxySystem();
  const Quill::FarlaneBase::GalaxySector* sector = world->mGalaxyCache.find(view.sectorX, view.sectorY);
  ASSERT_NE(sector, nullptr);
  EXPECT_EQ(navigation->selectedSystem(), &sector->systems[0]);
  EXPECT_EQ(navigation->selectedSystemCoordinate().sectorX, view.sectorX);
  EXPECT_EQ(navigation->selectedSystemCoordinate().sectorY, view.sectorY);
  EXPECT_EQ(navigation->selectedSystemCoordinate().systemIndex, 0);
  EXPECT_FALSE(invokes("_root.guiManager.setTravelInfoGoButton").empty()) << "the travel panel describes it";
}

TEST_F(ScreensInGame, ShowingASystemAgainDropsTheBandsOfItsResearchedRings) {
  auto& solarMap = dynamic_cast<SolarMap&>(*manager->getPresentation().solarMap);
  for (int ring = 0; ring < SolarMap::RingCount; ++ring)
    ASSERT_FALSE(solarMap.ringBand(ring).points().empty()) << "a new game has researched no ring: " << ring;
  // Ring 1 was researched while the map showed the system; the research signal went elsewhere.
  world->mActiveSolarSystem.markRingResearched(1);
  const auto here = world->mCurrentSolarSystem;
  world->setCurrentSolarSystem(here.sectorX, here.sectorY, here.systemIndex);
  EXPECT_TRUE(solarMap.ringBand(1).points().empty());
  EXPECT_FALSE(solarMap.ringBand(0).points().empty());
  EXPECT_FALSE(solarMap.ringBand(2).points().empty());
}

// An armory on the first free cells of the player's ship.
bool placeArmory(Quill::FarlaneBase::GameWorld& world) {
  const auto& armory = *world.mShipCatalogue.getCurrentRoomType(Quill::FarlaneBase::TempRooms::AmmunitionSmall);
  Quill::FarlaneBase::ShipInterior& interior = world.mPlayerShip.interior();
  for (int row = 0; row < interior.rows(); ++row)
    for (int column = 0; column < interior.columns(); ++column)
      if (interior.canPlaceRoom(column, armory.mPlacementFlag, row, armory.mWidth, nullptr) &&
          interior.addRoom(column, row, armory, true))
        return true;
  return false;
}

TEST_F(ScreensInGame, TheOverviewCountsAmmunitionPacksBoughtAtTheShipyard) {
  Quill::FarlaneBase::PlanetaryObject* planet = world->mPlayerShip.getOrbitedPlanet();
  ASSERT_NE(planet, nullptr);
  ASSERT_NE(planet->getShipyard(), nullptr);
  // An armory gives the starting ship room for ammunition.
  ASSERT_TRUE(placeArmory(*world)) << "no place for an armory";
  auto overview = [&] {
    mMovie->ClearInvokes();
    setState(GameState::Clipboard, true);
    setState(GameState::ClipboardOverview, true);
    call("Clipboard_SetActiveScreen", {VScaleformValue(5)});
    const auto sent = invokes("_root.guiManager.clipboard_initOverview");
    return sent.empty() ? VScaleformValue() : sent.back()[2];
  };
  auto stockOf = [](const VScaleformValue& rows, unsigned row) {
    int onBoard = -1, maximum = -1;
    std::sscanf(rows.GetArrayElement(row).GetArrayElement(3).GetString(), "%d / %d", &onBoard, &maximum);
    return std::pair{onBoard, maximum};
  };
  const VScaleformValue before = overview();
  ASSERT_EQ(before.GetArraySize(), 4u);
  world->mPlayer.addMoney(100000.0f, Quill::FarlaneBase::TransactionType::Trade);

  // Rows 1, 2, 3 show types 1, 0, 2.
  const struct {
    std::int32_t type;
    unsigned row;
  } cases[] = {{1, 1}, {0, 2}, {2, 3}};
  VScaleformValue last = before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto [onBoard, maximum] = stockOf(last, c.row);
    ASSERT_GT(maximum, onBoard + 2) << "the ship has room for two more packs";
    const std::int32_t first = UISync::mRegistry.get<PlayerShipUISync>(UISyncType::PlayerShip)->ammunitionOffset();
    call("BoughtAmmo", {VScaleformValue(first + c.type), VScaleformValue(2)});
    const VScaleformValue after = overview();
    EXPECT_EQ(stockOf(after, c.row), std::pair(onBoard + 2, maximum));
    EXPECT_FLOAT_EQ(after.GetArrayElement(c.row).GetArrayElement(4).GetNumber(),
                    static_cast<float>(onBoard + 2) / static_cast<float>(maximum));
    last = after;
  }
}

TEST_F(ScreensInGame, TheYardDeliversAndChargesOnlyWhatTheShipHasRoomFor) {
  ASSERT_TRUE(placeArmory(*world)) << "no place for an armory";
  world->mPlayer.addMoney(100000.0f, Quill::FarlaneBase::TransactionType::Trade);
  auto* yard = UISync::mRegistry.get<PlayerShipUISync>(UISyncType::PlayerShip);
  ASSERT_NE(yard, nullptr);
  ShipyardAmmunition rounds;
  ASSERT_TRUE(yard->ammunition(1, rounds));
  Quill::FarlaneBase::SpaceShip& ship = world->mPlayerShip;
  auto aboard = [&] { return (ship.getAmmunition(1) + ship.getStoredAmmunition(1)) / rounds.unitsPerPack; };
  const int room = (ship.getAmmunitionCapacity() + ship.getFreeAmmunitionCapacity(1)) / rounds.unitsPerPack - aboard();
  ASSERT_GT(room, 40);
  // Bought to 10 short of full, then 340 more: 10 are delivered and charged; then none fit.
  const struct {
    int asked, delivered;
  } cases[] = {{room - 10, room - 10}, {340, 10}, {5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const int before = aboard();
    const float cash = world->mPlayer.getMoney();
    call("BoughtAmmo", {VScaleformValue(yard->ammunitionOffset() + 1), VScaleformValue(c.asked)});
    EXPECT_EQ(aboard(), before + c.delivered);
    EXPECT_FLOAT_EQ(cash - world->mPlayer.getMoney(), static_cast<float>(c.delivered * rounds.pricePerPack));
  }

  // A hull 30 % short is repaired whole for the price of 30 %, however much more was asked for.
  const float factor = ship.getOrbitedPlanet()->getShipyard()->mPriceFactor;
  ship.changeHull(-0.3f * ship.getMaxHull());
  const float price = ship.getHullRepairCost(0.3f) * factor;
  for (const float asked : {1.0f, 0.5f}) {
    SCOPED_TRACE(asked);
    const float cash = world->mPlayer.getMoney();
    call("RepairedShip", {VScaleformValue(asked)});
    EXPECT_FLOAT_EQ(ship.getHull(), ship.getMaxHull());
    EXPECT_NEAR(cash - world->mPlayer.getMoney(), asked == 1.0f ? price : 0.0f, 0.5f);
  }
}

TEST_F(ScreensInGame, TheJobMarketsPriceColumnIsLabelledAsWhatHiringCosts) {
  world->mPlayer.addMoney(50000.0f, Quill::FarlaneBase::TransactionType::Missions);
  setState(GameState::SpaceBar, true);
  frames(1);
  const auto labels = invokes("_root.guiManager.jobmarketInitData_labelTexts");
  ASSERT_EQ(labels.size(), 1u);
  const auto workers = invokes("_root.guiManager.jobmarketInitData_Workers");
  ASSERT_FALSE(workers.empty());
  ASSERT_GT(workers.back()[0].GetArraySize(), 0u);
  // The last label heads the column of each applicant's price (the record's sixth value).
  const std::string label = labels[0][0].GetArrayElement(4).GetString();
  EXPECT_EQ(label, "Hiring fee");
  const float shown = workers.back()[0].GetArrayElement(0).GetArrayElement(5).GetNumber();
  const float before = world->mPlayer.getMoney();
  call("WorkerHired", {VScaleformValue(0)});
  ASSERT_EQ(world->mPlayer.getNumberOfCrewMembers(), 1);
  // What hiring took, once; the screen shows it rounded up to a whole credit.
  EXPECT_NEAR(before - world->mPlayer.getMoney(), shown, 1.0f);
  auto* hired = dynamic_cast<Quill::FarlaneBase::CrewMember*>(world->mPlayer.getCrewMember(0));
  ASSERT_NE(hired, nullptr);
  EXPECT_LT(hired->getWage(), shown) << "the daily wage is not what the column shows";
}

TEST_F(ScreensInGame, NoScreenAsksForTheTextOfNone) {
  // The bar's applicants (most have no quote), a hire, and the new crew member falling sick and
  // getting well again (back to the state that has no text).
  setState(GameState::SpaceBar, true);
  frames(1);
  call("SelectedWorker", {VScaleformValue(0)});
  call("WorkerHired", {VScaleformValue(0)});
  frames(1);
  setState(GameState::SpaceBar, false);
  auto& session = dynamic_cast<GameWorldSession&>(*manager->getWorld());
  ASSERT_TRUE(session.setCrewMemberState(0, Quill::FarlaneBase::CrewState::Sick));
  frames(1);
  ASSERT_TRUE(session.setCrewMemberState(0, Quill::FarlaneBase::CrewState::Normal));
  frames(1);
  call("Clipboard_SetActiveScreen", {VScaleformValue(1)});
  frames(5);
  EXPECT_FALSE(invokes("_root.guiManager.jobmarketInitData_Workers").empty());
  EXPECT_FALSE(invokes("_root.guiManager.crewBarSetMemberState").empty());
  EXPECT_EQ(mMissing->ids.count(0), 0u);
}

}  // namespace
