// The job market: applicants sent while the bar is open, hiring, portraits and paid searches.
#include "interface/EmplomentUISync.h"

#include "FarlaneEnginePlugin/interface/ScreenWorld.h"

#include "framework/TransactionType.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/planets/Planet.h"
#include "simulation/ships/SpaceShip.h"
#include "simulation/world/Player.h"

#include "Platform/engine/Render.h"

using namespace Quill::Farlane;
using Quill::FarlaneBase::CharacterProfile;
using Quill::FarlaneBase::TransactionType;
using Quill::QuillBase::GameState;

namespace {

// Paths under which the recorded movie invokes are looked up: the applicant list sent to the
// movie, and the portrait loading state.
constexpr const char* Workers = "_root.guiManager.jobmarketInitData_Workers";
constexpr const char* Loading = "_root.guiManager.jobmarket_setLoadingState";

// Records each character id that the sync asks to have a portrait built for, and counts release
// calls, so tests can check which applicant's portrait was requested and how often.
struct Builder : PortraitBuilder {
  std::vector<std::uint32_t> built;
  int released = 0;
  void constructCharacter(const Quill::FarlaneBase::CharacterIdentity& identity) override {
    built.push_back(identity.mCharacterId);
  }
  void releasePortraits() override { ++released; }
};

class JobMarket : public OrvantaTest::ScreenWorld {
protected:
  // Takes the first planet that is not a cataport, has a trading station and has at least two
  // applicants, because the portrait test selects index 1. The ship enters its orbit before the
  // sync is made, and the sync is linked to the world, the game states and the recording builder.
  void SetUp() override {
    ScreenWorld::SetUp();
    // If the base setup failed fatally, the world is not usable, so no planet is searched.
    if (HasFatalFailure()) return;
    for (auto* planet : world->getPlanetaryObjects())
      if (!planet->isCataport() && planet->tradingStation() && planet->getJobBoard().applicantCount() >= 2) {
        market = planet;
        break;
      }
    ASSERT_NE(market, nullptr);
    world->mPlayerShip.enterOrbit(market);
    sync = std::make_unique<EmplomentUISync>(movie.get(), EmplomentUISyncLinks{world.get(), &states, &builder});
  }
  void TearDown() override {
    // The sync is destroyed before the base teardown runs, while the world and movie it was given
    // are still in place.
    sync.reset();
    ScreenWorld::TearDown();
  }
  void openBar() {
    // The state change takes effect on commit. The sync only has an office once the bar state is
    // committed.
    states.setState(GameState::SpaceBar);
    states.commit();
  }
  Quill::FarlaneBase::Player& player() { return world->mPlayer; }
  Quill::FarlaneBase::EmploymentOffice& office() { return market->getJobBoard(); }

  Quill::FarlaneBase::PlanetaryObject* market = nullptr;
  Builder builder;
  std::unique_ptr<EmplomentUISync> sync;
};

// The table fits cost = basePay × level² / 100. For example, level 3 at 33000 gives 33000 × 9 /
// 100 = 2970, and level 0 costs nothing. The fees fit 1000 + 400 × points² for any positive count.
// For example, 3 points gives 1000 + 3600 = 4600, and 0 points costs nothing.
TEST(JobMarketPrices, HireCostAndSearchFee) {
  const struct {
    int level;
    float basePay, cost;
  } hires[] = {{10, 25000.0f, 25000.0f}, {1, 23000.0f, 230.0f}, {3, 33000.0f, 2970.0f}, {0, 30000.0f, 0.0f}};
  for (const auto& c : hires) {
    CharacterProfile applicant;
    applicant.mLevel = c.level;
    applicant.mIdentity.mBasePay = c.basePay;
    EXPECT_FLOAT_EQ(EmplomentUISync::HireCost(applicant), c.cost) << c.level;
  }
  const struct {
    int points;
    float fee;
  } fees[] = {{0, 0.0f}, {1, 1400.0f}, {3, 4600.0f}, {10, 41000.0f}};
  for (const auto& c : fees) EXPECT_FLOAT_EQ(EmplomentUISync::SearchFee(c.points), c.fee) << c.points;
}

TEST_F(JobMarket, OpeningSendsLabelsOnceAndTheApplicantsInTheirRecordLayout) {
  openBar();
  ASSERT_NE(sync->getOffice(), nullptr);
  EXPECT_EQ(invokes("_root.guiManager.jobmarketInitData_labelTexts").size(), 1u);
  EXPECT_EQ(invokes("_root.guiManager.jobmarketInitData_playerStats")[0][0].ToText(), "[500.0, true]");
  ASSERT_EQ(invokes(Workers).size(), 1u);
  const VScaleformValue workers = invokes(Workers)[0][0];
  // One record per applicant, in board order.
  ASSERT_EQ(workers.GetArraySize(), static_cast<unsigned>(office().applicantCount()));
  EXPECT_EQ(paths().back(), "_root.guiManager.jobmarketInitData_Complete");
  for (unsigned i = 0; i < workers.GetArraySize(); ++i) {
    const CharacterProfile& applicant = office().applicant(static_cast<int>(i));
    const VScaleformValue record = workers.GetArrayElement(i);
    SCOPED_TRACE(record.ToText());
    // A record has twelve entries. Entry 0 is the name, 4 is the level, and 5 is the hire cost
    // rounded up. Entry 8 holds four values for each skill above level 0. Entry 9 is a whole
    // number of triples. Entry 11 holds three pairs.
    ASSERT_EQ(record.GetArraySize(), 12u);
    EXPECT_EQ(std::string(record.GetArrayElement(0).GetString()), applicant.mIdentity.mName);
    EXPECT_EQ(record.GetArrayElement(4), VScaleformValue(applicant.mLevel));
    EXPECT_EQ(record.GetArrayElement(5), VScaleformValue(std::ceil(EmplomentUISync::HireCost(applicant))));
    int rated = 0;
    for (const auto& skill : applicant.mSkills) rated += skill.mLevel > 0.0f ? 1 : 0;
    EXPECT_EQ(record.GetArrayElement(8).GetArraySize(), 4u * static_cast<unsigned>(rated));
    const VScaleformValue pairs = record.GetArrayElement(11);
    ASSERT_EQ(pairs.GetArraySize(), 6u);
    // Pairs beyond the level's count start with -1. For example, level 5 shows 2 pairs, so only
    // the third pair (entry 4) must be -1, while level 7 or more shows all three.
    const unsigned shown = applicant.mLevel < 4 ? 1 : applicant.mLevel <= 6 ? 2 : 3;
    for (unsigned k = shown; k < 3; ++k) EXPECT_EQ(pairs.GetArrayElement(2 * k), VScaleformValue(-1));
    EXPECT_EQ(record.GetArrayElement(9).GetArraySize() % 3, 0u);
  }

  // Closing and opening again (here or at another planet) sends no labels a second time.
  states.clearState(GameState::SpaceBar);
  // Clearing the bar state and committing drops the office.
  states.commit();
  EXPECT_EQ(sync->getOffice(), nullptr);
  openBar();
  EXPECT_EQ(invokes("_root.guiManager.jobmarketInitData_labelTexts").size(), 1u);
  // Reopening resends the applicant list but not the labels.
  EXPECT_EQ(invokes(Workers).size(), 2u);
}

TEST_F(JobMarket, HiringChargesTheExactCostAndRefusesWhatThePlayerCannotDo) {
  openBar();
  const int before = office().applicantCount();
  const float money = player().getMoney();
  const int crew = player().getNumberOfCrewMembers();
  // An index equal to the count, a negative index, a float or a missing argument must each leave
  // the board and the money untouched.
  struct Case {
    const char* what;
    std::vector<VScaleformValue> args;
  } refused[] = {{"index past the list", {VScaleformValue(before)}},
                 {"negative index", {VScaleformValue(-1)}},
                 {"not an int", {VScaleformValue(0.0f)}},
                 {"no argument", {}}};
  for (const Case& c : refused) {
    call("WorkerHired", c.args);
    EXPECT_EQ(office().applicantCount(), before) << c.what;
    EXPECT_FLOAT_EQ(player().getMoney(), money) << c.what;
  }
  const CharacterProfile first = office().applicant(0);
  // Adding exactly the first applicant's cost makes the hire affordable whatever the starting
  // money was.
  player().addMoney(EmplomentUISync::HireCost(first), TransactionType::Trade);
  const float funded = player().getMoney();
  // Clearing first means the count below holds only the list resent because of the hire.
  movie->ClearInvokes();
  call("WorkerHired", {VScaleformValue(0)});
  ASSERT_EQ(player().getNumberOfCrewMembers(), crew + 1);
  EXPECT_FLOAT_EQ(player().getMoney(), funded - EmplomentUISync::HireCost(first));  // the exact cost
  EXPECT_EQ(office().applicantCount(), before - 1);
  EXPECT_EQ(invokes(Workers).size(), 1u);  // the board's change brings the new list

  // Too little money: nothing changes.
  player().addMoney(-player().getMoney(), TransactionType::Trade);
  // With zero money the hire is refused.
  call("WorkerHired", {VScaleformValue(0)});
  EXPECT_EQ(office().applicantCount(), before - 1);
  EXPECT_EQ(player().getNumberOfCrewMembers(), crew + 1);

  // With eight crew members nobody more is hired.
  player().addMoney(10000000.0f, TransactionType::Trade);
  // Hires index 0 until the crew reaches MaximumCrew or the board is empty.
  while (player().getNumberOfCrewMembers() < EmplomentUISync::MaximumCrew && office().applicantCount() > 0)
    call("WorkerHired", {VScaleformValue(0)});
  // If the board ran out first, the crew limit cannot be checked, so the test ends here.
  if (player().getNumberOfCrewMembers() < EmplomentUISync::MaximumCrew) return;  // the board ran out first
  const int left = office().applicantCount();
  call("WorkerHired", {VScaleformValue(0)});
  EXPECT_EQ(office().applicantCount(), left);
}

TEST_F(JobMarket, PortraitOfTheSelectedApplicantOnly) {
  openBar();
  movie->ClearInvokes();
  // Each integer selection requests the portrait and sends a loading state. The float selection
  // does neither, so applicant 1 is built twice and two loading invokes are recorded.
  call("SelectedWorker", {VScaleformValue(1)});
  call("SelectedWorker", {VScaleformValue(1)});  // built twice
  call("SelectedWorker", {VScaleformValue(1.0f)});  // tested: ignored
  const std::uint32_t second = office().applicant(1).mIdentity.mCharacterId;
  EXPECT_EQ(builder.built, (std::vector<std::uint32_t>{second, second}));
  EXPECT_EQ(invokes(Loading).size(), 2u);

  VTextureObject* photo = new VTextureObject("passphoto", 180, 220);
  // The added reference keeps the texture alive across both calls and is balanced by the Release
  // at the end.
  photo->AddRef();
  // A built portrait whose id is not the selected applicant's is not assigned to the pass photo.
  // The matching id assigns it and sends a loading state of true.
  sync->onCharacterBuilt(office().applicant(0).mIdentity.mCharacterId, photo);  // someone else: dropped
  EXPECT_TRUE(sync->getPassPhoto().GetAssignedTexture().empty());
  sync->onCharacterBuilt(second, photo);
  EXPECT_EQ(sync->getPassPhoto().GetAssignedTexture(), "passphoto");
  EXPECT_EQ(invokes(Loading).back()[0], VScaleformValue(true));
  photo->Release();
}

TEST_F(JobMarket, SearchesChargeTheFeeOfUpToThreeCriteria) {
  openBar();
  auto points = [](std::initializer_list<int> values) {
    VScaleformValue array;
    array.SetEmptyArray();
    unsigned i = 0;
    for (int v : values) array.SetArrayElement(i++, VScaleformValue(v));
    return array;
  };
  // Asking for the price of 3 points returns SearchFee(3), which is 4600.
  call("jobmarket_newSearchParameters", {VScaleformValue(3)});
  EXPECT_EQ(invokes("_root.guiManager.return_employer_price").back()[0], VScaleformValue(4600.0f));

  const struct {
    const char* what;
    VScaleformValue array;
    float fee;
  } cases[] = {
      {"three criteria", points({0, 1, 0, 1, 0, 0, 1, 0}), 4600.0f},
      {"a fourth positive entry is no criterion", points({1, 1, 1, 1, 0, 0, 0, 0}), 4600.0f},
      {"nothing chosen", points({0, 0, 0, 0, 0, 0, 0, 0}), 0.0f},
  };
  // Money is topped up before each search so the fee is the only change. Positive entries count as
  // criteria only up to three, so four positive entries still cost 4600, and none costs nothing.
  for (const auto& c : cases) {
    player().addMoney(100000.0f, TransactionType::Trade);
    const float before = player().getMoney();
    call("jobmarket_searchWorker", {c.array});
    EXPECT_FLOAT_EQ(player().getMoney(), before - c.fee) << c.what;
  }
  // A search the player cannot pay is refused; a call without an array is no search.
  player().addMoney(-player().getMoney() + 4599.0f, TransactionType::Trade);
  // 4599 is one credit short of the three-criteria fee. Clearing the invokes lets the empty list
  // check cover only the two refused calls.
  movie->ClearInvokes();
  call("jobmarket_searchWorker", {points({1, 1, 1})});
  call("jobmarket_searchWorker", {VScaleformValue(3)});
  EXPECT_FLOAT_EQ(player().getMoney(), 4599.0f);
  EXPECT_TRUE(invokes(Workers).empty());

  // The reply carries three arrays: eight property ids, eight matching entries, and a third array
  // whose first element is an unsigned integer.
  call("get_jobmarket_properties_for_search");
  const auto properties = invokes("_root.guiManager.jobmarket_return_properties");
  ASSERT_EQ(properties.size(), 1u);
  EXPECT_EQ(properties[0][0].ToText(), "[79, 80, 81, 82, 83, 84, 88, 87]");
  EXPECT_EQ(properties[0][1].GetArraySize(), 8u);
  EXPECT_TRUE(properties[0][2].GetArrayElement(0).IsUInt());
}

}  // namespace
