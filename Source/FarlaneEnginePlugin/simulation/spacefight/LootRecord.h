#pragma once
// What a fight or an event hands the player: goods, ammunition packs and money, and what to do
// once the player has taken them. The fight screen raises it on the arena's loot signal; the
// player screen settles it (money credited, goods and ammunition loaded at once or through the
// loot screen) and then calls the finished callback.

#include "framework/Signal.h"

#include <cstdint>
#include <vector>

namespace Quill::FarlaneBase {

struct LootGoods {
  std::int32_t good = 0;    // TempTradingGood
  std::int32_t amount = 0;  // units
  bool operator==(const LootGoods&) const = default;
};

struct LootAmmunition {
  std::int32_t type = 0;    // 0..2
  std::int32_t amount = 0;  // packs
  bool operator==(const LootAmmunition&) const = default;
};

struct LootRecord {
  using FinishedCallback = Quill::QuillBase::Delegate<void (*)()>;

  struct Kind {
    // AtOnce and AtOnceToo load everything without a screen when it fits; Ask always asks with a
    // popup and then shows the loot screen; any other value only shows the popup.
    enum Enum : std::int32_t { AtOnce = 0, AtOnceToo = 1, Ask = 2 };
  };

  std::vector<LootGoods> goods;
  std::vector<LootAmmunition> ammunition;
  float money = 0.0f;
  // May be empty; called once when looting ends.
  FinishedCallback finished;
  std::int32_t kind = Kind::AtOnce;
};

using LootSignal = Quill::QuillBase::Signal<void (*)(LootRecord*)>;

}  // namespace Quill::FarlaneBase
