-- Escape Pod: An escape pod signals for help.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "ESCAPEPOD",
  outcomes = { e.money(400) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
