#pragma once
// What the world's tooltip registry shares with the catalogues that answer it: the request
// signal, the key type of its counter and the localised-text look-up the catalogues fill with.

#include "framework/Signal.h"

#include <cstdint>
#include <string>

namespace Quill::FarlaneBase {

// A key handed out by the registry: the provider increments the counter and takes its new value.
using TooltipKey = std::int32_t;

// The request: (key, title to fill, body to fill). Providers answer only while both texts are
// still empty, so each key is answered by its owner.
using TooltipRequestSignal = Quill::QuillBase::Signal<void (*)(TooltipKey, std::string*, std::string*)>;
using TooltipRequestCallback = Quill::QuillBase::Callback<void (*)(TooltipKey, std::string*, std::string*)>;

// Localised text of a text id (the world binds the localisation database). Null or "" for an
// unknown id; callers copy the text at once.
using TextLookup = Quill::QuillBase::Delegate<const char* (*)(std::int32_t)>;

}  // namespace Quill::FarlaneBase
