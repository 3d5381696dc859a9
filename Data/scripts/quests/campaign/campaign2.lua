-- Campaign chapter 2: Old Debts. The uncle's creditors want their money and send a ship. It
-- carries a single gun, so that the start ship with one turret and a gunner can beat it.
local quest = require "lib.quest"
local q = require("lib.chapter").new{
  part = 2, reward = 2000, next = "campaign3.lua",
  legs = { { step = 1, kind = "visit" }, { step = 5, kind = "fight", arms = { 1, 0, 0, 0, 0 } }, { step = 8, kind = "visit" } },
}

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed = quest.handlers(q)
