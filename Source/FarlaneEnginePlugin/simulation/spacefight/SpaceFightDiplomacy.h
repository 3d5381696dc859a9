#pragma once
// The negotiation side of a fight. The diplomacy record announces the enemy's hails and picks
// its lines; the encounter (the world's fight opponent) carries who is winning and the money the
// enemy will pay or demand. The enemy's AI keeps the encounter's values up to date; the fight
// screen's dialogue reads them.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/planets/EconomyTables.h"
#include "simulation/spacefight/SpacefightShipAI.h"
#include "simulation/world/SpaceFightOpponent.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

class EconomySimulation;
class SpaceShip;

// The world's fight opponent in the dialogue's terms.
using SpaceFightEncounter = SpaceFightOpponent;

// Money is positive when the player receives it; a goods line with a negative amount is given by
// the player.
struct DiplomacyOffer {
  float money = 0.0f;
  std::vector<GoodAmount> goods;
};

class SpaceFightDiplomacy final : public FightDiplomacy {
public:
  // The enemy does not hail with this hull left or less.
  static constexpr float MinimumHailHull = 20.0f;
  struct Lines {
    std::int32_t first;
    std::uint32_t count;
  };
  static constexpr Lines Response{1000, 10};
  static constexpr Lines Accept{1010, 6};
  static constexpr Lines Decline{1016, 6};
  static constexpr Lines Picklist{1022, 10};
  static constexpr Lines Offer{1032, 10};
  static constexpr Lines NoDeal{1042, 10};
  static constexpr Lines Deal{1052, 10};
  static constexpr std::int32_t FirstGreeting = 972;
  static constexpr std::int32_t GreetingsPerTemperament = 5;

  // The generator starts from the clock, so the enemy's lines differ from game to game.
  SpaceFightDiplomacy(const EconomySimulation* economy, const EconomyTables* tables, SpaceFightEncounter& encounter,
                      TextLookup texts);
  virtual ~SpaceFightDiplomacy() = default;

  // The base price of a good as the economy registered it (the tables' when it has not); 0 for
  // a good outside both.
  float basePrice(std::int32_t good) const;
  const GoodDefinition* goodDefinition(std::int32_t good) const;
  float getGoodsValue(std::span<const GoodAmount> lines) const;
  // The hail, when the enemy ship still has more than 20 hull points.
  void announceBalance(SpaceFightEncounter& encounter);
  DiplomacyOffer makeDemand(SpaceFightEncounter& encounter);
  std::int32_t greetingText(const SpaceFightEncounter& encounter) const;
  std::string getGreetingText(const SpaceFightEncounter& encounter) const;
  // Each draws once from the record's one generator.
  std::int32_t pickLine(Lines lines);
  std::string getResponseText() { return text(pickLine(Response)); }
  std::string getAcceptText() { return text(pickLine(Accept)); }
  std::string getDeclineText() { return text(pickLine(Decline)); }
  std::string getPicklistText() { return text(pickLine(Picklist)); }
  std::string getOfferText() { return text(pickLine(Offer)); }
  std::string getNoDealText() { return text(pickLine(NoDeal)); }
  std::string getDealText() { return text(pickLine(Deal)); }
  std::string text(std::int32_t id) const;

  // Tests restart the lines from a known seed.
  void seedLines(std::uint32_t seed) { mRandom.seed(seed); }
  SpaceFightEncounter& encounter() { return mEncounter; }

  // FightDiplomacy: the AI's view of the encounter.
  ContactInfo& contact() override { return *mEncounter.mContact; }
  float lootValue() const override { return getGoodsValue(mEncounter.mCargo); }
  float announcedBalance() const override { return mAnnouncedBalance; }
  void announceBalance(float) override { announceBalance(mEncounter); }
  float balance() const override { return mEncounter.balance(); }
  void setBalance(float balance) override { mEncounter.dialogueValue(SpaceFightEncounter::Balance) = balance; }
  void setOfferCap(float cap) override { mEncounter.dialogueValue(SpaceFightEncounter::OfferCap) = cap; }
  void setOffers(float minOffer, float displayOffer) override {
    mEncounter.dialogueValue(SpaceFightEncounter::MinOffer) = minOffer;
    mEncounter.dialogueValue(SpaceFightEncounter::DisplayOffer) = displayOffer;
  }

  QuillBase::Signal<void (*)()> mHailSignal;
  const EconomySimulation* mEconomy;
  // Set to 0 by the world before every fight.
  float mAnnouncedBalance = 0.0f;

private:
  const EconomyTables* mTables;
  SpaceFightEncounter& mEncounter;
  TextLookup mTexts;
  QuillBase::QuillRandom mRandom;
};

}  // namespace Quill::FarlaneBase
