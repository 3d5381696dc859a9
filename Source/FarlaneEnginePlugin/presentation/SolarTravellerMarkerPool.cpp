/*
 * Keeps a map marker for each active solar traveller, taking records from a fixed pool through an
 * intrusive free list. A record is taken when the traveller-added signal fires and given back on
 * the removed signal or on clear. Each record spawns an icon chosen by the traveller's contact
 * kind and gives its trajectory line that kind's flight colours. On every game-time tick the
 * record moves its icon and redraws the line when the trajectory's total duration changes.
 * connectSignals must run after entering a system, to mark travellers already active and to hook
 * the clock and camera; clear unhooks those two again.
 */
#include "presentation/SolarTravellerMarkerPool.h"

#include "host/Game.h"

#include "Platform/engine/SceneChanges.h"

#include "simulation/planets/SolarTraveller.h"
#include "simulation/planets/SolarTravellerPool.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/TimeKeeper.h"

#include <algorithm>

namespace Quill::Farlane {

namespace {

// An icon prefab and the two colours copied into the trajectory line's flight start and end
// colours.
struct MarkerLook {
  const char* icon;
  std::uint32_t flightStart;
  std::uint32_t flightEnd;
};

// Kind: 0 pirate, 1 trader, anything else a quest or script ship.
// clang-format off
//                                   icon prefab                                       flight start  flight end
constexpr MarkerLook PirateLook = {"prefabs/spaceships/ship_icon_pirate.vprefab", 0x32FF0000u, 0xDCFF0000u};
constexpr MarkerLook TraderLook = {"prefabs/spaceships/ship_icon_trader.vprefab", 0x32FFC300u, 0xDCFFC300u};
constexpr MarkerLook QuestLook  = {"prefabs/spaceships/ship_icon_quest.vprefab",  0x32FA9600u, 0xDCFA9600u};
// clang-format on

const MarkerLook& lookOf(std::int32_t kind) { return kind == 0 ? PirateLook : kind == 1 ? TraderLook : QuestLook; }

}  // namespace

// ---- one record ----

VisBaseEntity_cl* SolarTravellerMarker::iconEntity() const {
  // A cached hit is reused only while the pointer is unchanged and the scene's removal count has
  // not moved; otherwise the scene is asked again, so an icon the scene has removed yields null.
  if (!icon) return nullptr;
  const unsigned long removals = VSceneChanges::Removals();
  if (icon == mIconFound && removals == mIconFoundAt) return icon;
  if (!Vision::Game.Contains(icon)) return nullptr;
  mIconFound = icon;
  mIconFoundAt = removals;
  return icon;
}

// The entity is removed only if the scene still holds it; the pointer is cleared either way.
void SolarTravellerMarker::removeIcon() {
  if (VisBaseEntity_cl* entity = iconEntity()) entity->Remove();
  icon = nullptr;
}

// If the prefab fails to spawn, icon stays null and every later iconEntity call returns null. The
// line's target alpha starts at 0, so it stays faded until the traveller is hovered or
// intercepting.
void SolarTravellerMarker::attach(FarlaneBase::SolarTraveller* newTraveller) {
  const MarkerLook& look = lookOf(newTraveller->contactKind());
  icon = Game::spawnPrefab(look.icon, hkvVec3(), hkvVec3(), nullptr);
  if (icon) icon->SetScaling(hkvVec3(IconScale, IconScale, IconScale));
  line.mFlightStartColour = look.flightStart;
  line.mFlightEndColour = look.flightEnd;
  traveller = newTraveller;
  hovered = 0;
  intercepting = 0;
  line.mTargetAlpha = 0.0f;
  if (shown) show();
}

// Resetting lastDuration to 0 makes update compare the next traveller's trajectory against 0
// rather than against the old one's duration.
void SolarTravellerMarker::release() {
  removeIcon();
  traveller = nullptr;
  shown = hovered = intercepting = 0;
  lastDuration = 0.0;
}

// The 2-D position and heading at time offset 0 are lifted to the z = 0 plane.
void SolarTravellerMarker::placeIcon(VisBaseEntity_cl& entity) const {
  const hkvVec2 position = traveller->getPosition(0.0f);
  const hkvVec2 direction = traveller->getOrientation(0.0f);
  entity.SetPosition(hkvVec3(position.x, position.y, 0.0f));
  entity.SetDirection(hkvVec3(direction.x, direction.y, 0.0f));
}

void SolarTravellerMarker::update() {
  if (!traveller || !traveller->isActive()) return;
  // Away from the map the icons are hidden (most of a game at speed-up): show() places one as it
  // appears, so a hidden icon is not moved.
  if (VisBaseEntity_cl* entity = iconEntity(); entity && entity->GetVisibleBitmask() != 0) placeIcon(*entity);
  if (shown) {
    FarlaneBase::Trajectory& trajectory = traveller->getTrajectory();
    const double duration = static_cast<double>(trajectory.mTotalDuration);
    // The total duration is the change test: a replanned trajectory is redrawn only if its
    // duration differs from the last one drawn. An unplanned trajectory clears the line instead.
    if (duration != lastDuration) {
      lastDuration = duration;
      if (trajectory.isPlanned())
        line.drawTrajectory(trajectory, true);
      else
        line.clear();
    }
  }
  const std::uint8_t nowIntercepting = traveller->isIntercepting() ? 1 : 0;
  if (nowIntercepting != intercepting) {
    intercepting = nowIntercepting;
    updateTrajectoryAlpha();
  }
  line.updateFade(FadeStep);
}

// shown is set before the active check, so a record whose traveller is inactive still remembers
// that the solar view is up.
void SolarTravellerMarker::show() {
  shown = 1;
  if (!traveller || !traveller->isActive()) return;
  if (VisBaseEntity_cl* entity = iconEntity()) {
    placeIcon(*entity);
    entity->SetVisibleBitmask(VisBaseEntity_cl::VisibleEverywhere);
  }
  updateTrajectoryAlpha();
}

void SolarTravellerMarker::updateTrajectoryAlpha() {
  // hovered and intercepting are each 0 or 1, so the OR equals 1 when either is set.
  const bool drawn = traveller && traveller->isActive() && shown == 1 && (hovered | intercepting) == 1;
  line.mTargetAlpha = drawn ? 1.0f : 0.0f;
}

// ---- the pool ----

SolarTravellerMarkerPool::SolarTravellerMarkerPool(const SpaceScene& scene) : mScene(scene) {
  // Links record i to record i + 1; the last record's next stays null, so the free list starts
  // with all RecordCount records.
  for (int i = 0; i + 1 < RecordCount; ++i) mRecords[static_cast<std::size_t>(i)].next = &mRecords[static_cast<std::size_t>(i) + 1];
  mFreeHead = &mRecords[0];
  mClockCallback.bind<&SolarTravellerMarkerPool::updateAll>(this);
  mCameraCallback.bind<&SolarTravellerMarkerPool::onCameraTransition>(this);
  mActivatedCallback.bind<&SolarTravellerMarkerPool::onTravellerActivated>(this);
  mDeactivatedCallback.bind<&SolarTravellerMarkerPool::onTravellerDeactivated>(this);
  // Only the added and removed signals are hooked here; the clock and camera wait for
  // connectSignals.
  mActivatedCallback.connect(FarlaneBase::SolarTraveller::TravellerAddedSignal);
  mDeactivatedCallback.connect(FarlaneBase::SolarTraveller::TravellerRemovedSignal);
}

SolarTravellerMarkerPool::~SolarTravellerMarkerPool() {
  mClockCallback.disconnectAll();
  mCameraCallback.disconnectAll();
  mActivatedCallback.disconnectAll();
  mDeactivatedCallback.disconnectAll();
}

int SolarTravellerMarkerPool::freeCount() const {
  int count = 0;
  for (const SolarTravellerMarker* record = mFreeHead; record; record = record->next) ++count;
  return count;
}

void SolarTravellerMarkerPool::connectSignals() {
  if (mScene.world) {
    // Ships already flying when the pool came (the first system of a game, a loaded game)
    // were announced before anyone listened.
    FarlaneBase::SolarTravellerPool& travellers = mScene.world->mTravellerPool;
    for (std::size_t i = 0; i < FarlaneBase::SolarTravellerPool::Size; ++i) {
      FarlaneBase::SolarTraveller& traveller = travellers.at(i);
      // Skips travellers that already hold a record, for instance one whose added signal fired
      // between systems. Without this check a traveller would get a second icon.
      const bool marked = std::any_of(mActive.begin(), mActive.end(),
                                      [&](const SolarTravellerMarker* record) { return record->traveller == &traveller; });
      if (traveller.isActive() && !marked) onTravellerActivated(&traveller);
    }
    mClockCallback.connect(mScene.world->mClock.mGameTimeSignal);
  }
  if (mScene.camera) mCameraCallback.connect(mScene.camera->presetTransitionSignal());
}

void SolarTravellerMarkerPool::clear() {
  // Every record goes back to the free list, so the pool serves the next system in full.
  for (SolarTravellerMarker* record : mActive) {
    record->release();
    record->next = mFreeHead;
    mFreeHead = record;
  }
  mActive.clear();
  // The added and removed signals stay connected, so travellers activated between systems still
  // take records; connectSignals then skips them.
  mClockCallback.disconnectAll();
  mCameraCallback.disconnectAll();
}

void SolarTravellerMarkerPool::onTravellerActivated(FarlaneBase::SolarTraveller* traveller) {
  if (!traveller) return;
  // With all records taken, the traveller stays unmarked until a later connectSignals finds it
  // active and without a record.
  if (!mFreeHead) {
    hkvLog::Warning("No free marker for a solar traveller: it is not shown on the map");
    return;
  }
  SolarTravellerMarker* record = mFreeHead;
  mFreeHead = record->next;
  record->next = nullptr;
  record->attach(traveller);
  mActive.push_back(record);
}

void SolarTravellerMarkerPool::onTravellerDeactivated(FarlaneBase::SolarTraveller* traveller) {
  // Only the first matching record is released; a traveller without a record is ignored.
  for (auto it = mActive.begin(); it != mActive.end(); ++it) {
    SolarTravellerMarker* record = *it;
    if (record->traveller != traveller) continue;
    record->release();
    record->next = mFreeHead;
    mFreeHead = record;
    mActive.erase(it);
    return;
  }
}

void SolarTravellerMarkerPool::updateAll(double /*gameTime*/) {
  for (SolarTravellerMarker* record : mActive) record->update();
}

void SolarTravellerMarkerPool::onCameraTransition(std::int32_t /*from*/, std::int32_t to, float progress) {
  // Shows the icons only past halfway into a transition to the solar preset. For example, to
  // preset 1 at progress 0.6 shows them, while progress 0.4, or any other target preset, hides
  // them.
  const bool showing = to == SolarViewPreset && progress > 0.5f;
  for (SolarTravellerMarker* record : mActive) {
    if (showing) {
      record->show();
    } else {
      record->shown = 0;
      if (VisBaseEntity_cl* entity = record->iconEntity()) entity->SetVisibleBitmask(0);
      record->updateTrajectoryAlpha();
    }
  }
}

SolarTravellerMarker* SolarTravellerMarkerPool::findNearestMarker(float radius, float x, float y) const {
  SolarTravellerMarker* best = nullptr;
  // Squared distances are compared, so no square root is needed. For example, with radius 10 the
  // bound is 100, and a traveller 6 away (36) is chosen.
  float bestDistance = radius * radius;
  for (SolarTravellerMarker* record : mActive) {
    if (!record->traveller) continue;
    const hkvVec2 p = record->traveller->getPosition(0.0f);
    const float dx = p.x - x, dy = p.y - y;
    const float distance = dx * dx + dy * dy;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = record;
    }
  }
  return best;
}

}  // namespace Quill::Farlane
