-- Speed Trap: A traffic probe flashed your ship.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "TRAFFICFLASH",
  outcomes = { e.money(-300) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
