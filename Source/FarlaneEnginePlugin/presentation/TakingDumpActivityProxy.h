#pragma once
// The toilet activity with its trace: each finished use leaves a dropping prop beside the
// toilet, up to three, until the room is cleaned. The simulation makes its toilet activities
// through Create, which the game installs when a game starts.

#include "framework/Signal.h"
#include "simulation/crew/ActivityDefinition.h"
#include "simulation/crew/CharacterActivity.h"
#include "simulation/crew/TaskOwnerContext.h"

#include "Platform/engine/Vision.h"

#include <array>

namespace Quill::FarlaneBase {
class Room;
}

namespace Quill::Farlane {

class ShipFigureHost;

class TakingDumpActivityProxy : public FarlaneBase::CharacterActivity {
public:
  static constexpr const char* PropPrefab = "prefabs/props/turd.vprefab";
  static constexpr int PropCount = 3;
  static constexpr float CleanDirt = 0.25f;

  // The activity factory handed to the simulation.
  static FarlaneBase::CharacterActivity* Create(const FarlaneBase::ActivityDefinition& definition,
                                                const FarlaneBase::TaskOwnerContext& roomContext);
  static FarlaneBase::ActivityFactory Factory();
  // The 3-D ship whose room objects hold the props; null while none is shown.
  static void setShipHost(ShipFigureHost* ship);

  ~TakingDumpActivityProxy() override;
  void stop() override;
  void onRoomDirtChanged(FarlaneBase::Room* room);

  VisBaseEntity_cl* prop(int index) const { return mProps[static_cast<std::size_t>(index)]; }
  VisObject3D_cl* roomObject() const { return mRoomObject; }

private:
  TakingDumpActivityProxy() = default;

  FarlaneBase::TaskOwnerContext mRoomContext;
  VisObject3D_cl* mRoomObject = nullptr;
  std::array<VisBaseEntity_cl*, PropCount> mProps{};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mDirtCallback{0};
};

}  // namespace Quill::Farlane
