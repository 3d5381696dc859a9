-- Drifting Probe: An old probe drifts past the ship.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "DRIFTINGPROBE",
  outcomes = { e.money(150), e.none() },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
