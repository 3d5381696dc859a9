-- Radio Prank: A radio host calls and claims your ship is on fire.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "RADIOSTATIONPRANK",
  outcomes = { e.none(), e.need(3, 1, 0.1) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
