#pragma once
// Brings one crew member or passenger to life on the 3-D ship: follows its walk and turns it
// toward where it goes, plays walk, run, lift, queue and activity animations, shows the props of
// its activity, lines it up when the activity is busy, sounds its animation events, and plays mood
// idles on the portrait copy of the figure. Private copies of its character shader passes give
// the figure the light of the room it stands in and let it flash when the player selects it.

#include "framework/Signal.h"
#include "presentation/AnimatedValue.h"
#include "presentation/AnimationSetPlayer.h"
#include "presentation/ShipSceneViews.h"
#include "simulation/crew/AnimationSet.h"

#include "Platform/engine/Callbacks.h"
#include "Platform/engine/Vision.h"
#include "Platform/engine/Shaders.h"
#include "Platform/sound/SoundObjects.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quill::FarlaneBase {
class CharacterActivity;
class CrewMember;
class MovementHelper;
class MovementPath;
class NeedSystem;
class PresentedCrewMember;
class Room;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class AnimationManagementComponent;
class ShipFigureHost;

// The signals of the running game a figure follows; any may be null.
struct FigureSignals {
  QuillBase::Signal<void (*)(float)>* tick = nullptr;  // the clock's late real-time tick
  QuillBase::Signal<void (*)(std::int32_t)>* taskEnvironment = nullptr;
  QuillBase::Signal<void (*)(std::int32_t, std::uint32_t, std::uint32_t)>* needLevel = nullptr;  // slot, need, level
  ShipFigureHost* ship = nullptr;
};

class CharacterComponent : public IVObjectComponent, public IVisCallbackHandler_cl, public ShipLitFigure {
public:
  struct MovementState {
    enum Enum : std::int32_t { Walking = 0, Lift = 1, InActivity = 2, Queueing = 3, Standing = 4 };
  };
  struct Mood {
    enum Enum : std::int32_t { Neutral = 0, Tired = 1, Sleep = 2, Upset = 3, Happy = 4, Sick = 5, Dead = 6, None = 8 };
  };
  struct CopiedPass {
    VCompiledShaderPassPtr pass;
    const VCompiledShaderPass* source = nullptr;
    int diffIndex = -1;
    int lightmapIndex = -1;
  };

  static constexpr std::uint32_t HighlightDiff = 0x646464FFu;      // 0xAARRGGBB
  static constexpr std::uint32_t HighlightLightmap = 0x32FFFFFFu;
  static constexpr float HighlightDuration = 7.5f;
  static constexpr float TurnSpeed = 380.0f;  // degrees per second
  static constexpr float QueueSpacing = 0.4f;
  static constexpr unsigned int ShownMask = 0xFFE88FFFu;
  static constexpr const char* CharacterShaderLibrary = "characters_ship";
  static constexpr const char* SoundFolder = "ship/characters/";
  static constexpr int SoundFlags = 16;
  static constexpr std::int32_t SleepActivityA = 44;
  static constexpr std::int32_t SleepActivityB = 46;
  static constexpr std::uint32_t SleepNeed = 2;
  static constexpr std::uint32_t TiredLevel = 3;

  static VType sType;
  static const VType* GetClassTypeId() { return &sType; }
  const VType* GetTypeId() const override { return &sType; }

  CharacterComponent();
  ~CharacterComponent() override;

  bool CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void MessageFunction(int id, void* paramA, void* paramB) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // ---- set-up ----
  void attachToCrewMember(std::int32_t crewSlot, FarlaneBase::PresentedCrewMember* crewMember,
                          VisBaseEntity_cl* shipBody, VisBaseEntity_cl* shipHead, VisBaseEntity_cl* portraitBody,
                          VisBaseEntity_cl* portraitHead, std::int32_t category, const FigureSignals& signals);
  // Passengers: the caller has set the body (setShipBody) and added its animation to the body player.
  void attachToCharacter(FarlaneBase::NeedSystem* needs, FarlaneBase::MovementHelper* walker,
                         const FigureSignals& signals);
  void setShipBody(VisBaseEntity_cl* body) { mShipBody = body; }
  // Removes the ship body from the scene and stops following the character.
  void detach();

  // ---- shown ----
  void setVisibleMask(unsigned int mask);
  void applyUniformColour(int index, const class AppearanceCatalogue& catalogue);
  // Flashes in the highlight colours and fades back over 7.5 s.
  void highlight() override;
  // The room light at the figure's place (written by the ship at every clock update).
  void setBaseColours(std::uint32_t diff, std::uint32_t lightmap) {
    if (diff == mBaseColour1 && lightmap == mBaseColour2) return;
    mBaseColour1 = diff;
    mBaseColour2 = lightmap;
    wakeTick();
  }
  void replaceCharacterShaders(VisObject3D_cl* object);

  // ---- driven ----
  void update(float dt);
  void onMovementStep(FarlaneBase::MovementPath& movement);
  void onMovementFinished(FarlaneBase::MovementPath& movement);
  void setMovementState(std::int32_t state);
  void enterActivity(FarlaneBase::CharacterActivity* activity);
  void leaveActivity();
  bool holdsActivity() const { return !mActivityProps.empty(); }
  void updateQueuePosition();
  void onTaskEnvironmentChanged(std::int32_t environment);
  void updateMoodAnimation();
  void onNeedLevel(std::int32_t slot, std::uint32_t needId, std::uint32_t level);
  void onCrewState(FarlaneBase::CrewMember* member, std::uint32_t oldState, std::uint32_t newState);
  void onActivityChanged(FarlaneBase::CrewMember* member);

  // Blends each byte of two 0xAARRGGBB colours: base x (1 - v) + highlight x v, truncated.
  static std::uint32_t blendColour(std::uint32_t base, std::uint32_t highlight, float v);

  // ---- read by tests and owners ----
  std::int32_t movementState() const { return mMovementState; }
  std::int32_t moodIndex() const { return mMoodIndex; }
  float currentYaw() const { return mCurrentYaw; }
  float targetYaw() const { return mTargetYaw; }
  void setYaw(float current, float target) {
    mCurrentYaw = current;
    mTargetYaw = target;
    wakeTick();
  }
  unsigned int visibleMask() const { return mVisibleMask; }
  VisBaseEntity_cl* shipBody() const { return mShipBody; }
  VisBaseEntity_cl* shipHead() const { return mShipHead; }
  VisBaseEntity_cl* portraitBody() const { return mPortraitBody; }
  FarlaneBase::PresentedCrewMember* crewMember() const { return mCrewMember; }
  std::int32_t crewSlot() const { return mCrewSlot; }
  // ShipLitFigure: the ship lights the figure where it stands and flashes it when selected.
  const AnimatedValue& highlightValue() const { return mHighlight; }
  VisObject3D_cl* litObject() const override { return mShipBody; }
  // Its body was moved: the ship samples its light again (whoever moves the body tells it).
  void bodyPlaced();
  void setShipLight(std::uint32_t diffuse, std::uint32_t lightmap) override { setBaseColours(diffuse, lightmap); }
  std::uint32_t shipDiffuse() const { return mBaseColour1; }
  std::uint32_t shipLightmap() const { return mBaseColour2; }
  std::int32_t crewSlotIndex() const override { return mCrewSlot; }
  DestroyedSignal& destroyedSignal() override { return mDestroyedSignal; }
  const FarlaneBase::Room* activityRoom() const { return mActivityRoom; }
  const std::vector<CopiedPass>& copiedPasses() const { return mCopiedPasses; }
  const std::vector<VisBaseEntity_cl*>& shownProps() const { return mShownProps; }
  AnimationSetPlayer& bodyPlayer() { return mBodyPlayer; }
  AnimationSetPlayer& portraitPlayer() { return mPortraitPlayer; }
  VisObject3D_cl* followObject() const { return mFollowObject.Peek(); }
  // Whether the tick is parked: the figure stands still, unlit by change and unhighlighted.
  bool tickParked() const { return mTickCallback.isParked(); }
  int cachedSoundCount() const { return static_cast<int>(mSounds.size()); }

  DestroyedSignal mDestroyedSignal;

private:
  struct SoundEntry {
    VFmodEventObject* sound;  // hangs on the ship body
    int eventId;
  };
  static bool isCharacterLibrary(const std::string& library);
  void buildSets();
  // What the passes' colours were last written from; no pass yet, none written.
  struct ConstantsInputs {
    std::uint32_t diffuse = 0, lightmap = 0;
    float highlight = 0.0f;
    std::size_t passes = 0;
    bool operator==(const ConstantsInputs&) const = default;
  };
  // Only this figure writes its copied passes' two colours: unchanged light, highlight and passes
  // leave them as they are (most figures most of the time), with no call.
  void refreshShaderConstants() {
    const ConstantsInputs inputs{mBaseColour1, mBaseColour2, mHighlight.getValue(), mCopiedPasses.size()};
    if (!(inputs == mConstantsWritten)) writeShaderConstants(inputs);
  }
  void writeShaderConstants(const ConstantsInputs& inputs);
  // Most figures stand idle most frames: with nothing to turn, fade, follow, queue or write, the
  // tick parks itself, and whatever gives it work again calls it back to its place in the signal.
  bool idle() const {
    return mHighlight.mDirection == 0.0f && mCurrentYaw == mTargetYaw && mMovementState != MovementState::Queueing &&
           !mFollowObject.Peek();
  }
  // Every move of the body comes here: the ship learns of it (bodyPlaced).
  void placeBody(const hkvVec3& position, bool inWorld = false);
  // Parked means still in the tick signal it was connected to (a signal that goes unparks it).
  void wakeTick() {
    if (mTickCallback.isParked()) mTick->resume(mTickCallback);
  }
  CopiedPass& copyOf(VCompiledShaderPass* source);
  FarlaneBase::CharacterActivity* headingFor() const;
  void playMood(int index);
  void registerShaderCallbacks(bool on);

  // What every frame's update reads (the tick's callback first: the signal reads it just before
  // the call), side by side rather than spread over the component.
  QuillBase::Callback<void (*)(float)> mTickCallback{0};
  AnimatedValue mHighlight;
  ConstantsInputs mConstantsWritten;
  std::uint32_t mBaseColour1 = 0;
  std::uint32_t mBaseColour2 = 0;
  float mCurrentYaw = 0.0f;
  float mTargetYaw = 0.0f;
  std::int32_t mMovementState = MovementState::Standing;
  VisBaseEntity_cl* mShipBody = nullptr;
  VSceneObjectRef<VisObject3D_cl> mFollowObject;
  std::vector<CopiedPass> mCopiedPasses;

  unsigned int mVisibleMask = 0;
  FarlaneBase::PresentedCrewMember* mCrewMember = nullptr;
  std::int32_t mCrewSlot = -1;
  FarlaneBase::NeedSystem* mNeeds = nullptr;
  FarlaneBase::MovementHelper* mWalker = nullptr;
  VisBaseEntity_cl* mShipHead = nullptr;
  VisBaseEntity_cl* mPortraitBody = nullptr;
  VisBaseEntity_cl* mPortraitHead = nullptr;
  std::int32_t mCategory = -1;
  ShipFigureHost* mShip = nullptr;
  std::vector<AnimationManagementComponent*> mActivityProps;
  // The room whose model parts play along with the activity (some of mActivityProps).
  const FarlaneBase::Room* mActivityRoom = nullptr;
  std::vector<VisBaseEntity_cl*> mShownProps;
  AnimationSetPlayer mBodyPlayer;
  FarlaneBase::AnimationSet mWalkSets[4];  // walk, tired walk, run, ammunition
  FarlaneBase::AnimationSet mLiftSet;
  FarlaneBase::AnimationSet mQueueSet;
  std::vector<SoundEntry> mSounds;
  AnimationSetPlayer mPortraitPlayer;
  FarlaneBase::AnimationSet mMoodSets[7];
  std::int32_t mMoodIndex = Mood::None;
  bool mShaderCallbacks = false;
  QuillBase::Signal<void (*)(float)>* mTick = nullptr;

  QuillBase::Callback<void (*)(FarlaneBase::MovementPath&)> mStepCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::MovementPath&)> mFinishedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t)> mEnvironmentCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, std::uint32_t, std::uint32_t)> mNeedLevelCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::CrewMember*, std::uint32_t, std::uint32_t)> mCrewStateCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::CrewMember*)> mActivityCallback{0};
};

}  // namespace Quill::Farlane
