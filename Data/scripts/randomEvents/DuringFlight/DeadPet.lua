-- Dead Pet: The ship's hamster has died.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "DEADPET",
  outcomes = { e.morale(4, 0.05) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
