/*
 * Only the fake robot's state goes through its save record; the path field is touched but stays
 * empty.
 */
#include "RoomFixture.h"

#include "orvanta.pb.h"

namespace RoomTest {

void FakeRobot::save(OrvantaPB::RoomRobot& record) const {
  record.set_state(state);
  record.mutable_path();
}

void FakeRobot::load(const OrvantaPB::RoomRobot& record) { state = record.state(); }

}  // namespace RoomTest
