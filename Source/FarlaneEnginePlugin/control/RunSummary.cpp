/*
 * Builds the text that ends a headless run from the running game's world. It shows the game day,
 * the money in whole credits, the cargo packets that are not empty with their localized good
 * names, and the crew members still employed and alive. It returns an empty string when there is
 * no manager, no available world or no game world.
 */
#include "control/RunSummary.h"

#include "control/GameManager.h"
#include "framework/LocaDatabase.h"
#include "host/GameSession.h"
#include "host/UISync.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/PlayerCrewMember.h"

#include <cmath>
#include <cstdio>

namespace Quill::Farlane {

std::string DescribeRunningGame(const GameManager* manager) {
  if (!manager || !manager->isWorldAvailable()) return "";
  GameSession* session = manager->getWorld();
  FarlaneBase::GameWorld* world = session ? session->gameWorld() : nullptr;
  if (!world) return "";
  const FarlaneBase::Player& player = world->mPlayer;
  char day[64];
  // One decimal, so a game time of 12.345 prints "Game day 12.3".
  std::snprintf(day, sizeof day, "Game day %.1f", world->getGameTime());
  std::string text = std::string(day) + "\n";
  // In whole credits, as on the screens: 20000 reads as "20,000".
  const QuillBase::NumberStyle english = QuillBase::Language::Numbers(QuillBase::Language::English);
  text += "Money: " + QuillBase::formatWhole(std::llround(player.getMoney()), english) + " credits\n";
  std::string cargo;
  for (const FarlaneBase::CargoPacket& packet : player.getCargo()) {
    // Packets of zero or less are skipped, so a hold holding only empty packets reads "none".
    if (packet.amount <= 0) continue;
    if (!cargo.empty()) cargo += ", ";
    cargo += std::to_string(packet.amount) + " " +
             UISync::LocalizedText(world->mEconomyTables.good(packet.good).nameTextId);
  }
  text += "Cargo: " + (cargo.empty() ? std::string("none") : cargo) + "\n";
  std::string crew;
  int members = 0;
  // Every slot is scanned, because empty slots can sit between filled ones; two living members
  // give "Crew: 2 (first, second)".
  for (std::int32_t slot = 0; slot < FarlaneBase::Player::CrewSlotCount; ++slot) {
    const FarlaneBase::PlayerCrewMember* member = player.getCrewMember(slot);
    // The dead keep their slot until the player lets them go; they are no longer crew.
    if (!member || !member->isEmployed() || member->getCrewState() == FarlaneBase::CrewState::Dead) continue;
    ++members;
    crew += (crew.empty() ? "" : ", ") + member->getName();
  }
  text += "Crew: " + (members == 0 ? std::string("none") : std::to_string(members) + " (" + crew + ")") + "\n";
  return text;
}

}  // namespace Quill::Farlane
