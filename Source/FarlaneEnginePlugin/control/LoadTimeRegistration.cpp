// Everything the plug-in sets up when its file is loaded, in this order; the process unwinds it
// in reverse when the file is unloaded. C++ builds the objects of one file in the order they
// are written, which is why the table is one file: a new row goes in at its place below.
// Rows whose subsystem is not built yet are kept as comments so the order stays visible.

#include "OptionsSave.pb.h"
#include "orvanta.pb.h"
#include "control/ConsoleActions.h"
#include "control/FarlaneEnginePlugin.h"
#include "host/Game.h"
#include "control/GameManager.h"
#include "presentation/AnimationComponents.h"
#include "presentation/BubbleComponent.h"
#include "presentation/CharacterComponent.h"
#include "presentation/GamePresentationMaker.h"
#include "presentation/ModelPreviewComponent.h"
#include "presentation/Planet.h"
#include "presentation/PresentationRandom.h"
#include "presentation/RandomAnimationComponent.h"
#include "presentation/RobotAnimationComponent.h"
#include "presentation/SpaceShipRoomComponent.h"
#include "scripting/QuillModule.h"
#include "simulation/crew/CombatStationTasks.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/NeedSystem.h"
#include "simulation/planets/SolarTraveller.h"

namespace Quill::Farlane {

namespace {
// A console action: its engine type record, then its registration as a script action of the module.
template <class Action> struct ActionRow {
  VActionType type{&gFarlaneModule, Action::ClassName, Action::Command, Action::Help, &VActionType::Create<Action>};
  ActionRow() { gFarlaneModule.RegisterScriptAction(&type); }
};
}  // namespace

// 1-2: component types AnimationComponentHelper, AnimationManagementComponent
VType AnimationComponentHelper::sType{&gFarlaneModule, "AnimationComponentHelper", "IVObjectComponent"};
VType AnimationManagementComponent::sType{&gFarlaneModule, "AnimationManagementComponent", "IVObjectComponent"};
// 3: component type BubbleComponent
VType BubbleComponent::sType{&gFarlaneModule, "BubbleComponent", "IVObjectComponent"};
// 4-14: console actions 1-11
static ActionRow<MoneyCheat> sRow04;
static ActionRow<TimeCheat> sRow05;
static ActionRow<SetStateCheat> sRow06;
static ActionRow<UnSetStateCheat> sRow07;
static ActionRow<MusicCheat> sRow08;
static ActionRow<QuestCheat> sRow09;
static ActionRow<CrewStateCheat> sRow10;
static ActionRow<TestSolarSystemGeneration> sRow11;
static ActionRow<ShipStateCheat> sRow12;
static ActionRow<TestStartConfigGeneratorCheat> sRow13;
static ActionRow<LanguageCheat> sRow14;
// 15: component type CharacterComponent
VType CharacterComponent::sType{&gFarlaneModule, "CharacterComponent", "IVObjectComponent"};
// 16-17: types LuaQuest, LuaRandomEvent (scripting)
VType gLuaQuestEngineType{&gFarlaneModule, "LuaQuest", "VTypedObject"};
VType gLuaRandomEventEngineType{&gFarlaneModule, "LuaRandomEvent", "VTypedObject"};
// 18: options record default instances
static const bool sRow18 = (OrvantaOptions::Options::default_instance(), true);
// 19-20: console actions 12-13
static ActionRow<RegisterGameSparksCheat> sRow19;
static ActionRow<StartupGameSparksCheat> sRow20;
// 21: profile records (save schema)
// 22: component type RandomAnimationComponent, its variable list and its factory (prefabs put it
// on idle machinery)
VType RandomAnimationComponent::sType{&gFarlaneModule, "RandomAnimationComponent", "IVObjectComponent"};
namespace {
struct RandomAnimationVarListRow {
  RandomAnimationVarListRow() {
    RandomAnimationComponent::sVarList = new VisVariableList_cl;
    RandomAnimationComponent_BuildVarList(RandomAnimationComponent::sVarList);
    Vision::RegisterComponentFactory(&RandomAnimationComponent::sType,
                                     []() -> IVObjectComponent* { return new RandomAnimationComponent(); });
  }
  ~RandomAnimationVarListRow() {
    Vision::UnregisterComponentFactory(&RandomAnimationComponent::sType);
    RandomAnimationComponent_DeInitVarList(nullptr);
  }
};
}  // namespace
static RandomAnimationVarListRow sRow22;
// 23: component type RobotAnimationComponent
VType RobotAnimationComponent::sType{&gFarlaneModule, "RobotAnimationComponent", "IVObjectComponent"};
// 24: component type ModelPreviewComponent
VType ModelPreviewComponent::sType{&gFarlaneModule, "ModelPreviewComponent", "VModelPreviewComponent"};
// 25: GameStateCamera constants (compile-time constants of the class)
// 26: the exported signals
Game::Signal<void (*)(void)> Game::AfterSceneLoadedSignal;
Game::Signal<void (*)(void)> Game::AfterSceneUnloadedSignal;
Game::Signal<void (*)(void)> Game::VideoChangedSignal;
Game::Signal<void (*)(void)> Game::BeforDeInitEngineSignal;
Game::Signal<void (*)(void)> Game::VideoInitializedSignal;
Game::Signal<void (*)(void)> Game::FetchPhysicsResultsSignal;
Game::Signal<void (*)(float)> Game::UpdateSceneBeginSignal;
Game::Signal<void (*)(float)> Game::UpdateSceneEndSignal;
Game::Signal<void (*)(void)> Game::UpdateSceneEndOneTimeSignal;
Game::Signal<void (*)(VOnExternalInterfaceCall&)> Game::ScaleformSignal;
// 27
float Game::PassphotoFOV = Game::PortraitFOV;
// 28: the engine cleans the module up when the file goes
static VModuleCleanup sRow28(&gFarlaneModule);
// 29: presentation random generator, seed 24
QuillBase::QuillRandom gPresentationRandom(24);
// 30: component type Planet (scene presentation)
VType Planet::sType{&gFarlaneModule, "Planet", "IVObjectComponent"};
// 31: component type SpaceShipRoomComponent
VType SpaceShipRoomComponent::sType{&gFarlaneModule, "SpaceShipRoomComponent", "IVObjectComponent"};
// 32: bulletin-board random generator, seed 42 (scripting)
// 33: Quest::StateChangedSignal (scripting)
// 34: empty research project "invalid" (research)
// 35: empty ship-model record (ships)
// 36: GameWorld::createRandomPirateContact statics (world)
// 37-42: crew signals
}  // namespace Quill::Farlane
namespace Quill::FarlaneBase {
NeedSystem::ActivitySignal NeedSystem::ActivityChangedSignal;
QuillBase::Signal<void (*)(std::uint32_t, CrewMember*)> CrewMember::MoraleStateChangedSignal;
QuillBase::Signal<void (*)(Task*, CrewMember*)> CrewMember::TaskChangedSignal;
QuillBase::Signal<void (*)(CrewMember*, std::uint32_t, std::uint32_t)> CrewMember::CrewStateChangedSignal;
CrewMember::CrewSignal CrewMember::BecameSickSignal;
CrewMember::CrewSignal CrewMember::RecoveredSignal;
}  // namespace Quill::FarlaneBase
namespace Quill::Farlane {
// 43-44: the signals of NPC travellers leaving and joining the system
}  // namespace Quill::Farlane
namespace Quill::FarlaneBase {
SolarTraveller::TravellerSignal SolarTraveller::TravellerRemovedSignal;
SolarTraveller::TravellerSignal SolarTraveller::TravellerAddedSignal;
}  // namespace Quill::FarlaneBase
namespace Quill::Farlane {
// 45: save-game records
static const bool sRow45 = (OrvantaPB::Game::default_instance(), true);
// 46: RandomEvent state signal (scripting)
// 47: galaxy-sector angle table (world generation)
// 48-50: combat-station task signals, emptied at unload
}  // namespace Quill::Farlane
// Static members are defined in their own namespace; the order of this file still holds.
namespace Quill::FarlaneBase {
ManTurretTask::StateSignal ManTurretTask::sStateSignal;
ActivateShieldTask::StateSignal ActivateShieldTask::sStateSignal;
PilotTask::PilotSignal PilotTask::sPilotSignal;
}  // namespace Quill::FarlaneBase
namespace Quill::Farlane {
namespace {
struct StationSignalsRow {
  ~StationSignalsRow() {
    FarlaneBase::ManTurretTask::CleanUpSignal();
    FarlaneBase::ActivateShieldTask::CleanUpSignal();
    FarlaneBase::PilotTask::CleanUpSignal();
  }
};
}  // namespace
static StationSignalsRow sRow48;
// 51-57: word tables with their random generators (crew, world generation)
// 58-59: in-memory database file table and its random generator (framework)
// 60: crew pooled allocator block list (crew)
// 61: the scene objects a game is shown with
static const bool sRow61 = (GameManager::PresentationMaker = &makeGamePresentation, true);

}  // namespace Quill::Farlane
