-- Treadmill: The treadmill in the gym came loose.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "TREADMILLSCREWED",
  outcomes = { e.roomDamage(Quill.Fitness, 0.15) },
  requires = function(self) self:requireRoomOnShip(false, Quill.Fitness) end,
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
