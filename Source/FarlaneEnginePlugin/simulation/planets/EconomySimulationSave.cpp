#include "simulation/planets/EconomySimulation.h"

#include "orvanta.pb.h"
#include "simulation/world/ActiveSolarSystem.h"

#include <algorithm>
#include "simulation/planets/SolarTraveller.h"

namespace Quill::FarlaneBase {

void EconomySimulation::save(OrvantaPB::EconomySimulation& message, const ContactInfo* fought,
                             std::int32_t result) const {
  message.clear_traders();
  const std::size_t engaged = slotOf(fought);
  for (std::size_t i = 0; i < TraderCount; ++i) {
    if (mTraders[i].state() == Trader::State::Inactive) continue;
    OrvantaPB::Trader& saved = *message.add_traders();
    mTraders[i].save(saved);
    // Until the fight's end is heard, the trader is still the selected one.
    if (i == engaged && static_cast<std::int32_t>(i) == mSelected)
      saved.set_fight_result(static_cast<std::uint32_t>(result));
  }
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
  // No fight is saved: a trader saved in a decided fight goes on as the fight's end sends it, from
  // the same draws.
  for (std::size_t i = 0; i < count; ++i)
    if (message.traders(static_cast<int>(i)).has_fight_result())
      sendOffAfterFight(i, static_cast<std::int32_t>(message.traders(static_cast<int>(i)).fight_result()));
}

}  // namespace Quill::FarlaneBase
