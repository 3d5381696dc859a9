/*
 * Posts interface notifications when a crew member dies or a room of the player's ship is
 * destroyed. Each notifier binds its callbacks to its own methods once in the constructor, and
 * connect hooks them to the player's or the ship interior's signals and stores the popup queue and
 * the owner's recheck delegate. Each posted notification is recorded in mPosted, with its slot and
 * member or with its room. Nothing can post before connect, because the queue pointer is still
 * null. disconnect, which the destructor also runs, detaches every signal, drops the records and
 * nulls the queue again.
 */
#include "interface/EventNotifiers.h"

#include "host/UISync.h"

#include "framework/TextFormatter.h"
#include "simulation/ships/Room.h"
#include "simulation/ships/ShipInterior.h"
#include "simulation/world/Player.h"
#include "simulation/world/PlayerCrewMember.h"
#include "simulation/world/PopupQueue.h"

#include <algorithm>
#include <string>

namespace Quill::Farlane {

CrewEventNotifier::CrewEventNotifier() {
  mDiedCallback.bind<&CrewEventNotifier::onDied>(this);
  mHiredCallback.bind<&CrewEventNotifier::onHired>(this);
  mRemovedCallback.bind<&CrewEventNotifier::onRemoved>(this);
}

CrewEventNotifier::~CrewEventNotifier() { disconnect(); }

void CrewEventNotifier::connect(FarlaneBase::Player& player, FarlaneBase::PopupQueue& popups, OwnerRecheck recheck) {
  mPopups = &popups;
  mRecheck = recheck;
  player.mCrewMemberDiedSignal.connect(mDiedCallback);
  player.mCrewMemberHiredSignal.connect(mHiredCallback);
  player.mCrewMemberFiredSignal.connect(mRemovedCallback);
}

void CrewEventNotifier::disconnect() {
  mDiedCallback.disconnectAll();
  mHiredCallback.disconnectAll();
  mRemovedCallback.disconnectAll();
  // The records go along with the link, so posted() is empty until something is posted after the
  // next connect.
  mPosted.clear();
  mPopups = nullptr;
}

void CrewEventNotifier::onDied(std::int32_t slot, FarlaneBase::PlayerCrewMember* member) {
  // Without a connected queue, or for a null member, nothing is posted and the owner is not asked
  // to recheck.
  if (!mPopups || !member) return;
  // The text is data: its placeholder is filled, never read as a format.
  const std::string text = QuillBase::formatText(UISync::LocalizedText(DiedText), {member->getName()});
  // The queue's notification id is stored together with the slot, so that onHired can later find
  // every record for that slot.
  mPosted.push_back({mPopups->postNotification(text, NotificationKind), slot, member});
  // The recheck runs only after the record is stored, so the owner already sees the new entry.
  mRecheck();
}

void CrewEventNotifier::onHired(std::int32_t slot, FarlaneBase::PlayerCrewMember*) {
  // The notifications stay in the queue; only the slot's memory goes.
  mPosted.erase(std::remove_if(mPosted.begin(), mPosted.end(), [slot](const Entry& e) { return e.slot == slot; }),
                mPosted.end());
}

// A fired member posts nothing and leaves mPosted unchanged; only the owner's recheck runs.
void CrewEventNotifier::onRemoved(std::int32_t, FarlaneBase::PlayerCrewMember*) { mRecheck(); }

ShipEventNotifier::ShipEventNotifier() { mDestroyedCallback.bind<&ShipEventNotifier::onRoomDestroyed>(this); }

ShipEventNotifier::~ShipEventNotifier() { disconnect(); }

void ShipEventNotifier::connect(FarlaneBase::ShipInterior& interior, FarlaneBase::PopupQueue& popups,
                                OwnerRecheck recheck) {
  mPopups = &popups;
  mRecheck = recheck;
  interior.mRoomDestroyedSignal.connect(mDestroyedCallback);
}

void ShipEventNotifier::disconnect() {
  mDestroyedCallback.disconnectAll();
  mPosted.clear();
  mPopups = nullptr;
}

void ShipEventNotifier::onRoomDestroyed(FarlaneBase::Room* room) {
  if (!mPopups || !room) return;
  // The room's name text id is localized first, and that name fills the placeholder of the
  // destroyed-room text.
  const std::string model = UISync::LocalizedText(room->mNameTextId);
  const std::string text = QuillBase::formatText(UISync::LocalizedText(DestroyedText), {model});
  mPosted.push_back({mPopups->postNotification(text, NotificationKind), room});
  mRecheck();
}

}  // namespace Quill::Farlane
