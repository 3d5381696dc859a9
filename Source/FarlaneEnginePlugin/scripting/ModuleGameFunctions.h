#pragma once
// The module's game functions, in the order of its command table after the two casts.

#include "scripting/ScriptBinding.h"

#include <vector>

namespace Quill::Scripting {

const std::vector<Binding>& moduleGameFunctions();

}  // namespace Quill::Scripting
