-- Naughty Girl: A magazine nobody admits reading, some crates for the target planet.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "NAUGHTYGIRL", amount = 2, value = 1000, reward = 1700, days = 10 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
