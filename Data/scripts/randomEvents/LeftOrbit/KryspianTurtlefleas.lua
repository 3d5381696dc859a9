-- Turtle Fleas: Kryspian turtle fleas came aboard with the last cargo.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "KRYSPIANTURTLEFLEAS",
  outcomes = { e.money(-250), e.sickness(2, 2) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
