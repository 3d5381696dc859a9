#pragma once
// The mood bubble over a crew or passenger figure: after a random pause it shows for seven
// seconds one icon of an 8 x 8 atlas, drawn by weight from the character's most pressing needs,
// its mood, and for crew members a possible promotion, sickness or strike. A hidden figure shows
// no bubble.

#include "framework/Signal.h"
#include "framework/WeightedRandomPicker.h"

#include "Platform/engine/MeshBuffer.h"
#include "Platform/engine/Vision.h"

#include <cstdint>

namespace Quill::FarlaneBase {
class PresentedCharacter;
class PresentedCrewMember;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

class ShipFigureHost;

class BubbleComponent : public IVObjectComponent {
public:
  static constexpr int KindCount = 15;
  static constexpr int MoodKind = 10;
  static constexpr int RiseLevelKind = 11;
  static constexpr int SickKind = 12;
  static constexpr int StrikeKind = 13;
  static constexpr int NoIconKind = 14;
  static constexpr int SittingKind = 8;  // never shown
  static constexpr float MoodWeight = 0.3f;
  static constexpr float StateWeight = 0.7f;
  static constexpr float NoIconWeight = 0.7f;
  static constexpr float ShowTime = 7.0f;
  static constexpr float CrewHeight = 0.8f;
  static constexpr float PassengerHeight = 2.1f;
  static constexpr float HalfSize = 0.4f;
  static constexpr const char* AtlasTexture = "textures/characters/icons_mood.tga";

  using TickSignal = QuillBase::Signal<void (*)(float)>;

  static VType sType;
  static const VType* GetClassTypeId() { return &sType; }
  const VType* GetTypeId() const override { return &sType; }

  BubbleComponent();
  ~BubbleComponent() override;

  void SetOwner(VisTypedEngineObject_cl* owner) override;
  bool CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  void initForCrewMember(TickSignal& tick, FarlaneBase::PresentedCrewMember* crewMember, ShipFigureHost* ship);
  void initForPassenger(TickSignal& tick, FarlaneBase::PresentedCharacter* passenger, ShipFigureHost* ship);

  // Hangs the quad on a ship model (the bought ship's, or the first one of a loaded game, which
  // may come after the figure); null takes it off, so it outlives the model it hung on.
  void attachToShipModel(VisObject3D_cl* model);
  // Shows atlas cell (row, column) on the quad.
  void setIcon(int row, int column);
  // Draws a kind from the character's state and shows its icon; kind 14 leaves the quad as it is.
  int chooseIcon();
  void update(float dt);

  // w(v) = clamp((v - 0.5) x 2, 0, 1): a need shows only above half.
  static float needWeight(float value);
  static int moodColumn(float mood);

  // Null once the scene removed it (with the ship model it hangs on).
  VisMeshBufferObject_cl* quad() const;
  VisMeshBuffer_cl* meshBuffer() const { return mBuffer.get(); }
  float showTimeLeft() const { return mShowLeft; }
  float pauseLeft() const;
  // Its pause is counted down with the other waiting bubbles' while its own callback is parked.
  bool waitsOutPause() const { return mWaitSlot != NotWaiting; }
  float height() const { return mHeight; }
  float weight(int kind) const { return mWeights.slots[kind].weight; }

private:
  static constexpr std::size_t NotWaiting = static_cast<std::size_t>(-1);

  void init(TickSignal& tick, ShipFigureHost* ship, float height);
  static float nextPause();
  // A pause only counts down: the waiting bubbles' one callback does that for it, side by side.
  void waitOutPause();
  // Takes its pause back and calls its own callback again.
  void stopWaiting();
  static void countPauses(float dt);

  VisBaseEntity_cl* mOwnerEntity = nullptr;
  // Counted by hand: the scene may delete it first (with the ship model).
  mutable VSceneObjectRef<VisMeshBufferObject_cl> mQuad;
  VisMeshBufferPtr mBuffer;
  float mHeight = CrewHeight;
  FarlaneBase::PresentedCrewMember* mCrewMember = nullptr;
  FarlaneBase::PresentedCharacter* mPassenger = nullptr;
  ShipFigureHost* mShip = nullptr;
  float mShowLeft = 0.0f;
  float mPauseLeft = 10.0f;
  QuillBase::WeightedRandomPicker<KindCount> mWeights{KindCount};
  QuillBase::Callback<void (*)(float)> mTickCallback{0};
  TickSignal* mTick = nullptr;
  // Its place among the waiting bubbles, which then hold its pause.
  std::size_t mWaitSlot = NotWaiting;
};

}  // namespace Quill::Farlane
