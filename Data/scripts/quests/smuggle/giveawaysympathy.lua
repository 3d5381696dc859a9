-- Sympathy for Free: Leaflets of a banned party, some crates for the target planet.
local quest = require "lib.quest"
local q = require("lib.smuggling").new{ key = "GIVEAWAYSYMPATHY", amount = 2, value = 800, reward = 1400, days = 9 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
