-- Hunted Outlaw: An outlaw's belongings must reach the target planet before the bounty hunters do.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "HUNTEDOUTLAW", amount = 2, value = 1800, reward = 2200, days = 8 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
