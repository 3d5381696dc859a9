-- Grand Tour: A tour group visits the first planet, two more planets and ends at the target planet.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "MULTIPASSENGERABCDE", seats = 3, reward = 3500, days = 20, stops = 3 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
