-- Campaign chapter 2: Old Debts. The uncle's creditors want their money and send a collector.
-- His tug has no guns and flees: the start ship, armed or not, wins by not paying.
local quest = require "lib.quest"
local q = require("lib.chapter").new{
  part = 2, reward = 5000, next = "campaign3.lua",
  legs = { { step = 1, kind = "visit" }, { step = 5, kind = "fight", arms = { 0, 0, 0, 0, 0 }, chased = true }, { step = 8, kind = "visit" } },
}

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed = quest.handlers(q)
