// A very old save loaded by the running game: the quests of the scripts its version still knew
// come back, those of the retired scripts 12 to 19 do not.

#include "support/RunningGame.h"
#include "framework/RecordFile.h"
#include "simulation/world/Player.h"
#include "simulation/world/Quest.h"

#include "orvanta.pb.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace Quill::Farlane;
namespace Base = Quill::FarlaneBase;

class OldSaveQuestsInGame : public OrvantaTest::RunningGame {};

TEST_F(OldSaveQuestsInGame, AVersionThreeSaveDropsTheRetiredQuestsOnly) {
  running(GameMode::NewCampaignGame);
  OrvantaPB::Game game;
  world().writeSave(game);
  ASSERT_GT(game.player().quests_size(), 0);
  const OrvantaPB::Quest campaign = game.player().quests(0);
  game.mutable_player()->clear_quests();
  for (const std::uint32_t id : {5u, 12u, 19u, 20u}) {
    OrvantaPB::Quest* quest = game.mutable_player()->add_quests();
    *quest = campaign;
    quest->set_script_id(id);
    // Each quest its own instance id, as a played game gives them (a save repeating one is refused).
    quest->set_unique_script_id(1000 + id);
  }
  game.mutable_player()->set_last_unique_script_id(2000);
  for (const std::uint32_t version : {3u, 4u}) {
    SCOPED_TRACE(version);
    game.set_save_version(version);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(Quill::QuillBase::RecordFile::serialize(game, bytes).ok);
    GameManager::DestroyGameManager();
    std::ofstream(slotFile(0), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
    running(GameMode::LoadGame, 0);
    std::vector<std::int32_t> ids;
    for (const auto& quest : world().mPlayer.getQuests())
      if (auto* script = dynamic_cast<const Base::Quest*>(quest.get())) ids.push_back(script->mQuestScriptId);
    const std::vector<std::int32_t> expected =
        version <= 3 ? std::vector<std::int32_t>{5, 20} : std::vector<std::int32_t>{5, 12, 19, 20};
    EXPECT_EQ(ids, expected);
  }
}

}  // namespace
