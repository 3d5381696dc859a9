#pragma once
// A planet's customs: the odds that a ship carrying illegal or quest goods passes the scan, the
// three bribes on offer, and the fine and ban when it is caught. The scanner's strength is drawn
// once from the planet's seed; every visit resets and sets the scan up anew. Not saved: it is
// rebuilt with its planet.

#include "framework/QuillRandom.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {

// One line of the customs screen's explanation, shown as (int)(value x 100), a blank, the name.
// Lines of the scan itself carry a text id for the screen to resolve; the player's hacking lines
// come with their name filled in.
struct CustomsEffect {
  std::int32_t textId = 0;
  std::string name;
  float value = 0.0f;

  std::string line() const;
};

class CustomsScan {
public:
  static constexpr std::int32_t BribeOptionCount = 3;
  static constexpr std::int32_t ScannerText = 3686;
  static constexpr std::int32_t BaseEvasionText = 3687;
  static constexpr std::int32_t BonusEvasionText = 3688;
  static constexpr float BaseEvasion = 25.0f;
  static constexpr float BonusEvasion = 100.0f;
  static constexpr float RefusedBribePenalty = 100.0f;
  static constexpr float MinimumBanDays = 15.0f;

  explicit CustomsScan(std::uint32_t seed);

  // Before each visit; the scanner strength, fine base and scanner effects stay.
  void reset();
  void setup(bool evasionBonus, float illegalCargoValue, float questGoodsValue, float hackingStrength,
             float questGoodsBanDays, float questGoodsFine);
  // The chance of passing, with the penalty of a refused bribe once one was refused.
  float getScanChance() const;
  // Draws whether the ship is caught; remembers the result.
  bool performScan();
  // Options 0, 1 and 2 only: any other option is refused without a draw and changes nothing.
  bool tryBribe(std::int32_t option);
  static bool isBribeOption(std::int32_t option) { return option >= 0 && option < BribeOptionCount; }
  // Draws anew on every call; the screen rounds it up.
  float getFine();
  // 0 for an option outside 0-2.
  float getBribeCost(std::int32_t option) const;
  float getBribeChance(std::int32_t option) const;
  static CustomsEffect getBaseEvasionEffect() { return {BaseEvasionText, {}, 0.25f}; }
  static CustomsEffect getBonusEvasionEffect() { return {BonusEvasionText, {}, 1.0f}; }

  float getScannerStrength() const { return mScannerStrength; }
  float getEvasion() const { return mEvasion; }
  float getBanDays() const { return mBanDays; }
  bool isCaught() const { return mCaught; }
  // A decision kept from an earlier visit (a save made with the scan's screen open), not drawn anew.
  void restoreDecision(bool caught) { mCaught = caught; }
  bool noBribeFailed() const { return mNoBribeFailed; }
  bool hasEvasionBonus() const { return mEvasionBonus; }
  const std::vector<CustomsEffect>& getScannerEffects() const { return mScannerEffects; }

private:
  float mScannerStrength = 0.0f;
  float mScanStrength = 0.0f;
  float mEvasion = 0.0f;
  float mBribePenalty = 0.0f;
  std::array<float, BribeOptionCount> mBribeCosts{};
  std::array<float, BribeOptionCount> mBribeChances{};
  float mIllegalCargoValue = 0.0f;
  float mQuestGoodsValue = 0.0f;
  float mBanDays = 0.0f;
  float mFineBase = 0.0f;
  bool mNoBribeFailed = true;
  bool mEvasionBonus = false;
  QuillBase::QuillRandom mRandom;
  std::vector<CustomsEffect> mScannerEffects;
  bool mCaught = false;
};

}  // namespace Quill::FarlaneBase
