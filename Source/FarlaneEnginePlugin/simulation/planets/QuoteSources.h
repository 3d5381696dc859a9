#pragma once
// The captains' lines: the normal quotes of traders and quest travellers and the pirate quotes,
// each a table of localised texts picked by index. A source carries no object; it reads the
// texts through the lookup the host hands over once the localisation database is open.

#include "simulation/planets/TravellerTypes.h"
#include "simulation/world/TooltipRegistry.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

struct QuoteTable {
  std::int32_t firstText;
  std::uint32_t count;
};

inline constexpr QuoteTable NormalQuotes{2986, 48};
inline constexpr QuoteTable PirateQuotes{3034, 27};

// Main thread; an empty lookup gives empty quotes.
void setQuoteTextLookup(TextLookup lookup);
std::string getNormalQuote(std::uint32_t index);
std::string getPirateQuote(std::uint32_t index);
QuoteSource makeNormalQuotesCallback();
QuoteSource makePirateQuotesCallback();

}  // namespace Quill::FarlaneBase
