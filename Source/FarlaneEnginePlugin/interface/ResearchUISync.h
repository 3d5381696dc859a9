#pragma once
// The clipboard's research pages: the rings of the current solar system, the sectors of the
// galaxy and, per room kind, the elements its technologies need. Keeps the running project's
// progress and the expected durations up to date while the research page is shown, and asks the
// player before a project is started or cancelled.

#include "host/UISync.h"

#include "framework/GameState.h"
#include "framework/Signal.h"
#include "simulation/world/ResearchProject.h"

#include <cstdint>

namespace Quill::FarlaneBase {
class GameWorld;
class PlayerCrewMember;
class Room;
struct ResearchMaterial;
struct Popup;
}  // namespace Quill::FarlaneBase

namespace Quill::Farlane {

// What of a running game the research pages use.
struct ResearchUISyncLinks {
  FarlaneBase::GameWorld* world = nullptr;
  QuillBase::GameStateMachine* states = nullptr;
  // The game's movie the time speed display lives on (may be null).
  VScaleformMovieInstance* gameMovie = nullptr;
  // Switches fast-forward off; unbound: the time bar's own switch, when there is a time bar.
  QuillBase::Delegate<void (*)()> stopFastForward;
};

class ResearchUISync : public UISync {
public:
  static constexpr std::int32_t NoPopup = 99999;
  static constexpr float NoTime = 99999.0f;
  static constexpr std::int32_t ScienceLab = 6;
  static constexpr std::int32_t Cockpit = 8;
  static constexpr std::int32_t CockpitSmall = 9;
  static constexpr std::int32_t RoomKinds = 27;
  static constexpr std::int32_t DoScienceSkill = 3;
  static constexpr std::int32_t HackingSkill = 6;
  // Popup kinds of the research layout.
  static constexpr std::int32_t FinishedKind = 4;
  static constexpr std::int32_t CancelKind = 6;
  static constexpr std::int32_t StartKind = 7;

  // Solar page row states.
  struct RowState {
    enum Enum : std::int32_t { Locked = 0, Open = 1, Current = 2, Finished = 3, Impossible = 4 };
  };

  ResearchUISync(VScaleformMovieInstance* movie, const ResearchUISyncLinks& links);
  ~ResearchUISync() override;

  // The registry's creator: needs the game's world and states.
  static UISync* Create(VScaleformMovieInstance* movie);

  // Game time the project still needs with the crew and labs aboard now; 99999 when nobody can
  // work on it, 0 when nothing is left.
  float getProjectTime(const FarlaneBase::ResearchProject& project) const;
  void refreshPages(std::int32_t type);
  void initResearchSolar();
  void initResearchGalaxy();
  void initResearchElements();
  void updateResearchDurations(std::int32_t elementIndex);
  void updateCurrentResearch();
  void setCurrentResearch(const char* name, std::int32_t type);
  void checkResearchPossible(FarlaneBase::Room* removedRoom);

  void onMovieCall(VOnExternalInterfaceCall& call);
  void onRealTimeTick(float seconds);
  void onResearchFinished(const FarlaneBase::ResearchProject* project);
  void onPopupClosed(const FarlaneBase::Popup* popup, std::int32_t button);

  bool isResearchPossible() const { return mResearchPossible; }
  std::int32_t getStartPopupId() const { return mStartPopupId; }
  std::int32_t getCancelPopupId() const { return mCancelPopupId; }
  std::int32_t getFinishedPopupId() const { return mFinishedPopupId; }

private:
  bool researchPageShown() const;
  // The project a "ResearchStart" names; null when it names none.
  const FarlaneBase::ResearchProject* getSelectedProject() const;
  const FarlaneBase::ResearchProject& currentOrEmpty() const;
  bool canWork(float science, float speed) const;
  void showStartPopup();
  void showCancelPopup();
  void stopFastForward();
  VScaleformValue fillTechElement(const FarlaneBase::ResearchMaterial& element) const;
  void onCrewChanged(std::int32_t, FarlaneBase::PlayerCrewMember*) { checkResearchPossible(nullptr); }
  void onRoomAdded(FarlaneBase::Room*) { checkResearchPossible(nullptr); }
  void onRoomRemoved(FarlaneBase::Room* room) { checkResearchPossible(room); }
  void onSolarSystemChanged(std::int32_t, std::int32_t, std::int32_t);

  ResearchUISyncLinks mLinks;
  QuillBase::Callback<void (*)(const FarlaneBase::ResearchProject*)> mFinishedCallback{-1};
  QuillBase::Callback<void (*)(float)> mTickCallback{0};
  QuillBase::Callback<void (*)(VOnExternalInterfaceCall&)> mMovieCallback{MovieCallPriority};
  QuillBase::Callback<void (*)(const FarlaneBase::Popup*, std::int32_t)> mPopupClosedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mHiredCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mDiedCallback{0};
  QuillBase::Callback<void (*)(std::int32_t, FarlaneBase::PlayerCrewMember*)> mFiredCallback{0};
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomAddedCallback{0};
  // Sees the room while it is still listed, after everyone else.
  QuillBase::Callback<void (*)(FarlaneBase::Room*)> mRoomRemovedCallback{-100};
  QuillBase::Callback<void (*)(std::int32_t, std::int32_t, std::int32_t)> mSystemCallback{0};

  std::int32_t mFinishedPopupId = NoPopup;
  std::int32_t mCancelPopupId = NoPopup;
  std::int32_t mStartPopupId = NoPopup;
  float mLastRemaining = -1.0f;
  float mLastScience = -1.0f;
  float mLastHacking = -1.0f;
  bool mResearchPossible = false;
  std::int32_t mSelectedType = FarlaneBase::ResearchType::InvalidResearch;
  std::int32_t mSelectedIndex = 0;
};

}  // namespace Quill::Farlane
