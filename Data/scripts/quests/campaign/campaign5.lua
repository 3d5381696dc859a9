-- Campaign chapter 5: Ambush. Someone else wants the route and will not ask nicely.
local quest = require "lib.quest"
local q = require("lib.chapter").new{
  part = 5, reward = 10000, next = "campaign6.lua",
  legs = { { step = 1, kind = "visit" }, { step = 8, kind = "fight" } },
}

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed = quest.handlers(q)
