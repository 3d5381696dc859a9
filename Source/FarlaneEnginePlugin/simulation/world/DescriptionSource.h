#pragma once
// The world's answer desk for titles and texts of table entries: every static table joins the
// request signal with its own provider and takes its keys from the shared counter. The desk itself
// answers key 1, the generic entry.

#include "simulation/world/TooltipRegistry.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

class DescriptionSource {
public:
  static constexpr TooltipKey GenericKey = 1;
  static constexpr std::int32_t GenericTitleText = 3689;
  static constexpr std::int32_t GenericBodyText = 3690;

  explicit DescriptionSource(TextLookup localizedText = {});
  DescriptionSource(const DescriptionSource&) = delete;
  DescriptionSource& operator=(const DescriptionSource&) = delete;

  void setLocalizedText(TextLookup localizedText) { mLocalizedText = localizedText; }
  // Both texts stay empty when no provider knows the key.
  void request(TooltipKey key, std::string* title, std::string* body) { mRequestSignal.emit(key, title, body); }

  TooltipRequestSignal mRequestSignal;
  TooltipKey mKeyCounter = GenericKey;
  // The clipboard's tooltip setting the movie is given when a game is ready.
  std::uint32_t mTooltipSetting = 1;

private:
  void answerGeneric(TooltipKey key, std::string* title, std::string* body);

  TextLookup mLocalizedText;
  TooltipRequestCallback mGenericProvider;
};

}  // namespace Quill::FarlaneBase
