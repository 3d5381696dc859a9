/*
 * Builds and owns the crew and passenger figures of a running game and joins them to the state
 * camera and the ship ambience. The constructor reads the player and clock from the session and
 * passes their signals to a crew manager and a passenger figure set, which share one construction
 * kit. Without a player, only the kit is made. showInShip later wraps a PlayerShip in an adapter
 * that the manager, the passengers and the dump activity proxy all use as their ship host.
 * makeCrewPresentation creates the camera, then the crew figures and the ambience, and hands the
 * camera to the presentation last.
 */
#include "presentation/CrewPresentation.h"

#include "host/Game.h"
#include "host/GameSession.h"
#include "host/InputManager.h"
#include "presentation/AtmoSounds.h"
#include "presentation/GameStateCamera.h"
#include "presentation/PlayerShip.h"
#include "presentation/ShipRoomSlot.h"
#include "presentation/ShipFigureHost.h"
#include "presentation/TakingDumpActivityProxy.h"
#include "simulation/world/Player.h"
#include "simulation/world/TimeKeeper.h"

namespace Quill::Farlane {

namespace {

// The player ship as the figures see it.
class PlayerShipFigures : public ShipFigureHost {
public:
  // Holds only a reference, so the PlayerShip must outlive this adapter and every figure given it
  // as host.
  explicit PlayerShipFigures(PlayerShip& ship) : mShip(ship) {}
  VisObject3D_cl* shipModelObject() const override { return mShip.shipModel(); }
  hkvVec2 toShipPlane(const hkvVec3& world) const override {
    const PlayerShip::PlanePoint p = mShip.toShipPlane(world);
    return {p.u, p.v};
  }
  ClickSignal& figureClickSignal() override { return mShip.mClickSignal; }
  VisObject3D_cl* roomObjectOf(const FarlaneBase::Room* room) const override {
    // A room with no slot in the ship yields a null room object.
    const RoomSlot* slot = mShip.slotOf(room);
    return slot ? slot->roomObject : nullptr;
  }
  void registerCharacter(CharacterComponent* character) override { mShip.registerCharacter(character); }
  void characterPlaced(CharacterComponent* character) override { mShip.characterPlaced(character); }

private:
  PlayerShip& mShip;
};

}  // namespace

CrewPresentation::CrewPresentation(GameSession& world, AsyncPrefabLoader& loader, GameStateCamera* camera)
    : mKit(loader) {
  // The kit is given the player even when it is null; then no manager or passengers exist, and
  // buildCrewFigures, passengers() and the forwarding in showInShip do nothing.
  FarlaneBase::Player* player = world.player();
  mKit.setPlayer(player);
  if (!player) return;
  FigureSignals signals;
  // Without a clock the tick signal stays unset.
  if (FarlaneBase::TimeKeeper* clock = world.clock()) signals.tick = &clock->mLateRealTimeSignal;
  signals.taskEnvironment = &player->mTaskEnvironmentChangedSignal;
  signals.needLevel = &player->mCrewNeedLevelSignal;
  mManager = std::make_unique<CrewCharacterManager>(*player, mKit, camera, signals);
  mPassengers = std::make_unique<PassengerFigures>(mKit.catalogue(), signals);
}

CrewPresentation::~CrewPresentation() {
  // The proxy's static host points into mShip, so it is cleared first. Passengers and manager go
  // next; mShip and the kit are destroyed after the body by member order, so the kit outlives
  // every figure using its records.
  TakingDumpActivityProxy::setShipHost(nullptr);
  mPassengers.reset();
  mManager.reset();
}

void CrewPresentation::showInShip(PlayerShip& ship) {
  // A later call replaces the adapter and re-points all three users at the new one.
  mShip = std::make_unique<PlayerShipFigures>(ship);
  TakingDumpActivityProxy::setShipHost(mShip.get());
  if (mManager) mManager->setShip(mShip.get());
  if (mPassengers) mPassengers->setShip(mShip.get());
}

void makeCrewPresentation(GameSession& world, GamePresentation& presentation, const PresentationServices& services) {
  // Without a state machine or a loader nothing is made and the presentation stays unchanged.
  if (!services.states || !services.loader) return;
  InputManager* input = services.input;
  // Without input the camera gets no zoom or drag signal, but it is connected to the scene-end
  // frame signal in every case.
  auto camera = std::make_unique<GameStateCamera>(*services.states, input ? &input->mZoomSignal : nullptr,
                                                  input ? &input->mDragSignal : nullptr, &Game::UpdateSceneEndSignal);
  if (input) camera->readTriggers(&input->getInputMap());
  presentation.crewFigures = std::make_unique<CrewPresentation>(world, *services.loader, camera.get());
  // The camera joins the zoom input first: the ambience reads the zoom the step has made.
  presentation.atmosphere = std::make_unique<AtmoSounds>(*services.states,
                                                         input ? &input->mZoomSignal : nullptr, camera.get());
  // The raw camera pointer given to the crew figures and ambience stays valid because the
  // presentation now owns the camera.
  presentation.camera = std::move(camera);
}

}  // namespace Quill::Farlane
