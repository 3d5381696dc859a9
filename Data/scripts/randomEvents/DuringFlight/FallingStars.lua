-- Falling Stars: A shower of falling stars lights up the viewports.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "FALLINGSTARS",
  outcomes = { e.none() },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
