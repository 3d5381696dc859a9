-- Bachelorette Party: Four loud friends want to celebrate on the target planet. Take them there in one piece.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "BACHELORETTEPARTY", seats = 4, reward = 1400, days = 8 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
