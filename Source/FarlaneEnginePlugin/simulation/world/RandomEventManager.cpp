#include "simulation/world/RandomEventManager.h"

#include "orvanta.pb.h"

namespace Quill::FarlaneBase {

void RandomEventManager::save(OrvantaPB::RandomEventManager& message) const {
  message.set_last_update_time(mLastTickTime);
  message.set_reserved_2(0.0f);
  mRandom.save(*message.mutable_random());
  message.set_reserved_4(0.0f);
}

// The two reserved values carry nothing; whatever a save holds there is ignored.
void RandomEventManager::load(const OrvantaPB::RandomEventManager& message) {
  mLastTickTime = message.last_update_time();
  if (message.has_random()) mRandom.load(message.random());
}

}  // namespace Quill::FarlaneBase
