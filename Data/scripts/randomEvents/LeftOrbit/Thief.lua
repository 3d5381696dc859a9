-- Thief on Board: A stowaway was caught stealing from the hold.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "THIEF",
  outcomes = { e.money(-300), e.roomDirt(Quill.Cargo, -0.2) },
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
