-- Two Drops: Pick up papers at the first planet and deliver the goods to the target planet.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "MULTIDELIVERYA", amount = 4, reward = 1900, days = 14, stops = 2 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
