-- Farmer's Nightmare: Locusts ate the crops of the target planet. Bring some units of seed.
local quest = require "lib.quest"
local q = require("lib.delivery").new{ key = "FARMERSNIGHTMARE", amount = 6, reward = 1300, days = 10 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
