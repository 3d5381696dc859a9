-- Endangered Species: Rare lizards in some tanks for a collector on the target planet.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "ENDANGEREDSPECIES", amount = 2, value = 2500, reward = 2800, days = 10 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
