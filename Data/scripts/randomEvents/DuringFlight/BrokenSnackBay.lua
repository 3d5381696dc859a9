-- Snack Machine: The snack machine ate everybody's coins.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "BROKENSNACKBAY",
  outcomes = { e.roomDamage(Quill.Canteen, 0.1), e.morale(2, 0.1) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
