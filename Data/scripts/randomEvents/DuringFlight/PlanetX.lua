-- Planet X: Sensors show a planet that is not on any map.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "PLANETX",
  outcomes = { e.need(2, 1, 0.1) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
