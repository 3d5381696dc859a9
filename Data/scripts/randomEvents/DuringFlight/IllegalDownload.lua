-- Illegal Download: Someone downloaded a holo film illegally. The studio sends a bill.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "ILLEGALDOWNLOAD",
  outcomes = { e.money(-500), e.none() },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
