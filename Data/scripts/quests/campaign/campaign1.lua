-- Campaign chapter 1: First Contract. An old friend of your late uncle has work for you: a visit,
-- then a letter to carry (it takes no hold space: the start ship has none).
local quest = require "lib.quest"
local q = require("lib.chapter").new{
  part = 1, reward = 3000, next = "campaign2.lua",
  legs = { { step = 1, kind = "visit" }, { step = 2, kind = "visit" } },
}

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed = quest.handlers(q)
