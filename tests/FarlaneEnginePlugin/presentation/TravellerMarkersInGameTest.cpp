// The solar map of a running game marks every ship already flying when the map's markers come up:
// the traders and pirates of a new game's first system and those of a loaded game; an icon shown
// after flights away from the map stands where its ship is.
#include "presentation/SolarTravellerMarkerPool.h"
#include "presentation/SpacePresentation.h"

#include "support/RunningGame.h"
#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/world/GameWorld.h"

#include "framework/GameState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::SolarTraveller;
using Quill::FarlaneBase::SolarTravellerPool;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateGroup;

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

TEST_F(TravellerMarkersInGame, TheFirstSystemOfANewGameAndALoadedGameShowTheirShips) {
  running(GameMode::NewCampaignGame, MarkersSaveSlot);
  expectEveryFlyingShipMarked();

  GameManager::TryToSaveContinueFile();
  ASSERT_TRUE(std::filesystem::exists(slotFile(MarkersSaveSlot)));
  GameManager::DestroyGameManager();
  running(GameMode::LoadGame, MarkersSaveSlot);
  expectEveryFlyingShipMarked();
}

TEST_F(TravellerMarkersInGame, IconsShowWhereTheirShipsFlewWhileTheMapWasAway) {
  GameManager& manager = running(GameMode::NewCampaignGame, MarkersSaveSlot);
  ASSERT_NE(markers(), nullptr);
  const auto& active = markers()->pool().active();
  ASSERT_FALSE(active.empty());
  for (const SolarTravellerMarker* marker : active)
    ASSERT_EQ(marker->iconEntity()->GetVisibleBitmask(), 0u) << "a new game starts away from the map";
  // Where the hidden icons stand now; the ships fly on at speed-up.
  std::map<const SolarTraveller*, hkvVec3> before;
  for (const SolarTravellerMarker* marker : active) before[marker->traveller] = marker->iconEntity()->GetPosition();
  manager.setTimeSpeed(1, false);
  frames(30);

  manager.getStateMachine().setExclusiveState(GameState::SolarView, GameStateGroup::View);
  ASSERT_TRUE(framesUntil([&] { return active.front()->shown == 1; }, 200)) << "the map never showed";
  // The shown icons were placed in the same frame as the ships moved last.
  std::size_t moved = 0, i = 0;
  for (const SolarTravellerMarker* marker : active) {
    VisBaseEntity_cl* icon = marker->iconEntity();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetVisibleBitmask(), VisBaseEntity_cl::VisibleEverywhere);
    const hkvVec2 at = marker->traveller->getPosition(0.0f);
    EXPECT_FLOAT_EQ(icon->GetPosition().x, at.x) << "marker " << i;
    EXPECT_FLOAT_EQ(icon->GetPosition().y, at.y) << "marker " << i;
    hkvVec2 heading = marker->traveller->getOrientation(0.0f);
    const float length = std::sqrt(heading.x * heading.x + heading.y * heading.y);
    if (length > 0.0f) {
      const hkvVec3 direction = icon->GetDirection();
      EXPECT_NEAR(direction.x, heading.x / length, 1e-4f) << "marker " << i;
      EXPECT_NEAR(direction.y, heading.y / length, 1e-4f) << "marker " << i;
    }
    const auto was = before.find(marker->traveller);
    if (was != before.end() && (icon->GetPosition().x != was->second.x || icon->GetPosition().y != was->second.y))
      ++moved;
    ++i;
  }
  EXPECT_GT(moved, 0u) << "no ship flew while the map was away: the test proves nothing";
}

}  // namespace
