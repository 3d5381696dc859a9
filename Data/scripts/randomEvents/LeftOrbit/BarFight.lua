-- Bar Fight: Your crew got into a fight at the station bar.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "BARFIGHT",
  outcomes = { e.money(-400), e.morale(3, 0.15) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
