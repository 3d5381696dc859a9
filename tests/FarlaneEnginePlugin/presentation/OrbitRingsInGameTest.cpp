// The planets' orbit rings of a running game fade in and out as the camera goes to the solar view
// and back; at every step of the fade a ring's vertices are those a ring drawn afresh at that
// alpha would have.
#include "presentation/Planet.h"
#include "presentation/SolarMap.h"
#include "simulation/planets/Planet.h"

#include "support/RunningGame.h"

#include "framework/GameState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Quill::Farlane;
using Quill::QuillBase::GameState;
using Quill::QuillBase::GameStateGroup;

// The same points drawn into a new line at the ring's alpha, written whole.
bool drawnAfresh(const LineStripMesh& ring) {
  LineStripMesh fresh;
  fresh.mClosed = ring.mClosed;
  fresh.setAlpha(ring.alpha());
  const auto& points = ring.points();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const LineStripMesh::Point& p = points[i];
    if (i == 0 || !points[i - 1].connected) fresh.moveTo(p.width, p.colour, p.x, p.y);
    else fresh.lineTo(p.width, p.colour, p.x, p.y);
  }
  fresh.rebuild();
  const auto& a = ring.meshBuffer()->GetVertices();
  const auto& b = fresh.meshBuffer()->GetVertices();
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

class OrbitRingsInGame : public OrvantaTest::RunningGame {};

TEST_F(OrbitRingsInGame, AFadingRingHasTheVerticesOfARingDrawnAfreshAtItsAlpha) {
  GameManager& manager = running(GameMode::NewCampaignGame);
  auto* map = dynamic_cast<SolarMap*>(manager.getPresentation().solarMap.get());
  ASSERT_NE(map, nullptr);
  int compared = 0, partial = 0;
  const auto checkRings = [&](int frame) {
    for (Planet* planet : map->planets()) {
      LineStripMesh& ring = planet->orbitRing();
      if (!ring.meshBuffer() || ring.alpha() == 0.0f) continue;  // hidden: nothing written
      ASSERT_TRUE(drawnAfresh(ring)) << (planet->planetaryObject() ? planet->planetaryObject()->getName() : "?") << " at frame " << frame << ", alpha " << ring.alpha();
      ++compared;
      partial += ring.alpha() < 1.0f ? 1 : 0;
    }
  };
  for (GameState::Enum view : {GameState::SolarView, GameState::ShipView, GameState::SolarView}) {
    manager.getStateMachine().setExclusiveState(view, GameStateGroup::View);
    for (int frame = 0; frame < 120; ++frame) {
      frames(1);
      checkRings(frame);
    }
  }
  EXPECT_GT(partial, 0) << "no ring was caught half faded: the fade went untried";
  EXPECT_GT(compared, partial) << "no ring was shown whole";
}

}  // namespace
