/*
 * Implements the quest's state and text updates, its type set and icon choice, its generated away
 * text and its save round trip. Every state or text change ends in notifyQuestsChanged, which
 * tells the player's quest list unless the quest is still an offer; a state change first raises
 * the static StateChangedSignal. save writes the script id, state and real timer before the shared
 * LuaBase fields; load reads the shared fields first and does not read the script id back.
 */
#include "simulation/world/Quest.h"

#include "framework/TextFormatter.h"
#include "simulation/world/GameWorld.h"
#include "simulation/world/LuaBaseSave.h"
#include "simulation/world/Player.h"

#include "orvanta.pb.h"

#include <sstream>

namespace Quill::FarlaneBase {

QuillBase::Signal<void (*)(Quest*)> Quest::StateChangedSignal;

namespace {

// Turns a missing text into an empty string, so the formatter and the stream below never receive a
// null pointer.
std::string localized(std::int32_t id) {
  const char* text = GameWorld::LocalizedText(id);
  return text ? text : "";
}

}  // namespace

void Quest::notifyQuestsChanged() {
  // A quest without a world changes without telling anyone.
  if (mContext.world && mState != State::Offered) mContext.world->mPlayer.emitQuestsChanged();
}

void Quest::setQuestState(std::int32_t state) {
  mState = state;
  // The state is stored before the signal, so handlers read the new value; the signal fires even
  // while the quest is only an offer.
  StateChangedSignal.emit(this);
  notifyQuestsChanged();
}

void Quest::setDescription(const char* text) {
  LuaBase::setDescription(text);
  notifyQuestsChanged();
}

void Quest::setInterstellarDescription(const char* text) {
  LuaBase::setInterstellarDescription(text);
  notifyQuestsChanged();
}

bool Quest::setType(std::int32_t first, std::int32_t second, std::int32_t third) {
  auto valid = [](std::int32_t type) { return type >= 0 && type < QuestTypes::QuestTypeCount; };
  auto skipped = [](std::int32_t type) { return type == QuestTypes::InvalidQuestType; };
  // All three are checked before any bit is set, so false leaves mTypes unchanged. Bits are only
  // ever added: (Fight, InvalidQuestType, Smuggle) sets bits 2 and 4, while (Fight, 9, Smuggle)
  // returns false.
  if (!valid(first) || !(skipped(second) || valid(second)) || !(skipped(third) || valid(third))) return false;
  mTypes.set(static_cast<std::size_t>(first));
  if (!skipped(second)) mTypes.set(static_cast<std::size_t>(second));
  if (!skipped(third)) mTypes.set(static_cast<std::size_t>(third));
  return true;
}

std::int32_t Quest::getIconId() const {
  // Campaign outranks every other type, and the rest follow the fixed order below, so a quest
  // typed Fight and Smuggle shows the Smuggle icon.
  if (hasType(QuestTypes::Campaign)) return QuestTypes::Campaign;
  for (std::int32_t type : {QuestTypes::Epic, QuestTypes::Smuggle, QuestTypes::CargoTransport, QuestTypes::Fight,
                            QuestTypes::PassengerTransport}) {
    if (hasType(type)) return type;
  }
  return NoIcon;
}

// Text 3679 comes from the text database: it is filled by the checked formatter, never used as a
// printf format.
void Quest::updateInterstellarDescription() {
  // Once the flag is set, the generated text is never written.
  if (mInterstellarDescriptionSet) return;
  const SolarSystemCoordinate& start = mContext.startSolarSystem;
  std::string systemName;
  if (mContext.world) {
    if (const SolarSystemRecord* record =
            mContext.world->getSolarSystemName(start.sectorX, start.sectorY, start.systemIndex)) {
      systemName = record->name;
    }
  }
  // Zero-filled, so the buffer holds an empty string even if the formatter writes nothing into it.
  char text[AwayTextCapacity] = {};
  const std::string format = localized(AwayText);
  QuillBase::formatTextInto(text, sizeof text, format.c_str(), {systemName, start.sectorX, start.sectorY});
  mInterstellarDescription = text;
  // The remaining-time suffix is added only while time remains; at zero or below, the description
  // ends with the system line.
  if (getRemainingTimeToEvent() > 0.0f) {
    std::ostringstream suffix;
    suffix << "<MD>4|" << localized(RemainingTimeText) << "| " << getRemainingTimeToEvent() << " | 131";
    mInterstellarDescription += suffix.str();
  }
}

void Quest::save(OrvantaPB::Quest& message) const {
  message.set_script_id(static_cast<std::uint32_t>(mQuestScriptId));
  message.set_state(static_cast<std::uint32_t>(mState));
  message.set_real_timer(mRealTimer);
  saveLuaBaseFields(*this, message);
}

void Quest::load(const OrvantaPB::Quest& message) {
  loadLuaBaseFields(*this, message);
  // A message without the timer leaves mRealTimer as it was.
  if (message.has_real_timer()) mRealTimer = message.real_timer();
  // Set directly, so loading raises no signal and does not tell the quest list.
  mState = static_cast<std::int32_t>(message.state());
}

}  // namespace Quill::FarlaneBase
