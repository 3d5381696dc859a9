-- Energy Harvest: The solar farms of the target planet need some spare collector plates before the storm season.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "ENERGYHARVEST", amount = 8, reward = 1300, days = 12 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
