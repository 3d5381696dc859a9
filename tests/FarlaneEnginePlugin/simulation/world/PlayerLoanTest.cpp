/*
 * Tests the Player's loans through LoanFixture, which gives a banker player a clock read from the
 * fixture's now field and records the loan type of each mLoanDueSignal. The tests cover the
 * net-worth check for offers, the rule of one loan per lender, taking and repaying a loan with the
 * money signal's Loans reason, hourly announcements of overdue loans, and the order in which
 * running loans are saved.
 */
#include "PlayerAboard.h"

#include "orvanta.pb.h"
#include "simulation/planets/EconomyTables.h"

#include <vector>

namespace {

using namespace OrvantaTest;
using Quill::FarlaneBase::LoanOffer;
using Quill::FarlaneBase::LoanType;

// Builds an offer from plain values so each test states its terms inline.
LoanOffer offer(std::int32_t type, float amount, float interest, float duration, float netWorth) {
  LoanOffer o;
  o.loanType = type;
  o.amount = amount;
  o.interest = interest;
  o.duration = duration;
  o.requiredNetWorth = netWorth;
  return o;
}

struct LoanFixture : PlayerAboard {
  LoanFixture() : banker(ship, clockedWorld()) {
    due.bind<&LoanFixture::onDue>(this);
    due.connect(banker.mLoanDueSignal);
  }
  PlayerWorld clockedWorld() {
    PlayerWorld w = world();
    // The clock delegate dereferences a pointer to now, so assigning now moves the banker's time.
    // now is declared before banker and is initialised first.
    w.gameTime = decltype(w.gameTime)([](void* t) { return *static_cast<double*>(t); }, &now);
    return w;
  }
  void onDue(std::int32_t type) { dueTypes.push_back(type); }

  // A loan taken at 10.2 with duration 25 falls due at 35.2, and one with duration 100 at 110.2.
  double now = 10.2;
  Player banker;
  std::vector<std::int32_t> dueTypes;
  Quill::QuillBase::Callback<void (*)(std::int32_t)> due;
};

TEST_F(LoanFixture, NetWorthOfShipAndMoneyDecidesWhetherALoanIsOffered) {
  const LoanOffer sharky = offer(LoanType::SharkysDebtDen, 10000.0f, 0.25f, 50.0f, 50000.0f);
  build(TempRooms::Cargo, 2);  // rooms count with the ship
  const float shipValue = ship.getShipValue();
  ASSERT_GT(shipValue, ship.getShipModel().mPrice);
  ASSERT_LT(shipValue, 50000.0f);
  // Ship value plus money must reach the required 50000: exactly enough is accepted, one less is
  // refused, and a debt is refused.
  const float enough = 50000.0f - shipValue;
  const std::vector<std::pair<float, bool>> cases = {{enough, true}, {enough - 1.0f, false}, {-5000.0f, false}};
  for (const auto& [money, expected] : cases) {
    // Adds the difference, so the balance becomes exactly the case's money.
    banker.addMoney(money - banker.getMoney(), TransactionType::Loot);
    EXPECT_EQ(banker.canTakeLoan(sharky), expected) << money;
  }
  banker.addMoney(100000.0f, TransactionType::Loot);
  banker.takeLoan(sharky);
  EXPECT_FALSE(banker.canTakeLoan(sharky));  // one loan per lender
}

TEST_F(LoanFixture, TakingAndRepayingMoveMoneyWithReasonLoans) {
  std::vector<std::pair<float, int>> payments;
  Quill::QuillBase::Callback<void (*)(float, int)> onMoney(Quill::QuillBase::Delegate<void (*)(float, int)>(
      [](void* out, float amount, int reason) {
        static_cast<std::vector<std::pair<float, int>>*>(out)->emplace_back(amount, reason);
      },
      &payments));
  onMoney.connect(banker.mMoneyChangedSignal);
  const LoanOffer sharky = offer(LoanType::SharkysDebtDen, 10000.0f, 0.25f, 50.0f, 0.0f);

  // Repaying with no loan running must not move any money.
  banker.repayLoan(sharky);  // nothing running: nothing happens
  banker.takeLoan(sharky);
  EXPECT_TRUE(banker.hasLoan(LoanType::SharkysDebtDen));
  EXPECT_FALSE(banker.hasLoan(LoanType::InstaYayCreds));
  banker.repayLoan(sharky);
  banker.repayLoan(sharky);
  EXPECT_FALSE(banker.hasLoan(LoanType::SharkysDebtDen));
  // The repayment is amount * (1 + interest) = 10000 * 1.25 = 12500, and the second repay adds
  // nothing. Taking 10000 and paying 12500 leaves -2500.
  EXPECT_EQ(payments, (std::vector<std::pair<float, int>>{{10000.0f, TransactionType::Loans},
                                                          {-12500.0f, TransactionType::Loans}}));
  EXPECT_EQ(banker.getMoney(), -2500.0f);
}

TEST_F(LoanFixture, AnOverdueLoanIsAnnouncedEveryHourUntilRepaid) {
  const LoanOffer cheap = offer(LoanType::InstaYayCreds, 5000.0f, 0.1f, 25.0f, 0.0f);
  const LoanOffer giga = offer(LoanType::GigaxGalactical, 100000.0f, 0.45f, 150.0f, 0.0f);
  banker.takeLoan(cheap);
  banker.takeLoan(giga);
  EXPECT_FLOAT_EQ(banker.getLoans()[0].dueTime, 35.2f);
  now = 30.2;
  // At 30.2 a loan due at 35.2 has 5.0 left. A lender with no running loan reports 0.
  EXPECT_FLOAT_EQ(banker.getLoanRemainingTime(LoanType::InstaYayCreds), 5.0f);
  EXPECT_EQ(banker.getLoanRemainingTime(LoanType::TitanCoinery), 0.0f);

  // A tick at 35.0 is before the due time and stays quiet. The ticks at 35.25 and 35.2917 are past
  // it, so each announces the cheap loan; the large loan is not due until 160.2.
  banker.onHourTick(35.0);
  EXPECT_TRUE(dueTypes.empty());
  banker.onHourTick(35.25);
  banker.onHourTick(35.2917);
  EXPECT_EQ(dueTypes, (std::vector<std::int32_t>{LoanType::InstaYayCreds, LoanType::InstaYayCreds}));
  banker.repayLoan(cheap);
  // Once repaid, a later tick announces nothing.
  banker.onHourTick(35.333);
  EXPECT_EQ(dueTypes.size(), 2u);
}

TEST_F(LoanFixture, RunningLoansAreSavedInOrder) {
  banker.takeLoan(offer(LoanType::TitanCoinery, 50000.0f, 0.35f, 100.0f, 0.0f));
  banker.takeLoan(offer(LoanType::InstaYayCreds, 5000.0f, 0.1f, 25.0f, 0.0f));
  OrvantaPB::Player message;
  banker.save(message);
  RoomTest::RoomWorld otherRooms;
  // Loads into a Player on a different ship with the same clock; the order and due times must
  // survive the round trip.
  Player loaded(*otherRooms.ship, clockedWorld());
  ASSERT_TRUE(loaded.load(message).ok());
  ASSERT_EQ(loaded.getLoans().size(), 2u);
  EXPECT_EQ(loaded.getLoans()[0].loanType, LoanType::TitanCoinery);
  EXPECT_FLOAT_EQ(loaded.getLoans()[0].dueTime, 110.2f);
  EXPECT_EQ(loaded.getLoans()[1].loanType, LoanType::InstaYayCreds);
}

}  // namespace
