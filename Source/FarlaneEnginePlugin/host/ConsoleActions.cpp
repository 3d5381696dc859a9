/*
 * Console commands: every command but the language one only prints that it is not available yet
 * and answers 0, while the language command sets the loaded texts' language and answers 1. Each
 * command reports through the engine's action manager rather than throwing, so a command run
 * before the texts exist fails with a printed line.
 */
#include "host/ConsoleActions.h"

#include "host/UISync.h"

#include "framework/LocaDatabase.h"

#include "Platform/engine/Vision.h"

namespace Quill::Farlane {

namespace {
// Prints the command's own name and answers 0, the same answer the language command gives when it
// cannot act.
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
// Two refusals come first, a missing argument and a missing text database; each prints its own
// line and answers 0.
int LanguageCheat::Do(const VArgList& args) {
  if (args.GetArgCount() < 1) {
    Vision::GetActionManager()->Print("setlanguage needs 1 int argument: the languageid!");
    return 0;
  }
  // The registry's database is null until texts are loaded, so it is checked before use.
  QuillBase::LocaDatabase* texts = UISync::mRegistry.locaDatabase;
  if (!texts) {
    Vision::GetActionManager()->Print("setlanguage: no texts are loaded");
    return 0;
  }
  // The options keep their own language until they are applied or saved.
  texts->setLanguage(args.GetInt(1));
  return 1;
}
int RegisterGameSparksCheat::Do(const VArgList&) { return notAvailable(Command); }
int StartupGameSparksCheat::Do(const VArgList&) { return notAvailable(Command); }

}  // namespace Quill::Farlane
