#pragma once
// The fixed data of the economy and of world generation: trade goods, planet-trait definitions,
// the traits each orbit ring allows, loan offers, solar-system descriptions and solar-system types
// with their pick weights. Filled once per world and read-only afterwards.

#include "framework/Signal.h"
#include "framework/WeightedRandomPicker.h"
#include "simulation/planets/EconomyTypes.h"
#include "simulation/planets/PlanetTrait.h"
#include "simulation/world/TooltipRegistry.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace Quill::QuillBase {
class LocaDatabase;
}

namespace Quill::FarlaneBase {

class EconomyTables;

struct GoodDefinition {
  std::int32_t index = TempTradingGood::None;
  float basePrice = 10.0f;
  std::int32_t quantity = 10;  // maxStock of the good at every station
  std::int32_t nameTextId = 0;
  std::int32_t iconNumber = 0;
  float factor = 1.0f;  // price spread; a station's reference factor is (factor - 1) x 0.25 + 1
  std::int32_t tooltipKey = 0;
};

struct PlanetTraitDefinition {
  Quill::QuillBase::Delegate<PlanetTrait* (*)()> creator;
  Quill::QuillBase::Delegate<const TraitGoodsList* (*)()> goodsList;
  std::int32_t valueA = 0;
  std::int32_t valueB = 0;
};

struct LoanOffer {
  std::int32_t loanType = 0;
  float amount = 0.0f;
  std::int32_t lenderTextId = 0;
  float interest = 0.0f;  // repayment is (interest + 1) x amount
  float duration = 0.0f;  // days
  float requiredNetWorth = 0.0f;
  bool flag = false;
  std::string lenderName;  // shown as it stands
};

struct TraitRange {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
};

struct RingRule {
  std::int32_t planetMinimum = 0;
  std::int32_t planetMaximum = 0;
  std::int32_t traitsMinimum = 3;
  std::int32_t traitsMaximum = 4;
};

struct MarketModification {
  std::int32_t good = TempTradingGood::None;
  std::int32_t stockType = StockType::Neutral;
  float priceMultiplier = 1.0f;
};

struct SolarSystemType {
  std::int32_t tooltipKey = 0;
  const EconomyTables* tables = nullptr;
  std::int32_t nameTextId = 0;
  std::int32_t descriptionTextId = 0;
  std::array<TraitRange, kPlanetTraitCount> traitRanges{};
  std::array<RingRule, OrbitRing::OrbitRingCount> ringRules{};
  std::int32_t iconNumber = 0;
  std::vector<std::int32_t> descriptionIds;  // SolarSystemDescription values
  std::vector<MarketModification> marketModifications;
};

class EconomyTables {
public:
  // The tooltip registry's request: key, title, body.
  using TooltipSignal = TooltipRequestSignal;
  using TooltipCallback = TooltipRequestCallback;
  // The localised text of an id (null or empty when there is none).
  using TextLookup = FarlaneBase::TextLookup;

  EconomyTables();
  EconomyTables(const EconomyTables&) = delete;
  EconomyTables& operator=(const EconomyTables&) = delete;

  // Once per world: connects the tooltip provider, hands out tooltip keys from `keyCounter`
  // (goods first, then system types) and fills every table.
  void fill(TooltipSignal& tooltipRequests, std::int32_t& keyCounter);
  void setTextLookup(TextLookup lookup) { mTextLookup = lookup; }
  // Tooltip texts from the game's localisation database (not owned).
  void setLocaDatabase(Quill::QuillBase::LocaDatabase* database);

  // Answers a tooltip request for a good or a system type while both texts are still empty.
  void lookupTooltip(std::int32_t key, std::string* title, std::string* body);

  const std::array<GoodDefinition, kGoodCount>& goods() const { return mGoods; }
  const GoodDefinition& good(std::int32_t good) const { return mGoods[static_cast<std::size_t>(good)]; }
  const std::array<PlanetTraitDefinition, kPlanetTraitCount>& traitDefinitions() const { return mTraitDefinitions; }
  const PlanetTraitDefinition& traitDefinition(std::int32_t trait) const {
    return mTraitDefinitions[static_cast<std::size_t>(trait)];
  }
  const std::bitset<kPlanetTraitCount>& ringMask(std::int32_t ring) const { return mRingMasks[static_cast<std::size_t>(ring)]; }
  const std::array<LoanOffer, kLoanOfferCount>& loanOffers() const { return mLoanOffers; }
  const LoanOffer& loanOffer(std::int32_t type) const { return mLoanOffers[static_cast<std::size_t>(type)]; }
  const std::array<std::int32_t, kSolarSystemDescriptionCount>& descriptionTextIds() const { return mDescriptionTextIds; }
  const std::array<SolarSystemType, kSolarSystemTypeCount>& solarSystemTypes() const { return mSolarSystemTypes; }
  const SolarSystemType& solarSystemType(std::int32_t type) const { return mSolarSystemTypes[static_cast<std::size_t>(type)]; }
  using TypePicker = Quill::QuillBase::WeightedRandomPicker<kSolarSystemTypeCount>;
  // One weight per system type.
  const TypePicker& typePicker() const { return mTypePicker; }
  // The galaxy's choice of a system type for a draw in [0, 1).
  std::int32_t pickSolarSystemType(float draw) const { return mTypePicker.pick(draw); }

  // Sets one type record; the lists are copied.
  void setSolarSystemType(SolarSystemType& type, std::int32_t nameTextId, std::int32_t descriptionTextId,
                          const std::array<TraitRange, kPlanetTraitCount>& traitRanges,
                          const std::array<RingRule, OrbitRing::OrbitRingCount>& ringRules, std::int32_t iconNumber,
                          const std::vector<std::int32_t>& descriptionIds,
                          const std::vector<MarketModification>& marketModifications) const;

  // Every text id the tables show, for checks of the localisation sources.
  std::vector<std::int32_t> usedTextIds() const;

private:
  std::string localized(std::int32_t textId) const;
  void fillGoods();
  void fillTraitDefinitions();
  void fillRingMasks();
  void fillSolarSystemTypes();
  void fillLoanOffers();
  void fillTypePicker();

  TooltipCallback mTooltipProvider;
  std::array<GoodDefinition, kGoodCount> mGoods{};
  std::array<PlanetTraitDefinition, kPlanetTraitCount> mTraitDefinitions{};
  std::array<std::bitset<kPlanetTraitCount>, OrbitRing::OrbitRingCount> mRingMasks{};
  std::array<LoanOffer, kLoanOfferCount> mLoanOffers{};
  std::array<std::int32_t, kSolarSystemDescriptionCount> mDescriptionTextIds{};
  std::array<SolarSystemType, kSolarSystemTypeCount> mSolarSystemTypes{};
  // Picking only refreshes the picker's running sums.
  mutable TypePicker mTypePicker;
  TextLookup mTextLookup;
};

}  // namespace Quill::FarlaneBase
