#pragma once
// The ship the player is about to fight: the ship, its captain's contact, the cargo it carries
// (what the player may loot or bargain for), and what the fight's dialogue keeps between its
// steps. Prepared anew for every opponent and never saved, as fights are not saved.

#include "simulation/planets/EconomyTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {

class ContactInfo;

// What the set-up needs of the opponent's ship.
class FightOpponentShip {
public:
  virtual ~FightOpponentShip() = default;

  virtual std::size_t getRoomCount() const = 0;
  virtual std::int32_t getRoomType(std::size_t n) const = 0;
  virtual std::int32_t getAmmunitionCapacity() const = 0;
  virtual std::int32_t getAmmunition(std::int32_t type) const = 0;
  virtual void addAmmunition(std::int32_t type, std::int32_t amount) = 0;
};

struct GoodAmount {
  std::int32_t good = TempTradingGood::None;
  std::int32_t amount = 0;
  bool operator==(const GoodAmount&) const = default;
};

class SpaceFightOpponent {
public:
  static constexpr std::size_t DialogueValueCount = 5;
  static constexpr std::uint32_t MaxCargoEntries = 8;
  static constexpr std::uint32_t MaxUnitsPerGood = 6;
  // What the fight's dialogue keeps in the five values.
  enum DialogueValue : std::size_t { OfferCap = 0, Balance = 1, MinOffer = 2, DisplayOffer = 3 };

  SpaceFightOpponent() { reset(); }

  void reset();
  // Tops up the ship's ammunition, split evenly over its weapon kinds, and with goodsCount above
  // 0 gives it up to eight random goods of the first goodsCount. Seeded from the clock.
  void setup(FightOpponentShip* ship, std::int32_t goodsCount, ContactInfo* contact);
  void setup(FightOpponentShip* ship, std::int32_t goodsCount, ContactInfo* contact,
             std::uint32_t seed);
  // A traveller's loot as the cargo, skipping empty slots.
  void addLoot(const std::vector<GoodAmount>& loot);

  float& dialogueValue(DialogueValue value) { return mDialogueValues[value]; }
  float dialogueValue(DialogueValue value) const { return mDialogueValues[value]; }
  float balance() const { return mDialogueValues[Balance]; }

  FightOpponentShip* mShip = nullptr;
  ContactInfo* mContact = nullptr;
  std::vector<GoodAmount> mCargo;
  std::array<float, DialogueValueCount> mDialogueValues{};
  std::vector<GoodAmount> mDialogueGoods;

private:
  void topUpAmmunition();
};

}  // namespace Quill::FarlaneBase
