-- Safety at Work: The mines of the target planet failed their inspection. Deliver some crates of helmets.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "SAFETYATWORK", amount = 7, reward = 1200, days = 11 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
