-- Slippery Floor: Someone spilled oil in the corridor.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "SLIPPERYFLOOR",
  outcomes = { e.roomDirt(Quill.Cargo, 0.2) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
