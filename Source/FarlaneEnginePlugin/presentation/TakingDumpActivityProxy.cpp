#include "presentation/TakingDumpActivityProxy.h"

#include "host/Game.h"
#include "presentation/ShipFigureHost.h"
#include "simulation/ships/Room.h"

#include <cstdlib>

namespace Quill::Farlane {

namespace {
ShipFigureHost* gShipHost = nullptr;

// Where each prop lies relative to the activity's offset: first in front, then to either side.
const hkvVec3 kPropPlaces[TakingDumpActivityProxy::PropCount] = {{0.0f, -0.5f, 0.0f}, {0.2f, -0.7f, 0.0f},
                                                                 {-0.2f, -0.7f, 0.0f}};
}  // namespace

void TakingDumpActivityProxy::setShipHost(ShipFigureHost* ship) { gShipHost = ship; }

FarlaneBase::CharacterActivity* TakingDumpActivityProxy::Create(const FarlaneBase::ActivityDefinition& definition,
                                                                const FarlaneBase::TaskOwnerContext& roomContext) {
  auto* proxy = new TakingDumpActivityProxy();
  proxy->initFromDefinition(definition);
  // Like every room activity it names its room, which the characters' closing switches ask about.
  proxy->mOwnerContext = roomContext;
  proxy->mRoomContext = roomContext;
  proxy->mRoomObject = nullptr;
  proxy->mDirtCallback.bind<&TakingDumpActivityProxy::onRoomDirtChanged>(proxy);
  if (roomContext.mRoom) proxy->mDirtCallback.connect(roomContext.mRoom->mChangedSignal);
  return proxy;
}

FarlaneBase::ActivityFactory TakingDumpActivityProxy::Factory() {
  return FarlaneBase::ActivityFactory(
      [](void*, const FarlaneBase::ActivityDefinition& definition, const FarlaneBase::TaskOwnerContext& context) {
        return Create(definition, context);
      },
      nullptr);
}

TakingDumpActivityProxy::~TakingDumpActivityProxy() { mDirtCallback.disconnectAll(); }

void TakingDumpActivityProxy::stop() {
  CharacterActivity::stop();
  if (!mRoomObject && gShipHost) mRoomObject = gShipHost->roomObjectOf(mRoomContext.mRoom);
  if (!mRoomObject || !Vision::Game.Contains(mRoomObject)) {
    // Not loaded yet, or its room object went with a replaced model: look again at the next use.
    mRoomObject = nullptr;
    return;
  }
  for (int i = 0; i < PropCount; ++i) {
    VisBaseEntity_cl* existing = mProps[static_cast<std::size_t>(i)];
    if (existing && Vision::Game.Contains(existing)) continue;
    const hkvVec3 place{mLocalOffset[0] + kPropPlaces[i].x, mLocalOffset[1] + kPropPlaces[i].y,
                        mLocalOffset[2] + kPropPlaces[i].z};
    const float yaw = static_cast<float>(std::rand() % 360);
    mProps[static_cast<std::size_t>(i)] = Game::spawnPrefab(PropPrefab, place, hkvVec3(yaw, 0.0f, 0.0f), mRoomObject);
    return;
  }
}

void TakingDumpActivityProxy::onRoomDirtChanged(FarlaneBase::Room* room) {
  if (!room || room->dirt() >= CleanDirt) return;
  for (VisBaseEntity_cl*& prop : mProps) {
    if (prop && Vision::Game.Contains(prop)) prop->Remove();
    prop = nullptr;
  }
}

}  // namespace Quill::Farlane
