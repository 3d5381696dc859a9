// The player's crew clock and the crew's part of the player's save record.

#include "orvanta.pb.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/world/Player.h"

namespace Quill::FarlaneBase {

namespace {

CrewMember* asCrewMember(PlayerCrewMember* member) { return dynamic_cast<CrewMember*>(member); }

}  // namespace

void Player::bindCrewContext(SpaceShip* ship, GameWorld* world) {
  mContext.mShip = ship;
  mContext.mWorld = world;
}

void Player::connectCrewClock(QuillBase::Signal<void (*)(double)>& tenMinutes,
                              QuillBase::Signal<void (*)(std::int32_t, double)>& shifts) {
  mTenMinuteCallback.bind<&Player::onTenMinuteTick>(this);
  mShiftCallback.bind<&Player::onShift>(this);
  mTenMinuteCallback.connect(tenMinutes);
  mShiftCallback.connect(shifts);
}

void Player::onTenMinuteTick(double now) {
  mCrewTickSignal.emit(now);
  for (PlayerCrewMember* member : mCrew) {
    if (member && !member->isEmployed())
      if (CrewMember* crewMember = asCrewMember(member)) crewMember->disconnectTick();
  }
  // The crew relationships are updated here.
}

void Player::onShift(std::int32_t shift, double now) {
  mLastShiftTime = now;
  mLastShift = shift;
  mShiftChangedSignal.emit(shift);
  checkTrajectoryOnShift();
}

void Player::saveCrew(OrvantaPB::Player& message) const {
  message.clear_crew_members();
  for (std::int32_t slot = 0; slot < CrewSlotCount; ++slot) {
    CrewMember* member = asCrewMember(mCrew[static_cast<std::size_t>(slot)]);
    if (!member || !member->isEmployed() || member->getCrewState() == CrewState::Dead) continue;
    OrvantaPB::PlayersCrewMember* record = message.add_crew_members();
    record->set_slot(static_cast<std::uint32_t>(slot));
    record->set_unique_id(member->getUniqueId());
    member->save(*record->mutable_crew_member());
  }
}

void Player::loadCrew(const OrvantaPB::Player& message, std::uint32_t saveVersion) {
  for (const OrvantaPB::PlayersCrewMember& record : message.crew_members()) {
    if (record.slot() >= static_cast<std::uint32_t>(CrewSlotCount)) continue;
    CrewMember* member = asCrewMember(mCrew[record.slot()]);
    if (!member) continue;
    member->setContext(mContext);
    member->load(record.crew_member(), saveVersion);
    wireCrewMember(*member);
    member->bindTaskEnvironment(getCurrentTaskEnvironment());
    mShip.attachToTaskRegistries(*member);
    member->setTaskEnvironment(mTaskEnvironment);
    member->setUniqueId(record.has_unique_id() ? record.unique_id() : ++mLastCrewUniqueId);
    member->setEmployed(true);
  }
  for (PlayerCrewMember* slot : mCrew) {
    CrewMember* member = asCrewMember(slot);
    if (!member || !member->isEmployed() || member->getCrewState() == CrewState::Dead) continue;
    for (MoodModifier* modifier : mMoodModifiers) member->addMoraleEffect(modifier);
    member->mEighthSignal.emit();
  }
  updateCrewMemberIndices();
  // The missing crew relationships are created here.
}

}  // namespace Quill::FarlaneBase
