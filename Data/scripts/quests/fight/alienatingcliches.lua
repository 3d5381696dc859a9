-- Alienating Clichés: A ship dressed as a flying saucer scares the colonists of the target planet. Chase it off.
local quest = require "lib.quest"
local q = require("lib.fight").new{ key = "ALIENATINGCLICHES", reward = 2200, days = 10 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
