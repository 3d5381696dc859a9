#include "simulation/planets/EconomySimulation.h"

#include "orvanta.pb.h"

namespace Quill::FarlaneBase {

void EconomySimulation::save(OrvantaPB::EconomySimulation& message) const { mRandom.save(*message.mutable_random()); }

void EconomySimulation::load(const OrvantaPB::EconomySimulation& message) {
  if (message.has_random()) mRandom.load(message.random());
}

}  // namespace Quill::FarlaneBase
