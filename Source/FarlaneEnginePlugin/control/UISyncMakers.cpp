// The makers of the game's synchronisers, installed into the registry when the plug-in loads:
// the registry lives below the screens and knows them only by their slot.

#include "host/OptionsUISync.h"
#include "host/UISync.h"
#include "interface/BulletinBoardUISync.h"
#include "interface/CrewUISync.h"
#include "interface/EconomyUISync.h"
#include "interface/EmplomentUISync.h"
#include "interface/GameStateUISync.h"
#include "interface/GameTimeUISync.h"
#include "interface/PlayerShipUISync.h"
#include "interface/PlayerUISync.h"
#include "interface/ResearchUISync.h"
#include "interface/SolarSystemUISync.h"
#include "interface/SpaceFightUISync.h"

#include <new>

namespace Quill::Farlane {

namespace {

// Builds the synchroniser with nothrow new, so a failed allocation hands the registry a null
// pointer instead of throwing. Only the Options slot uses it; the other slots register their
// class's own Create.
template <class T> UISync* Make(VScaleformMovieInstance* movie) { return new (std::nothrow) T(movie); }

// sMakers is a namespace-scope object, so its constructor runs once during this translation unit's
// dynamic initialisation. That fills twelve registry slots before any screen asks the registry for
// a synchroniser.
struct Makers {
  Makers() {
    UISync::SetCreator(UISyncType::GameState, &GameStateUISync::Create);
    UISync::SetCreator(UISyncType::GameTime, &GameTimeUISync::Create);
    UISync::SetCreator(UISyncType::Economy, &EconomyUISync::Create);
    UISync::SetCreator(UISyncType::Player, &PlayerUISync::Create);
    UISync::SetCreator(UISyncType::Crew, &CrewUISync::Create);
    UISync::SetCreator(UISyncType::Emploment, &EmplomentUISync::Create);
    UISync::SetCreator(UISyncType::BulletinBoard, &BulletinBoardUISync::Create);
    // Options is the one slot built through the Make template rather than a Create member.
    UISync::SetCreator(UISyncType::Options, &Make<OptionsUISync>);
    UISync::SetCreator(UISyncType::SpaceFight, &SpaceFightUISync::Create);
    UISync::SetCreator(UISyncType::SolarSystem, &SolarSystemUISync::Create);
    UISync::SetCreator(UISyncType::Research, &ResearchUISync::Create);
    UISync::SetCreator(UISyncType::PlayerShip, &PlayerShipUISync::Create);
  }
} sMakers;

}  // namespace

}  // namespace Quill::Farlane
