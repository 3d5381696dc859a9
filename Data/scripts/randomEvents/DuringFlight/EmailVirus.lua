-- Mail Virus: A virus spreads through the ship's mail.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "EMAILVIRUS",
  outcomes = { e.money(-150) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
