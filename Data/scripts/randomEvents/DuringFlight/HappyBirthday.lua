-- Birthday: One of the crew has a birthday today.
local event = require "lib.event"
local e = event.effects
local ev = event.choice{
  key = "HAPPYBIRTHDAY",
  outcomes = { e.money(-100), e.none() },
  requires = function(self) self:requireCrewMemberCount(1) end,
}

InitScriptRequirements, InitScriptBaseValues, KickOffScript, ReloadScript, MessageAccepted = event.handlers(ev)
