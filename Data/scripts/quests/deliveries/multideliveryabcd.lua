-- Delivery Round: Four stops, ending at the target planet: a parcel service's worst day.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "MULTIDELIVERYABCD", amount = 5, reward = 3600, days = 22, stops = 4 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
