-- Campaign chapter 3: The Map. Among the uncle's things is a map of a forgotten trade route.
local quest = require "lib.quest"
local q = require("lib.chapter").new{
  part = 3, reward = 18000, next = "campaign4.lua",
  legs = { { step = 1, kind = "visit" }, { step = 2, kind = "visit" } },
}

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed = quest.handlers(q)
