// The solar map of a running game marks every ship already flying when the map's markers come up:
// the traders and pirates of a new game's first system and those of a loaded game.
#include "presentation/SolarTravellerMarkerPool.h"
#include "presentation/SpacePresentation.h"

#include "support/RunningGame.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/world/GameWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::SolarTraveller;
using Quill::FarlaneBase::SolarTravellerPool;

constexpr int MarkersSaveSlot = 3;

class TravellerMarkersInGame : public OrvantaTest::RunningGame {
protected:
  TravellerMarkers* markers() {
    return dynamic_cast<TravellerMarkers*>(GameManager::GlobalManager().getPresentation().travellerMarkers.get());
  }
  // Every active traveller has its marker, and no marker stands for anybody else.
  void expectEveryFlyingShipMarked() {
    ASSERT_NE(markers(), nullptr);
    std::size_t flying = 0;
    for (std::size_t i = 0; i < SolarTravellerPool::Size; ++i) {
      SolarTraveller& traveller = world().mTravellerPool.at(i);
      if (!traveller.isActive()) continue;
      ++flying;
      EXPECT_NE(markers()->markerOf(&traveller), nullptr) << "traveller " << i << " has no marker";
    }
    EXPECT_GT(flying, 0u) << "a system without traders proves nothing";
    EXPECT_EQ(markers()->pool().active().size(), flying);
  }
};

}  // namespace

TEST_F(TravellerMarkersInGame, TheFirstSystemOfANewGameAndALoadedGameShowTheirShips) {
  running(GameMode::NewCampaignGame, MarkersSaveSlot);
  expectEveryFlyingShipMarked();

  GameManager::TryToSaveContinueFile();
  ASSERT_TRUE(std::filesystem::exists(slotFile(MarkersSaveSlot)));
  GameManager::DestroyGameManager();
  running(GameMode::LoadGame, MarkersSaveSlot);
  expectEveryFlyingShipMarked();
}
