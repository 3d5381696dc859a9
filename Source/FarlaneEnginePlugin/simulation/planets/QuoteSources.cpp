/*
 * Maps an index to one quote of a table. The index wraps modulo the table's count and is added to
 * the table's first text id, so index 50 of the normal table reads text 2986 + 50 % 48 = 2988.
 */
#include "simulation/planets/QuoteSources.h"

namespace Quill::FarlaneBase {

namespace {
TextLookup gQuoteTexts;

std::string quoteFrom(const QuoteTable& table, std::uint32_t index) {
  const char* text = gQuoteTexts(table.firstText + static_cast<std::int32_t>(index % table.count));
  return text ? text : "";
}
}  // namespace

void setQuoteTextLookup(TextLookup lookup) { gQuoteTexts = lookup; }

std::string getNormalQuote(std::uint32_t index) { return quoteFrom(NormalQuotes, index); }

std::string getPirateQuote(std::uint32_t index) { return quoteFrom(PirateQuotes, index); }

QuoteSource makeNormalQuotesCallback() {
  // Neither callback uses its context pointer; both are built with nullptr.
  return QuoteSource([](void*, std::uint32_t index) { return getNormalQuote(index); }, nullptr);
}

QuoteSource makePirateQuotesCallback() {
  return QuoteSource([](void*, std::uint32_t index) { return getPirateQuote(index); }, nullptr);
}

}  // namespace Quill::FarlaneBase
