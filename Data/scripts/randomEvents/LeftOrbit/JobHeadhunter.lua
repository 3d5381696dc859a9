-- Headhunter: A headhunter tries to lure your crew away.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "JOBHEADHUNTER",
  outcomes = { e.money(-200), e.morale(2, 0.1) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
