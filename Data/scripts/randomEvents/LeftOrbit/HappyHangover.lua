-- Happy Hangover: Last night's party was a bit too good.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "HAPPYHANGOVER",
  outcomes = { e.need(3, 0, 0.2) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
