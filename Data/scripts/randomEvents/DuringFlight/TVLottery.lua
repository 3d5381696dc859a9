-- Holo Lottery: Your ship's number won in a holo lottery!
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "TVLOTTERY",
  outcomes = { e.money(1000) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
