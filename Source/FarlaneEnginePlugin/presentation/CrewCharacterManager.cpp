/*
 * Keeps at most one CharacterComponent for each of the player's crew slots. A hire records the
 * member's id as pending and asks the construction kit for a character. The kit's built signal
 * then matches a pending id to a slot, adds the character and bubble components to the ship body
 * and head, and hangs the body into the ship model. Firing detaches a figure, and the figure's
 * destroyed signal clears its slot. The task environment and camera preset decide visibility, and
 * ship clicks pick the nearest figure.
 */
#include "presentation/CrewCharacterManager.h"

#include "presentation/BubbleComponent.h"
#include "presentation/CharacterEntityConstructionKit.h"
#include "presentation/GameStateCamera.h"
#include "presentation/ShipFigureHost.h"
#include "simulation/crew/CrewTypes.h"
#include "simulation/crew/PresentedCharacter.h"
#include "simulation/world/Player.h"

#include <algorithm>

namespace Quill::Farlane {

namespace {
// Only members that are PresentedCrewMember have an identity to build from; any other gives null,
// and callers skip it.
FarlaneBase::PresentedCrewMember* presented(FarlaneBase::PlayerCrewMember* member) {
  return dynamic_cast<FarlaneBase::PresentedCrewMember*>(member);
}
}  // namespace

CrewCharacterManager::CrewCharacterManager(FarlaneBase::Player& player, CharacterEntityConstructionKit& kit,
                                           GameStateCamera* camera, const FigureSignals& signals)
    : mPlayer(player), mKit(kit), mSignals(signals) {
  mHiredCallback.bind<&CrewCharacterManager::onCrewMemberAdded>(this);
  mFiredCallback.bind<&CrewCharacterManager::onCrewMemberFired>(this);
  mEnvironmentCallback.bind<&CrewCharacterManager::onTaskEnvironmentChanged>(this);
  mPresetCallback.bind<&CrewCharacterManager::onCameraPresetChanged>(this);
  mClickCallback.bind<&CrewCharacterManager::pickCrewMember>(this);
  mBuiltCallback.bind<&CrewCharacterManager::onCharacterBuilt>(this);
  mFigureGoneCallback.bind<&CrewCharacterManager::onFigureDestroyed>(this);
  mHiredCallback.connect(player.mCrewMemberHiredSignal);
  mFiredCallback.connect(player.mCrewMemberFiredSignal);
  mEnvironmentCallback.connect(player.mTaskEnvironmentChangedSignal);
  if (camera) mPresetCallback.connect(camera->mPresetTransitionSignal);
  if (mSignals.ship) mClickCallback.connect(mSignals.ship->figureClickSignal());
  mBuiltCallback.connect(kit.mCharacterBuiltSignal);
  // The starting environment is needed so that the first environment change can tell whether a
  // station is being left.
  mEnvironment = static_cast<std::int32_t>(player.getTaskEnvironmentKind());
}

CrewCharacterManager::~CrewCharacterManager() {
  // The figures go with the game that made them: left in the scene, they would still hear the
  // crew's static signals and answer a later game's member at a freed member's address.
  for (CharacterComponent* figure : mFigures)
    if (figure) figure->detach();
  mFigures.fill(nullptr);
  // Every callback is cut off here, so no signal reaches this manager after it is gone.
  mFigureGoneCallback.disconnectAll();
  mHiredCallback.disconnectAll();
  mFiredCallback.disconnectAll();
  mEnvironmentCallback.disconnectAll();
  mPresetCallback.disconnectAll();
  mClickCallback.disconnectAll();
  mBuiltCallback.disconnectAll();
}

// Slots that already have a figure, members not employed and ids already requested are skipped, so
// calling this again asks the kit for nothing twice.
void CrewCharacterManager::buildCrewFigures() {
  for (int slot = 0; slot < SlotCount; ++slot) {
    FarlaneBase::PlayerCrewMember* member = mPlayer.getCrewMember(slot);
    FarlaneBase::PresentedCrewMember* view = presented(member);
    if (!view || !view->presentedEmployed() || mFigures[static_cast<std::size_t>(slot)]) continue;
    const std::uint32_t id = view->presentedIdentity().mId;
    if (std::find(mPending.begin(), mPending.end(), id) != mPending.end()) continue;
    onCrewMemberAdded(slot, member);
  }
}

void CrewCharacterManager::releaseCachedCharacters(bool keepCrew) { mKit.releaseCachedCharacters(keepCrew); }

void CrewCharacterManager::onCrewMemberAdded(std::int32_t /*slot*/, FarlaneBase::PlayerCrewMember* crewMember) {
  FarlaneBase::PresentedCrewMember* view = presented(crewMember);
  if (!view) return;
  // The id must be pending before constructCharacter runs, because a cached character is signalled
  // within that call and onCharacterBuilt ignores ids that are not pending.
  mPending.push_back(view->presentedIdentity().mId);
  const std::int32_t gender = mKit.constructCharacter(view->presentedIdentity());
  // The gender is only filled in when the kit reports a figure and the member has none yet.
  // NoFigure, which also means all kit slots are busy, leaves it unset.
  if (gender != CharacterEntityConstructionKit::NoFigure &&
      view->presentedFigureGender() == static_cast<std::int32_t>(QuillBase::None))
    view->setPresentedFigureGender(gender);
}

void CrewCharacterManager::onCharacterBuilt(BuiltCharacter* built) {
  if (!built) return;
  auto pending = std::find(mPending.begin(), mPending.end(), built->mId);
  if (pending == mPending.end()) return;  // built for the job market or the crew pages
  int slot = -1;
  FarlaneBase::PresentedCrewMember* view = nullptr;
  // The loop stops at the first slot whose identity id matches, so view stays that slot's member.
  for (int s = 0; s < SlotCount && slot < 0; ++s) {
    view = presented(mPlayer.getCrewMember(s));
    if (view && view->presentedIdentity().mId == built->mId) slot = s;
  }
  VisBaseEntity_cl* body = built->mShip[AppearancePart::Body];
  if (slot < 0 || !body) return;
  // If the body refuses the component it is deleted here; once added, the entity holds it.
  auto* figure = new CharacterComponent();
  if (!body->AddComponent(figure)) {
    delete figure;
    return;
  }
  figure->attachToCrewMember(slot, view, body, built->mShip[AppearancePart::Head], built->mPortrait[AppearancePart::Body],
                             built->mPortrait[AppearancePart::Head], built->mCategory, mSignals);
  // A bubble is only made when there is a ship head. Without a tick signal it is added but not
  // initialised.
  if (VisBaseEntity_cl* head = built->mShip[AppearancePart::Head]) {
    auto* bubble = new BubbleComponent();
    if (head->AddComponent(bubble)) {
      if (mSignals.tick) bubble->initForCrewMember(*mSignals.tick, view, mSignals.ship);
    } else {
      delete bubble;
    }
  }
  // A figure built while in a station starts hidden with mask 0. Otherwise it starts with
  // ShownMask, whatever mFiguresVisible says.
  const bool inStation = mPlayer.getTaskEnvironmentKind() == FarlaneBase::TaskEnvironments::SpaceStation;
  figure->setVisibleMask(inStation ? 0u : ShownMask);
  // Without a ship or a ship model, placing is skipped and is left to attachCharactersToShip
  // later.
  placeInShip(*figure, mSignals.ship ? mSignals.ship->shipModelObject() : nullptr);
  mFigures[static_cast<std::size_t>(slot)] = figure;
  // The destroyed signal clears the slot, so mFigures never points at a removed component.
  mFigureGoneCallback.connect(figure->destroyedSignal());
  // The id only leaves the pending list here, after the figure has its slot. If the build did not
  // complete, the id stays pending, and buildCrewFigures skips it.
  mPending.erase(std::find(mPending.begin(), mPending.end(), built->mId));
}

void CrewCharacterManager::placeInShip(CharacterComponent& figure, VisObject3D_cl* model) {
  VisBaseEntity_cl* body = figure.shipBody();
  if (!model || !body) return;
  // The local transform is reset first, so the orientation is set relative to the model and
  // nothing the body carried before is kept.
  body->AttachToParent(model);
  body->ResetLocalTransformation();
  body->SetLocalOrientation(hkvVec3(180.0f, 0.0f, 0.0f));
  figure.bodyPlaced();
}

void CrewCharacterManager::onFigureDestroyed(ShipLitFigure* figure) {
  // The signal gives the ShipLitFigure base, so each slot is compared through that type, and every
  // slot holding it is cleared.
  for (CharacterComponent*& f : mFigures)
    if (f && static_cast<ShipLitFigure*>(f) == figure) f = nullptr;
}

void CrewCharacterManager::setShip(ShipFigureHost* ship) {
  // The old ship's clicks are dropped first. A null ship leaves picking off.
  mClickCallback.disconnectAll();
  mSignals.ship = ship;
  if (ship) mClickCallback.connect(ship->figureClickSignal());
}

void CrewCharacterManager::onCrewMemberFired(std::int32_t slot, FarlaneBase::PlayerCrewMember* /*crewMember*/) {
  if (slot < 0 || slot >= SlotCount) return;
  CharacterComponent* figure = mFigures[static_cast<std::size_t>(slot)];
  // The slot is emptied before detach, so it never names a figure that is being taken down.
  mFigures[static_cast<std::size_t>(slot)] = nullptr;
  if (figure) figure->detach();
}

void CrewCharacterManager::setCharactersVisible(bool visible) {
  for (CharacterComponent* figure : mFigures)
    if (figure) figure->setVisibleMask(visible ? ShownMask : 0u);
  // The flag is remembered so that camera preset changes only show or hide when the state differs.
  mFiguresVisible = visible;
}

// Entering a station hides the figures, and leaving one shows them. Flight to fight leaves
// visibility as it was.
void CrewCharacterManager::onTaskEnvironmentChanged(std::int32_t environment) {
  constexpr std::int32_t Station = FarlaneBase::TaskEnvironments::SpaceStation;
  if (environment == Station) setCharactersVisible(false);
  if (mEnvironment == Station) setCharactersVisible(true);
  mEnvironment = environment;
}

void CrewCharacterManager::onCameraPresetChanged(std::int32_t /*previous*/, std::int32_t current, float /*progress*/) {
  // The ship view shows figures only in flight or fight. Any other preset hides them. Ship view in
  // other environments changes nothing.
  if (current == GameStateCamera::ShipViewId) {
    const bool inShip = mEnvironment == FarlaneBase::TaskEnvironments::SpaceFlight ||
                        mEnvironment == FarlaneBase::TaskEnvironments::SpaceFight;
    if (inShip && !mFiguresVisible) setCharactersVisible(true);
  } else if (mFiguresVisible) {
    setCharactersVisible(false);
  }
}

void CrewCharacterManager::pickCrewMember(float x, float y, std::int32_t /*column*/, std::int32_t /*row*/,
                                          std::uint8_t* handled) {
  // A click already taken by an earlier handler, or one made without a ship, is ignored.
  if (!handled || *handled || !mSignals.ship) return;
  float best = PickRange;
  FarlaneBase::PlayerCrewMember* found = nullptr;
  for (int slot = 0; slot < SlotCount; ++slot) {
    CharacterComponent* figure = mFigures[static_cast<std::size_t>(slot)];
    FarlaneBase::PlayerCrewMember* member = mPlayer.getCrewMember(slot);
    if (!figure || !member || !member->isEmployed()) continue;
    const VisBaseEntity_cl* anchors[2] = {figure->shipBody(), figure->shipHead()};
    hkvVec3 a, b;
    if (anchors[0]) a = anchors[0]->GetPosition();
    if (anchors[1]) b = anchors[1]->GetPosition();
    const hkvVec2 m = mSignals.ship->toShipPlane(hkvVec3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f));
    // The squared distance from the click to the midpoint of head and body in the ship plane is
    // compared with PickRange. For example, a midpoint at (2, 3) and a click at (2.5, 3.5) give
    // 0.25 + 0.25 = 0.5, which is below 1, so that member is picked.
    const float d = (y - m.y) * (y - m.y) + (x - m.x) * (x - m.x);
    if (d < best) {
      best = d;
      found = member;
    }
  }
  if (!found) return;
  mCrewMemberClickedSignal.emit(found);
  *handled = 1;
}

void CrewCharacterManager::attachCharactersToShip(VisObject3D_cl* shipObject) {
  if (!shipObject) return;
  for (int slot = 0; slot < SlotCount; ++slot) {
    CharacterComponent* figure = mFigures[static_cast<std::size_t>(slot)];
    FarlaneBase::PlayerCrewMember* member = mPlayer.getCrewMember(slot);
    if (!figure || !member || !member->isEmployed()) continue;
    placeInShip(*figure, shipObject);
    // The bubble is moved to the new model along with the body.
    if (BubbleComponent* bubble = bubbleOf(*figure)) bubble->attachToShipModel(shipObject);
  }
}

void CrewCharacterManager::detachCharactersFromShip() {
  for (int slot = 0; slot < SlotCount; ++slot) {
    CharacterComponent* figure = mFigures[static_cast<std::size_t>(slot)];
    FarlaneBase::PlayerCrewMember* member = mPlayer.getCrewMember(slot);
    if (!figure || !member || !member->isEmployed()) continue;
    // bodyPlaced is called even when the figure has no ship body, so the ship still hears of each
    // employed figure.
    if (figure->shipBody()) figure->shipBody()->DetachFromParent();
    figure->bodyPlaced();
    // The bubble hangs on the model that is about to go; it stays for the next one.
    if (BubbleComponent* bubble = bubbleOf(*figure)) bubble->attachToShipModel(nullptr);
  }
}

BubbleComponent* CrewCharacterManager::bubbleOf(const CharacterComponent& figure) {
  VisBaseEntity_cl* head = figure.shipHead();
  // The bubble is looked up on the ship head, where onCharacterBuilt added it. The cast relies on
  // the lookup returning a component of BubbleComponent's type id.
  return head ? static_cast<BubbleComponent*>(head->GetComponentOfType(BubbleComponent::GetClassTypeId())) : nullptr;
}

}  // namespace Quill::Farlane
