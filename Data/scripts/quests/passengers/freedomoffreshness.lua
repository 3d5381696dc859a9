-- Freedom of Freshness: Perfume testers travel to a fair on the target planet. Mind the air filters.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "FREEDOMOFFRESHNESS", seats = 2, reward = 1000, days = 8 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
