// The player's crew clock and the crew's part of the player's save record.

#include "framework/QuillLog.h"
#include "orvanta.pb.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/TaskCatalogue.h"
#include "simulation/world/Player.h"

#include <algorithm>
#include <array>

namespace Quill::FarlaneBase {

namespace {

CrewMember* asCrewMember(PlayerCrewMember* member) { return dynamic_cast<CrewMember*>(member); }

// The member whose death is being told: its state reads Dead only once everyone has heard, but a
// re-check of the crew made on hearing it must already count it out. Deaths are told one at a
// time, on the simulation's thread.
const PlayerCrewMember* gDyingCrewMember = nullptr;

bool isLiving(const PlayerCrewMember* member) {
  return member && member != gDyingCrewMember && member->isEmployed() &&
         member->getCrewState() != CrewState::Dead;
}

// The plan a ship flies with: docked, the present plan is the station's, where nobody works the
// ship, but a departure is flown on the flight plan.
constexpr std::int32_t FlightPlan = TaskEnvironments::SpaceFlight;
constexpr std::int32_t PresentPlan = -1;

// The required skill of each shift's task in the member's plan (PresentPlan: the one of its present
// environment); NoId for a free shift.
template <class Visit>
void forEachPlannedSkill(const CrewMember& member, std::int32_t environment, Visit visit) {
  const TaskCatalogue* tasks = member.services().mTasks;
  const auto& plan =
      member.taskPlan(environment == PresentPlan ? static_cast<std::int32_t>(member.taskEnvironment()) : environment)
          .mTaskTypes;
  for (std::size_t shift = 0; shift < plan.size() && shift < 4; ++shift) {
    const std::uint32_t type = plan[shift];
    if (type >= static_cast<std::uint32_t>(TaskCatalogue::TaskCount)) continue;
    visit(shift, type, tasks ? tasks->task(static_cast<std::int32_t>(type)).mRequiredSkill : NoId);
  }
}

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
  updateRelationships(1.0f / 144.0f);
}

namespace {

// The mean over the four shifts of the best (skill value)^2 among the living crew planned for a
// task of that skill in the shift.
float skillAverage(const Player& player, std::int32_t skill, std::int32_t environment) {
  std::array<float, 4> best{};
  for (std::int32_t slot = 0; slot < CrewSlotCount; ++slot) {
    CrewMember* member = asCrewMember(player.getCrewMember(slot));
    float value = 0.0f;
    if (!isLiving(member)) continue;
    if (!member->findSkillValue(skill, value)) continue;
    forEachPlannedSkill(*member, environment, [&](std::size_t shift, std::uint32_t, std::int32_t required) {
      if (required == skill) best[shift] = std::max(best[shift], value * value);
    });
  }
  float sum = best[0] * 0.25f;
  for (std::size_t shift = 1; shift < best.size(); ++shift) sum += best[shift] * 0.25f;
  return sum;
}

float flightSkillAverage(void* player, std::int32_t skill) {
  return skillAverage(*static_cast<const Player*>(player), skill, FlightPlan);
}

}  // namespace

float Player::getTaskSkillAverage(std::int32_t skill) const { return skillAverage(*this, skill, PresentPlan); }

bool Player::hasPilotOnShiftPlan() const {
  for (PlayerCrewMember* slot : mCrew) {
    CrewMember* member = asCrewMember(slot);
    if (!isLiving(member)) continue;
    bool pilot = false;
    forEachPlannedSkill(*member, FlightPlan, [&](std::size_t, std::uint32_t type, std::int32_t) {
      pilot = pilot || type == TempTask::PilotShipTask;
    });
    if (pilot) return true;
  }
  return false;
}

bool Player::hasSkillOnBoard(std::int32_t skill) const {
  for (PlayerCrewMember* member : mCrew) {
    float value = 0.0f;
    if (isLiving(member) && member->findSkillValue(skill, value)) return true;
  }
  return false;
}

void Player::onCrewMemberDied(PlayerCrewMember* crewMember) {
  const std::int32_t slot = slotOf(crewMember);
  if (slot < 0) return;
  gDyingCrewMember = crewMember;
  mCrewMemberDiedSignal.emit(slot, crewMember);
  gDyingCrewMember = nullptr;
  updateCrewMemberIndices();
  mRelationships.remove(crewMember);
}

void Player::bindCrewFlight() {
  PlayerFlightCrew crew;
  // The flight is planned and flown on the flight plan, also while the ship is still docked.
  crew.taskSkillAverage = decltype(crew.taskSkillAverage)(&flightSkillAverage, this);
  crew.pilotOnShiftPlan = decltype(crew.pilotOnShiftPlan)::bind<&Player::hasPilotOnShiftPlan>(this);
  bindFlightCrew(crew);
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
  // A ship has its slots and no more; what a save keeps beyond them is named, not dropped unseen.
  const auto beyond = std::count_if(message.crew_members().begin(), message.crew_members().end(),
                                    [](const OrvantaPB::PlayersCrewMember& record) {
                                      return record.slot() >= static_cast<std::uint32_t>(CrewSlotCount);
                                    });
  if (beyond > 0)
    QuillBase::quillLog(QuillBase::LogLevel::Warning, "crew: %d of %d saved crew members are in no slot 0-%d; not loaded",
                        static_cast<int>(beyond), message.crew_members_size(), CrewSlotCount - 1);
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
  // Each member found a task as it was loaded, in slot order; the tasks go back to whoever held
  // them at the save (the pilot flies, not whoever came first), and those who made way look again.
  std::vector<CrewMember*> madeWay;
  for (PlayerCrewMember* slot : mCrew) {
    CrewMember* member = asCrewMember(slot);
    Task* held = member && member->isEmployed() ? member->savedTask() : nullptr;
    if (!held || member->currentTask() == held) continue;
    for (PlayerCrewMember* other : mCrew) {
      CrewMember* holder = asCrewMember(other);
      if (!holder || holder == member || holder->currentTask() != held) continue;
      holder->setCurrentTask(nullptr);
      madeWay.push_back(holder);
    }
    member->setCurrentTask(held);
  }
  for (CrewMember* member : madeWay)
    if (!member->currentTask()) member->findTask();
  for (PlayerCrewMember* slot : mCrew) {
    CrewMember* member = asCrewMember(slot);
    if (!member || !member->isEmployed() || member->getCrewState() == CrewState::Dead) continue;
    for (MoodModifier* modifier : mMoodModifiers) member->addMoraleEffect(modifier);
    member->mEighthSignal.emit();
  }
  updateCrewMemberIndices();
  loadRelationships(message);
}

}  // namespace Quill::FarlaneBase
