-- Campaign chapter 4: Partners. The route needs cargo, and cargo needs partners.
local quest = require "lib.quest"
local q = require("lib.chapter").new{
  part = 4, reward = 40000, next = "campaign5.lua",
  legs = { { step = 1, kind = "deliver", amount = 4 }, { step = 3, kind = "visit" } },
}

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed = quest.handlers(q)
-- The samples wait for room in the hold.
ConditionalEvent = q.ConditionalEvent
