-- Debris: A cloud of debris scratches the hull.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "DEBREEZE",
  outcomes = { e.hull(0.05) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
