-- Engine Trouble: The engine coughs after undocking.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "ENGINEBROKEN",
  outcomes = { e.money(-350), e.roomDamage(Quill.SmallEngine, 0.2) },
  requires = function(self) self:requireRoomOnShip(false, Quill.SmallEngine) end,
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
