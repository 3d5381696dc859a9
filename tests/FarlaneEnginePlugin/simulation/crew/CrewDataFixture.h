#pragma once
// Filled crew catalogues over a fake tooltip registry and a text lookup that answers "T<id>".

#include "simulation/crew/ActivityCatalogue.h"
#include "simulation/crew/TaskCatalogue.h"

#include <deque>
#include <string>

namespace CrewTest {

struct FakeTexts {
  std::deque<std::string> store;  // keeps every answer alive
  const char* lookup(std::int32_t id) {
    store.push_back("T" + std::to_string(id));
    return store.back().c_str();
  }
};

struct CrewData {
  static constexpr std::int32_t FirstKeyCounter = 40;

  FakeTexts texts;
  std::int32_t keyCounter = FirstKeyCounter;
  Quill::FarlaneBase::TooltipRequestSignal requests;
  Quill::FarlaneBase::ActivityCatalogue activities;
  Quill::FarlaneBase::TaskCatalogue tasks;

  Quill::FarlaneBase::CrewDataServices services() {
    Quill::FarlaneBase::CrewDataServices s;
    s.tooltipKeyCounter = &keyCounter;
    s.tooltipRequests = &requests;
    s.texts = Quill::FarlaneBase::TextLookup::bind<&FakeTexts::lookup>(&texts);
    return s;
  }
  void fill(const Quill::FarlaneBase::NeedCreators& needs = {}, const Quill::FarlaneBase::ActivityCreators& creators = {}) {
    activities.fill(services(), needs, creators);
    tasks.fill(services(), activities);
  }
  // Raises a tooltip request the way the interface does.
  std::pair<std::string, std::string> tooltip(std::int32_t key, std::string title = {}, std::string body = {}) {
    requests.emit(key, &title, &body);
    return {title, body};
  }
};

}  // namespace CrewTest
