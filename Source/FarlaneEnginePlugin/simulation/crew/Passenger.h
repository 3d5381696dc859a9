#pragma once
// A passenger a quest or event booked aboard: sits in a passenger seat, gets hungry and needs the
// toilet, walks to the kitchen, snack bay or toilet and back, and keeps a mood that the booking
// script watches. Its mood rises slowly by itself and falls with unmet needs and with the dirt and
// damage of the room it sits in.

#include "framework/QuillRandom.h"
#include "framework/Signal.h"
#include "simulation/crew/Character.h"
#include "simulation/crew/MovementHelper.h"
#include "simulation/crew/NeedEffect.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/crew/PresentedCharacter.h"
#include "simulation/crew/TaskOwnerContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvantaPB {
class Passenger;
}

namespace Quill::FarlaneBase {

class ActivityCatalogue;
class CharacterActivity;
class PopupQueue;
class TaskEnvironment;

struct PassengerType {
  enum Enum : std::uint32_t { NormalPassenger = 0, VIP_Passenger = 1 };
};

struct PassengerStyle {
  enum Enum : std::uint32_t {
    DefaultPassenger = 0, DefaultRedPassenger = 1, DefaultBluePassenger = 2, DressedPassenger = 3,
    MilitaryPassenger = 4, SciencePassenger = 5, DefaultRandomPassenger = 6,
  };
};

struct PassengerState {
  enum Enum : std::uint32_t { Walking = 4, AtActivity = 5, Queueing = 8 };
};

// What a passenger takes from its world: the catalogue its needs and activities are copied from,
// the clock's game-time signal that ticks it and per-frame signal its walker follows, the game
// time, and the popup queue that hears of a missing seat.
struct PassengerServices {
  const ActivityCatalogue* mActivities = nullptr;
  Quill::QuillBase::Signal<void (*)(double)>* mGameTimeSignal = nullptr;
  Quill::QuillBase::Signal<void (*)(float)>* mFrameSignal = nullptr;
  Quill::QuillBase::Delegate<double (*)()> mGameTime;
  PopupQueue* mPopups = nullptr;
};

class Passenger : public Character, public PresentedCharacter {
public:
  static constexpr float WalkingSpeed = 320.0f;
  static constexpr float LiftSpeed = 300.0f;
  static constexpr int NeedCount = 3;
  // An activity with more users than this is not worth the walk.
  static constexpr std::size_t MaxParticipants = 3;
  static constexpr std::int32_t Activities[5] = {TempActivities::TakingDump_Toilet, TempActivities::TakingDump_Floor,
                                                 TempActivities::Eat_SnackBay, TempActivities::Eat_Kitchen,
                                                 TempActivities::Sitting};
  static constexpr float SittingRateFactor = 0.5f;
  static constexpr const char* SupportAddress = "support@orvanta.example";

  using StateSignal = Quill::QuillBase::Signal<void (*)(Passenger*, std::uint32_t)>;

  // A script's passenger: normal, default style, gender drawn from its own generator.
  Passenger(const PassengerServices& services, const TaskOwnerContext& context, std::uint32_t seed,
            std::uint32_t questId);
  Passenger(const PassengerServices& services, const TaskOwnerContext& context, std::uint32_t seed,
            std::uint32_t questId, std::uint32_t gender, std::uint32_t style, std::uint32_t type);
  ~Passenger() override;

  void setContext(const TaskOwnerContext& context) { mContext = context; }
  // Ticks with the clock from now, in the ship's flight environment, standing at cell (0, 0).
  void boardShip();
  // False, with a popup, when no seat is free.
  bool takeSeat();
  // The seat is also the need system's target; null clears both.
  void setSeat(CharacterActivity* activity);
  void leaveShip();
  void save(OrvantaPB::Passenger& message) const;

  // One tick of the clock's game time.
  void tick(double gameTime);
  void onArrived(MovementPath& path);
  // An activity left the ship's environment with its room: a seat there is no seat any more.
  void onActivityRemoved(CharacterActivity* activity);
  // The seat's room was moved: the passenger walks to where its seat is now.
  void onRoomMoved(Room* room);

  NeedSystem& needSystem() { return mNeedSystem; }
  const NeedSystem& needSystem() const { return mNeedSystem; }
  const MovementHelper* walker() const override { return &mWalker; }
  MovementHelper& movement() { return mWalker; }
  CharacterActivity* seat() const { return mSeat; }
  const TaskOwnerContext& context() const { return mContext; }
  float mood() const { return mMood; }
  void setMood(float mood);
  std::uint32_t state() const { return mState; }
  std::uint32_t passengerType() const { return mType; }
  std::uint32_t gender() const { return mGender; }
  std::uint32_t style() const { return mStyle; }
  std::uint32_t seed() const { return mSeed; }
  bool isFemale() const { return mGender == 1; }
  std::uint32_t questId() const { return mQuestId; }
  double boardingTime() const { return mBoardingTime; }
  bool isAboard() const { return mEnvironment != nullptr; }
  const std::vector<MoodModifier*>& moodList() const { return mMoodList; }
  const MoodModifier& dirtModifier() const { return mDirtModifier; }
  const MoodModifier& damageModifier() const { return mDamageModifier; }

  // The load restores these after boarding; the mood list follows the loaded needs.
  void loadNeeds(const OrvantaPB::NeedSystem& message, std::uint32_t saveVersion);
  void setBoardingTime(double time) { mBoardingTime = time; }
  void setIdentity(std::uint32_t type, std::uint32_t gender, std::uint32_t seed, std::uint32_t style,
                   std::uint32_t questId);

  // PresentedCharacter: what its figure and mood bubble show.
  NeedSystem* presentedNeeds() override { return &mNeedSystem; }
  MovementHelper* presentedWalker() override { return &mWalker; }
  float presentedMood() const override { return mMood; }

  // Raised with every change of the passenger's state, and again for a presentation built later.
  StateSignal mStateChangedSignal;
  void retriggerState() { mStateChangedSignal.emit(this, mState); }

private:
  void init();
  void setState(std::uint32_t state);
  void setupNeeds();
  void setupMoodList();
  void placeAt(const CharacterActivity* activity);
  // Back to the first free seat; false (seat cleared, needs reset, popup) when there is none.
  bool returnToSeat();
  void reportNoSeat();
  Room* roomAt(const CharacterActivity& activity) const;
  Room* roomUnderSeat() const;

  PassengerServices mServices;
  TaskOwnerContext mContext;
  std::uint32_t mType = PassengerType::NormalPassenger;
  std::uint32_t mGender = 0;
  std::uint32_t mStyle = PassengerStyle::DefaultPassenger;
  std::uint32_t mSeed = 0;
  float mMood = 1.0f;
  MoodModifier mInherentModifier{1.0f, 0.1f, "mInherentMoodFactor"};
  MoodModifier mDirtModifier{0.0f, 0.4f, ""};
  MoodModifier mDamageModifier{0.0f, 0.4f, "mRoomDamageFactor"};
  std::vector<MoodModifier*> mMoodList;
  NeedSystem mNeedSystem;
  TaskEnvironment* mEnvironment = nullptr;
  CharacterActivity* mSeat = nullptr;
  Quill::QuillBase::QuillRandom mRandom;
  std::int32_t mLastParticipantIndex = -1;
  double mBoardingTime = 0.0;
  MovementHelper mWalker;
  std::uint32_t mState = PassengerState::Walking;
  Quill::QuillBase::Callback<void (*)(double)> mTickCallback{0};
  std::uint32_t mQuestId = 0;
  Quill::QuillBase::Callback<void (*)(MovementPath&)> mArrivedCallback{0};
  Quill::QuillBase::Callback<void (*)(CharacterActivity*)> mActivityRemovedCallback{0};
  Quill::QuillBase::Callback<void (*)(Room*)> mRoomMovedCallback{0};
  // Set while a tick runs: the tick's own wear can destroy the seat's room, fail the booking
  // quest and so take this passenger off the ship and free it before the tick returns.
  bool* mTickAlive = nullptr;
};

}  // namespace Quill::FarlaneBase
