-- Smoky Affairs: A cigar lounge on the target planet expects some humidors for its reopening.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "SMOKYAFFAIRS", amount = 4, reward = 1000, days = 9 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
