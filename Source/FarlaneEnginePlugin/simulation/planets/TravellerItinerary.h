#pragma once
// What a traveller's owner knows of where its ship goes next.

#include <array>
#include <cstddef>

namespace Quill::FarlaneBase {

class PlanetaryObject;

// Where a traveller goes once its course ends, as its owner knows it: the planets it leaves for in
// turn, each as soon as it arrives at the one before.
class TravellerItinerary {
public:
  static constexpr std::size_t MaxStops = 3;
  struct Stops {
    std::array<PlanetaryObject*, MaxStops> planets{};
    std::size_t count = 0;
    float speedFactor = 1.0f;

    void add(PlanetaryObject* planet) {
      // Arriving where it already is takes no flight.
      if (planet && count < MaxStops && (count == 0 || planets[count - 1] != planet)) planets[count++] = planet;
    }
    bool operator==(const Stops&) const = default;
  };
  // The stops after the planet its present course ends at.
  virtual Stops onwardStops() const = 0;

protected:
  ~TravellerItinerary() = default;
};

}  // namespace Quill::FarlaneBase
