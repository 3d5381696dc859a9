-- Smart Aleck: A professor who knows everything better travels to the target planet.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "SMARTALECK", seats = 1, reward = 1000, days = 9, mood = 0.5 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
