/*
 * Declares the developer console's commands as VAction subclasses, one class per command. Each
 * class pairs a ClassName, the typed Command word and a Help text with its own Do. Do takes the
 * parsed argument list and returns the command's int answer. These declarations fix no order of
 * calls between the commands.
 */
#pragma once
// Developer console commands. Each class names its command and its help text; the load-time
// table registers them with the game's module.
//
// Commands acting on a running game print "game is not yet started!?" without one; a command
// whose subject is not part of the build says so and answers 0.

#include "Platform/engine/Module.h"

namespace Quill::Farlane {

// Typed as givemoney; its Help names a single argument, the amount.
class MoneyCheat : public VAction {
public:
  static constexpr const char* ClassName = "MoneyCheat";
  static constexpr const char* Command = "givemoney";
  static constexpr const char* Help = "amount";
  int Do(const VArgList& args) override;
};

// Typed as fastforward, taking a factor argument.
class TimeCheat : public VAction {
public:
  static constexpr const char* ClassName = "TimeCheat";
  static constexpr const char* Command = "fastforward";
  static constexpr const char* Help = "factor";
  int Do(const VArgList& args) override;
};

// setstate and unsetstate form a pair, and each takes the state to act on as its argument.
class SetStateCheat : public VAction {
public:
  static constexpr const char* ClassName = "SetStateCheat";
  static constexpr const char* Command = "setstate";
  static constexpr const char* Help = "state";
  int Do(const VArgList& args) override;
};

class UnSetStateCheat : public VAction {
public:
  static constexpr const char* ClassName = "UnSetStateCheat";
  static constexpr const char* Command = "unsetstate";
  static constexpr const char* Help = "state";
  int Do(const VArgList& args) override;
};

// Typed as playmusic, followed by the name of the music.
class MusicCheat : public VAction {
public:
  static constexpr const char* ClassName = "MusicCheat";
  static constexpr const char* Command = "playmusic";
  static constexpr const char* Help = "musicname";
  int Do(const VArgList& args) override;
};

// This class and the ones after it up to LanguageCheat carry an empty Help text.
class QuestCheat : public VAction {
public:
  static constexpr const char* ClassName = "QuestCheat";
  static constexpr const char* Command = "spawnquest";
  static constexpr const char* Help = "";
  int Do(const VArgList& args) override;
};

class CrewStateCheat : public VAction {
public:
  static constexpr const char* ClassName = "CrewStateCheat";
  static constexpr const char* Command = "setcrewstate";
  static constexpr const char* Help = "";
  int Do(const VArgList& args) override;
};

class TestSolarSystemGeneration : public VAction {
public:
  static constexpr const char* ClassName = "TestSolarSystemGeneration";
  static constexpr const char* Command = "solsystest";
  static constexpr const char* Help = "";
  int Do(const VArgList& args) override;
};

class ShipStateCheat : public VAction {
public:
  static constexpr const char* ClassName = "ShipStateCheat";
  static constexpr const char* Command = "chaos";
  static constexpr const char* Help = "";
  int Do(const VArgList& args) override;
};

class TestStartConfigGeneratorCheat : public VAction {
public:
  static constexpr const char* ClassName = "TestStartConfigGeneratorCheat";
  static constexpr const char* Command = "teststartconfig";
  static constexpr const char* Help = "";
  int Do(const VArgList& args) override;
};

class LanguageCheat : public VAction {
public:
  static constexpr const char* ClassName = "LanguageCheat";
  static constexpr const char* Command = "setlanguage";
  static constexpr const char* Help = "";
  int Do(const VArgList& args) override;
};

// Its Help text lists three arguments in order: a user name, a display name and a password.
class RegisterGameSparksCheat : public VAction {
public:
  static constexpr const char* ClassName = "RegisterGameSparksCheat";
  static constexpr const char* Command = "registerGamesparks";
  static constexpr const char* Help = "register and connect with steam (username, displayname, password)";
  int Do(const VArgList& args) override;
};

// Its Help text says it must run before the other online commands; nothing in these declarations
// enforces that order.
class StartupGameSparksCheat : public VAction {
public:
  static constexpr const char* ClassName = "StartupGameSparksCheat";
  static constexpr const char* Command = "startupgamesparks";
  static constexpr const char* Help = "needs to be called before any other gamesparks functions";
  int Do(const VArgList& args) override;
};

}  // namespace Quill::Farlane
