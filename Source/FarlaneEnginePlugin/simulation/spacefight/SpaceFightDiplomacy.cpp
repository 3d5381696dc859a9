/*
 * Answers the fight dialogue's questions about the enemy. Prices come from the economy's
 * registered goods, falling back to the static tables. Hails and demands store the encounter's
 * balance as announced. Greeting ids are worked out from the balance and the contact's
 * temperament. Other lines are drawn at random from fixed ranges of text ids, and those ids are
 * turned into strings through the text lookup.
 */
#include "simulation/spacefight/SpaceFightDiplomacy.h"

#include "simulation/planets/EconomySimulation.h"
#include "simulation/world/ContactInfo.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace Quill::FarlaneBase {

SpaceFightDiplomacy::SpaceFightDiplomacy(const EconomySimulation* economy, const EconomyTables* tables,
                                         SpaceFightEncounter& encounter, TextLookup texts)
    : mEconomy(economy), mTables(tables), mEncounter(encounter), mTexts(texts),
      mRandom(static_cast<std::uint32_t>(std::time(nullptr))) {}

const GoodDefinition* SpaceFightDiplomacy::goodDefinition(std::int32_t good) const {
  // The economy's goods are matched by their index field; the tables are indexed by position.
  if (mEconomy)
    for (const GoodDefinition& definition : mEconomy->goods())
      if (definition.index == good) return &definition;
  if (mTables && good >= 0 && good < static_cast<std::int32_t>(mTables->goods().size()))
    return &mTables->good(good);
  return nullptr;
}

float SpaceFightDiplomacy::basePrice(std::int32_t good) const {
  const GoodDefinition* definition = goodDefinition(good);
  return definition ? definition->basePrice : 0.0f;
}

float SpaceFightDiplomacy::getGoodsValue(std::span<const GoodAmount> lines) const {
  float value = 0.0f;
  // A line with a negative amount lowers the total.
  for (const GoodAmount& line : lines) value += static_cast<float>(line.amount) * basePrice(line.good);
  return value;
}

void SpaceFightDiplomacy::announceBalance(SpaceFightEncounter& encounter) {
  // A ship about to break up does not talk; the AI asks again on its next frame.
  const auto* ship = dynamic_cast<const FightShip*>(encounter.mShip);
  // Without a FightShip, or with 20 hull or less, nothing is stored and no hail is sent.
  if (!ship || ship->hull() <= MinimumHailHull) return;
  mAnnouncedBalance = encounter.balance();
  mHailSignal.emit();
}

DiplomacyOffer SpaceFightDiplomacy::makeDemand(SpaceFightEncounter& encounter) {
  mAnnouncedBalance = encounter.balance();
  // Named in whole credits, as the dialogue shows it: the sum named is the sum that changes hands.
  return {std::trunc(encounter.dialogueValue(SpaceFightEncounter::DisplayOffer)), {}};
}

std::int32_t SpaceFightDiplomacy::greetingText(const SpaceFightEncounter& encounter) const {
  // Example: a balance of 0 gives 2.5, so index 2; a balance of 1 gives 5, clamped to index 4; a
  // balance of -1 gives index 0.
  const double scaled = (static_cast<double>(encounter.balance()) + 1.0) * 5.0 * 0.5;
  const auto index = std::clamp(static_cast<std::int32_t>(std::floor(static_cast<float>(scaled))), 0,
                                GreetingsPerTemperament - 1);
  const std::int32_t temperament =
      encounter.mContact ? std::clamp(encounter.mContact->getEnemyAIType(), 0, 3) : EnemyAIType::ConservativeChicken;
  // Example: temperament 2 with index 2 gives 972 + 10 + 2 = 984.
  return FirstGreeting + temperament * GreetingsPerTemperament + index;
}

std::string SpaceFightDiplomacy::getGreetingText(const SpaceFightEncounter& encounter) const {
  return text(greetingText(encounter));
}

std::int32_t SpaceFightDiplomacy::pickLine(Lines lines) {
  // Picks one of count consecutive ids from first onward; every Lines constant has a nonzero
  // count.
  return lines.first + static_cast<std::int32_t>(mRandom.nextUInt() % lines.count);
}

std::string SpaceFightDiplomacy::text(std::int32_t id) const {
  // An id the lookup does not know gives an empty string.
  const char* text = mTexts(id);
  return text ? std::string(text) : std::string();
}

}  // namespace Quill::FarlaneBase
