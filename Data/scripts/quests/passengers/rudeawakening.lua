-- Rude Awakening: Sleepers from a cryo ark need a ride to the target planet, half awake and grumpy.
local quest = require "lib.quest"
local q = require("lib.passengers").new{ key = "RUDEAWAKENING", seats = 2, reward = 1100, days = 10 }

InitScriptRequirements, InitScriptBaseValues, InitSolarRequirements, KickOffScript, ReloadScript,
  PlayerArrivedAtObject, TimedEvent, QuestCanceled, LowPassengerMood, SmuggleSucceededAtObject,
  SmuggleFailedAtObject, SpaceFightFinished, MessageAccepted, ArrivedAtRequiredSolarsystem,
  SolarTravellerArrivedAtTarget, QuestFailed, SmuggleFailed, TimedEventRemainingChanged = quest.handlers(q)
