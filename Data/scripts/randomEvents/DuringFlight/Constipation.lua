-- Constipation: The new space food has side effects.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "CONSTIPATION",
  outcomes = { e.money(-100) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
