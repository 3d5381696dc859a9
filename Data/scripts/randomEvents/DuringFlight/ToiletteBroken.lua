-- Toilet Broken: The toilet is blocked. Completely.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "TOILETTEBROKEN",
  outcomes = { e.roomDirt(Quill.ToiletRoom, 0.3) },
  requires = function(self) self:requireRoomOnShip(false, Quill.ToiletRoom) end,
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
