#pragma once
// A mission the player owns: offered on a planet's bulletin board, accepted into the player's
// quest list, ended by success or failure. The concrete host answers the script operations.

#include "framework/Signal.h"
#include "simulation/world/LuaBase.h"
#include "simulation/world/PlayerShip.h"

#include <bitset>
#include <cstdint>

namespace OrvantaPB {
class Quest;
}

namespace Quill::FarlaneBase {

struct QuestTypes {
  enum Enum : std::int32_t {
    Campaign = 0,
    CargoTransport = 1,
    Fight = 2,
    PassengerTransport = 3,
    Smuggle = 4,
    Epic = 5,
    QuestTypeCount = 6,
    InvalidQuestType = QuillBase::None,
  };
};

class Quest : public LuaBase, public PlayerQuest {
public:
  struct State {
    enum Enum : std::int32_t { Offered = 0, Accepted = 1, Succeeded = 2, Finished = 3 };
  };
  // Script entry ids beside the regular ones, which count from 0.
  static constexpr std::int32_t CampaignScriptId = 77777;
  static constexpr std::int32_t EpicScriptId = 99999;
  static constexpr std::int32_t FirstChapterScriptId = 110000;
  static constexpr std::int32_t NoIcon = QuillBase::None;
  // The default "away" text: a format with the system name and its sector, then the label of the
  // remaining time.
  static constexpr std::int32_t AwayText = 3679;
  static constexpr std::int32_t RemainingTimeText = 3680;
  static constexpr std::size_t AwayTextCapacity = 255;

  // Raised with the quest on every state change, for the whole run of the program.
  static QuillBase::Signal<void (*)(Quest*)> StateChangedSignal;

  Quest() = default;

  void setQuestState(std::int32_t state) override;
  std::int32_t getQuestState() const { return mState; }
  void setDescription(const char* text) override;
  void setInterstellarDescription(const char* text) override;
  // Adds the first type always, the other two unless none. False (nothing added) when a type
  // that is not skipped lies outside the six quest types.
  bool setType(std::int32_t first, std::int32_t second, std::int32_t third);
  bool hasType(std::int32_t type) const { return type >= 0 && type < QuestTypes::QuestTypeCount && mTypes.test(type); }
  std::int32_t getIconId() const;
  void updateInterstellarDescription();

  virtual void questFailed() override = 0;
  virtual void questCanceled() = 0;
  virtual void confirmQuestCanceled() = 0;
  virtual void initSolarRequirements(std::int32_t requirementId) = 0;
  virtual void load(const OrvantaPB::Quest& message);
  virtual void save(OrvantaPB::Quest& message) const;

  // What the player's bookkeeping asks of every quest.
  std::uint32_t getQuestId() const override { return static_cast<std::uint32_t>(mQuestScriptId); }
  std::int32_t getBlockedCargo() const override { return mBlockedCargo; }
  std::int32_t getPassengerCount() const override { return mAddedPassengers; }

  std::int32_t mQuestScriptId = 0;
  std::int32_t mState = State::Offered;
  std::bitset<QuestTypes::QuestTypeCount> mTypes;

protected:
  // The player's mission list is told; an offer on a board changes silently.
  void notifyQuestsChanged();
};

}  // namespace Quill::FarlaneBase
