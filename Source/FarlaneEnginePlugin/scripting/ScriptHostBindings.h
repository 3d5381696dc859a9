#pragma once
// The classes LuaQuest and LuaRandomEvent as scripts see them: their methods and attributes.

#include "scripting/ScriptBinding.h"

namespace Quill::Scripting {

const ScriptClass& luaQuestClass();
const ScriptClass& luaRandomEventClass();

}  // namespace Quill::Scripting
