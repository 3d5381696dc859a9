#pragma once
// A player in command of the real ship the catalogues build (the entry model, no rooms until a test
// builds them), with a popup queue, texts shown as "text <id>" and a record of the achievement
// events the player raises.

#include "../ships/RoomFixture.h"
#include "simulation/world/Player.h"
#include "simulation/world/PopupQueue.h"
#include "support/ShipRooms.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace OrvantaTest {

using namespace Quill::FarlaneBase;

// The two goods the player's tests trade.
constexpr std::int32_t Beer = TempTradingGood::Beer;
constexpr std::int32_t Wine = TempTradingGood::Wine;

using AchievementLog = std::vector<std::pair<std::int32_t, std::int32_t>>;  // {event, value or -1}

// The world's texts and achievement tracker as the player sees them, into the given record.
inline PlayerWorld recordingPlayerWorld(AchievementLog& events) {
  PlayerWorld w;
  w.localizedText = TextLookup([](void*, std::int32_t id) -> const char* {
    static std::string text;
    text = "text " + std::to_string(id);
    return text.c_str();
  }, nullptr);
  w.achievementEvent = decltype(w.achievementEvent)(
      [](void* log, std::int32_t event) { static_cast<AchievementLog*>(log)->push_back({event, -1}); }, &events);
  w.achievementEventWithValue = decltype(w.achievementEventWithValue)(
      [](void* log, std::int32_t event, std::int32_t value) { static_cast<AchievementLog*>(log)->push_back({event, value}); },
      &events);
  return w;
}

struct PlayerAboard : ::testing::Test {
  PlayerWorld world() {
    PlayerWorld w = recordingPlayerWorld(events);
    w.popups = &popups;
    w.catalogue = &rooms.ships;
    return w;
  }
  // Builds rooms of the kind into the ship, each at the first place it fits.
  void build(std::int32_t kind, int count = 1) {
    for (int i = 0; i < count; ++i) ASSERT_NE(rooms.install(kind), nullptr) << "room kind " << kind;
  }

  RoomTest::RoomWorld rooms;
  SpaceShip& ship = *rooms.ship;
  SpaceShipCatalogue& catalogue = rooms.ships;
  PopupQueue popups;
  AchievementLog events;
  Player player{ship, world()};
};

}  // namespace OrvantaTest
