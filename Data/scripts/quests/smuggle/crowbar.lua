-- Crowbar: Tools with a reputation go to a 'locksmith' on the target planet.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "CROWBAR", amount = 3, value = 900, reward = 1500, days = 9 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
