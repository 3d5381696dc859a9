#include "simulation/planets/EconomySimulation.h"

#include "orvanta.pb.h"
#include "simulation/world/ActiveSolarSystem.h"

#include <algorithm>
#include "simulation/planets/SolarTraveller.h"

namespace Quill::FarlaneBase {

void EconomySimulation::save(OrvantaPB::EconomySimulation& message) const {
  message.clear_traders();
  for (const Trader& trader : mTraders)
    if (trader.state() != Trader::State::Inactive) trader.save(*message.add_traders());
  mRandom.save(*message.mutable_random());
}

void EconomySimulation::load(const OrvantaPB::EconomySimulation& message) {
  if (message.has_random()) mRandom.load(message.random());
  if (!mWorld.system) return;
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(message.traders_size()), TraderCount);
  for (std::size_t i = 0; i < count; ++i) {
    Trader& trader = mTraders[i];
    trader.load(message.traders(static_cast<int>(i)), *mWorld.system);
    if (trader.state() != Trader::State::Inactive && mTimeSignal) mTravellers[i]->activate(*mTimeSignal);
  }
}

}  // namespace Quill::FarlaneBase
