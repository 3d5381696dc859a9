-- Humanitarian Supplies: Aid for the flood victims of the target planet: some loads.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "HUMANITARIANSUPPLIES", amount = 8, reward = 1500, days = 8 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
