// The deal a pirate fight's dialogue concludes, in a running campaign game, as a player reaches it:
// the player calls the pirate, the dialogue's words come as the movie sends them, and the dialogue
// is closed. Only what both sides agreed to changes hands, and only what the side giving it has.
#include "FarlaneEnginePlugin/interface/RunningScreens.h"

#include "framework/GameState.h"
#include "framework/TransactionType.h"
#include "simulation/spacefight/LootRecord.h"
#include "simulation/spacefight/RandomPirateContact.h"
#include "simulation/spacefight/SpaceFightDiplomacy.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/Player.h"
#include "simulation/world/SpaceFightOpponent.h"
#include "support/SignalRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace Quill::Farlane;

namespace {

namespace Base = Quill::FarlaneBase;
using Quill::QuillBase::GameState;

constexpr int DealSlot = 6;
// A pirate with two goods in its hold, worth less than a few of the player's.
constexpr std::uint32_t PirateSeed = 60;
constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::max();
// What the player has to pay with, as the console's money gives it.
constexpr float Purse = 100000.0f;
// Money given with an offer so that only what else it asks decides it.
constexpr std::int32_t Generous = 60000;

// What the player says in the dialogue, the offers built from what the pirate carries.
enum class Word {
  Respond,
  Accept,
  Decline,
  Decide,
  Close,
  PayEnough,             // credits the pirate agrees to
  AskHighestCredits,     // 2,147,483,647 credits
  AskHighestOfTwoGoods,  // 2,147,483,647 of each of two goods it carries
  AskAllItCarries,       // its hold, for generous money
  AskMoreThanItCarries,  // its first good three times over, for generous money
  AskAGoodItLacks,       // one unit of a good not in its hold, for generous money
  GiveTwiceWhatIsHeld,   // the player's one good, named twice in full
  AskMoreThanItsPurse,   // credits beyond its offer cap, for goods worth far more
};

// What closing the dialogue leaves: the fight going on with nothing handed over, the demand the
// dialogue's lists show paid, or the offer last agreed paid.
enum class Ends { FightGoesOn, DemandSettled, OfferSettled };

struct Order {
  const char* name;
  std::vector<Word> words;
  Ends ends;
};

void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

class FightDeal : public OrvantaTest::RunningScreens, public ::testing::WithParamInterface<Order> {
protected:
  FightDeal() : RunningScreens(DealSlot) {}

  std::vector<VScaleformValue> offer(const std::vector<std::int32_t>& give, const std::vector<std::int32_t>& want) {
    return {pairs(give), pairs(want)};
  }
  VScaleformValue pairs(const std::vector<std::int32_t>& values) {
    VScaleformValue array;
    array.SetEmptyArray();
    array.SetArraySize(static_cast<unsigned>(values.size()));
    for (unsigned i = 0; i < values.size(); ++i) array.SetArrayElement(i, VScaleformValue(values[i]));
    return array;
  }
  Base::SpaceFightOpponent& pirate() { return world->mSpaceFightOpponent; }
  float pirateValue(Base::SpaceFightOpponent::DialogueValue value) { return pirate().dialogueValue(value); }
  std::int32_t held(std::int32_t good) {
    std::int32_t amount = 0;
    for (const Base::CargoPacket& packet : world->mPlayer.getCargo())
      if (packet.good == good) amount += packet.amount;
    return amount;
  }
  // The money of a list of the dialogue: its group with key 0, 0 without one.
  static std::int32_t moneyIn(const VScaleformValue& groups) {
    for (unsigned i = 0; i + 3 < groups.GetArraySize(); i += 4)
      if (groups.GetArrayElement(i).GetInt() == 0) return groups.GetArrayElement(i + 3).GetInt();
    return 0;
  }
  // The money the last lists of the dialogue show changing hands: positive when the player gets it.
  std::int32_t listedMoney() {
    const auto lists = invokes("_root.guiManager.diplomacy_fillList");
    if (lists.size() < 2) return 0;
    return moneyIn(lists[lists.size() - 1][1]) - moneyIn(lists[lists.size() - 2][1]);
  }

  // A seeded pirate attacks a player with a full purse and hold; the player calls it, and the
  // ring ends in the dialogue.
  void talkToAPirate() {
    world->mPlayer.addMoney(Purse, Base::TransactionType::Missions);
    // The player's hold filled with its most valuable good.
    ASSERT_NE(installRoom([](const Base::RoomType& type) { return type.mStats.mCargoCapacity > 0; }), nullptr);
    ownGood = mostValuableGood();
    ownAmount = world->mPlayer.getFreeCargoSpace();
    ASSERT_TRUE(world->mPlayer.addCargo(ownGood, ownAmount, 0.0f, true));
    world->mRandomPirateContact.seedDraws(PirateSeed);
    world->spawnPirateShip();
    frames(2);
    ASSERT_TRUE(world->isFightUndecided());
    ASSERT_GE(pirate().mCargo.size(), 2u) << "a pirate with one good proves nothing of two";
    call("CallingShip");
    ASSERT_TRUE(framesUntil([&] { return manager->getStateMachine().isSet(GameState::Diplomacy); }, 100));
  }
  std::int32_t mostValuableGood() {
    const Base::SpaceFightDiplomacy& diplomacy = world->mSpaceFightDiplomacy;
    std::int32_t best = 0;
    for (std::int32_t good = 0; diplomacy.goodDefinition(good); ++good)
      if (diplomacy.basePrice(good) > diplomacy.basePrice(best)) best = good;
    return best;
  }
  std::int32_t goodThePirateLacks() {
    for (std::int32_t good = 0;; ++good)
      if (std::none_of(pirate().mCargo.begin(), pirate().mCargo.end(),
                       [good](const Base::GoodAmount& line) { return line.good == good; }))
        return good;
  }

  // Says the word; an offer is remembered with what it hands over.
  void say(Word word) {
    const Base::GoodAmount first = pirate().mCargo[0], second = pirate().mCargo[1];
    std::vector<VScaleformValue> made;
    switch (word) {
      case Word::Respond: call("diplomacy_respond"); return;
      case Word::Accept: call("diplomacy_accept"); return;
      case Word::Decline: call("diplomacy_decline"); return;
      case Word::Decide: call("diplomacy_showDecision"); return;
      case Word::Close: call("diplomacy_close"); return;
      case Word::PayEnough: {
        // Enough for a pirate that is winning; one credit for one that is not.
        const auto pay =
            static_cast<std::int32_t>(std::ceil(std::max(-pirateValue(Base::SpaceFightOpponent::MinOffer), 0.0f))) + 1;
        made = offer({0, pay}, {});
        offered = {static_cast<float>(-pay), {}};
        break;
      }
      case Word::AskHighestCredits: made = offer({}, {0, Highest}); break;
      case Word::AskHighestOfTwoGoods: made = offer({}, {first.good + 1, Highest, second.good + 1, Highest}); break;
      case Word::AskAllItCarries: {
        std::vector<std::int32_t> want;
        offered = {static_cast<float>(-Generous), {}};
        for (const Base::GoodAmount& line : pirate().mCargo) {
          want.insert(want.end(), {line.good + 1, line.amount});
          offered.goods.push_back(line);
        }
        made = offer({0, Generous}, want);
        break;
      }
      case Word::AskMoreThanItCarries: made = offer({0, Generous}, {first.good + 1, 3 * first.amount}); break;
      case Word::AskAGoodItLacks: made = offer({0, Generous}, {goodThePirateLacks() + 1, 1}); break;
      case Word::GiveTwiceWhatIsHeld: made = offer({ownGood + 1, ownAmount, ownGood + 1, ownAmount}, {}); break;
      case Word::AskMoreThanItsPurse: {
        // Goods worth far more than the credits asked: only the purse refuses it.
        const auto asked = static_cast<std::int32_t>(pirateValue(Base::SpaceFightOpponent::OfferCap)) + 100;
        ASSERT_GT(world->mSpaceFightDiplomacy.basePrice(ownGood) * static_cast<float>(ownAmount),
                  static_cast<float>(asked) - pirateValue(Base::SpaceFightOpponent::MinOffer) + 100.0f)
            << "the player's goods are worth too little";
        made = offer({ownGood + 1, ownAmount}, {0, asked});
        break;
      }
    }
    call("diplomacy_makeOffer", made);
  }

  Base::DiplomacyOffer offered;
  std::int32_t ownGood = 0;
  std::int32_t ownAmount = 0;
};

// Each order of words, from the player's call to the dialogue's close, and what the close leaves.
TEST_P(FightDeal, TheCloseConcludesOnlyTheDealBothSidesAgreedTo) {
  talkToAPirate();
  if (HasFatalFailure()) return;
  // What the deal hands the loot screen, as it was handed.
  Base::LootRecord handed;
  OrvantaTest::SignalRecorder<Base::LootRecord*> loot(world->mSpacefightArena.mLootSignal,
                                                      [&handed](Base::LootRecord* record) { handed = *record; });
  const float money = world->mPlayer.getMoney();
  const std::int32_t own = held(ownGood);
  for (const Word word : GetParam().words) {
    say(word);
    if (HasFatalFailure()) return;
  }
  EXPECT_FALSE(manager->getStateMachine().isSet(GameState::Diplomacy)) << "the dialogue is closed";

  switch (GetParam().ends) {
    case Ends::FightGoesOn:
      EXPECT_TRUE(world->isFightUndecided());
      EXPECT_EQ(loot.count(), 0u) << "nothing is handed over";
      frames(5);
      EXPECT_EQ(world->mPlayer.getMoney(), money);
      EXPECT_EQ(held(ownGood), own);
      return;
    case Ends::DemandSettled: {
      const std::int32_t demand = listedMoney();
      ASSERT_NE(demand, 0) << "the dialogue shows the demand settled";
      ASSERT_EQ(loot.count(), 1u);
      EXPECT_EQ(handed.money, static_cast<float>(demand));
      EXPECT_TRUE(handed.goods.empty());
      break;
    }
    case Ends::OfferSettled: {
      ASSERT_EQ(loot.count(), 1u);
      EXPECT_EQ(handed.money, offered.money);
      std::vector<Base::GoodAmount> goods;
      for (const Base::LootGoods& line : handed.goods) goods.push_back({line.good, line.amount});
      EXPECT_EQ(goods, offered.goods);
      break;
    }
  }
  EXPECT_FALSE(world->isFightUndecided());
  // The loot is left as it comes; what it pays is paid once.
  ASSERT_TRUE(framesUntil(
      [&] {
        if (manager->getStateMachine().isSet(GameState::Loot)) call("loot_finish");
        return !world->mSpacefightArena.hasFight();
      },
      600));
  EXPECT_EQ(world->mPlayer.getMoney() - money, handed.money);
  EXPECT_EQ(loot.count(), 1u);
}

// clang-format off
const Order Orders[] = {
    {"accepted_demand_then_highest_credits", {Word::Respond, Word::Accept, Word::AskHighestCredits, Word::Close}, Ends::FightGoesOn},
    {"agreed_offer_then_highest_credits", {Word::PayEnough, Word::Decide, Word::AskHighestCredits, Word::Close}, Ends::FightGoesOn},
    {"agreed_offer_then_highest_of_two_goods", {Word::PayEnough, Word::Decide, Word::AskHighestOfTwoGoods, Word::Close}, Ends::FightGoesOn},
    {"declined_demand_then_highest_credits", {Word::Respond, Word::Decline, Word::AskHighestCredits, Word::Close}, Ends::FightGoesOn},
    {"accept_unheard", {Word::Accept, Word::Close}, Ends::DemandSettled},
    {"accept_heard", {Word::Respond, Word::Accept, Word::Close}, Ends::DemandSettled},
    {"accept_after_own_agreed_offer", {Word::Respond, Word::PayEnough, Word::Decide, Word::Accept, Word::Close}, Ends::DemandSettled},
    {"agreed_offer", {Word::PayEnough, Word::Decide, Word::Close}, Ends::OfferSettled},
    {"all_it_carries", {Word::AskAllItCarries, Word::Decide, Word::Close}, Ends::OfferSettled},
    {"more_than_it_carries", {Word::AskMoreThanItCarries, Word::Decide, Word::Close}, Ends::FightGoesOn},
    {"a_good_it_lacks", {Word::AskAGoodItLacks, Word::Decide, Word::Close}, Ends::FightGoesOn},
    {"twice_what_the_player_holds", {Word::GiveTwiceWhatIsHeld, Word::Decide, Word::Close}, Ends::FightGoesOn},
    {"more_credits_than_its_purse", {Word::AskMoreThanItsPurse, Word::Decide, Word::Close}, Ends::FightGoesOn},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Orders, FightDeal, ::testing::ValuesIn(Orders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
