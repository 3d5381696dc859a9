-- Two Borders: Pick up the contact's signal at the first planet, then bring the goods to the target planet.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "MULTISMUGGLEAB", amount = 3, value = 1600, reward = 3200, days = 14, stops = 2 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
