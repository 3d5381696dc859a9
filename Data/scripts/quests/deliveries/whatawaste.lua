-- What a Waste: The recycling plant of the target planet buys some units of sorted scrap from here.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "WHATAWASTE", amount = 9, reward = 1100, days = 12 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
