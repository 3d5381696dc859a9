-- Phantom Haunt: A ship without lights haunts the target planet. Find out who flies it.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "PHANTOMHAUNT", reward = 2800, days = 12, hacking = 0.4 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
