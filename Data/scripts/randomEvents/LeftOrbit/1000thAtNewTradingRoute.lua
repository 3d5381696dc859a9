-- 1000th Ship: You are the 1000th ship on this route! The station sends a prize.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "1000THATNEWTRADINGROUTE",
  outcomes = { e.money(500) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
