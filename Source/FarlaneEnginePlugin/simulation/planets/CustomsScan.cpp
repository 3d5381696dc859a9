/*
 * Implements a planet's customs check. The constructor draws the scanner's strength once. reset
 * clears one visit's values and setup fills them from the cargo values and the ship's hacking;
 * getScanChance, performScan, the bribe getters and getFine then read that visit state. Once a
 * bribe has failed, RefusedBribePenalty is added to the scanner's side of both the shown chance
 * and the scan draw.
 */
#include "simulation/planets/CustomsScan.h"

#include "framework/QuillLog.h"

namespace Quill::FarlaneBase {

namespace {
// clang-format off
// option:                                      0      1      2
constexpr std::array<float, 3> BribeChances  = {0.2f,  0.5f,  0.8f};
// Option i costs this share of illegal plus quest goods value: for goods worth 10000 the three
// bribes cost 1000, 2000 and 3000.
constexpr std::array<float, 3> BribeCostRate = {0.1f,  0.2f,  0.3f};  // of the goods' value
// clang-format on
}  // namespace

std::string CustomsEffect::line() const {
  // The cast truncates toward zero, so a value of 0.999 shows as 99.
  return std::to_string(static_cast<std::int32_t>(value * 100.0f)) + " " + name;
}

CustomsScan::CustomsScan(std::uint32_t seed) : mRandom(seed) {
  mScannerStrength = mRandom.nextFloatBetween(50.0f, 100.0f);
  mScannerEffects.push_back({ScannerText, {}, mScannerStrength / 100.0f});
}

void CustomsScan::reset() {
  mNoBribeFailed = true;
  mScanStrength = 0.0f;
  mEvasion = 0.0f;
  mBribePenalty = 0.0f;
  mIllegalCargoValue = 0.0f;
  mQuestGoodsValue = 0.0f;
  mBanDays = 0.0f;
  mCaught = false;
  mBribeCosts = {};
  mBribeChances = {};
}

void CustomsScan::setup(bool evasionBonus, float illegalCargoValue, float questGoodsValue,
                        float hackingStrength, float questGoodsBanDays, float questGoodsFine) {
  mScanStrength = mScannerStrength;
  mEvasionBonus = evasionBonus;
  // A hacking strength of 0.5 without the bonus gives 50 + 25 = 75, and with the bonus 175.
  mEvasion = hackingStrength * 100.0f + BaseEvasion + (evasionBonus ? BonusEvasion : 0.0f);
  mBanDays = questGoodsBanDays + MinimumBanDays;
  mFineBase = questGoodsFine;
  mIllegalCargoValue = illegalCargoValue;
  mQuestGoodsValue = questGoodsValue;
  mBribeChances = BribeChances;
  mBribePenalty = RefusedBribePenalty;
  const float value = illegalCargoValue + questGoodsValue;
  for (std::size_t i = 0; i < mBribeCosts.size(); ++i) mBribeCosts[i] = value * BribeCostRate[i];
}

float CustomsScan::getScanChance() const {
  const float s = mNoBribeFailed ? mScanStrength : mBribePenalty + mScanStrength;
  if (s + mEvasion <= 0.0f) return 1.0f;  // not set up for a visit: nothing scans
  // Scan 80 against evasion 75 gives 1 - 80/155, so the ship passes about 48% of the time.
  return 1.0f - s / (s + mEvasion);
}

bool CustomsScan::performScan() {
  mCaught = false;
  float range = mEvasion + mScannerStrength;
  if (!mNoBribeFailed) range += mBribePenalty;
  // The ship is caught when the draw lands in the top s of the range s + evasion. For a uniform
  // draw that happens with odds s / (s + evasion), which is one minus getScanChance.
  mCaught = mRandom.nextFloatBetween(0.0f, range) > mEvasion;
  return mCaught;
}

bool CustomsScan::tryBribe(std::int32_t option) {
  if (!isBribeOption(option)) {
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "CustomsScan: bribe option %d refused", option);
    return false;
  }
  const float draw = mRandom.nextFloatBetween(0.0f, 1.0f);
  // A later successful bribe sets the flag back to true, which drops the penalty again.
  mNoBribeFailed = draw <= mBribeChances[static_cast<std::size_t>(option)];
  return mNoBribeFailed;
}

float CustomsScan::getFine() {
  return mIllegalCargoValue * mRandom.nextFloatBetween(0.2f, 0.4f) + mFineBase;
}

float CustomsScan::getBribeCost(std::int32_t option) const {
  return isBribeOption(option) ? mBribeCosts[static_cast<std::size_t>(option)] : 0.0f;
}

float CustomsScan::getBribeChance(std::int32_t option) const {
  return isBribeOption(option) ? mBribeChances[static_cast<std::size_t>(option)] : 0.0f;
}

}  // namespace Quill::FarlaneBase
