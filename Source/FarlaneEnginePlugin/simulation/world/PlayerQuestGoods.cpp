// The player's side of customs: the quest goods it carries and its crew's hacking strength.

#include "simulation/crew/CrewTypes.h"
#include "simulation/planets/CustomsScan.h"
#include "simulation/ships/ShipCatalogueTypes.h"
#include "simulation/world/Player.h"

#include <algorithm>
#include <array>
#include <functional>

namespace Quill::FarlaneBase {

namespace {
constexpr std::int32_t HackingEffectText = 3665;
constexpr std::int32_t MaxCountedHackers = 7;
constexpr float ListedHackingShare = 0.5f;
}  // namespace

// Each employed, living crew member with the hacking skill contributes its squared skill, and the
// squares are sorted strongest first. The count is capped by the number of hacking rooms and by
// MaxCountedHackers. The total holds full values; each listed effect shows half. For example,
// skills 3 and 2 with one room give squares 9 and 4, a total of 9 and one effect of 4.5. Rooms
// beyond the hackers add zero entries. Effects are appended, not cleared.
void Player::collectHackingEffects(std::vector<CustomsEffect>& effects, float& total) const {
  const std::int32_t rooms = mShip.countRoomsOfKind(TempRooms::HackingRoom);
  std::array<float, CrewSlotCount> squared{};  // descending; unused places stay 0
  std::size_t hackers = 0;
  for (const PlayerCrewMember* member : mCrew) {
    float skill = 0.0f;
    if (!member || !member->isEmployed() || member->getCrewState() == CrewState::Dead) continue;
    if (!member->findSkillValue(TempSkills::HackingSkill, skill)) continue;
    squared[hackers++] = skill * skill;
  }
  std::sort(squared.begin(), squared.end(), std::greater<float>());
  total = 0.0f;
  const std::string name = localizedText(HackingEffectText);
  for (std::int32_t i = 0; i < MaxCountedHackers && i < rooms; ++i) {
    const float value = squared[static_cast<std::size_t>(i)];
    total += value;
    effects.push_back({HackingEffectText, name, value * ListedHackingShare});
  }
}

// Runs the same computation and throws the effect list away.
float Player::getHackingStrength() const {
  std::vector<CustomsEffect> discarded;
  float total = 0.0f;
  collectHackingEffects(discarded, total);
  return total;
}

void Player::removeQuestGoods(std::uint32_t ownerScriptId) {
  // Drops every entry of that script; an unknown script changes nothing.
  std::erase_if(mQuestGoods, [ownerScriptId](const QuestGoodsEntry& e) { return e.ownerScriptId == ownerScriptId; });
}

float Player::getQuestGoodsValue() const {
  float value = 0.0f;
  for (const QuestGoodsEntry& e : mQuestGoods) value += static_cast<float>(e.amount) * e.unitValue;
  return value;
}

float Player::getQuestGoodsBanDays() const {
  float days = 0.0f;
  for (const QuestGoodsEntry& e : mQuestGoods) days += e.banDays;
  return days;
}

float Player::getQuestGoodsFine() const {
  float fine = 0.0f;
  for (const QuestGoodsEntry& e : mQuestGoods) fine += e.fine;
  return fine;
}

// The scan is reset before setup, so nothing of an earlier scan remains; the quest goods figures
// are sums over all entries.
void Player::prepareCustomsScan(CustomsScan& scan, bool evasionBonus, float illegalCargoValue) const {
  scan.reset();
  scan.setup(evasionBonus, illegalCargoValue, getQuestGoodsValue(), getHackingStrength(), getQuestGoodsBanDays(),
             getQuestGoodsFine());
}

}  // namespace Quill::FarlaneBase
