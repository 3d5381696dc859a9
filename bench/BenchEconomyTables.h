#pragma once
// One filled set of economy tables shared by the benchmarks.

#include "simulation/planets/EconomyTables.h"

#include <memory>

namespace OrvantaBench {

inline const Quill::FarlaneBase::EconomyTables& economyTables() {
  static Quill::FarlaneBase::EconomyTables::TooltipSignal requests;
  static const std::unique_ptr<Quill::FarlaneBase::EconomyTables> filled = [] {
    auto t = std::make_unique<Quill::FarlaneBase::EconomyTables>();
    std::int32_t counter = 1;
    t->fill(requests, counter);
    return t;
  }();
  return *filled;
}

}  // namespace OrvantaBench
