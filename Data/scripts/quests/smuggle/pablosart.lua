-- Pablo's Art: Paintings of disputed origin go to a collector on the target planet.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "PABLOSART", amount = 2, value = 3000, reward = 3000, days = 12 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
