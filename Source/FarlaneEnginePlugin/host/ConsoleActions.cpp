#include "host/ConsoleActions.h"

#include "Platform/engine/Vision.h"

namespace Quill::Farlane {

namespace {
int notAvailable(const char* command) {
  Vision::GetActionManager()->Print("%s is not available yet", command);
  return 0;
}
}  // namespace

int MoneyCheat::Do(const VArgList&) { return notAvailable(Command); }
int TimeCheat::Do(const VArgList&) { return notAvailable(Command); }
int SetStateCheat::Do(const VArgList&) { return notAvailable(Command); }
int UnSetStateCheat::Do(const VArgList&) { return notAvailable(Command); }
int MusicCheat::Do(const VArgList&) { return notAvailable(Command); }
int QuestCheat::Do(const VArgList&) { return notAvailable(Command); }
int CrewStateCheat::Do(const VArgList&) { return notAvailable(Command); }
int TestSolarSystemGeneration::Do(const VArgList&) { return notAvailable(Command); }
int ShipStateCheat::Do(const VArgList&) { return notAvailable(Command); }
int TestStartConfigGeneratorCheat::Do(const VArgList&) { return notAvailable(Command); }
int LanguageCheat::Do(const VArgList&) { return notAvailable(Command); }
int RegisterGameSparksCheat::Do(const VArgList&) { return notAvailable(Command); }
int StartupGameSparksCheat::Do(const VArgList&) { return notAvailable(Command); }

}  // namespace Quill::Farlane
