-- Peeping: Someone drilled a hole into the shower wall.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "PERVERTPEEKS",
  outcomes = { e.morale(4, 0.1) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
