-- Round Trip: Tourists want to see the first planet and then the target planet.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "MULTIPASSENGERA2B", seats = 3, reward = 2000, days = 14, stops = 2 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
